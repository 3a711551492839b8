/*
 * Tests the tags filter from both ends: the text line turned into a value, and the modal list that
 * the button opens. A press on the button emits RequestData; the handler connected in make records
 * the request and, when m_answer is not null, fills the list within the emission. Answers to the
 * list are queued on DialogAnswerer before open is called, because open returns after the list has
 * closed. The last test leaves the control out and presses directly on a filterTagsList.
 */
#include "DialogAnswerer.h"
#include "testMain.h"

#include "control/ctrlFilterStringTags.h"
#include "control/filterTagsList.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

// The tags filter: what its line yields, and its tag list opened, answered and confirmed the
// way a filter pane drives it (the modal list answered by a timer).
class TestCtrlFilterStringTags : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valueOfTheLine_data();
    void valueOfTheLine();
    void openingAsksOrdersAndChecks_data();
    void openingAsksOrdersAndChecks();
    void listKeepsItsStateUntilAnAnswerArrives();
    void pressOnARowTogglesIt_data();
    void pressOnARowTogglesIt();

private:
    struct Opened
    {
        // The two lists run in parallel: checked at index i belongs to the text at index i.
        QStringList texts;
        QList<bool> checked;
    };
    static QListWidget *list(QWidget *dialog) { return dialog->findChild<QListWidget *>("listWidget"); }
    static Opened read(QWidget *dialog);
    static void check(QWidget *dialog, const QString &text);
    ctrlFilterStringTags *make(const QByteArray &request = "8;3;8");
    QLineEdit *line() const { return m_control->findChild<QLineEdit *>("lineEdit"); }
    void open() { m_control->findChild<QPushButton *>("obj_Tags")->click(); }

    QTemporaryDir m_dir;
    QWidget *m_pane = nullptr;
    ctrlFilterStringTags *m_control = nullptr;
    // What the owner answers to the next tags request; null: no answer (a silent server).
    QString m_answer;
    QList<QByteArray> m_requests;
};

TestCtrlFilterStringTags::Opened TestCtrlFilterStringTags::read(QWidget *dialog)
{
    Opened seen;
    for (int i = 0; i < list(dialog)->count(); ++i) {
        seen.texts << list(dialog)->item(i)->text();
        seen.checked << (list(dialog)->item(i)->checkState() == Qt::Checked);
    }
    return seen;
}

void TestCtrlFilterStringTags::check(QWidget *dialog, const QString &text)
{
    const auto items = list(dialog)->findItems(text, Qt::MatchExactly);
    // A missing or double tag stops here, before first() is taken from an empty list. The macro
    // leaves this helper alone, not the test that called it.
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(Qt::Checked);
}

void TestCtrlFilterStringTags::init()
{
    m_pane = new QWidget;
    m_answer = QString();
    m_requests.clear();
    m_control = make();
}

void TestCtrlFilterStringTags::cleanup()
{
    // The pane is the parent given to the control, so the control goes with it.
    delete m_pane;
}

ctrlFilterStringTags *TestCtrlFilterStringTags::make(const QByteArray &request)
{
    auto *control = new ctrlFilterStringTags(m_pane, m_dir.filePath("Vexa4_5.ini"), "Colours", request);
    // As a local project answers: inside the emission.
    connect(control, &ctrlFilterStringTags::RequestData, control, [this, control](Enums::RCode code, QByteArray data) {
        QCOMPARE(int(code), int(Enums::RC_FilterTags));
        m_requests << data;
        // Null and empty differ here: null sends no answer, while an empty text is passed on and
        // gives a list without rows.
        if (!m_answer.isNull())
            control->setTagList(m_answer);
    });
    return control;
}

void TestCtrlFilterStringTags::valueOfTheLine_data()
{
    // The value is the tags joined by bare commas. "red , green,," loses the blanks around its
    // tags and its empty pieces. In "a, ,b" the middle piece is blank rather than empty, so it is
    // kept and ends as the empty tag in "a,,b".
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");
    QTest::newRow("blanks and empty pieces") << "red , green,," << "red,green";
    QTest::newRow("comma blank comma") << ", ," << "";
    QTest::newRow("an empty piece in the middle") << "a,,b" << "a,b";
    QTest::newRow("a piece of blanks stays as an empty tag") << "a, ,b" << "a,,b";
    QTest::newRow("tags differing in case both stay") << "Vip, vip" << "Vip,vip";
    // Two neighbouring bars are taken out, which turns "x||y" into "xy"; the single bar after z
    // goes as well. Of the three bars in the next row one is left.
    QTest::newRow("separator pairs are taken out") << "x||y, z|" << "xy,z";
    QTest::newRow("a run of bars keeps at most one") << "a|||b" << "a|b";
    QTest::newRow("a tag of bars only") << "||, ok" << ",ok";
    QTest::newRow("nothing") << "" << "";
}

void TestCtrlFilterStringTags::valueOfTheLine()
{
    QFETCH(QString, line);
    QFETCH(QString, value);
    QCOMPARE(m_control->objectName(), QString("ctrlFilterStringTags"));
    // The member is called through this because the fetched column line hides it.
    this->line()->setText(line);
    QCOMPARE(m_control->value(), value);
    m_control->clear();
    QCOMPARE(m_control->value(), QString());
}

void TestCtrlFilterStringTags::openingAsksOrdersAndChecks_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<QStringList>("chosen"); // checked by the user before Select
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QString>("newLine");
    // The answer separates its tags with "||:". A and a are equal in lower case and a came later,
    // so it stands first. The line holds a and b, so A stays unchecked: the order goes by lower
    // case, the check marks by exact text.
    QTest::newRow("ordered by lower case, the later of equal ones first, exact checks")
        << "a, b" << "b||:A||:a||:c" << QStringList{"a", "A", "b", "c"} << QList<bool>{true, false, true, false}
        << QStringList() << QStringList{"a", "b"} << "a, b";
    QTest::newRow("a tag that differs only in case is unchecked")
        << "VIP" << "vip||:new" << QStringList{"new", "vip"} << QList<bool>{false, false} << QStringList{"new"}
        << QStringList{"new"} << "new";
    QTest::newRow("comma blank comma matches nothing")
        << ", ," << "x||:y" << QStringList{"x", "y"} << QList<bool>{false, false} << QStringList{"y"}
        << QStringList{"y"} << "y";
    QTest::newRow("nothing checked empties the line")
        << "gone" << "kept||:other" << QStringList{"kept", "other"} << QList<bool>{false, false} << QStringList()
        << QStringList() << "";
    QTest::newRow("an empty answer gives an empty list") << "a" << "" << QStringList() << QList<bool>()
                                                         << QStringList() << QStringList() << "";
}

void TestCtrlFilterStringTags::openingAsksOrdersAndChecks()
{
    QFETCH(QString, line);
    QFETCH(QString, answer);
    QFETCH(QStringList, shown);
    QFETCH(QList<bool>, checked);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, applied);
    QFETCH(QString, newLine);
    m_answer = answer;
    this->line()->setText(line);
    QSignalSpy spy(m_control, &ctrlFilterStringTags::ApplyFilter);
    DialogAnswerer answerer;
    Opened seen;
    QString title;
    // Runs while open is still inside the modal list. The rows are read before the chosen ones are
    // checked, so seen holds the state the line produced; the click on Select then lets open
    // return.
    answerer.answerWith([&](QWidget *dialog) {
        seen = read(dialog);
        title = dialog->windowTitle();
        for (const QString &text : chosen)
            check(dialog, text);
        dialog->findChild<QPushButton *>("ctrl_Select")->click();
    });
    open();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(m_requests, QList<QByteArray>{"8;3;8"});
    QCOMPARE(title, QString("Colours"));
    QCOMPARE(seen.texts, shown);
    QCOMPARE(seen.checked, checked);
    QCOMPARE(spy.count(), 1);
    // The owner gets the checked tags as the signal's list, and the same tags, joined by a comma
    // and a blank, become the new line.
    QCOMPARE(spy.at(0).at(0).toStringList(), applied);
    QCOMPARE(this->line()->text(), newLine);
}

void TestCtrlFilterStringTags::listKeepsItsStateUntilAnAnswerArrives()
{
    QSignalSpy spy(m_control, &ctrlFilterStringTags::ApplyFilter);
    DialogAnswerer answerer;
    Opened seen;
    // First opening: answered; the user checks "b" and cancels.
    m_answer = "a||:b";
    answerer.answerWith([&](QWidget *dialog) {
        check(dialog, "b");
        dialog->findChild<QPushButton *>("ctrl_Cancel")->click();
    });
    open();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(line()->text(), QString());
    // Second opening: no answer yet, so the list stands as the user left it; the answer comes
    // while the list is open (a remote project) and refills it.
    m_answer = QString();
    // m_answer is null now, so the request is recorded but not answered, and b is still checked
    // from the first opening. setTagList then replaces the rows, and the new b comes unchecked
    // because the line is empty and names no tag.
    answerer.answerWith([&](QWidget *dialog) {
        seen = read(dialog);
        m_control->setTagList("c||:b");
        QCOMPARE(read(dialog).texts, (QStringList{"b", "c"}));
        QCOMPARE(read(dialog).checked, (QList<bool>{false, false}));
        dialog->findChild<QPushButton *>("ctrl_Cancel")->click();
    });
    open();
    QCOMPARE(answerer.answered(), 2);
    QCOMPARE(seen.texts, (QStringList{"a", "b"}));
    QCOMPARE(seen.checked, (QList<bool>{false, true}));
    // Both openings asked, although the list was already filled at the second.
    QCOMPARE(m_requests.size(), 2);
    QCOMPARE(spy.count(), 0);
}

void TestCtrlFilterStringTags::pressOnARowTogglesIt_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("toggled");
    QTest::newRow("right of the check box") << 40 << true;
    // The positions 18 and 17 mark the edge: at 18 the dialog toggles the row itself, at 17 it
    // leaves the press to the list.
    QTest::newRow("just right of it") << 18 << true;
    QTest::newRow("on the check box the list decides") << 17 << false;
}

void TestCtrlFilterStringTags::pressOnARowTogglesIt()
{
    QFETCH(int, x);
    QFETCH(bool, toggled);
    filterTagsList dialog(nullptr, m_dir.filePath("Vexa4_5.ini"), "Tags");
    dialog.setTagList({"one", "two"});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget *tags = list(&dialog);
    const QRect row = tags->visualItemRect(tags->item(1));
    // Only the press: the list toggles its own check box on the release.
    QTest::mousePress(tags->viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
    QCOMPARE(tags->item(1)->checkState() == Qt::Checked, toggled);
    QCOMPARE(tags->item(0)->checkState(), Qt::Unchecked);
    QTest::mouseRelease(tags->viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
}

VEXA_TEST_MAIN(TestCtrlFilterStringTags)
#include "tst_ctrlFilterStringTags.moc"
