#include "TestWindows.h"

#include "host/RequestHub.h"
#include "host/WorkArea.h"

TestWindow::TestWindow(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
}

// Call this once per window: lambda connections are not deduplicated, so a second call would make
// each signal open its form twice. The lambdas hold area as a plain pointer and are released with
// the window, not with the area, so the area must outlive the window's last signal.
void TestWindow::connectWorkArea(WorkArea *area, RequestHub *hub)
{
    connect(this, &TestWindow::OpenSdi, this, [area](int id, int recordId) { area->openSdi(id, recordId); });
    // OpenModal is overloaded, so qOverload has to name the exact signature. This shorter form
    // carries no main record and no auto-save flag; -1 and false fill those places.
    connect(this, qOverload<int, int, int, QList<int>, int, bool, int>(&TestWindow::OpenModal), this,
            [this, area](int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId) {
                area->openModal(this, formId, objId, recId, tabs, activeTab, copy, mainObjId, -1, false);
            });
    connect(this, qOverload<int, int, int, QList<int>, int, bool, int, int, bool>(&TestWindow::OpenModal), this,
            [this, area](int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId,
                         int mainRecId, bool autoSave) {
                area->openModal(this, formId, objId, recId, tabs, activeTab, copy, mainObjId, mainRecId, autoSave);
            });
    connect(this, &TestWindow::OpenModalSub, this,
            [this, area](int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId,
                         int mainRecId) {
                area->openModalSub(this, formId, objId, recId, tabs, activeTab, copy, mainObjId, mainRecId);
            });
    connect(this, &TestWindow::OpenModalSubBatch, this, [this, area](QList<int> objIds, int mainObjId, int mainRecId) {
        area->openModalSubBatch(this, objIds, mainObjId, mainRecId);
    });
    hub->connectRequests(this);
}

// Codes come in order of arrival, with repeats kept.
QList<int> TestWindow::answerCodes() const
{
    QList<int> codes;
    for (const auto &answer : answers)
        codes << answer.first;
    return codes;
}

void TestWindow::HandleAnswer(int code, QByteArray payload)
{
    answers.append({code, payload});
}

void TestWindow::requestFailed(int code)
{
    failures.append(code);
}

void TestWindow::LoadData(int recordId, bool warnOnNavFail)
{
    calls << QStringLiteral("LoadData(%1,%2)").arg(recordId).arg(warnOnNavFail ? "true" : "false");
}

void TestWindow::clearPanes()
{
    calls << QStringLiteral("clearPanes");
}

void TestWindow::Clear()
{
    calls << QStringLiteral("Clear");
}

void TestWindow::AfterAddEdit(bool afterAdd, int objId, int recId)
{
    calls << QStringLiteral("AfterAddEdit(%1,%2,%3)").arg(afterAdd ? "true" : "false").arg(objId).arg(recId);
}

// The count of arguments in the text tells the overloads apart: "AfterAddEdit(true,3,12)" against
// "AfterAddEdit(true,3,12,5)".
void TestWindow::AfterAddEdit(bool afterAdd, int objId, int recId, int subRecId)
{
    calls << QStringLiteral("AfterAddEdit(%1,%2,%3,%4)")
                 .arg(afterAdd ? "true" : "false")
                 .arg(objId)
                 .arg(recId)
                 .arg(subRecId);
}

void TestWindow::cancelModal(int objId, int recId)
{
    calls << QStringLiteral("cancelModal(%1,%2)").arg(objId).arg(recId);
}

TestDialog::TestDialog(int formId, int objId, const QList<int> &tabs, int activeTab, bool autoSave,
                       bool returnValuesOnly, QWidget *parent)
    : QDialog(parent)
    , formId(formId)
    , objId(objId)
    , tabs(tabs)
    , activeTab(activeTab)
    , autoSave(autoSave)
    , returnValuesOnly(returnValuesOnly)
{
    // The name is built from the object's id, not the form's: objId 5 gives "formModal_5".
    setObjectName(QStringLiteral("formModal_%1").arg(objId));
}

void TestDialog::initForm(int recordId, bool copy, bool fromOwnWindow, bool applyPresets)
{
    // The record id fills %1, then the three flags fill %2 to %4 in one pass, e.g.
    // "initForm(12,true,false,true)".
    calls << QStringLiteral("initForm(%1,%2,%3,%4)")
                 .arg(recordId)
                 .arg(copy ? "true" : "false", fromOwnWindow ? "true" : "false", applyPresets ? "true" : "false");
}

void TestDialog::connectHub(RequestHub *hub)
{
    hub->connectRequests(this);
}

// With context as the receiver, the connection ends when either the dialog or context is
// destroyed, so the callback cannot run after its owner is gone.
void TestDialog::onUpdateCaller(QObject *context, Saved saved)
{
    connect(this, &TestDialog::UpdateCaller, context, std::move(saved));
}

void TestDialog::onCancel(QObject *context, Cancelled cancelled)
{
    connect(this, &TestDialog::Cancel, context, std::move(cancelled));
}

void TestDialog::onReturnValues(QObject *context, ValuesReturned returned)
{
    connect(this, &TestDialog::ReturnValues, context, std::move(returned));
}

void TestDialog::setMainRecord(int mainObjectId, int mainRecordId)
{
    calls << QStringLiteral("setMainRecord(%1,%2)").arg(mainObjectId).arg(mainRecordId);
}

// The values go to presets, where a later call replaces them; the logged text carries the name
// alone.
void TestDialog::setPresetValues(QHash<int, QString> values)
{
    presets = values;
    calls << QStringLiteral("setPresetValues");
}

void TestDialog::applyFormPresets(bool all)
{
    calls << QStringLiteral("applyFormPresets(%1)").arg(all ? "true" : "false");
}

void TestDialog::LoadData()
{
    calls << QStringLiteral("LoadData");
}

void TestDialog::lockRecord()
{
    calls << QStringLiteral("lockRecord");
}

// Unlike the window, the dialog drops the payload and logs just the code.
void TestDialog::HandleAnswer(int code, QByteArray)
{
    calls << QStringLiteral("HandleAnswer(%1)").arg(code);
}
