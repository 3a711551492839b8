/*
 * Builds two pairs of operator box and number box and turns each pair into condition text. The
 * operator decides whether a pair counts: choosing the blank item at index 0 locks the number box
 * and makes the pair read as a null string. Presets go through the same widgets as the user's
 * input, so the change slots adjust the lock and the box width for both.
 */
#include "ctrlFilterNumber.h"
#include "ui_ctrlFilterNumber.h"

#include "classes/Translator.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"

ctrlFilterNumber::ctrlFilterNumber(QWidget *parent, int fieldId, const WindowHost &host)
    : QWidget(parent)
    , ui(new Ui::ctrlFilterNumber)
    , m_fieldId(fieldId)
    , m_host(host)
{
    ui->setupUi(this);
    ui->labelNumberAnd->setText(trc(QStringLiteral("and")));
    for (QComboBox *box : {ui->boxNumberCondFirst, ui->boxNumberCondSecond}) {
        box->addItem(QString(), -1);
        const QStringList operators{">", ">=", "<", "<=", "=", "!="};
        // Counting from 1 makes each code equal to its item's index, after the blank item at 0:
        // code 4 takes operators.at(3), which is "<=".
        for (int code = 1; code <= operators.size(); ++code)
            box->addItem(operators.at(code - 1), code);
    }
    // The text signals are not connected yet, so the first width is set by hand.
    fitWidth(ui->spinNumberFirst, QStringLiteral("0"));
    fitWidth(ui->spinNumberSecond, QStringLiteral("0"));
    connect(ui->boxNumberCondFirst, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ctrlFilterNumber::condFirstChanged);
    connect(ui->boxNumberCondSecond, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ctrlFilterNumber::condSecondChanged);
    connect(ui->spinNumberFirst, &QSpinBox::textChanged, this, &ctrlFilterNumber::value1Changed);
    connect(ui->spinNumberSecond, &QSpinBox::textChanged, this, &ctrlFilterNumber::value2Changed);
}

ctrlFilterNumber::~ctrlFilterNumber()
{
    delete ui;
}

// An unknown code returns before either widget is touched. Code -1 finds the blank item, and the
// number is still set although it then reads as nothing.
void ctrlFilterNumber::preset(QComboBox *box, QSpinBox *spin, int op, int value)
{
    const int index = box->findData(op, Qt::UserRole, Qt::MatchExactly);
    if (index < 0)
        return;
    box->setCurrentIndex(index);
    spin->setValue(value);
}

void ctrlFilterNumber::setValues(int op1, int value1, int op2, int value2)
{
    preset(ui->boxNumberCondFirst, ui->spinNumberFirst, op1, value1);
    preset(ui->boxNumberCondSecond, ui->spinNumberSecond, op2, value2);
}

void ctrlFilterNumber::clear()
{
    ui->boxNumberCondFirst->setCurrentIndex(0);
    ui->boxNumberCondSecond->setCurrentIndex(0);
    // Clears only the shown text; with index 0 chosen, conditionText returns before it looks at
    // the number.
    ui->spinNumberFirst->clear();
    ui->spinNumberSecond->clear();
}

QString ctrlFilterNumber::conditionText(const QComboBox *box, const QSpinBox *spin, bool withOperator)
{
    const QString op = box->currentText().trimmed();
    if (op.isEmpty())
        return QString();
    const QString number = QString::number(spin->value());
    return withOperator ? op + number : number;
}

QString ctrlFilterNumber::firstValue(bool withOperator) const
{
    return conditionText(ui->boxNumberCondFirst, ui->spinNumberFirst, withOperator);
}

QString ctrlFilterNumber::secondValue(bool withOperator) const
{
    return conditionText(ui->boxNumberCondSecond, ui->spinNumberSecond, withOperator);
}

void ctrlFilterNumber::condFirstChanged(int index)
{
    ui->spinNumberFirst->setReadOnly(index == 0);
}

void ctrlFilterNumber::condSecondChanged(int index)
{
    ui->spinNumberSecond->setReadOnly(index == 0);
}

void ctrlFilterNumber::value1Changed(const QString &text)
{
    fitWidth(ui->spinNumberFirst, text);
}

void ctrlFilterNumber::value2Changed(const QString &text)
{
    fitWidth(ui->spinNumberSecond, text);
}

// The width is fixed, so it has to be set again on every text change. The constructor already
// comes here, so the host must carry a project by then.
void ctrlFilterNumber::fitWidth(QSpinBox *spin, const QString &text)
{
    spin->setFixedWidth(m_host.project->settings.interfaceTextWidth(text) + 12);
}
