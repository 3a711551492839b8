#pragma once

#include "classes/ProjectNameRule.h"

class QLineEdit;

// Shows the verdict on a typed or confirmed name on its edit: a refused name gets the invalid
// style and the reason as its tool tip, a good one neither. True for a good name.
bool showNameVerdict(QLineEdit *edit, ProjectNameRule::Verdict verdict);
