/*
 * Checks CompositeApplier, which rewrites the stored texts of a Composite field, against a project
 * base made anew for each test. init() fills it with two cities and three clients whose field 4
 * holds known old texts. A test prepares an applier for that field, drives it through run(),
 * closes the base and reads column f4 with the sqlite3 shell, so it compares what reached the file
 * and not what the applier reports. The failure rows spoil one record and expect all three old
 * texts back.
 */
#include "MessageCatcher.h"
#include "OM/omObject.h"
#include "ProjectFixture.h"
#include "classes/usefulFunctions.h"
#include "externalTool.h"
#include "structure/CompositeApplier.h"
#include "structureText.h"
#include "testMain.h"

#include <QDate>

// Rewriting a Composite field's stored texts on a real base: all records or none.
class TestCompositeApplier : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newTextsInEveryRecord();
    void failuresLeaveEveryRecord_data();
    void failuresLeaveEveryRecord();
    void noSuchCompositeField();

private:
    // Runs the whole pass in small steps; whether it succeeded.
    static bool run(CompositeApplier *applier);
    QStringList storedTexts() const;

    usefulFunctions *m_useful = nullptr;
    ProjectFixture *m_project = nullptr;
};

using namespace structureText;

namespace {

// Answers one record's values as a broken reader would.
class AnswerOverride : public CompositeApplier
{
public:
    AnswerOverride(omLinkTree::ObjectLookup lookup, int recordId, QString answer)
        : CompositeApplier(std::move(lookup)), m_recordId(recordId), m_answer(std::move(answer))
    {
    }

protected:
    // Replaces the answer for one chosen record; the others still go through the base class, so
    // the failure comes from one record among good ones.
    QString valuesAnswer(int recordId) override
    {
        return recordId == m_recordId ? m_answer : CompositeApplier::valuesAnswer(recordId);
    }

private:
    int m_recordId;
    QString m_answer;
};

// The texts of f4 in records 1, 2 and 3, used to fill the base and to compare after a rollback.
// None equals what the formula gives, so a rewrite left behind would show.
const QStringList Before{"old 1", "old 2", "old 3"};

} // namespace

void TestCompositeApplier::initTestCase()
{
    m_useful = new usefulFunctions;
    m_useful->assignDateFormat("dd.MM.yyyy");
}

void TestCompositeApplier::init()
{
    m_project = new ProjectFixture;
    // Field 4's formula joins the name, the title reached through the City link, the date and No
    // filled up to three digits.
    const QString clients = object(1, "Clients",
                                   {field(1, 1, "Name"), link(2, "City", 2), field(3, 3, "Born"),
                                    field(4, 9, "Card", omXml::attr("fla", "[Name] ([City.Title]) [Born] [Fill(No,3)]")),
                                    field(5, 2, "No")});
    const QString cities = object(2, "Cities", {field(1, 1, "Title")});
    QVERIFY(m_project->createProject(structure({clients, cities})));
    const int riga = m_project->insertRow("t2", {{"f1", "Riga"}});
    const int vilnius = m_project->insertRow("t2", {{"f1", "Vilnius"}});
    m_project->insertRow("t1", {{"f1", "Gift \"box\""}, {"f2", riga}, {"f3", QDate(2015, 12, 25).toJulianDay()},
                                {"f4", Before.at(0)}, {"f5", 7}});
    // Day 0 means no date: its text is empty and the blanks on both sides stay, which gives "Ann
    // (Vilnius)  012".
    m_project->insertRow("t1", {{"f1", "Ann"}, {"f2", vilnius}, {"f3", 0}, {"f4", Before.at(1)}, {"f5", 12}});
    // A link of -1 and an empty day also give empty texts, and 1234 is longer than the width 3 but
    // is not cut: "Bob ()  1234".
    m_project->insertRow("t1", {{"f1", "Bob"}, {"f2", -1}, {"f3", ""}, {"f4", Before.at(2)}, {"f5", 1234}});
}

void TestCompositeApplier::cleanup()
{
    delete m_project;
}

bool TestCompositeApplier::run(CompositeApplier *applier)
{
    applier->start();
    // The loop ends after success and failure alike, so the outcome has to be asked of succeeded()
    // afterwards.
    while (applier->step(0)) {
    }
    return applier->succeeded();
}

QStringList TestCompositeApplier::storedTexts() const
{
    // Sorting by f0 puts record 1 first. An empty stored text would be dropped with the empty
    // parts and show as a shorter list.
    const ProjectFixture::ShellResult result = m_project->shell("SELECT f4 FROM t1 ORDER BY f0;");
    return result.output.split('\n', Qt::SkipEmptyParts);
}

void TestCompositeApplier::newTextsInEveryRecord()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    CompositeApplier applier([this](int id) { return m_project->object(id); });
    QVERIFY(applier.prepare(m_project->base(), *m_project->object(1), 4));
    QCOMPARE(applier.recordTotal(), 3);
    // The number names the record at work: 1 before the first step, and still 3, not 4, after the
    // last.
    QCOMPARE(applier.recordNumber(), 1);
    QVERIFY(run(&applier));
    QCOMPARE(applier.recordNumber(), 3);
    m_project->closeBase();
    QCOMPARE(storedTexts(), (QStringList{"Gift \"box\" (Riga) 25.12.2015 007", "Ann (Vilnius)  012",
                                         "Bob ()  1234"}));
}

void TestCompositeApplier::failuresLeaveEveryRecord_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("messages");

    QTest::newRow("a values answer not in two parts on record 2") << "1||,Ann" << "" << "";
    // The part before "||" is expected back from messages(); the other two rows leave messages()
    // empty.
    QTest::newRow("a values answer with messages on record 2") << "Wrong request format||m;" << ""
                                                               << "Wrong request format";
    // The trigger refuses record 3 alone, so the other records can be written and must still end
    // up with their old texts.
    QTest::newRow("an UPDATE that fails on record 3")
        << "" << "CREATE TRIGGER refuse BEFORE UPDATE OF f4 ON t1 WHEN NEW.f0 = 3 "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        << "";
}

void TestCompositeApplier::failuresLeaveEveryRecord()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    QFETCH(QString, answer);
    QFETCH(QString, trigger);
    QFETCH(QString, messages);
    if (!trigger.isEmpty())
        QVERIFY(m_project->runScript(trigger));
    // An empty answer turns the override off: the id becomes -1, which no record has, and the
    // trigger causes the failure instead.
    AnswerOverride applier([this](int id) { return m_project->object(id); }, answer.isEmpty() ? -1 : 2, answer);
    QVERIFY(applier.prepare(m_project->base(), *m_project->object(1), 4));
    MessageCatcher catcher;
    QVERIFY(!run(&applier));
    QCOMPARE(applier.messages(), messages);
    QVERIFY(catcher.contains("rolled back"));
    m_project->closeBase();
    QCOMPARE(storedTexts(), Before);
}

void TestCompositeApplier::noSuchCompositeField()
{
    CompositeApplier applier([this](int id) { return m_project->object(id); });
    // Field 1 exists but is not a Composite one, and field 40 does not exist; prepare() has to
    // refuse both.
    QVERIFY(!applier.prepare(m_project->base(), *m_project->object(1), 1));
    QVERIFY(!applier.prepare(m_project->base(), *m_project->object(1), 40));
}

VEXA_TEST_MAIN(TestCompositeApplier)
#include "tst_compositeApplier.moc"
