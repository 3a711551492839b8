#include "CsvWriter.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/fieldDisplay.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/Enums.h"
#include "classes/usefulFunctions.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSaveFile>

using namespace Enums;

namespace {

// Longer chains of links than this can only be loops between objects.
const int maxLinkDepth = 32;

omObject *objectById(const omStructureLookup *structure, int id)
{
    return structure ? structure->getObject(id) : nullptr;
}

// The field whose form a column shows: an Object field shows the key field of the object it links
// to, a Link to field the field it points to, each followed on; null when a step is missing.
const omField *shownField(const omStructureLookup *structure, const omObject *object, const omField *field)
{
    for (int depth = 0; field && depth <= maxLinkDepth; ++depth) {
        if (field->kind == FFT_Object) {
            const auto link = dynamic_cast<const omObjField *>(field);
            object = link ? objectById(structure, link->linkedObjectId) : nullptr;
            field = omObject::keyField(object);
        } else if (field->kind == FFT_LinkToField) {
            const auto link = dynamic_cast<const omFLinkField *>(field);
            const auto through = link && object ? dynamic_cast<const omObjField *>(object->fieldById(link->linkFieldId))
                                                : nullptr;
            object = through ? objectById(structure, through->linkedObjectId) : nullptr;
            field = object ? object->fieldById(link->linkedFieldId) : nullptr;
        } else {
            return field;
        }
    }
    return nullptr;
}

bool isDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

CsvWriter::CsvWriter(const omStructureLookup *structure, const omObject *object, const QList<const omField *> &fields,
                     const QString &separator)
    : m_separator(separator)
    , m_dateFormat(usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy"))
{
    for (const omField *field : fields) {
        m_captions.append(field ? field->fullName() : QString());
        Column column;
        column.emptyText = fieldDisplay::formatValue(structure, QString(), object, field, false, true);
        const omField *shown = shownField(structure, object, field);
        switch (shown ? shown->kind : -1) {
        case FFT_Number:
            column.form = Number;
            column.decimals = static_cast<const omNumberField *>(shown)->decimals;
            break;
        case FFT_Calculation: {
            const auto calculation = static_cast<const omCalcField *>(shown);
            column.form = calculation->resultKind == 2 ? Date : Number;
            column.decimals = calculation->decimals;
            break;
        }
        case FFT_Date:
            column.form = Date;
            break;
        case FFT_Time:
            column.form = Time;
            break;
        case FFT_Combination:
            column.form = Combination;
            break;
        default:
            break;
        }
        m_columns.append(column);
    }
}

QString CsvWriter::oneLine(QString value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    value.replace(QLatin1String("\r\n"), QLatin1String("  "));
    value.replace(QLatin1Char('\r'), QLatin1String("  "));
    value.replace(QLatin1Char('\n'), QLatin1String("  "));
    return value;
}

QString CsvWriter::cell(const QString &value, const QString &separator)
{
    if (!value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'))
        && (separator.isEmpty() || !value.contains(separator)))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString CsvWriter::headerLine() const
{
    QStringList cells;
    cells.reserve(m_captions.size());
    for (const QString &caption : m_captions)
        cells.append(cell(caption, m_separator));
    return cells.join(m_separator);
}

QString CsvWriter::numberText(const QString &stored, int decimals) const
{
    bool ok = false;
    double value = stored.toDouble(&ok);
    if (!ok)
        value = m_locale.toDouble(stored, &ok);
    if (!ok)
        value = 0;
    QString text = m_locale.toString(value, 'f', qMax(0, decimals));
    text.remove(m_locale.groupSeparator());
    return text;
}

QString CsvWriter::dateText(const QString &stored) const
{
    if (stored == QLatin1String("0"))
        return QString();
    bool ok = false;
    const qint64 day = stored.toLongLong(&ok);
    if (!ok)
        return stored;
    return m_locale.toString(QDate::fromJulianDay(day), m_dateFormat);
}

QString CsvWriter::displayValue(int c, const QString &stored) const
{
    const Column &column = m_columns.at(c);
    if (stored.isEmpty())
        return column.emptyText;
    switch (column.form) {
    case Number:
        return numberText(stored, column.decimals);
    case Date:
        return dateText(stored);
    case Time:
        if (stored.size() == 4 && isDigits(stored) && stored.leftRef(2).toInt() < 24 && stored.midRef(2).toInt() < 60)
            return stored.left(2) + QLatin1Char(':') + stored.mid(2);
        return stored;
    case Combination:
        return QString(stored).replace(QLatin1String("##"), QLatin1String(", ")).remove(QLatin1Char('#'));
    case Raw:
        break;
    }
    return stored;
}

bool CsvWriter::formatLine(const QString &storedLine, QString *line) const
{
    const QVector<QStringRef> values = storedLine.splitRef(m_separator);
    if (values.size() != m_columns.size())
        return false;
    line->clear();
    for (int c = 0; c < values.size(); ++c) {
        if (c > 0)
            line->append(m_separator);
        line->append(cell(displayValue(c, values.at(c).toString()), m_separator));
    }
    return true;
}

bool CsvWriter::write(const QString &path, const QString &storedLines, QString *error, int *skipped,
                      const std::function<void(int, int)> &progress) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QVector<QStringRef> lines = storedLines.splitRef(QLatin1Char('\n'));
    int left = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QString text = headerLine() + QLatin1Char('\n');
    QString line;
    for (int j = 0; j < lines.size(); ++j) {
        if (formatLine(lines.at(j).toString(), &line))
            text += line + QLatin1Char('\n');
        else
            ++left;
        if (progress && (j + 1 == lines.size() || sinceProgress.elapsed() >= 100)) {
            progress(j + 1, lines.size());
            sinceProgress.restart();
        }
        // Written in pieces, so that a large export does not hold its text twice.
        if (text.size() > 1 << 20) {
            file.write(text.toUtf8());
            text.clear();
        }
    }
    file.write(text.toUtf8());
    if (skipped)
        *skipped = left;
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
