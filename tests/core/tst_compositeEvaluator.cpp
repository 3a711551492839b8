/*
 * Checks how CompositeEvaluator turns a formula with items in brackets into text. initTestCase()
 * builds two linked objects in memory and an omLinkTree over them, which all tests share, and
 * evaluated() makes a new evaluator for each formula. The values come as a hash keyed by path,
 * such as City.Title, so no base is needed. In the table an item that cannot be worked out stays
 * as written, brackets included, while a known function on an empty date gives an empty text.
 */
#include "MessageCatcher.h"
#include "OM/CompositeEvaluator.h"
#include "OM/field/omCalcField.h"
#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "classes/TextFunc.h"
#include "testMain.h"

// The text of a Composite field for one record's values.
class TestCompositeEvaluator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void evaluate_data();
    void evaluate();
    void textFunctions();
    void valuesAreNeverReadAgain();

private:
    QString evaluated(const QString &formula, const QHash<QString, QString> &values);

    // The tree's lookup hands out pointers to these two members, so they are declared before
    // m_tree and outlive it.
    omObject m_orders{1, QStringLiteral("Orders")};
    omObject m_cities{2, QStringLiteral("Cities")};
    std::unique_ptr<omLinkTree> m_tree;
};

void TestCompositeEvaluator::initTestCase()
{
    // createField() takes the kind first and the id second: Due has kind 24 and id 4, so
    // fieldById(4) finds it below.
    m_orders.fields << omField::createField(1, 1, "Code") << omField::createField(2, 2, "Sum")
                    << omField::createField(3, 3, "Day") << omField::createField(24, 4, "Due")
                    << omField::createField(8, 5, "Kind") << omField::createField(1, 6, "Price")
                    << omField::createField(10, 7, "City") << omField::createField(1, 8, "Name")
                    << omField::createField(3, 9, "Empty");
    // Both casts rely on the kinds given above. Result kind 2 lets the calculation count as a
    // date, which [Day(Due)] needs.
    static_cast<omCalcField *>(m_orders.fieldById(4))->resultKind = 2;
    // Links City to object 2; without it the path City.Title would lead nowhere.
    static_cast<omObjField *>(m_orders.fieldById(7))->linkedObjectId = 2;
    m_cities.fields << omField::createField(1, 1, "Title");
    m_tree = std::make_unique<omLinkTree>([this](int id) {
        return id == 1 ? &m_orders : id == 2 ? &m_cities : nullptr;
    });
    // The tree is built last, when the link and the result kind are set. qAsConst keeps the loop
    // from detaching the list.
    for (omField *field : qAsConst(m_orders.fields))
        m_tree->build(1, field, QString(), QString(), -1, true);
}

QString TestCompositeEvaluator::evaluated(const QString &formula, const QHash<QString, QString> &values)
{
    const CompositeEvaluator evaluator(formula, m_tree.get(), QStringLiteral("dd.MM.yyyy"), QStringLiteral("."));
    return evaluator.evaluate(values);
}

void TestCompositeEvaluator::evaluate_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("text");

    QTest::newRow("no brackets") << "plain text, (no) fields" << "plain text, (no) fields";
    QTest::newRow("field references") << "[Code] / [City.Title]" << "KLMNO / Riga";
    QTest::newRow("missing path kept") << "[Code] [Nothing]" << "KLMNO [Nothing]";
    QTest::newRow("unclosed bracket kept") << "[Code] [Sum" << "KLMNO [Sum";
    QTest::newRow("fill with zeros") << "[Fill(Sum,5)]" << "00042";
    QTest::newRow("fill with a letter width") << "[Fill(Sum,x)]" << "[Fill(Sum,x)]";
    // Positions count from 1, negative ones from the end: in KLMNO 3 is M and -1 is O. Position 0
    // and positions beyond either end give an empty text; the item does not stay.
    QTest::newRow("third character") << "[3(Code)]" << "M";
    QTest::newRow("last character") << "[-1(Code)]" << "O";
    QTest::newRow("past the end") << "<[7(Code)]>" << "<>";
    QTest::newRow("before the start") << "<[-7(Code)]>" << "<>";
    QTest::newRow("position 0") << "<[0(Code)]>" << "<>";
    // In a date the number picks a digit and the points are not counted: 25.12.2015 is taken as
    // 25122015, whose third digit is 1. Unlike with a text, 9 and -1 leave the item as written.
    QTest::newRow("digit 3 of a date") << "[3(Day)]" << "1";
    QTest::newRow("digit 9 of a date stays") << "[9(Day)]" << "[9(Day)]";
    QTest::newRow("digit -1 of a date stays") << "[-1(Day)]" << "[-1(Day)]";
    QTest::newRow("day and month") << "[Day(Day)]/[Month(Day)]/[Year(Day)]" << "25/12/2015";
    // Day and month keep their leading zeros: 05.03.2016 gives 05 and 03.
    QTest::newRow("date calculation") << "[Day(Due)].[Month(Due)]" << "05.03";
    QTest::newRow("empty date gives empty texts") << "<[Day(Empty)][2(Empty)]>" << "<>";
    QTest::newRow("unknown date function stays") << "[Week(Day)]" << "[Week(Day)]";
    QTest::newRow("unknown function on a text stays") << "[Week(Code)]" << "[Week(Code)]";
    QTest::newRow("upper and lower") << "[Upper(Code)] [Lower(Code)]" << "KLMNO klmno";
    QTest::newRow("no nesting") << "[Upper(Lower(Code))]" << "[Upper(Lower(Code))]";
    // Zero, ZeroDec and One are keys of the values only, not fields of Orders. As 0.00 also meets
    // the condition 0, this is more than a comparison of two texts.
    QTest::newRow("condition 0 on 0") << "[String(Zero=0?first:second)]" << "first";
    QTest::newRow("condition 0 on 0.00") << "[String(ZeroDec=0?first:second)]" << "first";
    QTest::newRow("condition 0 on 1") << "[String(One=0?first:second)]" << "second";
    // The two texts are parted at the first colon, even one inside quotes: «a:b» is cut after «a,
    // and the lone opening mark then stays.
    QTest::newRow("quoted first text") << "[String(Zero=0?«a:b»:c)]" << "«a";
    QTest::newRow("guillemets removed") << "[String(Zero=0?«yes»:no)]" << "yes";
    QTest::newRow("double quotes removed") << "[String(Zero=0?\"yes\":no)]" << "yes";
    // Quotes are removed only as a matching pair; one of each sort leaves both in place.
    QTest::newRow("mixed quotes kept") << "[String(Zero=0?\"yes»:no)]" << "\"yes»";
    // One is 1, so the second text is taken. It is the path Code, and the value KLMNO appears in
    // its place.
    QTest::newRow("second text names a field") << "[String(One=0?none:Code)]" << "KLMNO";
    // Blanks around the compared text are ignored, but a blank before the equal sign, as in the
    // next row, leaves the whole item as written.
    QTest::newRow("condition with blanks") << "[String(Kind= VIP ?gold:plain)]" << "gold";
    QTest::newRow("blank before the equal sign") << "[String(Kind =VIP?gold:plain)]"
                                                 << "[String(Kind =VIP?gold:plain)]";
    QTest::newRow("condition without texts") << "[String(Kind=VIP?gold)]" << "[String(Kind=VIP?gold)]";
    QTest::newRow("conditional of another name") << "[Upper(Kind=VIP?a:b)]" << "[Upper(Kind=VIP?a:b)]";
    QTest::newRow("pictures stay") << "[Image(Code)] [Barcode(Code)]" << "[Image(Code)] [Barcode(Code)]";
}

void TestCompositeEvaluator::evaluate()
{
    QFETCH(QString, formula);
    QFETCH(QString, text);
    MessageCatcher catcher;
    const QHash<QString, QString> values{{"Code", "KLMNO"},   {"Sum", "42"},   {"Day", "25.12.2015"},
                                         {"Due", "05.03.2016"}, {"Kind", "VIP"}, {"City.Title", "Riga"},
                                         {"Zero", "0"},          {"ZeroDec", "0.00"}, {"One", "1"},
                                         {"Empty", ""}};
    QCOMPARE(evaluated(formula, values), text);
}

void TestCompositeEvaluator::textFunctions()
{
    const TextFunc words;
    const QHash<QString, QString> values{{"Sum", "1234.5"}, {"Day", "25.12.2015"}};
    // The expected texts come from TextFunc itself, so this checks which function and language a
    // name leads to, not the wording. The ending _RU gives the language "ru", no ending an empty
    // one.
    QCOMPARE(evaluated("[NumW(Sum)]|[MoneyW_RU(Sum)]", values),
             words.applyFunction(TextFunc::FK_NumW, QString(), "1234.5", true) + "|"
                 + words.applyFunction(TextFunc::FK_MoneyW, "ru", "1234.5", true));
    // Date and DateW2 differ in the last argument, false against true. monthW2, written with a
    // small m, is expected in lower case.
    QCOMPARE(evaluated("[Date(Day)]|[DateW2_LT(Day)]|[monthW2(Day)]", values),
             words.dateToWords(QString(), "25.12.2015", "dd.MM.yyyy", false) + "|"
                 + words.dateToWords("lt", "25.12.2015", "dd.MM.yyyy", true) + "|"
                 + words.monthNameGenitive(QString(), 12).toLower());
    // Two empty texts would be equal above as well, so one result is also checked to hold
    // something.
    QVERIFY(!evaluated("[Date(Day)]", values).isEmpty());
}

void TestCompositeEvaluator::valuesAreNeverReadAgain()
{
    // A value holding a bracket item is put in as it is, whatever order the values come in.
    QHash<QString, QString> values{{"Name", "[Code] & [Sum]"}, {"Code", "K"}, {"Sum", "42"}};
    // The order of a QHash depends on its keys and size, so each added key may change it. The
    // extra keys do not occur in the formula, and the expected text stays the same in all 20
    // rounds.
    for (int round = 0; round < 20; ++round) {
        values.insert(QStringLiteral("Extra%1").arg(round), QString::number(round));
        // Upper works on the value as plain text: [Code] & [Sum] becomes [CODE] & [SUM], not K &
        // 42 in capitals.
        QCOMPARE(evaluated("[Name] ([Code], [Upper(Name)])", values), "[Code] & [Sum] (K, [CODE] & [SUM])");
    }
}

VEXA_TEST_MAIN(TestCompositeEvaluator)
#include "tst_compositeEvaluator.moc"
