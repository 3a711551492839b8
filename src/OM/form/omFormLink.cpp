/*
 * Builds, copies, reads and writes a link form together with its child lists. Load and Serialize
 * leave the common attributes to omForm and the fields, buttons and edit tabs to omFormFieldList,
 * and handle the card tabs, template folder and children themselves. The form owns its children,
 * so copies duplicate them and the destructor deletes them.
 */
#include "omFormLink.h"

#include "OM/form/omFormLinkChild.h"
#include "OM/omParts.h"
#include "OM/omXml.h"
#include "classes/Enums.h"

omFormLink::omFormLink()
{
    formType = Enums::FT_Link;
}

omFormLink::omFormLink(int id, const QString &name, int objectId) : omForm(id, name, objectId)
{
    formType = Enums::FT_Link;
}

omFormLink::omFormLink(const omFormLink &other)
    : omForm(other),
      omFormFieldList(other),
      tabs(other.tabs),
      templateFolder(other.templateFolder),
      children(omParts::copyAll(other.children))
{
}

omFormLink &omFormLink::operator=(const omFormLink &other)
{
    // Without this test clearChildren would delete the very children that are to be copied.
    if (this == &other)
        return *this;
    omForm::operator=(other);
    omFormFieldList::operator=(other);
    clearChildren();
    tabs = other.tabs;
    templateFolder = other.templateFolder;
    children = omParts::copyAll(other.children);
    return *this;
}

omFormLink::~omFormLink()
{
    clearChildren();
}

void omFormLink::clearChildren()
{
    qDeleteAll(children);
    children.clear();
}

void omFormLink::Load(const omXmlElement &element)
{
    loadCommon(element);
    readButtonsAndTabs(element);
    if (omXml::has(element, "tabs"))
        tabs = omXml::intList(omXml::text(element, "tabs"), true);
    omXml::readText(element, "tsd", &templateFolder);

    // A form without FF is reported, and loading still goes on to the children.
    if (!readFieldList(element))
        reportMissingFieldList();
    // Entries are appended to those already held, so Load expects a newly made form.
    const omXmlElement &childList = element.firstChildElement(QLatin1String("CC"));
    for (const omXmlElement &child : childList.children()) {
        auto *entry = new omFormLinkChild;
        entry->Load(child);
        children << entry;
    }
}

QString omFormLink::Serialize()
{
    QString text = startTag() + buttonsAndTabsPieces() + omXml::attrAfter("tabs", omXml::joinInts(tabs))
        + omXml::textPiece("tsd", templateFolder) + QLatin1Char('>') + fieldListText();
    // CC is left out when there are no children, whereas FF is written even when empty because
    // Load reports its absence.
    if (!children.isEmpty())
        text += QLatin1String("<CC>") + omParts::serializeAll(children) + QLatin1String("</CC>");
    text += QLatin1String("</FR>");
    return text;
}

omForm *omFormLink::clone() const
{
    return new omFormLink(*this);
}

omFormLinkChild *omFormLink::childByObjectId(int objectId) const
{
    for (omFormLinkChild *child : children) {
        if (child->childObjectId == objectId)
            return child;
    }
    return nullptr;
}
