// The windows of the Tools menu: the options, the about box, the function reference and feedback.
#include "MainWindow.h"

#include "modal/modalAbout.h"
#include "modal/modalFeedback.h"
#include "modal/modalFunctionsHelp.h"
#include "modal/modalOptions.h"
#include "structure/StructureOwner.h"

#include <QAction>

void MainWindow::connectToolsMenu()
{
    m_settingsAction->setObjectName(QStringLiteral("actionSettings"));
    m_functionsAction->setObjectName(QStringLiteral("actionFunctions"));
    m_feedbackAction->setObjectName(QStringLiteral("actionFeedback"));
    m_aboutAction->setObjectName(QStringLiteral("actionAbout"));
    connect(m_settingsAction, &QAction::triggered, this, &MainWindow::openSettings);
    connect(m_functionsAction, &QAction::triggered, this, &MainWindow::openFunctionsHelp);
    connect(m_feedbackAction, &QAction::triggered, this, &MainWindow::openFeedback);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::openAbout);
}

void MainWindow::openSettings()
{
    (new modalOptions(this, &settings))->exec();
}

void MainWindow::openAbout()
{
    // Without a loaded structure the description is empty and the box shows the program alone.
    (new modalAbout(this, m_structure->description))->exec();
}

void MainWindow::openFunctionsHelp()
{
    auto window = new modalFunctionsHelp();
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::openFeedback()
{
    (new modalFeedback(this, appIniPath(), settings.feedbackMail))->exec();
}
