/*
 * Runs SQL through Qt's database classes and compares what the driver returns with what SQLite
 * itself reports, such as typeof(), row counts and error texts. Every test makes its own
 * ProjectFixture, so tables and locks do not pass from one test to another. Tests of connect
 * options and of locking between connections add a second connection with open(), and two tests
 * use the sqlite3 shell as a separate process on the same file. A second connection lives in an
 * inner block, because its copies and queries must be gone before removeDatabase() is called for
 * its name.
 */
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "data/ScopedTransaction.h"
#include "data/dbHelper.h"
#include "sqldriver/SQLiteDriver.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// The driver "SQLITEX" on real files: opening, binding and reading values, moving through
// results, transactions and the exclusive lock that keeps other programs out.
class TestSqliteDriver : public QObject
{
    Q_OBJECT
private slots:
    void registeredUnderItsName();
    void valuesKeepTheirTypes_data();
    void valuesKeepTheirTypes();
    void placeholders_data();
    void placeholders();
    void parameterCountMismatchIsAnError();
    void secondStatementIsRefused();
    void errorTextJoinsDatabaseAndDriverTexts();
    void resultsMoveForwardAndBack();
    void lastInsertIdAndAffectedRows();
    void noCreateNeverCreatesAFile();
    void readOnlyRefusesWrites();
    void unknownOptionIsReported();
    void busyTimeoutWaitsThenFails();
    void scopedTransactionRollsBackUnlessCommitted();
    void exclusiveLockKeepsOtherProgramsOut();
    void closingReleasesTheFileWithQueriesAlive();

private:
    // Adds a connection called name and tries to open it. The caller checks isOpen(), and removes
    // the name once the returned copy is out of scope.
    QSqlDatabase open(const QString &name, const QString &path, const QString &options = QString());
};

QSqlDatabase TestSqliteDriver::open(const QString &name, const QString &path, const QString &options)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, name);
    db.setDatabaseName(path);
    // Options take effect only when a connection opens, so they are set before open().
    db.setConnectOptions(options);
    // The result is not checked here since some tests want the opening to fail; the state stays
    // readable in the returned object.
    db.open();
    return db;
}

void TestSqliteDriver::registeredUnderItsName()
{
    // The name is written out instead of taken from DriverName, so a change of the constant shows
    // up here.
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("SQLITEX")));
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY2(base->isOpen(), qPrintable(base->lastError().text()));
    QVERIFY(QFileInfo::exists(fixture.basePath()));
    for (auto feature : {QSqlDriver::Transactions, QSqlDriver::PreparedQueries, QSqlDriver::PositionalPlaceholders,
                         QSqlDriver::BLOB, QSqlDriver::Unicode, QSqlDriver::LastInsertId})
        QVERIFY(base->driver()->hasFeature(feature));
    // Without this feature QSqlQuery::size() gives -1, which resultsMoveForwardAndBack() relies
    // on.
    QVERIFY(!base->driver()->hasFeature(QSqlDriver::QuerySize));
}

void TestSqliteDriver::valuesKeepTheirTypes_data()
{
    // The text is pasted after the column name in CREATE TABLE, so it can carry a default as well,
    // or be empty for a column without a type.
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<QVariant>("read");

    QTest::newRow("text") << "TEXT" << QVariant(QStringLiteral("ёлка")) << "text" << QVariant(QStringLiteral("ёлка"));
    QTest::newRow("empty text stays text") << "TEXT" << QVariant(QString(QLatin1String(""))) << "text"
                                           << QVariant(QString(QLatin1String("")));
    // Only the QString inside the variant is null. The driver has to bind it as text of length 0,
    // so typeof() says "text" and the value read is not null.
    QTest::newRow("null QString is an empty text, not NULL")
        << "TEXT" << QVariant(QString()) << "text" << QVariant(QString(QLatin1String("")));
    // SQLite integers have up to 64 bits, so an int is read back as qlonglong.
    QTest::newRow("int") << "INTEGER" << QVariant(42) << "integer" << QVariant(qlonglong(42));
    // 2 to the power of 40 does not fit into 32 bits, so binding or reading it as an int would
    // lose it.
    QTest::newRow("large integer") << "INTEGER" << QVariant(qlonglong(1) << 40) << "integer"
                                   << QVariant(qlonglong(1) << 40);
    QTest::newRow("bool") << "INTEGER" << QVariant(true) << "integer" << QVariant(qlonglong(1));
    QTest::newRow("double") << "REAL" << QVariant(1234.5) << "real" << QVariant(1234.5);
    // The value is bound as text; SQLite converts it because of the column's declared type. The
    // same text in a TEXT column would stay text.
    QTest::newRow("numeric text in a REAL column becomes a number")
        << "REAL default 0" << QVariant(QStringLiteral("12.5")) << "real" << QVariant(12.5);
    QTest::newRow("numeric text in an INTEGER column becomes a number")
        << "INTEGER default 0" << QVariant(QStringLiteral("2451545")) << "integer" << QVariant(qlonglong(2451545));
    // The length 4 is given because the second byte is zero and would otherwise end the data after
    // "a". The column has no type, so SQLite stores the blob as it is.
    QTest::newRow("blob with zero bytes") << "" << QVariant(QByteArray("a\0b\xff", 4)) << "blob"
                                          << QVariant(QByteArray("a\0b\xff", 4));
    QTest::newRow("invalid variant is NULL") << "INTEGER" << QVariant() << "null" << QVariant();
    // A variant can have a type and still be null. It is stored as NULL, and reading gives an
    // invalid variant, so the type Int does not come back.
    QTest::newRow("null int is NULL") << "INTEGER" << QVariant(QVariant::Int) << "null" << QVariant();
}

void TestSqliteDriver::valuesKeepTheirTypes()
{
    QFETCH(QString, columnType);
    QFETCH(QVariant, bound);
    QFETCH(QString, storedType);
    QFETCH(QVariant, read);

    ProjectFixture fixture;
    QSqlQuery query(*fixture.base());
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 %1)").arg(columnType)));
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO t1 (f1) VALUES (?)")));
    query.addBindValue(bound);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    // typeof() reports the storage class SQLite chose, which shows a wrong binding even when the
    // value read looks right.
    QVERIFY(query.exec(QStringLiteral("SELECT typeof(f1), f1 FROM t1")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), storedType);
    const QVariant value = query.value(1);
    // Comparing variants may convert numbers, so an int 42 can equal a qlonglong 42. The type is
    // therefore compared on its own, before the value.
    QCOMPARE(value.userType(), read.userType());
    QCOMPARE(value.isNull(), read.isNull());
    QCOMPARE(query.isNull(1), read.isNull());
    QCOMPARE(value, read);
}

void TestSqliteDriver::placeholders_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names"); // empty: bound by position
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("positional") << "SELECT ? || '-' || ?" << QStringList() << QVariantList{"a", "b"} << "a-b";
    // Values are bound in the opposite order to the placeholders, so the result "a-b" shows that
    // names and not positions decide.
    QTest::newRow("named") << "SELECT :first || '-' || :second" << QStringList{":second", ":first"}
                           << QVariantList{"b", "a"} << "a-b";
    // One bindValue() call has to fill both places.
    QTest::newRow("named twice") << "SELECT :x || '-' || :x" << QStringList{":x"} << QVariantList{"z"} << "z-z";
    // Only :v is a parameter. Counting the colon or question mark inside the quotes as well would
    // leave more parameters than values, which the driver reports as an error.
    QTest::newRow("colon and question mark inside a literal stay text")
        << "SELECT 'a:b?' || :v" << QStringList{":v"} << QVariantList{"!"} << "a:b?!";
    // The value holds a placeholder, an argument mark and a closing quote; it comes back unchanged
    // only if it is never pasted into the SQL text.
    QTest::newRow("value that looks like a placeholder stays a value")
        << "SELECT ?" << QStringList() << QVariantList{":x %1 '; DROP TABLE t"} << ":x %1 '; DROP TABLE t";
}

void TestSqliteDriver::placeholders()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QVariantList, values);
    QFETCH(QString, expected);

    ProjectFixture fixture;
    QSqlQuery query(*fixture.base());
    QVERIFY(query.prepare(sql));
    for (int i = 0; i < values.size(); ++i) {
        if (names.isEmpty())
            query.addBindValue(values.at(i));
        else
            query.bindValue(names.at(i), values.at(i));
    }
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), expected);
}

void TestSqliteDriver::parameterCountMismatchIsAnError()
{
    ProjectFixture fixture;
    QSqlQuery query(*fixture.base());
    QVERIFY(query.prepare(QStringLiteral("SELECT ?, ?")));
    query.addBindValue(1);
    // Preparing succeeds, as the statement itself is valid; the one value for two places is
    // noticed only when it is executed.
    QVERIFY(!query.exec());
    QVERIFY(query.lastError().isValid());
}

void TestSqliteDriver::secondStatementIsRefused()
{
    ProjectFixture fixture;
    QSqlQuery query(*fixture.base());
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY)")));
    QVERIFY(!query.exec(QStringLiteral("SELECT 1; DROP TABLE t1")));
    // Refusing has to come before running: the table is still there, so the DROP was not executed.
    QVERIFY(fixture.base()->tables().contains(QStringLiteral("t1")));
    // A trailing comment or semicolon is no second statement.
    QVERIFY(query.exec(QStringLiteral("SELECT 1; -- done")));
    QVERIFY(query.next());
}

void TestSqliteDriver::errorTextJoinsDatabaseAndDriverTexts()
{
    ProjectFixture fixture;
    QSqlQuery query(*fixture.base());
    QVERIFY(!query.exec(QStringLiteral("SELECT * FROM t99")));
    // The database's text comes first and the driver's follows in brackets, with no space between
    // them.
    QCOMPARE(DB::ErrorText(query.lastError()), QStringLiteral("no such table: t99(Unable to execute statement)"));
}

void TestSqliteDriver::resultsMoveForwardAndBack()
{
    ProjectFixture fixture;
    QSqlQuery query(*fixture.base());
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY, f1 TEXT)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO t1 (f1) VALUES ('a'), ('b'), ('c'), ('d')")));

    QVERIFY(query.exec(QStringLiteral("SELECT f1 FROM t1 ORDER BY f0")));
    QVERIFY(query.isSelect());
    // The number of rows is unknown until they have been read, so loops have to rely on next().
    QCOMPARE(query.size(), -1);
    QStringList forward;
    while (query.next())
        forward << query.value(0).toString();
    QCOMPARE(forward, QStringList({"a", "b", "c", "d"}));
    // Asking again past the end stays false and does not start the statement over.
    QVERIFY(!query.next());

    // SQLite steps through a statement only forward, so these moves, made after the end was
    // reached, check the driver's own handling of rows already read. Positions count from 0:
    // seek(1) is "b", previous() from there is "a", and seek(2) goes forward again to "c".
    QVERIFY(query.last());
    QCOMPARE(query.value(0).toString(), QStringLiteral("d"));
    QVERIFY(query.seek(1));
    QCOMPARE(query.value(0).toString(), QStringLiteral("b"));
    QVERIFY(query.previous());
    QCOMPARE(query.value(0).toString(), QStringLiteral("a"));
    QVERIFY(query.seek(2));
    QCOMPARE(query.value(0).toString(), QStringLiteral("c"));
    QVERIFY(query.first());
    QCOMPARE(query.value(0).toString(), QStringLiteral("a"));
    QVERIFY(!query.seek(10));

    QVERIFY(query.exec(QStringLiteral("SELECT f1 FROM t1 WHERE f0 < 0")));
    QVERIFY(!query.next());
    QVERIFY(!query.last());
    // The columns are known even though no row was found.
    QCOMPARE(query.record().fieldName(0), QStringLiteral("f1"));
}

void TestSqliteDriver::lastInsertIdAndAffectedRows()
{
    ProjectFixture fixture;
    QSqlQuery query(*fixture.base());
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO t1 (f1) VALUES ('a')")));
    QCOMPARE(query.lastInsertId(), QVariant(qlonglong(1)));
    // The key is given explicitly, and the last id follows it to 7 instead of counting on to 2.
    QVERIFY(query.exec(QStringLiteral("INSERT INTO t1 (f0, f1) VALUES (7, 'b')")));
    QCOMPARE(query.lastInsertId(), QVariant(qlonglong(7)));
    QCOMPARE(query.numRowsAffected(), 1);
    QVERIFY(query.exec(QStringLiteral("UPDATE t1 SET f1 = 'x'")));
    // Both rows count, including the one inserted with its own key.
    QCOMPARE(query.numRowsAffected(), 2);
}

void TestSqliteDriver::noCreateNeverCreatesAFile()
{
    ProjectFixture fixture;
    const QString path = fixture.folder() + QStringLiteral("/missing.vdb");
    {
        // The inner block ends the life of db before removeDatabase(); with a copy still alive Qt
        // warns that the connection is in use.
        QSqlDatabase db = open(QStringLiteral("nocreate"), path, QStringLiteral("SQLITEX_NO_CREATE"));
        QVERIFY(!db.isOpen());
        QVERIFY(db.isOpenError());
        QVERIFY(!db.lastError().databaseText().isEmpty());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nocreate"));
    // Plain SQLite opening would create the file, so its absence shows that the option reached the
    // driver.
    QVERIFY(!QFileInfo::exists(path));

    // An existing file opens with the same option.
    fixture.base();
    // The call to base() above matters only for creating the file. Closing it leaves the file
    // behind for the second connection.
    fixture.closeBase();
    {
        QSqlDatabase db = open(QStringLiteral("nocreate"), fixture.basePath(), QStringLiteral("SQLITEX_NO_CREATE"));
        QVERIFY(db.isOpen());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nocreate"));
}

void TestSqliteDriver::readOnlyRefusesWrites()
{
    ProjectFixture fixture;
    // The table has to exist beforehand, since the read-only connection could not create it.
    QVERIFY(QSqlQuery(*fixture.base()).exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY)")));
    fixture.closeBase();
    {
        QSqlDatabase db = open(QStringLiteral("readonly"), fixture.basePath(), QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.isOpen());
        QSqlQuery query(db);
        // Reading works, so the refusal of the insert below is due to the mode and not to a
        // connection that failed.
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM t1")));
        QVERIFY(!query.exec(QStringLiteral("INSERT INTO t1 DEFAULT VALUES")));
        QVERIFY(query.lastError().databaseText().contains(QStringLiteral("readonly")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("readonly"));
}

void TestSqliteDriver::unknownOptionIsReported()
{
    ProjectFixture fixture;
    MessageCatcher catcher;
    {
        // The list mixes a known option, an unknown one after a blank, and empty entries from the
        // extra semicolons. The unknown one does not keep the connection from opening.
        QSqlDatabase db = open(QStringLiteral("options"), fixture.basePath(),
                               QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000; FOO=1;;"));
        QVERIFY(db.isOpen());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("options"));
    QVERIFY(catcher.contains(QStringLiteral("FOO=1")));
    // Only FOO=1 may be reported, not the empty entries. Counting after removeDatabase() also
    // catches a warning about a connection still in use.
    QCOMPARE(catcher.messages().size(), 1);
}

void TestSqliteDriver::busyTimeoutWaitsThenFails()
{
    ProjectFixture fixture;
    QSqlDatabase *holder = fixture.base();
    QVERIFY(QSqlQuery(*holder).exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY)")));
    ScopedTransaction held(*holder);
    // The insert makes sure the write lock is really taken; a plain BEGIN in SQLite takes none
    // until the first access. It is held until the transaction object goes at the end of the test.
    QVERIFY(QSqlQuery(*holder).exec(QStringLiteral("INSERT INTO t1 DEFAULT VALUES")));
    {
        QSqlDatabase db = open(QStringLiteral("waiting"), fixture.basePath(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=300"));
        QSqlQuery query(db);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!query.exec(QStringLiteral("INSERT INTO t1 DEFAULT VALUES")));
        // The limit is 50 ms below the timeout to allow for coarse timers. Failing at once,
        // without waiting, would still be noticed.
        QVERIFY(timer.elapsed() >= 250);
        QCOMPARE(query.lastError().databaseText(), QStringLiteral("database is locked"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("waiting"));
}

void TestSqliteDriver::scopedTransactionRollsBackUnlessCommitted()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(QSqlQuery(*base).exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY)")));
    {
        ScopedTransaction transaction(*base);
        // The transaction begins in the constructor, so whether that worked has to be asked
        // afterwards.
        QVERIFY(transaction.isActive());
        QVERIFY(QSqlQuery(*base).exec(QStringLiteral("INSERT INTO t1 DEFAULT VALUES")));
        // A second transaction cannot begin inside the first.
        ScopedTransaction nested(*base);
        // SQLite has no BEGIN within a transaction, so the inner object stays inactive and keeps
        // the error.
        QVERIFY(!nested.isActive());
        QVERIFY(nested.lastError().isValid());
        QVERIFY(!nested.commit());
    }
    // The outer object left its block without commit(), so the insert is gone. A row here would
    // mean that the refused nested commit had ended the outer transaction.
    QCOMPARE(DB::RowCount(base, QStringLiteral("t1")), 0);
    {
        ScopedTransaction transaction(*base);
        QVERIFY(QSqlQuery(*base).exec(QStringLiteral("INSERT INTO t1 DEFAULT VALUES")));
        QVERIFY(transaction.commit());
        // After the commit the object is no longer active, and leaving the block must not undo the
        // row, as the count below confirms.
        QVERIFY(!transaction.isActive());
    }
    QCOMPARE(DB::RowCount(base, QStringLiteral("t1")), 1);
}

void TestSqliteDriver::exclusiveLockKeepsOtherProgramsOut()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QVERIFY(QSqlQuery(*base).exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY)")));
    QVERIFY(DB::LockExclusive(base));

    // The lock has to outlast the call that took it: the shell is another process, started
    // afterwards, and even its read is refused.
    const ProjectFixture::ShellResult locked = fixture.shell(QStringLiteral("SELECT COUNT(*) FROM t1;\n"));
    QVERIFY2(locked.error.contains(QStringLiteral("database is locked")), qPrintable(locked.error));

    // Another connection of this program is refused the same way, without waiting long.
    {
        QSqlDatabase other =
            open(QStringLiteral("other"), fixture.basePath(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=50;SQLITEX_NO_CREATE"));
        // Opening succeeds in spite of the lock, because SQLite does not read the file until a
        // statement needs it. The refusal comes with the attempt to lock.
        QVERIFY(other.isOpen());
        QVERIFY(!DB::LockExclusive(&other));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    // The holder keeps working; once it closes, the file is free.
    QVERIFY(QSqlQuery(*base).exec(QStringLiteral("INSERT INTO t1 DEFAULT VALUES")));
    fixture.closeBase();
    const ProjectFixture::ShellResult free = fixture.shell(QStringLiteral("SELECT COUNT(*) FROM t1;\n"));
    QCOMPARE(free.error, QString());
    // The single row was written by the holder while the lock was in place, so this also shows
    // that its insert reached the file.
    QCOMPARE(free.output.trimmed(), QStringLiteral("1"));
}

void TestSqliteDriver::closingReleasesTheFileWithQueriesAlive()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    QSqlQuery reading(*base);
    QVERIFY(reading.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY)")));
    QVERIFY(reading.exec(QStringLiteral("INSERT INTO t1 DEFAULT VALUES")));
    // A second row is needed so that the SELECT is still unfinished after one next().
    QVERIFY(reading.exec(QStringLiteral("INSERT INTO t1 DEFAULT VALUES")));
    QVERIFY(reading.exec(QStringLiteral("SELECT f0 FROM t1")));
    QVERIFY(reading.next());
    QVERIFY(DB::LockExclusive(base));
    // The query is in the middle of its result here. SQLite keeps a database handle, and with it
    // the file lock, while statements are not finalized, so closing has to finalize those of
    // living queries too.
    base->close();
    // One row was still unread, so false means that the result was ended by closing, not that it
    // had run out.
    QVERIFY(!reading.next());
    // Writing needs more than a shared lock, so a lock left behind by the closed connection would
    // make this insert fail.
    const ProjectFixture::ShellResult result = fixture.shell(QStringLiteral("INSERT INTO t1 DEFAULT VALUES;\n"));
    QCOMPARE(result.error, QString());
    QCOMPARE(result.exitCode, 0);
}

VEXA_TEST_MAIN(TestSqliteDriver)
#include "tst_sqliteDriver.moc"
