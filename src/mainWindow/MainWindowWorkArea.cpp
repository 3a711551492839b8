// The work area: record windows and form views shown for the tool bar's objects and forms, the
// record dialogs opened for them, and the list of dialogs open at the moment.
#include "MainWindow.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"

#include <QDialog>
#include <QLayoutItem>
#include <QTimer>
#include <QVBoxLayout>

using namespace Enums;

namespace {

// A field-value map as a slot argument (a type with a comma does not fit Q_ARG).
QArgument<QHash<int, QString>> valueMapArgument(const QHash<int, QString> &values)
{
    return QArgument<QHash<int, QString>>("QHash<int,QString>", values);
}

// Calls a slot of a window or dialog by name; a missing slot is a fault of that class.
void call(QObject *target, const char *name, QGenericArgument a1 = QGenericArgument(),
          QGenericArgument a2 = QGenericArgument(), QGenericArgument a3 = QGenericArgument(),
          QGenericArgument a4 = QGenericArgument())
{
    if (!QMetaObject::invokeMethod(target, name, Qt::DirectConnection, a1, a2, a3, a4))
        qWarning() << target->metaObject()->className() << target->objectName() << "has no slot" << name;
}

// The id in an object name such as "formSdi_5"; -1 when there is none.
int idInName(const QString &objectName)
{
    const int underscore = objectName.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return -1;
    bool ok = false;
    const int id = objectName.mid(underscore + 1).toInt(&ok);
    return ok ? id : -1;
}

} // namespace

void MainWindow::showForm(int id, int recId, bool warnOnNavFail)
{
    hideWorkArea();
    QWidget *window = m_windows.value(id);
    if (!window) {
        if (omObject *object = getObject(id)) {
            if (!makers.recordWindow) {
                qWarning() << "No record window can be made for object" << id;
                return;
            }
            window = makers.recordWindow(this, object);
            window->setObjectName(QStringLiteral("formSdi_%1").arg(id));
            connect(window, SIGNAL(OpenModal(int, int, int, QList<int>, int, bool, int)), this,
                    SLOT(openModal(int, int, int, QList<int>, int, bool, int)));
        } else if (omForm *form = getForm(id)) {
            const auto maker = makers.formViews.value(form->formType);
            if (!maker) {
                qWarning() << "No view can be made for form" << id << "of type" << form->formType;
                return;
            }
            window = maker(this, form);
            window->setObjectName(QStringLiteral("viewForm_%1").arg(id));
            if (form->formType == FT_Link) {
                connect(window, SIGNAL(OpenModal(int, int, int, QList<int>, int, bool, int, int, bool)), this,
                        SLOT(openModal(int, int, int, QList<int>, int, bool, int, int, bool)));
                connect(window, SIGNAL(OpenModalSub(int, int, int, QList<int>, int, bool, int, int)), this,
                        SLOT(openModalSub(int, int, int, QList<int>, int, bool, int, int)));
                connect(window, SIGNAL(OpenModalSubBatch(QList<int>, int, int)), this,
                        SLOT(openModalSubBatch(QList<int>, int, int)));
            } else if (form->formType == FT_Result) {
                connect(window, SIGNAL(OpenModal(int, int, int, QList<int>, int, bool, int)), this,
                        SLOT(openModal(int, int, int, QList<int>, int, bool, int)));
            }
        } else {
            return;
        }
        connect(window, SIGNAL(OpenSdi(int, int)), this, SLOT(openSdi(int, int)));
        connect(window, SIGNAL(RequestData(Enums::RCode, QByteArray)), this,
                SLOT(sendRequest(Enums::RCode, QByteArray)));
        m_windows.insert(id, window);
        m_mainLayout->addWidget(window, 1);
    }
    m_lastShownId = id;
    window->show();
    if (recId != -1) {
        call(window, "LoadData", Q_ARG(int, recId), Q_ARG(bool, warnOnNavFail));
    } else {
        const QVariant selected = window->property("selectedRecordId");
        call(window, "LoadData", Q_ARG(int, selected.isValid() ? selected.toInt() : -1), Q_ARG(bool, false));
    }
}

void MainWindow::openSdi(int objFormId, int rIdToSel)
{
    if (!getObject(objFormId) && !getForm(objFormId))
        return;
    checkToolButton(objFormId);
    showForm(objFormId, rIdToSel, true);
}

QDialog *MainWindow::makeRecordDialog(int formId, int objId, const QList<int> &tabs, int activeTab, bool autoSave,
                                      bool returnValuesOnly)
{
    if (!makers.recordDialog) {
        qWarning() << "No record dialog can be made for object" << objId;
        return nullptr;
    }
    QDialog *dialog = makers.recordDialog(this, formId, objId, tabs, activeTab, autoSave, returnValuesOnly);
    if (!dialog)
        return nullptr;
    connect(dialog, SIGNAL(RequestData(Enums::RCode, QByteArray, bool)), this,
            SLOT(sendRequest(Enums::RCode, QByteArray, bool)));
    return dialog;
}

void MainWindow::runModal(QDialog *dialog)
{
    const QPointer<QDialog> guard(dialog);
    dialog->exec();
    if (guard)
        guard->deleteLater();
}

void MainWindow::openModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy,
                           int mainObjId)
{
    openModal(formId, objId, recId, tabs, activeTab, copy, mainObjId, -1, false);
}

void MainWindow::openModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy,
                           int mainObjId, int mainRecId)
{
    openModal(formId, objId, recId, tabs, activeTab, copy, mainObjId, mainRecId, false);
}

void MainWindow::openModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy,
                           int mainObjId, int mainRecId, bool autoSave)
{
    if (!getObject(objId))
        return;
    QObject *from = sender();
    QDialog *dialog = makeRecordDialog(formId, objId, tabs, activeTab, autoSave, false);
    if (!dialog)
        return;
    const QString fromName = from ? from->objectName() : QString();
    if (autoSave) {
        // Only link-form views ask for it: the dialog stays transparent and saves by itself.
        if (fromName.startsWith(QLatin1String("viewForm")))
            connect(dialog, SIGNAL(UpdateCaller(bool, int, int)), from, SLOT(AfterAddEdit(bool, int, int)));
        call(dialog, "setMainRecord", Q_ARG(int, mainObjId), Q_ARG(int, mainRecId));
        call(dialog, "initForm", Q_ARG(int, recId), Q_ARG(bool, copy), Q_ARG(bool, false), Q_ARG(bool, true));
        call(dialog, "LoadData");
        return;
    }
    registerDialog(dialog);
    bool ownWindow = false;
    if (fromName.startsWith(QLatin1String("formSdi"))) {
        connect(dialog, SIGNAL(UpdateCaller(bool, int, int)), from, SLOT(AfterAddEdit(bool, int, int)));
        ownWindow = idInName(fromName) == objId;
    } else if (fromName.startsWith(QLatin1String("viewForm"))) {
        connect(dialog, SIGNAL(UpdateCaller(bool, int, int)), from, SLOT(AfterAddEdit(bool, int, int)));
        ownWindow = true;
        const omForm *form = getForm(idInName(fromName));
        if (form && form->formType == FT_Link)
            connect(dialog, SIGNAL(Cancel(int, int)), from, SLOT(cancelModal(int, int)));
    }
    if (mainObjId != -1)
        call(dialog, "setMainRecord", Q_ARG(int, mainObjId), Q_ARG(int, mainRecId));
    call(dialog, "initForm", Q_ARG(int, recId), Q_ARG(bool, copy), Q_ARG(bool, ownWindow), Q_ARG(bool, true));
    if (isLocal() || copy || recId == -1)
        call(dialog, "LoadData");
    else
        call(dialog, "lockRecord");
    runModal(dialog);
}

void MainWindow::openModalSub(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy,
                              int mainObjId, int mainRecId)
{
    if (!getObject(objId))
        return;
    QObject *from = sender();
    QDialog *dialog = makeRecordDialog(formId, objId, tabs, activeTab, false, false);
    if (!dialog)
        return;
    registerDialog(dialog);
    const QString fromName = from ? from->objectName() : QString();
    if (fromName.startsWith(QLatin1String("formSdi")))
        connect(dialog, SIGNAL(UpdateCaller(bool, int, int)), from, SLOT(AfterAddEdit(bool, int, int)));
    else if (fromName.startsWith(QLatin1String("viewForm")))
        connect(dialog, SIGNAL(UpdateCaller(bool, int, int, int)), from, SLOT(AfterAddEdit(bool, int, int, int)));
    call(dialog, "initForm", Q_ARG(int, recId), Q_ARG(bool, copy), Q_ARG(bool, true), Q_ARG(bool, true));
    if (mainObjId != -1)
        call(dialog, "setMainRecord", Q_ARG(int, mainObjId), Q_ARG(int, mainRecId));
    if (isLocal() || copy || recId == -1)
        call(dialog, "LoadData");
    else
        call(dialog, "lockRecord");
    runModal(dialog);
}

void MainWindow::openModalSubBatch(QList<int> childObjIds, int mainObjId, int mainRecId)
{
    const QList<int> tabs{1, 2, 3, 4, 5, 6, 7, 8};
    const QPointer<QObject> from = sender();
    for (int objectId : childObjIds) {
        const omObject *child = getObject(objectId);
        if (!child)
            continue;
        const QList<QHash<int, QString>> records = child->initialRecords;
        int last = records.size() - 1;
        while (last >= 0 && records.at(last).isEmpty())
            --last;
        for (int i = 0; i <= last; ++i) {
            if (records.at(i).isEmpty())
                continue;
            processUiEvents();
            QDialog *dialog = makeRecordDialog(-1, objectId, tabs, 1, true, false);
            if (!dialog)
                return;
            if (!from || !from->objectName().startsWith(QLatin1String("viewForm"))) {
                delete dialog;
                return;
            }
            if (i == last)
                connect(dialog, SIGNAL(UpdateCaller(bool, int, int)), from, SLOT(AfterAddEdit(bool, int, int)));
            call(dialog, "setMainRecord", Q_ARG(int, mainObjId), Q_ARG(int, mainRecId));
            call(dialog, "initForm", Q_ARG(int, -1), Q_ARG(bool, false), Q_ARG(bool, false), Q_ARG(bool, false));
            call(dialog, "setPresetValues", valueMapArgument(records.at(i)));
            call(dialog, "applyFormPresets", Q_ARG(bool, true));
            call(dialog, "LoadData");
        }
    }
}

void MainWindow::openModalConstructor(int objId, QHash<int, QString> fidsValues, int idx)
{
    QObject *from = sender();
    if (!from || from->objectName() != QLatin1String("sdiObjects") || !getObject(objId))
        return;
    QDialog *dialog = makeRecordDialog(-1, objId, {1}, 1, false, true);
    if (!dialog)
        return;
    call(dialog, "initForm", Q_ARG(int, idx), Q_ARG(bool, false), Q_ARG(bool, false), Q_ARG(bool, true));
    call(dialog, "setPresetValues", valueMapArgument(fidsValues));
    registerDialog(dialog);
    connect(dialog, SIGNAL(ReturnValues(int, QStringList)), from, SLOT(objInitialRecord_ModalResult(int, QStringList)));
    runModal(dialog);
}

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
    // Change notices held while it was open, once the dialog's own work is done.
    if (!m_heldNotices.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::releaseHeldNotices);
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

void MainWindow::clearOpenForms()
{
    for (QWidget *window : qAsConst(m_windows)) {
        if (window->objectName().startsWith(QLatin1String("formSdi")))
            call(window, "clearPanes");
        else if (window->objectName().startsWith(QLatin1String("viewForm")))
            call(window, "Clear");
    }
    setWindowTitle(programTitle());
    setStatusIcon(false, -1);
    closeOpenDialogs();
    m_projectType = -1;
    setPromoContent(false, QByteArray());
    openPromo();
    clearToolBar();
}
