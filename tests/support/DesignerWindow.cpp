/*
 * Drives one main window through a series of test projects: a fixture writes the project, the
 * window loads it and the Constructor is shown. create leaves the new project closed, reopen loads
 * it into the window, and open joins the two and then saves the structure.
 */
#include "DesignerWindow.h"

#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"

DesignerWindow::DesignerWindow()
    : m_fixture(new ProjectFixture)
{
    window = new MainWindow;
    window->resize(900, 600);
    window->show();
}

DesignerWindow::~DesignerWindow()
{
    // Deleted here, ahead of the members, so that the fixture and the base folder outlast the
    // window.
    delete window;
}

sdiObjects *DesignerWindow::designer() const
{
    return window->designer();
}

bool DesignerWindow::create(const QString &structureText)
{
    // The old project is closed while its fixture still exists; the reset below destroys that
    // fixture.
    window->closeProject();
    m_fixture.reset(new ProjectFixture);
    window->projectsRoot = m_fixture->projectsRoot();
    if (!m_fixture->createProject(structureText))
        return false;
    m_fixture->closeBase();
    return true;
}

bool DesignerWindow::open(const QString &structureText)
{
    // The project's structure is stored once as the program stores it: in its container.
    return create(structureText) && reopen() && window->structure()->saveStructure();
}

void DesignerWindow::closeProject()
{
    window->closeProject();
}

bool DesignerWindow::reopen()
{
    window->LoadProject(m_fixture->projectName());
    if (!window->hostsBase())
        return false;
    window->openStruct();
    return designer()->isVisible();
}

bool DesignerWindow::select(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    list->setCurrentItem(items.first());
    return true;
}
