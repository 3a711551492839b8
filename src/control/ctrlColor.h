#pragma once

#include "ctrlLineButton.h"

#include <QColor>

// One colour, edited as its name ("#" and six hexadecimal digits) in a line that shows the
// colour as its background or as its text colour, with a button that opens the colour picker.
// The colour lives only in the line's text; Color(QString) tells every change, with the null
// string when the colour was removed.
class ctrlColor : public ctrlLineButton
{
    Q_OBJECT
public:
    ctrlColor(QWidget *parent, bool asBackground);

signals:
    void Color(QString name);

public slots:
    // A valid colour is shown and told; an invalid one empties the line and tells the null
    // string, even when the line was empty already.
    void setColorOrClear(const QColor &color);

private slots:
    void colorEdited(const QString &text);
    void applyColor();
    void openColorPicker();

private:
    void removeColor();

    bool m_asBackground;
};
