// The work area: record windows and form views shown for the tool bar's objects and forms, the
// record dialogs opened for them, and the list of dialogs open at the moment.
#include "MainWindow.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "host/RecordDialog.h"
#include "host/WorkAreaWindow.h"

#include <QDialog>
#include <QLayoutItem>
#include <QTimer>
#include <QVBoxLayout>

using namespace Enums;

namespace {

// The id in an object name such as "formSdi_5"; -1 when there is none.
int idInName(const QString &objectName)
{
    // Everything after the first underscore has to parse as one whole number: "viewForm_12" gives
    // 12, while "formSdi" and "formSdi_5a" both give -1.
    const int underscore = objectName.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return -1;
    bool ok = false;
    const int id = objectName.mid(underscore + 1).toInt(&ok);
    return ok ? id : -1;
}

// The window that asked, as the record window or form view its object name says it is; null
// for any other.
RecordWindow *askingRecordWindow(QObject *from)
{
    // The name is tested before the cast, so a record window under another name is turned away
    // too. A null asker passes straight through as null.
    return from && from->objectName().startsWith(QLatin1String("formSdi")) ? dynamic_cast<RecordWindow *>(from)
                                                                            : nullptr;
}

FormView *askingFormView(QObject *from)
{
    return from && from->objectName().startsWith(QLatin1String("viewForm")) ? dynamic_cast<FormView *>(from)
                                                                             : nullptr;
}

// The dialog's UpdateCaller reaches the window's AfterAddEdit(bool,int,int).
void reportSavesTo(RecordDialog *dialog, QObject *context, WorkAreaWindow *window)
{
    // The fourth value, the sub-record id, is dropped here. openModalSub wires form views itself
    // because it has to pass that value on.
    dialog->onUpdateCaller(context, [window](bool afterAdd, int objectId, int recordId, int) {
        window->AfterAddEdit(afterAdd, objectId, recordId);
    });
}

} // namespace

QWidget *MainWindow::windowFor(int id) const
{
    // An id with no window yet yields null, which showForm takes as the sign to build one.
    WorkAreaWindow *window = m_windows.value(id);
    return window ? window->widget() : nullptr;
}

// Shows the window of an object or form, building it on first use and keeping it in m_windows, so
// later calls with the same id reuse the widget and only load data again.
void MainWindow::showForm(int id, int recId, bool warnOnNavFail)
{
    hideWorkArea();
    WorkAreaWindow *window = m_windows.value(id);
    if (!window) {
        // Objects and forms are looked up by the same id, objects first, so a form is reached only
        // when no object has that id.
        if (omObject *object = getObject(id)) {
            if (!makers.recordWindow) {
                qWarning() << "No record window can be made for object" << id;
                return;
            }
            window = makers.recordWindow(this, object);
            // The number in the name is read back by idInName when the window later asks for a
            // dialog, and the prefix is what clearWorkArea and clearOpenForms select by.
            window->widget()->setObjectName(QStringLiteral("formSdi_%1").arg(id));
        } else if (omForm *form = getForm(id)) {
            const auto maker = makers.formViews.value(form->formType);
            if (!maker) {
                qWarning() << "No view can be made for form" << id << "of type" << form->formType;
                return;
            }
            window = maker(this, form);
            window->widget()->setObjectName(QStringLiteral("viewForm_%1").arg(id));
        } else {
            return;
        }
        // Wiring, registering and adding to the layout happen once, inside the creation branch.
        // Repeating them for a reused window would connect it twice.
        window->connectWorkArea(this, this);
        m_windows.insert(id, window);
        m_mainLayout->addWidget(window->widget(), 1);
    }
    m_lastShownId = id;
    window->widget()->show();
    // A recId of -1 means that no particular record was asked for: the window reloads the one it
    // has selected, and a failure to find it gives no warning.
    if (recId != -1)
        window->LoadData(recId, warnOnNavFail);
    else
        window->LoadData(window->selectedRecordId(), false);
}

void MainWindow::openSdi(int objFormId, int rIdToSel)
{
    // An id that is neither an object nor a form is dropped before the tool button changes, so the
    // checked button keeps matching what is shown.
    if (!getObject(objFormId) && !getForm(objFormId))
        return;
    checkToolButton(objFormId);
    showForm(objFormId, rIdToSel, true);
}

RecordDialog *MainWindow::makeRecordDialog(int formId, int objId, const QList<int> &tabs, int activeTab,
                                           bool autoSave, bool returnValuesOnly)
{
    // Null comes back both when no maker is installed and when the maker itself returns none, so
    // callers have to test the result before using it.
    if (!makers.recordDialog) {
        qWarning() << "No record dialog can be made for object" << objId;
        return nullptr;
    }
    RecordDialog *dialog = makers.recordDialog(this, formId, objId, tabs, activeTab, autoSave, returnValuesOnly);
    if (!dialog)
        return nullptr;
    dialog->connectHub(this);
    return dialog;
}

void MainWindow::runModal(QDialog *dialog)
{
    // exec() runs its own event loop, in which the dialog may be destroyed. The guarded pointer
    // turns null in that case, and deleteLater() lets pending work on a surviving dialog finish
    // first.
    const QPointer<QDialog> guard(dialog);
    dialog->exec();
    if (guard)
        guard->deleteLater();
}

// Opens a record dialog in one of two ways. With autoSave it is loaded and left to itself, without
// entering m_openDialogs; otherwise it is registered, wired to the asking window and run modally
// until closed.
void MainWindow::openModal(QObject *from, int formId, int objId, int recId, QList<int> tabs, int activeTab,
                           bool copy, int mainObjId, int mainRecId, bool autoSave)
{
    if (!getObject(objId))
        return;
    RecordDialog *dialog = makeRecordDialog(formId, objId, tabs, activeTab, autoSave, false);
    if (!dialog)
        return;
    if (autoSave) {
        // Only link-form views ask for it: the dialog stays transparent and saves by itself.
        if (FormView *view = askingFormView(from))
            reportSavesTo(dialog, from, view);
        dialog->setMainRecord(mainObjId, mainRecId);
        dialog->initForm(recId, copy, false, true);
        dialog->LoadData();
        return;
    }
    registerDialog(dialog->dialog());
    bool ownWindow = false;
    if (RecordWindow *window = askingRecordWindow(from)) {
        reportSavesTo(dialog, from, window);
        // True when the window lists the very object being edited: for object 5 it holds when
        // "formSdi_5" asks, but not when "formSdi_7" does. A form view always counts as its own
        // window below.
        ownWindow = idInName(from->objectName()) == objId;
    } else if (FormView *view = askingFormView(from)) {
        reportSavesTo(dialog, from, view);
        ownWindow = true;
        const omForm *form = getForm(idInName(from->objectName()));
        if (form && form->formType == FT_Link)
            dialog->onCancel(from, [view](int objectId, int recordId) { view->cancelModal(objectId, recordId); });
    }
    if (mainObjId != -1)
        dialog->setMainRecord(mainObjId, mainRecId);
    dialog->initForm(recId, copy, ownWindow, true);
    // New records, copies and local projects load at once. An existing record of a project that is
    // not local goes through lockRecord() instead.
    if (isLocal() || copy || recId == -1)
        dialog->LoadData();
    else
        dialog->lockRecord();
    runModal(dialog->dialog());
}

void MainWindow::openModalSub(QObject *from, int formId, int objId, int recId, QList<int> tabs, int activeTab,
                              bool copy, int mainObjId, int mainRecId)
{
    if (!getObject(objId))
        return;
    RecordDialog *dialog = makeRecordDialog(formId, objId, tabs, activeTab, false, false);
    if (!dialog)
        return;
    registerDialog(dialog->dialog());
    if (RecordWindow *window = askingRecordWindow(from)) {
        reportSavesTo(dialog, from, window);
    } else if (FormView *view = askingFormView(from)) {
        // Form views take the sub-record id as a fourth argument here, unlike the three-argument
        // report used for record windows.
        dialog->onUpdateCaller(from, [view](bool afterAdd, int objectId, int recordId, int subRecordId) {
            view->AfterAddEdit(afterAdd, objectId, recordId, subRecordId);
        });
    }
    dialog->initForm(recId, copy, true, true);
    if (mainObjId != -1)
        dialog->setMainRecord(mainObjId, mainRecId);
    if (isLocal() || copy || recId == -1)
        dialog->LoadData();
    else
        dialog->lockRecord();
    runModal(dialog->dialog());
}

void MainWindow::openModalSubBatch(QObject *from, QList<int> childObjIds, int mainObjId, int mainRecId)
{
    const QList<int> tabs{1, 2, 3, 4, 5, 6, 7, 8};
    // processUiEvents() below may destroy the asking view between two records, so it is held by a
    // guarded pointer and looked up again in each round.
    const QPointer<QObject> asking = from;
    for (int objectId : childObjIds) {
        const omObject *child = getObject(objectId);
        if (!child)
            continue;
        // A copy of the list, taken before events are processed: the loop no longer needs the
        // child object once it has started.
        const QList<QHash<int, QString>> records = child->initialRecords;
        int last = records.size() - 1;
        // Trailing empty records are cut so that the last index is one that really gets a dialog.
        // With records {A, empty, B, empty} it moves from 3 to 2; if all are empty it ends at -1
        // and the loop is skipped.
        while (last >= 0 && records.at(last).isEmpty())
            --last;
        for (int i = 0; i <= last; ++i) {
            if (records.at(i).isEmpty())
                continue;
            processUiEvents();
            RecordDialog *dialog = makeRecordDialog(-1, objectId, tabs, 1, true, false);
            if (!dialog)
                return;
            FormView *view = askingFormView(asking);
            if (!view) {
                // With the view gone the new dialog has nobody to report to, so it is deleted and
                // the remaining records and objects are given up.
                delete dialog->dialog();
                return;
            }
            // Reporting is wired for the final record alone, so the view hears once per child
            // object instead of once per record.
            if (i == last)
                reportSavesTo(dialog, asking, view);
            dialog->setMainRecord(mainObjId, mainRecId);
            dialog->initForm(-1, false, false, false);
            dialog->setPresetValues(records.at(i));
            dialog->applyFormPresets(true);
            dialog->LoadData();
        }
    }
}

void MainWindow::openModalConstructor(int objId, QHash<int, QString> fidsValues, int idx)
{
    // Works only as a slot: called directly, sender() is null and nothing opens. The sender must
    // also be named "sdiObjects" and implement RecordValuesTaker, which receives the row and
    // values.
    QObject *from = sender();
    if (!from || from->objectName() != QLatin1String("sdiObjects") || !getObject(objId))
        return;
    auto *taker = dynamic_cast<RecordValuesTaker *>(from);
    if (!taker)
        return;
    RecordDialog *dialog = makeRecordDialog(-1, objId, {1}, 1, false, true);
    if (!dialog)
        return;
    dialog->initForm(idx, false, false, true);
    dialog->setPresetValues(fidsValues);
    registerDialog(dialog->dialog());
    dialog->onReturnValues(from, [taker](int row, QStringList values) { taker->objInitialRecord_ModalResult(row, values); });
    runModal(dialog->dialog());
}

void MainWindow::registerDialog(QDialog *dialog)
{
    // Has to run before exec(), or the dialog would be missing from the list while open and its
    // finish would go unnoticed.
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
    // An archive handed over that waited for the dialog's values, once the dialog is gone.
    if (!m_waitingImports.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::takeWaitingImports);
}

void MainWindow::closeOpenDialogs()
{
    // Each dialog leaves the list and loses its connection before reject(), so dlgFinished neither
    // touches the list during the loop nor schedules held notices and imports.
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
    // The map is emptied first so that it holds no pointers to the widgets deleted below.
    m_windows.clear();
    // Collected first and removed afterwards, since taking items out while counting through the
    // layout would shift the indexes and skip widgets.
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
    // Empties the windows but keeps them in m_windows for reuse; clearWorkArea is the one that
    // destroys them.
    for (WorkAreaWindow *window : qAsConst(m_windows)) {
        const QString name = window->widget()->objectName();
        if (auto *record = dynamic_cast<RecordWindow *>(window); record && name.startsWith(QLatin1String("formSdi")))
            record->clearPanes();
        else if (auto *view = dynamic_cast<FormView *>(window); view && name.startsWith(QLatin1String("viewForm")))
            view->Clear();
    }
    setWindowTitle(programTitle());
    setStatusIcon(false, -1);
    closeOpenDialogs();
    m_projectType = -1;
    setPromoContent(false, QByteArray());
    openPromo();
    clearToolBar();
}
