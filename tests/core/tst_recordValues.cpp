/*
 * Checks how stored values of one record are fetched by textual requests of the form
 * id||,table||+field, where further ||.table||+field steps follow links. initTestCase builds three
 * linked tables once, and the later tests only read them. The answers test compares the joined
 * text of getRecordValues: an error part before ||m; and id||,value pairs after it.
 * readerServesManyRecords builds one RecordValueReader from its requests and uses it for several
 * records.
 */
#include "ProjectFixture.h"
#include "structure/RecordValueReader.h"
#include "testMain.h"

#include <QSqlQuery>

// Reading one record's stored values, directly and through object links, as the recalculation
// and the composite formula application ask for them.
class TestRecordValues : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void readerServesManyRecords();

private:
    ProjectFixture m_project;
    int m_client = -1;
    int m_order = -1;
    int m_orphan = -1;
};

void TestRecordValues::initTestCase()
{
    QVERIFY(m_project.isValid());
    QSqlDatabase *base = m_project.base();
    QSqlQuery query(*base);
    QVERIFY(query.exec("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 REAL default 0)"));
    QVERIFY(query.exec("CREATE TABLE t2 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 REAL default 0, f3 TEXT, "
                       "f4 INTEGER, f5 INTEGER)"));
    QVERIFY(query.exec("CREATE TABLE t3 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 INTEGER)"));
    m_client = m_project.insertRow("t1", {{"f1", "Smith"}, {"f2", 12.5}});
    const int owner = m_project.insertRow("t3", {{"f1", m_client}});
    // f4 links straight to the client in t1, while f5 reaches the same client through the t3 row,
    // so one-step and two-step paths can both end at Smith.
    m_order = m_project.insertRow("t2", {{"f1", 150}, {"f3", "x"}, {"f4", m_client}, {"f5", owner}});
    // f4 and f5 stay NULL here, which gives the empty-link case its record.
    m_orphan = m_project.insertRow("t2", {{"f1", 7}});
    QVERIFY(m_order > 0 && m_orphan > 0);
}

void TestRecordValues::answers_data()
{
    QTest::addColumn<bool>("orphan");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("answer");

    QTest::newRow("no request") << false << QStringList() << "||m;";
    QTest::newRow("two direct fields in entry order")
        << false << QStringList{"5||,2||+3", "6||,2||+1"} << "||m;5||,x||:6||,150";
    QTest::newRow("the same direct field twice") << false << QStringList{"1||,2||+1", "2||,2||+1"}
                                                 << "||m;1||,150||:2||,150";
    QTest::newRow("a direct step reads the record's own table whatever object it names")
        << false << QStringList{"1||,9||+1"} << "||m;1||,150";
    QTest::newRow("one link step") << false << QStringList{"12||,2||+4||.1||+1", "14||,2||+4||.1||+2"}
                                   << "||m;12||,Smith||:14||,12.5";
    // The order's f5 selects the t3 row, that row's f1 selects the t1 row, and its f1 holds Smith.
    QTest::newRow("two link steps") << false << QStringList{"3||,2||+5||.3||+1||.1||+1"} << "||m;3||,Smith";
    QTest::newRow("an empty link gives an empty value") << true << QStringList{"3||,2||+4||.1||+1", "4||,2||+1"}
                                                        << "||m;3||,||:4||,7";
    // Entry 7 has no ||, at all and entry 8 has one too many. Both are dropped without an error,
    // and entry 9 is still answered.
    QTest::newRow("entries without a key path are passed over")
        << false << QStringList{"7", "8||,2||+1||,x", "9||,2||+3"} << "||m;9||,x";
    // One malformed path voids the whole answer: entry 1 alone would give 150, yet no value is
    // returned.
    QTest::newRow("a step without its separator") << false << QStringList{"1||,2||+1", "2||,23"}
                                                  << "Wrong request format||m;";
    QTest::newRow("a step that is no id") << false << QStringList{"2||,2||+f1; DROP TABLE t1"}
                                          << "Wrong request format||m;";
    QTest::newRow("a table the base does not have") << false << QStringList{"1||,2||+4||.8||+1"}
                                                     << "Database operation failed||m;";
    QTest::newRow("a column the base does not have") << false << QStringList{"1||,2||+9"}
                                                      << "Database operation failed||m;";
}

void TestRecordValues::answers()
{
    QFETCH(bool, orphan);
    QFETCH(QStringList, requests);
    QFETCH(QString, answer);
    QCOMPARE(getRecordValues(*m_project.base(), 2, orphan ? m_orphan : m_order, requests), answer);
}

void TestRecordValues::readerServesManyRecords()
{
    // The requests are given once, at construction, so their form and ids can be checked before a
    // record is read.
    RecordValueReader reader(*m_project.base(), 2, {"1||,2||+1", "2||,2||+4||.1||+1"});
    QVERIFY(reader.isWellFormed());
    QCOMPARE(reader.valueIds(), (QList<int>{1, 2}));
    QList<QPair<int, QString>> values;
    QString error;
    QVERIFY(reader.read(m_order, &values, &error));
    QCOMPARE(values, (QList<QPair<int, QString>>{{1, "150"}, {2, "Smith"}}));
    // The same list is passed again and must hold just this record's values, so read replaces
    // earlier content.
    QVERIFY(reader.read(m_orphan, &values, &error));
    QCOMPARE(values, (QList<QPair<int, QString>>{{1, "7"}, {2, ""}}));
    // A record that does not exist is no failure: read returns true with an empty value per
    // request.
    QVERIFY(reader.read(9999, &values, &error));
    QCOMPARE(values, (QList<QPair<int, QString>>{{1, ""}, {2, ""}}));
}

VEXA_TEST_MAIN(TestRecordValues)
#include "tst_recordValues.moc"
