#pragma once

#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QList>

// What the forms do alike with their lists of parts: copy, look up, read and write them.
namespace omParts {

// Deep copies of form fields, each of its own class.
template <class T>
QList<T *> cloneAll(const QList<T *> &parts)
{
    QList<T *> copies;
    for (const T *part : parts)
        copies << part->clone();
    return copies;
}

// Deep copies of parts that are plain classes, by their copy constructor.
template <class T>
QList<T *> copyAll(const QList<T *> &parts)
{
    QList<T *> copies;
    for (const T *part : parts)
        copies << new T(*part);
    return copies;
}

// The first part with that id; null when none.
template <class T>
T *byId(const QList<T *> &parts, int id)
{
    for (T *part : parts) {
        if (part->id == id)
            return part;
    }
    return nullptr;
}

// The parts whose own kind is in the list, in list order.
template <class T>
QList<T *> ofKinds(const QList<T *> &parts, const QList<int> &kinds)
{
    QList<T *> found;
    for (T *part : parts) {
        if (kinds.contains(part->kind))
            found << part;
    }
    return found;
}

template <class T>
QString serializeAll(const QList<T *> &parts)
{
    QString text;
    for (T *part : parts)
        text += part->serialize();
    return text;
}

// Reads the field elements of a link or result form's FF: an element without "t", or without an
// "id", or of a kind the factory does not make, is passed over. A Link-to-field field gets the
// field of the kind its "it" names (never another Link-to-field field) before it reads itself.
template <class Field, class Wrapper>
void readFormFields(const omXmlElement &list, QList<Field *> *fields)
{
    for (const omXmlElement &child : list.children()) {
        const int id = omXml::intOr(child, "id", -1);
        if (!omXml::has(child, "t"))
            continue;
        const int kind = omXml::toInt(omXml::text(child, "t"));
        if (kind == -1 || id == -1)
            continue;
        Field *field = Field::createField(kind, id);
        if (!field)
            continue;
        const int innerKind = omXml::intOr(child, "it", -1);
        if (kind == Enums::FFT_LinkToField && innerKind != -1 && innerKind != Enums::FFT_LinkToField) {
            if (Field *inner = Field::createField(innerKind, id))
                static_cast<Wrapper *>(field)->setField(inner);
        }
        field->Load(child);
        fields->append(field);
    }
}

} // namespace omParts
