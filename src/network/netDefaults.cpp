/*
 * Hands out one table, made at the first call and changeable.
 */
#include "netDefaults.h"

netDefaults &netDefaults::current()
{
    static netDefaults table;
    return table;
}
