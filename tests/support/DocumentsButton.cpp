/*
 * Takes a test through the window as a user would, finding widgets by object name and clicking
 * them. openFromToolBar gives the view that documentsButton then searches. chooseTemplate comes
 * before the click on that button, since it only queues what is done once the dialog is up.
 */
#include "DocumentsButton.h"

#include "DialogAnswerer.h"

#include "mainWindow/MainWindow.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace DocumentsButton {

QWidget *openFromToolBar(MainWindow *window, int id, bool object)
{
    auto tool = window->findChild<QToolButton *>(QString("tool_%1").arg(id));
    if (!tool)
        return nullptr;
    tool->click();
    return window->findChild<QWidget *>(QString(object ? "formSdi_%1" : "viewForm_%1").arg(id));
}

QAbstractButton *documentsButton(MainWindow *window, QWidget *view)
{
    QAbstractButton *button = nullptr;
    const bool offered = QTest::qWaitFor(
        [&] {
            QList<QAbstractButton *> shown;
            for (QAbstractButton *candidate : view->findChildren<QAbstractButton *>("btn_Documents")) {
                if (candidate->isVisible())
                    shown << candidate;
            }
            // Two visible buttons count as none, and the wait goes on: the test must not pick one
            // by chance.
            button = shown.size() == 1 ? shown.first() : nullptr;
            return button && button->isEnabled() && !window->isProgressShown();
        },
        10000);
    return offered ? button : nullptr;
}

void chooseTemplate(DialogAnswerer *answers, const QString &name, QStringList *listed)
{
    answers->answerWith([name, listed](QWidget *dialog) {
        auto list = dialog->findChild<QListWidget *>("listDocuments");
        for (int row = 0; list && row < list->count(); ++row) {
            if (listed)
                *listed << list->item(row)->text();
            // Without a match the selection stays as it was, and the dialog's button is clicked
            // all the same.
            if (list->item(row)->text() == name)
                list->setCurrentRow(row);
        }
        dialog->findChild<QPushButton *>("ctrl_OpenClose")->click();
    });
}

} // namespace DocumentsButton
