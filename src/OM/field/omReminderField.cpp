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
    inFilter = false;
}

void omReminderField::LoadMavo(const omXmlElement &element)
{
    Load(element);
}

QString omReminderField::serialize()
{
    QString text = opening();
    if (gotoId != -1)
        text += omXml::attr("goto", gotoId);
    if (!condition.isEmpty())
        text += omXml::attr("fla", omXml::toBase64(condition));
    if (!message.isEmpty())
        text += omXml::attr("msg", omXml::toBase64(message));
    return text + QLatin1String("/>");
}

omField *omReminderField::copy() const
{
    return new omReminderField(*this);
}
