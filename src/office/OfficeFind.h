#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class OfficeObject;
class QObject;

// The find-and-replace calls every document export makes on Word's Find object, with texts of
// any length: Word takes at most 255 characters of replacement in one call, so a longer text
// goes in pieces, each followed by a marker the next piece replaces, and the marker is removed at
// the end.
class OfficeFind
{
public:
    // Find's Execute (Word 12 and later: Execute2007) with the eleven arguments FindText,
    // MatchCase, MatchWholeWord false, MatchWildcards false, MatchSoundsLike false,
    // MatchAllWordForms false, Forward true, Wrap, Format false, ReplaceWith, Replace.
    static bool wordExecute(OfficeObject *find, int wordVersion, const QString &findText, bool matchCase, int wrap,
                            const QString &replaceWith, int replace);
    // A search by the find's properties, literal and forwards, matching case and whole words when
    // exact; true when something is found (the find's range is then what was found).
    static bool wordFind(OfficeObject *find, const QString &text, int wrap, bool exact);
    // Every occurrence of the placeholder becomes the text, written in Word's replacement syntax
    // ("^p" a paragraph, "^^" a "^"); short texts with the given wrap, pieces without wrapping.
    static void wordReplace(OfficeObject *find, int wordVersion, const QString &placeholder, const QString &text,
                            int wrap = 0);
    // The application ("Word.Application", "Excel.Application") started hidden, its window
    // brought forward for a moment under the caption given; a null object when there is none.
    static OfficeObject *startHidden(const QString &control, const QString &caption, QObject *parent);
};
