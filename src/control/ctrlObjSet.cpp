/*
 * Builds the row of two buttons for a linked record and keeps caption, stored text and clear
 * button in step. The wide button's press is passed straight on as a signal, while the clear
 * button runs the Clear slot, which resets the state before it tells the owner.
 */
#include "ctrlObjSet.h"

#include <QHBoxLayout>
#include <QPushButton>

ctrlObjSet::ctrlObjSet(QWidget *parent, int fieldId)
    : QWidget(parent)
    , fieldId(fieldId)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ctrlObjSet"));
    resize(255, 34);
    auto layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("obj_Btn"));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_clean = new QPushButton(this);
    m_clean->setObjectName(QStringLiteral("obj_Clean"));
    m_clean->setMinimumWidth(51);
    m_clean->setEnabled(false);
    // In a dialog Return belongs to its default button, also while one of these has the focus.
    m_button->setAutoDefault(false);
    m_clean->setAutoDefault(false);
    setFocusProxy(m_button);
    layout->addWidget(m_button, 1);
    layout->addWidget(m_clean);
    connect(m_button, &QPushButton::clicked, this, &ctrlObjSet::Click);
    // Clear names both a slot and a signal; the overload without arguments is the slot.
    connect(m_clean, &QPushButton::clicked, this, qOverload<>(&ctrlObjSet::Clear));
}

void ctrlObjSet::setText(const QString &text)
{
    m_text = text;
    m_button->setText(text);
    m_clean->setEnabled(!text.isEmpty());
}

void ctrlObjSet::Clear()
{
    m_text.clear();
    m_button->setText(QString());
    m_clean->setEnabled(false);
    recordId = -1;
    // Emitted last, so a receiver already reads record -1 and an empty text. The int overload is
    // the signal, so the slot does not call itself.
    emit Clear(fieldId);
}
