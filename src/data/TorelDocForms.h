#pragma once

#include <QFile>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

#include <memory>

class QTextDecoder;
class TorelDocQuickForms;

// The stored forms of a Torel.Doc document's "config.xml": every child element of the root's
// first "FormValues", one at a time. A document keeps many thousands of forms, so the file is
// read in pieces and never held whole. It is read as UTF-8 up to the first NUL byte whatever it
// declares; what follows a fault of the file is lost. The XML stream reader reads the document
// up to "FormValues"; the forms are read by TorelDocQuickForms while it can, and by the stream
// reader, from the start of the file, once it cannot.
class TorelDocForms
{
public:
    enum Reading { Quick, StreamReaderOnly };

    struct Form
    {
        // One per node of "Values" from its first "string" element on, each the text of the
        // node's first child (empty when that is an element or missing).
        QVector<QString> values;
        // The text of "Created": the moment the form was stored, ISO 8601 date and time.
        QString created;
    };

    explicit TorelDocForms(const QString &configPath, Reading reading = Quick);
    ~TorelDocForms();

    // Reads the next stored form into form; false after the last one.
    bool next(Form *form);

    // The text of a value's element as the form's value: blanks alone are no value.
    static QString valueText(const QString &text);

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
    // Adds the next piece of the file to the stream reader; false at its end or its first NUL byte.
    bool addPiece();
    // The next piece of the file's text appended to text; false at its end or its first NUL byte.
    bool readPiece(QString *text);
    // Hands the forms to the quick reader, from just after the start tag of "FormValues".
    void startQuickReading();
    // The stream reader anew from the start of the file, past the forms read so far; false when
    // it finds fewer.
    bool readAgainWithStreamReader();

    QFile m_file;
    QXmlStreamReader m_xml;
    std::unique_ptr<QTextDecoder> m_decoder;
    bool m_fileRead = false;
    bool m_formsFound = false;
    bool m_formsLeft = true;
    // The text given to the stream reader while it looks for "FormValues", for the quick reader
    // to go on from; empty once that is not to be.
    QString m_readText;
    bool m_keepText;
    std::unique_ptr<TorelDocQuickForms> m_quick;
    int m_quickForms = 0;
};
