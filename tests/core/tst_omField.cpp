/*
 * Checks how the field classes of an object are created, read from XML, written back, copied and
 * queried. Many tests follow one path: an element's text is wrapped in a small object, loaded
 * through omXmlElement, and the resulting field is checked by its members or by the text serialize
 * returns. Others build a field directly and set members that the writer should leave out. Written
 * text is compared character for character, so attribute order, spacing and character references
 * are all fixed here. The tests share no members; what they share is the two reading helpers and
 * the golden rows, which serve both the round trip and the clone test.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omColorField.h"
#include "OM/field/omCombiField.h"
#include "OM/field/omCompositeField.h"
#include "OM/field/omDateField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omLabelField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omReminderField.h"
#include "OM/field/omStringField.h"
#include "OM/field/omTimeField.h"
#include "OM/omObject.h"
#include "OM/omXmlElement.h"
#include "classes/usefulFunctions.h"

#include <QDomDocument>

#include <memory>
#include <typeinfo>

namespace {

// An object read from an element O holding the given field elements, as the object reader reads it.
std::unique_ptr<omObject> objectWith(const QString &fieldElements)
{
    QDomDocument document;
    // The fragment may hold several F elements, since it is pasted between the FF tags. Text that
    // isn't well-formed XML leaves the object without fields, so a typing error in a test element
    // shows up as a wrong field count or a null field.
    const bool parsed = document.setContent(QLatin1String("<O id=\"1\" n=\"X\"><FF nid=\"50\">")
                                            + fieldElements + QLatin1String("</FF></O>"));
    auto object = std::make_unique<omObject>(-1, QString(), -1);
    if (parsed) {
        QDomElement element = document.documentElement();
        object->Load(omXmlElement::fromDom(element));
    }
    return object;
}

// The one field read from an element F; the object that owns it is kept alive by the caller.
template <class Field>
Field *readField(std::unique_ptr<omObject> &holder, const QString &element)
{
    // Assigning to the holder destroys the object of the previous call, and its fields go with it.
    // A pointer returned earlier for the same holder must therefore not be used after the next
    // call.
    holder = objectWith(element);
    // The cast gives null when the element produced a field of another class, so a null result
    // means either no field or the wrong one.
    return holder->fields.isEmpty() ? nullptr : dynamic_cast<Field *>(holder->fields.first());
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row and gets its values through QFETCH.
class TestOmField : public QObject
{
    Q_OBJECT
private slots:
    void createField_data();
    void createField();
    void goldenElements_data();
    void goldenElements();
    void cloneIsDeepAndOfTheSameClass_data();
    void cloneIsDeepAndOfTheSameClass();
    void kindRules_data();
    void kindRules();
    void fieldRules();
    void columnAlignment();
    void baseOperationsOnlyWarn();
    void commonAttributes();
    void readMembers();
    void stringSubtypeRules();
    void numberInitialModes();
    void filterOnlyTexts();
    void objectFieldWithoutLink();
    void paintLegacyComparison();
    void calculationRules();
    void doubleQuotesInNamesTooltipsAndFormulas();
    void labelText();
    void timeBounds();
    void defaultValues();
};

void TestOmField::createField_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("made");
    QTest::addColumn<int>("display");
    const int kinds[] = {1, 2, 3, 5, 8, 9, 10, 20, 21, 22, 23, 24, 25, 26, 27};
    // A label starts with display 2, the other kinds with 1.
    for (int kind : kinds)
        QTest::addRow("kind %d", kind) << kind << true << (kind == 20 ? 2 : 1);
    // These numbers lie below the first kind, in gaps between kinds and just past the last one,
    // 27.
    const int others[] = {-1, 0, 4, 6, 11, 28};
    for (int kind : others)
        QTest::addRow("no kind %d", kind) << kind << false << 0;
}

void TestOmField::createField()
{
    QFETCH(int, kind);
    QFETCH(bool, made);
    QFETCH(int, display);
    // The catcher has to exist before the factory is called. An unknown kind must give a null
    // field without any message, unlike the form field factories, which do report it.
    MessageCatcher catcher;
    std::unique_ptr<omField> field(omField::createField(kind, 7, QStringLiteral("Note")));
    QCOMPARE(catcher.messages(), QStringList());
    QCOMPARE(field != nullptr, made);
    QCOMPARE(omField::isFieldKind(kind), made);
    if (!made)
        return;
    QCOMPARE(field->kind, kind);
    QCOMPARE(field->id, 7);
    QCOMPARE(field->name, QStringLiteral("Note"));
    // A field made by the factory starts on tab 1, while a field read from an element without a
    // tab attribute gets tab 0, as commonAttributes shows.
    QCOMPARE(field->tab, 1);
    QCOMPARE(field->inFilter, false);
    QCOMPARE(field->display, display);
    QVERIFY(field->prefix.isEmpty() && field->tooltip.isEmpty());
}

void TestOmField::goldenElements_data()
{
    QTest::addColumn<QString>("element");
    // The tooltip holds angle brackets as four-digit character references. The XML parser turns
    // them into plain characters, so the writer has to produce the same references again for the
    // texts to match.
    QTest::newRow("String with every attribute")
        << "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Name\" pr=\"p.\" tip=\"Your &#0060;name&#0062;\" sub=\"1\" f=\"1\" def=\"Ti9B\" afit=\"1\" regex=\"XlthLXpdKyQ=\" unq=\"1\" cw=\"120\"/>";
    QTest::newRow("String Text") << "<F id=\"2\" t=\"1\" d=\"2\" tab=\"3\" n=\"Memo\" sub=\"2\" def=\"TWVtbyBsaW5l\"/>";
    QTest::newRow("String Password") << "<F id=\"3\" t=\"1\" d=\"2\" tab=\"1\" n=\"Pwd\" sub=\"6\" unq=\"1\"/>";
    QTest::newRow("Number value")
        << "<F id=\"4\" t=\"2\" d=\"1\" tab=\"1\" n=\"Price\" dec=\"2\" niv=\"12.5\" suf=\"€\" copy=\"[Client.Discount]\"/>";
    // The max_dep attribute belongs to ni="1". numberInitialModes shows that it is dropped when ni
    // is 2 or missing, which is why the next row does without it.
    QTest::newRow("Number max+1 per field") << "<F id=\"5\" t=\"2\" d=\"1\" tab=\"1\" n=\"No\" ni=\"1\" max_dep=\"7\"/>";
    QTest::newRow("Number last") << "<F id=\"5\" t=\"2\" d=\"3\" tab=\"1\" n=\"Last\" ni=\"2\"/>";
    QTest::newRow("Date") << "<F id=\"6\" t=\"3\" d=\"1\" tab=\"1\" n=\"Date\" v=\"1\" f=\"1\" copy=\"Start\"/>";
    // An empty min stands for a missing lower bound and is still written. View 3 carries a list,
    // while view 2 in the next row carries an interval instead.
    QTest::newRow("Time list") << "<F id=\"7\" t=\"5\" d=\"1\" tab=\"1\" n=\"At\" v=\"3\" min=\"\" max=\"2000\" list=\"09:00,10:30\"/>";
    QTest::newRow("Time interval") << "<F id=\"7\" t=\"5\" d=\"1\" tab=\"1\" n=\"At\" v=\"2\" min=\"0900\" max=\"1800\" ivl=\"15\"/>";
    QTest::newRow("Switch in filter")
        << "<F id=\"8\" t=\"8\" d=\"1\" tab=\"1\" n=\"Ok\" var=\"WWVzLE5v\" v=\"1\" stl=\"1\" f=\"1\" ini=\"WWVz\" p_in=\"in\" p_out=\"out\"/>";
    // For a switch, var, v and stl are written even when they are empty or zero, whereas the
    // filter attributes disappear when the field isn't in filter.
    QTest::newRow("Switch without variants") << "<F id=\"8\" t=\"8\" d=\"1\" tab=\"1\" n=\"Ok\" var=\"\" v=\"0\" stl=\"0\"/>";
    QTest::newRow("Composite") << "<F id=\"9\" t=\"9\" d=\"2\" tab=\"1\" n=\"Card\" f=\"1\" fla=\"[A] ''x'' &#0038; [B]\"/>";
    // Object elements end with a space before the slash, unlike the other kinds in this table. The
    // comparison is exact, so that space must stay.
    QTest::newRow("Object with every attribute")
        << "<F id=\"10\" t=\"10\" d=\"1\" tab=\"1\" n=\"Client\" pr=\"~\" tip=\"Pick\" f=\"1\" ini=\"Q2xpZW50\" p_in=\"a\" p_out=\"b\" in_link=\"1\" oid=\"3\" def=\"Q2xpZW50\" bl_fid=\"4\" />";
    QTest::newRow("Object to objects and forms") << "<F id=\"10\" t=\"10\" d=\"1\" tab=\"1\" n=\"Item\" oid=\"0\" def=\"\" />";
    QTest::newRow("Label") << "<F id=\"11\" t=\"20\" d=\"2\" tab=\"2\" n=\"Tm90ZQ==\" pr=\"p\" col=\"#00ff00\"/>";
    // With f present, logic="1" means AND, and the lack of logic means OR. The next row shows
    // this, and also that ini stays as an empty attribute while the field is in filter.
    QTest::newRow("Combination in filter, AND")
        << "<F id=\"12\" t=\"21\" d=\"1\" tab=\"1\" n=\"Tags\" var=\"cmVkLGdyZWVu\" f=\"1\" ini=\"cmVk\" logic=\"1\"/>";
    QTest::newRow("Combination in filter, OR") << "<F id=\"12\" t=\"21\" d=\"1\" tab=\"1\" n=\"Tags\" var=\"cmVk\" f=\"1\" ini=\"\"/>";
    QTest::newRow("File") << "<F id=\"13\" t=\"22\" d=\"2\" tab=\"1\" n=\"Scan\" tip=\"PDF only\"/>";
    QTest::newRow("Paint") << "<F id=\"14\" t=\"23\" d=\"2\" tab=\"1\" n=\"Debt\" col=\"#ff0000\" fla=\"W1N1bV0+PTEw\"/>";
    QTest::newRow("Calculation")
        << "<F id=\"15\" t=\"24\" d=\"1\" tab=\"1\" n=\"Weight\" res=\"1\" dec=\"3\" suf=\"kg\" fla=\"[A]*&#0034;2&#0034;\" sc=\"1\"/>";
    QTest::newRow("Calculation date") << "<F id=\"15\" t=\"24\" d=\"1\" tab=\"1\" n=\"Due\" res=\"2\" fla=\"[Date]+30\"/>";
    QTest::newRow("Period") << "<F id=\"16\" t=\"25\" d=\"1\" tab=\"1\" n=\"Age\" df1=\"3\" df2=\"~today\" perd=\"4\" neg=\"b3ZlcmR1ZQ==\"/>";
    // The unset dates and the negative text are left out, but perd is still written.
    QTest::newRow("Period unset") << "<F id=\"16\" t=\"25\" d=\"1\" tab=\"1\" n=\"Age\" perd=\"1\"/>";
    QTest::newRow("Link to field") << "<F id=\"17\" t=\"26\" d=\"1\" tab=\"1\" n=\"Town\" olfid=\"10\" fidlo=\"2\" p_out=\"x\"/>";
    QTest::newRow("Reminder")
        << "<F id=\"18\" t=\"27\" d=\"2\" tab=\"1\" n=\"Call\" goto=\"4\" fla=\"W0RhdGVdPDAxLjAxLjIwMzA=\" msg=\"Q2FsbCBiYWNr\"/>";
}

// Each element is exactly what the writer produces, so reading and writing it gives it back.
void TestOmField::goldenElements()
{
    QFETCH(QString, element);
    auto object = objectWith(element);
    // The size is checked first because a failed QCOMPARE leaves the function, so first() isn't
    // reached on an empty list.
    QCOMPARE(object->fields.size(), 1);
    QCOMPARE(object->loadProblems, QStringList());
    QCOMPARE(object->fields.first()->serialize(), element);
}

void TestOmField::cloneIsDeepAndOfTheSameClass_data()
{
    // Sharing the rows means a row added for a new kind or attribute is tested for cloning as
    // well. The rows cover the fifteen kinds that createField makes.
    goldenElements_data();
}

void TestOmField::cloneIsDeepAndOfTheSameClass()
{
    QFETCH(QString, element);
    auto object = objectWith(element);
    omField *field = object->fields.first();
    // The copy belongs to the caller, while the original stays with its object.
    std::unique_ptr<omField> copy(omField::clone(field));
    QVERIFY(copy);
    QVERIFY(copy.get() != field);
    // The field class has virtual functions, so typeid on the dereferenced pointers gives the
    // actual class. A copy made as a plain omField would fail here.
    QCOMPARE(typeid(*copy).name(), typeid(*field).name());
    QCOMPARE(copy->parent(), nullptr);
    QCOMPARE(copy->serialize(), element);
    // Changing the copy and then writing the original shows that the name isn't shared between the
    // two.
    copy->name = QStringLiteral("Changed");
    QCOMPARE(field->serialize(), element);

    // A default omField has no class that clone could choose, so the result is null, the same as
    // for a null argument.
    omField unknown;
    QCOMPARE(omField::clone(&unknown), nullptr);
    QCOMPARE(omField::clone(nullptr), nullptr);
}

void TestOmField::kindRules_data()
{
    QTest::addColumn<int>("kind");
    // The letters stand in a fixed order, with a dash for no. For example, CVD-I- for a
    // combination says that it has a column and a value and can be displayed and imported, but
    // can't be sorted or used as a calculation operand.
    QTest::addColumn<QString>("rules"); // column, value, displayable, sortable, importable, calc operand
    QTest::newRow("String") << 1 << "CVDSI-";
    QTest::newRow("Number") << 2 << "CVDSIO";
    QTest::newRow("Date") << 3 << "CVDSIO";
    QTest::newRow("Time") << 5 << "CVDSIO";
    QTest::newRow("Switch") << 8 << "CVDSI-";
    QTest::newRow("Composite") << 9 << "CVDS--";
    QTest::newRow("Object") << 10 << "CVDSIO";
    QTest::newRow("Label") << 20 << "------";
    QTest::newRow("Combination") << 21 << "CVD-I-";
    QTest::newRow("File") << 22 << "CVD---";
    QTest::newRow("Paint") << 23 << "------";
    QTest::newRow("Calculation") << 24 << "CVDS-O";
    QTest::newRow("Period") << 25 << "CVD---";
    // A link to a field has a value to show but no column of its own, so hasColumn and hasValue
    // can't stand in for each other.
    QTest::newRow("Link to field") << 26 << "-VD---";
    QTest::newRow("Reminder") << 27 << "--D---";
    // Numbers that are no field kind still answer yes to hasColumn and hasValue. Code that must
    // tell whether a kind exists has to ask isFieldKind.
    QTest::newRow("no kind 0") << 0 << "CV----";
    QTest::newRow("no kind 4") << 4 << "CV----";
    QTest::newRow("no kind 30") << 30 << "CV----";
}

void TestOmField::kindRules()
{
    QFETCH(int, kind);
    QFETCH(QString, rules);
    // The order of the calls must match the order of the letters in the table.
    const QString answers = QString(omField::hasColumn(kind) ? "C" : "-")
        + (omField::hasValue(kind) ? "V" : "-") + (omField::isDisplayable(kind) ? "D" : "-")
        + (omField::isSortable(kind) ? "S" : "-") + (omField::isImportable(kind) ? "I" : "-")
        + (omField::isCalcOperand(kind) ? "O" : "-");
    QCOMPARE(answers, rules);
}

void TestOmField::fieldRules()
{
    const int kinds[] = {1, 2, 3, 5, 8, 9, 10, 20, 21, 22, 23, 24, 25, 26, 27};
    // One digit is added to each string per kind, so a digit's position is the position of its
    // kind in the array above. Adding a kind shifts the later digits in the four expected strings.
    QString linkTargets, colourOperands, textLike, textLikeListOnly;
    for (int kind : kinds) {
        std::unique_ptr<omField> field(omField::createField(kind, 1, "F"));
        linkTargets += omField::isLinkTarget(field.get()) ? "1" : "0";
        colourOperands += omField::isColorConditionOperand(field.get()) ? "1" : "0";
        textLike += omField::isTextLike(field.get(), false) ? "1" : "0";
        textLikeListOnly += omField::isTextLike(field.get(), true) ? "1" : "0";
    }
    QCOMPARE(linkTargets, QStringLiteral("111111101001110"));
    // The ones stand at places 2, 5, 6, 7 and 12, which are kinds 2, 8, 9, 10 and 24: number,
    // switch, composite, object and calculation.
    QCOMPARE(colourOperands, QStringLiteral("010011100001000"));
    QCOMPARE(textLike, QStringLiteral("100011101100100"));
    // This differs from the line above in the fifth digit alone, which is kind 8. With the second
    // argument true, a newly made switch isn't text-like; it becomes so once its view is 1, as
    // checked next.
    QCOMPARE(textLikeListOnly, QStringLiteral("100001101100100"));

    omRadioField list(1, "S");
    list.view = 1;
    QVERIFY(omField::isTextLike(&list, true));
    // A new calculation has result kind 1 and counts as an operand. With result kind 2 it no
    // longer does, so the answer depends on the field's content as well as its kind.
    omCalcField dateCalc(1, "C");
    dateCalc.resultKind = 2;
    QVERIFY(!omField::isColorConditionOperand(&dateCalc));

    // Being a string field isn't enough for isTextString: the subtype must be 2.
    omStringField text(1, "T");
    QVERIFY(!omField::isTextString(&text));
    text.subtype = 2;
    QVERIFY(omField::isTextString(&text));
    omObjField link(1, "L");
    QVERIFY(!omField::isInLink(&link));
    link.inLink = true;
    QVERIFY(omField::isInLink(&link));
    QVERIFY(!omField::isInLink(&text));
    // Null is a permitted argument for these queries and gets the answer false.
    QVERIFY(!omField::isInLink(nullptr) && !omField::isTextString(nullptr) && !omField::isLinkTarget(nullptr));
}

void TestOmField::columnAlignment()
{
    // These are Qt alignment flags added together: vertical centring is 128, and left, right and
    // horizontal centring are 1, 2 and 4, which gives 129, 130 and 132.
    const int left = 129, right = 130, centre = 132;
    QCOMPARE(omField::columnAlignment(nullptr, nullptr), left);
    omNumberField number(1, "N");
    QCOMPARE(omField::columnAlignment(&number, nullptr), right);
    omDateField date(1, "D");
    omTimeField time(1, "T");
    omRadioField radio(1, "R");
    QCOMPARE(omField::columnAlignment(&date, nullptr), centre);
    QCOMPARE(omField::columnAlignment(&time, nullptr), centre);
    QCOMPARE(omField::columnAlignment(&radio, nullptr), centre);
    omCalcField calc(1, "C");
    QCOMPARE(omField::columnAlignment(&calc, nullptr), right);
    // The result kind decides the side: a numeric calculation goes to the right like a number, and
    // result kind 2 is centred like a date.
    calc.resultKind = 2;
    QCOMPARE(omField::columnAlignment(&calc, nullptr), centre);
    omStringField string(1, "S");
    QCOMPARE(omField::columnAlignment(&string, nullptr), left);

    omObjField link(1, "L");
    QCOMPARE(omField::columnAlignment(&link, nullptr), left);
    // An object column takes its alignment from the linked object. Without one, or with one that
    // has no fields, it falls back to left.
    omObject linked(2, "Linked", 3);
    QCOMPARE(omField::columnAlignment(&link, &linked), left);
    // The label comes first but is passed over, because a label has no column. The number after it
    // is what puts the column on the right.
    linked.fields << new omLabelField(1, "Heading") << new omNumberField(2, "Code");
    QCOMPARE(omField::columnAlignment(&link, &linked), right);
}

void TestOmField::baseOperationsOnlyWarn()
{
    omField field(3, "F");
    // The catcher is set up after the field, so the expected list holds just the messages of the
    // three calls, in call order.
    MessageCatcher catcher;
    field.Load(omXmlElement());
    field.LoadMavo(omXmlElement());
    QCOMPARE(field.serialize(), QString());
    QCOMPARE(catcher.messages(),
             (QStringList{"WARNING! virtual omField::Load", "WARNING! virtual omField::LoadMavo",
                          "WARNING! omField::serialize"}));
}

void TestOmField::commonAttributes()
{
    // The three fields separate a missing attribute from an unreadable one. A missing d gives
    // display 2, but d="x" gives 0. For tab both cases give 0.
    auto object = objectWith(
        "<F id=\"1\" t=\"22\" n=\"A\"/>"
        "<F id=\"2\" t=\"22\" d=\"3\" tab=\"4\" n=\"B\" f=\"0\" pr=\"x\" tip=\"y\" m_nl=\"1\"/>"
        "<F id=\"3\" t=\"22\" d=\"x\" tab=\"y\" n=\"C\"/>");
    QCOMPARE(object->fields.size(), 3);
    const omField *a = object->fields.at(0), *b = object->fields.at(1), *c = object->fields.at(2);
    QCOMPARE(a->display, 2);
    QCOMPARE(a->tab, 0);
    QVERIFY(!a->inFilter);
    QCOMPARE(b->display, 3);
    QCOMPARE(b->tab, 4);
    // The attribute is f="0", yet the field is in filter: its presence counts, not its value.
    QVERIFY(b->inFilter);
    QCOMPARE(b->fullName(), QStringLiteral("xB"));
    QCOMPARE(b->tooltip, QStringLiteral("y"));
    QCOMPARE(c->display, 0);
    QCOMPARE(c->tab, 0);
}

void TestOmField::readMembers()
{
    std::unique_ptr<omObject> holder;
    const auto string = readField<omStringField>(holder,
        "<F id=\"1\" t=\"1\" n=\"N\" sub=\"3\" def=\"Ti9B\" regex=\"XlthLXpdKyQ=\" unq=\"1\" afit=\"1\" cw=\"65536\" f=\"1\"/>");
    QVERIFY(string);
    QCOMPARE(string->subtype, 3);
    QCOMPARE(string->defaultText, QStringLiteral("N/A"));
    QCOMPARE(string->regex, QStringLiteral("^[a-z]+$"));
    QVERIFY(string->unique && string->autofit && string->inFilter);
    // The width 65536 is one more than a quint16 can hold, and it is read as 0.
    QCOMPARE(string->columnWidth, quint16(0));

    // The variants are given here as plain text and are taken as they stand, while ini is decoded
    // to "Yes". The empty part between the two commas is dropped, so "a,,b" gives two variants.
    const auto radio = readField<omRadioField>(holder,
        "<F id=\"1\" t=\"8\" n=\"S\" var=\"a,,b\" v=\"1\" stl=\"1\" f=\"1\" ini=\"WWVz\" p_in=\"i\" p_out=\"o\"/>");
    QVERIFY(radio);
    QCOMPARE(radio->variants, (QStringList{"a", "b"}));
    QCOMPARE(radio->filterInitial, QStringLiteral("Yes"));
    QCOMPARE(radio->paramIn, QStringLiteral("i"));
    QCOMPARE(radio->paramOut, QStringLiteral("o"));

    // A missing max means the end of the day, 23:59, which differs from an empty one, as
    // timeBounds shows. With v="3" the ivl value of 9 isn't taken over and the interval is 5. The
    // empty list entry is dropped.
    const auto time = readField<omTimeField>(holder, "<F id=\"1\" t=\"5\" n=\"T\" v=\"3\" min=\"0730\" list=\"09:00,,10:30\" ivl=\"9\"/>");
    QVERIFY(time);
    QCOMPARE(time->minTime, QTime(7, 30));
    QCOMPARE(time->maxTime, QTime(23, 59));
    QCOMPARE(time->interval, 5);
    QCOMPARE(time->timeList, (QStringList{"09:00", "10:30"}));

    // The date references stay texts, so "-1" isn't turned into a number. An unreadable perd gives
    // format 0.
    const auto period = readField<omPeriodField>(holder, "<F id=\"1\" t=\"25\" n=\"P\" df1=\"-1\" perd=\"x\" neg=\"overdue\"/>");
    QVERIFY(period);
    QCOMPARE(period->date1, QStringLiteral("-1"));
    QCOMPARE(period->format, 0);
    QCOMPARE(period->negativeText, QStringLiteral("overdue"));

    // Missing ids become -1, and the writer puts that value out instead of leaving the attributes
    // away, so an unset link stays recognisable after writing.
    const auto link = readField<omFLinkField>(holder, "<F id=\"1\" t=\"26\" n=\"L\"/>");
    QVERIFY(link);
    QCOMPARE(link->linkFieldId, -1);
    QCOMPARE(link->linkedFieldId, -1);
    QCOMPARE(link->serialize(), QStringLiteral("<F id=\"1\" t=\"26\" d=\"2\" tab=\"0\" n=\"L\" olfid=\"-1\" fidlo=\"-1\"/>"));

    // A reminder can't be in filter, so its f attribute is ignored. An unreadable goto gives 0,
    // not -1 as for the ids of a link.
    const auto reminder = readField<omReminderField>(holder, "<F id=\"1\" t=\"27\" n=\"R\" f=\"1\" goto=\"x\"/>");
    QVERIFY(reminder);
    QVERIFY(!reminder->inFilter);
    QCOMPARE(reminder->gotoId, 0);
}

void TestOmField::stringSubtypeRules()
{
    // Subtype 2 excludes uniqueness, autofit and a regular expression. The writer leaves them out
    // even though the members are set, and the reader ignores them when an element carries them,
    // so the rule holds in both directions.
    omStringField text(1, "T");
    text.subtype = 2;
    text.unique = text.autofit = true;
    text.regex = QStringLiteral("x+");
    QCOMPARE(text.serialize(), QStringLiteral("<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"T\" sub=\"2\"/>"));
    std::unique_ptr<omObject> holder;
    const auto textRead = readField<omStringField>(holder,
        "<F id=\"1\" t=\"1\" n=\"T\" sub=\"2\" regex=\"eCs=\" unq=\"1\" afit=\"1\"/>");
    QVERIFY(textRead->regex.isEmpty() && !textRead->unique && !textRead->autofit);

    // Subtype 6 excludes filter and autofit but not uniqueness: the password row of the golden
    // table keeps its unq attribute.
    omStringField password(2, "P");
    password.subtype = 6;
    password.inFilter = password.autofit = true;
    QCOMPARE(password.serialize(), QStringLiteral("<F id=\"2\" t=\"1\" d=\"1\" tab=\"1\" n=\"P\" sub=\"6\"/>"));
    const auto passwordRead = readField<omStringField>(holder, password.serialize());
    QVERIFY(!passwordRead->inFilter && !passwordRead->autofit);
}

void TestOmField::numberInitialModes()
{
    std::unique_ptr<omObject> holder;
    // The initial mode decides which attributes count. Mode 1 takes max_dep and ignores niv, mode
    // 0 takes niv and ignores max_dep, and mode 2 ignores max_dep. Ignored values leave
    // dependsField at -1 or initialValue at 0.
    auto number = readField<omNumberField>(holder, "<F id=\"1\" t=\"2\" n=\"N\" ni=\"2\" max_dep=\"7\"/>");
    QCOMPARE(number->initialMode, 2);
    QCOMPARE(number->dependsField, -1);
    number = readField<omNumberField>(holder, "<F id=\"1\" t=\"2\" n=\"N\" ni=\"1\" max_dep=\"7\" niv=\"3\"/>");
    QCOMPARE(number->dependsField, 7);
    QCOMPARE(number->initialValue, 0.0);
    number = readField<omNumberField>(holder, "<F id=\"1\" t=\"2\" n=\"N\" niv=\"12.5\" max_dep=\"7\"/>");
    QCOMPARE(number->initialValue, 12.5);
    QCOMPARE(number->dependsField, -1);
    // Values with an exponent must stay readable.
    number = readField<omNumberField>(holder, "<F id=\"1\" t=\"2\" n=\"N\" niv=\"1e+06\"/>");
    QCOMPARE(number->initialValue, 1e6);
    number = readField<omNumberField>(holder, "<F id=\"1\" t=\"2\" n=\"N\"/>");
    QCOMPARE(number->initialMode, 0);
    QCOMPARE(number->decimals, 0);
    QVERIFY(number->suffix.isEmpty() && number->copySource.isEmpty());

    omNumberField mode(1, "N");
    mode.initialMode = 1;
    QCOMPARE(mode.serialize(), QStringLiteral("<F id=\"1\" t=\"2\" d=\"1\" tab=\"1\" n=\"N\" ni=\"1\"/>"));
    // A mode outside those used above is written unchanged, but the initial value 3 isn't written
    // with it.
    mode.initialMode = 5;
    mode.initialValue = 3;
    QCOMPARE(mode.serialize(), QStringLiteral("<F id=\"1\" t=\"2\" d=\"1\" tab=\"1\" n=\"N\" ni=\"5\"/>"));
    mode.initialMode = 0;
    // In binary this sum isn't exactly 0.3. QCOMPARE compares doubles with a small relative
    // tolerance, so the value read back has to agree within that tolerance, not bit for bit.
    mode.initialValue = 0.1 + 0.2;
    number = readField<omNumberField>(holder, mode.serialize());
    QCOMPARE(number->initialValue, 0.1 + 0.2);
}

// Filter values are kept only while the field is in filter.
void TestOmField::filterOnlyTexts()
{
    omRadioField radio(1, "S");
    radio.filterInitial = QStringLiteral("Yes");
    radio.paramIn = QStringLiteral("in");
    QCOMPARE(radio.serialize(), QStringLiteral("<F id=\"1\" t=\"8\" d=\"1\" tab=\"1\" n=\"S\" var=\"\" v=\"0\" stl=\"0\"/>"));
    // Once the field is in filter, ini is written even when it is empty, and the parameter that
    // was held back above appears.
    radio.inFilter = true;
    radio.filterInitial.clear();
    QVERIFY(radio.serialize().contains(" f=\"1\" ini=\"\" p_in=\"in\""));

    std::unique_ptr<omObject> holder;
    // The reader follows the same rule as the writer: without f, both ini and p_in are dropped.
    const auto unfiltered = readField<omRadioField>(holder, "<F id=\"1\" t=\"8\" n=\"S\" ini=\"WWVz\" p_in=\"i\"/>");
    QVERIFY(unfiltered->filterInitial.isEmpty() && unfiltered->paramIn.isEmpty());

    omCombiField combi(2, "C");
    combi.initialText = QStringLiteral("red");
    // OR is lost when the field isn't in filter, because nothing is written for it and the reader
    // then sets AND. The same missing logic attribute means OR once f is present, so the reader
    // has to look at f first.
    combi.conditionAnd = false;
    QCOMPARE(combi.serialize(), QStringLiteral("<F id=\"2\" t=\"21\" d=\"1\" tab=\"1\" n=\"C\" var=\"\"/>"));
    const auto combiRead = readField<omCombiField>(holder, combi.serialize());
    QVERIFY(combiRead->initialText.isEmpty());
    QVERIFY(combiRead->conditionAnd);
    combi.inFilter = true;
    const auto orRead = readField<omCombiField>(holder, combi.serialize());
    QVERIFY(!orRead->conditionAnd);
    QCOMPARE(orRead->initialText, QStringLiteral("red"));

    const auto object = readField<omObjField>(holder, "<F id=\"3\" t=\"10\" n=\"O\" ini=\"WWVz\" p_in=\"i\"/>");
    QVERIFY(object->filterInitial.isEmpty() && object->paramIn.isEmpty());
    QVERIFY(!object->serialize().contains("ini="));
}

void TestOmField::objectFieldWithoutLink()
{
    omObjField field(1, "O");
    // The initial value goes together with the linked object's id. While no id is set, neither is
    // written, and "Smith" is gone after reading back.
    field.initialValue = QStringLiteral("Smith");
    QCOMPARE(field.serialize(), QStringLiteral("<F id=\"1\" t=\"10\" d=\"1\" tab=\"1\" n=\"O\" />"));
    std::unique_ptr<omObject> holder;
    const auto read = readField<omObjField>(holder, field.serialize());
    QVERIFY(read->initialValue.isEmpty());
    // Attributes may come in any order when read, but the writer puts them in its own. The empty
    // def is written here because oid is present.
    const auto reordered = readField<omObjField>(holder,
        "<F bl_fid=\"4\" def=\"\" oid=\"3\" in_link=\"1\" n=\"O\" d=\"1\" tab=\"1\" t=\"10\" id=\"1\"/>");
    QCOMPARE(reordered->serialize(),
             QStringLiteral("<F id=\"1\" t=\"10\" d=\"1\" tab=\"1\" n=\"O\" in_link=\"1\" oid=\"3\" def=\"\" bl_fid=\"4\" />"));
}

void TestOmField::paintLegacyComparison()
{
    std::unique_ptr<omObject> holder;
    // Without fid, the cond and val attributes are ignored, leaving comparison 5 and an empty
    // value. With fid="3" in the next element they are taken.
    auto paint = readField<omColorField>(holder, "<F id=\"1\" t=\"23\" n=\"P\" cond=\"2\" val=\"x\"/>");
    QCOMPARE(paint->legacyComparison, 5);
    QVERIFY(paint->legacyValue.isEmpty());
    paint = readField<omColorField>(holder, "<F id=\"1\" t=\"23\" n=\"P\" fid=\"3\" cond=\"2\" val=\"x\"/>");
    QCOMPARE(paint->legacyFieldId, 3);
    QCOMPARE(paint->legacyComparison, 2);
    QCOMPARE(paint->legacyValue, QStringLiteral("x"));
    // The legacy members are read but not written back, so saving such a field loses them. clone
    // therefore can't work by writing and reading again; it has to carry them over itself.
    QCOMPARE(paint->serialize(), QStringLiteral("<F id=\"1\" t=\"23\" d=\"2\" tab=\"0\" n=\"P\"/>"));
    std::unique_ptr<omField> copy(omField::clone(paint));
    const auto copied = static_cast<omColorField *>(copy.get());
    QCOMPARE(copied->legacyFieldId, 3);
    QCOMPARE(copied->legacyValue, QStringLiteral("x"));
}

void TestOmField::calculationRules()
{
    omCalcField calc(1, "C");
    QCOMPARE(calc.serialize(), QStringLiteral("<F id=\"1\" t=\"24\" d=\"1\" tab=\"1\" n=\"C\" res=\"1\"/>"));
    calc.resultKind = 2;
    // For result kind 2 the writer leaves dec out, so 3 comes back as 0. The reader is less strict
    // and accepts dec="3" with res="2". It also takes sc="0" as true, since the attribute's
    // presence is what counts.
    calc.decimals = 3;
    std::unique_ptr<omObject> holder;
    QCOMPARE(readField<omCalcField>(holder, calc.serialize())->decimals, 0);
    const auto read = readField<omCalcField>(holder, "<F id=\"1\" t=\"24\" n=\"C\" res=\"2\" dec=\"3\" sc=\"0\"/>");
    QCOMPARE(read->decimals, 3);
    QVERIFY(read->showCalculation);
}

void TestOmField::doubleQuotesInNamesTooltipsAndFormulas()
{
    omCompositeField composite(1, "Say \"hi\"");
    composite.tooltip = QStringLiteral("a \"b\"");
    composite.formula = QStringLiteral("[A] \"x\"");
    // Writing changes the field itself: double quotes in the name, tooltip and formula become two
    // single quotes. The members must therefore be checked after this call, and they then equal
    // what is read back.
    const QString written = composite.serialize();
    QCOMPARE(composite.name, QStringLiteral("Say ''hi''"));
    QCOMPARE(composite.tooltip, QStringLiteral("a ''b''"));
    QCOMPARE(composite.formula, QStringLiteral("[A] ''x''"));
    std::unique_ptr<omObject> holder;
    const auto read = readField<omCompositeField>(holder, written);
    QCOMPARE(read->name, composite.name);
    QCOMPARE(read->formula, composite.formula);

    omCalcField calc(2, "C");
    // A calculation's formula keeps its double quotes. The ampersand, quotes and angle bracket
    // become character references in the element, and the parser turns them back, so the formula
    // read equals the one set.
    calc.formula = QStringLiteral("[A]&\"<\"");
    QVERIFY(calc.serialize().contains("fla=\"[A]&#0038;&#0034;&#0060;&#0034;\""));
    QCOMPARE(readField<omCalcField>(holder, calc.serialize())->formula, calc.formula);

    omObjField link(3, "Pick \"one\"");
    // Called for its effect on the name; the returned text isn't needed.
    link.serialize();
    QCOMPARE(link.name, QStringLiteral("Pick ''one''"));
}

void TestOmField::labelText()
{
    std::unique_ptr<omField> made(omField::createField(20, 1, QStringLiteral("Note")));
    QCOMPARE(made->name, QStringLiteral("Note"));
    // A label's name is its text and is written encoded, with "Note" becoming Tm90ZQ==. Reading
    // also accepts a name that isn't encoded.
    QCOMPARE(made->serialize(), QStringLiteral("<F id=\"1\" t=\"20\" d=\"2\" tab=\"1\" n=\"Tm90ZQ==\"/>"));
    std::unique_ptr<omObject> holder;
    QCOMPARE(readField<omLabelField>(holder, made->serialize())->name, QStringLiteral("Note"));
    QCOMPARE(readField<omLabelField>(holder, "<F id=\"1\" t=\"20\" n=\"Plain text\"/>")->name,
             QStringLiteral("Plain text"));

    // Because the name is encoded, quotes and markup characters pass through unchanged, and
    // writing doesn't alter the member as it does for a composite.
    omLabelField markup(2, QStringLiteral("\"A\" <b> & c"));
    QCOMPARE(readField<omLabelField>(holder, markup.serialize())->name, markup.name);
    QCOMPARE(markup.name, QStringLiteral("\"A\" <b> & c"));
}

void TestOmField::timeBounds()
{
    omTimeField time(1, "T");
    // An invalid QTime means no bound and is written as an empty attribute. The upper bound keeps
    // its starting value, 23:59.
    time.minTime = QTime();
    time.view = 3;
    QCOMPARE(time.serialize(),
             QStringLiteral("<F id=\"1\" t=\"5\" d=\"1\" tab=\"1\" n=\"T\" v=\"3\" min=\"\" max=\"2359\" list=\"\"/>"));
    std::unique_ptr<omObject> holder;
    // Hour 25 doesn't exist, so "2500" gives an invalid time, the same result as an empty
    // attribute.
    const auto read = readField<omTimeField>(holder, "<F id=\"1\" t=\"5\" n=\"T\" min=\"2500\" max=\"\"/>");
    QVERIFY(!read->minTime.isValid());
    QVERIFY(!read->maxTime.isValid());
}

void TestOmField::defaultValues()
{
    usefulFunctions useful;
    // The shown date below is compared in this format, so it has to be set before the date field
    // is asked.
    useful.assignDateFormat(QStringLiteral("yyyy-MM-dd"));
    // A default-constructed QLocale holds the current default, which is put back after the number
    // checks. German is chosen for its decimal comma, which makes the stored and shown forms
    // differ.
    const QLocale savedLocale;
    QLocale::setDefault(QLocale(QLocale::German));

    omStringField string(1, "S");
    string.defaultText = QStringLiteral("N/A");
    QCOMPARE(string.defaultValue(true, false), QStringLiteral("N/A"));

    omNumberField number(2, "N");
    number.initialValue = 1234.5;
    number.decimals = 2;
    // With the first argument true the value comes in stored form, with a point; with false it is
    // in shown form and follows the locale. For 1234.5 and two decimals that is 1234.50 and
    // 1234,50.
    QCOMPARE(number.defaultValue(true, false), QStringLiteral("1234.50"));
    QCOMPARE(number.defaultValue(false, false), QStringLiteral("1234,50"));
    QCOMPARE(number.defaultValue(true, true), QStringLiteral("1234.50"));
    // In mode 1 the initial value of 1234.5 no longer counts: the stored form is 0, and the shown
    // form asked for with a true second argument is empty.
    number.initialMode = 1;
    QCOMPARE(number.defaultValue(true, false), QStringLiteral("0"));
    QCOMPARE(number.defaultValue(false, true), QString());
    QLocale::setDefault(savedLocale);

    omDateField date(3, "D");
    const QDate today = QDate::currentDate();
    const QString stored = date.defaultValue(true, false);
    const QString shown = date.defaultValue(false, false);
    // The stored form is the Julian day number. The second condition lets the test pass when
    // midnight falls between taking today's date and asking the field.
    QVERIFY(stored == QString::number(today.toJulianDay()) || QDate::currentDate() != today);
    QVERIFY(shown == today.toString("yyyy-MM-dd") || QDate::currentDate() != today);
    date.view = 1;
    QCOMPARE(date.defaultValue(true, false), QString());

    omTimeField time(4, "T");
    const QTime before = QTime::currentTime();
    const QTime storedTime = QTime::fromString(time.defaultValue(true, false), "HHmm");
    const QTime shownTime = QTime::fromString(time.defaultValue(false, false), "HH:mm");
    QVERIFY(storedTime.isValid() && shownTime.isValid());
    // The clock is read before the field is asked and is cut to whole minutes. If the minute
    // changes in between, say from 10:15 to 10:16, the difference is 60 seconds, which is still
    // accepted.
    QVERIFY(qAbs(storedTime.secsTo(QTime(before.hour(), before.minute()))) <= 60);
    time.view = 2;
    QCOMPARE(time.defaultValue(true, false), QString());

    omRadioField radio(5, "R");
    QCOMPARE(radio.defaultValue(true, false), QString());
    // The first variant is the default, and without variants the default is empty.
    radio.variants = QStringList{"New", "Old"};
    QCOMPARE(radio.defaultValue(false, false), QStringLiteral("New"));
    omObjField link(6, "O");
    link.initialValue = QStringLiteral("Smith");
    QCOMPARE(link.defaultValue(true, false), QStringLiteral("Smith"));
    omLabelField label(7, "L");
    QCOMPARE(label.defaultValue(true, false), QString());
}

// The test class has Q_OBJECT in a .cpp file, so the generated moc file must be included after the
// class definition.
VEXA_TEST_MAIN(TestOmField)
#include "tst_omField.moc"
