#pragma once

#include <QWidget>

// A small window that stays above the others and shows the reference of the functions office
// templates apply to field values. The page is written in Russian and shown so in every language;
// only the title is translated. Each call of the menu entry opens one more window.
class modalFunctionsHelp : public QWidget
{
    Q_OBJECT
public:
    explicit modalFunctionsHelp(QWidget *parent = nullptr);

    // The page as it is built into the program.
    static QString pageHtml();
};
