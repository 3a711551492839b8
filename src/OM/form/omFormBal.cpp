/*
 * Loads, saves and copies a balance form, which has column titles, display switches and three
 * collections of parts: extra fields, source objects and filter fields. The form owns the parts
 * through raw pointers, so copying duplicates them and clearParts deletes them. Load reads the
 * parts from the child elements FF, BOO and FIF, and Serialize writes them back in that order.
 */
#include "omFormBal.h"

#include "OM/form/omFormBalExtraField.h"
#include "OM/form/omFormBalObj.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/omParts.h"
#include "OM/omXml.h"
#include "classes/Enums.h"
#include "classes/Translator.h"

omFormBal::omFormBal()
{
    formType = Enums::FT_Balance;
    setDefaultTitles();
}

omFormBal::omFormBal(int id, const QString &name, int objectId) : omForm(id, name, objectId)
{
    formType = Enums::FT_Balance;
    setDefaultTitles();
}

// The new form has no parts yet, so the clearParts inside the assignment has nothing to delete.
omFormBal::omFormBal(const omFormBal &other) : omForm(other)
{
    *this = other;
}

omFormBal &omFormBal::operator=(const omFormBal &other)
{
    // Without this test a self-assignment would delete the very parts it is about to copy.
    if (this == &other)
        return *this;
    omForm::operator=(other);
    clearParts();
    operationTitle = other.operationTitle;
    dateTitle = other.dateTitle;
    incomeTitle = other.incomeTitle;
    expenseTitle = other.expenseTitle;
    balanceTitle = other.balanceTitle;
    showOperation = other.showOperation;
    dateAscending = other.dateAscending;
    showMoney = other.showMoney;
    nextExtraId = other.nextExtraId;
    extraFields = omParts::copyAll(other.extraFields);
    // Each source is duplicated, since both forms delete their own sources.
    for (auto it = other.sources.cbegin(); it != other.sources.cend(); ++it)
        sources.insert(it.key(), new omFormBalObj(*it.value()));
    filterFields = omParts::cloneAll(other.filterFields);
    return *this;
}

omFormBal::~omFormBal()
{
    clearParts();
}

// Serialize writes these texts out, so a saved form carries the titles as they were when set.
void omFormBal::setDefaultTitles()
{
    operationTitle = trc(QStringLiteral("Operation"));
    dateTitle = trc(QStringLiteral("Date"));
    incomeTitle = trc(QStringLiteral("Income"));
    expenseTitle = trc(QStringLiteral("Expense"));
    balanceTitle = trc(QStringLiteral("Balance"));
}

// The containers are emptied as well as their objects deleted, because the assignment fills them
// again afterwards.
void omFormBal::clearParts()
{
    qDeleteAll(extraFields);
    extraFields.clear();
    qDeleteAll(sources);
    sources.clear();
    qDeleteAll(filterFields);
    filterFields.clear();
}

// Parts are added to those the form already holds and nothing is cleared first, so this expects a
// newly made form.
void omFormBal::Load(const omXmlElement &element)
{
    loadCommon(element);
    omXml::readText(element, "oh", &operationTitle);
    omXml::readText(element, "dh", &dateTitle);
    omXml::readText(element, "ih", &incomeTitle);
    omXml::readText(element, "eh", &expenseTitle);
    omXml::readText(element, "bh", &balanceTitle);
    showOperation = omXml::has(element, "ov");
    dateAscending = omXml::has(element, "dsa");
    showMoney = omXml::has(element, "bv");

    const omXmlElement &extraList = element.firstChildElement(QLatin1String("FF"));
    // A missing list is recorded as a load problem, and the rest of the form is still read.
    if (extraList.isNull())
        reportMissingFieldList();
    omXml::readInt(extraList, "nid", &nextExtraId);
    for (const omXmlElement &child : extraList.children()) {
        // An entry without an id or a type is passed over.
        if (!omXml::has(child, "id") || !omXml::has(child, "t"))
            continue;
        auto *extra = new omFormBalExtraField(omXml::toInt(omXml::text(child, "t")),
                                              omXml::toInt(omXml::text(child, "id")),
                                              omXml::text(child, "h"));
        extraFields << extra;
        // Keeps the next id above the ids of the loaded fields, whatever the stored counter says:
        // a counter of 3 and a field with id 5 give 6.
        nextExtraId = qMax(nextExtraId, extra->id + 1);
    }

    const omXmlElement &sourceList = element.firstChildElement(QLatin1String("BOO"));
    for (const omXmlElement &child : sourceList.children()) {
        if (!omXml::has(child, "oid"))
            continue;
        auto *source = new omFormBalObj;
        source->Load(child);
        // When two entries name the same object the later one wins, and the earlier is deleted
        // here; with no earlier entry take gives null, which delete ignores.
        delete sources.take(source->objectId);
        sources.insert(source->objectId, source);
    }

    const omXmlElement &filterList = element.firstChildElement(QLatin1String("FIF"));
    for (const omXmlElement &child : filterList.children()) {
        if (!omXml::has(child, "id") || !omXml::has(child, "t"))
            continue;
        omFormBalField *field = omFormBalField::createField(omXml::toInt(omXml::text(child, "t")),
                                                            omXml::toInt(omXml::text(child, "id")));
        if (!field)
            continue;
        field->Load(child);
        filterFields << field;
    }
}

// Continues the open tag from startTag, where each attribute ends in a blank, and closes it just
// before FF.
QString omFormBal::Serialize()
{
    QString text = startTag() + omXml::attrAfter("oh", operationTitle);
    if (showOperation)
        text += QLatin1String("ov=\"1\" ");
    text += omXml::attrAfter("dh", dateTitle);
    if (dateAscending)
        text += QLatin1String("dsa=\"1\" ");
    text += omXml::attrAfter("ih", incomeTitle) + omXml::attrAfter("eh", expenseTitle)
        + omXml::attrAfter("bh", balanceTitle);
    if (showMoney)
        text += QLatin1String("bv=\"1\" ");
    // FF is written even without extra fields, because it carries the id counter and Load reports
    // a problem when it is missing.
    text += QLatin1String("><FF");
    omXml::appendAttr(&text, "nid", nextExtraId);
    text += QLatin1Char('>');
    text += omParts::serializeAll(extraFields);
    text += QLatin1String("</FF>");
    // BOO and FIF are left out when empty, and Load does not report their absence.
    if (!sources.isEmpty())
        text += QLatin1String("<BOO>") + omParts::serializeAll(sources.values()) + QLatin1String("</BOO>");
    if (!filterFields.isEmpty())
        text += QLatin1String("<FIF>") + omParts::serializeAll(filterFields) + QLatin1String("</FIF>");
    text += QLatin1String("</FR>");
    return text;
}

// Overridden so that a copy made through an omForm pointer is a full balance form with its own
// parts.
omForm *omFormBal::clone() const
{
    return new omFormBal(*this);
}

omFormBalExtraField *omFormBal::extraFieldById(int id) const
{
    return omParts::byId(extraFields, id);
}

omFormBalField *omFormBal::filterFieldById(int id) const
{
    return omParts::byId(filterFields, id);
}

// An unknown id gives null and adds no entry; the form keeps ownership of the returned object.
omFormBalObj *omFormBal::balanceObject(int sourceObjectId) const
{
    return sources.value(sourceObjectId);
}
