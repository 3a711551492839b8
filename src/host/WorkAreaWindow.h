#pragma once

#include "host/FileTransfers.h"
#include "host/HubClient.h"

class QWidget;
class RequestHub;
class WorkArea;

// What a window of the work area carries: the record window of an object ("formSdi_<id>") and the
// view of a form ("viewForm_<id>"). The main window makes one per tool-bar entry, ties its
// signals to the work area and the hub (connectWorkArea), loads it when it is shown and empties
// it when the connection to the data is lost.
class WorkAreaWindow : public HubClient, public FileTransferClient
{
public:
    // The window itself.
    virtual QWidget *widget() = 0;
    // Ties the window's signals to the work area (OpenSdi, its OpenModal forms) and its
    // RequestData to the hub.
    virtual void connectWorkArea(WorkArea *area, RequestHub *hub) = 0;

    // Reload the window and select the record; warn: tell the user when the record is not among
    // what the window shows.
    virtual void LoadData(int recordId, bool warn) = 0;
    // The record selected in the window's list, -1 for none; it is selected again when the
    // window is shown again.
    virtual int selectedRecordId() const = 0;
    // A record dialog opened for this window stored a record: true for a new record or a copy,
    // the stored record's object and id.
    virtual void AfterAddEdit(bool afterAdd, int objectId, int recordId) = 0;
};

// The record window of an object.
class RecordWindow : public virtual WorkAreaWindow
{
public:
    // Empties the list and the detail (the connection to the data was lost); the window keeps
    // its state.
    virtual void clearPanes() = 0;
};

// The view of a link, result or balance form.
class FormView : public virtual WorkAreaWindow
{
public:
    // Empties every pane (the connection to the data was lost).
    virtual void Clear() = 0;
    // A record dialog opened for a record of the view stored it; subRecordId is the child record
    // to select, -1 for none.
    virtual void AfterAddEdit(bool afterAdd, int objectId, int recordId, int subRecordId) = 0;
    using WorkAreaWindow::AfterAddEdit;
    // A record dialog opened by a link-form view was left without saving.
    virtual void cancelModal(int objectId, int recordId);
};
