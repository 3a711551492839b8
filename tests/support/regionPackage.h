#pragma once

#include "classes/zip/ZipWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

// A region of a text document as the office copies it: an ODF package whose body (the content of
// office:text, after its sequence declarations) is the given XML, with the namespaces of texts,
// tables and drawings declared.
inline QByteArray regionPackage(const QString &body)
{
    const QString content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\">"
        "<office:automatic-styles/><office:body><office:text><text:sequence-decls/>"
        + body + "</office:text></office:body></office:document-content>";
    QByteArray zip;
    QBuffer buffer(&zip);
    buffer.open(QIODevice::WriteOnly);
    MyZip::ZipWriter writer(&buffer);
    writer.addFile(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text");
    writer.addFile(QStringLiteral("content.xml"), content.toUtf8());
    writer.addFile(QStringLiteral("styles.xml"), "<office:document-styles/>");
    writer.addFile(QStringLiteral("META-INF/manifest.xml"),
                   "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                   "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis."
                   "opendocument.text\"/></manifest:manifest>");
    writer.close();
    return zip;
}
