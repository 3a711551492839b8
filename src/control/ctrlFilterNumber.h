#pragma once

#include "host/WindowHost.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QSpinBox;

namespace Ui {
class ctrlFilterNumber;
}

// The filter of a Number or Calculation field: two conditions side by side, each an operator
// (">", ">=", "<", "<=", "=", "!=" or none) and a whole number. A condition without operator is
// inactive: its number is greyed and reads as nothing. Each number box is as wide as its text.
class ctrlFilterNumber : public QWidget
{
    Q_OBJECT
public:
    ctrlFilterNumber(QWidget *parent, int fieldId, const WindowHost &host);
    ~ctrlFilterNumber() override;

    int fieldId() const { return m_fieldId; }

    // Operator codes: -1 none, 1 ">", 2 ">=", 3 "<", 4 "<=", 5 "=", 6 "!=". A code that is none
    // of these leaves its condition as it is.
    void setValues(int op1, int value1, int op2, int value2);
    void clear();
    // The condition as text: the number alone, or with withOperator the operator followed by the
    // number (">=10"); a null string while no operator is chosen.
    QString firstValue(bool withOperator) const;
    QString secondValue(bool withOperator) const;

private slots:
    void condFirstChanged(int index);
    void condSecondChanged(int index);
    void value1Changed(const QString &text);
    void value2Changed(const QString &text);

private:
    static void preset(QComboBox *box, QSpinBox *spin, int op, int value);
    static QString conditionText(const QComboBox *box, const QSpinBox *spin, bool withOperator);
    void fitWidth(QSpinBox *spin, const QString &text);

    Ui::ctrlFilterNumber *ui;
    int m_fieldId;
    WindowHost m_host;
};
