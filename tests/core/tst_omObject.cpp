/*
 * Checks how an omObject is read from XML, written back, copied and searched. Most tests turn a
 * literal XML string into an object with load() and compare its members, its loadProblems or the
 * text from serialize() with fixed expectations. Two readers are covered: Load, which makes up for
 * a missing or low field counter, and LoadMavo, which takes other attributes and stops without the
 * counter. Where warnings matter, a MessageCatcher is created before the load concerned, so that
 * it is in place while the reader runs. The tests share only constant input, so their order does
 * not matter.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "OM/field/omLabelField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "OM/omXmlElement.h"

#include <QDomDocument>

#include <memory>

namespace {

// Starts from id -1 so that a test can tell an id that was never read from a real one. Text that
// is not well-formed XML gives back this untouched object, not a null pointer, so callers can
// dereference the result unchecked.
std::unique_ptr<omObject> load(const QString &text, bool mavo = false)
{
    QDomDocument document;
    auto object = std::make_unique<omObject>(-1, QString(), -1);
    if (!document.setContent(text))
        return object;
    QDomElement element = document.documentElement();
    if (mavo)
        object->LoadMavo(omXmlElement::fromDom(element));
    else
        object->Load(omXmlElement::fromDom(element));
    return object;
}

// Keeps list order, so comparing the result also pins the order of the fields.
QStringList fieldNames(const QList<omField *> &fields)
{
    QStringList names;
    for (const omField *field : fields)
        names << field->name;
    return names;
}

// Shared by the copy and lookup tests. Ids 2 and 4 both point to object 3, but only 2 carries
// in_link, which separates inLinkFields() from linkFieldsTo(). The first field is a heading with
// d="2", so the key field cannot simply be the first one. Changing a field here shifts the
// expected names and counts in those tests.
const char *const lookupObject =
    "<O id=\"5\" t=\"2\" n=\"Links\" ><FF nid=\"9\">"
    "<F id=\"1\" t=\"20\" d=\"2\" tab=\"1\" n=\"SGVhZA==\"/>"
    "<F id=\"2\" t=\"10\" d=\"1\" tab=\"1\" n=\"Left\" in_link=\"1\" oid=\"3\" def=\"\" />"
    "<F id=\"3\" t=\"10\" d=\"1\" tab=\"1\" n=\"Right\" pr=\"r.\" in_link=\"1\" oid=\"4\" def=\"\" />"
    "<F id=\"4\" t=\"10\" d=\"1\" tab=\"1\" n=\"Other\" oid=\"3\" def=\"\" />"
    "<F id=\"5\" t=\"22\" d=\"2\" tab=\"1\" n=\"Scan\"/>"
    "<F id=\"6\" t=\"2\" d=\"1\" tab=\"1\" n=\"Sum\" niv=\"0\"/>"
    "</FF></O>";

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name. Renaming one of such a pair means renaming both.
class TestOmObject : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void goldenElement_data();
    void goldenElement();
    void missingIdStopsReading();
    void damagedFieldsAreSkippedOneByOne();
    void missingFieldListAndCounter();
    void initialRecords();
    void keyFieldIsListedOnSave();
    void copiesAreDeep();
    void lookups();
    void lookupsOnNull();
    void pureFileObject_data();
    void pureFileObject();
    void tabNames_data();
    void tabNames();
    void mavoObject();
};

// Pins the defaults that code relies on when it creates an object without XML. An explicit counter
// of 0 is kept by the constructor, whereas Load raises a stored nid of 0 to 1. The QVariant round
// trip needs the type to stay default constructible and copyable.
void TestOmObject::construction()
{
    const omObject fresh;
    QCOMPARE(fresh.id, 1);
    QCOMPARE(fresh.nextFieldId, 1);
    QCOMPARE(fresh.type, 1);
    QVERIFY(fresh.sortAscending1 && fresh.sortAscending2 && fresh.inMenu);
    QCOMPARE(fresh.sortField1, -1);
    QCOMPARE(omObject(4, "A", 0).nextFieldId, 0);
    QVERIFY(fresh.isValid());
    const QVariant value = QVariant::fromValue(omObject(7, "Seven"));
    QCOMPARE(value.value<omObject>().name, QStringLiteral("Seven"));
}

// Each element must be spelled exactly as serialize() writes it, down to attribute order and the
// blank before ">", because the test compares whole strings.
void TestOmObject::goldenElement_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("every attribute")
        << "<O id=\"4\" t=\"2\" n=\"Links &#0038; more\" pr=\"~\" g=\"Sales\" t_d=\"Main, Extra\" sf=\"2\" s=\"1\" sf2=\"3\" s2=\"1\" lp=\"1\" >"
           "<FF nid=\"12\"><F id=\"2\" t=\"1\" d=\"1\" tab=\"1\" n=\"Name\" sub=\"1\"/><F id=\"3\" t=\"2\" d=\"2\" tab=\"2\" n=\"Qty\" niv=\"0\"/></FF>"
           "<IR><R><V f=\"2\" v=\"RGVsaXZlcnk=\" /><V f=\"3\" v=\"MQ==\" /></R><R></R></IR></O>";
    // A new object starts with both sort flags and inMenu set, so this row holds only if a missing
    // s, s2 or lp is read as cleared. The sort fields are written even at -1, and id 0 is
    // accepted.
    QTest::newRow("flags clear, no fields")
        << "<O id=\"0\" t=\"1\" n=\"Empty\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"1\"></FF></O>";
}

// The second load reads what the first object wrote, so a value changed by either reading or
// writing shows up as a text difference.
void TestOmObject::goldenElement()
{
    QFETCH(QString, element);
    auto object = load(element);
    QCOMPARE(object->loadProblems, QStringList());
    QCOMPARE(object->serialize(), element);
    auto again = load(object->serialize());
    QCOMPARE(again->serialize(), element);
}

// Without an id nothing else is taken over: id keeps the -1 set by load(), and name and fields
// stay empty although both are present in the XML.
void TestOmObject::missingIdStopsReading()
{
    MessageCatcher catcher;
    auto object = load("<O n=\"Orphan\" t=\"2\"><FF nid=\"3\"><F id=\"1\" t=\"1\" n=\"A\"/></FF></O>");
    QVERIFY(!object->isValid());
    QCOMPARE(object->id, -1);
    QVERIFY(object->name.isEmpty());
    QVERIFY(object->fields.isEmpty());
    QCOMPARE(object->loadProblems.size(), 1);
    QVERIFY(catcher.contains("object id not found, parsing stopped"));
}

// A bad field costs only itself: reading goes on with the next one and still reaches the initial
// records. Of the five F elements, the ones with no type, no id and the unsupported type 4 are
// dropped; the XML comment between them is passed over.
void TestOmObject::damagedFieldsAreSkippedOneByOne()
{
    MessageCatcher catcher;
    auto object = load("<O id=\"1\" n=\"Clients\"><FF nid=\"5\">"
                       "<F id=\"1\" t=\"1\" n=\"Name\"/>"
                       "<F id=\"2\" n=\"No kind\"/>"
                       "<F t=\"2\" n=\"No id\"/>"
                       "<F id=\"3\" t=\"4\" n=\"Not a kind\"/>"
                       "<!-- a comment -->"
                       "<F id=\"4\" t=\"2\" n=\"Sum\"/>"
                       "</FF><IR><R><V f=\"1\" v=\"QQ==\" /></R></IR></O>");
    QCOMPARE(fieldNames(object->fields), (QStringList{"Name", "Sum"}));
    QCOMPARE(object->initialRecords.size(), 1);
    // Three fields are dropped but there is one entry, about the missing id. The missing type is
    // looked for among the caught messages instead.
    QCOMPARE(object->loadProblems.size(), 1);
    QVERIFY(object->loadProblems.first().contains("without id"));
    QVERIFY(catcher.contains("field type not found, skip and continue"));
    QVERIFY(catcher.contains("field id not found, skip and continue"));
}

// Covers how nextFieldId is found when the XML gives no usable counter. It must end up above every
// loaded id, or a new field could receive an id already in use.
void TestOmObject::missingFieldListAndCounter()
{
    MessageCatcher catcher;
    auto noList = load("<O id=\"1\" n=\"A\"/>");
    QVERIFY(noList->isValid());
    QCOMPARE(noList->nextFieldId, 1);
    QCOMPARE(noList->loadProblems.size(), 1);
    QVERIFY(catcher.contains("No fields in object"));

    // With no nid, the counter is the highest id plus one: 7 gives 8. The gap is also reported.
    auto noCounter = load("<O id=\"1\" n=\"A\"><FF><F id=\"7\" t=\"1\" n=\"X\"/></FF></O>");
    QCOMPARE(noCounter->nextFieldId, 8);
    QCOMPARE(noCounter->loadProblems.size(), 1);
    QVERIFY(catcher.contains("Nid not found"));

    // A counter that lags behind is raised without a report: nid is 2 but the highest id is 5, so
    // the result is 6. The highest id counts, not the last one, which is 3 here.
    auto behind = load("<O id=\"1\" n=\"A\"><FF nid=\"2\"><F id=\"5\" t=\"1\" n=\"X\"/><F id=\"3\" t=\"1\" n=\"Y\"/></FF></O>");
    QCOMPARE(behind->nextFieldId, 6);
    QCOMPARE(behind->loadProblems, QStringList());
    QCOMPARE(load("<O id=\"1\" n=\"A\"><FF nid=\"0\"></FF></O>")->nextFieldId, 1);
}

// In the first record the entry with f="x" is dropped, the text that is not Base64 is kept as it
// stands, and the second value for field 2 replaces the first, leaving two entries. An empty R
// still counts as a record, so positions are preserved.
void TestOmObject::initialRecords()
{
    auto object = load("<O id=\"1\" n=\"A\"><FF nid=\"3\"/><IR>"
                       "<R><V f=\"2\" v=\"Mg==\" /><V f=\"x\" v=\"QQ==\" /><V f=\"1\" v=\"plain text\" /><V f=\"2\" v=\"Mw==\" /></R>"
                       "<R/><R><V f=\"1\" /></R></IR></O>");
    QCOMPARE(object->initialRecords.size(), 3);
    const QHash<int, QString> first = object->initialRecords.at(0);
    QCOMPARE(first.size(), 2);
    QCOMPARE(first.value(1), QStringLiteral("plain text"));
    QCOMPARE(first.value(2), QStringLiteral("3"));
    QVERIFY(object->initialRecords.at(1).isEmpty());
    QCOMPARE(object->initialRecords.at(2).value(1), QString());
    // Values are written as Base64 even if they were read as plain text. Field 1 comes before
    // field 2 although the input had them the other way round; a QHash has no fixed order, so the
    // writer must sort the ids to give stable output.
    const QString written = object->serialize();
    QVERIFY(written.endsWith("<IR><R><V f=\"1\" v=\"cGxhaW4gdGV4dA==\" /><V f=\"2\" v=\"Mw==\" /></R><R></R>"
                             "<R><V f=\"1\" v=\"\" /></R></IR></O>"));
}

// serialize() changes the object: it sets display of the key field to 1, here from 3. The heading
// stands first but is not chosen as key, so its display ends at 2.
void TestOmObject::keyFieldIsListedOnSave()
{
    omObject object(1, "A", 4);
    auto *label = new omLabelField(1, "Head");
    auto *name = new omStringField(2, "Name");
    name->display = 3;
    object.fields << label << name;
    object.serialize();
    QCOMPARE(label->display, 2);
    QCOMPARE(name->display, 1);
    QCOMPARE(object.keyFieldId(), 2);

    // An object whose only field has type 23 gets no such correction, so display stays 3.
    omObject painted(2, "B", 3);
    auto *paint = omField::createField(23, 1, "P");
    paint->display = 3;
    painted.fields << paint;
    painted.serialize();
    QCOMPARE(paint->display, 3);
}

// The object returned by load() is destroyed at the end of the first statement, so even the
// original survives only if its copy owns separate fields. Sharing the pointers would leave
// dangling fields in one of the objects.
void TestOmObject::copiesAreDeep()
{
    auto original = std::make_unique<omObject>(*load(lookupObject));
    original->initialRecords << QHash<int, QString>{{6, "1"}};
    omObject copy(*original);
    QCOMPARE(copy.serialize(), original->serialize());
    for (int i = 0; i < copy.fields.size(); ++i)
        QVERIFY(copy.fields.at(i) != original->fields.at(i));
    copy.fields.first()->name = QStringLiteral("Changed");
    QVERIFY(original->fields.first()->name != copy.fields.first()->name);

    omObject assigned(9, "Other", 2);
    assigned.fields << new omStringField(1, "Old");
    // The target already holds a field, which assignment has to replace, not add to. The source is
    // destroyed before the comparison, so assigned must not depend on its fields.
    assigned = *original;
    const QString expected = original->serialize();
    original.reset();
    QCOMPARE(assigned.serialize(), expected);
    QCOMPARE(copy.fields.size(), 6);
}

// A full name is the prefix followed by the name, so "r.Right" is found and "Right" alone is not.
// Single lookups return nullptr when nothing matches.
void TestOmObject::lookups()
{
    auto object = load(lookupObject);
    QCOMPARE(object->fieldById(3)->name, QStringLiteral("Right"));
    QCOMPARE(object->fieldById(99), nullptr);
    QCOMPARE(object->fieldByFullName("r.Right")->id, 3);
    QCOMPARE(object->fieldByFullName("Right"), nullptr);
    QCOMPARE(object->keyField()->id, 2);
    QCOMPARE(object->keyFieldId(), 2);
    QCOMPARE(fieldNames(object->fieldsOfType(10)), (QStringList{"Left", "Right", "Other"}));
    // The result follows the field list, not the order of the requested types: 22 is asked for
    // first, yet "Scan" comes last.
    QCOMPARE(fieldNames(object->fieldsOfTypes({22, 10})), (QStringList{"Left", "Right", "Other", "Scan"}));
    QCOMPARE(object->fieldsExceptType(10).size(), 3);
    QVERIFY(object->hasFieldOfType(22));
    QVERIFY(!object->hasFieldOfType(3));
    QCOMPARE(fieldNames(object->inLinkFields()), (QStringList{"Left", "Right"}));
    QCOMPARE(object->inLinkFieldTo(4)->name, QStringLiteral("Right"));
    QCOMPARE(object->inLinkFieldTo(7), nullptr);
    QCOMPARE(fieldNames(object->linkFieldsTo(3)), (QStringList{"Left", "Other"}));
    QCOMPARE(object->fullName(), QStringLiteral("Links"));
}

// The static forms take the object as an argument, because calling a member function through a
// null pointer is undefined. Null yields nullptr, an empty list, false or -1, so callers can pass
// on a failed object lookup directly.
void TestOmObject::lookupsOnNull()
{
    const omObject *none = nullptr;
    QCOMPARE(omObject::fieldById(none, 1), nullptr);
    QCOMPARE(omObject::fieldByFullName(none, "A"), nullptr);
    QCOMPARE(omObject::keyField(none), nullptr);
    QCOMPARE(omObject::keyFieldId(none), -1);
    QVERIFY(omObject::fieldsOfType(none, 1).isEmpty());
    QVERIFY(omObject::fieldsOfTypes(none, {1}).isEmpty());
    QVERIFY(omObject::fieldsExceptType(none, 1).isEmpty());
    QVERIFY(!omObject::hasFieldOfType(none, 1));
    QVERIFY(omObject::inLinkFields(none).isEmpty());
    QCOMPARE(omObject::inLinkFieldTo(none, 1), nullptr);
    QVERIFY(omObject::linkFieldsTo(none, 1).isEmpty());
    QVERIFY(!omObject::isPureFileObject(none));
    QVERIFY(!omObject::hasFilesBesidesPure(none));
    auto object = load(lookupObject);
    QCOMPARE(omObject::fieldById(object.get(), 6)->name, QStringLiteral("Sum"));
    QCOMPARE(omObject::keyFieldId(object.get()), 2);
}

// An object is pure when it has exactly one field of type 22 and otherwise only in-links. The last
// column is true when there are file fields but the object is not pure, so without a file both are
// false.
void TestOmObject::pureFileObject_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("pure");
    QTest::addColumn<bool>("filesBesides");
    const QString inLink = "<F id=\"1\" t=\"10\" n=\"Owner\" in_link=\"1\" oid=\"2\" def=\"\"/>";
    const QString file = "<F id=\"2\" t=\"22\" n=\"File\"/>";
    QTest::newRow("one file and in-links") << inLink + file << true << false;
    QTest::newRow("two files") << inLink + file + "<F id=\"3\" t=\"22\" n=\"More\"/>" << false << true;
    QTest::newRow("a file and a number") << file + "<F id=\"3\" t=\"2\" n=\"N\"/>" << false << true;
    QTest::newRow("no file") << inLink << false << false;
}

void TestOmObject::pureFileObject()
{
    QFETCH(QString, fields);
    QFETCH(bool, pure);
    QFETCH(bool, filesBesides);
    auto object = load("<O id=\"1\" n=\"F\"><FF nid=\"9\">" + fields + "</FF></O>");
    QCOMPARE(object->isPureFileObject(), pure);
    QCOMPARE(object->hasFilesBesidesPure(), filesBesides);
}

// Empty parts must stay, or later titles would move to another tab number: in "A,,C" the title "C"
// is third. An empty string gives no names at all, although a plain split would give one empty
// part.
void TestOmObject::tabNames_data()
{
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("trimmed") << "Main, Extra " << QStringList{"Main", "Extra"};
    QTest::newRow("empty parts keep positions") << "A,,C" << QStringList{"A", "", "C"};
    QTest::newRow("none") << "" << QStringList{};
}

void TestOmObject::tabNames()
{
    QFETCH(QString, titles);
    QFETCH(QStringList, names);
    omObject object;
    object.tabTitles = titles;
    QCOMPARE(object.tabNames(), names);
}

// This reader ignores t, pr and t_d as object settings, so type stays 1 and prefix and tabTitles
// stay empty. The titles still serve to translate the fields' tab numbers. The counter is raised
// above the highest id, from 3 to 7.
void TestOmObject::mavoObject()
{
    auto object = load("<O id=\"12\" n=\"Contacts\" s=\"1\" lp=\"0\" t=\"2\" pr=\"x\" t_d=\"7:Main;;9:Other\"><FF nid=\"3\">"
                       "<F id=\"1\" t=\"1\" n=\"Name\" tab=\"9\" long=\"1\" link=\"1\" afit=\"1\" f=\"1\"/>"
                       "<F id=\"2\" t=\"8\" n=\"Kind\" var=\"a;b;;c\" f=\"1\" ini=\"Tm90ZQ==\" v=\"1\"/>"
                       "<F id=\"5\" t=\"2\" n=\"No\" aut=\"1\" ni=\"2\" niv=\"4\"/>"
                       "<F id=\"6\" t=\"20\" n=\"Tm90ZQ==\" tab=\"4\"/>"
                       "<F t=\"1\" n=\"no id\"/>"
                       "</FF></O>",
                       true);
    QCOMPARE(object->id, 12);
    QCOMPARE(object->name, QStringLiteral("Contacts"));
    QCOMPARE(object->type, 1);
    QVERIFY(object->prefix.isEmpty() && object->tabTitles.isEmpty());
    QVERIFY(object->sortAscending1);
    QVERIFY(!object->inMenu);
    QCOMPARE(object->nextFieldId, 7);
    QCOMPARE(object->fields.size(), 4);
    const auto name = dynamic_cast<omStringField *>(object->fields.at(0));
    // Tab ids become positions, with the empty entry in "7:Main;;9:Other" not counted: 7 is tab 1
    // and 9 is tab 2. A field without a tab, or with an unknown one such as 4, goes to tab 1.
    QCOMPARE(name->tab, 2);
    QCOMPARE(name->subtype, 4);
    QVERIFY(!name->autofit && name->inFilter);
    const auto kind = dynamic_cast<omRadioField *>(object->fields.at(1));
    QCOMPARE(kind->tab, 1);
    QCOMPARE(kind->variants, (QStringList{"a", "b", "c"}));
    // The filter value is kept encoded, while the same text used as the name of the type 20 field
    // below is decoded to "Note".
    QCOMPARE(kind->filterInitial, QStringLiteral("Tm90ZQ=="));
    QCOMPARE(kind->view, 0);
    const auto number = dynamic_cast<omNumberField *>(object->fields.at(2));
    // With aut set, the ni and niv given alongside it have no effect: mode is 1 and the value
    // stays 0.
    QCOMPARE(number->initialMode, 1);
    QCOMPARE(number->initialValue, 0.0);
    QCOMPARE(object->fields.at(3)->name, QStringLiteral("Note"));
    QCOMPARE(object->fields.at(3)->tab, 1);
    QCOMPARE(object->loadProblems.size(), 1);

    // Unlike Load, which works out the counter from the ids, this reader gives up before any field
    // when nid is missing.
    MessageCatcher catcher;
    auto noCounter = load("<O id=\"1\" n=\"A\"><FF><F id=\"1\" t=\"1\" n=\"X\"/></FF></O>", true);
    QVERIFY(noCounter->fields.isEmpty());
    QVERIFY(catcher.contains("Nid not found, parsing stopped"));
}

// The moc include that follows must stay in this source file, since the class with Q_OBJECT is
// declared here and not in a header.
VEXA_TEST_MAIN(TestOmObject)
#include "tst_omObject.moc"
