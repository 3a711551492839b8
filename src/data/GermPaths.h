#pragma once

#include "classes/BlockArena.h"

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <vector>

class GermHost;
class QSqlDatabase;
class omField;
class omObject;

// Values reached from records, possibly through object links, for many records at once.
//
// A path is a list of steps, each a table and a field. The first step reads a field of the
// record itself in the table the request names; every further step takes the previous value as
// a record id and reads its field in the step's table. An empty value, one that is not a
// positive integer, or one that names no record ends the walk with an empty value.
//
// Reading costs one statement for the records themselves and one per linked table and step for
// all records together, never one per record.
class GermPaths
{
public:
    explicit GermPaths(const GermHost *host);

    // A column path: steps "<tag>||.<field id>" joined by "||,"; the tag is an object id or
    // "<a>_<b>" for the link table of an equal-link object. False for a malformed path.
    bool addColumnPath(const QString &path);
    // A key path or nested path: steps "<object id>||+<field id>" joined by "||." (empty steps
    // dropped), or by stepSeparator where a request joins them otherwise.
    bool addKeyPath(const QString &path);
    bool addKeyPath(const QString &path, const QString &stepSeparator);

    int size() const { return m_paths.size(); }
    // The object id of the first step of a key path (the object whose table the walk starts in
    // where the request does not name one); -1 when the path was not added.
    int firstObjectId(int path) const;
    // The field id of a path of one step (a field of the record itself); -1 for a longer path.
    int singleStepField(int path) const;
    // The field whose value a path ends on, and its object; null for a step through a link table
    // or a field the structure does not hold.
    const omField *lastField(int path, const omObject **object) const;

    // The table of a step: the link table for "<a>_<b>" or for an equal-link object's id, else
    // "t<id>". Empty for an equal-link object that has no table.
    QString stepTable(const QString &tag) const;

    // Runs "SELECT <table>.f0, <first-step columns> FROM <table><tail>" with the bound values and
    // follows every path from each row it gives. False when a statement is refused.
    bool read(QSqlDatabase *base, const QString &table, const QString &tail,
              const QVariantList &binds = QVariantList());

    // After read: the record id of each row, and one cell per path in the order added.
    const QVector<int> &ids() const { return m_ids; }
    const QVector<QStringList> &cells() const;
    // A cell as UTF-8 without making the cells' texts: its first byte and *size bytes, valid
    // until the next read.
    const char *cellData(int row, int path, int *size) const;
    QSqlError lastError() const { return m_error; }

private:
    struct Step
    {
        QString table; // empty for the first step: the request's table
        int fieldId;
        int objectId; // the object whose table the step reads; -1 for a link table
    };
    bool addSteps(const QStringList &steps, const QString &innerSeparator);

    const GermHost *m_host;
    QVector<QVector<Step>> m_paths;
    QVector<int> m_firstObjects;
    // Per path: whether it reaches a field that keeps no column (a label, a picture, a
    // reminder, a link to a field), whose cells are empty and which no statement names.
    QVector<bool> m_columnless;
    struct Span
    {
        const char *data;
        int size;
    };
    // The first span of a row's slots.
    Span *rowSpans(int row) const;

    QVector<int> m_ids;
    // The values read: each row's slots as spans of UTF-8 kept in m_arena, in blocks of
    // RowsPerBlock rows (a block never moves as rows are added); a path's cell is its last slot.
    static constexpr int RowsPerBlock = 256;
    BlockArena m_arena;
    std::vector<Span *> m_rowBlocks;
    QVector<int> m_pathSlots;
    int m_slotCount = 0;
    int m_rowCount = 0;
    mutable QVector<QStringList> m_cells;
    mutable bool m_cellsMade = false;
    QSqlError m_error;
};
