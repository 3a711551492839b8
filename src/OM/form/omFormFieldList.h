#pragma once

#include "OM/omParts.h"
#include "OM/omXml.h"

#include <QList>

// What link and result forms both hold: their fields (owned, deep-copied), their record buttons
// and the tabs editable from the form, with the lookups and the reading and writing of these.
template <class Field, class Wrapper>
class omFormFieldList
{
public:
    // In form order.
    QList<Field *> fields;
    // Enums::FormButton codes in list order.
    QList<int> buttons;
    // The tabs whose fields may be edited; the first is the tab a record dialog opens on.
    QList<int> editTabs;

    // The first field with that id; null when none.
    Field *fieldById(int id) const { return omParts::byId(fields, id); }
    QList<Field *> fieldsOfType(int kind) const { return omParts::ofKinds(fields, {kind}); }
    // By the fields' own kinds, so a Link-to-field field counts as 26.
    QList<Field *> fieldsOfTypes(const QList<int> &kinds) const { return omParts::ofKinds(fields, kinds); }

protected:
    omFormFieldList() = default;
    omFormFieldList(const omFormFieldList &other)
        : fields(omParts::cloneAll(other.fields)), buttons(other.buttons), editTabs(other.editTabs)
    {
    }
    omFormFieldList &operator=(const omFormFieldList &other)
    {
        if (this != &other) {
            qDeleteAll(fields);
            fields = omParts::cloneAll(other.fields);
            buttons = other.buttons;
            editTabs = other.editTabs;
        }
        return *this;
    }
    ~omFormFieldList() { qDeleteAll(fields); }

    // "btn" (repeats stay) and "etabs" (repeats removed), each when present.
    void readButtonsAndTabs(const omXmlElement &formElement)
    {
        if (omXml::has(formElement, "btn"))
            buttons = omXml::intList(omXml::text(formElement, "btn"), false);
        if (omXml::has(formElement, "etabs"))
            editTabs = omXml::intList(omXml::text(formElement, "etabs"), true);
    }
    // The fields of the first child FF; false when there is none.
    bool readFieldList(const omXmlElement &formElement)
    {
        const omXmlElement &list = formElement.firstChildElement(QLatin1String("FF"));
        if (list.isNull())
            return false;
        omParts::readFormFields<Field, Wrapper>(list, &fields);
        return true;
    }
    // `btn="…" etabs="…" `
    QString buttonsAndTabsPieces() const
    {
        return omXml::attrAfter("btn", omXml::joinInts(buttons))
            + omXml::attrAfter("etabs", omXml::joinInts(editTabs));
    }
    // The element FF, also when empty.
    QString fieldListText() const
    {
        return QLatin1String("<FF>") + omParts::serializeAll(fields) + QLatin1String("</FF>");
    }
};
