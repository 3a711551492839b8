// A record's card in a Word document, and in a Writer document the same way, on the form
// documents' Word filler: the template opened hidden as a new document, its placeholders
// replaced by texts, pictures and the contents of attached text files, the document shown.
#include "RecordDocumentExport.h"

#include "MainWindow.h"
#include "classes/Translator.h"
#include "office/OfficeSession.h"
#include "documents/WordDocumentFiller.h"

#include <QDir>

void RecordDocumentExport::makeWord()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    m_mainWindow->showProgress(false, false);
    m_mainWindow->setProgressText(trc(QStringLiteral("Opening"))
                                  + (m_templateKind == Enums::TT_Writer ? QStringLiteral(" Writer") : QStringLiteral(" Word")));
    quitWord();
    m_word = std::make_unique<WordDocumentFiller>(m_mainWindow->wordVersion);
    if (!documentOpened(m_word->open(m_templatePath))) {
        quitWord();
        return;
    }
    const QString text = m_word->documentText();
    if (text.isNull()) {
        quitWord();
        finish(OfficeSession::documentFailedText());
        return;
    }
    prepareReplaceHashes(templateVocabulary::documentPlaceholders(text));
    if (m_hashes.files.isEmpty() || m_mainWindow->isLocal())
        wordCreateDocument();
    else
        downloadFilesUsedInTemplate();
}

void RecordDocumentExport::quitWord()
{
    if (m_word)
        m_word->abort();
    m_word.reset();
}

void RecordDocumentExport::wordCreateDocument()
{
    m_mainWindow->setProgressText(trc(QStringLiteral("Creating document")));
    QHash<QString, QString> texts;
    QHash<QString, QString> pictures;
    cardValues(&texts, &pictures);
    if (!m_word->fillFields(texts, pictures, {})) {
        quitWord();
        finish(OfficeSession::documentFailedText());
        return;
    }
    m_word->replaceEverywhere({{QStringLiteral("''"), QStringLiteral("\"")}});
    // The document now belongs to the user; the office stays open with it.
    const bool shown = m_word->show();
    m_word.reset();
    finish(shown ? QString() : OfficeSession::documentFailedText());
}
