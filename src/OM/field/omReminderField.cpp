/*
 * Reads the target, condition and message of a reminder from its XML element and writes back those
 * that are set. Both load methods share one layout.
 */
#include "omReminderField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

omReminderField::omReminderField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_Reminder;
}

void omReminderField::Load(const omXmlElement &element)
{
    omXml::readInt(element, "goto", &gotoId);
    omXml::readTested(element, "fla", &condition);
    omXml::readTested(element, "msg", &message);
    // This overrides any earlier setting, in line with serialize, which writes no filter
    // attribute.
    inFilter = false;
}

void omReminderField::LoadMavo(const omXmlElement &element)
{
    Load(element);
}

QString omReminderField::serialize()
{
    QString text = opening();
    // The default -1 means no target and is left out.
    if (gotoId != -1)
        omXml::appendAttr(&text, "goto", gotoId);
    if (!condition.isEmpty())
        omXml::appendAttr(&text, "fla", omXml::toBase64(condition));
    if (!message.isEmpty())
        omXml::appendAttr(&text, "msg", omXml::toBase64(message));
    text += QLatin1String("/>");
    return text;
}

omField *omReminderField::copy() const
{
    return new omReminderField(*this);
}
