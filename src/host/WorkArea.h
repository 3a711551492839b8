#pragma once

#include <QList>

class QDialog;
class QObject;

// The work area as its windows reach it: the record window or form view to show, the record
// dialogs they ask for and the dialogs that are open. from is the window that asks: its object
// name ("formSdi_<object id>", "viewForm_<form id>") decides how the dialog reports back to it.
// MainWindow implements it.
class WorkArea
{
public:
    virtual ~WorkArea() = default;

    // Shows the record window of an object or the view of a form, selecting the record.
    virtual void openSdi(int objFormId, int recordId) = 0;
    // The record dialog of a record (recordId -1: a new one) of an object, on the editable tabs
    // with one tab in front. autoSave: the dialog stays transparent and saves by itself (only
    // link-form views ask for it).
    virtual void openModal(QObject *from, int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy,
                           int mainObjId, int mainRecId, bool autoSave) = 0;
    // The record dialog of a child record of a link-form view's main record.
    virtual void openModalSub(QObject *from, int formId, int objId, int recId, QList<int> tabs, int activeTab,
                              bool copy, int mainObjId, int mainRecId) = 0;
    // The initial records of the child objects, each saved by a transparent dialog for the main
    // record.
    virtual void openModalSubBatch(QObject *from, QList<int> childObjIds, int mainObjId, int mainRecId) = 0;
    // A dialog the program closes when the project or the connection goes.
    virtual void registerDialog(QDialog *dialog) = 0;
};
