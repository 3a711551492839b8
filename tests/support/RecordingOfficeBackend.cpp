/*
 * Plays an office in memory: a text document is one string, a spreadsheet a list of sheets made of
 * rows of cell texts. createWriter and createCalc give out documents that point back to the office
 * object, where the content lives under the document's path. Opening copies the content prepared
 * by the test, and edits change that copy, so two documents opened on one path share it. Steps
 * that leave no trace in the texts, such as saving or showing, are added to the office's list of
 * calls in the order they come.
 */
#include "RecordingOfficeBackend.h"

#include "office/OfficeClipboard.h"
#include "office/OfficeSession.h"
#include "office/TextRegionCopies.h"

#include <algorithm>

// What a document of the recording office knows: its office, its path, whether it is open.
class RecordedDocument
{
public:
    // The document keeps a plain pointer to the office, which must outlive it.
    explicit RecordedDocument(RecordingOfficeBackend *office)
        : m_office(office)
    {
    }

protected:
    // Loads the document of the path from the test's texts into the office's open documents.
    template <typename Content>
    bool load(const QString &url, const QHash<QString, Content> &given, QHash<QString, Content> *open)
    {
        // Plays an office that dies during loading: the session is told before open() fails, so
        // the caller finds the connection already lost.
        if (m_office->stopsWhileLoading) {
            OfficeSession::instance().connectionLost();
            return false;
        }
        if (!given.contains(url))
            return false;
        m_path = url;
        // Opening a path again replaces the working copy, so earlier edits are gone and the
        // prepared content stays unchanged.
        open->insert(url, given.value(url));
        m_open = true;
        return true;
    }
    bool record(const QString &call)
    {
        // The answer is true in each case, so a method can record its call and report success in
        // one statement.
        m_office->calls << call;
        return true;
    }

    RecordingOfficeBackend *m_office;
    QString m_path;
    bool m_open = false;
};

// One text document of the recording office.
class RecordedWriter : public WriterBackend, RecordedDocument
{
public:
    using RecordedDocument::RecordedDocument;

    bool open(const QString &url, bool, bool) override { return load(url, m_office->texts, &m_office->m_openTexts); }
    bool hasDocument() const override { return m_open; }
    void setUnmodified() override { record("unmodified"); }
    void closeDocument() override
    {
        // Only the open mark is cleared; the edited text stays with the office and can be read
        // after closing.
        record("close");
        m_open = false;
    }
    bool setVisible(bool visible) override
    {
        if (visible)
            record("show");
        // The answer depends on the document being open and on the office's showable flag, not on
        // the argument; "show" is recorded even when the answer is false.
        return m_open && m_office->showable;
    }
    QString documentText() const override { return m_office->m_openTexts.value(m_path); }
    void replaceAll(const QString &search, const QString &replacement) override
    {
        text().replace(search, replacement);
    }
    bool insertText(const QString &added, bool) override
    {
        // Added text goes to the end of the document and does not move m_cursor.
        text() += added;
        return true;
    }
    bool insertTable(const QString &name, int) override { return record("table " + name); }
    bool selectTable(const QString &name) override { return record("select table " + name); }
    bool selectCell(int, int) override { return true; }
    bool saveAs(const QString &path) override { return record("save " + path); }
    void dispatch(const QString &command, const OfficeProperties &) override { record(command); }
    // The region between the markers is kept and goes with them; the cursor stays in its place.
    QString copyBetween(const QString &startMarker, const QString &endMarker) override
    {
        // The end marker is looked for only behind the start marker, so one standing earlier is
        // passed over. If either is absent, the text, the kept region and the clipboard stay
        // unchanged and a null string is returned.
        const int start = text().indexOf(startMarker);
        const int end = start < 0 ? -1 : text().indexOf(endMarker, start + startMarker.size());
        if (end < 0)
            return QString();
        // In "ab[S]xy[E]cd" with the markers "[S]" and "[E]", start is 2 and end is 7. Two
        // characters from 5 are kept, "xy", and eight are removed from 2, leaving "abcd" with the
        // cursor at 2. The region has to be read before the removal.
        m_kept = text().mid(start + startMarker.size(), end - start - startMarker.size());
        text().remove(start, end + endMarker.size() - start);
        m_cursor = start;
        OfficeClipboard::setText(m_kept);
        record("copy " + startMarker);
        return m_kept;
    }
    void pasteCopied(const QHash<QString, QString> &hash) override
    {
        QString copy = m_kept;
        // The replacements run one after another in the hash's unspecified order, so a value that
        // contains another key may itself be changed.
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            copy.replace(it.key(), it.value());
        text().insert(m_cursor, copy);
        // Moving behind the copy makes the next one follow it: with the cursor at 2 in "abcd",
        // pasting "1y" and then "2y" gives "ab1y2ycd".
        m_cursor += copy.size();
    }
    bool pasteCopies(const QList<TextCopy> &copies) override
    {
        for (const TextCopy &copy : copies)
            pasteCopied(copy.texts);
        // With nothing kept, the pastes above insert nothing and the answer is false.
        return !m_kept.isNull();
    }
    void insertImage(const QString &marker, const QString &file, int, int) override
    {
        record("pictures " + file + " for " + marker);
    }
    void replaceRange(int start, int end, const QString &with) override
    {
        // end is exclusive, so start 2 and end 5 replace three characters, and start equal to end
        // only inserts. A carriage return becomes one line feed, which leaves the length of the
        // new text unchanged.
        text().replace(start, end - start, QString(with).replace('\r', '\n'));
    }
    void replaceRanges(const QList<TextEdit> &edits, int) override
    {
        // Each edit meets the text as the ones before it left it. Positions counted in the
        // unchanged text therefore hold only if the list runs from the last edit to the first.
        for (const TextEdit &edit : edits)
            replaceRange(edit.start, edit.end, edit.text);
    }
    bool pictureAt(int start, int end, const QString &file, int) override
    {
        // A picture stands in the text as one object character, as in the office.
        text().replace(start, end - start, QChar(0xFFFC));
        return record(QStringLiteral("picture %1 at %2").arg(file).arg(start));
    }
    QString keepRange(int start, int end) override
    {
        // Unlike copyBetween, this leaves the text and the cursor as they are.
        m_kept = text().mid(start, end - start);
        OfficeClipboard::setText(m_kept);
        return m_kept;
    }
    bool pasteKept(int position) override
    {
        if (m_kept.isNull())
            return false;
        // The position is given by the caller; m_cursor is neither used nor moved.
        text().insert(position, m_kept);
        return true;
    }
    // The kept text as a package of one paragraph a line.
    QByteArray keptPackage() override
    {
        return m_kept.isNull() ? QByteArray() : TextRegionCopies::textPackage(m_kept);
    }
    // Each package's text goes in, as the office reads it (a picture one object character);
    // the last position first, so that the others stand where they were counted.
    bool insertPackages(const QList<TextInsertion> &insertions) override
    {
        QList<TextInsertion> sorted = insertions;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TextInsertion &a, const TextInsertion &b) { return a.position > b.position; });
        // Inserting at 9 before 4 leaves position 4 valid. For two packages at the same position
        // the stable sort keeps the list order, so the later one ends up in front of the earlier.
        for (const TextInsertion &insertion : qAsConst(sorted)) {
            const TextRegionCopies whole(insertion.package, {TextCopy()}, TextRegionCopies::Options());
            // An unreadable package ends the run; those inserted before it stay in the text.
            if (whole.isNull())
                return false;
            text().insert(insertion.position, whole.text().replace('\r', '\n'));
            record(QStringLiteral("insert at %1").arg(insertion.position));
        }
        return true;
    }
    // Its documents are text only.
    int tableColumnsBefore(int) override { return 0; }

private:
    // operator[] creates an empty text for a path that has none, so edits work without an entry,
    // while documentText() only reads and adds nothing.
    QString &text() { return m_office->m_openTexts[m_path]; }
    QString m_kept;
    int m_cursor = 0;
};

// A spreadsheet over the office's open sheets. Methods that take a sheet number count sheets, rows
// and columns from 0; those without one work on the first sheet and count rows from 1. They
// convert and then share the same code where they can. A write through setSheetCellText fills up
// the rows, so a sheet can start small or with uneven rows.
class RecordedCalc : public CalcBackend, RecordedDocument
{
public:
    using RecordedDocument::RecordedDocument;

    bool open(const QString &url, bool, bool) override
    {
        // Number formats belong to the opened copy, so opening the path again starts from the
        // standard format. They are dropped even when the load below fails.
        m_office->m_numberFormats.remove(url);
        return load(url, m_office->sheets, &m_office->m_openSheets);
    }
    bool saveAs(const QString &path) override { return record("save " + path); }
    bool setVisible(bool visible) override
    {
        if (visible)
            record("show");
        return m_open && m_office->showable;
    }
    void closeDocument() override
    {
        record("close");
        m_open = false;
    }
    QStringList allCellTexts() override
    {
        QStringList all;
        for (const QList<QStringList> &sheet : book())
            for (const QStringList &row : sheet)
                all << row;
        return all;
    }
    bool setCellText(const QString &text, int row, int column) override
    {
        // Row 2 and column 3 become indexes 1 and 2 on the first sheet.
        return setSheetCellText(0, row - 1, column - 1, text);
    }
    void findReplace(const QString &search, const QString &replacement) override
    {
        for (QList<QStringList> &sheet : book())
            for (QStringList &row : sheet)
                for (QString &cell : row)
                    cell.replace(search, replacement);
    }
    // Rows count from 1 on the first sheet; a copy's text is the cells joined by tabs, each row
    // ended by a line feed.
    void selectRows(int first, int last, bool copy) override
    {
        if (!copy)
            return;
        QString copied;
        // Both ends belong to the range: rows 2 to 3 are indexes 1 and 2. Rows past the end of the
        // sheet are left out.
        for (int row = first - 1; row < last && row < firstSheet().size(); ++row)
            copied += firstSheet().at(row).join('\t') + '\n';
        OfficeClipboard::setText(copied);
    }
    void replaceInRows(int first, int last, const QString &search, const QString &replacement) override
    {
        for (int row = first - 1; row < last && row < firstSheet().size(); ++row)
            for (QString &cell : firstSheet()[row])
                cell.replace(search, replacement);
    }
    bool findMarkerCell(const QString &marker, int *sheet, int *row, int *column) override
    {
        for (int s = 0; s < book().size(); ++s)
            for (int r = 0; r < book().at(s).size(); ++r) {
                // The marker must be the whole text of the cell, in the same case. Sheets are
                // searched in order, then rows, then columns, and the first match wins; without
                // one the three outputs are not written.
                const int c = book().at(s).at(r).indexOf(marker);
                if (c >= 0) {
                    *sheet = s;
                    *row = r;
                    *column = c;
                    return true;
                }
            }
        return false;
    }
    // Neither index is checked here, so both must exist, unlike in removeRows.
    void deleteRow(int sheet, int row) override { book()[sheet].removeAt(row); }
    void insertBlockCopies(int first, int last, int copies) override
    {
        // The copies go in front of the block: rows 2 to 3 become first 1 and last 2, inserted
        // before index 1.
        insertRowsCopies(0, first - 1, first - 1, last - 1, copies);
    }
    int sheetCount() override { return book().size(); }
    // A sheet number out of range gives an empty list.
    QList<QStringList> sheetTexts(int sheet) override { return book().value(sheet); }
    bool setSheetCellText(int sheet, int row, int column, const QString &text) override
    {
        // Rows and columns grow on demand, but a sheet is never added, so an unknown sheet is
        // refused.
        if (sheet < 0 || sheet >= book().size() || row < 0 || column < 0)
            return false;
        QList<QStringList> &rows = book()[sheet];
        // The first row stands for the width of the sheet. Writing to row 3, column 2 of a sheet
        // with two rows of two cells gives width 3; rows are added up to four, and each is filled
        // with empty cells to three.
        const int width = qMax(column + 1, rows.isEmpty() ? 0 : int(rows.first().size()));
        while (rows.size() <= row)
            rows << QStringList();
        for (QStringList &each : rows)
            while (each.size() < width)
                each << QString();
        rows[row][column] = text;
        return true;
    }
    bool pictureAtCell(int sheet, int row, int column, const QString &file) override
    {
        return record(QStringLiteral("picture %1 at %2:%3:%4").arg(file).arg(sheet).arg(row).arg(column));
    }
    void insertRowsCopies(int sheet, int before, int first, int last, int copies) override
    {
        if (sheet < 0 || sheet >= book().size())
            return;
        QList<QStringList> &rows = book()[sheet];
        // The source rows are copied first, because inserting in front of them moves their
        // indexes.
        const QList<QStringList> copy = rows.mid(first, last - first + 1);
        for (int n = 0; n < copies; ++n) {
            // Going backwards at one index keeps the order: for the rows A and B before index 1, B
            // goes in at 1, then A at 1, which pushes B to 2.
            for (int i = copy.size() - 1; i >= 0; --i)
                rows.insert(qMin(before, int(rows.size())), copy.at(i));
        }
    }
    void removeRows(int sheet, int first, int count) override
    {
        if (sheet < 0 || sheet >= book().size())
            return;
        QList<QStringList> &rows = book()[sheet];
        // The next row moves up into the freed place, so the index stays the same. A count past
        // the end of the sheet removes what is there.
        for (int i = 0; i < count && first < rows.size(); ++i)
            rows.removeAt(first);
    }
    void removeRowRuns(int sheet, const QList<QPair<int, int>> &runs) override
    {
        // From the last run up, so that each run's rows are where it says.
        QList<QPair<int, int>> ordered = runs;
        // Pairs are ordered by their first number, the starting row, so the caller may give the
        // runs in any order.
        std::sort(ordered.begin(), ordered.end());
        for (int i = int(ordered.size()) - 1; i >= 0; --i)
            removeRows(sheet, ordered.at(i).first, ordered.at(i).second);
    }
    QList<int> hiddenColumns(int sheet) override
    {
        QList<int> hidden;
        // Hidden columns are kept by sheet and column only, without the path, so all spreadsheets
        // of the office share them.
        for (const QPair<int, int> &column : qAsConst(m_office->hiddenColumns)) {
            if (column.first == sheet)
                hidden << column.second;
        }
        return hidden;
    }
    void setColumnHidden(int sheet, int column, bool hidden) override
    {
        if (hidden)
            m_office->hiddenColumns.insert(qMakePair(sheet, column));
        else
            m_office->hiddenColumns.remove(qMakePair(sheet, column));
    }
    void setOptimalColumnWidth(int sheet, int column) override
    {
        record(QStringLiteral("fit column %1 of sheet %2").arg(column).arg(sheet));
    }
    int columnWidth(int, int) override { return 0; }
    bool setSheetBlock(int sheet, int top, int left, const QList<QStringList> &rows) override
    {
        bool written = true;
        for (int r = 0; r < rows.size(); ++r) {
            // The write stands before "&& written", so the remaining cells are still written after
            // one was refused, and the answer is true only if all succeeded.
            for (int c = 0; c < rows.at(r).size(); ++c)
                written = setSheetCellText(sheet, top + r, left + c, rows.at(r).at(c)) && written;
        }
        return written;
    }
    int replaceInBlock(int sheet, int top, int left, int bottom, int right, const QString &search,
                       const QString &replacement, bool wholeCell, bool matchCase) override
    {
        const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The sheet must exist, as its index is not checked here.
        QList<QStringList> &rows = book()[sheet];
        int changed = 0;
        // A negative bottom or right leaves that side open, so the block runs to the end of the
        // sheet or row. Otherwise both belong to the block: top 1 and bottom 2 cover two rows.
        for (int r = qMax(top, 0); r < rows.size() && (bottom < 0 || r <= bottom); ++r) {
            for (int c = qMax(left, 0); c < rows[r].size() && (right < 0 || c <= right); ++c) {
                QString &cell = rows[r][c];
                if (wholeCell ? cell.compare(search, cs) != 0 : !cell.contains(search, cs))
                    continue;
                if (wholeCell)
                    cell = replacement;
                else
                    cell.replace(search, replacement, cs);
                // Cells are counted, not occurrences: replacing "x" in a cell "x-x" changes both
                // and adds 1.
                ++changed;
            }
        }
        return changed;
    }

    // The texts themselves: the office in memory keeps neither formulas nor numbers.
    QList<QStringList> sheetFormulas(int sheet, int top, int left, int bottom, int right) override
    {
        const QList<QStringList> rows = book().value(sheet);
        QList<QStringList> block;
        // The limits work as in replaceInBlock. Rows are not filled up, and a row that ends before
        // left gives an empty line, so the lines still match the rows.
        for (int r = qMax(top, 0); r < rows.size() && (bottom < 0 || r <= bottom); ++r) {
            QStringList line;
            for (int c = qMax(left, 0); c < rows.at(r).size() && (right < 0 || c <= right); ++c)
                line << rows.at(r).at(c);
            block << line;
        }
        return block;
    }
    // A formula written with the office's text mark ("'" first) is the text behind it.
    bool setSheetFormulas(int sheet, int top, int left, const QList<QStringList> &rows) override
    {
        QList<QStringList> texts = rows;
        for (QStringList &row : texts) {
            for (QString &cell : row) {
                // Only one mark is taken off: "'=A1" becomes the text "=A1", and "''a" becomes
                // "'a".
                if (cell.startsWith(QLatin1Char('\'')))
                    cell.remove(0, 1);
            }
        }
        return setSheetBlock(sheet, top, left, texts);
    }
    // A cell keeps the standard format until it is given another.
    QList<QStringList> numberFormats(int sheet, int top, int left, int bottom, int right) override
    {
        // The texts are fetched only for the shape of the block; each one is then overwritten with
        // the format of its cell.
        QList<QStringList> formats = sheetFormulas(sheet, top, left, bottom, right);
        for (int r = 0; r < formats.size(); ++r) {
            for (int c = 0; c < formats.at(r).size(); ++c)
                formats[r][c] = m_office->numberFormatOf(m_path, sheet, top + r, left + c);
        }
        return formats;
    }
    // Recorded as one call: "number formats from <sheet>:<row>:<column>" and the rows of formats.
    bool setNumberFormats(int sheet, int top, int left, const QList<QStringList> &formats) override
    {
        QStringList rows;
        QHash<QString, QString> &kept = m_office->m_numberFormats[m_path];
        for (int r = 0; r < formats.size(); ++r) {
            for (int c = 0; c < formats.at(r).size(); ++c) {
                // An empty format leaves the cell's present format alone, so a block can change
                // some of its cells only.
                if (!formats.at(r).at(c).isEmpty())
                    kept.insert(RecordingOfficeBackend::cellKey(sheet, top + r, left + c), formats.at(r).at(c));
            }
            rows << formats.at(r).join(QLatin1Char(','));
        }
        // Rows are split by ";" and cells by ",", with empty formats included: "0.00" and an empty
        // one above an empty one and "@", written at row 1 of sheet 0, give "number formats from
        // 0:1:0 0.00,;,@".
        return record(QStringLiteral("number formats from %1:%2:%3 %4").arg(sheet).arg(top).arg(left).arg(rows.join(QLatin1Char(';'))));
    }
    QString decimalSeparator() override { return QStringLiteral("."); }

private:
    RecordingOfficeBackend::Sheets &book() { return m_office->m_openSheets[m_path]; }
    // The book must have at least one sheet before a method that works on the first sheet is
    // called.
    QList<QStringList> &firstSheet() { return book()[0]; }
};

std::unique_ptr<WriterBackend> RecordingOfficeBackend::createWriter()
{
    // A null pointer is how callers learn that the office is not connected. The flag is read at
    // each call, so documents created earlier are not affected by a later change.
    return m_connected ? std::make_unique<RecordedWriter>(this) : nullptr;
}

std::unique_ptr<CalcBackend> RecordingOfficeBackend::createCalc()
{
    return m_connected ? std::make_unique<RecordedCalc>(this) : nullptr;
}
