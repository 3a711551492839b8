#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

namespace Ui {
class ctrlPopupWorkInfo;
}

// A small popup of caption and value lines, one per pair, in the given order; the texts come
// already translated. It closes like any popup and deletes itself; the caller places and shows it.
class ctrlPopupWorkInfo : public QDialog
{
    Q_OBJECT
public:
    ctrlPopupWorkInfo(QWidget *parent, const QList<QPair<QString, QString>> &rows);
    ~ctrlPopupWorkInfo() override;

private:
    Ui::ctrlPopupWorkInfo *ui;
};
