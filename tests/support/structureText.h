#pragma once

#include "OM/form/omForm.h"
#include "OM/omXml.h"

#include <QDomDocument>

#include <QString>
#include <QStringList>

// Small structure texts for tests, in the form the structure writers give.
namespace structureText {

// A field element of an object; extra holds further attributes, each with a blank before it.
inline QString field(int id, int kind, const QString &name, const QString &extra = QString())
{
    return QStringLiteral("<F id=\"%1\" t=\"%2\" d=\"1\" tab=\"1\" n=\"%3\"%4/>")
        .arg(QString::number(id), QString::number(kind), omXml::esc(name), extra);
}

inline QString calc(int id, const QString &name, const QString &formula, int resultKind = 1)
{
    return field(id, 24, name, omXml::attr("res", resultKind) + omXml::attr("fla", formula));
}

inline QString period(int id, const QString &name, const QString &first, const QString &second)
{
    return field(id, 25, name, omXml::attr("df1", first) + omXml::attr("df2", second) + omXml::attr("perd", 3));
}

inline QString link(int id, const QString &name, int objectId, bool inLink = false)
{
    return field(id, 10, name,
                 (inLink ? QStringLiteral(" in_link=\"1\"") : QString()) + omXml::attr("oid", objectId)
                     + omXml::attr("def", QString()));
}

inline QString object(int id, const QString &name, const QStringList &fields, int type = 1,
                      const QString &prefix = QString())
{
    return QStringLiteral("<O id=\"%1\" t=\"%2\" n=\"%3\" %4sf=\"-1\" sf2=\"-1\" ><FF nid=\"500\">%5</FF></O>")
        .arg(QString::number(id), QString::number(type), omXml::esc(name),
             prefix.isEmpty() ? QString() : omXml::attrAfter("pr", prefix), fields.join(QString()));
}

// A whole structure: the objects in OO with the given seq, the forms in VF.
inline QString structure(const QStringList &objects, const QString &seq = QString(),
                         const QStringList &forms = QStringList(), const QString &version = QStringLiteral("4.5"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"%1\">\n<OO nid=\"20\" seq=\"%2\">")
               .arg(version, seq)
           + objects.join(QString()) + QStringLiteral("</OO>\n<VF>") + forms.join(QString())
           + QStringLiteral("</VF></DB>");
}

// A form read from its FR element as the structure reader reads it; owned by the caller.
inline omForm *form(const QString &element)
{
    QDomDocument document;
    document.setContent(element);
    QDomElement root = document.documentElement();
    omForm *made = omForm::createForm(root.attribute(QStringLiteral("t")).toInt(), root.attribute(QStringLiteral("id")).toInt(),
                                      root.attribute(QStringLiteral("n")), root.attribute(QStringLiteral("oid")).toInt());
    if (made)
        made->Load(omXmlElement::fromDom(root));
    return made;
}

} // namespace structureText
