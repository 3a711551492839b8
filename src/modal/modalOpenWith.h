#pragma once

#include "classes/mimeApplications.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Open with...": the applications the desktop registers for the file's type, the default one
// first, and "Other...", which lets the user pick any program. The choice is started on the file
// as a process of its own (fileOpenWith), never through a shell.
class modalOpenWith : public QDialog
{
    Q_OBJECT
public:
    modalOpenWith(QWidget *parent, const QString &path);

    // Asks and starts the chosen application; true when one was started.
    static bool openFile(QWidget *parent, const QString &path);

    bool started() const { return m_started; }

private slots:
    void openSelected();
    void itemActivated(QListWidgetItem *item);

private:
    QString m_path;
    QList<mimeApplications::Application> m_applications;
    QListWidget *m_list;
    QPushButton *m_open = nullptr;
    bool m_started = false;
};
