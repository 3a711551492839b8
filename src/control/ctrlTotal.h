#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class ctrlTotal;
}

// One total under a record list: a caption and a read-only box with the summed value, written
// by the locale with a fixed number of decimals. The box is as wide as its text needs under the
// style in force: frame, padding and the line edit's own margins included.
class ctrlTotal : public QWidget
{
    Q_OBJECT
public:
    ctrlTotal(const QString &key, const QString &caption, int decimals, QWidget *parent = nullptr);
    ~ctrlTotal() override;

    // The name under which the owner knows this total.
    const QString key;
    const int decimals;
    // The last value given, with the locale's decimal point; null before any and after clear().
    QString value;

    // A number as the answers write it ("1234.5"); an empty text shows nothing.
    void setValue(const QString &text);
    void clear();

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitBox();

    Ui::ctrlTotal *ui;
    bool m_built = false;
};
