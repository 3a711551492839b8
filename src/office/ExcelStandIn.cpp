#include "ExcelStandIn.h"

#include "CalcAutomation.h"
#include "OfficeObject.h"

#include <QDir>
#include <QList>
#include <QRegularExpression>

namespace {

struct Workbook
{
    std::unique_ptr<CalcAutomation> calc;
    bool shown = false;
    int activeSheet = 0;
    int activeRow = 0;
    int activeColumn = 0;
    // Rows selected and rows copied (from 1; 0 none).
    int selectedFirst = 0;
    int selectedLast = 0;
    int copiedFirst = 0;
    int copiedLast = 0;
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
            return value(true);
        }
        if ((name == QLatin1String("Value") || name == QLatin1String("Text")) && !all) {
            const QList<QStringList> texts = m_book->calc->sheetTexts(m_sheet);
            return value(texts.value(m_row).value(m_column));
        }
        if (name == QLatin1String("SetValue") && arguments.size() == 1 && !all)
            return value(m_book->calc->setSheetCellText(m_sheet, m_row, m_column, arguments.at(0).toString()));
        if (name == QLatin1String("Find") && (arguments.size() == 1 || arguments.size() == 3)) {
            m_what = unescaped(arguments.at(0).toString());
            const auto after = arguments.size() == 3
                                   ? std::dynamic_pointer_cast<Cells>(OfficeObject::standInOf(arguments.at(1)))
                                   : nullptr;
            return object(next(after ? after->m_row : 0, after ? after->m_column : 0));
        }
        if (name == QLatin1String("FindNext") && arguments.size() == 1) {
            const auto after = std::dynamic_pointer_cast<Cells>(OfficeObject::standInOf(arguments.at(0)));
            return object(after ? next(after->m_row, after->m_column) : nullptr);
        }
        if (name == QLatin1String("Replace") && arguments.size() >= 2) {
            const bool whole = arguments.size() >= 3 && arguments.at(2).toInt() == 1;
            const bool matchCase = arguments.size() >= 5 && arguments.at(4).toBool();
            replace(unescaped(arguments.at(0).toString()), arguments.at(1).toString(), whole, matchCase);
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
    void replace(const QString &what, const QString &with, bool whole, bool matchCase) const
    {
        if (what.isEmpty())
            return; // a replacement of formats only: texts stay
        const QList<QStringList> texts = m_book->calc->sheetTexts(m_sheet);
        for (int r = 0; r < texts.size(); ++r) {
            for (int c = 0; c < texts.at(r).size(); ++c) {
                if (m_row >= 0 && (r != m_row || c != m_column))
                    continue;
                const QString text = texts.at(r).at(c);
                QString changed;
                if (whole) {
                    if (text.compare(what, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
                        continue;
                    changed = with;
                } else {
                    int from = 0;
                    for (int at = findLiteral(text, what, 0, matchCase, false); at >= 0;
                         at = findLiteral(text, what, from, matchCase, false)) {
                        changed += text.mid(from, at - from) + with;
                        from = at + what.size();
                    }
                    if (from == 0)
                        continue;
                    changed += text.mid(from);
                }
                m_book->calc->setSheetCellText(m_sheet, r, c, changed);
            }
        }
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

// Whole rows first..last (from 1) of a worksheet: selected, copied, inserted as a copy of the
// rows copied last at the same place (the copy above, the rows below it), deleted, and replaced
// in. Rows stand for columns A to Z of the sheet the workbook shows.
class Rows : public OfficeStandIn
{
public:
    Rows(const std::shared_ptr<Workbook> &book, int sheet, int first, int last)
        : m_book(book)
        , m_sheet(sheet)
        , m_first(first)
        , m_last(last)
    {
    }
    Answer call(const QString &name, const QVariantList &arguments) override
    {
        if (name == QLatin1String("Select") || name == QLatin1String("Copy")) {
            const bool copy = name == QLatin1String("Copy");
            m_book->calc->selectRows(m_first, m_last, copy);
            m_book->selectedFirst = m_first;
            m_book->selectedLast = m_last;
            if (copy) {
                m_book->copiedFirst = m_first;
                m_book->copiedLast = m_last;
            }
            return value(true);
        }
        if (name == QLatin1String("Insert")) {
            if (m_book->copiedFirst != m_first || m_book->copiedLast != m_last)
                return value(false);
            m_book->calc->insertBlockCopy(m_first, m_last);
            return value(true);
        }
        if (name == QLatin1String("Delete")) {
            for (int row = m_first; row <= m_last; ++row)
                m_book->calc->deleteRow(m_sheet, m_first - 1);
            return value(true);
        }
        if (name == QLatin1String("Replace") && arguments.size() >= 2) {
            m_book->calc->replaceHashInRows(m_first, m_last,
                                            {{unescaped(arguments.at(0).toString()), arguments.at(1).toString()}});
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

// A column of a worksheet: whether it is hidden is read as false and may be written.
class Column : public OfficeStandIn
{
public:
    Answer call(const QString &name, const QVariantList &) override
    {
        return name == QLatin1String("Hidden") ? value(false) : unknown();
    }
    bool write(const QString &name, const QVariant &) override { return name == QLatin1String("Hidden"); }
};

// "5:9" or "5": rows from 1; false for anything else.
bool rowsAddress(const QVariant &address, int *first, int *last)
{
    const QStringList bounds = address.toString().split(QLatin1Char(':'));
    bool ok1 = false;
    bool ok2 = false;
    *first = bounds.value(0).toInt(&ok1);
    *last = bounds.size() == 2 ? bounds.at(1).toInt(&ok2) : *first;
    return ok1 && (bounds.size() == 1 || ok2) && bounds.size() <= 2 && *first >= 1 && *last >= *first;
}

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
        if (name == QLatin1String("Index"))
            return value(m_sheet + 1);
        if (name == QLatin1String("Rows") && arguments.size() == 1) {
            int first = 0;
            int last = 0;
            if (!rowsAddress(arguments.at(0), &first, &last))
                return object(nullptr);
            return object(std::make_shared<Rows>(m_book, m_sheet, first, last));
        }
        if (name == QLatin1String("Columns") && arguments.size() == 1)
            return object(std::make_shared<Column>());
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

OfficeStandIn::Answer ExcelStandIn::call(const QString &name, const QVariantList &)
{
    if (name == QLatin1String("Caption"))
        return value(m_state->caption);
    if (name == QLatin1String("Workbooks"))
        return object(std::make_shared<Workbooks>(m_state));
    // The worksheet active in the workbook made last, and the rows selected there.
    const std::shared_ptr<Workbook> book = m_state->books.isEmpty() ? nullptr : m_state->books.last();
    if (name == QLatin1String("ActiveSheet"))
        return object(book ? std::make_shared<Worksheet>(book, book->activeSheet) : nullptr);
    if (name == QLatin1String("Selection"))
        return object(book && book->selectedFirst > 0 ? std::make_shared<Rows>(book, book->activeSheet,
                                                                                book->selectedFirst, book->selectedLast)
                                                      : nullptr);
    if (name == QLatin1String("FindFormat") || name == QLatin1String("ReplaceFormat"))
        return object(std::make_shared<Settings>());
    if (name == QLatin1String("Quit")) {
        for (const std::shared_ptr<Workbook> &book : qAsConst(m_state->books)) {
            if (!book->shown)
                book->calc->closeDocument();
        }
        m_state->books.clear();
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
