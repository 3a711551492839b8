/*
 * Drives the properties-pane widgets of the form editors, finding most of them by object names
 * built from a kind word, so that one function serves several pages. Operators travel as item
 * data, which showConditions looks up to display a stored pair and conditionChanged writes back
 * after an edit. fillOperators therefore has to run on the boxes before showConditions. No state
 * is held here between calls: it lives in the widgets and in the omNumberConditions the caller
 * passes.
 */
#include "formFieldPane.h"

#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omForm.h"
#include "OM/omNumberConditions.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "structure/StructureOwner.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

using namespace Enums;

namespace {

template <class T> T *part(QWidget *pane, const QString &name)
{
    // Gives null when the pane has no child of this type and name. Callers that use the result
    // unchecked rely on the page having that widget, so renaming one in a page breaks them.
    return pane->findChild<T *>(name);
}

QComboBox *operatorBox(QWidget *pane, const QString &word, const char *which)
{
    return part<QComboBox>(pane, QStringLiteral("box%1Cond%2").arg(word, QLatin1String(which)));
}

QSpinBox *valueBox(QWidget *pane, const QString &word, const char *which)
{
    return part<QSpinBox>(pane, QStringLiteral("spin%1%2").arg(word, QLatin1String(which)));
}

} // namespace

void formFieldPane::fillOperators(const QList<QComboBox *> &boxes)
{
    // The index of a text is its stored code, so reordering this list would change what stored
    // conditions mean. Entries are appended, so each box should be filled once.
    const QStringList texts{QString(), ">", ">=", "<", "<=", "=", "!="};
    for (QComboBox *box : boxes) {
        for (int code = 0; code < texts.size(); ++code)
            box->addItem(texts.at(code), code == 0 ? -1 : code);
    }
}

void formFieldPane::fitValueBox(QSpinBox *spin)
{
    spin->setFixedWidth(QFontMetrics(spin->font()).horizontalAdvance(QString::number(spin->value())) + 12);
}

void formFieldPane::showListAndFilter(QWidget *pane, const QString &word, bool inList, int filterMode)
{
    part<QToolButton>(pane, QStringLiteral("radio_%1InList%2").arg(word, inList ? "Show" : "Hide"))->setChecked(true);
    const char *names[] = {"No", "Visible", "Hidden"};
    // The mode indexes names, so it is checked first. A value outside 0 to 2 leaves the filter
    // radios as they are, with the in-list radio already set.
    if (filterMode < 0 || filterMode > 2)
        return;
    QToolButton *button = part<QToolButton>(pane, QStringLiteral("radio_%1InFilter%2").arg(word, names[filterMode]));
    // Pages with two filter choices call the second "apply".
    if (!button && filterMode == 1)
        button = part<QToolButton>(pane, QStringLiteral("radio_%1InFilterApply").arg(word));
    if (button)
        button->setChecked(true);
}

int formFieldPane::filterModeOf(QWidget *pane, const QString &word)
{
    // Needs a page whose radios carry the Visible and Hidden names, as neither lookup is checked
    // for null. If neither radio is checked, the mode is 0.
    if (part<QToolButton>(pane, QStringLiteral("radio_%1InFilterVisible").arg(word))->isChecked())
        return 1;
    return part<QToolButton>(pane, QStringLiteral("radio_%1InFilterHidden").arg(word))->isChecked() ? 2 : 0;
}

void formFieldPane::showConditions(QWidget *pane, const QString &word, const omNumberConditions *stored, bool enabled)
{
    const auto show = [pane, &word](const char *which, const char *value, int op, int number) {
        QComboBox *box = operatorBox(pane, word, which);
        QSpinBox *spin = valueBox(pane, word, value);
        // findData gives -1 for an unknown operator and 0 for the empty entry; both show the empty
        // entry with value 0. Operator 3 with value 10 shows "<" and 10, while operator 9 shows
        // empty and 0.
        const int index = box->findData(op);
        box->setCurrentIndex(qMax(0, index));
        spin->setValue(index > 0 ? number : 0);
        // Called directly because setValue emits no valueChanged when the number stays the same.
        fitValueBox(spin);
    };
    show("First", "First", stored->op1, stored->value1);
    show("Second", "Second", stored->op2, stored->value2);
    // Comes last, since it reads the operators just shown to decide which value boxes are enabled.
    enableConditions(pane, word, enabled);
}

void formFieldPane::enableConditions(QWidget *pane, const QString &word, bool enabled)
{
    part<QLabel>(pane, QStringLiteral("label%1FilterInitial").arg(word))->setEnabled(enabled);
    part<QLabel>(pane, QStringLiteral("label%1And").arg(word))->setEnabled(enabled);
    for (const char *which : {"First", "Second"}) {
        QComboBox *box = operatorBox(pane, word, which);
        box->setEnabled(enabled);
        // A value box without operator stays off.
        valueBox(pane, word, which)->setEnabled(enabled && box->currentData().toInt() != -1);
    }
}

void formFieldPane::conditionChanged(QComboBox *box, QSpinBox *spin, omNumberConditions *stored, bool first)
{
    // A box without a current entry has no data, and toInt would turn that into 0, so it is mapped
    // to -1 here.
    const int code = box->currentIndex() < 0 ? -1 : box->currentData().toInt();
    // The box's own state counts too, so that a switched-off row does not get its value box back
    // when the operator changes.
    spin->setEnabled(box->isEnabled() && code != -1);
    if (stored)
        (first ? stored->op1 : stored->op2) = code;
}

void formFieldPane::conditionValueChanged(QSpinBox *spin, int value, omNumberConditions *stored, bool first)
{
    // The width follows the value even while stored is null.
    fitValueBox(spin);
    if (stored)
        (first ? stored->value1 : stored->value2) = value;
}

void formFieldPane::fillGotoBox(QComboBox *box, const WindowHost &window, int formObjectId, int fieldId)
{
    box->clear();
    box->addItem(QString(), -1);
    StructureOwner *structure = window.structure->structure();
    const omObject *object = structure->getObject(formObjectId);
    const omField *field = omObject::fieldById(object, fieldId);
    // The link is resolved first, so that the kind test below sees the final target.
    if (field && field->kind == FFT_LinkToField)
        field = window.structure->resolveLinkedField(object, field);
    // Without a field, or with one of another kind, the box keeps just the empty entry. The test
    // also makes the cast below valid.
    if (!field || field->kind != FFT_Object)
        return;
    const int linkedId = static_cast<const omObjField *>(field)->linkedObjectId;
    for (const omForm *form : structure->getObjectForms(linkedId))
        box->addItem(QIcon(QStringLiteral(":/om/img/om/form.png")), form->fullName(), form->id);
    if (const omObject *linked = structure->getObject(linkedId)) {
        const QString icon = linked->type == OT_List       ? QStringLiteral(":/om/img/om/obj_list.png")
                             : linked->type == OT_EqualLink ? QStringLiteral(":/om/img/om/obj_link.png")
                                                            : QString();
        // The object follows its forms. Its data is a bare id like theirs, so the data alone does
        // not tell a form from an object.
        box->addItem(QIcon(icon), linked->fullName(), linked->id);
    }
}

void formFieldPane::showObjectFilterInitials(const QList<QWidget *> &labels, QLineEdit *value, QLineEdit *userField,
                                             bool filtered, const QString &initial, const QString &initialUserField)
{
    for (QWidget *widget : labels)
        widget->setEnabled(filtered);
    value->setEnabled(filtered);
    userField->setEnabled(filtered);
    value->setPlaceholderText(filtered ? trc(QStringLiteral("initial value of the filter")) : QString());
    userField->setPlaceholderText(filtered ? trc(QStringLiteral("initial from Users object field")) : QString());
    // setText emits textChanged but not textEdited, so slots on textEdited do not take this refill
    // for user input.
    value->setText(filtered ? initial : QString());
    userField->setText(filtered ? initialUserField : QString());
}
