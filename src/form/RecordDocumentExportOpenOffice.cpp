// A record's card in a Writer document of the office suite.
#include "RecordDocumentExport.h"

#include "MainWindow.h"
#include "classes/Translator.h"
#include "office/OfficeSession.h"
#include "office/WriterAutomation.h"

#include <QDebug>
#include <QDir>
#include <QImageReader>

// Fills the template through one WriterAutomation session: the opened document's own text tells
// which placeholders need values, texts replace theirs first, pictures follow, and the result is
// then made visible. Every way out goes through finish(), with a message where the suite or the
// template could not be used.
void RecordDocumentExport::makeWriter()
{
    QDir(projectFolder()).mkpath(QStringLiteral("_resource"));
    m_mainWindow->showProgress(false, false);
    m_mainWindow->setProgressText(trc(QStringLiteral("Opening")) + QStringLiteral(" Writer"));
    WriterAutomation writer;
    if (!writer.hasDesktop()) {
        finish(OfficeSession::notInstalledText());
        return;
    }
    if (!writer.open(m_templatePath, true, true)) {
        finish(trc(QStringLiteral("Cannot open file")) + QLatin1Char('\n') + m_templatePath);
        return;
    }
    // Has to run after the open, whose text it needs, and before both loops, which read m_hashes.
    prepareReplaceHashes(templateVocabulary::documentPlaceholders(writer.documentText()));
    m_mainWindow->setProgressText(trc(QStringLiteral("Creating document")));
    for (auto it = m_hashes.texts.constBegin(); it != m_hashes.texts.constEnd(); ++it) {
        MainWindow::processUiEvents();
        writer.replaceAll(it.key(), it.value());
    }
    for (auto it = m_hashes.images.constBegin(); it != m_hashes.images.constEnd(); ++it) {
        MainWindow::processUiEvents();
        const QString path = QDir(resourceFolder()).absoluteFilePath(it.value());
        const QSize size = QImageReader(path).size();
        // A picture whose size cannot be read is skipped with a warning; the remaining pictures
        // and the document go on.
        if (!size.isValid()) {
            qWarning() << "RecordDocumentExport::makeWriter: picture not read" << path;
            continue;
        }
        writer.insertImage(it.key(), path, size.width(), size.height());
    }
    if (!writer.setVisible(true) && writer.failed()) {
        finish(OfficeSession::notInstalledText());
        return;
    }
    finish();
}
