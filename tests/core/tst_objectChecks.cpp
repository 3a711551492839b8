/*
 * Tests the rules by which omObjectChecks refuses to delete a field, save an object, or accept tab
 * titles or a full name. One small structure of five objects and six forms is built once in
 * initTestCase, and the deletion rows address it by object id and field id, so changing an id
 * there changes what a row proves. The other tests take their whole input from their own rows.
 * Where a row expects a text, an empty one means that nothing is refused.
 */
#include "OM/field/omFLinkField.h"
#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omRadioField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalObj.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/omObject.h"
#include "OM/omObjectChecks.h"
#include "data/dbHelper.h"
#include "structureText.h"
#include "testMain.h"

// What keeps a field from being deleted and an object from being saved.
class TestObjectChecks : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the tests and cleanupTestCase once after them. A slot
    // ending in _data fills the table for the slot of the same name without that ending, which
    // then runs once per row.
    void initTestCase();
    void cleanupTestCase();
    void deletion_data();
    void deletion();
    void fieldRefusal_data();
    void fieldRefusal();
    void tabTitles_data();
    void tabTitles();
    void fullNames_data();
    void fullNames();

private:
    QList<omObject *> m_objects;
    QList<omForm *> m_forms;
};

using namespace structureText;

void TestObjectChecks::initTestCase()
{
    // Most deletion rows ask about Clients. Born (2) gives Age its first date, Owner (10) is the
    // max_dep of No, City (4) is the link that City name goes through, and nothing uses Free (7).
    const QString clients = object(
        1, "Clients",
        {field(1, 1, "Name"), field(2, 3, "Born"), period(3, "Age", "2", "~today"), link(4, "City", 3),
         field(5, 2, "No", " ni=\"1\" max_dep=\"10\""), field(6, 26, "City name", " olfid=\"4\" fidlo=\"1\""),
         field(7, 1, "Free"), field(8, 3, "Paid"), field(9, 2, "Sum"), link(10, "Owner", 3), link(11, "Mirror", 3),
         field(12, 2, "Qty"), field(13, 1, "Status"), field(14, 2, "Extra"), link(15, "Town", 3),
         link(16, "Parent", 3, true), field(17, 1, "Phone"), link(18, "Shop", 3)});
    // Broken goes through link 99, which Orders does not have, and still asks for field 1. The
    // search has to get past it and name Client name, which reaches field 1 of Clients through
    // link 1.
    const QString orders = object(2, "Orders",
                                  {link(1, "Client", 1), field(2, 26, "Broken", " olfid=\"99\" fidlo=\"1\""),
                                   field(3, 26, "Client name", " olfid=\"1\" fidlo=\"1\""),
                                   field(5, 26, "Client phone", " olfid=\"1\" fidlo=\"17\"")});
    // Back points at Mirror: oid 1 is Clients and bl_fid 11 the field in it.
    const QString cities = object(3, "Cities",
                                  {field(1, 1, "Title"), field(2, 10, "Back", " oid=\"1\" def=\"\" bl_fid=\"11\"")});
    // Shows field 17 of Clients just as Client phone in Orders does. The "~" is a prefix that
    // comes back in the expected text as "~Archive".
    const QString archive = object(4, "Archive", {link(1, "Client", 1), field(2, 26, "Phone", " olfid=\"1\" fidlo=\"17\"")},
                                   1, "~");
    // The closing 2 makes Pairs an equal link object, so its key field A cannot go while the plain
    // field Note can.
    const QString pairs = object(5, "Pairs", {link(1, "A", 1, true), link(2, "B", 3, true), field(3, 1, "Note")}, 2);
    m_objects = DB::StructureObjects(structure({clients, orders, cities, archive, pairs}));
    // Everything below relies on these ids. If the structure text were not read in full, stopping
    // here is clearer than a series of odd refusals, as no test runs after a failed initTestCase.
    QCOMPARE(m_objects.size(), 5);

    auto book = new omFormLink(20, "Book", 1);
    book->fields << omFormLinkField::createField(3, 8);
    auto sales = new omFormRes(21, "Sales", 2);
    auto result = new omFormResResField;
    auto source = new omFormResResFieldCalc;
    // Sales is a form of Orders (2), yet the source names Clients (1) itself. Field 9 must be
    // looked up by the object of the source, not by that of the form.
    source->objectId = 1;
    source->sumFieldId = 9;
    result->sources << source;
    sales->resultFields << result;
    auto cityBook = new omFormLink(22, "City book", 3);
    auto sum = new omFormLinkNumberField(5);
    sum->sumObjectId = 1;
    sum->sumFieldId = 12;
    cityBook->fields << sum;
    auto child = new omFormLinkChild;
    // Clients hangs as a child under a form of Cities, and its Parent field (16) links back to
    // Cities. That alone makes the form a user of field 16, though no form field mentions it.
    child->childObjectId = 1;
    cityBook->children << child;
    auto balance = new omFormBal(23, "Balance", 1);
    balance->filterFields << omFormBalField::createField(1, 13);
    auto townBalance = new omFormBal(24, "Town balance", 3);
    auto balanceSource = new omFormBalObj;
    // One source uses two fields of Clients: 15 as its link and 14 as an extra column. In extraMap
    // the field is the value, not the key.
    balanceSource->objectId = 1;
    balanceSource->linkFieldId = 15;
    balanceSource->extraMap.insert(1, 14);
    townBalance->sources.insert(1, balanceSource);
    auto book2 = new omFormLink(25, "Book 2", 1);
    // Shows the same field 8 as Book and comes later in m_forms, so this form is the one named,
    // with its prefix: "_Book 2".
    book2->prefix = "_";
    book2->fields << omFormLinkField::createField(3, 8);
    m_forms << book << sales << cityBook << balance << townBalance << book2;
}

void TestObjectChecks::cleanupTestCase()
{
    qDeleteAll(m_objects);
    qDeleteAll(m_forms);
}

void TestObjectChecks::deletion_data()
{
    QTest::addColumn<int>("objectId");
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<bool>("addedLink");
    QTest::addColumn<QString>("refusal");

    const QString linked = "Object <b>%1</b> contains link to field (<b>%2</b>)";
    const QString forms = "Field is used in forms (%1)";
    QTest::newRow("a field nothing uses") << 1 << 7 << false << "";
    // City name in Clients also asks for a field 1, but its link leads to Cities. Matching the
    // field id alone would not do; the object behind the link counts too.
    QTest::newRow("a broken link before the one that shows it") << 1 << 1 << false
                                                                << linked.arg("Orders", "Client name");
    QTest::newRow("two objects show it: the later one is named") << 1 << 17 << false << linked.arg("~Archive", "Phone");
    QTest::newRow("a Link to field of the object goes through it") << 1 << 4 << false
                                                                  << linked.arg("Clients", "City name");
    // Field 18 has no user in m_objects. The only one is the link that deletion() adds to its
    // working copy when addedLink is true.
    QTest::newRow("a Link to field added since the editor opened") << 1 << 18 << true
                                                                  << linked.arg("Clients", "Shop title");
    QTest::newRow("the same field before that addition") << 1 << 18 << false << "";
    QTest::newRow("a back link of another object") << 1 << 11 << false
                                                   << "Object <b>Cities</b> uses this field as back link (<b>Back</b>)";
    QTest::newRow("a Period takes a date from it") << 1 << 2 << false
                                                   << "Field <b>Age</b> takes its dates from this field";
    QTest::newRow("a Number counts by it") << 1 << 10 << false << "Field <b>No</b> counts its values by this field";
    QTest::newRow("two link forms show it: the later one is named") << 1 << 8 << false << forms.arg("_Book 2");
    QTest::newRow("a calculation source sums it") << 1 << 9 << false << forms.arg("Sales");
    QTest::newRow("a link form sums it") << 1 << 12 << false << forms.arg("City book");
    QTest::newRow("a balance filter field") << 1 << 13 << false << forms.arg("Balance");
    QTest::newRow("a balance extra column") << 1 << 14 << false << forms.arg("Town balance");
    QTest::newRow("a balance source links through it") << 1 << 15 << false << forms.arg("Town balance");
    QTest::newRow("an in-link field of a child object") << 1 << 16 << false << forms.arg("City book");
    QTest::newRow("a key field of an equal link object") << 5 << 1 << false
                                                         << "Cannot delete key field of equal link object";
    QTest::newRow("another field of an equal link object") << 5 << 3 << false << "";
    // The mirror case of field 1 in Clients: here City name counts, and the links in Orders that
    // ask for a field 1 do not, as they lead to Clients or nowhere.
    QTest::newRow("a Link to field of another object shows it") << 3 << 1 << false
                                                               << linked.arg("Clients", "City name");
}

void TestObjectChecks::deletion()
{
    QFETCH(int, objectId);
    QFETCH(int, fieldId);
    QFETCH(bool, addedLink);
    QFETCH(QString, refusal);
    omObject working;
    for (const omObject *object : qAsConst(m_objects)) {
        if (object->id == objectId)
            working = *object;
    }
    // Only the working copy gets the link, while m_objects keeps Clients as it was. The refusal
    // can therefore come only from reading the edited object itself rather than its entry in the
    // list.
    if (addedLink) {
        auto link = static_cast<omFLinkField *>(omField::createField(26, 30, "Shop title"));
        link->linkFieldId = 18;
        link->linkedFieldId = 1;
        working.fields << link;
    }
    // The field is taken from the working copy too, so object and field passed to the check belong
    // together.
    QCOMPARE(omObjectChecks::deletionRefusal(m_objects, m_forms, working, working.fieldById(fieldId)), refusal);
}

void TestObjectChecks::fieldRefusal_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString noSource = "Field <b>Bad</b>: source not specified";
    const QString twoValues = "Field <b>Bad</b>: specify at least two values separated by comma.";
    const QString dates = "Field <b>Bad</b>: specify dates";
    QTest::newRow("all good") << 1 << "Bad" << QStringList() << "" << "";
    QTest::newRow("no name") << 1 << "" << QStringList() << "Empty fields" << "The object contains an empty field names.";
    // For kind 10 the single setting is the linked object id, and -1 stands for none chosen.
    QTest::newRow("object without source") << 10 << "Bad" << QStringList{"-1"} << "Error" << noSource;
    QTest::newRow("object with source") << 10 << "Bad" << QStringList{"2"} << "" << "";
    // For kind 26 the settings are the link field and the field it shows. Either one at -1 is
    // enough to refuse.
    QTest::newRow("link to field without field") << 26 << "Bad" << QStringList{"4", "-1"} << "Error" << noSource;
    QTest::newRow("link to field without link") << 26 << "Bad" << QStringList{"-1", "1"} << "Error" << noSource;
    QTest::newRow("switch with one value") << 8 << "Bad" << QStringList{"a"} << "Error" << twoValues;
    // A value of blanks counts as empty, so "a" and " " make one value, not two.
    QTest::newRow("switch with an empty second value") << 8 << "Bad" << QStringList{"a", " "} << "Error" << twoValues;
    QTest::newRow("switch with two values") << 8 << "Bad" << QStringList{"a", "b"} << "" << "";
    QTest::newRow("period without dates") << 25 << "Bad" << QStringList{"", ""} << "Error" << dates;
    // -1 is the empty choice here as well. In the good row below, "2" is a field id, as in the Age
    // period of Clients.
    QTest::newRow("period with the empty choice") << 25 << "Bad" << QStringList{"-1", "2"} << "Error" << dates;
    QTest::newRow("period today twice") << 25 << "Bad" << QStringList{"~today", "~today"} << "Error" << dates;
    QTest::newRow("period with two dates") << 25 << "Bad" << QStringList{"2", "~today"} << "" << "";
}

void TestObjectChecks::fieldRefusal()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, settings);
    QFETCH(QString, title);
    QFETCH(QString, text);
    omObject working(1, "Clients");
    // A good field goes first, so the check has to reach the second one and name it in its text.
    working.fields << omField::createField(1, 1, "First");
    omField *field = omField::createField(kind, 2, name);
    working.fields << field;
    // Each cast succeeds only for a matching class, so a plain field of kind 1 ignores its
    // settings.
    if (auto link = dynamic_cast<omObjField *>(field))
        link->linkedObjectId = settings.value(0).toInt();
    if (auto link = dynamic_cast<omFLinkField *>(field)) {
        link->linkFieldId = settings.value(0).toInt();
        link->linkedFieldId = settings.value(1).toInt();
    }
    if (auto radio = dynamic_cast<omRadioField *>(field))
        radio->variants = settings;
    if (auto period = dynamic_cast<omPeriodField *>(field)) {
        period->date1 = settings.value(0);
        period->date2 = settings.value(1);
    }
    const omObjectChecks::Refusal refusal = omObjectChecks::fieldRefusal(working);
    QCOMPARE(refusal.title, title);
    QCOMPARE(refusal.text, text);
}

void TestObjectChecks::tabTitles_data()
{
    QTest::addColumn<QString>("titles");
    QTest::addColumn<bool>("repeat");
    QTest::newRow("distinct") << "Main,Extra" << false;
    // Titles are trimmed before they are compared: " Extra " and " Extra" both become "Extra".
    QTest::newRow("twice, once with blanks") << "Main, Extra , Extra" << true;
    QTest::newRow("an empty part between commas") << "Main,,Extra" << false;
    // Both blank parts trim to the same empty text and so repeat. The row above has a single empty
    // part, with nothing to match it.
    QTest::newRow("two parts of blanks") << "Main, , ,Extra" << true;
    QTest::newRow("letter case counts") << "Main,main" << false;
}

void TestObjectChecks::tabTitles()
{
    QFETCH(QString, titles);
    QFETCH(bool, repeat);
    QCOMPARE(omObjectChecks::tabTitlesRepeat(titles), repeat);
}

void TestObjectChecks::fullNames_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<bool>("refused");
    QTest::newRow("free") << "Goods" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("taken") << "ABook" << true;
    QTest::newRow("letter case counts") << "abook" << false;
    // "." and ".." mean a folder and its parent in file paths. Three dots have no such meaning and
    // pass.
    QTest::newRow("a dot") << "." << true;
    QTest::newRow("two dots") << ".." << true;
    QTest::newRow("three dots") << "..." << false;
}

void TestObjectChecks::fullNames()
{
    QFETCH(QString, fullName);
    QFETCH(bool, refused);
    // The list holds the names already taken. It is compared letter for letter, so "abook" is free
    // beside "ABook".
    QCOMPARE(omObjectChecks::fullNameRefused(fullName, {"Clients", "ABook"}), refused);
}

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
VEXA_TEST_MAIN(TestObjectChecks)
#include "tst_objectChecks.moc"
