// The field-properties pane: construction, texts, validators, fixed lists, connections, and the
// rows most pages share.
#include "propField.h"

#include "OM/field/omField.h"
#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "control/ctrlColor.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "structure/StructureOwner.h"
#include "ui_propField.h"

#include <QRegularExpressionValidator>

#include <algorithm>

using namespace Enums;

namespace {

// The stems of the object names of each page's shared rows: edit<stem>Name, radio_<stem>Tab1...
struct PageStems
{
    // The FFT_ kind of the page; collectCommonRows uses it as the key of m_rows.
    int kind;
    const char *edit;
    // Kept apart from edit because the two differ on some pages: the object page has
    // editObjLinkName but radio_ObjTab1.
    const char *radio;
};

// Each entry needs a box called edit<stem>Name in the form, since collectCommonRows uses that box
// without a null test. FFT_Switch with the stem Radio, for example, leads to editRadioName and
// radio_RadioTab1.
const PageStems Stems[] = {
    {FFT_String, "String", "String"},    {FFT_Number, "Number", "Number"},
    {FFT_Date, "Date", "Date"},          {FFT_Time, "Time", "Time"},
    {FFT_Switch, "Radio", "Radio"},      {FFT_Composite, "Composite", "Composite"},
    {FFT_Object, "ObjLink", "Obj"},      {FFT_Label, "Label", "Label"},
    {FFT_Combination, "Combi", "Combi"}, {FFT_File, "File", "File"},
    {FFT_Paint, "Paint", "Paint"},       {FFT_Calculation, "Calc", "Calc"},
    {FFT_Period, "Period", "Period"},    {FFT_LinkToField, "FieldLink", "FieldLink"},
    {FFT_Reminder, "Rem", "Rem"},
};

// False for an empty text. translateUi uses it to leave buttons labelled with a bare number
// untranslated.
bool isDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// Objects or forms as entries of a choice box: sorted by full name (exact comparison), each full
// name once.
template <class Item>
QList<Item *> byFullName(QList<Item *> items)
{
    // The stable sort keeps items of the same full name in their incoming order, so the first of
    // them is the one that survives below: B, A(1), A(2) becomes A(1), B.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item *a, const Item *b) { return a->fullName() < b->fullName(); });
    // std::unique drops only neighbouring duplicates and so relies on the sort above. The list
    // holds pointers, so the erase removes entries and deletes no object or form.
    const auto last = std::unique(items.begin(), items.end(),
                                  [](const Item *a, const Item *b) { return a->fullName() == b->fullName(); });
    items.erase(last, items.end());
    return items;
}

} // namespace

propField::propField(QWidget *parent, const WindowHost &window, omObject *workObject)
    : QWidget(parent),
      ui(new Ui_propField),
      paintColor(nullptr),
      labelColor(nullptr),
      m_host(window),
      m_structure(window.structure->structure()),
      m_object(workObject)
{
    // The order of these calls matters: collectCommonRows looks up by name the widgets that
    // setupUi creates, and initControls and connectControls both walk the m_rows it fills. The
    // colour controls are created after translateUi, so its walk over the pages doesn't reach
    // them.
    ui->setupUi(this);
    collectCommonRows();
    translateUi();
    paintColor = new ctrlColor(this, true);
    ui->gridPaint->addWidget(paintColor, 1, 1);
    labelColor = new ctrlColor(this, false);
    ui->gridLabel->addWidget(labelColor, 2, 1);
    buildFormulaMenu();
    // Runs before connectControls, so the index changes that Qt signals while the choice boxes get
    // their first entries don't reach the slots connected there.
    initControls();
    connectControls();
}

propField::~propField()
{
    // Frees only the holder of the widget pointers; the widgets, colour controls included, are
    // children of the pane and go with it.
    delete ui;
}

void propField::collectCommonRows()
{
    for (const PageStems &stems : Stems) {
        CommonRows rows;
        const QString edit = QLatin1String(stems.edit);
        const QString radio = QLatin1String("radio_") + QLatin1String(stems.radio);
        rows.name = findChild<QLineEdit *>(QLatin1String("edit") + edit + QLatin1String("Name"));
        // The name box must sit directly on its page: its parent is later handed to
        // setCurrentWidget, which needs a widget of the stack itself.
        rows.page = rows.name->parentWidget();
        // From here on findChild may return null, when a page lacks the control; users of these
        // members test for that.
        rows.prefix = findChild<QLineEdit *>(QLatin1String("edit") + edit + QLatin1String("Prefix"));
        rows.tooltip = findChild<QLineEdit *>(QLatin1String("edit") + edit + QLatin1String("Tooltip"));
        rows.displayList = findChild<QAbstractButton *>(radio + QLatin1String("DisplayList"));
        rows.displayTab = findChild<QAbstractButton *>(radio + QLatin1String("DisplayTab"));
        // A button's place in the list is later taken for its tab number less one, so the numbers
        // in a page must run from 1 without a gap. If Tab3 were missing, the Tab4 button would
        // take index 2 and store 3.
        for (int tab = 1; tab <= 8; ++tab) {
            if (auto button = findChild<QAbstractButton *>(radio + QLatin1String("Tab") + QString::number(tab)))
                rows.tabs << button;
        }
        rows.filterNo = findChild<QAbstractButton *>(radio + QLatin1String("FilterNo"));
        rows.filterApply = findChild<QAbstractButton *>(radio + QLatin1String("FilterApply"));
        m_rows.insert(stems.kind, rows);
    }
}

void propField::translateUi()
{
    for (QWidget *widget : ui->stackedWidget->findChildren<QWidget *>()) {
        // editTimeList is left out and keeps the tool tip it has from the form.
        if (!widget->toolTip().isEmpty() && widget != ui->editTimeList)
            widget->setToolTip(trc(widget->toolTip()));
        if (auto label = qobject_cast<QLabel *>(widget)) {
            label->setText(trc(label->text()));
        } else if (auto button = qobject_cast<QAbstractButton *>(widget)) {
            if (!isDigits(button->text()))
                button->setText(trc(button->text()));
        } else if (auto edit = qobject_cast<QLineEdit *>(widget)) {
            if (!edit->placeholderText().isEmpty())
                edit->setPlaceholderText(trc(edit->placeholderText()));
        }
    }
    // These texts are set after the loop, which would otherwise pass the finished texts through
    // trc again. The number or sign is added outside trc, so only the plain word is looked up.
    ui->radio_ObjDisplayHidden->setText(trc(QStringLiteral("hide")));
    ui->labelPeriodDate1->setText(trc(QStringLiteral("Date")) + QLatin1String(" 1"));
    ui->labelPeriodDate2->setText(trc(QStringLiteral("Date")) + QLatin1String(" 2"));
    ui->labelPeriodNegString->setText(trc(QStringLiteral("Value")) + QLatin1String(" -"));
    const QString copyHint = trc(QStringLiteral("[Field] or [Object.Field]"));
    for (QLineEdit *edit : {ui->editNumberCopy, ui->editDateCopy}) {
        edit->setToolTip(copyHint);
        edit->setPlaceholderText(copyHint);
    }
}

void propField::initControls()
{
    // Names refuse the characters that separate requests and structure texts; prefixes also the
    // characters of display paths and formulas.
    const auto validator = [this](const QString &pattern, const QList<QLineEdit *> &edits) {
        // One validator serves all the boxes of a call. setValidator doesn't take ownership, so
        // the pane is made its parent. An empty box counts as unfinished rather than invalid input
        // for these patterns, so the user can still clear it.
        auto shared = new QRegularExpressionValidator(QRegularExpression(pattern), this);
        for (QLineEdit *edit : edits)
            edit->setValidator(shared);
    };
    QList<QLineEdit *> names;
    QList<QLineEdit *> prefixes;
    for (const CommonRows &rows : qAsConst(m_rows)) {
        // The label's box is left out because it gets the looser pattern below, which admits round
        // brackets: "Total (net)" can be typed as a label but not as another field's name.
        if (rows.name != ui->editLabelName)
            names << rows.name;
        if (rows.prefix)
            prefixes << rows.prefix;
    }
    validator(QStringLiteral("([^|<>()=\"&]+$)"),
              names
                  + QList<QLineEdit *>{ui->editRadioFilterDefault, ui->editRadioParamOut, ui->editRadioParamIn,
                                       ui->editObjParamOut, ui->editObjParamIn, ui->editFieldLinkParamOut});
    validator(QStringLiteral("([^|<>=\"&]+$)"),
              {ui->editLabelName, ui->editStringInitial, ui->editNumberSuffix, ui->editCalcSuffix});
    // The minus stands last in the set so that it means itself; between two characters it would
    // form a range.
    validator(QStringLiteral("([^|<>()=\"&.+-]+$)"), prefixes);
    // Unlike the name pattern, this one lets & through and refuses # instead.
    validator(QStringLiteral("([^|<>()=\"#]+$)"), {ui->editCombiValues});

    // The empty entry comes first and carries -1, the same number entryValue gives for an entry
    // without a value.
    ui->boxObjSource->addItem(QString(), -1);
    ui->boxRemGoto->addItem(QString(), -1);
    QList<omObject *> listObjects;
    for (omObject *object : m_structure->objects()) {
        // Only list objects with an id other than 0 are offered.
        if (object->type == OT_List && object->id != 0)
            listObjects << object;
    }
    for (const omObject *object : byFullName(listObjects)) {
        ui->boxObjSource->addItem(object->fullName(), object->id);
        ui->boxRemGoto->addItem(QIcon(QStringLiteral(":/om/img/om/obj_list.png")), object->fullName(), object->id);
    }
    // Forms follow the objects as a group sorted on its own, so a form and an object of the same
    // full name both appear, told apart by their icons.
    for (const omForm *form : byFullName(m_structure->forms()))
        ui->boxRemGoto->addItem(QIcon(QStringLiteral(":/om/img/om/form.png")), form->fullName(), form->id);

    for (int subtype :
         {SS_String, SS_Text, SS_Email, SS_WebLink, SS_FolderLink, SS_FileLink, SS_Password, SS_Map, SS_Tags})
        ui->boxStringSubtype->addItem(stringSubtypeName(subtype), subtype);
    for (int format : {PF_YearsMonthsDays, PF_YearsMonths, PF_Years, PF_Days})
        ui->boxPeriodFormat->addItem(periodFormatName(format), format);

    // The size is passed as whole points; the cast would cut 9.5 to 9.
    QFont font(m_host.project->settings.fontFamily, int(m_host.project->settings.fontSize));
    for (QComboBox *box :
         {ui->boxObjSource, ui->boxFieldLinkObjLink, ui->boxFieldLinkField, ui->boxTimeInterval, ui->boxPeriodFormat})
        box->setFont(font);
    ui->boxPeriodDate1->setMaxVisibleItems(50);
    ui->boxPeriodDate2->setMaxVisibleItems(50);
}

void propField::connectControls()
{
    for (const CommonRows &rows : qAsConst(m_rows)) {
        // textEdited reports only the user's typing, so the setText calls in fillCommonRows don't
        // come back as edits.
        connect(rows.name, &QLineEdit::textEdited, this, &propField::fieldNameEdited);
        if (rows.prefix) {
            // Connected to textChanged, unlike the edits below, so that the box is also resized
            // when a page is filled. The time page's prefix box is left out and keeps its width.
            if (rows.prefix != ui->editTimePrefix)
                connect(rows.prefix, &QLineEdit::textChanged, this, &propField::prefixChanged);
            // The lambda outlives this loop, so it captures a copy of the pointer and not the
            // loop's reference.
            QLineEdit *name = rows.name;
            connect(rows.prefix, &QLineEdit::textEdited, this,
                    [this, name](const QString &text) { prefixEdited(name, text); });
        }
        // clicked isn't sent by setChecked, so checking the buttons while a page is filled writes
        // nothing back.
        if (rows.displayList)
            connect(rows.displayList, &QAbstractButton::clicked, this, [this] { fieldSetDisplay(DM_ListAndTab); });
        if (rows.displayTab)
            connect(rows.displayTab, &QAbstractButton::clicked, this, [this] { fieldSetDisplay(DM_Tab); });
        // Tabs are numbered from 1 in the field and from 0 in the list: the button at index 0
        // stores 1.
        for (int tab = 0; tab < rows.tabs.size(); ++tab)
            connect(rows.tabs.at(tab), &QAbstractButton::clicked, this, [this, tab] { fieldSetTab(tab + 1); });
        if (rows.tooltip)
            connect(rows.tooltip, &QLineEdit::textEdited, this, &propField::tooltipEdited);
    }
    connect(ui->radio_ObjDisplayHidden, &QAbstractButton::clicked, this, [this] { fieldSetDisplay(DM_Hidden); });
    // These four pages must have both filter buttons, as they are connected without a null test.
    for (int kind : {FFT_String, FFT_Date, FFT_Combination, FFT_Composite}) {
        connect(m_rows.value(kind).filterNo, &QAbstractButton::clicked, this, [this] { fieldSetFilter(false); });
        connect(m_rows.value(kind).filterApply, &QAbstractButton::clicked, this, [this] { fieldSetFilter(true); });
    }
    // The radio and object pages have their filter buttons in m_rows too, for filling, but their
    // clicks go to slots of their own; adding these kinds to the loop above would run both slots
    // for a click.
    connect(ui->radio_RadioFilterNo, &QAbstractButton::clicked, this, [this] { radioSetFilter(false); });
    connect(ui->radio_RadioFilterApply, &QAbstractButton::clicked, this, [this] { radioSetFilter(true); });
    connect(ui->radio_ObjFilterNo, &QAbstractButton::clicked, this, [this] { objSetFilter(false); });
    connect(ui->radio_ObjFilterApply, &QAbstractButton::clicked, this, [this] { objSetFilter(true); });

    connectKindControls();
}

void propField::setField(omField *field)
{
    // Set before the switch because the fill methods read the field from m_field.
    m_field = field;
    m_fullNames = fullFieldNames();
    // A null field takes the same way as a kind without a case and ends in showEmpty.
    switch (field ? field->kind : -1) {
    case FFT_String: fillStringPage(); break;
    case FFT_Number: fillNumberPage(); break;
    case FFT_Date: fillDatePage(); break;
    case FFT_Time: fillTimePage(); break;
    case FFT_Switch: fillRadioPage(); break;
    case FFT_Composite: fillCompositePage(); break;
    case FFT_Object: fillObjLinkPage(); break;
    case FFT_Label: fillLabelPage(); break;
    case FFT_Combination: fillCombiPage(); break;
    case FFT_File: fillCommonRows(FFT_File); break;
    case FFT_Paint: fillPaintPage(); break;
    case FFT_Calculation: fillCalcPage(); break;
    case FFT_Period: fillPeriodPage(); break;
    case FFT_LinkToField: fillFieldLinkPage(); break;
    case FFT_Reminder: fillReminderPage(); break;
    default: showEmpty(); break;
    }
}

void propField::focusName()
{
    // For no field or an unknown kind, value() returns an empty CommonRows, whose name is null, so
    // the focus stays where it is.
    const CommonRows rows = m_rows.value(m_field ? m_field->kind : -1);
    if (rows.name)
        rows.name->setFocus();
}

void propField::showEmpty()
{
    // No field is shown: nothing the pane holds points at one that may go.
    m_field = nullptr;
    ui->stackedWidget->setCurrentWidget(ui->pageEmpty);
}

// Needs m_field to be set. The page is reused for every field of the kind, so marks left by the
// field shown before must be overwritten here.
void propField::fillCommonRows(int kind)
{
    const CommonRows rows = m_rows.value(kind);
    ui->stackedWidget->setCurrentWidget(rows.page);
    rows.name->setStyleSheet(m_field->name.isEmpty() ? Str::styleInvalid() : QString());
    rows.name->setToolTip(QString());
    rows.name->setText(m_field->name);
    // setText leaves the cursor at the end; moving it to the start shows a long label from its
    // beginning.
    if (kind == FFT_Label)
        rows.name->setCursorPosition(0);
    if (rows.prefix)
        rows.prefix->setText(m_field->prefix);
    if (rows.displayList && m_field->display == DM_ListAndTab)
        rows.displayList->setChecked(true);
    if (rows.displayTab && m_field->display == DM_Tab)
        rows.displayTab->setChecked(true);
    if (kind == FFT_Object && m_field->display == DM_Hidden)
        ui->radio_ObjDisplayHidden->setChecked(true);
    // The range test keeps at() within the list: tab 3 checks index 2, while tab 0 would ask for
    // index -1.
    if (m_field->tab >= 1 && m_field->tab <= rows.tabs.size())
        rows.tabs.at(m_field->tab - 1)->setChecked(true);
    if (rows.tooltip)
        rows.tooltip->setText(m_field->tooltip);
    // Testing filterNo stands for both buttons, so a page must have the pair or neither.
    if (rows.filterNo)
        (m_field->inFilter ? rows.filterApply : rows.filterNo)->setChecked(true);
    if (kind == FFT_String)
        enableStringWidth(m_field->display == DM_ListAndTab);
}

// The mode goes into fields of every kind; the rest concerns only string fields, whose width box
// can be used in DM_ListAndTab alone.
void propField::fieldSetDisplay(int display)
{
    if (m_filling || !m_field)
        return;
    m_field->display = display;
    if (m_field->kind != FFT_String)
        return;
    // Nothing here brings the earlier width back when the user returns to DM_ListAndTab.
    if (display == DM_Tab)
        ui->spinStringWidth->setValue(0);
    enableStringWidth(display == DM_ListAndTab);
}

// tab counts from 1, as fillCommonRows expects when it reads the value back.
void propField::fieldSetTab(int tab)
{
    if (!m_filling && m_field)
        m_field->tab = tab;
}

void propField::tooltipEdited(const QString &text)
{
    if (m_field)
        m_field->tooltip = text;
}

void propField::fieldSetFilter(bool inFilter)
{
    if (m_field)
        m_field->inFilter = inFilter;
}

void propField::prefixChanged(const QString &text)
{
    // One slot serves all prefix boxes and finds its box through sender(), so it has to be run by
    // a signal; without a sending line edit it does nothing.
    auto edit = qobject_cast<QLineEdit *>(sender());
    if (!edit)
        return;
    const QFontMetrics metrics(edit->font());
    // An empty prefix is measured as "z" so that the box keeps enough width to be seen and
    // clicked. A text 30 pixels wide gives a box of 42.
    edit->setFixedWidth(metrics.horizontalAdvance(text.isEmpty() ? QStringLiteral("z") : text) + 12);
}
