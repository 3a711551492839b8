#pragma once

#include <QDoubleSpinBox>
#include <QRegExp>

class QRegExpValidator;

// The number editor of the record dialog: accepts "," and "." alike as decimal point whatever
// the locale, lets the user type freely within a pattern of an optional minus, digits, one
// decimal point and at most the set number of decimals, and takes the typed text as its value
// at every keystroke.
class DoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit DoubleSpinBox(QWidget *parent);

    // The number of decimals shown and the most that may be typed.
    void setDecimals(int decimals);
    // The value rounded to the decimals as it reads, halves away from zero (the spin box's own
    // setValue rounds the binary value: 59.705 would show 59.70).
    void setRoundedValue(double value);

    QValidator::State validate(QString &text, int &position) const override;
    double valueFromText(const QString &text) const override;

private:
    void installPattern(int decimals);

    QRegExp m_pattern;
    QRegExpValidator *m_validator;
};
