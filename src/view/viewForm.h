#pragma once

#include "classes/Enums.h"

#include <QByteArray>
#include <QWidget>

class areaFilter;

// The common base of the working views of a form (link, result and balance forms). It carries
// the numbers every view shares and the operations through which the main window, the request
// hub and the record dialogs reach any view without knowing which one it is.
//
// Contract with the main window: the view's object name begins with "viewForm" (the main window
// names it "viewForm_<form id>"), so the hub routes answers to HandleAnswer; a view of kind 1
// (link form) also has the slot cancelModal(int,int), which the record dialog's Cancel reaches.
// Every view sends its requests through RequestData; each declares its own other signals, at
// least OpenSdi(int,int), and the non-virtual slot LoadData(int,bool) that callers who know the
// class use. The slots below are virtual: a view that overrides one is reached by signal and by direct
// call alike.
class viewForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int selectedRecordId READ selectedRecordId)
public:
    // 1 link-form view; 2 result-form and balance-form views.
    viewForm(QWidget *parent, int kind);
    ~viewForm() override;

    int viewKind;
    // The form shown and the object it is built on; -1 until the view sets them from its form.
    int formId = -1;
    int objectId = -1;

    // The record selected in the view's list, -1 for none; the main window selects it again
    // when it shows the view.
    virtual int selectedRecordId() const;

signals:
    void RequestData(Enums::RCode code, QByteArray payload);

public slots:
    // A record dialog opened for this view stored a record: true for a new record or a copy; the
    // stored record's object; its id when it is a record of the view's own list, else -1; its id
    // when it belongs to a main record, else -1.
    virtual void AfterAddEdit(bool isNewOrCopy, int objectId, int recordId, int subRecordId);
    void AfterAddEdit(bool isNewOrCopy, int objectId, int recordId);
    // Reload the view and select the record.
    virtual void LoadData(int recordId);
    // Empty every pane (the connection to the data was lost).
    virtual void Clear();
    // One answer to a request this view sent: its code and its UTF-8 text.
    virtual void HandleAnswer(int code, QByteArray payload);

protected:
    // The first load of a view asks for the lookups of its filter's preset object texts and waits
    // for them (their answer sets the filter values, which start the load again): true when that
    // request went out. Later loads, and a filter without such presets, go straight on.
    bool askFilterDataFirst(const areaFilter *filter);
    // The lookups' answer: the filter takes the values found (and, telling FilterChanged,
    // reloads the view).
    void takeFilterData(areaFilter *filter, const QString &answer);
    // A request failed: lookups left unanswered are asked again by the next load.
    void forgetUnansweredFilterData();

private:
    bool m_filterDataAsked = false;
    bool m_filterDataAnswered = false;
};
