/*
 * Shows a calendar and emits the picked day before closing; a cancel emits nothing. The dialog
 * deletes itself on closing, so it has to be created with new.
 */
#include "modalRecalcToday.h"
#include "ui_modalRecalcToday.h"

#include "classes/Translator.h"

modalRecalcToday::modalRecalcToday(QWidget *parent) : QDialog(parent), ui(new Ui_modalRecalcToday)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(windowTitle()));
    ui->label_Hint->setText(trc(ui->label_Hint->text()));
    ui->ctrl_Recalc->setText(trc(ui->ctrl_Recalc->text()));
    ui->ctrl_Cancel->setText(trc(ui->ctrl_Cancel->text()));
    connect(ui->ctrl_Recalc, &QPushButton::clicked, this, &modalRecalcToday::recalcForDate);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalRecalcToday::reject);
    // Sized after translation, because the size hint depends on the final texts.
    resize(sizeHint());
}

modalRecalcToday::~modalRecalcToday()
{
    delete ui;
}

void modalRecalcToday::recalcForDate()
{
    emit SetToday(ui->calendarWidget->selectedDate());
    accept();
}
