/*
 * Fills one page of the form's stacked widget from the selected field and writes the user's
 * changes straight back into that field. SetField stores the field and picks the page by its kind;
 * the Show methods load the controls, and the slots cast m_field to the class they need and store
 * the new value. Radio buttons and line edits are connected through signals that only user input
 * emits. Combo boxes and spin boxes also signal when code changes them, so m_filling is set while
 * they are loaded.
 */
#include "propFormResult.h"
#include "ui_propFormResult.h"

#include "OM/field/omField.h"
#include "OM/form/omFormRes.h"
#include "OM/formResField/omFormResCalcField.h"
#include "OM/formResField/omFormResCombiField.h"
#include "OM/formResField/omFormResFLinkField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/formResField/omFormResObjField.h"
#include "OM/formResField/omFormResRadioField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "host/WindowHost.h"
#include "sdi/sdiObjects.h"
#include "structure/StructureOwner.h"
#include "view/formFieldPane.h"

#include <QFontMetrics>

using namespace Enums;

// The designer must not be null, since its host is read in the initializer list. The form is kept
// as a plain pointer and is not deleted here.
propFormResult::propFormResult(QWidget *parent, sdiObjects *designer, omFormRes *form)
    : QWidget(parent), ui(new Ui_propFormResult), m_designer(designer), m_host(designer->host()), m_form(form)
{
    ui->setupUi(this);
    // One digit's width plus 12 pixels, measured once with the font of spinNumberFirst, keeps the
    // four boxes equally narrow.
    for (QSpinBox *spin : {ui->spinNumberFirst, ui->spinNumberSecond, ui->spinCalcFirst, ui->spinCalcSecond})
        spin->setFixedWidth(QFontMetrics(ui->spinNumberFirst->font()).horizontalAdvance(QStringLiteral("0")) + 12);
    // The texts come first because fillOperators fills the condition boxes. With the slots already
    // connected, the index changes this causes would run them before a field is set.
    TranslateTexts();
    MakeConnections();
}

propFormResult::~propFormResult()
{
    delete ui;
}

// Gives null both when no field is selected and when the field is of another class, so a slot
// needs just one check before it writes.
template <class T> T *propFormResult::current() const
{
    return dynamic_cast<T *>(m_field);
}

// The text already in each widget serves as the lookup key and is then replaced by its
// translation. A second run would look up translated text, so this belongs in the constructor
// alone.
void propFormResult::TranslateTexts()
{
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label != ui->labelNumberAnd && label != ui->labelCalcAnd)
            label->setText(trc(label->text()));
    }
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setText(trc(button->text()));
    for (QLineEdit *edit : {ui->editObjFilterInitValue, ui->editObjFilterInitField}) {
        edit->setPlaceholderText(trc(edit->placeholderText()));
        // The tooltip copies the placeholder, so it has to be set after the translation above.
        edit->setToolTip(edit->placeholderText());
    }
    for (QLineEdit *edit : {ui->editRadioInitialFilter, ui->editCombiInitialFilter})
        edit->setPlaceholderText(trc(edit->placeholderText()));
    formFieldPane::fillOperators({ui->boxNumberCondFirst, ui->boxNumberCondSecond, ui->boxCalcCondFirst,
                                  ui->boxCalcCondSecond});
}

// Radio buttons use clicked and line edits textEdited, which setChecked and setText do not emit,
// so showing a field writes nothing back through them. currentIndexChanged and valueChanged do
// fire on changes made by code; their slots depend on m_filling instead.
void propFormResult::MakeConnections()
{
    // The button names are put together from the word, for example radio_DateInListShow for Date.
    // They must match the object names in the form: for a name not found, findChild returns null
    // and the connection is not made.
    for (const char *word : {"String", "Number", "Date", "Radio", "Combi", "Obj", "Calc"}) {
        const QString kind = QLatin1String(word);
        connect(findChild<QToolButton *>(QStringLiteral("radio_%1InListShow").arg(kind)), &QToolButton::clicked, this,
                &propFormResult::fieldSetInList);
        connect(findChild<QToolButton *>(QStringLiteral("radio_%1InListHide").arg(kind)), &QToolButton::clicked, this,
                &propFormResult::fieldSetHidden);
    }
    for (QToolButton *button : {ui->radio_StringInFilterNo, ui->radio_RadioInFilterNo, ui->radio_CombiInFilterNo,
                                ui->radio_ObjInFilterNo})
        connect(button, &QToolButton::clicked, this, &propFormResult::fieldSetNoFilter);
    // The String page has a single Apply button where the other pages offer visible and hidden,
    // and it stores the visible mode.
    for (QToolButton *button : {ui->radio_StringInFilterApply, ui->radio_RadioInFilterVisible,
                                ui->radio_CombiInFilterVisible, ui->radio_ObjInFilterVisible})
        connect(button, &QToolButton::clicked, this, &propFormResult::fieldSetVisibleFilter);
    for (QToolButton *button : {ui->radio_RadioInFilterHidden, ui->radio_CombiInFilterHidden, ui->radio_ObjInFilterHidden})
        connect(button, &QToolButton::clicked, this, &propFormResult::fieldSetHiddenFilter);
    // After the three above, so that the slot sees the new filter mode.
    for (QToolButton *button : {ui->radio_ObjInFilterNo, ui->radio_ObjInFilterVisible, ui->radio_ObjInFilterHidden})
        connect(button, &QToolButton::clicked, this, &propFormResult::objFilterTypeChanged);
    for (QToolButton *button : {ui->radio_NumberInFilterNo, ui->radio_NumberInFilterVisible, ui->radio_NumberInFilterHidden})
        connect(button, &QToolButton::clicked, this, &propFormResult::numberFilterTypeChanged);
    for (QToolButton *button : {ui->radio_CalcInFilterNo, ui->radio_CalcInFilterVisible, ui->radio_CalcInFilterHidden})
        connect(button, &QToolButton::clicked, this, &propFormResult::calcFilterTypeChanged);
    for (QToolButton *button : {ui->radio_NumberTotalNo, ui->radio_NumberTotalAtBottom, ui->radio_NumberTotalAddRow})
        connect(button, &QToolButton::clicked, this, &propFormResult::numberTotalChanged);
    for (QToolButton *button : {ui->radio_CalcTotalNo, ui->radio_CalcTotalAtBottom, ui->radio_CalcTotalAddRow})
        connect(button, &QToolButton::clicked, this, &propFormResult::calcTotalChanged);
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(ui->boxNumberCondFirst, indexChanged, this, &propFormResult::numberCondFirstChanged);
    connect(ui->boxNumberCondSecond, indexChanged, this, &propFormResult::numberCondSecondChanged);
    connect(ui->boxCalcCondFirst, indexChanged, this, &propFormResult::calcCondFirstChanged);
    connect(ui->boxCalcCondSecond, indexChanged, this, &propFormResult::calcCondSecondChanged);
    const auto valueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(ui->spinNumberFirst, valueChanged, this, &propFormResult::numberCondValue1Changed);
    connect(ui->spinNumberSecond, valueChanged, this, &propFormResult::numberCondValue2Changed);
    connect(ui->spinCalcFirst, valueChanged, this, &propFormResult::calcCondValue1Changed);
    connect(ui->spinCalcSecond, valueChanged, this, &propFormResult::calcCondValue2Changed);
    connect(ui->editRadioInitialFilter, &QLineEdit::textEdited, this, &propFormResult::radioFilterInitialEdited);
    connect(ui->editCombiInitialFilter, &QLineEdit::textEdited, this, &propFormResult::combiFilterInitialEdited);
    connect(ui->boxObjGoto, indexChanged, this, &propFormResult::objGotoChanged);
    connect(ui->editObjFilterInitValue, &QLineEdit::textEdited, this, &propFormResult::objFilterInitialValueEdited);
    connect(ui->editObjFilterInitField, &QLineEdit::textEdited, this, &propFormResult::objFilterInitialFieldEdited);
}

// ----- pages

void propFormResult::SetField(omFormResField *field)
{
    m_field = field;
    switch (field ? field->kind : -1) {
    case FFT_String:
        ShowStringPage();
        break;
    case FFT_Number:
        ShowNumberPage();
        break;
    case FFT_Date:
        ShowDatePage();
        break;
    case FFT_Switch:
        ShowRadioPage();
        break;
    case FFT_Object:
        ShowObjLinkPage();
        break;
    case FFT_Combination:
        ShowCombiPage();
        break;
    case FFT_Calculation:
        ShowCalcPage();
        break;
    case FFT_LinkToField:
        ShowFieldLinkPage();
        break;
    default:
        ShowEmptyPage();
    }
}

// Changes the page only; m_field keeps its value.
void propFormResult::ShowEmptyPage()
{
    ui->stackedWidget->setCurrentWidget(ui->pageEmpty);
}

// The word is the part of the widget names that tells the pages apart. A field must be set,
// because m_field is used unchecked; the callers are reached from SetField's cases, where it is
// not null.
void propFormResult::showCommon(QWidget *page, const QString &word)
{
    ui->stackedWidget->setCurrentWidget(page);
    formFieldPane::showListAndFilter(this, word, m_field->inList(), m_field->filterMode());
}

void propFormResult::ShowStringPage()
{
    showCommon(ui->pageString, QStringLiteral("String"));
}

void propFormResult::ShowDatePage()
{
    showCommon(ui->pageDate, QStringLiteral("Date"));
}

// The cast result is used without a check, so a field of kind FFT_Switch must really be an
// omFormResRadioField. The other pages that read class-specific values rely on the same match of
// kind and class.
void propFormResult::ShowRadioPage()
{
    showCommon(ui->pageRadio, QStringLiteral("Radio"));
    // The initial text can be edited only while the field takes part in the filter, that is in
    // mode 1 or 2. enableInitialEdits keeps this up when the mode is changed later.
    ui->editRadioInitialFilter->setEnabled(m_field->filterMode() != 0);
    ui->editRadioInitialFilter->setText(current<omFormResRadioField>()->filterInitial);
}

void propFormResult::ShowCombiPage()
{
    showCommon(ui->pageCombi, QStringLiteral("Combi"));
    ui->editCombiInitialFilter->setEnabled(m_field->filterMode() != 0);
    ui->editCombiInitialFilter->setText(current<omFormResCombiField>()->filterInitial);
}

void propFormResult::ShowNumberPage()
{
    showCommon(ui->pageNumber, QStringLiteral("Number"));
    showTotalAndConditions(QStringLiteral("Number"), current<omFormResNumberField>()->totalMode);
}

void propFormResult::ShowCalcPage()
{
    showCommon(ui->pageCalc, QStringLiteral("Calc"));
    showTotalAndConditions(QStringLiteral("Calc"), current<omFormResCalcField>()->totalMode);
}

void propFormResult::showTotalAndConditions(const QString &word, int totalMode)
{
    const char *names[] = {"No", "AtBottom", "AddRow"};
    // Mode 1 on the Number page checks radio_NumberTotalAtBottom. A value outside 0 to 2 checks
    // nothing and leaves the buttons as the previous field had them; the test also guards the
    // array index.
    if (totalMode >= 0 && totalMode <= 2)
        findChild<QToolButton *>(QStringLiteral("radio_%1Total%2").arg(word, names[totalMode]))->setChecked(true);
    // Setting the boxes and spins fires their change slots. The flag makes those pass null instead
    // of the field's conditions, so a half-filled page cannot overwrite the values still being
    // read.
    m_filling = true;
    formFieldPane::showConditions(this, word, conditions(), m_field->filterMode() != 0);
    m_filling = false;
}

void propFormResult::ShowObjLinkPage()
{
    showCommon(ui->pageObjLink, QStringLiteral("Obj"));
    // Called directly because checking a radio button from code emits no clicked signal, so the
    // labels and edits would otherwise keep the state of the field shown before.
    objFilterTypeChanged();
    // Refilling the box can change its index, and objGotoChanged would then replace gotoId before
    // it is looked up below.
    m_filling = true;
    formFieldPane::fillGotoBox(ui->boxObjGoto, m_host, m_form->objectId, m_field->id);
    // A stored target that names nothing shows the empty entry and stays stored.
    ui->boxObjGoto->setCurrentIndex(qMax(0, ui->boxObjGoto->findData(current<omFormResObjField>()->gotoId)));
    m_filling = false;
}

// Shows the page of the wrapped field, provided the form's object still has a field with the
// wrapper's id and that field is still a link. SetField then makes the wrapped field m_field, so
// edits go into it and not into the wrapper. A wrapped field that is itself a link is refused,
// which limits the recursion to one step.
void propFormResult::ShowFieldLinkPage()
{
    auto wrapper = static_cast<omFormResFLinkField *>(m_field);
    const omObject *object = m_designer->structure()->getObject(m_form->objectId);
    const omField *field = omObject::fieldById(object, wrapper->id);
    if (wrapper->wrapped && field && field->kind == FFT_LinkToField && wrapper->wrapped->kind != FFT_LinkToField)
        SetField(wrapper->wrapped);
    else
        ShowEmptyPage();
}

// ----- list and filter

void propFormResult::fieldSetInList()
{
    if (m_field)
        m_field->setInList(true);
}

void propFormResult::fieldSetHidden()
{
    if (m_field)
        m_field->setInList(false);
}

// Covers the Radio and Combi pages, whose single initial text is switched here. The Object page
// has two edits and handles them in objFilterTypeChanged; for other kinds this does nothing.
void propFormResult::enableInitialEdits(bool enabled)
{
    if (!m_field)
        return;
    if (m_field->kind == FFT_Switch)
        ui->editRadioInitialFilter->setEnabled(enabled);
    else if (m_field->kind == FFT_Combination)
        ui->editCombiInitialFilter->setEnabled(enabled);
}

// The three filter slots store 0 for no filter, 1 for a visible one and 2 for a hidden one. They
// serve several pages, since m_field tells which field is meant.
void propFormResult::fieldSetNoFilter()
{
    if (!m_field)
        return;
    m_field->setFilterMode(0);
    enableInitialEdits(false);
}

void propFormResult::fieldSetVisibleFilter()
{
    if (!m_field)
        return;
    m_field->setFilterMode(1);
    enableInitialEdits(true);
}

void propFormResult::fieldSetHiddenFilter()
{
    if (!m_field)
        return;
    m_field->setFilterMode(2);
    enableInitialEdits(true);
}

// Reads the mode from the field and not from the buttons, so the mode must be stored before this
// runs. Slots run in the order they were connected, and ShowObjLinkPage calls this for a field
// whose mode is already set.
void propFormResult::objFilterTypeChanged()
{
    auto field = current<omFormResObjField>();
    if (!field)
        return;
    // Switched on again, the edits show what the field still holds and writes.
    formFieldPane::showObjectFilterInitials({ui->labelObjFilterInitValue, ui->labelObjFilterInitField},
                                            ui->editObjFilterInitValue, ui->editObjFilterInitField,
                                            field->filterMode() != 0, field->filterInitial, field->filterUserField);
}

// Takes the mode from the page's radio buttons, stores it and then enables or disables the
// conditions by the stored value. Number and Calc differ only in the word that selects the
// widgets.
void propFormResult::filterTypeChanged(const QString &word)
{
    if (!m_field)
        return;
    m_field->setFilterMode(formFieldPane::filterModeOf(this, word));
    formFieldPane::enableConditions(this, word, m_field->filterMode() != 0);
}

void propFormResult::numberFilterTypeChanged()
{
    filterTypeChanged(QStringLiteral("Number"));
}

void propFormResult::calcFilterTypeChanged()
{
    filterTypeChanged(QStringLiteral("Calc"));
}

// ----- totals and conditions

int *propFormResult::totalMode() const
{
    if (auto number = current<omFormResNumberField>())
        return &number->totalMode;
    if (auto calc = current<omFormResCalcField>())
        return &calc->totalMode;
    return nullptr;
}

// Stores 1 for a total at the bottom, 2 for an added row and 0 when neither button is checked, the
// same numbers showTotalAndConditions uses as its index.
void propFormResult::numberTotalChanged()
{
    if (int *mode = totalMode())
        *mode = ui->radio_NumberTotalAtBottom->isChecked() ? 1 : ui->radio_NumberTotalAddRow->isChecked() ? 2 : 0;
}

void propFormResult::calcTotalChanged()
{
    if (int *mode = totalMode())
        *mode = ui->radio_CalcTotalAtBottom->isChecked() ? 1 : ui->radio_CalcTotalAddRow->isChecked() ? 2 : 0;
}

// Both field classes convert to omNumberConditions, so the pointer returned is the selected field
// itself and writing through it changes the form. It is null for other kinds and must not be
// deleted.
omNumberConditions *propFormResult::conditions() const
{
    if (auto number = current<omFormResNumberField>())
        return number;
    if (auto calc = current<omFormResCalcField>())
        return calc;
    return nullptr;
}

// During filling the helper gets null in place of the conditions, so the widgets can still be
// adjusted while the field stays untouched. The flag first tells which of the two conditions is
// meant.
void propFormResult::conditionChanged(QComboBox *box, QSpinBox *spin, bool first)
{
    formFieldPane::conditionChanged(box, spin, m_filling ? nullptr : conditions(), first);
}

void propFormResult::conditionValueChanged(QSpinBox *spin, int value, bool first)
{
    formFieldPane::conditionValueChanged(spin, value, m_filling ? nullptr : conditions(), first);
}

// The index is ignored because the helper receives the box itself. This slot and the seven after
// it only pair a condition's widgets with its position, true for the first and false for the
// second.
void propFormResult::numberCondFirstChanged(int)
{
    conditionChanged(ui->boxNumberCondFirst, ui->spinNumberFirst, true);
}

void propFormResult::numberCondSecondChanged(int)
{
    conditionChanged(ui->boxNumberCondSecond, ui->spinNumberSecond, false);
}

void propFormResult::calcCondFirstChanged(int)
{
    conditionChanged(ui->boxCalcCondFirst, ui->spinCalcFirst, true);
}

void propFormResult::calcCondSecondChanged(int)
{
    conditionChanged(ui->boxCalcCondSecond, ui->spinCalcSecond, false);
}

void propFormResult::numberCondValue1Changed(int value)
{
    conditionValueChanged(ui->spinNumberFirst, value, true);
}

void propFormResult::numberCondValue2Changed(int value)
{
    conditionValueChanged(ui->spinNumberSecond, value, false);
}

void propFormResult::calcCondValue1Changed(int value)
{
    conditionValueChanged(ui->spinCalcFirst, value, true);
}

void propFormResult::calcCondValue2Changed(int value)
{
    conditionValueChanged(ui->spinCalcSecond, value, false);
}

// ----- texts and the go-to target

void propFormResult::radioFilterInitialEdited(const QString &text)
{
    if (auto field = current<omFormResRadioField>())
        field->filterInitial = text;
}

void propFormResult::combiFilterInitialEdited(const QString &text)
{
    if (auto field = current<omFormResCombiField>())
        field->filterInitial = text;
}

void propFormResult::objGotoChanged(int index)
{
    auto field = current<omFormResObjField>();
    // An index of -1 means that the box has no current entry, as after clearing, and must not be
    // stored as a target. Item data that is not a number would be stored as 0.
    if (!m_filling && field && index >= 0)
        field->gotoId = ui->boxObjGoto->itemData(index).toInt();
}

void propFormResult::objFilterInitialValueEdited(const QString &text)
{
    if (auto field = current<omFormResObjField>())
        field->filterInitial = text;
}

void propFormResult::objFilterInitialFieldEdited(const QString &text)
{
    if (auto field = current<omFormResObjField>())
        field->filterUserField = text;
}
