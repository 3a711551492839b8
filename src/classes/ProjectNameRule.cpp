/*
 * Judges a name for a project and puts the verdict into words for the user. The form test runs
 * from blanks to storability and returns the first fault it finds; check and checkTyped trim, look
 * the name up among the taken ones and then hand the trimmed text to that test. A caller thus gets
 * one verdict a call, which explanation turns into translated text.
 */
#include "ProjectNameRule.h"

#include "Translator.h"

#include <QFile>

namespace {

// Separators of both platforms and what Windows file systems forbid in a name.
const QString Forbidden = QStringLiteral("/\\:*?\"<>|");

bool isControl(QChar c)
{
    // The category test adds 0x80 to 0x9f to the ASCII control characters.
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
}

} // namespace

ProjectNameRule::Verdict ProjectNameRule::checkForm(const QString &name)
{
    if (name.trimmed().isEmpty())
        return Empty;
    if (name != name.trimmed())
        return Untrimmed;
    if (name == QLatin1String(".") || name == QLatin1String("..") || name == QLatin1String("_import"))
        return Reserved;
    for (const QChar c : name) {
        if (Forbidden.contains(c) || isControl(c))
            return BadCharacter;
    }
    // Counted in UTF-16 units: a character stored as a surrogate pair takes two of the 64.
    if (name.size() > MaxLength)
        return TooLong;
    // A half of a character is lost on the way into a file name or an ini file.
    for (int i = 0; i < name.size(); ++i) {
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        else if (name.at(i).isSurrogate())
            return Unstorable;
    }
    // The name must come back unchanged from the encoding of file names; a character it lacks
    // would come back as another.
    if (QFile::decodeName(QFile::encodeName(name)) != name)
        return Unstorable;
    return Valid;
}

ProjectNameRule::Verdict ProjectNameRule::check(const QString &name, const QStringList &taken)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Empty;
    if (taken.contains(trimmed))
        return Taken;
    return checkForm(trimmed);
}

ProjectNameRule::Verdict ProjectNameRule::checkTyped(const QString &typed, const QStringList &taken)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return Empty;
    // With "abc" taken, "abc " passes here while it is typed, but check trims it and answers
    // Taken.
    if (taken.contains(typed))
        return Taken;
    return checkForm(trimmed);
}

QString ProjectNameRule::forbiddenCharacters()
{
    QStringList characters;
    for (const QChar c : Forbidden)
        characters.append(QString(c));
    return characters.join(QLatin1Char(' '));
}

QString ProjectNameRule::explanation(Verdict verdict)
{
    switch (verdict) {
    case Valid:
        return QString();
    case Empty:
        return trc(QStringLiteral("Enter a name"));
    case Taken:
        return trc(QStringLiteral("This name is already taken"));
    case Reserved:
        return trc(QStringLiteral("This name is reserved"));
    case BadCharacter:
        return trc(QStringLiteral("A name cannot contain control characters or any of %1")).arg(forbiddenCharacters());
    case TooLong:
        return trc(QStringLiteral("A name can have at most %1 characters")).arg(MaxLength);
    case Unstorable:
        return trc(QStringLiteral("A name cannot contain characters that files cannot store"));
    case Untrimmed:
        return trc(QStringLiteral("A name cannot begin or end with a blank"));
    }
    // Reached only by a value outside the enum.
    return QString();
}
