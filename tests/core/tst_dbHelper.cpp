/*
 * Exercises the DB helpers on a real SQLite base that a ProjectFixture supplies to each test that
 * needs one. Tables and fields are addressed by numeric ids, which become names such as t4, t4_9
 * or f2_d, and the tests compare the resulting schema text, rows and id sequence. The helpers
 * report failure in different ways, by an error text, by false or by an empty result, and
 * MessageCatcher picks up what they log. The last tests read a project's structure file and the
 * properties in its root element.
 */
#include "AsNobody.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "testMain.h"

#include "data/ScopedTransaction.h"
#include "data/dbHelper.h"
#include "classes/zizip/zizip.h"

#include <QDomDocument>
#include <QFile>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// The base helpers on real files: names, column types, creating, changing and dropping tables
// and columns, counting and reading.
class TestDbHelper : public QObject
{
    Q_OBJECT
private slots:
    void columnTypes_data();
    void columnTypes();
    void namesFromIdsOnly_data();
    void namesFromIdsOnly();
    void valueTexts_data();
    void valueTexts();
    void createTablesAndColumns();
    void hostileNamesNeverReachTheBase();
    void deleteColumnKeepsRowsSequenceAndIndexes();
    void modifyColumnTypeKeepsRowsSequenceAndIndexes();
    void modifyColumnTypeRunsOnlyOutsideATransaction();
    void deleteTableTakesIndexesAndSequence();
    void rowCountAndReadColumn();
    void loadStructureText_data();
    void loadStructureText();
    void loadStructureTextOfAMissingFile();
    void loadStructureTextOfAnUnreadableFile();
    void readProjectProperties();

private:
    // The CREATE statements of the whole base, sorted by object name, so a test can compare the
    // full structure in one go.
    static QStringList schema(QSqlDatabase *base);
    static QString sequenceOf(QSqlDatabase *base, const QString &table);
    // A failed QVERIFY2 in here returns only from this helper. The test is marked as failed, but
    // its remaining lines still run.
    static void exec(QSqlDatabase *base, const QString &sql);
};

// Indexes that SQLite makes by itself have no SQL text, and the WHERE clause leaves them out.
QStringList TestDbHelper::schema(QSqlDatabase *base)
{
    return ProjectFixture::firstColumn(base, QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name"));
}

// sqlite_sequence holds the highest id an AUTOINCREMENT table has ever given out, even after that
// row was deleted. Without an entry for the table the result is an empty string.
QString TestDbHelper::sequenceOf(QSqlDatabase *base, const QString &table)
{
    return ProjectFixture::firstColumn(base, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(table))
        .value(0);
}

void TestDbHelper::exec(QSqlDatabase *base, const QString &sql)
{
    QSqlQuery query(*base);
    QVERIFY2(query.exec(sql), qPrintable(sql + QLatin1String(": ") + query.lastError().text()));
}

// An empty type means that the kind gets no column. The last loop mixes such kinds with numbers
// like 0 and -1, which must give the same empty answer instead of a default type.
void TestDbHelper::columnTypes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("type");
    for (int kind : {1, 5, 8, 9, 21, 22, 25})
        QTest::addRow("text kind %d", kind) << kind << "TEXT";
    for (int kind : {2, 24})
        QTest::addRow("number kind %d", kind) << kind << "REAL default 0";
    QTest::newRow("date") << 3 << "INTEGER default 0";
    QTest::newRow("object") << 10 << "INTEGER";
    for (int kind : {20, 23, 26, 27, 0, 4, 30, -1})
        QTest::addRow("no column for kind %d", kind) << kind << "";
}

void TestDbHelper::columnTypes()
{
    QFETCH(int, kind);
    QFETCH(QString, type);
    QCOMPARE(DB::ColumnSqlType(kind), type);
}

// A table name is t and digits, with an optional second number after an underscore; a column name
// is f and digits, with an optional _d or _m. No row is accepted as both.
void TestDbHelper::namesFromIdsOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("column");
    QTest::newRow("data table") << "t12" << true << false;
    QTest::newRow("link table") << "t3_5" << true << false;
    QTest::newRow("record id") << "f0" << false << true;
    QTest::newRow("field") << "f17" << false << true;
    QTest::newRow("day column") << "f3_d" << false << true;
    QTest::newRow("month column") << "f3_m" << false << true;
    QTest::newRow("other suffix") << "f3_x" << false << false;
    QTest::newRow("statement after a name") << "t1; DROP TABLE t2" << false << false;
    // A blank at the end must count: the whole text has to match, not just its beginning.
    QTest::newRow("trailing blank") << "t1 " << false << false;
    QTest::newRow("capital") << "T1" << false << false;
    QTest::newRow("no digits") << "t" << false << false;
    // The second character is an Arabic-Indic digit. A test for digits in the Unicode sense would
    // accept it; only 0 to 9 may pass.
    QTest::newRow("other digits") << "t١" << false << false;
    // In many regular expressions "$" also matches before a final line break, so this row catches
    // a pattern that is not anchored to the very end.
    QTest::newRow("line break") << "f1\n" << false << false;
    QTest::newRow("struct is no data table") << "struct" << false << false;
}

void TestDbHelper::namesFromIdsOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, table);
    QFETCH(bool, column);
    QCOMPARE(DB::IsTableName(name), table);
    QCOMPARE(DB::IsColumnName(name), column);
}

// The real numbers are chosen for where common formatting goes wrong: six significant digits turn
// a million into 1e+06, and seventeen turn 0.3 into 0.29999999999999999.
void TestDbHelper::valueTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QVariant("a b") << "a b";
    QTest::newRow("integer") << QVariant(qlonglong(-17)) << "-17";
    QTest::newRow("real") << QVariant(1234.5) << "1234.5";
    QTest::newRow("whole real has no .0") << QVariant(2451545.0) << "2451545";
    QTest::newRow("small real") << QVariant(0.3) << "0.3";
    QTest::newRow("million has no exponent") << QVariant(1000000.0) << "1000000";
    QTest::newRow("negative real") << QVariant(-2.5) << "-2.5";
    // A QVariant without a value stands for NULL and becomes an empty text, the same as an empty
    // string would.
    QTest::newRow("NULL") << QVariant() << "";
}

void TestDbHelper::valueTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(DB::ValueText(value), text);
}

// Builds a small base step by step, then compares its complete schema, which also shows that the
// repeated calls added nothing twice.
void TestDbHelper::createTablesAndColumns()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(DB::CreateTableWithPK(base, 4));
    QVERIFY(DB::CreateTableWithPK(base, 4)); // already there: nothing to do
    QCOMPARE(DB::AddFieldColumn(base, 4, 1, 1), QString());
    // Kind 3 is a date and makes three columns at once: f2 for the date itself, f2_d for the day
    // and f2_m for the month.
    QCOMPARE(DB::AddFieldColumn(base, 4, 2, 3), QString());
    // Kind 10 holds the id of another record; its column comes with an index, ix_t4_f3 in the
    // schema below.
    QCOMPARE(DB::AddFieldColumn(base, 4, 3, 10), QString());
    QCOMPARE(DB::AddFieldColumn(base, 4, 4, 20), QString()); // a Label has no column
    QCOMPARE(DB::AddFieldColumn(base, 4, 2, 3), QString());  // already there
    // The smaller id goes first in the name, so both orders of the arguments mean the same link
    // table. Its two columns each get an index.
    QVERIFY(DB::CreateTable(base, 9, 4));                    // ids in either order: t4_9
    QCOMPARE(DB::AddColumn(base, QStringLiteral("t4"), QStringLiteral("f5"), QStringLiteral("REAL default 0")),
             QString());
    exec(base, QStringLiteral("CREATE TABLE IF NOT EXISTS struct (version TEXT)"));
    // struct is not a data table by IsTableName(), yet AddColumn() accepts it.
    QCOMPARE(DB::AddColumn(base, QStringLiteral("struct"), QStringLiteral("guid"), QStringLiteral("TEXT")), QString());

    // Sorted by name, byte by byte: ix_t4_9_f1 stands before ix_t4_f3 because "9" sorts before
    // "f". sqlite_sequence is there because of the AUTOINCREMENT keys.
    QCOMPARE(schema(base),
             QStringList({"CREATE INDEX ix_t4_9_f1 ON t4_9 (f1)", "CREATE INDEX ix_t4_9_f2 ON t4_9 (f2)",
                          "CREATE INDEX ix_t4_f3 ON t4 (f3)",
                          "CREATE TABLE sqlite_sequence(name,seq)",
                          "CREATE TABLE struct (version TEXT, guid TEXT)",
                          "CREATE TABLE t4 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 INTEGER default 0, "
                          "f2_d INTEGER default 0, f2_m INTEGER default 0, f3 INTEGER, f5 REAL default 0)",
                          "CREATE TABLE t4_9 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 INTEGER NOT NULL, "
                          "f2 INTEGER NOT NULL)"}));

    // Adding a column that exists is the base's error, returned as text.
    QCOMPARE(DB::AddColumn(base, QStringLiteral("t4"), QStringLiteral("f1"), QStringLiteral("TEXT")),
             QStringLiteral("duplicate column name: f1(Unable to execute statement)"));
    MessageCatcher catcher;
    // A negative id cannot give a name of t and digits, so no table is made and the call reports
    // it in the log.
    QVERIFY(!DB::CreateTableWithPK(base, -5));
    QVERIFY(catcher.contains(QStringLiteral("Create table error: ")));
}

// Tries each way a text could slip into a statement: as column name, as column type and as table
// name. Each call must refuse, and the schema must be the same afterwards.
void TestDbHelper::hostileNamesNeverReachTheBase()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(DB::CreateTableWithPK(base, 1));
    const QStringList before = schema(base);
    MessageCatcher catcher;
    QVERIFY(!DB::AddColumn(base, QStringLiteral("t1"), QStringLiteral("f2 TEXT, f3"), QStringLiteral("TEXT")).isEmpty());
    // The column name is fine here; it is the type that carries extra words and has to be refused.
    QVERIFY(!DB::AddColumn(base, QStringLiteral("t1"), QStringLiteral("f2"), QStringLiteral("TEXT COLLATE LOCALE"))
                 .isEmpty());
    QVERIFY(!DB::AddColumn(base, QStringLiteral("t1;DROP TABLE t1"), QStringLiteral("f2"), QStringLiteral("TEXT"))
                 .isEmpty());
    QVERIFY(!DB::DeleteColumn(base, QStringLiteral("t1"), QStringLiteral("f0 ; DROP TABLE t1")).isEmpty());
    // sqlite_sequence really exists, so SQLite alone would not turn it away for being missing; the
    // check of the name must.
    QVERIFY(!DB::ModifyColumnType(base, QStringLiteral("sqlite_sequence"), QStringLiteral("f1"),
                                  QStringLiteral("TEXT"))
                 .isEmpty());
    QVERIFY(!DB::DeleteTable(base, QStringLiteral("t1 ; DROP TABLE struct")));
    // 0 is also the answer for an empty table, so the refusal shows only in the log.
    QCOMPARE(DB::RowCount(base, QStringLiteral("t1 WHERE 1=0 UNION SELECT 5")), 0);
    QVERIFY(DB::ReadColumn(base, QStringLiteral("sqlite_master"), 1).isEmpty());
    QCOMPARE(schema(base), before);
    // One message for each of the eight calls above. This is what tells a refused RowCount() or
    // ReadColumn() from one that simply found nothing.
    QCOMPARE(catcher.messages().size(), 8);
}

// Deletes a date, an object field and a field that has no column, then checks that everything else
// is as before.
void TestDbHelper::deleteColumnKeepsRowsSequenceAndIndexes()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(DB::CreateTableWithPK(base, 2));
    for (auto field : {QPair<int, int>{1, 1}, {2, 3}, {3, 10}, {4, 10}})
        QCOMPARE(DB::AddFieldColumn(base, 2, field.first, field.second), QString());
    // This index spans f1 and f2_d. SQLite does not drop a column that an index uses, so deleting
    // f2 has to remove this index first, though its name does not follow the ix_t2_ pattern.
    exec(base, QStringLiteral("CREATE INDEX ix_other ON t2 (f1, f2_d)")); // made by another program
    exec(base, QStringLiteral("INSERT INTO t2 (f1, f2, f2_d, f2_m, f3, f4) VALUES ('a', 2451545, 1, 1, 7, 8), "
                              "('b', 0, 0, 0, -1, 9), ('c', 0, 0, 0, 3, 10)"));
    // Leaves ids 1 and 2 while the sequence stays at 3, so a sequence recomputed from the
    // remaining rows would be noticed.
    exec(base, QStringLiteral("DELETE FROM t2 WHERE f1 = 'c'"));

    // Deleting the date by its main name takes f2_d and f2_m along, so that f0, f1 and f4 are the
    // three columns left at the end.
    QCOMPARE(DB::DeleteColumn(base, 2, QStringLiteral("f2")), QString());
    QCOMPARE(DB::DeleteColumn(base, 2, QStringLiteral("f3")), QString());
    QCOMPARE(DB::DeleteColumn(base, 2, QStringLiteral("f7")), QString()); // never had a column

    QCOMPARE(base->record(QStringLiteral("t2")).count(), 3);
    QCOMPARE(base->record(QStringLiteral("t2")).fieldName(2), QStringLiteral("f4"));
    QCOMPARE(DB::ReadColumn(base, QStringLiteral("t2"), 1), (QHash<int, QString>{{1, "a"}, {2, "b"}}));
    // The last argument is the field's id and not a position: 4 reads f4, which by now is the
    // third column.
    QCOMPARE(DB::ReadColumn(base, QStringLiteral("t2"), 4), (QHash<int, QString>{{1, "8"}, {2, "9"}}));
    QCOMPARE(sequenceOf(base, QStringLiteral("t2")), QStringLiteral("3"));
    QCOMPARE(schema(base).filter(QStringLiteral("INDEX")), QStringList({"CREATE INDEX ix_t2_f4 ON t2 (f4)"}));

    // Dropping the day column alone leaves the date and the month.
    QCOMPARE(DB::AddFieldColumn(base, 2, 5, 3), QString());
    // Named with its suffix, only that single column goes, unlike the deletion of f2 above.
    QCOMPARE(DB::DeleteColumn(base, 2, QStringLiteral("f5_d")), QString());
    QVERIFY(base->record(QStringLiteral("t2")).contains(QStringLiteral("f5")));
    QVERIFY(base->record(QStringLiteral("t2")).contains(QStringLiteral("f5_m")));
}

// Changes a text column to a number and checks the values, the index texts, the column order and
// the sequence afterwards.
void TestDbHelper::modifyColumnTypeKeepsRowsSequenceAndIndexes()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(DB::CreateTableWithPK(base, 5));
    for (auto field : {QPair<int, int>{1, 1}, {2, 1}, {3, 10}})
        QCOMPARE(DB::AddFieldColumn(base, 5, field.first, field.second), QString());
    exec(base, QStringLiteral("CREATE INDEX ix_t5_f2 ON t5 (f2)"));
    // Four rows get ids 1 to 4, and the next statement deletes 3 and 4. The sequence stays at 4
    // above a highest id of 2, which a rebuilt table would lose unless it is carried over.
    exec(base, QStringLiteral("INSERT INTO t5 (f1, f2, f3) VALUES ('x', '12.5', 4), ('y', 'n/a', -1), "
                              "('z', '', 5), ('w', '7', 6)"));
    exec(base, QStringLiteral("DELETE FROM t5 WHERE f1 IN ('z', 'w')"));
    const QStringList indexesBefore = schema(base).filter(QStringLiteral("INDEX"));

    QCOMPARE(DB::ModifyColumnType(base, 5, QStringLiteral("f2"), QStringLiteral("REAL default 0")), QString());

    QSqlQuery query(*base);
    // typeof() gives the type each value is really stored as, since SQLite allows a text inside a
    // REAL column.
    QVERIFY(query.exec(QStringLiteral("SELECT f0, f1, f2, typeof(f2), f3 FROM t5 ORDER BY f0")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QCOMPARE(query.value(2), QVariant(12.5));
    // The text '12.5' has become a real number, not just a text in a column with a new type.
    QCOMPARE(query.value(3).toString(), QStringLiteral("real"));
    QCOMPARE(query.value(4).toInt(), 4);
    QVERIFY(query.next());
    QCOMPARE(query.value(1).toString(), QStringLiteral("y"));
    QCOMPARE(query.value(2).toString(), QStringLiteral("n/a")); // not a number: kept as it was
    QVERIFY(!query.next());

    QCOMPARE(sequenceOf(base, QStringLiteral("t5")), QStringLiteral("4"));
    QCOMPARE(schema(base).filter(QStringLiteral("INDEX")), indexesBefore);
    QVERIFY(schema(base).contains(QStringLiteral(
        "CREATE TABLE t5 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 REAL default 0, f3 INTEGER)")));
    // No table named t5_old may remain once the change is done.
    QVERIFY(!base->tables().contains(QStringLiteral("t5_old")));

    // The next record still gets a new id.
    exec(base, QStringLiteral("INSERT INTO t5 (f1) VALUES ('v')"));
    // The sequence was 4, so the new row gets id 5. Counting on from the highest remaining id
    // would have given 3, the id of a deleted record.
    QCOMPARE(DB::ReadColumn(base, QStringLiteral("t5"), 1).value(5), QStringLiteral("v"));

    QVERIFY(DB::ModifyColumnType(base, 5, QStringLiteral("f9"), QStringLiteral("TEXT")).contains("no such column"));
}

// Inside an open transaction the change must be refused with an error text, and the caller's
// transaction must be neither committed nor rolled back by the refusal.
void TestDbHelper::modifyColumnTypeRunsOnlyOutsideATransaction()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(DB::CreateTableWithPK(base, 5));
    QCOMPARE(DB::AddFieldColumn(base, 5, 1, 1), QString());
    ScopedTransaction transaction(*base);
    QVERIFY(!DB::ModifyColumnType(base, 5, QStringLiteral("f1"), QStringLiteral("INTEGER")).isEmpty());
    QVERIFY(transaction.isActive());
}

void TestDbHelper::deleteTableTakesIndexesAndSequence()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(DB::CreateTable(base, 1, 2));
    // sqlite_sequence gets its entry for t1_2 with the first insert; without a row there would be
    // nothing for the later check to find gone.
    exec(base, QStringLiteral("INSERT INTO t1_2 (f1, f2) VALUES (1, 1)"));
    QVERIFY(DB::DeleteTable(base, QStringLiteral("t1_2")));
    // Both indexes of the link table are gone with it. sqlite_sequence itself stays, as SQLite
    // does not allow it to be dropped.
    QCOMPARE(schema(base), QStringList({"CREATE TABLE sqlite_sequence(name,seq)"}));
    QCOMPARE(sequenceOf(base, QStringLiteral("t1_2")), QString());
    MessageCatcher catcher;
    // A table that is already gone is an error here, unlike DeleteColumn(), which accepts a column
    // that was never there.
    QVERIFY(!DB::DeleteTable(base, QStringLiteral("t1_2")));
    QVERIFY(catcher.contains(QStringLiteral("Delete table error: no such table: t1_2")));
}

void TestDbHelper::rowCountAndReadColumn()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(DB::CreateTableWithPK(base, 3));
    QCOMPARE(DB::AddFieldColumn(base, 3, 1, 2), QString());
    QCOMPARE(DB::RowCount(base, QStringLiteral("t3")), 0);
    // The column is REAL with default 0. An explicit NULL is stored as NULL and not as the
    // default, and 'text' stays text because it cannot be read as a number.
    exec(base, QStringLiteral("INSERT INTO t3 (f1) VALUES (1234.5), (2451545), (NULL), ('text')"));
    QCOMPARE(DB::RowCount(base, QStringLiteral("t3")), 4);
    // A table that does not exist counts as 0 rows.
    QCOMPARE(DB::RowCount(base, QStringLiteral("t8")), 0);
    // The row with NULL keeps its key and has an empty text, so every row of the table appears in
    // the result.
    QCOMPARE(DB::ReadColumn(base, QStringLiteral("t3"), 1),
             (QHash<int, QString>{{1, "1234.5"}, {2, "2451545"}, {3, ""}, {4, "text"}}));
    QVERIFY(DB::ReadColumn(base, QStringLiteral("t3"), 9).isEmpty());
}

// The structure file may be a packed container or plain text, and both must load to the same
// string.
void TestDbHelper::loadStructureText_data()
{
    QTest::addColumn<bool>("container");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");

    const QByteArray structure = ProjectFixture::workedExample().toUtf8();
    QTest::newRow("container") << true << structure << QString::fromUtf8(structure);
    QTest::newRow("plain file") << false << structure << QString::fromUtf8(structure);
    // The length is given because the constructor would otherwise stop at the zero byte: 13 bytes
    // of text, with two each for the Cyrillic letters, then the zero and 7 bytes of rest make 21.
    QTest::newRow("plain file up to its zero byte") << false << QByteArray("<DB>ёж</DB>\0<rest/>", 21)
                                                    << QStringLiteral("<DB>ёж</DB>");
    // The references with two digits, decimal or hexadecimal, each turn into one blank, while the
    // one with four digits is left for the XML parser. The doubly escaped sign at the end comes
    // out as a plain less-than sign.
    QTest::newRow("short references become blanks, four digits stay")
        << true << QByteArray("<DB a=\"x&#12;y&#x41;z&#0034;&amp;lt;\"/>")
        << QStringLiteral("<DB a=\"x y z&#0034;<\"/>");
    QTest::newRow("empty plain file") << false << QByteArray() << QString();
}

void TestDbHelper::loadStructureText()
{
    QFETCH(bool, container);
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);

    ProjectFixture fixture;
    const QString path = fixture.folder() + QStringLiteral("/Vexa4_5.vst");
    if (container) {
        QVERIFY(zizip::write(QFile::encodeName(path).constData(), stored));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    // Loading must not leave the process in another working folder, since relative paths elsewhere
    // depend on it.
    const QString cwd = QDir::currentPath();
    QCOMPARE(DB::LoadStructureText(&fixture, fixture.projectName()), expected);
    QCOMPARE(QDir::currentPath(), cwd);
    // Nothing may be shown to the user on success, and that includes the empty file.
    QVERIFY(fixture.shown.isEmpty());
}

// A missing file or project gives an empty text without a message, and asking for it must not
// create the file or the project folder.
void TestDbHelper::loadStructureTextOfAMissingFile()
{
    ProjectFixture fixture;
    QCOMPARE(DB::LoadStructureText(&fixture, fixture.projectName()), QString());
    QCOMPARE(DB::LoadStructureText(&fixture, QStringLiteral("No such project")), QString());
    QVERIFY(fixture.shown.isEmpty());
    QVERIFY(!QFile::exists(fixture.folder() + QStringLiteral("/Vexa4_5.vst")));
    QVERIFY(!QFile::exists(fixture.projectFolder(QStringLiteral("No such project"))));
}

// Unlike a missing file, one that exists but cannot be opened is told to the user, with its full
// path, and the result is again empty.
void TestDbHelper::loadStructureTextOfAnUnreadableFile()
{
    VEXA_AS_NOBODY();
    ProjectFixture fixture;
    QFile file(fixture.folder() + QStringLiteral("/Vexa4_5.vst"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<DB/>");
    file.close();
    // Only the write permission remains, so the file is found but opening it for reading fails.
    // This binds an ordinary user, not root.
    QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    MessageCatcher catcher;
    QCOMPARE(DB::LoadStructureText(&fixture, fixture.projectName()), QString());
    QCOMPARE(fixture.shown, QStringList{QLatin1String("message0:Cannot open file ") + file.fileName()});
}

void TestDbHelper::readProjectProperties()
{
    QDomDocument document;
    QVERIFY(document.setContent(ProjectFixture::workedExample()));
    const projectInfo info = DB::ReadProjectProperties(document.documentElement());
    QCOMPARE(info.name, QStringLiteral("Demo \"Shop\" & Co"));
    QCOMPARE(info.author, QStringLiteral("Ann"));
    for (const QString &empty : {info.site, info.email, info.code, info.password, info.remarks, info.archivePath})
        QCOMPARE(empty, QString());

    // Attributes that are absent give empty fields. The others must arrive unchanged: blanks
    // around the code stay, the four-digit reference becomes a real line break, and %1 is not
    // taken for a place to fill in.
    QVERIFY(document.setContent(QStringLiteral("<DB ver=\"4.5\" pcode=\" 7 \" ppass=\"x&#0010;y\" prem=\"%1 %2\"/>")));
    const projectInfo partial = DB::ReadProjectProperties(document.documentElement());
    QCOMPARE(partial.name, QString());
    QCOMPARE(partial.code, QStringLiteral(" 7 "));
    QCOMPARE(partial.password, QStringLiteral("x\ny"));
    QCOMPARE(partial.remarks, QStringLiteral("%1 %2"));
}

// The moc output is included below because a class with Q_OBJECT is declared in this source file
// and not in a header.
VEXA_TEST_MAIN(TestDbHelper)
#include "tst_dbHelper.moc"
