/*
 * Reads and writes a field that links to another object, with its initial value and filter
 * settings. Native and Mavo elements share one reader.
 */
#include "omObjField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omObjField::omObjField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Object;
}

void omObjField::Load(const omXmlElement &element)
{
    omXml::readInt(element, "oid", &linkedObjectId);
    inLink = omXml::has(element, "in_link");
    omXml::readTested(element, "def", &initialValue);
    omXml::readInt(element, "bl_fid", &backLinkFieldId);
    inFilter = omXml::has(element, "f");
    // serialize writes ini and p_in under the same condition, so saving a field that was taken out
    // of filter drops both.
    if (inFilter) {
        omXml::readTested(element, "ini", &filterInitial);
        omXml::readText(element, "p_in", &paramIn);
    }
    omXml::readText(element, "p_out", &paramOut);
}

void omObjField::LoadMavo(const omXmlElement &element)
{
    Load(element);
}

// This kind writes one blank after every attribute instead of before it.
QString omObjField::serialize()
{
    // opening is not used here, so its replacement of double quotes is repeated, again in the
    // members themselves.
    name.replace(QLatin1Char('"'), QLatin1String("''"));
    tooltip.replace(QLatin1Char('"'), QLatin1String("''"));
    // openingTag ends without a blank, so one is added before n; attributes after that bring their
    // own trailing blank.
    QString text = openingTag() + QLatin1Char(' ') + omXml::attrAfter("n", name)
        + omXml::textPiece("pr", prefix) + omXml::textPiece("tip", tooltip);
    if (inFilter) {
        text += QLatin1String("f=\"1\" ") + omXml::attrAfter("ini", omXml::toBase64(filterInitial))
            + omXml::textPiece("p_in", paramIn);
    }
    text += omXml::textPiece("p_out", paramOut);
    if (inLink)
        text += QLatin1String("in_link=\"1\" ");
    // The initial value is saved only along with a link target: while linkedObjectId is -1,
    // neither oid nor def is written.
    if (linkedObjectId != -1) {
        text += omXml::attrAfter("oid", linkedObjectId)
            + omXml::attrAfter("def", omXml::toBase64(initialValue));
    }
    if (backLinkFieldId != -1)
        text += omXml::attrAfter("bl_fid", backLinkFieldId);
    text += QLatin1String("/>");
    return text;
}

omField *omObjField::copy() const
{
    return new omObjField(*this);
}
