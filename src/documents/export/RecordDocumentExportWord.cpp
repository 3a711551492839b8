// A record's card in a Word or Writer document, on the form documents' Word filler: the template
// opened hidden as a new document, its placeholders replaced by texts and pictures, the document
// shown. A Word card also takes attached files (pictures, and the contents of text files) and
// turns two apostrophes into a double quote; a Writer card takes neither.
#include "RecordDocumentExport.h"

#include "classes/Translator.h"
#include "documents/fill/WordDocumentFiller.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "office/OfficeSession.h"

#include <QDir>

void RecordDocumentExport::makeWord()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    m_host.messages->showProgress(false, false);
    m_host.messages->setProgressText(trc(QStringLiteral("Opening"))
                                  + (m_templateKind == Enums::TT_Writer ? QStringLiteral(" Writer") : QStringLiteral(" Word")));
    quitWord();
    m_word = std::make_unique<WordDocumentFiller>(m_host.office->wordVersion);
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
    if (m_templateKind == Enums::TT_Writer || m_hashes.files.isEmpty() || m_host.project->isLocal())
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
    m_host.messages->setProgressText(trc(QStringLiteral("Creating document")));
    QHash<QString, QString> texts;
    QHash<QString, QString> pictures;
    const bool word = m_templateKind != Enums::TT_Writer;
    cardValues(&texts, &pictures, word);
    if (!m_word->fillFields(texts, pictures, {})) {
        quitWord();
        finish(OfficeSession::documentFailedText());
        return;
    }
    if (word)
        m_word->replaceEverywhere({{QStringLiteral("''"), QStringLiteral("\"")}});
    // The document now belongs to the user; the office stays open with it.
    const bool shown = m_word->show();
    m_word.reset();
    finish(shown ? QString() : OfficeSession::documentFailedText());
}
