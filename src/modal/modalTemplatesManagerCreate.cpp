/*
 * Turns the kind and path chosen in the template dialog into a saved office file.
 * tryCreateTemplate hides the manager, runs one of four creators and reports a failure once at the
 * end. Each creator reaches its office, opens an empty document, lets TemplateStarter::starterFor
 * choose the link, result, balance or default starter, saves, closes the document and hands the
 * outcome to finishTemplate. m_officeMissing is how a creator tells an unreachable office from
 * other failures, so it is reset before each run.
 */
#include "modalTemplatesManager.h"

#include "classes/Translator.h"
#include "data/OfficeTemplateConverter.h"
#include "documents/TemplateStarter.h"
#include "documents/templateVocabulary.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modalTemplate.h"
#include "office/CalcAutomation.h"
#include "office/OfficeObject.h"
#include "office/OfficeSession.h"
#include "office/WriterAutomation.h"


// Creating a new template: the template dialog names it, the creator of the chosen program
// builds it in the private office and saves it, then it is opened for editing.

void modalTemplatesManager::createTemplateClicked()
{
    // The dialog goes when it closes.
    auto dialog = new modalTemplate(this, host, templateFolderName, currentSubFolder);
    connect(dialog, &modalTemplate::CreateTemplate, this, &modalTemplatesManager::tryCreateTemplate);
    dialog->exec();
}

// A kind outside TT_Word to TT_Calc runs no creator and ends in the general failure message.
void modalTemplatesManager::tryCreateTemplate(Enums::TemplateType kind, QString path)
{
    hide();
    host.messages->showProgress(false, false);
    m_officeMissing = false;
    bool created = false;
    // The range check is what lets the default case below stand for Calc alone.
    if (kind >= Enums::TT_Word && kind <= Enums::TT_Calc) {
        host.messages->setProgressText(openingText(kind));
        switch (kind) {
        case Enums::TT_Word:
            created = createWordTemplate(path);
            break;
        case Enums::TT_Excel:
            created = createExcelTemplate(path);
            break;
        case Enums::TT_Writer:
            created = createWriterTemplate(path);
            break;
        default:
            created = createCalcTemplate(path);
            break;
        }
    }
    // The manager closes whether or not the template was made, and before the message appears, so
    // the message hangs on the main window instead.
    accept();
    if (!created) {
        host.messages->showMessage(m_officeMissing ? OfficeSession::notStartedText()
                                                : trc(QStringLiteral("Fail to create template")),
                                0, host.window);
    }
    // Success and failure both arrive here, so the progress display raised at the start is taken
    // down in either case.
    host.messages->hideProgress();
}

// Word files go through Writer as well, and whatever is neither Word nor Writer goes through Calc.
// A caller with a file of unknown kind must therefore stop it beforehand, as openForEditing does.
bool modalTemplatesManager::showTemplate(const QString &path, bool *started)
{
    const Enums::TemplateType kind = templateVocabulary::templateKindOfFile(path);
    if (kind == Enums::TT_Word || kind == Enums::TT_Writer) {
        WriterAutomation writer;
        // Set before the attempt to open, so the caller can tell a missing office from a file that
        // did not load; without a desktop, open is not tried.
        if (started)
            *started = writer.hasDesktop();
        return writer.hasDesktop() && writer.open(path, false, false);
    }
    CalcAutomation calc;
    if (started)
        *started = calc.hasDesktop();
    return calc.hasDesktop() && calc.open(path, false, false);
}

// The creators call this after closing their own document, so the file is loaded afresh from disk.
// True means that the template exists, not that it could be shown.
bool modalTemplatesManager::finishTemplate(bool saved, const QString &path)
{
    // The dialog made sure no file of the name was there: whatever is there after a failed
    // save is that save's.
    if (!OfficeTemplateConverter::keepSavedTemplate(saved, path))
        return false;
    // A template that cannot be shown is made all the same: the manager's Edit opens it.
    showTemplate(path);
    return true;
}

bool modalTemplatesManager::createWordTemplate(const QString &path)
{
    OfficeObject word(QStringLiteral("Word.Application"));
    if (word.isNull()) {
        m_officeMissing = true;
        return false;
    }
    // Word runs without a window here, so an alert could not be answered and would hold up the
    // calls that follow.
    word.setProperty("DisplayAlerts", false);
    word.setProperty("Visible", false);
    host.messages->setProgressText(trc(QStringLiteral("Creating structure")));
    // Each step runs only if the one before gave an object, so a single test of document covers
    // the chain: if Add fails, options and document are null too. Word is then told to quit, or
    // its hidden process could stay behind.
    OfficeObject *documents = word.querySubObject("Documents()");
    OfficeObject *added = documents ? documents->querySubObject("Add()") : nullptr;
    OfficeObject *options = added ? word.querySubObject("Options()") : nullptr;
    // Documents.Add makes the new document the active one, so this is the document just added.
    OfficeObject *document = options ? word.querySubObject("ActiveDocument()") : nullptr;
    if (!document) {
        word.dynamicCall("Quit()");
        return false;
    }
    options->setProperty("CheckSpellingAsYouType", false);
    options->setProperty("CheckGrammarAsYouType", false);
    UserMessages::processUiEvents();
    switch (TemplateStarter::starterFor(form, object)) {
    case TemplateStarter::LinkStarter:
        wordLinkForm(document);
        break;
    case TemplateStarter::ResultStarter:
        wordResultForm(document);
        break;
    case TemplateStarter::BalanceStarter:
        wordBalanceForm(document);
        break;
    // The help text goes in first; the child lists are appended behind it, so swapping the two
    // calls would swap them in the template.
    default: {
        const QString text = helpText();
        if (OfficeObject *range = document->querySubObject("Range()"))
            range->dynamicCall("InsertAfter(QString)", text);
        wordChildLists(document);
        break;
    }
    }
    host.messages->setProgressText(trc(QStringLiteral("Saving template")));
    // The format is derived from the path, so the content written agrees with the suffix the user
    // chose.
    QList<QVariant> arguments{path, TemplateStarter::saveFormatOf(path)};
    const bool saved = document->dynamicCall("SaveAs(QVariant,QVariant)", arguments).toBool();
    // The hidden document goes; the saved template is what the user edits.
    word.dynamicCall("Quit()");
    return finishTemplate(saved, path);
}

bool modalTemplatesManager::createExcelTemplate(const QString &path)
{
    OfficeObject excel(QStringLiteral("Excel.Application"));
    if (excel.isNull()) {
        m_officeMissing = true;
        return false;
    }
    UserMessages::processUiEvents();
    excel.setProperty("DisplayAlerts", false);
    excel.setProperty("Visible", false);
    host.messages->setProgressText(trc(QStringLiteral("Creating structure")));
    // The same chain as for Word: sheet is non-null only when each step worked, which also vouches
    // for workbook in the SaveAs below.
    OfficeObject *workbooks = excel.querySubObject("Workbooks");
    OfficeObject *workbook = workbooks ? workbooks->querySubObject("Add()") : nullptr;
    OfficeObject *sheet = workbook ? workbook->querySubObject("ActiveSheet()") : nullptr;
    if (!sheet) {
        excel.dynamicCall("Quit()");
        return false;
    }
    UserMessages::processUiEvents();
    switch (TemplateStarter::starterFor(form, object)) {
    case TemplateStarter::LinkStarter:
        excelLinkForm(sheet);
        break;
    case TemplateStarter::ResultStarter:
        excelResultForm(sheet);
        break;
    case TemplateStarter::BalanceStarter:
        excelBalanceForm(sheet);
        break;
    default:
        // The inner call runs first: it writes the help from row 1 and returns the row where the
        // child lists begin.
        excelChildLists(sheet, excelHelp(sheet, 1));
        break;
    }
    // Column A as wide as its longest title or help line, once everything stands.
    if (OfficeObject *first = sheet->querySubObject("Columns(const QVariant&)", QStringLiteral("A:A")))
        first->dynamicCall("AutoFit()");
    host.messages->setProgressText(trc(QStringLiteral("Saving template")));
    QList<QVariant> arguments{path, TemplateStarter::saveFormatOf(path)};
    const bool saved = workbook->dynamicCall("SaveAs(const QVariant&,const QVariant&)", arguments).toBool();
    excel.dynamicCall("Quit()");
    return finishTemplate(saved, path);
}

bool modalTemplatesManager::createWriterTemplate(const QString &path)
{
    WriterAutomation writer;
    if (!writer.hasDesktop()) {
        m_officeMissing = true;
        return false;
    }
    // LibreOffice's address for a new, empty text document; nothing is read from disk.
    if (!writer.open(QStringLiteral("private:factory/swriter"), true, false))
        return false;
    UserMessages::processUiEvents();
    switch (TemplateStarter::starterFor(form, object)) {
    case TemplateStarter::LinkStarter:
        writerLinkForm(&writer);
        break;
    case TemplateStarter::ResultStarter:
        writerResultForm(&writer);
        break;
    case TemplateStarter::BalanceStarter:
        writerBalanceForm(&writer);
        break;
    default:
        writer.insertText(helpText(), true);
        writerChildLists(&writer);
        break;
    }
    host.messages->setProgressText(trc(QStringLiteral("Saving template")));
    // Saving has to come before closing, and closing before finishTemplate opens the saved file.
    const bool saved = writer.saveAs(path);
    writer.closeDocument();
    return finishTemplate(saved, path);
}

bool modalTemplatesManager::createCalcTemplate(const QString &path)
{
    CalcAutomation calc;
    if (!calc.hasDesktop()) {
        m_officeMissing = true;
        return false;
    }
    if (!calc.open(QStringLiteral("private:factory/scalc"), true, false))
        return false;
    UserMessages::processUiEvents();
    // The row the starter ended on. The end mark goes one below: a starter that ends on row 12
    // puts it in row 13, column 1.
    int last = 1;
    switch (TemplateStarter::starterFor(form, object)) {
    case TemplateStarter::LinkStarter:
        last = calcLinkForm(&calc);
        break;
    case TemplateStarter::ResultStarter:
        last = calcResultForm(&calc);
        break;
    case TemplateStarter::BalanceStarter:
        last = calcBalanceForm(&calc);
        break;
    default:
        // The help returns the first row for the child lists, and these return their last row, so
        // the end mark lands under both.
        last = calcChildLists(&calc, calcHelp(&calc, 1));
        break;
    }
    // The end mark of the spreadsheet's used rows; documents leave it out.
    calc.setCellText(templateVocabulary::calcEndMark(), last + 1, 1);
    host.messages->setProgressText(trc(QStringLiteral("Saving template")));
    const bool saved = calc.saveAs(path);
    calc.closeDocument();
    return finishTemplate(saved, path);
}
