#pragma once

#include "documents/CardDocument.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The values a balance form's document is filled with. The base object's fields form the link
// tree as for a record's card; the balance card's table gives the rows of every list region (a
// placeholder "[" + column title + "]" holds the cell of the current row); the filter pane's
// texts give the filter placeholders, and the records chosen in object filters are asked for
// with the filter values request (code 18), whose answer keys their fields' texts by
// "[" + display path + "]".
//
// Only a Date field is date-valued here: a Calculation never is, whatever its result.
class BalanceDocument : public CardDocument
{
public:
    BalanceDocument(const omStructureLookup *structure, const omObject *object);

    // Rebuilds the link tree of the base object and forgets the filter values and the rows; the
    // number of fields a template can name.
    int prepareListColumns();

    // The card's table: its first entry the column titles, then one entry per row. Each region
    // takes the rows afresh.
    void setTable(const QList<QStringList> &table);
    int rowCount() const { return m_rows.size(); }
    // The row whose cells plain placeholders take; -1 for none (outside the regions).
    void setRow(int row);

    // The filter placeholders: every filter other than an object filter gives "[" + display path
    // + "]" holding its text; an object filter without a record empties every placeholder reached
    // from its linked object. Returns the object filters whose record must still be asked for
    // (with those whose linked object is missing), in the order of the field ids. Leaves the
    // link tree empty. The placeholders of text fields' filters go to textFields too.
    QList<int> filterPlaceholders(const QHash<int, QString> &filters, QHash<QString, QString> *texts,
                                  QSet<QString> *textFields = nullptr);
    // The filter values request for those filters: per filter with an existing linked object the
    // object id, the record id and "<index>||,<key path>" entries joined by "||:", the three joined
    // by "||;"; the sub-requests joined by "|||". The link tree then holds the fields asked for.
    QString filtersRequest(const QList<int> &filterIds, const QHash<int, QString> &filters);
    // Reads the answer into filterObjectValues: blocks of "<index>||,<value>" entries; a later
    // value of an index wins, malformed entries and unknown indexes are passed over. A Word
    // template gets "^p" for every line break.
    void readFiltersAnswer(const QString &answer, bool wordTemplate);
    const QHash<QString, QString> &filterObjectValues() const { return m_filterObjectValues; }
    // A "Del(" deletes: unconditionally, or when the filter record's value of its path is the
    // value it names.
    bool deletionApplies(const templateVocabulary::Deletion &deletion) const;

    // The document text of a stored value as the filter answer carries it: a Number (and a
    // Calculation of a number) in the locale with its decimals and no group separators (empty
    // as zero), a Date in the date format (empty stays empty), a Time "HH:mm", a Combination's
    // items joined by ", "; everything else, a Calculation of a date among it, unchanged.
    static QString filterValueText(const omStructureLookup *structure, const QString &raw, const omObject *owner,
                                   const omField *field);

    bool fieldValue(const QString &key, QString *value) const override;
    FieldKind fieldKind(const QString &path) const override;

private:
    void buildLinkedObject(const omObject *linked, const omField *link);

    const omStructureLookup *m_structure;
    const omObject *m_object;
    QHash<QString, QString> m_filterObjectValues;
    QStringList m_headers;
    QList<QStringList> m_rows;
    QHash<QString, QString> m_row;
};
