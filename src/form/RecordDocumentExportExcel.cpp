// A record's card in an Excel workbook: the template opened hidden as a new workbook, the
// placeholders of every worksheet collected and replaced by texts, pictures and the contents of
// attached text files, the workbook shown.
#include "RecordDocumentExport.h"

#include "MainWindow.h"
#include "classes/Translator.h"
#include "office/OfficeDocumentFiller.h"
#include "office/OfficeFind.h"
#include "office/OfficeObject.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// What of Excel's search: "~", "*" and "?" are its escape and wildcards, so each goes escaped.
QString searchText(const QString &text)
{
    return OfficeDocumentFiller::excelSearchText(text);
}

bool readInt(const QVariant &value, int *number)
{
    return OfficeFind::readInt(value, number);
}

} // namespace

// Works in two stages: it first gathers the placeholders of all sheets and has them resolved into
// m_hashes, then fills the workbook through excelCreateDocument, or turns to the attached files
// first when there are some. Every early exit calls quitExcel before finish, so a hidden Excel is
// not left running.
void RecordDocumentExport::makeExcel()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    m_mainWindow->showProgress(false, false);
    m_mainWindow->setProgressText(trc(QStringLiteral("Opening")) + QStringLiteral(" Excel"));
    // Clears what an earlier run may have left in the members, since the next assignment
    // overwrites m_excelApp without deleting it.
    quitExcel();
    m_excelApp = OfficeFind::startHidden(QStringLiteral("Excel.Application"), QStringLiteral("-VexaExcel-"), this);
    if (m_excelApp->isNull()) {
        quitExcel();
        finish(OfficeSession::notInstalledText());
        return;
    }
    MainWindow::processUiEvents();
    // Excel is hidden, so a prompt would wait for an answer that nobody can see to give.
    m_excelApp->setProperty("DisplayAlerts", false);
    m_mainWindow->setProgressText(trc(QStringLiteral("Creating document")));
    m_excelWorkbooks = m_excelApp->querySubObject("Workbooks");
    // Workbooks.Add with a path makes a new workbook based on that file, so filling it leaves the
    // template itself unchanged.
    m_excelWorkbook = m_excelWorkbooks ? m_excelWorkbooks->querySubObject("Add(const QString&)", m_templatePath) : nullptr;
    if (!m_excelWorkbook) {
        // Must be read before quitExcel, which resets m_excelWorkbooks. The message names the
        // template only when Workbooks was there and Add failed; otherwise finish gets an empty
        // text.
        const bool started = m_excelWorkbooks != nullptr;
        quitExcel();
        finish(started ? trc(QStringLiteral("Cannot open file")) + QLatin1Char('\n') + m_templatePath : QString());
        return;
    }

    QStringList placeholders;
    const bool collected = excelEachSheet([&](OfficeObject *sheet, OfficeObject *cells) {
        // Find starts after the cell it is given, so A1 itself is looked at last.
        OfficeObject *a1 = sheet->querySubObject("Range(const QVariant&)", QStringLiteral("A1"));
        OfficeObject *cell = cells->querySubObject("Find(const QVariant&, const QVariant&, const QVariant&)",
                                                   QStringLiteral("["), a1 ? a1->asVariant() : QVariant(), -4163);
        int firstRow = 0;
        int firstColumn = 0;
        // The first hit's position is what ends the loop below, so a sheet where it cannot be read
        // fails the collection. A sheet without any "[" skips the loop and counts as collected.
        if (cell && (!readInt(cell->property("Row"), &firstRow) || !readInt(cell->property("Column"), &firstColumn)))
            return false;
        while (cell) {
            MainWindow::processUiEvents();
            cell->dynamicCall("Activate()");
            placeholders << templateVocabulary::cellPlaceholders(cell->dynamicCall("Value()").toString());
            // FindNext wraps round to the start of the sheet rather than ending. With hits in B2
            // and D5 it gives D5, then B2 again, which matches the remembered position and stops
            // the loop; a single hit stops it at once.
            OfficeObject *next = cells->querySubObject("FindNext(QVariant)", cell->asVariant());
            int row = 0;
            int column = 0;
            if (next && readInt(next->property("Row"), &row) && readInt(next->property("Column"), &column)
                && row == firstRow && column == firstColumn)
                next = nullptr;
            cell = next;
        }
        return true;
    });
    if (!collected) {
        quitExcel();
        finish();
        return;
    }
    // One cell or several sheets can repeat a placeholder; each needs resolving only once, because
    // replacing runs over every sheet anyway.
    placeholders.removeDuplicates();
    prepareReplaceHashes(placeholders);
    if (!m_hashes.files.isEmpty())
        downloadFilesUsedInTemplate();
    else
        excelCreateDocument();
}

// Can be called in any state: before a start, after a failed one or twice in a row, because null
// members are skipped and all three pointers end up null. The workbook object is released before
// Quit is sent.
void RecordDocumentExport::quitExcel()
{
    delete m_excelWorkbook;
    m_excelWorkbook = nullptr;
    if (m_excelApp)
        m_excelApp->dynamicCall("Quit()");
    delete m_excelApp;
    m_excelApp = nullptr;
    m_excelWorkbooks = nullptr;
}

void RecordDocumentExport::excelCreateDocument()
{
    // On failure excelReplaceHash has already quit Excel and called finish, so neither may be
    // repeated here.
    if (!excelReplaceHash())
        return;
    // Runs after the placeholders are filled, so it also changes inserted values: 5'' becomes 5".
    excelReplaceAll(QStringLiteral("''"), QStringLiteral("\""));
    excelReapplyWrapText();
    MainWindow::processUiEvents();
    m_excelApp->setProperty("Visible", true);
    m_excelWorkbook->dynamicCall("Activate()");
    // The workbook now belongs to the user; Excel stays open with it.
    delete m_excelWorkbook;
    m_excelWorkbook = nullptr;
    delete m_excelApp;
    m_excelApp = nullptr;
    m_excelWorkbooks = nullptr;
    finish();
}

// Expects an already escaped search text. Callers pass the placeholder through searchText, so the
// "?" in a conditional placeholder matches itself and not any character.
void RecordDocumentExport::excelReplaceText(OfficeObject *cells, const QString &what, const QString &value)
{
    OfficeFind::excelReplace(cells, what, value);
}

// A missing picture file is only logged and its placeholder stays in the cell; the rest of the
// document is still made.
void RecordDocumentExport::excelInsertPicture(OfficeObject *cells, OfficeObject *pictures, const QString &placeholder,
                                              const QString &file)
{
    if (!QFileInfo(file).isFile()) {
        qWarning() << "RecordDocumentExport::excelReplaceHash: no picture" << file;
        return;
    }
    OfficeObject *cell = cells->querySubObject("Find(QVariant)", searchText(placeholder));
    if (cell && cell->dynamicCall("Activate()").toBool()) {
        // Empties the whole cell, so text beside the placeholder goes too. Insert places the
        // picture at the active cell, which is why Activate has to succeed first.
        cell->dynamicCall("SetValue(QVariant)", QString());
        pictures->dynamicCall("Insert(QString)", file);
    }
    delete cell;
}

// Callbacks return false to report a failure; those that cannot fail return true, and their
// callers ignore the result.
bool RecordDocumentExport::excelEachSheet(const std::function<bool(OfficeObject *, OfficeObject *)> &each)
{
    return OfficeFind::excelEachSheet(m_excelWorkbook, [&each](int, OfficeObject *sheet, OfficeObject *cells) {
        MainWindow::processUiEvents();
        return each(sheet, cells);
    });
}

// Fills every sheet from the three hashes. When it returns false, Excel has been quit and finish
// called, so the caller just returns.
bool RecordDocumentExport::excelReplaceHash()
{
    // Attached files count as well because they may turn out to be pictures. A document with texts
    // alone does not depend on the Pictures collection being available.
    const bool needsPictures = !m_hashes.images.isEmpty() || !m_hashes.files.isEmpty();
    const bool filled = excelEachSheet([&](OfficeObject *sheet, OfficeObject *cells) {
        OfficeObject *pictures = needsPictures ? sheet->querySubObject("Pictures()") : nullptr;
        if (needsPictures && !pictures)
            return false;
        for (auto it = m_hashes.texts.constBegin(); it != m_hashes.texts.constEnd(); ++it) {
            MainWindow::processUiEvents();
            excelReplaceText(cells, searchText(it.key()), it.value());
        }
        MainWindow::processUiEvents();
        // absoluteFilePath leaves an absolute path as it is and takes a relative one from the
        // resource folder.
        for (auto it = m_hashes.images.constBegin(); it != m_hashes.images.constEnd(); ++it)
            excelInsertPicture(cells, pictures, it.key(),
                               QDir::fromNativeSeparators(QDir(resourceFolder()).absoluteFilePath(it.value())));
        MainWindow::processUiEvents();
        for (auto it = m_hashes.files.constBegin(); it != m_hashes.files.constEnd(); ++it) {
            const QString path = attachedFile(it.value());
            // Lower case lets "Scan.PNG" be handled like "scan.png".
            const QString suffix = QFileInfo(path).suffix().toLower();
            // An entry that cannot be used is logged and skipped, leaving its placeholder visible,
            // and does not fail the sheet.
            if (path.isEmpty()) {
                qWarning() << "RecordDocumentExport::excelReplaceHash: not a file name" << it.value();
            } else if (isPictureSuffix(suffix)) {
                excelInsertPicture(cells, pictures, it.key(), QDir::toNativeSeparators(path));
            } else if (suffix == QLatin1String("txt")) {
                // A null text leaves the placeholder in place, while an empty one that is not null
                // replaces it with nothing.
                const QString text = attachedText(path);
                if (!text.isNull())
                    excelReplaceText(cells, searchText(it.key()), text);
            } else {
                qWarning().noquote() << "RecordDocumentExport::excelReplaceHash: unhandled suffix" << '"' + suffix + '"';
            }
        }
        return true;
    });
    if (!filled) {
        quitExcel();
        finish();
    }
    return filled;
}

// Passes the search text on unescaped, unlike the placeholder replacements, so "~", "*" and "?" in
// it would act as Excel's escape and wildcards.
void RecordDocumentExport::excelReplaceAll(const QString &what, const QString &replacement)
{
    if (!m_excelWorkbook)
        return;
    excelEachSheet([&](OfficeObject *, OfficeObject *cells) {
        cells->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant)", what, replacement, 2, 1);
        return true;
    });
}

// Sets text wrapping again on the cells that already wrap, after the values are in. Without either
// format object the step is left out and the document is still shown.
void RecordDocumentExport::excelReapplyWrapText()
{
    OfficeObject *findFormat = m_excelApp->querySubObject("FindFormat");
    OfficeObject *replaceFormat = m_excelApp->querySubObject("ReplaceFormat");
    if (!findFormat || !replaceFormat) {
        delete findFormat;
        delete replaceFormat;
        return;
    }
    // Both formats belong to the application, not to a sheet, so setting them once serves the
    // whole loop.
    findFormat->setProperty("WrapText", true);
    replaceFormat->setProperty("WrapText", true);
    excelEachSheet([](OfficeObject *, OfficeObject *cells) {
        // With empty texts and the last two arguments true, Replace selects cells by FindFormat
        // and applies ReplaceFormat, leaving their contents alone.
        cells->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant)",
                           QString(), QString(), 2, 1, false, false, true, true);
        return true;
    });
    delete findFormat;
    delete replaceFormat;
}
