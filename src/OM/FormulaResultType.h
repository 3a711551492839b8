#pragma once

#include <QDate>
#include <QString>

class omLinkTree;

// Tells whether a Calculation formula gives a number or a date, without computing its value:
// the formula is reduced step by step, each evaluated step written back as a sample value of
// its type (the number 1 or a real product for numbers, today's date for dates), and what
// remains is classified. Field references are looked up among the display paths of a link tree
// that the caller has built over the object's operand fields.
//
// Results are Enums2::CalcResultType: 1 number, 2 date, 0 when the type cannot be told (an
// unknown reference, an operand of the wrong kind, a division by the number 0, unbalanced
// parentheses).
class FormulaResultType
{
public:
    FormulaResultType(const omLinkTree *tree, const QString &dateFormat);

    // The type of a whole formula, parentheses included.
    int formulaResultType(QString formula) const;
    // The type of a formula without parentheses; on failure *error is set and 0 returned
    // (*error is never cleared).
    int processCalcType(QString formula, bool *error) const;

    // A number as written back into the formula: six decimals at most, no trailing zeros.
    static QString numberText(double value);

private:
    enum class Class { None, Number, Date, Time, Other };
    struct Operand
    {
        Class kind = Class::None;
        double number = 0;
        QDate date;
    };
    struct Span
    {
        int leftStart = 0;
        int rightEnd = 0;
        QString left;
        QString right;
    };

    // The operands on both sides of the operator at position op.
    static Span operands(const QString &formula, int op, bool multiplicative);
    // A number with "." as decimal point, then in the form of the system locale.
    static bool readNumber(const QString &text, double *value);
    // The multiplicative and the additive classification of one operand.
    bool factor(const QString &text, double *value) const;
    Operand term(const QString &text) const;
    // The kind of the field a bracketed reference names; None when no path has that name.
    Class referenceClass(const QString &path) const;
    int finalType(const QString &formula) const;

    const omLinkTree *m_tree;
    QString m_dateFormat;
};
