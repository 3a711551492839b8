/*
 * Reads a worked example project into the object model, writes it back and checks that the text
 * comes out the same. Structure carries this: load() fills its properties, constants, objects and
 * forms from the XML, the tests inspect or change them through object(), form() and field(), and
 * write() joins them into text again. storedAndReadBack() sends such a text through the base layer
 * by way of a file on disk. A test that needs the model loads its own Structure, so a change made
 * in one is not seen by another.
 */
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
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
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalExtraField.h"
#include "OM/form/omFormBalObj.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/formBalField/omFormBalObjField.h"
#include "OM/formBalField/omFormBalStringField.h"
#include "OM/formLinkField/omFormLinkCalcField.h"
#include "OM/formLinkField/omFormLinkDateField.h"
#include "OM/formLinkField/omFormLinkFLinkField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/formLinkField/omFormLinkRadioField.h"
#include "OM/formLinkField/omFormLinkStringField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/formResField/omFormResObjField.h"
#include "OM/formResField/omFormResRadioField.h"
#include "OM/formulaScanners.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "OM/omXml.h"
#include "classes/projectInfo.h"
#include "classes/usefulFunctions.h"
#include "data/dbHelper.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace {

// A whole structure document read into the model and written back as the structure owner does:
// the root with the seven project properties, the constants, the objects and the forms.
struct Structure
{
    projectInfo properties;
    // Kept sorted by key, so write() gives the constants in key order whatever their order in the
    // document; the fixture comes back unchanged because _firm already stands before _vat.
    QMap<QString, QString> constants;
    // Objects and forms share one row of ids: the fixture has objects 0 to 3 and forms 4 to 6, and
    // its next id is 7.
    int nextId = 0;
    QString order;
    // Owned here, as are the forms, and deleted with the structure. Pointers that object(), form()
    // and field() give out are valid only as long as it lives.
    QList<omObject *> objects;
    QList<omForm *> forms;

    ~Structure()
    {
        qDeleteAll(objects);
        qDeleteAll(forms);
    }

    // Appends to the lists and does not clear them, so it is meant for a fresh Structure. False
    // means that the text is not well-formed XML or that a form could not be created; what was
    // read up to then stays in the lists and is freed by the destructor. Problems inside a single
    // object or form do not show in the result, they are in its loadProblems.
    bool load(const QString &text)
    {
        QDomDocument document;
        if (!document.setContent(text))
            return false;
        const QDomElement root = document.documentElement();
        properties = usefulFunctions::readProjectInfo(root);
        const QDomElement constantList = root.firstChildElement("CC");
        // A constant named twice keeps its last value, as insert() replaces the earlier one.
        for (QDomElement c = constantList.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            constants.insert(c.attribute("n"), c.attribute("v"));
        const QDomElement objectList = root.firstChildElement("OO");
        nextId = omXml::toInt(objectList.attribute("nid"));
        order = objectList.attribute("seq");
        for (QDomElement o = objectList.firstChildElement(); !o.isNull(); o = o.nextSiblingElement()) {
            // The constructor arguments are only placeholders, and Load() brings in the real id
            // that object() searches by. A form differs: createForm() needs the type first, to
            // choose the class.
            auto *object = new omObject(-1, QString(), -1);
            object->Load(omXmlElement::fromDom(o));
            objects << object;
        }
        const QDomElement formList = root.firstChildElement("VF");
        for (QDomElement f = formList.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
            // A missing type, id or object id is passed on as -1. The check for null must stay
            // ahead of Load(), since a form that was not created ends the reading.
            omForm *form = omForm::createForm(f.attribute("t", "-1").toInt(), f.attribute("id", "-1").toInt(),
                                              f.attribute("n"), f.attribute("oid", "-1").toInt());
            if (!form)
                return false;
            form->Load(omXmlElement::fromDom(f));
            forms << form;
        }
        return true;
    }

    // Puts the parts together in the fixed order of the stored text: root, constants, objects,
    // forms. The two line breaks, before OO and before VF, are the only ones it adds itself, and
    // hostileTextsSurviveSaveAndLoad() counts on that.
    QString write() const
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + omXml::rootStartTag("4.5", properties);
        // With no constants the CC element is left out altogether, and load() then finds a null
        // element and reads none.
        if (!constants.isEmpty()) {
            text += QStringLiteral("<CC>");
            for (auto it = constants.cbegin(); it != constants.cend(); ++it)
                text += QStringLiteral("<C ") + omXml::attrAfter("n", it.key()) + omXml::attrAfter("v", it.value()) + "/>";
            text += QStringLiteral("</CC>");
        }
        text += QStringLiteral("\n<OO") + omXml::attr("nid", nextId) + omXml::attr("seq", order) + ">";
        for (omObject *object : objects)
            text += object->serialize();
        text += QStringLiteral("</OO>\n<VF>");
        for (omForm *form : forms)
            text += form->Serialize();
        return text + QStringLiteral("</VF></DB>");
    }

    // Searches the list in order and gives null for an unknown id. The link tree tests pass this
    // method on as their lookup from id to object.
    omObject *object(int id) const
    {
        for (omObject *object : objects) {
            if (object->id == id)
                return object;
        }
        return nullptr;
    }
    // Null has two meanings here: no form has this id, or the one that has it is of another class
    // than the one asked for.
    template <class Form>
    Form *form(int id) const
    {
        for (omForm *form : forms) {
            if (form->id == id)
                return dynamic_cast<Form *>(form);
        }
        return nullptr;
    }
    // Joins two searches, the object by its id and the field within it, and gives null if the
    // field found is of another class. Naming the class in a test therefore also checks which
    // class the loader made.
    template <class Field>
    Field *field(int objectId, int fieldId) const
    {
        return dynamic_cast<Field *>(omObject::fieldById(object(objectId), fieldId));
    }
};

QString fixtureText()
{
    return ProjectFixture::workedExample();
}

// The text as the base layer hands a stored structure text to its readers.
QString storedAndReadBack(const QString &text)
{
    ProjectFixture fixture;
    QFile file(fixture.folder() + QStringLiteral("/Vexa4_5.vst"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return QString();
    // Closed before the base layer reads the file, so that bytes still in the buffer are on the
    // disk by then. An open or write that fails gives an empty string, which no test takes for its
    // text.
    file.close();
    return DB::LoadStructureText(&fixture, fixture.projectName());
}

// Holds what XML has to escape, the double quote, angle brackets, ampersand and apostrophe, then a
// line break, which an XML parser would turn into a space in an attribute if left raw, and %1,
// which QString::arg() would take for a place to fill in.
const QString hostile = QStringLiteral("\"<>&'\n%1");

} // namespace

// The slots are independent and may be run singly. The first one covers the whole text at once;
// the others pin down single values, so that a fault which reading and writing share does not pass
// unseen.
class TestWorkedExample : public QObject
{
    Q_OBJECT
private slots:
    void loadAndSaveGiveTheSameBytes();
    void objectsAndFields();
    void forms();
    void linkTreeOverOrders();
    void valuesAreEscapedAndSurviveTheRewrites();
    void keyFieldIsListedOnSave();
    void copyOfLinkFormIsDeep();
    void hostileTextsSurviveSaveAndLoad();
};

void TestWorkedExample::loadAndSaveGiveTheSameBytes()
{
    const QString text = fixtureText();
    QVERIFY(!text.isEmpty());
    Structure structure;
    QVERIFY(structure.load(text));
    // load() returns true even when an object or form met something it could not take, so the
    // problems are asked for one by one.
    for (const omObject *object : structure.objects)
        QCOMPARE(object->loadProblems, QStringList());
    for (const omForm *form : structure.forms)
        QCOMPARE(form->loadProblems, QStringList());
    QCOMPARE(structure.write(), text);
    // The second round starts from the written text and not from the fixture, which shows that a
    // saved text can be loaded and saved again without drifting.
    Structure again;
    QVERIFY(again.load(structure.write()));
    QCOMPARE(again.write(), text);
}

void TestWorkedExample::objectsAndFields()
{
    Structure s;
    QVERIFY(s.load(fixtureText()));
    QCOMPARE(s.properties.name, QStringLiteral("Demo \"Shop\" & Co"));
    QCOMPARE(s.properties.author, QStringLiteral("Ann"));
    QVERIFY(s.properties.site.isEmpty() && s.properties.email.isEmpty() && s.properties.code.isEmpty()
            && s.properties.password.isEmpty() && s.properties.remarks.isEmpty());
    QCOMPARE(s.constants, (QMap<QString, QString>{{"_firm", "A&B <Ltd>"}, {"_vat", "20%"}}));
    QCOMPARE(s.nextId, 7);
    // The order lists 1 to 6, objects and forms together. Object 0, the system object, is loaded
    // like the others but is not in it.
    QCOMPARE(omXml::intList(s.order, false), (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(s.objects.size(), 4);

    const omObject *system = s.object(0);
    QCOMPARE(system->name, QStringLiteral("~Objects and forms"));
    QCOMPARE(system->tabTitles, QStringLiteral("Detail"));
    QVERIFY(system->sortAscending1 && system->sortAscending2 && system->inMenu);
    QCOMPARE(system->nextFieldId, 2);
    QCOMPARE(system->fields.first()->name, QStringLiteral("Name2"));

    const omObject *clients = s.object(1);
    QCOMPARE(clients->tabNames(), (QStringList{"Main", "Extra"}));
    QCOMPARE(clients->sortField1, 1);
    QVERIFY(clients->sortAscending1 && clients->sortAscending2);
    // The next field id is one past the highest in use: clients have fields 1 to 10 and so 11,
    // orders have 1 to 8 and so 9.
    QCOMPARE(clients->nextFieldId, 11);
    QCOMPARE(clients->keyFieldId(), 1);
    QVERIFY(clients->initialRecords.isEmpty());
    const omObject *orders = s.object(2);
    QVERIFY(!orders->sortAscending1 && orders->sortAscending2);
    QVERIFY(orders->tabTitles.isEmpty());
    QCOMPARE(orders->nextFieldId, 9);
    const omObject *items = s.object(3);
    QCOMPARE(items->nextFieldId, 4);
    // A record maps field ids to texts, so the number in field 2 is the string "1" and not an
    // integer.
    QCOMPARE(items->initialRecords, (QList<QHash<int, QString>>{{{1, "Delivery"}, {2, "1"}}, {{1, "Gift \"box\""}, {2, "2"}}}));

    const auto name = s.field<omStringField>(1, 1);
    QVERIFY(name->inFilter && name->unique && name->autofit);
    QCOMPARE(name->defaultText, QStringLiteral("N/A"));
    QCOMPARE(name->columnWidth, quint16(120));
    QVERIFY(name->regex.isEmpty());
    const auto discount = s.field<omNumberField>(1, 2);
    QCOMPARE(discount->decimals, 2);
    QCOMPARE(discount->suffix, QStringLiteral("%"));
    QCOMPARE(discount->dependsField, -1);
    const auto born = s.field<omDateField>(1, 3);
    QCOMPARE(born->display, 2);
    QCOMPARE(born->view, 1);
    QVERIFY(born->inFilter);
    const auto callAt = s.field<omTimeField>(1, 4);
    QCOMPARE(callAt->tab, 2);
    QCOMPARE(callAt->view, 2);
    QCOMPARE(callAt->minTime, QTime(9, 0));
    QCOMPARE(callAt->maxTime, QTime(18, 0));
    QCOMPARE(callAt->interval, 15);
    const auto status = s.field<omRadioField>(1, 5);
    QCOMPARE(status->variants, (QStringList{"New", "VIP"}));
    QCOMPARE(status->filterInitial, QStringLiteral("New"));
    QCOMPARE(status->paramOut, QStringLiteral("st"));
    QVERIFY(status->paramIn.isEmpty());
    const auto label = s.field<omLabelField>(1, 6);
    QCOMPARE(label->name, QStringLiteral("Contact data"));
    QCOMPARE(label->colour, QStringLiteral("#0000ff"));
    const auto tags = s.field<omCombiField>(1, 7);
    QCOMPARE(tags->variants, (QStringList{"red", "green", "blue"}));
    QVERIFY(tags->inFilter && tags->conditionAnd && tags->initialText.isEmpty());
    QVERIFY(s.field<omField>(1, 8)->kind == 22);
    const auto debtor = s.field<omColorField>(1, 9);
    QCOMPARE(debtor->colour, QStringLiteral("#ff0000"));
    QCOMPARE(debtor->condition, QStringLiteral("[Discount]>=10"));
    // A condition is taken apart in two steps, first into terms, then each term into name,
    // operator and value: [Discount]>=10 gives Discount without its brackets, >= and 10.
    QCOMPARE(debtor->splitCondition(debtor->conditionTerms().value(0)), (QStringList{"Discount", ">=", "10"}));
    QCOMPARE(debtor->legacyFieldId, -1);
    const auto card = s.field<omCompositeField>(1, 10);
    QCOMPARE(card->tooltip, QStringLiteral("Name and ''status''"));
    QCOMPARE(compositeFormulaRefs(card), (QStringList{"Name", "Status"}));

    const auto no = s.field<omNumberField>(2, 1);
    QCOMPARE(no->initialMode, 1);
    QCOMPARE(no->dependsField, -1);
    const auto client = s.field<omObjField>(2, 2);
    QCOMPARE(client->tooltip, QStringLiteral("Pick <client> & go"));
    QVERIFY(client->inFilter && client->filterInitial.isEmpty() && !client->inLink);
    QCOMPARE(client->linkedObjectId, 1);
    QCOMPARE(client->backLinkFieldId, -1);
    const auto length = s.field<omCalcField>(2, 5);
    // The suffix is a lone double quote, the very character that ends an attribute, so this value
    // is right only if it was unescaped on load.
    QCOMPARE(length->suffix, QStringLiteral("\""));
    QCOMPARE(length->formulaOperands(), QStringList{"Sum"});
    const auto age = s.field<omPeriodField>(2, 6);
    QCOMPARE(age->date1, QStringLiteral("3"));
    QCOMPARE(age->date2, QStringLiteral("~today"));
    QCOMPARE(age->format, 3);
    QCOMPARE(age->negativeText, QStringLiteral("overdue"));
    const auto clientStatus = s.field<omFLinkField>(2, 7);
    // Resolving starts at field 7 of orders and has to end at the Status field of clients.
    // Pointers are compared, so it must be the same field object and not an equal one; the cast
    // gives both sides of QCOMPARE one type.
    const auto lookup = [&s](int id) { return s.object(id); };
    QCOMPARE(omLinkTree::resolveLinkedField(lookup, orders, clientStatus), static_cast<omField *>(status));
    const auto callBack = s.field<omReminderField>(2, 8);
    QCOMPARE(callBack->gotoId, 1);
    QCOMPARE(callBack->condition, QStringLiteral("[Date]<01.01.2030"));
    QCOMPARE(callBack->message, QStringLiteral("Call the client"));
    const auto itemOrders = s.field<omObjField>(3, 3);
    QCOMPARE(itemOrders->fullName(), QStringLiteral("~Orders"));
    QVERIFY(itemOrders->inLink);
    QCOMPARE(itemOrders->display, 3);
}

void TestWorkedExample::forms()
{
    Structure s;
    QVERIFY(s.load(fixtureText()));
    const auto book = s.form<omFormLink>(4);
    QCOMPARE(book->group, QStringLiteral("Sales"));
    QCOMPARE(book->buttons, (QList<int>{1, 3, 4}));
    QCOMPARE(book->editTabs, QList<int>{1});
    QCOMPARE(book->tabs, (QList<int>{1, 2}));
    QCOMPARE(book->templateFolder, QStringLiteral("[Client.Name]"));
    // qobject_cast gives null for a field of another class, so the type named on these lines is
    // part of what is tested.
    const auto first = qobject_cast<omFormLinkNumberField *>(book->fieldById(1));
    QVERIFY(first->inList());
    QCOMPARE(first->filterMode(), 1);
    QCOMPARE(first->op1, 2);
    QCOMPARE(first->value1, 100);
    QCOMPARE(first->op2, -1);
    QVERIFY(!first->total && first->sumObjectId == -1);
    const auto client = qobject_cast<omFormLinkObjField *>(book->fieldById(2));
    QCOMPARE(client->gotoId, 1);
    QCOMPARE(client->filterUserField, QStringLiteral("client"));
    const auto date = qobject_cast<omFormLinkDateField *>(book->fieldById(3));
    QCOMPARE(date->lowerOffset, QStringLiteral("-30"));
    QCOMPARE(date->upperOffset, QStringLiteral("0"));
    const auto qty = qobject_cast<omFormLinkNumberField *>(book->fieldById(4));
    // A number field can sum a field of another object: here field 2 of object 3. Field 1 above
    // has no such object and keeps -1.
    QCOMPARE(qty->sumObjectId, 3);
    QCOMPARE(qty->sumFieldId, 2);
    QVERIFY(qty->total);
    QCOMPARE(qty->filterMode(), 0);
    QVERIFY(qobject_cast<omFormLinkCalcField *>(book->fieldById(5))->total);
    // Field 7 of orders is itself a link to a field of the client, so the form holds it as a
    // wrapper with a radio field inside. Both carry the id 7. The filter text sits in the inner
    // field, while the list flag and filter mode can be read from the wrapper.
    const auto wrapper = qobject_cast<omFormLinkFLinkField *>(book->fieldById(7));
    const auto wrapped = qobject_cast<omFormLinkRadioField *>(wrapper->wrapped);
    QVERIFY(wrapped);
    QCOMPARE(wrapped->id, 7);
    QCOMPARE(wrapped->filterInitial, QStringLiteral("VIP"));
    QVERIFY(wrapper->inList());
    QCOMPARE(wrapper->filterMode(), 1);
    QVERIFY(!book->fieldById(6)->inList());
    QCOMPARE(book->children.size(), 1);
    const omFormLinkChild *items = book->children.first();
    QCOMPARE(items->name, QStringLiteral("Items"));
    QCOMPARE(items->childObjectId, 3);
    QCOMPARE(items->relation, 1);
    QVERIFY(items->manageRecords);
    QCOMPARE(items->gotoId, -1);

    const auto sales = s.form<omFormRes>(5);
    QCOMPARE(sales->editTabs, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(sales->resultKind, 2);
    QCOMPARE(sales->nextResultFieldId, 3);
    QCOMPARE(sales->postCondTerms(), QStringList{"[Turnover]>0"});
    QCOMPARE(sales->fieldById(5)->filterMode(), 2);
    QCOMPARE(qobject_cast<omFormResRadioField *>(sales->fieldById(5))->filterInitial, QStringLiteral("VIP"));
    QCOMPARE(qobject_cast<omFormResNumberField *>(sales->fieldById(2))->totalMode, 1);
    const omFormResResField *turnover = sales->resultFieldById(1);
    QCOMPARE(turnover->decimals, 2);
    QCOMPARE(turnover->totalMode, 1);
    QCOMPARE(turnover->dateCondition, 3);
    QCOMPARE(turnover->periodMode, 1);
    // Turnover takes its figures from orders: object 2, tied to the client by its field 2, with
    // field 4, Sum, added up. The condition keeps the orders dated from 01.01.2015 on.
    const omFormResResFieldCalc *source = turnover->sources.value(0);
    QCOMPARE(source->objectId, 2);
    QCOMPARE(source->linkFieldId, 2);
    QCOMPARE(source->sumFieldId, 4);
    QVERIFY(source->plus);
    QCOMPARE(omFormRes::splitCondition(source->condTerms().value(0)), (QStringList{"Date", ">=", "01.01.2015"}));
    QCOMPARE(source->dateFieldName(), QStringLiteral("Date"));
    QCOMPARE(sales->resultFieldById(2)->sources.size(), 0);
    const omFormResPostCalc *average = sales->postCalcByName("Average");
    QCOMPARE(average->formulaOperands(), QStringList{"Turnover"});
    // The names a formula may use come in three groups: the ten fields of the client, then the
    // result fields Turnover and Orders, then the post calculation Average. The label and the
    // colour field are among them, unlike in the link tree.
    QCOMPARE(sales->operandNames(s.object(1)),
             (QStringList{"Name", "Discount", "Born", "Call at", "Status", "Contact data", "Tags", "Scans", "Debtor",
                          "Card", "Turnover", "Orders", "Average"}));

    const auto balance = s.form<omFormBal>(6);
    QCOMPARE((QStringList{balance->operationTitle, balance->dateTitle, balance->incomeTitle, balance->expenseTitle,
                          balance->balanceTitle}),
             (QStringList{"Operation", "Date", "Income", "Expense", "Balance"}));
    QVERIFY(balance->showOperation && balance->dateAscending && balance->showMoney);
    QCOMPARE(balance->nextExtraId, 2);
    QCOMPARE(balance->extraFieldById(1)->kind, 8);
    QCOMPARE(balance->extraFieldById(1)->title, QStringLiteral("Status"));
    const omFormBalObj *orders = balance->balanceObject(2);
    QCOMPARE(orders->dateFieldId, 3);
    QCOMPARE(orders->incomeFieldId, 4);
    // The value -1 stands for no field: orders bring income from field 4 and have no expense.
    QCOMPARE(orders->expenseFieldId, -1);
    // Maps an extra column to the field that fills it: column 1, Status, takes field 7 of orders,
    // the link that leads to the client's status.
    QCOMPARE(orders->extraMap, (QMap<int, int>{{1, 7}}));
    QCOMPARE(balance->filterFieldById(1)->filterMode, 1);
    QCOMPARE(balance->filterFieldById(5)->filterMode, 2);
    QCOMPARE(balance->filterFieldById(5)->filterInitial, QStringLiteral("VIP"));
}

void TestWorkedExample::linkTreeOverOrders()
{
    Structure s;
    QVERIFY(s.load(fixtureText()));
    // The lookup holds a reference to s, so s is declared first and outlives the tree.
    omLinkTree tree([&s](int id) { return s.object(id); });
    const omObject *orders = s.object(2);
    // One tree collects the results of all calls, so the paths follow the order of the fields in
    // the object.
    for (omField *field : orders->fields)
        tree.build(orders->id, field, QString(), QString(), -1, true);
    QStringList paths;
    for (int i = 0; i < tree.displayPaths.size(); ++i)
        paths << tree.displayPaths.value(i);
    // The Client field has no path of its own, it opens into the fields of the linked object. The
    // label and the colour field of the client are left out, and so are fields 7 and 8 of orders,
    // the linked status and the reminder.
    QCOMPARE(paths, (QStringList{"No", "Client.Name", "Client.Discount", "Client.Born", "Client.Call at",
                                 "Client.Status", "Client.Tags", "Client.Scans", "Client.Card", "Date", "Sum",
                                 "Length", "Age"}));
    QCOMPARE(tree.keyPaths.value(0), QStringLiteral("2||+1"));
    // A key path is built from ids where the display path has names. Client.Name reads as object
    // 2, its field 2, the linked object 1, its field 1; a field of orders itself, such as Age,
    // stops after the first pair.
    QCOMPARE(tree.keyPaths.value(1), QStringLiteral("2||+2||.1||+1"));
    QCOMPARE(tree.keyPaths.value(tree.indexOfPath("Age")), QStringLiteral("2||+6"));
    // The pair names the object and field at the end of the path, here field 5 of object 1, and
    // not the link field the path began with.
    QCOMPARE(tree.fieldIds.value(tree.indexOfPath("Client.Status")), qMakePair(1, 5));
    QVERIFY(tree.error.isEmpty());
}

void TestWorkedExample::valuesAreEscapedAndSurviveTheRewrites()
{
    const QString text = fixtureText();
    // Finds an ampersand that does not begin a reference of exactly four digits. So &#0038;
    // passes, while a bare & or the usual &amp; would fail the test.
    static const QRegularExpression rawAmpersand(QStringLiteral("&(?!#\\d{4};)"));
    QVERIFY(!text.contains(rawAmpersand));
    // Takes what stands between the quotes of each attribute. This works on plain text because a
    // quote inside a value is written as a reference and cannot end the match early.
    static const QRegularExpression attributeValue(QStringLiteral("=\"([^\"]*)\""));
    for (auto it = attributeValue.globalMatch(text); it.hasNext();) {
        const QString value = it.next().captured(1);
        QVERIFY2(!value.contains('<') && !value.contains('>'), qPrintable(value));
    }
    QCOMPARE(storedAndReadBack(text), text);
}

void TestWorkedExample::keyFieldIsListedOnSave()
{
    Structure s;
    QVERIFY(s.load(fixtureText()));
    // The first field of clients is their key field. Its display value is changed in memory only,
    // and the save must still give the fixture's text, so the changed value must not reach it.
    s.object(1)->fields.first()->display = 3;
    QCOMPARE(s.write(), fixtureText());
}

void TestWorkedExample::copyOfLinkFormIsDeep()
{
    Structure s;
    QVERIFY(s.load(fixtureText()));
    omFormLink *book = s.form<omFormLink>(4);
    const QString before = book->Serialize();
    omFormLink copy(*book);
    // Goes for the field inside the wrapper because it lies deepest: a copy that cloned the fields
    // but shared the wrapped pointer would change the original form here.
    auto *wrapped = qobject_cast<omFormLinkRadioField *>(qobject_cast<omFormLinkFLinkField *>(copy.fieldById(7))->wrapped);
    wrapped->filterInitial = QStringLiteral("New");
    wrapped->setInList(false);
    QCOMPARE(book->Serialize(), before);
    // Shows that the change does reach the written text; without it the comparison above could
    // pass although nothing had been altered.
    QVERIFY(copy.Serialize() != before);
}

// Every free text of every element set to the same hostile text survives a save, the rewrites of
// the stored text and a load; the saved text is well-formed for other XML parsers too.
void TestWorkedExample::hostileTextsSurviveSaveAndLoad()
{
    Structure s;
    QVERIFY(s.load(fixtureText()));
    s.properties.name = s.properties.author = s.properties.site = s.properties.email = s.properties.code =
        s.properties.password = s.properties.remarks = hostile;
    // Adds a constant beside the two of the fixture, with the hostile text as its name too, since
    // the name is written as an attribute as well.
    s.constants.insert(hostile, hostile);
    for (omObject *object : s.objects) {
        object->name = object->prefix = object->group = object->tabTitles = hostile;
        for (QHash<int, QString> &record : object->initialRecords)
            record[1] = hostile;
        for (omField *field : object->fields) {
            field->name = field->prefix = field->tooltip = hostile;
            if (auto f = dynamic_cast<omStringField *>(field))
                f->defaultText = f->regex = hostile;
            if (auto f = dynamic_cast<omNumberField *>(field))
                f->suffix = f->copySource = hostile;
            if (auto f = dynamic_cast<omDateField *>(field))
                f->copySource = hostile;
            // The fixture's field has view 2 with an interval, so the view is changed along with
            // the list of times that is to be saved.
            if (auto f = dynamic_cast<omTimeField *>(field)) {
                f->view = 3;
                f->timeList = QStringList{hostile, hostile};
            }
            // The comma keeps both assignments under the one condition; with a semicolon the
            // second would fall outside the if, where f is not known.
            if (auto f = dynamic_cast<omRadioField *>(field))
                f->variants = QStringList{hostile}, f->filterInitial = f->paramIn = f->paramOut = hostile;
            if (auto f = dynamic_cast<omCompositeField *>(field))
                f->formula = hostile;
            if (auto f = dynamic_cast<omObjField *>(field))
                f->initialValue = f->filterInitial = f->paramIn = f->paramOut = hostile;
            if (auto f = dynamic_cast<omLabelField *>(field))
                f->colour = hostile;
            if (auto f = dynamic_cast<omCombiField *>(field))
                f->variants = QStringList{hostile}, f->initialText = hostile;
            if (auto f = dynamic_cast<omColorField *>(field))
                f->colour = f->condition = hostile;
            if (auto f = dynamic_cast<omCalcField *>(field))
                f->suffix = f->formula = hostile;
            if (auto f = dynamic_cast<omPeriodField *>(field))
                f->date1 = f->date2 = f->negativeText = hostile;
            if (auto f = dynamic_cast<omFLinkField *>(field))
                f->paramOut = hostile;
            if (auto f = dynamic_cast<omReminderField *>(field))
                f->condition = f->message = hostile;
        }
    }
    for (omForm *form : s.forms) {
        form->name = form->prefix = form->group = hostile;
        if (auto link = dynamic_cast<omFormLink *>(form)) {
            link->templateFolder = hostile;
            for (omFormLinkChild *child : link->children)
                child->name = hostile;
            for (omFormLinkField *field : link->fields) {
                // The casts look at what effective() returns and not at the listed field, because
                // field 7 is a wrapper and does not hold the filter text itself.
                omFormLinkField *target = field->effective();
                if (auto f = qobject_cast<omFormLinkStringField *>(target))
                    f->initialText = hostile;
                if (auto f = qobject_cast<omFormLinkDateField *>(target))
                    f->lowerOffset = f->upperOffset = hostile;
                if (auto f = qobject_cast<omFormLinkRadioField *>(target))
                    f->filterInitial = hostile;
                if (auto f = qobject_cast<omFormLinkObjField *>(target))
                    f->initialValue = f->initialUserField = f->filterInitial = f->filterUserField = hostile;
            }
        }
        if (auto result = dynamic_cast<omFormRes *>(form)) {
            result->postCondition = hostile;
            for (omFormResResField *resultField : result->resultFields) {
                resultField->name = resultField->prefix = hostile;
                for (omFormResResFieldCalc *source : resultField->sources)
                    source->condition = source->dateCondition = hostile;
            }
            for (omFormResPostCalc *postCalc : result->postCalcs)
                postCalc->name = postCalc->prefix = postCalc->formula = hostile;
            if (auto f = qobject_cast<omFormResRadioField *>(result->fieldById(5)))
                f->filterInitial = hostile;
        }
        if (auto balance = dynamic_cast<omFormBal *>(form)) {
            balance->operationTitle = balance->dateTitle = balance->incomeTitle = balance->expenseTitle =
                balance->balanceTitle = hostile;
            for (omFormBalExtraField *extra : balance->extraFields)
                extra->title = hostile;
            for (omFormBalField *filter : balance->filterFields)
                filter->filterInitial = hostile;
            // Only the string filter is given a user field here. The cast is used unchecked, so
            // the balance form of the fixture has to keep a string filter under id 1.
            qobject_cast<omFormBalStringField *>(balance->filterFieldById(1))->filterUserField = hostile;
        }
    }

    const QString saved = s.write();
    // Both line breaks are those write() adds before OO and VF. The hostile text has one of its
    // own, so a single value saved without escaping would raise the count.
    QCOMPARE(saved.count('\n'), 2);
    const QString read = storedAndReadBack(saved);
    QCOMPARE(read, saved);
    Structure loaded;
    QVERIFY(loaded.load(read));
    QCOMPARE(loaded.write(), saved);

    // Replaces in a copy, as hostile itself is constant. The link field's name and the composite
    // formula come back with the double quote turned into two apostrophes, whereas the label's
    // name and the calculated field's formula keep it.
    const QString twoApostrophes = QString(hostile).replace('"', "''");
    QCOMPARE(loaded.properties.name, hostile);
    QCOMPARE(loaded.properties.code, hostile);
    QCOMPARE(loaded.constants.value(hostile), hostile);
    QCOMPARE(loaded.object(2)->name, hostile);
    QCOMPARE(loaded.field<omObjField>(2, 2)->name, twoApostrophes);
    QCOMPARE(loaded.field<omObjField>(2, 2)->paramOut, hostile);
    QCOMPARE(loaded.field<omLabelField>(1, 6)->name, hostile);
    QCOMPARE(loaded.field<omCalcField>(2, 5)->formula, hostile);
    QCOMPARE(loaded.field<omCompositeField>(1, 10)->formula, twoApostrophes);
    QCOMPARE(loaded.field<omTimeField>(1, 4)->timeList, (QStringList{hostile, hostile}));
    QCOMPARE(loaded.object(3)->initialRecords.first().value(1), hostile);
    QCOMPARE(loaded.form<omFormLink>(4)->children.first()->name, hostile);
    QCOMPARE(qobject_cast<omFormLinkObjField *>(loaded.form<omFormLink>(4)->fieldById(2))->filterUserField, hostile);
    QCOMPARE(loaded.form<omFormRes>(5)->postCalcs.first()->formula, hostile);
    QCOMPARE(loaded.form<omFormBal>(6)->extraFields.first()->title, hostile);

    // The outside programs come last, so the comparisons above have already run by the time a
    // missing tool is noticed.
    VEXA_REQUIRE_TOOL("xmllint");
    VEXA_REQUIRE_TOOL("python3");
    QTemporaryDir dir;
    const QString path = dir.filePath("structure.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(saved.toUtf8()) > 0);
    // Closed so that the whole text is on the disk before other programs open it.
    file.close();
    const ToolResult lint = runTool("xmllint", {"--noout", path});
    QVERIFY2(lint.exitCode == 0, lint.err.constData());
    // A parser with no tie to Qt reads the project name from the root and compares it with the
    // hostile text given as an argument. A parse error ends the script with a failing exit code,
    // but an unequal name only prints False, so both the code and the output are checked.
    const ToolResult python = runTool(
        "python3", {"-c", "import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
                          "print(r.get('pname') == sys.argv[2])",
                    path, hostile});
    QVERIFY2(python.exitCode == 0, python.err.constData());
    QCOMPARE(python.out.trimmed(), QByteArray("True"));
}

VEXA_TEST_MAIN(TestWorkedExample)
#include "tst_workedExample.moc"
