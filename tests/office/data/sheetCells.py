# Prints the cells of an OpenDocument spreadsheet (.ods or .fods) as the office tests compare
# them: per sheet "sheet NAME", then one line per row up to the last filled one, its cells
# joined by "|": the text, bold parts between "*", a note as "(note: text)", "{picture}" per
# picture anchored in the cell; a picture anchored to the page is a line "page {picture}".
import sys
import xml.etree.ElementTree as E
import zipfile

O = 'urn:oasis:names:tc:opendocument:xmlns:office:1.0'
T = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
X = 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'
S = 'urn:oasis:names:tc:opendocument:xmlns:style:1.0'
F = 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'
D = 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0'

path = sys.argv[1]
if path.endswith('.fods'):
    root = E.parse(path).getroot()
else:
    root = E.fromstring(zipfile.ZipFile(path).read('content.xml'))
bold = set()
for style in root.iter('{%s}style' % S):
    properties = style.find('{%s}text-properties' % S)
    if properties is not None and properties.get('{%s}font-weight' % F) == 'bold':
        bold.add(style.get('{%s}name' % S))


def text(node, note=False):
    out = node.text or ''
    for child in node:
        if child.tag == '{%s}annotation' % O:
            pass
        elif child.tag == '{%s}span' % X and child.get('{%s}style-name' % X) in bold:
            out += '*' + text(child) + '*'
        elif child.tag == '{%s}s' % X:
            out += ' ' * int(child.get('{%s}c' % X, '1'))
        elif child.tag != '{%s}frame' % D:
            out += text(child)
        out += child.tail or ''
    return out


def cell(node):
    parts = [text(p) for p in node.findall('{%s}p' % X)]
    out = '\n'.join(parts)
    for note in node.findall('{%s}annotation' % O):
        out += '(note: %s)' % '\n'.join(text(p) for p in note.findall('{%s}p' % X))
    out += '{picture}' * len(node.findall('.//{%s}frame' % D))
    return out


for table in root.iter('{%s}table' % T):
    print('sheet ' + table.get('{%s}name' % T))
    shapes = table.find('{%s}shapes' % T)
    if shapes is not None:
        for _ in shapes.iter('{%s}frame' % D):
            print('page {picture}')
    lines = []
    for row in table.iter('{%s}table-row' % T):
        cells = []
        for node in row:
            repeat = min(int(node.get('{%s}number-columns-repeated' % T, '1')), 50)
            cells += [cell(node)] * repeat
        while cells and not cells[-1]:
            cells.pop()
        repeat = min(int(row.get('{%s}number-rows-repeated' % T, '1')), 50)
        lines += ['|'.join(cells)] * repeat
    while lines and not lines[-1]:
        lines.pop()
    for line in lines:
        print(line)
