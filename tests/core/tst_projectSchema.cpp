/*
 * Checks which tables, columns and indexes the DB helpers make from objects, and how DBOptimizer
 * restores the indexes. A ProjectFixture supplies the base, either with the worked example or
 * empty, and the result is read through the sqlite3 shell, QSqlRecord or sqlite_master. Tests that
 * use the shell or the optimiser close the fixture's connection first, so that the base is free
 * for another one. Several tests damage a good base on purpose and then expect the helper to
 * repair it.
 */
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omObjField.h"
#include "OM/omObject.h"
#include "data/DBOptimizer.h"
#include "data/ScopedTransaction.h"
#include "data/dbHelper.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

// The base layout of whole structures: tables, columns and indexes made from objects, checked by
// the sqlite3 shell, and the optimiser that brings a base back to the index rule.
class TestProjectSchema : public QObject
{
    Q_OBJECT
private slots:
    void workedExampleSchema();
    void otherProgramsWorkOnTheBase();
    void equalLinkObjectGetsItsLinkTable();
    void addColumnsCompletesAnOlderTable();
    void structTableGainsGuid();
    void optimiserBringsIndexesToTheRule();
    void optimiserWithoutBase();

private:
    static QStringList indexNames(QSqlDatabase *base);
};

QStringList TestProjectSchema::indexNames(QSqlDatabase *base)
{
    // Sorted by name, so lists can be compared whatever order the indexes were made in.
    return ProjectFixture::firstColumn(base, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
}

void TestProjectSchema::workedExampleSchema()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    ProjectFixture fixture;
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    // The shell is a program of its own and needs the base released.
    fixture.closeBase();

    // Object 0 has no table; Labels, Paints, Links to field and Reminders have no column; a Date
    // has its day and month; key fields, Object fields and the unique Name are indexed.
    const ProjectFixture::ShellResult result = fixture.shell(QStringLiteral(".schema\n"));
    QCOMPARE(result.error, QString());
    // The order is part of the check, as .schema lists things as they were made. SQLite adds
    // sqlite_sequence itself with the first AUTOINCREMENT table, which is why it follows t1. The
    // gaps at f6 and f9 in t1 are fields without a column.
    QCOMPARE(result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({
                 "CREATE TABLE struct (guid TEXT, version TEXT);",
                 "CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 REAL default 0, "
                 "f3 INTEGER default 0, f3_d INTEGER default 0, f3_m INTEGER default 0, f4 TEXT, f5 TEXT, "
                 "f7 TEXT, f8 TEXT, f10 TEXT);",
                 "CREATE TABLE sqlite_sequence(name,seq);",
                 "CREATE INDEX ix_t1_f1 ON t1 (f1);",
                 "CREATE TABLE t2 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 REAL default 0, f2 INTEGER, "
                 "f3 INTEGER default 0, f3_d INTEGER default 0, f3_m INTEGER default 0, f4 REAL default 0, "
                 "f5 REAL default 0, f6 TEXT);",
                 "CREATE INDEX ix_t2_f1 ON t2 (f1);",
                 "CREATE INDEX ix_t2_f2 ON t2 (f2);",
                 "CREATE TABLE t3 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 REAL default 0, f3 INTEGER);",
                 "CREATE INDEX ix_t3_f1 ON t3 (f1);",
                 "CREATE INDEX ix_t3_f3 ON t3 (f3);",
             }));
}

void TestProjectSchema::otherProgramsWorkOnTheBase()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    ProjectFixture fixture;
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    // The returned number is the new record's f0, which the next row stores as its link to the
    // client.
    const int client = fixture.insertRow(QStringLiteral("t1"), {{"f1", QStringLiteral("Ёлкин")}, {"f2", 5}});
    fixture.insertRow(QStringLiteral("t2"), {{"f1", 1}, {"f2", client}, {"f3", 2451545}, {"f3_d", 1}, {"f3_m", 1}});
    fixture.closeBase();

    // The added and deleted client also passes through the index on f1, and integrity_check would
    // report an index that disagrees with its table.
    const ProjectFixture::ShellResult result = fixture.shell(QStringLiteral(
        "INSERT INTO t1 (f1) VALUES ('Šiauliai');\n"
        "INSERT INTO t3 (f1, f2, f3) VALUES ('Gift', 2, 1);\n"
        "UPDATE t2 SET f4 = 12.5 WHERE f2 = 1;\n"
        "DELETE FROM t1 WHERE f1 = 'Šiauliai';\n"
        "SELECT f0, f1 FROM t1 ORDER BY f1;\n"
        "SELECT f4 FROM t2;\n"
        "PRAGMA integrity_check;\n"));
    QCOMPARE(result.error, QString());
    // The client has f0 = 1, so the UPDATE with f2 = 1 finds the row linked to it and 12.5 comes
    // back.
    QCOMPARE(result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({"1|Ёлкин", "12.5", "ok"}));
}

void TestProjectSchema::equalLinkObjectGetsItsLinkTable()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    omObject link(7, QStringLiteral("Orders of clients"), 5);
    // Type 2 makes this an equal-link object, whose table is named after the two objects it joins
    // and not after its own id 7.
    link.type = 2;
    for (int i = 1; i <= 2; ++i) {
        // The cast relies on type 10 creating an omObjField.
        auto *field = static_cast<omObjField *>(omField::createField(10, i, QStringLiteral("In")));
        field->inLink = true;
        // The ids are given as 5 and then 3, so the name t3_5 shows that the smaller one goes
        // first whatever the field order.
        field->linkedObjectId = i == 1 ? 5 : 3; // joins 5 and 3: the table is t3_5
        link.fields.append(field);
    }
    link.fields.append(omField::createField(2, 3, QStringLiteral("Share")));
    link.fields.append(omField::createField(10, 4, QStringLiteral("Manager")));
    QCOMPARE(DB::TableName(&link), QStringLiteral("t3_5"));
    // Both in-link fields and the ordinary Object field f4 are indexed; f3 is not.
    QCOMPARE(DB::IndexedColumns(&link), QStringList({"f1", "f2", "f4"}));
    DB::AddColumns(base, &link);

    const QSqlRecord record = base->record(QStringLiteral("t3_5"));
    // f0 and one column for each of the four fields.
    QCOMPARE(record.count(), 5);
    QCOMPARE(record.fieldName(3), QStringLiteral("f3"));
    QCOMPARE(record.fieldName(4), QStringLiteral("f4"));
    QCOMPARE(indexNames(base), QStringList({"ix_t3_5_f1", "ix_t3_5_f2", "ix_t3_5_f4"}));

    // Without exactly two in-link fields an equal-link object has no table.
    delete link.fields.takeFirst();
    // One in-link field is left after the removal, so there is no pair to name a table after.
    QCOMPARE(DB::TableName(&link), QString());
    QVERIFY(DB::IndexedColumns(&link).isEmpty());
    omObject system(0, QStringLiteral("~Objects and forms"), 2);
    QCOMPARE(DB::TableName(&system), QString());
}

void TestProjectSchema::addColumnsCompletesAnOlderTable()
{
    ProjectFixture fixture;
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    QSqlDatabase *base = fixture.base();
    // The row is stored before the table is damaged, so the test can follow its values through the
    // repair.
    const int row = fixture.insertRow(QStringLiteral("t2"), {{"f6", QStringLiteral("3 days")}});
    // An empty string means success. The Date's three columns are all looked for below, however
    // many of them this removes.
    QCOMPARE(DB::DeleteColumn(base, 2, QStringLiteral("f3")), QString());
    QSqlQuery(*base).exec(QStringLiteral("DROP INDEX ix_t2_f2"));

    // The table exists already, so this adds what is missing and must not make it anew.
    DB::AddColumns(base, fixture.object(2));
    const QSqlRecord record = base->record(QStringLiteral("t2"));
    for (const char *column : {"f3", "f3_d", "f3_m"})
        QVERIFY2(record.contains(QLatin1String(column)), column);
    QVERIFY(indexNames(base).contains(QStringLiteral("ix_t2_f2")));
    QCOMPARE(DB::ReadColumn(base, QStringLiteral("t2"), 6).value(row), QStringLiteral("3 days"));
    // The stored row gets the column's default, 0, when f3 is added again.
    QCOMPARE(DB::ReadColumn(base, QStringLiteral("t2"), 3).value(row), QStringLiteral("0"));
}

void TestProjectSchema::structTableGainsGuid()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(QSqlQuery(*base).exec(QStringLiteral("CREATE TABLE struct (xml TEXT)")));
    QVERIFY(DB::EnsureStructTable(base));
    // The repeated call must change nothing: the table ends with two columns, not a second guid.
    QVERIFY(DB::EnsureStructTable(base));
    const QSqlRecord record = base->record(QStringLiteral("struct"));
    QCOMPARE(record.count(), 2);
    QCOMPARE(record.fieldName(0), QStringLiteral("xml"));
    QCOMPARE(record.fieldName(1), QStringLiteral("guid"));
}

void TestProjectSchema::optimiserBringsIndexesToTheRule()
{
    ProjectFixture fixture;
    QVERIFY(fixture.createProject(ProjectFixture::workedExample()));
    QSqlDatabase *base = fixture.base();
    // Taken from a base just made, before any index is changed, so it serves as the rule.
    const QStringList rule = indexNames(base);
    QSqlQuery query(*base);
    QVERIFY(query.exec(QStringLiteral("DROP INDEX ix_t2_f2")));
    QVERIFY(query.exec(QStringLiteral("CREATE INDEX ix_t1_f5 ON t1 (f5)")));   // no longer asked for
    QVERIFY(query.exec(QStringLiteral("DROP INDEX ix_t3_f3")));
    QVERIFY(query.exec(QStringLiteral("CREATE INDEX ix_t3_f3 ON t3 (f2)")));   // right name, wrong column
    QVERIFY(query.exec(QStringLiteral("CREATE INDEX by_hand ON t1 (f4)")));    // another program's
    {
        // One transaction for the 2000 rows avoids a commit for each. The block ends it before the
        // DELETE below.
        ScopedTransaction filling(*base);
        for (int i = 0; i < 2000; ++i)
            fixture.insertRow(QStringLiteral("t3"), {{"f1", QString(200, QLatin1Char('x'))}});
        QVERIFY(filling.commit());
    }
    // Deleting leaves the freed pages in the file, so the file gets smaller only when the base is
    // compacted.
    QVERIFY(query.exec(QStringLiteral("DELETE FROM t3")));
    fixture.closeBase();
    // Measured with the base closed, so no change is still waiting to reach the file.
    const qint64 sizeBefore = QFileInfo(fixture.basePath()).size();

    DBOptimizer optimizer(&fixture);
    QVERIFY(optimizer.OptimizeDatabase(fixture.projectName()));
    // The fixture records the progress calls it gets, so this fixes both the steps and their
    // order.
    QCOMPARE(fixture.shown, QStringList({"show", "text:Creating indexes", "text:Compress database", "hide"}));

    QStringList expected = rule;
    // The index made by hand must survive, while ix_t1_f5 is missing from the expected list and
    // must be gone.
    expected.append(QStringLiteral("by_hand"));
    expected.sort();
    QCOMPARE(indexNames(fixture.base()), expected);
    QSqlQuery check(*fixture.base());
    // The list of names cannot tell a rebuilt index from the wrong one of the same name, so the
    // definition is read as well.
    QVERIFY(check.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ix_t3_f3'")));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("CREATE INDEX ix_t3_f3 ON t3 (f3)"));
    QVERIFY(QFileInfo(fixture.basePath()).size() < sizeBefore);
    // The optimiser's named connection must be removed again and not stay registered with Qt.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("db_opt")));
}

void TestProjectSchema::optimiserWithoutBase()
{
    ProjectFixture fixture;
    DBOptimizer optimizer(&fixture);
    MessageCatcher catcher;
    QVERIFY(!optimizer.OptimizeDatabase(QStringLiteral("Nothing")));
    QVERIFY(catcher.contains(QStringLiteral("Cannot load file ")));
    QVERIFY(fixture.shown.isEmpty());
    // Opening a missing path with SQLite normally creates the file, so this shows that the failed
    // call left no empty base behind.
    QVERIFY(!QFileInfo::exists(fixture.projectFolder(QStringLiteral("Nothing")) + QStringLiteral("/Vexa4_5.vdb")));
}

VEXA_TEST_MAIN(TestProjectSchema)
#include "tst_projectSchema.moc"
