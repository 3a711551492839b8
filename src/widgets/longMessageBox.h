#pragma once

#include <QDialog>

namespace Ui {
class longMessageBox;
}

// A resizable window with a long plain text the user can read and copy. It deletes
// itself when closed.
class longMessageBox : public QDialog
{
    Q_OBJECT
public:
    longMessageBox(const QString &title, const QString &text, QWidget *parent = nullptr);
    ~longMessageBox() override;

private slots:
    void copyToClipboard();

private:
    Ui::longMessageBox *ui;
};
