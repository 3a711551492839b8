/*
 * Runs SQL on the connection of a fresh ProjectFixture and compares the results of its text
 * functions and collations with exact values. For functions and LIKE, a row's expression is put
 * behind SELECT and its single value compared. For collations, words are written to a table and
 * read back sorted. LOCALE depends on the interface language at the moment the connection opens,
 * so a test must set the language before it makes its fixture.
 */
#include "ProjectFixture.h"
#include "testMain.h"

#include "classes/Translator.h"

#include <QSqlError>
#include <QSqlQuery>

// UPPER, LOWER, LIKE, UNACCENT and the collations LOCALE and NOCASE of an "SQLITEX" connection,
// with Cyrillic, Lithuanian and German texts.
class TestUnicodeExtension : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void scalarFunctions_data();
    void scalarFunctions();
    void like_data();
    void like();
    void likeEscapeMustBeOneCharacter();
    void localeOrder_data();
    void localeOrder();
    void noCaseOrderAndEquality();
    void functionsCannotEnterTheSchema();

private:
    QStringList sorted(QSqlDatabase *base, const QStringList &words, const QString &collation);
};

void TestUnicodeExtension::cleanup()
{
    // QtTest calls this after each test function and each data row, failed ones included, so a
    // language set by localeOrder cannot leak into the next.
    Translator::instance->setCurrentLanguage(QStringLiteral("en"));
}

void TestUnicodeExtension::scalarFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");

    // "ß" has no single capital here and becomes "SS", so the 11 characters of the sample give 12.
    // Mapping one character to one would fail this row.
    QTest::newRow("upper of the worked sample") << "UPPER('ёлка Straße')" << QVariant("ЁЛКА STRASSE");
    QTest::newRow("upper Lithuanian") << "UPPER('ąčęėįšųūž')" << QVariant("ĄČĘĖĮŠŲŪŽ");
    QTest::newRow("upper German") << "UPPER('äöü groß')" << QVariant("ÄÖÜ GROSS");
    QTest::newRow("upper ASCII") << "UPPER('abc-XYZ 09')" << QVariant("ABC-XYZ 09");
    // One letter becomes three code units: capital iota, combining diaeresis and combining acute.
    // They are written as numbers so that the source shows which form is meant.
    QTest::newRow("upper one-to-many Greek") << "UPPER('ΐ')" << QVariant(QString::fromUtf16(u"\u0399\u0308\u0301"));
    QTest::newRow("upper of a number is its text") << "UPPER(12.5)" << QVariant("12.5");
    QTest::newRow("upper of NULL is NULL") << "UPPER(NULL)" << QVariant();
    // U+0250 takes two bytes in UTF-8 and its capital U+2C6F three, so a result buffer as long as
    // the input would be too short.
    QTest::newRow("upper grows a character from two bytes to three") << "UPPER('ɐ')" << QVariant("Ɐ");
    // In UTF-16 this letter is a surrogate pair; mapping the two halves separately would leave it
    // unchanged.
    QTest::newRow("upper outside the basic plane") << "UPPER('𐐨')" << QVariant("𐐀");
    // The bytes are "a" and the first half of a two-byte character whose second half is missing.
    // The row asks only that some text comes back, not what stands for the broken byte.
    QTest::newRow("upper of malformed UTF-8 does not fail") << "length(UPPER(CAST(x'61C3' AS TEXT))) > 0"
                                                           << QVariant(qlonglong(1));
    QTest::newRow("lower Cyrillic and German") << "LOWER('ЁЛКА ÄÖÜ')" << QVariant("ёлка äöü");
    QTest::newRow("lower Lithuanian") << "LOWER('ŠIAULIAI ŽUVIS')" << QVariant("šiauliai žuvis");
    // One letter becomes two characters, "i" and the combining dot above.
    QTest::newRow("lower dotted capital I") << "LOWER('İ')" << QVariant("i̇");
    QTest::newRow("lower of NULL is NULL") << "LOWER(NULL)" << QVariant();
    QTest::newRow("unaccent Lithuanian") << "UNACCENT('Šiauliai Ąžuolas')" << QVariant("Siauliai Azuolas");
    QTest::newRow("unaccent yo") << "UNACCENT('ё Ёж')" << QVariant("е Еж");
    // "ü" loses its diaeresis, but "ß" is a letter without an accent to take off and stays as it
    // is.
    QTest::newRow("unaccent German") << "UNACCENT('Müller Straße')" << QVariant("Muller Straße");
    QTest::newRow("unaccent keeps ASCII") << "UNACCENT('plain')" << QVariant("plain");
    QTest::newRow("unaccent of NULL is NULL") << "UNACCENT(NULL)" << QVariant();
}

void TestUnicodeExtension::scalarFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    ProjectFixture fixture;
    // Declared after the fixture and therefore destroyed before it, so the query is gone when the
    // fixture is taken down.
    QSqlQuery query(*fixture.base());
    QVERIFY2(query.exec(QLatin1String("SELECT ") + expression), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0), expected);
}

void TestUnicodeExtension::like_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");

    // SQLite has no boolean type: LIKE gives the integers 1 and 0, or NULL when an operand is
    // NULL.
    const QVariant yes(qlonglong(1));
    const QVariant no(qlonglong(0));
    QTest::newRow("Cyrillic ignores case") << "'ёлка' LIKE '%ЛК%'" << yes;
    QTest::newRow("Lithuanian ignores case") << "'Šiauliai' LIKE 'šiau%'" << yes;
    QTest::newRow("German umlaut ignores case") << "'Äpfel' LIKE 'äP%'" << yes;
    QTest::newRow("percent matches nothing too") << "'ёж' LIKE 'ёж%'" << yes;
    // "ёж" is two characters in four bytes. A byte-wise underscore would cover half of "ё" and the
    // match would fail.
    QTest::newRow("underscore is one character, not one byte") << "'ёж' LIKE '_Ж'" << yes;
    QTest::newRow("underscore needs a character") << "'ж' LIKE '_ж'" << no;
    QTest::newRow("no match") << "'ёлка' LIKE '%ель%'" << no;
    // LIKE compares character with character, so one "ß" cannot stand for two letters. In the next
    // row UPPER has already written "STRASSE" before LIKE sees the text, and there the match
    // succeeds.
    QTest::newRow("sharp s is no double s") << "'Straße' LIKE 'strasse'" << no;
    QTest::newRow("upper-cased column against an upper-cased filter")
        << "UPPER('Straße') LIKE '%STRASSE%'" << yes;
    QTest::newRow("escaped percent is literal") << "'100%' LIKE '100!%' ESCAPE '!'" << yes;
    QTest::newRow("escaped percent matches only a percent") << "'1000' LIKE '100!%' ESCAPE '!'" << no;
    QTest::newRow("escaped underscore") << "'a_b' LIKE 'a!_b' ESCAPE '!'" << yes;
    QTest::newRow("escaped underscore matches only an underscore") << "'axb' LIKE 'a!_b' ESCAPE '!'" << no;
    // "ж" takes two bytes in UTF-8, so the length of the escape has to be counted in characters.
    QTest::newRow("escape character may be non-ASCII") << "'50%' LIKE '50ж%' ESCAPE 'ж'" << yes;
    // The last "!" has nothing left to escape. It is not taken as a literal, so even the identical
    // text does not match.
    QTest::newRow("pattern ending in its escape matches nothing") << "'a!' LIKE 'a!' ESCAPE '!'" << no;
    // The first percent takes nothing and "абв" fits the start. The second percent must then
    // stretch over the second "абв" before the final "г" fits.
    QTest::newRow("backtracking over several percents") << "'абвабвг' LIKE '%абв%г'" << yes;
    QTest::newRow("NULL text") << "NULL LIKE 'a'" << QVariant();
    QTest::newRow("NULL pattern") << "'a' LIKE NULL" << QVariant();
    QTest::newRow("NULL escape") << "'a' LIKE 'a' ESCAPE NULL" << QVariant();
    QTest::newRow("number is matched as text") << "12.5 LIKE '12._'" << yes;
}

void TestUnicodeExtension::like()
{
    // The columns of like_data have the names and types that scalarFunctions fetches, and QFETCH
    // reads the row of the running test, so the same body serves both tables.
    scalarFunctions();
}

void TestUnicodeExtension::likeEscapeMustBeOneCharacter()
{
    ProjectFixture fixture;
    QSqlQuery query(*fixture.base());
    // The refusal already comes from exec(), not from reading a row, and its text has to name
    // ESCAPE.
    QVERIFY(!query.exec(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE '!!'")));
    QVERIFY(query.lastError().databaseText().contains(QStringLiteral("ESCAPE")));
}

// Refills t1 with the words and returns them in the order of the collation. A failed SELECT comes
// back as a list holding the error text, so the caller's comparison fails and shows the reason.
QStringList TestUnicodeExtension::sorted(QSqlDatabase *base, const QStringList &words, const QString &collation)
{
    QSqlQuery query(*base);
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT)"));
    // localeOrder sorts twice on one connection, and the rows of the first call would otherwise
    // appear again in the second.
    query.exec(QStringLiteral("DELETE FROM t1"));
    query.prepare(QStringLiteral("INSERT INTO t1 (f1) VALUES (?)"));
    for (const QString &word : words) {
        query.addBindValue(word);
        query.exec();
    }
    QStringList result;
    // The name of a collation cannot be bound as a parameter and has to be part of the statement
    // text.
    if (!query.exec(QLatin1String("SELECT f1 FROM t1 ORDER BY f1 COLLATE ") + collation + QLatin1String(" ASC")))
        return {query.lastError().text()};
    while (query.next())
        result << query.value(0).toString();
    return result;
}

void TestUnicodeExtension::localeOrder_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");

    const QStringList russian{"Яблоко", "банан", "Жук", "ёж", "Ель", "арбуз", "Банан"};
    // Ё sorts with Е, case is ignored, and equal words are ordered by code units ("Б" before "б").
    QTest::newRow("ru") << "ru" << russian
                        << QStringList{"арбуз", "Банан", "банан", "ёж", "Ель", "Жук", "Яблоко"};
    // "yla" precedes "ilgas" because Y counts as I: the first two letters are then equal and the
    // third decides, "a" before "g".
    const QStringList lithuanian{"žuvis", "šakė", "zuikis", "čia", "sūris", "cukrus", "ilgas", "yla"};
    // Č after C and Š after S as letters of their own, Y with I.
    QTest::newRow("lt") << "lt" << lithuanian
                        << QStringList{"cukrus", "čia", "yla", "ilgas", "sūris", "šakė", "zuikis", "žuvis"};
    // An accent matters here only between otherwise equal words: "čia" precedes "cukrus" because
    // "i" comes before "u", and "šakė" precedes "sūris" because "a" comes before "u".
    QTest::newRow("en treats the same letters as accented")
        << "en" << lithuanian << QStringList{"čia", "cukrus", "ilgas", "šakė", "sūris", "yla", "zuikis", "žuvis"};
}

void TestUnicodeExtension::localeOrder()
{
    QFETCH(QString, language);
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);

    // The collation follows the interface language current when the connection opens.
    Translator::instance->setCurrentLanguage(language);
    ProjectFixture fixture;
    QCOMPARE(sorted(fixture.base(), words, QStringLiteral("LOCALE")), expected);

    // BINARY keeps SQLite's byte order: capitals first, "ё" after "я".
    if (language == QLatin1String("ru"))
        QCOMPARE(sorted(fixture.base(), words, QStringLiteral("BINARY")),
                 QStringList({"Банан", "Ель", "Жук", "Яблоко", "арбуз", "банан", "ёж"}));
}

void TestUnicodeExtension::noCaseOrderAndEquality()
{
    ProjectFixture fixture;
    QSqlDatabase *base = fixture.base();
    // Folded letters are ordered by their codes, not by an alphabet: "ä" (U+00E4) after "b" but
    // before the Cyrillic letters, "ё" (U+0451) after "б" (U+0431). Within a pair that folds alike
    // the capital comes first, whatever the order of insertion.
    QCOMPARE(sorted(base, {"б", "Б", "а", "А", "ё", "Ё", "Ä", "ä", "ab", "AB"}, QStringLiteral("NOCASE")),
             QStringList({"AB", "ab", "Ä", "ä", "А", "а", "Б", "б", "Ё", "ё"}));

    // Letters compare case-folded; texts equal after folding still differ, so the order is total.
    QSqlQuery query(*base);
    // COLLATE after the right operand governs the whole comparison. The first pair is decided by
    // "а" before "б", the second by "l" before "r" and the last by "s" before "ß".
    QVERIFY(query.exec(QStringLiteral("SELECT 'ёлка' < 'ЁЛКБ' COLLATE NOCASE, 'šiauliai' < 'ŠIAUR' COLLATE NOCASE, "
                                      "'ЁЛКА' = 'ёлка' COLLATE NOCASE, 'STRASSE' < 'straße' COLLATE NOCASE")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QCOMPARE(query.value(1).toInt(), 1);
    // Two spellings that differ only in case are not equal under this collation; to find a text
    // regardless of case, LIKE is the means, not "=".
    QCOMPARE(query.value(2).toInt(), 0);
    QCOMPARE(query.value(3).toInt(), 1);
}

void TestUnicodeExtension::functionsCannotEnterTheSchema()
{
    ProjectFixture fixture;
    QSqlQuery query(*fixture.base());
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT)")));
    // Index entries are stored in the file. A program with another UPPER would look them up by
    // other values than those they were written with.
    QVERIFY(!query.exec(QStringLiteral("CREATE INDEX ix_upper ON t1 (UPPER(f1))")));
    QVERIFY(!query.exec(QStringLiteral("CREATE INDEX ix_accent ON t1 (UNACCENT(f1))")));
    // LIKE is carried out by a function too, so a CHECK that uses the operator is refused like a
    // direct call.
    QVERIFY(!query.exec(QStringLiteral("CREATE TABLE t2 (f1 TEXT CHECK (f1 LIKE 'a%'))")));
    // lastError() belongs to the statement run last, here the table with the CHECK. SQLite uses
    // these words when a function is not allowed inside a schema.
    QVERIFY(query.lastError().databaseText().contains(QStringLiteral("unsafe use")));
    // A view is stored as text and its query is not run at creation, so this succeeds; the refusal
    // comes when the view is read.
    QVERIFY(query.exec(QStringLiteral("CREATE VIEW v1 AS SELECT LOWER(f1) FROM t1")));
    QVERIFY(!query.exec(QStringLiteral("SELECT * FROM v1")));
}

VEXA_TEST_MAIN(TestUnicodeExtension)
#include "tst_unicodeExtension.moc"
