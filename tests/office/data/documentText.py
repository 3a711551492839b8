# Prints what a saved .docx or .xlsx shows, for the office tests. A .docx: one line per
# paragraph of word/document.xml, "{picture}" where a picture stands. An .xlsx: per worksheet
# "sheet NAME", then "A1=text" per filled cell and "hidden C" per hidden column. Both end with
# "pictures N", the number of files in word/media/ or xl/media/.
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


def cell_text(cell, shared):
    kind = cell.get('t')
    if kind == 'inlineStr':
        return ''.join(t.text or '' for t in cell.iter(S + 't'))
    value = cell.find(S + 'v')
    if value is None:
        return ''
    return shared[int(value.text)] if kind == 's' else value.text


def excel(archive):
    shared = []
    if 'xl/sharedStrings.xml' in archive.namelist():
        for item in E.fromstring(archive.read('xl/sharedStrings.xml')).findall(S + 'si'):
            shared.append(''.join(t.text or '' for t in item.iter(S + 't')))
    targets = {}
    for link in E.fromstring(archive.read('xl/_rels/workbook.xml.rels')):
        targets[link.get('Id')] = link.get('Target').lstrip('/').replace('xl/', '')
    for sheet in E.fromstring(archive.read('xl/workbook.xml')).iter(S + 'sheet'):
        print('sheet ' + sheet.get('name'))
        root = E.fromstring(archive.read('xl/' + targets[sheet.get(R + 'id')]))
        for cell in root.iter(S + 'c'):
            text = cell_text(cell, shared)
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
