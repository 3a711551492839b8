/*
 * Drives the login dialog, the connection dialog and the chat window as a user would, with no
 * project server behind them. The tests type into child widgets, press keys or buttons and read
 * from a QSignalSpy what is emitted; answers for the chat are handed straight to HandleAnswer().
 * initTestCase() prepares what they share: the types carried by the signals, the date format, the
 * language and the main window passed to the dialogs.
 */
#include "DialogAnswerer.h"
#include "CurrentLanguage.h"
#include "testMain.h"

#include "classes/dbRemote.h"
#include "classes/usefulFunctions.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalChat.h"
#include "modal/modalLogin.h"
#include "modal/modalRemoteBase.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>

using namespace Enums;

// The dialogs of remote projects alone, offscreen: the connection dialog, the login dialog and
// the chat window.
class TestRemoteDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void login_data();
    void login();
    void loginCancelEmitsNothing();
    void connectionSave_data();
    void connectionSave();
    void connectionNameWhileTyping_data();
    void connectionNameWhileTyping();
    void connectionDialogInEnglishHoldsNoCyrillic();
    void chatSending_data();
    void chatSending();
    void chatDateFilter_data();
    void chatDateFilter();
    void chatDateTyped_data();
    void chatDateTyped();
    void chatLinks_data();
    void chatLinks();
    void chatMessages_data();
    void chatMessages();
    void chatUsers();
    void grabs();
    void connectionDialogShowsItsCommentsWhole_data();
    void connectionDialogShowsItsCommentsWhole();

private:
    template <class T>
    T *child(QWidget *parent, const char *name)
    {
        // findChild() says nothing when the name is wrong, so a missing widget is named in a
        // warning before null is returned.
        T *widget = parent->findChild<T *>(name);
        if (!widget)
            qWarning() << "no" << name;
        return widget;
    }

    usefulFunctions m_useful;
    // The folder named by VEXA_BASE_DIR; as a member it lasts as long as the test object and so
    // through all the tests.
    QTemporaryDir m_base;
    MainWindow *m_window = nullptr;
};

void TestRemoteDialogs::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariants, which requires both argument types to be
    // known to the meta-type system.
    qRegisterMetaType<dbRemote>();
    qRegisterMetaType<Enums::RCode>("Enums::RCode");
    // Set before appIniPath() is asked and the main window is built, so that whatever reads the
    // variable finds the temporary folder.
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    // The chat tests count on this format, both in typed dates and in a message head such as
    // [03.03.2015 09:05].
    m_useful.assignDateFormat("dd.MM.yyyy");
    // Written before the main window is built; later checks compare English texts such as "Chat
    // Demo".
    Settings::writeIniValue(MainWindow::appIniPath(), "Lg", "en");
    m_window = new MainWindow;
}

void TestRemoteDialogs::login_data()
{
    QTest::addColumn<QString>("prefill");
    // Left empty, it leaves the prefilled name in the field as it is.
    QTest::addColumn<QString>("typedLogin");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::newRow("prefilled name, password typed") << "anna" << "" << "secret" << false << "anna" << "secret";
    QTest::newRow("blanks around the name go, the password keeps its own")
        << "" << "  ivan " << " pass word " << false << "ivan" << " pass word ";
    QTest::newRow("Return in the password field presses Enter") << "anna" << "" << "x" << true << "anna" << "x";
    // An empty form is not held back: Login goes out with two empty texts.
    QTest::newRow("both empty") << "" << "" << "" << false << "" << "";
}

void TestRemoteDialogs::login()
{
    QFETCH(QString, prefill);
    QFETCH(QString, typedLogin);
    QFETCH(QString, typedPassword);
    QFETCH(bool, byReturn);
    QFETCH(QString, login);
    QFETCH(QString, password);
    auto dialog = new modalLogin(m_window, "Demo", prefill, MainWindow::appIniPath());
    QSignalSpy spy(dialog, &modalLogin::Login);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->windowTitle(), QString("Demo"));
    auto loginEdit = child<QLineEdit>(dialog, "editLogin");
    auto passwordEdit = child<QLineEdit>(dialog, "editPassword");
    // The password starts empty and masked even when the name is already known.
    QCOMPARE(passwordEdit->text(), QString());
    QCOMPARE(passwordEdit->echoMode(), QLineEdit::Password);
    // The caret waits where the user types next.
    QCOMPARE(dialog->focusWidget(), prefill.isEmpty() ? loginEdit : passwordEdit);
    if (!typedLogin.isEmpty())
        loginEdit->setText(typedLogin);
    passwordEdit->setText(typedPassword);
    if (byReturn)
        QTest::keyClick(passwordEdit, Qt::Key_Return);
    else
        child<QPushButton>(dialog, "ctrl_Enter")->click();
    // One emission whichever way the dialog is confirmed: Return has to count as a single press of
    // the button.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), login);
    QCOMPARE(spy.at(0).at(1).toString(), password);
}

void TestRemoteDialogs::loginCancelEmitsNothing()
{
    // QPointer turns null when its object is destroyed, which lets the last check see that a
    // cancelled dialog disposes of itself.
    QPointer<modalLogin> dialog = new modalLogin(m_window, "Demo", "anna", MainWindow::appIniPath());
    QSignalSpy logins(dialog.data(), &modalLogin::Login);
    QSignalSpy rejected(dialog.data(), &QDialog::rejected);
    dialog->show();
    child<QLineEdit>(dialog, "editPassword")->setText("secret");
    child<QPushButton>(dialog, "ctrl_Cancel")->click();
    QCOMPARE(logins.size(), 0);
    QCOMPARE(rejected.size(), 1);
    // The deletion may wait for the event loop, so the check is repeated for a while and not made
    // just once.
    QTRY_VERIFY(!dialog);
}

void TestRemoteDialogs::connectionSave_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("name");
    // Steps on the form: "mixed", "notifyNo", "fixed", "fixed-random", "port:<n>".
    QTest::addColumn<QStringList>("steps");
    // Where this is false the columns after it are not compared, because connectionSave() returns
    // before reaching them.
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<int>("connType");
    QTest::addColumn<int>("port");
    // The defaults of the form: notices on, connection type 0 and port 0.
    QTest::newRow("untouched form") << false << "Office" << QStringList{} << true << "Office" << true << 0 << 0;
    QTest::newRow("blanks around the name") << false << "  Office " << QStringList{} << true << "Office" << true << 0
                                            << 0;
    QTest::newRow("blanks only") << false << "   " << QStringList{} << false << "" << true << 0 << 0;
    QTest::newRow("a taken name") << false << "Taken" << QStringList{} << false << "" << true << 0 << 0;
    // The name has to be trimmed before it is compared with the taken ones, or the blank would let
    // it through.
    QTest::newRow("a taken name after a blank") << false << " Taken" << QStringList{} << false << "" << true << 0 << 0;
    // Mine is among the taken names too, yet a connection may keep its own name. The other values
    // come from the stored record, which the row leaves untouched.
    QTest::newRow("edited under its own name") << true << "Mine" << QStringList{} << true << "Mine" << false << 1
                                               << 5000;
    // 3320 is the port that results when a specified port is chosen and no number is typed.
    QTest::newRow("mixed, no notices, specified port")
        << false << "Office" << QStringList{"mixed", "notifyNo", "fixed"} << true << "Office" << false << 1 << 3320;
    // Going back to random has to bring the port back to 0, although a specified one had been
    // chosen.
    QTest::newRow("specified, then random") << false << "Office" << QStringList{"fixed", "fixed-random"} << true
                                            << "Office" << true << 0 << 0;
    QTest::newRow("a typed port") << false << "Office" << QStringList{"fixed", "port:4100"} << true << "Office" << true
                                  << 0 << 4100;
}

void TestRemoteDialogs::connectionSave()
{
    QFETCH(bool, edit);
    QFETCH(QString, name);
    QFETCH(QStringList, steps);
    QFETCH(bool, saved);
    QFETCH(QString, savedName);
    QFETCH(bool, notify);
    QFETCH(int, connType);
    QFETCH(int, port);
    QPointer<modalRemoteBase> dialog =
        new modalRemoteBase(m_window, {"Taken", "Mine"}, MainWindow::appIniPath(), edit);
    QSignalSpy spy(dialog.data(), &modalRemoteBase::SaveDbConn);
    // The stored port is not 0, so setConnection() has to switch to the specified port and enable
    // its field. The blanks around the password are there to show that a round trip keeps them.
    if (edit) {
        dbRemote stored;
        stored.name = "Mine";
        stored.login = "anna";
        stored.password = " secret ";
        stored.notify = false;
        stored.connType = 1;
        stored.port = 5000;
        dialog->setConnection(stored);
        QVERIFY(child<QToolButton>(dialog, "radio_PortFixed")->isChecked());
        QCOMPARE(child<QSpinBox>(dialog, "spinPortValue")->value(), 5000);
        QVERIFY(child<QSpinBox>(dialog, "spinPortValue")->isEnabled());
    }
    dialog->show();
    auto nameEdit = child<QLineEdit>(dialog, "editName");
    nameEdit->setText(name);
    // When editing, only the name is written again; login and password have to come through from
    // the stored record.
    if (!edit) {
        child<QLineEdit>(dialog, "editLogin")->setText(" anna ");
        child<QLineEdit>(dialog, "editPass")->setText(" secret ");
    }
    // The steps act on the form in the order listed, so the later of two port choices counts.
    // mid(5) cuts off "port:", which turns "port:4100" into 4100.
    for (const QString &step : steps) {
        if (step == "mixed")
            child<QToolButton>(dialog, "radio_ConnectionMixed")->click();
        else if (step == "notifyNo")
            child<QToolButton>(dialog, "radio_NotifyNo")->click();
        else if (step == "fixed")
            child<QToolButton>(dialog, "radio_PortFixed")->click();
        else if (step == "fixed-random")
            child<QToolButton>(dialog, "radio_PortRandom")->click();
        else if (step.startsWith("port:"))
            child<QSpinBox>(dialog, "spinPortValue")->setValue(step.mid(5).toInt());
    }
    DialogAnswerer answerer;
    // Arranged before the click, because a refusal opens a modal box inside it. After a successful
    // save the answer stays unused, which answered() confirms below.
    answerer.clickButton("OK");
    child<QPushButton>(dialog, "ctrl_Save")->click();
    QCOMPARE(spy.size(), saved ? 1 : 0);
    if (!saved) {
        // A refused save keeps the dialog open, with the name field marked and focused so that the
        // user can go on typing.
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!nameEdit->styleSheet().isEmpty());
        QCOMPARE(dialog->focusWidget(), nameEdit);
        // The refusal says why in a box.
        QCOMPARE(answerer.seenTexts(), QStringList{nameEdit->toolTip()});
        dialog->reject();
        return;
    }
    QCOMPARE(answerer.answered(), 0);
    QCOMPARE(spy.at(0).at(0).toBool(), edit);
    // The second argument is the name the connection had before the edit, and it is empty for a
    // new one.
    QCOMPARE(spy.at(0).at(1).toString(), edit ? QString("Mine") : QString());
    const dbRemote result = spy.at(0).at(2).value<dbRemote>();
    QCOMPARE(result.name, savedName);
    // Typed as " anna ", the login arrives trimmed, while the password keeps its blanks because
    // they may belong to it.
    QCOMPARE(result.login, QString("anna"));
    QCOMPARE(result.password, QString(" secret "));
    QCOMPARE(result.notify, notify);
    QCOMPARE(result.connType, connType);
    QCOMPARE(result.port, port);
}

void TestRemoteDialogs::connectionNameWhileTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("marked");
    QTest::newRow("a new name") << "Office" << false;
    QTest::newRow("blanks only") << "  " << true;
    QTest::newRow("a taken name") << "Taken" << true;
}

void TestRemoteDialogs::connectionNameWhileTyping()
{
    QFETCH(QString, typed);
    QFETCH(bool, marked);
    auto dialog = new modalRemoteBase(m_window, {"Taken"}, MainWindow::appIniPath(), false);
    dialog->show();
    auto nameEdit = child<QLineEdit>(dialog, "editName");
    // The characters go in one by one, as from a keyboard, and the mark is checked after the last
    // of them, without any attempt to save.
    QTest::keyClicks(nameEdit, typed);
    QCOMPARE(!nameEdit->styleSheet().isEmpty(), marked);
    dialog->reject();
}

// Every text of the connection dialog passes through the dictionaries, its tool tips too.
void TestRemoteDialogs::connectionDialogInEnglishHoldsNoCyrillic()
{
    // Declared ahead of the dialog, so that English is in force while the dialog is built.
    CurrentLanguage english("en");
    modalRemoteBase dialog(m_window, {}, MainWindow::appIniPath(), false);
    QStringList texts{dialog.windowTitle()};
    for (QWidget *widget : dialog.findChildren<QWidget *>())
        texts << widget->toolTip();
    for (QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    // The range is the Unicode block of Cyrillic letters; an empty result means that no title,
    // tool tip or label holds one.
    QCOMPARE(texts.filter(QRegularExpression("[\\x{0400}-\\x{04FF}]")), QStringList());
    // One known tool tip is compared in full, because the check above would also pass if the
    // dialog had no texts at all.
    QCOMPARE(child<QLineEdit>(&dialog, "editLogin")->toolTip(), QString("Used to identify the user on the project server"));
}

void TestRemoteDialogs::chatSending_data()
{
    QTest::addColumn<QString>("typed");
    // The Qt keyboard modifier as an int, turned back into Qt::KeyboardModifiers when the key is
    // pressed.
    QTest::addColumn<int>("modifier");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("left");
    // Bars make up the separators of a request, such as the ||; after the name, so typed ones are
    // taken out: hello|world arrives as helloworld.
    QTest::newRow("Enter sends without bars") << "hello|world" << int(Qt::NoModifier)
                                              << QStringList{"anna||;helloworld"} << "";
    QTest::newRow("Enter on nothing sends the name alone") << "" << int(Qt::NoModifier) << QStringList{"anna||;"}
                                                           << "";
    QTest::newRow("Ctrl+Enter breaks the line") << "hello" << int(Qt::ControlModifier) << QStringList{} << "hello\n";
    QTest::newRow("Shift+Enter breaks the line") << "hello" << int(Qt::ShiftModifier) << QStringList{} << "hello\n";
}

void TestRemoteDialogs::chatSending()
{
    QFETCH(QString, typed);
    QFETCH(int, modifier);
    QFETCH(QStringList, sent);
    QFETCH(QString, left);
    modalChat chat(m_window);
    chat.show();
    chat.open("Demo", "anna");
    // Created after open(), whose own request would otherwise be counted.
    QSignalSpy spy(&chat, &modalChat::RequestData);
    QTest::keyClicks(chat.input(), typed);
    QTest::keyClick(chat.input(), Qt::Key_Return, Qt::KeyboardModifiers(modifier));
    // Lets work queued by the key press run before the results are read.
    QCoreApplication::processEvents();
    QStringList texts;
    for (const QList<QVariant> &call : spy) {
        // The first argument is an Enums::RCode inside the variant, so its storage is read as an
        // int to compare it with RC_ChatSend.
        QCOMPARE(*static_cast<const int *>(call.at(0).constData()), int(RC_ChatSend));
        QCOMPARE(call.at(2).toBool(), false);
        texts << QString::fromUtf8(call.at(1).toByteArray());
    }
    QCOMPARE(texts, sent);
    QCOMPARE(chat.input()->toPlainText(), left);
}

void TestRemoteDialogs::chatDateFilter_data()
{
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("yesterday") << 1 << QStringList{"1"};
    QTest::newRow("a week ago") << 7 << QStringList{"7"};
    // One day back with a minus sign is tomorrow, since addDays(-daysBack) becomes addDays(1).
    QTest::newRow("tomorrow asks for nothing") << -1 << QStringList{};
}

void TestRemoteDialogs::chatDateFilter()
{
    QFETCH(int, daysBack);
    QFETCH(QStringList, asked);
    modalChat chat(m_window);
    QSignalSpy spy(&chat, &modalChat::RequestData);
    // Hidden, the window asks for nothing.
    chat.open("Demo", "anna");
    QCOMPARE(spy.size(), 0);
    chat.show();
    chat.open("Demo", "anna");
    QCOMPARE(spy.size(), 1);
    // takeFirst() also empties the spy, so what it holds later comes from the date change alone.
    // The payload counts days back, and 0 is today.
    QCOMPARE(spy.takeFirst().at(1).toByteArray(), QByteArray("0"));
    // Puts a message into the history, so that the emptying checked at the end is a visible
    // change.
    chat.HandleAnswer(RC_ChatMessages, "2015-03-03 09:05:00||:ivan||:Hello");
    QVERIFY(chat.history()->toPlainText().contains("Hello"));
    chat.dateFilter()->setDate(QDate::currentDate().addDays(-daysBack));
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts << QString::fromUtf8(call.at(1).toByteArray());
    QCOMPARE(texts, asked);
    // The history is emptied for tomorrow as well, although no request follows there to fill it
    // again.
    QVERIFY(chat.history()->toPlainText().trimmed().isEmpty());
}

void TestRemoteDialogs::chatDateTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("asked");
    // Written in the format assigned in initTestCase(), the one a user would type.
    const QString weekAgo = QDate::currentDate().addDays(-7).toString("dd.MM.yyyy");
    QTest::newRow("a week ago in the user's format") << weekAgo << QStringList{"7"};
    QTest::newRow("no date: refused, nothing asked") << "15.3x" << QStringList{};
}

// A date typed into the chat's calendar date editor, wherever the click put the cursor, is read
// as typed; a text that is no date is refused where it stands.
void TestRemoteDialogs::chatDateTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, asked);
    modalChat chat(m_window);
    chat.show();
    // A click gives the focus only in an active window, and the typed keys depend on that focus.
    QVERIFY(QTest::qWaitForWindowActive(&chat));
    // open() is not called in this test, so the requests recorded here come from the typed date.
    QSignalSpy spy(&chat, &modalChat::RequestData);
    QDateEdit *editor = chat.dateFilter();
    auto line = editor->findChild<QLineEdit *>();
    // The middle of the line, so that the click may put the cursor inside the text and not at its
    // start.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
    QVERIFY(editor->hasFocus());
    QTest::keyClicks(editor, typed);
    // Tab leaves the field and so ends the entry; the outcome is read after that.
    QTest::keyClick(editor, Qt::Key_Tab);
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts << QString::fromUtf8(call.at(1).toByteArray());
    QCOMPARE(texts, asked);
    // The text stays as typed in both cases, so a refused one can be corrected where it stands.
    QCOMPARE(editor->text(), typed);
    // The colour of the mark and the request exclude each other: a refused text is coloured and
    // asks for nothing, an accepted one asks and stays unmarked.
    QCOMPARE(editor->styleSheet().contains("255, 170, 170"), asked.isEmpty());
}

void TestRemoteDialogs::chatLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("www word") << "see www.example.org now"
                              << "see <a href=\"http://www.example.org\">www.example.org</a> now";
    // The link ends at the question mark, and the rest follows it as plain text.
    QTest::newRow("http word") << "http://a.b/c?x" << "<a href=\"http://a.b/c\">http://a.b/c</a>?x";
    QTest::newRow("https without www stays plain") << "https://a.b" << "https://a.b";
    // Replacing the word throughout the text once per find would put links inside links; each
    // place has to be linked a single time.
    QTest::newRow("a repeated word is linked once each")
        << "www.a.org and www.a.org"
        << "<a href=\"http://www.a.org\">www.a.org</a> and <a href=\"http://www.a.org\">www.a.org</a>";
    // Markup characters are escaped, so a message cannot format the history, and %1 has to come
    // through as typed.
    QTest::newRow("markup is shown, not obeyed") << "<b>bold</b> & %1" << "&lt;b&gt;bold&lt;/b&gt; &amp; %1";
    QTest::newRow("line breaks") << "one\ntwo" << "one<br/>two";
}

void TestRemoteDialogs::chatLinks()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(modalChat::makeLinks(text), html);
}

void TestRemoteDialogs::chatMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("html");
    // 09:05 local time is written in UTC, as messages carry it, so the expected [09:05] holds in
    // any time zone.
    const QString today = QDateTime(QDate::currentDate(), QTime(9, 5)).toUTC().toString("yyyy-MM-dd HH:mm:ss");
    QTest::newRow("today: hours and minutes")
        << today + "||:ivan||:Hi"
        << "<p style=\"margin: 0px; font-size: small; font-weight:600; color: darkgrey;\">[09:05] ivan:</p>"
           "<p style=\"margin: 0px 0px 6px 0px;\">Hi</p>";
    const QString earlier = QDateTime(QDate(2015, 3, 3), QTime(9, 5)).toUTC().toString("yyyy-MM-dd HH:mm:ss");
    // Author and text hold placeholders of their own. Filling the template one arg() after another
    // would replace them, so they have to appear unchanged.
    QTest::newRow("an earlier day: the date too, author and text as plain text, filled once")
        << earlier + "||:<i>%2</i>||:%1 %3"
        << "<p style=\"margin: 0px; font-size: small; font-weight:600; color: darkgrey;\">[03.03.2015 09:05] "
           "&lt;i&gt;%2&lt;/i&gt;:</p><p style=\"margin: 0px 0px 6px 0px;\">%1 %3</p>";
    // A message needs a moment, an author and a text that is not empty; otherwise it gives no HTML
    // at all.
    QTest::newRow("two fields") << today + "||:ivan" << "";
    QTest::newRow("empty text") << today + "||:ivan||:" << "";
    // A moment that cannot be read leaves the brackets empty, and the message is still shown.
    QTest::newRow("a moment that does not read")
        << "yesterday||:ivan||:Hi"
        << "<p style=\"margin: 0px; font-size: small; font-weight:600; color: darkgrey;\">[] ivan:</p>"
           "<p style=\"margin: 0px 0px 6px 0px;\">Hi</p>";
}

void TestRemoteDialogs::chatMessages()
{
    QFETCH(QString, message);
    QFETCH(QString, html);
    modalChat chat(m_window);
    QCOMPARE(chat.messageHtml(message), html);
    // A new message is appended to what is shown.
    chat.show();
    // An older message is shown first, so that appending can be told from replacing.
    chat.HandleAnswer(RC_ChatMessages, "2015-03-03 09:05:00||:olga||:first");
    const QString before = chat.history()->toPlainText();
    QVERIFY(before.contains("first"));
    chat.HandleAnswer(RC_ChatNewMessage, message.toUtf8());
    const QString shown = chat.history()->toPlainText();
    // A message without HTML has to leave the history as it was. For the others section("||:", 2)
    // takes what follows the second separator, so "...||:ivan||:Hi" gives Hi, which has to stand
    // at the end.
    if (html.isEmpty())
        QCOMPARE(shown, before);
    else
        QVERIFY(shown.startsWith(before) && shown.endsWith(message.section("||:", 2)));
}

void TestRemoteDialogs::chatUsers()
{
    modalChat chat(m_window);
    chat.show();
    chat.open("Demo", "anna");
    // Six entries leave three names: 4 has an empty name and "bad" no separator, so both drop out,
    // and the second entry for 3 replaces olga with olga2.
    chat.HandleAnswer(RC_ChatUsers, "1||:ivan||;2||:anna||;3||:olga||;4||:||;bad||;3||:olga2");
    QListWidget *list = chat.users();
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    // The user's own name comes first and in bold, although the answer lists it second.
    QCOMPARE(names.first(), QString("anna"));
    QVERIFY(list->item(0)->font().bold());
    names.removeFirst();
    // Sorted here because the order of the other users is not part of the check.
    names.sort();
    QCOMPARE(names, (QStringList{"ivan", "olga2"}));
    QCOMPARE(chat.windowTitle(), QString("Chat Demo"));
}

void TestRemoteDialogs::grabs()
{
    // Without this variable the pictures are taken and checked but not saved.
    const QString folder = qEnvironmentVariable("VEXA_GRAB_DIR");
    auto login = new modalLogin(m_window, "Demo", "anna", MainWindow::appIniPath());
    auto connection = new modalRemoteBase(m_window, {}, MainWindow::appIniPath(), false);
    modalChat chat(m_window);
    chat.show();
    chat.open("Demo", "anna");
    chat.HandleAnswer(RC_ChatMessages, "2015-03-03 09:05:00||:ivan||:Hello, see www.example.org||;"
                                       "2015-03-03 09:06:10||:olga||:Hi");
    chat.HandleAnswer(RC_ChatUsers, "1||:ivan||;2||:olga");
    const QList<QWidget *> windows{login, connection, &chat};
    for (QWidget *window : windows) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage image = window->grab().toImage();
        QVERIFY(!image.isNull());
        // Every label shows its whole text.
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            // Wrapped labels are left out, as their width says nothing about lost text;
            // connectionDialogShowsItsCommentsWhole() judges them by height.
            if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        if (!folder.isEmpty())
            image.save(folder + "/" + window->objectName() + ".png");
    }
    // The loop pictured the tab the dialog opened on; this brings the one with index 1 to the
    // front for a picture of its own.
    child<QTabWidget>(connection, "tabWidget")->setCurrentIndex(1);
    if (!folder.isEmpty())
        connection->grab().save(folder + "/modalRemoteBase_connection.png");
    // The two dialogs made with new are closed by hand, while chat is a local and goes with the
    // function.
    login->reject();
    connection->reject();
}

void TestRemoteDialogs::connectionDialogShowsItsCommentsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Polish") << "pl";
}

// At its first size the dialog gives every wrapped comment the lines it needs.
void TestRemoteDialogs::connectionDialogShowsItsCommentsWhole()
{
    QFETCH(QString, language);
    // In force before the dialog is built, since the same comment may need more lines in one
    // language than in another.
    CurrentLanguage current(language);
    // Removed so that nothing stored by an earlier dialog, such as a size, can shape this one.
    QFile::remove(MainWindow::appIniPath());
    auto dialog = new modalRemoteBase(m_window, {}, MainWindow::appIniPath(), false);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    int wrapped = 0;
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        // A label that is not visible, for instance on a tab that is not in front, has no laid-out
        // size to judge.
        if (!label->isVisible() || !label->wordWrap())
            continue;
        ++wrapped;
        QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
    }
    // Guards the loop above, which would pass without checking anything if it found no wrapped
    // label. A wrapped comment added to the tab shown at first changes this count.
    QCOMPARE(wrapped, 2);
    const QString folder = qEnvironmentVariable("VEXA_GRAB_DIR");
    if (!folder.isEmpty())
        dialog->grab().save(folder + "/modalRemoteBase_" + language + ".png");
    dialog->reject();
}

// The .moc file has to be included because the Q_OBJECT class is declared in this .cpp and not in
// a header.
VEXA_TEST_MAIN(TestRemoteDialogs)
#include "tst_remoteDialogs.moc"
