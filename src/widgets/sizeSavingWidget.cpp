/*
 * Ties the shared size functions to a plain window, which has no finished signal, so closeEvent
 * stores the size. A subclass that overrides closeEvent must call this one, or the size is not
 * stored.
 */
#include "sizeSavingWidget.h"

#include "sizeKeeping.h"

#include <QCloseEvent>

sizeSavingWidget::sizeSavingWidget(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
}

void sizeSavingWidget::restoreSize(const QString &iniPath, bool adjust, bool defaultSize)
{
    m_iniPath = iniPath;
    restoreWindowSize(this, iniPath, adjust ? std::function<void()>([this] { adjustSlot(); }) : nullptr,
                      defaultSize);
}

void sizeSavingWidget::closeEvent(QCloseEvent *event)
{
    writeSize();
    event->accept();
}

void sizeSavingWidget::writeSize()
{
    storeWindowSize(this, m_iniPath);
}

void sizeSavingWidget::adjustSlot()
{
    adjustSize();
}
