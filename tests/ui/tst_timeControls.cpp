/*
 * Runs the four time editors through table-driven cases, reaching their inner widgets by object
 * name and comparing what is shown, what GetTimeStr returns and how many TimeChanged signals
 * arrive. Each _data slot supplies the rows for the slot of the same name, which builds a new
 * control for each row. The clock is process-wide state, so a test that depends on the current
 * time fixes it before building its control and gets the previous clock back at scope end. Signal
 * spies are attached after the starting state is set up, so that their counts cover only the step
 * under test.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "classes/usefulFunctions.h"
#include "control/time/ctrlTimeInterval.h"
#include "control/time/ctrlTimeList.h"
#include "control/time/ctrlTimeString.h"
#include "control/time/ctrlTimeValue.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>

namespace {

// Fixes "now" while it lives.
class FixedClock
{
public:
    // The lambda keeps a pointer to this object and reads m_time at each call, so set() takes
    // effect without installing a new clock. It also means the object must stay where it was
    // built, and that the time must not be asked for before m_time is initialised, which happens
    // after m_previous.
    explicit FixedClock(const QTime &time)
        : m_previous(ctrlTime::setClock([this] { return m_time; }))
        , m_time(time)
    {
    }
    // Puts back the clock that was active before, so nested instances have to end in reverse order
    // of creation.
    ~FixedClock() { ctrlTime::setClock(std::move(m_previous)); }
    void set(const QTime &time) { m_time = time; }

private:
    ctrlTime::Clock m_previous;
    QTime m_time;
};

// Returns the entries in display order, including the blank first one, so that a comparison also
// fixes positions.
QStringList texts(const QComboBox *box)
{
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    return all;
}

} // namespace

// The four editors of a Time field, driven by their object names with a fixed clock.
class TestTimeControls : public QObject
{
    Q_OBJECT
private slots:
    void timeValue_data();
    void timeValue();
    void timeString_data();
    void timeString();
    void timeStringNowAndBounds_data();
    void timeStringNowAndBounds();
    void timeIntervalLists_data();
    void timeIntervalLists();
    void timeIntervalSetTimeAndSignals();
    void timeList_data();
    void timeList();
    void baseOperationsOnlyReport();

private:
    usefulFunctions m_useful;
};

// The rows assume bounds of 8:00 to 17:30 and a clock at 12:34:56. A time out of range moves to
// the nearer bound, while text that is no time leaves the 12:34 shown at the start.
void TestTimeControls::timeValue_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("before the lower bound shows the bound") << "0700" << "8:00" << "0800";
    QTest::newRow("after the upper bound shows the bound") << "1745" << "17:30" << "1730";
    QTest::newRow("inside") << "0905" << "9:05" << "0905";
    QTest::newRow("empty keeps the time shown") << "" << "12:34" << "1234";
    QTest::newRow("25:00 keeps the time shown") << "2500" << "12:34" << "1234";
    QTest::newRow("24:00 keeps the time shown") << "2400" << "12:34" << "1234";
}

void TestTimeControls::timeValue()
{
    QFETCH(QString, set);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    // Must exist before the control, which takes its first value from the clock. The 56 seconds
    // show that they are dropped: the stored text is 1234.
    FixedClock clock(QTime(12, 34, 56));
    ctrlTimeValue control(nullptr, 7, QTime(8, 0), QTime(17, 30), 60);
    auto *edit = control.findChild<QTimeEdit *>("timeEdit");
    // A new control shows now.
    QCOMPARE(control.GetTimeStr(true), QString("1234"));
    QCOMPARE(edit->width(), 60);
    QSignalSpy spy(&control, &ctrlTime::TimeChanged);
    control.SetTime(set);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(control.GetTimeStr(true), stored);
    // The edit omits the leading zero but GetTimeStr(false) keeps it: for 0700 the edit shows 8:00
    // and the string is 08:00.
    QCOMPARE(control.GetTimeStr(false), stored.left(2) + ":" + stored.mid(2));
    // Only a real change is announced. The three rows that keep 12:34 expect no signal; the others
    // expect one, carrying the id 7 given to the constructor.
    QCOMPARE(spy.count(), stored == "1234" ? 0 : 1);
    if (!spy.isEmpty())
        QCOMPARE(spy.first().first().toInt(), 7);
    // The now button, clamped to the last minute.
    clock.set(QTime(19, 0));
    control.findChild<QPushButton *>("obj_Time")->click();
    QCOMPARE(control.GetTimeStr(true), QString("1730"));
}

// The texts are typed key by key, so a refused character is skipped and the following ones still
// arrive.
void TestTimeControls::timeString_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored"); // null: no time
    QTest::newRow("hour and minute with a blank") << "9 5" << "9 5" << "0905";
    QTest::newRow("with a colon") << "09:05" << "09:05" << "0905";
    // The digits fit the input pattern, so the text stays in the field, yet no value can be read
    // from it.
    QTest::newRow("25:00 passes the pattern but is no time") << "25:00" << "25:00" << QString();
    QTest::newRow("24:00 is no time") << "24:00" << "24:00" << QString();
    QTest::newRow("nothing") << "" << "" << QString();
    // The 3 is refused and the rest goes on, leaving 12:4, which is read as 12:04.
    QTest::newRow("a third hour digit is refused") << "123:4" << "12:4" << "1204";
    // After 9:6 no further minute digit fits, so the single 6 is read as minute 06.
    QTest::newRow("minute digits after a 6 are refused") << "9:61" << "9:6" << "0906";
    // The bounds here are 8:00 to 17:00, and typing is not held to them, unlike SetTime in the
    // next test.
    QTest::newRow("outside the bounds is read as typed") << "18:00" << "18:00" << "1800";
}

void TestTimeControls::timeString()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    ctrlTimeString control(nullptr, 4, QTime(8, 0), QTime(17, 0), 50);
    auto *edit = control.findChild<QLineEdit *>("editTime");
    // Checked with isNull() because QCOMPARE treats a null and an empty QString as equal.
    QVERIFY(control.GetTimeStr(true).isNull());
    QSignalSpy spy(&control, &ctrlTime::TimeChanged);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    // One signal for each accepted character and none for a refused one: 123:4 is five keys but
    // four signals.
    QCOMPARE(spy.count(), shown.size());
    QCOMPARE(control.GetTimeStr(true), stored);
    QCOMPARE(control.GetTimeStr(false), stored.isNull() ? QString() : stored.left(2) + ":" + stored.mid(2));
}

void TestTimeControls::timeStringNowAndBounds_data()
{
    QTest::addColumn<QTime>("lower");
    QTest::addColumn<QTime>("upper");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("afterSet"); // text after SetTime
    QTest::addColumn<QString>("afterNow"); // text after the now button
    QTest::newRow("inside") << QTime(8, 0) << QTime(17, 0) << QTime(9, 15, 40) << "1000" << "10:00" << "09:15";
    // SetTime and the button treat the bounds differently: 18:00 is past 17:00 and clears the
    // field, while a clock at 17:00:30 is brought back to 17:00.
    QTest::newRow("late stored value clears, late clock takes the bound")
        << QTime(8, 0) << QTime(17, 0) << QTime(17, 0, 30) << "1800" << "" << "17:00";
    QTest::newRow("early clock takes the lower bound") << QTime(8, 0) << QTime(17, 0) << QTime(6, 0) << "0800"
                                                       << "08:00" << "08:00";
    QTest::newRow("unset bounds are the whole day") << QTime() << QTime() << QTime(23, 59, 59) << "2359" << "23:59"
                                                    << "23:59";
    // 12:00 lies below the lower and above the upper bound. SetTime finds no valid time, and the
    // button settles on the lower bound.
    QTest::newRow("lower bound above the upper one") << QTime(17, 0) << QTime(8, 0) << QTime(12, 0) << "1200"
                                                     << "" << "17:00";
    QTest::newRow("a stored 24:00 clears") << QTime(8, 0) << QTime(17, 0) << QTime(9, 0) << "2400" << "" << "09:00";
}

void TestTimeControls::timeStringNowAndBounds()
{
    QFETCH(QTime, lower);
    QFETCH(QTime, upper);
    QFETCH(QTime, now);
    QFETCH(QString, set);
    QFETCH(QString, afterSet);
    QFETCH(QString, afterNow);
    FixedClock clock(now);
    ctrlTimeString control(nullptr, 4, lower, upper, 50);
    auto *edit = control.findChild<QLineEdit *>("editTime");
    // A new one stays empty whatever the clock says.
    QCOMPARE(edit->text(), QString());
    // Gives SetTime something to replace, so even a row that clears the field causes one signal.
    // It comes before the spy so that it is not counted itself.
    edit->setText("x");
    QSignalSpy spy(&control, &ctrlTime::TimeChanged);
    control.SetTime(set);
    QCOMPARE(edit->text(), afterSet);
    control.findChild<QPushButton *>("obj_Time")->click();
    QCOMPARE(edit->text(), afterNow);
    // The button adds a second signal only if it changes the text: 10:00 to 09:15 gives two, 08:00
    // to 08:00 gives one.
    QCOMPARE(spy.count(), afterSet == afterNow ? 1 : 2);
}

// An empty hours list stands for the full day, which is checked by count alone. Entries are padded
// to three characters, and position 0 is the blank one.
void TestTimeControls::timeIntervalLists_data()
{
    QTest::addColumn<QTime>("lower");
    QTest::addColumn<QTime>("upper");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("hours");
    QTest::addColumn<int>("hour"); // chosen by its position in the list
    QTest::addColumn<QStringList>("minutes");
    QTest::addColumn<QString>("stored");
    const QStringList eightToSeventeen{"", "  8", "  9", " 10", " 11", " 12", " 13", " 14", " 15", " 16", " 17"};
    // Steps of 15 give 00, 15, 30 and 45; the first two fall before 8:30 and are left out.
    QTest::newRow("first hour from the lower bound") << QTime(8, 30) << QTime(17, 15) << 15 << eightToSeventeen << 1
                                                     << QStringList{"", " 30", " 45"} << "0830";
    QTest::newRow("last hour up to the upper bound") << QTime(8, 30) << QTime(17, 15) << 15 << eightToSeventeen << 10
                                                     << QStringList{"", " 00", " 15"} << "1700";
    // A step of 60 leaves only minute 00, and 8:00 is before 8:30, so just the blank entry remains
    // and there is no value.
    QTest::newRow("interval 60 before the lower bound offers nothing")
        << QTime(8, 30) << QTime(17, 15) << 60 << eightToSeventeen << 1 << QStringList{""} << QString();
    QTest::newRow("interval 60 inside offers the full hour")
        << QTime(8, 30) << QTime(17, 15) << 60 << eightToSeventeen << 2 << QStringList{"", " 00"} << "0900";
    QTest::newRow("interval 0 is read as 5")
        << QTime(0, 0) << QTime(0, 59) << 0 << QStringList{"", "  0"} << 1
        << QStringList{"", " 00", " 05", " 10", " 15", " 20", " 25", " 30", " 35", " 40", " 45", " 50", " 55"}
        << "0000";
    // The unset upper bound reaches to the end of the day, so hour 23 offers 50 and 55.
    QTest::newRow("a negative interval is read as 5")
        << QTime(23, 50) << QTime() << -3 << QStringList{"", " 23"} << 1 << QStringList{"", " 50", " 55"} << "2350";
    // Position 13 is hour 12, because the blank entry comes before hour 0.
    QTest::newRow("interval 61 offers the full hour only")
        << QTime() << QTime() << 61 << QStringList() << 13 << QStringList{"", " 00"} << "1200";
    QTest::newRow("lower bound above the upper one offers no hour")
        << QTime(17, 0) << QTime(8, 0) << 15 << QStringList{""} << 0 << QStringList() << QString();
}

void TestTimeControls::timeIntervalLists()
{
    QFETCH(QTime, lower);
    QFETCH(QTime, upper);
    QFETCH(int, interval);
    QFETCH(QStringList, hours);
    QFETCH(int, hour);
    QFETCH(QStringList, minutes);
    QFETCH(QString, stored);
    ctrlTimeInterval control(nullptr, 9, lower, upper, interval, QFont("DejaVu Sans", 10));
    auto *hourBox = control.findChild<QComboBox *>("boxHours");
    auto *minuteBox = control.findChild<QComboBox *>("boxMinutes");
    if (!hours.isEmpty())
        QCOMPARE(texts(hourBox), hours);
    else
        QCOMPARE(hourBox->count(), 25);
    // The list opens without scrolling, however many hours it has.
    QCOMPARE(hourBox->maxVisibleItems(), hourBox->count());
    QVERIFY(!minuteBox->isEnabled());
    QCOMPARE(minuteBox->count(), 0);

    // Choosing an hour is what fills and enables the minute box. Position 0 is already current, so
    // that row leaves the minutes empty and disabled.
    hourBox->setCurrentIndex(hour);
    QCOMPARE(minuteBox->isEnabled(), hour > 0);
    QCOMPARE(texts(minuteBox), minutes);
    // The first hour ever chosen selects the first offered minute.
    QCOMPARE(minuteBox->currentIndex(), minutes.size() > 1 ? 1 : (minutes.isEmpty() ? -1 : 0));
    QCOMPARE(control.GetTimeStr(true), stored);
    QCOMPARE(control.GetTimeStr(false), stored.isNull() ? QString() : stored.left(2) + ":" + stored.mid(2));
}

// The steps build on each other: each starts from the hour and minute positions left by the one
// before, so their order matters.
void TestTimeControls::timeIntervalSetTimeAndSignals()
{
    ctrlTimeInterval control(nullptr, 3, QTime(8, 0), QTime(18, 0), 5, QFont());
    auto *hourBox = control.findChild<QComboBox *>("boxHours");
    auto *minuteBox = control.findChild<QComboBox *>("boxMinutes");
    QSignalSpy spy(&control, &ctrlTime::TimeChanged);

    control.SetTime("1030");
    QCOMPARE(control.GetTimeStr(true), QString("1030"));
    // Only a minimum is required, as setting a time can move both boxes.
    QVERIFY(spy.count() >= 1);
    QCOMPARE(spy.last().first().toInt(), 3);
    // An unoffered minute keeps the retained position: minute 30 stays where it was.
    control.SetTime("0907");
    // The hour moves to 9 although 07 is not a multiple of 5. Minute 30 sits at position 7 for
    // both hours, so the value becomes 09:30.
    QCOMPARE(hourBox->currentText(), QString("  9"));
    QCOMPARE(control.GetTimeStr(false), QString("09:30"));
    // Another hour keeps the position, not the minute: 18 offers only 00.
    minuteBox->setCurrentIndex(2);
    // Hours are found by their number, stored as item data. Position 2 was minute 05; hour 18 ends
    // at 18:00 and has no such position, so the blank entry is selected and the value is lost.
    hourBox->setCurrentIndex(hourBox->findData(18));
    QCOMPARE(texts(minuteBox), (QStringList{"", " 00"}));
    QCOMPARE(minuteBox->currentIndex(), 0);
    QVERIFY(control.GetTimeStr(true).isNull());

    // The empty hour disables the minutes without a word; the value is empty.
    control.SetTime("1200");
    // Discards the signals from setting 12:00, so the final count covers only the emptying.
    spy.clear();
    control.SetTime("");
    QCOMPARE(hourBox->currentIndex(), 0);
    QVERIFY(!minuteBox->isEnabled());
    QVERIFY(control.GetTimeStr(true).isNull());
    QCOMPARE(spy.count(), 0);
}

void TestTimeControls::timeList_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("stored");
    QTest::newRow("listed") << "1230" << 2 << "1230";
    QTest::newRow("first") << "0900" << 1 << "0900";
    QTest::newRow("not listed") << "1000" << 0 << QString();
    QTest::newRow("no time") << "2500" << 0 << QString();
    QTest::newRow("empty") << "" << 0 << QString();
    // The match is made by time and not by text: 0945 finds the entry 9:45 at position 3, and the
    // value read back has its leading zero.
    QTest::newRow("an entry written without its leading zero") << "0945" << 3 << "0945";
}

void TestTimeControls::timeList()
{
    QFETCH(QString, set);
    QFETCH(int, index);
    QFETCH(QString, stored);
    ctrlTimeList control(nullptr, 5, {"09:00", "12:30", "9:45", "lunch"}, QFont());
    auto *box = control.findChild<QComboBox *>("boxTime");
    QCOMPARE(texts(box), (QStringList{"", "09:00", "12:30", "9:45", "lunch"}));
    QCOMPARE(box->currentIndex(), 0);
    // Starts from "lunch", which no row selects, so each SetTime changes the selection and exactly
    // one signal is due, even when it falls back to the blank entry.
    box->setCurrentIndex(4);
    QSignalSpy spy(&control, &ctrlTime::TimeChanged);
    control.SetTime(set);
    QCOMPARE(box->currentIndex(), index);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(control.GetTimeStr(true), stored);
    QCOMPARE(control.GetTimeStr(false), stored.isNull() ? QString() : stored.left(2) + ":" + stored.mid(2));
    // An entry that is no time gives no value.
    box->setCurrentIndex(4);
    QVERIFY(control.GetTimeStr(true).isEmpty());
}

// Neither control acts on setCurrentTime(): the call ends in the base class, which only logs a
// warning. At 10:00 a change would be visible, since the list has that entry and the interval
// control would leave 09:30.
void TestTimeControls::baseOperationsOnlyReport()
{
    FixedClock clock(QTime(10, 0));
    ctrlTimeList list(nullptr, 1, {"10:00"}, QFont());
    ctrlTimeInterval interval(nullptr, 2, QTime(8, 0), QTime(12, 0), 30, QFont());
    interval.SetTime("0930");
    MessageCatcher catcher;
    list.setCurrentTime();
    interval.setCurrentTime();
    QVERIFY(list.GetTimeStr(true).isNull());
    QCOMPARE(interval.GetTimeStr(true), QString("0930"));
    // One warning from each control.
    QCOMPARE(catcher.messages().count("WARNING! virtual ctrlTime::setCurrentTime"), 2);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
VEXA_TEST_MAIN(TestTimeControls)
#include "tst_timeControls.moc"
