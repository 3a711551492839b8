#pragma once

#include "ctrlPopupCombiEx.h"

// The popup check list of a Combination field's items: one checkable entry per item, checked
// when the item is among the checked ones (exact text). At most fifteen rows show; more scroll.
// Combination tells the checked items after every click.
class ctrlPopupCombi : public ctrlPopupCombiEx
{
    Q_OBJECT
public:
    ctrlPopupCombi(QWidget *parent, const QStringList &items, const QStringList &checked);

private:
    static QList<Entry> entriesOf(const QStringList &items, const QStringList &checked);
};
