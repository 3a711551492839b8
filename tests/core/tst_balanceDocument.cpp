/*
 * Checks how a balance form's filters and card rows become the texts of placeholders. Plain filter
 * values turn into texts at once; object filters come back as pending, go into a request, pass
 * through the engine and return through readFiltersAnswer as values keyed by placeholder. The
 * calls depend on order: filterPlaceholders names the pending filters, filtersRequest numbers the
 * wanted paths, and the answer is matched by those numbers. The tests share one host built in
 * initTestCase, while those on a document make their own on object 12.
 */
#include "GermTestHost.h"
#include "ProjectFixture.h"
#include "testMain.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omCombiField.h"
#include "OM/field/omNumberField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "documents/BalanceDocument.h"
#include "classes/TextFunc.h"
#include "classes/usefulFunctions.h"
#include "data/Germ.h"
#include "data/requestText.h"

#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

using namespace Enums;

// The values of a balance form's document on the request engine's fixture, with Orders (12) as
// the form's object: its filters on Code (String), Client (Object, to Clients) and Delivery
// (Object, to Deliveries); the filter values request and its answer on the engine; the card's
// rows as the regions read them.
class TestBalanceDocument : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void filterPlaceholdersAndRequest();
    void objectFiltersOnTheEngine();
    void objectFilterWithoutRecordEmptiesItsFields();
    void answerValueTexts_data();
    void answerValueTexts();
    void malformedAnswers();
    void cardRowsFillTheListPlaceholders();

private:
    usefulFunctions m_useful;
    ProjectFixture m_fixture;
    std::unique_ptr<GermTestHost> m_host;
};

void TestBalanceDocument::initTestCase()
{
    m_useful.assignDateFormat(QStringLiteral("dd.MM.yyyy"));
    const QString built =
        buildGermFixture(&m_fixture, qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/germ"));
    // The fixture reports success as an empty text. A failed check here makes Qt Test skip the
    // test functions, so none of them reaches the still empty m_host.
    QVERIFY2(built.isEmpty(), qPrintable(built));
    m_host = std::make_unique<GermTestHost>(m_fixture.objects(), m_fixture.basePath(), m_fixture.forms());
}

void TestBalanceDocument::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestBalanceDocument::filterPlaceholdersAndRequest()
{
    BalanceDocument document(m_host.get(), m_host->getObject(12));
    QHash<QString, QString> texts;
    // Field 5 is a plain string and gives a text, field 3 is an object and becomes pending, and
    // 999 yields neither.
    const QHash<int, QString> filters{{5, "A-17 \"50%\" ||x"}, {3, "42"}, {999, "gone"}};
    QCOMPARE(document.filterPlaceholders(filters, &texts), QList<int>{3});
    QCOMPARE(texts, (QHash<QString, QString>{{"[Code]", "A-17 \"50%\" ||x"}}));
    QVERIFY(document.tree().displayPaths.isEmpty());
    // Clients' fields with a value, Cities' Title through City; the link back from Cities to
    // Clients and the Link to field are not asked for.
    QCOMPARE(document.filtersRequest({3}, filters),
             QString("3||;42||;0||,3||+5||:1||,3||+6||:2||,3||+7||.4||+2||:3||,3||+8||:4||,3||+9||:5||,3||+10"
                     "||:6||,3||+11||:7||,3||+15||:8||,3||+16"));
}

void TestBalanceDocument::objectFiltersOnTheEngine()
{
    BalanceDocument document(m_host.get(), m_host->getObject(12));
    QHash<QString, QString> texts;
    const QHash<int, QString> filters{{3, "42"}, {7, "9"}};
    const QList<int> pending = document.filterPlaceholders(filters, &texts);
    QCOMPARE(pending, (QList<int>{3, 7}));
    const QString request = document.filtersRequest(pending, filters);
    const QStringList blocks = Req::splitKeep(request, Req::Batch);
    QCOMPARE(blocks.size(), 2);
    // The block opens with the linked object 20, not with the filter's field 7. Its numbering goes
    // on from the first block, which used 0 to 8, so the first path here gets 9.
    QVERIFY(blocks.at(1).startsWith("20||;9||;9||,20||+1||:"));
    // The indexes of both blocks are distinct, so each value lands under its own path.
    QSet<QString> indexes;
    int entries = 0;
    for (const QString &block : blocks) {
        for (const QString &entry : Req::splitKeep(Req::splitKeep(block, Req::Part).at(2), Req::Item)) {
            indexes << entry.section(Req::Pair, 0, 0);
            ++entries;
        }
    }
    QCOMPARE(indexes.size(), entries);

    // The host collects answers in a list, so an earlier one would upset both the count and
    // first().
    m_host->answers.clear();
    Germ::ProcessRequest(m_host.get(), RC_ExportOfficeFilters, request.toUtf8());
    QCOMPARE(m_host->answers.size(), 1);
    QCOMPARE(m_host->answers.first().code, int(RC_ExportOfficeFilters));
    document.readFiltersAnswer(QString::fromUtf8(m_host->answers.first().payload), false);
    const QHash<QString, QString> &values = document.filterObjectValues();
    QCOMPARE(values.value("[Client.Name]"), QString("Anna"));
    QCOMPARE(values.value("[Client.City.Title]"), QString("Minsk"));
    QCOMPARE(values.value("[Client.Born]"), QString("01.01.2000"));
    QCOMPARE(values.value("[Client.Sum]"), QString("1234.50"));
    QCOMPARE(values.value("[Client.Groups]"), QString("red, blue"));
    QCOMPARE(values.value("[Delivery.Name]"), QString("Truck"));
    QCOMPARE(values.value("[Delivery.Order.Client.Name]"), QString("Anna"));
    // A "Del(" with a condition deletes when the filter record's value is the one it names.
    templateVocabulary::Deletion deletion;
    QVERIFY(templateVocabulary::parseDeletion("[Del(Client.Name=Anna?2)]", &deletion));
    QVERIFY(document.deletionApplies(deletion));
    QVERIFY(templateVocabulary::parseDeletion("[Del(Client.Name=Bob?2)]", &deletion));
    QVERIFY(!document.deletionApplies(deletion));
    // A path without a value does not count as an empty one, so this condition is not met. The
    // deletion object is reused, and the unconditional [Del(2)] applies only if parsing clears the
    // previous condition.
    QVERIFY(templateVocabulary::parseDeletion("[Del(Nothing=?2)]", &deletion));
    QVERIFY(!document.deletionApplies(deletion));
    QVERIFY(templateVocabulary::parseDeletion("[Del(2)]", &deletion));
    QVERIFY(document.deletionApplies(deletion));
}

void TestBalanceDocument::objectFilterWithoutRecordEmptiesItsFields()
{
    BalanceDocument document(m_host.get(), m_host->getObject(12));
    QHash<QString, QString> texts;
    // An empty value names no record, so field 3 is not pending and its placeholders get empty
    // texts at once; the texts of field 7 wait for the answer. The default "absent" tells a stored
    // empty text from a missing key.
    QCOMPARE(document.filterPlaceholders({{3, ""}, {7, "9"}}, &texts), QList<int>{7});
    QCOMPARE(texts.value("[Client.Name]", "absent"), QString());
    QCOMPARE(texts.value("[Client.City.Title]", "absent"), QString());
    QVERIFY(!texts.contains("[Delivery.Name]"));
}

void TestBalanceDocument::answerValueTexts_data()
{
    QTest::addColumn<int>("kind");
    // Its meaning depends on kind: decimals for a number, resultKind for a calculation, which
    // always gets one decimal in the test body.
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("number, comma, no grouping") << int(FFT_Number) << 2 << "1234567.5" << "1234567,50";
    QTest::newRow("empty number is zero") << int(FFT_Number) << 2 << "" << "0,00";
    // 2451545 is the Julian day number of 1 January 2000; the text follows the format set in
    // initTestCase.
    QTest::newRow("date") << int(FFT_Date) << 0 << "2451545" << "01.01.2000";
    QTest::newRow("empty date stays empty") << int(FFT_Date) << 0 << "" << "";
    QTest::newRow("time") << int(FFT_Time) << 0 << "0930" << "09:30";
    QTest::newRow("combination") << int(FFT_Combination) << 0 << "#Red##Green#" << "Red, Green";
    QTest::newRow("calculation of a number") << int(FFT_Calculation) << 1 << "1234.5" << "1234,5";
    QTest::newRow("calculation of a date stays a day number") << int(FFT_Calculation) << 2 << "2451545"
                                                               << "2451545";
    QTest::newRow("string unchanged") << int(FFT_String) << 0 << "a||b \"%1\"" << "a||b \"%1\"";
}

void TestBalanceDocument::answerValueTexts()
{
    QFETCH(int, kind);
    QFETCH(int, option);
    QFETCH(QString, raw);
    QFETCH(QString, text);
    // German formatting has a decimal comma and would group with points, so 1234567,50 shows that
    // the locale is followed but grouping is left out.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::unique_ptr<omField> field(omField::createField(kind, 1, "F"));
    if (auto number = dynamic_cast<omNumberField *>(field.get()))
        number->decimals = option;
    if (auto calc = dynamic_cast<omCalcField *>(field.get())) {
        calc->resultKind = option;
        calc->decimals = 1;
    }
    omObject owner;
    QCOMPARE(BalanceDocument::filterValueText(m_host.get(), raw, &owner, field.get()), text);
}

void TestBalanceDocument::malformedAnswers()
{
    BalanceDocument document(m_host.get(), m_host->getObject(12));
    QHash<QString, QString> texts;
    const QHash<int, QString> filters{{3, "42"}};
    // Building the request assigns the numbers that readFiltersAnswer looks up, so it must come
    // first even though its text is not used.
    document.filtersRequest(document.filterPlaceholders(filters, &texts), filters);
    // Index 0 is Client.Name. Not pairs, no number, unknown indexes and empty blocks are passed
    // over; a repeated index keeps the later value.
    document.readFiltersAnswer("|||x||,1||:0||:5||,a||,b||:999||,y|||0||,first||||||0||,two\nlines", true);
    // Of the items above, x is no number, 0 alone is no pair, 5||,a||,b has three pieces and 999
    // was never assigned. With true a line break is stored as ^p; with false, as below, it is
    // kept.
    QCOMPARE(document.filterObjectValues(), (QHash<QString, QString>{{"[Client.Name]", "two^plines"}}));
    document.readFiltersAnswer("0||,two\nlines", false);
    QCOMPARE(document.filterObjectValues().value("[Client.Name]"), QString("two\nlines"));
}

void TestBalanceDocument::cardRowsFillTheListPlaceholders()
{
    BalanceDocument document(m_host.get(), m_host->getObject(12));
    document.prepareListColumns();
    // The first row holds the titles and is not counted, so rowCount is 2. The first data row has
    // five cells under four titles, the second only two.
    document.setTable({{"Date", "Income", "Income", ""},
                       {"01.02.2015", "10", "second", "x", "beyond"},
                       {"02.02.2015", "20"}});
    QCOMPARE(document.rowCount(), 2);
    QTemporaryDir barcodes;
    TextFunc words;
    templateVocabulary vocabulary(document, words, barcodes.path());
    templateVocabulary::ReplaceHashes hashes;
    const QStringList placeholders{"[Date]", "[Income]", "[]", "[Code]"};
    document.setRow(0);
    vocabulary.prepareReplaceHashes(placeholders, &hashes);
    // Of two columns with one title the first speaks; a cell beyond the titles is under "[]" only
    // when no untitled column comes first.
    QCOMPARE(hashes.texts.value("[Date]"), QString("01.02.2015"));
    QCOMPARE(hashes.texts.value("[Income]"), QString("10"));
    QCOMPARE(hashes.texts.value("[]"), QString("x"));
    QVERIFY(!hashes.texts.contains("[Code]"));
    document.setRow(1);
    // The same hashes object is filled again. This row has no fourth cell, so "[]" must vanish
    // instead of keeping x from the row before.
    vocabulary.prepareReplaceHashes(placeholders, &hashes);
    QCOMPARE(hashes.texts.value("[Income]"), QString("20"));
    QVERIFY(!hashes.texts.contains("[]"));
    // Outside the regions the columns are no placeholders.
    document.setRow(-1);
    vocabulary.prepareReplaceHashes(placeholders, &hashes);
    QVERIFY(!hashes.texts.contains("[Date]"));
}

VEXA_TEST_MAIN(TestBalanceDocument)
#include "tst_balanceDocument.moc"
