/*
 * Creates, copies and classifies fields of all kinds and supplies the reading and writing they
 * share. createField picks the class, loadCommon and the class's own Load fill the field, and
 * serialize in the classes extends the text begun by opening or openingTag. The static predicates
 * answer questions about a kind code or a field with its settings. A new kind has to be entered in
 * createField, in isFieldKind and in the predicates it should pass.
 */
#include "omField.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omColorField.h"
#include "OM/field/omCombiField.h"
#include "OM/field/omCompositeField.h"
#include "OM/field/omDateField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omFileField.h"
#include "OM/field/omLabelField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omReminderField.h"
#include "OM/field/omStringField.h"
#include "OM/field/omTimeField.h"
#include "OM/omObject.h"
#include "OM/omXml.h"
#include "classes/DecimalRound.h"
#include "classes/Enums.h"
#include "classes/usefulFunctions.h"

#include <QDebug>
#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <initializer_list>

using namespace Enums;

namespace {

bool kindIn(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

omField::omField() = default;

omField::omField(int id, const QString &name) : id(id), name(name) {}

// QObject cannot be copied, so the base is built afresh and the copy has no parent, children or
// signal connections. The members are listed by hand: one added to omField must be added here too,
// or clones lose it, since the copy constructors of the kind classes run through this one.
omField::omField(const omField &other)
    : QObject(),
      id(other.id),
      name(other.name),
      prefix(other.prefix),
      kind(other.kind),
      display(other.display),
      tab(other.tab),
      tooltip(other.tooltip),
      inFilter(other.inFilter)
{
}

omField::~omField() = default;

// Only logs; the kind classes override it, so a call that lands here was made on a plain omField.
void omField::Load(const omXmlElement &)
{
    qDebug() << "WARNING! virtual omField::Load";
}

void omField::LoadMavo(const omXmlElement &)
{
    qDebug() << "WARNING! virtual omField::LoadMavo";
}

QString omField::serialize()
{
    qDebug() << "WARNING! omField::serialize";
    return QString();
}

// The argument only picks the class. The kind member is set by that class's constructor, so each
// constructor's code must match its case here.
omField *omField::createField(int kind, int id, const QString &name)
{
    switch (kind) {
    case FFT_String: return new omStringField(id, name);
    case FFT_Number: return new omNumberField(id, name);
    case FFT_Date: return new omDateField(id, name);
    case FFT_Time: return new omTimeField(id, name);
    case FFT_Switch: return new omRadioField(id, name);
    case FFT_Composite: return new omCompositeField(id, name);
    case FFT_Object: return new omObjField(id, name);
    case FFT_Label: return new omLabelField(id, name);
    case FFT_Combination: return new omCombiField(id, name);
    case FFT_File: return new omFileField(id, name);
    case FFT_Paint: return new omColorField(id, name);
    case FFT_Calculation: return new omCalcField(id, name);
    case FFT_Period: return new omPeriodField(id, name);
    case FFT_LinkToField: return new omFLinkField(id, name);
    case FFT_Reminder: return new omReminderField(id, name);
    default: return nullptr;
    }
}

omField *omField::clone(const omField *field)
{
    // The kind is tested before the virtual call, so a plain omField, whose kind starts as -1,
    // gives null.
    if (!field || !isFieldKind(field->kind))
        return nullptr;
    // The virtual copy reaches the real class; copying through the base type would cut off the
    // members of the kind class.
    return field->copy();
}

omField *omField::copy() const
{
    return nullptr;
}

bool omField::isFieldKind(int kind)
{
    // Must list the same kinds as the cases of createField, or clone refuses a field that
    // createField can make.
    return kindIn(kind, {FFT_String, FFT_Number, FFT_Date, FFT_Time, FFT_Switch, FFT_Composite, FFT_Object, FFT_Label, FFT_Combination, FFT_File, FFT_Paint, FFT_Calculation, FFT_Period, FFT_LinkToField, FFT_Reminder});
}

void omField::loadCommon(const omXmlElement &element)
{
    // A missing d sets DM_Tab, whatever display held before. The tab number is written by
    // appendOpeningTag but not read here, so it has to be set separately.
    display = omXml::intOr(element, "d", DM_Tab);
    inFilter = omXml::has(element, "f");
    omXml::readText(element, "pr", &prefix);
    omXml::readText(element, "tip", &tooltip);
}

QString omField::fullName() const
{
    return prefix + name;
}

bool omField::hasColumn(int kind)
{
    return kind != FFT_Label && kind != FFT_Paint && kind != FFT_LinkToField
        && kind != FFT_Reminder;
}

// Differs from hasColumn for one kind: a Link-to-field has a value to show, though no column
// stores it.
bool omField::hasValue(int kind)
{
    return kind != FFT_Label && kind != FFT_Paint && kind != FFT_Reminder;
}

bool omField::isDisplayable(int kind)
{
    // The test for a known kind is needed because the two exclusions alone would let a code such
    // as -1 through.
    return isFieldKind(kind) && kind != FFT_Label && kind != FFT_Paint;
}

bool omField::isSortable(int kind)
{
    return kindIn(kind, {FFT_String, FFT_Number, FFT_Date, FFT_Time, FFT_Switch, FFT_Composite, FFT_Object, FFT_Calculation});
}

bool omField::isImportable(int kind)
{
    return kindIn(kind, {FFT_String, FFT_Number, FFT_Date, FFT_Time, FFT_Switch, FFT_Object, FFT_Combination});
}

bool omField::isCalcOperand(int kind)
{
    return kindIn(kind, {FFT_Number, FFT_Date, FFT_Time, FFT_Object, FFT_Calculation});
}

bool omField::isCalcOperand(const omField *field)
{
    return field && isCalcOperand(field->kind);
}

bool omField::isDateValued(const omField *field)
{
    if (!field)
        return false;
    if (field->kind == FFT_Date)
        return true;
    const auto calculation = dynamic_cast<const omCalcField *>(field);
    return calculation && calculation->resultKind == Enums2::CRT_Date;
}

bool omField::isLinkTarget(const omField *field)
{
    if (!field)
        return false;
    const int k = field->kind;
    // A Link-to-field passes, so one link may show another, and finding the final field can take
    // several steps.
    return k != FFT_Label && k != FFT_File && k != FFT_Paint && k != FFT_Reminder;
}

bool omField::isColorConditionOperand(const omField *field)
{
    if (!field)
        return false;
    // The result kind decides for a Calculation: a number can be compared, a date cannot, just as
    // Date fields are left out of the list below.
    if (field->kind == FFT_Calculation) {
        const auto calc = dynamic_cast<const omCalcField *>(field);
        return calc && calc->resultKind == Enums2::CRT_Number;
    }
    return kindIn(field->kind, {FFT_Number, FFT_Switch, FFT_Composite, FFT_Object});
}

bool omField::isTextLike(const omField *field, bool switchOnlyInListView)
{
    if (!field)
        return false;
    if (field->kind == FFT_Switch) {
        const auto radio = dynamic_cast<const omRadioField *>(field);
        // With the flag set, a Switch counts only when its view is 1; with the flag clear, every
        // Switch counts.
        return !switchOnlyInListView || (radio && radio->view == 1);
    }
    return kindIn(field->kind, {FFT_String, FFT_Composite, FFT_Object, FFT_Combination, FFT_File,
                                FFT_Period});
}

bool omField::isTextString(const omField *field)
{
    // The cast gives null for a null field as well as for another class, so no separate null test
    // is needed.
    const auto string = dynamic_cast<const omStringField *>(field);
    return string && string->kind == FFT_String && string->subtype == SS_Text;
}

bool omField::isInLink(const omField *field)
{
    const auto link = dynamic_cast<const omObjField *>(field);
    return link && link->kind == FFT_Object && link->inLink;
}

int omField::columnAlignment(const omField *field, const omObject *linkedObject)
{
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int centre = Qt::AlignHCenter | Qt::AlignVCenter;
    if (!field)
        return left;
    switch (field->kind) {
    case FFT_Number:
        return right;
    case FFT_Date:
    case FFT_Time:
    case FFT_Switch:
        return centre;
    case FFT_Calculation: {
        const auto calc = dynamic_cast<const omCalcField *>(field);
        // The test groups as (calc and date result) ? centre : right, so a number result lines up
        // with Number columns.
        return calc && calc->resultKind == Enums2::CRT_Date ? centre : right;
    }
    case FFT_Object: {
        // A link to objects keyed by a Number is therefore right aligned; without a key field the
        // column is left aligned.
        const omField *key = omObject::keyField(linkedObject);
        return key ? columnAlignment(key, nullptr) : left;
    }
    default:
        return left;
    }
}

// The branch is chosen by the field's class, not its kind code. Classes without a branch, such as
// File or Period, end at the empty text.
QString omField::defaultValue(bool storedForm, bool emptyNumber) const
{
    if (const auto string = dynamic_cast<const omStringField *>(this))
        return string->defaultText;
    if (const auto number = dynamic_cast<const omNumberField *>(this)) {
        // The other modes depend on values of existing records, which are not looked up here, so
        // the result is only a placeholder in both forms.
        if (number->initialMode != NIM_Value)
            return emptyNumber ? QString() : QStringLiteral("0");
        if (storedForm)
            return DecimalRound::fixed(number->initialValue, number->decimals);
        return DecimalRound::localized(QLocale(), number->initialValue, number->decimals, true);
    }
    if (const auto date = dynamic_cast<const omDateField *>(this)) {
        if (date->view != 0)
            return QString();
        const QDate today = QDate::currentDate();
        // The day number is the Julian day: 1 January 2000 gives "2451545".
        if (storedForm)
            return QString::number(today.toJulianDay());
        // The fixed format is the fallback while no usefulFunctions instance exists; 5 March 2024
        // then reads "05.03.2024".
        return today.toString(usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                        : QStringLiteral("dd.MM.yyyy"));
    }
    if (const auto time = dynamic_cast<const omTimeField *>(this)) {
        if (time->view != TV_Value)
            return QString();
        // Half past nine in the morning is stored as "0930" and shown as "09:30". The leading zero
        // keeps stored times at four digits, so their text order is their time order.
        return QTime::currentTime().toString(storedForm ? QStringLiteral("HHmm") : QStringLiteral("HH:mm"));
    }
    if (const auto radio = dynamic_cast<const omRadioField *>(this))
        return radio->variants.isEmpty() ? QString() : radio->variants.first();
    if (const auto link = dynamic_cast<const omObjField *>(this))
        return link->initialValue;
    return QString();
}

// For the kinds that write their name themselves: a Label encodes it as Base64, and an Object
// field places its blanks differently.
QString omField::openingTag() const
{
    QString text;
    appendOpeningTag(&text);
    return text;
}

void omField::appendOpeningTag(QString *text) const
{
    text->append(QLatin1String("<F"));
    omXml::appendAttr(text, "id", id);
    omXml::appendAttr(text, "t", kind);
    omXml::appendAttr(text, "d", display);
    omXml::appendAttr(text, "tab", tab);
}

// The element is left open: the caller adds its own attributes and must close it with "/>".
QString omField::opening()
{
    // A raw double quote would end the attribute value early, so the name 5" pipe becomes 5''
    // pipe.
    if (name.contains(QLatin1Char('"')))
        name.replace(QLatin1Char('"'), QLatin1String("''"));
    if (tooltip.contains(QLatin1Char('"')))
        tooltip.replace(QLatin1Char('"'), QLatin1String("''"));
    QString text;
    // Room for the field's own attributes after these.
    text.reserve(160 + name.size() + prefix.size() + tooltip.size());
    appendOpeningTag(&text);
    omXml::appendAttr(&text, "n", name);
    if (!prefix.isEmpty())
        omXml::appendAttr(&text, "pr", prefix);
    if (!tooltip.isEmpty())
        omXml::appendAttr(&text, "tip", tooltip);
    return text;
}
