/*
 * Lets a test drive the main window's wiring from both ends without real forms. The test emits the
 * signals a record window or a dialog would send, and the main window calls back through the
 * overridden interface methods. What came in can then be read from the public fields, which a test
 * may also set beforehand to steer an answer. Both classes derive from a Qt widget and from the
 * host interfaces, so one object is the widget on the screen and the interface the work area
 * holds.
 */
#pragma once

#include "classes/Enums.h"
#include "host/RecordDialog.h"
#include "host/WorkAreaWindow.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

// Small stand-ins for the record windows, form views and record dialogs of the work area: they
// carry what the main window connects and calls, and record every call. A TestWindow stands in
// for a record window and a form view alike, as its object name says.

class TestWindow : public QWidget, public RecordWindow, public FormView
{
    Q_OBJECT
public:
    explicit TestWindow(const QString &objectName = QString(), QWidget *parent = nullptr);

    // Handed out unchanged by selectedRecordId(), so a test picks the record by assigning here; it
    // is -1 until then.
    int selectedRecord = -1;
    QList<QPair<int, QByteArray>> answers;
    QList<int> failures;
    QStringList calls;

    // Emits directly, so slots connected in the same thread have run by the time this returns.
    void ask(Enums::RCode code, const QByteArray &payload) { emit RequestData(code, payload); }
    QList<int> answerCodes() const;

    // A pointer to one of the interface bases is not itself a QWidget pointer; this gives the
    // widget part of the same object.
    QWidget *widget() override { return this; }
    // Ties every signal below to the work area and RequestData to the hub.
    void connectWorkArea(WorkArea *area, RequestHub *hub) override;
    int selectedRecordId() const override { return selectedRecord; }

signals:
    void RequestData(Enums::RCode code, QByteArray payload);
    void OpenSdi(int objFormId, int recordId);
    void OpenModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId);
    // Shares its name with the signal above, so a connect by member pointer must name the
    // parameter list, for example with QOverload.
    void OpenModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId,
                   int mainRecId, bool autoSave);
    void OpenModalSub(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId,
                      int mainRecId);
    void OpenModalSubBatch(QList<int> objIds, int mainObjId, int mainRecId);

public slots:
    void HandleAnswer(int code, QByteArray payload) override;
    void requestFailed(int code) override;
    void LoadData(int recordId, bool warnOnNavFail) override;
    void clearPanes() override;
    void Clear() override;
    void AfterAddEdit(bool afterAdd, int objId, int recId) override;
    void AfterAddEdit(bool afterAdd, int objId, int recId, int subRecId) override;
    void cancelModal(int objId, int recId) override;
};

// QDialog stands first among the bases because moc needs the QObject base there. Unlike the
// window's, this class's RequestData carries a wait flag and its LoadData takes no arguments.
class TestDialog : public QDialog, public RecordDialog
{
    Q_OBJECT
public:
    TestDialog(int formId, int objId, const QList<int> &tabs, int activeTab, bool autoSave, bool returnValuesOnly,
               QWidget *parent = nullptr);

    int formId;
    int objId;
    QList<int> tabs;
    int activeTab;
    bool autoSave;
    bool returnValuesOnly;
    QStringList calls;
    QHash<int, QString> presets;

    QDialog *dialog() override { return this; }
    void connectHub(RequestHub *hub) override;
    void onUpdateCaller(QObject *context, Saved saved) override;
    void onCancel(QObject *context, Cancelled cancelled) override;
    void onReturnValues(QObject *context, ValuesReturned returned) override;

signals:
    void RequestData(Enums::RCode code, QByteArray payload, bool wait);
    // Emitted with three arguments, it delivers -1 as subRecId.
    void UpdateCaller(bool afterAdd, int objId, int recId, int subRecId = -1);
    void Cancel(int objId, int recId);
    void ReturnValues(int idx, QStringList fields);

public slots:
    void initForm(int recordId, bool copy, bool fromOwnWindow, bool applyPresets) override;
    void setMainRecord(int mainObjectId, int mainRecordId) override;
    void setPresetValues(QHash<int, QString> values) override;
    void applyFormPresets(bool all) override;
    void LoadData() override;
    void lockRecord() override;
    void HandleAnswer(int code, QByteArray payload) override;
};
