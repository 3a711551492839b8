#pragma once

#include "OfficeBackend.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The copies of a list region of a text document made in our process, so that the office takes
// all of them in one step: the region comes as the office copies it (an ODF package whose body
// is the region), the result is an ODF package whose body holds the filled copies one after the
// other, ready to be inserted where the region stood.
//
// A placeholder is found in the text of its paragraph however the paragraph's formatting splits
// it into runs; its text takes the format of its first character. Where one copy's region ends
// inside a paragraph, the next copy's first paragraph goes on in it; an empty last paragraph
// (a region that ends with a paragraph end) makes way for the next copy. Every key of a copy is
// replaced at once, so a value never has its own text taken for a placeholder. Tables and
// frames of the copies get names of their own.
class TextRegionCopies
{
public:
    struct Options
    {
        // The region begins with a paragraph end that goes after each paste: the copies after
        // the first come without it.
        bool laterCopiesWithoutLeadingBreak = false;
        // When not empty, a bookmark of that name marks the end of the last copy.
        QString endBookmark;
    };

    // Null when the region package cannot be read.
    static QByteArray package(const QByteArray &regionPackage, const QList<TextCopy> &copies,
                              const Options &options);

    // A region's plain text with the placeholders of one copy replaced as in its package.
    static QString filledText(const QString &regionText, const QHash<QString, QString> &texts);

    // The body of the package's content (the XML of office:text), for tests.
    static QString bodyXml(const QByteArray &package);
};
