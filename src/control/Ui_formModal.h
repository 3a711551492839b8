#pragma once

#include <QList>

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTabWidget;
class QVBoxLayout;
class QWidget;

// The fixed frame of the record dialog: eight tab pages, each with an empty grid that the dialog
// fills with one row per field, above a bottom bar with Save and Cancel in its middle. The
// dialog is at least 640 pixels wide; extra height goes to the pages.
class Ui_formModal
{
public:
    QVBoxLayout *verticalLayout_2;
    QWidget *modalCenter;
    QHBoxLayout *horizontalLayout;
    QTabWidget *tabWidget;
    QWidget *tab1;
    QVBoxLayout *verticalLayout_3;
    QGridLayout *gridLayout1;
    QWidget *tab2;
    QVBoxLayout *verticalLayout_4;
    QGridLayout *gridLayout2;
    QWidget *tab3;
    QVBoxLayout *verticalLayout_5;
    QGridLayout *gridLayout3;
    QWidget *tab4;
    QVBoxLayout *verticalLayout_6;
    QGridLayout *gridLayout4;
    QWidget *tab5;
    QVBoxLayout *verticalLayout_7;
    QGridLayout *gridLayout5;
    QWidget *tab6;
    QVBoxLayout *verticalLayout_8;
    QGridLayout *gridLayout6;
    QWidget *tab7;
    QVBoxLayout *verticalLayout_9;
    QGridLayout *gridLayout7;
    QWidget *tab8;
    QVBoxLayout *verticalLayout_10;
    QGridLayout *gridLayout8;
    QWidget *modalBottom;
    QHBoxLayout *horizontalLayout_6;
    QSpacerItem *horizontalSpacer;
    QPushButton *ctrl_Save;
    QPushButton *ctrl_Cancel;
    QSpacerItem *horizontalSpacer_2;

    static constexpr int pageCount = 8;

    // Builds the frame on the dialog, sets its texts and connects the dialog's slots named
    // after the widgets' signals.
    void setupUi(QDialog *formModal);
    void retranslateUi(QDialog *formModal);

    // The pages and their grids in tab order.
    QList<QWidget *> pages() const;
    QList<QGridLayout *> grids() const;
};
