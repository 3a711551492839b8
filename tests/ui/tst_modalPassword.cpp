/*
 * Checks how the structure password dialog treats right, wrong, damaged and empty input against a
 * stored password. The accepted and refused cases run the dialog modally, with a DialogAnswerer
 * queued beforehand to type and press the button; the remaining tests use a dialog on the stack
 * and need no event loop.
 */
#include "DialogAnswerer.h"
#include "testMain.h"

#include "classes/StructurePassword.h"
#include "modal/modalPassword.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

// The structure password dialog alone: the right password opens, a wrong one closes the dialog
// with the error box, an empty one keeps it open; both stored forms are accepted.
class TestModalPassword : public QObject
{
    Q_OBJECT
private slots:
    void trying_data();
    void trying();
    void emptyInputKeepsTheDialogOpen();
    void titleIsTheProjectName();
};

// Comparison is exact, so a different letter case or a trailing blank is refused. The wrong entry
// for the earlier form begins with the right password, which shows that a matching start is not
// enough. In the last row the typed text equals the stored one and still must not open.
void TestModalPassword::trying_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    const QString digest = StructurePassword::digest("Open sesame", "0123456789abcdef", 1000);
    QTest::newRow("digest, right") << digest << "Open sesame" << true;
    QTest::newRow("digest, letter case differs") << digest << "open sesame" << false;
    QTest::newRow("digest, trailing blank") << digest << "Open sesame " << false;
    QTest::newRow("earlier form, right") << "AADBS2qoP39KHaojyRAiktCXYWxFI3K=" << "secret" << true;
    QTest::newRow("earlier form, wrong") << "AADBS2qoP39KHaojyRAiktCXYWxFI3K=" << "secretABCDE" << false;
    QTest::newRow("damaged value") << "%%%" << "%%%" << false;
}

void TestModalPassword::trying()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    QWidget owner;
    projectInfo info;
    info.name = "Shop";
    info.password = stored;
    QPointer<modalPassword> dialog = new modalPassword(&owner, info);
    QSignalSpy spy(dialog, &modalPassword::SaveAndOpen);
    DialogAnswerer answerer;
    // Queued before exec, which blocks until the dialog closes.
    answerer.answerWith([typed](QWidget *window) {
        window->findChild<QLineEdit *>("editPass")->setText(typed);
        // Clicked once the answerer is free to answer the error box that may follow.
        QTimer::singleShot(0, window->findChild<QPushButton *>("ctrl_Open"), &QPushButton::click);
    });
    if (!opens)
        answerer.clickButton("OK");
    dialog->exec();
    QCOMPARE(spy.count(), opens ? 1 : 0);
    // The signal hands over the stored form, not the text typed by the user.
    if (opens)
        QCOMPARE(spy.at(0).at(0).toString(), stored);
    QCOMPARE(answerer.seenTitles().first(), QString("Shop"));
    // The first text seen belongs to the password dialog itself, so the error box is looked for
    // from the second on.
    QCOMPARE(answerer.seenTexts().mid(1), opens ? QStringList() : QStringList{"Incorrect password"});
    QCOMPARE(answerer.unexpected(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestModalPassword::emptyInputKeepsTheDialogOpen()
{
    projectInfo info;
    info.password = StructurePassword::digest("x", "salt", 1);
    modalPassword dialog(nullptr, info);
    // The dialog lives on the stack here; deleting itself on close would free memory that was not
    // allocated with new.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy spy(&dialog, &modalPassword::SaveAndOpen);
    dialog.show();
    dialog.findChild<QPushButton *>("ctrl_Open")->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(dialog.findChild<QLineEdit *>("editPass")->echoMode(), QLineEdit::Password);
}

void TestModalPassword::titleIsTheProjectName()
{
    projectInfo info;
    info.name = "Склад";
    modalPassword dialog(nullptr, info);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(dialog.windowTitle(), QString("Склад"));
    QCOMPARE(dialog.findChild<QPushButton *>("ctrl_Open")->text(), QString("Open"));
}

VEXA_TEST_MAIN(TestModalPassword)
#include "tst_modalPassword.moc"
