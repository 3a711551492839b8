/*
 * Checks how a stored raw value is turned into what a column shows: its text, its alignment, its
 * caption and its path through linked objects. initTestCase builds a small structure of objects
 * once and sets the default locale; the tests then only read them. Each data row names an object
 * and a field by id, and the matching test looks both up and compares one fieldDisplay result. The
 * expected texts therefore depend on the ids, names, decimals and field order given in
 * initTestCase, so a change there can shift rows of several tests.
 */
#include "testMain.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/fieldDisplay.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/Enums.h"
#include "classes/usefulFunctions.h"

using namespace Enums;

namespace {

// Owns the objects it hands out and deletes them with itself, so the pointers from add and
// getObject are valid for as long as the structure lives. An unknown id gives a null pointer, the
// default value of QHash for a pointer type.
class Structure : public omStructureLookup
{
public:
    ~Structure() override { qDeleteAll(m_objects); }
    omObject *add(int id, const QString &name, int type = OT_List)
    {
        auto object = new omObject(id, name, 1);
        object->type = type;
        // Ids must be unique here: a second insert under the same id would replace the pointer,
        // and the earlier object would no longer be deleted by the destructor.
        m_objects.insert(id, object);
        return object;
    }
    omObject *getObject(int id) const override { return m_objects.value(id); }

private:
    QHash<int, omObject *> m_objects;
};

// Appends the field, so the order of calls is the order of fields in the object. That order
// counts: the expected captions show a link to Cities by Title, the first field added to it, not
// by the field with the lowest position in any other sense.
omField *addField(omObject *object, int kind, int id, const QString &name, const QString &prefix = QString())
{
    omField *field = omField::createField(kind, id, name);
    field->prefix = prefix;
    object->fields << field;
    return field;
}

// The cast is unchecked and relies on createField making an omNumberField for FFT_Number. The same
// holds for the casts in the helpers below, so kind and class must stay paired.
omField *addNumber(omObject *object, int id, const QString &name, int decimals)
{
    omField *field = addField(object, FFT_Number, id, name);
    static_cast<omNumberField *>(field)->decimals = decimals;
    return field;
}

// The rows below expect a result kind of 2 to show as a date and 1 to show as a number, which is
// then rounded to the given decimals. The name comes from the id, for example Calc20.
omField *addCalc(omObject *object, int id, int resultKind, int decimals)
{
    omField *field = addField(object, FFT_Calculation, id, QStringLiteral("Calc%1").arg(id));
    static_cast<omCalcField *>(field)->resultKind = resultKind;
    static_cast<omCalcField *>(field)->decimals = decimals;
    return field;
}

// Stores just the id of the linked object, so that object may be added later, as Cities is after
// Clients, or lead back to this one, as in the two loops.
omField *addObjectLink(omObject *object, int id, const QString &name, int linkedObject, bool inLink = false)
{
    omField *field = addField(object, FFT_Object, id, name);
    static_cast<omObjField *>(field)->linkedObjectId = linkedObject;
    static_cast<omObjField *>(field)->inLink = inLink;
    return field;
}

// The two ids belong to different objects: through is a link field in this object, shown is a
// field in the object it leads to. CityTitle has 7 and 2, so it goes through City of Clients to
// Title of Cities.
omField *addFieldLink(omObject *object, int id, const QString &name, int through, int shown)
{
    omField *field = addField(object, FFT_LinkToField, id, name);
    static_cast<omFLinkField *>(field)->linkFieldId = through;
    static_cast<omFLinkField *>(field)->linkedFieldId = shown;
    return field;
}

} // namespace

// Clients (3) link Cities (4); Cities link Countries (6); Projects (5) and the equal-link
// object Memberships (7) joining Clients and Projects; Loops (10, 11) whose key fields link each
// other; Broken (12) has one in-link field only.
class TestFieldDisplay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void formatValue_data();
    void formatValue();
    void formatValueWithoutObjectOrField();
    void columnAlignment_data();
    void columnAlignment();
    void captions_data();
    void captions();
    void columnPath_data();
    void columnPath();

private:
    // Shared by all the tests and not rebuilt between them, so a test that changed an object would
    // affect those that run after it.
    Structure s;
    usefulFunctions *useful = nullptr;
};

void TestFieldDisplay::initTestCase()
{
    // The default locale is global to the process, and the expected texts need its comma between
    // groups and its point before decimals, as in 1,234.50.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    useful = new usefulFunctions();
    useful->assignDateFormat(QStringLiteral("dd.MM.yyyy"));

    omObject *clients = s.add(3, QStringLiteral("Clients"));
    addField(clients, FFT_String, 5, QStringLiteral("Name"));
    addNumber(clients, 9, QStringLiteral("Sum"), 2);
    addField(clients, FFT_Date, 6, QStringLiteral("Born"));
    addField(clients, FFT_Time, 12, QStringLiteral("At"));
    addField(clients, FFT_Combination, 11, QStringLiteral("Groups"));
    // The field's own prefix appears in the captions ahead of its name, so the link to Cities
    // reads c.City.Title.
    addObjectLink(clients, 7, QStringLiteral("City"), 4, false)->prefix = QStringLiteral("c.");
    addCalc(clients, 20, 2, 0);
    addCalc(clients, 21, 1, 1);
    addFieldLink(clients, 30, QStringLiteral("CityTitle"), 7, 2);
    addFieldLink(clients, 31, QStringLiteral("CityPopulation"), 7, 3);
    // Shows a field that is itself an object link: City leads to Cities, and Country there leads
    // on to Countries.
    addFieldLink(clients, 32, QStringLiteral("CityCountry"), 7, 4);
    // Needs two field links in a row: field 8 of Cities is again a link, through Country to Code
    // of Countries, the number with three decimals.
    addFieldLink(clients, 33, QStringLiteral("CountryCode"), 7, 8);
    // Cities has no field 99, so the chain breaks after its first step.
    addFieldLink(clients, 34, QStringLiteral("Nowhere"), 7, 99);
    addField(clients, FFT_Switch, 40, QStringLiteral("Active"));
    addObjectLink(clients, 41, QStringLiteral("System"), 0);

    // Object 0 exists but has no fields, so a link to it has no key field to go on to. The path of
    // field 41 is expected to end at the link itself, 3||.41.
    s.add(0, QStringLiteral("Objects and forms"));
    omObject *cities = s.add(4, QStringLiteral("Cities"));
    addField(cities, FFT_String, 2, QStringLiteral("Title"));
    addNumber(cities, 3, QStringLiteral("Population"), 0);
    addObjectLink(cities, 4, QStringLiteral("Country"), 6);
    addFieldLink(cities, 8, QStringLiteral("Code"), 4, 1);

    omObject *countries = s.add(6, QStringLiteral("Countries"));
    addNumber(countries, 1, QStringLiteral("Code"), 3);

    omObject *projects = s.add(5, QStringLiteral("Projects"));
    addField(projects, FFT_String, 4, QStringLiteral("Title"));

    omObject *memberships = s.add(7, QStringLiteral("Memberships"), OT_EqualLink);
    addObjectLink(memberships, 1, QStringLiteral("Project"), 5, true);
    addObjectLink(memberships, 2, QStringLiteral("Client"), 3, true);
    addObjectLink(memberships, 3, QStringLiteral("City"), 4);

    omObject *loopA = s.add(10, QStringLiteral("LoopA"));
    addObjectLink(loopA, 1, QStringLiteral("B"), 11);
    omObject *loopB = s.add(11, QStringLiteral("LoopB"));
    addObjectLink(loopB, 1, QStringLiteral("A"), 10);

    omObject *broken = s.add(12, QStringLiteral("Broken"), OT_EqualLink);
    addObjectLink(broken, 1, QStringLiteral("Only"), 3, true);
    addField(broken, FFT_String, 2, QStringLiteral("Note"));

    // The first field here is an object link, so showing an object by its key takes a further
    // step, from ByCity to Cities and its Title. ByClient adds one more link in front through
    // Place.
    omObject *byCity = s.add(13, QStringLiteral("ByCity"));
    addObjectLink(byCity, 1, QStringLiteral("City"), 4);
    omObject *byClient = s.add(14, QStringLiteral("ByClient"));
    addObjectLink(byClient, 1, QStringLiteral("Client"), 3);
    addObjectLink(byClient, 2, QStringLiteral("Place"), 13);
}

void TestFieldDisplay::cleanupTestCase()
{
    delete useful;
    QLocale::setDefault(QLocale::c());
}

void TestFieldDisplay::formatValue_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("blankZero");
    QTest::addColumn<bool>("noGroups");
    QTest::addColumn<QString>("shown");

    QTest::newRow("number with its decimals and group separators") << 3 << 9 << "1234.5" << false << false << "1,234.50";
    QTest::newRow("number without group separators") << 3 << 9 << "1234.5" << false << true << "1234.50";
    QTest::newRow("zero shows as zero") << 3 << 9 << "0" << false << false << "0.00";
    QTest::newRow("zero blank with blankZero") << 3 << 9 << "0" << true << false << "";
    // Text that is no number counts as zero, so the rows for abc expect the same results as those
    // for 0, with and without blankZero.
    QTest::newRow("no number shows zero") << 3 << 9 << "abc" << false << false << "0.00";
    QTest::newRow("no number blank with blankZero") << 3 << 9 << "abc" << true << false << "";
    QTest::newRow("number in the locale's form") << 3 << 9 << "1,234.5" << false << false << "1,234.50";
    // Rounded as the number reads, halves away from zero: the doubles of these halves lie below
    // them (or, negative, above), and rounding the double would drop the half.
    QTest::newRow("half of an average rounds up") << 3 << 9 << "59.705" << false << false << "59.71";
    QTest::newRow("half of a sum rounds up") << 3 << 9 << "46.665" << false << false << "46.67";
    QTest::newRow("negative half rounds away from zero") << 3 << 9 << "-46.665" << false << false << "-46.67";
    QTest::newRow("half of a cent") << 3 << 9 << "1.005" << false << false << "1.01";
    QTest::newRow("below the half rounds down") << 3 << 9 << "2.6749" << false << false << "2.67";
    // The carry adds a digit, so the group separator has to be placed after rounding: 999.995
    // becomes 1000.00 and then 1,000.00.
    QTest::newRow("a half that carries") << 3 << 9 << "999.995" << false << false << "1,000.00";
    QTest::newRow("negative that rounds to zero has no sign") << 3 << 9 << "-0.004" << false << false << "0.00";
    QTest::newRow("calculation half rounds up") << 3 << 21 << "0.15" << false << false << "0.2";
    // The raw value is a Julian day number; 2451545 is 1 January 2000, and the calculated date
    // below, one day more, is the second.
    QTest::newRow("date from its day number") << 3 << 6 << "2451545" << false << false << "01.01.2000";
    QTest::newRow("date zero is no date") << 3 << 6 << "0" << false << false << "";
    QTest::newRow("date written as text stays") << 3 << 6 << "2000-01-01" << false << false << "2000-01-01";
    QTest::newRow("empty date") << 3 << 6 << "" << false << false << "";
    QTest::newRow("time HHmm") << 3 << 12 << "0905" << false << false << "09:05";
    QTest::newRow("time already with colon stays") << 3 << 12 << "9:05" << false << false << "9:05";
    // Every item stands between its own pair of # signs, so two items meet in a double ## that
    // becomes the comma.
    QTest::newRow("combination of two") << 3 << 11 << "#red##green#" << false << false << "red, green";
    QTest::newRow("combination of one") << 3 << 11 << "#red#" << false << false << "red";
    QTest::newRow("calculation of a date") << 3 << 20 << "2451546" << false << false << "02.01.2000";
    QTest::newRow("calculation of a date, zero") << 3 << 20 << "0" << false << false << "";
    QTest::newRow("calculation of a number") << 3 << 21 << "2.26" << false << false << "2.3";
    QTest::newRow("object shown as the linked key field") << 3 << 7 << "Minsk" << false << false << "Minsk";
    QTest::newRow("link to a string") << 3 << 30 << "Minsk" << false << false << "Minsk";
    QTest::newRow("link to a number") << 3 << 31 << "2000000" << false << false << "2,000,000";
    QTest::newRow("empty link to a number shows zero") << 3 << 31 << "" << false << false << "0";
    QTest::newRow("empty link to a number, blankZero") << 3 << 31 << "" << true << false << "";
    QTest::newRow("empty link to a string") << 3 << 30 << "" << false << false << "";
    QTest::newRow("link through a link to a number") << 3 << 33 << "7" << false << false << "7.000";
    // An empty value is expected as a bare 0, without the three decimals that turn 7 into 7.000 in
    // the row above.
    QTest::newRow("empty link through a link to a number") << 3 << 33 << "" << false << false << "0";
    QTest::newRow("link to a missing field stays") << 3 << 34 << "x" << false << false << "x";
    QTest::newRow("object whose key is an object") << 13 << 1 << "Minsk" << false << false << "Minsk";
    QTest::newRow("switch stays") << 3 << 40 << "On" << false << false << "On";
    // LoopA and LoopB show each other by their key fields, so following them has no end. The
    // lookup has to stop and return the raw text, without formatting it as a number.
    QTest::newRow("links that loop stop") << 10 << 1 << "1234.5" << false << false << "1234.5";
}

void TestFieldDisplay::formatValue()
{
    QFETCH(int, object);
    QFETCH(int, field);
    QFETCH(QString, raw);
    QFETCH(bool, blankZero);
    QFETCH(bool, noGroups);
    QFETCH(QString, shown);
    const omObject *o = s.getObject(object);
    // The object pointer is used unchecked, so a row may name only an object that initTestCase
    // adds; an unknown id would crash here instead of failing the comparison.
    QCOMPARE(fieldDisplay::formatValue(&s, raw, o, o->fieldById(field), blankZero, noGroups), shown);
}

// Without the object or the field the raw text comes back unchanged, even for field 9, which would
// otherwise show 1,234.50.
void TestFieldDisplay::formatValueWithoutObjectOrField()
{
    const omObject *clients = s.getObject(3);
    QCOMPARE(fieldDisplay::formatValue(&s, "1234.5", nullptr, clients->fieldById(9), true, false), QString("1234.5"));
    QCOMPARE(fieldDisplay::formatValue(&s, "1234.5", clients, nullptr, true, false), QString("1234.5"));
}

// The numbers are Qt alignment flags: 128 centres vertically, and 1, 2 or 4 is added for left,
// right or horizontally centred, so 130 is a number at the right.
void TestFieldDisplay::columnAlignment_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("alignment");
    QTest::newRow("string left") << 3 << 5 << 129;
    QTest::newRow("number right") << 3 << 9 << 130;
    QTest::newRow("date centred") << 3 << 6 << 132;
    QTest::newRow("calculated date centred") << 3 << 20 << 132;
    QTest::newRow("calculated number right") << 3 << 21 << 130;
    QTest::newRow("object as its linked key field") << 3 << 7 << 129;
    QTest::newRow("link to a number right") << 3 << 31 << 130;
    // Left, although the linked Country field leads on to the number Code: the alignment does not
    // follow the object link to its key field.
    QTest::newRow("link to an object field is left") << 3 << 32 << 129;
    QTest::newRow("link to a missing field is left") << 3 << 34 << 129;
    QTest::newRow("object whose key is an object") << 13 << 1 << 129;
}

void TestFieldDisplay::columnAlignment()
{
    QFETCH(int, object);
    QFETCH(int, field);
    QFETCH(int, alignment);
    const omObject *o = s.getObject(object);
    QCOMPARE(fieldDisplay::columnAlignment(&s, o, o->fieldById(field)), alignment);
}

void TestFieldDisplay::captions_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("caption");
    QTest::newRow("object field to its key") << 3 << 7 << "" << "c.City.Title";
    // The given prefix comes first and the field's own after it: Order. and c. and City, then the
    // key field Title.
    QTest::newRow("object field with a prefix") << 3 << 7 << "Order." << "Order.c.City.Title";
    QTest::newRow("object field whose key is an object") << 13 << 1 << "" << "City.Title";
    QTest::newRow("object field to an object whose key is an object") << 14 << 2 << "" << "Place.City.Title";
    QTest::newRow("link to a string") << 3 << 30 << "" << "c.City.Title";
    QTest::newRow("link to an object field") << 3 << 32 << "" << "c.City.Country.Code";
    // Reaches the same caption as the row above by another way: field 32 ends at Country and adds
    // its key field, while field 33 ends at the link field 8 and follows that.
    QTest::newRow("link through a link") << 3 << 33 << "" << "c.City.Country.Code";
    QTest::newRow("link to a missing field") << 3 << 34 << "" << "";
    QTest::newRow("plain field is no link") << 3 << 5 << "" << "";
}

void TestFieldDisplay::captions()
{
    QFETCH(int, object);
    QFETCH(int, field);
    QFETCH(QString, prefix);
    QFETCH(QString, caption);
    const omObject *o = s.getObject(object);
    const omField *f = o->fieldById(field);
    // A field link needs its object too, because the id of the field it goes through is looked up
    // there. Other kinds take the second call, which is expected to give an empty caption for a
    // plain field.
    const QString shown = f->kind == FFT_LinkToField ? fieldDisplay::linkedFieldCaption(&s, o, f, prefix)
                                                     : fieldDisplay::linkFieldCaption(&s, f, prefix);
    QCOMPARE(shown, caption);
}

// A step is written as object||.field, and steps are joined by ||, with the next object after it.
// For field 7 of Clients, 3||.7 leads to object 4 and its key field 2, giving 3||.7||,4||.2.
void TestFieldDisplay::columnPath_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain field") << 3 << 9 << "" << "3||.9";
    QTest::newRow("object field shown by a string") << 3 << 7 << "" << "3||.7||,4||.2";
    // An equal-link object appears as the ids of the two objects it joins, not as its own id 7.
    // The expected order is 3_5, although the field linking 5 was added before the one linking 3.
    QTest::newRow("object field in an equal-link object") << 7 << 3 << "" << "3_5||.3||,4||.2";
    QTest::newRow("object field to the objects-and-forms object") << 3 << 41 << "" << "3||.41";
    QTest::newRow("object field whose key is an object") << 14 << 2 << "" << "14||.2||,13||.1||,4||.2";
    QTest::newRow("link to a string") << 3 << 30 << "" << "3||.7||,4||.2";
    QTest::newRow("link to an object field") << 3 << 32 << "" << "3||.7||,4||.4||,6||.1";
    QTest::newRow("link through a link") << 3 << 33 << "" << "3||.7||,4||.4||,6||.1";
    QTest::newRow("link to a missing field keeps what was built") << 3 << 34 << "" << "3||.7";
    QTest::newRow("a prefix in front") << 3 << 9 << "1||.2" << "1||.2||,3||.9";
    // With one in-link field the pair of ids cannot be formed, so the prefix comes back with
    // nothing added. A missing linked field differs: there the steps built so far are kept.
    QTest::newRow("equal-link object with one in-link field") << 12 << 2 << "x" << "x";
    QTest::newRow("links that loop give up") << 10 << 1 << "" << "";
}

void TestFieldDisplay::columnPath()
{
    QFETCH(int, object);
    QFETCH(int, field);
    QFETCH(QString, prefix);
    QFETCH(QString, path);
    const omObject *o = s.getObject(object);
    QCOMPARE(fieldDisplay::columnPath(&s, o, o->fieldById(field), prefix), path);
}

// The moc file is included at the end because the Q_OBJECT class is defined in this source file,
// and the generated code needs that definition before it.
VEXA_TEST_MAIN(TestFieldDisplay)
#include "tst_fieldDisplay.moc"
