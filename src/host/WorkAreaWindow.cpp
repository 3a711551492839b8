/*
 * Lets a form view ignore a cancelled dialog by default.
 */
#include "WorkAreaWindow.h"

void FormView::cancelModal(int, int)
{
}
