#pragma once

#include "classes/ProjectNameRule.h"

#include <QString>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// Parts the program's small dialogs share.

// The bottom strip "modalBottom": the confirming button (the default one, with the platform's
// Save key sequence) and "Cancel" (ctrl_Cancel), which rejects the dialog.
QWidget *makeDialogBottom(QDialog *dialog, const QString &confirmName, const QString &confirmText,
                          QPushButton **confirm);

// The whole form of a dialog that asks for one line: "modalCenter" with the label label_Name and
// the edit, a horizontal line, and the bottom strip. Returns the edit.
QLineEdit *makeOneLineForm(QDialog *dialog, const QString &labelText, const QString &editName,
                           const QString &lineName, const QString &confirmName, const QString &confirmText,
                           QPushButton **confirm);

// Shows the verdict on a typed or confirmed name on its edit: a refused name gets the invalid
// style and the reason as its tool tip, a good one neither. True for a good name.
bool showNameVerdict(QLineEdit *edit, ProjectNameRule::Verdict verdict);
