#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class MainWindow;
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
    rowColours(MainWindow *mainWindow, omObject *object);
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

private:
    struct Term
    {
        QPair<int, int> operand;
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

    bool termHolds(const Term &term, const QHash<QPair<int, int>, QString> &values) const;

    MainWindow *m_mainWindow;
    omLinkTree *m_linkTree = nullptr;
    QList<Rule> m_rules;
    QList<QPair<int, int>> m_operands;
    QStringList m_operandPaths;
    QList<const omObject *> m_operandObjects;
    QList<const omField *> m_operandFields;
    // table row -> operand -> formatted value
    QHash<int, QHash<QPair<int, int>, QString>> m_rowValues;
};
