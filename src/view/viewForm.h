#pragma once

#include "classes/Enums.h"
#include "host/WorkAreaWindow.h"

#include <QByteArray>
#include <QWidget>

class areaFilter;
class omObject;

// The common base of the working views of a form (link, result and balance forms). It carries
// the numbers every view shares and the operations through which the main window, the request
// hub and the record dialogs reach any view without knowing which one it is.
//
// Contract with the main window (FormView): the view's object name begins with "viewForm" (the
// main window names it "viewForm_<form id>"), so the hub routes answers to HandleAnswer; a view of
// kind 1 (link form) also hears the record dialog's Cancel in cancelModal. Every view sends its
// requests through RequestData; each declares its own other signals, at least OpenSdi(int,int),
// which its connectWorkArea ties to the work area. The slots below are virtual: a view that
// overrides one is reached by signal and by direct call alike.
class viewForm : public QWidget, public FormView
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
    int selectedRecordId() const override;

    QWidget *widget() override { return this; }
    // Ties RequestData to the hub; a view with signals of its own ties them too.
    void connectWorkArea(WorkArea *area, RequestHub *hub) override;

signals:
    void RequestData(Enums::RCode code, QByteArray payload);

public slots:
    // A record dialog opened for this view stored a record: true for a new record or a copy; the
    // stored record's object; its id when it is a record of the view's own list, else -1; its id
    // when it belongs to a main record, else -1.
    void AfterAddEdit(bool isNewOrCopy, int objectId, int recordId, int subRecordId) override;
    void AfterAddEdit(bool isNewOrCopy, int objectId, int recordId) override;
    // Reload the view and select the record.
    virtual void LoadData(int recordId);
    // The same, with the warning when the record is not in the view; a view without its own
    // form reloads as above.
    void LoadData(int recordId, bool warn) override;
    // Empty every pane (the connection to the data was lost).
    void Clear() override;
    // One answer to a request this view sent: its code and its UTF-8 text.
    void HandleAnswer(int code, QByteArray payload) override;

protected:
    // The back links a deletion of one of the object's records resets: "<linked object>:<back-link
    // field>:-1" joined by ";".
    static QString backLinksReset(const omObject *object);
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
