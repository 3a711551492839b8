/*
 * Builds a QMessageBox on the stack for each call and runs it with exec, so both functions return
 * only once the user has answered.
 */
#include "messageBoxes.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

int questionBox(const QString &title, const QString &text, const QString &yesText,
                const QString &noText, bool defaultYes, QWidget *parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // The buttons exist only after setStandardButtons; before it, button() would return null.
    box.button(QMessageBox::Yes)->setText(yesText);
    box.button(QMessageBox::No)->setText(noText);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec();
}

void messageBox(const QString &title, const QString &text, int kind, QWidget *parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (kind) {
    case 0:
        box.setIcon(QMessageBox::Critical);
        break;
    case 1:
        box.setIcon(QMessageBox::Warning);
        break;
    case 4:
        // The picture takes the place of a standard icon. Kinds without a case, such as 2, fall to
        // the default.
        box.setIconPixmap(QPixmap(QStringLiteral(":/img/img/alert.png")));
        break;
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
