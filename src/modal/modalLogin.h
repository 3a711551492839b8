#pragma once

#include "widgets/sizeSavingDialog.h"

class QLabel;
class QLineEdit;

// Asks for the user name and password with which the program logs in to the server of a remote
// project, when the server refused the stored ones. The title names the project; a known user
// name is filled in and the caret waits in the password field, which is never filled. Enter
// closes the dialog and emits Login with both texts exactly as typed (a password may begin or
// end with a blank); Cancel, Escape and the close button only reject it. The dialog deletes
// itself when it closes and keeps its size in the application ini.
class modalLogin : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalLogin(QWidget *parent, const QString &title, const QString &login, const QString &iniPath);
    // A line above the fields that says why the dialog is asking (hidden while empty).
    void setNotice(const QString &text);

signals:
    void Login(QString name, QString password);

private slots:
    void enterClicked();

private:
    QLineEdit *m_login = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_notice = nullptr;
};
