#include "usefulFunctions.h"

#include <QDate>
#include <QLocale>
#include <QMutexLocker>
#include <QTime>

usefulFunctions *usefulFunctions::instance = nullptr;

namespace {

// The key of the built-in texts. Every enciphered text of the program is made with it, so
// it is part of those texts and cannot change on its own.
const quint64 kTextKey = Q_UINT64_C(0x5a17c3e94b2d8f61);

const QString kDefaultDateFormat = QStringLiteral("dd.MM.yyyy");

const QStringList &dateSeparatorList()
{
    static const QStringList separators{"-", "/", ".", ",", " "};
    return separators;
}

QString fill(QString pattern, const QString &separator)
{
    return pattern.replace(QLatin1String("%1"), separator);
}

} // namespace

usefulFunctions::usefulFunctions(QObject *parent)
    : QObject(parent)
    , m_dayFirstPatterns{"dd%1MM%1yy", "dd%1MM%1yyyy", "d%1M%1yy", "d%1M%1yyyy", "dd%1MM", "d%1M"}
    , m_monthFirstPatterns{"MM%1dd%1yy", "MM%1dd%1yyyy", "M%1d%1yy", "M%1d%1yyyy", "MM%1dd", "M%1d"}
    , m_yearFirstPatterns{"yy%1MM%1dd", "yy%1M%1d", "yy%1MM", "yy%1M",
                          "yyyy%1MM%1dd", "yyyy%1M%1d", "yyyy%1MM", "yyyy%1M"}
    , m_timePatterns{"HH%1mm", "H%1mm", "H%1m"}
    , m_dateSeparators(dateSeparatorList())
    , m_timeSeparators{":", " "}
    , m_cipher(kTextKey)
{
    instance = this;
    m_dateFormat = dateFormatFromShortFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    m_dateSeparator = separatorOfFormat(m_dateFormat);
}

usefulFunctions::~usefulFunctions()
{
    if (instance == this)
        instance = nullptr;
}

QString usefulFunctions::dateFormatFromShortFormat(const QString &shortFormat)
{
    QString format = shortFormat;
    if (!format.contains(QLatin1String("yyyy"), Qt::CaseInsensitive))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));

    QString dayRun;
    QString monthRun;
    for (const QChar c : format) {
        if (c == 'd' || c == 'D')
            dayRun += c;
        else if (c == 'm' || c == 'M')
            monthRun += c;
    }
    if (dayRun.isEmpty() || monthRun.isEmpty())
        return kDefaultDateFormat;
    if (dayRun.size() != 2)
        format.replace(dayRun, QLatin1String("dd"));
    if (monthRun.size() != 2)
        format.replace(monthRun, QLatin1String("MM"));
    return format;
}

QString usefulFunctions::separatorOfFormat(const QString &format)
{
    QString rest = format;
    rest.remove(QLatin1Char('d'), Qt::CaseInsensitive);
    rest.remove(QLatin1Char('m'), Qt::CaseInsensitive);
    rest.remove(QLatin1Char('y'), Qt::CaseInsensitive);
    if (rest.isEmpty())
        return QStringLiteral(".");
    const QString first = rest.left(1);
    return dateSeparatorList().contains(first) ? first : QStringLiteral(".");
}

QString usefulFunctions::dateFormat() const
{
    QMutexLocker lock(&m_dateLock);
    return m_dateFormat;
}

QString usefulFunctions::dateSeparator() const
{
    QMutexLocker lock(&m_dateLock);
    return m_dateSeparator;
}

void usefulFunctions::assignDateFormat(const QString &format)
{
    QMutexLocker lock(&m_dateLock);
    m_dateFormat = format;
}

void usefulFunctions::setDateFormat(const QString &settingsForm)
{
    QMutexLocker lock(&m_dateLock);
    m_dateFormat = QString(settingsForm).replace(QLatin1Char(' '), m_dateSeparator);
}

QString usefulFunctions::dateFormatForSettings() const
{
    QMutexLocker lock(&m_dateLock);
    return QString(m_dateFormat).replace(m_dateSeparator, QLatin1String(" "));
}

QString usefulFunctions::normalizeDate(const QString &typed) const
{
    if (typed.isEmpty())
        return QString();

    const QString format = dateFormat();
    const int day = format.indexOf(QLatin1Char('d'));
    const int month = format.indexOf(QLatin1Char('M'));
    const int year = format.indexOf(QLatin1Char('y'));
    const QStringList &patterns = year < month ? m_yearFirstPatterns
                                  : day <= month ? m_dayFirstPatterns
                                                 : m_monthFirstPatterns;

    for (const QString &pattern : patterns) {
        for (const QString &separator : m_dateSeparators) {
            QDate date = QDate::fromString(typed, fill(pattern, separator));
            if (!date.isValid())
                continue;
            const bool hasYear = pattern.contains(QLatin1String("yy"));
            const bool twoDigitYear = hasYear && !pattern.contains(QLatin1String("yyyy"));
            if (twoDigitYear && date.year() - 1900 < 50) {
                date = date.addYears(100);
            } else if (!hasYear) {
                date = QDate(QDate::currentDate().year(), date.month(), date.day());
                if (!date.isValid())
                    continue;
            }
            return date.toString(format);
        }
    }
    return QStringLiteral("?");
}

QString usefulFunctions::normalizeTime(const QString &typed, bool compact) const
{
    for (const QString &pattern : m_timePatterns) {
        for (const QString &separator : m_timeSeparators) {
            const QTime time = QTime::fromString(typed, fill(pattern, separator));
            if (time.isValid())
                return time.toString(compact ? QStringLiteral("HHmm") : QStringLiteral("HH:mm"));
        }
    }
    return QStringLiteral("?");
}
