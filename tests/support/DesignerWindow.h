#pragma once

#include "ProjectFixture.h"
#include "TemporaryBaseFolder.h"
#include "sdi/sdiObjects.h"

#include <QListWidget>
#include <QString>

#include <memory>

class MainWindow;

// A main window with a project of its own open in the Constructor: the project folder built from
// a structure text by a ProjectFixture, the application ini in a temporary folder of its own
// (English interface). The window is shown; its dialogs are the test's business. One window
// serves many projects in turn, each opened in a fresh projects folder.
class DesignerWindow
{
public:
    DesignerWindow();
    ~DesignerWindow();

    // Closes the project open before and creates a new one from the structure text, in a fresh
    // projects folder.
    bool create(const QString &structureText);
    // Creates the project, opens it, stores its structure in the structure container and shows
    // the Constructor.
    bool open(const QString &structureText);
    // Closes the project: the base is free for other programs meanwhile.
    void closeProject();
    // Opens the project again from what was saved and shows the Constructor.
    bool reopen();

    ProjectFixture &fixture() const { return *m_fixture; }
    MainWindow *window = nullptr;
    sdiObjects *designer() const;

    template <class T>
    T *find(const QString &objectName) const
    {
        return designer()->findChild<T *>(objectName);
    }
    // Selects the entry of a list whose text is text; false when there is none.
    static bool select(QListWidget *list, const QString &text);

private:
    TemporaryBaseFolder m_base;
    std::unique_ptr<ProjectFixture> m_fixture;
};
