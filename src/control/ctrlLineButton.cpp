/*
 * Builds the row of line edit and push button for its subclasses, which supply both object names
 * and connect the signals themselves, as nothing is connected here.
 */
#include "ctrlLineButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ctrlLineButton::ctrlLineButton(QWidget *parent, const QString &lineName, const QString &buttonName)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QPushButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit->setObjectName(lineName);
    m_button->setObjectName(buttonName);
    m_button->setMinimumWidth(51);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
}
