/*
 * Checks the name and prefix boxes of a form editor against the full names already taken. For a
 * stored form setLoaded has to run before any check, as it takes the form's own name off the list.
 * While the user types, nameEdited and prefixEdited mark the name box or clear its mark, and
 * saveCheck decides at the end from the trimmed texts.
 */
#include "formNameRules.h"

#include "OM/omObjectChecks.h"
#include "classes/Str.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpressionValidator>

formNameRules::formNameRules(QLineEdit *name, QLineEdit *prefix, const QStringList &taken, Kind kind)
    : m_name(name), m_prefix(prefix), m_taken(taken), m_kind(kind)
{
    if (kind == PartName) {
        // The box is the validator's parent and deletes it along with itself.
        name->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([^|<>()=\"&]+$)")), name));
        return;
    }
    name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([^|<>()=\"&:*?\\\\/\\[\\]]+$)")), name));
    prefix->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([^|<>()=\"&.+-]+$)")), prefix));
}

void formNameRules::setLoaded(const QString &name, const QString &prefix)
{
    m_loaded = true;
    m_loadedFullName = prefix + name;
    // removeOne takes out a single occurrence, so a full name listed twice still counts as taken
    // while typing.
    m_taken.removeOne(m_loadedFullName);
    m_name->setText(name);
    m_name->selectAll();
    m_prefix->setText(prefix);
}

bool formNameRules::refused(const QString &fullName, const QStringList &taken)
{
    return omObjectChecks::fullNameRefused(fullName, taken);
}

bool formNameRules::isRefused(const QString &fullName) const
{
    if (m_kind == PartName)
        return fullName.isEmpty() || m_taken.contains(fullName);
    return refused(fullName, m_taken);
}

void formNameRules::mark(const QString &fullName)
{
    // An accepted name gets an empty style sheet, which also clears a mark left by saveCheck.
    m_name->setStyleSheet(isRefused(fullName) ? Str::styleInvalid() : QString());
}

void formNameRules::nameEdited(const QString &name)
{
    mark(m_prefix->text().trimmed() + name.trimmed());
}

void formNameRules::prefixEdited(const QString &prefix)
{
    mark((m_kind == PartName ? prefix.trimmed() : prefix) + m_name->text().trimmed());
}

QString formNameRules::name() const
{
    return m_name->text().trimmed();
}

QString formNameRules::prefix() const
{
    return m_prefix->text().trimmed();
}

bool formNameRules::saveCheck()
{
    const QString fullName = prefix() + name();
    // A new prefix can make a taken full name as well as a new name.
    const bool unchanged = m_loaded && fullName == m_loadedFullName;
    // The name is tested by itself because a prefix alone makes the full name non-empty: prefix
    // "A" with no name gives "A".
    if (!name().isEmpty() && (unchanged || !isRefused(fullName)))
        return true;
    m_name->setStyleSheet(Str::styleInvalid());
    m_name->setFocus(Qt::OtherFocusReason);
    return false;
}

void formNameRules::fitPrefix(QLineEdit *prefix)
{
    const QString text = prefix->text();
    prefix->setFixedWidth(QFontMetrics(prefix->font()).horizontalAdvance(text.isEmpty() ? QStringLiteral("z") : text)
                          + 12);
}
