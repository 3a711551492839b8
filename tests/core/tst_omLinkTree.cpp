/*
 * Checks the tree of field paths that omLinkTree builds by following links from one object to
 * another. Each test sets up a few objects with fields and links, feeds the fields of a starting
 * object to build one after another, and compares the recorded paths, keys and ids. The tree keeps
 * state between calls, namely its entries, the chain of visited objects and the error text, so
 * clear is needed before an unrelated walk. The last test covers resolveLinkedField, a static
 * function that works without a tree.
 */
#include "testMain.h"

#include "OM/field/omFLinkField.h"
#include "OM/field/omObjField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"

#include <QSet>

namespace {

// A small structure of objects, looked up by id.
class Objects : public omStructureLookup
{
public:
    ~Objects() override { qDeleteAll(m_objects); }

    omObject *add(int id, const QString &name, const QString &prefix = QString())
    {
        auto *object = new omObject(id, name, 1);
        object->prefix = prefix;
        m_objects.insert(id, object);
        return object;
    }
    // An unknown id gives null, which the tests use for links that lead nowhere.
    omObject *getObject(int id) const override { return m_objects.value(id); }
    omLinkTree::ObjectLookup lookup() const
    {
        // The returned function captures this, so it may be called just as long as the Objects
        // instance exists.
        return [this](int id) { return getObject(id); };
    }

private:
    QHash<int, omObject *> m_objects;
};

omField *addField(omObject *object, int kind, int id, const QString &name)
{
    omField *field = omField::createField(kind, id, name);
    object->fields << field;
    return field;
}

omField *addLink(omObject *object, int id, const QString &name, int linkedObjectId)
{
    // Kind 10 is the one created as omObjField, which makes the static cast valid; another kind
    // here would make it undefined behaviour.
    auto *field = static_cast<omObjField *>(addField(object, 10, id, name));
    field->linkedObjectId = linkedObjectId;
    return field;
}

// Starts with empty paths and adds the fields in list order, so the order in which a test adds
// fields decides the order of the expected paths.
void walk(omLinkTree &tree, const omObject *object, bool skipFieldLinks = true)
{
    for (omField *field : object->fields)
        tree.build(object->id, field, QString(), QString(), -1, skipFieldLinks);
}

QStringList paths(const omLinkTree &tree)
{
    QStringList list;
    // Entries are looked up by index from 0, which relies on the indices having no gaps; a missing
    // one would appear as an empty string.
    for (int i = 0; i < tree.displayPaths.size(); ++i)
        list << tree.displayPaths.value(i);
    return list;
}

const QString circle = QStringLiteral("Structure contains circular reference: object %1 has reference to object %2");

} // namespace

// Each test builds its own objects and tree, so no state passes from one slot to the next.
class TestOmLinkTree : public QObject
{
    Q_OBJECT
private slots:
    void pathsKeysAndIds();
    void fieldsWithoutValueAndFieldLinks();
    void circularReferences_data();
    void circularReferences();
    void sameNamesAreDifferentObjects();
    void twoWaysToOneObject();
    void clearAndSecondWalk();
    void indexOfPath();
    void resolveLinkedField();
};

void TestOmLinkTree::pathsKeysAndIds()
{
    Objects objects;
    omObject *orders = objects.add(1, "Orders");
    omObject *clients = objects.add(2, "Clients");
    addField(clients, 1, 3, "City");
    addField(clients, 2, 4, "Discount")->prefix = "%";
    addLink(orders, 5, "Client", 2);
    addField(orders, 1, 6, "Note");

    omLinkTree tree(&objects);
    walk(tree, orders);
    QCOMPARE(paths(tree), (QStringList{"Client.City", "Client.%Discount", "Note"}));
    // The key path alternates objects and fields: from object 1 through field 5 to object 2, field
    // 3. The display path of the same entry is Client.City.
    QCOMPARE(tree.keyPaths.value(0), QStringLiteral("1||+5||.2||+3"));
    QCOMPARE(tree.fieldIds.value(0), qMakePair(2, 3));
    QCOMPARE(tree.keyPaths.value(2), QStringLiteral("1||+6"));
    QCOMPARE(tree.fieldIds.value(2), qMakePair(1, 6));
    QCOMPARE(tree.fields.value(1), clients->fields.at(1));
    QCOMPARE(tree.objectFields.values(2).size(), 2);
    // A value in objectFields pairs a field id with its entry index: Note is field 6 and entry 2.
    QVERIFY(tree.objectFields.values(1).contains(qMakePair(6, 2)));
    QVERIFY(tree.error.isEmpty());
    // Object 2 was taken off the chain once its fields were done; the starting object stays on it.
    QCOMPARE(tree.objectChain, QVector<int>{1});
}

void TestOmLinkTree::fieldsWithoutValueAndFieldLinks()
{
    Objects objects;
    omObject *a = objects.add(1, "A");
    omObject *b = objects.add(2, "B");
    addField(a, 20, 1, "Label");
    addField(a, 23, 2, "Paint");
    addField(a, 27, 3, "Reminder");
    addField(a, 26, 4, "Shown");
    addLink(a, 5, "ToB", 2);
    addLink(a, 6, "Nowhere", -1);
    addLink(a, 7, "Missing", 9);
    addField(b, 26, 1, "Inner");
    addField(b, 3, 2, "Date");

    omLinkTree skipping(objects.lookup());
    walk(skipping, a, true);
    // Kinds 20, 23 and 27 give no entry, nor do the links to -1 and to the unknown object 9. With
    // field links skipped, just the date behind ToB remains.
    QCOMPARE(paths(skipping), (QStringList{"ToB.Date"}));
    omLinkTree keeping(objects.lookup());
    walk(keeping, a, false);
    // Turning the skipping off brings in Shown, which belongs to the starting object, but not
    // Inner, which is of the same kind and is reached through a link.
    QCOMPARE(paths(keeping), (QStringList{"Shown", "ToB.Date"}));

    omLinkTree unknownStart(objects.lookup());
    unknownStart.build(42, b->fields.at(1), QString(), QString(), -1, true);
    QVERIFY(unknownStart.displayPaths.isEmpty());
}

void TestOmLinkTree::circularReferences_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("recorded");
    QTest::addColumn<QString>("error");
    // Links are added before the plain fields, so deeper paths come first. A link back to the
    // object just come from is passed over silently, while a longer circle or a link to the object
    // itself sets the error. In each case the remaining fields are still recorded.
    QTest::newRow("link straight back is not followed") << "A>B, B>A" << QStringList{"ToB.Bx", "Ax"} << QString();
    QTest::newRow("three objects in a circle") << "A>B, B>D, D>A" << QStringList{"ToB.ToD.Dx", "ToB.Bx", "Ax"}
                                               << circle.arg("pD", "A");
    QTest::newRow("object linking to itself") << "A>A" << QStringList{"Ax"} << circle.arg("A", "A");
}

void TestOmLinkTree::circularReferences()
{
    QFETCH(QString, shape);
    QFETCH(QStringList, recorded);
    QFETCH(QString, error);
    Objects objects;
    const QHash<QString, int> ids = {{"A", 1}, {"B", 2}, {"D", 3}};
    // The iteration order of a QHash is not fixed, but it does not matter here because objects are
    // found by id and each gets one plain field.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        objects.add(it.value(), it.key(), it.key() == "D" ? "p" : "");
    for (const QString &link : shape.split(", ")) {
        const QString from = link.left(1), to = link.right(1);
        addLink(objects.getObject(ids.value(from)), 10, "To" + to, ids.value(to));
    }
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        addField(objects.getObject(it.value()), 1, 20, it.key() + "x");

    omLinkTree tree(&objects);
    walk(tree, objects.getObject(1));
    QCOMPARE(paths(tree), recorded);
    QCOMPARE(tree.error, error);
    QCOMPARE(tree.objectChain, QVector<int>{1});
}

void TestOmLinkTree::sameNamesAreDifferentObjects()
{
    Objects objects;
    omObject *first = objects.add(1, "Same");
    omObject *second = objects.add(2, "Same");
    addLink(first, 1, "Other", 2);
    addField(second, 1, 1, "Name");
    omLinkTree tree(&objects);
    walk(tree, first);
    QCOMPARE(paths(tree), (QStringList{"Other.Name"}));
    // Objects are told apart by id, so a link between two of the same name is no circle.
    QVERIFY(tree.error.isEmpty());
}

// Reaching an object twice by separate links is not a circle either, as it leaves the chain after
// the first visit. Its field is recorded once per way, with key paths that differ in the link's
// field id.
void TestOmLinkTree::twoWaysToOneObject()
{
    Objects objects;
    omObject *a = objects.add(1, "A");
    omObject *b = objects.add(2, "B");
    addLink(a, 1, "First", 2);
    addLink(a, 2, "Second", 2);
    addField(b, 1, 1, "Name");
    omLinkTree tree(&objects);
    walk(tree, a);
    QCOMPARE(paths(tree), (QStringList{"First.Name", "Second.Name"}));
    QCOMPARE(tree.keyPaths.value(1), QStringLiteral("1||+2||.2||+1"));
    QCOMPARE(tree.objectFields.values(2).size(), 2);
}

void TestOmLinkTree::clearAndSecondWalk()
{
    Objects objects;
    omObject *a = objects.add(1, "A");
    omObject *b = objects.add(2, "B");
    addField(a, 1, 1, "Name");
    addLink(b, 1, "ToA", 1);
    addField(b, 1, 2, "Title");

    omLinkTree tree(&objects);
    walk(tree, a);
    walk(tree, b);
    // There is no real circle here: object 1 is still on the chain from the first walk, so the
    // link from B to A looks like one. Calling clear between the walks removes this false report.
    QCOMPARE(tree.error, circle.arg("B", "A"));
    QCOMPARE(tree.objectChain, (QVector<int>{1, 2}));

    tree.clear();
    QVERIFY(tree.error.isEmpty() && tree.objectChain.isEmpty() && tree.objectFields.isEmpty());
    walk(tree, b);
    QCOMPARE(paths(tree), (QStringList{"ToA.Name", "Title"}));
    QCOMPARE(tree.indexOfPath("ToA.Name"), 0);
}

void TestOmLinkTree::indexOfPath()
{
    // An empty lookup is enough, since addEntry is given everything it stores.
    omLinkTree tree(omLinkTree::ObjectLookup{});
    omField *field = omField::createField(1, 1, "F");
    tree.addEntry(4, field, "A", "4||+1");
    tree.addEntry(4, field, "B", "4||+1");
    tree.addEntry(4, field, "A", "4||+1");
    QCOMPARE(tree.indexOfPath("A"), 0);
    QCOMPARE(tree.indexOfPath("B"), 1);
    QCOMPARE(tree.indexOfPath("C"), -1);
    tree.displayPaths.remove(0);
    // Of equal paths the lowest index is returned. After entry 0 is removed directly from
    // displayPaths the answer must be 2, so the search has to notice changes made from outside and
    // the other entries keep their indices.
    QCOMPARE(tree.indexOfPath("A"), 2);
    tree.displayPaths.clear();
    QCOMPARE(tree.indexOfPath("B"), -1);
    tree.addEntry(5, field, "B", "5||+1");
    // With displayPaths emptied, numbering starts again at 0.
    QCOMPARE(tree.indexOfPath("B"), 0);
    delete field;
}

void TestOmLinkTree::resolveLinkedField()
{
    Objects objects;
    omObject *orders = objects.add(1, "Orders");
    omObject *clients = objects.add(2, "Clients");
    omObject *towns = objects.add(3, "Towns");
    addLink(orders, 1, "Client", 2);
    auto *status = static_cast<omFLinkField *>(addField(orders, 26, 2, "Status"));
    status->linkFieldId = 1;
    status->linkedFieldId = 2;
    addLink(clients, 1, "Town", 3);
    auto *town = static_cast<omFLinkField *>(addField(clients, 26, 2, "Town name"));
    town->linkFieldId = 1;
    town->linkedFieldId = 5;
    omField *name = addField(towns, 1, 5, "Name");
    // Takes two steps: Status goes through Client to field 2 of Clients, which is itself a field
    // link and goes through Town to field 5 of Towns.
    QCOMPARE(omLinkTree::resolveLinkedField(objects.lookup(), orders, status), name);
    QCOMPARE(omLinkTree::resolveLinkedField(objects.lookup(), clients, town), name);

    // Towns has no field 9, so the second step fails and the whole chain gives null.
    town->linkedFieldId = 9;
    QCOMPARE(omLinkTree::resolveLinkedField(objects.lookup(), orders, status), nullptr);
    status->linkFieldId = 2;
    QCOMPARE(omLinkTree::resolveLinkedField(objects.lookup(), orders, status), nullptr);

    // Two Link-to-field fields showing each other through links both ways.
    addLink(towns, 6, "Back", 2);
    auto *loop = static_cast<omFLinkField *>(addField(towns, 26, 7, "Loop"));
    loop->linkFieldId = 6;
    loop->linkedFieldId = 2;
    town->linkedFieldId = 7;
    // Town name leads to Loop and Loop back to Town name. The search has to end with null instead
    // of going round for ever.
    QCOMPARE(omLinkTree::resolveLinkedField(objects.lookup(), clients, town), nullptr);
    // The first field of Orders is an ordinary link, not a field link, so there is nothing to
    // resolve.
    QCOMPARE(omLinkTree::resolveLinkedField(objects.lookup(), orders, orders->fields.first()), nullptr);
}

VEXA_TEST_MAIN(TestOmLinkTree)
#include "tst_omLinkTree.moc"
