// The field-properties pane: filling each kind's page from the field shown, and writing every
// change of its controls back into the field.
#include "propField.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omColorField.h"
#include "OM/field/omCombiField.h"
#include "OM/field/omCompositeField.h"
#include "OM/field/omDateField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omLabelField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omReminderField.h"
#include "OM/field/omStringField.h"
#include "OM/field/omTimeField.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "control/ctrlColor.h"
#include "ui_propField.h"

using namespace Enums;

namespace {

// Every entry of a comma-separated list: trimmed, or simplified.
QStringList variantList(const QString &text, bool simplify)
{
    // Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty entry.
    // simplified() also folds inner runs of spaces, so "very   good , bad" becomes "very good" and
    // "bad", while trimmed() leaves the inner spaces.
    QStringList parts = text.split(QLatin1Char(','));
    for (QString &part : parts)
        part = simplify ? part.simplified() : part.trimmed();
    return parts;
}

} // namespace

// Runs action on the shown field when the button is clicked. The field is looked up at the click
// and not at the connection, so one connection serves whichever field of this kind is shown later.
// setChecked() does not emit clicked(), so a filler that sets a button does not come back here.
template <class Kind, class Action>
void propField::onClick(QAbstractButton *button, Action action)
{
    connect(button, &QAbstractButton::clicked, this, [this, action] {
        if (Kind *field = shown<Kind>(); field && !m_filling)
            action(field);
    });
}

// The same for text typed into a line edit. textEdited() is emitted for the user's edits and not
// for setText(), which is why there is no m_filling test. Connecting to textChanged() instead
// would need one.
template <class Kind, class Action>
void propField::onTyped(QLineEdit *edit, Action action)
{
    connect(edit, &QLineEdit::textEdited, this, [this, action](const QString &text) {
        if (Kind *field = shown<Kind>())
            action(field, text);
    });
}

// Selects the entry whose data equals value, directly or as text, so the stored string "12" finds
// an entry holding the number 12. Entries without data are not matched; a blank first entry is
// reached through firstWhenNone, which picks entry 0 when nothing fits. Without it the box stays
// as it is. A change of index emits currentIndexChanged(), so code that fills a page sets
// m_filling first.
void propField::selectValue(QComboBox *box, const QVariant &value, bool firstWhenNone)
{
    for (int index = 0; index < box->count(); ++index) {
        const QVariant entry = box->itemData(index);
        if (entry.isValid() && (entry == value || entry.toString() == value.toString())) {
            box->setCurrentIndex(index);
            return;
        }
    }
    if (firstWhenNone && box->count() > 0)
        box->setCurrentIndex(0);
}

// Gives -1 for an entry without data and for index -1, so a blank choice and a missing one are
// stored alike. Text that is no number would give 0, which is why the Period boxes, with their
// "~today", are read as strings instead.
int propField::entryValue(const QComboBox *box, int index)
{
    const QVariant value = box->itemData(index);
    return value.isValid() ? value.toInt() : -1;
}

// Ties the controls of the pages to the fields. It must run once, after the ui controls,
// labelColor and paintColor exist, since a second run would connect the lambdas twice. Choice
// boxes, spin boxes, time edits and multi-line texts also signal when code sets them, so their
// slots must either test m_filling or bear being run during a fill.
void propField::connectKindControls()
{
    // String
    connect(ui->boxStringSubtype, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::stringSubtypeChanged);
    onTyped<omStringField>(ui->editStringInitial,
                           [](omStringField *field, const QString &text) { field->defaultText = text.simplified(); });
    // The expression is stored as typed, since spaces count in it. The initial text above is
    // simplified.
    onTyped<omStringField>(ui->editStringRegex, [](omStringField *field, const QString &text) { field->regex = text; });
    // Either button of a pair reads the state of the same one. That state is settled before
    // clicked() is emitted, so, as the two exclude each other, a click on the No button finds the
    // Apply button unchecked.
    for (QAbstractButton *button : {ui->radio_StringUniqueNo, ui->radio_StringUniqueApply})
        onClick<omStringField>(
            button, [this](omStringField *field) { field->unique = ui->radio_StringUniqueApply->isChecked(); });
    for (QAbstractButton *button : {ui->radio_StringAutofitNo, ui->radio_StringAutofitApply})
        onClick<omStringField>(
            button, [this](omStringField *field) { field->autofit = ui->radio_StringAutofitApply->isChecked(); });
    connect(ui->spinStringWidth, QOverload<int>::of(&QSpinBox::valueChanged), this, &propField::stringWidthChanged);

    // Number
    connect(ui->radio_NumberInitialValue, &QAbstractButton::clicked, this, [this] { numberSetInitialMode(NIM_Value); });
    connect(ui->radio_NumberInitialMaxPlusOne, &QAbstractButton::clicked, this,
            [this] { numberSetInitialMode(NIM_MaxPlusOne); });
    connect(ui->radio_NumberInitialLast, &QAbstractButton::clicked, this, [this] { numberSetInitialMode(NIM_Last); });
    connect(ui->dspinNumberInitial, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &propField::numInitialValueChanged);
    connect(ui->spinNumberDecimals, QOverload<int>::of(&QSpinBox::valueChanged), this, &propField::numDecimalsChanged);
    // The suffix is not trimmed, so a leading space as in " kg" is stored.
    onTyped<omNumberField>(ui->editNumberSuffix,
                           [](omNumberField *field, const QString &text) { field->suffix = text; });
    onTyped<omNumberField>(ui->editNumberCopy,
                           [](omNumberField *field, const QString &text) { field->copySource = text; });
    connect(ui->boxNumberDepends, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::numDependsChanged);

    // Date
    onClick<omDateField>(ui->radio_DateViewCalendar, [this](omDateField *field) { field->view = 0; });
    onClick<omDateField>(ui->radio_DateViewString, [this](omDateField *field) { field->view = 1; });
    onTyped<omDateField>(ui->editDateCopy,
                         [](omDateField *field, const QString &text) { field->copySource = text.simplified(); });

    // Switch
    connect(ui->editRadioValues, &QLineEdit::textEdited, this, &propField::radioVariantsEdited);
    onClick<omRadioField>(ui->radio_RadioViewRow, [this](omRadioField *field) { field->view = 0; });
    onClick<omRadioField>(ui->radio_RadioViewList, [this](omRadioField *field) { field->view = 1; });
    onClick<omRadioField>(ui->radio_RadioStyleText, [this](omRadioField *field) { field->style = 0; });
    onClick<omRadioField>(ui->radio_RadioStyleImages, [this](omRadioField *field) { field->style = 1; });
    onTyped<omRadioField>(ui->editRadioFilterDefault,
                          [](omRadioField *field, const QString &text) { field->filterInitial = text.simplified(); });
    onTyped<omRadioField>(ui->editRadioParamOut,
                          [](omRadioField *field, const QString &text) { field->paramOut = text.simplified(); });
    onTyped<omRadioField>(ui->editRadioParamIn,
                          [](omRadioField *field, const QString &text) { field->paramIn = text.simplified(); });

    // Combination
    connect(ui->editCombiValues, &QLineEdit::textEdited, this, &propField::combiVariantsEdited);
    for (QAbstractButton *button : {ui->radio_CombiConditionAnd, ui->radio_CombiConditionOr})
        onClick<omCombiField>(
            button, [this](omCombiField *field) { field->conditionAnd = ui->radio_CombiConditionAnd->isChecked(); });

    // Object
    connect(ui->boxObjSource, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::linkObjSourceChanged);
    connect(ui->boxObjBacklink, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::linkObjBacklinkChanged);
    onTyped<omObjField>(ui->editObjInitial,
                        [](omObjField *field, const QString &text) { field->initialValue = text.simplified(); });
    onTyped<omObjField>(ui->editObjFilterInitial,
                        [](omObjField *field, const QString &text) { field->filterInitial = text.simplified(); });
    onTyped<omObjField>(ui->editObjParamOut,
                        [](omObjField *field, const QString &text) { field->paramOut = text.simplified(); });
    onTyped<omObjField>(ui->editObjParamIn,
                        [](omObjField *field, const QString &text) { field->paramIn = text.simplified(); });

    // Label, Paint
    connect(labelColor, &ctrlColor::Color, this, &propField::labelColorChanged);
    connect(paintColor, &ctrlColor::Color, this, &propField::paintColorChanged);
    // QPlainTextEdit has no signal for the user's typing alone: textChanged() comes from
    // setPlainText() too, and it carries no text. The slots therefore test m_filling and read the
    // box themselves.
    connect(ui->editPaintCondition, &QPlainTextEdit::textChanged, this, &propField::paintConditionChanged);

    // Composite
    connect(ui->editCompositeFormula, &QPlainTextEdit::textChanged, this, &propField::compositeFormulaChanged);
    connect(ui->ctrl_CompositeApply, &QAbstractButton::clicked, this, &propField::compositeApplyFormula);

    // Calculation
    connect(ui->spinCalcDecimals, QOverload<int>::of(&QSpinBox::valueChanged), this, &propField::calcDecimalsChanged);
    onTyped<omCalcField>(ui->editCalcSuffix, [](omCalcField *field, const QString &text) { field->suffix = text; });
    connect(ui->editCalcFormula, &QPlainTextEdit::textChanged, this, &propField::calcFormulaChanged);
    for (QAbstractButton *button : {ui->radio_CalcHideFormula, ui->radio_CalcShowFormula})
        onClick<omCalcField>(
            button, [this](omCalcField *field) { field->showCalculation = ui->radio_CalcShowFormula->isChecked(); });

    // Period
    connect(ui->boxPeriodDate1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::periodDate1Changed);
    connect(ui->boxPeriodDate2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::periodDate2Changed);
    connect(ui->boxPeriodFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::periodDisplayChanged);
    onTyped<omPeriodField>(ui->editPeriodNegString,
                           [](omPeriodField *field, const QString &text) { field->negativeText = text; });

    // Link to field
    connect(ui->boxFieldLinkObjLink, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::linkFieldObjLinkChanged);
    connect(ui->boxFieldLinkField, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::linkFieldFieldChanged);
    onTyped<omFLinkField>(ui->editFieldLinkParamOut,
                          [](omFLinkField *field, const QString &text) { field->paramOut = text.simplified(); });

    // Time
    const QList<QAbstractButton *> timeViews{ui->radio_TimeViewValue, ui->radio_TimeViewString,
                                             ui->radio_TimeViewInterval, ui->radio_TimeViewList};
    for (int view = 0; view < timeViews.size(); ++view)
        connect(timeViews.at(view), &QAbstractButton::clicked, this, [this, view] { timeSetView(view); });
    connect(ui->editTimeMin, &QTimeEdit::timeChanged, this, &propField::timeMinChanged);
    connect(ui->editTimeMax, &QTimeEdit::timeChanged, this, &propField::timeMaxChanged);
    connect(ui->boxTimeInterval, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &propField::timeIntervalChanged);
    connect(ui->editTimeList, &QPlainTextEdit::textChanged, this, &propField::timeListChanged);

    // Reminder
    connect(ui->boxRemGoto, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &propField::remGotoChanged);
    connect(ui->editRemCondition, &QPlainTextEdit::textChanged, this, &propField::remFormulaChanged);
    connect(ui->editRemMessage, &QPlainTextEdit::textChanged, this, &propField::remMessageChanged);
}

// ----- fillers

void propField::fillStringPage()
{
    // The fillers share one pattern. The shown field must already be of the page's kind, since the
    // pointer is not tested. m_filling is set while the controls are, so that the slots testing it
    // do not write half-filled values back. It ends as false and not as the value found, so a
    // filler must not be called inside another fill that still needs the flag.
    fillCommonRows(FFT_String);
    const auto field = shown<omStringField>();
    m_filling = true;
    // stringSubtypeChanged() does not test m_filling, but it writes back the number just taken
    // from the field. It does not run when the index stays the same, hence the direct call of
    // enableStringRows().
    selectValue(ui->boxStringSubtype, field->subtype, false);
    enableStringRows(field->subtype);
    ui->editStringInitial->setText(field->defaultText);
    ui->editStringRegex->setText(field->regex);
    (field->unique ? ui->radio_StringUniqueApply : ui->radio_StringUniqueNo)->setChecked(true);
    (field->autofit ? ui->radio_StringAutofitApply : ui->radio_StringAutofitNo)->setChecked(true);
    ui->spinStringWidth->setValue(field->columnWidth);
    m_filling = false;
}

void propField::fillDatePage()
{
    fillCommonRows(FFT_Date);
    const auto field = shown<omDateField>();
    m_filling = true;
    (field->view == 1 ? ui->radio_DateViewString : ui->radio_DateViewCalendar)->setChecked(true);
    ui->editDateCopy->setText(field->copySource);
    m_filling = false;
}

void propField::fillTimePage()
{
    fillCommonRows(FFT_Time);
    const auto field = shown<omTimeField>();
    m_filling = true;
    // The buttons stand in the order used by connectKindControls(). The range test keeps
    // views.at() from being asked for a position outside the list.
    const QList<QAbstractButton *> views{ui->radio_TimeViewValue, ui->radio_TimeViewString, ui->radio_TimeViewInterval,
                                         ui->radio_TimeViewList};
    if (field->view >= 0 && field->view < views.size())
        views.at(field->view)->setChecked(true);
    ui->labelTimeInterval->setEnabled(field->view == TV_Interval);
    ui->boxTimeInterval->setEnabled(field->view == TV_Interval);
    // findText() gives -1 for an interval that is not offered, and qMax() turns that into the
    // first entry. The field keeps its own number then, since m_filling holds
    // timeIntervalChanged() off.
    const int interval = ui->boxTimeInterval->findText(QString::number(field->interval));
    ui->boxTimeInterval->setCurrentIndex(qMax(0, interval));
    ui->labelTimeList->setEnabled(field->view == TV_List);
    ui->editTimeList->setEnabled(field->view == TV_List);
    ui->editTimeMin->setTime(field->minTime);
    ui->editTimeMax->setTime(field->maxTime);
    // timeListChanged() undoes this join by splitting at the commas and trimming, so a list passes
    // through the box unchanged as long as no entry holds a comma or an '&'.
    ui->editTimeList->setPlainText(field->timeList.join(QLatin1String(", ")));
    m_filling = false;
}

void propField::fillRadioPage()
{
    fillCommonRows(FFT_Switch);
    const auto field = shown<omRadioField>();
    m_filling = true;
    // The comma is the separator, so a variant with a comma in it would come back as two at the
    // next edit.
    ui->editRadioValues->setText(field->variants.join(QLatin1String(", ")));
    (field->view == 1 ? ui->radio_RadioViewList : ui->radio_RadioViewRow)->setChecked(true);
    (field->style == 1 ? ui->radio_RadioStyleImages : ui->radio_RadioStyleText)->setChecked(true);
    ui->editRadioFilterDefault->setText(field->filterInitial);
    // paramIn can be edited while the field is in the filter; radioSetFilter() applies the same
    // rule when that changes.
    ui->labelRadioParamIn->setEnabled(field->inFilter);
    ui->editRadioParamIn->setEnabled(field->inFilter);
    ui->editRadioParamOut->setText(field->paramOut);
    ui->editRadioParamIn->setText(field->paramIn);
    m_filling = false;
}

void propField::fillCombiPage()
{
    fillCommonRows(FFT_Combination);
    const auto field = shown<omCombiField>();
    m_filling = true;
    ui->editCombiValues->setText(field->variants.join(QLatin1String(", ")));
    (field->conditionAnd ? ui->radio_CombiConditionAnd : ui->radio_CombiConditionOr)->setChecked(true);
    m_filling = false;
}

void propField::fillObjLinkPage()
{
    fillCommonRows(FFT_Object);
    const auto field = shown<omObjField>();
    m_filling = true;
    // With inLink set, the source is shown but cannot be changed by the user.
    ui->boxObjSource->setEnabled(!field->inLink);
    if (field->linkedObjectId == -1) {
        ui->boxObjSource->setCurrentIndex(0);
        ui->editObjInitial->clear();
    } else {
        selectValue(ui->boxObjSource, field->linkedObjectId, true);
        ui->editObjInitial->setText(field->initialValue);
    }
    // linkObjSourceChanged() refills this box as well, but it does not run when the source index
    // stays as it was. The refill restores a position and not an id, so the backlink has to be
    // selected by its id afterwards.
    refillObjBacklinks(field->linkedObjectId);
    selectValue(ui->boxObjBacklink, field->backLinkFieldId, true);
    ui->editObjFilterInitial->setText(field->filterInitial);
    ui->labelObjParamIn->setEnabled(field->inFilter);
    ui->editObjParamIn->setEnabled(field->inFilter);
    ui->editObjParamOut->setText(field->paramOut);
    ui->editObjParamIn->setText(field->paramIn);
    m_filling = false;
}

void propField::fillLabelPage()
{
    fillCommonRows(FFT_Label);
    m_filling = true;
    // An empty or unknown colour name makes an invalid QColor, so setColorOrClear() has to accept
    // one.
    labelColor->setColorOrClear(QColor(shown<omLabelField>()->colour));
    m_filling = false;
}

void propField::fillCompositePage()
{
    fillCommonRows(FFT_Composite);
    m_filling = true;
    // setPlainText() emits textChanged(). Without the flag, compositeFormulaChanged() would store
    // a trimmed formula without its '&' signs merely because the field was shown.
    ui->editCompositeFormula->setPlainText(shown<omCompositeField>()->formula);
    m_filling = false;
}

void propField::fillPaintPage()
{
    fillCommonRows(FFT_Paint);
    const auto field = shown<omColorField>();
    m_filling = true;
    paintColor->setColorOrClear(QColor(field->colour));
    ui->editPaintCondition->setPlainText(field->condition);
    m_filling = false;
}

void propField::fillCalcPage()
{
    fillCommonRows(FFT_Calculation);
    const auto field = shown<omCalcField>();
    m_filling = true;
    ui->spinCalcDecimals->setValue(field->decimals);
    ui->editCalcSuffix->setText(field->suffix);
    ui->editCalcFormula->setPlainText(field->formula);
    (field->showCalculation ? ui->radio_CalcShowFormula : ui->radio_CalcHideFormula)->setChecked(true);
    m_filling = false;
}

void propField::fillPeriodPage()
{
    fillCommonRows(FFT_Period);
    const auto field = shown<omPeriodField>();
    m_filling = true;
    // The blank entry carries the number -1, so an empty date is looked up as "-1". A stored id is
    // text such as "12" and meets the number 12 in the box through the comparison as text in
    // selectValue(). A date that is not listed falls to the first entry.
    selectValue(ui->boxPeriodDate1, field->date1.isEmpty() ? QStringLiteral("-1") : field->date1, true);
    selectValue(ui->boxPeriodDate2, field->date2.isEmpty() ? QStringLiteral("-1") : field->date2, true);
    selectValue(ui->boxPeriodFormat, field->format, false);
    ui->editPeriodNegString->setText(field->negativeText);
    m_filling = false;
}

void propField::fillReminderPage()
{
    fillCommonRows(FFT_Reminder);
    const auto field = shown<omReminderField>();
    m_filling = true;
    // A target that is not listed shows as the first entry, but the field keeps its gotoId until
    // the user chooses, as remGotoChanged() is held off.
    selectValue(ui->boxRemGoto, field->gotoId, true);
    ui->editRemCondition->setPlainText(field->condition);
    ui->editRemMessage->setPlainText(field->message);
    m_filling = false;
}

// ----- what the controls write

void propField::enableStringRows(int subtype)
{
    // SS_Text disables the rows for the expression, uniqueness and autofit; SS_Password disables
    // those for the filter and autofit. Other subtypes have all of them. What the field has stored
    // for a disabled row stays there, and can be edited again once the subtype allows it.
    for (QWidget *widget : QList<QWidget *>{ui->labelStringRegex, ui->editStringRegex, ui->labelStringUnique,
                                            ui->radio_StringUniqueNo, ui->radio_StringUniqueApply})
        widget->setEnabled(subtype != SS_Text);
    for (QWidget *widget :
         QList<QWidget *>{ui->labelStringInFilter, ui->radio_StringFilterNo, ui->radio_StringFilterApply})
        widget->setEnabled(subtype != SS_Password);
    for (QWidget *widget :
         QList<QWidget *>{ui->labelStringAutofit, ui->radio_StringAutofitNo, ui->radio_StringAutofitApply})
        widget->setEnabled(subtype != SS_Text && subtype != SS_Password);
}

void propField::enableStringWidth(bool enabled)
{
    ui->labelStringWidth->setEnabled(enabled);
    ui->spinStringWidth->setEnabled(enabled);
    ui->labelStringWidthComment->setEnabled(enabled);
}

void propField::stringSubtypeChanged(int index)
{
    // An entry without data, or index -1 in an empty box, would read as 0. ok tells this from a
    // real subtype 0, so that a missing entry does not overwrite the stored subtype.
    bool ok = false;
    const int subtype = ui->boxStringSubtype->itemData(index).toInt(&ok);
    const auto field = shown<omStringField>();
    if (!ok || !field)
        return;
    field->subtype = subtype;
    enableStringRows(subtype);
}

void propField::stringWidthChanged(int width)
{
    // The cast keeps the low 16 bits, so the range of the box must stay within 0 to 65535: 65536
    // would be stored as 0.
    if (const auto field = shown<omStringField>())
        field->columnWidth = quint16(width);
}

void propField::numberSetInitialMode(int mode)
{
    // Reached through clicked() and not from a fill, so m_filling need not be tested. dependsField
    // is kept when the mode leaves NIM_MaxPlusOne; its box is merely disabled.
    const auto field = shown<omNumberField>();
    if (!field)
        return;
    field->initialMode = mode;
    ui->labelNumberDepends->setEnabled(mode == NIM_MaxPlusOne);
    ui->boxNumberDepends->setEnabled(mode == NIM_MaxPlusOne);
}

void propField::numInitialValueChanged(double value)
{
    // setValue() and setDecimals() can emit valueChanged() too, so without the test a fill could
    // store a rounded value.
    const auto field = shown<omNumberField>();
    if (!m_filling && field)
        field->initialValue = value;
}

void propField::numDecimalsChanged(int decimals)
{
    // This runs during a fill as well, so that the two boxes agree. When the user lowers the
    // decimals, the box rounds its value and numInitialValueChanged() stores the result: going
    // from 2 decimals to 1 turns 2.57 into 2.6 in the field too.
    ui->dspinNumberInitial->setDecimals(decimals);
    const auto field = shown<omNumberField>();
    if (!m_filling && field)
        field->decimals = decimals;
}

void propField::numDependsChanged()
{
    // Without the m_filling test, clear() in refillNumberDepends() would set dependsField to -1.
    const auto field = shown<omNumberField>();
    if (!m_filling && field)
        field->dependsField = entryValue(ui->boxNumberDepends, ui->boxNumberDepends->currentIndex());
}

void propField::radioVariantsEdited()
{
    // Inner runs of spaces are folded here, while combiVariantsEdited() trims just the ends of
    // each variant.
    if (const auto field = shown<omRadioField>())
        field->variants = variantList(ui->editRadioValues->text(), true);
}

void propField::radioSetFilter(bool inFilter)
{
    // The flag is set on m_field whatever its kind, so this must be called while a Switch field is
    // shown. The same holds for objSetFilter() and an Object field.
    if (!m_field)
        return;
    m_field->inFilter = inFilter;
    ui->labelRadioParamIn->setEnabled(inFilter);
    ui->editRadioParamIn->setEnabled(inFilter);
    if (!inFilter)
        ui->editRadioParamIn->clear();
}

void propField::combiVariantsEdited()
{
    if (const auto field = shown<omCombiField>())
        field->variants = variantList(ui->editCombiValues->text(), false);
}

void propField::linkObjBacklinkChanged(int index)
{
    // refillObjBacklinks() holds m_filling while it rebuilds the box, so the passing index changes
    // do not replace the stored backlink.
    const auto field = shown<omObjField>();
    if (!m_filling && field)
        field->backLinkFieldId = entryValue(ui->boxObjBacklink, index);
}

void propField::objSetFilter(bool inFilter)
{
    if (!m_field)
        return;
    m_field->inFilter = inFilter;
    ui->labelObjParamIn->setEnabled(inFilter);
    ui->editObjParamIn->setEnabled(inFilter);
    if (!inFilter)
        ui->editObjParamIn->clear();
}

void propField::labelColorChanged(const QString &colour)
{
    // With this test it does not matter whether the colour control signals when a filler sets it.
    const auto field = shown<omLabelField>();
    if (!m_filling && field)
        field->colour = colour;
}

void propField::paintColorChanged(const QString &colour)
{
    const auto field = shown<omColorField>();
    if (!m_filling && field)
        field->colour = colour;
}

void propField::paintConditionChanged()
{
    const auto field = shown<omColorField>();
    // The stored copy is trimmed, not the box: writing the text back would move the cursor and
    // swallow a space just typed at the end.
    if (!m_filling && field)
        field->condition = ui->editPaintCondition->toPlainText().trimmed();
}

void propField::compositeFormulaChanged()
{
    const auto field = shown<omCompositeField>();
    // Each '&' is taken out before trimming, so "A & B" is stored as "A  B" with both spaces.
    // toPlainText() returns a copy, and the box still shows the sign.
    if (!m_filling && field)
        field->formula = ui->editCompositeFormula->toPlainText().remove(QLatin1Char('&')).trimmed();
}

void propField::compositeApplyFormula()
{
    // The id is enough, because compositeFormulaChanged() has stored the formula at each change of
    // the text.
    if (m_field)
        emit ApplyCompositeFormula(m_field->id);
}

void propField::calcDecimalsChanged(int decimals)
{
    const auto field = shown<omCalcField>();
    if (!m_filling && field)
        field->decimals = decimals;
}

void propField::calcFormulaChanged()
{
    const auto field = shown<omCalcField>();
    if (!m_filling && field)
        field->formula = ui->editCalcFormula->toPlainText().remove(QLatin1Char('&')).trimmed();
}

void propField::periodDate1Changed(int index)
{
    // The changed box is read by the index received and the other by its current data, since
    // periodDatesChanged() has to compare the two.
    if (!m_filling)
        periodDatesChanged(ui->boxPeriodDate1->itemData(index).toString(),
                           ui->boxPeriodDate2->currentData().toString());
}

void propField::periodDate2Changed(int index)
{
    if (!m_filling)
        periodDatesChanged(ui->boxPeriodDate1->currentData().toString(),
                           ui->boxPeriodDate2->itemData(index).toString());
}

void propField::periodDatesChanged(const QString &first, const QString &second)
{
    const auto field = shown<omPeriodField>();
    if (!field)
        return;
    // Equal dates mark both boxes and are not stored. The next accepted change writes both
    // members, because the refused choice is still in its box: from 5 and 7, setting the first to
    // 7 is refused, and setting the second to 9 then stores 7 and 9.
    const bool same = first == second && !first.isEmpty();
    for (QComboBox *box : {ui->boxPeriodDate1, ui->boxPeriodDate2})
        box->setStyleSheet(same ? Str::styleInvalid() : QString());
    if (same)
        return;
    field->date1 = first;
    field->date2 = second;
}

void propField::periodDisplayChanged(int index)
{
    const auto field = shown<omPeriodField>();
    if (!m_filling && field)
        field->format = ui->boxPeriodFormat->itemData(index).toInt();
}

void propField::timeSetView(int view)
{
    const auto field = shown<omTimeField>();
    if (!field)
        return;
    // The interval and the list stay in the field when their rows are disabled, so going back to
    // that view finds them again.
    field->view = view;
    ui->labelTimeInterval->setEnabled(view == TV_Interval);
    ui->boxTimeInterval->setEnabled(view == TV_Interval);
    ui->labelTimeList->setEnabled(view == TV_List);
    ui->editTimeList->setEnabled(view == TV_List);
}

void propField::timeMinChanged(const QTime &time)
{
    const auto field = shown<omTimeField>();
    // setTime() emits timeChanged() as well, so the test is what separates the user's change from
    // a fill.
    if (!m_filling && field)
        field->minTime = time;
}

void propField::timeMaxChanged(const QTime &time)
{
    const auto field = shown<omTimeField>();
    if (!m_filling && field)
        field->maxTime = time;
}

void propField::timeIntervalChanged(int index)
{
    const auto field = shown<omTimeField>();
    // The entry's text is itself the value, so the entries must be plain numbers: for "5 min",
    // toInt() would give 0.
    if (!m_filling && field)
        field->interval = ui->boxTimeInterval->itemText(index).toInt();
}

void propField::timeListChanged()
{
    const auto field = shown<omTimeField>();
    // "08:00, 12:30" becomes two entries. A line break does not separate: two times on two lines
    // without a comma stay one entry.
    if (!m_filling && field)
        field->timeList = variantList(ui->editTimeList->toPlainText().remove(QLatin1Char('&')), false);
}

void propField::remGotoChanged()
{
    const auto field = shown<omReminderField>();
    // An entry without data is stored as -1.
    if (!m_filling && field)
        field->gotoId = entryValue(ui->boxRemGoto, ui->boxRemGoto->currentIndex());
}

void propField::remFormulaChanged()
{
    const auto field = shown<omReminderField>();
    // An '&' stays in the condition, while the formulas lose theirs.
    if (!m_filling && field)
        field->condition = ui->editRemCondition->toPlainText().trimmed();
}

void propField::remMessageChanged()
{
    const auto field = shown<omReminderField>();
    // Trimming touches the ends alone, so line breaks inside the message are kept.
    if (!m_filling && field)
        field->message = ui->editRemMessage->toPlainText().trimmed();
}
