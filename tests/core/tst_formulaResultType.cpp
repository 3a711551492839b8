/*
 * Checks how a Calculation formula is given a result type, and how a number is written as text.
 * The expected codes are 1 for a number, 2 for a date and 0 when the formula has no usable result.
 * initTestCase fills one object with fields of several types, and each row of resultType_data is
 * then inferred over a link tree built from those fields. The numberText rows need neither the
 * object nor the tree.
 */
#include "OM/FormulaResultType.h"
#include "OM/field/omCalcField.h"
#include "OM/field/omField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "testMain.h"

// Whether a Calculation formula gives a number or a date.
class TestFormulaResultType : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resultType_data();
    void resultType();
    void numberText_data();
    void numberText();

private:
    omObject m_object{1, QStringLiteral("Goods")};
};

void TestFormulaResultType::initTestCase()
{
    const QList<QPair<int, QString>> fields{{2, "Price"}, {2, "A-B"}, {2, "A+B"}, {3, "Start"}, {3, "End"},
                                            {5, "Call"},  {24, "Total"}, {24, "Due"}, {1, "Name"}};
    // Ids follow the list order from 1, so Price is 1 and Due, the eighth entry, is 8.
    int id = 1;
    for (const auto &field : fields)
        m_object.fields << omField::createField(field.first, id++, field.second);
    // The cast relies on type 24 being created as omCalcField. Total keeps its default kind, so
    // the rows can tell a calculation that gives a date, "[Due]", from one that gives a number,
    // "[Total]".
    static_cast<omCalcField *>(m_object.fieldByFullName("Due"))->resultKind = 2;
}

void TestFormulaResultType::resultType_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("type");

    QTest::newRow("product of two numbers") << "[Price]*[Price]" << 1;
    QTest::newRow("date plus a number") << "[Start]+7" << 2;
    QTest::newRow("date minus date") << "[End]-[Start]" << 1;
    QTest::newRow("today alone") << "[~today]" << 2;
    QTest::newRow("today minus a date") << "[~today]-[Start]" << 1;
    QTest::newRow("today times 2: no path") << "[~today]*2" << 0;
    QTest::newRow("number minus date") << "7-[Start]" << 0;
    QTest::newRow("date plus date") << "[Start]+[End]" << 0;
    QTest::newRow("divided by a group") << "[Price]/(2-1)" << 1;
    // Only the literal 0 is refused as a divisor. The group (2-1) in the row before is accepted by
    // its type.
    QTest::newRow("divided by the number 0") << "[Price]/0" << 0;
    QTest::newRow("date group minus date") << "([Start]+1)-[Start]" << 1;
    QTest::newRow("leading minus") << "-5*2" << 1;
    QTest::newRow("minus after the operator") << "5*-2" << 1;
    QTest::newRow("calculation of date type") << "[Due]" << 2;
    QTest::newRow("calculation of number type") << "[Total]" << 1;
    QTest::newRow("date calculation plus days") << "[Due]+3" << 2;
    QTest::newRow("minus inside a name") << "[A-B]+1" << 1;
    QTest::newRow("plus inside a name") << "[A+B]+1" << 1;
    // Times follow other rules than dates: their difference is a number, but a time plus a number
    // has no type, while a date plus a number stays a date.
    QTest::newRow("two times subtracted") << "09:00-08:30" << 1;
    QTest::newRow("time plus a number") << "09:00+1" << 0;
    QTest::newRow("blanks around operators") << " [Price] * 2 + 1 " << 1;
    QTest::newRow("two multiplication signs") << "2**3" << 0;
    QTest::newRow("parenthesis never closed") << "(1+2" << 0;
    QTest::newRow("closing parenthesis alone") << "5)" << 0;
    QTest::newRow("unknown field") << "[Missing]+1" << 0;
    QTest::newRow("a text field alone") << "[Name]" << 0;
    QTest::newRow("date text plus days") << "25.12.2015+3" << 2;
    QTest::newRow("date text minus date text") << "25.12.2015-20.12.2015" << 1;
    QTest::newRow("nested groups") << "(([Price]+1)*2)" << 1;
    // The same text field alone gives 0, so a text operand is refused as a result but not inside a
    // product.
    QTest::newRow("a text field in a product") << "2*[Name]" << 1;
    QTest::newRow("subtractions after a name with a minus") << "[A-B]-[Price]-5" << 1;
    QTest::newRow("empty formula") << "" << 0;
    QTest::newRow("empty group") << "()+1" << 0;
}

void TestFormulaResultType::resultType()
{
    QFETCH(QString, formula);
    QFETCH(int, type);
    // The tree finds objects through this callback, which knows id 1 alone. The fields must be
    // built into the tree before the inference looks up their names.
    omLinkTree tree([this](int id) { return id == 1 ? &m_object : nullptr; });
    for (omField *field : qAsConst(m_object.fields))
        tree.build(1, field, QString(), QString(), -1, true);
    // The format decides which literals count as dates: "25.12.2015+3" is a date only because it
    // matches dd.MM.yyyy.
    const FormulaResultType inference(&tree, QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(inference.formulaResultType(formula), type);
}

void TestFormulaResultType::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 6.0 << "6";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("negative") << -2.0 << "-2";
    QTest::newRow("six decimals at most") << 1.0 / 3 << "0.333333";
}

void TestFormulaResultType::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormulaResultType::numberText(value), text);
}

VEXA_TEST_MAIN(TestFormulaResultType)
#include "tst_formulaResultType.moc"
