#pragma once

#include <QBrush>
#include <QTableWidgetItem>

// A cell of a record list. The record id (Qt::UserRole), the column's alignment and the row's
// colour, which every cell of a list carries, are plain members instead of item data: a page of a
// thousand rows makes its cells without storing them twelve thousand times.
class listItem : public QTableWidgetItem
{
public:
    // A background of Qt::NoBrush: the row has no colour of its own.
    listItem(int recordId, int alignment, const QBrush &background);

    QVariant data(int role) const override;
    void setData(int role, const QVariant &value) override;
    QTableWidgetItem *clone() const override;

private:
    int m_recordId;
    int m_alignment;
    QBrush m_background;
};
