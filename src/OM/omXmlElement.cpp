/*
 * Copies a DOM tree into plain value elements and searches them by name. fromDom calls itself for
 * each child element, so a null DOM element ends up as the null element. Lookups compare names
 * with Latin-1 text one character at a time, which needs no converted copy of the wanted name.
 */
#include "omXmlElement.h"

#include <QDomElement>
#include <QDomNamedNodeMap>

omXmlElement omXmlElement::fromDom(const QDomElement &element)
{
    if (element.isNull())
        return omXmlElement();
    omXmlElement made(element.tagName());
    const QDomNamedNodeMap attributes = element.attributes();
    made.m_attributes.reserve(attributes.count());
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        made.addAttribute(attribute.name(), attribute.value());
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        made.m_children.push_back(fromDom(child));
    return made;
}

namespace {

bool sameName(const QString &name, QLatin1String latin)
{
    if (name.size() != latin.size())
        return false;
    const QChar *c = name.constData();
    for (int i = 0; i < latin.size(); ++i) {
        if (c[i].unicode() != uchar(latin.data()[i]))
            return false;
    }
    return true;
}

} // namespace

// The pointer leads into the attribute list, so adding an attribute may leave it dangling.
const QString *omXmlElement::find(QLatin1String name) const
{
    for (const Attribute &attribute : m_attributes) {
        if (sameName(attribute.name, name))
            return &attribute.value;
    }
    return nullptr;
}

void omXmlElement::addAttribute(const QString &name, const QString &value)
{
    m_attributes.append({name, value});
}

const omXmlElement &omXmlElement::firstChildElement(QLatin1String name) const
{
    // One shared empty element stands for a missing child, so callers can chain lookups on the
    // returned reference without a test.
    static const omXmlElement null;
    for (const omXmlElement &child : m_children) {
        if (sameName(child.m_name, name))
            return child;
    }
    return null;
}

omXmlElement &omXmlElement::addChild(const QString &name)
{
    m_children.emplace_back(name);
    return m_children.back();
}
