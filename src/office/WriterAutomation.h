#pragma once

#include "CountedBackend.h"
#include "OfficeBackend.h"

#include <QHash>
#include <QString>

#include <memory>

// One Writer text document of one job in the private office (OfficeSession): opened hidden from a
// template, read, filled, repeated region by region, given pictures and tables, then shown to the
// user, saved or closed. The object lives for the job; the document stays in the office after it
// until it is shown (then it belongs to the user) or closed.
//
// Without an office (none installed, none starting) hasDesktop() is false and every operation does
// nothing; callers then show OfficeSession::notInstalledText(). A job whose office is lost fails
// (failed()); the next job starts a new office.
//
// Texts are searched exactly: case-sensitive, literal. Paths use "/". Pictures are embedded.
class WriterAutomation
{
public:
    WriterAutomation();
    ~WriterAutomation();

    bool hasDesktop() const;
    // Whether the office was lost during this job.
    bool failed() const;

    // "private:factory/swriter" makes a new empty document; any other text is a file path. The
    // document loads hidden, its macros do not run; asTemplate makes an untitled copy. Not hidden:
    // the document is shown at once (setVisible). True when the document loaded.
    bool open(const QString &url, bool hidden, bool asTemplate);
    bool hasDocument() const;
    void setUnmodified();
    // Closes the document without saving.
    void closeDocument();
    // Showing: an unmodified document that has a file is opened for editing in the desktop's
    // LibreOffice; any other is saved to OfficeStarter::shownFolder() as .docx (Word templates)
    // or .odt, closed here and opened there as a new untitled document (OfficeStarter).
    // Hiding does nothing. False when nothing could be shown.
    bool setVisible(bool visible);

    // The text of the document body with its tables' cells in document order: paragraph ends
    // read "\n", each cell's text is followed by the cell end "\r\a".
    QString documentText() const;
    // Every occurrence of search in the document becomes replacement.
    void replaceAll(const QString &search, const QString &replacement);
    // Writes the text at the insertion point (first moved to the end when toEnd).
    bool insertText(const QString &text, bool toEnd);
    // A one-row table of that many columns at the end of the document.
    bool insertTable(const QString &name, int columns);
    // The named table becomes current and its cell (0, 0) the insertion point.
    bool selectTable(const QString &name);
    // The end of the current table's cell (column, row), both from 0, becomes the insertion point.
    bool selectCell(int column, int row);
    // Stores the document at the path in the format its suffix names (.odt, .ott, .docx, .dotx,
    // .doc, .dot, .pdf).
    bool saveAs(const QString &path);

    // Runs an office command (".uno:Delete") on the document's view.
    void dispatch(const QString &command, const OfficeProperties &arguments = OfficeProperties());
    void spellCheckOff();

    // Keeps the part between the first start marker and the next end marker (in the office, not
    // on any clipboard) for pasteCopied, removes it with both markers, and leaves the view cursor
    // where it stood. Returns the kept part's text; a null text, and nothing changed, when a
    // marker is missing. The text also goes to OfficeClipboard.
    QString copyBetween(const QString &startMarker, const QString &endMarker);
    // Inserts one copy of the kept part at the view cursor, replaces every key of the hash by its
    // value inside that copy only, and leaves the view cursor behind it.
    void pasteCopied(const QHash<QString, QString> &hash);
    // The same for every copy, one behind the other, in one call to the office: as many
    // pasteCopied calls would leave the document and the view cursor. False when nothing was
    // pasted.
    bool pasteCopies(const QList<TextCopy> &copies);
    // Every occurrence of the marker becomes the picture, width x 15 by height x 15 hundredths of
    // a millimetre for a picture of width x height pixels.
    void insertImage(const QString &marker, const QString &file, int width, int height);

    // Positions count documentText(), one character for each paragraph end, two for a cell end.
    // The range becomes the text (each "\r" a paragraph end), or the picture at its own size (at
    // hundredthsPerPixel hundredths of a millimetre per pixel when above 0); a range that crosses the bounds of a table cell changes nothing.
    void replaceRange(int start, int end, const QString &text);
    // The replacements one after the other in one call, each on the text the ones before left;
    // the text is textLength characters long (as documentText() counts) before the first.
    void replaceRanges(const QList<TextEdit> &edits, int textLength);
    bool pictureAt(int start, int end, const QString &file, int hundredthsPerPixel = 0);
    // Keeps start..end in the office for pasteKept; its text, which also goes to OfficeClipboard.
    QString keepRange(int start, int end);
    bool pasteKept(int position);
    // The kept part as an ODF package; empty when nothing is kept.
    QByteArray keptPackage();
    // The packages at their positions (counted before the first goes in), in one call.
    bool insertPackages(const QList<TextInsertion> &insertions);
    // The columns of the body's table that ends right at the position; 0 when none does.
    int tableColumnsBefore(int position);

private:
    template <typename R, typename F>
    R call(R otherwise, F f) const;

    CountedBackend<WriterBackend> d;

    WriterAutomation(const WriterAutomation &) = delete;
    WriterAutomation &operator=(const WriterAutomation &) = delete;
};
