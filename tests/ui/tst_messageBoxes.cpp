/*
 * Checks what the question, message and long text boxes show, return and do when they close.
 * questionBox and messageBox block until they are answered, so a test first hands a DialogAnswerer
 * the action to perform and looks at the results after the call returns. longMessageBox is shown
 * without blocking and is driven directly through its child widgets.
 */
#include "DialogAnswerer.h"
#include "testMain.h"

#include "widgets/longMessageBox.h"
#include "widgets/messageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

class TestMessageBoxes : public QObject
{
    Q_OBJECT
private slots:
    void questionAnswers_data();
    void questionAnswers();
    void questionShowsCallerCaptions();
    void messageIconFollowsKind_data();
    void messageIconFollowsKind();
    void longMessageShowsPlainTextAndCopiesIt();
    void longMessageTranslatesButtonsAndDeletesItself();
};

// The "how" column holds "esc", "enter", "close" or the caption of the button to click. Escape and
// the title bar give No whatever the default is; Enter follows the default.
void TestMessageBoxes::questionAnswers_data()
{
    QTest::addColumn<bool>("defaultYes");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("Esc answers No even when Yes is the default") << true << "esc" << int(QMessageBox::No);
    QTest::newRow("Esc answers No") << false << "esc" << int(QMessageBox::No);
    QTest::newRow("Enter takes the default Yes") << true << "enter" << int(QMessageBox::Yes);
    QTest::newRow("Enter takes the default No") << false << "enter" << int(QMessageBox::No);
    QTest::newRow("title-bar close answers No") << true << "close" << int(QMessageBox::No);
    QTest::newRow("the Yes caption answers Yes") << false << "Replace" << int(QMessageBox::Yes);
    QTest::newRow("the No caption answers No") << true << "Cancel" << int(QMessageBox::No);
}

void TestMessageBoxes::questionAnswers()
{
    QFETCH(bool, defaultYes);
    QFETCH(QString, how);
    QFETCH(int, expected);
    DialogAnswerer answerer;
    if (how == "esc" || how == "enter") {
        const int key = how == "esc" ? Qt::Key_Escape : Qt::Key_Return;
        answerer.answerWith([key](QWidget *w) { QTest::keyClick(w, Qt::Key(key)); });
    } else if (how == "close") {
        answerer.answerWith([](QWidget *w) { w->close(); });
    } else {
        // Whatever is not a key or "close" is taken as a caption, here "Replace" or "Cancel" as
        // passed to questionBox() below.
        answerer.clickButton(how);
    }
    QCOMPARE(questionBox("Replace file", "The file exists. Replace it?", "Replace", "Cancel", defaultYes,
                         nullptr),
             expected);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.seenTitles(), QStringList{"Replace file"});
    QCOMPARE(answerer.seenTexts(), QStringList{"The file exists. Replace it?"});
}

void TestMessageBoxes::questionShowsCallerCaptions()
{
    DialogAnswerer answerer;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions;
    // The handler writes to local variables by reference. This works because questionBox() returns
    // after the handler has clicked the button, while they are still in scope.
    answerer.answerWith([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            captions << b->text();
        // The button is fetched by its standard role, which stays Yes although its caption reads
        // "Replace".
        box->button(QMessageBox::Yes)->click();
    });
    QCOMPARE(questionBox("T", "Q?", "Replace", "Cancel", false, nullptr), int(QMessageBox::Yes));
    QCOMPARE(icon, QMessageBox::Information);
    // The order of buttons in a message box depends on the platform's style, so the captions are
    // sorted before comparing.
    captions.sort();
    QCOMPARE(captions, (QStringList{"Cancel", "Replace"}));
}

// Kinds 0 and 1 have icons of their own. Kind 4 reports NoIcon because it shows a picture instead,
// and the other numbers, -1 included, count as information.
void TestMessageBoxes::messageIconFollowsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("0 error") << 0 << int(QMessageBox::Critical);
    QTest::newRow("1 warning") << 1 << int(QMessageBox::Warning);
    QTest::newRow("2 information") << 2 << int(QMessageBox::Information);
    QTest::newRow("3 information") << 3 << int(QMessageBox::Information);
    QTest::newRow("4 alert picture") << 4 << int(QMessageBox::NoIcon);
    QTest::newRow("-1 information") << -1 << int(QMessageBox::Information);
}

void TestMessageBoxes::messageIconFollowsKind()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    DialogAnswerer answerer;
    // No icon has the value -1, while 0 would be NoIcon, so a handler that never ran cannot pass
    // for the alert row.
    int seenIcon = -1;
    QImage picture;
    QList<QMessageBox::StandardButton> buttons;
    answerer.answerWith([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        seenIcon = box->icon();
        picture = box->iconPixmap().toImage();
        for (QAbstractButton *b : box->buttons())
            buttons << box->standardButton(b);
        box->button(QMessageBox::Ok)->click();
    });
    messageBox("Title", "Something happened", kind, nullptr);
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(seenIcon, icon);
    if (kind == 4) {
        const QImage alert(":/img/img/alert.png");
        QVERIFY(!alert.isNull());
        // A pixmap may keep its pixels premultiplied: both are compared so, as no round trip
        // back from it gives the file's own values of its half-transparent pixels.
        QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 alert.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(answerer.seenTitles(), QStringList{"Title"});
}

void TestMessageBoxes::longMessageShowsPlainTextAndCopiesIt()
{
    // The tags, the tab and the ampersand would be lost or changed if the box took the text as
    // HTML.
    const QString text = "<b>not bold</b>\nsecond line\n\tthird & last";
    // The box deletes itself when closed, so it is held by a QPointer, which then turns null.
    QPointer<longMessageBox> box = new longMessageBox("Report", text, nullptr);
    box->show();
    QCOMPARE(box->windowTitle(), QString("Report"));
    QCOMPARE(box->size(), QSize(400, 300));
    QVERIFY(!(box->windowFlags() & Qt::WindowContextHelpButtonHint));
    auto *edit = box->findChild<QPlainTextEdit *>("plainTextEdit");
    QVERIFY(edit);
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->toPlainText(), text);

    // The clipboard starts with another text, so old content cannot pass for a copy. The first
    // word is then selected to show that "Copy" takes the whole text and not the selection.
    QApplication::clipboard()->setText("something else");
    edit->moveCursor(QTextCursor::Start);
    edit->moveCursor(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    box->findChild<QPushButton *>("ctrl_Copy")->click();
    QCOMPARE(QApplication::clipboard()->text(), text);
    QVERIFY(box->isVisible());
    box->findChild<QPushButton *>("ctrl_Close")->click();
    // Deletion on close is put off to the event loop. None runs here, so the pending delete events
    // are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
}

void TestMessageBoxes::longMessageTranslatesButtonsAndDeletesItself()
{
    const QString previous = Translator::instance->currentLanguage();
    Translator::instance->setCurrentLanguage("ru");
    QPointer<longMessageBox> box = new longMessageBox("T", "x", nullptr);
    // The language is put back right after construction and before the first check, since a failed
    // check leaves the function at once. It also shows that the captions are settled when the box
    // is built.
    Translator::instance->setCurrentLanguage(previous);
    const QString copy = box->findChild<QPushButton *>("ctrl_Copy")->text();
    const QString close = box->findChild<QPushButton *>("ctrl_Close")->text();
    QCOMPARE(copy, Translator::instance->Tr("Copy", "ru"));
    QCOMPARE(close, Translator::instance->Tr("Close", "ru"));
    // If a translation were missing and Tr() returned the key, the comparisons above would still
    // hold. These two rule that out.
    QVERIFY(copy != "Copy");
    QVERIFY(close != "Close");
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
}

VEXA_TEST_MAIN(TestMessageBoxes)
#include "tst_messageBoxes.moc"
