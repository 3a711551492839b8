#include "ctrlTotal.h"
#include "ui_ctrlTotal.h"

#include <QLocale>

ctrlTotal::ctrlTotal(const QString &key, const QString &caption, int decimals, QWidget *parent)
    : QWidget(parent)
    , key(key)
    , decimals(decimals)
    , ui(new Ui::ctrlTotal)
{
    ui->setupUi(this);
    ui->labelName->setText(caption);
}

ctrlTotal::~ctrlTotal()
{
    delete ui;
}

void ctrlTotal::setValue(const QString &text)
{
    const QLocale locale;
    value = text;
    value.replace(QLatin1Char('.'), locale.decimalPoint());
    const QString shown = text.isEmpty() ? QString() : locale.toString(text.toDouble(), 'f', decimals);
    ui->editValue->setText(shown);
    ui->editValue->setFixedWidth(ui->editValue->fontMetrics().horizontalAdvance(shown) + 12);
}

void ctrlTotal::clear()
{
    value = QString();
    ui->editValue->clear();
}
