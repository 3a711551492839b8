// The documents of a link form in Writer: a list region is cut out once and inserted once per
// record with that record's values; child regions likewise per child record; then the card's
// fields, pictures, totals, filters and deletions, and the document is shown.
#include "viewFormLink.h"

#include "MainWindow.h"
#include "OM/form/omFormLink.h"
#include "OM/omLinkTree.h"
#include "aList/avListLink.h"
#include "classes/CardDocument.h"
#include "classes/Translator.h"
#include "classes/templateVocabulary.h"
#include "data/requestText.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeSession.h"
#include "office/WriterAutomation.h"

#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QTimer>

using namespace Enums;

namespace {

bool isPictureFile(const QString &path)
{
    // QImageReader gives a size without decoding the whole picture. A missing file or a format Qt
    // cannot read gives an invalid size and counts as no picture.
    return QImageReader(path).size().isValid();
}

} // namespace

void viewFormLink::writer_open(const QString &path)
{
    childListSteps = 0;
    const bool opened = startDocument(
        QStringLiteral(" Writer"),
        [this] {
            // Created anew for each document; writer_showDocument releases it again, so the other
            // steps may use it only between the two.
            writerAutomation = std::make_unique<WriterAutomation>();
            return writerAutomation->hasDesktop();
        },
        [this, &path] { return writerAutomation->open(path, true, true); });
    if (!opened)
        return;
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")));
    // Has to precede reading the text, since the list markers are recognised by three dots and a
    // typed "..." may have become one character.
    writerAutomation->replaceAll(QStringLiteral("\u2026"), QStringLiteral("..."));
    documentText = writerAutomation->documentText();
    templatePlaceholders = templateVocabulary::documentPlaceholders(documentText);
    chooseRoad(documentText.count(QLatin1Char('[') + formName() + QStringLiteral("...")), [this](const QString &child) {
        return documentText.contains(QLatin1Char('[') + child + QStringLiteral("..."));
    });
}

void viewFormLink::writer_processMainObjList()
{
    qDebug() << "writer_processMainObjList";
    m_mainWindow->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardWarning());
    // Each region asks for the names it uses out of the whole tables.
    collectExportNames();
    // The region leaves the document here, before it is known whether there are records. An empty
    // result is no error on this road: the export goes on to the next step.
    copiedRegionText = writerAutomation->copyBetween(templateVocabulary::listStartMarker(formName()),
                                                     templateVocabulary::listEndMarker(formName()));
    const QStringList ids = listPane ? listPane->recordIds() : QStringList();
    if (copiedRegionText.isEmpty() || ids.isEmpty()) {
        // Nothing to ask for this region: the next one, or the stages after the lists.
        mainListDone();
        return;
    }
    clipboardTextLength = OfficeClipboard::text().size();
    // Narrows the tables to the fields used inside this region, so the request that follows does
    // not ask for the rest.
    keepFields(exportTables.get(), usedSns(*exportTables, templateVocabulary::documentPlaceholders(copiedRegionText)));
    sendListExportRequest(ids);
}

void viewFormLink::writer_pasteRegion(const QString &listName, bool child)
{
    // Every record's copy is made here first; Writer then takes all of them in one call.
    QList<TextCopy> copies;
    // The callback copies replaceHash by value, because pasteRecords fills the same hash again for
    // the next record.
    pasteRecords(listName, child, [] { return true; }, [this, &copies] { copies << TextCopy{replaceHash, {}}; });
    // The running flag is tested first, so after an abort the automation object is not touched. An
    // empty list pastes nothing and is not reported as a failure.
    if (m_exportRunning && !copies.isEmpty() && !writerAutomation->pasteCopies(copies))
        abortExport(QStringLiteral("Writer took no copies of the list part"), OfficeSession::documentFailedText());
}

void viewFormLink::writer_pasteMainList()
{
    qDebug() << "writer_pasteMainList";
    writer_pasteRegion(formName(), false);
}

void viewFormLink::writer_processChildList()
{
    childListStep([this](const QString &child) {
        return writerAutomation->copyBetween(templateVocabulary::listStartMarker(child),
                                             templateVocabulary::listEndMarker(child));
    });
}

void viewFormLink::writer_pasteChildList()
{
    writer_pasteRegion(currentChildName, true);
    // Returns to the stage that looks for the next child region, unless the export was ended
    // during the paste.
    if (m_exportRunning)
        runStage(ExportStage::ChildList);
}

void viewFormLink::writer_processFields()
{
    documentText = writerAutomation->documentText();
    // With no text there is nothing to fill, yet the document is still shown at the end.
    if (!documentText.isEmpty()) {
        prepareReplaceHashes(templateVocabulary::documentPlaceholders(documentText), false, false);
        // Attached files that are pictures are shown as pictures; others by their name.
        const QDir files(QDir(m_mainWindow->projectFolder(m_mainWindow->projectName)).filePath(QStringLiteral("_files")));
        // Sorts the attached files into the two other hashes before the loops below run. It must
        // come before startProgress, which takes its total from replaceHash. A value that is not a
        // plain name never becomes a path; it is written as text.
        for (auto it = replaceHashFiles.constBegin(); it != replaceHashFiles.constEnd(); ++it) {
            const QString file = Req::isPlainName(it.value()) ? files.filePath(it.value()) : QString();
            if (!file.isEmpty() && isPictureFile(file))
                replaceHashImages.insert(it.key(), file);
            else
                replaceHash.insert(it.key(), it.value());
        }
        if (!replaceHash.isEmpty())
            startProgress(trc(QStringLiteral("Creating document (field %1 of %2)")), QString(), replaceHash.size());
        int k = 0;
        for (auto it = replaceHash.constBegin(); it != replaceHash.constEnd(); ++it) {
            progressListName = QString::number(++k);
            progressRecord = progressTotal;
            writerAutomation->unoFindReplace(it.key(), it.value(), false, false);
        }
        documentTimer->stop();
        // Deletions count characters of the text, before pictures stand in it.
        writer_processDelFunction();
        for (auto it = replaceHashImages.constBegin(); it != replaceHashImages.constEnd(); ++it) {
            MainWindow::processUiEvents();
            const QSize size = QImageReader(it.value()).size();
            // A picture without a readable size is skipped and its placeholder stays, since
            // insertImage needs width and height.
            if (!size.isValid()) {
                qDebug() << "viewFormLink::writer_processFields: picture not read" << it.value();
                continue;
            }
            writerAutomation->insertImage(it.key(), it.value(), size.width(), size.height());
        }
    }
    writer_showDocument();
}

void viewFormLink::writer_processTotals()
{
    totalsStage([this](const QString &placeholder, const QString &total) {
        writerAutomation->unoFindReplace(placeholder, total, false, false);
    });
}

void viewFormLink::writer_processFilters()
{
    filtersStage([this](const QString &placeholder, const QString &text) {
        writerAutomation->unoFindReplace(placeholder, text, false, false);
    });
}

// Works on a copy of the document's text and keeps it in step with the document, so positions can
// be computed without asking the office after each deletion. A count of 0 removes the placeholder
// alone.
void viewFormLink::writer_processDelFunction()
{
    const QHash<QString, QString> &card = exportTables->values();
    QString text = writerAutomation->documentText();
    // The deletions inside one paragraph go to the office together.
    QList<TextEdit> edits;
    int length = 0;
    // Sends the gathered edits with the text length from before the first of them. It must run
    // before any direct replaceRange, whose positions already assume that these edits are done.
    const auto flush = [&] {
        if (!edits.isEmpty())
            writerAutomation->replaceRanges(edits, length);
        edits.clear();
    };
    // The list is made once from the text at the start; the changes to text inside the loop do not
    // alter it.
    for (const QString &placeholder : templateVocabulary::documentPlaceholders(text)) {
        templateVocabulary::Deletion deletion;
        if (!templateVocabulary::parseDeletion(placeholder, &deletion))
            continue;
        int count = deletion.count;
        if (deletion.conditional) {
            const auto value = card.constFind(QLatin1Char('[') + deletion.path + QLatin1Char(']'));
            // A condition on a name the card does not have leaves the placeholder standing, while
            // a known name with another value removes it without its neighbours.
            if (value == card.constEnd())
                continue;
            if (value.value() != deletion.value)
                count = 0;
        }
        // Each occurrence takes itself and the characters next to it, as many as are there.
        for (;;) {
            const int at = text.indexOf(placeholder);
            if (at < 0)
                break;
            const int end = at + placeholder.size();
            // For a placeholder at 10 to 18, a count of 3 gives 10 to 21 and -2 gives 8 to 18. At
            // the edges the range is cut to the text: at position 1 a count of -5 starts at 0.
            const int from = count < 0 ? qMax(0, at + count) : at;
            const int to = count > 0 ? qMin(text.size(), end + count) : end;
            const QStringRef gone = text.midRef(from, to - from);
            if (!gone.contains(QLatin1Char('\n')) && !gone.contains(QLatin1Char('\r'))) {
                if (edits.isEmpty())
                    length = int(text.size());
                // Positions refer to the text after the earlier edits of the batch. If 10 to 21
                // goes first, a placeholder that stood at 40 is recorded at 29, so the order must
                // be kept. The removed text is copied before the removal, because gone only points
                // into text.
                edits.append({from, to, QString(), gone.toString()});
                text.remove(from, to - from);
                continue;
            }
            // Over a paragraph's end the office may refuse (across a table cell's bounds): then
            // the placeholder goes alone.
            flush();
            writerAutomation->replaceRange(from, to, QString());
            QString now = writerAutomation->documentText();
            // An unchanged text shows that the office refused the range, so the placeholder is
            // tried alone. If that changes nothing either, the loop ends; otherwise it would find
            // the same occurrence for ever.
            if (now == text) {
                writerAutomation->replaceRange(at, end, QString());
                now = writerAutomation->documentText();
            }
            if (now == text)
                break;
            // Takes over what the office really holds, so the next positions are computed from the
            // true text.
            text = now;
        }
    }
    flush();
}

void viewFormLink::writer_showDocument()
{
    OfficeClipboard::clear();
    writerAutomation->setUnmodified();
    const bool shown = writerAutomation->setVisible(true);
    // Asked before reset, which destroys the object that knows the answer.
    const bool lost = writerAutomation->failed();
    writerAutomation.reset();
    // Aborts only if the window did not appear and the connection is lost as well; in the other
    // cases the export ends normally.
    if (!shown && lost) {
        abortExport(QStringLiteral("the office was lost"), OfficeSession::notInstalledText());
        return;
    }
    finishExport();
}
