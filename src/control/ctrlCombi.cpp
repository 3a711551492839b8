/*
 * Keeps the choice as a list, m_chosen, and derives both the stored form and the displayed text
 * from it. The popup gets the items and the current choice at each opening and reports back
 * through SetCombination, which emits CombiChanged; setValue and clear change the choice silently.
 */
#include "ctrlCombi.h"

#include "ctrlPopupCombi.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

ctrlCombi::ctrlCombi(QWidget *parent, int fieldId, const QStringList &items)
    : ctrlLineButton(parent, QStringLiteral("lineEdit"), QStringLiteral("obj_Combi"))
    , fieldId(fieldId)
    , m_items(items)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ctrlCombi"));
    resize(255, 34);
    m_edit->setReadOnly(true);
    m_button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_button, &QWidget::customContextMenuRequested, this,
            qOverload<const QPoint &>(&ctrlCombi::openContextMenu));
    connect(m_button, &QPushButton::clicked, this, &ctrlCombi::btnRightClicked);
}

QStringList ctrlCombi::itemsOfStored(const QString &stored)
{
    QString inner = stored;
    if (inner.startsWith(QLatin1Char('#')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char('#')))
        inner.chop(1);
    // "#a##b#" has become "a##b" here and splits into a and b; an empty text gives no items. Since
    // "##" separates, an item must not contain it.
    return inner.split(QStringLiteral("##"), Qt::SkipEmptyParts);
}

QString ctrlCombi::storedOf(const QStringList &items)
{
    if (items.isEmpty())
        return QString();
    return QLatin1Char('#') + items.join(QStringLiteral("##")) + QLatin1Char('#');
}

QString ctrlCombi::value() const
{
    return storedOf(m_chosen);
}

QString ctrlCombi::text() const
{
    return m_chosen.isEmpty() ? QString() : m_chosen.join(QStringLiteral(", "));
}

void ctrlCombi::showChosen(const QStringList &items)
{
    m_chosen = items;
    m_edit->setText(items.join(QStringLiteral(", ")));
    // Shows a long text from its beginning instead of its end.
    m_edit->setCursorPosition(0);
}

void ctrlCombi::setValue(const QString &stored)
{
    showChosen(itemsOfStored(stored));
}

void ctrlCombi::clear()
{
    m_chosen.clear();
    m_edit->clear();
}

void ctrlCombi::SetCombination(const QStringList &items)
{
    showChosen(items);
    // This sends the display text; m_chosen is already set, so a listener can get the stored form
    // from value().
    emit CombiChanged(m_edit->text());
}

void ctrlCombi::btnRightClicked()
{
    openContextMenu();
}

void ctrlCombi::openContextMenu(const QPoint &)
{
    // The point is not used: a right click opens the popup where a left click does.
    openContextMenu();
}

void ctrlCombi::openContextMenu()
{
    auto popup = new ctrlPopupCombi(this, m_items, m_chosen);
    connect(popup, &ctrlPopupCombiEx::Combination, this, &ctrlCombi::SetCombination);
    const QRect button = m_button->geometry();
    QPoint at = mapToGlobal(QPoint(button.right() + 1 - popup->width(), button.bottom() + 1));
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Moving up by the heights of popup and control puts the popup above the line; without a
    // screen it stays below.
    if (screen && at.y() + popup->height() > screen->availableGeometry().height())
        at.ry() -= popup->height() + height();
    popup->move(at);
    popup->show();
}
