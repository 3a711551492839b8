#pragma once

#include "office/OfficeBackend.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// An office in memory for tests that need no LibreOffice: documents are loaded from the texts a
// test gives for a path (a text document's paragraphs end with "\n"; a spreadsheet is sheets of
// rows of cell texts), edited as the office would, and every call that changes or shows a
// document is recorded as one line ("show <title>", "picture <file> at 3", ...). Put in place for
// a scope: OfficeBackend::setCurrent(&backend) ... setCurrent(nullptr).
class RecordingOfficeBackend : public OfficeBackend
{
public:
    using Sheets = QList<QList<QStringList>>;

    QHash<QString, QString> texts;  // path -> text document
    QHash<QString, Sheets> sheets;  // path -> spreadsheet
    QStringList calls;
    // (sheet, column) of the hidden columns, from 0; the same for every spreadsheet.
    QSet<QPair<int, int>> hiddenColumns;

    // The document opened last from the path (its current content), for checks.
    QString textOf(const QString &path) const { return m_openTexts.value(path); }
    Sheets sheetsOf(const QString &path) const { return m_openSheets.value(path); }
    // The number format given to a cell of that spreadsheet (sheet, row and column from 0), as
    // Excel names it; "General" for one given none. Formats stay with their cells' places: rows
    // inserted or removed later do not move them.
    QString numberFormatOf(const QString &path, int sheet, int row, int column) const
    {
        return m_numberFormats.value(path).value(cellKey(sheet, row, column), QStringLiteral("General"));
    }

    // False: as in a program built without an office back end.
    bool startable = true;
    // False: documents are not written or handed to the desktop when shown, as when the disk is
    // full or the office went away.
    bool showable = true;
    // True: the office is lost while it loads a document, as when it is killed or times out.
    bool stopsWhileLoading = false;

    bool canStart() const override { return startable; }
    bool usesProcess() const override { return false; }
    bool connect(const QString &, const QString &, QString *) override { return m_connected = true; }
    bool isConnected() const override { return m_connected; }
    void disconnect() override { m_connected = false; }
    void terminate() override { m_connected = false; }
    std::unique_ptr<WriterBackend> createWriter() override;
    std::unique_ptr<CalcBackend> createCalc() override;

private:
    friend class RecordedDocument;
    friend class RecordedWriter;
    friend class RecordedCalc;
    bool m_connected = false;
    QHash<QString, QString> m_openTexts;
    QHash<QString, Sheets> m_openSheets;
    static QString cellKey(int sheet, int row, int column) { return QStringLiteral("%1:%2:%3").arg(sheet).arg(row).arg(column); }
    QHash<QString, QHash<QString, QString>> m_numberFormats;
};
