#pragma once

#include "host/FileTransfers.h"
#include "host/HubClient.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QObject;
class RequestHub;

// The record dialog as the work area drives it: made by the work area's maker, tied to the hub
// (connectHub), then setMainRecord, initForm, setPresetValues / applyFormPresets as needed, then
// LoadData (or lockRecord for a record of a remote project), then run. What it reports goes to
// the window that asked, through the connections below (its signals UpdateCaller, Cancel and
// ReturnValues).
class RecordDialog : public HubClient, public FileTransferClient
{
public:
    // The dialog itself.
    virtual QDialog *dialog() = 0;
    // Ties the dialog's RequestData to the hub.
    virtual void connectHub(RequestHub *hub) = 0;

    virtual void initForm(int recordId, bool copy, bool inLinksEditable, bool applyPresets) = 0;
    virtual void setMainRecord(int mainObjectId, int mainRecordId) = 0;
    virtual void setPresetValues(QHash<int, QString> values) = 0;
    virtual void applyFormPresets(bool fromEditors) = 0;
    virtual void LoadData() = 0;
    virtual void lockRecord() = 0;

    // Each connects one of the dialog's signals to the function, for as long as the dialog and
    // context live. UpdateCaller: a record was stored (new or copy, its object, its id, the child
    // record to select or -1); Cancel: the dialog was left without saving (object, record);
    // ReturnValues: a return-values dialog's values (the row, its "id||,value" items).
    using Saved = std::function<void(bool afterAdd, int objectId, int recordId, int subRecordId)>;
    using Cancelled = std::function<void(int objectId, int recordId)>;
    using ValuesReturned = std::function<void(int row, QStringList values)>;
    virtual void onUpdateCaller(QObject *context, Saved saved) = 0;
    virtual void onCancel(QObject *context, Cancelled cancelled) = 0;
    virtual void onReturnValues(QObject *context, ValuesReturned returned) = 0;
};

// The window that keeps the values a return-values record dialog gives back instead of writing
// them (the Constructor's initial records).
class RecordValuesTaker
{
public:
    virtual ~RecordValuesTaker() = default;
    virtual void objInitialRecord_ModalResult(int row, QStringList values) = 0;
};
