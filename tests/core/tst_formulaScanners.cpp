/*
 * Checks the scanners that pull field names, function calls and comparison terms out of formula
 * and condition strings. Each data function fills rows for the test slot of the same name, which
 * puts the string into a field or passes it to a scanner, then compares the resulting list, order
 * included. Conditions are tested in two stages: first the cutting of the whole string into terms,
 * then the splitting of one term into name, operator and value. The tests share no state.
 */
#include "testMain.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omColorField.h"
#include "OM/field/omCompositeField.h"
#include "OM/formulaScanners.h"

class TestFormulaScanners : public QObject
{
    Q_OBJECT
private slots:
    void compositeFormula_data();
    void compositeFormula();
    void calculationOperands_data();
    void calculationOperands();
    void paintConditionTerms_data();
    void paintConditionTerms();
    void paintSplit_data();
    void paintSplit();
    void resultConditions_data();
    void resultConditions();
    void resultSplit_data();
    void resultSplit();
};

// Each row holds the names of the fields a formula needs and the function calls it contains. Both
// lists keep the order of first appearance and drop repeats.
void TestFormulaScanners::compositeFormula_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("refs");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("fields, repeats removed") << "[Name] [Surname], [Name]" << QStringList{"Name", "Surname"} << QStringList{};
    QTest::newRow("function over a field") << "[NumW(Sum)]" << QStringList{"Sum"} << QStringList{"NumW(Sum)"};
    // The names come from the condition and both branches, Kind, Price and Cost, while the
    // compared constant 1 is left out.
    QTest::newRow("String names three fields") << "[String(Kind=1?Price:Cost)]" << QStringList{"Kind", "Price", "Cost"}
                                                << QStringList{"String(Kind=1?Price:Cost)"};
    // Without the "?" part no field is named, yet the call itself is still listed, so the two
    // lists can differ in length.
    QTest::newRow("String without condition") << "[String(Kind)]" << QStringList{} << QStringList{"String(Kind)"};
    QTest::newRow("Fill names the text before the last comma") << "[Fill(Code,8)]" << QStringList{"Code"}
                                                                << QStringList{"Fill(Code,8)"};
    // Items in these four functions are left out of both lists, so neither Photo nor Code counts
    // as a field the formula refers to.
    QTest::newRow("pictures and barcodes name nothing") << "[Image(Photo)] [Barcode(Code)] [Code128(A)] [Code25(B)]"
                                                         << QStringList{} << QStringList{};
    QTest::newRow("dotted path") << "[Client.Name]" << QStringList{"Client.Name"} << QStringList{};
    QTest::newRow("mixed, repeated call once") << "[Name] [NumW(Sum)] [Image(Photo)] [NumW(Sum)]"
                                                << QStringList{"Name", "Sum"} << QStringList{"NumW(Sum)"};
    QTest::newRow("unclosed bracket ends the search") << "[Name" << QStringList{} << QStringList{};
    QTest::newRow("items before an unclosed bracket stay") << "[A] [B" << QStringList{"A"} << QStringList{};
    // The bracket is closed but the call is not, so the item counts neither as a call nor as a
    // field named "NumW(Sum".
    QTest::newRow("function without closing parenthesis") << "[NumW(Sum]" << QStringList{} << QStringList{};
    QTest::newRow("empty") << "" << QStringList{} << QStringList{};
}

void TestFormulaScanners::compositeFormula()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, refs);
    QFETCH(QStringList, calls);
    omCompositeField field(1, "C");
    field.formula = formula;
    QCOMPARE(compositeFormulaRefs(&field), refs);
    QCOMPARE(compositeFunctionCalls(&field), calls);
    // All three functions have to give the same list for every row, which is why one column serves
    // them all.
    QCOMPARE(compositeFunctionRefs(&field), calls);
    QCOMPARE(compositeImageRefs(&field), calls);
}

// Operands are the bracketed texts of a calculation without their brackets, each listed once at
// its first place.
void TestFormulaScanners::calculationOperands_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("operands");
    QTest::newRow("repeats removed") << "[Price]*[Count]+[Price]" << QStringList{"Price", "Count"};
    QTest::newRow("dotted path") << "[Client.Discount]*2" << QStringList{"Client.Discount"};
    QTest::newRow("function call dropped") << "[NumW(5)]+[A]" << QStringList{"A"};
    QTest::newRow("unclosed bracket") << "[A]+[B" << QStringList{"A"};
    // An empty pair of brackets still yields an operand, the empty string, so a reader of the list
    // must expect one.
    QTest::newRow("empty operand kept") << "[]+[A]" << QStringList{"", "A"};
    // An operand runs from the first "[" to the next "]", so the second "[" becomes part of the
    // name: "A[B".
    QTest::newRow("brackets do not nest") << "[A[B]" << QStringList{"A[B"};
    // The placeholder comes back like a field name, tilde included, and is not filtered out here.
    QTest::newRow("today placeholder") << "[~today]-[Date]" << QStringList{"~today", "Date"};
    QTest::newRow("no brackets") << "2*3" << QStringList{};
}

void TestFormulaScanners::calculationOperands()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, operands);
    omCalcField field(1, "C");
    field.formula = formula;
    QCOMPARE(field.formulaOperands(), operands);
}

void TestFormulaScanners::paintConditionTerms_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("terms");
    QTest::newRow("two terms") << "[Sum]>=100,[Status]=Paid" << QStringList{"[Sum]>=100", "[Status]=Paid"};
    QTest::newRow("repeat removed") << "[Sum]>=100, [Sum]>=100" << QStringList{"[Sum]>=100"};
    // A comma always ends the value, so " John" is lost. Text after the comma that forms no term
    // does not spoil the term already found.
    QTest::newRow("value ends at a comma") << "[Name]=Smith, John" << QStringList{"[Name]=Smith"};
    // A bracketed name followed by an unknown operator empties the whole list, the valid "[A]>1"
    // included, so a condition is not applied in part.
    QTest::newRow("unknown operator spoils all") << "[A]>1,[B]~2" << QStringList{};
    QTest::newRow("not equal") << "[Client.Town]!=Paris" << QStringList{"[Client.Town]!=Paris"};
    // The term passes because "=" is a known operator and ">5" is then its value, as the matching
    // row of paintSplit_data shows.
    QTest::newRow("operator taken as written") << "[A]=>5" << QStringList{"[A]=>5"};
    QTest::newRow("no brackets") << "Sum>5" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestFormulaScanners::paintConditionTerms()
{
    QFETCH(QString, condition);
    QFETCH(QStringList, terms);
    omColorField field(1, "P");
    field.condition = condition;
    QCOMPARE(field.conditionTerms(), terms);
    // A copied field must give the same terms as its source, so the copy constructor has to carry
    // over whatever conditionTerms() works from.
    const omColorField copy(field);
    QCOMPARE(copy.conditionTerms(), terms);
}

// A split gives three parts in every row: name, operator and value. What cannot be found is an
// empty string, so the parts can be read by index without a size check.
void TestFormulaScanners::paintSplit_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("two-character operator first") << "[A]>=5" << QStringList{"A", ">=", "5"};
    QTest::newRow("not equal") << "[A]!=5" << QStringList{"A", "!=", "5"};
    QTest::newRow("text value") << "[Status]=Paid" << QStringList{"Status", "=", "Paid"};
    QTest::newRow("rest after the operator") << "[A]=>5" << QStringList{"A", "=", ">5"};
    QTest::newRow("no brackets") << "A>5" << QStringList{"", "", ""};
    QTest::newRow("brackets alone") << "[A]" << QStringList{"A", "", ""};
    QTest::newRow("empty") << "" << QStringList{"", "", ""};
}

void TestFormulaScanners::paintSplit()
{
    QFETCH(QString, term);
    QFETCH(QStringList, parts);
    omColorField field(1, "P");
    // ">=" and "<=" stand before ">" and "<". Tried in turn the other way round, "[A]>=5" would
    // match ">" first and leave "=5" as the value.
    QCOMPARE(field.operators, (QStringList{">=", "<=", ">", "<", "=", "!="}));
    QCOMPARE(field.splitCondition(term), parts);
}

void TestFormulaScanners::resultConditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("terms");
    // The value may itself be a bracketed name. The comma still separates the terms, giving
    // "[Debt]<[Limit]" and "[X]>0".
    QTest::newRow("bracketed value") << "[Debt]<[Limit],[X]>0" << QStringList{"[Debt]<[Limit]", "[X]>0"};
    QTest::newRow("repeat removed") << "[A]>1, [A]>1" << QStringList{"[A]>1"};
    QTest::newRow("date value") << "[Date]>=01.01.2015" << QStringList{"[Date]>=01.01.2015"};
    QTest::newRow("bad operator") << "[A]~1" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestFormulaScanners::resultConditions()
{
    QFETCH(QString, condition);
    QFETCH(QStringList, terms);
    QCOMPARE(omScan::resultConditionTerms(condition), terms);
}

void TestFormulaScanners::resultSplit_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("parts");
    // The left name loses its brackets but the value keeps them, so "[Limit]" can still be told
    // from the plain text Limit.
    QTest::newRow("first bracket pair only") << "[Debt]<[Limit]" << QStringList{"Debt", "<", "[Limit]"};
    QTest::newRow("two characters") << "[Turnover]>=0" << QStringList{"Turnover", ">=", "0"};
    QTest::newRow("missing brackets") << "Debt<5" << QStringList{"", "", ""};
}

void TestFormulaScanners::resultSplit()
{
    QFETCH(QString, term);
    QFETCH(QStringList, parts);
    QCOMPARE(omScan::splitResultCondition(term), parts);
}

VEXA_TEST_MAIN(TestFormulaScanners)
#include "tst_formulaScanners.moc"
