/*
 * Checks TemplateStarter, which turns an object and one of its forms into the first content of a
 * document template, either as cells with row and column or as text and table blocks. One sample
 * structure is loaded before the tests and shared by them, so a test that changes it has to put it
 * back. starter() builds the tested object on that structure, and the two lines() helpers turn its
 * output into strings that compare as whole lists. The cell tests also check the row number that
 * comes back, as it depends on which parts were written.
 */
#include "StructureHostStub.h"
#include "starterStructures.h"
#include "testMain.h"

#include "OM/field/omField.h"
#include "OM/form/omForm.h"
#include "OM/form/omFormLink.h"
#include "OM/omObject.h"
#include "OM/omXmlElement.h"
#include "classes/Enums.h"
#include "classes/usefulFunctions.h"
#include "documents/TemplateStarter.h"
#include "structure/StructureOwner.h"

#include <memory>

using namespace starterStructures;

Q_DECLARE_METATYPE(QList<StarterCell>)
Q_DECLARE_METATYPE(QList<StarterBlock>)

namespace {

// Cells written as "row,column=text" lines, for readable comparisons.
QStringList lines(const QList<StarterCell> &cells)
{
    QStringList result;
    // The text goes in with the last arg() call, so a %1 or %2 inside it stays as it is;
    // namesAreWrittenLiterally depends on this.
    for (const StarterCell &cell : cells)
        result << QStringLiteral("%1,%2=%3").arg(cell.row).arg(cell.column).arg(cell.text);
    return result;
}

// Blocks as "text:..." and "table name:a|b" lines; section numbers shown where not 0.
QStringList lines(const QList<StarterBlock> &blocks)
{
    QStringList result;
    for (const StarterBlock &block : blocks) {
        const QString section = block.section ? QStringLiteral("#%1 ").arg(block.section) : QString();
        // Name and cells go through one arg() call, so a percent sign in either is not replaced
        // again. An empty name gives "table :a|b".
        if (block.kind == StarterBlock::Text)
            result << section + QStringLiteral("text:") + block.text;
        else
            result << section + QStringLiteral("table %1:%2").arg(block.name, block.cells.join(QLatin1Char('|')));
    }
    return result;
}

} // namespace

class TestTemplateStarter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void starterChoice_data();
    void starterChoice();
    void keyPathsAndFilterPlaceholders_data();
    void keyPathsAndFilterPlaceholders();
    void linkFormLayout();
    void childLists();
    void childListsPassOverEntriesWithoutList();
    void resultFormLayout();
    void resultFormWithoutColumns_data();
    void resultFormWithoutColumns();
    void balanceFormLayout();
    void helpBlock();
    void helpWalkSkipsOnlyTheLoopingField_data();
    void helpWalkSkipsOnlyTheLoopingField();
    void helpBlockWithNothingToList();
    void namesAreWrittenLiterally();
    void cellsBecomeRowsOfOneBlock_data();
    void cellsBecomeRowsOfOneBlock();

private:
    TemplateStarter starter(int objectId, int formId = -1, const QStringList &constants = {}) const;

    usefulFunctions *m_useful = nullptr;
    // The owner is built on a bare pointer to the host, so the host is declared first: members are
    // destroyed in reverse order, the owner before what it points to.
    std::unique_ptr<StructureHostStub> m_host;
    std::unique_ptr<StructureOwner> m_owner;
};

void TestTemplateStarter::initTestCase()
{
    m_useful = new usefulFunctions;
    m_host = std::make_unique<StructureHostStub>();
    m_owner = std::make_unique<StructureOwner>(m_host.get());
    // Qt Test skips the test functions when initTestCase fails, so none of them runs on a
    // structure that did not load.
    QVERIFY(m_owner->LoadStructure(starterStructures::text(), starterStructures::ids()));
    QVERIFY(m_owner->getForm(StockBalance));
}

void TestTemplateStarter::cleanupTestCase()
{
    m_owner.reset();
    m_host.reset();
    delete m_useful;
}

TemplateStarter TestTemplateStarter::starter(int objectId, int formId, const QStringList &constants) const
{
    // The lambdas capture the plain pointer by value, since the returned starter outlives this
    // call. It stays usable until cleanupTestCase resets m_owner.
    StructureOwner *owner = m_owner.get();
    return TemplateStarter(
        owner->getObject(objectId), formId < 0 ? nullptr : owner->getForm(formId),
        [owner](int id) { return owner->getObject(id); },
        [owner](int a, int b) { return owner->getEqualLinkObject(a, b); }, constants);
}

void TestTemplateStarter::starterChoice_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<int>("formId");
    // The same in Word, Excel, Writer and Calc.
    QTest::addColumn<int>("starter");

    QTest::newRow("object's own templates") << int(Orders) << -1 << int(TemplateStarter::HelpStarter);
    QTest::newRow("link form without card") << int(Orders) << int(OrdersList) << int(TemplateStarter::LinkStarter);
    QTest::newRow("link form with card") << int(Orders) << int(OrdersCard) << int(TemplateStarter::HelpStarter);
    // Having card tabs is not enough for the help list: none of these is the tab of a field, so
    // the form is treated like OrdersList.
    QTest::newRow("card tabs name no field's tab") << int(Orders) << int(OrdersOtherTab)
                                                   << int(TemplateStarter::LinkStarter);
    QTest::newRow("result form") << int(Sales) << int(SalesResult) << int(TemplateStarter::ResultStarter);
    QTest::newRow("balance form") << int(Moves) << int(StockBalance) << int(TemplateStarter::BalanceStarter);
}

void TestTemplateStarter::starterChoice()
{
    QFETCH(int, objectId);
    QFETCH(int, formId);
    QFETCH(int, starter);
    // starterFor takes the form before the object, the reverse of the constructor's order in
    // starter().
    const omObject *object = m_owner->getObject(objectId);
    const omForm *form = formId < 0 ? nullptr : m_owner->getForm(formId);
    QCOMPARE(int(TemplateStarter::starterFor(form, object)), starter);
}

void TestTemplateStarter::keyPathsAndFilterPlaceholders_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<int>("filterKind");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("filter");

    QTest::newRow("object field goes on to the key field") << int(Orders) << 1 << int(Enums::FFT_Object) << "Customer.Title"
                                                           << "[Customer.Title]";
    // The field's title is Sum and its full name OrderSum; placeholders use the full name. The two
    // ends of a range get .1 and .2 after it.
    QTest::newRow("number with prefix: range of full name") << int(Orders) << 2 << int(Enums::FFT_Number) << "OrderSum"
                                                            << "[OrderSum.1] - [OrderSum.2]";
    QTest::newRow("date range") << int(Orders) << 3 << int(Enums::FFT_Date) << "Day" << "[Day.1] - [Day.2]";
    // Same field as in the row above: the filter kind decides about the range, not the field.
    QTest::newRow("time is no range") << int(Orders) << 3 << int(Enums::FFT_Time) << "Day" << "[Day]";
    QTest::newRow("switch") << int(Moves) << 2 << int(Enums::FFT_Switch) << "Kind" << "[Kind]";
    // The path stops at Order.Customer, while the help list of the same object goes on to
    // Order.Customer.Title.
    QTest::newRow("in-link object field") << int(Items) << 1 << int(Enums::FFT_Object) << "Order.Customer" << "[Order.Customer]";
}

void TestTemplateStarter::keyPathsAndFilterPlaceholders()
{
    QFETCH(int, objectId);
    QFETCH(int, fieldId);
    QFETCH(int, filterKind);
    QFETCH(QString, keyPath);
    QFETCH(QString, filter);
    const TemplateStarter s = starter(objectId);
    const omField *field = m_owner->getObject(objectId)->fieldById(fieldId);
    QCOMPARE(s.keyPath(field), keyPath);
    QCOMPARE(s.filterPlaceholder(filterKind, field), filter);
}

void TestTemplateStarter::linkFormLayout()
{
    const TemplateStarter s = starter(Orders, OrdersList);
    int last = 0;
    // Row 1 has the titles, rows 2 to 4 the region between its opening and closing marks, and row
    // 5 stays empty. The filters take one row per field from row 7, and the totals follow at row
    // 10 without a gap, unlike in a result form. Note has a column but no filter row.
    QCOMPARE(lines(s.linkFormCells(&last)),
             QStringList({"1,1=Customer", "1,2=Sum", "1,3=Day", "1,4=Note", "2,1=[Orders...]", "3,1=[Customer.Title]",
                          "3,2=[OrderSum]", "3,3=[Day]", "3,4=[Note]", "4,1=[...Orders]", "6,1=Filters:",
                          "7,1=Customer:", "7,2=[Customer.Title]", "8,1=OrderSum:", "8,2=[OrderSum.1] - [OrderSum.2]",
                          "9,1=Day:", "9,2=[Day.1] - [Day.2]", "10,1=Total fields:", "11,1=Sum:",
                          "11,2=[total.OrderSum]"}));
    QCOMPARE(last, 11);

    const QStringList list{"table :Customer|Sum|Day|Note", "text:[Orders...]",
                           "table :[Customer.Title]|[OrderSum]|[Day]|[Note]"};
    const QString filters = "\n\nFilters:\nCustomer: [Customer.Title]\nOrderSum: [OrderSum.1] - [OrderSum.2]\nDay: [Day.1] - [Day.2]";
    // In blocks the total is labelled with the full name, OrderSum, where the cells use the title,
    // Sum. Closing mark, filters and totals share one text block.
    QCOMPARE(lines(s.linkFormBlocks(false)),
             list + QStringList{"text:[...Orders]" + filters + "\n\nTotal fields:\nOrderSum: [total.OrderSum]"});
    QCOMPARE(lines(s.linkFormBlocks(true)),
             QStringList({"table tableHeader:Customer|Sum|Day|Note", "text:[Orders...]",
                          "table tableData:[Customer.Title]|[OrderSum]|[Day]|[Note]", "text:[...Orders]" + filters}));

    // Other forms, and no form, write nothing; the cells keep the first row.
    for (int formId : {-1, int(SalesResult), int(StockBalance)}) {
        // On the first pass last still holds 11 from above, so the check for 1 shows that the call
        // sets it even when it returns no cells.
        const TemplateStarter other = starter(Orders, formId);
        QVERIFY(other.linkFormBlocks(false).isEmpty());
        QVERIFY(other.linkFormCells(&last).isEmpty());
        QCOMPARE(last, 1);
    }
}

void TestTemplateStarter::childLists()
{
    const TemplateStarter s = starter(Orders, OrdersCard);
    int last = 0;
    const QStringList excel{"13,1=Product", "13,2=Qty", "14,1=[Items...]", "15,1=[Product.Title]", "15,2=[Qty]",
                            "16,1=[...Items]", "18,1=Name", "18,2=Note", "19,1=[Tags...]", "20,1=[Tag.Name]",
                            "20,2=[Note]", "21,1=[...Tags]"};
    QCOMPARE(lines(s.childListCells(12, false, &last)), excel);
    // Each list takes a title row, three region rows and an empty row, and one more row follows:
    // 12 + 2 * 5 + 1 = 23. One list from row 2 gives 8, as the next test expects.
    QCOMPARE(last, 23);
    QStringList calc;
    // The Calc cells are the Excel ones one row lower: "13,1=Product" is cut at its first comma,
    // 13 becomes 14, and the rest is put back. The returned row stays 23.
    for (const QString &line : excel) {
        const int comma = line.indexOf(',');
        calc << QString::number(line.left(comma).toInt() + 1) + line.mid(comma);
    }
    QCOMPARE(lines(s.childListCells(12, true, &last)), calc);
    QCOMPARE(last, 23);

    // The section number ties the five blocks of a list together: leading text, titles, opening
    // mark, placeholders, closing mark. With true the leading text has one line break instead of
    // two, and the number also ends the table names.
    QCOMPARE(lines(s.childListBlocks(false)),
             QStringList({"#1 text:\n\n", "#1 table :Product|Qty", "#1 text:[Items...]", "#1 table :[Product.Title]|[Qty]",
                          "#1 text:[...Items]", "#2 text:\n\n", "#2 table :Name|Note", "#2 text:[Tags...]",
                          "#2 table :[Tag.Name]|[Note]", "#2 text:[...Tags]"}));
    QCOMPARE(lines(s.childListBlocks(true)).mid(0, 5),
             QStringList({"#1 text:\n", "#1 table tableHeader1:Product|Qty", "#1 text:[Items...]",
                          "#1 table tableData1:[Product.Title]|[Qty]", "#1 text:[...Items]"}));

    // A child object's field is named through the link object's field that reaches it, as the
    // document export names it.
    omField *reaching = m_owner->getObject(OrderTags)->fieldById(2);
    // The structure is shared by the tests, so the name is set back right after the check.
    reaching->name = "Label";
    // Index 8 is the placeholder table of the second list: five blocks for Items, then three more
    // before it.
    QCOMPARE(starter(Orders, OrdersCard).childListBlocks(false).at(8).cells, (QStringList{"[Label.Name]", "[Note]"}));
    reaching->name = "Tag";

    // Without a link form nothing is written and the rows do not move.
    for (int formId : {-1, int(SalesResult)}) {
        const TemplateStarter other = starter(Orders, formId);
        QVERIFY(other.childListBlocks(true).isEmpty());
        QVERIFY(other.childListCells(7, true, &last).isEmpty());
        QCOMPARE(last, 7);
    }
}

void TestTemplateStarter::childListsPassOverEntriesWithoutList()
{
    // rel 0, a missing child object and rel 3 give no section; the fourth entry keeps its number.
    const TemplateStarter s = starter(Orders, BrokenChildren);
    // One usable entry gives one list of five blocks. Its number is the entry's place among the
    // children, not a count of lists written, so it is 4.
    const QStringList writer = lines(s.childListBlocks(true));
    QCOMPARE(writer.size(), 5);
    QCOMPARE(writer.at(1), "#4 table tableHeader4:Product|Qty");
    int last = 0;
    QCOMPARE(s.childListCells(2, false, &last).size(), 6);
    QCOMPARE(last, 8);
}

void TestTemplateStarter::resultFormLayout()
{
    // Date fields of result forms are not offered in the filter: Day gives no filter line.
    const TemplateStarter s = starter(Sales, SalesResult);
    int last = 0;
    // Start and End share row 7, so a period takes one row in cells and two lines in text. Filters
    // end at row 8, row 9 stays empty and the totals begin at 10.
    QCOMPARE(lines(s.resultFormCells(&last)),
             QStringList({"1,1=Customer", "1,2=Amount", "1,3=Day", "1,4=Count", "2,1=[Orders...]",
                          "3,1=[Customer.Title]", "3,2=[Amount]", "3,3=[Day]", "3,4=[Count]", "4,1=[...Orders]",
                          "6,1=Filters:", "7,1=Start:", "7,2=[Start]", "7,3=End:", "7,4=[End]", "8,1=Customer:",
                          "8,2=[Customer.Title]", "10,1=Total fields:", "11,1=Amount:", "11,2=[total.Amount]",
                          "12,1=Count:", "12,2=[total.Count]"}));
    QCOMPARE(last, 12);
    QCOMPARE(lines(s.resultFormBlocks(false)),
             QStringList({"table :Customer|Amount|Day|Count", "text:[Orders...]",
                          "table :[Customer.Title]|[Amount]|[Day]|[Count]",
                          "text:[...Orders]\n\nFilters:\nStart: [Start]\nEnd: [End]\nCustomer: [Customer.Title]"
                          "\n\nTotal fields:\nAmount: [total.Amount]\nCount: [total.Count]"}));
    // Writer names the tables, and keeps the totals the result document fills.
    const QStringList writer = lines(s.resultFormBlocks(true));
    QCOMPARE(writer.mid(0, 3), QStringList({"table tableHeader:Customer|Amount|Day|Count", "text:[Orders...]",
                                            "table tableData:[Customer.Title]|[Amount]|[Day]|[Count]"}));
    QVERIFY(writer.last().endsWith("Count: [total.Count]"));
}

void TestTemplateStarter::resultFormWithoutColumns_data()
{
    QTest::addColumn<int>("resultKind");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("afterRegion");
    // Without filters row 6 comes back. A date or a period adds two rows, the heading and one row
    // for the dates, so both give 8: Start and End stand side by side.
    QTest::newRow("total") << 1 << 6 << "[...Sums]";
    QTest::newRow("for date") << 2 << 8 << "[...Sums]\n\nFilters:\nDate: [Date]";
    QTest::newRow("for period") << 3 << 8 << "[...Sums]\n\nFilters:\nStart: [Start]\nEnd: [End]";
    QTest::newRow("unknown kind as total") << 7 << 6 << "[...Sums]";
}

void TestTemplateStarter::resultFormWithoutColumns()
{
    QFETCH(int, resultKind);
    QFETCH(int, last);
    QFETCH(QString, afterRegion);
    // A form whose only field's object field was deleted.
    std::unique_ptr<omForm> form(omForm::createForm(Enums::FT_Result, 90, "Sums", Sales));
    QDomDocument document;
    // The kind goes into rt. The one field carries tot="1", yet no total is expected, because its
    // object field cannot be found.
    QVERIFY(document.setContent(QStringLiteral("<FR rt=\"%1\"><FF><F id=\"77\" t=\"2\" l=\"1\" f=\"1\" tot=\"1\" /></FF></FR>")
                                    .arg(resultKind)));
    QDomNode node = document.documentElement();
    form->Load(omXmlElement::fromDom(node.toElement()));
    StructureOwner *owner = m_owner.get();
    // The form belongs to this test and not to the shared structure, so starter() cannot fetch it
    // by id.
    const TemplateStarter s(owner->getObject(Sales), form.get(), [owner](int id) { return owner->getObject(id); },
                            [owner](int a, int b) { return owner->getEqualLinkObject(a, b); }, {});
    int row = 0;
    const QStringList cells = lines(s.resultFormCells(&row));
    // Rows 1 and 3, for titles and placeholders, are missing, and the marks keep rows 2 and 4 all
    // the same. They carry the form's name, Sums, not the object's.
    QCOMPARE(cells.mid(0, 2), QStringList({"2,1=[Sums...]", "4,1=[...Sums]"}));
    QCOMPARE(row, last);
    QCOMPARE(lines(s.resultFormBlocks(false)).last(), "text:" + afterRegion);
}

void TestTemplateStarter::balanceFormLayout()
{
    const TemplateStarter s = starter(Moves, StockBalance);
    int last = 0;
    QCOMPARE(lines(s.balanceFormCells(&last)),
             QStringList({"1,1=Operation", "1,2=Date", "1,3=Income", "1,4=Expense", "1,5=Balance", "1,6=Warehouse",
                          "2,1=[Stock...]", "3,1=[Operation]", "3,2=[Date]", "3,3=[Income]", "3,4=[Expense]",
                          "3,5=[Balance]", "3,6=[Warehouse]", "4,1=[...Stock]", "6,1=Filters:", "7,1=Product:",
                          "7,2=[Product.Title]", "8,1=Kind:", "8,2=[Kind]"}));
    // One row past the last filter, 8 + 1. In a link form the totals come last and the last
    // written row itself is returned.
    QCOMPARE(last, 9);
    QCOMPARE(lines(s.balanceFormBlocks(false)),
             QStringList({"table :Operation|Date|Income|Expense|Balance|Warehouse", "text:[Stock...]",
                          "table :[Operation]|[Date]|[Income]|[Expense]|[Balance]|[Warehouse]",
                          "text:[...Stock]\n\nFilters:\nProduct: [Product.Title]\nKind: [Kind]"}));

    // Without the operation and money columns only the shown titles are columns, in both.
    const TemplateStarter bare = starter(Moves, BareBalance);
    QCOMPARE(bare.balanceTitles(), QStringList{"Date"});
    QCOMPARE(lines(bare.balanceFormCells(&last)), QStringList({"1,1=Date", "2,1=[Bare...]", "3,1=[Date]", "4,1=[...Bare]"}));
    QCOMPARE(last, 6);
    QCOMPARE(lines(bare.balanceFormBlocks(false)).first(), "table :Date");
    QCOMPARE(lines(bare.balanceFormBlocks(true)).mid(0, 3),
             QStringList({"table tableHeader:Date", "text:[Bare...]", "table tableData:[Date]"}));
}

void TestTemplateStarter::helpBlock()
{
    const TemplateStarter s = starter(Payments, -1, {"Company"});
    QString expected = "\nName - [Name]\nAmount - [Amount]\nPaid - [Paid]\n\nConstants:\nCompany: [Company]"
                       "\n\nFunctions for number:";
    for (const char *name : {"NumW", "numW", "NumW2", "numW2", "Group", "Money", "MoneyW", "moneyW", "MoneyW2", "moneyW2"})
        expected += QStringLiteral("\n%1 - [%1(Amount)]").arg(name);
    expected += "\n\nFunctions for date:";
    for (const char *name : {"Date", "DateW2", "Day", "Month", "Year", "MonthW", "monthW2"})
        expected += QStringLiteral("\n%1 - [%1(Paid)]").arg(name);
    QCOMPARE(s.helpText(), expected);

    int next = 0;
    const QStringList cells = lines(s.helpCells(1, &next));
    QCOMPARE(next, 27);
    // One empty row separates the groups, here rows 4 and 7. The headings have no colon in cells,
    // unlike in the text.
    QCOMPARE(cells.mid(0, 10), QStringList({"1,1=Name", "1,2=[Name]", "2,1=Amount", "2,2=[Amount]", "3,1=Paid",
                                            "3,2=[Paid]", "5,1=Constants", "6,1=Company", "6,2=[Company]",
                                            "8,1=Functions for number"}));
    // Ten number functions from row 9 end at row 18, so after an empty row the date heading stands
    // at 20.
    QCOMPARE(cells.mid(10, 2), QStringList({"9,1=NumW", "9,2=[NumW(Amount)]"}));
    QVERIFY(cells.contains("20,1=Functions for date"));
    QVERIFY(cells.contains("21,2=[Date(Paid)]"));
    // MonthW at row 25 leaves rows 22 to 24 for the names between it and Date, one fewer than the
    // four in the text.
    QCOMPARE(cells.mid(cells.size() - 4),
             QStringList({"25,1=MonthW", "25,2=[MonthW(Paid)]", "26,1=monthW2", "26,2=[monthW2(Paid)]"}));

    // Constants in name order; a prefixed number field is the example by its full name.
    const TemplateStarter orders = starter(Orders, -1, {"b", "B", "a"});
    const QString text = orders.helpText();
    // The order goes by character code, where capitals come before small letters: b, B, a is
    // listed as B, a, b.
    QVERIFY2(text.contains("\n\nConstants:\nB: [B]\na: [a]\nb: [b]\n"), qPrintable(text));
    QVERIFY2(text.contains("\nNumW - [NumW(OrderSum)]\n"), qPrintable(text));
    QVERIFY2(text.startsWith("\nCustomer.Title - [Customer.Title]\nSum - [OrderSum]\nDay - [Day]\nNote - [Note]\n\n"),
             qPrintable(text));
}

void TestTemplateStarter::helpWalkSkipsOnlyTheLoopingField_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<QStringList>("entries");
    // The link back to the object itself is left out, and the field after it is still listed: the
    // walk goes on past a loop.
    QTest::newRow("self link") << int(SelfBoss) << QStringList{"Name=Name", "After=After"};
    // The walk enters the other object through L and skips the link that leads back, so L.Rest is
    // still reached.
    QTest::newRow("mutual link") << int(LoopA)
                                 << QStringList{"Title=Title", "L.Code=L.Code", "L.Rest=L.Rest", "Tail=Tail"};
    // Reaching one object by two different fields is no loop, so X and Y are both followed.
    QTest::newRow("two links to one object, labels and paints left out")
        << int(TwoLinks) << QStringList{"X.Title=X.Title", "Y.Title=Y.Title"};
    QTest::newRow("in-link chain") << int(Items)
                                   << QStringList{"Order.Customer.Title=Order.Customer.Title", "Order.Sum=Order.OrderSum",
                                                  "Order.Day=Order.Day", "Order.Note=Order.Note",
                                                  "Product.Title=Product.Title", "Qty=Qty", "Remark=Remark"};
}

void TestTemplateStarter::helpWalkSkipsOnlyTheLoopingField()
{
    QFETCH(int, objectId);
    QFETCH(QStringList, entries);
    QStringList found;
    // first is the name shown, second the placeholder without its brackets; they differ for a
    // prefixed field, as in Order.Sum=Order.OrderSum.
    for (const auto &entry : starter(objectId).placeholderList())
        found << entry.first + '=' + entry.second;
    QCOMPARE(found, entries);
}

void TestTemplateStarter::helpBlockWithNothingToList()
{
    // Only labels and paints, no constants: nothing; constants alone start after an empty row.
    int next = 0;
    const omObject *empty = m_owner->getObject(TwoLinks);
    omObject onlyLabels(*empty);
    qDeleteAll(onlyLabels.fields.mid(0, 1));
    onlyLabels.fields.removeAt(0);
    // The list has moved up by one, so index 1 is what was field 2 of TwoLinks. Each field is
    // deleted before removeAt, which drops the pointer without freeing the object.
    qDeleteAll(onlyLabels.fields.mid(1, 1));
    onlyLabels.fields.removeAt(1);
    StructureOwner *owner = m_owner.get();
    const auto objects = [owner](int id) { return owner->getObject(id); };
    const auto links = [owner](int a, int b) { return owner->getEqualLinkObject(a, b); };
    const TemplateStarter none(&onlyLabels, nullptr, objects, links, {});
    QCOMPARE(none.helpText(), QString());
    QVERIFY(none.helpCells(3, &next).isEmpty());
    QCOMPARE(next, 3);
    const TemplateStarter constantsOnly(&onlyLabels, nullptr, objects, links, {"K"});
    QCOMPARE(none.placeholderList().size(), 0);
    QCOMPARE(constantsOnly.helpText(), "\n\nConstants:\nK: [K]");
    // Row 3 stays empty although no fields stand above it, the heading goes to 4 and K to 5, so 6
    // is the next free row.
    QCOMPARE(lines(constantsOnly.helpCells(3, &next)), QStringList({"4,1=Constants", "5,1=K", "5,2=[K]"}));
    QCOMPARE(next, 6);
}

void TestTemplateStarter::namesAreWrittenLiterally()
{
    // Names that look like arguments, markup or the end of a placeholder stay as they are.
    StructureHostStub host;
    StructureOwner owner(&host);
    const QString odd = "%1 <a>&]";
    // The second field has the prefix %1 and the name %2', which make the full name %1%2'. Put
    // into a pattern by chained arg() calls, such a name would be filled in by the next value.
    QVERIFY(owner.LoadStructure(
        structure({object(1, odd, {field(1, 1, "=1+1"), field(2, 2, "%2'", QStringLiteral(" pr=\"%1\""))})}, "1,2",
                  {linkForm(2, "%1%2", 1, QString(), "<F id=\"1\" t=\"1\" l=\"1\" f=\"1\" /><F id=\"2\" t=\"2\" l=\"1\" tot=\"1\" />",
                            QString())}),
        "1,2"));
    const TemplateStarter s(owner.getObject(1), owner.getForm(2), [&owner](int id) { return owner.getObject(id); },
                            [&owner](int a, int b) { return owner.getEqualLinkObject(a, b); }, {"%1]"});
    int last = 0;
    // The doubled sign in "1,1==1+1" is the one written by lines() and the one that begins the
    // name. The name gets no quote in front.
    QCOMPARE(lines(s.linkFormCells(&last)),
             QStringList({"1,1==1+1", "1,2=%2'", "2,1=[%1%2...]", "3,1=[=1+1]", "3,2=[%1%2']", "4,1=[...%1%2]",
                          "6,1=Filters:", "7,1==1+1:", "7,2=[=1+1]", "8,1=Total fields:", "9,1=%2':",
                          "9,2=[total.%1%2']"}));
    QVERIFY(s.helpText().contains("\n%1]: [%1]]\n"));
    QVERIFY(s.helpText().contains("\nNumW - [NumW(%1%2')]"));
}

void TestTemplateStarter::cellsBecomeRowsOfOneBlock_data()
{
    QTest::addColumn<QList<StarterCell>>("cells");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("none") << QList<StarterCell>{} << 1 << QList<QStringList>{};
    // The first row is the lowest among the cells, whatever their order. Row 4 has no cell and
    // becomes an empty list, so the result covers 3 to 5 without holes. A row is padded up to its
    // own last cell: c in column 3 needs two empty texts before it.
    QTest::newRow("from a later row, gaps and later columns")
        << QList<StarterCell>{{3, 1, "a"}, {5, 3, "c"}, {3, 2, "b"}}
        << 3 << QList<QStringList>{{"a", "b"}, {}, {"", "", "c"}};
    QTest::newRow("a cell written twice keeps the later text")
        << QList<StarterCell>{{1, 1, "old"}, {1, 1, "new"}} << 1 << QList<QStringList>{{"new"}};
    // Counting starts at 1. The cell in row 0 must not pull the first row down either: it is 2,
    // from z.
    QTest::newRow("places before row or column 1 are left out")
        << QList<StarterCell>{{0, 1, "x"}, {2, 0, "y"}, {2, 2, "z"}} << 2 << QList<QStringList>{{"", "z"}};
}

void TestTemplateStarter::cellsBecomeRowsOfOneBlock()
{
    QFETCH(QList<StarterCell>, cells);
    QFETCH(int, firstRow);
    QFETCH(QList<QStringList>, rows);
    // -1 is not an expected first row, so a call that left it unset would be noticed, also for the
    // empty list.
    int first = -1;
    QCOMPARE(TemplateStarter::cellRows(cells, &first), rows);
    QCOMPARE(first, firstRow);
}

VEXA_TEST_MAIN(TestTemplateStarter)
#include "tst_templateStarter.moc"
