/*
 * Ties the shared size functions to a dialog through its finished signal, which accept and reject
 * both send. Until restoreSize has set the path, writeSize stores nothing.
 */
#include "sizeSavingDialog.h"

#include "sizeKeeping.h"

sizeSavingDialog::sizeSavingDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    connect(this, &QDialog::finished, this, &sizeSavingDialog::writeSize);
}

void sizeSavingDialog::restoreSize(const QString &iniPath, bool adjust, bool defaultSize)
{
    m_iniPath = iniPath;
    restoreWindowSize(this, iniPath, adjust ? std::function<void()>([this] { adjustSlot(); }) : nullptr,
                      defaultSize);
}

void sizeSavingDialog::writeSize()
{
    storeWindowSize(this, m_iniPath);
}

void sizeSavingDialog::adjustSlot()
{
    adjustSize();
}
