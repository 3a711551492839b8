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
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_login, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->setRowStretch(2, 1);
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
    if (!login.isEmpty()) {
        m_login->setText(login);
        m_password->setFocus();
        m_password->setCursorPosition(0);
    } else {
        m_login->setFocus();
    }
    connect(enter, &QPushButton::clicked, this, &modalLogin::enterClicked);
}

void modalLogin::enterClicked()
{
    const QString name = m_login->text().trimmed();
    // The password goes as typed: blanks may belong to it.
    const QString password = m_password->text();
    accept();
    emit Login(name, password);
}
