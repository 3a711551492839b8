#pragma once

#include "classes/projectInfo.h"

#include <QDialog>

class QLineEdit;

// Asks for the password of a protected structure before the structure designer opens. The
// typed text is checked against the project's stored protection value (StructurePassword); the
// right one closes the dialog and emits SaveAndOpen with the stored value, a wrong one closes it
// and says so in an error box. The dialog deletes itself when it closes.
class modalPassword : public QDialog
{
    Q_OBJECT
public:
    modalPassword(QWidget *parent, const projectInfo &info);

signals:
    void SaveAndOpen(QString storedValue);

private slots:
    void tryPass();

private:
    projectInfo m_info;
    QLineEdit *m_edit = nullptr;
};
