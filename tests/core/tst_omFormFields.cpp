/*
 * Checks the fields that forms hold for an object's fields, in three families: linked lists,
 * results and balances. Elements are read either through omParts::readFormFields, as a form does,
 * or for balances through the factory and Load. The golden tests write the field back, compare the
 * text exactly, and then check that a clone outlives its original. The remaining tests cover what
 * happens to attributes that are missing, unreadable or not allowed without a filter, and how a
 * link-to-field wrapper hands its work to the field it holds.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "OM/formBalField/omFormBalField.h"
#include "OM/formBalField/omFormBalObjField.h"
#include "OM/formLinkField/omFormLinkCombiField.h"
#include "OM/formLinkField/omFormLinkDateField.h"
#include "OM/formLinkField/omFormLinkFLinkField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formLinkField/omFormLinkRadioField.h"
#include "OM/formLinkField/omFormLinkStringField.h"
#include "OM/formResField/omFormResFLinkField.h"
#include "OM/formResField/omFormResField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/omParts.h"
#include "OM/omXmlElement.h"

#include <QDomDocument>

#include <memory>

namespace {

// The fields read from the children of an FF element, as a form's reader reads them.
template <class Field, class Wrapper>
QList<Field *> readFields(const QString &elements)
{
    // The returned pointers belong to the caller. Text that isn't well-formed gives an empty list,
    // so the tests that need a field notice it by the count or by a null pointer.
    QDomDocument document;
    QList<Field *> fields;
    if (document.setContent(QLatin1String("<FF>") + elements + QLatin1String("</FF>")))
        omParts::readFormFields<Field, Wrapper>(omXmlElement::fromDom(document.documentElement()), &fields);
    return fields;
}

// Declared without a body because every family needs its own wrapper class for link-to-field
// elements. The two specialisations supply that pairing; another field class would need one too.
template <class Field>
std::unique_ptr<Field> readOne(const QString &element);

template <>
std::unique_ptr<omFormLinkField> readOne(const QString &element)
{
    auto fields = readFields<omFormLinkField, omFormLinkFLinkField>(element);
    // Any count other than one gives null, so an element that the reader skips can be told from
    // one that gives a field.
    return std::unique_ptr<omFormLinkField>(fields.size() == 1 ? fields.takeFirst() : nullptr);
}

template <>
std::unique_ptr<omFormResField> readOne(const QString &element)
{
    auto fields = readFields<omFormResField, omFormResFLinkField>(element);
    return std::unique_ptr<omFormResField>(fields.size() == 1 ? fields.takeFirst() : nullptr);
}

std::unique_ptr<omFormBalField> readBalance(const QString &element)
{
    QDomDocument document;
    if (!document.setContent(element))
        return nullptr;
    QDomElement root = document.documentElement();
    // A missing or unreadable attribute converts to 0. The factory returns null for a kind without
    // a balance field, which is why Load is called after a check.
    std::unique_ptr<omFormBalField> field(
        omFormBalField::createField(root.attribute("t").toInt(), root.attribute("id").toInt()));
    if (field)
        field->Load(omXmlElement::fromDom(root));
    return field;
}

} // namespace

// Rows from the _data slots feed the slots of the same name, one run per row.
class TestOmFormFields : public QObject
{
    Q_OBJECT
private slots:
    void factories_data();
    void factories();
    void linkGoldenElements_data();
    void linkGoldenElements();
    void resultGoldenElements_data();
    void resultGoldenElements();
    void balanceGoldenElements_data();
    void balanceGoldenElements();
    void baseOperationsOnlyWarn();
    void listAndFilterReading();
    void numberConditionsAndSum();
    void dateFilterPieces();
    void linkToFieldWrapper();
    void unreadableElementsAddNoField();
};

void TestOmFormFields::factories_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("formField");
    QTest::addColumn<bool>("balanceField");
    // Balance fields exist for four of these kinds: 1, 8, 9 and 10.
    for (int kind : {1, 2, 3, 5, 8, 9, 10, 21, 22, 24, 25, 26})
        QTest::addRow("kind %d", kind) << kind << true << (kind == 1 || kind == 8 || kind == 9 || kind == 10);
    // Kind 4 is no field kind at all, while 20, 23 and 27 are kinds of an object's field that have
    // no counterpart in a form.
    for (int kind : {4, 20, 23, 27})
        QTest::addRow("no form field for %d", kind) << kind << false << false;
}

void TestOmFormFields::factories()
{
    QFETCH(int, kind);
    QFETCH(bool, formField);
    QFETCH(bool, balanceField);
    MessageCatcher catcher;
    std::unique_ptr<omFormLinkField> link(omFormLinkField::createField(kind, 6));
    std::unique_ptr<omFormResField> result(omFormResField::createField(kind, 6));
    std::unique_ptr<omFormBalField> balance(omFormBalField::createField(kind, 6));
    QCOMPARE(link != nullptr, formField);
    QCOMPARE(result != nullptr, formField);
    QCOMPARE(balance != nullptr, balanceField);
    // Each factory that doesn't know the kind gives one message. Kind 1 gives none, kind 2 gives
    // one from the balance factory, and kind 4 gives three.
    const int unknown = (formField ? 0 : 2) + (balanceField ? 0 : 1);
    QCOMPARE(catcher.messages().size(), unknown);
    if (unknown)
        QVERIFY(catcher.messages().first().startsWith("unknown form field type"));
    if (formField) {
        QCOMPARE(link->kind, kind);
        QCOMPARE(link->id, 6);
        QVERIFY(link->inList());
        QCOMPARE(link->filterMode(), 0);
        QCOMPARE(result->kind, kind);
        // The prefixes omFormLink and omFormRes are 10 and 9 characters long. What is left, such
        // as NumberField, must be the same for both families.
        QCOMPARE(QString(link->metaObject()->className()).mid(10), QString(result->metaObject()->className()).mid(9));
    }
    if (balanceField) {
        QCOMPARE(balance->kind, kind);
        // A new balance field starts with its filter on, while a new link field starts with mode
        // 0.
        QCOMPARE(balance->filterMode, 1);
    }
}

void TestOmFormFields::linkGoldenElements_data()
{
    // These texts must match the writer exactly, including the space before the slash. A missing l
    // means that the field isn't in the list.
    QTest::addColumn<QString>("element");
    QTest::newRow("new String") << "<F id=\"1\" t=\"1\" l=\"1\" />";
    QTest::newRow("String with initial text") << "<F id=\"1\" t=\"1\" l=\"1\" ini=\"N&#0060;A&#0062;\" f=\"1\" />";
    QTest::newRow("Number condition and total")
        << "<F id=\"2\" t=\"2\" l=\"1\" f=\"1\" fini1_t=\"2\" fini1_v=\"100\" tot=\"1\" />";
    // The sum's object and field ids are written as a pair: when the object is set but the field
    // isn't, c_fid="-1" still appears.
    QTest::newRow("Number sum by without field") << "<F id=\"2\" t=\"2\" f=\"2\" fini1_t=\"1\" fini1_v=\"0\" fini2_t=\"4\" fini2_v=\"9\" c_oid=\"5\" c_fid=\"-1\" />";
    QTest::newRow("Date with bounds and day filter") << "<F id=\"3\" t=\"3\" l=\"1\" f=\"1\" f_l=\"-30\" f_u=\"0\" dm=\"2\" d=\"1\" m=\"1\" />";
    QTest::newRow("Time") << "<F id=\"5\" t=\"5\" l=\"1\" f=\"2\" />";
    QTest::newRow("Switch") << "<F id=\"8\" t=\"8\" l=\"1\" f=\"1\" fini=\"VIP\" />";
    QTest::newRow("Composite") << "<F id=\"9\" t=\"9\" f=\"1\" />";
    QTest::newRow("Object with every piece")
        << "<F id=\"10\" t=\"10\" l=\"1\" ini=\"Smith\" ini_usr=\"name\" goto=\"4\" f=\"1\" fini=\"Jones\" fini_usr=\"boss\" />";
    QTest::newRow("Combination") << "<F id=\"21\" t=\"21\" l=\"1\" f=\"1\" fini=\"a, b\" />";
    QTest::newRow("File") << "<F id=\"22\" t=\"22\" l=\"1\" />";
    QTest::newRow("Calculation") << "<F id=\"9\" t=\"24\" l=\"1\" f=\"2\" fini1_t=\"3\" fini1_v=\"10\" tot=\"1\" />";
    QTest::newRow("Period out of the list") << "<F id=\"6\" t=\"25\" />";
    // The it attribute gives the kind of the wrapped field, whose own attributes stand in the same
    // element and not in a nested one.
    QTest::newRow("Link to field wrapping a Switch") << "<F id=\"7\" t=\"26\" it=\"8\" l=\"1\" f=\"1\" fini=\"VIP\" />";
    QTest::newRow("Link to field wrapping an Object") << "<F id=\"7\" t=\"26\" it=\"10\" l=\"1\" goto=\"2\" />";
    // With nothing wrapped, l and f still survive the round trip, so the wrapper has to keep them
    // by itself.
    QTest::newRow("Link to field wrapping nothing") << "<F id=\"7\" t=\"26\" l=\"1\" f=\"1\" />";
}

void TestOmFormFields::linkGoldenElements()
{
    QFETCH(QString, element);
    auto field = readOne<omFormLinkField>(element);
    QVERIFY(field);
    QCOMPARE(field->serialize(), element);
    std::unique_ptr<omFormLinkField> copy(field->clone());
    QCOMPARE(copy->metaObject(), field->metaObject());
    // The original is destroyed before the copy is written. A copy that still pointed into it, for
    // example to its wrapped field, would fail here.
    field.reset();
    QCOMPARE(copy->serialize(), element);
}

void TestOmFormFields::resultGoldenElements_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("String") << "<F id=\"1\" t=\"1\" l=\"1\" f=\"1\" />";
    // For a result the tot attribute carries a mode, here 2, and not just a yes or no. The value 0
    // is written because the condition is set.
    QTest::newRow("Number with total mode") << "<F id=\"2\" t=\"2\" l=\"1\" f=\"1\" fini1_t=\"6\" fini1_v=\"0\" tot=\"2\" />";
    QTest::newRow("Date in list only") << "<F id=\"3\" t=\"3\" l=\"1\" />";
    QTest::newRow("Time") << "<F id=\"5\" t=\"5\" />";
    QTest::newRow("Switch hidden filter") << "<F id=\"5\" t=\"8\" l=\"1\" f=\"2\" fini=\"VIP\" />";
    QTest::newRow("Composite") << "<F id=\"9\" t=\"9\" l=\"1\" />";
    QTest::newRow("Object") << "<F id=\"10\" t=\"10\" l=\"1\" goto=\"3\" f=\"1\" fini=\"A\" fini_usr=\"u\" />";
    QTest::newRow("Combination") << "<F id=\"21\" t=\"21\" l=\"1\" f=\"1\" fini=\"red\" />";
    QTest::newRow("File") << "<F id=\"22\" t=\"22\" l=\"1\" />";
    QTest::newRow("Calculation") << "<F id=\"24\" t=\"24\" l=\"1\" tot=\"1\" />";
    QTest::newRow("Period") << "<F id=\"25\" t=\"25\" l=\"1\" />";
    QTest::newRow("Link to field wrapping a Number") << "<F id=\"26\" t=\"26\" it=\"2\" l=\"1\" tot=\"1\" />";
}

void TestOmFormFields::resultGoldenElements()
{
    QFETCH(QString, element);
    auto field = readOne<omFormResField>(element);
    QVERIFY(field);
    QCOMPARE(field->serialize(), element);
    std::unique_ptr<omFormResField> copy(field->clone());
    field.reset();
    QCOMPARE(copy->serialize(), element);
}

void TestOmFormFields::balanceGoldenElements_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("String with user value") << "<F id=\"1\" t=\"1\" f=\"1\" fini=\"a\" fini_usr=\"u\" />";
    QTest::newRow("Switch hidden") << "<F id=\"5\" t=\"8\" f=\"2\" fini=\"VIP\" />";
    QTest::newRow("Composite without filter") << "<F id=\"9\" t=\"9\" />";
    // An empty initial value is left out when just the user value is set.
    QTest::newRow("Object") << "<F id=\"10\" t=\"10\" f=\"1\" fini_usr=\"client\" />";
}

void TestOmFormFields::balanceGoldenElements()
{
    QFETCH(QString, element);
    auto field = readBalance(element);
    QVERIFY(field);
    QCOMPARE(field->serialize(), element);
    std::unique_ptr<omFormBalField> copy(field->clone());
    field.reset();
    QCOMPARE(copy->serialize(), element);

    // Without f the mode becomes 0, although a new balance field starts with 1, so loading has to
    // overwrite the starting value. The filter text is then dropped as well.
    auto switchField = readBalance("<F id=\"5\" t=\"8\" fini=\"VIP\" fini_usr=\"u\" />");
    QCOMPARE(switchField->filterMode, 0);
    QVERIFY(switchField->filterInitial.isEmpty());
}

void TestOmFormFields::baseOperationsOnlyWarn()
{
    omFormLinkField link(2);
    omFormResField result(2);
    // The catcher is set up after the fields are made, so the list holds the messages of the four
    // calls alone, in call order.
    MessageCatcher catcher;
    link.Load(omXmlElement());
    QCOMPARE(link.serialize(), QString());
    result.Load(omXmlElement());
    QCOMPARE(result.serialize(), QString());
    QCOMPARE(catcher.messages(),
             (QStringList{"WARNING! virtual omFormLinkField::Load", "WARNING! omFormLinkField::serialize",
                          "WARNING! virtual omFormResField::Load", "WARNING! omFormResField::serialize"}));
}

void TestOmFormFields::listAndFilterReading()
{
    // The presence of l counts, not its value, so l="0" also puts the field in the list.
    QVERIFY(readOne<omFormLinkField>("<F id=\"1\" t=\"1\" l=\"0\" />")->inList());
    QVERIFY(!readOne<omFormLinkField>("<F id=\"1\" t=\"1\" />")->inList());
    // A File field on the link side and a Date field on the result side have no filter, so f="1"
    // is read as mode 0. An unreadable f gives 0 as well.
    QCOMPARE(readOne<omFormLinkField>("<F id=\"1\" t=\"22\" f=\"1\" />")->filterMode(), 0);
    QVERIFY(!readOne<omFormLinkField>("<F id=\"1\" t=\"22\" l=\"1\" f=\"1\" />")->serialize().contains("f="));
    QCOMPARE(readOne<omFormResField>("<F id=\"1\" t=\"3\" f=\"1\" />")->filterMode(), 0);
    QCOMPARE(readOne<omFormLinkField>("<F id=\"1\" t=\"1\" f=\"x\" />")->filterMode(), 0);

    // The initial text ini doesn't depend on a filter, but fini does: without f it is dropped when
    // read, and the combination below drops it when written.
    auto string = readOne<omFormLinkField>("<F id=\"1\" t=\"1\" ini=\"start\" />");
    QCOMPARE(static_cast<omFormLinkStringField *>(string.get())->initialText, QStringLiteral("start"));
    auto combi = readOne<omFormLinkField>("<F id=\"1\" t=\"21\" f=\"1\" fini=\"a, b\" />");
    QCOMPARE(static_cast<omFormLinkCombiField *>(combi.get())->filterInitial, QStringLiteral("a, b"));
    auto unfiltered = readOne<omFormLinkField>("<F id=\"1\" t=\"8\" fini=\"VIP\" />");
    QVERIFY(static_cast<omFormLinkRadioField *>(unfiltered.get())->filterInitial.isEmpty());

    omFormLinkCombiField noFilter(4);
    noFilter.filterInitial = QStringLiteral("red");
    QCOMPARE(noFilter.serialize(), QStringLiteral("<F id=\"4\" t=\"21\" l=\"1\" />"));
}

void TestOmFormFields::numberConditionsAndSum()
{
    auto field = readOne<omFormLinkField>("<F id=\"1\" t=\"2\" f=\"1\" fini1_t=\"2\" />");
    auto number = static_cast<omFormLinkNumberField *>(field.get());
    QCOMPARE(number->op1, 2);
    QCOMPARE(number->value1, 0);
    QCOMPARE(number->sumObjectId, -1);

    // Assigning a new field destroys the one number pointed to, so the pointer must be fetched
    // again. Without f the condition is ignored: the operator is -1 and the value 0 instead of 7.
    field = readOne<omFormLinkField>("<F id=\"1\" t=\"2\" fini1_t=\"2\" fini1_v=\"7\" />");
    number = static_cast<omFormLinkNumberField *>(field.get());
    QCOMPARE(number->op1, -1);
    QCOMPARE(number->value1, 0);

    // Loading into a field that is already in use must reset what the element doesn't mention, or
    // the old sum ids would survive.
    number->sumObjectId = 5;
    number->sumFieldId = 3;
    QDomDocument document;
    document.setContent(QStringLiteral("<F id=\"1\" t=\"2\" />"));
    QDomElement element = document.documentElement();
    number->Load(omXmlElement::fromDom(element));
    QCOMPARE(number->sumObjectId, -1);
    QCOMPARE(number->sumFieldId, -1);

    omFormLinkNumberField sum(2);
    sum.sumObjectId = 5;
    // The operator isn't written because the field has no filter, but the sum is independent of
    // the filter and stays.
    sum.op1 = 1;
    QCOMPARE(sum.serialize(), QStringLiteral("<F id=\"2\" t=\"2\" l=\"1\" c_oid=\"5\" c_fid=\"-1\" />"));

    auto result = readOne<omFormResField>("<F id=\"2\" t=\"2\" tot=\"x\" />");
    QCOMPARE(static_cast<omFormResNumberField *>(result.get())->totalMode, 0);
}

void TestOmFormFields::dateFilterPieces()
{
    omFormLinkDateField date(3);
    date.lowerOffset = QStringLiteral("-7");
    date.upperOffset = QStringLiteral("7");
    // None of these pieces is written while the filter is off.
    date.currentDay = date.currentMonth = true;
    QCOMPARE(date.serialize(), QStringLiteral("<F id=\"3\" t=\"3\" l=\"1\" />"));

    auto field = readOne<omFormLinkField>("<F id=\"3\" t=\"3\" dm=\"2\" d=\"1\" f_l=\"-5\" />");
    auto read = static_cast<omFormLinkDateField *>(field.get());
    // Reading treats the pieces differently when f is missing: the day and month settings are
    // kept, but the offset f_l is dropped.
    QCOMPARE(read->dayMonthMode, 2);
    QVERIFY(read->currentDay);
    QVERIFY(!read->currentMonth);
    QVERIFY(read->lowerOffset.isEmpty());
}

void TestOmFormFields::linkToFieldWrapper()
{
    auto field = readOne<omFormLinkField>("<F id=\"7\" t=\"26\" it=\"1\" f=\"1\" />");
    auto wrapper = static_cast<omFormLinkFLinkField *>(field.get());
    QVERIFY(wrapper->wrapped);
    // The wrapped field takes its kind from it and its id from the wrapper's element. List and
    // filter questions are passed on to it, and setInList changes it too.
    QCOMPARE(wrapper->wrapped->kind, 1);
    QCOMPARE(wrapper->wrapped->id, 7);
    QCOMPARE(wrapper->effective(), wrapper->wrapped);
    QVERIFY(!wrapper->inList());
    QCOMPARE(wrapper->filterMode(), 1);
    wrapper->setInList(true);
    QVERIFY(wrapper->wrapped->inList());

    // A missing kind, numbers that are no kind, the wrapper's own kind 26 and the label kind 20
    // all give an empty wrapper. The wrapper itself is still read, so callers must expect
    // effective() to return null.
    for (const char *element : {"<F id=\"7\" t=\"26\" />", "<F id=\"7\" t=\"26\" it=\"-1\" />",
                                "<F id=\"7\" t=\"26\" it=\"26\" />", "<F id=\"7\" t=\"26\" it=\"0\" />",
                                "<F id=\"7\" t=\"26\" it=\"20\" />"}) {
        auto empty = readOne<omFormLinkField>(QString::fromLatin1(element));
        QVERIFY2(empty && !static_cast<omFormLinkFLinkField *>(empty.get())->wrapped, element);
        QCOMPARE(empty->effective(), nullptr);
    }

    omFormLinkFLinkField owner(9);
    auto *first = new omFormLinkRadioField(9);
    // setField hands back the field it was given, and the wrapper then owns it.
    QCOMPARE(owner.setField(first), first);
    // A QPointer turns null when its object is destroyed, which proves that setting another field
    // deletes the first. A pointer to the replaced field must not be kept.
    QPointer<omFormLinkField> watched(first);
    owner.setField(new omFormLinkStringField(9));
    QVERIFY(watched.isNull());

    std::unique_ptr<omFormLinkField> copy(owner.clone());
    auto copied = static_cast<omFormLinkFLinkField *>(copy.get());
    QVERIFY(copied->wrapped && copied->wrapped != owner.wrapped);
    // Changing the copy's wrapped field must leave the owner's filter mode at 0, so clone has to
    // copy the wrapped field too and not share it.
    copied->wrapped->setFilterMode(2);
    QCOMPARE(owner.filterMode(), 0);

    omFormResFLinkField result(4);
    result.setField(omFormResField::createField(24, 4));
    // The mode is set on the wrapper and written as f="1", and the new field's place in the list
    // as l="1". The element takes its kind, 26, from the wrapper and it="24" from the wrapped
    // field.
    result.setFilterMode(1);
    QCOMPARE(result.serialize(), QStringLiteral("<F id=\"4\" t=\"26\" it=\"24\" l=\"1\" f=\"1\" />"));
}

void TestOmFormFields::unreadableElementsAddNoField()
{
    MessageCatcher catcher;
    const auto fields = readFields<omFormLinkField, omFormLinkFLinkField>(
        "<F t=\"1\" /><F id=\"2\" /><F id=\"3\" t=\"0\" /><F id=\"4\" t=\"x\" /><F id=\"5\" t=\"-1\" />"
        "<F id=\"6\" t=\"20\" /><F id=\"x\" t=\"1\" /><!-- c --><G id=\"8\" t=\"3\" />");
    // Two fields come out of nine elements. The one of kind 3 can come just from the G element, so
    // the tag name isn't what decides; a missing, unreadable or unsupported t gives no field. An
    // id that can't be read becomes 0.
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0)->id, 0);
    QCOMPARE(fields.at(1)->kind, 3);
    // The list holds plain pointers, so the test has to free them.
    qDeleteAll(fields);
}

// As in the other test, the moc file for this class has to be included here, after the class
// definition.
VEXA_TEST_MAIN(TestOmFormFields)
#include "tst_omFormFields.moc"
