/*
 * Builds a filter pane with one row per field and turns what is typed there into conditions for a
 * request. addFilterField has makeControl build the editor and records it under the row's key in
 * the maps that the other methods read. Apply or Enter runs checkDates and then collectFilters,
 * which reads the rows through getFilterValue, stores the conditions and signals the result;
 * filterPart then writes them out for the request. Preset object links are known only by text at
 * first: filterDataRequest asks for their record ids, and setFilterValues puts the answer into the
 * controls and collects again.
 */
#include "areaFilter.h"

#include "OM/field/omCombiField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omForm.h"
#include "OM/omNumberConditions.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlCombi.h"
#include "control/ctrlDateEdit.h"
#include "control/ctrlFilterNumber.h"
#include "control/ctrlFilterStringTags.h"
#include "control/ctrlObjSet.h"
#include "data/requestText.h"
#include "form/formSelect.h"
#include "form/selectObjForm.h"
#include "host/ProjectContext.h"
#include "host/RequestHub.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "host/WorkArea.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Enums;

namespace {

// The kind is tested before the cast, since subtype exists only on a string field.
bool isTagsField(const omField *field)
{
    return field && field->kind == FFT_String && static_cast<const omStringField *>(field)->subtype == SS_Tags;
}

} // namespace

areaFilter::areaFilter(const WindowHost &host, omObject *object, const filterParams &params)
    : QWidget(host.window)
    , m_host(host)
    , m_object(object)
    , m_params(params)
{
    buildFrame();
    if (m_object) {
        bool first = true;
        // Only the first field marked for the filter asks for the focus.
        for (omField *field : qAsConst(m_object->fields)) {
            if (!field->inFilter)
                continue;
            addFilterField(field->id, field, field->name, first);
            first = false;
        }
    }
    // The first collection is silent and sets the state later ones are compared with. It returns
    // before the flag is reset, so the flag lasts until the first notifying collection, which then
    // sends no DblEnter if nothing has changed.
    m_suppressDblEnter = true;
    collectFilters(false);
}

// Makes the buttons and an empty row layout only. Rows must be added afterwards with
// addFilterField, and no conditions exist until collectFilters has run.
areaFilter::areaFilter(const WindowHost &host, omObject *object, FrameOnly)
    : QWidget(host.window)
    , m_host(host)
    , m_object(object)
{
    buildFrame();
}

void areaFilter::buildFrame()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("areaFilter"));
    resize(232, 185);
    auto layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    auto tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    auto tabLayout = new QVBoxLayout(tab);
    tabLayout->setObjectName(QStringLiteral("verticalLayout"));
    tabLayout->setSpacing(0);
    tabLayout->setContentsMargins(3, 3, 3, 0);
    auto top = new QWidget(tab);
    top->setObjectName(QStringLiteral("modalTop"));
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto buttons = new QHBoxLayout(top);
    buttons->setObjectName(QStringLiteral("layoutButtons"));
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 3);
    auto apply = new QToolButton(top);
    apply->setObjectName(QStringLiteral("btn_Apply"));
    apply->setText(trc(QStringLiteral("Apply")));
    auto spacer = new QFrame(top);
    spacer->setObjectName(QStringLiteral("btn_Up"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto clear = new QToolButton(top);
    clear->setObjectName(QStringLiteral("btn_Clear"));
    clear->setText(trc(QStringLiteral("Clear")));
    buttons->addWidget(apply);
    buttons->addWidget(spacer);
    buttons->addWidget(clear);
    tabLayout->addWidget(top);
    m_filterLayout = new QFormLayout();
    m_filterLayout->setObjectName(QStringLiteral("filterLayout"));
    m_filterLayout->setHorizontalSpacing(3);
    m_filterLayout->setVerticalSpacing(1);
    m_filterLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    tabLayout->addLayout(m_filterLayout);
    tabLayout->addStretch(1);
    tabs->addTab(tab, trc(QStringLiteral("Filter")));
    layout->addWidget(tabs);

    connect(apply, &QToolButton::clicked, this, &areaFilter::btnApplyClicked);
    connect(clear, &QToolButton::clicked, this, &areaFilter::btnClearClicked);
}

// A key can hold several controls, and values() lists the latest insertion first, so last() is the
// one inserted first: for a date range the begin edit. m_controls.value(key), used elsewhere,
// gives the latest instead, here the end edit.
QWidget *areaFilter::control(int fieldId) const
{
    const QList<QWidget *> controls = m_controls.values(fieldId);
    return controls.isEmpty() ? nullptr : controls.last();
}

// Tells whether the pane has a row to show, not whether a value has been entered.
bool areaFilter::isEmpty() const
{
    for (int row = 0; row < m_filterLayout->rowCount(); ++row) {
        QLayoutItem *item = m_filterLayout->itemAt(row, QFormLayout::FieldRole);
        const QWidget *control = item ? item->widget() : nullptr;
        // Hidden rows are hidden on purpose; a row not shown yet still counts.
        if (control && !(control->testAttribute(Qt::WA_WState_ExplicitShowHide) && control->isHidden()))
            return false;
    }
    return true;
}

// Finds the starting value of a row, strongest source first: an entry in m_initials, even an empty
// one, then a parameter of switch or object kind whose name is paramIn, then the field's own
// initial value. If several parameters match, the last one wins.
QString areaFilter::initialOf(int key, const QString &fieldInitial, const QString &paramIn) const
{
    const auto given = m_initials.constFind(key);
    if (given != m_initials.constEnd())
        return given.value();
    QString preset = fieldInitial;
    if (!paramIn.isEmpty()) {
        for (const filterParam &param : m_params) {
            if ((param.kind == FFT_Switch || param.kind == FFT_Object) && param.name == paramIn)
                preset = param.value;
        }
    }
    return preset;
}

// Whatever m_initials, m_keyObjects and m_numberConditions hold for the key must be set before
// this call, because makeControl reads them while it builds the editor.
QWidget *areaFilter::addFilterField(int key, omField *field, const QString &label, bool focus, bool hidden)
{
    const int row = m_filterLayout->rowCount();
    m_fields.insert(key, field);
    QWidget *control = makeControl(key, field);
    if (!control) {
        // A field without an editor leaves no trace: its key is taken out again and no row is
        // added, so the loops over m_rowFields do not meet it.
        m_fields.remove(key);
        return nullptr;
    }
    m_filterLayout->setWidget(row, QFormLayout::FieldRole, control);
    // The control is the timer's context object, so the call is dropped if the control is
    // destroyed within the 100 ms.
    if (focus && !hidden)
        QTimer::singleShot(100, control, qOverload<>(&QWidget::setFocus));
    m_rowFields << key;
    // makeDateRange has already stored its two edits under this key. Adding the frame as well
    // would make m_controls.value(key) return the frame instead of an edit.
    if (field->kind != FFT_Date)
        m_controls.insert(key, control);
    auto labelWidget = new QLabel(label, this);
    m_filterLayout->setWidget(row, QFormLayout::LabelRole, labelWidget);
    // A hidden row stays in m_rowFields, so its value still becomes a condition; m_hiddenKeys only
    // keeps Clear from emptying it.
    if (hidden) {
        control->hide();
        labelWidget->hide();
        m_hiddenKeys.insert(key);
    }
    return control;
}

QWidget *areaFilter::makeControl(int key, omField *field)
{
    switch (field->kind) {
    case FFT_String:
        if (isTagsField(field)) {
            // The reply key is the row's; the tags are those of the field in its own object.
            const QByteArray request = QStringLiteral("%2%1%3%1%4")
                                           .arg(QLatin1Char(';'))
                                           .arg(key)
                                           .arg(m_keyObjects.value(key, m_object ? m_object->id : -1))
                                           .arg(field->id)
                                           .toUtf8();
            auto tags = new ctrlFilterStringTags(m_host.window, ProjectContext::appIniPath(), field->name, request);
            connect(tags, &ctrlFilterStringTags::RequestData, this, &areaFilter::RequestData);
            return tags;
        }
        Q_FALLTHROUGH();
    case FFT_Composite: {
        auto edit = new QLineEdit(this);
        edit->setClearButtonEnabled(true);
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The event filter lets Enter in this edit apply the filter.
        edit->installEventFilter(this);
        return edit;
    }
    case FFT_Date:
        return makeDateRange(key);
    case FFT_Switch:
        return makeSwitch(key, field);
    case FFT_Object:
        return makeObjectFilter(key, field);
    case FFT_Combination: {
        const auto combination = static_cast<omCombiField *>(field);
        auto control = new ctrlCombi(this, key, combination->variants);
        QStringList items;
        // The initial value is a comma list whose entries are trimmed and whose blanks are
        // dropped, so "A, ,B" selects A and B.
        for (const QString &item : m_initials.value(key).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!item.trimmed().isEmpty())
                items << item.trimmed();
        }
        if (!items.isEmpty())
            control->SetCombination(items);
        return control;
    }
    case FFT_Number:
    case FFT_Calculation: {
        // A number or calculation row exists only when its key is in m_numberConditions. A null
        // entry there still gives the row, just without preset values.
        if (!m_numberConditions.contains(key))
            return nullptr;
        auto number = new ctrlFilterNumber(this, field->id, m_host);
        if (const omNumberConditions *conditions = m_numberConditions.value(key))
            number->setValues(conditions->op1, conditions->value1, conditions->op2, conditions->value2);
        return number;
    }
    default:
        return nullptr;
    }
}

QWidget *areaFilter::makeDateRange(int key)
{
    auto frame = new QFrame(this);
    auto layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Checks the shape only: one to four digits, a separator, one to three digits or letters, a
    // separator, one to four digits. "31.12.2024" and "5/mar/24" both fit; whether the text is a
    // real date is decided in checkDates.
    const QRegularExpression pattern(QStringLiteral("\\d{1,4}[ /.,-]{1}([\\da-zA-Z]{1,3})[ /.,-]{1}\\d{1,4}$"));
    QLineEdit *edits[2];
    for (int i = 0; i < 2; ++i) {
        auto edit = new QLineEdit(frame);
        // These names carry meaning: dateEdit tells the two ends apart by "begin" and "end", and
        // dateTextEdited reads the key from the part after the underscore.
        edit->setObjectName((i == 0 ? QStringLiteral("begin_%1") : QStringLiteral("end_%1")).arg(key));
        edit->setClearButtonEnabled(true);
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        edit->setValidator(new QRegularExpressionValidator(pattern, edit));
        connect(edit, &QLineEdit::textEdited, this, &areaFilter::dateTextEdited);
        edit->installEventFilter(this);
        edits[i] = edit;
    }
    auto dash = new QLabel(QStringLiteral("-"), frame);
    dash->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(edits[0]);
    layout->addWidget(dash);
    layout->addWidget(edits[1]);
    layout->addStretch(1);
    m_controls.insert(key, edits[0]);
    m_controls.insert(key, edits[1]);
    return frame;
}

QWidget *areaFilter::makeSwitch(int key, omField *field)
{
    const auto radio = static_cast<omRadioField *>(field);
    auto box = new QComboBox(this);
    box->setMaxVisibleItems(50);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The blank first entry stands for no condition; controlValue and the export treat index 0 as
    // empty.
    box->addItem(QString());
    if (radio->style == 1) {
        QStringList pictures;
        QDir resources = m_host.project->projectSubDir(m_host.project->projectName, false);
        if (resources.cd(QStringLiteral("_resource")))
            pictures = resources.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                           QDir::Files, QDir::NoSort);
        for (const QString &variant : radio->variants) {
            QString icon = QStringLiteral(":/img/img/empty16.png");
            for (const QString &picture : qAsConst(pictures)) {
                // A variant's picture is the first file whose name without its last extension
                // equals the variant, ignoring case: variant "Done" takes "done.png". Without a
                // match, or without the folder, the empty icon stays.
                if (QFileInfo(picture).completeBaseName().compare(variant, Qt::CaseInsensitive) == 0) {
                    icon = resources.filePath(picture);
                    break;
                }
            }
            box->addItem(usefulFunctions::pictureIcon(icon), variant);
        }
    } else {
        box->addItems(radio->variants);
    }
    const QString choice = initialOf(key, radio->filterInitial, radio->paramIn);
    if (!choice.isEmpty()) {
        // The preset must match a variant exactly, including case; otherwise the blank entry stays
        // selected.
        const int index = box->findText(choice, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->setCurrentIndex(index);
    }
    box->adjustSize();
    return box;
}

QWidget *areaFilter::makeObjectFilter(int key, omField *field)
{
    const auto link = static_cast<omObjField *>(field);
    if (link->linkedObjectId == -1)
        return nullptr;
    const omObject *linked = m_host.structure->getObject(link->linkedObjectId);
    // When the linked object cannot be found, a plain widget holds the row. It is no ctrlObjSet,
    // so controlValue returns an empty string for it and the row adds no condition.
    if (!linked)
        return new QWidget(this);
    auto control = new ctrlObjSet(this, key);
    connect(control, &ctrlObjSet::Click, this, &areaFilter::objFilterClicked);
    const QString preset = initialOf(key, link->filterInitial, link->paramIn);
    if (preset.isEmpty())
        return control;
    control->setText(preset);
    // The preset is a text, while the condition needs a record id. For an ordinary object the
    // lookup is queued as key, object id, key field id and text, with quotes doubled, and the id
    // arrives through setFilterValues. For object 0 the text names an object or a form of the
    // structure, so the id is found at once, objects being tried first.
    if (linked->id != 0) {
        QString text = Req::cleanTyped(preset);
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        m_filterDataItems << QStringLiteral("%2%1%3%1%4%1%5")
                                 .arg(QLatin1Char(';'))
                                 .arg(key)
                                 .arg(linked->id)
                                 .arg(omObject::keyFieldId(linked))
                                 .arg(text);
    } else if (const omObject *named = m_host.structure->getObjectByName(preset)) {
        control->recordId = named->id;
    } else if (const omForm *form = m_host.structure->getFormByName(preset)) {
        control->recordId = form->id;
    }
    return control;
}

// Picks the begin or end edit of a date row by object name, since several controls share the key.
// Returns null when no name fits or the widget found is no line edit.
QLineEdit *areaFilter::dateEdit(int fieldId, bool begin) const
{
    for (QWidget *widget : m_controls.values(fieldId)) {
        const QString name = widget->objectName();
        if (begin ? name.contains(QLatin1String("begin")) : (!name.contains(QLatin1String("begin")) && name.contains(QLatin1String("end"))))
            return qobject_cast<QLineEdit *>(widget);
    }
    return nullptr;
}

// Gives the Julian day number, so dates compare and travel as plain integers: 1 January 2000 is
// 2451545. Text that does not fit the date format exactly gives -1.
int areaFilter::dayOf(const QString &text) const
{
    const QString format = usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                     : QStringLiteral("dd.MM.yyyy");
    const QDate date = QDate::fromString(text, format);
    return date.isValid() ? int(date.toJulianDay()) : -1;
}

// A row whose key is registered as a link to a field needs the whole path to that field; other
// rows need just the value of their control.
QString areaFilter::getFilterValue(int key) const
{
    if (m_keyKinds.value(key) != FFT_LinkToField)
        return controlValue(key);
    return linkChain(key, m_object, m_object ? m_object->fieldById(key) : nullptr, QString());
}

// Follows a link field to the field it finally shows, adding one step per hop: link field id,
// linked object id, target field id, target kind and value. Only the last step carries the value.
// A field reached over two objects gives two steps, the first with an empty value. A broken link,
// or an empty value at the end, empties the whole result, so no condition without a value is sent.
QString areaFilter::linkChain(int key, const omObject *object, const omField *field, QString chain) const
{
    const auto fieldLink = dynamic_cast<const omFLinkField *>(field);
    const auto link = fieldLink && object ? dynamic_cast<const omObjField *>(object->fieldById(fieldLink->linkFieldId))
                                          : nullptr;
    const omObject *linked = link ? m_host.structure->getObject(link->linkedObjectId) : nullptr;
    const omField *target = linked ? linked->fieldById(fieldLink->linkedFieldId) : nullptr;
    // Links that lead back to themselves would recurse without end; a chain with more than 63
    // separators is given up.
    if (!target || chain.count(Req::Step) > 63)
        return QString();
    const bool last = target->kind != FFT_LinkToField;
    const QString inner = last ? controlValue(key) : QString();
    if (!chain.isEmpty())
        chain += Req::Step;
    chain += QStringList{QString::number(link->id), QString::number(linked->id), QString::number(target->id),
                         QString::number(target->kind), inner}
                 .join(Req::StepPart);
    if (last)
        return inner.isEmpty() ? QString() : chain;
    return linkChain(key, linked, target, chain);
}

// Walks the same path as linkChain but returns the object that owns the field finally shown. An
// ordinary field gives m_object at once; a broken path, or one still on a link field after 64
// steps, gives null.
const omObject *areaFilter::shownObject(const omField *field) const
{
    const omObject *object = m_object;
    for (int steps = 0; object && field && field->kind == FFT_LinkToField && steps < 64; ++steps) {
        const auto fieldLink = static_cast<const omFLinkField *>(field);
        const auto link = dynamic_cast<const omObjField *>(object->fieldById(fieldLink->linkFieldId));
        object = link ? m_host.structure->getObject(link->linkedObjectId) : nullptr;
        field = object ? object->fieldById(fieldLink->linkedFieldId) : nullptr;
    }
    return field && field->kind != FFT_LinkToField ? object : nullptr;
}

// Reads one row in the form a request needs; an empty string means that the row sets no condition.
// filterValuesForExport reads the same controls but keeps texts and dates as typed, so a new field
// kind has to be handled in both.
QString areaFilter::controlValue(int fieldId) const
{
    const omField *field = m_fields.value(fieldId);
    QWidget *control = m_controls.value(fieldId);
    if (!field || !control)
        return QString();
    switch (field->kind) {
    case FFT_String:
        // The tags control is recognised by its object name before a static_cast, so that prefix
        // must not be changed on the control alone.
        if (control->objectName().startsWith(QLatin1String("ctrlFilterStringTags")))
            return static_cast<ctrlFilterStringTags *>(control)->value().toUpper();
        Q_FALLTHROUGH();
    case FFT_Composite: {
        const auto edit = qobject_cast<QLineEdit *>(control);
        return edit ? Req::cleanTyped(edit->text()).toUpper() : QString();
    }
    case FFT_Date: {
        const QLineEdit *begin = dateEdit(fieldId, true);
        const QLineEdit *end = dateEdit(fieldId, false);
        const QString beginText = begin ? begin->text() : QString();
        const QString endText = end ? end->text() : QString();
        if (beginText.isEmpty() && endText.isEmpty())
            return QString();
        const int beginDay = beginText.isEmpty() ? -1 : dayOf(beginText);
        const int endDay = endText.isEmpty() ? -1 : dayOf(endText);
        // An open side stays empty around the semicolon: only a begin of 1 January 2000 gives
        // "2451545;". A text dayOf cannot read also leaves its side open, which is why checkDates
        // runs before the filter is applied.
        return (beginDay < 0 ? QString() : QString::number(beginDay)) + QLatin1Char(';')
               + (endDay < 0 ? QString() : QString::number(endDay));
    }
    case FFT_Switch: {
        const auto box = qobject_cast<QComboBox *>(control);
        return box && box->currentIndex() > 0 ? box->currentText() : QString();
    }
    case FFT_Object: {
        const auto link = qobject_cast<ctrlObjSet *>(control);
        return link && link->recordId != -1 ? QString::number(link->recordId) : QString();
    }
    case FFT_Number:
    case FFT_Calculation: {
        const auto number = qobject_cast<ctrlFilterNumber *>(control);
        const QString first = number ? number->firstValue(true) : QString();
        const QString second = number ? number->secondValue(true) : QString();
        return first.isEmpty() && second.isEmpty() ? QString() : first + QLatin1Char(';') + second;
    }
    case FFT_Combination: {
        const auto combination = qobject_cast<ctrlCombi *>(control);
        if (!combination || combination->value().isEmpty())
            return QString();
        const bool all = static_cast<const omCombiField *>(field)->conditionAnd;
        // The leading 1 or 0 passes on the field's conditionAnd setting together with the chosen
        // items.
        return QString::number(all ? 1 : 0) + Req::SubValue + combination->value();
    }
    default:
        return QString();
    }
}

// Unlike collectFilters, this keeps an entry for a row without a value, so the caller finds each
// row that has a field.
QHash<int, QString> areaFilter::filterValuesForExport() const
{
    QHash<int, QString> texts;
    for (const int fieldId : qAsConst(m_rowFields)) {
        const omField *field = m_fields.value(fieldId);
        QWidget *control = m_controls.value(fieldId);
        if (!field)
            continue;
        QString text;
        // A key registered under another kind than its field, such as a link to a field, is
        // exported in its request form.
        if (m_keyKinds.value(fieldId, field->kind) != field->kind || !control) {
            text = getFilterValue(fieldId);
        } else if (field->kind == FFT_String || field->kind == FFT_Composite) {
            if (const auto tags = qobject_cast<ctrlFilterStringTags *>(control))
                text = tags->value();
            else if (const auto edit = qobject_cast<QLineEdit *>(control))
                text = edit->text();
        } else if (field->kind == FFT_Number || field->kind == FFT_Calculation) {
            const auto number = qobject_cast<ctrlFilterNumber *>(control);
            const QString first = number ? number->firstValue(false) : QString();
            const QString second = number ? number->secondValue(false) : QString();
            if (!first.isEmpty() || !second.isEmpty())
                text = first + QLatin1Char(';') + second;
        } else if (field->kind == FFT_Date) {
            const QLineEdit *begin = dateEdit(fieldId, true);
            const QLineEdit *end = dateEdit(fieldId, false);
            // The date text has four places and the last two stay empty here: a begin and an end
            // give "begin;end;;".
            text = QStringList{begin ? begin->text() : QString(), end ? end->text() : QString(), QString(), QString()}
                       .join(QLatin1Char(';'));
        } else if (field->kind == FFT_Switch) {
            const auto box = qobject_cast<QComboBox *>(control);
            text = box && box->currentIndex() > 0 ? box->currentText() : QString();
        } else if (field->kind == FFT_Object) {
            const auto link = qobject_cast<ctrlObjSet *>(control);
            text = link && link->recordId != -1 ? QString::number(link->recordId) : QString();
        } else if (field->kind == FFT_Combination) {
            const auto combination = qobject_cast<ctrlCombi *>(control);
            text = combination ? combination->value() : QString();
            // Turns the stored list into readable text: "#A##B#" becomes "#A, B#" and then "A, B".
            // The double sign must be replaced first, or the items would run together.
            text.replace(QLatin1String("##"), QLatin1String(", ")).remove(QLatin1Char('#'));
        } else {
            text = getFilterValue(fieldId);
        }
        texts.insert(fieldId, text);
    }
    return texts;
}

// Rebuilds the conditions from the controls. They are stored twice: filters, keyed by kind, is
// compared with the previous state, while m_conditions keeps the row order for filterPart.
void areaFilter::collectFilters(bool notify)
{
    const QMultiHash<int, QString> before = filters;
    filters.clear();
    m_conditions.clear();
    for (const int fieldId : qAsConst(m_rowFields)) {
        const QString value = getFilterValue(fieldId);
        if (value.isEmpty())
            continue;
        const omField *field = m_fields.value(fieldId);
        const int kind = m_keyKinds.value(fieldId, field->kind);
        const QString prefix = QString::number(fieldId) + Req::Element;
        // Each tag becomes a condition of its own under the same field id, so "A,B" gives two
        // entries.
        const QStringList values = kind == FFT_String && isTagsField(field)
                                       ? value.split(QLatin1Char(','), Qt::SkipEmptyParts)
                                       : QStringList{value};
        for (const QString &one : values) {
            filters.insert(kind, prefix + one);
            m_conditions.append({kind, prefix + one});
        }
    }
    if (!notify)
        return;
    // A changed filter sends FilterChanged, and m_alwaysNotify forces that signal even without a
    // change. Applying an unchanged filter sends DblEnter instead, unless the flag still
    // suppresses it.
    if (filters != before || m_alwaysNotify)
        emit FilterChanged();
    else if (!m_suppressDblEnter)
        emit DblEnter();
    m_suppressDblEnter = false;
}

// Writes the collected conditions, not the current control texts, so edits made since the last
// collectFilters are not included. The record to select is added here only and therefore never
// counts as a filter change; -1 means there is none.
QString areaFilter::filterPart(int recordToSelect) const
{
    QStringList entries;
    for (const auto &condition : m_conditions)
        entries << QString::number(condition.first) + Req::Pair + condition.second;
    if (recordToSelect != -1)
        entries << QStringLiteral("100") + Req::Pair + QString::number(recordToSelect) + Req::Element + QStringLiteral("-1");
    return entries.join(Req::Item);
}

bool areaFilter::checkDates()
{
    // A date being typed counts as typed; one that is no date holds the filter back, marked.
    bool typedDates = true;
    for (ctrlDateEdit *edit : findChildren<ctrlDateEdit *>())
        typedDates = edit->finishTyping() && typedDates;
    if (!typedDates)
        return false;
    for (const int fieldId : qAsConst(m_rowFields)) {
        const omField *field = m_fields.value(fieldId);
        if (!field || field->kind != FFT_Date)
            continue;
        QLineEdit *edits[2] = {dateEdit(fieldId, true), dateEdit(fieldId, false)};
        for (QLineEdit *edit : edits) {
            if (!edit || edit->text().isEmpty())
                continue;
            const QString normal = usefulFunctions::instance ? usefulFunctions::instance->normalizeDate(edit->text())
                                                             : edit->text();
            // normalizeDate answers "?" for a text it cannot read. The check stops at that edit,
            // so one wrong date is marked at a time.
            if (normal == QLatin1String("?")) {
                edit->setStyleSheet(Str::styleInvalid());
                return false;
            }
            // setText does not emit textEdited, so writing the normalized date back does not
            // trigger dateTextEdited.
            edit->setText(normal);
        }
        if (edits[0] && edits[1] && !edits[0]->text().isEmpty() && !edits[1]->text().isEmpty()
            && dayOf(edits[0]->text()) > dayOf(edits[1]->text())) {
            edits[0]->setStyleSheet(Str::styleInvalid());
            edits[1]->setStyleSheet(Str::styleInvalid());
            return false;
        }
    }
    return true;
}

QString areaFilter::filterDataRequest() const
{
    return m_filterDataItems.join(Req::Part);
}

// Each item pairs a row key with the record id found for its preset text; items without exactly
// these two parts are skipped. The conditions are collected once after all ids are set, so
// listeners get one signal rather than one per row.
void areaFilter::setFilterValues(const QString &answer)
{
    for (const QString &item : Req::splitDrop(answer, Req::Part)) {
        const QStringList pair = Req::splitDrop(item, Req::Item);
        int fieldId = 0;
        if (pair.size() == 2 && Req::readInt(pair.at(0), &fieldId))
            setFilterControlValue(fieldId, pair.at(1));
    }
    collectFilters(true);
}

void areaFilter::setFilterControlValue(int fieldId, const QString &value)
{
    auto control = qobject_cast<ctrlObjSet *>(m_controls.value(fieldId));
    int recordId = 0;
    // An unreadable id, or a key whose control is no object link, changes nothing.
    if (control && Req::readInt(value, &recordId))
        control->recordId = recordId;
}

// The answer is the row key sent in the tag request, followed by the tag list. It is ignored if
// that row has no tags control.
void areaFilter::setTagValues(const QString &answer)
{
    const QStringList parts = Req::splitKeep(answer, Req::Part);
    int fieldId = 0;
    if (parts.size() != 2 || !Req::readInt(parts.at(0), &fieldId))
        return;
    QWidget *control = m_controls.value(fieldId);
    if (control && control->objectName().startsWith(QLatin1String("ctrlFilterStringTags")))
        static_cast<ctrlFilterStringTags *>(control)->setTagList(parts.at(1));
}

void areaFilter::btnApplyClicked()
{
    if (checkDates())
        collectFilters(true);
}

// Enter in a watched edit applies the filter and is consumed; other keys go on to the edit
// unchanged.
bool areaFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnApplyClicked();
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void areaFilter::btnClearClicked()
{
    // Visits each stored control, so both ends of a date range are cleared. Hidden rows are
    // skipped and keep their values.
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        const omField *field = m_fields.value(it.key());
        QWidget *control = it.value();
        if (!field || m_hiddenKeys.contains(it.key()))
            continue;
        control->setStyleSheet(QString());
        switch (field->kind) {
        case FFT_String:
            if (control->objectName().startsWith(QLatin1String("ctrlFilterStringTags"))) {
                static_cast<ctrlFilterStringTags *>(control)->clear();
                break;
            }
            Q_FALLTHROUGH();
        case FFT_Composite:
        case FFT_Date:
            // A date row of a link form also has a day edit and a month list.
            if (auto edit = qobject_cast<QLineEdit *>(control))
                edit->clear();
            else if (auto month = qobject_cast<QComboBox *>(control))
                month->setCurrentIndex(0);
            break;
        case FFT_Switch:
            if (auto box = qobject_cast<QComboBox *>(control))
                box->setCurrentIndex(0);
            break;
        case FFT_Object:
            if (auto link = qobject_cast<ctrlObjSet *>(control))
                link->Clear();
            break;
        case FFT_Combination:
            if (auto combination = qobject_cast<ctrlCombi *>(control))
                combination->clear();
            break;
        case FFT_Number:
        case FFT_Calculation:
            if (auto number = qobject_cast<ctrlFilterNumber *>(control))
                number->clear();
            break;
        default:
            break;
        }
    }
    // Clearing counts as applying: listeners hear FilterChanged if conditions disappeared. On a
    // pane that was already empty the unchanged branch of collectFilters runs instead.
    collectFilters(true);
}

void areaFilter::dateTextEdited()
{
    const QString name = sender() ? sender()->objectName() : QString();
    bool ok = false;
    // The key follows the first underscore, so "begin_12" gives 12; a name without a number there
    // is ignored.
    const int fieldId = name.mid(name.indexOf(QLatin1Char('_')) + 1).toInt(&ok);
    if (!ok)
        return;
    // Both ends lose their mark on any edit, because a reversed range marks both and changing
    // either one may correct it.
    for (QWidget *edit : m_controls.values(fieldId))
        edit->setStyleSheet(QString());
}

void areaFilter::objFilterClicked()
{
    auto control = qobject_cast<ctrlObjSet *>(sender());
    if (!control)
        return;
    const auto link = dynamic_cast<omObjField *>(m_fields.value(control->fieldId));
    // The sender must still be the control registered for its key; otherwise linkObjSelect, which
    // looks it up by key, would write the choice into another control.
    if (!link || m_controls.value(control->fieldId) != control)
        return;
    omObject *linked = m_host.structure->getObject(link->linkedObjectId);
    if (!linked)
        return;
    // Object 0 stands for the structure itself, so the choice is among objects and forms rather
    // than records.
    if (linked->id == 0) {
        auto chooser = new selectObjForm(m_host, control->fieldId);
        connect(chooser, &selectObjForm::Select, this, &areaFilter::linkObjSelect);
        chooser->exec();
        return;
    }
    auto picker = new formSelect(m_host, control->fieldId, linked, control->recordId, filterParams());
    picker->setObjectName(QStringLiteral("formSelect_%1").arg(linked->id));
    m_host.workArea->registerDialog(picker);
    m_host.hub->connectRequests(picker);
    // Connected before exec, so that a choice made while the dialog runs reaches linkObjSelect.
    connect(picker, &formSelect::Select, this, &areaFilter::linkObjSelect);
    picker->LoadData(control->recordId);
    picker->exec();
}

// Stores the choice in the control only. The conditions stay as they were until the next
// collection, for example through Apply.
void areaFilter::linkObjSelect(int fieldId, int id, const QString &text)
{
    auto control = qobject_cast<ctrlObjSet *>(m_controls.value(fieldId));
    if (!control)
        return;
    control->recordId = id;
    control->setText(text);
}
