/*
 * Keeps a cell's id, alignment, background and text in members and answers their roles from there,
 * leaving other roles to QTableWidgetItem.
 */
#include "listItem.h"

listItem::listItem(int recordId, int alignment, const QBrush &background)
    : QTableWidgetItem(QTableWidgetItem::UserType)
    , m_recordId(recordId)
    , m_alignment(alignment)
    , m_background(background)
{
}

listItem::listItem(int recordId, int alignment, const QBrush &background, const QString &text)
    : QTableWidgetItem(QTableWidgetItem::UserType)
    , m_recordId(recordId)
    , m_alignment(alignment)
    , m_background(background)
    , m_text(text)
{
}

QVariant listItem::data(int role) const
{
    if (role == Qt::UserRole)
        return m_recordId;
    if (role == Qt::TextAlignmentRole)
        return m_alignment;
    // Without a brush of its own the cell falls through to the base class, like a role that has no
    // member.
    if (role == Qt::BackgroundRole && m_background.style() != Qt::NoBrush)
        return m_background;
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && m_text.isValid())
        return m_text;
    return QTableWidgetItem::data(role);
}

void listItem::setData(int role, const QVariant &value)
{
    if (role == Qt::UserRole)
        m_recordId = value.toInt();
    else if (role == Qt::TextAlignmentRole)
        m_alignment = value.toInt();
    else if (role == Qt::BackgroundRole)
        m_background = value.value<QBrush>();
    else if (role == Qt::DisplayRole || role == Qt::EditRole) {
        m_text = value;
        if (!tableWidget())
            return;
    }
    // The member is set before this call because the base class announces the change to the table,
    // whose views then read the new value back through data().
    QTableWidgetItem::setData(role, value);
}

QTableWidgetItem *listItem::clone() const
{
    return new listItem(*this);
}
