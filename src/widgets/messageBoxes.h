#pragma once

#include <QString>

class QWidget;

// Ready-made modal boxes. Every text comes in already translated.

// A Yes/No question whose buttons carry the given captions. Esc and the title-bar close
// button answer No. Returns QMessageBox::Yes or QMessageBox::No.
int questionBox(const QString &title, const QString &text, const QString &yesText,
                const QString &noText, bool defaultYes, QWidget *parent);

// A message with one OK button. The icon follows the kind: 0 error, 1 warning,
// 4 the alert picture, any other information.
void messageBox(const QString &title, const QString &text, int kind, QWidget *parent);
