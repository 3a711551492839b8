#pragma once

#include "OM/omXml.h"

#include <QDebug>
#include <QObject>
#include <QString>

// What the fields of link and result forms share: the id and kind of the object field they stand
// for, the in-list flag (true in a new field) and the filter mode (0 none, 1 visible, 2 hidden),
// reached through virtual accessors that a Link-to-field field forwards to the field it wraps.
// Self is the base class of one form type's fields.
template <class Self>
class omFormFieldCore : public QObject
{
public:
    omFormFieldCore() = default;
    explicit omFormFieldCore(int kind) : kind(kind) {}
    omFormFieldCore(const omFormFieldCore &other)
        : QObject(), id(other.id), kind(other.kind), m_inList(other.m_inList), m_filterMode(other.m_filterMode)
    {
    }
    omFormFieldCore &operator=(const omFormFieldCore &other)
    {
        id = other.id;
        kind = other.kind;
        m_inList = other.m_inList;
        m_filterMode = other.m_filterMode;
        return *this;
    }

    int id = -1;
    int kind = -1;

    virtual bool inList() const { return m_inList; }
    virtual void setInList(bool inList) { m_inList = inList; }
    virtual int filterMode() const { return m_filterMode; }
    virtual void setFilterMode(int mode) { m_filterMode = mode; }
    // The wrapped field of a Link-to-field field (null when it wraps none), else the field itself.
    virtual Self *effective() { return static_cast<Self *>(this); }

    virtual void Load(const omXmlElement &)
    {
        qDebug().noquote() << QStringLiteral("WARNING! virtual %1::Load").arg(className());
    }
    // The whole element F.
    virtual QString serialize()
    {
        qDebug().noquote() << QStringLiteral("WARNING! %1::serialize").arg(className());
        return QString();
    }
    // The attribute pieces between the opening and "/>", each ending in one blank.
    virtual QString pieces() const
    {
        return omXml::listPiece(m_inList) + omXml::filterPiece(m_filterMode);
    }
    // A deep copy of the field's own class.
    virtual Self *clone() const = 0;

protected:
    // `<F id="…" t="…" ` + pieces() + `/>`
    QString elementText() const
    {
        return QLatin1String("<F ") + omXml::attrAfter("id", id) + omXml::attrAfter("t", kind)
            + pieces() + QLatin1String("/>");
    }
    // The in-list flag from "l" and, when asked, the filter mode from "f".
    void loadListAndFilter(const omXmlElement &element, bool withFilter)
    {
        m_inList = omXml::has(element, "l");
        if (withFilter)
            omXml::readInt(element, "f", &m_filterMode);
    }

    bool m_inList = true;
    int m_filterMode = 0;

private:
    static QString className() { return QString::fromLatin1(Self::staticMetaObject.className()); }
};
