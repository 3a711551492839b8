#pragma once

#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The chooser of one object or form of the structure, in the structure's display order
// (equal-link objects left out). The caller connects Select and runs it modally; the choice
// comes after the dialog was accepted. It deletes itself when it closes.
class selectObjForm : public sizeSavingDialog
{
    Q_OBJECT
public:
    selectObjForm(const WindowHost &host, int callerKey);

    QTableWidget *table() const { return m_table; }

signals:
    void Select(int callerKey, int id, QString text);

public slots:
    void listSelectionChanged();
    void save();
    void listRecordDblClicked(QTableWidgetItem *item);

private:
    WindowHost m_host;
    int m_callerKey;
    QTableWidget *m_table = nullptr;
    QPushButton *m_save = nullptr;
};
