/*
 * Checks one typed password against the stored value and closes after the first try that is not
 * empty, right or wrong; another try needs a new dialog.
 */
#include "modalPassword.h"

#include "classes/StructurePassword.h"
#include "classes/Translator.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "widgets/messageBoxes.h"
#include "dialogParts.h"

#include <QLineEdit>
#include <QPushButton>

modalPassword::modalPassword(QWidget *parent, const projectInfo &info)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_info(info)
{
    setObjectName(QStringLiteral("modalPassword"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(info.name);
    resize(268, 69);
    QPushButton *open = nullptr;
    m_edit = makeOneLineForm(this, QStringLiteral("Password"), QStringLiteral("editPass"), QStringLiteral("horLine"),
                             QStringLiteral("ctrl_Open"), QStringLiteral("Open"), &open);
    m_edit->setEchoMode(QLineEdit::Password);
    connect(open, &QPushButton::clicked, this, &modalPassword::tryPass);
}

void modalPassword::tryPass()
{
    const QString typed = m_edit->text();
    // Empty input does not count as a try: the dialog stays open.
    if (typed.isEmpty()) {
        m_edit->setFocus();
        return;
    }
    const bool right = StructurePassword::matches(m_info.password, typed);
    m_edit->clear();
    // Deletion waits for the event loop, so m_info can still be read below.
    accept();
    if (right) {
        emit SaveAndOpen(m_info.password);
        return;
    }
    // The dialog is already closed here, so the box gets the dialog's parent instead.
    messageBox(UserMessages::programTitle(), trc(QStringLiteral("Incorrect password")), 0, parentWidget());
}
