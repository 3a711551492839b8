/*
 * Maps between a mode number and the checked button, whose list position is the mode; with none
 * checked, 0 results.
 */
#include "partTotals.h"

#include <QAbstractButton>

void partTotals::show(const QList<QAbstractButton *> &buttons, int mode)
{
    buttons.value(mode >= 0 && mode < buttons.size() ? mode : 0)->setChecked(true);
}

int partTotals::chosen(const QList<QAbstractButton *> &buttons)
{
    for (int mode = buttons.size() - 1; mode > 0; --mode) {
        if (buttons.at(mode)->isChecked())
            return mode;
    }
    return 0;
}
