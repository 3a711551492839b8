#pragma once

#include <QList>

class omObject;

// Lookups over the lists of a loaded structure, shared by everything that holds one.

// The item with this id; null when there is none.
template <typename T>
T *findById(const QList<T *> &items, int id)
{
    for (T *item : items) {
        if (item->id == id)
            return item;
    }
    return nullptr;
}

// The equal-link object joining objects a and b, in either order; null when there is none.
omObject *findEqualLinkObject(const QList<omObject *> &objects, int a, int b);
