// A record's card in a Word document: the template opened hidden as a new document, its
// placeholders replaced by texts, pictures and the contents of attached text files, shown.
#include "RecordDocumentExport.h"

#include "MainWindow.h"
#include "classes/Translator.h"
#include "office/OfficeFind.h"
#include "office/OfficeObject.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// However often Word finds a placeholder again, one picture loop ends here.
const int maxPictureCopies = 1000;

} // namespace

// Starts Word, creates the document and reads its text to learn which placeholders need values.
// wordCreateDocument then fills it at once, unless attached files are needed and the project is
// not local: then downloadFilesUsedInTemplate is called instead. Once Word runs, a failing step
// calls quitWord before finish, or an invisible Word would stay behind.
void RecordDocumentExport::makeWord()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    m_mainWindow->showProgress(false, false);
    m_mainWindow->setProgressText(trc(QStringLiteral("Opening")) + QStringLiteral(" Word"));
    m_wordDocument = nullptr;
    if (m_wordApp)
        m_wordApp->deleteLater();
    m_wordApp = OfficeFind::startHidden(QStringLiteral("Word.Application"), QStringLiteral("-VexaWord-"), this);
    if (m_wordApp->isNull()) {
        finish(OfficeSession::notInstalledText());
        return;
    }
    MainWindow::processUiEvents();
    OfficeObject *options = m_wordApp->querySubObject("Options()");
    MainWindow::processUiEvents();
    // Documents is asked for only when Options came back, so the one test below covers both.
    OfficeObject *documents = options ? m_wordApp->querySubObject("Documents()") : nullptr;
    if (!documents) {
        quitWord();
        finish();
        return;
    }
    // Switched off before the document is added, so Word does not check spelling and grammar while
    // the placeholders are being replaced.
    options->setProperty("CheckSpellingAsYouType", false);
    options->setProperty("CheckGrammarAsYouType", false);
    MainWindow::processUiEvents();
    // Add makes a new document based on the template; opening the template file itself would let a
    // later save overwrite it.
    m_wordDocument = documents->querySubObject("Add(QVariant)", m_templatePath);
    if (!m_wordDocument) {
        quitWord();
        finish(trc(QStringLiteral("Cannot open file")) + QLatin1Char('\n') + m_templatePath);
        return;
    }
    MainWindow::processUiEvents();
    OfficeObject *content = m_wordDocument->querySubObject("Content");
    const QVariant text = content ? content->property("Text") : QVariant();
    // An invalid variant means the text could not be read. A template without text still gives a
    // valid, empty string and goes on.
    if (!text.isValid()) {
        quitWord();
        finish();
        return;
    }
    prepareReplaceHashes(templateVocabulary::documentPlaceholders(text.toString()));
    if (m_hashes.files.isEmpty() || m_mainWindow->isLocal())
        wordCreateDocument();
    else
        downloadFilesUsedInTemplate();
}

// Ends Word and forgets the document that went with it. m_wordApp itself stays set; the next
// makeWord releases it.
void RecordDocumentExport::quitWord()
{
    if (m_wordApp)
        m_wordApp->dynamicCall("Quit()");
    m_wordDocument = nullptr;
}

// Fills the document and hands it over to the user. A false from wordReplaceHash means Word was
// already quit and finish called, hence the bare return.
void RecordDocumentExport::wordCreateDocument()
{
    m_mainWindow->setProgressText(trc(QStringLiteral("Creating document")));
    if (!wordReplaceHash())
        return;
    // Comes after the placeholders, so that two apostrophes in a row that arrived with a value can
    // become a double quote too.
    wordReplaceInSelection(QStringLiteral("''"), QStringLiteral("\""), 0, 2);
    // Marked as saved, so that closing the untouched document does not ask about changes.
    m_wordDocument->dynamicCall("SetSaved(QVariant)", true);
    MainWindow::processUiEvents();
    m_wordApp->setProperty("Visible", true);
    m_wordDocument->dynamicCall("Activate()");
    m_wordApp->dynamicCall("Activate()");
    m_wordDocument = nullptr;
    finish();
}

// Serves the text placeholders and the attached text files alike, so both get the same escaping.
void RecordDocumentExport::wordReplaceText(OfficeObject *find, const QString &placeholder, const QString &value)
{
    // Word reads "^" escapes in a replacement: a "^" stays one, a line break is a paragraph.
    OfficeFind::wordReplace(find, m_mainWindow->wordVersion, placeholder, templateVocabulary::wordText(value));
}

// Each successful search selects one placeholder, and the picture is added in its place, so shapes
// must belong to the same selection as find. With a placeholder used twice, two rounds insert a
// picture and the third search returns false, which ends the loop.
void RecordDocumentExport::wordInsertPictures(OfficeObject *find, OfficeObject *shapes, const QString &placeholder,
                                              const QString &file)
{
    find->dynamicCall("ClearFormatting()");
    find->setProperty("Text", placeholder);
    find->setProperty("Wrap", 1);
    if (!QFileInfo(file).isFile()) {
        qWarning() << "RecordDocumentExport::wordReplaceHash: no picture" << file;
        return;
    }
    // Version 12 is Word 2007, the first to offer Execute2007.
    const char *execute = m_mainWindow->wordVersion >= 12 ? "Execute2007()" : "Execute()";
    // A picture Word does not take leaves its placeholder selected, to be found again: the loop
    // ends at the first refusal.
    for (int copies = 0; copies < maxPictureCopies && find->dynamicCall(execute).toBool(); ++copies) {
        if (!shapes->dynamicCall("AddPicture(QString,QVariant,QVariant)", QDir::toNativeSeparators(file), false, true)
                 .toBool()) {
            qWarning() << "RecordDocumentExport::wordReplaceHash: picture not inserted" << file;
            break;
        }
    }
}

// Works through texts, images and attached files with the one Find of the selection. It returns
// false only after quitting Word and calling finish; a single picture or file that cannot be used
// is warned about or skipped and does not stop the export.
bool RecordDocumentExport::wordReplaceHash()
{
    OfficeObject *selection = m_wordApp->querySubObject("Selection");
    OfficeObject *find = selection ? selection->querySubObject("Find") : nullptr;
    OfficeObject *shapes = nullptr;
    // Attached files count here as well, because one of them may be a picture.
    if (find && (!m_hashes.images.isEmpty() || !m_hashes.files.isEmpty())) {
        MainWindow::processUiEvents();
        shapes = selection->querySubObject("InlineShapes");
    }
    if (!find || ((!m_hashes.images.isEmpty() || !m_hashes.files.isEmpty()) && !shapes)) {
        quitWord();
        finish();
        return false;
    }
    find->dynamicCall("ClearFormatting()");
    for (auto it = m_hashes.texts.constBegin(); it != m_hashes.texts.constEnd(); ++it) {
        MainWindow::processUiEvents();
        wordReplaceText(find, it.key(), it.value());
    }
    for (auto it = m_hashes.images.constBegin(); it != m_hashes.images.constEnd(); ++it)
        wordInsertPictures(find, shapes, it.key(), QDir(resourceFolder()).absoluteFilePath(it.value()));
    for (auto it = m_hashes.files.constBegin(); it != m_hashes.files.constEnd(); ++it) {
        const QString path = attachedFile(it.value());
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (path.isEmpty()) {
            qWarning() << "RecordDocumentExport::wordReplaceHash: not a file name" << it.value();
        } else if (isPictureSuffix(suffix)) {
            wordInsertPictures(find, shapes, it.key(), path);
        } else if (suffix == QLatin1String("txt")) {
            const QString text = attachedText(path);
            // Only a null text is skipped; an empty one that is not null still goes to the
            // replacement.
            if (!text.isNull())
                wordReplaceText(find, it.key(), text);
        } else {
            qWarning().noquote() << "RecordDocumentExport::wordReplaceHash: unhandled suffix" << '"' + suffix + '"';
        }
    }
    delete selection;
    return true;
}

// Searches through a Range taken from the selection, not through the Selection's own Find. Returns
// false when Word gives no Find or nothing was found.
bool RecordDocumentExport::wordReplaceInSelection(const QString &findText, const QString &replaceWith, int wrap,
                                                  int replace)
{
    OfficeObject *selection = m_wordApp->querySubObject("Selection");
    OfficeObject *range = selection ? selection->querySubObject("Range") : nullptr;
    OfficeObject *find = range ? range->querySubObject("Find") : nullptr;
    if (!find) {
        delete selection;
        return false;
    }
    find->dynamicCall("ClearFormatting()");
    if (OfficeObject *replacement = find->querySubObject("Replacement"))
        replacement->dynamicCall("ClearFormatting()");
    const bool found =
        OfficeFind::wordExecute(find, m_mainWindow->wordVersion, findText, false, wrap, replaceWith, replace);
    if (found) {
        // A range that starts and ends at the same position is empty: an End of 120 selects 120 to
        // 120, a bare caret instead of marked text.
        const QVariant end = range->property("End");
        if (OfficeObject *collapsed = m_wordDocument->querySubObject("Range(QVariant,QVariant)", end, end)) {
            collapsed->dynamicCall("Select()");
            delete collapsed;
        }
    }
    delete selection;
    return found;
}
