#pragma once

#include "widgets/sizeSavingDialog.h"

#include <QString>

class QLineEdit;

// Asks for the name and the value of one project constant, new or to be changed. Neither field
// takes "<", ">", "(", ")" or "&"; a double quote arrives as two apostrophes. The dialog refuses
// nothing on saving and knows nothing of the other constants: what was entered comes back through
// SaveConst, with the old name of an edited constant (empty for a new one). It deletes itself
// when it closes.
class modalConst : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalConst(QWidget *parent, const QString &iniPath);

    // Presets the dialog to change the constant name, whose name is then the old name.
    void SetConst(const QString &name, const QString &value);

signals:
    // Connected as SaveConst(QString,QString) for a new constant, with all three for an edit.
    void SaveConst(QString name, QString value, QString oldName = QString());

private slots:
    void save();

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_value = nullptr;
    QString m_oldName;
};
