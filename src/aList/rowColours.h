#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QVector>

#include "OM/valueFormatter.h"
#include "host/WindowHost.h"

#include <vector>

class QTableWidget;
class omField;
class omLinkTree;
class omObject;

// The row colours of a record list: a row takes the colour of the first Paint field of the object
// whose condition terms all hold for the row's values. The values the conditions test travel as
// extra cells after a row's shown cells (operandPaths names their columns); a list hands each
// complete row's extra cells to addRow under its table row and paints the table once it is filled,
// so a row the list could not read leaves the rows after it correctly coloured.
//
// Numbers in conditions are written with "." whatever the user's locale; the values of a row are
// read plainly first and in the user's locale second. Terms compare with =, !=, <, <=, > and >=
// (texts only with = and !=, ignoring case).
class rowColours
{
public:
    rowColours(const WindowHost &host, omObject *object);
    ~rowColours();
    rowColours(const rowColours &) = delete;
    rowColours &operator=(const rowColours &) = delete;

    // The column paths of the tested values, in the order of the extra cells.
    const QStringList &operandPaths() const { return m_operandPaths; }
    // (object id, field id) of each tested value, in the same order.
    const QList<QPair<int, int>> &operands() const { return m_operands; }
    int operandCount() const { return m_operands.size(); }
    bool isEmpty() const { return m_operands.isEmpty(); }

    void clear() { m_rowValues.clear(); }
    // Takes the row's extra cells from cells[first] on (operandCount() of them).
    void addRow(int row, const QStringList &cells, int first);
    // Gives every item of each row whose values make a rule hold the rule's colour.
    void paint(QTableWidget *table) const;
    // The colour of the first rule that holds for the values; empty when none does.
    QString colourFor(const QHash<QPair<int, int>, QString> &values) const;
    // The colour of a row from its extra cells (cells[first] on), empty when no rule holds or the
    // cells are too few: a list that colours each row as it makes it.
    QString colourOfRow(const QVector<QStringRef> &cells, int first) const;

private:
    struct Term
    {
        QPair<int, int> operand;
        // The operand's place among the tested values; -1 when it cannot be tested.
        int operandIndex = -1;
        QString op;
        QString text;
        double number = 0;
        bool numeric = false;
    };
    struct Rule
    {
        QString colour;
        QList<Term> terms;
    };

    // value: the row's value of the term's operand, null when the row has none.
    bool termHolds(const Term &term, const QString *value) const;
    // The colour of the first rule all of whose terms hold for the values the lookup gives.
    template <typename Lookup>
    QString firstHolding(const Lookup &valueOf) const;

    WindowHost m_host;
    omLinkTree *m_linkTree = nullptr;
    QList<Rule> m_rules;
    QList<QPair<int, int>> m_operands;
    QStringList m_operandPaths;
    QList<const omObject *> m_operandObjects;
    QList<const omField *> m_operandFields;
    // How each tested value is written, prepared once.
    std::vector<valueFormatter> m_operandFormats;
    // table row -> operand -> formatted value
    QHash<int, QHash<QPair<int, int>, QString>> m_rowValues;
};
