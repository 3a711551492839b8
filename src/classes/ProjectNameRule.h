#pragma once

#include <QString>
#include <QStringList>

// The one rule for the name of a project or a remote connection, which is also the name of its
// folder under the projects root: trimmed, not empty, not taken, a single path component that
// every file system and the ini files can hold, not "." or "..", not the archive import's work
// folder, and at most MaxLength characters. Every dialog that names a project checks it on
// confirming; the project store checks it again before it touches a folder, and takes no name
// that the dialogs would have trimmed.
class ProjectNameRule
{
public:
    enum Verdict {
        Valid = 0,
        Empty,       // nothing but blanks
        Taken,       // one of the taken names, compared exactly
        Reserved,    // ".", ".." or the work folder "_import"
        BadCharacter, // a path separator, a character a file system forbids, a control character
        TooLong,     // more than MaxLength characters
        Unstorable,  // a character that a file name cannot hold (half of a character)
        Untrimmed    // blanks at the start or the end (the store's check; dialogs trim first)
    };

    static constexpr int MaxLength = 64;

    // The verdict on a name as it is confirmed: the text is trimmed first.
    static Verdict check(const QString &name, const QStringList &taken);
    // The verdict while the name is typed: a text that trims to nothing is empty, the text as
    // typed (untrimmed) is compared with the taken names, the trimmed text must have the form.
    static Verdict checkTyped(const QString &typed, const QStringList &taken);
    // Only the form of a name (no taken names): what a folder of the projects root may be named.
    static Verdict checkForm(const QString &name);

    // The characters that a name may not contain besides control characters, for the user.
    static QString forbiddenCharacters();
    // Why a name is refused, translated; empty for Valid.
    static QString explanation(Verdict verdict);
};
