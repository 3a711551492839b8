#pragma once

#include <QDialog>

// Base of the dialogs that come back at the size the user last gave them. The
// subclass names the ini file by calling restoreSize at the end of its constructor;
// the size is stored each time the dialog finishes, whatever its result.
class sizeSavingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit sizeSavingDialog(QWidget *parent = nullptr);

    void restoreSize(const QString &iniPath, bool adjust, bool defaultSize);

private slots:
    void writeSize();
    void adjustSlot();

private:
    QString m_iniPath;
};
