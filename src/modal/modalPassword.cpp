#include "modalPassword.h"

#include "MainWindow.h"
#include "classes/StructurePassword.h"
#include "classes/Translator.h"
#include "classes/messageBoxes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

modalPassword::modalPassword(QWidget *parent, const projectInfo &info)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_info(info)
    , m_edit(new QLineEdit)
{
    setObjectName(QStringLiteral("modalPassword"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(info.name);
    resize(268, 69);

    auto center = new QWidget(this);
    center->setObjectName(QStringLiteral("modalCenter"));
    auto centerLayout = new QHBoxLayout(center);
    auto label = new QLabel(trc(QStringLiteral("Password")), center);
    label->setObjectName(QStringLiteral("label_Name"));
    m_edit->setObjectName(QStringLiteral("editPass"));
    m_edit->setMinimumWidth(200);
    m_edit->setEchoMode(QLineEdit::Password);
    centerLayout->addWidget(label);
    centerLayout->addWidget(m_edit, 1);

    auto line = new QFrame(this);
    line->setObjectName(QStringLiteral("horLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("modalBottom"));
    auto bottomLayout = new QHBoxLayout(bottom);
    auto open = new QPushButton(trc(QStringLiteral("Open")), bottom);
    open->setObjectName(QStringLiteral("ctrl_Open"));
    open->setDefault(true);
    open->setShortcut(QKeySequence::Save);
    auto cancel = new QPushButton(trc(QStringLiteral("Cancel")), bottom);
    cancel->setObjectName(QStringLiteral("ctrl_Cancel"));
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(open);
    bottomLayout->addWidget(cancel);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(center);
    layout->addWidget(line);
    layout->addWidget(bottom);
    adjustSize();

    connect(open, &QPushButton::clicked, this, &modalPassword::tryPass);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void modalPassword::tryPass()
{
    const QString typed = m_edit->text();
    if (typed.isEmpty()) {
        m_edit->setFocus();
        return;
    }
    const bool right = StructurePassword::matches(m_info.password, typed);
    m_edit->clear();
    accept();
    if (right) {
        emit SaveAndOpen(m_info.password);
        return;
    }
    messageBox(MainWindow::programTitle(), trc(QStringLiteral("Incorrect password")), 0, parentWidget());
}
