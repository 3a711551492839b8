# Prints what a saved .docx or .xlsx shows, for the office tests. A .docx: one line per
# paragraph of word/document.xml, "{picture}" where a picture stands. An .xlsx: per worksheet
# "sheet NAME", then "A1=text" per filled cell (a number of a format with fixed decimals, "0.00",
# as that format shows it) and "hidden C" per hidden column. Both end with "pictures N", the
# number of files in word/media/ or xl/media/.
import re
import sys
import xml.etree.ElementTree as E
import zipfile

W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
S = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
P = '{http://schemas.openxmlformats.org/package/2006/relationships}'


def letters(number):
    text = ''
    while number:
        number, rest = divmod(number - 1, 26)
        text = chr(65 + rest) + text
    return text


def paragraph(p):
    text = ''
    for node in p.iter():
        if node.tag == W + 't':
            text += node.text or ''
        elif node.tag == W + 'tab':
            text += '\t'
        elif node.tag == W + 'br':
            text += '\n'
        elif node.tag in (W + 'drawing', W + 'pict'):
            text += '{picture}'
    return text


def word(archive):
    body = E.fromstring(archive.read('word/document.xml')).find(W + 'body')
    for p in body.iter(W + 'p'):
        print(paragraph(p))


def decimals_of(archive):
    # Per cell style, the decimals its number format fixes ("0", "0.00", perhaps after a language;
    # built in: 1 and 2), or None.
    if 'xl/styles.xml' not in archive.namelist():
        return []
    root = E.fromstring(archive.read('xl/styles.xml'))
    codes = {'1': '0', '2': '0.00'}
    for code in root.iter(S + 'numFmt'):
        codes[code.get('numFmtId')] = code.get('formatCode')
    styles = []
    xfs = root.find(S + 'cellXfs')
    for xf in (xfs if xfs is not None else []):
        match = re.fullmatch(r'(?:\[\$-[0-9A-Fa-f]+\])?0(?:\.(0+))?', codes.get(xf.get('numFmtId', '0'), ''))
        styles.append(None if match is None else len(match.group(1) or ''))
    return styles


def cell_text(cell, shared, styles):
    kind = cell.get('t')
    if kind == 'inlineStr':
        return ''.join(t.text or '' for t in cell.iter(S + 't'))
    value = cell.find(S + 'v')
    if value is None:
        return ''
    if kind == 's':
        return shared[int(value.text)]
    style = int(cell.get('s', '0'))
    if kind in (None, 'n') and style < len(styles) and styles[style] is not None:
        return '%.*f' % (styles[style], float(value.text))
    return value.text


def excel(archive):
    shared = []
    if 'xl/sharedStrings.xml' in archive.namelist():
        for item in E.fromstring(archive.read('xl/sharedStrings.xml')).findall(S + 'si'):
            shared.append(''.join(t.text or '' for t in item.iter(S + 't')))
    styles = decimals_of(archive)
    targets = {}
    for link in E.fromstring(archive.read('xl/_rels/workbook.xml.rels')):
        targets[link.get('Id')] = link.get('Target').lstrip('/').replace('xl/', '')
    for sheet in E.fromstring(archive.read('xl/workbook.xml')).iter(S + 'sheet'):
        print('sheet ' + sheet.get('name'))
        root = E.fromstring(archive.read('xl/' + targets[sheet.get(R + 'id')]))
        for cell in root.iter(S + 'c'):
            text = cell_text(cell, shared, styles)
            if text:
                print(cell.get('r') + '=' + text)
        for column in root.iter(S + 'col'):
            if column.get('hidden') in ('1', 'true'):
                for number in range(int(column.get('min')), int(column.get('max')) + 1):
                    print('hidden ' + letters(number))


archive = zipfile.ZipFile(sys.argv[1])
if 'word/document.xml' in archive.namelist():
    word(archive)
else:
    excel(archive)
media = [n for n in archive.namelist() if re.match(r'(word|xl)/media/.', n)]
print('pictures %d' % len(media))
