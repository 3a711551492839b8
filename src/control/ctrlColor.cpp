/*
 * Takes a colour from typing, from code or from the picker, paints the line with it and emits its
 * name. Typing goes through colorEdited, the other two through setColorOrClear. Both paint with
 * applyColor, which reads the line's text, so the text has to be in place first.
 */
#include "ctrlColor.h"

#include "ctrlColorPicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

ctrlColor::ctrlColor(QWidget *parent, bool asBackground)
    : ctrlLineButton(parent, QStringLiteral("lineEdit"), QStringLiteral("obj_Color"))
    , m_asBackground(asBackground)
{
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^#{0,1}[A-Fa-f0-9]{0,6}$")), m_edit));
    connect(m_edit, &QLineEdit::textEdited, this, &ctrlColor::colorEdited);
    connect(m_button, &QPushButton::clicked, this, &ctrlColor::openColorPicker);
}

void ctrlColor::setColorOrClear(const QColor &color)
{
    if (!color.isValid()) {
        m_edit->clear();
        removeColor();
        return;
    }
    // setText does not fire textEdited, so colorEdited stays out of it and the colour is told
    // once.
    m_edit->setText(color.name());
    applyColor();
    emit Color(m_edit->text());
}

void ctrlColor::removeColor()
{
    m_edit->setStyleSheet(QString());
    emit Color(QString());
}

void ctrlColor::colorEdited(const QString &text)
{
    if (text.isEmpty()) {
        removeColor();
        return;
    }
    const QColor color(text);
    // A half-typed "#12" changes nothing: the last colour stays painted. "#abc" is valid and is
    // told in full as "#aabbcc".
    if (!color.isValid())
        return;
    applyColor();
    emit Color(color.name());
}

void ctrlColor::applyColor()
{
    const QString name = QColor(m_edit->text()).name();
    m_edit->setStyleSheet((m_asBackground ? QStringLiteral("QLineEdit{background: %1; }")
                                          : QStringLiteral("QLineEdit{color: %1; }"))
                              .arg(name));
}

void ctrlColor::openColorPicker()
{
    auto *picker = new ctrlColorPicker(this, m_asBackground);
    connect(picker, &ctrlColorPicker::SetColor, this, &ctrlColor::setColorOrClear);

    const QRect button = m_button->geometry();
    // right() is the last pixel inside the button, hence the + 1 that lines up the right edges of
    // picker and button.
    QPoint topLeft(button.right() + 1 - picker->width(), button.bottom() + 1);
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    if (mapToGlobal(topLeft).y() + picker->height() > available.height())
        topLeft.ry() -= picker->height() + height();
    picker->move(mapToGlobal(topLeft));
    picker->show();
}
