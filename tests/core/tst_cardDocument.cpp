#include "GermTestHost.h"
#include "ProjectFixture.h"
#include "testMain.h"

#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "documents/CardDocument.h"
#include "classes/TextFunc.h"
#include "classes/usefulFunctions.h"
#include "data/Germ.h"

#include <QDate>
#include <QTemporaryDir>

using namespace Enums;

// A record's card for a document, on the request engine's fixture: the fields a template can
// name, the card request and its answer as document texts, and the placeholders they resolve.
class TestCardDocument : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fieldsThroughLinks();
    void answerBecomesDocumentTexts_data();
    void answerBecomesDocumentTexts();
    void malformedAnswers();
    void listAnswerBecomesColumns();
    void placeholdersResolve();

private:
    // The card of the Clients record on the engine: its values by placeholder.
    QHash<QString, QString> card(int recordId);

    usefulFunctions m_useful;
    ProjectFixture m_fixture;
};

void TestCardDocument::initTestCase()
{
    m_useful.assignDateFormat(QStringLiteral("dd.MM.yyyy"));
    const QString built =
        buildGermFixture(&m_fixture, qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/germ"));
    QVERIFY2(built.isEmpty(), qPrintable(built));
}

QHash<QString, QString> TestCardDocument::card(int recordId)
{
    GermTestHost host(m_fixture.objects(), m_fixture.basePath(), m_fixture.forms());
    CardDocument document(&host, host.getObject(3));
    document.buildFieldTree();
    Germ::ProcessRequest(&host, RC_ExportOfficeCard, document.cardRequest(recordId, "/t/card.dotx").toUtf8());
    if (host.answers.size() != 1 || host.answers.first().code != RC_ExportOfficeCard)
        return {};
    QString echo;
    if (!document.readAnswer(QString::fromUtf8(host.answers.first().payload), &echo) || echo != "/t/card.dotx")
        return {};
    return document.values();
}

void TestCardDocument::fieldsThroughLinks()
{
    GermTestHost host(m_fixture.objects(), m_fixture.basePath(), m_fixture.forms());
    CardDocument document(&host, host.getObject(3));
    // Clients' own eight fields with a value, Cities' Title through City (its link back to Clients
    // is not followed), and "City title" standing for that Title.
    QCOMPARE(document.buildFieldTree(), 10);
    const omLinkTree &tree = document.tree();
    const int title = tree.indexOfPath("City.Title");
    const int alias = tree.indexOfPath("City title");
    QVERIFY(title >= 0 && alias >= 0);
    QCOMPARE(tree.keyPaths.value(title), QString("3||+7||.4||+2"));
    QCOMPARE(tree.keyPaths.value(alias), tree.keyPaths.value(title));
    QCOMPARE(document.fieldKind("Born"), templateVocabulary::Source::DateField);
    // A text through a link, a Link to field standing for it, a combination; a money field.
    QCOMPARE(document.fieldKind("City.Title"), templateVocabulary::Source::TextField);
    QCOMPARE(document.fieldKind("City title"), templateVocabulary::Source::TextField);
    QCOMPARE(document.fieldKind("Groups"), templateVocabulary::Source::TextField);
    QCOMPARE(document.fieldKind("Sum"), templateVocabulary::Source::OtherField);
    QCOMPARE(document.fieldKind("Note"), templateVocabulary::Source::UnknownField);
    QVERIFY(document.cardRequest(42, "x").startsWith("3||;42||;x||;0||,3||+5||:"));
}

void TestCardDocument::answerBecomesDocumentTexts_data()
{
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << 42 << "[Name]" << "Anna";
    QTest::newRow("date") << 42 << "[Born]" << "01.01.2000";
    QTest::newRow("date 0 is none") << 57 << "[Born]" << "";
    QTest::newRow("number with its decimals") << 42 << "[Sum]" << "1234.50";
    QTest::newRow("combination") << 42 << "[Groups]" << "red, blue";
    QTest::newRow("through a link") << 63 << "[City.Title]" << "Vilnius";
    QTest::newRow("link to field") << 63 << "[City title]" << "Vilnius";
    QTest::newRow("empty link") << 57 << "[City.Title]" << "";
    QTest::newRow("no record") << 99 << "[Name]" << "";
}

void TestCardDocument::answerBecomesDocumentTexts()
{
    QFETCH(int, record);
    QFETCH(QString, placeholder);
    QFETCH(QString, text);
    const QHash<QString, QString> values = card(record);
    QVERIFY2(values.contains(placeholder), qPrintable(QStringList(values.keys()).join(", ")));
    QCOMPARE(values.value(placeholder), text);
}

void TestCardDocument::malformedAnswers()
{
    GermTestHost host(m_fixture.objects(), m_fixture.basePath(), m_fixture.forms());
    CardDocument document(&host, host.getObject(3));
    document.buildFieldTree();
    QString echo;
    QVERIFY(!document.readAnswer("no parts at all", &echo));
    // Entries without a pair, with a key that is no number or no field, are passed over.
    QVERIFY(document.readAnswer("/t/a.ott||;x||,1||:0||,Ann||:999||,y||:2", &echo));
    QCOMPARE(echo, QString("/t/a.ott"));
    QCOMPARE(document.values(), (QHash<QString, QString>{{"[Name]", "Ann"}}));
}

// A list document's answer: one column of document texts per field, a zero number left out, the
// rows counted by the longest column; what names no field is passed over.
void TestCardDocument::listAnswerBecomesColumns()
{
    GermTestHost host(m_fixture.objects(), m_fixture.basePath(), m_fixture.forms());
    CardDocument document(&host, host.getObject(3));
    document.buildFieldTree();
    const int name = document.tree().indexOfPath("Name");
    const int sum = document.tree().indexOfPath("Sum");
    QVERIFY(name >= 0 && sum >= 0);
    QHash<QString, QStringList> columns;
    QCOMPARE(document.readListAnswer(QString("%1||,Ann||.Bob||.Eve||:%2||,0||.12.5||:999||,x||:bad").arg(name).arg(sum),
                                     &columns),
             3);
    QCOMPARE(columns, (QHash<QString, QStringList>{{"[Name]", {"Ann", "Bob", "Eve"}}, {"[Sum]", {"", "12.50"}}}));
    QCOMPARE(document.readListAnswer("999||,x||:no pair", &columns), -1);
    QVERIFY(columns.isEmpty());
}

void TestCardDocument::placeholdersResolve()
{
    GermTestHost host(m_fixture.objects(), m_fixture.basePath(), m_fixture.forms());
    CardDocument document(&host, host.getObject(3));
    document.buildFieldTree();
    QString echo;
    QVERIFY(document.readAnswer("e||;0||,Anna||:1||," + QString::number(QDate(2000, 1, 31).toJulianDay()), &echo));
    document.setConstants({{"VAT", "20"}, {"Name", "constant"}});
    QTemporaryDir barcodes;
    document.setImageFinder([&barcodes](const QString &name) {
        return name == "logo" ? barcodes.filePath("logo.png") : QString();
    });
    TextFunc words;
    templateVocabulary vocabulary(document, words, barcodes.path());
    templateVocabulary::ReplaceHashes hashes;
    vocabulary.prepareReplaceHashes({"[Name]", "[VAT]", "[Upper(Name)]", "[2(Born)]", "[Image(Name=Anna?logo:none)]",
                                     "[Code128(Name,40)]", "[Barcode(Name)]", "[Nothing]"},
                                    &hashes);
    QCOMPARE(hashes.texts.value("[Name]"), QString("Anna"));
    QCOMPARE(hashes.texts.value("[VAT]"), QString("20"));
    QCOMPARE(hashes.texts.value("[Upper(Name)]"), QString("ANNA"));
    QCOMPARE(hashes.texts.value("[2(Born)]"), QString("1"));
    QCOMPARE(hashes.images.value("[Image(Name=Anna?logo:none)]"), barcodes.filePath("logo.png"));
    QVERIFY(QFileInfo::exists(hashes.images.value("[Code128(Name,40)]")));
    // "Anna" is no number: no EAN-13 picture; an unknown placeholder gets nothing.
    QVERIFY(!hashes.images.contains("[Barcode(Name)]") && !hashes.texts.contains("[Barcode(Name)]"));
    QVERIFY(!hashes.texts.contains("[Nothing]"));
}

VEXA_TEST_MAIN(TestCardDocument)
#include "tst_cardDocument.moc"
