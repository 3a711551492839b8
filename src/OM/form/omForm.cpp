/*
 * Holds what all kinds of forms share: identity, copying, the common XML attributes and the list
 * of load problems. A derived form overrides Load, Serialize and clone, and builds on loadCommon
 * and startTag for the shared attributes. createForm picks the derived class from the type number.
 */
#include "omForm.h"

#include "OM/form/omFormBal.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormRes.h"
#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDebug>

omForm::omForm() = default;

omForm::omForm(int id, const QString &name, int objectId)
    : id(id == -1 ? 1 : id), name(name), objectId(objectId)
{
}

// A QObject cannot be copied, so its part starts fresh, without parent or connections, and the
// assignment copies the form's own members.
omForm::omForm(const omForm &other) : QObject()
{
    *this = other;
}

// The load problems are not carried over; the target keeps its own list.
omForm &omForm::operator=(const omForm &other)
{
    formType = other.formType;
    id = other.id;
    name = other.name;
    objectId = other.objectId;
    prefix = other.prefix;
    group = other.group;
    hideRecordCount = other.hideRecordCount;
    return *this;
}

omForm::~omForm() = default;

void omForm::Load(const omXmlElement &)
{
    qDebug() << "Warning! virtual omForm::Load";
}

QString omForm::Serialize()
{
    qDebug() << "Warning! virtual omForm::serialize";
    return QString();
}

omForm *omForm::clone() const
{
    return new omForm(*this);
}

QString omForm::fullName() const
{
    return prefix + name;
}

omForm *omForm::createForm(int formType, int id, const QString &name, int objectId)
{
    switch (formType) {
    case Enums::FT_Link: return new omFormLink(id, name, objectId);
    case Enums::FT_Result: return new omFormRes(id, name, objectId);
    case Enums::FT_Balance: return new omFormBal(id, name, objectId);
    default: return nullptr;
    }
}

// The tag is left open so that a derived form can add its attributes and then close it.
QString omForm::startTag() const
{
    QString text = QLatin1String("<FR ") + omXml::attrAfter("t", formType) + omXml::attrAfter("id", id)
        + omXml::attrAfter("n", name) + omXml::attrAfter("oid", objectId)
        + omXml::textPiece("pr", prefix) + omXml::textPiece("g", group);
    if (hideRecordCount)
        text += QLatin1String("hrc=\"1\" ");
    return text;
}

void omForm::loadCommon(const omXmlElement &element)
{
    omXml::readText(element, "pr", &prefix);
    omXml::readText(element, "g", &group);
    hideRecordCount = omXml::has(element, "hrc");
}

void omForm::addProblem(const QString &text)
{
    // The id is made a string so that all three texts go into one arg call, which does not replace
    // a "%1" that happens to stand in the name.
    loadProblems << QStringLiteral("Form %1 \"%2\": %3").arg(QString::number(id), name, text);
}

void omForm::reportMissingFieldList()
{
    qDebug().noquote() << QStringLiteral("No fields in form \"%1\"").arg(name);
    addProblem(QStringLiteral("the field list is missing"));
}
