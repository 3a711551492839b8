#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The documents a test made, each under the name of its row with the values it must hold, read
// back by the office's own converter once the test asks for the first of them: texts of text
// documents, first sheets of workbooks (";" between cells), in one soffice run for each kind
// (each start is slow).
class DocumentReadBack
{
public:
    // The documents are kept in the folder, which the reading uses too.
    explicit DocumentReadBack(const QString &folder);

    // Moves the shown document into the folder, with the values it must hold in order, as the
    // program shows them (a workbook's too). False when it cannot be moved.
    bool keep(const QString &row, const QString &shown, bool sheet, const QStringList &values);
    // Where the row's document is kept; empty when none was.
    QString path(const QString &row) const { return m_made.value(row).path; }
    // The document's text; empty when none was kept for the row or it does not read.
    QString text(const QString &row);
    // Empty when the row's document reads, holds no "[" (no placeholder or region marker is
    // left) and holds the values in order; else what is wrong, with the text.
    QString fault(const QString &row);

private:
    struct Made
    {
        QString path;
        bool sheet = false;
        QStringList values;
    };
    void readAll();

    QString m_folder;
    QHash<QString, Made> m_made;
    QHash<QString, QString> m_texts;
    bool m_read = false;
};
