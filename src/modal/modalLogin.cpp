/*
 * Builds a small credential form and hands back what was entered through a signal. The constructor
 * lays out the fields, restores the saved size and chooses the field that starts with the focus. A
 * caller may then set a notice, which takes the hidden first row and makes the dialog taller if
 * needed. Pressing the default button reads both fields, closes the dialog and only then emits
 * Login, so a receiver runs with the dialog already closed.
 */
#include "modalLogin.h"

#include "classes/Translator.h"
#include "dialogParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *credentialEdit(const QString &objectName, QWidget *parent)
{
    auto edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setAcceptDrops(false);
    return edit;
}

} // namespace

modalLogin::modalLogin(QWidget *parent, const QString &title, const QString &login, const QString &iniPath)
    : sizeSavingDialog(parent)
{
    setObjectName(QStringLiteral("modalLogin"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(300, 99);
    setMinimumSize(300, 0);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto top = new QWidget(this);
    top->setObjectName(QStringLiteral("modalTop"));
    auto grid = new QGridLayout(top);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto nameLabel = new QLabel(trc(QStringLiteral("Login")), top);
    nameLabel->setObjectName(QStringLiteral("label_Name"));
    auto passwordLabel = new QLabel(trc(QStringLiteral("Password")), top);
    passwordLabel->setObjectName(QStringLiteral("label_Pass"));
    m_login = credentialEdit(QStringLiteral("editLogin"), top);
    m_password = credentialEdit(QStringLiteral("editPassword"), top);
    m_password->setEchoMode(QLineEdit::Password);
    m_notice = new QLabel(top);
    m_notice->setObjectName(QStringLiteral("label_Notice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: rgb(170, 0, 0);"));
    // A hidden widget takes no room in the grid, so row 0 collapses until setNotice shows it.
    m_notice->hide();
    grid->addWidget(m_notice, 0, 0, 1, 2);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(m_login, 1, 1);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(m_password, 2, 1);
    // The empty row 3 takes the spare height, which keeps the two fields together at the top.
    grid->setRowStretch(3, 1);
    layout->addWidget(top, 1);
    layout->addWidget(makeSeparator(this, QStringLiteral("modalCenter")));
    QPushButton *enter = nullptr;
    layout->addWidget(makeCentredBottom(this, QStringLiteral("horizontalLayout"), 4, QStringLiteral("ctrl_Enter"),
                                        QStringLiteral("Enter"), &enter));
    enter->setDefault(true);
    setTabOrder(m_login, m_password);
    setTabOrder(m_password, enter);

    restoreSize(iniPath, false, false);
    setWindowTitle(title);
    // With a known login only the password is left to type; with an empty one the caret starts in
    // the login field.
    if (!login.isEmpty()) {
        m_login->setText(login);
        m_password->setFocus();
        m_password->setCursorPosition(0);
    } else {
        m_login->setFocus();
    }
    connect(enter, &QPushButton::clicked, this, &modalLogin::enterClicked);
}

void modalLogin::setNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    // The dialog grows by the line, so that no field is squeezed.
    if (layout())
        resize(width(), qMax(height(), layout()->hasHeightForWidth() ? layout()->heightForWidth(width())
                                                                       : sizeHint().height()));
}

void modalLogin::enterClicked()
{
    const QString name = m_login->text().trimmed();
    // The password goes as typed: blanks may belong to it.
    const QString password = m_password->text();
    // Both texts are already copied, and WA_DeleteOnClose deletes by deleteLater, so the object
    // still exists for the emit.
    accept();
    emit Login(name, password);
}
