/*
 * Drives the filter pane the way a user would, by filling controls and pressing Apply, Clear or
 * Enter, and compares the condition text and the signals that come out. A test marks fields of
 * object 3, has makeFilter build a pane from them, enters values and then reads filterPart or
 * counts signals with spies. The project and its main window are opened once and shared, so a test
 * changes field settings before it builds a pane, and cleanup puts the project back. Dialogs are
 * answered by callbacks registered before the click that opens them.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "testMain.h"

#include "OM/field/omCombiField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/omObject.h"
#include "aFilter/areaFilter.h"
#include "aList/areaList.h"
#include "classes/Str.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlCombi.h"
#include "control/ctrlFilterStringTags.h"
#include "control/ctrlObjSet.h"
#include "form/formSelect.h"
#include "mainWindow/MainWindow.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

using namespace Enums;

// The filter pane of Clients in the request protocol's example project: its rows, the conditions
// its controls give, when it tells its owner, and the answers it digests.
class TestAreaFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void rowsByFieldKind();
    void emptyPane();
    void conditions_data();
    void conditions();
    void datesAreCheckedBeforeApplying_data();
    void datesAreCheckedBeforeApplying();
    void changeAndRepeatedApply();
    void enterAppliesInTextEditsOnly();
    void clearEmptiesEveryControl();
    void filterValuesAnswer();
    void tagsAnswer();
    void switchPresets();
    void switchPictures();
    void objectPresets();
    void pickerChoosesALinkedRecord();

private:
    areaFilter *makeFilter(const QList<int> &fields, const filterParams &params = {});
    // Null when the field's control is no line edit. For a date field this is the begin edit of
    // the range; the end edit is found by its name, end_ plus the field id.
    QLineEdit *edit(areaFilter *filter, int fieldId) const { return qobject_cast<QLineEdit *>(filter->control(fieldId)); }

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
};

void TestAreaFilter::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
    // Typed and expected dates below are day first with dots, so another format would break the
    // range tests.
    usefulFunctions::instance->assignDateFormat("dd.MM.yyyy");
}

// Qt Test calls this after each test function and each data row. The tests append fields and
// change links, presets and filter marks in the shared structure; without the restore one test's
// edits would reach the next.
void TestAreaFilter::cleanup()
{
    m_project.restore();
}

// Builds a shown pane for object 3 with just the given field ids marked; the caller owns it. The
// marks live in the shared structure, so a second call in one test replaces those of the first.
areaFilter *TestAreaFilter::makeFilter(const QList<int> &fields, const filterParams &params)
{
    omObject *clients = m_window->getObject(3);
    for (omField *field : clients->fields)
        field->inFilter = fields.contains(field->id);
    auto filter = new areaFilter(m_window, clients, params);
    // Without a parent the caller's unique_ptr is the sole owner. setParent also hides a widget,
    // so show has to follow it.
    filter->setParent(nullptr);
    filter->show();
    return filter;
}

void TestAreaFilter::rowsByFieldKind()
{
    std::unique_ptr<areaFilter> filter(makeFilter({5, 6, 7, 8, 9, 10, 11, 18}));
    QVERIFY(!filter->isEmpty());
    auto layout = filter->findChild<QFormLayout *>("filterLayout");
    QStringList labels;
    for (int row = 0; row < layout->rowCount(); ++row)
        labels << qobject_cast<QLabel *>(layout->itemAt(row, QFormLayout::LabelRole)->widget())->text();
    // Numbers and links to fields get no row.
    QCOMPARE(labels, (QStringList{"Name", "Born", "City", "Tags", "Status", "Groups"}));
    QVERIFY(edit(filter.get(), 5));
    QCOMPARE(filter->control(6)->objectName(), QString("begin_6"));
    QVERIFY(filter->findChild<QLineEdit *>("end_6"));
    QVERIFY(qobject_cast<ctrlObjSet *>(filter->control(7)));
    QCOMPARE(filter->control(8)->objectName(), QString("ctrlFilterStringTags"));
    // The entry at index 0 stands for no choice; Open and Closed follow at 1 and 2.
    QCOMPARE(qobject_cast<QComboBox *>(filter->control(10))->count(), 3);
    QVERIFY(qobject_cast<ctrlCombi *>(filter->control(11)));
    QCOMPARE(filter->findChild<QToolButton *>("btn_Apply")->text(), QString("Apply"));
    // The first marked field gets the focus.
    filter->activateWindow();
    // Focus arrives through the event loop after the window is activated, so the check is retried
    // instead of made once.
    QTRY_VERIFY(edit(filter.get(), 5)->hasFocus());
    QVERIFY(filter->filterPart().isEmpty());
}

void TestAreaFilter::emptyPane()
{
    omObject *clients = m_window->getObject(3);
    // With -1 the link names no object and the field gets no row at all, unlike the id 99 further
    // down.
    static_cast<omObjField *>(clients->fieldById(7))->linkedObjectId = -1;
    std::unique_ptr<areaFilter> filter(makeFilter({7, 9, 15}));
    QVERIFY(filter->isEmpty());
    // A link to an object the structure does not hold has a row that never filters.
    static_cast<omObjField *>(clients->fieldById(7))->linkedObjectId = 99;
    std::unique_ptr<areaFilter> missing(makeFilter({7}));
    QVERIFY(!missing->isEmpty());
    QVERIFY(!qobject_cast<ctrlObjSet *>(missing->control(7)));
    missing->findChild<QToolButton *>("btn_Clear")->click();
    QVERIFY(missing->filterPart().isEmpty());
}

// In 8||,10||.Open the 8 is the number that goes with a switch, 10 is the field id and Open the
// value; ||: stands between two conditions.
void TestAreaFilter::conditions_data()
{
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("part");
    // Dates travel as Julian day numbers, 2451545 for this one, so the range with its end only
    // reads 3||,6||.;2451545.
    const int born = int(QDate(2000, 1, 1).toJulianDay());
    QTest::newRow("text kept untrimmed, in capitals") << 5 << " an " << "1||,5||. AN ";
    // The bars are dropped and the letters raised to capitals, while the percent sign, underscore,
    // semicolon and quotes stay.
    QTest::newRow("text with what cannot travel") << 5 << "a||b%_;'\"c|" << "1||,5||.AB%_;'\"C";
    QTest::newRow("two tags") << 8 << "red, green" << "1||,8||.RED||:1||,8||.GREEN";
    QTest::newRow("a range with its end only") << 6 << "|01.01.2000" << QString("3||,6||.;%1").arg(born);
    QTest::newRow("a range with its begin only") << 6 << "01.01.2000|" << QString("3||,6||.%1;").arg(born);
    QTest::newRow("a switch item") << 10 << "Open" << "8||,10||.Open";
    QTest::newRow("a linked record") << 7 << "9" << "10||,7||.9";
    QTest::newRow("items all of which must be there") << 11 << "#red##blue#" << "21||,11||.1||+#red##blue#";
}

void TestAreaFilter::conditions()
{
    QFETCH(int, fieldId);
    QFETCH(QString, input);
    QFETCH(QString, part);
    // Set before the pane is built. It shows in the condition of field 11 alone, as the 1 and the
    // plus sign ahead of the items.
    static_cast<omCombiField *>(m_window->getObject(3)->fieldById(11))->conditionAnd = true;
    std::unique_ptr<areaFilter> filter(makeFilter({fieldId}));
    QWidget *control = filter->control(fieldId);
    switch (fieldId) {
    case 6:
        // The input holds begin and end around a bar, so |01.01.2000 gives an empty begin and the
        // date as end.
        edit(filter.get(), 6)->setText(input.section('|', 0, 0));
        filter->findChild<QLineEdit *>("end_6")->setText(input.section('|', 1));
        break;
    case 7:
        qobject_cast<ctrlObjSet *>(control)->recordId = input.toInt();
        break;
    case 8:
        control->findChild<QLineEdit *>()->setText(input);
        break;
    case 10:
        qobject_cast<QComboBox *>(control)->setCurrentText(input);
        break;
    case 11:
        qobject_cast<ctrlCombi *>(control)->setValue(input);
        break;
    default:
        edit(filter.get(), fieldId)->setText(input);
    }
    QSignalSpy changed(filter.get(), &areaFilter::FilterChanged);
    filter->findChild<QToolButton *>("btn_Apply")->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(filter->filterPart(), part);
    // The number passed in becomes one more condition after those of the controls.
    QCOMPARE(filter->filterPart(42), part + "||:100||,42||.-1");
}

void TestAreaFilter::datesAreCheckedBeforeApplying_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("shownBegin");
    QTest::newRow("typed dates are written in the configured form") << "1.2.2015" << "" << true << "01.02.2015";
    QTest::newRow("a date that does not exist") << "31.02.2015" << "" << false << "31.02.2015";
    QTest::newRow("a begin after its end") << "02.02.2015" << "01.02.2015" << false << "02.02.2015";
}

void TestAreaFilter::datesAreCheckedBeforeApplying()
{
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(bool, applied);
    QFETCH(QString, shownBegin);
    std::unique_ptr<areaFilter> filter(makeFilter({6}));
    QLineEdit *beginEdit = edit(filter.get(), 6);
    QLineEdit *endEdit = filter->findChild<QLineEdit *>("end_6");
    beginEdit->setText(begin);
    endEdit->setText(end);
    QSignalSpy changed(filter.get(), &areaFilter::FilterChanged);
    // Stays at zero on both paths: accepted dates are a change, and refused ones are not reported
    // as an unchanged filter.
    QSignalSpy same(filter.get(), &areaFilter::DblEnter);
    QTest::keyClick(beginEdit, Qt::Key_Return);
    QCOMPARE(changed.count(), applied ? 1 : 0);
    QCOMPARE(same.count(), 0);
    QCOMPARE(beginEdit->text(), shownBegin);
    // The error mark is a style sheet on the edit, so an empty one goes with accepted input.
    QCOMPARE(beginEdit->styleSheet().isEmpty(), applied);
    if (applied)
        return;
    QVERIFY(filter->filterPart().isEmpty());
    // Typing in either edit of the range takes the mark away from both.
    QTest::keyClick(beginEdit, Qt::Key_Backspace);
    QVERIFY(beginEdit->styleSheet().isEmpty());
    QVERIFY(endEdit->styleSheet().isEmpty());
}

// An Apply that finds a different filter emits FilterChanged, a repeated one emits DblEnter. The
// spies are not reset in between, so each count below is a running total.
void TestAreaFilter::changeAndRepeatedApply()
{
    std::unique_ptr<areaFilter> filter(makeFilter({5}));
    QSignalSpy changed(filter.get(), &areaFilter::FilterChanged);
    QSignalSpy same(filter.get(), &areaFilter::DblEnter);
    auto apply = filter->findChild<QToolButton *>("btn_Apply");
    // The first telling collection never says "unchanged".
    apply->click();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(same.count(), 0);
    apply->click();
    QCOMPARE(same.count(), 1);
    edit(filter.get(), 5)->setText("bo");
    apply->click();
    QCOMPARE(changed.count(), 1);
    apply->click();
    QCOMPARE(same.count(), 2);
    // Clear empties the control and applies in one step, so it counts as a change here and as a
    // repeat when pressed again on the empty pane.
    filter->findChild<QToolButton *>("btn_Clear")->click();
    QCOMPARE(changed.count(), 2);
    QVERIFY(edit(filter.get(), 5)->text().isEmpty());
    filter->findChild<QToolButton *>("btn_Clear")->click();
    QCOMPARE(same.count(), 3);
}

void TestAreaFilter::enterAppliesInTextEditsOnly()
{
    std::unique_ptr<areaFilter> filter(makeFilter({5, 8, 10}));
    // The waiting text makes an apply visible as FilterChanged. With empty controls a first apply
    // emits nothing, and the zero expected after the next two keys would prove nothing.
    edit(filter.get(), 5)->setText("x");
    QSignalSpy changed(filter.get(), &areaFilter::FilterChanged);
    QTest::keyClick(filter->control(10), Qt::Key_Return);
    QTest::keyClick(filter->control(8)->findChild<QLineEdit *>(), Qt::Key_Enter);
    QCOMPARE(changed.count(), 0);
    QTest::keyClick(edit(filter.get(), 5), Qt::Key_Enter);
    QCOMPARE(changed.count(), 1);
}

void TestAreaFilter::clearEmptiesEveryControl()
{
    std::unique_ptr<areaFilter> filter(makeFilter({5, 6, 7, 8, 10, 11}));
    edit(filter.get(), 5)->setText("a");
    edit(filter.get(), 6)->setText("01.01.2000");
    auto link = qobject_cast<ctrlObjSet *>(filter->control(7));
    // Id and shown text are separate values of the control, so Clear has to reset both, to -1 and
    // to an empty string.
    link->recordId = 9;
    link->setText("Minsk");
    filter->control(8)->findChild<QLineEdit *>()->setText("vip");
    qobject_cast<QComboBox *>(filter->control(10))->setCurrentIndex(1);
    qobject_cast<ctrlCombi *>(filter->control(11))->setValue("#red#");
    filter->findChild<QToolButton *>("btn_Apply")->click();
    QCOMPARE(filter->filters.size(), 6);
    QSignalSpy changed(filter.get(), &areaFilter::FilterChanged);
    filter->findChild<QToolButton *>("btn_Clear")->click();
    QCOMPARE(changed.count(), 1);
    QVERIFY(filter->filters.isEmpty());
    QCOMPARE(link->recordId, -1);
    QCOMPARE(link->text(), QString());
    QCOMPARE(qobject_cast<QComboBox *>(filter->control(10))->currentIndex(), 0);
}

void TestAreaFilter::filterValuesAnswer()
{
    auto referrer = static_cast<omObjField *>(omField::createField(FFT_Object, 19, "Referred by"));
    referrer->linkedObjectId = 3;
    m_window->getObject(3)->fields.append(referrer);
    std::unique_ptr<areaFilter> filter(makeFilter({7, 19}));
    QSignalSpy changed(filter.get(), &areaFilter::FilterChanged);
    // Items are split by ||; and hold a field id and a record id around ||:. So 7 gets record 345,
    // abc is no number and leaves 19 at -1, and the empty item and the one of three parts are
    // passed over.
    filter->setFilterValues("7||:345||;19||:abc||;||;5||:6||:7");
    QCOMPARE(qobject_cast<ctrlObjSet *>(filter->control(7))->recordId, 345);
    QCOMPARE(qobject_cast<ctrlObjSet *>(filter->control(19))->recordId, -1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(filter->filterPart(), QString("10||,7||.345"));
}

void TestAreaFilter::tagsAnswer()
{
    std::unique_ptr<areaFilter> filter(makeFilter({5, 8}));
    auto tags = qobject_cast<ctrlFilterStringTags *>(filter->control(8));
    QSignalSpy requests(filter.get(), &areaFilter::RequestData);
    DialogAnswerer answerer;
    // Registered before the click, since it runs while the list opened by that click is on screen;
    // the tag answers are fed in at that moment.
    answerer.answerWith([&](QWidget *list) {
        // The answer of the list's request has arrived meanwhile.
        filter->setTagValues("8||;vip||:gold");
        // Answers without the reply key, or for a row that is no tags row, change nothing.
        filter->setTagValues("8||:vip");
        filter->setTagValues("5||;other");
        auto items = list->findChild<QListWidget *>("listWidget");
        QStringList shown;
        for (int row = 0; row < items->count(); ++row)
            shown << items->item(row)->text();
        // vip was sent ahead of gold, so the list sorts its tags.
        QCOMPARE(shown, (QStringList{"gold", "vip"}));
        qobject_cast<QDialog *>(list)->reject();
    });
    tags->findChild<QPushButton *>("obj_Tags")->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(1).toByteArray(), QByteArray("8;3;8"));
    QCOMPARE(answerer.answered(), 1);
}

void TestAreaFilter::switchPresets()
{
    auto status = static_cast<omRadioField *>(m_window->getObject(3)->fieldById(10));
    // An initial value counts without Apply: filterPart is read straight after the pane is built.
    status->filterInitial = "Closed";
    std::unique_ptr<areaFilter> initial(makeFilter({10}));
    QCOMPARE(initial->filterPart(), QString("8||,10||.Closed"));
    // A preset that matches no item falls back to index 0, the entry for no choice.
    status->filterInitial = "Maybe";
    std::unique_ptr<areaFilter> unknown(makeFilter({10}));
    QCOMPARE(qobject_cast<QComboBox *>(unknown->control(10))->currentIndex(), 0);
    // A named value of the record dialog presets the switch, also one that came from an object link.
    status->paramIn = "state";
    // Open can come only from the FFT_Object entry, so that kind is accepted and prevails over the
    // FFT_Switch entry before it. The string entry after it, the entry named other and the initial
    // value Maybe do not override it.
    std::unique_ptr<areaFilter> preset(makeFilter({10}, {{"state", FFT_Switch, "Closed"}, {"state", FFT_Object, "Open"},
                                                         {"state", FFT_String, "Closed"}, {"other", FFT_Switch, "Closed"}}));
    QCOMPARE(preset->filterPart(), QString("8||,10||.Open"));
}

void TestAreaFilter::switchPictures()
{
    auto status = static_cast<omRadioField *>(m_window->getObject(3)->fieldById(10));
    status->style = 1;
    QDir project = m_window->projectSubDir(m_window->projectName, false);
    QVERIFY(project.mkpath("_resource"));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    // The file bears the name of the item Open in lower case and is written before the pane is
    // built.
    QVERIFY(picture.save(project.filePath("_resource/open.png")));
    std::unique_ptr<areaFilter> filter(makeFilter({10}));
    auto box = qobject_cast<QComboBox *>(filter->control(10));
    const QImage open = box->itemIcon(1).pixmap(16, 16).toImage();
    QCOMPARE(QColor(open.pixel(8, 8)), QColor(Qt::green));
    const QImage closed = box->itemIcon(2).pixmap(16, 16).toImage();
    // Closed has no picture file, so nothing opaque may be drawn for it.
    QCOMPARE(qAlpha(closed.pixel(8, 8)), 0);
}

void TestAreaFilter::objectPresets()
{
    auto city = static_cast<omObjField *>(m_window->getObject(3)->fieldById(7));
    city->filterInitial = "Minsk \"centre\"";
    auto kind = static_cast<omObjField *>(omField::createField(FFT_Object, 19, "Kind"));
    kind->linkedObjectId = 0;
    kind->filterInitial = "Cities";
    m_window->getObject(3)->fields.append(kind);
    std::unique_ptr<areaFilter> filter(makeFilter({7, 19}));
    QCOMPARE(qobject_cast<ctrlObjSet *>(filter->control(7))->text(), QString("Minsk \"centre\""));
    // The request names field 7, the linked object 4 and its field 2, then the text with its
    // quotes doubled; the control still shows them single. Field 19 is absent because its record
    // is already known.
    QCOMPARE(filter->filterDataRequest(), QString("7;4;2;Minsk \"\"centre\"\""));
    // A link to the structure's objects and forms is found by name at once.
    QCOMPARE(qobject_cast<ctrlObjSet *>(filter->control(19))->recordId, 4);
    // The city has a text but no record id until its request is answered, so it adds no condition
    // yet.
    QCOMPARE(filter->filterPart(), QString("10||,19||.4"));
}

void TestAreaFilter::pickerChoosesALinkedRecord()
{
    std::unique_ptr<areaFilter> filter(makeFilter({7}));
    auto link = qobject_cast<ctrlObjSet *>(filter->control(7));
    QSignalSpy changed(filter.get(), &areaFilter::FilterChanged);
    DialogAnswerer answerer;
    QString pickerName;
    // A check that fails in here leaves the callback and not the test, so the window's name is
    // carried out and compared below.
    answerer.answerWith([&](QWidget *window) {
        pickerName = window->objectName();
        auto table = window->findChild<QTableWidget *>("tbl_List");
        QCOMPARE(table->rowCount(), 2);
        table->selectRow(1);
        window->findChild<QPushButton *>("ctrl_Select")->click();
    });
    link->findChild<QPushButton *>("obj_Btn")->click();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(pickerName, QString("formSelect_4"));
    QCOMPARE(link->recordId, 11);
    QCOMPARE(link->text(), QString("Vilnius"));
    // The choice counts from the next Apply on.
    QCOMPARE(changed.count(), 0);
    QVERIFY(filter->filterPart().isEmpty());
    filter->findChild<QToolButton *>("btn_Apply")->click();
    QCOMPARE(filter->filterPart(), QString("10||,7||.11"));
}

VEXA_TEST_MAIN(TestAreaFilter)
#include "tst_areaFilter.moc"
