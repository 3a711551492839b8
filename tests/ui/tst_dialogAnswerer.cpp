/*
 * Runs real modal dialogs under a DialogAnswerer and checks both what exec() returns and what the
 * answerer recorded. Since exec() blocks until the dialog closes, each test sets up the answerer
 * and queues any answer beforehand, then compares the counts and the seen texts or titles
 * afterwards.
 */
#include "DialogAnswerer.h"
#include "testMain.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

// The helper every dialog test leans on: if it fails, tests hang instead of failing.
class TestDialogAnswerer : public QObject
{
    Q_OBJECT
private slots:
    void clicksButtonByTextOrName_data();
    void clicksButtonByTextOrName();
    void finishesWithCode();
    void rejectsUnexpectedDialogs();
    void leavesTheTestsOwnWindowAlone();
};

void TestDialogAnswerer::clicksButtonByTextOrName_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("expected");
    QTest::newRow("by text") << "Yes" << int(QMessageBox::Yes);
    QTest::newRow("by text, second button") << "No" << int(QMessageBox::No);
    QTest::newRow("by object name") << "btn_no" << int(QMessageBox::No);
}

void TestDialogAnswerer::clicksButtonByTextOrName()
{
    QFETCH(QString, answer);
    QFETCH(int, expected);
    DialogAnswerer answerer;
    answerer.clickButton(answer);
    QMessageBox box(QMessageBox::Question, "Title", "Question?", QMessageBox::Yes | QMessageBox::No);
    // The "btn_no" row finds its button by this object name, so it has to be set before exec();
    // the other rows go by the button's label.
    box.button(QMessageBox::No)->setObjectName("btn_no");
    QCOMPARE(box.exec(), expected);
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.seenTexts(), QStringList{"Question?"});
}

void TestDialogAnswerer::finishesWithCode()
{
    DialogAnswerer answerer;
    // 7 is neither Rejected (0) nor Accepted (1), so an ordinary close of the dialog cannot pass
    // for this answer.
    answerer.finishWith(7);
    QDialog dialog;
    dialog.setWindowTitle("Plain dialog");
    QCOMPARE(dialog.exec(), 7);
    QCOMPARE(answerer.seenTitles(), QStringList{"Plain dialog"});
}

void TestDialogAnswerer::rejectsUnexpectedDialogs()
{
    DialogAnswerer answerer;
    // No answer is queued here. The second dialog shows that the answerer keeps rejecting after
    // the first, and both count as unexpected, not as answered.
    QDialog first;
    QCOMPARE(first.exec(), int(QDialog::Rejected));
    QDialog second;
    QCOMPARE(second.exec(), int(QDialog::Rejected));
    QCOMPARE(answerer.unexpected(), 2);
    QCOMPARE(answerer.answered(), 0);
}

void TestDialogAnswerer::leavesTheTestsOwnWindowAlone()
{
    // The test's own modal window is active for a while (the answerer polls every 10 ms) before
    // its message box comes: the answer is for the box, the window stays the test's.
    DialogAnswerer answerer;
    QDialog window;
    window.setWindowModality(Qt::WindowModal);
    answerer.leaveAlone(&window);
    answerer.clickButton("Yes");
    // No standard button has the value -1, so a box that never ran fails the comparison below.
    int boxResult = -1;
    // Started before exec(), the timer fires inside the window's event loop; 50 ms leaves time for
    // about five polls with the window alone.
    QTimer::singleShot(50, &window, [&window, &boxResult] {
        QMessageBox box(QMessageBox::Question, "Title", "Import anyway?", QMessageBox::Yes | QMessageBox::No,
                        &window);
        boxResult = box.exec();
        // Accepting only after the box has returned means boxResult is set by the time
        // window.exec() ends.
        window.accept();
    });
    QCOMPARE(window.exec(), int(QDialog::Accepted));
    QCOMPARE(boxResult, int(QMessageBox::Yes));
    QCOMPARE(answerer.seenTexts(), QStringList{"Import anyway?"});
    QCOMPARE(answerer.unexpected(), 0);
}

VEXA_TEST_MAIN(TestDialogAnswerer)
#include "tst_dialogAnswerer.moc"
