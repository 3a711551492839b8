#pragma once

#include "classes/ProjectNameRule.h"

#include <QBoxLayout>
#include <QMargins>
#include <QList>
#include <QPair>
#include <QString>

class QDialog;
class QFrame;
class QGridLayout;
class QLabel;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;

// Parts the program's small dialogs share.

// A box layout with the object name, spacing and margins a form gives it, on the widget (or a
// free one, to be added to another layout, for a null widget).
QBoxLayout *makeBox(QBoxLayout::Direction direction, QWidget *on, const QString &name, int spacing,
                    const QMargins &margins);

// The top part "modalTop" of a form dialog with its grid "gridLayout" (spacing 3 across, 1 down,
// margins 2, 4, 4 and 0), returned; *top gets the part.
QGridLayout *makeTopGrid(QDialog *dialog, QWidget **top);
// A sunken horizontal line with the object name.
QFrame *makeHorizontalLine(QWidget *parent, const QString &objectName);

// The frame of a dialog built from parts: the vertical layout "verticalLayout_2" without spacing
// or margins; the dialog starts at the given size, which is also its least.
QVBoxLayout *makeDialogFrame(QDialog *dialog, const QSize &size);

// The bottom strip "modalBottom" whose two buttons stand centred, the confirming one and "Cancel"
// (ctrl_Cancel), which rejects the dialog; the strip's layout has the given name, no spacing, the
// style's side margins and the given top margin and 4 below.
QWidget *makeCentredBottom(QDialog *dialog, const QString &layoutName, int topMargin, const QString &confirmName,
                           const QString &confirmText, QPushButton **confirm);

// The bottom strip "modalBottom": the confirming button (the default one, with the platform's
// Save key sequence) and "Cancel" (ctrl_Cancel), which rejects the dialog.
QWidget *makeDialogBottom(QDialog *dialog, const QString &confirmName, const QString &confirmText,
                          QPushButton **confirm);

// The whole form of a dialog that asks for one line: "modalCenter" with the label label_Name and
// the edit, a horizontal line, and the bottom strip. Returns the edit.
QLineEdit *makeOneLineForm(QDialog *dialog, const QString &labelText, const QString &editName,
                           const QString &lineName, const QString &confirmName, const QString &confirmText,
                           QPushButton **confirm);

// The top bar "modalTop" of the list dialogs: the buttons in the layout "layoutButtons_2", then the
// empty frame "btn_Up" that fills the rest.
QWidget *makeListDialogTop(QDialog *dialog, const QList<QWidget *> &buttons);
// The middle "modalCenter" of the list dialogs (layout "horizontalLayout_2", margins 4, 0, 4 and
// bottom): one list with the custom context-menu policy, returned.
QListWidget *makeListDialogCenter(QDialog *dialog, const QString &listName, int bottomMargin, QWidget **center);
// The centred bottom strip "modalBottom" (layout "horizontalLayout_6") of the list dialogs: the
// first button is the default one.
QWidget *makeCentredBottom(QDialog *dialog, const QList<QPushButton *> &buttons);
// The plain separator line horLine_2 in "modalCenter_2" or "modalCenter".
QWidget *makeSeparator(QDialog *dialog, const QString &objectName);

// Shows the verdict on a typed or confirmed name on its edit: a refused name gets the invalid
// style and the reason as its tool tip, a good one neither. True for a good name.
bool showNameVerdict(QLineEdit *edit, ProjectNameRule::Verdict verdict);
// The same when the name is confirmed: a refused name also says why in a box over the dialog and
// takes the focus back to its edit.
bool confirmNameVerdict(QLineEdit *edit, ProjectNameRule::Verdict verdict, QWidget *dialog);

// The list of records or items "tbl_List" of a window: read only, one whole row selected at a
// time, scrolled by pixels, without row headers.
QTableWidget *makeRowList(QWidget *parent);

// The parts of the settings dialogs of projects and connections.
// A label with the translated text.
QLabel *label(const QString &objectName, const QString &text, QWidget *parent);
// A line edit that takes at most a project name's length; hidden: password echo.
QLineEdit *lineEdit(const QString &objectName, bool hidden, QWidget *parent);
// The pictures of a yes-or-no choice.
QPair<QString, QString> yesNoIcons();
// A frame of two mutually exclusive checkable buttons with translated texts and, when given,
// pictures beside them; the first is checked.
QFrame *choice(const QString &frameName, QToolButton **first, const QString &firstName, const QString &firstText,
               QToolButton **second, const QString &secondName, const QString &secondText, QWidget *parent,
               const QPair<QString, QString> &icons = {});
// A number box without arrows, right-aligned, that corrects a typed number to the range.
QSpinBox *spinBox(const QString &objectName, int minimum, int maximum, int value, QWidget *parent);

// The "Connection" tab of the project and connection dialogs: the local port for finding the
// server, random (0) or specified. apply() follows the choice: a specified port proposes 3320.
struct PortChoice
{
    QToolButton *random = nullptr;
    QToolButton *fixed = nullptr;
    QLabel *label = nullptr;
    QSpinBox *value = nullptr;
    void apply() const;
};
PortChoice addConnectionTab(QTabWidget *tabs);
// The frame of a settings dialog: the tabs in "modalCenter" over the bottom strip; returns Save.
QPushButton *layOutSettingsDialog(QDialog *dialog, QTabWidget *tabs);
