#include "textUtils.h"

QString langCodeFromLocale(QLocale::Language language)
{
    switch (language) {
    case QLocale::Belarusian:
        return QStringLiteral("by");
    case QLocale::English:
        return QStringLiteral("en");
    case QLocale::Kazakh:
        return QStringLiteral("kz");
    case QLocale::Lithuanian:
        return QStringLiteral("lt");
    case QLocale::Polish:
        return QStringLiteral("pl");
    case QLocale::Ukrainian:
        return QStringLiteral("ua");
    default:
        return QStringLiteral("ru");
    }
}
