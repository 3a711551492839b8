#pragma once

#include <QString>
#include <QVector>

#include <vector>

class QDomElement;

// An element of structure text as the model reads it: its name, its attributes as the reader gave
// them (references decoded), its child elements in order. Text between elements is not kept, for
// the model reads none. Looking up an attribute or a child that is not there gives "absent", and
// a missing child reads as the null element, which has neither attributes nor children.
class omXmlElement
{
public:
    struct Attribute
    {
        QString name;
        QString value;
    };

    omXmlElement() = default;
    explicit omXmlElement(const QString &name) : m_name(name) {}

    // The element as a DOM element holds it: its attributes and, in turn, its child elements.
    static omXmlElement fromDom(const QDomElement &element);

    bool isNull() const { return m_name.isEmpty(); }
    const QString &tagName() const { return m_name; }

    // The value of the attribute; null when the element has none of that name.
    const QString *find(QLatin1String name) const;
    // Names are unique within an element, as XML requires of a text the reader accepted.
    void addAttribute(const QString &name, const QString &value);
    void reserveAttributes(int count) { m_attributes.reserve(count); }
    const QVector<Attribute> &attributes() const { return m_attributes; }

    const std::vector<omXmlElement> &children() const { return m_children; }
    // The first child of that name; the null element when there is none.
    const omXmlElement &firstChildElement(QLatin1String name) const;
    // A new last child; valid until the next child is added to this element.
    omXmlElement &addChild(const QString &name);

private:
    QString m_name;
    QVector<Attribute> m_attributes;
    std::vector<omXmlElement> m_children;
};
