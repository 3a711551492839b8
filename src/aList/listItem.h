#pragma once

#include <QBrush>
#include <QTableWidgetItem>

// A cell of a record list. The record id (Qt::UserRole), the column's alignment and the row's
// colour, which every cell of a list carries, are plain members instead of item data: a page of a
// thousand rows makes its cells without storing them twelve thousand times. So is the text given
// before the cell is put into a table (no item data, no allocation for it); a text given later
// also reaches the item data, which tells the table of the change.
class listItem : public QTableWidgetItem
{
public:
    // A background of Qt::NoBrush: the row has no colour of its own.
    listItem(int recordId, int alignment, const QBrush &background);
    // The same with its text.
    listItem(int recordId, int alignment, const QBrush &background, const QString &text);

    QVariant data(int role) const override;
    void setData(int role, const QVariant &value) override;
    QTableWidgetItem *clone() const override;

private:
    int m_recordId;
    int m_alignment;
    QBrush m_background;
    // The text (Qt::DisplayRole); invalid when none was given.
    QVariant m_text;
};
