/*
 * Lists each pair as a form row, then fits the popup to them.
 */
#include "ctrlPopupWorkInfo.h"
#include "ui_ctrlPopupWorkInfo.h"

#include <QLabel>

ctrlPopupWorkInfo::ctrlPopupWorkInfo(QWidget *parent, const QList<QPair<QString, QString>> &rows)
    : QDialog(parent)
    , ui(new Ui::ctrlPopupWorkInfo)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Popup);
    // Closing deletes the object, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    for (const auto &row : rows)
        ui->formLayout->addRow(row.first, new QLabel(row.second, this));
    adjustSize();
}

ctrlPopupWorkInfo::~ctrlPopupWorkInfo()
{
    delete ui;
}
