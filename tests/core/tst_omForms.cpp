/*
 * Checks how link, result and balance forms are read from FR elements, written back, searched,
 * cloned and assigned. The XML text goes through readForm, which picks the class by the t
 * attribute and lets Load fill the object; the tests then inspect its public members or compare
 * Serialize with the text they started from. Three sample strings, one for each form type, are
 * shared by the round-trip, lookup and copying tests, so an edit to one of them reaches several
 * tests. Partial or damaged elements are written inline where they are needed, and some tests also
 * catch the messages sent while reading.
 */
#include "CurrentLanguage.h"
#include "MessageCatcher.h"
#include "testMain.h"

#include "OM/field/omField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalExtraField.h"
#include "OM/form/omFormBalObj.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/formLinkField/omFormLinkFLinkField.h"
#include "OM/formLinkField/omFormLinkField.h"
#include "OM/formResField/omFormResField.h"
#include "OM/omObject.h"
#include "OM/omXmlElement.h"

#include <QDomDocument>

#include <memory>

namespace {

// A form read from an element FR as the structure owner reads it.
std::unique_ptr<omForm> readForm(const QString &text)
{
    QDomDocument document;
    // Text that is not well-formed XML ends here with a null form, before any attribute is looked
    // at.
    if (!document.setContent(text))
        return nullptr;
    QDomElement element = document.documentElement();
    // A missing t, id or oid becomes 0 through toInt(), and type 0 is one of the types for which
    // createForm gives null. The constructor arguments come from the same element that Load reads
    // afterwards.
    std::unique_ptr<omForm> form(omForm::createForm(element.attribute("t").toInt(), element.attribute("id").toInt(),
                                                    element.attribute("n"), element.attribute("oid").toInt()));
    if (form)
        form->Load(omXmlElement::fromDom(element));
    return form;
}

// The tests use the result without a null check, so the text must be well formed and its t must
// fit Form: 1 for omFormLink, 2 for omFormRes, 3 for omFormBal.
template <class Form>
std::unique_ptr<Form> read(const QString &text)
{
    auto form = readForm(text);
    return std::unique_ptr<Form>(dynamic_cast<Form *>(form.release()));
}

// Keeps the order of the given list, so a comparison with the result also checks the order in
// which a lookup returns its fields.
QList<int> ids(const QList<omFormLinkField *> &fields)
{
    QList<int> list;
    for (const omFormLinkField *field : fields)
        list << field->id;
    return list;
}

// The text must match the written form to the character, because goldenForms compares it whole:
// attribute order, four-digit character references and the space before a closing bracket all
// count. Id 1 is used by two fields, of types 2 and 1, which gives lookup by id a duplicate to
// choose from. The field with id 7 wraps an inner field whose type is given by it.
const QString linkForm = QStringLiteral(
    "<FR t=\"1\" id=\"4\" n=\"Order book\" oid=\"2\" pr=\"~\" g=\"Sales &#0038; more\" hrc=\"1\" btn=\"1,3,4\" etabs=\"1\" "
    "tabs=\"1,2\" tsd=\"[Client.Name]\" ><FF><F id=\"1\" t=\"2\" l=\"1\" f=\"1\" fini1_t=\"2\" fini1_v=\"100\" />"
    "<F id=\"7\" t=\"26\" it=\"8\" l=\"1\" f=\"1\" fini=\"VIP\" /><F id=\"6\" t=\"25\" /><F id=\"1\" t=\"1\" l=\"1\" /></FF>"
    "<CC><C n=\"Items\" c_oid=\"3\" rel=\"1\" ctrl=\"1\" /><C n=\"All &#0034;x&#0034;\" c_oid=\"0\" rel=\"2\" goto=\"5\" /></CC></FR>");

// The attributes pcf, cond and date_f hold encoded text, and resultFormLookups checks what they
// read as. The highest result field id is 2 and nrfid is 3, so reading has no reason to raise the
// next id and the round trip gives the same number back.
const QString resultForm = QStringLiteral(
    "<FR t=\"2\" id=\"5\" n=\"Sales\" oid=\"1\" btn=\"1,3,4\" etabs=\"1,2\" rt=\"2\" nrfid=\"3\" pcf=\"W1R1cm5vdmVyXT4w\" >"
    "<FF><F id=\"1\" t=\"1\" l=\"1\" f=\"1\" /><F id=\"2\" t=\"2\" l=\"1\" tot=\"1\" /></FF><RF>"
    "<C id=\"1\" n=\"Turnover\" pr=\"t.\" dec=\"2\" tot=\"1\" cd=\"3\" cp=\"2\" ><CS oid=\"2\" lfid=\"2\" sfid=\"4\" plus=\"1\" "
    "cond=\"W0RhdGVdPj0wMS4wMS4yMDE1\" date_f=\"W0RhdGVd\" /><CS oid=\"3\" lfid=\"1\" sfid=\"-1\" /></C>"
    "<C id=\"2\" n=\"Orders\" cd=\"1\" cp=\"1\" ></C></RF><PCC><PC id=\"-1\" n=\"Average\" pr=\"a.\" dec=\"2\" tot=\"2\" "
    "fla=\"W1R1cm5vdmVyXS8y\" /></PCC></FR>");

// The BO elements stand in ascending oid and the ofid_ex pairs in ascending key, the order kept by
// the maps they are read into; another order would not come back unchanged. The spaces inside the
// title " Status " are deliberate content that has to survive reading and writing.
const QString balanceForm = QStringLiteral(
    "<FR t=\"3\" id=\"6\" n=\"Client balance\" oid=\"1\" oh=\"Op\" ov=\"1\" dh=\"\" ih=\"In\" eh=\"Out\" bh=\"Rest\" bv=\"1\" >"
    "<FF nid=\"3\"><F id=\"1\" t=\"8\" h=\" Status \" /><F id=\"2\" t=\"2\" h=\"Qty\" /></FF><BOO>"
    "<BO oid=\"2\" lfid=\"2\" ofid_d=\"3\" ofid_i=\"4\" ofid_e=\"-1\" ofid_ex=\"1:7;2:9\" />"
    "<BO oid=\"7\" lfid=\"1\" ofid_d=\"2\" ofid_i=\"-1\" ofid_e=\"5\" ofid_ex=\"\" /></BOO>"
    "<FIF><F id=\"1\" t=\"1\" f=\"1\" /><F id=\"5\" t=\"8\" f=\"2\" fini=\"VIP\" /></FIF></FR>");

} // namespace

// Qt Test runs the private slots as test functions in the order they are declared. A slot whose
// name ends in _data is called before its namesake and fills the table of rows, and the namesake
// then runs once for each row.
class TestOmForms : public QObject
{
    Q_OBJECT
private slots:
    void createForm_data();
    void createForm();
    void baseForm();
    void goldenForms_data();
    void goldenForms();
    void commonAttributes();
    void linkFormLists_data();
    void linkFormLists();
    void linkFormLookups();
    void linkFormWithoutFieldList();
    void linkFormChildren();
    void resultFormReading();
    void resultFormLookups();
    void balanceFormDefaults();
    void balanceFormReading();
    void copiesAreDeep_data();
    void copiesAreDeep();
    void assignmentReplacesParts();
};

// An empty className marks a type for which no form may be created. The rows 0 and 4 sit just
// outside the valid range 1 to 3.
void TestOmForms::createForm_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("className");
    QTest::newRow("link") << 1 << "omFormLink";
    QTest::newRow("result") << 2 << "omFormRes";
    QTest::newRow("balance") << 3 << "omFormBal";
    QTest::newRow("type 0") << 0 << "";
    QTest::newRow("type 4") << 4 << "";
}

void TestOmForms::createForm()
{
    QFETCH(int, type);
    QFETCH(QString, className);
    // The id is passed as -1 on purpose: the form is expected to come out with id 1.
    std::unique_ptr<omForm> form(omForm::createForm(type, -1, "Name", 9));
    QCOMPARE(form != nullptr, !className.isEmpty());
    // For the rows without a class the null result is the whole check, and going on would
    // dereference it.
    if (!form)
        return;
    // The text from typeid is up to the compiler and may carry extra characters around the class
    // name, so the test looks for the name inside it instead of comparing for equality.
    QCOMPARE(QString(typeid(*form).name()).contains(className), true);
    QCOMPARE(form->formType, type);
    QCOMPARE(form->id, 1);
    QCOMPARE(form->name, QStringLiteral("Name"));
    QCOMPARE(form->objectId, 9);
    std::unique_ptr<omForm> copy(form->clone());
    // Cloning goes through a base class pointer, so equal type names show that the copy has the
    // derived class and is not cut down to omForm.
    QCOMPARE(typeid(*copy).name(), typeid(*form).name());
    QCOMPARE(copy->Serialize(), form->Serialize());
}

void TestOmForms::baseForm()
{
    omForm form;
    QCOMPARE(form.formType, -1);
    QCOMPARE(form.id, 1);
    QCOMPARE(form.objectId, -1);
    QVERIFY(form.name.isEmpty() && form.prefix.isEmpty() && form.group.isEmpty() && !form.hideRecordCount);
    MessageCatcher catcher;
    // On the base class, Load and Serialize do nothing but send a warning each; the order of the
    // messages follows the order of these two calls.
    form.Load(omXmlElement());
    QCOMPARE(form.Serialize(), QString());
    QCOMPARE(catcher.messages(), (QStringList{"Warning! virtual omForm::Load", "Warning! virtual omForm::serialize"}));
    form.prefix = QStringLiteral("p.");
    form.name = QStringLiteral("n");
    QCOMPARE(form.fullName(), QStringLiteral("p.n"));
}

void TestOmForms::goldenForms_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("link form") << linkForm;
    QTest::newRow("empty link form") << "<FR t=\"1\" id=\"8\" n=\"Empty\" oid=\"3\" btn=\"\" etabs=\"\" tabs=\"\" ><FF></FF></FR>";
    QTest::newRow("result form") << resultForm;
    QTest::newRow("empty result form") << "<FR t=\"2\" id=\"8\" n=\"R\" oid=\"3\" btn=\"\" etabs=\"\" rt=\"1\" nrfid=\"1\" ><FF></FF></FR>";
    QTest::newRow("balance form") << balanceForm;
    QTest::newRow("balance form with flags clear")
        << "<FR t=\"3\" id=\"9\" n=\"B\" oid=\"3\" oh=\"\" dh=\"\" ih=\"\" eh=\"\" bh=\"\" ><FF nid=\"1\"></FF></FR>";
}

// Reads an element and writes it again. The list of problems is checked first, since a form read
// with losses could otherwise show up just as a long text difference.
void TestOmForms::goldenForms()
{
    QFETCH(QString, element);
    auto form = readForm(element);
    QVERIFY(form);
    QCOMPARE(form->loadProblems, QStringList());
    QCOMPARE(form->Serialize(), element);
}

void TestOmForms::commonAttributes()
{
    // hrc is a flag by presence: even the value 0 switches hideRecordCount on. The full name is
    // the prefix followed directly by the name, so x and A give xA.
    auto form = readForm("<FR t=\"1\" id=\"2\" n=\"A\" oid=\"1\" hrc=\"0\" pr=\"x\" ><FF/></FR>");
    QVERIFY(form->hideRecordCount);
    QCOMPARE(form->fullName(), QStringLiteral("xA"));
    // Attributes are accepted in any order but written in a fixed one, and FF is written as a pair
    // of tags even when it was read as a single empty tag. The absent pr and g do not appear in
    // the output.
    auto plain = readForm("<FR tabs=\"\" oid=\"1\" n=\"A\" id=\"2\" t=\"1\" etabs=\"\" btn=\"\"><FF/></FR>");
    QCOMPARE(plain->Serialize(), QStringLiteral("<FR t=\"1\" id=\"2\" n=\"A\" oid=\"1\" btn=\"\" etabs=\"\" tabs=\"\" ><FF></FF></FR>"));
}

void TestOmForms::linkFormLists_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QList<int>>("editTabs");
    QTest::addColumn<QList<int>>("tabs");
    // Buttons and tabs follow different rules. Both lose parts that are not numbers, but buttons
    // may repeat: 3,,1,x,3 gives 3, 1, 3.
    QTest::newRow("repeated buttons stay, bad parts dropped")
        << "btn=\"3,,1,x,3\"" << QList<int>{3, 1, 3} << QList<int>{} << QList<int>{};
    // For tabs the first occurrence wins and the order stays, so 2,1,2 gives 2, 1 and is not
    // sorted.
    QTest::newRow("repeated tabs removed") << "etabs=\"2,1,2\" tabs=\"\"" << QList<int>{} << QList<int>{2, 1} << QList<int>{};
    QTest::newRow("unknown button code kept") << "btn=\"2,7\" tabs=\"4,4,1\"" << QList<int>{2, 7} << QList<int>{} << QList<int>{4, 1};
}

void TestOmForms::linkFormLists()
{
    QFETCH(QString, attributes);
    QFETCH(QList<int>, buttons);
    QFETCH(QList<int>, editTabs);
    QFETCH(QList<int>, tabs);
    auto form = read<omFormLink>("<FR t=\"1\" id=\"2\" n=\"A\" oid=\"1\" " + attributes + "><FF/></FR>");
    QCOMPARE(form->buttons, buttons);
    QCOMPARE(form->editTabs, editTabs);
    QCOMPARE(form->tabs, tabs);
}

void TestOmForms::linkFormLookups()
{
    auto form = read<omFormLink>(linkForm);
    QCOMPARE(form->fields.size(), 4);
    // Two fields have id 1, and the lookup returns the one that comes first in the list.
    QCOMPARE(form->fieldById(1), form->fields.first());
    QCOMPARE(form->fieldById(99), nullptr);
    QCOMPARE(ids(form->fieldsOfType(26)), QList<int>{7});
    // Type 8 is just the inner type of field 7. The search goes by the outer type, 26, and so
    // finds nothing here.
    QCOMPARE(ids(form->fieldsOfType(8)), QList<int>{});
    // The result follows the order of the form's fields, not that of the requested types: 25 is
    // asked for first, yet field 1 of type 2 comes before field 6.
    QCOMPARE(ids(form->fieldsOfTypes({25, 2})), (QList<int>{1, 6}));
    QCOMPARE(form->childByObjectId(0)->name, QStringLiteral("All \"x\""));
    QCOMPARE(form->childByObjectId(4), nullptr);
    QCOMPARE(form->templateFolder, QStringLiteral("[Client.Name]"));
    QCOMPARE(form->group, QStringLiteral("Sales & more"));
}

// A missing FF element is recorded and reported but does not stop the reading, so the children are
// still loaded. Writing the form then produces an empty FF pair.
void TestOmForms::linkFormWithoutFieldList()
{
    MessageCatcher catcher;
    auto form = read<omFormLink>("<FR t=\"1\" id=\"2\" n=\"Lost\" oid=\"1\" btn=\"1\"><CC><C n=\"Items\" c_oid=\"3\" rel=\"1\"/></CC></FR>");
    QVERIFY(form->fields.isEmpty());
    QCOMPARE(form->children.size(), 1);
    QCOMPARE(form->loadProblems.size(), 1);
    QVERIFY(catcher.contains("No fields in form \"Lost\""));
    QVERIFY(form->Serialize().contains("><FF></FF><CC>"));
}

void TestOmForms::linkFormChildren()
{
    auto form = read<omFormLink>("<FR t=\"1\" id=\"2\" n=\"A\" oid=\"1\"><FF/><CC><C n=\"Items\" c_oid=\"3\" rel=\"1\" ctrl=\"0\"/>"
                                 "<C c_oid=\"x\"/></CC></FR>");
    QCOMPARE(form->children.size(), 2);
    // ctrl also counts by presence, so the value 0 still turns manageRecords on.
    QVERIFY(form->children.at(0)->manageRecords);
    QCOMPARE(form->children.at(0)->gotoId, -1);
    // A value that is present but not a number becomes 0, while a missing one, such as rel here,
    // becomes -1.
    QCOMPARE(form->children.at(1)->childObjectId, 0);
    QCOMPARE(form->children.at(1)->relation, -1);
    omFormLinkChild plain;
    plain.name = QStringLiteral("Tab <1>");
    plain.childObjectId = 3;
    plain.relation = 2;
    // Unset optional parts are left out: neither ctrl nor goto is written for a child that has
    // just its name, object and relation.
    QCOMPARE(plain.serialize(), QStringLiteral("<C n=\"Tab &#0060;1&#0062;\" c_oid=\"3\" rel=\"2\" />"));
    omFormLink empty(1, "E", 2);
    QVERIFY(!empty.Serialize().contains("<CC>"));
}

// Reads an element with gaps in nearly every part, to pin down which parts are dropped and which
// get default values.
void TestOmForms::resultFormReading()
{
    MessageCatcher catcher;
    auto form = read<omFormRes>("<FR t=\"2\" id=\"5\" n=\"R\" oid=\"1\" rt=\"x\" nrfid=\"2\"><RF><C n=\"No id\"/>"
                                "<C id=\"7\" n=\"Sum\"><CS/></C></RF><PCC><PC n=\"P\" fla=\"[Sum]*2\"/></PCC></FR>");
    QVERIFY(form->fields.isEmpty());
    QCOMPARE(form->loadProblems.size(), 2);
    QCOMPARE(form->resultKind, 0);
    // The C without an id is dropped, whereas the PC without one is kept with id -1, as checked
    // below.
    QCOMPARE(form->resultFields.size(), 1);
    // The stored nrfid of 2 is too low for a form that holds id 7, so the next id is raised to 7 +
    // 1 = 8. This keeps new result fields from taking an id already in use.
    QCOMPARE(form->nextResultFieldId, 8);
    const omFormResResField *sum = form->resultFields.first();
    QCOMPARE(sum->dateCondition, 1);
    QCOMPARE(sum->periodMode, 1);
    QCOMPARE(sum->sources.size(), 1);
    QCOMPARE(sum->sources.first()->objectId, -1);
    QVERIFY(!sum->sources.first()->plus);
    QCOMPARE(form->postCalcs.first()->id, -1);
    // Here the formula is given as plain text, unlike in the sample form, and has to come through
    // unchanged.
    QCOMPARE(form->postCalcs.first()->formula, QStringLiteral("[Sum]*2"));
    QCOMPARE(form->postCalcs.first()->formulaOperands(), QStringList{"Sum"});
    QVERIFY(catcher.contains("No fields in form \"R\""));
}

void TestOmForms::resultFormLookups()
{
    auto form = read<omFormRes>(resultForm);
    QCOMPARE(form->postCondition, QStringLiteral("[Turnover]>0"));
    QCOMPARE(form->postCondTerms(), QStringList{"[Turnover]>0"});
    QCOMPARE(omFormRes::splitCondition("[Turnover]>0"), (QStringList{"Turnover", ">", "0"}));
    QCOMPARE(omFormRes::operators(), (QStringList{">=", "<=", ">", "<", "=", "!="}));
    QCOMPARE(form->resultFieldById(2)->name, QStringLiteral("Orders"));
    // Result fields and post-calculations are found by full name, prefix included; the bare name
    // gives null. Orders has no prefix, so its full name is the name alone.
    QCOMPARE(form->resultFieldByName("t.Turnover")->id, 1);
    QCOMPARE(form->resultFieldByName("Turnover"), nullptr);
    QCOMPARE(form->postCalcByName("a.Average")->decimals, 2);
    QCOMPARE(form->postCalcByName("Average"), nullptr);
    QCOMPARE(form->fieldById(2)->kind, 2);
    QCOMPARE(form->fieldsOfTypes({1, 2}).size(), 2);

    const omFormResResFieldCalc *source = form->resultFieldById(1)->sources.first();
    QCOMPARE(source->condTerms(), QStringList{"[Date]>=01.01.2015"});
    QCOMPARE(source->dateFieldName(), QStringLiteral("Date"));

    omObject main(1, "Clients", 3);
    main.fields << omField::createField(1, 1, "Name") << omField::createField(2, 2, "Sum");
    main.fields.last()->prefix = QStringLiteral("s.");
    // The names come in a fixed sequence: fields of the main object, then result fields, then
    // post-calculations, each with its prefix. Without a main object the first group is left out.
    QCOMPARE(form->operandNames(&main), (QStringList{"Name", "s.Sum", "t.Turnover", "Orders", "a.Average"}));
    QCOMPARE(form->operandNames(nullptr), (QStringList{"t.Turnover", "Orders", "a.Average"}));
}

void TestOmForms::balanceFormDefaults()
{
    {
        // The inner block limits the life of the language setting, so the form built after it is
        // expected to have English titles again. Titles are taken in the language in force when
        // the form is constructed.
        CurrentLanguage russian("ru");
        const omFormBal translated(1, "B", 2);
        QCOMPARE(translated.incomeTitle, Translator::instance->Tr("Income", "ru"));
        QVERIFY(translated.incomeTitle != QStringLiteral("Income"));
    }

    omFormBal form(1, "B", 2);
    QCOMPARE(form.operationTitle, QStringLiteral("Operation"));
    QVERIFY(form.showOperation && form.dateAscending && form.showMoney);
    QCOMPARE(form.nextExtraId, 1);
    // The variable has the same name as the helper template and already hides it in its own
    // initializer, hence the leading colons.
    auto read = ::read<omFormBal>("<FR t=\"3\" id=\"6\" n=\"B\" oid=\"1\" eh=\"\"><FF/></FR>");
    // A newly built form has all three flags on, but in an element a missing flag attribute means
    // off, so Load has to clear them. Titles differ: a missing dh keeps the default, while an
    // empty eh sets an empty title.
    QVERIFY(!read->showOperation && !read->dateAscending && !read->showMoney);
    QCOMPARE(read->dateTitle, QStringLiteral("Date"));
    QCOMPARE(read->expenseTitle, QString());
}

void TestOmForms::balanceFormReading()
{
    auto form = read<omFormBal>(
        "<FR t=\"3\" id=\"6\" n=\"B\" oid=\"1\"><FF nid=\"1\"><F id=\"4\" t=\"2\"/><F t=\"2\"/><F id=\"5\"/></FF><BOO>"
        "<BO oid=\"9\" ofid_ex=\"3:1;x:2;1:4:5;;2:9\"/><BO lfid=\"4\"/><BO oid=\"2\" lfid=\"1\"/><BO oid=\"9\" lfid=\"8\"/></BOO>"
        "<FIF><F id=\"1\" t=\"1\"/><F id=\"2\" t=\"2\"/><F t=\"8\"/></FIF></FR>");
    // Of the three fields, the one without an id and the one without a type are dropped. The next
    // id becomes 4 + 1 = 5 despite nid being 1, and the dropped id 5 has no part in it.
    QCOMPARE(form->extraFields.size(), 1);
    QCOMPARE(form->extraFields.first()->title, QString());
    QCOMPARE(form->nextExtraId, 5);
    QCOMPARE(form->sources.keys(), (QList<int>{2, 9}));
    // Object 9 is listed twice and the later entry replaces the earlier one entirely: lfid is 8
    // and the pairs of the first entry are gone, not merged.
    QCOMPARE(form->balanceObject(9)->linkFieldId, 8);
    QVERIFY(form->balanceObject(9)->extraMap.isEmpty());
    QCOMPARE(form->balanceObject(3), nullptr);
    // The entry of type 2 and the one without an id are left out, leaving the field with id 1.
    QCOMPARE(form->filterFields.size(), 1);
    QCOMPARE(form->filterFields.first()->filterMode, 0);
    QCOMPARE(form->filterFieldById(1), form->filterFields.first());
    QCOMPARE(form->extraFieldById(4)->kind, 2);

    omFormBalObj source;
    QDomDocument document;
    document.setContent(QStringLiteral("<BO oid=\"1\" ofid_ex=\"3:1;x:2;1:4:5;;2:9\"/>"));
    QDomElement element = document.documentElement();
    source.Load(omXmlElement::fromDom(element));
    // A pair needs exactly two numbers. The parts x:2, 1:4:5 and the empty one are skipped, and
    // the remaining 3:1 and 2:9 are written back in ascending key order.
    QCOMPARE(source.extraMap, (QMap<int, int>{{2, 9}, {3, 1}}));
    QCOMPARE(source.serialize(), QStringLiteral("<BO oid=\"1\" lfid=\"-1\" ofid_d=\"-1\" ofid_i=\"-1\" ofid_e=\"-1\" ofid_ex=\"2:9;3:1\" />"));
}

void TestOmForms::copiesAreDeep_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("link form") << linkForm;
    QTest::newRow("result form") << resultForm;
    QTest::newRow("balance form") << balanceForm;
}

// A copy shares no part with its original: changing the copy's parts leaves the original as it
// was, and the copy survives the original.
void TestOmForms::copiesAreDeep()
{
    QFETCH(QString, element);
    auto original = readForm(element);
    std::unique_ptr<omForm> copy(original->clone());
    if (auto link = dynamic_cast<omFormLink *>(copy.get())) {
        // Changes the inner field of the wrapper, which a copy made of the outer fields alone
        // would still share with the original.
        static_cast<omFormLinkFLinkField *>(link->fieldById(7))->wrapped->setFilterMode(2);
        link->fields.first()->setInList(false);
        link->children.first()->name = QStringLiteral("Changed");
    } else if (auto result = dynamic_cast<omFormRes *>(copy.get())) {
        result->fields.first()->setFilterMode(0);
        result->resultFields.first()->sources.first()->plus = false;
        result->postCalcs.first()->formula = QStringLiteral("[X]");
    } else if (auto balance = dynamic_cast<omFormBal *>(copy.get())) {
        balance->extraFields.first()->title = QStringLiteral("Changed");
        // The map holds pointers, so value() returns the copy's own object and clearing its pairs
        // takes effect in the copy.
        balance->sources.value(2)->extraMap.clear();
        balance->filterFields.first()->filterInitial = QStringLiteral("x");
    }
    QCOMPARE(original->Serialize(), element);
    // Makes sure the edits above really changed something; otherwise the unchanged original would
    // prove nothing.
    QVERIFY(copy->Serialize() != element);
    const QString copied = copy->Serialize();
    std::unique_ptr<omForm> second(copy->clone());
    // Both earlier forms are destroyed before the second clone is written, so a part still shared
    // with either of them would be gone by then.
    copy.reset();
    original.reset();
    QCOMPARE(second->Serialize(), copied);
}

void TestOmForms::assignmentReplacesParts()
{
    auto source = read<omFormLink>(linkForm);
    omFormLink target(9, "T", 1);
    target.fields << omFormLinkField::createField(1, 1);
    // A QPointer turns null when its object is deleted, which shows that assignment destroys the
    // parts the target had before instead of just dropping them from the list.
    QPointer<omFormLinkField> old(target.fields.first());
    target = *source;
    QVERIFY(old.isNull());
    // The source goes first, so the target must be able to write itself from parts of its own. The
    // two cases below repeat this with default-constructed targets.
    source.reset();
    QCOMPARE(target.Serialize(), linkForm);

    auto result = read<omFormRes>(resultForm);
    omFormRes resultCopy;
    resultCopy = *result;
    result.reset();
    QCOMPARE(resultCopy.Serialize(), resultForm);

    auto balance = read<omFormBal>(balanceForm);
    omFormBal balanceCopy;
    balanceCopy = *balance;
    balance.reset();
    QCOMPARE(balanceCopy.Serialize(), balanceForm);
}

VEXA_TEST_MAIN(TestOmForms)
#include "tst_omForms.moc"
