/*
 * Drives the name dialog through its child widgets and checks what it emits, how it ends and how
 * it marks its edit. The data-driven tests build one fresh dialog for each row. Dialogs that are
 * to be closed live on the heap behind a QPointer, since closing deletes them, while the marking
 * test keeps its dialog on the stack and switches that deletion off. Where a message box is due,
 * the answerer is told its button before the click, because the box has to be answered while the
 * click is still running.
 */
#include "DialogAnswerer.h"
#include "testMain.h"

#include "classes/Str.h"
#include "modal/modalName.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

// The name dialog alone: live marking, what saving accepts and reports, the preset name, and the
// project name rule for callers that name a project folder.
class TestModalName : public QObject
{
    Q_OBJECT
private slots:
    void saving_data();
    void saving();
    void markingWhileTyping_data();
    void markingWhileTyping();
    void presetNameIsSelectedAndReturnedWithItsOldValue();
    void cancelEmitsNothing();

private:
    static QLineEdit *edit(QDialog *dialog) { return dialog->findChild<QLineEdit *>("editName"); }
    // The click runs the whole save before it returns, a message box included, so callers can
    // compare results on the next line.
    static void save(QDialog *dialog) { dialog->findChild<QPushButton *>("ctrl_Save")->click(); }
};

void TestModalName::saving_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<bool>("projectRule");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reported"); // null: refused
    QTest::newRow("any name without taken names") << QStringList() << false << "Pictures" << "Pictures";
    QTest::newRow("reported trimmed") << QStringList{"Logo"} << false << "  Stamp  " << "Stamp";
    QTest::newRow("other letter case than a taken name") << QStringList{"Logo"} << false << "logo" << "logo";
    // QString() is null, not merely empty, and saving() picks its refusal branch by isNull().
    QTest::newRow("taken") << QStringList{"Logo"} << false << "Logo" << QString();
    // Saving trims first: "Logo " becomes "Logo" and is then found among the taken names.
    QTest::newRow("taken with a trailing blank") << QStringList{"Logo"} << false << "Logo " << QString();
    QTest::newRow("blanks only") << QStringList() << false << "   " << QString();
    QTest::newRow("without the project rule any character") << QStringList() << false << "a:b" << "a:b";
    QTest::newRow("project rule: a folder path") << QStringList() << true << "../x" << QString();
    QTest::newRow("project rule: two components") << QStringList() << true << "a/b" << QString();
    QTest::newRow("project rule: the parent folder") << QStringList() << true << ".." << QString();
    // Both rules at once: " Shop 2 " is trimmed to "Shop 2", which differs from the taken "Shop"
    // and is a single folder name.
    QTest::newRow("project rule: a good name") << QStringList{"Shop"} << true << " Shop 2 " << "Shop 2";
}

void TestModalName::saving()
{
    QFETCH(QStringList, taken);
    QFETCH(bool, projectRule);
    QFETCH(QString, typed);
    QFETCH(QString, reported);
    // The QPointer turns null when the dialog is destroyed, which the last check of this test
    // reads.
    QPointer<modalName> dialog = new modalName(nullptr, taken);
    if (projectRule)
        dialog->useProjectNameRule();
    // Connected before anything is typed, so a name reported too early would be counted as well.
    QSignalSpy spy(dialog, &modalName::NewName);
    dialog->show();
    edit(dialog)->setText(typed);
    DialogAnswerer answerer;
    // Told for accepted rows too; there answered() must stay 0, which shows that no box was
    // opened.
    answerer.clickButton("OK");
    save(dialog);
    if (reported.isNull()) {
        QCOMPARE(spy.count(), 0);
        QVERIFY(dialog->isVisible());
        QCOMPARE(edit(dialog)->styleSheet(), Str::styleInvalid());
        // A refused name says why, in a box as well as on the edit.
        QVERIFY(!edit(dialog)->toolTip().isEmpty());
        QCOMPARE(answerer.seenTexts(), QStringList{edit(dialog)->toolTip()});
        // A refused dialog stays open and so never reaches its deletion on close; the test has to
        // free it.
        delete dialog;
        return;
    }
    QCOMPARE(answerer.answered(), 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), reported);
    // No preset was given by SetName(), so the second argument, the old value, is empty.
    QCOMPARE(spy.at(0).at(1).toString(), QString());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Deletion on close is only queued as an event. Sending the queued deletions here carries it
    // out without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestModalName::markingWhileTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("marked");
    QTest::newRow("taken as typed") << "Logo" << true;
    // The live check compares the text as it stands, and "Logo " is not "Logo"; only saving trims,
    // so this same text is refused later by saving().
    QTest::newRow("taken with a trailing blank is not marked yet") << "Logo " << false;
    QTest::newRow("blanks") << "  " << true;
    QTest::newRow("free") << "Logo2" << false;
}

void TestModalName::markingWhileTyping()
{
    QFETCH(QString, typed);
    QFETCH(bool, marked);
    modalName dialog(nullptr, {"Logo"});
    // This dialog is on the stack, so a deletion on close would free memory that was never
    // allocated on the heap.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    // A free name first shows that the edit starts unmarked, so a mark found further down comes
    // from the typed text.
    QTest::keyClicks(edit(&dialog), "x");
    QCOMPARE(edit(&dialog)->styleSheet(), QString());
    edit(&dialog)->clear();
    QTest::keyClicks(edit(&dialog), typed);
    QCOMPARE(edit(&dialog)->styleSheet(), marked ? Str::styleInvalid() : QString());
}

void TestModalName::presetNameIsSelectedAndReturnedWithItsOldValue()
{
    QPointer<modalName> dialog = new modalName(nullptr, {"Logo", "Stamp"});
    QSignalSpy spy(dialog, &modalName::NewName);
    // The second value is not shown in the edit; the dialog keeps it and hands it back with the
    // new name.
    dialog->SetName("Logo", "/pictures/logo.png");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(edit(dialog)->selectedText(), QString("Logo"));
    // The unchanged preset is among the taken names here: refused, and the box says so.
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    save(dialog);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(answerer.seenTexts(), QStringList{"This name is already taken"});
    // The box gone, the user is back in the dialog.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // The preset is still selected after the refusal, so the typing replaces it: the edit holds
    // "Seal", not "LogoSeal".
    QTest::keyClicks(edit(dialog), "Seal");
    QCOMPARE(edit(dialog)->text(), QString("Seal"));
    // The shortcut clicks the button after its short press animation.
    QTest::keySequence(dialog, QKeySequence::Save);
    QTRY_COMPARE(spy.count(), 1);
    // The name is the new one, the value still the one given with the preset, so a caller can tell
    // which entry was renamed.
    QCOMPARE(spy.at(0), (QList<QVariant>{"Seal", "/pictures/logo.png"}));
}

void TestModalName::cancelEmitsNothing()
{
    QPointer<modalName> dialog = new modalName(nullptr, {});
    QSignalSpy spy(dialog, &modalName::NewName);
    dialog->show();
    // A name that saving would accept, so that the missing signal is due to Cancel and not to a
    // refusal.
    edit(dialog)->setText("Fine");
    dialog->findChild<QPushButton *>("ctrl_Cancel")->click();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

VEXA_TEST_MAIN(TestModalName)
#include "tst_modalName.moc"
