// The documents of a link form in Word: the template becomes a new hidden document; a list part
// between its markers is copied inside the office, cut out and pasted once per record at its
// place, each copy filled by Word's own find and replace; child parts likewise per child record;
// then the card's fields, pictures and attached files, totals, filters and Del placeholders, and
// the document is shown. Every find matches case: placeholders are case-sensitive.
#include "viewFormLink.h"

#include "MainWindow.h"
#include "OM/omLinkTree.h"
#include "aList/avListLink.h"
#include "classes/CardDocument.h"
#include "classes/Translator.h"
#include "office/OfficeSession.h"
#include "classes/templateVocabulary.h"
#include "data/requestText.h"
#include "form/RecordDocumentExport.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeDocumentFiller.h"
#include "office/OfficeFind.h"
#include "office/OfficeObject.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Enums;

namespace {

using Owned = OfficeObjectScope;

// Put on Word's window for a moment during start; word_open reads the caption that stood there
// first and sets it back right after.
const char *const wordCaption = "-VexaWord-";

// The find of a range with its own and its replacement's formatting cleared.
OfficeObject *clearedFind(OfficeObject *range)
{
    OfficeObject *find = range ? range->querySubObject("Find") : nullptr;
    if (!find)
        return nullptr;
    // Word's Find remembers formatting criteria from earlier searches. Left in place they would
    // narrow the next search to text of that formatting, or apply the replacement's formatting to
    // the values that are filled in.
    find->dynamicCall("ClearFormatting()");
    if (OfficeObject *replacement = find->querySubObject("Replacement"))
        replacement->dynamicCall("ClearFormatting()");
    return find;
}

// Each entry on a duplicate of the selection's range, which finds move while the selection
// stays; until an entry returns false.
void eachOnSelection(OfficeObject *app, const QHash<QString, QString> &entries,
                     const std::function<bool(OfficeObject *range, const QString &placeholder, const QString &value)> &each)
{
    if (entries.isEmpty())
        return;
    // Pending events run before the selection is fetched, so the range below is taken from the
    // state they leave behind.
    MainWindow::processUiEvents();
    const Owned selection(app ? app->querySubObject("Selection") : nullptr);
    OfficeObject *range = selection ? selection->querySubObject("Range") : nullptr;
    OfficeObject *duplicate = range ? range->querySubObject("Duplicate()") : nullptr;
    // The same duplicate serves all entries, so each search starts where the previous one left the
    // range. A null duplicate skips the loop, and an entry that returns false ends it, so nothing
    // more is asked of an office whose export was aborted.
    for (auto it = entries.constBegin(); duplicate && it != entries.constEnd(); ++it) {
        if (!each(duplicate, it.key(), it.value()))
            return;
    }
}

} // namespace

// Maps a stage of the shared export sequence to its Word step. Steps start one another through
// runStage, for example word_pasteChildList goes back to ChildList, so this switch is the one
// place where a stage is tied to its Word method.
void viewFormLink::wordStage(ExportStage stage)
{
    switch (stage) {
    case ExportStage::Open:
        word_open(templatePath);
        break;
    case ExportStage::MainList:
        word_processMainObjList();
        break;
    case ExportStage::PasteMainList:
        word_pasteMainList();
        break;
    case ExportStage::ChildList:
        word_processChildList();
        break;
    case ExportStage::PasteChildList:
        word_pasteChildList();
        break;
    case ExportStage::Fields:
        word_processFields();
        break;
    case ExportStage::Totals:
        word_processTotals();
        break;
    case ExportStage::Filters:
        word_processFilters();
        break;
    case ExportStage::Close:
        word_quit();
        break;
    }
}

void viewFormLink::word_open(const QString &path)
{
    QDir(m_mainWindow->projectFolder(m_mainWindow->projectName)).mkpath(QStringLiteral("_resource"));
    // The counter of child steps belongs to one export and starts again with each document.
    childListSteps = 0;
    const bool opened = startDocument(
        QStringLiteral(" Word"),
        [this] {
            wordApp = new OfficeObject(QStringLiteral("Word.Application"), this);
            return !wordApp->isNull();
        },
        [this, &path] {
            MainWindow::processUiEvents();
            // The office's window would come to the front under this caption for a moment.
            const QVariant caption = wordApp->property("Caption");
            wordApp->setProperty("Caption", QString::fromLatin1(wordCaption));
            wordApp->setProperty("Caption", caption);
            wordApp->setProperty("Visible", false);
            OfficeObject *options = wordApp->querySubObject("Options()");
            OfficeObject *documents = options ? wordApp->querySubObject("Documents()") : nullptr;
            if (!documents)
                return false;
            options->setProperty("CheckSpellingAsYouType", false);
            options->setProperty("CheckGrammarAsYouType", false);
            MainWindow::processUiEvents();
            // Documents.Add takes the path as a template and gives a new document based on it, so
            // filling the document does not change the template file.
            wordDoc = documents->querySubObject("Add(QVariant)", QDir::toNativeSeparators(path));
            return wordDoc != nullptr;
        });
    if (!opened)
        return;
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")));
    // Must come before the text is read: Word likes to turn three typed dots into the single
    // character "…", and the list markers are looked up with three dots.
    word_replaceAll();
    documentText = word_documentText();
    // A null string means the text could not be read, which is not the same as a text without
    // placeholders; without it no road can be chosen, so the export ends here.
    if (documentText.isNull()) {
        abortExport(QStringLiteral("the document's text cannot be read"), OfficeSession::documentFailedText());
        return;
    }
    templatePlaceholders = templateVocabulary::documentPlaceholders(documentText);
    // The road depends on how often the main list opens and on which child lists occur. With a
    // form name of Orders, each "[Orders..." in the text counts once, and a child is present if
    // "[" plus its name plus "..." is found.
    chooseRoad(documentText.count(QLatin1Char('[') + formName() + QStringLiteral("...")), [this](const QString &child) {
        return documentText.contains(QLatin1Char('[') + child + QStringLiteral("..."));
    });
}

QString viewFormLink::word_documentText()
{
    const Owned content(wordDoc ? wordDoc->querySubObject("Content") : nullptr);
    const QVariant text = content ? content->property("Text") : QVariant();
    return text.isValid() ? text.toString() : QString();
}

bool viewFormLink::word_execute(OfficeObject *find, const QString &findText, int wrap, const QString &replaceWith,
                                int replace)
{
    // The order is that of Word's Find.Execute: text, match case, whole word, wildcards, sounds
    // like, all word forms, forward, wrap, format, replacement, replace. Wrap 0 stops at the end
    // of the range and 1 goes on from the other end; replace 0 only finds, 1 replaces the first
    // hit and 2 replaces all.
    QList<QVariant> values{findText, true, false, false, false, false, true, wrap, false, replaceWith, replace};
    if (m_mainWindow->wordVersion >= 12)
        return find
            ->dynamicCall("Execute2007(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, "
                          "QVariant, QVariant, QVariant)",
                          values)
            .toBool();
    return find
        ->dynamicCall("Execute(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, "
                      "QVariant, QVariant)",
                      values)
        .toBool();
}

bool viewFormLink::word_replaceText(OfficeObject *find, const QString &placeholder, const QString &value, int wrap)
{
    // "^" is Word's escape: a value's own "^" is doubled and its line breaks become "^p".
    const QStringList pieces = OfficeDocumentFiller::replacementPieces(templateVocabulary::wordText(value), true);
    if (pieces.size() == 1)
        return word_execute(find, OfficeDocumentFiller::wordSearchText(placeholder), wrap, pieces.first(), 2);
    // A value in several pieces grows behind a marker that travels at its end. With pieces A and B
    // the placeholder becomes A plus marker, the marker becomes B plus marker, and the last call
    // removes it, leaving AB at every occurrence of the placeholder.
    const QString marker = OfficeDocumentFiller::longTextMarker();
    bool found = false;
    // The call stands before "|| found" on purpose: the other way round, a hit on the first piece
    // would skip the remaining pieces and cut the value short.
    for (int i = 0; i < pieces.size(); ++i)
        found = word_execute(find, i == 0 ? OfficeDocumentFiller::wordSearchText(placeholder) : marker, 0,
                             pieces.at(i) + marker, 2)
                || found;
    word_execute(find, marker, 0, QString(), 2);
    return found;
}

void viewFormLink::word_replaceAll()
{
    const Owned content(wordApp && wordDoc ? wordDoc->querySubObject("Content") : nullptr);
    if (OfficeObject *find = clearedFind(content.get()))
        word_execute(find, QStringLiteral("\u2026"), 1, QStringLiteral("..."), 2);
}

// Searches from the current selection and, after a hit, leaves an insertion point behind it. A
// repeated call with wrap 0 therefore goes on to the next occurrence, which the loop in
// word_processDelFunction relies on; a caller that wants the whole document calls word_selectStart
// first.
bool viewFormLink::word_replaceInSelection(const QString &findText, const QString &replaceWith, int wrap, int replace)
{
    const Owned selection(wordApp ? wordApp->querySubObject("Selection") : nullptr);
    OfficeObject *range = selection ? selection->querySubObject("Range") : nullptr;
    OfficeObject *find = clearedFind(range);
    if (!find)
        return false;
    const bool found = word_execute(find, findText, wrap, replaceWith, replace);
    if (found) {
        // An insertion point right behind what was found.
        const QVariant end = range->property("End");
        const Owned behind(wordDoc->querySubObject("Range(QVariant,QVariant)", end, end));
        if (behind)
            behind->dynamicCall("Select()");
    }
    return found;
}

// Returns the marker as it stands in the document, with a final "\r" if it closes its paragraph,
// and selects it. Null means it was not found. word_selectCopyDelete needs that "\r" to decide
// what happens to the paragraph's end.
QString viewFormLink::word_findText(const QString &marker)
{
    const Owned content(wordDoc ? wordDoc->querySubObject("Content") : nullptr);
    OfficeObject *find = content ? content->querySubObject("Find") : nullptr;
    if (!find || !OfficeFind::wordFind(find, marker, 1, true))
        return QString();
    const int start = content->property("Start").toInt();
    // Kept before the second search, because a find moves the range it belongs to. For a marker at
    // 10 to 20 a paragraph mark found at 20 to 21 gives a difference of 1 and is taken in; one
    // found at 25 to 26 gives 6 and is left out.
    int end = content->property("End").toInt();
    // A marker that ends its paragraph takes the paragraph mark with it.
    if (OfficeFind::wordFind(find, QStringLiteral("^p"), 1, false) && content->property("End").toInt() - end == 1)
        end = content->property("End").toInt();
    const Owned range(wordDoc->querySubObject("Range(QVariant,QVariant)", start, end));
    if (!range)
        return QString();
    range->dynamicCall("Select()");
    return range->property("Text").toString();
}

// Returns false only after aborting the export, which stops the caller's loop. A placeholder that
// is not in the document, or a picture Word does not insert, counts as done, so the remaining
// entries still get their turn.
bool viewFormLink::word_addPicture(OfficeObject *range, const QString &placeholder, const QString &file)
{
    OfficeObject *find = clearedFind(range);
    // The find removes the placeholder and leaves the range at its place, where the picture goes.
    // It wraps because the range may stand behind this placeholder after an earlier entry.
    if (!find || !word_execute(find, OfficeDocumentFiller::wordSearchText(placeholder), 1, QString(), 1))
        return true;
    OfficeObject *shapes = range->querySubObject("InlineShapes");
    if (!shapes) {
        abortExport(QStringLiteral("Word gives no picture collection"), OfficeSession::documentFailedText());
        return false;
    }
    // The picture is stored in the document and not linked, so the document does not depend on the
    // project folder afterwards.
    if (!shapes->dynamicCall("AddPicture(QString,QVariant,QVariant)", QDir::toNativeSeparators(file), false, true).toBool())
        qDebug() << "viewFormLink::word_addPicture: picture not inserted" << file;
    return true;
}

void viewFormLink::word_replaceWithPicture()
{
    const QDir resource(QDir(m_mainWindow->projectFolder(m_mainWindow->projectName)).filePath(QStringLiteral("_resource")));
    // Only the first occurrence of a placeholder becomes its picture.
    eachOnSelection(wordApp, replaceHashImages,
                    [this, &resource](OfficeObject *range, const QString &placeholder, const QString &name) {
                        return word_addPicture(range, placeholder, resource.filePath(name));
                    });
}

void viewFormLink::word_replaceHashFiles()
{
    const QDir files(QDir(m_mainWindow->projectFolder(m_mainWindow->projectName)).filePath(QStringLiteral("_files")));
    eachOnSelection(wordApp, replaceHashFiles, [this, &files](OfficeObject *range, const QString &placeholder,
                                                              const QString &name) {
        // A file value is a name in "_files", never a path: any other leaves its placeholder.
        if (!Req::isPlainName(name)) {
            qDebug() << "viewFormLink::word_replaceHashFiles: not a file name" << name;
            return true;
        }
        const QString path = files.filePath(name);
        // The suffix is compared in lower case, so "Photo.JPG" and "photo.jpg" take the same way.
        // Pictures are inserted, text files give their content, and any other kind leaves its
        // placeholder and a line in the log.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (RecordDocumentExport::isPictureSuffix(suffix))
            return word_addPicture(range, placeholder, path);
        if (suffix == QLatin1String("txt")) {
            const QString text = RecordDocumentExport::attachedText(path);
            OfficeObject *find = clearedFind(range);
            if (!text.isNull() && find)
                word_replaceText(find, placeholder, text, 0);
        } else {
            qDebug().noquote() << "viewFormLink::word_replaceHashFiles: unhandled suffix" << '"' + suffix + '"';
        }
        return true;
    });
}

// Copies what stands between the markers to the clipboard, then deletes it together with both
// markers, and returns the copied text. With the start marker at 100 to 110 and the end marker at
// 200 to 210, 110 to 200 is copied and 100 to 210 deleted. The returns before the deletion give
// null and leave the document's text unchanged.
QString viewFormLink::word_selectCopyDelete(const QString &startText, const QString &endText)
{
    // The end marker takes its paragraph mark only with the start marker's: a part inside one
    // paragraph leaves the paragraph's end where it is.
    const bool keepsEnd = endText.endsWith(QLatin1Char('\r')) && !startText.endsWith(QLatin1Char('\r'));
    // Without its "\r" the end marker is found up to its last character, so the paragraph mark
    // lies outside the deleted range. Deleting it would join the paragraph with the next one.
    const QString endMarker = keepsEnd ? endText.chopped(1) : endText;
    const Owned first(wordDoc->querySubObject("Content"));
    OfficeObject *find = first ? first->querySubObject("Find") : nullptr;
    if (!find || !OfficeFind::wordFind(find, startText, 0, true))
        return QString();
    const int s1 = first->property("Start").toInt();
    const int e1 = first->property("End").toInt();
    // A second range over the whole content, since the first one has shrunk to the start marker.
    const Owned second(wordDoc->querySubObject("Content"));
    find = second ? second->querySubObject("Find") : nullptr;
    if (!find || !OfficeFind::wordFind(find, endMarker, 0, true)) {
        qDebug() << "endStr not found";
        return QString();
    }
    const int s2 = second->property("Start").toInt();
    const int e2 = second->property("End").toInt();
    // An end marker that lies wholly before the start marker encloses nothing, so the document is
    // left as it is.
    if (s1 >= e2)
        return QString();
    const Owned part(wordDoc->querySubObject("Range(QVariant,QVariant)", e1, s2));
    const Owned selection(wordApp->querySubObject("Selection"));
    if (!part || !selection)
        return QString();
    part->dynamicCall("Select()");
    if (!selection->dynamicCall("Copy()").toBool())
        return QString();
    // The text comes from the clipboard, the same source that the copies are pasted from, so the
    // names looked up in it are those of the copied part.
    const QString text = OfficeClipboard::text();
    // Both markers go with the part; the selection stands where it was, for the first copy.
    const Owned whole(wordDoc->querySubObject("Range(QVariant,QVariant)", s1, e2));
    if (whole)
        whole->dynamicCall("Delete()");
    return text;
}

void viewFormLink::word_processMainObjList()
{
    qDebug() << "word_processMainObjList";
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardWarning());
    // Each part asks for the names it uses out of the whole tables.
    collectExportNames();
    const QString start = word_findText(templateVocabulary::listStartMarker(formName()));
    const QString end = word_findText(templateVocabulary::listEndMarker(formName()));
    if (start.isEmpty() || end.isEmpty()) {
        abortExport(QStringLiteral("the list markers of ") + formName() + QStringLiteral(" are missing"), OfficeSession::documentFailedText());
        return;
    }
    // The part is out of the document from here on. If the list has no records, nothing is pasted
    // and the document shows neither markers nor an unfilled row.
    copiedRegionText = word_selectCopyDelete(start, end);
    clipboardTextLength = copiedRegionText.size();
    const QStringList ids = listPane ? listPane->recordIds() : QStringList();
    if (copiedRegionText.isEmpty() || ids.isEmpty()) {
        // Nothing to ask for this part: the next one, or the stages after the lists.
        mainListDone();
        return;
    }
    // The request is narrowed to the fields whose placeholders occur in this part. This has to
    // happen before sending, and after collectExportNames has set up the whole tables.
    keepFields(exportTables.get(), usedSns(*exportTables, templateVocabulary::documentPlaceholders(copiedRegionText)));
    sendListExportRequest(ids);
}

// Packs the current replace hashes into one value for PasteCopies, keyed by placeholder. The
// hashes hold one record at a time, so this must run inside pasteRecords' callback, while they
// still belong to that record.
QVariant viewFormLink::word_recordCopy() const
{
    // The record's texts in Word's replacement form, then its pictures: project images and
    // attached files that are pictures; an attached text file gives its text.
    QVariantMap texts;
    for (auto it = replaceHash.constBegin(); it != replaceHash.constEnd(); ++it)
        texts.insert(it.key(), templateVocabulary::wordText(it.value()));
    QVariantMap pictures;
    const QString project = m_mainWindow->projectFolder(m_mainWindow->projectName);
    const QDir resource(QDir(project).filePath(QStringLiteral("_resource")));
    for (auto it = replaceHashImages.constBegin(); it != replaceHashImages.constEnd(); ++it)
        pictures.insert(it.key(), QDir::toNativeSeparators(resource.filePath(it.value())));
    const QDir files(QDir(project).filePath(QStringLiteral("_files")));
    for (auto it = replaceHashFiles.constBegin(); it != replaceHashFiles.constEnd(); ++it) {
        // A file value is a name in "_files", never a path: any other leaves its placeholder.
        if (!Req::isPlainName(it.value()))
            continue;
        const QString path = files.filePath(it.value());
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (RecordDocumentExport::isPictureSuffix(suffix)) {
            pictures.insert(it.key(), QDir::toNativeSeparators(path));
        } else if (suffix == QLatin1String("txt")) {
            const QString text = RecordDocumentExport::attachedText(path);
            // An attached text that cannot be read adds no entry, while an empty one replaces the
            // placeholder with nothing.
            if (!text.isNull())
                texts.insert(it.key(), templateVocabulary::wordText(text));
        }
    }
    return QVariantMap{{QStringLiteral("Texts"), texts}, {QStringLiteral("Pictures"), pictures}};
}

// Serves the main list and the child lists alike. It expects the insertion point where
// word_selectCopyDelete left it and the part still on the clipboard.
void viewFormLink::word_pasteRegion(const QString &listName, bool child)
{
    // Every record's copy is made here first; Word then takes all of them in one call.
    QVariantList copies;
    pasteRecords(listName, child, [this] { return wordApp != nullptr; }, [this, &copies] { copies << word_recordCopy(); });
    // The export can have ended while the records were gathered, and then there is no Word to
    // paste into. No copies means there is nothing to insert, which is not an error.
    if (!m_exportRunning || !wordApp || copies.isEmpty())
        return;
    const Owned selection(wordApp->querySubObject("Selection"));
    OfficeObject *range = selection ? selection->querySubObject("Range") : nullptr;
    if (!range || !range->dynamicCall("PasteCopies(QVariant)", QVariant(copies)).toBool()) {
        abortExport(QStringLiteral("Word took no copies of the list part"), OfficeSession::documentFailedText());
        return;
    }
    // The insertion point moves behind the last copy, so it no longer stands at the beginning of
    // the pasted records.
    const QVariant end = range->property("End");
    const Owned behind(wordDoc->querySubObject("Range(QVariant,QVariant)", end, end));
    if (behind)
        behind->dynamicCall("Select()");
}

void viewFormLink::word_pasteMainList()
{
    word_pasteRegion(formName(), false);
}

// Hands childListStep the way to cut out one child's part. Missing markers give a null text here
// instead of an abort, unlike the main list.
void viewFormLink::word_processChildList()
{
    childListStep([this](const QString &child) {
        const QString start = word_findText(templateVocabulary::listStartMarker(child));
        const QString end = word_findText(templateVocabulary::listEndMarker(child));
        return start.isEmpty() || end.isEmpty() ? QString() : word_selectCopyDelete(start, end);
    });
}

void viewFormLink::word_pasteChildList()
{
    word_pasteRegion(currentChildName, true);
    // Goes back for the next child part; the two stages alternate until childListStep finds no
    // more to do. An aborted export must not start another round.
    if (m_exportRunning)
        runStage(ExportStage::ChildList);
}

// The last filling step: it ends with word_showDocument, which gives up the automation objects.
// Whatever still has to reach the document through them must be done before this stage.
void viewFormLink::word_processFields()
{
    qDebug() << "word_processFields";
    // Read again because the text from word_open still holds the list parts, which have been cut
    // out and replaced by records since.
    documentText = word_documentText();
    if (documentText.isEmpty()) {
        abortExport(QStringLiteral("the document's text cannot be read"), OfficeSession::documentFailedText());
        return;
    }
    templatePlaceholders = templateVocabulary::documentPlaceholders(documentText);
    prepareReplaceHashes(templatePlaceholders, false, false);
    const Owned selection(wordApp->querySubObject("Selection"));
    if (selection) {
        // Selecting everything and collapsing to the start puts the search at the top, so
        // replacing with wrap 0 reaches the text from there to the end.
        selection->dynamicCall("WholeStory()");
        selection->dynamicCall("Collapse(QVariant)", 1);
    }
    OfficeObject *find = clearedFind(selection.get());
    if (!find) {
        abortExport(QStringLiteral("Word gives no selection to search"), OfficeSession::documentFailedText());
        return;
    }
    if (!replaceHash.isEmpty())
        startProgress(trc(QStringLiteral("Creating document (field %1 of %2)")), QString(), replaceHash.size());
    int k = 0;
    for (auto it = replaceHash.constBegin(); it != replaceHash.constEnd(); ++it) {
        progressListName = QString::number(++k);
        progressRecord = progressTotal;
        MainWindow::processUiEvents();
        // Handling events can end the export and delete Word together with this find, so it is
        // tested after the events and before the next use.
        if (!wordApp)
            return;
        word_replaceText(find, it.key(), it.value(), 0);
    }
    documentTimer->stop();
    word_replaceWithPicture();
    if (!wordApp)
        return;
    word_replaceHashFiles();
    if (!wordApp)
        return;
    word_processDelFunction();
    word_fixQuotes();
    word_showDocument();
}

void viewFormLink::word_processTotals()
{
    totalsStage([this](const QString &placeholder, const QString &total) {
        // A replacement leaves the selection behind its hit. Without going back to the start, a
        // total that stands earlier in the document than the previous one would be missed.
        word_selectStart();
        word_replaceInSelection(OfficeDocumentFiller::wordSearchText(placeholder), templateVocabulary::wordText(total), 0, 2);
    });
}

void viewFormLink::word_processFilters()
{
    filtersStage([this](const QString &placeholder, const QString &text) {
        word_selectStart();
        word_replaceInSelection(OfficeDocumentFiller::wordSearchText(placeholder), templateVocabulary::wordText(text), 0, 2);
    });
}

void viewFormLink::word_selectStart()
{
    const Owned start(wordDoc ? wordDoc->querySubObject("Range(QVariant,QVariant)", 0, 0) : nullptr);
    if (start)
        start->dynamicCall("Select()");
}

// Uses the placeholders gathered in word_processFields. The Selection object follows what
// word_replaceInSelection selects, so after each hit its Delete works at the place where the
// placeholder stood.
void viewFormLink::word_processDelFunction()
{
    word_selectStart();
    const Owned selection(wordApp->querySubObject("Selection"));
    if (!selection)
        return;
    const QHash<QString, QString> &card = exportTables->values();
    for (const QString &placeholder : qAsConst(templatePlaceholders)) {
        if (!placeholder.startsWith(QLatin1String("[Del(")) || !placeholder.contains(QLatin1Char(')')))
            continue;
        templateVocabulary::Deletion deletion;
        // Zero still removes the placeholder itself, just no characters beside it.
        int count = templateVocabulary::parseDeletion(placeholder, &deletion) ? deletion.count : 0;
        // A condition that fails, or names no card value, deletes nothing at any occurrence.
        if (deletion.conditional) {
            const auto value = card.constFind(QLatin1Char('[') + deletion.path + QLatin1Char(']'));
            if (value == card.constEnd() || value.value() != deletion.value)
                count = 0;
        }
        // Each occurrence goes, then the characters beside its place, as many as are there.
        while (word_replaceInSelection(OfficeDocumentFiller::wordSearchText(placeholder), QString(), 0, 1)) {
            // A count of 3 deletes three characters behind the place, -2 two before it, one at a
            // time. Word reports how many it deleted; 0 means nothing is left on that side, and
            // the loop ends.
            for (int i = 0; i < qAbs(count); ++i) {
                if (selection->dynamicCall("Delete(QVariant,QVariant)", 1, count > 0 ? 1 : -1).toInt() == 0)
                    break;
            }
        }
    }
}

void viewFormLink::word_fixQuotes()
{
    // Runs after the values are in, so a doubled single quote that came with a value turns into a
    // double quote as well.
    word_selectStart();
    word_replaceInSelection(QStringLiteral("''"), QStringLiteral("\""), 0, 2);
}

void viewFormLink::word_showDocument()
{
    // The clipboard may still hold the last list part, which is of no use to the user.
    OfficeClipboard::clear();
    // Marked as saved, so Word does not ask about changes if the user closes the document straight
    // away.
    wordDoc->dynamicCall("SetSaved(QVariant)", true);
    MainWindow::processUiEvents();
    wordApp->setProperty("Visible", true);
    wordDoc->dynamicCall("Activate()");
    wordApp->dynamicCall("Activate()");
    // The document stays open in the office; the automation objects go.
    delete wordApp;
    // Both pointers are cleared before finishExport, because other steps take a null wordApp as
    // the sign that Word is gone.
    wordApp = nullptr;
    wordDoc = nullptr;
    finishExport();
}

void viewFormLink::word_quit()
{
    // Must precede Quit: a changed document would make the hidden Word ask whether to save it.
    // Either pointer may be null here, so this also fits an export that failed while opening.
    if (wordDoc)
        wordDoc->dynamicCall("SetSaved(QVariant)", true);
    if (wordApp)
        wordApp->dynamicCall("Quit()");
    delete wordApp;
    wordApp = nullptr;
    wordDoc = nullptr;
}
