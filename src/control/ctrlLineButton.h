#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// The shape most value controls share: a line edit and, right of it, a push button without
// text (at least 51 pixels wide) whose picture the application style sheet gives by its object
// name, in a row without spacing or margins.
class ctrlLineButton : public QWidget
{
    Q_OBJECT
protected:
    ctrlLineButton(QWidget *parent, const QString &lineName, const QString &buttonName);

    QLineEdit *m_edit;
    QPushButton *m_button;
};
