/*
 * Gives out a document's forms one by one, through two readers that share one file and one
 * decoder. next() first lets the XML stream reader walk to the list of forms, while the text it
 * took is kept aside. The quick reader then goes on from that text and draws further pieces of the
 * file itself. When it gives up, the file is rewound and the stream reader passes over as many
 * forms as were already given out, then serves the rest alone. Once no forms are left, next()
 * stays false.
 */
#include "TorelDocForms.h"

#include "data/TorelDocQuickForms.h"

#include <QFileInfo>
#include <QTextCodec>

#include <cstring>
#include <utility>

namespace {

// A piece as the reader's own buffer from a device: larger ones make it slower.
constexpr qint64 PieceSize = 8192;
// The quick reader takes over only where "FormValues" begins within this much text.
constexpr int QuickStart = 1 << 20;

} // namespace

// MIB 106 is UTF-8. One decoder serves the whole file, because a character cut in two by the end
// of a piece is completed with the next one. A file that is not opened here simply yields no
// forms.
TorelDocForms::TorelDocForms(const QString &configPath, Reading reading)
    : m_file(configPath)
    , m_decoder(QTextCodec::codecForMib(106)->makeDecoder())
    , m_keepText(reading == Quick)
{
    // Names are taken as written, prefixes included, as a document tree reads them.
    m_xml.setNamespaceProcessing(false);
    // Read in pieces of its own size, so a buffer of the file would only copy them once more.
    // Only a regular file: opening a pipe would wait for a writer for ever.
    if (QFileInfo(configPath).isFile())
        m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// Defined here because the unique_ptr members need the complete types to delete them.
TorelDocForms::~TorelDocForms() = default;

bool TorelDocForms::readPiece(QString *text)
{
    if (m_fileRead || !m_file.isOpen())
        return false;
    QByteArray piece = m_file.read(PieceSize);
    const char *zero = static_cast<const char *>(memchr(piece.constData(), 0, size_t(piece.size())));
    const int length = zero ? int(zero - piece.constData()) : piece.size();
    // A zero byte at index 100 of a full piece makes length 100: those 100 bytes are decoded and
    // nothing is read after them. An empty piece also marks the end, though false comes only with
    // the next call.
    m_fileRead = length < piece.size() || piece.isEmpty();
    piece.truncate(length);
    text->append(m_decoder->toUnicode(piece));
    return true;
}

bool TorelDocForms::addPiece()
{
    QString text;
    if (!readPiece(&text))
        return false;
    // Text rather than bytes: the reader takes it as it is and never follows the encoding the
    // file declares.
    m_xml.addData(text);
    if (m_keepText) {
        m_readText += text;
        if (m_readText.size() > QuickStart) {
            m_keepText = false;
            m_readText.clear();
        }
    }
    return true;
}

void TorelDocForms::startQuickReading()
{
    const bool quick = m_keepText;
    m_keepText = false;
    const QString text = std::exchange(m_readText, QString());
    // The stream reader stands just after the start tag; one that closes itself holds no forms.
    const qint64 offset = m_xml.characterOffset();
    if (!quick || offset < 2 || offset > text.size() || text.midRef(int(offset) - 2, 2) == QLatin1String("/>"))
        return;
    // From here on the pieces go to the quick reader and the stream reader no longer sees them,
    // which is why falling back means starting again from the beginning of the file.
    m_quick = std::make_unique<TorelDocQuickForms>(text.mid(int(offset)), [this](QString *more) { return readPiece(more); });
}

bool TorelDocForms::readAgainWithStreamReader()
{
    // The quick reader has to go first, since next() below uses the stream reader only without it.
    // No new one is made on the way, as m_keepText is already false.
    m_quick.reset();
    m_xml.clear();
    m_xml.setNamespaceProcessing(false);
    // The old decoder may still hold half a character from where reading stopped.
    m_decoder.reset(QTextCodec::codecForMib(106)->makeDecoder());
    m_fileRead = false;
    m_formsFound = false;
    m_formsLeft = m_file.seek(0);
    // After three quick forms this passes over three, so the caller's next form is the fourth.
    // With none, the loop does nothing and atForms() below finds the list.
    Form passed;
    for (int form = 0; form < m_quickForms && m_formsLeft; ++form)
        m_formsLeft = next(&passed);
    m_formsLeft = m_formsLeft && atForms();
    return m_formsLeft;
}

QXmlStreamReader::TokenType TorelDocForms::readNext()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        // Running out of text is an error the stream reader recovers from once more is added; any
        // other error is final.
        if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
            || !addPiece())
            return token;
    }
}

bool TorelDocForms::readNextStartElement()
{
    // False means the enclosing element has ended or the reading failed. After true the caller
    // must read the child through its end tag, or that tag would pass for the parent's.
    for (;;) {
        switch (readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
}

void TorelDocForms::skipCurrentElement()
{
    for (int depth = 1; depth > 0;) {
        switch (readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Invalid:
            return;
        default:
            break;
        }
    }
}

QString TorelDocForms::readElementText()
{
    QString text;
    for (;;) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += m_xml.text();
            break;
        case QXmlStreamReader::StartElement:
            text += readElementText();
            break;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Invalid:
            return text;
        default:
            break;
        }
    }
}

QString TorelDocForms::firstChildText()
{
    // The text may arrive in several tokens, so it is joined until another node follows:
    // "ab<i>x</i>cd" gives "ab", and "<i>x</i>ab" gives nothing.
    QString text;
    bool first = true;
    for (int depth = 1; depth > 0;) {
        const QXmlStreamReader::TokenType token = readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            first = false;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (depth == 1 && first && token == QXmlStreamReader::Characters) {
            if (text.isEmpty())
                text = m_xml.text().toString();
            else
                text += m_xml.text();
        } else if (depth == 1 && !text.isEmpty()) {
            first = false;
        }
    }
    return valueText(text);
}

QString TorelDocForms::valueText(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return text;
    }
    return QString();
}

void TorelDocForms::readValues(QVector<QString> *values)
{
    bool started = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = readNext();
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndElement)
            return;
        if (token == QXmlStreamReader::StartElement) {
            // Before the first "string" other elements leave no value; after it a child of
            // whatever name counts, so the positions of the values stay as in the file.
            if (!started && m_xml.name() != QLatin1String("string")) {
                skipCurrentElement();
                continue;
            }
            started = true;
            *values << firstChildText();
        } else if (started && (token == QXmlStreamReader::Comment || (token == QXmlStreamReader::Characters && !m_xml.isWhitespace()))) {
            *values << QString();
        }
    }
}

bool TorelDocForms::atForms()
{
    if (m_formsFound)
        return true;
    if (!readNextStartElement())
        return false;
    while (readNextStartElement()) {
        if (m_xml.name() == QLatin1String("FormValues")) {
            m_formsFound = true;
            startQuickReading();
            return true;
        }
        // Skipped whole, so that a "FormValues" deeper in another element is not taken for the
        // root's.
        skipCurrentElement();
    }
    return false;
}

bool TorelDocForms::next(Form *form)
{
    m_formsLeft = m_formsLeft && atForms();
    if (m_formsLeft && m_quick) {
        const TorelDocQuickForms::Result read = m_quick->next(form);
        if (read == TorelDocQuickForms::FormRead) {
            ++m_quickForms;
            return true;
        }
        if (read == TorelDocQuickForms::NoMoreForms) {
            m_quick.reset();
            m_formsLeft = false;
            return false;
        }
        // On success the code below reads the very form the quick reader gave up on, clearing what
        // it had left in form.
        if (!readAgainWithStreamReader())
            return false;
    }
    m_formsLeft = m_formsLeft && readNextStartElement();
    if (!m_formsLeft)
        return false;
    form->values.clear();
    form->created.clear();
    bool valuesRead = false;
    bool createdRead = false;
    while (readNextStartElement()) {
        if (!valuesRead && m_xml.name() == QLatin1String("Values")) {
            valuesRead = true;
            readValues(&form->values);
        } else if (!createdRead && m_xml.name() == QLatin1String("Created")) {
            createdRead = true;
            form->created = readElementText();
        } else {
            skipCurrentElement();
        }
    }
    return true;
}
