#include "ExcelStandIn.h"

#include "CalcAutomation.h"
#include "OfficeClipboard.h"
#include "OfficeObject.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

namespace {

// A block of cells of a sheet, rows and columns from 0; a bound of -1 is no bound, so that whole
// rows have no column bounds, whole columns no row bounds and all cells of a sheet neither.
struct Block
{
    int sheet = 0;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    bool isCell() const { return top >= 0 && top == bottom && left >= 0 && left == right; }
    bool isRows() const { return top >= 0 && left < 0; }
    bool isColumns() const { return left >= 0 && top < 0; }
    bool holds(int row, int column) const
    {
        return (top < 0 || (row >= top && row <= bottom)) && (left < 0 || (column >= left && column <= right));
    }
};

struct Workbook
{
    std::unique_ptr<CalcAutomation> calc;
    bool shown = false;
    int activeSheet = 0;
    int activeRow = 0;
    int activeColumn = 0;
    Block selection;
    // The rows Copy() took, for Insert().
    bool hasCopy = false;
    Block copied;
    // The hidden columns of the sheets asked so far, read once each and kept up to date.
    QHash<int, QSet<int>> hidden;
    // The texts of the sheets' used areas read since cells last changed; the number of sheets
    // and the decimal separator, which no work here changes, read once.
    QHash<int, QList<QStringList>> texts;
    int sheets = -1;
    QString decimal;

    QList<QStringList> usedTexts(int sheet)
    {
        auto found = texts.find(sheet);
        if (found == texts.end())
            found = texts.insert(sheet, calc->sheetTexts(sheet));
        return found.value();
    }
    void cellsChanged() { texts.clear(); }
    int sheetCount()
    {
        if (sheets < 0)
            sheets = calc->sheetCount();
        return sheets;
    }
    QString decimalSeparator()
    {
        if (decimal.isNull())
            decimal = calc->decimalSeparator();
        return decimal;
    }

    QSet<int> &hiddenColumns(int sheet)
    {
        if (!hidden.contains(sheet)) {
            const QList<int> columns = calc->hiddenColumns(sheet);
            hidden.insert(sheet, QSet<int>(columns.begin(), columns.end()));
        }
        return hidden[sheet];
    }
    void setColumnHidden(int sheet, int column, bool hide)
    {
        calc->setColumnHidden(sheet, column, hide);
        if (hide)
            hiddenColumns(sheet).insert(column);
        else
            hiddenColumns(sheet).remove(column);
    }

    void activate(int sheet, int row, int column)
    {
        activeSheet = sheet;
        activeRow = row;
        activeColumn = column;
    }
};

// Excel's escapes of a search text: "~~", "~*" and "~?" stand for "~", "*" and "?".
QString unescaped(const QString &what)
{
    QString result;
    for (int i = 0; i < what.size(); ++i) {
        if (what.at(i) == QLatin1Char('~') && i + 1 < what.size()
            && QStringLiteral("~*?").contains(what.at(i + 1)))
            ++i;
        result += what.at(i);
    }
    return result;
}

// "A" is column 0, "AB" 27; -1 for anything else.
int columnNumber(const QString &letters)
{
    static const QRegularExpression pattern(QStringLiteral("^\\$?([A-Za-z]{1,3})$"));
    const QRegularExpressionMatch match = pattern.match(letters.trimmed());
    if (!match.hasMatch())
        return -1;
    int number = 0;
    for (const QChar letter : match.captured(1).toUpper())
        number = number * 26 + (letter.unicode() - 'A' + 1);
    return number - 1;
}

// "A1", "$B$12": row and column from 0; false for anything else.
bool cellAddress(const QString &reference, int *row, int *column)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\$?[A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch match = pattern.match(reference.trimmed());
    if (!match.hasMatch() || match.captured(2).toInt() < 1)
        return false;
    *column = columnNumber(match.captured(1));
    *row = match.captured(2).toInt() - 1;
    return true;
}

// "A1" or "A1:C4" on a sheet; false for anything else.
bool blockAddress(const QString &reference, int sheet, Block *block)
{
    const QStringList corners = reference.split(QLatin1Char(':'));
    int top = 0, left = 0, bottom = 0, right = 0;
    if (corners.size() > 2 || !cellAddress(corners.first(), &top, &left))
        return false;
    if (corners.size() == 1) {
        *block = Block{sheet, top, left, top, left};
        return true;
    }
    if (!cellAddress(corners.last(), &bottom, &right))
        return false;
    *block = Block{sheet, qMin(top, bottom), qMin(left, right), qMax(top, bottom), qMax(left, right)};
    return true;
}

// Rows "7", "4:6" or the number 7 (from 1); columns "C", "C:E" or the number 3.
bool lineSpan(const QVariant &argument, bool rows, int *first, int *last)
{
    const QStringList parts = argument.toString().split(QLatin1Char(':'));
    if (parts.size() > 2)
        return false;
    QList<int> numbers;
    for (const QString &part : parts) {
        bool number = false;
        const int value = part.trimmed().toInt(&number);
        if (number && value >= 1)
            numbers << value - 1;
        else if (!rows && columnNumber(part) >= 0)
            numbers << columnNumber(part);
        else
            return false;
    }
    *first = qMin(numbers.first(), numbers.last());
    *last = qMax(numbers.first(), numbers.last());
    return true;
}

class Settings : public OfficeStandIn
{
public:
    Answer call(const QString &, const QVariantList &) override { return unknown(); }
    bool write(const QString &, const QVariant &) override { return true; }
};

// A cell, a block, whole rows or columns, or all cells of a worksheet.
class Cells : public OfficeStandIn
{
public:
    Cells(const std::shared_ptr<Workbook> &book, const Block &block)
        : m_book(book)
        , m_block(block)
    {
    }
    const Block &block() const { return m_block; }

    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Row"))
            return value(qMax(m_block.top, 0) + 1);
        if (name == QLatin1String("Column"))
            return value(qMax(m_block.left, 0) + 1);
        if (name == QLatin1String("Activate")) {
            m_book->activate(m_block.sheet, qMax(m_block.top, 0), qMax(m_block.left, 0));
            return value(true);
        }
        if (name == QLatin1String("Select")) {
            m_book->activate(m_block.sheet, qMax(m_block.top, 0), qMax(m_block.left, 0));
            m_book->selection = m_block;
            return value(true);
        }
        if (name == QLatin1String("Value") || name == QLatin1String("Text"))
            return value(texts());
        if (name == QLatin1String("Formula"))
            return value(formulas());
        if (name == QLatin1String("NumberFormat"))
            return value(numberFormats());
        if (name == QLatin1String("SetValue") && arguments.size() == 1)
            return value(setValue(arguments.at(0)));
        if (name == QLatin1String("Find") && !arguments.isEmpty())
            return find(arguments);
        if (name == QLatin1String("FindNext") && arguments.size() == 1) {
            const auto after = std::dynamic_pointer_cast<Cells>(OfficeObject::standInOf(arguments.at(0)));
            return object(after ? next(after->m_block.top, after->m_block.left) : nullptr);
        }
        if (name == QLatin1String("Replace") && arguments.size() >= 2)
            return replace(arguments);
        if (name == QLatin1String("SpecialCells") && arguments.size() == 1 && arguments.at(0).toInt() == 11)
            return lastUsedCell();
        if (name == QLatin1String("Copy"))
            return copy();
        if (name == QLatin1String("Insert"))
            return insert();
        if (name == QLatin1String("Delete"))
            return remove();
        if (name == QLatin1String("Hidden") && m_block.isColumns())
            return value(m_book->hiddenColumns(m_block.sheet).contains(m_block.left));
        // Whole columns as wide as their widest texts.
        if (name == QLatin1String("AutoFit") && m_block.isColumns()) {
            for (int column = m_block.left; column <= m_block.right; ++column)
                m_book->calc->setOptimalColumnWidth(m_block.sheet, column);
            return value(true);
        }
        return unknown();
    }
    bool write(const QString &name, const QVariant &value) override
    {
        if (name == QLatin1String("Value"))
            return setValue(value);
        if (name == QLatin1String("Formula"))
            return setFormulas(value);
        if (name == QLatin1String("NumberFormat"))
            return setNumberFormats(value);
        if (name == QLatin1String("Hidden") && m_block.isColumns()) {
            for (int column = m_block.left; column <= m_block.right; ++column)
                m_book->setColumnHidden(m_block.sheet, column, value.toBool());
            return true;
        }
        return false;
    }

private:
    // The used area of the sheet, row by row, every row as wide as the widest.
    QList<QStringList> usedTexts() const { return m_book->usedTexts(m_block.sheet); }

    static int width(const QList<QStringList> &rows)
    {
        int widest = 0;
        for (const QStringList &row : rows)
            widest = qMax(widest, int(row.size()));
        return widest;
    }
    // A cell's text; a block's rows of texts within the used area.
    QVariant texts() const
    {
        const QList<QStringList> used = usedTexts();
        if (m_block.isCell())
            return used.value(m_block.top).value(m_block.left);
        QVariantList rows;
        for (int r = qMax(m_block.top, 0); r < used.size() && (m_block.bottom < 0 || r <= m_block.bottom); ++r) {
            QVariantList row;
            for (int c = qMax(m_block.left, 0); c < used.at(r).size() && (m_block.right < 0 || c <= m_block.right); ++c)
                row << used.at(r).at(c);
            rows << QVariant(row);
        }
        return rows;
    }
    // A list of rows (each a list of values) fills the block from its first cell, as far as
    // the block reaches, in one write; any other value is the text of every cell.
    bool setValue(const QVariant &value)
    {
        if (value.userType() != QMetaType::QVariantList)
            return setText(value.toString());
        QList<QStringList> texts;
        if (!blockTexts(value, &texts))
            return false;
        m_book->cellsChanged();
        return m_book->calc->setSheetBlock(m_block.sheet, m_block.top, m_block.left, texts);
    }
    // A cell's formula; a block's rows of formulas within the used area, whole rows as wide as
    // it: formulas, numbers in English notation and texts ("'" before a text that reads as a
    // number), as they would be typed again.
    QVariant formulas() const
    {
        const int top = qMax(m_block.top, 0);
        const int left = qMax(m_block.left, 0);
        return cellOrRows(m_book->calc->sheetFormulas(m_block.sheet, top, left, m_block.bottom, m_block.right));
    }
    // A cell's number format; a block's rows of them within the used area ("General", "@" or
    // a format code).
    QVariant numberFormats() const
    {
        const QList<QStringList> used = m_block.bottom < 0 || m_block.right < 0 ? usedTexts() : QList<QStringList>();
        const int top = qMax(m_block.top, 0);
        const int left = qMax(m_block.left, 0);
        const int bottom = m_block.bottom < 0 ? int(used.size()) - 1 : m_block.bottom;
        const int right = m_block.right < 0 ? width(used) - 1 : m_block.right;
        return cellOrRows(m_book->calc->numberFormats(m_block.sheet, top, left, bottom, right));
    }
    // What a cell answers (its text) or a block (its rows of texts).
    QVariant cellOrRows(const QList<QStringList> &read) const
    {
        if (m_block.isCell())
            return read.value(0).value(0);
        QVariantList rows;
        for (const QStringList &row : read)
            rows << QVariant(row);
        return rows;
    }
    // Rows of such texts, as far as the block reaches, entered as typed in one write: formulas
    // become formulas, numbers numbers.
    bool setFormulas(const QVariant &value)
    {
        QList<QStringList> texts;
        if (!blockTexts(value, &texts))
            return false;
        m_book->cellsChanged();
        return m_book->calc->setSheetFormulas(m_block.sheet, m_block.top, m_block.left, texts);
    }
    // One format for every cell of the block, or rows of them from its first cell as far as
    // the block reaches (an empty one leaves its cell's format), in one write.
    bool setNumberFormats(const QVariant &value)
    {
        QList<QStringList> formats;
        if (value.userType() == QMetaType::QVariantList) {
            if (!blockTexts(value, &formats))
                return false;
        } else {
            if (m_block.top < 0 || m_block.left < 0 || m_block.bottom < m_block.top || m_block.right < m_block.left)
                return false;
            const QStringList row = QVector<QString>(m_block.right - m_block.left + 1, value.toString()).toList();
            for (int r = m_block.top; r <= m_block.bottom; ++r)
                formats << row;
        }
        return m_book->calc->setNumberFormats(m_block.sheet, m_block.top, m_block.left, formats);
    }
    // A list of rows of values as the rows of texts that fit the block from its first cell.
    bool blockTexts(const QVariant &value, QList<QStringList> *texts) const
    {
        if (m_block.top < 0 || m_block.left < 0 || value.userType() != QMetaType::QVariantList)
            return false;
        const QVariantList rows = value.toList();
        for (int r = 0; r < rows.size() && (m_block.bottom < 0 || m_block.top + r <= m_block.bottom); ++r) {
            const QVariantList row = rows.at(r).toList();
            QStringList line;
            for (int c = 0; c < row.size() && (m_block.right < 0 || m_block.left + c <= m_block.right); ++c)
                line << row.at(c).toString();
            *texts << line;
        }
        return true;
    }
    bool setText(const QString &text)
    {
        if (m_block.top < 0 || m_block.left < 0)
            return false;
        m_book->cellsChanged();
        for (int r = m_block.top; r <= m_block.bottom; ++r) {
            for (int c = m_block.left; c <= m_block.right; ++c)
                m_book->calc->setSheetCellText(m_block.sheet, r, c, text);
        }
        return true;
    }

    // Find(What[, After, LookIn, LookAt, SearchOrder, SearchDirection, MatchCase]): the next cell
    // by rows after After (the block's first cell when none is given, so that cell comes last),
    // holding the text (LookAt 2, the default) or being it (LookAt 1).
    Answer find(const QVariantList &arguments)
    {
        m_what = unescaped(arguments.at(0).toString());
        m_wholeCell = arguments.value(3).toInt() == 1;
        m_matchCase = arguments.value(6).toBool();
        const auto after = arguments.size() > 1 ? std::dynamic_pointer_cast<Cells>(OfficeObject::standInOf(arguments.at(1)))
                                                : nullptr;
        if (after && after->m_block.sheet == m_block.sheet)
            return object(next(qMax(after->m_block.top, 0), qMax(after->m_block.left, 0)));
        return object(next(qMax(m_block.top, 0), qMax(m_block.left, 0)));
    }
    // The next cell of the block by rows after (row, column) that the search takes, wrapping
    // back to that cell itself; null when none does.
    std::shared_ptr<Cells> next(int row, int column) const
    {
        const QList<QStringList> used = usedTexts();
        const int columns = width(used);
        const int cells = used.size() * columns;
        if (cells == 0 || m_what.isEmpty())
            return nullptr;
        const Qt::CaseSensitivity cs = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const int from = qMin(row, used.size() - 1) * columns + qMin(column, columns - 1);
        for (int step = 1; step <= cells; ++step) {
            const int at = (from + step) % cells;
            const int r = at / columns;
            const int c = at % columns;
            const QString text = used.at(r).value(c);
            if (!m_block.holds(r, c) || !(m_wholeCell ? text.compare(m_what, cs) == 0 : text.contains(m_what, cs)))
                continue;
            auto found = std::make_shared<Cells>(m_book, Block{m_block.sheet, r, c, r, c});
            found->m_what = m_what;
            found->m_wholeCell = m_wholeCell;
            found->m_matchCase = m_matchCase;
            return found;
        }
        return nullptr;
    }
    // Replace(What, Replacement[, LookAt, SearchOrder, MatchCase, ...]) inside the block: true
    // when a cell changed. An empty text replaces formats only, which the office keeps.
    Answer replace(const QVariantList &arguments)
    {
        const QString what = unescaped(arguments.at(0).toString());
        if (what.isEmpty())
            return value(true);
        const bool whole = arguments.value(2).toInt() == 1;
        const bool matchCase = arguments.value(4).toBool();
        const bool replaced = m_book->calc->replaceInBlock(m_block.sheet, m_block.top, m_block.left, m_block.bottom,
                                                           m_block.right, what, arguments.at(1).toString(), whole, matchCase)
                              > 0;
        if (replaced)
            m_book->cellsChanged();
        return value(replaced);
    }
    // The cell at the bottom right of the used area of the sheet.
    Answer lastUsedCell() const
    {
        const QList<QStringList> used = usedTexts();
        const int row = qMax(int(used.size()) - 1, 0);
        const int column = qMax(width(used) - 1, 0);
        return object(std::make_shared<Cells>(m_book, Block{m_block.sheet, row, column, row, column}));
    }
    // The block's texts go to the office clipboard (cells joined by tabs, each row ending in
    // "\n"); rows are kept for Insert().
    Answer copy()
    {
        QString text;
        const QVariant content = texts();
        const QVariantList rows = m_block.isCell() ? QVariantList{QVariant(QVariantList{content})} : content.toList();
        for (const QVariant &row : rows) {
            QStringList cells;
            for (const QVariant &cell : row.toList())
                cells << cell.toString();
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        m_book->hasCopy = m_block.isRows();
        m_book->copied = m_block;
        OfficeClipboard::setText(text);
        return value(true);
    }
    // Copied rows go in before the block's first row, as many copies as fit the block when it
    // has a multiple of their rows (one copy otherwise); the rows below move down.
    Answer insert()
    {
        if (!m_book->hasCopy || !m_block.isRows() || m_book->copied.sheet != m_block.sheet)
            return value(false);
        Block &copied = m_book->copied;
        const int height = copied.bottom - copied.top + 1;
        const int rows = m_block.bottom - m_block.top + 1;
        const int copies = rows % height == 0 ? rows / height : 1;
        m_book->cellsChanged();
        m_book->calc->insertRowsCopies(m_block.sheet, m_block.top, copied.top, copied.bottom, copies);
        const int count = height * copies;
        if (copied.top >= m_block.top) {
            copied.top += count;
            copied.bottom += count;
        }
        return value(true);
    }
    // Whole rows go, the rows below move up; copied rows below them move up too.
    Answer remove()
    {
        if (!m_block.isRows())
            return unknown();
        m_book->cellsChanged();
        m_book->calc->removeRows(m_block.sheet, m_block.top, m_block.bottom - m_block.top + 1);
        Block &copied = m_book->copied;
        const int count = m_block.bottom - m_block.top + 1;
        if (copied.sheet == m_block.sheet && copied.top > m_block.bottom) {
            copied.top -= count;
            copied.bottom -= count;
        } else if (copied.sheet == m_block.sheet && copied.bottom >= m_block.top) {
            m_book->hasCopy = false;
        }
        return value(true);
    }

    std::shared_ptr<Workbook> m_book;
    Block m_block;
    QString m_what;
    bool m_wholeCell = false;
    bool m_matchCase = false;
};

class Pictures : public OfficeStandIn
{
public:
    Pictures(const std::shared_ptr<Workbook> &book, int sheet)
        : m_book(book)
        , m_sheet(sheet)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name != QLatin1String("Insert") || arguments.isEmpty())
            return unknown();
        const bool here = m_book->activeSheet == m_sheet;
        return value(m_book->calc->pictureAtCell(m_sheet, here ? m_book->activeRow : 0,
                                                 here ? m_book->activeColumn : 0,
                                                 QDir::fromNativeSeparators(arguments.at(0).toString())));
    }

private:
    std::shared_ptr<Workbook> m_book;
    int m_sheet;
};

// Whole rows of several runs ("5:5,9:12"), deleted at once; the rows below move up, copied rows
// below them too.
class RowRuns : public OfficeStandIn
{
public:
    RowRuns(const std::shared_ptr<Workbook> &book, int sheet, const QList<QPair<int, int>> &runs)
        : m_book(book)
        , m_sheet(sheet)
        , m_runs(runs)
    {
    }
    Answer call(const QString &name, const QVariantList &) override
    {
        if (name != QLatin1String("Delete"))
            return unknown();
        QList<QPair<int, int>> counted;
        for (const QPair<int, int> &run : qAsConst(m_runs))
            counted << qMakePair(run.first, run.second - run.first + 1);
        m_book->cellsChanged();
        m_book->calc->removeRowRuns(m_sheet, counted);
        Block &copied = m_book->copied;
        if (copied.sheet != m_sheet)
            return value(true);
        int above = 0;
        for (const QPair<int, int> &run : qAsConst(m_runs)) {
            if (run.second < copied.top)
                above += run.second - run.first + 1;
            else if (run.first <= copied.bottom)
                m_book->hasCopy = false;
        }
        copied.top -= above;
        copied.bottom -= above;
        return value(true);
    }

private:
    std::shared_ptr<Workbook> m_book;
    int m_sheet;
    QList<QPair<int, int>> m_runs;
};

// The cell or block an argument names: an address text or a range object of the same sheet.
bool blockOf(const QVariant &argument, int sheet, Block *block)
{
    if (const auto cells = std::dynamic_pointer_cast<Cells>(OfficeObject::standInOf(argument))) {
        *block = cells->block();
        return block->sheet == sheet;
    }
    return blockAddress(argument.toString(), sheet, block);
}

class Worksheet : public OfficeStandIn
{
public:
    Worksheet(const std::shared_ptr<Workbook> &book, int sheet)
        : m_book(book)
        , m_sheet(sheet)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Activate") || name == QLatin1String("Select")) {
            if (m_book->activeSheet != m_sheet) {
                m_book->activate(m_sheet, 0, 0);
                m_book->selection = Block{m_sheet, 0, 0, 0, 0};
            }
            return value(true);
        }
        if (name == QLatin1String("Cells") && arguments.size() == 2) {
            const int row = arguments.at(0).toInt();
            const int column = arguments.at(1).toInt();
            if (row < 1 || column < 1)
                return value(QVariant());
            return cells(Block{m_sheet, row - 1, column - 1, row - 1, column - 1});
        }
        // The used cells are those of the whole sheet, for what is read of them.
        if (name == QLatin1String("Cells") || name == QLatin1String("UsedRange"))
            return cells(Block{m_sheet, -1, -1, -1, -1});
        if (name == QLatin1String("Range") && (arguments.size() == 1 || arguments.size() == 2)) {
            Block first;
            Block last;
            if (!blockOf(arguments.first(), m_sheet, &first) || !blockOf(arguments.last(), m_sheet, &last)
                || first.top < 0 || first.left < 0 || last.top < 0 || last.left < 0)
                return value(QVariant());
            return cells(Block{m_sheet, qMin(first.top, last.top), qMin(first.left, last.left),
                               qMax(first.bottom, last.bottom), qMax(first.right, last.right)});
        }
        if (name == QLatin1String("Rows") && arguments.size() == 1 && arguments.at(0).toString().contains(QLatin1Char(','))) {
            QList<QPair<int, int>> runs;
            for (const QString &part : arguments.at(0).toString().split(QLatin1Char(','))) {
                int first = 0;
                int last = 0;
                if (!lineSpan(part, true, &first, &last))
                    return value(QVariant());
                runs << qMakePair(first, last);
            }
            return object(std::make_shared<RowRuns>(m_book, m_sheet, runs));
        }
        if ((name == QLatin1String("Rows") || name == QLatin1String("Columns")) && arguments.size() == 1) {
            const bool rows = name == QLatin1String("Rows");
            int first = 0;
            int last = 0;
            if (!lineSpan(arguments.at(0), rows, &first, &last))
                return value(QVariant());
            return cells(rows ? Block{m_sheet, first, -1, last, -1} : Block{m_sheet, -1, first, -1, last});
        }
        if (name == QLatin1String("Pictures"))
            return object(std::make_shared<Pictures>(m_book, m_sheet));
        // The sheet's place in the workbook, from 1.
        if (name == QLatin1String("Index"))
            return value(m_sheet + 1);
        return unknown();
    }

private:
    Answer cells(const Block &block) const { return object(std::make_shared<Cells>(m_book, block)); }

    std::shared_ptr<Workbook> m_book;
    int m_sheet;
};

class Worksheets : public OfficeStandIn
{
public:
    explicit Worksheets(const std::shared_ptr<Workbook> &book)
        : m_book(book)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Count"))
            return value(m_book->sheetCount());
        if (name == QLatin1String("Item") && arguments.size() == 1) {
            const int index = arguments.at(0).toInt();
            if (index < 1 || index > m_book->sheetCount())
                return value(QVariant());
            return object(std::make_shared<Worksheet>(m_book, index - 1));
        }
        return unknown();
    }

private:
    std::shared_ptr<Workbook> m_book;
};

} // namespace

struct ExcelStandIn::State
{
    QString caption = QStringLiteral("Excel");
    QList<std::shared_ptr<Workbook>> books;
    std::shared_ptr<Workbook> active;
};

namespace {

class WorkbookObject : public OfficeStandIn
{
public:
    WorkbookObject(const std::shared_ptr<ExcelStandIn::State> &state, const std::shared_ptr<Workbook> &book)
        : m_state(state)
        , m_book(book)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Worksheets") || name == QLatin1String("Sheets"))
            return object(std::make_shared<Worksheets>(m_book));
        if (name == QLatin1String("ActiveSheet"))
            return object(std::make_shared<Worksheet>(m_book, m_book->activeSheet));
        if (name == QLatin1String("Activate")) {
            m_state->active = m_book;
            return value(QVariant());
        }
        if (name == QLatin1String("SaveAs") && !arguments.isEmpty()) {
            // Excel's file formats: 56 .xls, 17 .xlt, 51 .xlsx, 54 .xltx; the path's suffix must
            // name the format.
            static const QHash<int, QString> suffixes = {{56, QStringLiteral("xls")}, {17, QStringLiteral("xlt")},
                                                         {51, QStringLiteral("xlsx")}, {54, QStringLiteral("xltx")}};
            const QString path = QDir::fromNativeSeparators(arguments.at(0).toString());
            if (!formatFitsPath(suffixes, arguments.value(1, 51).toInt(), path))
                return value(false);
            return value(m_book->calc->saveAs(path));
        }
        return unknown();
    }
    bool write(const QString &name, const QVariant &) override { return name == QLatin1String("Saved"); }

private:
    std::shared_ptr<ExcelStandIn::State> m_state;
    std::shared_ptr<Workbook> m_book;
};

class Workbooks : public OfficeStandIn
{
public:
    explicit Workbooks(const std::shared_ptr<ExcelStandIn::State> &state)
        : m_state(state)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Count"))
            return value(m_state->books.size());
        const bool add = name == QLatin1String("Add");
        if (!add && (name != QLatin1String("Open") || arguments.isEmpty()))
            return unknown();
        auto book = std::make_shared<Workbook>();
        book->calc = std::make_unique<CalcAutomation>();
        // Add() without a template makes a new empty workbook. Open with ReadOnly (the third
        // argument) set gives an untitled copy: the file is neither written nor locked.
        const bool readOnly = !add && arguments.size() >= 3 && arguments.at(2).toBool();
        const bool opened = arguments.isEmpty()
                                ? book->calc->open(QStringLiteral("private:factory/scalc"), true, false)
                                : book->calc->open(QDir::fromNativeSeparators(arguments.at(0).toString()), true,
                                                   add || readOnly);
        if (!opened)
            return object(nullptr);
        m_state->books << book;
        m_state->active = book;
        return object(std::make_shared<WorkbookObject>(m_state, book));
    }

private:
    std::shared_ptr<ExcelStandIn::State> m_state;
};

} // namespace

ExcelStandIn::ExcelStandIn()
    : m_state(std::make_shared<State>())
{
}

ExcelStandIn::~ExcelStandIn() = default;

OfficeStandIn::Answer ExcelStandIn::call(const QString &name, const QVariantList &arguments)
{
    if (name == QLatin1String("Caption"))
        return value(m_state->caption);
    if (name == QLatin1String("Workbooks"))
        return object(std::make_shared<Workbooks>(m_state));
    if (name == QLatin1String("FindFormat") || name == QLatin1String("ReplaceFormat"))
        return object(std::make_shared<Settings>());
    if (name == QLatin1String("Quit")) {
        for (const std::shared_ptr<Workbook> &book : qAsConst(m_state->books)) {
            if (!book->shown)
                book->calc->closeDocument();
        }
        m_state->books.clear();
        m_state->active.reset();
        return value(QVariant());
    }
    const std::shared_ptr<Workbook> &book = m_state->active;
    if (name == QLatin1String("DecimalSeparator"))
        return value(book ? book->decimalSeparator() : QStringLiteral("."));
    if (name == QLatin1String("Selection"))
        return object(book ? std::make_shared<Cells>(book, book->selection) : nullptr);
    if (name == QLatin1String("ActiveCell")) {
        return object(book ? std::make_shared<Cells>(book, Block{book->activeSheet, book->activeRow, book->activeColumn,
                                                                 book->activeRow, book->activeColumn})
                           : nullptr);
    }
    // The active sheet's members are the application's.
    if (name == QLatin1String("ActiveSheet"))
        return object(book ? std::make_shared<Worksheet>(book, book->activeSheet) : nullptr);
    if (name == QLatin1String("Cells") || name == QLatin1String("Rows") || name == QLatin1String("Columns")
        || name == QLatin1String("Range"))
        return book ? Worksheet(book, book->activeSheet).call(name, arguments) : object(nullptr);
    return unknown();
}

bool ExcelStandIn::write(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("Caption")) {
        m_state->caption = value.toString();
        return true;
    }
    if (name == QLatin1String("Visible")) {
        // As Excel's automation fails when the application cannot show its workbooks: one the
        // office could not write or hand over makes the property fail.
        bool shown = true;
        if (value.toBool()) {
            for (const std::shared_ptr<Workbook> &book : qAsConst(m_state->books)) {
                if (!book->shown)
                    shown = (book->shown = book->calc->setVisible(true)) && shown;
            }
        }
        return shown;
    }
    return name == QLatin1String("DisplayAlerts") || name == QLatin1String("ScreenUpdating")
           || name == QLatin1String("WindowState");
}
