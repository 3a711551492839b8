// A balance form's document in Word, on the form documents' Word filler: the template opened
// hidden as a new document, each list region cut out and pasted back once per card row, filled
// with that row's texts, then the filters, the fields and the pictures, the "Del(" placeholders,
// and the document shown.
//
// Values reach Word in its replacement form (the record answers' line breaks are "^p" already),
// and a list copy gets no pictures: those of the fields step go wherever their placeholders
// still stand.
#include "view/viewFormBal.h"

#include "OM/form/omFormBal.h"
#include "aDetail/avCardBal.h"
#include "classes/Translator.h"
#include "control/panelProgress.h"
#include "documents/BalanceDocument.h"
#include "documents/fill/WordDocumentFiller.h"
#include "host/OfficeState.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QDir>

namespace {

QString clipboardNotice()
{
    return QLatin1Char('\n') + trc(QStringLiteral("CLIPBOARD IS USED. DO NOT COPY/PASTE!"));
}

} // namespace

void viewFormBal::word_open()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    // A long document can be cancelled from the overlay.
    m_host.messages->showProgress(false, true);
    m_host.messages->setProgressText(trc(QStringLiteral("Opening")) + QStringLiteral(" Word"));
    word_quit();
    m_wordDoc = std::make_unique<WordDocumentFiller>(m_host.office->wordVersion);
    m_wordDoc->setValueForm(WordDocumentFiller::WordReplacement);
    m_wordDoc->setListPictures(false);
    m_wordDoc->setCancelCheck([this] { return m_host.messages->progressOverlay()->serveEvents(); });
    if (!documentOpened(m_wordDoc->open(templatePath)))
        return;
    if (!prepareDocument()) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")));
    m_wordDoc->replaceEllipsis();
    const int regions = m_wordDoc->regionCount(m_form->name);
    if (regions < 0) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    if (regions == 0) {
        word_showDocument();
        return;
    }
    for (int i = 0; i < regions; ++i) {
        if (!word_processMainList())
            return;
    }
    processFilters([this](const QHash<QString, QString> &texts, const QSet<QString> &) { m_wordDoc->replaceEverywhere(texts); });
}

bool viewFormBal::word_processMainList()
{
    m_host.messages->setProgressText(trc(QStringLiteral("Preparation of the document")) + clipboardNotice());
    const QString start = m_wordDoc->findMarker(templateVocabulary::listStartMarker(m_form->name));
    const QString end = start.isEmpty() ? QString() : m_wordDoc->findMarker(templateVocabulary::listEndMarker(m_form->name));
    const QString region = end.isEmpty() ? QString() : m_wordDoc->cutRegion(start, end);
    if (region.isNull()) {
        // A region without both markers: the document is not made.
        abortExport(OfficeSession::documentFailedText());
        return false;
    }
    m_copiedTextLength = int(region.size());
    // Each region takes every card row afresh.
    m_document->setTable(m_card->getTableData());
    return word_pasteMainList();
}

bool viewFormBal::word_pasteMainList()
{
    const int rows = m_document->rowCount();
    if (rows == 0) {
        qDebug() << "viewFormBal::word_pasteMainList: no card rows";
        return true;
    }
    startDocumentProgress(trc(QStringLiteral("Creating document (%1: record %2 of %3)")) + clipboardNotice(),
                          m_form->name, QString(), QString::number(rows));
    return regionFilled(m_wordDoc->pasteRows(rows, m_copiedTextLength, cardRowValues(false),
                                             [this](int row) {
                                                 // Rows done of rows: shown at the first row, then every second.
                                                 m_progressArg2 = QString::number(row);
                                                 if (row == 1)
                                                     documentProgressTimeout();
                                             }));
}

void viewFormBal::word_processFields()
{
    if (!exporting() || !m_wordDoc)
        return;
    const QString text = m_wordDoc->documentText();
    if (text.isNull()) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    prepareReplaceHashes(templateVocabulary::documentPlaceholders(text), -1, false);
    startDocumentProgress(trc(QStringLiteral("Creating document (field %1 of %2)")), QString(), QString(), QString());
    const bool filled = m_wordDoc->fillFields(m_hashes.texts, existingPictures(), fieldProgress());
    if (fieldsFilled(m_wordDoc.get(), filled))
        word_showDocument();
}

void viewFormBal::word_showDocument()
{
    if (!m_wordDoc)
        return;
    if (!m_wordDoc->show()) {
        abortExport(OfficeSession::documentFailedText());
        return;
    }
    m_wordDoc.reset();
    finishExport();
}

void viewFormBal::word_quit()
{
    if (m_wordDoc)
        m_wordDoc->abort();
    m_wordDoc.reset();
}
