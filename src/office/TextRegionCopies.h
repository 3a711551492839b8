#pragma once

#include "OfficeBackend.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The copies of a list region of a text document made and kept in our process, so that the
// office takes all of them in one step: the region comes as the office copies it (an ODF package
// whose body is the region), the result is an ODF package whose body holds the filled copies one
// after the other, ready to be inserted where the region stood.
//
// A placeholder is found in the text of its paragraph however the paragraph's formatting splits
// it into runs; its text takes the format of its first character. Where one copy's region ends
// inside a paragraph, the next copy's first paragraph goes on in it; an empty last paragraph
// (a region that ends with a paragraph end) makes way for the next copy. A region that ends
// with a line break, which Word reads as a paragraph end, ends with a paragraph end instead:
// its copies are paragraphs, not lines of one paragraph. Every key of a copy is replaced at
// once, so a value never has its own text taken for a placeholder. Tables and frames of the
// copies get names of their own; the copies of a region of table rows may go in as the rows
// of one table (Options::asTableRows).
//
// Until the office takes them, the copies are edited here as Word edits a document: their text
// reads as Word reads it (see text()), ranges of it are replaced, become pictures, are kept as a
// package of their own, and copies of a kept part go in at a place of them. Each edit costs the
// copy it falls in, not the whole.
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
        // Above 0: pictures are that many hundredths of a millimetre per pixel, whatever their
        // resolution; else at their own size.
        int pictureHundredthsPerPixel = 0;
        // A region of table rows (see tableRowsColumns()) goes right behind a table it continues:
        // the copies are rows of one table, which stands right behind that table. The empty end
        // of the paragraph before the region goes; that of the paragraph behind it comes once,
        // behind the last copy.
        bool asTableRows = false;
        // Above 0: the rows go into tables of at most that many rows, one right behind the other
        // (a copy's rows always together), which Word reads as one table.
        int rowsPerTable = 0;
    };
    // What an edit did to text(): `removed` characters from `start` on became `inserted`.
    struct Change
    {
        int start = 0;
        int removed = 0;
        QString inserted;
    };
    // An edit changed the copies; was refused as the office refuses it (a range across the
    // bounds of a table cell), nothing changed; or is one these copies cannot make here (a range
    // whose ends lie in different lists or sections), nothing changed.
    enum Outcome { Changed, Refused, Unsupported };

    // The copies of the region package, each filled; isNull() when the package cannot be read.
    TextRegionCopies(const QByteArray &regionPackage, const QList<TextCopy> &copies,
                     const Options &options);
    ~TextRegionCopies();

    bool isNull() const;
    // Whether the copies are rows of one table (asTableRows, for a region of table rows): each
    // copy's table is one for the edits, package() gives them as one table.
    bool areTableRows() const;
    // The text of the copies as Word reads a document: each paragraph end and line break "\r"
    // (a paragraph followed by a table, too; a table needs none behind it), each table cell's
    // text followed by the cell end "\r\a" (cells row by row), a tab "\t", U+FFFC for a picture,
    // field or other object. Its first paragraph goes on the paragraph it is inserted in, its
    // last one takes the rest of that paragraph.
    QString text() const;
    // start..end of text() becomes the text (each "\r" a paragraph end), in the format of its
    // first character.
    Outcome replace(int start, int end, const QString &with, Change *change);
    // start..end becomes the picture, sized as the options say; Refused when the file is no picture.
    Outcome picture(int start, int end, const QString &file, Change *change);
    // start..end as an ODF package of its own, as the office copies a range; empty when the
    // range crosses the bounds of a table cell.
    QByteArray part(int start, int end) const;
    // The copies of another region (a package as the office or part() gives it) go in at the
    // position of text(), as the office inserts a document there.
    Outcome insert(int at, const QByteArray &regionPackage, const QList<TextCopy> &copies, Change *change);
    // The copies as one ODF package; empty when null.
    QByteArray package() const;

    // The number of columns of a region package that is the rows of one table: a table without
    // heading rows of its own, and at most the empty ends of the paragraphs around it; 0 for any
    // other region or a package that cannot be read.
    static int tableRowsColumns(const QByteArray &regionPackage);
    // The package of the copies; null when the region package cannot be read.
    static QByteArray package(const QByteArray &regionPackage, const QList<TextCopy> &copies,
                              const Options &options);
    // An ODF package whose body is the text, a paragraph for each line ("\n" ends one); blanks
    // and tabs kept.
    static QByteArray textPackage(const QString &text);
    // The body of the package's content (the XML of office:text), for tests.
    static QString bodyXml(const QByteArray &package);

private:
    struct Data;
    std::unique_ptr<Data> d;

    TextRegionCopies(const TextRegionCopies &) = delete;
    TextRegionCopies &operator=(const TextRegionCopies &) = delete;
};
