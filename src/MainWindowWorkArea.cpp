// The work area: record windows and form views shown for the tool bar's objects and forms, the
// record dialogs opened for them, and the list of dialogs open at the moment.
#include "MainWindow.h"

#include <QDialog>
#include <QLayoutItem>
#include <QVBoxLayout>

void MainWindow::registerDialog(QDialog *dialog)
{
    connect(dialog, &QDialog::finished, this, &MainWindow::dlgFinished);
    m_openDialogs.append(dialog);
}

void MainWindow::dlgFinished(int)
{
    auto dialog = qobject_cast<QDialog *>(sender());
    if (!dialog)
        return;
    disconnect(dialog, &QDialog::finished, this, &MainWindow::dlgFinished);
    m_openDialogs.removeOne(dialog);
}

void MainWindow::closeOpenDialogs()
{
    while (!m_openDialogs.isEmpty()) {
        const QPointer<QDialog> dialog = m_openDialogs.takeFirst();
        if (!dialog)
            continue;
        disconnect(dialog, &QDialog::finished, this, &MainWindow::dlgFinished);
        dialog->reject();
    }
}

void MainWindow::clearWorkArea()
{
    m_windows.clear();
    QList<QWidget *> doomed;
    for (int i = 0; i < m_mainLayout->count(); ++i) {
        QWidget *widget = m_mainLayout->itemAt(i)->widget();
        if (widget && (widget->objectName().startsWith(QLatin1String("form"))
                       || widget->objectName().startsWith(QLatin1String("view"))))
            doomed.append(widget);
    }
    for (QWidget *widget : doomed) {
        m_mainLayout->removeWidget(widget);
        delete widget;
    }
    clearToolBar();
}
