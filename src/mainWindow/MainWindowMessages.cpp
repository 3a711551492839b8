// Messages, questions and the progress overlay that every window of the program uses.
#include "MainWindow.h"

#include "classes/Translator.h"
#include "classes/fileOpener.h"
#include "control/panelProgress.h"
#include "office/OfficeStarter.h"
#include "widgets/longMessageBox.h"
#include "widgets/messageBoxes.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>

void MainWindow::showMessage(const QString &text, int kind)
{
    showMessage(text, kind, nullptr);
}

void MainWindow::showMessage(const QString &text, int kind, QWidget *parent)
{
    QString title;
    switch (kind) {
    case 0:
        title = programTitle();
        break;
    case 1:
        title = trc(QStringLiteral("Warning"));
        break;
    case 4:
        title = trc(QStringLiteral("Alert"));
        break;
    default:
        title = trc(QStringLiteral("Information"));
        break;
    }
    showMessageBox(title, text, kind, parent);
}

void MainWindow::showMessageBox(const QString &title, const QString &text, int kind, QWidget *parent)
{
    messageBox(title, text, kind, parent ? parent : this);
}

int MainWindow::askQuestion(const QString &title, const QString &text, const QString &yesText,
                            const QString &noText, bool defaultYes, QWidget *parent)
{
    return questionBox(title, text, yesText, noText, defaultYes, parent ? parent : this);
}

int MainWindow::askYesNo(const QString &title, const QString &text, bool defaultYes)
{
    return askQuestion(title, text, trc(QStringLiteral("Yes")), trc(QStringLiteral("No")), defaultYes, this);
}

bool MainWindow::confirmRecordDeletion()
{
    const QString text = trc(QStringLiteral("Warning: all references on deleted record from other objects will be lost."))
                         + QLatin1Char('\n') + trc(QStringLiteral("Delete record?"));
    return askYesNo(trc(QStringLiteral("Record deletion")), text, true) == QMessageBox::Yes;
}

void MainWindow::showUnshownFile(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QString text = trc(QStringLiteral("No program on this computer can show the file \"%1\". It is in the folder %2."))
                             .arg(file.fileName(), QDir::toNativeSeparators(folder));
    // The folder is offered only where the desktop has a program that shows it.
    if (!OfficeStarter::desktopCanShow(folder)) {
        showMessage(text, 2, this);
        return;
    }
    if (askQuestion(trc(QStringLiteral("Information")), text, trc(QStringLiteral("Open folder")),
                    trc(QStringLiteral("Close")), false, this)
        == QMessageBox::Yes)
        fileOpener::open(folder);
}

void MainWindow::showLongMessage(const QString &title, const QString &text, QWidget *parent)
{
    auto box = new longMessageBox(title, text, parent ? parent : this);
    box->exec();
}

void MainWindow::showProgress(bool opaqueEdges, bool showCancel)
{
    // The window keeps its state and geometry; the overlay follows its size. Work begun while a
    // transfer runs waits under the transfer's overlay, which keeps its Cancel.
    if (!m_transferCovers) {
        m_progress->setBackgroundAlpha(opaqueEdges ? 1 : 0);
        m_progress->coverParent(showCancel);
    }
    processUiEvents();
}

void MainWindow::coverForTransfer(bool showCancel)
{
    m_transferCovers = false;
    m_progress->setBackgroundAlpha(0);
    m_progress->coverParent(showCancel);
    // Held before the events are served: an answer handled meanwhile ends only its own work.
    m_transferCovers = true;
    processUiEvents();
}

void MainWindow::uncoverAfterTransfer()
{
    if (!m_transferCovers)
        return;
    m_transferCovers = false;
    m_progress->uncoverParent();
}

void MainWindow::setProgressText(const QString &text)
{
    m_progress->SetLabelText(text);
    processUiEvents();
}

void MainWindow::hideProgress()
{
    // A transfer's overlay goes when the transfer ends, not when other work ends under it.
    if (!m_transferCovers)
        m_progress->uncoverParent();
}

bool MainWindow::isProgressShown() const
{
    return m_progress->isVisible();
}
