// libFuzzer target of the readers of typed and imported dates, times and numbers: the first byte of
// each input chooses the date format among every one the options offer (day, month or year
// first, each with every separator), the rest is the text, read as a typed date and time, as a
// calculation formula and as a date of a CSV file in that format. Besides crashes, sanitizer
// reports and hangs it stops when a date or time read does not read again as itself, a CSV date
// read does not write and read back, or the CSV reader of bytes and that of decoded text disagree
// on a date.

#include "fuzzStart.h"

#include "data/CsvDigits.h"
#include "classes/usefulFunctions.h"

#include <QDate>
#include <QTime>

#include <string>

namespace {

struct World
{
    QStringList formats;
    QVector<CsvDigits> digits;
};

World world;

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    for (const char *order : {"dd%1MM%1yyyy", "MM%1dd%1yyyy", "yyyy%1MM%1dd"}) {
        for (const char *separator : {".", "-", "/", ",", " "}) {
            world.formats << QString::fromLatin1(order).arg(QLatin1String(separator));
            world.digits << CsvDigits(world.formats.last());
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int chosen = data[0] % world.formats.size();
    const QString &format = world.formats.at(chosen);
    usefulFunctions *useful = usefulFunctions::instance;
    useful->assignDateFormat(format);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString text = QString::fromUtf8(bytes.constData(), bytes.size());

    const QString date = useful->normalizeDate(text);
    if (!date.isEmpty() && date != QLatin1String("?")) {
        if (!QDate::fromString(date, format).isValid())
            fuzzFinding("a typed date is read into no date of the format:", date);
        if (useful->normalizeDate(date) != date)
            fuzzFinding("a date read does not read again as itself:", date);
    }
    for (const bool compact : {false, true}) {
        const QString time = useful->normalizeTime(text, compact);
        if (time == QLatin1String("?"))
            continue;
        if (!QTime::fromString(time, compact ? QStringLiteral("HHmm") : QStringLiteral("HH:mm")).isValid())
            fuzzFinding("a typed time is read into no time:", time);
        if (!compact && useful->normalizeTime(time, false) != time)
            fuzzFinding("a time read does not read again as itself:", time);
    }

    bool error = false;
    QStringList errors;
    useful->calculate(text, &error, &errors, QStringLiteral("fuzz"));
    if (error != !errors.isEmpty())
        fuzzFinding("a calculation reports an error without its message, or a message without an error");

    const CsvDigits &digits = world.digits.at(chosen);
    QDate fromBytes;
    const bool readBytes = digits.readDate(bytes.constData(), bytes.size(), &fromBytes);
    QDate fromText;
    const bool readText = digits.readDate(text, &fromText);
    if (isAscii(bytes) && (readBytes != readText || (readBytes && fromBytes != fromText)))
        fuzzFinding("the CSV date readers of bytes and of text disagree:", text);
    // A text of the format's shape may still be no date (the 31st of February): the callers
    // check; a date it is must write and read back.
    if (readText && fromText.isValid()) {
        std::string written;
        digits.appendDate(fromText.year(), fromText.month(), fromText.day(), &written);
        QDate again;
        if (!digits.readDate(written.data(), int(written.size()), &again) || again != fromText)
            fuzzFinding("a CSV date written does not read back:", QString::fromStdString(written));
    }
    return 0;
}
