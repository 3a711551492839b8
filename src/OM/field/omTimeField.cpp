/*
 * Loads and saves a time field: its view, its limits and the extra setting that belongs to the
 * view. The limits are written as four digits, and the interval or the list is read and written
 * only for the view that uses it.
 */
#include "omTimeField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"
#include "classes/usefulFunctions.h"

using namespace Enums;

namespace {

const QString timeFormat = QStringLiteral("HHmm");

void readTime(const omXmlElement &element, const char *name, QTime *member)
{
    // A missing attribute leaves the member alone, so the header's limits of 0:00 and 23:59 stay
    // in force.
    if (omXml::has(element, name))
        *member = usefulFunctions::storedTime(omXml::text(element, name));
}

QString timeText(const QTime &time)
{
    // An unset time becomes an empty text, and 9:30 becomes "0930".
    return time.isValid() ? time.toString(timeFormat) : QString();
}

} // namespace

omTimeField::omTimeField(int id, const QString &name) : omField(id, name)
{
    kind = FFT_Time;
}

void omTimeField::Load(const omXmlElement &element)
{
    // The view has to be read first, since the tests below depend on it.
    omXml::readInt(element, "v", &view);
    readTime(element, "min", &minTime);
    readTime(element, "max", &maxTime);
    if (view == TV_Interval)
        omXml::readInt(element, "ivl", &interval);
    if (view == TV_List && omXml::has(element, "list"))
        timeList = omXml::text(element, "list").split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void omTimeField::LoadMavo(const omXmlElement &element)
{
    Load(element);
}

QString omTimeField::serialize()
{
    QString text = opening();
    omXml::appendAttr(&text, "v", view);
    omXml::appendAttr(&text, "min", timeText(minTime));
    omXml::appendAttr(&text, "max", timeText(maxTime));
    if (view == TV_Interval)
        omXml::appendAttr(&text, "ivl", interval);
    if (view == TV_List)
        omXml::appendAttr(&text, "list", timeList.join(QLatin1Char(',')));
    text += QLatin1String("/>");
    return text;
}

omField *omTimeField::copy() const
{
    return new omTimeField(*this);
}
