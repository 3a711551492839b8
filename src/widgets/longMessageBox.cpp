/*
 * Fills the form once in the constructor; a copy later reads the whole text back from the edit,
 * whatever part is selected.
 */
#include "longMessageBox.h"
#include "ui_longMessageBox.h"

#include "classes/Translator.h"

#include <QApplication>
#include <QClipboard>

longMessageBox::longMessageBox(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::longMessageBox)
{
    ui->setupUi(this);
    // Closing deletes the dialog, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // The form's own captions are the texts to translate, so setupUi must run first.
    ui->ctrl_Copy->setText(trc(ui->ctrl_Copy->text()));
    ui->ctrl_Close->setText(trc(ui->ctrl_Close->text()));
    setWindowTitle(title);
    ui->plainTextEdit->setPlainText(text);
    connect(ui->ctrl_Copy, &QPushButton::clicked, this, &longMessageBox::copyToClipboard);
    connect(ui->ctrl_Close, &QPushButton::clicked, this, &QDialog::close);
}

longMessageBox::~longMessageBox()
{
    delete ui;
}

void longMessageBox::copyToClipboard()
{
    QApplication::clipboard()->setText(ui->plainTextEdit->toPlainText(), QClipboard::Clipboard);
}
