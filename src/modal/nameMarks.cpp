/*
 * Sets style and tool tip anew at each call, so a later good verdict clears the invalid style.
 */
#include "nameMarks.h"

#include "classes/Str.h"

#include <QLineEdit>

bool showNameVerdict(QLineEdit *edit, ProjectNameRule::Verdict verdict)
{
    const bool valid = verdict == ProjectNameRule::Valid;
    edit->setStyleSheet(valid ? QString() : Str::styleInvalid());
    edit->setToolTip(ProjectNameRule::explanation(verdict));
    return valid;
}
