/*
 * Sets up the read-only list with a counter over all records, and hands its selected id to the
 * view as text.
 */
#include "avListBal.h"

#include "OM/form/omFormBal.h"

#include <QLabel>
#include <QTableWidget>

avListBal::avListBal(const WindowHost &host, omFormBal *form, omObject *object)
    : areaList(host, object, false)
{
    setObjectName(QStringLiteral("avListBal"));
    m_counterShowsTotal = true;
    if (form && form->hideRecordCount)
        counter()->hide();
}

QString avListBal::getSelectedId() const
{
    const QList<QTableWidgetItem *> selected = table()->selectedItems();
    bool ok = false;
    const int id = selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt(&ok);
    // A missing or unreadable id ends up as empty text, just like -1.
    return ok && id != -1 ? QString::number(id) : QString();
}
