#include "ExcelStandIn.h"

#include "CalcAutomation.h"
#include "OfficeClipboard.h"
#include "OfficeObject.h"

#include <QDir>
#include <QList>
#include <QRegularExpression>

namespace {

QString unescaped(const QString &what);

struct Workbook
{
    std::unique_ptr<CalcAutomation> calc;
    bool shown = false;
    int activeSheet = 0;
    int activeRow = 0;
    int activeColumn = 0;
    // What Select chose last; null for the active cell.
    std::shared_ptr<OfficeStandIn> selection;
    // The rows Copy took (sheet, first, last, from 0); sheet -1 before any copy.
    int copiedSheet = -1;
    int copiedFirst = 0;
    int copiedLast = 0;
};

// Replaces inside rows and columns first..last (from 0, -1 for no bound) of a sheet: a part of
// a cell or the whole cell, case when asked.
void replaceInCells(Workbook *book, int sheet, int firstRow, int lastRow, int firstColumn, int lastColumn,
                    const QString &what, const QString &with, bool whole, bool matchCase)
{
    if (what.isEmpty())
        return; // a replacement of formats only: texts stay
    const QList<QStringList> texts = book->calc->sheetTexts(sheet);
    const int rowEnd = lastRow < 0 ? int(texts.size()) - 1 : qMin(lastRow, int(texts.size()) - 1);
    for (int r = qMax(0, firstRow); r <= rowEnd; ++r) {
        const QStringList &row = texts.at(r);
        const int columnEnd = lastColumn < 0 ? int(row.size()) - 1 : qMin(lastColumn, int(row.size()) - 1);
        for (int c = qMax(0, firstColumn); c <= columnEnd; ++c) {
            const QString &text = row.at(c);
            QString changed;
            if (whole) {
                if (text.compare(what, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
                    continue;
                changed = with;
            } else {
                int from = 0;
                const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
                for (int at = int(text.indexOf(what, 0, cs)); at >= 0; at = int(text.indexOf(what, from, cs))) {
                    changed += text.mid(from, at - from) + with;
                    from = at + int(what.size());
                }
                if (from == 0)
                    continue;
                changed += text.mid(from);
            }
            book->calc->setSheetCellText(sheet, r, c, changed);
        }
    }
}

// A Replace call's arguments: What, Replacement, LookAt (1 whole cell, 2 part), SearchOrder,
// MatchCase.
void replaceByArguments(Workbook *book, int sheet, int firstRow, int lastRow, int firstColumn, int lastColumn,
                        const QVariantList &arguments)
{
    const bool whole = arguments.size() >= 3 && arguments.at(2).toInt() == 1;
    const bool matchCase = arguments.size() >= 5 && arguments.at(4).toBool();
    replaceInCells(book, sheet, firstRow, lastRow, firstColumn, lastColumn, unescaped(arguments.at(0).toString()),
                   arguments.at(1).toString(), whole, matchCase);
}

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

class Settings : public OfficeStandIn
{
public:
    Answer call(const QString &, const QVariantList &) override { return unknown(); }
    bool write(const QString &, const QVariant &) override { return true; }
};

// A cell of a worksheet, or all of its cells (row and column -1).
class Cells : public OfficeStandIn, public std::enable_shared_from_this<Cells>
{
public:
    Cells(const std::shared_ptr<Workbook> &book, int sheet, int row, int column)
        : m_book(book)
        , m_sheet(sheet)
        , m_row(row)
        , m_column(column)
    {
    }

    Answer call(const QString &name, const QVariantList &arguments) override
    {
        const bool all = m_row < 0;
        if (name == QLatin1String("Row") && !all)
            return value(m_row + 1);
        if (name == QLatin1String("Column") && !all)
            return value(m_column + 1);
        if (name == QLatin1String("Activate") && !all) {
            m_book->activeSheet = m_sheet;
            m_book->activeRow = m_row;
            m_book->activeColumn = m_column;
            m_book->selection.reset();
            return value(true);
        }
        if ((name == QLatin1String("Value") || name == QLatin1String("Text")) && !all) {
            const QList<QStringList> texts = m_book->calc->sheetTexts(m_sheet);
            return value(texts.value(m_row).value(m_column));
        }
        if (name == QLatin1String("SetValue") && arguments.size() == 1 && !all)
            return value(m_book->calc->setSheetCellText(m_sheet, m_row, m_column, arguments.at(0).toString()));
        if (name == QLatin1String("SpecialCells") && arguments.value(0).toInt() == 11) {
            const QList<QStringList> texts = m_book->calc->sheetTexts(m_sheet);
            if (texts.isEmpty() || texts.first().isEmpty())
                return object(nullptr);
            return object(std::make_shared<Cells>(m_book, m_sheet, int(texts.size()) - 1, int(texts.first().size()) - 1));
        }
        if (name == QLatin1String("Select") && !all) {
            m_book->activeSheet = m_sheet;
            m_book->activeRow = m_row;
            m_book->activeColumn = m_column;
            m_book->selection = shared_from_this();
            return value(true);
        }
        if (name == QLatin1String("Find") && (arguments.size() == 1 || arguments.size() >= 3)) {
            m_what = unescaped(arguments.at(0).toString());
            const auto after = arguments.size() >= 3
                                   ? std::dynamic_pointer_cast<Cells>(OfficeObject::standInOf(arguments.at(1)))
                                   : nullptr;
            return object(next(after ? after->m_row : 0, after ? after->m_column : 0));
        }
        if (name == QLatin1String("FindNext") && arguments.size() == 1) {
            const auto after = std::dynamic_pointer_cast<Cells>(OfficeObject::standInOf(arguments.at(0)));
            return object(after ? next(after->m_row, after->m_column) : nullptr);
        }
        if (name == QLatin1String("Replace") && arguments.size() >= 2) {
            replaceByArguments(m_book.get(), m_sheet, m_row, m_row, m_column, m_column, arguments);
            return value(true);
        }
        return unknown();
    }
    bool write(const QString &name, const QVariant &value) override
    {
        if (name != QLatin1String("Value") || m_row < 0)
            return false;
        m_book->calc->setSheetCellText(m_sheet, m_row, m_column, value.toString());
        return true;
    }

    bool isCell() const { return m_row >= 0; }
    int row() const { return m_row; }
    int column() const { return m_column; }

private:
    // The next cell by rows after (row, column) whose text holds the searched text, wrapping
    // back to that cell itself; null when none does.
    std::shared_ptr<Cells> next(int row, int column) const
    {
        const QList<QStringList> texts = m_book->calc->sheetTexts(m_sheet);
        const int columns = texts.isEmpty() ? 0 : int(texts.first().size());
        const int cells = texts.size() * columns;
        if (cells == 0 || m_what.isEmpty())
            return nullptr;
        const int from = row * columns + column;
        for (int step = 1; step <= cells; ++step) {
            const int at = (from + step) % cells;
            if (texts.at(at / columns).value(at % columns).contains(m_what, Qt::CaseInsensitive)) {
                auto found = std::make_shared<Cells>(m_book, m_sheet, at / columns, at % columns);
                found->m_what = m_what;
                return found;
            }
        }
        return nullptr;
    }
    std::shared_ptr<Workbook> m_book;
    int m_sheet;
    int m_row;
    int m_column;
    QString m_what;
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

// Whole rows first..last (from 0) of a worksheet, as "Rows("5:7")" gives them.
class RowBlock : public OfficeStandIn, public std::enable_shared_from_this<RowBlock>
{
public:
    RowBlock(const std::shared_ptr<Workbook> &book, int sheet, int first, int last)
        : m_book(book)
        , m_sheet(sheet)
        , m_first(first)
        , m_last(last)
    {
    }
    // "7", "7:7", "5:9" as rows from 0; false for anything else.
    static bool parse(const QString &address, int *first, int *last)
    {
        const QStringList parts = address.trimmed().split(QLatin1Char(':'));
        bool ok1 = false;
        bool ok2 = false;
        const int a = parts.value(0).toInt(&ok1);
        const int b = parts.value(parts.size() - 1).toInt(&ok2);
        if (parts.size() > 2 || !ok1 || !ok2 || a < 1 || b < a)
            return false;
        *first = a - 1;
        *last = b - 1;
        return true;
    }

    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Row"))
            return value(m_first + 1);
        if (name == QLatin1String("Select")) {
            m_book->activeSheet = m_sheet;
            m_book->activeRow = m_first;
            m_book->activeColumn = 0;
            m_book->selection = shared_from_this();
            return value(true);
        }
        if (name == QLatin1String("Copy")) {
            const QList<QStringList> texts = m_book->calc->sheetTexts(m_sheet);
            QString text;
            for (int r = m_first; r <= m_last; ++r)
                text += texts.value(r).join(QLatin1Char('\t')) + QLatin1Char('\n');
            OfficeClipboard::setText(text);
            m_book->copiedSheet = m_sheet;
            m_book->copiedFirst = m_first;
            m_book->copiedLast = m_last;
            return value(true);
        }
        if (name == QLatin1String("Insert")) {
            if (m_book->copiedSheet != m_sheet)
                return value(false);
            m_book->calc->insertRowsCopy(m_sheet, m_first, m_book->copiedFirst, m_book->copiedLast);
            if (m_book->copiedFirst >= m_first) {
                const int count = m_book->copiedLast - m_book->copiedFirst + 1;
                m_book->copiedFirst += count;
                m_book->copiedLast += count;
            }
            return value(true);
        }
        if (name == QLatin1String("Delete")) {
            m_book->calc->removeRows(m_sheet, m_first, m_last - m_first + 1);
            return value(true);
        }
        if (name == QLatin1String("Replace") && arguments.size() >= 2) {
            replaceByArguments(m_book.get(), m_sheet, m_first, m_last, -1, -1, arguments);
            return value(true);
        }
        return unknown();
    }

private:
    std::shared_ptr<Workbook> m_book;
    int m_sheet;
    int m_first;
    int m_last;
};

// One column of a worksheet (from 0): whether it is hidden.
class Column : public OfficeStandIn
{
public:
    Column(const std::shared_ptr<Workbook> &book, int sheet, int column)
        : m_book(book)
        , m_sheet(sheet)
        , m_column(column)
    {
    }
    Answer call(const QString &name, const QVariantList &) override
    {
        if (name == QLatin1String("Hidden"))
            return value(m_book->calc->columnHidden(m_sheet, m_column));
        return unknown();
    }
    bool write(const QString &name, const QVariant &value) override
    {
        if (name != QLatin1String("Hidden"))
            return false;
        m_book->calc->setColumnHidden(m_sheet, m_column, value.toBool());
        return true;
    }

private:
    std::shared_ptr<Workbook> m_book;
    int m_sheet;
    int m_column;
};

// The cells between two corners of a worksheet: their values, rows of cells, null when empty.
class Area : public OfficeStandIn, public std::enable_shared_from_this<Area>
{
public:
    Area(const std::shared_ptr<Workbook> &book, int sheet, int top, int left, int bottom, int right)
        : m_book(book)
        , m_sheet(sheet)
        , m_top(top)
        , m_left(left)
        , m_bottom(bottom)
        , m_right(right)
    {
    }
    Answer call(const QString &name, const QVariantList &) override
    {
        if (name == QLatin1String("Select")) {
            m_book->selection = shared_from_this();
            return value(true);
        }
        if (name != QLatin1String("Value"))
            return unknown();
        const QList<QStringList> texts = m_book->calc->sheetTexts(m_sheet);
        if (m_top == m_bottom && m_left == m_right)
            return value(texts.value(m_top).value(m_left));
        QVariantList rows;
        for (int r = m_top; r <= m_bottom; ++r) {
            QVariantList row;
            for (int c = m_left; c <= m_right; ++c) {
                const QString text = texts.value(r).value(c);
                row << (text.isEmpty() ? QVariant() : QVariant(text));
            }
            rows << QVariant(row);
        }
        return value(rows);
    }

private:
    std::shared_ptr<Workbook> m_book;
    int m_sheet;
    int m_top;
    int m_left;
    int m_bottom;
    int m_right;
};

// "A1", "$B$12": row and column from 0; false for anything else.
bool cellAddress(const QString &reference, int *row, int *column)
{
    static const QRegularExpression pattern(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch match = pattern.match(reference.trimmed());
    if (!match.hasMatch() || match.captured(2).toInt() < 1)
        return false;
    int number = 0;
    for (const QChar letter : match.captured(1).toUpper())
        number = number * 26 + (letter.unicode() - 'A' + 1);
    *column = number - 1;
    *row = match.captured(2).toInt() - 1;
    return true;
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
        if (name == QLatin1String("Activate")) {
            if (m_book->activeSheet != m_sheet) {
                m_book->activeSheet = m_sheet;
                m_book->activeRow = 0;
                m_book->activeColumn = 0;
                m_book->selection.reset();
            }
            return value(true);
        }
        if (name == QLatin1String("Cells"))
            return object(std::make_shared<Cells>(m_book, m_sheet, -1, -1));
        if (name == QLatin1String("Range") && arguments.size() == 1) {
            int row = 0;
            int column = 0;
            if (!cellAddress(arguments.at(0).toString(), &row, &column))
                return value(QVariant());
            return object(std::make_shared<Cells>(m_book, m_sheet, row, column));
        }
        if (name == QLatin1String("Pictures"))
            return object(std::make_shared<Pictures>(m_book, m_sheet));
        if (name == QLatin1String("Rows") && arguments.size() == 1) {
            int first = 0;
            int last = 0;
            if (!RowBlock::parse(arguments.at(0).toString(), &first, &last))
                return value(QVariant());
            return object(std::make_shared<RowBlock>(m_book, m_sheet, first, last));
        }
        if (name == QLatin1String("Columns") && arguments.size() == 1 && arguments.at(0).toInt() >= 1)
            return object(std::make_shared<Column>(m_book, m_sheet, arguments.at(0).toInt() - 1));
        if (name == QLatin1String("Range") && arguments.size() == 2) {
            const auto from = std::dynamic_pointer_cast<Cells>(OfficeObject::standInOf(arguments.at(0)));
            const auto to = std::dynamic_pointer_cast<Cells>(OfficeObject::standInOf(arguments.at(1)));
            if (!from || !to || !from->isCell() || !to->isCell())
                return value(QVariant());
            return object(std::make_shared<Area>(m_book, m_sheet, qMin(from->row(), to->row()),
                                                 qMin(from->column(), to->column()), qMax(from->row(), to->row()),
                                                 qMax(from->column(), to->column())));
        }
        return unknown();
    }

private:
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
            return value(m_book->calc->sheetCount());
        if (name == QLatin1String("Item") && arguments.size() == 1) {
            const int index = arguments.at(0).toInt();
            if (index < 1 || index > m_book->calc->sheetCount())
                return value(QVariant());
            return object(std::make_shared<Worksheet>(m_book, index - 1));
        }
        return unknown();
    }

private:
    std::shared_ptr<Workbook> m_book;
};

class WorkbookObject : public OfficeStandIn
{
public:
    explicit WorkbookObject(const std::shared_ptr<Workbook> &book)
        : m_book(book)
    {
    }
    Answer call(const QString &name, const QVariantList &) override
    {
        if (name == QLatin1String("Worksheets") || name == QLatin1String("Sheets"))
            return object(std::make_shared<Worksheets>(m_book));
        if (name == QLatin1String("Activate"))
            return value(QVariant());
        return unknown();
    }
    bool write(const QString &name, const QVariant &) override { return name == QLatin1String("Saved"); }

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
        if ((!add && name != QLatin1String("Open")) || arguments.isEmpty())
            return unknown();
        auto book = std::make_shared<Workbook>();
        book->calc = std::make_unique<CalcAutomation>();
        if (!book->calc->open(QDir::fromNativeSeparators(arguments.at(0).toString()), true, add))
            return object(nullptr);
        m_state->books << book;
        m_state->active = book;
        return object(std::make_shared<WorkbookObject>(book));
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
    const std::shared_ptr<Workbook> &book = m_state->active;
    if (book && name == QLatin1String("ActiveSheet"))
        return object(std::make_shared<Worksheet>(book, book->activeSheet));
    if (book && name == QLatin1String("ActiveCell"))
        return object(std::make_shared<Cells>(book, book->activeSheet, book->activeRow, book->activeColumn));
    if (book && name == QLatin1String("Selection"))
        return object(book->selection ? book->selection
                                      : std::make_shared<Cells>(book, book->activeSheet, book->activeRow,
                                                                book->activeColumn));
    if (book && name == QLatin1String("Cells"))
        return object(std::make_shared<Cells>(book, book->activeSheet, -1, -1));
    if (book && name == QLatin1String("Rows") && arguments.size() == 1)
        return Worksheet(book, book->activeSheet).call(name, arguments);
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
    return unknown();
}

bool ExcelStandIn::write(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("Caption")) {
        m_state->caption = value.toString();
        return true;
    }
    if (name == QLatin1String("Visible")) {
        if (value.toBool()) {
            for (const std::shared_ptr<Workbook> &book : qAsConst(m_state->books)) {
                if (!book->shown)
                    book->shown = book->calc->setVisible(true);
            }
        }
        return true;
    }
    return name == QLatin1String("DisplayAlerts") || name == QLatin1String("ScreenUpdating")
           || name == QLatin1String("WindowState");
}
