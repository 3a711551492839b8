#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class MainWindow;
class QObject;
class QTableWidget;
class omLinkTree;
class omObject;

// The row colours of a record list: the object's Paint fields whose conditions can be read, the
// values their terms test (operands, fetched as extra cells after the shown columns) and the
// painting of the rows from those values. A row takes the colour of the first Paint field, in
// field order, whose terms all hold.
class rowColours
{
public:
    // The link tree is made a child of treeParent.
    rowColours(MainWindow *mainWindow, const omObject *object, QObject *treeParent);

    // (object id, field id) of each operand, and its column path, in the order of their cells.
    QList<QPair<int, int>> operands;
    QStringList operandPaths;

    // Forgets the values of the last answer.
    void clearValues();
    // Takes the operand cells of the answer row shown in table row row, the first at index
    // first, formatted as the operand's field shows them.
    void addRow(int row, const QStringList &cells, int first);
    // Paints each table row whose values were taken; a row left blank keeps no colour.
    void paint(QTableWidget *table);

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

    bool holds(const Term &term, const QHash<QPair<int, int>, QString> &values) const;

    MainWindow *m_mainWindow;
    omLinkTree *m_linkTree = nullptr;
    QList<Rule> m_rules;
    // table row -> operand -> value
    QHash<int, QHash<QPair<int, int>, QString>> m_values;
};
