#include "RecordingOfficeBackend.h"

#include "office/OfficeClipboard.h"

// What a document of the recording office knows: its office, its path, whether it is open.
class RecordedDocument
{
public:
    explicit RecordedDocument(RecordingOfficeBackend *office)
        : m_office(office)
    {
    }

protected:
    // Loads the document of the path from the test's texts into the office's open documents.
    template <typename Content>
    bool load(const QString &url, const QHash<QString, Content> &given, QHash<QString, Content> *open)
    {
        if (!given.contains(url))
            return false;
        m_path = url;
        open->insert(url, given.value(url));
        m_open = true;
        return true;
    }
    bool record(const QString &call)
    {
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
        record("close");
        m_open = false;
    }
    bool setVisible(bool visible) override
    {
        if (visible)
            record("show");
        return m_open;
    }
    QString title() const override { return m_path; }
    void setTitle(const QString &) override {}
    QString documentText() const override { return m_office->m_openTexts.value(m_path); }
    void replaceAll(const QString &search, const QString &replacement) override
    {
        text().replace(search, replacement);
    }
    void moveToEnd() override {}
    bool insertText(const QString &added, bool) override
    {
        text() += added;
        return true;
    }
    bool insertTable(const QString &name, int) override { return record("table " + name); }
    bool selectTable(const QString &name) override { return record("select table " + name); }
    bool selectCell(int, int) override { return true; }
    bool saveAs(const QString &path) override { return record("save " + path); }
    void dispatch(const QString &command, const OfficeProperties &) override { record(command); }
    void unoFindShort(const QString &) override {}
    void unoFindReplace(const QString &search, const QString &replacement, bool, bool) override
    {
        replaceAll(search, replacement);
    }
    QString copyRange(int start, int end) override
    {
        m_kept = text().mid(start, end - start);
        OfficeClipboard::setText(m_kept);
        return m_kept;
    }
    void deleteRange(int start, int end) override { text().remove(start, end - start); }
    bool pasteAt(int position) override
    {
        text().insert(position, m_kept);
        return !m_kept.isNull();
    }
    QString copyBetween(const QString &, const QString &) override { return QString(); }
    void pasteCopied(const QHash<QString, QString> &) override {}
    void insertImage(const QString &marker, const QString &file, int, int) override
    {
        record("pictures " + file + " for " + marker);
    }
    void unoInsertImage(const QString &, const QString &file) override { record("picture " + file); }
    void quit() override { record("quit"); }
    void replaceRange(int start, int end, const QString &with) override
    {
        text().replace(start, end - start, QString(with).replace('\r', '\n'));
    }
    bool pictureAt(int start, int end, const QString &file) override
    {
        // A picture stands in the text as one object character, as in the office.
        text().replace(start, end - start, QChar(0xFFFC));
        return record(QStringLiteral("picture %1 at %2").arg(file).arg(start));
    }

private:
    QString &text() { return m_office->m_openTexts[m_path]; }
    QString m_kept;
};

class RecordedCalc : public CalcBackend, RecordedDocument
{
public:
    using RecordedDocument::RecordedDocument;

    bool open(const QString &url, bool, bool) override
    {
        return load(url, m_office->sheets, &m_office->m_openSheets);
    }
    bool hasDocument() const override { return m_open; }
    bool saveAs(const QString &path) override { return record("save " + path); }
    bool setVisible(bool visible) override
    {
        if (visible)
            record("show");
        return m_open;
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
        return setSheetCellText(0, row - 1, column - 1, text);
    }
    void findReplace(const QString &search, const QString &replacement) override
    {
        for (QList<QStringList> &sheet : book())
            for (QStringList &row : sheet)
                for (QString &cell : row)
                    cell.replace(search, replacement);
    }
    void gotoFirstCell() override {}
    void selectRows(int, int, bool) override {}
    void replaceInRows(int, int, const QString &, const QString &) override {}
    bool findMarkerCell(const QString &, int *, int *, int *) override { return false; }
    void deleteRow(int, int) override {}
    void insertBlockCopy(int, int) override {}
    void dispatch(const QString &command, const OfficeProperties &) override { record(command); }
    void unoFindShort(const QString &) override {}
    void unoFindReplace(const QString &search, const QString &replacement, bool, bool) override
    {
        findReplace(search, replacement);
    }
    void deleteRows() override { record("delete rows"); }
    void deleteContents(bool) override { record("delete contents"); }
    void setBold() override { record("bold"); }
    int sheetCount() override { return book().size(); }
    QList<QStringList> sheetTexts(int sheet) override { return book().value(sheet); }
    bool setSheetCellText(int sheet, int row, int column, const QString &text) override
    {
        if (sheet < 0 || sheet >= book().size() || row < 0 || column < 0)
            return false;
        QList<QStringList> &rows = book()[sheet];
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

private:
    RecordingOfficeBackend::Sheets &book() { return m_office->m_openSheets[m_path]; }
};

std::unique_ptr<WriterBackend> RecordingOfficeBackend::createWriter()
{
    return m_connected ? std::make_unique<RecordedWriter>(this) : nullptr;
}

std::unique_ptr<CalcBackend> RecordingOfficeBackend::createCalc()
{
    return m_connected ? std::make_unique<RecordedCalc>(this) : nullptr;
}
