/*
 * Drives two nested dialogs from one call: the click on Create brings up the template dialog, the
 * queued answer fills it in, and variables captured by reference bring the path and the refusal
 * back.
 */
#include "TemplateCreation.h"

#include "DialogAnswerer.h"

#include "mainWindow/MainWindow.h"
#include "modal/modalTemplate.h"
#include "modal/modalTemplatesManager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

QString createTemplateAsUser(MainWindow *window, omObject *object, omForm *form, const QString &program,
                             const QString &name, DialogAnswerer *answers, const std::function<void()> &beforeSave)
{
    // The guard turns null when the manager is destroyed, which is what the wait at the end
    // watches for.
    QPointer<modalTemplatesManager> manager = new modalTemplatesManager(window, window, object, form);
    QString path;
    bool offered = true;
    answers->answerWith([&](QWidget *shown) {
        auto dialog = qobject_cast<modalTemplate *>(shown);
        if (!dialog) {
            shown->close();
            return;
        }
        // Connected before Save is clicked, or the path sent with the signal would be missed.
        QObject::connect(dialog, &modalTemplate::CreateTemplate,
                         [&path](Enums::TemplateType, const QString &chosen) { path = chosen; });
        dialog->findChild<QLineEdit *>("editName")->setText(name);
        auto kinds = dialog->findChild<QComboBox *>("boxTemplateType");
        // findText gives -1 for a program that is not listed. The flag is read right after the
        // click on Create, so the dialog has to be answered within that click.
        if (kinds->findText(program) < 0) {
            offered = false;
            dialog->reject();
            return;
        }
        kinds->setCurrentIndex(kinds->findText(program));
        if (beforeSave)
            beforeSave();
        // Saved once this answer has returned, so that the answerer is free for the boxes the run
        // brings up.
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
    manager->findChild<QToolButton *>("btn_Create")->click();
    if (!offered) {
        // Nothing is made, and the caller gets no path.
        delete manager;
        return QString();
    }
    // The manager closes in every case.
    if (!QTest::qWaitFor([&manager] { return manager.isNull(); }, 60000))
        return QString();
    return path;
}
