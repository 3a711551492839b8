// A balance form's document in Word: the template opened hidden as a new document, each list
// region cut out and pasted back once per card row, filled with that row, then the filters, the
// fields and the pictures, the "Del(" placeholders, and the document shown.
#include "viewFormBal.h"

#include "MainWindow.h"
#include "OM/form/omFormBal.h"
#include "aDetail/avCardBal.h"
#include "classes/BalanceDocument.h"
#include "classes/Translator.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeFind.h"
#include "office/OfficeObject.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// However often Word finds a placeholder again, one picture loop ends here.
const int maxPictureCopies = 1000;

// Begins with a line break, so it can be appended to a progress text as a line of its own.
QString clipboardNotice()
{
    return QLatin1Char('\n') + trc(QStringLiteral("CLIPBOARD IS USED. DO NOT COPY/PASTE!"));
}

// Line breaks of a value as Word's replacement reads them.
QString wordValue(const QString &value)
{
    // Changes a copy, not the caller's value: "a", a line break and "b" become "a^pb", which Word
    // writes as two paragraphs.
    return QString(value).replace(QLatin1Char('\n'), QLatin1String("^p"));
}

} // namespace

// Runs the export up to the filters: start Word, make the document, load the values, repeat the
// regions in the order of the text, then hand over to processFilters, which leads on to the
// fields. Failed steps end the export through abortExport before returning.
void viewFormBal::word_open()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    m_mainWindow->showProgress(false, false);
    m_mainWindow->setProgressText(trc(QStringLiteral("Opening")) + QStringLiteral(" Word"));
    // A Word still held from an earlier export is let go first, since m_wordApp and m_wordDoc can
    // hold one export at a time.
    word_quit();
    m_wordApp = OfficeFind::startHidden(QStringLiteral("Word.Application"), QStringLiteral("-VexaWord-"), this);
    if (m_wordApp->isNull()) {
        abortExport(OfficeSession::notInstalledText());
        return;
    }
    MainWindow::processUiEvents();
    OfficeObject *options = m_wordApp->querySubObject("Options()");
    if (!options) {
        abortExport();
        return;
    }
    // Otherwise Word would check spelling and grammar in the background while the texts are being
    // put in.
    options->setProperty("CheckSpellingAsYouType", false);
    options->setProperty("CheckGrammarAsYouType", false);
    MainWindow::processUiEvents();
    OfficeObject *documents = m_wordApp->querySubObject("Documents()");
    if (!documents) {
        abortExport();
        return;
    }
    MainWindow::processUiEvents();
    // Add with a path makes a new unsaved document based on that file, so the template itself is
    // not changed.
    m_wordDoc = documents->querySubObject("Add(QVariant)", templatePath);
    if (!m_wordDoc) {
        abortExport(trc(QStringLiteral("Cannot open file")) + QLatin1Char('\n') + templatePath);
        return;
    }
    MainWindow::processUiEvents();
    if (!prepareDocument()) {
        abortExport();
        return;
    }
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")));
    // Has to come before the text is read: the markers are counted and searched with three dots,
    // not with the single ellipsis character.
    word_replaceAll();
    const QString text = word_getDocumentText();
    // A null text means that word_getDocumentText has already ended the export; an empty document
    // gives an empty text and goes on.
    if (text.isNull())
        return;
    // Counted up front, because each pass cuts its markers out of the document. For a form named
    // Stock, each "[Stock..." counts as one region.
    const int regions = text.count(QLatin1Char('[') + m_form->name + QStringLiteral("..."));
    // A template without a list region is shown at once; the filter and field steps are not run
    // for it.
    if (regions == 0) {
        word_showDocument();
        return;
    }
    for (int i = 0; i < regions; ++i) {
        if (!word_processMainList())
            return;
    }
    processFilters([this](const QHash<QString, QString> &texts) {
        // word_replaceInRange takes its texts from m_hashes, so the filter texts are put there for
        // one call and removed again afterwards.
        m_hashes = templateVocabulary::ReplaceHashes();
        m_hashes.texts = texts;
        if (OfficeObject *content = m_wordDoc->querySubObject("Content"))
            word_replaceInRange(content, 1);
        m_hashes = templateVocabulary::ReplaceHashes();
    });
}

// Keeps two results apart: null after a failure, with the export already ended, and an empty but
// not null text for an empty document. Callers test isNull() and must not test isEmpty() instead.
QString viewFormBal::word_getDocumentText()
{
    OfficeObject *content = m_wordDoc ? m_wordDoc->querySubObject("Content") : nullptr;
    const QVariant text = content ? content->property("Text") : QVariant();
    if (!text.isValid()) {
        abortExport();
        return QString();
    }
    const QString result = text.toString();
    return result.isNull() ? QLatin1String("") : result;
}

void viewFormBal::word_replaceAll()
{
    OfficeObject *content = m_wordDoc->querySubObject("Content");
    OfficeObject *find = content ? content->querySubObject("Find") : nullptr;
    if (!find)
        return;
    // Word keeps the formatting conditions of earlier searches; left in place they could make this
    // one miss matches.
    find->dynamicCall("ClearFormatting()");
    if (OfficeObject *replacement = find->querySubObject("Replacement"))
        replacement->dynamicCall("ClearFormatting()");
    // The 1 lets the search continue from the start of the document, the 2 replaces every match.
    OfficeFind::wordExecute(find, m_mainWindow->wordVersion, QString(QChar(0x2026)), false, 1, QStringLiteral("..."),
                            2);
}

// Repeats the first region still in the document: cut out by word_selectCopyDelete, pasted back by
// word_pasteMainList. False means the export has ended.
bool viewFormBal::word_processMainList()
{
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardNotice());
    const QString region = word_selectCopyDelete(templateVocabulary::listStartMarker(m_form->name),
                                                 templateVocabulary::listEndMarker(m_form->name));
    // Null stands for a region that could not be cut out. One with no text between its markers
    // gives an empty text and passes.
    if (region.isNull()) {
        // A region without both markers: the document is not made.
        abortExport();
        return false;
    }
    // word_pasteMainList relies on this length to notice that the clipboard no longer holds the
    // region.
    m_copiedTextLength = region.size();
    // Each region takes every card row afresh.
    m_document->setTable(m_card->getTableData());
    return word_pasteMainList();
}

// Copies what stands between the markers to the clipboard, then deletes it together with the
// markers. The selection is left where the region stood, and word_pasteRecord pastes there. The
// result is the copied text, or null on failure.
QString viewFormBal::word_selectCopyDelete(const QString &startText, const QString &endText)
{
    // A successful search moves the content range onto the match, so its Start and End give the
    // marker's position. Each call takes a new Content and therefore searches from the start of
    // the document.
    const auto search = [this](const QString &text, bool wholeWord, int *start, int *end) {
        OfficeObject *content = m_wordDoc->querySubObject("Content");
        OfficeObject *find = content ? content->querySubObject("Find") : nullptr;
        if (!find)
            return false;
        find->dynamicCall("ClearFormatting()");
        find->setProperty("Text", text);
        find->setProperty("Forward", true);
        // 0 stops the search at the end of the document instead of starting over.
        find->setProperty("Wrap", 0);
        find->setProperty("Format", false);
        find->setProperty("MatchCase", true);
        find->setProperty("MatchWholeWord", wholeWord);
        find->setProperty("MatchWildcards", false);
        find->setProperty("MatchAllWordForms", false);
        find->dynamicCall("Execute()");
        return find->property("Found").toBool() && OfficeFind::readInt(content->property("Start"), start)
               && OfficeFind::readInt(content->property("End"), end);
    };
    int s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    const bool startFound = search(startText, false, &s1, &e1);
    if (!search(endText, false, &s2, &e2)) {
        qDebug() << "viewFormBal::word_selectCopyDelete: endStr not found";
        return QString();
    }
    // The start marker must end at or before the point where the end marker begins. Reversed or
    // overlapping markers count as a region that cannot be cut out.
    if (!startFound || s1 >= e2 || e1 > s2)
        return QString();
    // With the start marker at 100 to 112 and the end marker at 300 to 310, the positions 112 to
    // 300 are copied and 100 to 310 are deleted below.
    OfficeObject *inner = m_wordDoc->querySubObject("Range(QVariant,QVariant)", e1, s2);
    OfficeObject *selection = m_wordApp->querySubObject("Selection");
    if (!inner || !selection)
        return QString();
    inner->dynamicCall("Select()");
    selection->dynamicCall("Copy()");
    const QString text = OfficeClipboard::text();
    OfficeObject *whole = m_wordDoc->querySubObject("Range(QVariant,QVariant)", s1, e2);
    if (!whole)
        return QString();
    // Deleting leaves the clipboard alone, unlike cutting, which would replace the copied inner
    // part with the markers included.
    whole->dynamicCall("Select()");
    whole->dynamicCall("Delete()");
    return text.isNull() ? QLatin1String("") : text;
}

// Pastes the region from the clipboard once per card row. The clipboard has to keep the region
// from word_selectCopyDelete until the last row is pasted, which is why it is checked in every
// turn.
bool viewFormBal::word_pasteMainList()
{
    const int rows = m_document->rowCount();
    // The region has already been cut out, so with no rows nothing of it remains. That is not a
    // failure, and the next region follows.
    if (rows == 0) {
        qDebug() << "viewFormBal::word_pasteMainList: exportValuesList.isEmpty()";
        return true;
    }
    startDocumentProgress(trc(QStringLiteral("Creating document (%1: record %2 of %3)")) + clipboardNotice(),
                          m_form->name, QString(), QString::number(rows));
    for (int row = 0; row < rows; ++row) {
        // Events run before the clipboard is checked, so a copy made by the user during them is
        // noticed before anything is pasted.
        MainWindow::processUiEvents();
        if (clipboardCorrupted()) {
            qDebug() << "viewFormBal::word_pasteMainList: CLIPBOARD CORRUPTED";
            abortExport(trc(QStringLiteral("Creation of the document interrupted: clipboard operation was performed.")));
            return false;
        }
        m_progressArg2 = QString::number(row + 1);
        // Must come before word_pasteRecord, which fills the pasted copy from m_hashes and does
        // not know the row itself.
        prepareReplaceHashes(templateVocabulary::documentPlaceholders(OfficeClipboard::text()), row, false);
        word_pasteRecord();
    }
    stopDocumentProgress();
    return true;
}

// Pastes one copy at the selection, fills it and moves the selection behind it. The rows come out
// in card order only because each copy leaves the selection where the next one belongs.
void viewFormBal::word_pasteRecord()
{
    OfficeObject *selection = m_wordApp->querySubObject("Selection");
    OfficeObject *range = selection ? selection->querySubObject("Range") : nullptr;
    int from = 0;
    int to = 0;
    // The start is noted before pasting; together with the end read afterwards it marks out
    // exactly the new copy.
    if (!range || !OfficeFind::readInt(range->property("Start"), &from))
        return;
    range->dynamicCall("Paste()");
    if (!OfficeFind::readInt(range->property("End"), &to))
        return;
    OfficeObject *pasted = m_wordDoc->querySubObject("Range(QVariant,QVariant)", from, to);
    if (!pasted)
        return;
    pasted->dynamicCall("Select()");
    // A list copy gets texts only: no pictures are put into it.
    word_replaceInRange(pasted, 0);
    int end = 0;
    // The end is read again because the values are rarely as long as their placeholders. If a copy
    // from 100 to 180 has a placeholder of 10 characters replaced by 14, it ends at 184, and the
    // next copy must start there.
    if (!OfficeFind::readInt(pasted->property("End"), &end))
        return;
    if (OfficeObject *behind = m_wordDoc->querySubObject("Range(QVariant,QVariant)", end, end))
        behind->dynamicCall("Select()");
}

// Puts the texts of m_hashes into the range; its pictures are not looked at. With wrap 0 the
// search stays within the range, with 1 it may go on through the document.
void viewFormBal::word_replaceInRange(OfficeObject *range, int wrap)
{
    // The range's own search: the range grows with what is put in, so the next copy goes behind.
    OfficeObject *find = range->querySubObject("Find");
    if (!find)
        return;
    find->dynamicCall("ClearFormatting()");
    if (OfficeObject *replacement = find->querySubObject("Replacement"))
        replacement->dynamicCall("ClearFormatting()");
    // The hash has no fixed order, so no replacement may count on another having been made before
    // it.
    for (auto it = m_hashes.texts.constBegin(); it != m_hashes.texts.constEnd(); ++it) {
        MainWindow::processUiEvents();
        OfficeFind::wordReplace(find, m_mainWindow->wordVersion, it.key(), wordValue(it.value()), wrap);
    }
}

// Searches from the selection, which is not moved when nothing is found. After a match the
// selection stands as an insertion point behind the replacement, so the caller can go on working
// at that place. The result tells whether there was a match.
bool viewFormBal::word_replaceInSelection(const QString &findText, const QString &replaceWith, int wrap, int replace)
{
    OfficeObject *selection = m_wordApp->querySubObject("Selection");
    OfficeObject *range = selection ? selection->querySubObject("Range") : nullptr;
    OfficeObject *find = range ? range->querySubObject("Find") : nullptr;
    if (!find)
        return false;
    find->dynamicCall("ClearFormatting()");
    if (OfficeObject *replacement = find->querySubObject("Replacement"))
        replacement->dynamicCall("ClearFormatting()");
    const bool found =
        OfficeFind::wordExecute(find, m_mainWindow->wordVersion, findText, false, wrap, replaceWith, replace);
    int end = 0;
    if (found && OfficeFind::readInt(range->property("End"), &end)) {
        if (OfficeObject *collapsed = m_wordDoc->querySubObject("Range(QVariant,QVariant)", end, end))
            collapsed->dynamicCall("Select()");
    }
    return found;
}

void viewFormBal::word_processFields()
{
    // The step can be reached from a server answer, when the export may already have ended and
    // nothing is open.
    if (!m_wordApp || !m_wordDoc)
        return;
    const QString text = word_getDocumentText();
    if (text.isNull())
        return;
    // Row -1 asks for the fields outside the regions. The regions were filled earlier, so the text
    // read here already contains their rows.
    prepareReplaceHashes(templateVocabulary::documentPlaceholders(text), -1, false);
    OfficeObject *selection = m_wordApp->querySubObject("Selection");
    OfficeObject *content = m_wordDoc->querySubObject("Content");
    if (!selection || !content) {
        abortExport();
        return;
    }
    // Selects everything and collapses to its start (1), which puts the insertion point at the
    // beginning of the document for the picture search.
    selection->dynamicCall("WholeStory()");
    selection->dynamicCall("Collapse(QVariant)", 1);
    if (!m_hashes.texts.isEmpty()) {
        startDocumentProgress(trc(QStringLiteral("Creating document (field %1 of %2)")), QString(),
                              QString::number(m_hashes.texts.size()), QString());
        word_replaceInRange(content, 0);
        stopDocumentProgress();
    }
    if (!m_hashes.images.isEmpty())
        word_insertPictures();
    // word_insertPictures has no result; if it ended the export, Word is no longer held and there
    // is nothing left to show.
    if (!m_wordApp)
        return;
    word_processDelFunction();
    word_showDocument();
}

// Searches with the selection itself, so each match becomes selected and the picture takes its
// place. Every occurrence of a placeholder gets the picture, up to maxPictureCopies.
void viewFormBal::word_insertPictures()
{
    MainWindow::processUiEvents();
    OfficeObject *selection = m_wordApp->querySubObject("Selection");
    OfficeObject *find = selection ? selection->querySubObject("Find") : nullptr;
    OfficeObject *shapes = selection ? selection->querySubObject("InlineShapes") : nullptr;
    if (!find || !shapes) {
        abortExport();
        return;
    }
    // Word 2007, version 12, brought a search call of its own; older ones know only Execute.
    const char *execute = m_mainWindow->wordVersion >= 12 ? "Execute2007()" : "Execute()";
    for (auto it = m_hashes.images.constBegin(); it != m_hashes.images.constEnd(); ++it) {
        const QString file = QDir::toNativeSeparators(QDir(resourceFolder()).absoluteFilePath(it.value()));
        find->dynamicCall("ClearFormatting()");
        find->setProperty("Text", it.key());
        // The search starts wherever the previous picture left the selection, so it has to
        // continue from the start of the document to reach earlier places.
        find->setProperty("Wrap", 1);
        // Without the file the placeholder stays visible in the document and the next picture is
        // tried.
        if (!QFileInfo(file).isFile()) {
            qWarning() << "viewFormBal::word_insertPictures: no picture" << file;
            continue;
        }
        // A picture Word does not take leaves its placeholder selected: the loop ends there.
        for (int copies = 0; copies < maxPictureCopies && find->dynamicCall(execute).toBool(); ++copies) {
            // Not linked but stored in the document, which therefore still has its pictures after
            // finishExport has removed the barcode files.
            if (!shapes->dynamicCall("AddPicture(QString,QVariant,QVariant)", file, false, true).toBool())
                break;
        }
    }
}

void viewFormBal::word_processDelFunction()
{
    const QString text = word_getDocumentText();
    if (text.isNull())
        return;
    // The searches below run forward from the selection and do not start over, so it is first put
    // at the beginning of the document.
    if (OfficeObject *start = m_wordDoc->querySubObject("Range(QVariant,QVariant)", 0, 0))
        start->dynamicCall("Select()");
    OfficeObject *selection = m_wordApp->querySubObject("Selection");
    if (!selection)
        return;
    for (const QString &placeholder : templateVocabulary::documentPlaceholders(text)) {
        if (!placeholder.startsWith(QLatin1String("[Del(")) || !placeholder.endsWith(QLatin1String(")]")))
            continue;
        // One that cannot be read, or deletes nothing, only goes itself.
        templateVocabulary::Deletion deletion;
        const bool deletes = templateVocabulary::parseDeletion(placeholder, &deletion);
        // Replaces one match at a time, because the characters to delete lie around that very
        // place. Each match removes a placeholder and the search does not wrap, so the loop comes
        // to an end.
        while (word_replaceInSelection(placeholder, QString(), 0, 1)) {
            if (!deletes)
                continue;
            if (!m_document->deletionApplies(deletion))
                break;
            // Here the count means characters, not rows as in Excel, and its sign gives the
            // direction: 3 deletes three characters behind the placeholder's place, -2 the two
            // before it, and 0 none.
            for (int i = 0; i < qAbs(deletion.count); ++i)
                selection->dynamicCall("Delete(QVariant,QVariant)", 1, deletion.count > 0 ? 1 : -1);
        }
    }
}

// Ends a successful export and gives up the hold on Word without quitting it, so the document
// stays open for the user. If an earlier step has already ended the export, it does nothing.
void viewFormBal::word_showDocument()
{
    if (!m_wordApp || !m_wordDoc)
        return;
    OfficeClipboard::clear();
    // Marked as saved, so Word does not ask about saving when the user closes the document
    // unchanged.
    m_wordDoc->dynamicCall("SetSaved(QVariant)", true);
    MainWindow::processUiEvents();
    m_wordApp->setProperty("Visible", true);
    m_wordDoc->dynamicCall("Activate()");
    m_wordApp->dynamicCall("Activate()");
    // Both pointers are cleared before finishExport, so the view no longer counts the shown
    // document as part of a running export.
    m_wordDoc = nullptr;
    m_wordApp->deleteLater();
    m_wordApp = nullptr;
    finishExport();
}

// Can be called with nothing open, as word_open does before each start.
void viewFormBal::word_quit()
{
    // Without this mark Word would ask whether to save the unsaved document, in a window that is
    // hidden.
    if (m_wordDoc)
        m_wordDoc->dynamicCall("SetSaved(QVariant)", true);
    if (m_wordApp) {
        m_wordApp->dynamicCall("Quit()");
        m_wordApp->deleteLater();
    }
    m_wordDoc = nullptr;
    m_wordApp = nullptr;
}
