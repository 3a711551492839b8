/*
 * Builds the widget tree of the dialog from the outside in: a vertical layout with the tab widget
 * over a button bar, the eight pages made alike in one loop and stored in the named members.
 * setupUi has to run first, since retranslateUi, pages and grids read pointers that are unset
 * before it. Each widget ends up with a parent below the dialog, so it is deleted along with it.
 */
#include "Ui_formModal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QSpacerItem *centringSpacer()
{
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

void Ui_formModal::setupUi(QDialog *formModal)
{
    if (formModal->objectName().isEmpty())
        formModal->setObjectName(QStringLiteral("formModal"));
    formModal->setWindowModality(Qt::WindowModal);
    formModal->resize(640, 262);
    formModal->setMinimumSize(640, 0);
    formModal->setModal(true);

    verticalLayout_2 = new QVBoxLayout(formModal);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    modalCenter = new QWidget(formModal);
    modalCenter->setObjectName(QStringLiteral("modalCenter"));
    modalCenter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    horizontalLayout = new QHBoxLayout(modalCenter);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(4);
    horizontalLayout->setContentsMargins(4, 4, 4, 0);
    tabWidget = new QTabWidget(modalCenter);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    // The three tables hold the addresses of the members, so that one loop can fill them; their
    // entries must stay in the same page order.
    QWidget **tabs[pageCount] = {&tab1, &tab2, &tab3, &tab4, &tab5, &tab6, &tab7, &tab8};
    QVBoxLayout **boxes[pageCount] = {&verticalLayout_3, &verticalLayout_4, &verticalLayout_5, &verticalLayout_6,
                                      &verticalLayout_7, &verticalLayout_8, &verticalLayout_9, &verticalLayout_10};
    QGridLayout **gridsOfPages[pageCount] = {&gridLayout1, &gridLayout2, &gridLayout3, &gridLayout4,
                                            &gridLayout5, &gridLayout6, &gridLayout7, &gridLayout8};
    for (int i = 0; i < pageCount; ++i) {
        QWidget *page = new QWidget();
        page->setObjectName(QStringLiteral("tab%1").arg(i + 1));
        auto *box = new QVBoxLayout(page);
        // Box numbers start at 3: the first page gets tab1, verticalLayout_3 and gridLayout1, the
        // eighth tab8, verticalLayout_10 and gridLayout8, matching the members.
        box->setObjectName(QStringLiteral("verticalLayout_%1").arg(i + 3));
        box->setContentsMargins(3, 3, 3, 3);
        auto *grid = new QGridLayout();
        grid->setObjectName(QStringLiteral("gridLayout%1").arg(i + 1));
        grid->setHorizontalSpacing(3);
        grid->setVerticalSpacing(1);
        box->addLayout(grid);
        // addTab gives the page its parent, which it was created without; the label stays empty
        // until retranslateUi.
        tabWidget->addTab(page, QString());
        *tabs[i] = page;
        *boxes[i] = box;
        *gridsOfPages[i] = grid;
    }
    horizontalLayout->addWidget(tabWidget);
    verticalLayout_2->addWidget(modalCenter, 1);

    modalBottom = new QWidget(formModal);
    modalBottom->setObjectName(QStringLiteral("modalBottom"));
    modalBottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    horizontalLayout_6 = new QHBoxLayout(modalBottom);
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    horizontalLayout_6->setSpacing(0);
    horizontalLayout_6->setContentsMargins(-1, 4, -1, 4);
    // Two equally expanding spacers share the spare width, which keeps the buttons between them
    // centred.
    horizontalSpacer = centringSpacer();
    horizontalLayout_6->addItem(horizontalSpacer);
    ctrl_Save = new QPushButton(modalBottom);
    ctrl_Save->setObjectName(QStringLiteral("ctrl_Save"));
    ctrl_Save->setDefault(true);
    horizontalLayout_6->addWidget(ctrl_Save);
    ctrl_Cancel = new QPushButton(modalBottom);
    ctrl_Cancel->setObjectName(QStringLiteral("ctrl_Cancel"));
    // Push buttons in a dialog are auto-default and take Enter when focused; with that off, Enter
    // on Cancel goes to Save, the default button.
    ctrl_Cancel->setAutoDefault(false);
    horizontalLayout_6->addWidget(ctrl_Cancel);
    horizontalSpacer_2 = centringSpacer();
    horizontalLayout_6->addItem(horizontalSpacer_2);
    verticalLayout_2->addWidget(modalBottom);

    retranslateUi(formModal);
    tabWidget->setCurrentIndex(0);
    // Slots are matched by object name, so this has to come after the widgets exist and are named.
    QMetaObject::connectSlotsByName(formModal);
}

void Ui_formModal::retranslateUi(QDialog *)
{
    // A label follows its page, not a position: indexOf finds where the page stands now, and gives
    // -1 for a page taken out, which setTabText ignores.
    const QList<QWidget *> all = pages();
    for (int i = 0; i < all.size(); ++i)
        tabWidget->setTabText(tabWidget->indexOf(all.at(i)), QString::number(i + 1));
    ctrl_Save->setText(QCoreApplication::translate("formModal", "Save"));
    // setText resets the shortcut from the text's mnemonic, so the shortcut has to be set after
    // it.
    ctrl_Save->setShortcut(QKeySequence(QCoreApplication::translate("formModal", "Ctrl+S")));
    ctrl_Cancel->setText(QCoreApplication::translate("formModal", "Cancel"));
}

QList<QWidget *> Ui_formModal::pages() const
{
    return {tab1, tab2, tab3, tab4, tab5, tab6, tab7, tab8};
}

QList<QGridLayout *> Ui_formModal::grids() const
{
    return {gridLayout1, gridLayout2, gridLayout3, gridLayout4, gridLayout5, gridLayout6, gridLayout7, gridLayout8};
}
