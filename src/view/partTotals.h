#pragma once

#include <QList>

class QAbstractButton;

// The total choice of a result field or post-calculation: three exclusive buttons for no total
// (0), a total at the bottom (1) and an additional row (2).
class partTotals
{
public:
    // Checks the button of a mode; any other mode checks "no".
    static void show(const QList<QAbstractButton *> &buttons, int mode);
    static int chosen(const QList<QAbstractButton *> &buttons);
};
