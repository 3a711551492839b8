/*
 * Feeds the base popup with entries that have text but no icon; if an item occurs twice, both of
 * its rows are checked or neither.
 */
#include "ctrlPopupCombi.h"

ctrlPopupCombi::ctrlPopupCombi(QWidget *parent, const QStringList &items, const QStringList &checked)
    : ctrlPopupCombiEx(parent, QStringLiteral("ctrlPopupCombi"), 15, entriesOf(items, checked), false)
{
}

QList<ctrlPopupCombiEx::Entry> ctrlPopupCombi::entriesOf(const QStringList &items, const QStringList &checked)
{
    QList<Entry> entries;
    for (const QString &item : items)
        entries.append({item, QString(), checked.contains(item)});
    return entries;
}
