#pragma once

#include "aFilter/filterParam.h"
#include "classes/Enums.h"
#include "host/HubClient.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QByteArray>

class QPushButton;
class areaFilter;
class areaList;
class omObject;

// The record picker: the paged, filtered list of one object's records in a modal dialog, with
// Select and Cancel. The caller ties RequestData to the request hub (RequestHub::connectRequests)
// and Select to a slot of its own, calls LoadData and runs the dialog; the choice comes after the dialog was accepted.
// The dialog deletes itself when it closes.
class formSelect : public sizeSavingDialog, public HubClient
{
    Q_OBJECT
public:
    formSelect(const WindowHost &host, int callerKey, omObject *object, int recordId, const filterParams &params);

    areaList *list() const { return m_list; }
    areaFilter *filter() const { return m_filter; }
    QString tableName() const { return m_tableName; }
    // The filter part of the list request: the filter pane's conditions, and the record to
    // select when there is one.
    QString buildFilterPart(int recordId) const;

signals:
    void Select(int callerKey, int recordId, QString title);
    void RequestData(Enums::RCode code, QByteArray data);

public slots:
    void LoadData(int recordId);
    void LoadData();
    void HandleAnswer(int code, QByteArray payload) override;
    void listRecordDoubleClicked(int recordId);
    void selectCurrent();
    void applyFilter();

private:
    WindowHost m_host;
    int m_callerKey;
    omObject *m_object;
    QString m_tableName;
    int m_recordId;
    bool m_filterDataRequested = false;
    areaList *m_list = nullptr;
    areaFilter *m_filter = nullptr;
    QPushButton *m_select = nullptr;
};
