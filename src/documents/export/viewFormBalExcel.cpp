// A balance form's document in Excel, on the form documents' Excel filler: the template opened
// hidden as a new workbook, the rows of each list region copied once per card row and each copy
// filled with its row, then the filters, the fields and pictures of every worksheet, the "Del("
// rows, and the workbook shown. The workbook is released before Excel is told to quit.
#include "view/viewFormBal.h"

#include "OM/form/omFormBal.h"
#include "aDetail/avCardBal.h"
#include "classes/Translator.h"
#include "control/panelProgress.h"
#include "documents/BalanceDocument.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QDir>

void viewFormBal::excel_open()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    // A long document can be cancelled from the overlay.
    m_host.messages->showProgress(false, true);
    m_host.messages->setProgressText(trc(QStringLiteral("Opening")) + QStringLiteral(" Excel"));
    excel_quit();
    m_excelBook = std::make_unique<ExcelDocumentFiller>();
    m_excelBook->setQuitOrder(ExcelDocumentFiller::WorkbookFirst);
    m_excelBook->setCancelCheck([this] { return m_host.messages->progressOverlay()->serveEvents(); });
    if (!documentOpened(m_excelBook->open(templatePath)))
        return;
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")));
    if (!prepareDocument()) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    m_excelBook->replaceEllipsis();
    const int regions = m_excelBook->regionCount(templateVocabulary::listStartMarker(m_form->name));
    if (regions == 0) {
        excel_showDocument();
        return;
    }
    for (int i = 0; i < regions; ++i) {
        if (!excel_processBalTable())
            return;
    }
    // A text field's filter text stays a text in a cell it fills alone.
    processFilters([this](const QHash<QString, QString> &texts, const QSet<QString> &textFields) {
        m_excelBook->replaceEverywhere(texts, ExcelDocumentFiller::textsAmong(textFields));
    });
}

bool viewFormBal::excel_processBalTable()
{
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")) + QLatin1Char('\n')
                                  + trc(QStringLiteral("CLIPBOARD IS USED. DO NOT COPY/PASTE!")));
    const QList<QStringList> table = m_card->getTableData();
    const int count = qMax(0, int(table.size()) - 1);
    m_excelRegion = ExcelDocumentFiller::Region();
    const ExcelDocumentFiller::Preparing prepared = m_excelBook->prepareRegion(
        templateVocabulary::listStartMarker(m_form->name), templateVocabulary::listEndMarker(m_form->name), count,
        &m_excelRegion);
    if (cancelledByUser())
        return false;
    switch (prepared) {
    case ExcelDocumentFiller::Prepared:
        break;
    case ExcelDocumentFiller::NoMarkers:
        // A region without both markers, or without rows between them, is passed over.
        return true;
    case ExcelDocumentFiller::CopyInterrupted:
        abortExport(trc(QStringLiteral("Creation of the document interrupted: clipboard operation was performed.")));
        return false;
    }
    m_copiedTextLength = int(m_excelRegion.text.size());
    if (m_excelRegion.text.isEmpty() || count == 0)
        return true;
    // Each region takes every card row afresh.
    m_document->setTable(table);
    return excel_pasteMainList();
}

bool viewFormBal::excel_pasteMainList()
{
    const int rows = m_document->rowCount();
    startDocumentProgress(trc(QStringLiteral("Creating document (%1: record %2 of %3)")), m_form->name, QString(),
                          QString::number(rows));
    // Rows done of rows: shown at the first row, then every second.
    return regionFilled(m_excelBook->fillRegion(&m_excelRegion, rows, cardRowValues(false), [this](int row) {
        m_progressArg2 = QString::number(row);
        if (row == 1)
            documentProgressTimeout();
    }));
}

void viewFormBal::excel_processFields()
{
    if (!exporting() || !m_excelBook)
        return;
    startDocumentProgress(trc(QStringLiteral("Creating document (field %1 of %2)")), QString(), QString(), QString());
    const bool filled = m_excelBook->fillFields(
        [this](const QStringList &placeholders, QHash<QString, QString> *texts, QHash<QString, QString> *pictures) {
            QStringList once = placeholders;
            once.removeDuplicates();
            prepareReplaceHashes(once, -1, true);
            *texts = m_hashes.texts;
            *pictures = existingPictures();
        },
        fieldProgress(), ExcelDocumentFiller::textsOf(*m_document));
    if (fieldsFilled(m_excelBook.get(), filled))
        excel_showDocument();
}

void viewFormBal::excel_showDocument()
{
    if (!m_excelBook || cancelledByUser())
        return;
    if (!m_excelBook->show()) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    m_excelBook.reset();
    finishExport();
}

void viewFormBal::excel_quit()
{
    if (m_excelBook)
        m_excelBook->abort();
    m_excelBook.reset();
}
