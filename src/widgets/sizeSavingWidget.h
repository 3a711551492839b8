#pragma once

#include <QWidget>

// Base of the separate windows that come back at the size the user last gave them.
// The subclass names the ini file by calling restoreSize at the end of its
// constructor; the size is stored when the window is closed.
class sizeSavingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit sizeSavingWidget(QWidget *parent = nullptr);

    void restoreSize(const QString &iniPath, bool adjust, bool defaultSize);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void writeSize();
    void adjustSlot();

private:
    QString m_iniPath;
};
