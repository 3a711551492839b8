#pragma once

#include <QFile>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

#include <memory>

class QTextDecoder;

// The stored forms of a Torel.Doc document's "config.xml": every child element of the root's
// first "FormValues", one at a time. A document keeps many thousands of forms, so the file is
// read in pieces and never held whole. It is read as UTF-8 up to the first NUL byte whatever it
// declares; what follows a fault of the file is lost.
class TorelDocForms
{
public:
    struct Form
    {
        // One per node of "Values" from its first "string" element on, each the text of the
        // node's first child (empty when that is an element or missing).
        QVector<QString> values;
        // The text of "Created": the moment the form was stored, ISO 8601 date and time.
        QString created;
    };

    explicit TorelDocForms(const QString &configPath);
    ~TorelDocForms();

    // Reads the next stored form into form; false after the last one.
    bool next(Form *form);

private:
    // The reader's next token; the next piece of the file is added whenever the reader runs out.
    QXmlStreamReader::TokenType readNext();
    bool readNextStartElement();
    void skipCurrentElement();
    QString readElementText();
    QString firstChildText();
    void readValues(QVector<QString> *values);
    // Whether the reader stands inside the first "FormValues" of the root, finding it the first time.
    bool atForms();
    // Adds the next piece of the file; false at its end or its first NUL byte.
    bool addPiece();

    QFile m_file;
    QXmlStreamReader m_xml;
    std::unique_ptr<QTextDecoder> m_decoder;
    bool m_fileRead = false;
    bool m_formsFound = false;
    bool m_formsLeft = true;
};
