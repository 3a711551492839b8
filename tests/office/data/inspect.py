# Reports what an office document file holds, for the office tests: one line per zip entry
# ("name ..."), per picture frame ("frame W x H", hundredths of a millimetre to 0.1 mm), per
# table cell of a text document ("cell ..."), the document's type ("type ..."); pictures are
# written into the folder given as the second argument.
import os
import sys
import xml.etree.ElementTree as E
import zipfile

DRAW = 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0'
SVG = 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'
TABLE = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
UNITS = {'in': 2540, 'cm': 1000, 'mm': 100}


def hundredths(value):
    number = value.rstrip('incm')
    return str(int(round(float(number) * UNITS[value[len(number):]] / 10)) * 10)


archive = zipfile.ZipFile(sys.argv[1])
names = archive.namelist()
for name in names:
    print('name ' + name)
if 'mimetype' in names:
    print('type ' + archive.read('mimetype').decode())
if '[Content_Types].xml' in names:
    root = E.fromstring(archive.read('[Content_Types].xml'))
    for override in root:
        if override.get('PartName') in ('/word/document.xml', '/xl/workbook.xml'):
            print('type ' + override.get('ContentType'))
if 'content.xml' in names:
    root = E.fromstring(archive.read('content.xml'))
    for frame in root.iter('{%s}frame' % DRAW):
        print('frame %s x %s' % (hundredths(frame.get('{%s}width' % SVG)), hundredths(frame.get('{%s}height' % SVG))))
    for cell in root.iter('{%s}table-cell' % TABLE):
        print('cell ' + (''.join(cell.itertext()) or '-'))
if len(sys.argv) > 2:
    for name in names:
        if name.startswith(('Pictures/', 'word/media/', 'xl/media/')):
            with open(os.path.join(sys.argv[2], os.path.basename(name)), 'wb') as out:
                out.write(archive.read(name))
