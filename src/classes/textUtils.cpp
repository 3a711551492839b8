#include "textUtils.h"

#include "Enums.h"
#include "Translator.h"

namespace {

const QString unnamed = QStringLiteral("?");

// The longest file name, in UTF-8 bytes, that sanitizeFileName lets through: below the 255 of
// common file systems, with room for a suffix a caller adds (a copy number, a temporary mark).
const int maxFileNameBytes = 240;
// A tail after the last dot longer than this is no extension and is not kept when shortening.
const int maxExtensionLength = 16;

// Shortens a name to maxFileNameBytes in UTF-8 without splitting a character, keeping the
// extension when there is a short one.
QString capFileName(const QString &name)
{
    if (name.toUtf8().size() <= maxFileNameBytes)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension;
    if (dot > 0 && name.size() - dot <= maxExtensionLength + 1)
        extension = name.mid(dot);
    QString stem = name.left(name.size() - extension.size());
    const int room = maxFileNameBytes - extension.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room)
        stem.chop(stem.size() > 1 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return stem + extension;
}

} // namespace

QString langCodeFromLocale(QLocale::Language language)
{
    switch (language) {
    case QLocale::Belarusian:
        return QStringLiteral("by");
    case QLocale::English:
    // The C and POSIX locales of scripts, containers and bare systems are read as English.
    case QLocale::C:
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

QString languageDisplayName(const QString &code)
{
    if (code == QLatin1String("en"))
        return upperFirst(QStringLiteral("english"));
    QLocale::Language language = QLocale::Russian;
    if (code == QLatin1String("ua"))
        language = QLocale::Ukrainian;
    else if (code == QLatin1String("lt"))
        language = QLocale::Lithuanian;
    else if (code == QLatin1String("by"))
        language = QLocale::Belarusian;
    else if (code == QLatin1String("kz"))
        language = QLocale::Kazakh;
    else if (code == QLatin1String("pl"))
        language = QLocale::Polish;
    return upperFirst(QLocale(language).nativeLanguageName());
}

QString fieldTypeName(int kind)
{
    switch (kind) {
    case Enums::FFT_String: return trc(QStringLiteral("String"));
    case Enums::FFT_Number: return trc(QStringLiteral("Number"));
    case Enums::FFT_Date: return trc(QStringLiteral("Date"));
    case Enums::FFT_Time: return trc(QStringLiteral("Time"));
    case Enums::FFT_Switch: return trc(QStringLiteral("Switch"));
    case Enums::FFT_Composite: return trc(QStringLiteral("Composite"));
    case Enums::FFT_Object: return trc(QStringLiteral("Object"));
    case Enums::FFT_Label: return trc(QStringLiteral("Label"));
    case Enums::FFT_Combination: return trc(QStringLiteral("Combination"));
    case Enums::FFT_File: return trc(QStringLiteral("File"));
    case Enums::FFT_Paint: return trc(QStringLiteral("Paint"));
    case Enums::FFT_Calculation: return trc(QStringLiteral("Calculation"));
    case Enums::FFT_Period: return trc(QStringLiteral("Period"));
    case Enums::FFT_LinkToField: return trc(QStringLiteral("Link to field"));
    case Enums::FFT_Reminder: return trc(QStringLiteral("Reminder"));
    default: return unnamed;
    }
}

QString stringSubtypeName(int subtype)
{
    switch (subtype) {
    case 1: return trc(QStringLiteral("String"));
    case 2: return trc(QStringLiteral("Text"));
    case 3: return QStringLiteral("Email");
    case 4: return trc(QStringLiteral("Web link"));
    case 5: return trc(QStringLiteral("Link to folder"));
    case 6: return trc(QStringLiteral("Password"));
    case 7: return trc(QStringLiteral("Map"));
    case 8: return trc(QStringLiteral("Tags"));
    case 9: return trc(QStringLiteral("Link to file"));
    case 10: return trc(QStringLiteral("Phone"));
    default:
        // Dictionaries trim their translations, so the blank before the number is put back here.
        return trc(QStringLiteral("Unknown string type ")).trimmed() + QLatin1Char(' ')
               + QString::number(subtype);
    }
}

QString visibilityName(int code)
{
    switch (code) {
    case 0: return trc(QStringLiteral("no"));
    case 1: return trc(QStringLiteral("visible"));
    case 2: return trc(QStringLiteral("hidden"));
    default: return unnamed;
    }
}

QString showHideName(bool show)
{
    return show ? trc(QStringLiteral("show")) : trc(QStringLiteral("hide"));
}

QString periodFormatName(int format)
{
    switch (format) {
    case Enums::PF_YearsMonthsDays: return trc(QStringLiteral("Years months days"));
    case Enums::PF_Years: return trc(QStringLiteral("Years"));
    case Enums::PF_Days: return trc(QStringLiteral("Days"));
    case Enums::PF_YearsMonths: return trc(QStringLiteral("Years months"));
    default: return QString();
    }
}

QString compareOpName(int op)
{
    switch (op) {
    case 2: return QStringLiteral("<");
    case 3: return QStringLiteral("<=");
    case 4: return QStringLiteral(">");
    case 5: return QStringLiteral(">=");
    default: return trc(QStringLiteral("allN"));
    }
}

QString dateConditionName(int condition)
{
    switch (condition) {
    case 2: return trc(QStringLiteral("up to date"));
    case 3: return trc(QStringLiteral("by date"));
    case 4: return trc(QStringLiteral("after date"));
    case 5: return trc(QStringLiteral("from the date"));
    default: return trc(QStringLiteral("allN"));
    }
}

QString accessActionName(int action)
{
    switch (action) {
    case 1: return trc(QStringLiteral("Create"));
    case 3: return trc(QStringLiteral("Edit"));
    case 4: return trc(QStringLiteral("Delete"));
    default: return unnamed;
    }
}

QString linkKindName(int type)
{
    switch (type) {
    case Enums::OT_List: return trc(QStringLiteral("List object"));
    case Enums::OT_EqualLink: return trc(QStringLiteral("Equal link object"));
    default: return unnamed;
    }
}

QString sanitizeFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("_");
    QString safe = name;
    for (QChar &c : safe) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return capFileName(safe);
}

namespace {

struct NamedEntity
{
    QLatin1String name; // between "&" and ";"
    ushort character;
};

// The named entities after "&amp;", in the order they are decoded.
const NamedEntity namedEntities[] = {
    {QLatin1String("lt"), '<'},        {QLatin1String("gt"), '>'},       {QLatin1String("quot"), '"'},
    {QLatin1String("apos"), '\''},     {QLatin1String("laquo"), 0xAB},   {QLatin1String("raquo"), 0xBB},
    {QLatin1String("nbsp"), ' '},      {QLatin1String("cent"), 0xA2},    {QLatin1String("pound"), 0xA3},
    {QLatin1String("curren"), 0xA4},   {QLatin1String("sect"), 0xA7},    {QLatin1String("copy"), 0xA9},
    {QLatin1String("reg"), 0xAE},      {QLatin1String("deg"), 0xB0},     {QLatin1String("plusmn"), 0xB1},
    {QLatin1String("para"), 0xB6},     {QLatin1String("iquest"), 0xBF},  {QLatin1String("divide"), 0xF7},
};

// The entity (other than "&amp;") whose name and ";" stand at the position; null when none.
const NamedEntity *namedEntityAt(const QString &text, int at)
{
    const QStringRef rest = text.midRef(at);
    for (const NamedEntity &entity : namedEntities) {
        if (rest.startsWith(entity.name) && rest.size() > entity.name.size() && rest.at(entity.name.size()) == QLatin1Char(';'))
            return &entity;
    }
    return nullptr;
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The length of a reference "&#" + two or three letters or digits + ";" at the position; 0 when
// none stands there.
int shortReferenceAt(const QString &text, int at)
{
    if (text.midRef(at, 2) != QLatin1String("&#"))
        return 0;
    int n = 0;
    while (n < 3 && at + 2 + n < text.size() && isAsciiLetterOrDigit(text.at(at + 2 + n)))
        ++n;
    for (int length = n; length >= 2; --length) {
        if (at + 2 + length < text.size() && text.at(at + 2 + length) == QLatin1Char(';'))
            return length + 3;
    }
    return 0;
}

} // namespace

QString decodeHtmlEntities(const QString &text, bool blankShortReferences)
{
    // One pass, with the result of decoding each entity over the whole text in turn: "&amp;"
    // first, so an "&" it gives may begin one of the others, which give no "&" themselves. The
    // text itself comes back when nothing in it changes (the four-digit references of the
    // structure writers are left as they stand).
    QString decoded;
    int copied = 0;
    for (int at = text.indexOf(QLatin1Char('&')); at >= 0; at = text.indexOf(QLatin1Char('&'), at)) {
        const int name = at + 1;
        const int shortReference = blankShortReferences ? shortReferenceAt(text, at) : 0;
        const bool amp = shortReference == 0 && text.midRef(name, 4) == QLatin1String("amp;");
        // A named entity begins with a letter, so "&#" begins none.
        const NamedEntity *entity = shortReference == 0 && name < text.size() && text.at(name) != QLatin1Char('#')
            ? namedEntityAt(text, amp ? name + 4 : name)
            : nullptr;
        if (shortReference == 0 && !amp && !entity) {
            ++at;
            continue;
        }
        if (decoded.isNull())
            decoded.reserve(text.size());
        decoded.append(text.midRef(copied, at - copied));
        if (shortReference > 0) {
            decoded.append(QLatin1Char(' '));
            at += shortReference;
        } else if (entity) {
            decoded.append(QChar(entity->character));
            at = (amp ? name + 4 : name) + entity->name.size() + 1;
        } else {
            decoded.append(QLatin1Char('&'));
            at += 5;
        }
        copied = at;
    }
    if (decoded.isNull())
        return text;
    decoded.append(text.midRef(copied));
    return decoded;
}

QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

QStringList imageFileFilters()
{
    return {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};
}

QStringList templateFileFilters()
{
    return {QStringLiteral("*.dot"), QStringLiteral("*.dotx"), QStringLiteral("*.dotm"),
            QStringLiteral("*.xlt"), QStringLiteral("*.xltx"), QStringLiteral("*.xltm"),
            QStringLiteral("*.ott"), QStringLiteral("*.ots")};
}
