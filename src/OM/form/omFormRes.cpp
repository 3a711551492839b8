/*
 * Builds, copies, reads and writes a result form, and finds its computed columns by id or full
 * name. Load takes the attributes, the field list, the result fields under RF and then the
 * post-calculations under PCC, and Serialize writes them in the same order. The form owns the
 * parts of both lists: copies duplicate them and clearParts deletes them. Taking conditions apart
 * is handed over to omScan.
 */
#include "omFormRes.h"

#include "OM/field/omField.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/formulaScanners.h"
#include "OM/omObject.h"
#include "OM/omParts.h"
#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDebug>

namespace {

// Compares the whole full name, prefix included and case-sensitive. The first match in form order
// wins; null when none.
template <class T>
T *byFullName(const QList<T *> &parts, const QString &fullName)
{
    for (T *part : parts) {
        if (part->fullName() == fullName)
            return part;
    }
    return nullptr;
}

} // namespace

omFormRes::omFormRes()
{
    formType = Enums::FT_Result;
}

omFormRes::omFormRes(int id, const QString &name, int objectId) : omForm(id, name, objectId)
{
    formType = Enums::FT_Result;
}

omFormRes::omFormRes(const omFormRes &other)
    : omForm(other),
      omFormFieldList(other),
      resultKind(other.resultKind),
      postCondition(other.postCondition),
      nextResultFieldId(other.nextResultFieldId),
      resultFields(omParts::copyAll(other.resultFields)),
      postCalcs(omParts::copyAll(other.postCalcs))
{
}

omFormRes &omFormRes::operator=(const omFormRes &other)
{
    // Assigning a form to itself must stop here, since clearParts would otherwise delete the parts
    // about to be copied.
    if (this == &other)
        return *this;
    omForm::operator=(other);
    omFormFieldList::operator=(other);
    clearParts();
    resultKind = other.resultKind;
    postCondition = other.postCondition;
    nextResultFieldId = other.nextResultFieldId;
    resultFields = omParts::copyAll(other.resultFields);
    postCalcs = omParts::copyAll(other.postCalcs);
    return *this;
}

omFormRes::~omFormRes()
{
    clearParts();
}

void omFormRes::clearParts()
{
    // The lists are emptied after the deletion so that no dangling pointers stay behind when the
    // form lives on, as in an assignment.
    qDeleteAll(resultFields);
    resultFields.clear();
    qDeleteAll(postCalcs);
    postCalcs.clear();
}

void omFormRes::Load(const omXmlElement &element)
{
    loadCommon(element);
    readButtonsAndTabs(element);
    omXml::readInt(element, "rt", &resultKind);
    omXml::readInt(element, "nrfid", &nextResultFieldId);
    omXml::readTested(element, "pcf", &postCondition);

    if (!readFieldList(element))
        reportMissingFieldList();
    const omXmlElement &resultList = element.firstChildElement(QLatin1String("RF"));
    for (const omXmlElement &child : resultList.children()) {
        // An entry without an id is noted as a problem and left out; the entries after it are
        // still read.
        if (!omXml::has(child, "id")) {
            qDebug() << "result field id not found, skip and continue";
            addProblem(QStringLiteral("a result field without id was passed over"));
            continue;
        }
        auto *resultField = new omFormResResField;
        resultField->Load(child);
        resultFields << resultField;
        // Keeps the next id above the loaded ones, even when the stored counter is too low: a
        // counter of 3 with fields 2 and 5 ends at 6. A higher stored counter stays as it is.
        nextResultFieldId = qMax(nextResultFieldId, resultField->id + 1);
    }
    // Unlike result fields, post-calculations are taken without an id too, as they may be
    // addressed by full name.
    const omXmlElement &postList = element.firstChildElement(QLatin1String("PCC"));
    for (const omXmlElement &child : postList.children()) {
        auto *postCalc = new omFormResPostCalc;
        postCalc->Load(child);
        postCalcs << postCalc;
    }
}

QString omFormRes::Serialize()
{
    QString text = startTag() + buttonsAndTabsPieces() + omXml::attrAfter("rt", resultKind)
        + omXml::attrAfter("nrfid", nextResultFieldId);
    // The condition goes out in Base64, and an empty one leaves no attribute.
    if (!postCondition.isEmpty())
        text += omXml::attrAfter("pcf", omXml::toBase64(postCondition));
    text += QLatin1Char('>') + fieldListText();
    if (!resultFields.isEmpty())
        text += QLatin1String("<RF>") + omParts::serializeAll(resultFields) + QLatin1String("</RF>");
    if (!postCalcs.isEmpty())
        text += QLatin1String("<PCC>") + omParts::serializeAll(postCalcs) + QLatin1String("</PCC>");
    text += QLatin1String("</FR>");
    return text;
}

omForm *omFormRes::clone() const
{
    return new omFormRes(*this);
}

omFormResResField *omFormRes::resultFieldById(int id) const
{
    return omParts::byId(resultFields, id);
}

omFormResResField *omFormRes::resultFieldByName(const QString &fullName) const
{
    return byFullName(resultFields, fullName);
}

omFormResPostCalc *omFormRes::postCalcByName(const QString &fullName) const
{
    return byFullName(postCalcs, fullName);
}

// With a null main object the list holds just the names of the result fields and
// post-calculations. Equal names are not merged.
QStringList omFormRes::operandNames(const omObject *mainObject) const
{
    QStringList names;
    if (mainObject) {
        for (const omField *field : mainObject->fields)
            names << field->fullName();
    }
    for (const omFormResResField *resultField : resultFields)
        names << resultField->fullName();
    for (const omFormResPostCalc *postCalc : postCalcs)
        names << postCalc->fullName();
    return names;
}

QStringList omFormRes::postCondTerms() const
{
    return omScan::resultConditionTerms(postCondition);
}

QStringList omFormRes::splitCondition(const QString &term)
{
    return omScan::splitResultCondition(term);
}

const QStringList &omFormRes::operators()
{
    return omScan::conditionOperators();
}
