#pragma once

#include <QList>
#include <QString>

struct WindowHost;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;
struct omNumberConditions;

// What the properties panes of the form editors share. The pages of a pane name their widgets
// by a kind word ("Number", "Obj", ...): radio_<word>InListShow and radio_<word>InListHide, the
// filter radios radio_<word>InFilterNo, radio_<word>InFilterVisible (or Apply) and
// radio_<word>InFilterHidden, and for Number and Calculation the condition row label<word>
// FilterInitial, box<word>CondFirst, spin<word>First, label<word>And, box<word>CondSecond and
// spin<word>Second.
class formFieldPane
{
public:
    // The operator boxes: the empty entry (-1), then ">" 1, ">=" 2, "<" 3, "<=" 4, "=" 5, "!=" 6.
    static void fillOperators(const QList<QComboBox *> &boxes);
    // A value box as wide as its value plus 12 pixels.
    static void fitValueBox(QSpinBox *spin);

    // Checks the in-list and the filter radios of a page.
    static void showListAndFilter(QWidget *pane, const QString &word, bool inList, int filterMode);
    // The filter mode the filter radios of a page show: 0 no, 1 visible, 2 hidden.
    static int filterModeOf(QWidget *pane, const QString &word);

    // Shows stored conditions in the condition row: an operator that names nothing shows the
    // empty entry (the field keeps it); the row is enabled by enabled, each value box only with
    // an operator. The caller keeps its slots from writing meanwhile.
    static void showConditions(QWidget *pane, const QString &word, const omNumberConditions *stored, bool enabled);
    static void enableConditions(QWidget *pane, const QString &word, bool enabled);
    // An operator box changed: its value box follows; stored (null while loading) takes the code,
    // -1 for the empty entry, so the condition is no longer written.
    static void conditionChanged(QComboBox *box, QSpinBox *spin, omNumberConditions *stored, bool first);
    static void conditionValueChanged(QSpinBox *spin, int value, omNumberConditions *stored, bool first);

    // The go-to box of an Object field of a form on an object: the empty entry (-1), the forms of
    // the linked object and the linked object itself. A Link-to-field field that shows an Object
    // field goes where its final target goes.
    static void fillGotoBox(QComboBox *box, const WindowHost &window, int formObjectId, int fieldId);

    // The initial value and Users-field edits of an Object filter, with their labels: enabled
    // with the filter on and then showing what the field still holds and writes; with the filter
    // off emptied, without placeholders.
    static void showObjectFilterInitials(const QList<QWidget *> &labels, QLineEdit *value, QLineEdit *userField,
                                         bool filtered, const QString &initial, const QString &initialUserField);
};
