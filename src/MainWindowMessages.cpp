// Messages, questions and the progress overlay that every window of the program uses.
#include "MainWindow.h"

#include "classes/Translator.h"
#include "classes/longMessageBox.h"
#include "classes/messageBoxes.h"
#include "control/panelProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>

// Passes a null parent on, which showMessageBox replaces with this window.
void MainWindow::showMessage(const QString &text, int kind)
{
    showMessage(text, kind, nullptr);
}

void MainWindow::showMessage(const QString &text, int kind, QWidget *parent)
{
    QString title;
    // The kind chooses only the title here and travels on unchanged to the box. Kinds without a
    // case of their own share the last title, so 2 and 3 both show as Information.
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
    // A result other than QMessageBox::Yes counts as a refusal.
    return askYesNo(trc(QStringLiteral("Record deletion")), text, true) == QMessageBox::Yes;
}

void MainWindow::showLongMessage(const QString &title, const QString &text, QWidget *parent)
{
    auto box = new longMessageBox(title, text, parent ? parent : this);
    box->exec();
}

void MainWindow::showProgress(bool opaqueEdges, bool showCancel)
{
    // The window keeps its state and geometry; the overlay follows its size.
    m_progress->setBackgroundAlpha(opaqueEdges ? 1 : 0);
    m_progress->coverParent(showCancel);
    // Events are processed at once so that the overlay can be painted before the caller goes on
    // with work that keeps the event loop waiting.
    processUiEvents();
}

void MainWindow::setProgressText(const QString &text)
{
    m_progress->SetLabelText(text);
    processUiEvents();
}

// Processes no events itself, unlike showProgress and setProgressText.
void MainWindow::hideProgress()
{
    m_progress->uncoverParent();
}

bool MainWindow::isProgressShown() const
{
    return m_progress->isVisible();
}

// Delivers the events already posted, then handles what else is pending except user input. Clicks
// and keys stay queued, so the user cannot start a second action in the middle of the running one.
// Timers and queued slots can still run here, so callers must expect state to change during the
// call.
void MainWindow::processUiEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
