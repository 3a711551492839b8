/*
 * Operates the feedback dialog through its widgets and checks what leaves it: an address caught
 * inside the process, a text file, or the argument received by a script registered as the mail
 * program. The dialog is modal, so a DialogAnswerer handler posts the test's steps into its event
 * loop before exec() is called. setHandlerCheck() replaces the question whether a mail program
 * exists, which lets both outcomes be tested on a machine without one; the tests that replace it
 * put the previous check back.
 */
#include "CurrentLanguage.h"
#include "DialogAnswerer.h"
#include "FileChooserAnswers.h"
#include "MemoryDisk.h"
#include "testMain.h"

#include "classes/usefulFunctions.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalFeedback.h"

#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

// Catches the addresses the desktop services are asked to open.
class MailCatcher : public QObject
{
    Q_OBJECT
public:
    // A list and not just the last address, so that a test can tell one hand-over from two.
    QList<QUrl> urls;
public slots:
    // Has to be a slot, because QDesktopServices finds it by the name "take".
    void take(const QUrl &url) { urls << url; }
};

// The feedback letter: its prefilled text, the "mailto:" address handed to the mail program, the
// hand-over through the real xdg-open, and the letter kept in a file when no mail program takes it.
class TestModalFeedback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void prefilledLetter();
    void userNameWithoutUser();
    void mailtoAddress_data();
    void mailtoAddress();
    void unchangedLetterTravelsWhole();
    void noMailProgramOffersAFile_data();
    void noMailProgramOffersAFile();
    void letterThatCannotBeSavedStays();
    void noAddressOffersNoEmail();
    void handedToTheRealMailProgram();

private:
    // Runs the dialog; the action gets it once it shows and must close it.
    static void runDialog(const QString &address, std::function<void(modalFeedback *)> action);
    QTemporaryDir m_base;
    usefulFunctions m_useful;
};

void TestModalFeedback::initTestCase()
{
    QVERIFY(m_base.isValid());
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    // The letter ends with the user's name, so a fixed one makes its text predictable.
    qputenv("USER", "tester");
}

// The dialog is created on the heap because it deletes itself on closing. exec() returns once the
// action has closed it, and the QPointer then shows whether the object has really gone.
void TestModalFeedback::runDialog(const QString &address, std::function<void(modalFeedback *)> action)
{
    QPointer<modalFeedback> dialog = new modalFeedback(nullptr, MainWindow::appIniPath(), address);
    DialogAnswerer answerer;
    answerer.answerWith([action](QWidget *window) {
        // The action is posted, not called, so it runs after the answerer's handler has returned.
        // With the window as its context, the call is dropped if the dialog is deleted first.
        QTimer::singleShot(0, window, [window, action] { action(qobject_cast<modalFeedback *>(window)); });
    });
    dialog->exec();
    // The deletion happens in a later turn of the event loop, so the check keeps processing events
    // until the pointer is null.
    QTRY_VERIFY(!dialog);
}

void TestModalFeedback::prefilledLetter()
{
    modalFeedback dialog(nullptr, MainWindow::appIniPath(), QString());
    // This dialog lives on the stack, where deleting itself on close would free memory that was
    // never allocated.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(dialog.windowTitle(), QString("Feedback"));
    QCOMPARE(dialog.findChild<QPushButton *>("ctrl_Email")->text(), QString("Make email"));
    QCOMPARE(dialog.findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText(),
             QString("Hello!\n\nI have a question:\n\nPropose an idea:\n\nWant to leave feedback about the Vexa:\n\n\n"
                     "Vexa version 4.5 from April 9, 2015.\n---\ntester"));
    CurrentLanguage russian("ru");
    // Section 9 begins after the ninth line feed, which skips the greeting and the questions and
    // leaves the version line, the dashes and the name.
    QCOMPARE(modalFeedback::letterText().section('\n', 9),
             QString("Версия Vexa 4.5 от 9 апреля 2015 г.\n---\ntester"));
}

// Without USER the name comes from the account entry of the process's user id. The variable is
// saved and put back, as later tests may read it.
void TestModalFeedback::userNameWithoutUser()
{
    const QByteArray saved = qgetenv("USER");
    qunsetenv("USER");
    // The entry belongs to the C library and must not be freed.
    const passwd *entry = getpwuid(getuid());
    QVERIFY(entry);
    QCOMPARE(modalFeedback::userName(), QString::fromLocal8Bit(entry->pw_name));
    QVERIFY(modalFeedback::letterText().endsWith("---\n" + QString::fromLocal8Bit(entry->pw_name)));
    qputenv("USER", saved);
}

void TestModalFeedback::mailtoAddress_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("url");
    // Blanks and line feeds at both ends are trimmed. Inside the text a blank becomes %20 and a
    // line feed %0A.
    QTest::newRow("en, blanks and line feeds")
        << "en" << "support@vexa.example" << "  Hi there\nline two\n\n"
        << "mailto:support@vexa.example?subject=Feedback&body=Hi%20there%0Aline%20two";
    // The subject is translated along with the dialog. Text is encoded as UTF-8, byte by byte, so
    // the emoji takes four groups: %F0%9F%98%80.
    QTest::newRow("ru, Cyrillic and emoji")
        << "ru" << "support@vexa.example" << "Привет 😀"
        << "mailto:support@vexa.example?subject=%D0%9E%D0%B1%D1%80%D0%B0%D1%82%D0%BD%D0%B0%D1%8F%20%D1%81%D0%B2%D1%8F"
           "%D0%B7%D1%8C&body=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82%20%F0%9F%98%80";
    // Left as it is, "&" would start another field and "#" would end the query, cutting the body
    // short. The signs "~", "_", "." and "-" have no such meaning and stay.
    QTest::newRow("signs of addresses stay inside the body")
        << "en" << "support@vexa.example" << "a&b?c#d%e+f=g~h_i.j-k"
        << "mailto:support@vexa.example?subject=Feedback&body=a%26b%3Fc%23d%25e%2Bf%3Dg~h_i.j-k";
}

void TestModalFeedback::mailtoAddress()
{
    QFETCH(QString, language);
    QFETCH(QString, address);
    QFETCH(QString, body);
    QFETCH(QString, url);
    CurrentLanguage current(language);
    // Pretends that a mail program is registered, so the dialog goes on to open the address and
    // does not offer a file.
    const auto previous = modalFeedback::setHandlerCheck([] { return true; });
    MailCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "take");
    runDialog(address, [body](modalFeedback *dialog) {
        dialog->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText(body);
        dialog->findChild<QPushButton *>("ctrl_Email")->click();
    });
    // The registration is global and refers to the local catcher, so it is withdrawn before the
    // catcher goes out of scope. Doing it before the checks covers a failing one too.
    QDesktopServices::unsetUrlHandler("mailto");
    modalFeedback::setHandlerCheck(previous);
    QCOMPARE(catcher.urls.size(), 1);
    // The encoded form is compared, as a decoded URL would hide differences in the escaping.
    QCOMPARE(QString::fromLatin1(catcher.urls.first().toEncoded()), url);
}

void TestModalFeedback::unchangedLetterTravelsWhole()
{
    const auto previous = modalFeedback::setHandlerCheck([] { return true; });
    MailCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "take");
    // Far longer than a letter anyone types, to show that the body is not cut at some length.
    const QString longTail(200000, QChar('z'));
    runDialog("support@vexa.example", [longTail](modalFeedback *dialog) {
        // appendPlainText() starts a new paragraph, which is the "\n" between letter and tail in
        // the expected text.
        dialog->findChild<QPlainTextEdit *>("plainTextEdit")->appendPlainText(longTail);
        dialog->findChild<QPushButton *>("ctrl_Email")->click();
    });
    QDesktopServices::unsetUrlHandler("mailto");
    modalFeedback::setHandlerCheck(previous);
    QCOMPARE(catcher.urls.size(), 1);
    const QString encoded = QString::fromLatin1(catcher.urls.first().toEncoded());
    // An ampersand typed in the letter is encoded as %26, so the first "&body=" can be nothing but
    // the start of the body.
    const QString body = QUrl::fromPercentEncoding(encoded.section("&body=", 1).toLatin1());
    QCOMPARE(body, modalFeedback::letterText() + "\n" + longTail);
}

// "answer" is the reply to the offer of a file, "chosen" whether the file chooser returns a path,
// and "closed" whether the dialog goes away. Declining closes it, while cancelling the chooser
// counts as a change of mind and keeps the letter.
void TestModalFeedback::noMailProgramOffersAFile_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("closed");
    QTest::newRow("saved to a file: the dialog closes") << "Yes" << true << true;
    QTest::newRow("no file wanted: the dialog closes") << "No" << false << true;
    QTest::newRow("file chooser cancelled: the letter stays") << "Yes" << false << false;
}

void TestModalFeedback::noMailProgramOffersAFile()
{
    QFETCH(QString, answer);
    QFETCH(bool, chosen);
    QFETCH(bool, closed);
    const auto previous = modalFeedback::setHandlerCheck([] { return false; });
    const QString path = QDir(m_base.path()).filePath("letter.txt");
    // The rows share one path, so a file left by an earlier row would falsify the check for its
    // existence.
    QFile::remove(path);
    FileChooserAnswers chooser;
    if (chosen)
        chooser.answer(path);
    else
        chooser.cancel();
    DialogAnswerer answerer;
    bool keptOpen = false;
    QPointer<modalFeedback> dialog = new modalFeedback(nullptr, MainWindow::appIniPath(), "support@vexa.example");
    // Answers are used in order: this one serves the feedback dialog itself, the button queued
    // below serves the question it opens. That is why the question is looked up at index 1 of the
    // seen texts.
    answerer.answerWith([&keptOpen](QWidget *window) {
        QTimer::singleShot(0, window, [window, &keptOpen] {
            window->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText("Письмо &?#%+ 😀\nвторая строка");
            window->findChild<QPushButton *>("ctrl_Email")->click();
            // click() returns after the question and the file chooser are done, so visibility now
            // tells whether the dialog has closed.
            keptOpen = window->isVisible();
            // In the cancelled row the dialog is still open and has to be rejected, or exec()
            // would not return. This is also why that row expects Rejected.
            if (keptOpen)
                QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
        });
    });
    answerer.clickButton(answer);
    const int result = dialog->exec();
    QTRY_VERIFY(!dialog);
    modalFeedback::setHandlerCheck(previous);
    QCOMPARE(keptOpen, !closed);
    QCOMPARE(result, int(closed ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(answerer.seenTexts().value(1), QString("No mail program took the letter. Save it to a file?"));
    // The chooser is opened after "Yes" alone; in the third row it is asked once and cancelled.
    QCOMPARE(chooser.requests().size(), answer == "Yes" ? 1 : 0);
    QCOMPARE(QFile::exists(path), chosen);
    if (!chosen)
        return;
    QCOMPARE(chooser.requests().first().kind, fileChooser::SaveFile);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file holds the address and subject as header lines, an empty line and then the letter as
    // typed, in UTF-8 and without the escaping used for "mailto:".
    QCOMPARE(QString::fromUtf8(saved.readAll()),
             QString("To: support@vexa.example\nSubject: Feedback\n\nПисьмо &?#%+ 😀\nвторая строка"));
}

// A letter saved to a disk with no room left is not taken for saved: the box says so, the file
// that was there keeps its text and the letter stays in the dialog.
void TestModalFeedback::letterThatCannotBeSavedStays()
{
    const auto previous = modalFeedback::setHandlerCheck([] { return false; });
    const QString folder = QDir(m_base.path()).filePath("full");
    const QString path = folder + "/letter.txt";
    QVERIFY(QDir().mkpath(folder));
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older letter");
    older.close();
    MemoryDisk disk(folder, "64k");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
    // With the disk filled up beforehand, even this short letter finds no room.
    QVERIFY(disk.fill());
    FileChooserAnswers chooser;
    chooser.answer(path);
    DialogAnswerer answerer;
    QString kept;
    QPointer<modalFeedback> dialog = new modalFeedback(nullptr, MainWindow::appIniPath(), "support@vexa.example");
    answerer.answerWith([&kept](QWidget *window) {
        QTimer::singleShot(0, window, [window, &kept] {
            window->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText("A letter of some length");
            window->findChild<QPushButton *>("ctrl_Email")->click();
            // The text is noted just while the dialog is still open. Had it closed, "kept" would
            // stay empty and the comparison below would fail.
            if (window->isVisible())
                kept = window->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText();
            QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
        });
    });
    // Two boxes follow each other: the offer to save, answered with "Yes", and the report of the
    // failure, answered with "OK". They have to be queued in that order.
    answerer.clickButton("Yes");
    answerer.clickButton("OK");
    dialog->exec();
    QTRY_VERIFY(!dialog);
    modalFeedback::setHandlerCheck(previous);
    // The first seen text belongs to the feedback dialog, so it is skipped.
    QCOMPARE(answerer.seenTexts().mid(1), (QStringList{"No mail program took the letter. Save it to a file?",
                                                       "The letter could not be saved."}));
    QCOMPARE(kept, QString("A letter of some length"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The older text is still complete, so the failed save has neither emptied nor partly
    // overwritten the file.
    QCOMPARE(saved.readAll(), QByteArray("an older letter"));
}

// Without an address there is no one to write to: "Make email" is not offered, and says why.
void TestModalFeedback::noAddressOffersNoEmail()
{
    modalFeedback dialog(nullptr, MainWindow::appIniPath(), QString());
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    auto email = dialog.findChild<QPushButton *>("ctrl_Email");
    QVERIFY(!email->isEnabled());
    QCOMPARE(email->toolTip(), QString("No address for feedback is set."));
    // The counterpart: the same dialog with an address has the button enabled, so it is the
    // missing address that disables it above.
    modalFeedback addressed(nullptr, MainWindow::appIniPath(), "support@vexa.example");
    addressed.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(addressed.findChild<QPushButton *>("ctrl_Email")->isEnabled());
}

void TestModalFeedback::handedToTheRealMailProgram()
{
    // A private mail program: its desktop entry is the user's default for "mailto:" and records
    // the address it is started with.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // The test writes desktop settings into these two folders, so it stops when they are not set.
    QVERIFY(!config.isEmpty() && !data.isEmpty());
    const QString record = QDir(m_base.path()).filePath("handed.txt");
    const QString script = QDir(m_base.path()).filePath("mailprogram.sh");
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script writes to a ".part" file and then renames it. The rename happens in one step,
        // so once the record exists it is complete. With '%s' as the format, printf does not
        // interpret the percent signs of the address.
        file.write(QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(record).toUtf8());
    }
    // A newly written file is not executable, and the desktop entry starts the script directly.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(data + "/applications");
    const QString entry = data + "/applications/vexa-test-mail.desktop";
    {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // arg() fills in %1 and leaves %u alone; that one is the desktop entry's own placeholder
        // for the address.
        file.write(QString("[Desktop Entry]\nType=Application\nName=Test mail\nExec=%1 %u\n"
                           "MimeType=x-scheme-handler/mailto;\n").arg(script).toUtf8());
    }
    const QString defaults = config + "/mimeapps.list";
    {
        QFile file(defaults);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Default Applications]\nx-scheme-handler/mailto=vexa-test-mail.desktop\n");
    }
    // A null value means the variable was not set. The end of the test keeps the two cases apart
    // and unsets it again instead of leaving it empty.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":99");
    // The check is not replaced in this test, so it has to find the entry just written.
    QVERIFY(modalFeedback::mailProgramRegistered());
    runDialog("support@vexa.example", [](modalFeedback *dialog) {
        dialog->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText("Hi there\nСпасибо");
        dialog->findChild<QPushButton *>("ctrl_Email")->click();
    });
    // The script runs as a separate process and may finish after the dialog has closed, so its
    // record is awaited for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 20000);
    QFile handed(record);
    QVERIFY(handed.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(handed.readAll()),
             QString("mailto:support@vexa.example?subject=Feedback&body=Hi%20there%0A%D0%A1%D0%BF%D0%B0%D1%81%D0"
                     "%B8%D0%B1%D0%BE"));
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    // Removes the association before the entry it names, so the private mail program does not stay
    // registered after the test.
    QFile::remove(defaults);
    QFile::remove(entry);
}

VEXA_TEST_MAIN(TestModalFeedback)
#include "tst_modalFeedback.moc"
