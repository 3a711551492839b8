#pragma once

#include "documents/templateVocabulary.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The values a form document is filled with, as the template vocabulary reads them: the
// document's single values (filter texts, the chosen records' fields), its list columns (one
// value per document row, all columns equally long), the fields a placeholder may name with
// their kinds, the project's constants and its images.
//
// With a row chosen (setRow) a field's value is the column's value in that row; without one it
// is the single value. A column has no value in a row it does not reach.
class DocumentValues : public templateVocabulary::Source
{
public:
    // "[" + path + "]" -> value
    QHash<QString, QString> single;
    // "[" + caption + "]" -> one value per row
    QHash<QString, QStringList> columns;
    // path (without brackets) -> the kind of the field
    QHash<QString, FieldKind> fields;
    QHash<QString, QString> constants;
    // The absolute path of the project image of a name; none without it.
    std::function<QString(const QString &name)> images;

    void setRow(int row) { m_row = row; }
    int row() const { return m_row; }
    // The rows of the list columns: the length of the shortest column; 0 without columns.
    int rowCount() const;

    bool fieldValue(const QString &key, QString *value) const override;
    FieldKind fieldKind(const QString &path) const override;
    bool constant(const QString &name, QString *value) const override;
    QString imagePath(const QString &name) const override;

private:
    int m_row = -1;
};
