/*
 * Loads and writes an Object field: the list flag, a jump target and a filter with two initial
 * texts, which are read and written under the filter mode.
 */
#include "omFormResObjField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormResObjField::omFormResObjField() : omFormResField(Enums::FFT_Object) {}

omFormResObjField::omFormResObjField(int id) : omFormResObjField()
{
    this->id = id;
}

void omFormResObjField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
    omXml::readInt(element, "goto", &gotoId);
    // Both texts depend on the filter mode, so "f" must have been read before.
    omXml::readFilterText(element, m_filterMode, "fini", &filterInitial);
    omXml::readFilterText(element, m_filterMode, "fini_usr", &filterUserField);
}

QString omFormResObjField::serialize()
{
    return elementText();
}

QString omFormResObjField::pieces() const
{
    // Puts the list and filter pieces together itself instead of calling the base, so that "goto"
    // stands between them.
    QString text = omXml::listPiece(m_inList);
    if (gotoId != -1)
        text += omXml::attrAfter("goto", gotoId);
    return text + omXml::filterPiece(m_filterMode)
        + omXml::filterTextPiece(m_filterMode, "fini", filterInitial)
        + omXml::filterTextPiece(m_filterMode, "fini_usr", filterUserField);
}

omFormResField *omFormResObjField::clone() const
{
    return new omFormResObjField(*this);
}
