/*
 * Handles an Object field, which has two separate pairs of initial texts: one for new records and
 * one for the filter. Each pair has a fixed text and the name of a user value.
 */
#include "omFormLinkObjField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormLinkObjField::omFormLinkObjField() : omFormLinkField(Enums::FFT_Object) {}

omFormLinkObjField::omFormLinkObjField(int id) : omFormLinkObjField()
{
    this->id = id;
}

void omFormLinkObjField::Load(const omXmlElement &element)
{
    // Comes first because the two filter reads at the end depend on m_filterMode; the ini texts do
    // not.
    loadListAndFilter(element, true);
    omXml::readText(element, "ini", &initialValue);
    omXml::readText(element, "ini_usr", &initialUserField);
    omXml::readInt(element, "goto", &gotoId);
    omXml::readFilterText(element, m_filterMode, "fini", &filterInitial);
    omXml::readFilterText(element, m_filterMode, "fini_usr", &filterUserField);
}

QString omFormLinkObjField::serialize()
{
    return elementText();
}

QString omFormLinkObjField::pieces() const
{
    // Assembled piece by piece, since the record texts and goto stand between the list piece and
    // the filter piece.
    QString text = omXml::listPiece(m_inList) + omXml::textPiece("ini", initialValue)
        + omXml::textPiece("ini_usr", initialUserField);
    // The default -1 means no target and is left out.
    if (gotoId != -1)
        text += omXml::attrAfter("goto", gotoId);
    return text + omXml::filterPiece(m_filterMode)
        + omXml::filterTextPiece(m_filterMode, "fini", filterInitial)
        + omXml::filterTextPiece(m_filterMode, "fini_usr", filterUserField);
}

omFormLinkField *omFormLinkObjField::clone() const
{
    return new omFormLinkObjField(*this);
}
