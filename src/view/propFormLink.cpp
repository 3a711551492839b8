/*
 * Shows one form field of a link form at a time and writes clicks, choices and edits back into it.
 * SetField stores the field and picks a page by its kind; the page method fills the widgets from
 * the field, and the slots connected in the constructor carry changes back through current<T>().
 * Filling a connected combo box or spin box emits the same signals as a user's choice, so
 * m_loading is raised around such filling to keep slots from writing. Widget names are part of the
 * logic, since many buttons are looked up by a name built from a kind word such as Number.
 */
#include "propFormLink.h"
#include "ui_propFormLink.h"

#include "OM/field/omField.h"
#include "OM/form/omForm.h"
#include "OM/form/omFormLink.h"
#include "OM/formLinkField/omFormLinkCalcField.h"
#include "OM/formLinkField/omFormLinkCombiField.h"
#include "OM/formLinkField/omFormLinkDateField.h"
#include "OM/formLinkField/omFormLinkFLinkField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/formLinkField/omFormLinkRadioField.h"
#include "OM/formLinkField/omFormLinkStringField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "structure/StructureOwner.h"
#include "view/formFieldPane.h"

#include <QFontMetrics>

using namespace Enums;

namespace {

// The page words of the widget names.
const char *const Words[] = {"String", "Number", "Date", "Radio", "Combi", "Obj", "Composite", "Calc"};

} // namespace

// The order of the calls matters: setupUi creates the widgets the rest works on, and the operator
// and sum-object boxes are filled before MakeConnections, so that filling reaches no slot.
// window.structure is dereferenced here and must be set. The form is only pointed to and has to
// outlive the pane's use of it.
propFormLink::propFormLink(QWidget *parent, const WindowHost &window, omFormLink *form)
    : QWidget(parent), ui(new Ui_propFormLink), m_host(window), m_structure(window.structure->structure()), m_form(form)
{
    ui->setupUi(this);
    // The four condition value boxes share one fixed width: a single digit in the font of the
    // first box plus 12 pixels.
    for (QSpinBox *spin : {ui->spinNumberFirst, ui->spinNumberSecond, ui->spinCalcFirst, ui->spinCalcSecond})
        spin->setFixedWidth(QFontMetrics(ui->spinNumberFirst->font()).horizontalAdvance(QStringLiteral("0")) + 12);
    TranslateUi();
    FillCalcObjects();
    MakeConnections();
}

propFormLink::~propFormLink()
{
    // Frees only the holder of the widget pointers; the widgets themselves are children of this
    // pane and go with it. The form, the field and the sum objects belong to others.
    delete ui;
}

// Gives the selected field as a T, or null if no field is set or it is of another class. Slots
// test the result for that reason, while the page methods dereference it directly, because
// SetField has chosen them by kind; kind and class must therefore agree.
template <class T> T *propFormLink::current() const
{
    return dynamic_cast<T *>(m_field);
}

// Uses the texts from the form design as translation keys and overwrites them with the result, so
// it is meant to run once, from the constructor.
void propFormLink::TranslateUi()
{
    // The operators, "." and "&" stand as they are.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label != ui->label && label != ui->labelNumberAnd && label != ui->labelCalcAnd)
            label->setText(trc(label->text()));
    }
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setText(trc(button->text()));
    for (QLineEdit *edit : {ui->editObjInitValue, ui->editObjInitField, ui->editObjFilterInitValue,
                            ui->editObjFilterInitField}) {
        edit->setPlaceholderText(trc(edit->placeholderText()));
        // Copied after the placeholder has been translated, so the tooltip carries the translated
        // text too.
        edit->setToolTip(edit->placeholderText());
    }
    for (QLineEdit *edit : {ui->editStringInitial, ui->editRadioInitialFilter, ui->editCombiInitialFilter})
        edit->setPlaceholderText(trc(edit->placeholderText()));
    formFieldPane::fillOperators({ui->boxNumberCondFirst, ui->boxNumberCondSecond, ui->boxCalcCondFirst,
                                  ui->boxCalcCondSecond});
}

void propFormLink::MakeConnections()
{
    // Builds names such as radio_StringInListShow from each word. A renamed button still compiles:
    // findChild then returns null and the connection fails at run time with no more than a Qt
    // warning.
    for (const char *word : Words) {
        const QString kind = QLatin1String(word);
        connect(findChild<QToolButton *>(QStringLiteral("radio_%1InListShow").arg(kind)), &QToolButton::clicked, this,
                &propFormLink::fieldSetInList);
        connect(findChild<QToolButton *>(QStringLiteral("radio_%1InListHide").arg(kind)), &QToolButton::clicked, this,
                &propFormLink::fieldSetHidden);
    }
    // On the String, Composite, Radio and Combi pages each filter button has a slot that stands
    // for one fixed mode. String and Composite offer just No and Apply, and Apply shares the slot
    // of the visible mode.
    for (QToolButton *button : {ui->radio_StringInFilterNo, ui->radio_CompositeInFilterNo, ui->radio_RadioInFilterNo,
                                ui->radio_CombiInFilterNo})
        connect(button, &QToolButton::clicked, this, &propFormLink::fieldSetNoFilter);
    for (QToolButton *button : {ui->radio_StringInFilterApply, ui->radio_CompositeInFilterApply,
                                ui->radio_RadioInFilterVisible, ui->radio_CombiInFilterVisible})
        connect(button, &QToolButton::clicked, this, &propFormLink::fieldSetVisibleFilter);
    for (QToolButton *button : {ui->radio_RadioInFilterHidden, ui->radio_CombiInFilterHidden})
        connect(button, &QToolButton::clicked, this, &propFormLink::fieldSetHiddenFilter);
    // For these four kinds the three filter buttons share one slot, which reads the mode back from
    // the buttons and then updates further widgets of its page.
    const QList<QPair<QString, void (propFormLink::*)()>> filterSlots{
        {QStringLiteral("Number"), &propFormLink::numberFilterTypeChanged},
        {QStringLiteral("Calc"), &propFormLink::calcFilterTypeChanged},
        {QStringLiteral("Date"), &propFormLink::dateFilterTypeChanged},
        {QStringLiteral("Obj"), &propFormLink::objFilterTypeChanged}};
    for (const auto &entry : filterSlots) {
        for (const char *mode : {"No", "Visible", "Hidden"})
            connect(findChild<QToolButton *>(QStringLiteral("radio_%1InFilter%2").arg(entry.first, QLatin1String(mode))),
                    &QToolButton::clicked, this, entry.second);
    }
    // textEdited is emitted for the user's typing but not for setText, so the page methods can
    // fill these edits without raising m_loading.
    connect(ui->editStringInitial, &QLineEdit::textEdited, this, &propFormLink::stringInitialEdited);
    connect(ui->editRadioInitialFilter, &QLineEdit::textEdited, this, &propFormLink::radioFilterInitialEdited);
    connect(ui->editCombiInitialFilter, &QLineEdit::textEdited, this, &propFormLink::combiFilterInitialEdited);
    connect(ui->editObjInitValue, &QLineEdit::textEdited, this, &propFormLink::objInitialValueEdited);
    connect(ui->editObjInitField, &QLineEdit::textEdited, this, &propFormLink::objInitialFieldEdited);
    connect(ui->editObjFilterInitValue, &QLineEdit::textEdited, this, &propFormLink::objFilterInitialValueEdited);
    connect(ui->editObjFilterInitField, &QLineEdit::textEdited, this, &propFormLink::objFilterInitialFieldEdited);
    // Unlike textEdited and clicked, currentIndexChanged and valueChanged are emitted for changes
    // made by code as well. The slots connected to them depend on m_loading to tell filling from a
    // user's choice.
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(ui->boxObjGoto, indexChanged, this, &propFormLink::objGotoChanged);
    connect(ui->boxNumberCalcObject, indexChanged, this, &propFormLink::numberSumObjectChanged);
    connect(ui->boxNumberCalcField, indexChanged, this, &propFormLink::numberSumFieldChanged);
    connect(ui->radio_NumberTotalNo, &QToolButton::clicked, this, &propFormLink::numberIsTotalChanged);
    connect(ui->radio_NumberTotalYes, &QToolButton::clicked, this, &propFormLink::numberIsTotalChanged);
    connect(ui->radio_CalcTotalNo, &QToolButton::clicked, this, &propFormLink::calcIsTotalChanged);
    connect(ui->radio_CalcTotalYes, &QToolButton::clicked, this, &propFormLink::calcIsTotalChanged);
    connect(ui->boxNumberCondFirst, indexChanged, this, &propFormLink::numberCondFirstChanged);
    connect(ui->boxNumberCondSecond, indexChanged, this, &propFormLink::numberCondSecondChanged);
    connect(ui->boxCalcCondFirst, indexChanged, this, &propFormLink::calcCondFirstChanged);
    connect(ui->boxCalcCondSecond, indexChanged, this, &propFormLink::calcCondSecondChanged);
    const auto valueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(ui->spinNumberFirst, valueChanged, this, &propFormLink::numberCondValue1Changed);
    connect(ui->spinNumberSecond, valueChanged, this, &propFormLink::numberCondValue2Changed);
    connect(ui->spinCalcFirst, valueChanged, this, &propFormLink::calcCondValue1Changed);
    connect(ui->spinCalcSecond, valueChanged, this, &propFormLink::calcCondValue2Changed);
    // Both buttons and the number box of a bound lead to one slot, which reads the whole state of
    // the bound again instead of using the signal's argument.
    connect(ui->radio_DateLowerNotset, &QToolButton::clicked, this, &propFormLink::dateInitialLowerChanged);
    connect(ui->radio_DateLowerDefined, &QToolButton::clicked, this, &propFormLink::dateInitialLowerChanged);
    connect(ui->spinDateLowerInitial, valueChanged, this, &propFormLink::dateInitialLowerChanged);
    connect(ui->radio_DateUpperNotset, &QToolButton::clicked, this, &propFormLink::dateInitialUpperChanged);
    connect(ui->radio_DateUpperDefined, &QToolButton::clicked, this, &propFormLink::dateInitialUpperChanged);
    connect(ui->spinDateUpperInitial, valueChanged, this, &propFormLink::dateInitialUpperChanged);
    for (QToolButton *button : {ui->radio_DateDayMonthNo, ui->radio_DateDayMonthVisible, ui->radio_DateDayMonthHidden})
        connect(button, &QToolButton::clicked, this, &propFormLink::dateFilterDayMonthChanged);
    connect(ui->radio_DateDayUndefined, &QToolButton::clicked, this, &propFormLink::dateFilterDayInitialChanged);
    connect(ui->radio_DateDayCurrent, &QToolButton::clicked, this, &propFormLink::dateFilterDayInitialChanged);
    connect(ui->radio_DateMonthUndefined, &QToolButton::clicked, this, &propFormLink::dateFilterMonthInitialChanged);
    connect(ui->radio_DateMonthCurrent, &QToolButton::clicked, this, &propFormLink::dateFilterMonthInitialChanged);
}

// ----- pages

void propFormLink::SetField(omFormLinkField *field)
{
    // Stored before the switch because the page methods read m_field. A null field becomes kind -1
    // and so ends, like a kind without a page, at the empty page.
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
    case FFT_Combination:
        ShowCombiPage();
        break;
    case FFT_Object:
        ShowObjectPage();
        break;
    case FFT_Composite:
        ShowCompositePage();
        break;
    case FFT_Calculation:
        ShowCalcPage();
        break;
    case FFT_LinkToField:
        ShowFieldLinkPage();
        break;
    default:
        ui->stackedWidget->setCurrentWidget(ui->pageEmpty);
    }
}

// Changes the page and leaves m_field as it is; SetField(nullptr) shows the same page and also
// clears the field.
void propFormLink::ShowEmptyPage()
{
    ui->stackedWidget->setCurrentWidget(ui->pageEmpty);
}

// Replaces the wrapper by the field it wraps, so later edits go into the wrapped field. This needs
// the structure's own field with the wrapper's id to be a Link-to-field still; otherwise the empty
// page appears. As a wrapped field that is itself a link is refused, the call back into SetField
// goes one level deep and cannot loop.
void propFormLink::ShowFieldLinkPage()
{
    auto wrapper = static_cast<omFormLinkFLinkField *>(m_field);
    const omObject *object = m_structure->getObject(m_form->objectId);
    const omField *field = omObject::fieldById(object, wrapper->id);
    if (wrapper->wrapped && field && field->kind == FFT_LinkToField && wrapper->wrapped->kind != FFT_LinkToField)
        SetField(wrapper->wrapped);
    else
        ShowEmptyPage();
}

// The word must be the one used in the widget names of the page, because the helper gets this pane
// and the word rather than the buttons. Page methods call this first, and some later steps read
// the buttons it has set.
void propFormLink::showCommon(QWidget *page, const QString &word)
{
    ui->stackedWidget->setCurrentWidget(page);
    formFieldPane::showListAndFilter(this, word, m_field->inList(), m_field->filterMode());
}

void propFormLink::ShowStringPage()
{
    showCommon(ui->pageString, QStringLiteral("String"));
    ui->editStringInitial->setText(current<omFormLinkStringField>()->initialText);
}

// The initial text can be edited only while a filter is set, but the stored text is shown in
// either case. The filter slots switch the same edit when the mode changes.
void propFormLink::ShowRadioPage()
{
    showCommon(ui->pageRadio, QStringLiteral("Radio"));
    ui->editRadioInitialFilter->setEnabled(m_field->filterMode() != 0);
    ui->editRadioInitialFilter->setText(current<omFormLinkRadioField>()->filterInitial);
}

void propFormLink::ShowCombiPage()
{
    showCommon(ui->pageCombi, QStringLiteral("Combi"));
    ui->editCombiInitialFilter->setEnabled(m_field->filterMode() != 0);
    ui->editCombiInitialFilter->setText(current<omFormLinkCombiField>()->filterInitial);
}

void propFormLink::ShowCompositePage()
{
    showCommon(ui->pageComposite, QStringLiteral("Composite"));
}

// Fills the boxes in order of dependence: choosing the object fills the field box, and only then
// can the stored field id be found in it. With objects 5 and 7 offered, a stored 7 selects entry
// 2, while a stored 9 gives -1 from findData and so entry 0. The stored ids survive either way,
// since m_loading blocks the writes.
void propFormLink::ShowNumberPage()
{
    showCommon(ui->pageNumber, QStringLiteral("Number"));
    auto field = current<omFormLinkNumberField>();
    m_loading = true;
    // A stored object that is not offered shows the empty entries, never the previous field's.
    const int objectIndex = ui->boxNumberCalcObject->findData(field->sumObjectId);
    ui->boxNumberCalcObject->setCurrentIndex(qMax(0, objectIndex));
    // If entry 0 was already current, setCurrentIndex emits nothing and the field box would keep
    // its old list, so the slot is called directly.
    if (ui->boxNumberCalcObject->currentIndex() == 0)
        numberSumObjectChanged(0);
    ui->boxNumberCalcField->setCurrentIndex(qMax(0, ui->boxNumberCalcField->findData(field->sumFieldId)));
    (field->total ? ui->radio_NumberTotalYes : ui->radio_NumberTotalNo)->setChecked(true);
    // Dropped here because showConditions raises and drops the flag itself.
    m_loading = false;
    showConditions(QStringLiteral("Number"));
}

// The total buttons need no loading flag: their slot listens to clicked, which setChecked does not
// emit.
void propFormLink::ShowCalcPage()
{
    showCommon(ui->pageCalc, QStringLiteral("Calc"));
    (current<omFormLinkCalcField>()->total ? ui->radio_CalcTotalYes : ui->radio_CalcTotalNo)->setChecked(true);
    showConditions(QStringLiteral("Calc"));
}

// Ends with m_loading false whatever it was before, so a caller must not rely on its own raised
// flag after this call. Works only for a Number or Calculation field, the two for which
// conditions() is not null.
void propFormLink::showConditions(const QString &word)
{
    m_loading = true;
    formFieldPane::showConditions(this, word, conditions(), m_field->filterMode() != 0);
    m_loading = false;
}

void propFormLink::ShowDatePage()
{
    showCommon(ui->pageDate, QStringLiteral("Date"));
    auto field = current<omFormLinkDateField>();
    const bool filtered = field->filterMode() != 0;
    for (QWidget *widget : QList<QWidget *>{ui->labelDateInitial, ui->radio_DateLowerNotset, ui->radio_DateLowerDefined,
                                            ui->radio_DateUpperNotset, ui->radio_DateUpperDefined})
        widget->setEnabled(filtered);
    // Both bounds are shown before m_loading is raised below, because showDateBound drops the flag
    // when it has set a value.
    showDateBound(true);
    showDateBound(false);
    m_loading = true;
    QToolButton *dayMonth[] = {ui->radio_DateDayMonthNo, ui->radio_DateDayMonthVisible, ui->radio_DateDayMonthHidden};
    // The mode is the index into the button array, so a stored value outside 0 to 2 must not reach
    // it; the buttons then stay as they were.
    if (field->dayMonthMode >= 0 && field->dayMonthMode <= 2)
        dayMonth[field->dayMonthMode]->setChecked(true);
    for (QWidget *widget : QList<QWidget *>{ui->labelDateDay, ui->radio_DateDayUndefined, ui->radio_DateDayCurrent,
                                            ui->labelDateMonth, ui->radio_DateMonthUndefined, ui->radio_DateMonthCurrent})
        widget->setEnabled(field->dayMonthMode != 0);
    (field->currentDay ? ui->radio_DateDayCurrent : ui->radio_DateDayUndefined)->setChecked(true);
    (field->currentMonth ? ui->radio_DateMonthCurrent : ui->radio_DateMonthUndefined)->setChecked(true);
    m_loading = false;
}

// An empty text means that the bound is not set, while "0" is a real offset. For "5" the Defined
// button is checked and the number box enabled and set to 5; for an empty text the Notset button
// is checked and the box is disabled with its number left alone.
void propFormLink::showDateBound(bool lower)
{
    auto field = current<omFormLinkDateField>();
    const QString &text = lower ? field->lowerOffset : field->upperOffset;
    const bool set = !text.isEmpty();
    (set ? (lower ? ui->radio_DateLowerDefined : ui->radio_DateUpperDefined)
         : (lower ? ui->radio_DateLowerNotset : ui->radio_DateUpperNotset))
        ->setChecked(true);
    QSpinBox *spin = lower ? ui->spinDateLowerInitial : ui->spinDateUpperInitial;
    spin->setEnabled(set);
    (lower ? ui->sufDateLowerOffset : ui->sufDateUpperOffset)->setEnabled(set);
    (lower ? ui->labelDateLowerInitial : ui->labelDateUpperInitial)->setEnabled(field->filterMode() != 0 && set);
    if (set) {
        // The box shows what fits its range; the field keeps its text until the user changes it.
        m_loading = true;
        // Without the flag, valueChanged would run dateBoundChanged and store the number as
        // displayed. In a box that ended at 99, a stored "500" would turn into "99" merely by
        // being shown.
        spin->setValue(text.toInt());
        m_loading = false;
    }
}

void propFormLink::ShowObjectPage()
{
    showCommon(ui->pageObjLink, QStringLiteral("Obj"));
    auto field = current<omFormLinkObjField>();
    // Reuses the slot to fill the filter's initial value and user field. The slot reads the mode
    // from the buttons and writes it to the field, so it must follow showCommon; before it, the
    // buttons would still hold the mode of the field shown earlier.
    objFilterTypeChanged();
    ui->editObjInitValue->setText(field->initialValue);
    ui->editObjInitField->setText(field->initialUserField);
    m_loading = true;
    formFieldPane::fillGotoBox(ui->boxObjGoto, m_host, m_form->objectId, m_field->id);
    // A stored target that is not in the box shows its first entry, and the raised flag keeps
    // gotoId unchanged.
    ui->boxObjGoto->setCurrentIndex(qMax(0, ui->boxObjGoto->findData(field->gotoId)));
    m_loading = false;
}

// ----- the sum objects

void propFormLink::SetCalcObjects(const CalcObjects &objects)
{
    // The map holds plain pointers that are read again whenever an object is chosen, so the
    // objects must live as long as the map is kept. After the refill the box stands on its empty
    // entry, and the next SetField with a Number field selects the stored object again.
    m_calcObjects = objects;
    FillCalcObjects();
}

// The empty entry with id -1 has to come first: ShowNumberPage falls back to index 0 for objects
// it cannot find. Clearing the box and adding the first entry both change the current index, and
// without the flag a selected Number field would lose its stored sum object to -1.
void propFormLink::FillCalcObjects()
{
    m_loading = true;
    ui->boxNumberCalcObject->clear();
    ui->boxNumberCalcObject->addItem(QString(), -1);
    for (auto it = m_calcObjects.cbegin(); it != m_calcObjects.cend(); ++it)
        ui->boxNumberCalcObject->addItem(it.key(), it.value()->id);
    m_loading = false;
}

// Searches the values one by one, since the map is ordered by the displayed text and not by id.
// Null means that the id is not among the offered objects.
const omObject *propFormLink::calcObjectById(int id) const
{
    for (const omObject *object : m_calcObjects) {
        if (object->id == id)
            return object;
    }
    return nullptr;
}

// Refills the field box for the chosen object, both for a user's choice and while a page loads.
// With no object the field box stays without entries; otherwise it starts with an empty entry of
// id -1, followed by the object's Number and Calculation fields.
void propFormLink::numberSumObjectChanged(int index)
{
    // The earlier state is kept and restored because this slot also runs inside a load. Setting
    // the flag to false at the end would let the rest of that load write into the field.
    const bool loading = m_loading;
    m_loading = true;
    ui->boxNumberCalcField->clear();
    const int id = index < 0 ? -1 : ui->boxNumberCalcObject->itemData(index).toInt();
    if (const omObject *object = id == -1 ? nullptr : calcObjectById(id)) {
        ui->boxNumberCalcField->addItem(QString(), -1);
        for (const omField *field : object->fieldsOfTypes({FFT_Number, FFT_Calculation}))
            ui->boxNumberCalcField->addItem(field->fullName(), field->id);
    }
    m_loading = loading;
    auto field = current<omFormLinkNumberField>();
    if (!m_loading && field) {
        // Field ids belong to one object, so a new choice resets the summed field. Choosing object
        // 7 stores 7 and -1, which matches the empty entry now current in the field box.
        field->sumObjectId = id;
        field->sumFieldId = -1;
    }
}

void propFormLink::numberSumFieldChanged(int index)
{
    auto field = current<omFormLinkNumberField>();
    // Index -1 stands for a box without a current entry and is stored as id -1, the same as the
    // empty entry.
    if (!m_loading && field)
        field->sumFieldId = index < 0 ? -1 : ui->boxNumberCalcField->itemData(index).toInt();
}

// ----- common settings

void propFormLink::fieldSetInList()
{
    // Serves the pages of all kinds, since the list setting is part of the common field class. The
    // check covers the time when no field is set.
    if (m_field)
        m_field->setInList(true);
}

// Hidden refers to the list here; a hidden filter is mode 2, set by fieldSetHiddenFilter.
void propFormLink::fieldSetHidden()
{
    if (m_field)
        m_field->setInList(false);
}

// Filter modes are 0 for none, 1 for visible and 2 for hidden. Both edits are switched whichever
// page is shown, which does no harm because the Radio and Combi pages set the state of their own
// edit again when they open.
void propFormLink::fieldSetNoFilter()
{
    if (!m_field)
        return;
    m_field->setFilterMode(0);
    ui->editRadioInitialFilter->setEnabled(false);
    ui->editCombiInitialFilter->setEnabled(false);
}

// Also the slot of the Apply buttons on the String and Composite pages, which therefore store mode
// 1.
void propFormLink::fieldSetVisibleFilter()
{
    if (!m_field)
        return;
    m_field->setFilterMode(1);
    ui->editRadioInitialFilter->setEnabled(true);
    ui->editCombiInitialFilter->setEnabled(true);
}

void propFormLink::fieldSetHiddenFilter()
{
    if (!m_field)
        return;
    m_field->setFilterMode(2);
    ui->editRadioInitialFilter->setEnabled(true);
    ui->editCombiInitialFilter->setEnabled(true);
}

// A button has taken its new state by the time clicked is emitted, so the mode read from the group
// is already the new one. The condition widgets then follow the mode without the page being
// reloaded.
void propFormLink::numberFilterTypeChanged()
{
    if (!m_field)
        return;
    m_field->setFilterMode(formFieldPane::filterModeOf(this, QStringLiteral("Number")));
    formFieldPane::enableConditions(this, QStringLiteral("Number"), m_field->filterMode() != 0);
}

void propFormLink::calcFilterTypeChanged()
{
    if (!m_field)
        return;
    m_field->setFilterMode(formFieldPane::filterModeOf(this, QStringLiteral("Calc")));
    formFieldPane::enableConditions(this, QStringLiteral("Calc"), m_field->filterMode() != 0);
}

// Leaves the two number boxes out, as their state depends on whether the bound is set. The offsets
// stored in the field are kept when the filter is turned off.
void propFormLink::dateFilterTypeChanged()
{
    if (!m_field)
        return;
    m_field->setFilterMode(formFieldPane::filterModeOf(this, QStringLiteral("Date")));
    const bool filtered = m_field->filterMode() != 0;
    for (QWidget *widget : QList<QWidget *>{ui->labelDateInitial, ui->labelDateLowerInitial, ui->radio_DateLowerNotset,
                                            ui->radio_DateLowerDefined, ui->labelDateUpperInitial,
                                            ui->radio_DateUpperNotset, ui->radio_DateUpperDefined})
        widget->setEnabled(filtered);
}

// Runs on a click and also from ShowObjectPage. The filter texts are passed from the field, not
// from the edits, so switching the filter off and on again does not lose them.
void propFormLink::objFilterTypeChanged()
{
    auto field = current<omFormLinkObjField>();
    if (!field)
        return;
    field->setFilterMode(formFieldPane::filterModeOf(this, QStringLiteral("Obj")));
    formFieldPane::showObjectFilterInitials({ui->labelObjFilterInitValue, ui->labelObjFilterInitField},
                                            ui->editObjFilterInitValue, ui->editObjFilterInitField,
                                            field->filterMode() != 0, field->filterInitial, field->filterUserField);
}

// ----- texts

void propFormLink::stringInitialEdited(const QString &text)
{
    if (auto field = current<omFormLinkStringField>())
        field->initialText = text;
}

void propFormLink::radioFilterInitialEdited(const QString &text)
{
    if (auto field = current<omFormLinkRadioField>())
        field->filterInitial = text;
}

void propFormLink::combiFilterInitialEdited(const QString &text)
{
    if (auto field = current<omFormLinkCombiField>())
        field->filterInitial = text;
}

// The value and the Users field are stored independently: editing one does not clear the other.
// The filter has its own pair, filterInitial and filterUserField, written by the two slots further
// down.
void propFormLink::objInitialValueEdited(const QString &text)
{
    if (auto field = current<omFormLinkObjField>())
        field->initialValue = text;
}

void propFormLink::objInitialFieldEdited(const QString &text)
{
    if (auto field = current<omFormLinkObjField>())
        field->initialUserField = text;
}

void propFormLink::objFilterInitialValueEdited(const QString &text)
{
    if (auto field = current<omFormLinkObjField>())
        field->filterInitial = text;
}

void propFormLink::objFilterInitialFieldEdited(const QString &text)
{
    if (auto field = current<omFormLinkObjField>())
        field->filterUserField = text;
}

// An index of -1, as sent when the box is emptied, is ignored and the stored target kept; the sum
// boxes differ in storing -1 for it.
void propFormLink::objGotoChanged(int index)
{
    auto field = current<omFormLinkObjField>();
    if (!m_loading && field && index >= 0)
        field->gotoId = ui->boxObjGoto->itemData(index).toInt();
}

// ----- totals and conditions

void propFormLink::numberIsTotalChanged()
{
    // One slot serves both buttons and looks at Yes alone, so clicking No stores false because the
    // Yes button is no longer checked.
    if (auto field = current<omFormLinkNumberField>())
        field->total = ui->radio_NumberTotalYes->isChecked();
}

void propFormLink::calcIsTotalChanged()
{
    if (auto field = current<omFormLinkCalcField>())
        field->total = ui->radio_CalcTotalYes->isChecked();
}

// Gives the condition part that Number and Calculation fields have in common as a base class, so
// both pages can share the code below. The pointer leads into the field itself: it is valid as
// long as the field and must not be deleted.
omNumberConditions *propFormLink::conditions() const
{
    if (auto number = current<omFormLinkNumberField>())
        return number;
    if (auto calc = current<omFormLinkCalcField>())
        return calc;
    return nullptr;
}

// During a load the helper is still called, but with null in place of the conditions, so it is
// given nothing of the field to write to.
void propFormLink::conditionChanged(QComboBox *box, QSpinBox *spin, bool first)
{
    formFieldPane::conditionChanged(box, spin, m_loading ? nullptr : conditions(), first);
}

void propFormLink::conditionValueChanged(QSpinBox *spin, int value, bool first)
{
    formFieldPane::conditionValueChanged(spin, value, m_loading ? nullptr : conditions(), first);
}

// The index is not used, since the helper gets the box itself. The last argument tells the first
// condition row from the second; a mix-up would store one row's operator in the other.
void propFormLink::numberCondFirstChanged(int)
{
    conditionChanged(ui->boxNumberCondFirst, ui->spinNumberFirst, true);
}

void propFormLink::numberCondSecondChanged(int)
{
    conditionChanged(ui->boxNumberCondSecond, ui->spinNumberSecond, false);
}

void propFormLink::calcCondFirstChanged(int)
{
    conditionChanged(ui->boxCalcCondFirst, ui->spinCalcFirst, true);
}

void propFormLink::calcCondSecondChanged(int)
{
    conditionChanged(ui->boxCalcCondSecond, ui->spinCalcSecond, false);
}

// The value slots mirror the operator slots: the same pairing of number box and row, and the same
// route through conditions().
void propFormLink::numberCondValue1Changed(int value)
{
    conditionValueChanged(ui->spinNumberFirst, value, true);
}

void propFormLink::numberCondValue2Changed(int value)
{
    conditionValueChanged(ui->spinNumberSecond, value, false);
}

void propFormLink::calcCondValue1Changed(int value)
{
    conditionValueChanged(ui->spinCalcFirst, value, true);
}

void propFormLink::calcCondValue2Changed(int value)
{
    conditionValueChanged(ui->spinCalcSecond, value, false);
}

// ----- dates

void propFormLink::dateBoundChanged(bool lower)
{
    // Does nothing while loading, because showDateBound sets the number box and that signal
    // arrives here too.
    auto field = current<omFormLinkDateField>();
    if (m_loading || !field)
        return;
    // Defined takes the number the box holds at that moment, so with 3 in the box "3" is stored at
    // once. Notset stores an empty string, the form showDateBound reads as no bound.
    const bool set = (lower ? ui->radio_DateLowerDefined : ui->radio_DateUpperDefined)->isChecked();
    QSpinBox *spin = lower ? ui->spinDateLowerInitial : ui->spinDateUpperInitial;
    spin->setEnabled(set);
    (lower ? ui->sufDateLowerOffset : ui->sufDateUpperOffset)->setEnabled(set);
    (lower ? field->lowerOffset : field->upperOffset) = set ? QString::number(spin->value()) : QString();
}

void propFormLink::dateInitialLowerChanged()
{
    dateBoundChanged(true);
}

void propFormLink::dateInitialUpperChanged()
{
    dateBoundChanged(false);
}

void propFormLink::dateFilterDayMonthChanged()
{
    auto field = current<omFormLinkDateField>();
    if (m_loading || !field)
        return;
    // The numbers match the order of the button array in ShowDatePage: 0 for No, 1 for Visible, 2
    // for Hidden. Both sides have to change together.
    field->dayMonthMode = ui->radio_DateDayMonthVisible->isChecked() ? 1 : ui->radio_DateDayMonthHidden->isChecked() ? 2 : 0;
    for (QWidget *widget : QList<QWidget *>{ui->labelDateDay, ui->radio_DateDayUndefined, ui->radio_DateDayCurrent,
                                            ui->labelDateMonth, ui->radio_DateMonthUndefined, ui->radio_DateMonthCurrent})
        widget->setEnabled(field->dayMonthMode != 0);
}

// Undefined is stored as false. The choice stays in the field when the day and month filter is set
// to No, which only disables these buttons.
void propFormLink::dateFilterDayInitialChanged()
{
    auto field = current<omFormLinkDateField>();
    if (!m_loading && field)
        field->currentDay = ui->radio_DateDayCurrent->isChecked();
}

void propFormLink::dateFilterMonthInitialChanged()
{
    auto field = current<omFormLinkDateField>();
    if (!m_loading && field)
        field->currentMonth = ui->radio_DateMonthCurrent->isChecked();
}
