/*
 * Handles two independent filters of a Date field: one on the whole date, bounded by two offsets,
 * and one on day and month. Load and pieces mirror each other attribute by attribute.
 */
#include "omFormLinkDateField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omFormLinkDateField::omFormLinkDateField() : omFormLinkField(Enums::FFT_Date) {}

omFormLinkDateField::omFormLinkDateField(int id) : omFormLinkDateField()
{
    this->id = id;
}

void omFormLinkDateField::Load(const omXmlElement &element)
{
    loadListAndFilter(element, true);
    // The offsets stay text so that an empty one can mean no bound, which a number could not
    // express.
    omXml::readFilterText(element, m_filterMode, "f_l", &lowerOffset);
    omXml::readFilterText(element, m_filterMode, "f_u", &upperOffset);
    omXml::readInt(element, "dm", &dayMonthMode);
    // With mode 0 the d and m attributes are not looked at and both flags keep their values.
    if (dayMonthMode != 0) {
        currentDay = omXml::has(element, "d");
        currentMonth = omXml::has(element, "m");
    }
}

QString omFormLinkDateField::serialize()
{
    return elementText();
}

QString omFormLinkDateField::pieces() const
{
    QString text = omXml::listPiece(m_inList) + omXml::filterPiece(m_filterMode)
        + omXml::filterTextPiece(m_filterMode, "f_l", lowerOffset)
        + omXml::filterTextPiece(m_filterMode, "f_u", upperOffset);
    // Example: mode 2 with only currentDay set writes dm as 2 and then d="1", with no m; mode 0
    // writes none of the three.
    if (dayMonthMode != 0) {
        text += omXml::attrAfter("dm", dayMonthMode);
        if (currentDay)
            text += QLatin1String("d=\"1\" ");
        if (currentMonth)
            text += QLatin1String("m=\"1\" ");
    }
    return text;
}

omFormLinkField *omFormLinkDateField::clone() const
{
    return new omFormLinkDateField(*this);
}
