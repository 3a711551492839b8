// A record's card in an Excel workbook, and in a Calc spreadsheet the same way, on the form
// documents' Excel filler: the template opened hidden as a new workbook, the placeholders of
// every worksheet collected and replaced by texts, pictures and the contents of attached text
// files, the workbook shown.
#include "RecordDocumentExport.h"

#include "classes/Translator.h"
#include "documents/fill/ExcelDocumentFiller.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "office/OfficeSession.h"

#include <QDir>

void RecordDocumentExport::makeExcel()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    m_host.messages->showProgress(false, false);
    m_host.messages->setProgressText(trc(QStringLiteral("Opening")) + QStringLiteral(" Excel"));
    quitExcel();
    m_excel = std::make_unique<ExcelDocumentFiller>();
    m_excel->setQuitOrder(ExcelDocumentFiller::WorkbookFirst);
    if (!documentOpened(m_excel->open(m_templatePath))) {
        quitExcel();
        return;
    }
    UserMessages::processUiEvents();
    m_host.messages->setProgressText(trc(QStringLiteral("Creating document")));
    QStringList placeholders;
    for (const QString &text : m_excel->usedCellTexts())
        placeholders << templateVocabulary::cellPlaceholders(text);
    placeholders.removeDuplicates();
    prepareReplaceHashes(placeholders);
    if (!m_hashes.files.isEmpty())
        downloadFilesUsedInTemplate();
    else
        excelCreateDocument();
}

void RecordDocumentExport::quitExcel()
{
    if (m_excel)
        m_excel->abort();
    m_excel.reset();
}

void RecordDocumentExport::excelCreateDocument()
{
    // Attached pictures stand where their placeholders are, attached text files give their text.
    QHash<QString, QString> texts;
    QHash<QString, QString> pictures;
    cardValues(&texts, &pictures);
    // A text field's value stays a text in its cell, a number shows its decimals.
    if (!m_excel->fillEverywhere(texts, pictures, ExcelDocumentFiller::textsOf(m_card))) {
        quitExcel();
        finish();
        return;
    }
    m_excel->replaceEverywhere({{QStringLiteral("''"), QStringLiteral("\"")}});
    m_excel->reapplyWrapText();
    UserMessages::processUiEvents();
    // The workbook now belongs to the user; Excel stays open with it.
    const bool shown = m_excel->show();
    m_excel.reset();
    finish(shown ? QString() : OfficeSession::documentFailedText());
}
