/*
 * These tests build the record dialog's frame and the work-information popup and check them as
 * real widgets: the object tree, the Ctrl+S shortcut, sizes and close behaviour. FramedDialog
 * stands in for the record dialog by running the frame's setupUi on itself, and the first three
 * tests read the result through its ui member or by object name. The popup test is fed rows from
 * its data function and follows one popup from construction to deletion. Each test makes its own
 * widgets, so no state passes between them.
 */
#include "testMain.h"

#include "control/Ui_formModal.h"
#include "control/ctrlPopupWorkInfo.h"

#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>

using InfoRows = QList<QPair<QString, QString>>;

namespace {

// A dialog on the frame, as the record dialog builds itself, with a slot named after a signal.
class FramedDialog : public QDialog
{
    Q_OBJECT
public:
    FramedDialog() { ui.setupUi(this); }
    Ui_formModal ui;
    int cancelClicks = 0;

private slots:
    // Qt finds this slot by its name, built as on_, object name, signal. Renaming the button or
    // the slot drops the connection without a build error, and then cancelClicks stays 0.
    void on_ctrl_Cancel_clicked() { ++cancelClicks; }
};

} // namespace

// The fixed frame of the record dialog, and the work-information popup.
class TestRecordDialogLayout : public QObject
{
    Q_OBJECT
private slots:
    void frameTree();
    void ctrlSPressesSave();
    void widthAndHeight();
    void workInfoRows_data();
    void workInfoRows();
};

void TestRecordDialogLayout::frameTree()
{
    FramedDialog dialog;
    QCOMPARE(dialog.objectName(), QString("formModal"));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QVERIFY(dialog.isModal());
    auto *tabs = dialog.findChild<QTabWidget *>("tabWidget");
    QVERIFY(tabs && tabs == dialog.ui.tabWidget);
    QCOMPARE(tabs->count(), 8);
    QCOMPARE(tabs->currentIndex(), 0);
    // The three number series start at different values. For i = 0 the names are tab1,
    // verticalLayout_3 and gridLayout1; for i = 7 they are tab8, verticalLayout_10 and
    // gridLayout8.
    for (int i = 0; i < 8; ++i) {
        QWidget *page = tabs->widget(i);
        QCOMPARE(page->objectName(), QString("tab%1").arg(i + 1));
        QCOMPARE(tabs->tabText(i), QString::number(i + 1));
        auto *box = qobject_cast<QVBoxLayout *>(page->layout());
        QVERIFY(box);
        QCOMPARE(box->objectName(), QString("verticalLayout_%1").arg(i + 3));
        QCOMPARE(box->contentsMargins(), QMargins(3, 3, 3, 3));
        auto *grid = page->findChild<QGridLayout *>(QString("gridLayout%1").arg(i + 1));
        QVERIFY(grid);
        QCOMPARE(grid, dialog.ui.grids().at(i));
        QCOMPARE(grid->count(), 0);
        QCOMPARE(grid->horizontalSpacing(), 3);
        QCOMPARE(grid->verticalSpacing(), 1);
        QCOMPARE(dialog.ui.pages().at(i), page);
    }
    auto *save = dialog.findChild<QPushButton *>("ctrl_Save");
    auto *cancel = dialog.findChild<QPushButton *>("ctrl_Cancel");
    QCOMPARE(save->text(), QString("Save"));
    QCOMPARE(cancel->text(), QString("Cancel"));
    QVERIFY(save->isDefault());
    // Push buttons in a dialog are autoDefault unless told otherwise, and a focused one would take
    // Enter away from Save.
    QVERIFY(!cancel->autoDefault());
    QCOMPARE(save->shortcut(), QKeySequence("Ctrl+S"));
    QCOMPARE(save->parentWidget()->objectName(), QString("modalBottom"));
    // Slots named after the frame's signals are connected.
    cancel->click();
    // Exactly one: 0 would mean no connection, 2 that the slot was connected twice.
    QCOMPARE(dialog.cancelClicks, 1);
}

void TestRecordDialogLayout::ctrlSPressesSave()
{
    FramedDialog dialog;
    QSignalSpy saved(dialog.ui.ctrl_Save, &QPushButton::clicked);
    dialog.show();
    // Shortcuts fire only in the active window, so being exposed is not enough here. The key goes
    // to the dialog, not to the button, so that only the shortcut can cause the click.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(saved.count(), 1);
}

void TestRecordDialogLayout::widthAndHeight()
{
    FramedDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(640, 262));
    // The buttons sit in the middle of the bar.
    const QRect save = dialog.ui.ctrl_Save->geometry();
    const QRect cancel = dialog.ui.ctrl_Cancel->geometry();
    const int barWidth = dialog.ui.modalBottom->width();
    // The left gap is compared with the right one. QRect::right() is the last pixel inside, hence
    // the extra 1: in a bar 640 wide, a Cancel ending at pixel 399 leaves 240. One pixel of
    // difference is allowed for an odd remainder.
    QVERIFY(qAbs(save.left() - (barWidth - cancel.right() - 1)) <= 1);
    const int barHeight = dialog.ui.modalBottom->height();
    const int centreHeight = dialog.ui.modalCenter->height();
    // The width asked for is below 640 and must be refused, while the height is taken. The 338
    // extra pixels (600 - 262) must all go to the centre, none to the button bar.
    dialog.resize(300, 600);
    QTRY_COMPARE(dialog.height(), 600);
    QCOMPARE(dialog.width(), 640);
    QCOMPARE(dialog.ui.modalBottom->height(), barHeight);
    QCOMPARE(dialog.ui.modalCenter->height(), centreHeight + 600 - 262);
}

void TestRecordDialogLayout::workInfoRows_data()
{
    QTest::addColumn<InfoRows>("rows");
    QTest::newRow("rows in order, texts unchanged")
        << InfoRows{{"User", "anna"}, {"Connection", "LAN 10.0.0.2"}, {"Port", "3306"}};
    QTest::newRow("no rows") << InfoRows();
}

void TestRecordDialogLayout::workInfoRows()
{
    // The alias is needed by the macro: the comma inside the pair type would split it into two
    // arguments.
    QFETCH(InfoRows, rows);
    QWidget window;
    // QPointer turns null when the popup is destroyed, which lets the last check tell deletion
    // from mere hiding.
    QPointer<ctrlPopupWorkInfo> popup = new ctrlPopupWorkInfo(&window, rows);
    QVERIFY(popup->windowFlags().testFlag(Qt::Popup));
    auto *form = popup->findChild<QFormLayout *>("formLayout");
    auto *frame = popup->findChild<QFrame *>("frame");
    QCOMPARE(frame->frameShape(), QFrame::Panel);
    QCOMPARE(form->rowCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(qobject_cast<QLabel *>(form->itemAt(i, QFormLayout::LabelRole)->widget())->text(), rows.at(i).first);
        QCOMPARE(qobject_cast<QLabel *>(form->itemAt(i, QFormLayout::FieldRole)->widget())->text(), rows.at(i).second);
    }
    // Checked before show(), so the popup must already have its final size when constructed, with
    // no rows as well.
    QCOMPARE(popup->size(), popup->sizeHint());
    popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    popup->close();
    // Closing must also delete the popup. The check is retried because the deletion may wait for
    // the event loop.
    QTRY_VERIFY(!popup);
}

VEXA_TEST_MAIN(TestRecordDialogLayout)
#include "tst_recordDialogLayout.moc"
