/*
 * Leaves the filtering of keystrokes to the pattern on the line edit, while the spin box itself
 * accepts the text as it stands and reads it with valueFromText. The pattern depends on the number
 * of decimals, so setDecimals rebuilds it.
 */
#include "DoubleSpinBox.h"

#include "classes/DecimalRound.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegExpValidator>

DoubleSpinBox::DoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
    , m_validator(new QRegExpValidator(this))
{
    installPattern(decimals());
}

// The base method is not virtual: called through a QDoubleSpinBox pointer, it would leave the old
// pattern in force.
void DoubleSpinBox::setDecimals(int decimals)
{
    QDoubleSpinBox::setDecimals(decimals);
    installPattern(decimals);
}

void DoubleSpinBox::setRoundedValue(double value)
{
    setValue(DecimalRound::rounded(value, decimals()));
}

void DoubleSpinBox::installPattern(int decimals)
{
    // QRegExp, not QRegularExpression: the pattern's "{,N}" means "at most N" only there.
    m_pattern = QRegExp(QStringLiteral("-?[0-9]*[.,]?[0-9]{,%1}").arg(decimals), Qt::CaseSensitive, QRegExp::RegExp);
    m_validator->setRegExp(m_pattern);
    lineEdit()->setValidator(m_validator);
}

QValidator::State DoubleSpinBox::validate(QString &, int &) const
{
    return QValidator::Acceptable;
}

double DoubleSpinBox::valueFromText(const QString &text) const
{
    const QLocale locale;
    QString number = text;
    number.replace(QLatin1Char(','), locale.decimalPoint()).replace(QLatin1Char('.'), locale.decimalPoint());
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : locale.toDouble(number);
}
