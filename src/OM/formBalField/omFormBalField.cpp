/*
 * Holds the filter settings common to the filter fields of a balance form, reads and writes them,
 * and creates the field class that fits a kind. Id and kind are set at construction and not by
 * Load, so a field has to be created through them before its settings are read.
 */
#include "omFormBalField.h"

#include "OM/formBalField/omFormBalCompositeField.h"
#include "OM/formBalField/omFormBalObjField.h"
#include "OM/formBalField/omFormBalRadioField.h"
#include "OM/formBalField/omFormBalStringField.h"
#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDebug>

using namespace Enums;

omFormBalField::omFormBalField(int kind, int id) : id(id), kind(kind) {}

omFormBalField::omFormBalField(const omFormBalField &other)
    : QObject(), id(other.id), kind(other.kind), filterMode(other.filterMode), filterInitial(other.filterInitial)
{
}

void omFormBalField::Load(const omXmlElement &element)
{
    // The mode has to be read first, because it governs how the initial filter text is read.
    filterMode = omXml::intOr(element, "f", 0);
    omXml::readFilterText(element, filterMode, "fini", &filterInitial);
}

QString omFormBalField::serialize() const
{
    return QLatin1String("<F ") + omXml::attrAfter("id", id) + omXml::attrAfter("t", kind) + pieces()
        + QLatin1String("/>");
}

// Yields a plain base field, so a derived class must override this to keep its type in copies.
omFormBalField *omFormBalField::clone() const
{
    return new omFormBalField(*this);
}

QString omFormBalField::pieces() const
{
    return omXml::filterPiece(filterMode) + omXml::filterTextPiece(filterMode, "fini", filterInitial);
}

// Four kinds have a class here; for another one the result is null, which the caller has to check.
// A created field has no settings loaded yet.
omFormBalField *omFormBalField::createField(int kind, int id)
{
    switch (kind) {
    case FFT_String: return new omFormBalStringField(id);
    case FFT_Switch: return new omFormBalRadioField(id);
    case FFT_Composite: return new omFormBalCompositeField(id);
    case FFT_Object: return new omFormBalObjField(id);
    default:
        qDebug() << "unknown form field type" << kind;
        return nullptr;
    }
}
