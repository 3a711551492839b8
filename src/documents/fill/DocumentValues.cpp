/*
 * Answers the template vocabulary's lookups from plain hashes; the chosen row decides whether a
 * field key is looked up among the single values or in its list column.
 */
#include "DocumentValues.h"

int DocumentValues::rowCount() const
{
    if (columns.isEmpty())
        return 0;
    // -1 stands for no column seen yet; columns of 3 and 2 values give 2, so each row counted has
    // a value in every column.
    int rows = -1;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
        rows = rows < 0 ? int(it.value().size()) : qMin(rows, int(it.value().size()));
    return rows;
}

bool DocumentValues::fieldValue(const QString &key, QString *value) const
{
    if (m_row < 0) {
        const auto it = single.constFind(key);
        if (it == single.constEnd())
            return false;
        *value = it.value();
        return true;
    }
    const auto it = columns.constFind(key);
    if (it == columns.constEnd() || m_row >= it.value().size())
        return false;
    *value = it.value().at(m_row);
    return true;
}

templateVocabulary::Source::FieldKind DocumentValues::fieldKind(const QString &path) const
{
    return fields.value(path, UnknownField);
}

bool DocumentValues::constant(const QString &name, QString *value) const
{
    const auto it = constants.constFind(name);
    if (it == constants.constEnd())
        return false;
    *value = it.value();
    return true;
}

QString DocumentValues::imagePath(const QString &name) const
{
    // Calling an unset std::function would throw, hence the test.
    return images && !name.isEmpty() ? images(name) : QString();
}
