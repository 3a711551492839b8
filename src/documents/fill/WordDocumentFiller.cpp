/*
 * Drives Word through automation to turn a template into a filled document. open() starts Word
 * hidden and adds a document based on the template. cutRegion() takes a list region out, leaving
 * its content on the clipboard and the insertion point where it stood; pasteRows() puts the filled
 * copies there, so both must stay untouched between the two calls. Single fields, pictures and
 * deletions work through Word's Find, on the selection or on a range. show() and abort() both
 * release Word and leave m_app and m_document null.
 */
#include "WordDocumentFiller.h"

#include "documents/templateVocabulary.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeFind.h"
#include "office/OfficeObject.h"

#include <QDebug>
#include <QDir>

namespace {

// However often Word finds a placeholder again, one picture loop ends here.
const int maxPictureCopies = 1000;
// However often Word finds a deletion again, one deletion loop ends here.
const int maxDeletions = 100000;

} // namespace

WordDocumentFiller::WordDocumentFiller(int wordVersion, QObject *parent)
    : OfficeDocumentFiller(parent)
    , m_version(wordVersion)
{
}

// The base class cannot do this: its abort() is pure virtual, and this part of the object is gone
// when its destructor runs.
WordDocumentFiller::~WordDocumentFiller()
{
    abort();
}

// An earlier document is closed unsaved first. A failure after Word has started goes through
// quit(), so both pointers are null again whenever the result is not Opened.
OfficeDocumentFiller::Opening WordDocumentFiller::open(const QString &templatePath)
{
    abort();
    const Opening begun = beginOpening(templatePath);
    if (begun != Opened)
        return begun;
    m_app = new OfficeObject(QStringLiteral("Word.Application"), this);
    if (m_app->isNull()) {
        delete m_app;
        m_app = nullptr;
        return NoOffice;
    }
    processEvents();
    announce(QStringLiteral("-VexaWord-"));
    m_app->setProperty("Visible", false);
    processEvents();
    OfficeObject *options = m_app->querySubObject("Options()");
    if (!options) {
        quit();
        return NoDocument;
    }
    // Proofing would otherwise run over the texts while they are being filled in.
    options->setProperty("CheckSpellingAsYouType(bool)", false);
    options->setProperty("CheckGrammarAsYouType(bool)", false);
    processEvents();
    OfficeObject *documents = m_app->querySubObject("Documents()");
    if (!documents) {
        quit();
        return NoDocument;
    }
    processEvents();
    // Add() creates a new document based on the template, so the filling does not edit the
    // template file itself.
    m_document = documents->querySubObject("Add(QVariant)", QDir::toNativeSeparators(templatePath));
    if (!m_document) {
        quit();
        return notOpened();
    }
    processEvents();
    return Opened;
}

// m_document was obtained through m_app, so it is reset together with it and must not be used
// afterwards.
void WordDocumentFiller::quit()
{
    if (!m_app)
        return;
    m_app->dynamicCall("Quit()");
    delete m_app;
    m_app = nullptr;
    m_document = nullptr;
}

// Marking the document as saved keeps Word from asking about unsaved changes at Quit(), a question
// nobody could answer in a hidden window. Without an open document the call does nothing.
void WordDocumentFiller::abort()
{
    if (m_document)
        m_document->dynamicCall("SetSaved(QVariant)", true);
    quit();
}

// Word is handed over and not quit: m_app is deleted without a Quit(), and as it is null
// afterwards, the abort() of the destructor leaves the user's document alone. The result is that
// of making Word visible; the Activate() calls do not change it.
bool WordDocumentFiller::show()
{
    if (!m_app)
        return false;
    OfficeClipboard::clear();
    if (m_document)
        m_document->dynamicCall("SetSaved(QVariant)", true);
    processEvents();
    const bool shown = m_app->setProperty("Visible", true);
    if (m_document)
        m_document->dynamicCall("Activate()");
    m_app->dynamicCall("Activate()");
    delete m_app;
    m_app = nullptr;
    m_document = nullptr;
    return shown;
}

bool WordDocumentFiller::execute(OfficeObject *find, const QString &findText, bool matchCase, int wrap,
                                 const QString &replaceWith, int replace)
{
    // The order is that of Word's Find.Execute: after text and case come whole words, wildcards,
    // sounds-like and word forms, all off, then forward, wrap, format, replacement and replace
    // mode. Wrap 0 stops at the end of the search range and 1 continues from its beginning; mode 1
    // replaces one match, 2 all of them. Two swapped values would still run, but search
    // differently.
    QList<QVariant> arguments{findText, matchCase, false, false, false, false, true, wrap, false, replaceWith, replace};
    const char *member = m_version > 11 ? "Execute2007(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, "
                                          "QVariant, QVariant, QVariant, QVariant, QVariant)"
                                        : "Execute(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, "
                                          "QVariant, QVariant, QVariant, QVariant, QVariant)";
    return find->dynamicCall(member, arguments).toBool();
}

// A null string means that the text could not be read; regionCount() relies on it to answer -1 and
// not 0.
QString WordDocumentFiller::documentText()
{
    OfficeObject *content = m_document ? m_document->querySubObject("Content") : nullptr;
    const QVariant text = content ? content->property("Text") : QVariant();
    delete content;
    return text.isValid() && !text.isNull() ? text.toString() : QString();
}

// Counts openings written with three plain dots, such as "[Orders...". Where a template has the
// single ellipsis character, replaceEllipsis() must run first.
int WordDocumentFiller::regionCount(const QString &formName)
{
    const QString text = documentText();
    return text.isNull() ? -1 : int(text.count(QLatin1Char('[') + formName + QLatin1String("...")));
}

void WordDocumentFiller::replaceEllipsis()
{
    OfficeObject *content = m_document ? m_document->querySubObject("Content") : nullptr;
    OfficeObject *find = content ? content->querySubObject("Find") : nullptr;
    if (find) {
        // Word's Find can carry formatting conditions from earlier searches; left in place, they
        // could hide a match or restyle the replacement.
        find->dynamicCall("ClearFormatting()");
        if (OfficeObject *replacement = find->querySubObject("Replacement"))
            replacement->dynamicCall("ClearFormatting()");
        execute(find, QString(QChar(0x2026)), false, 1, QStringLiteral("..."), 2);
    }
    delete content;
}

bool WordDocumentFiller::select(int start, int end)
{
    OfficeObject *range = m_document ? m_document->querySubObject("Range(QVariant,QVariant)", start, end) : nullptr;
    if (!range)
        return false;
    range->dynamicCall("Select()");
    delete range;
    return true;
}

// A successful find moves content onto the match, so its Start and End are the marker's position.
// The result is a null string when the marker is not found.
QString WordDocumentFiller::findMarker(const QString &marker)
{
    OfficeObject *content = m_document ? m_document->querySubObject("Content") : nullptr;
    OfficeObject *find = content ? content->querySubObject("Find") : nullptr;
    QString selected;
    if (find) {
        if (OfficeFind::wordFind(find, wordSearchText(marker), 1, true)) {
            const int start = content->property("Start").toInt();
            int end = content->property("End").toInt();
            select(start, end);
            // The paragraph mark is included only when it follows directly. For a marker from 40
            // to 52, a mark ending at 53 widens the range to 40 to 53, while one ending at 80
            // leaves it unchanged.
            if (OfficeFind::wordFind(find, QStringLiteral("^p"), 1, false) && content->property("End").toInt() - end == 1)
                ++end;
            if (OfficeObject *range = m_document->querySubObject("Range(QVariant,QVariant)", start, end)) {
                range->dynamicCall("Select()");
                selected = range->property("Text").toString();
                delete range;
            }
        }
    }
    delete content;
    return selected;
}

// With the start text at 10 to 20 and the end text at 50 to 58, characters 20 to 50 are copied and
// 10 to 58 are deleted. The copy has to come first, since pasteRows() works from the clipboard.
// Each early return comes before the deletion, so the text is then unchanged.
QString WordDocumentFiller::cutRegion(const QString &startText, const QString &endText)
{
    if (!m_document)
        return QString();
    auto locate = [this](const QString &text, int *start, int *end) {
        OfficeObject *content = m_document->querySubObject("Content");
        OfficeObject *find = content ? content->querySubObject("Find") : nullptr;
        bool found = false;
        if (find) {
            found = OfficeFind::wordFind(find, wordSearchText(text), 0, true);
            *start = content->property("Start").toInt();
            *end = content->property("End").toInt();
        }
        delete content;
        return found;
    };
    // Without its last "\r" the end text is found one character shorter, e2 lies before the
    // paragraph mark, and the paragraph outlives the deletion. InlineKeepsParagraph asks for this
    // only if the start text does not itself end with a paragraph mark.
    const bool keepsEnd = endText.endsWith(QLatin1Char('\r'))
                          && (m_regionEnd == ParagraphStays
                              || (m_regionEnd == InlineKeepsParagraph && !startText.endsWith(QLatin1Char('\r'))));
    int s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    const bool haveStart = locate(startText, &s1, &e1);
    if (!locate(keepsEnd ? endText.chopped(1) : endText, &s2, &e2)) {
        qDebug() << "WordDocumentFiller::cutRegion: endStr not found";
        return QString();
    }
    // Rejects an end text that stands before the start text or overlaps it. An empty region, where
    // e1 equals s2, passes.
    if (!haveStart || s1 >= e2 || e1 > s2)
        return QString();
    OfficeObject *selection = select(e1, s2) ? m_app->querySubObject("Selection") : nullptr;
    if (!selection)
        return QString();
    selection->dynamicCall("Copy()");
    delete selection;
    const QString region = OfficeClipboard::text();
    // Selecting the range before deleting it leaves the insertion point where the region stood,
    // which is where pasteRows() pastes.
    if (OfficeObject *all = m_document->querySubObject("Range(QVariant,QVariant)", s1, e2)) {
        all->dynamicCall("Select()");
        all->dynamicCall("Delete()");
        delete all;
    }
    return region;
}

// Outside PlainText only line breaks are converted, and a "^" in the value reaches Word as the
// start of a code. The CR LF pair goes first, or its CR would remain in front of "^p": "a\r\nb\nc"
// becomes "a^pb^pc".
QString WordDocumentFiller::replacementText(const QString &value) const
{
    if (m_valueForm == PlainText)
        return templateVocabulary::wordText(value);
    return QString(value).replace(QLatin1String("\r\n"), QLatin1String("^p")).replace(QLatin1Char('\n'), QLatin1String("^p"));
}

// A long value grows at a marker: the first call turns the placeholder into piece plus marker,
// each following one turns the marker into the next piece plus marker, and the last removes it.
// Pieces of 243, 243 and 114 characters thus take four calls. Since a call replaces all matches,
// several occurrences of the placeholder grow in step.
void WordDocumentFiller::replaceText(OfficeObject *find, const QString &placeholder, const QString &value, int wrap)
{
    const QString key = wordSearchText(placeholder);
    // The split follows the conversion because the limit applies to the text Word receives, in
    // which a "\n" has become the two characters "^p".
    const QStringList pieces = replacementPieces(replacementText(value), true);
    if (pieces.size() == 1) {
        execute(find, key, true, wrap, pieces.first(), 2);
        return;
    }
    const QString marker = longTextMarker();
    for (int i = 0; i < pieces.size(); ++i)
        execute(find, i == 0 ? key : marker, true, 0, pieces.at(i) + marker, 2);
    execute(find, marker, true, 0, QString(), 2);
}

// Expects the clipboard and the insertion point as cutRegion() left them. Zero rows count as
// Filled and paste nothing. After ClipboardTaken or Failed the document is closed, so the caller
// must not go on with it.
OfficeDocumentFiller::Filling WordDocumentFiller::pasteRows(int rows, int regionTextLength,
                                                            const RowResolver &resolve, const RowProgress &progress)
{
    const QStringList placeholders = templateVocabulary::documentPlaceholders(OfficeClipboard::text());
    // Every row is resolved here first; the office then takes all copies in one step.
    QVariantList copies;
    for (int row = 0; row < rows; ++row) {
        // Cancelled by the user or closed meanwhile: no copy reaches the office.
        if (!goOn())
            return Failed;
        // Tested for each row, after goOn() has served events. Only the length of the region is
        // known here, not its text, so a lost clipboard cannot be restored and the export ends.
        if (!clipboardKept(regionTextLength)) {
            qWarning() << "CLIPBOARD CORRUPTED" << OfficeClipboard::text().size() << regionTextLength;
            abort();
            return ClipboardTaken;
        }
        if (progress)
            progress(row + 1);
        QHash<QString, QString> texts;
        QHash<QString, QString> pictures;
        resolve(row, placeholders, &texts, &pictures);
        QVariantMap copyTexts;
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
            copyTexts.insert(it.key(), replacementText(it.value()));
        QVariantMap copyPictures;
        // Without m_listPictures the body does not run, and the pictures a row gave are left out.
        for (auto it = pictures.constBegin(); m_listPictures && it != pictures.constEnd(); ++it)
            copyPictures.insert(it.key(), QDir::toNativeSeparators(it.value()));
        copies << QVariant(QVariantMap{{QStringLiteral("Texts"), copyTexts}, {QStringLiteral("Pictures"), copyPictures}});
    }
    if (copies.isEmpty())
        return Filled;
    OfficeObjectScope selection(m_app->querySubObject("Selection"));
    OfficeObject *range = selection ? selection->querySubObject("Range") : nullptr;
    if (!range || !range->dynamicCall("PasteCopies(QVariant)", QVariant(copies)).toBool()) {
        abort();
        return Failed;
    }
    // The end is read after the paste; placing the insertion point there puts whatever is pasted
    // next behind the last copy.
    const int end = range->property("End").toInt();
    if (!select(end, end)) {
        abort();
        return Failed;
    }
    return Filled;
}

// Searches the document's content and not the selection, so the insertion point is not used or set
// here. The keys come in hash order, so no entry may count on another being replaced before it.
void WordDocumentFiller::replaceEverywhere(const QHash<QString, QString> &texts)
{
    if (!m_document || texts.isEmpty())
        return;
    OfficeObject *content = m_document->querySubObject("Content");
    OfficeObject *find = content ? content->querySubObject("Find") : nullptr;
    if (find) {
        find->dynamicCall("ClearFormatting()");
        if (OfficeObject *replacement = find->querySubObject("Replacement"))
            replacement->dynamicCall("ClearFormatting()");
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
            processEvents();
            replaceText(find, it.key(), it.value(), 1);
        }
    }
    delete content;
}

// False means that the document is closed, either here or in goOn(). A picture Word refuses is
// only logged, and the result is still true.
bool WordDocumentFiller::fillFields(const QHash<QString, QString> &texts, const QHash<QString, QString> &pictures,
                                    const std::function<void(int done, int total)> &progress)
{
    const OfficeObjectScope selection(m_app ? m_app->querySubObject("Selection") : nullptr);
    OfficeObject *find = selection ? selection->querySubObject("Find") : nullptr;
    if (!find) {
        abort();
        return false;
    }
    // Puts the insertion point at the start of the document. The replacements below run with wrap
    // 0, so text in front of it would be missed.
    selection->dynamicCall("WholeStory()");
    selection->dynamicCall("Collapse(QVariant)", 1);
    find->dynamicCall("ClearFormatting()");
    int done = 0;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        if (!goOn())
            return false;
        if (progress)
            progress(++done, int(texts.size()));
        replaceText(find, it.key(), it.value(), 0);
    }
    if (m_picturesOnce)
        return placePicturesOnce(pictures);
    if (!pictures.isEmpty()) {
        processEvents();
        OfficeObject *shapes = selection->querySubObject("InlineShapes");
        if (!shapes) {
            abort();
            return false;
        }
        const char *again = m_version > 11 ? "Execute2007()" : "Execute()";
        for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it) {
            find->dynamicCall("ClearFormatting()");
            find->setProperty("Text", wordSearchText(it.key()));
            // Wrap 1, as the search starts wherever the previous texts and pictures left the
            // selection.
            find->setProperty("Wrap", 1);
            // A picture Word does not take leaves its placeholder to be found again: the loop
            // ends at the first refusal.
            for (int copies = 0; copies < maxPictureCopies && find->dynamicCall(again).toBool(); ++copies) {
                // False and true mean not linked to the file but saved with the document, which
                // then does not need the picture file. The picture takes the place of the
                // placeholder just found, so the next find moves on to another copy.
                if (!shapes->dynamicCall("AddPicture(QString,QVariant,QVariant)", QDir::toNativeSeparators(it.value()),
                                         false, true)
                         .toBool()) {
                    qWarning() << "WordDocumentFiller: picture not inserted" << it.value();
                    break;
                }
            }
        }
    }
    return true;
}

// Each placeholder gets a picture at one occurrence at most; further occurrences keep their text.
// A placeholder that is not found is passed over.
bool WordDocumentFiller::placePicturesOnce(const QHash<QString, QString> &pictures)
{
    if (pictures.isEmpty())
        return true;
    processEvents();
    // A duplicate of the selection's range, which the finds move while the selection stays.
    const OfficeObjectScope selection(m_app ? m_app->querySubObject("Selection") : nullptr);
    OfficeObject *range = selection ? selection->querySubObject("Range") : nullptr;
    OfficeObject *duplicate = range ? range->querySubObject("Duplicate()") : nullptr;
    for (auto it = pictures.constBegin(); duplicate && it != pictures.constEnd(); ++it) {
        OfficeObject *find = duplicate->querySubObject("Find");
        if (!find)
            break;
        find->dynamicCall("ClearFormatting()");
        if (OfficeObject *replacement = find->querySubObject("Replacement"))
            replacement->dynamicCall("ClearFormatting()");
        // Mode 1 removes one match and leaves the duplicate at its place, where the picture then
        // goes. Wrap 1 lets a search also reach text before the previous picture, since the keys
        // come in no fixed order.
        if (!execute(find, wordSearchText(it.key()), true, 1, QString(), 1))
            continue;
        OfficeObject *shapes = duplicate->querySubObject("InlineShapes");
        if (!shapes) {
            abort();
            return false;
        }
        if (!shapes->dynamicCall("AddPicture(QString,QVariant,QVariant)", QDir::toNativeSeparators(it.value()), false, true)
                 .toBool())
            qWarning() << "WordDocumentFiller: picture not inserted" << it.value();
    }
    return true;
}

// After a hit the insertion point is set behind the replacement. applyDeletions() needs this
// twice: a repeated call goes on from there, and the characters to delete begin right there.
bool WordDocumentFiller::replaceInSelection(const QString &findText, const QString &replaceWith, int wrap,
                                            int replace)
{
    OfficeObject *selection = m_app ? m_app->querySubObject("Selection") : nullptr;
    OfficeObject *range = selection ? selection->querySubObject("Range") : nullptr;
    OfficeObject *find = range ? range->querySubObject("Find") : nullptr;
    bool found = false;
    if (find) {
        find->dynamicCall("ClearFormatting()");
        if (OfficeObject *replacement = find->querySubObject("Replacement"))
            replacement->dynamicCall("ClearFormatting()");
        found = execute(find, findText, true, wrap, replaceWith, replace);
        if (found) {
            const int end = range->property("End").toInt();
            select(end, end);
        }
    }
    delete selection;
    return found;
}

// With m_unreadDeletionsStay, a conditional deletion whose path has no entry in singleValues stays
// in the document; otherwise its placeholder is removed like one that does not hold.
void WordDocumentFiller::applyDeletions(const QHash<QString, QString> &singleValues)
{
    if (!m_unreadDeletionsStay) {
        applyDeletions(deletionTest(singleValues));
        return;
    }
    applyDeletions(deletionTest(singleValues), [&singleValues](const templateVocabulary::Deletion &deletion) {
        return !deletion.conditional || singleValues.contains(QLatin1Char('[') + deletion.path + QLatin1Char(']'));
    });
}

void WordDocumentFiller::applyDeletions(const DeletionTest &holds)
{
    applyDeletions(holds, [](const templateVocabulary::Deletion &) { return true; });
}

// Two questions are kept apart: applies says whether a placeholder is touched at all, holdsAt
// whether characters after it go too. The placeholders are read once, before the first change.
void WordDocumentFiller::applyDeletions(const DeletionTest &holdsAt, const DeletionTest &applies)
{
    if (!m_document)
        return;
    for (const QString &placeholder : templateVocabulary::documentPlaceholders(documentText())) {
        const int open = placeholder.indexOf(QLatin1Char('('));
        // In "[Del(Amount=0?1)]" the parenthesis is at 4, and the four characters from 1 are
        // "Del("; [Upper(Name)] gives "Upper(" and is skipped.
        if (open < 0 || placeholder.lastIndexOf(QLatin1Char(')')) < open
            || placeholder.mid(1, open) != QLatin1String("Del("))
            continue;
        templateVocabulary::Deletion deletion;
        const bool parsed = templateVocabulary::parseDeletion(placeholder, &deletion);
        // A deletion that cannot be parsed stays if m_unreadDeletionsStay is set. Otherwise its
        // placeholder is removed without deleting anything more, since holds is false.
        if (parsed ? !applies(deletion) : m_unreadDeletionsStay)
            continue;
        const bool holds = parsed && holdsAt(deletion);
        // Every occurrence goes; the characters go only where the deletion holds.
        select(0, 0);
        // The search runs forward with wrap 0, so each placeholder needs the insertion point back
        // at 0; otherwise occurrences before the previous hit would be missed.
        for (int round = 0; round < maxDeletions && replaceInSelection(wordSearchText(placeholder), QString(), 0, 1);
             ++round) {
            if (!holds)
                continue;
            if (OfficeObject *selection = m_app->querySubObject("Selection")) {
                // Unit 1 is a character. The placeholder is already gone, so the count begins with
                // the character that followed it.
                selection->dynamicCall("Delete(QVariant,QVariant)", 1, deletion.count);
                delete selection;
            }
        }
    }
}
