#include "omFormLink.h"

#include "OM/form/omFormLinkChild.h"
#include "OM/formLinkField/omFormLinkFLinkField.h"
#include "OM/formLinkField/omFormLinkField.h"
#include "OM/omParts.h"
#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDebug>
#include <QDomElement>

omFormLink::omFormLink()
{
    formType = Enums::FT_Link;
}

omFormLink::omFormLink(int id, const QString &name, int objectId) : omForm(id, name, objectId)
{
    formType = Enums::FT_Link;
}

omFormLink::omFormLink(const omFormLink &other) : omForm(other)
{
    *this = other;
}

omFormLink &omFormLink::operator=(const omFormLink &other)
{
    if (this == &other)
        return *this;
    omForm::operator=(other);
    clearParts();
    fields = omParts::cloneAll(other.fields);
    buttons = other.buttons;
    tabs = other.tabs;
    editTabs = other.editTabs;
    templateFolder = other.templateFolder;
    children = omParts::copyAll(other.children);
    return *this;
}

omFormLink::~omFormLink()
{
    clearParts();
}

void omFormLink::clearParts()
{
    qDeleteAll(fields);
    fields.clear();
    qDeleteAll(children);
    children.clear();
}

void omFormLink::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    loadCommon(element);
    if (omXml::has(element, "btn"))
        buttons = omXml::intList(omXml::text(element, "btn"), false);
    if (omXml::has(element, "etabs"))
        editTabs = omXml::intList(omXml::text(element, "etabs"), true);
    if (omXml::has(element, "tabs"))
        tabs = omXml::intList(omXml::text(element, "tabs"), true);
    omXml::readText(element, "tsd", &templateFolder);

    const QDomElement fieldList = element.firstChildElement(QStringLiteral("FF"));
    if (fieldList.isNull()) {
        qDebug().noquote() << QStringLiteral("No fields in form \"%1\"").arg(name);
        addProblem(QStringLiteral("the field list is missing"));
    } else {
        omParts::readFormFields<omFormLinkField, omFormLinkFLinkField>(fieldList, &fields);
    }
    const QDomElement childList = element.firstChildElement(QStringLiteral("CC"));
    for (QDomElement child = childList.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        auto *entry = new omFormLinkChild;
        entry->Load(&child);
        children << entry;
    }
}

QString omFormLink::Serialize()
{
    QString text = startTag() + omXml::attrAfter("btn", omXml::joinInts(buttons))
        + omXml::attrAfter("etabs", omXml::joinInts(editTabs))
        + omXml::attrAfter("tabs", omXml::joinInts(tabs)) + omXml::textPiece("tsd", templateFolder)
        + QLatin1String("><FF>") + omParts::serializeAll(fields) + QLatin1String("</FF>");
    if (!children.isEmpty())
        text += QLatin1String("<CC>") + omParts::serializeAll(children) + QLatin1String("</CC>");
    return text + QLatin1String("</FR>");
}

omForm *omFormLink::clone() const
{
    return new omFormLink(*this);
}

omFormLinkField *omFormLink::fieldById(int id) const
{
    return omParts::byId(fields, id);
}

QList<omFormLinkField *> omFormLink::fieldsOfType(int kind) const
{
    return omParts::ofKinds(fields, {kind});
}

QList<omFormLinkField *> omFormLink::fieldsOfTypes(const QList<int> &kinds) const
{
    return omParts::ofKinds(fields, kinds);
}

omFormLinkChild *omFormLink::childByObjectId(int objectId) const
{
    for (omFormLinkChild *child : children) {
        if (child->childObjectId == objectId)
            return child;
    }
    return nullptr;
}
