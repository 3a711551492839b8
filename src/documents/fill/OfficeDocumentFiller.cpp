/*
 * Prepares what a filler needs around the actual document: search and replacement strings, field
 * names read out of placeholders, and the state that lets a long export stop. An opening starts
 * with beginOpening(), which marks the session so that notOpened() can later tell a stopped office
 * from a file it cannot open; openingFailure() then puts the result into words. During filling,
 * goOn() runs between steps and may leave m_app null, so its result has to be tested before the
 * document is touched again.
 */
#include "OfficeDocumentFiller.h"

#include "classes/Translator.h"
#include "documents/templateVocabulary.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeObject.h"
#include "office/OfficeSession.h"
#include "classes/Str.h"
#include "classes/TemplateFolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

OfficeDocumentFiller::OfficeDocumentFiller(QObject *parent)
    : QObject(parent)
{
}

OfficeDocumentFiller::~OfficeDocumentFiller() = default;

bool OfficeDocumentFiller::isOpen() const
{
    return m_app != nullptr;
}

// m_app is tested again after the events, because serving them can close the document. A cancel
// counts only while m_app still exists; for a document already closed the result is false and
// m_cancelled keeps its value.
bool OfficeDocumentFiller::goOn()
{
    if (!m_app)
        return false;
    if (!m_cancelCheck) {
        processEvents();
        return m_app != nullptr;
    }
    if (m_cancelCheck() && m_app) {
        qDebug() << "OfficeDocumentFiller: the user cancelled the document";
        m_cancelled = true;
        abort();
    }
    return m_app != nullptr;
}

void OfficeDocumentFiller::announce(const QString &caption)
{
    const QVariant own = m_app->property("Caption");
    m_app->setProperty("Caption", caption);
    m_app->setProperty("Caption", own);
}

QStringList OfficeDocumentFiller::replacementPieces(const QString &text, bool wordEscapes)
{
    if (text.size() <= 255)
        return {text};
    QStringList pieces;
    for (int at = 0; at < text.size();) {
        // 243 leaves room for the 12 characters of longTextMarker() behind each piece: 243 + 12 =
        // 255. A text of 600 characters without "^" gives pieces of 243, 243 and 114.
        int length = qMin(243, int(text.size()) - at);
        if (wordEscapes && at + length < text.size()) {
            // An odd run of "^" at the end would cut an escape in two.
            int carets = 0;
            // An even run consists of complete "^^" pairs and may stay. After an odd run the last
            // "^" moves on, so a cut inside "^p" gives a piece of 242 characters and the next one
            // starts with the whole "^p".
            while (carets < length && text.at(at + length - 1 - carets) == QLatin1Char('^'))
                ++carets;
            if (carets % 2 == 1)
                --length;
        }
        pieces.append(text.mid(at, length));
        at += length;
    }
    return pieces;
}

QString OfficeDocumentFiller::longTextMarker()
{
    // A braced UUID has 38 characters and 38 / 3 is 12. The part taken holds hex digits and a
    // hyphen, so Word finds no "^" code in it.
    const QString uuid = QUuid::createUuid().toString();
    return uuid.mid(1, uuid.size() / 3);
}

QString OfficeDocumentFiller::wordSearchText(const QString &text)
{
    return QString(text).replace(QLatin1Char('^'), QLatin1String("^^"));
}

QString OfficeDocumentFiller::excelSearchText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('~') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            result += QLatin1Char('~');
        result += c;
    }
    return result;
}

QStringList OfficeDocumentFiller::regionFieldNames(const QString &regionText)
{
    QStringList names;
    for (const QString &placeholder : templateVocabulary::documentPlaceholders(regionText)) {
        const int open = placeholder.indexOf(QLatin1Char('('));
        if (open < 0) {
            names << placeholder.mid(1, placeholder.size() - 2);
            continue;
        }
        const int close = placeholder.lastIndexOf(QLatin1Char(')'));
        if (close < open)
            continue;
        const QString inside = placeholder.mid(open + 1, close - open - 1);
        names << inside.left(inside.indexOf(QLatin1Char('=')) < 0 ? inside.size() : inside.indexOf(QLatin1Char('=')));
    }
    return names;
}

OfficeDocumentFiller::DeletionTest OfficeDocumentFiller::deletionTest(const QHash<QString, QString> &singleValues)
{
    // The hash is captured by value, so the test outlives the caller's hash. Keys carry their
    // brackets: the path Amount is looked up as "[Amount]", and a path without an entry does not
    // hold.
    return [singleValues](const templateVocabulary::Deletion &deletion) {
        if (!deletion.conditional)
            return true;
        const auto found = singleValues.constFind(QLatin1Char('[') + deletion.path + QLatin1Char(']'));
        return found != singleValues.constEnd() && found.value() == deletion.value;
    };
}

bool OfficeDocumentFiller::clipboardKept(int length)
{
    return qAbs(int(OfficeClipboard::text().size()) - length) <= 2;
}

void OfficeDocumentFiller::processEvents()
{
    QCoreApplication::sendPostedEvents();
    // Input events are not dropped; they stay queued for a later pass.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString OfficeDocumentFiller::openingFailure(Opening opening, const QString &templatePath)
{
    if (opening == NoOffice)
        return OfficeSession::notStartedText();
    if (opening == CannotOpen || opening == OfficeStopped)
        return OfficeSession::templateFailedText(templatePath);
    if (opening == LinkLeaves)
        return trc(QStringLiteral("The template %1 links to a file outside its folder and is not read."))
            .arg(QDir::toNativeSeparators(templatePath));
    if (opening == TooLarge)
        return trc(QStringLiteral("The template %1 unpacks to %2, more than the %3 a template may hold, and is not read."))
            .arg(QDir::toNativeSeparators(templatePath), Str::dataSize(TemplateFolder::unpackedSize(templatePath)),
                 Str::dataSize(TemplateFolder::MaxUnpackedSize));
    if (opening == NoDocument)
        return OfficeSession::documentFailedText();
    return QString();
}

OfficeDocumentFiller::Opening OfficeDocumentFiller::beginOpening(const QString &templatePath)
{
    // Has to come first, as notOpened() asks whether the office was lost since this call.
    OfficeSession::instance().documentBegins();
    // Just a link that is not readable is refused here; an unreadable ordinary file is left to the
    // later steps.
    if (!TemplateFolder::readable(templatePath) && QFileInfo(templatePath).isSymLink())
        return LinkLeaves;
    const qint64 unpacked = TemplateFolder::unpackedSize(templatePath);
    if (unpacked > TemplateFolder::MaxUnpackedSize) {
        qWarning().noquote() << "the template" << templatePath << "unpacks to" << unpacked << "bytes; not read";
        return TooLarge;
    }
    return Opened;
}

OfficeDocumentFiller::Opening OfficeDocumentFiller::notOpened()
{
    return OfficeSession::instance().lostSinceBegin() ? OfficeStopped : CannotOpen;
}
