#pragma once

#include <QDate>
#include <QDialog>

class Ui_modalRecalcToday;

// The date for which the fields of an object that contain "~today" are recalculated.
class modalRecalcToday : public QDialog
{
    Q_OBJECT
public:
    explicit modalRecalcToday(QWidget *parent);
    ~modalRecalcToday() override;

signals:
    void SetToday(QDate day);

private slots:
    void recalcForDate();

private:
    Ui_modalRecalcToday *ui;
};
