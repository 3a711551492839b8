/*
 * Reads XML once as a stream and lets it be built into a QDomDocument only if that pass finds
 * nothing to refuse. The safe overloads run the pass alone; the read overloads empty the caller's
 * document first, run the pass, and then parse the same text a second time into the document. No
 * state is kept between calls.
 */
#include "OutsideXml.h"

#include <QDebug>
#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

template <typename Input>
bool walk(const Input &input, const char *what)
{
    QXmlStreamReader reader(input);
    int depth = 0;
    bool root = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            qWarning() << what << "refused: it has a document type";
            return false;
        case QXmlStreamReader::StartElement:
            root = true;
            // The root counts as depth 1, so 64 nested elements pass and the 65th start tag ends
            // the walk.
            if (++depth > OutsideXml::MaxDepth) {
                qWarning() << what << "refused: elements nested deeper than" << OutsideXml::MaxDepth;
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        qWarning().noquote() << what << "refused:" << reader.errorString() << "at line" << reader.lineNumber();
        return false;
    }
    return root;
}

} // namespace

bool OutsideXml::safe(const QString &text, const char *what)
{
    return walk(text, what);
}

bool OutsideXml::safe(const QByteArray &bytes, const char *what)
{
    return walk(bytes, what);
}

bool OutsideXml::read(const QString &text, QDomDocument *document, const char *what)
{
    *document = QDomDocument();
    return safe(text, what) && document->setContent(text);
}

bool OutsideXml::read(const QByteArray &bytes, QDomDocument *document, const char *what)
{
    *document = QDomDocument();
    return safe(bytes, what) && document->setContent(bytes);
}
