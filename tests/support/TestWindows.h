#pragma once

#include "classes/Enums.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

// Small stand-ins for the record windows, form views and record dialogs of the work area: they
// carry the signals and slots the main window connects and calls by name, and record every call.

class TestWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int selectedRecordId MEMBER selectedRecordId)
public:
    explicit TestWindow(const QString &objectName = QString(), QWidget *parent = nullptr);

    int selectedRecordId = -1;
    QList<QPair<int, QByteArray>> answers;
    QList<int> failures;
    QStringList calls;

    void ask(Enums::RCode code, const QByteArray &payload) { emit RequestData(code, payload); }
    QList<int> answerCodes() const;

signals:
    void RequestData(Enums::RCode code, QByteArray payload);
    void OpenSdi(int objFormId, int recordId);
    void OpenModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId);
    void OpenModal(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId,
                   int mainRecId, bool autoSave);
    void OpenModalSub(int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId,
                      int mainRecId);
    void OpenModalSubBatch(QList<int> objIds, int mainObjId, int mainRecId);

public slots:
    void HandleAnswer(int code, QByteArray payload);
    void requestFailed(int code);
    void LoadData(int recordId, bool warnOnNavFail);
    void clearPanes();
    void Clear();
    void AfterAddEdit(bool afterAdd, int objId, int recId);
    void AfterAddEdit(bool afterAdd, int objId, int recId, int subRecId);
    void cancelModal(int objId, int recId);
};

class TestDialog : public QDialog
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

signals:
    void RequestData(Enums::RCode code, QByteArray payload, bool wait);
    void UpdateCaller(bool afterAdd, int objId, int recId);
    void UpdateCaller(bool afterAdd, int objId, int recId, int subRecId);
    void Cancel(int objId, int recId);
    void ReturnValues(int idx, QStringList fields);

public slots:
    void initForm(int recordId, bool copy, bool fromOwnWindow, bool applyPresets);
    void setMainRecord(int mainObjectId, int mainRecordId);
    void setPresetValues(QHash<int, QString> values);
    void applyFormPresets(bool all);
    void LoadData();
    void lockRecord();
    void HandleAnswer(int code, QByteArray payload);
};
