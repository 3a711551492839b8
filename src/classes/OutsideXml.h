#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// XML that comes from outside the program (the files of another product, the answers of a server
// or a middler) is built into a document only when a stream reader has read it whole first: it is
// well-formed with a root element, has no document type (so it declares no entities) and nests
// its elements at most MaxDepth deep, as the structure file's reader asks. The document builder
// descends once per level of nesting, so a text nested a few hundred thousand deep would overflow
// the stack; the stream reader costs neither stack nor memory. A refused text is named in a
// diagnostic line with what it was.
class OutsideXml
{
public:
    // The deepest nesting taken, that of the structure file: the outside texts read are a few
    // levels deep.
    static const int MaxDepth = 64;

    // Whether the text passes the checks above.
    static bool safe(const QString &text, const char *what);
    static bool safe(const QByteArray &bytes, const char *what);
    // The document of a text that passes; false, with the document left empty, otherwise.
    static bool read(const QString &text, QDomDocument *document, const char *what);
    static bool read(const QByteArray &bytes, QDomDocument *document, const char *what);
};
