#include "omFormRes.h"

#include "OM/field/omField.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/formResField/omFormResFLinkField.h"
#include "OM/formResField/omFormResField.h"
#include "OM/formulaScanners.h"
#include "OM/omObject.h"
#include "OM/omParts.h"
#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDebug>
#include <QDomElement>

namespace {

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

omFormRes::omFormRes(const omFormRes &other) : omForm(other)
{
    *this = other;
}

omFormRes &omFormRes::operator=(const omFormRes &other)
{
    if (this == &other)
        return *this;
    omForm::operator=(other);
    clearParts();
    buttons = other.buttons;
    editTabs = other.editTabs;
    resultKind = other.resultKind;
    postCondition = other.postCondition;
    nextResultFieldId = other.nextResultFieldId;
    fields = omParts::cloneAll(other.fields);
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
    qDeleteAll(fields);
    fields.clear();
    qDeleteAll(resultFields);
    resultFields.clear();
    qDeleteAll(postCalcs);
    postCalcs.clear();
}

void omFormRes::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    loadCommon(element);
    if (omXml::has(element, "btn"))
        buttons = omXml::intList(omXml::text(element, "btn"), false);
    if (omXml::has(element, "etabs"))
        editTabs = omXml::intList(omXml::text(element, "etabs"), true);
    omXml::readInt(element, "rt", &resultKind);
    omXml::readInt(element, "nrfid", &nextResultFieldId);
    omXml::readTested(element, "pcf", &postCondition);

    const QDomElement fieldList = element.firstChildElement(QStringLiteral("FF"));
    if (fieldList.isNull()) {
        qDebug().noquote() << QStringLiteral("No fields in form \"%1\"").arg(name);
        addProblem(QStringLiteral("the field list is missing"));
    } else {
        omParts::readFormFields<omFormResField, omFormResFLinkField>(fieldList, &fields);
    }
    const QDomElement resultList = element.firstChildElement(QStringLiteral("RF"));
    for (QDomElement child = resultList.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (!omXml::has(child, "id")) {
            qDebug() << "result field id not found, skip and continue";
            addProblem(QStringLiteral("a result field without id was passed over"));
            continue;
        }
        auto *resultField = new omFormResResField;
        resultField->Load(&child);
        resultFields << resultField;
        nextResultFieldId = qMax(nextResultFieldId, resultField->id + 1);
    }
    const QDomElement postList = element.firstChildElement(QStringLiteral("PCC"));
    for (QDomElement child = postList.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        auto *postCalc = new omFormResPostCalc;
        postCalc->Load(&child);
        postCalcs << postCalc;
    }
}

QString omFormRes::Serialize()
{
    QString text = startTag() + omXml::attrAfter("btn", omXml::joinInts(buttons))
        + omXml::attrAfter("etabs", omXml::joinInts(editTabs)) + omXml::attrAfter("rt", resultKind)
        + omXml::attrAfter("nrfid", nextResultFieldId);
    if (!postCondition.isEmpty())
        text += omXml::attrAfter("pcf", omXml::toBase64(postCondition));
    text += QLatin1String("><FF>") + omParts::serializeAll(fields) + QLatin1String("</FF>");
    if (!resultFields.isEmpty())
        text += QLatin1String("<RF>") + omParts::serializeAll(resultFields) + QLatin1String("</RF>");
    if (!postCalcs.isEmpty())
        text += QLatin1String("<PCC>") + omParts::serializeAll(postCalcs) + QLatin1String("</PCC>");
    return text + QLatin1String("</FR>");
}

omForm *omFormRes::clone() const
{
    return new omFormRes(*this);
}

omFormResField *omFormRes::fieldById(int id) const
{
    return omParts::byId(fields, id);
}

QList<omFormResField *> omFormRes::fieldsOfType(int kind) const
{
    return omParts::ofKinds(fields, {kind});
}

QList<omFormResField *> omFormRes::fieldsOfTypes(const QList<int> &kinds) const
{
    return omParts::ofKinds(fields, kinds);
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
