/*
 * Runs StructureOwner, and the DB functions that read and check structure text, against a stub
 * host with a project folder and a base of its own. Most tests follow one path: write a container,
 * load it with an owner, change or save something, then read the container back directly or
 * through a second owner that shares no memory with the first. The host records what the user
 * would be shown and gives the prepared answers, while MessageCatcher collects diagnostics.
 * Failures are provoked on purpose, by blocked paths, truncated writes, a full disk or a killed
 * child, and the stored file is compared before and after.
 */
#include "KilledChild.h"
#include "MemoryDisk.h"
#include "MessageCatcher.h"
#include "OM/field/omColorField.h"
#include "OM/field/omField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "StructureHostStub.h"
#include "classes/FileSync.h"
#include "classes/iniFile.h"
#include "classes/usefulFunctions.h"
#include "classes/zizip/zizip.h"
#include "data/dbHelper.h"
#include "externalTool.h"
#include "structure/StructureOwner.h"
#include "structureText.h"
#include "testMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace structureText;

// The structure owner: its lists and lookups, loading a project's structure or a server's, and
// saving it so that the project is never lost.
class TestStructureOwner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void emptyOwnerFindsNothing();
    void lookups();
    void clearingKeepsTheConstantsHash();
    void localLoad_data();
    void localLoad();
    void damagedBaseIsSaidToBe_data();
    void damagedBaseIsSaidToBe();
    void loadReadsConstantsFormsAndOrder();
    void colourConditions_data();
    void colourConditions();
    void serverStructure_data();
    void serverStructure();
    void objectsOfAnotherProject();
    void savedWorkedExampleIsTheSameText();
    void hostileTextsSurviveSaveAndLoad();
    void firstSaveOfANewProject();
    void failedSaveKeepsTheProject_data();
    void failedSaveKeepsTheProject();
    void baseChangesWaitForTheSave();
    void hostileTextIsRefused_data();
    void hostileTextIsRefused();
    void markupCheckStaysInsideTheText();
    void oversizedTextIsRefused();
    void damagedStructureIsSavedOnlyWithConsent_data();
    void damagedStructureIsSavedOnlyWithConsent();
    void nextIdPassesLeftoverTables();
    void savedContainerIsFlushedBeforeItTakesItsName();
    void killedSaveLosesNothing();
    void textShapesReadPartByPart_data();
    void textShapesReadPartByPart();
    void composedTextIsCheckedPieceByPiece_data();
    void composedTextIsCheckedPieceByPiece();
    void saveOfAnUnreadableObjectKeepsTheContainer();
    void containerReadsAsTheText_data();
    void containerReadsAsTheText();

private:
    // Created before the first test and deleted after the last one. No test uses the pointer
    // directly.
    usefulFunctions *m_useful = nullptr;
};

namespace {

// Name of the structure file in a project folder. The names a save works with are built from it:
// ".bak" for the safety copy, ".new" for the fresh container and ".new.part" while that is being
// written.
const QString Container = QStringLiteral("Vexa4_5.vst");

// Stores text the way a project holds it, as compressed UTF-8. The temporary from encodeName lives
// until the call has ended, so the pointer taken from it is valid for the whole write.
bool writeContainer(const QString &path, const QString &text)
{
    return zizip::write(QFile::encodeName(path).constData(), text.toUtf8());
}

// The raw stored bytes, without unpacking, to prove that a file was not rewritten. A file that
// cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readContainer(const QString &path)
{
    return DB::ReadStructureContainer(path);
}

// Makes one form element; form(1, 12, "Book", 5) gives t="1" id="12" n="Book" oid="5". All values
// go into a single arg() call, so a percent sign in a name is not taken for a placeholder. The
// name is not escaped and must already be fit for an attribute.
QString form(int type, int id, const QString &name, int objectId, const QString &extra = QString())
{
    return QStringLiteral("<FR t=\"%1\" id=\"%2\" n=\"%3\" oid=\"%4\" %5><FF></FF></FR>")
        .arg(QString::number(type), QString::number(id), name, QString::number(objectId), extra);
}

// A structure owner whose container writes can be made to give damaged files.
class Owner : public StructureOwner
{
public:
    explicit Owner(StructureHost *host) : StructureOwner(host) {}
    bool damageWrites = false;

protected:
    // Writes only the first half of the bytes but returns the result of the real write, so the
    // caller can notice the damage only by reading the file back.
    bool writeContainer(const QString &path, const QByteArray &bytes) override
    {
        return StructureOwner::writeContainer(path, damageWrites ? bytes.left(bytes.size() / 2) : bytes);
    }
};

// A text field whose element is no XML, as a fault of a writer would give.
class BrokenField : public omStringField
{
public:
    // The name and id are ordinary; what breaks the object is the lone "<" that serialize() leaves
    // at the end.
    BrokenField() : omStringField(7, "Broken") {}
    QString serialize() override { return "<F id=\"7\" t=\"1\" n=\"Broken\"><"; }
};

// A structure text made of its pieces, with where they stand.
DB::ComposedStructure composed(const QString &head, const QStringList &objects, const QStringList &forms,
                               const QString &tail = "</VF></DB>")
{
    // The head has to end inside an open OO element, because the code closes OO and opens VF
    // itself after the last object.
    DB::ComposedStructure made;
    made.text = head;
    for (const QString &piece : objects) {
        // Each pair is offset and length, taken before the piece is appended. With a head of 70
        // characters and a first object of 40 the pairs start (70, 40) and then 110 for the second
        // object.
        made.objectPieces.emplace_back(made.text.size(), piece.size());
        made.text += piece;
    }
    made.text += "</OO>\n<VF>";
    for (const QString &piece : forms) {
        made.formPieces.emplace_back(made.text.size(), piece.size());
        made.text += piece;
    }
    made.text += tail;
    return made;
}

// Keeps the order of the list, so a comparison checks the order of the objects as well as their
// ids.
QList<int> idsOf(const QList<omObject *> &objects)
{
    QList<int> ids;
    for (const omObject *object : objects)
        ids << object->id;
    return ids;
}

} // namespace

void TestStructureOwner::initTestCase()
{
    m_useful = new usefulFunctions;
    m_useful->assignDateFormat("dd.MM.yyyy");
}

void TestStructureOwner::cleanupTestCase()
{
    delete m_useful;
}

void TestStructureOwner::emptyOwnerFindsNothing()
{
    StructureHostStub host;
    StructureOwner owner(&host);
    QVERIFY(!owner.getObject(0));
    // Ids 0 and -1 are asked for because other values in a structure use them: 0 is the
    // objects-and-forms object and -1 stands for no field or no object.
    QVERIFY(!owner.getObject(-1));
    QVERIFY(!owner.getForm(1));
    QVERIFY(!owner.getObjectByName(QString()));
    QVERIFY(!owner.getFormByName("x"));
    QVERIFY(owner.getObjectForms(1).isEmpty());
    QVERIFY(!owner.getEqualLinkObject(1, 2));
    QCOMPARE(owner.nextId(), 1);
}

void TestStructureOwner::lookups()
{
    StructureHostStub host;
    StructureOwner owner(&host);
    // Two objects share id 1 on purpose. Objects 8 to 11 differ in the number of links, the linked
    // ids and the last argument, so that exactly one of them can answer each pair lookup below.
    const QString text = structure(
        {object(1, "Clients", {field(1, 1, "Name")}), object(1, "Second", {field(1, 1, "Name")}),
         object(5, "Five", {field(1, 1, "N")}), object(7, "Seven", {field(1, 1, "N")}),
         object(8, "Pair", {link(1, "A", 5, true), link(2, "B", 7, true)}, 2),
         object(9, "List pair", {link(1, "A", 5, true), link(2, "B", 7, true)}, 1),
         object(10, "Triple", {link(1, "A", 5, true), link(2, "B", 7, true), link(3, "C", 1, true)}, 2),
         object(11, "Self pair", {link(1, "A", 1, true), link(2, "B", 1, true)}, 2)},
        "1,5,7,8,9,10,11,12,13,14",
        {form(1, 12, "Book", 5), form(2, 13, "Sums", 7), form(3, 14, "Balance", 5)});
    // This overload takes the structure text itself and the list of allowed ids; the one with
    // three arguments takes a project name and reads the container.
    QVERIFY(owner.LoadStructure(text, "1,5,7,8,9,10,11,12,13,14"));

    // Of two objects with one id the earlier is found. "Second" stays in the list all the same, as
    // takenNames() shows below.
    QCOMPARE(owner.getObject(1)->name, "Clients");
    QCOMPARE(owner.getObjectByName("Five")->id, 5);
    QVERIFY(!owner.getObjectByName("five"));
    QCOMPARE(owner.getFormByName("Sums")->id, 13);
    QCOMPARE(owner.getForm(14)->formType, 3);
    QCOMPARE(owner.getObjectForms(5).size(), 2);
    QCOMPARE(owner.getObjectForms(5).at(1)->id, 14);
    // The pair is found in either order. "List pair" links the same two objects but was made with
    // 1 where "Pair" has 2, and "Triple" has a third link, so neither may answer.
    QCOMPARE(owner.getEqualLinkObject(5, 7)->id, 8);
    QCOMPARE(owner.getEqualLinkObject(7, 5)->id, 8);
    QCOMPARE(owner.getEqualLinkObject(1, 1)->id, 11);
    // Only "Triple" links both 5 and 1, and three links make no pair.
    QVERIFY(!owner.getEqualLinkObject(5, 1));
    QCOMPARE(owner.takenNames(), (QStringList{"Clients", "Second", "Five", "Seven", "Pair", "List pair", "Triple",
                                              "Self pair", "Book", "Sums", "Balance"}));
}

void TestStructureOwner::clearingKeepsTheConstantsHash()
{
    StructureHostStub host;
    StructureOwner owner(&host);
    // The pointer is kept across the clear. Code that holds it must see the same hash emptied, not
    // a new one put in its place.
    QHash<QString, QString> *constants = owner.getConstants();
    QVERIFY(owner.LoadStructure(
        "<DB><CC><C n=\"a\" v=\"1\" /></CC>\n<OO nid=\"30\" seq=\"\"><O id=\"1\" n=\"A\"><FF nid=\"1\"></FF></O></OO></DB>",
        "1"));
    QCOMPARE(constants->value("a"), "1");
    QCOMPARE(owner.nextId(), 30);
    // Taken before the clear, because afterwards the owner no longer lists the object and
    // getObject() could not give it.
    omObject *retired = owner.getObject(1);
    owner.clearStructure();
    QVERIFY(constants->isEmpty());
    QCOMPARE(owner.getConstants(), constants);
    QCOMPARE(owner.nextId(), 1);
    QVERIFY(owner.objects().isEmpty());
    // Windows built on the old structure may still read what was dropped.
    QCOMPARE(retired->name, "A");
    // Ends the time in which retired may be read; the pointer must not be used after this call.
    owner.releaseRetired();
}

void TestStructureOwner::localLoad_data()
{
    // A null container means that no file is written, while an empty one with plainFile set gives
    // a file of zero bytes. The two must stay apart, because both rows occur.
    QTest::addColumn<QString>("container");
    QTest::addColumn<bool>("plainFile");
    QTest::addColumn<bool>("safetyCopy");
    QTest::addColumn<bool>("baseUnavailable");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("diagnostic");

    const QString good = structure({object(1, "A", {field(1, 1, "N")})}, "1");
    const QString broken = "The structure is broken. A copy is in the file Vexa4_5.vst.bak";
    const QString later = "Project was created in a later version - opening is impossible.";
    // Builds the advice shown for a structure that has to be converted first; the version found in
    // the file appears in it twice.
    const auto convert = [](const QString &version) {
        return QStringLiteral("Project Demo version %1\nTo bring the data structure to version 4.5 follow:\n"
                              "1. in the program of %1 version - export to .vpr archive\n"
                              "2. in current program - import from .vpr archive")
            .arg(version);
    };
    // loaded: -1 untouched, 0 false, 1 true
    QTest::newRow("a good structure") << good << false << false << false << true << 1 << "" << "";
    QTest::newRow("a plain structure file") << good << true << false << false << true << 1 << "" << "";
    // With neither container nor safety copy there is nothing to lose: the load succeeds, and the
    // flag turns false to say that no structure was read.
    QTest::newRow("no container and no safety copy: a new project")
        << QString() << false << false << false << true << 0 << "" << "";
    QTest::newRow("an empty container file and no safety copy")
        << "" << true << false << false << true << 0 << "" << "";
    // A safety copy proves that the project once had a structure, so a missing container counts as
    // broken here and not as new.
    QTest::newRow("no container but a safety copy") << QString() << false << true << false << false << 0 << broken
                                                    << "";
    // The structure is good, but the load stops without a message and leaves the caller's flag as
    // it was.
    QTest::newRow("the base is in use elsewhere") << good << false << false << true << false << -1 << "" << "";
    QTest::newRow("no XML") << "<DB><OO" << true << false << false << false << 0 << "Structure contains errors" << "";
    QTest::newRow("version 4.6") << structure({}, "", {}, "4.6") << false << false << false << false << 0 << later
                                 << "";
    // Versions are compared by value: as text "10" would sort before "4.5" and pass for an earlier
    // one.
    QTest::newRow("version 10") << structure({}, "", {}, "10") << false << false << false << false << 0 << later << "";
    // As a number 4.50 equals 4.5, yet conversion is asked for, so equal value is not enough to be
    // accepted.
    QTest::newRow("version 4.50") << structure({}, "", {}, "4.50") << false << false << false << false << 0
                                  << convert("4.50") << "";
    QTest::newRow("version 4.4") << structure({}, "", {}, "4.4") << false << false << false << false << 0
                                 << convert("4.4") << "";
    QTest::newRow("a version that is no number") << structure({}, "", {}, "new") << false << false << false << false
                                                 << 0 << convert("new") << "";
    // A structure without a ver attribute is reported to the user as version 3.
    QTest::newRow("no version") << "<DB><OO nid=\"2\" seq=\"\"></OO></DB>" << false << false << false << false << 0
                                << convert("3") << "";
    QTest::newRow("OO without nid") << "<DB ver=\"4.5\"><OO seq=\"\"></OO></DB>" << false << false << false << false
                                    << 0 << "" << "Nid not found, parsing stopped";
    QTest::newRow("OO without seq") << "<DB ver=\"4.5\"><OO nid=\"3\"></OO></DB>" << false << false << false << false
                                    << 0 << "" << "Seq not found, parsing stopped";
    // A missing OO loads as an empty structure, while an OO that lacks nid or seq stops the load.
    // Those two failures show in the diagnostics only, not to the user.
    QTest::newRow("no OO at all") << "<DB ver=\"4.5\"></DB>" << false << false << false << true << 1 << "" << "";
}

void TestStructureOwner::localLoad()
{
    QFETCH(QString, container);
    QFETCH(bool, plainFile);
    QFETCH(bool, safetyCopy);
    QFETCH(bool, baseUnavailable);
    QFETCH(bool, result);
    QFETCH(int, loaded);
    QFETCH(QString, shown);
    QFETCH(QString, diagnostic);

    StructureHostStub host;
    const QString path = host.fixture.folder() + '/' + Container;
    // A plain file is written as it is, without compression. The QFile closes at the end of its
    // block, so the text is on disk before the owner reads it.
    if (plainFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(container.toUtf8());
    } else if (!container.isNull()) {
        QVERIFY(writeContainer(path, container));
    }
    if (safetyCopy)
        QVERIFY(writeContainer(path + ".bak", structure({})));
    host.baseUnavailable = baseUnavailable;

    StructureOwner owner(&host);
    MessageCatcher catcher;
    // Starts as true, so a false can only have come from the load. The values -1 and 1 in the
    // loaded column therefore both expect true here.
    bool flag = true;
    QCOMPARE(owner.LoadStructure("Demo", &flag, true), result);
    QCOMPARE(flag, loaded != 0);
    // The stub records a message as "message0:" and its text. Comparing the whole list also proves
    // that nothing more was shown.
    QCOMPARE(host.messages(), shown.isEmpty() ? QStringList() : QStringList{"message0:" + shown});
    if (!diagnostic.isEmpty())
        QVERIFY2(catcher.contains(diagnostic), qPrintable(catcher.messages().join('\n')));
    // The owner takes the project's name only when the load succeeds; a new project without a
    // container counts as success.
    QCOMPARE(owner.projectName(), result ? QStringLiteral("Demo") : QString());
}

void TestStructureOwner::damagedBaseIsSaidToBe_data()
{
    // The enum travels as int, since it is not declared as a metatype here, and is cast back in
    // the test.
    QTest::addColumn<int>("damage");
    QTest::newRow("not a database") << int(ProjectFixture::Damage::NotADatabase);
    QTest::newRow("cut in the header") << int(ProjectFixture::Damage::CutInHeader);
    QTest::newRow("cut in half") << int(ProjectFixture::Damage::CutInHalf);
}

void TestStructureOwner::damagedBaseIsSaidToBe()
{
    QFETCH(int, damage);
    StructureHostStub host;
    // The structure is the sound worked example and only the base is damaged, so the failure below
    // cannot come from the container.
    QVERIFY(host.fixture.createProject(ProjectFixture::workedExample()));
    QVERIFY(host.fixture.damageBase(ProjectFixture::Damage(damage)));
    StructureOwner owner(&host);
    bool flag = true;
    QVERIFY(!owner.LoadStructure("Demo", &flag, true));
    QVERIFY(!flag);
    QCOMPARE(host.messages(), QStringList{"message0:The base of project Demo is damaged"});
}

void TestStructureOwner::loadReadsConstantsFormsAndOrder()
{
    StructureHostStub host;
    // Every part mixes good entries with ones to be dropped. In seq "3,,1,3,x,99" there are a
    // blank, a repeat, a word and an unknown id. Among the forms, 11 has oid -1, 12 has no name,
    // 13 has no oid, 14 has type 4 and 15 has type "x".
    const QString text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\" pname=\"Shop\" pauth=\"Ann\" pcode=\"c1\">"
        "<CC><C n=\"_vat\" v=\"20\" /><C n=\"_vat\" v=\"21\" /><C n=\"_none\" /><C v=\"lost\" /></CC>\n"
        "<OO nid=\"4\" seq=\"3,,1,3,x,99\">"
        + object(1, "Clients", {field(1, 1, "Name")}, 1, "c") + "<O n=\"no id\"><FF nid=\"1\"></FF></O>"
        + object(3, "Orders", {field(1, 1, "No")}, 1, "c") + object(6, "Items", {field(1, 1, "Item")}, 1, "i")
        + "</OO>\n<VF>" + form(1, 10, "Book", 3) + form(1, 11, "No object", -1) + form(1, 12, "", 3)
        + "<FR t=\"1\" id=\"13\" n=\"No oid\"><FF></FF></FR>" + form(4, 14, "Type four", 3)
        + form(1, 15, "Type x", 3).replace("t=\"1\"", "t=\"x\"") + form(2, 16, "Sums", 1, "pr=\"s\" ")
        + "</VF></DB>";
    QVERIFY(writeContainer(host.fixture.folder() + '/' + Container, text));

    StructureOwner owner(&host);
    // The spy is attached before the load, because the signal is sent during it.
    QSignalSpy prefixes(&owner, &StructureOwner::prefixesChanged);
    MessageCatcher catcher;
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    QVERIFY(loaded);
    QCOMPARE(owner.description.name, "Shop");
    QCOMPARE(owner.description.author, "Ann");
    QCOMPARE(owner.description.code, "c1");
    // For a repeated constant the last value wins, one without v is kept as empty, and one without
    // n is dropped.
    QCOMPARE(*owner.getConstants(), (QHash<QString, QString>{{"_vat", "21"}, {"_none", ""}}));
    QCOMPARE(idsOf(owner.objects()), (QList<int>{1, 3, 6}));
    QVERIFY(catcher.contains("object element without id dropped"));
    // Only forms 10 and 16 survive out of seven.
    QCOMPARE(owner.forms().size(), 2);
    QCOMPARE(owner.forms().at(1)->id, 16);
    // Known ids as written, then the objects and forms the display order missed.
    QCOMPARE(owner.order(), (QList<int>{3, 1, 6, 10, 16}));
    // The next id never falls behind an id in use.
    QCOMPARE(owner.nextId(), 17);
    // Prefix "c" is written on two objects but listed once; "s" comes from a form, so objects and
    // forms feed the same list. The signal is sent once for the whole load and not once per
    // prefix.
    QCOMPARE(owner.prefixes(), (QStringList{"c", "i", "s"}));
    QCOMPARE(prefixes.count(), 1);
    QVERIFY(!owner.loadProblems().isEmpty());
}

void TestStructureOwner::colourConditions_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("condition");

    // The stored condition, in Base64 in the fla attribute. It is the fallback when fid names no
    // field of the object.
    const QString kept = omXml::attr("fla", omXml::toBase64("[Other]=1"));
    // The condition is put together from prefix, name, operator and value: field 2 has pr "a" and
    // name "Sum", code 2 is ">=" and val is 10, which gives "[aSum]>=10".
    QTest::newRow(">=") << " fid=\"2\" cond=\"2\" val=\"10\"" << "[aSum]>=10";
    QTest::newRow("!=") << " fid=\"2\" cond=\"6\" val=\"x\"" << "[aSum]!=x";
    // A code without an operator still gives a condition, with the value set straight after the
    // field.
    QTest::newRow("code 0: no operator") << " fid=\"2\" cond=\"0\" val=\"10\"" << "[aSum]10";
    QTest::newRow("code 9: no operator") << " fid=\"2\" cond=\"9\" val=\"10\"" << "[aSum]10";
    QTest::newRow("no compared field") << " fid=\"-1\" cond=\"2\" val=\"10\"" + kept << "[Other]=1";
    QTest::newRow("a field the object lacks") << " fid=\"8\" cond=\"2\" val=\"10\"" + kept << "[Other]=1";
}

void TestStructureOwner::colourConditions()
{
    QFETCH(QString, attributes);
    QFETCH(QString, condition);
    StructureHostStub host;
    StructureOwner owner(&host);
    const QString text = structure(
        {object(1, "A", {field(1, 1, "N"), field(2, 2, "Sum", " pr=\"a\""), field(3, 23, "Debtor", attributes)})});
    QVERIFY(owner.LoadStructure(text, "1"));
    // The cast is unchecked and relies on field 3 being created as type 23; another type there
    // would make the read undefined.
    QCOMPARE(static_cast<omColorField *>(owner.getObject(1)->fieldById(3))->condition, condition);
}

void TestStructureOwner::serverStructure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("objects");
    QTest::addColumn<int>("constants");

    const QStringList objects{object(1, "A", {field(1, 1, "N")}), object(3, "C", {field(1, 1, "N")}),
                              object(5, "E", {field(1, 1, "N")})};
    const QString constants = "<CC><C n=\"k\" v=\"v\" /></CC>";
    // seq gives the order and the allowed ids only filter it: of "3,1,3,5" the repeat of 3 and the
    // id 5 fall out, which leaves 3, 1. Object 5 is still loaded, just not shown in the order.
    QTest::newRow("allowed ids filter the order; every object is loaded")
        << structure(objects, "3,1,3,5") << "1,,3,x,7" << true << QList<int>{3, 1} << QList<int>{1, 3, 5} << 0;
    QTest::newRow("allowed ids missing from seq stay out")
        << structure(objects, "1") << "1,3" << true << QList<int>{1} << QList<int>{1, 3, 5} << 0;
    // Constants stand before OO and are kept although the load then fails; objects from the OO
    // element without seq are not.
    QTest::newRow("no seq: false, the constants read")
        << "<DB>" + constants + "<OO nid=\"6\">" + objects.join("") + "</OO></DB>" << "1" << false << QList<int>()
        << QList<int>() << 1;
    QTest::newRow("no OO") << "<DB>" + constants + "</DB>" << "1" << false << QList<int>() << QList<int>() << 1;
    QTest::newRow("not XML") << "<DB><OO" << "1" << false << QList<int>() << QList<int>() << 0;
    QTest::newRow("empty") << "" << "1" << false << QList<int>() << QList<int>() << 0;
}

void TestStructureOwner::serverStructure()
{
    QFETCH(QString, text);
    QFETCH(QString, ids);
    QFETCH(bool, result);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, objects);
    QFETCH(int, constants);

    StructureHostStub host;
    StructureOwner owner(&host);
    QCOMPARE(owner.LoadStructure(text, ids), result);
    QCOMPARE(owner.order(), order);
    QCOMPARE(idsOf(owner.objects()), objects);
    QCOMPARE(owner.getConstants()->size(), constants);
    // A structure received from a server is never saved into a local project.
    QVERIFY(!owner.saveStructure());
}

void TestStructureOwner::objectsOfAnotherProject()
{
    StructureHostStub host;
    StructureOwner owner(&host);
    // A project that does not exist gives an empty list.
    QVERIFY(owner.loadObjectsFromStructure("Nothing").isEmpty());
    QVERIFY(QDir().mkpath(host.fixture.projectFolder("Other")));
    QVERIFY(writeContainer(host.fixture.projectFolder("Other") + "/" + Container,
                           structure({object(2, "B", {field(1, 1, "N")}), object(4, "D", {field(1, 1, "N")})})));
    // The objects belong to the caller and do not enter the owner's own list, so the test has to
    // delete them.
    const QList<omObject *> objects = owner.loadObjectsFromStructure("Other");
    QCOMPARE(idsOf(objects), (QList<int>{2, 4}));
    QVERIFY(owner.objects().isEmpty());
    qDeleteAll(objects);
}

void TestStructureOwner::savedWorkedExampleIsTheSameText()
{
    StructureHostStub host;
    const QString path = host.fixture.folder() + '/' + Container;
    const QString example = ProjectFixture::workedExample();
    QVERIFY(writeContainer(path, example));
    StructureOwner owner(&host);
    bool loaded = false;
    QVERIFY2(owner.LoadStructure("Demo", &loaded, true), qPrintable(host.shown.join('\n')));
    QVERIFY(loaded);
    // The spy is created after the load, so the one signal counted below is that of the save.
    QSignalSpy changed(&owner, &StructureOwner::StructChanged);
    QVERIFY(owner.saveStructure());
    QCOMPARE(changed.count(), 1);
    // The text has to match character for character: attribute order, blanks and escapes all
    // survive a load followed by a save.
    QCOMPARE(readContainer(path), example);
    QVERIFY(!QFile::exists(path + ".bak"));
    QVERIFY(!QFile::exists(path + ".new"));

    // A second owner knows nothing but the file, so what it finds was really stored.
    StructureOwner again(&host);
    QVERIFY(again.LoadStructure("Demo", &loaded, true));
    QCOMPARE(again.structureText(), example);
    QCOMPARE(again.description.name, "Demo \"Shop\" & Co");
    QCOMPARE(again.getConstants()->value("_firm"), "A&B <Ltd>");
}

void TestStructureOwner::hostileTextsSurviveSaveAndLoad()
{
    StructureHostStub host;
    StructureOwner owner(&host);
    bool loaded = false;
    // No container exists yet, so this starts a new project. The owner can be filled and saved
    // from here, although loaded is false.
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    // Each part catches one mistake. "%3" would be replaced by chained arg() calls, "&amp;" and
    // "&#10;" would change if decoded twice, and a raw tab or line break in an attribute would be
    // read back as a blank.
    const QString hostile = "a \"quoted\" <tag> & %3 &amp; &#10; &#x41;\ttab\nline";
    owner.description.name = hostile;
    owner.description.remarks = "%1%2";
    owner.getConstants()->insert(hostile, hostile);
    // Storing a new object also saves the structure; there is no separate save before the second
    // owner loads.
    QVERIFY(owner.storeNewObject(omObject(5, hostile, -1)));

    StructureOwner again(&host);
    QVERIFY(again.LoadStructure("Demo", &loaded, true));
    QCOMPARE(again.description.name, hostile);
    QCOMPARE(again.description.remarks, "%1%2");
    QCOMPARE(again.getConstants()->value(hostile), hostile);
    QCOMPARE(again.getObject(5)->name, hostile);
    // Object 0 was never added by the test. The save includes it, but it stays out of the display
    // order.
    QCOMPARE(again.getObject(0)->name, "~Objects and forms");
    QCOMPARE(again.order(), QList<int>{5});
}

void TestStructureOwner::firstSaveOfANewProject()
{
    StructureHostStub host;
    StructureOwner owner(&host);
    // Starts as true, so the check below proves that the load itself set it to false.
    bool loaded = true;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    QVERIFY(!loaded);
    QVERIFY(owner.saveStructure());
    const QString path = host.fixture.folder() + '/' + Container;
    QVERIFY(!QFile::exists(path + ".bak"));
    // The objects-and-forms object alone, and an empty display order.
    QCOMPARE(readContainer(path),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\" pname=\"\" pauth=\"\" psite=\"\" pemail=\"\"  "
             "pcode=\"\" ppass=\"\" prem=\"\">\n<OO nid=\"1\" seq=\"\"><O id=\"0\" t=\"1\" n=\"~Objects and forms\" "
             "t_d=\"Detail\" sf=\"-1\" s=\"1\" sf2=\"-1\" s2=\"1\" lp=\"1\" ><FF nid=\"2\"><F id=\"1\" t=\"1\" d=\"1\" "
             "tab=\"1\" n=\"Name\" sub=\"1\"/></FF></O></OO>\n<VF></VF></DB>");
}

void TestStructureOwner::failedSaveKeepsTheProject_data()
{
    QTest::addColumn<bool>("newPathBlocked");
    QTest::addColumn<bool>("damageWrites");
    QTest::addColumn<bool>("liveBroken");
    QTest::addColumn<bool>("diskFull");
    // What the user is told besides "Error save structure"; %1 is the project folder.
    QTest::addColumn<QString>("cause");

    // The test makes a directory where the new container should go, so opening it fails with
    // EISDIR. The expected text comes from strerror at run time, because its wording depends on
    // the system and the locale.
    QTest::newRow("the container cannot be written")
        << true << false << false << false << QString::fromLocal8Bit(std::strerror(EISDIR));
    QTest::newRow("the written container does not read back") << false << true << false << false << QString();
    // The live file is broken and the new write is truncated too, which leaves the safety copy as
    // the only good text; the save has to put it back under the container's name.
    QTest::newRow("a damaged container gets the good safety copy back")
        << false << true << true << false << QString();
    QTest::newRow("the disk is full") << false << false << false << true
                                      << "There is not enough space on the disk at %1.";
}

void TestStructureOwner::failedSaveKeepsTheProject()
{
    QFETCH(bool, newPathBlocked);
    QFETCH(bool, damageWrites);
    QFETCH(bool, liveBroken);
    QFETCH(bool, diskFull);
    QFETCH(QString, cause);

    StructureHostStub host;
    const QString folder = host.fixture.folder();
    const QString path = folder + '/' + Container;
    // Declared after the host and before the owner, so at the end the owner goes first, then the
    // disk, and the host with its folder last.
    std::unique_ptr<MemoryDisk> disk;
    if (diskFull) {
        disk = std::make_unique<MemoryDisk>(folder, "256k");
        QVERIFY2(disk->isReady(),
                 "a memory disk is mounted over the project folder (the suite runs as root, as CI does)");
    }
    const QString good = structure({object(1, "A", {field(1, 1, "N")})}, "1");
    QVERIFY(writeContainer(path, good));
    Owner owner(&host);
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    // The disk is filled only now, because the container has to be written and loaded before space
    // runs out.
    if (disk)
        QVERIFY(disk->fill());

    if (newPathBlocked)
        QVERIFY(QDir().mkpath(path + ".new/blocked"));
    // The owner has already read the good structure, so only the file is broken, not what is in
    // memory. The good text is copied to ".bak" before the live file is truncated.
    if (liveBroken) {
        QVERIFY(QFile::copy(path, path + ".bak"));
        QFile live(path);
        QVERIFY(live.open(QIODevice::WriteOnly | QIODevice::Truncate));
        live.write("broken");
    }
    owner.damageWrites = damageWrites;
    // Makes the text to be saved differ from the stored one; otherwise a wrongly replaced
    // container would compare equal to good.
    owner.getObject(1)->name = "Changed";
    QSignalSpy changed(&owner, &StructureOwner::StructChanged);
    QVERIFY(!owner.saveStructure());
    QCOMPARE(changed.count(), 0);
    // Only the full-disk cause holds a "%1"; arg() returns the other texts unchanged.
    QCOMPARE(owner.saveFailure(), cause.arg(folder));
    QCOMPARE(readContainer(path), good);
    QVERIFY(!QFile::exists(path + ".bak"));
    // In the blocked row ".new" is the directory made by the test, so only the other rows can
    // demand that nothing is left under that name.
    if (!newPathBlocked)
        QVERIFY(!QFile::exists(path + ".new"));

    // The next save that works replaces the old structure.
    QDir(path + ".new").removeRecursively();
    if (disk)
        QVERIFY(disk->makeRoom());
    // The same owner tries again: a failed save must leave it able to save, and the success must
    // clear the old failure text.
    owner.damageWrites = false;
    QVERIFY(owner.saveStructure());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(owner.saveFailure(), QString());
    QVERIFY(readContainer(path).contains("n=\"Changed\""));
}

void TestStructureOwner::baseChangesWaitForTheSave()
{
    StructureHostStub host;
    const QString path = host.fixture.folder() + '/' + Container;
    const QString text = structure({object(1, "A", {field(1, 1, "N"), field(2, 2, "Price"), field(3, 3, "Due")})},
                                   "1");
    QVERIFY(host.fixture.createProject(text));
    QFile::remove(path);
    QVERIFY(writeContainer(path, text));
    StructureOwner owner(&host);
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    // Object 1 is stored in table t1 and its field 2 in column f2. The lambda asks the base anew
    // at each call, so it shows the state at that moment.
    const auto columns = [&] {
        return ProjectFixture::firstColumn(host.fixture.base(), "SELECT name FROM pragma_table_info('t1')");
    };
    QVERIFY(columns().contains("f2"));

    // The edit works on a copy with fields of its own: index 1 is field 2, "Price", and deleting
    // it here leaves the owner's object whole, as the check after the failed save shows.
    omObject edited(*owner.getObject(1));
    delete edited.fields.takeAt(1);
    edited.fields << omField::createField(1, edited.nextFieldId++, "Note");

    // A save that fails: the base keeps the column, the structure the field.
    QVERIFY(QDir().mkpath(path + ".new/blocked"));
    // The blocked ".new" path makes the save fail. If the column were dropped before the structure
    // is stored, the old structure would name a column that no longer exists.
    QVERIFY(!owner.storeEditedObject(edited));
    QVERIFY(owner.getObject(1)->fieldById(2));
    QVERIFY(columns().contains("f2"));
    QVERIFY(!owner.removeObject(1));
    QVERIFY(owner.getObject(1));
    QCOMPARE(owner.order(), QList<int>{1});
    // The count is 0 because the table has no rows; the point is that the query still finds the
    // table after the failed removal.
    QCOMPARE(ProjectFixture::firstColumn(host.fixture.base(), "SELECT COUNT(*) FROM t1"), QStringList{"0"});

    // Saved: the column of the removed field goes, the new field has its column.
    QVERIFY(QDir(path + ".new").removeRecursively());
    QVERIFY(owner.storeEditedObject(edited));
    QVERIFY(!owner.getObject(1)->fieldById(2));
    QVERIFY(!columns().contains("f2"));
    // The new field took its number from nextFieldId, which was 500, so its column is f500.
    QVERIFY(columns().contains("f500"));
    QVERIFY(owner.removeObject(1));
    QVERIFY(ProjectFixture::firstColumn(host.fixture.base(), "SELECT name FROM sqlite_master WHERE name='t1'")
                .isEmpty());
    QVERIFY(owner.order().isEmpty());
}

void TestStructureOwner::hostileTextIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");

    // DB is itself the first level, so nested(64) holds 63 x elements and is the deepest text that
    // still loads.
    const auto nested = [](int levels) -> QString {
        return QStringLiteral("<DB ver=\"4.5\">") + QString("<x>").repeated(levels - 1)
               + QString("</x>").repeated(levels - 1) + QStringLiteral("</DB>");
    };
    // Attributes " a0=\"v\" a1=\"v\" ..." of one element, each value holding what the count of
    // the raw text must pass over.
    const auto attributes = [](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral(" a%1=\"x=y>z '\"").arg(i);
        return text;
    };
    QTest::newRow("40 000 attributes on one element")
        << "<DB ver=\"4.5\"><OO nid=\"1\" seq=\"\"" + attributes(40000) + "/></DB>" << true;
    QTest::newRow("129 attributes on one element")
        << "<DB ver=\"4.5\"><OO nid=\"1\" seq=\"\"/><VF" + attributes(129) + "/></DB>" << true;
    // The 128 generated attributes and ver make 129, so the root is counted like any other
    // element.
    QTest::newRow("129 attributes on the root") << "<DB" + attributes(128) + " ver=\"4.5\"></DB>" << true;
    // The text at the limit, with markup-like content in a comment and in character data. Pairs
    // such as "a=b" in those places must not be counted as attributes.
    QTest::newRow("128 attributes load")
        << "<?xml version=\"1.0\"?><!-- <a b=c> --><DB ver=\"4.5\"><OO nid=\"1\" seq=\"\"/><VF"
               + attributes(128) + "><![CDATA[ <x a=b c=d> ]]></VF></DB>"
        << false;
    QTest::newRow("30 000 nested elements") << nested(30000) << true;
    QTest::newRow("65 nested elements") << nested(65) << true;
    QTest::newRow("64 nested elements load") << nested(64) << false;
    // About 190000 characters of input would expand to 40000 * 50000, that is two billion. The
    // text therefore has to be refused before any entity is replaced.
    QTest::newRow("an internal entity repeated 50 000 times")
        << "<?xml version=\"1.0\"?><!DOCTYPE DB [<!ENTITY a \"" + QString(40000, 'a') + "\">]><DB ver=\"4.5\">"
               + QString("&a;").repeated(50000) + "</DB>"
        << true;
    // The document type alone is reason enough to refuse, whether or not it declares an entity.
    QTest::newRow("a document type without entities") << "<!DOCTYPE DB><DB ver=\"4.5\"></DB>" << true;
    QTest::newRow("an external entity") << "<!DOCTYPE DB [<!ENTITY e SYSTEM \"/etc/passwd\">]><DB ver=\"4.5\">&e;</DB>"
                                        << true;
    // The objects are read while the text is; a text that breaks behind them keeps none.
    QTest::newRow("objects and forms before a broken end")
        << "<DB ver=\"4.5\"><OO nid=\"2\" seq=\"1\"><O id=\"1\" n=\"A\"><FF nid=\"1\"></FF></O></OO><VF>"
               + form(1, 3, "Book", 1) + "</VF><CC></DB>"
        << true;
    QTest::newRow("a root element of another name")
        << "<html ver=\"4.5\">\n<OO nid=\"2\" seq=\"1\"><O id=\"1\" n=\"A\"><FF nid=\"1\"></FF></O></OO></html>" << true;
}

// Every reader of a structure text refuses a hostile one before it builds a document, and the
// file that held it is never saved over.
void TestStructureOwner::hostileTextIsRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);

    StructureHostStub host;
    const QString path = host.fixture.folder() + '/' + Container;
    // The same text is tried as a compressed container and as a plain file, since the load accepts
    // both.
    for (const bool plainFile : {false, true}) {
        if (plainFile) {
            QFile::remove(path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        } else {
            QVERIFY(writeContainer(path, text));
        }
        const QByteArray stored = fileBytes(path);
        StructureOwner owner(&host);
        bool loaded = false;
        // The host is shared by both rounds, so messages of the first have to go before the second
        // is compared.
        host.shown.clear();
        QCOMPARE(owner.LoadStructure("Demo", &loaded, true), !refused);
        QCOMPARE(loaded, !refused);
        if (!refused)
            continue;
        QCOMPARE(host.messages(), QStringList{"message0:Structure contains errors"});
        // After a refused load the owner must not save: its lists are empty and would replace the
        // file that the user may still want to repair.
        QVERIFY(!owner.saveStructure());
        QCOMPARE(fileBytes(path), stored);
    }
    if (!refused)
        return;
    StructureOwner server(&host);
    QVERIFY(!server.LoadStructure(text, "1"));
    // The row with another root name is left to the two loads above; the direct checks below are
    // made for the other refused rows.
    if (!text.startsWith("<html")) {
        QVERIFY(!DB::StructureTextSafe(text));
        QVERIFY(DB::StructureObjects(text).isEmpty());
        QVERIFY(DB::StructureForms(text).isEmpty());
    }
}

// The markup check reads only the text it is given: a text cut after "<" is refused as the
// unfinished text it is, never for the character after its end ("!", a document type).
void TestStructureOwner::markupCheckStaysInsideTheText()
{
    // fromRawData does not copy, so the "!" in the buffer really stands right behind the six
    // characters of the text. A copied string would end in a zero there and hide a read past the
    // end. The buffer is static and outlives the text.
    static const QChar buffer[] = {'<', 'D', 'B', '/', '>', '<', '!'};
    const QString text = QString::fromRawData(buffer, 6);
    QCOMPARE(text, QString("<DB/><"));
    MessageCatcher catcher;
    QVERIFY(!DB::StructureTextSafe(text));
    QVERIFY(!catcher.contains("document type"));
    QVERIFY(catcher.contains("structure text refused"));
}

// Well-formed, but longer than the limit: refused before it is read.
void TestStructureOwner::oversizedTextIsRefused()
{
    const QString text = "<DB ver=\"4.5\">" + QString(1000, ' ') + "</DB>";
    MessageCatcher catcher;
    // The limit is inclusive. The text has 14 + 1000 + 5 = 1019 characters, so it passes at 1019
    // and is refused at 1018.
    QVERIFY(DB::StructureTextSafe(text, text.size()));
    QVERIFY(!DB::StructureTextSafe(text, text.size() - 1));
    QVERIFY(catcher.contains("longer than"));
}

void TestStructureOwner::damagedStructureIsSavedOnlyWithConsent_data()
{
    // Bytes and not text, because one row holds 0xff 0xfe, which a QString could not carry into
    // the file unchanged.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");

    const QString a = object(1, "A", {field(1, 1, "N")});
    QTest::newRow("two objects with one id")
        << structure({a, object(1, "Twin", {field(1, 1, "N")})}, "1").toUtf8()
        << "Object 1 \"Twin\": the id is taken by an earlier object or form";
    // Objects and forms share one range of ids, so a form may not reuse the id of an object
    // either.
    QTest::newRow("an object and a form with one id")
        << structure({a}, "1", {form(1, 1, "Book", 1)}).toUtf8()
        << "Form 1 \"Book\": the id is taken by an earlier object or form";
    QTest::newRow("bytes that are no UTF-8")
        << structure({a}, "1").toUtf8().replace("n=\"N\"", "n=\"N\xff\xfe\"")
        << "the structure file holds bytes that are no UTF-8; each was read as U+FFFD";
    QTest::newRow("a field without id")
        << structure({object(1, "A", {field(1, 1, "N"), "<F t=\"1\" n=\"Lost\"/>"})}, "1").toUtf8()
        << "Object 1 \"A\": a field without id was passed over";
}

// A structure read with problems says so once, and its file is replaced only on the user's yes.
void TestStructureOwner::damagedStructureIsSavedOnlyWithConsent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);

    StructureHostStub host;
    const QString path = host.fixture.folder() + '/' + Container;
    // Written directly, since the helper takes a QString and would encode it into valid UTF-8.
    QVERIFY(zizip::write(QFile::encodeName(path).constData(), bytes));
    const QByteArray stored = fileBytes(path);
    StructureOwner owner(&host);
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    QVERIFY(loaded);
    QVERIFY2(owner.loadProblems().join('\n').contains(problem), qPrintable(owner.loadProblems().join('\n')));
    // All problems go into one long message, so a structure with many of them does not show a row
    // of windows.
    QCOMPARE(host.messages().size(), 1);
    QVERIFY(host.messages().at(0).startsWith("long:Structure contains errors:"));
    QVERIFY(host.messages().at(0).contains(problem));

    host.shown.clear();
    // The first save gets a no. It has to ask exactly once, return false and leave the stored
    // bytes alone.
    host.answers = {false};
    QVERIFY(!owner.saveStructure());
    QCOMPARE(host.messages().size(), 1);
    QVERIFY(host.messages().at(0).startsWith("ask:"));
    QCOMPARE(fileBytes(path), stored);

    // A yes replaces the file, and the question is settled with it: the save after this one asks
    // and shows nothing.
    host.answers = {true};
    QVERIFY(owner.saveStructure());
    QVERIFY(fileBytes(path) != stored);
    host.shown.clear();
    QVERIFY(owner.saveStructure());
    QVERIFY(host.messages().isEmpty());
}

// A table "t<id>" left by a save that never finished is not inherited by the next new object.
void TestStructureOwner::nextIdPassesLeftoverTables()
{
    StructureHostStub host;
    QVERIFY(host.fixture.createProject(structure({object(1, "A", {field(1, 1, "N")})}, "1")));
    // Only t31 is a plain object table. "t1_31" has a second number after an underscore, and
    // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647; neither may move
    // the next id.
    QVERIFY(host.fixture.runScript("CREATE TABLE t31 (f0 INTEGER PRIMARY KEY, f1 TEXT);\n"
                                   "INSERT INTO t31 (f1) VALUES ('kept');\n"
                                   "CREATE TABLE t1_31 (f0 INTEGER PRIMARY KEY, f1 INTEGER, f2 INTEGER);\n"
                                   "CREATE TABLE t99999999999 (f0 INTEGER);"));
    StructureOwner owner(&host);
    MessageCatcher catcher;
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    // The structure alone would allow a lower id, but table t31 is in the base, so counting goes
    // on at 31 + 1.
    QCOMPARE(owner.nextId(), 32);
    QVERIFY2(catcher.contains("tables of no object in the structure, left untouched: t31"),
             qPrintable(catcher.messages().join('\n')));
    QVERIFY(owner.storeNewObject(omObject(owner.takeNextId(), "New", -1)));
    QCOMPARE(owner.getObjectByName("New")->id, 32);
    // The row in t31 is still there after the new object got its own table, so the leftover was
    // neither reused nor dropped.
    QCOMPARE(ProjectFixture::firstColumn(host.fixture.base(), "SELECT f1 FROM t31"), QStringList{"kept"});
}

// The new container's data and folder entry reach the disk before it replaces the old one, so a
// power loss leaves one of the two whole.
void TestStructureOwner::savedContainerIsFlushedBeforeItTakesItsName()
{
    StructureHostStub host;
    const QString folder = host.fixture.folder();
    const QString path = folder + '/' + Container;
    QVERIFY(writeContainer(path, structure({object(1, "A", {field(1, 1, "N")})}, "1")));
    StructureOwner owner(&host);
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    QStringList seen;
    // The observer holds a reference to the local list, so it is removed before any check can
    // leave the function. This is also why the result goes into a variable first.
    FileSync::setObserver([&seen](const QString &line) { seen << line; });
    const bool saved = owner.saveStructure();
    FileSync::setObserver(nullptr);
    QVERIFY(saved);
    const QString fresh = path + ".new";
    // The order is the point. Data is synced under the ".part" name before the file becomes
    // ".new", and the folder is synced after each rename, so the name "Vexa4_5.vst" never refers
    // to data that is not yet on disk.
    QCOMPARE(seen, (QStringList{"sync " + fresh + ".part", "rename " + fresh + ".part " + fresh, "sync " + folder,
                                "rename " + fresh + " " + path, "sync " + folder}));
}

// A new object whose save is killed at any step: the project loads with every committed record,
// with the object or without it, and a later object never inherits the table the killed save
// made.
void TestStructureOwner::killedSaveLosesNothing()
{
    StructureHostStub host;
    QVERIFY(host.fixture.createProject(structure({object(1, "A", {field(1, 1, "N")})}, "1")));
    QCOMPARE(host.fixture.insertRow("t1", {{"f1", "kept"}}), 1);
    // Closed here and at the end of each round, so that the base is not held open while the child
    // works on it.
    host.fixture.closeBase();
    // The work done in the child: load the project, take the next id and store one object with one
    // field. It makes an owner of its own, so nothing in the parent's memory is changed.
    const auto addObject = [&host] {
        StructureOwner owner(&host);
        bool loaded = false;
        if (!owner.LoadStructure("Demo", &loaded, true))
            return;
        omObject added(owner.takeNextId(), "New", 2);
        added.fields << omField::createField(1, 1, "Name");
        owner.storeNewObject(added);
    };
    int step = 1;
    // The kill comes one step later in each round. The loop ends after the first round in which
    // the child gets to its end, so the number of steps need not be known here.
    for (bool killed = true; killed; ++step) {
        killed = KilledChild::stopsAt(step, addObject);
        StructureOwner owner(&host);
        bool loaded = false;
        QVERIFY(owner.LoadStructure("Demo", &loaded, true));
        QVERIFY(loaded);
        QCOMPARE(ProjectFixture::firstColumn(host.fixture.base(), "SELECT f1 FROM t1"), QStringList{"kept"});
        const QList<int> tables = DB::ObjectTableIds(host.fixture.base());
        // The id list ends with the highest table number, and the next id has to lie above it,
        // even when that table belongs to a save that was killed before its object was stored.
        QVERIFY(owner.nextId() > tables.last());
        // The save takes effect at its last rename, the fourth step.
        QCOMPARE(owner.getObjectByName("New") != nullptr, !killed || step > 4);
        host.fixture.closeBase();
    }
    // Guards the loop itself: had the child finished at once, the rounds that kill it before the
    // last rename would not have run.
    QVERIFY2(step > 4, qPrintable(QString::number(step)));
}

void TestStructureOwner::textShapesReadPartByPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("objects");
    QTest::addColumn<QList<int>>("forms");
    QTest::addColumn<QString>("constant");

    const QString a = object(1, "A", {field(1, 1, "N")});
    // The name holds the characters "&#0060;" literally. The object has to give them back
    // undecoded, while the constant in the first row is written raw and decodes to "v <".
    const QString b = object(2, "B <&#0060;>", {field(1, 1, "N")});
    // The O element inside the comment after the form must not be read as an object.
    QTest::newRow("constants after the objects, blanks and comments between the parts")
        << "<?xml version=\"1.0\"?>\n<DB ver=\"4.5\">\n <!-- a -->\n<OO nid=\"5\" seq=\"\">\n  " + a + " \n " + b
               + "</OO>\n<VF>\n" + form(1, 3, "Book", 1) + "<!-- <O id=\"9\"/> -->\n</VF><CC><C n=\"k\" v=\"v &#0060;\" /></CC></DB>"
        << QList<int>{1, 2} << QList<int>{3} << "v <";
    // The second OO would give nid 9 and object 2. The next id stays 5, which shows that only the
    // first OO counts.
    QTest::newRow("a second OO and VF are not read")
        << "<DB ver=\"4.5\"><OO nid=\"5\" seq=\"\">" + a + "</OO><VF>" + form(1, 3, "Book", 1) + "</VF><OO nid=\"9\" seq=\"\">"
               + b + "</OO><VF>" + form(1, 4, "Other", 1) + "</VF></DB>"
        << QList<int>{1} << QList<int>{3} << "";
    QTest::newRow("empty elements written short")
        << "<DB ver=\"4.5\"><CC/><OO nid=\"5\" seq=\"\"/><VF/></DB>" << QList<int>() << QList<int>() << "";
    // The "<O id=" within the character data is text, so it neither starts a new piece nor ends
    // the one around it.
    QTest::newRow("an object with text and character data in it")
        << "<DB ver=\"4.5\"><OO nid=\"5\" seq=\"\"><O id=\"1\" n=\"A\">x<![CDATA[<O id=\"8\">]]><FF nid=\"2\">"
               + field(1, 1, "N") + "</FF></O></OO></DB>"
        << QList<int>{1} << QList<int>() << "";
}

// Each object and form is read from its own piece of the text; what surrounds the pieces does
// not change what is read.
void TestStructureOwner::textShapesReadPartByPart()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, objects);
    QFETCH(QList<int>, forms);
    QFETCH(QString, constant);

    StructureHostStub host;
    StructureOwner owner(&host);
    QVERIFY(owner.LoadStructure(text, "1,2,3"));
    QCOMPARE(idsOf(owner.objects()), objects);
    QList<int> formIds;
    for (const omForm *read : owner.forms())
        formIds << read->id;
    QCOMPARE(formIds, forms);
    QCOMPARE(owner.getConstants()->value("k"), constant);
    // The first OO has nid 5 in each row, above the ids in use, so the value is taken as written.
    QCOMPARE(owner.nextId(), 5);
    if (objects.size() == 2)
        QCOMPARE(owner.getObject(2)->name, "B <&#0060;>");
    // The two separate readers must agree with the owner. What they return belongs to the caller
    // and is deleted below.
    const QList<omObject *> alone = DB::StructureObjects(text);
    const QList<omForm *> aloneForms = DB::StructureForms(text);
    QCOMPARE(idsOf(alone), objects);
    QCOMPARE(aloneForms.size(), forms.size());
    qDeleteAll(alone);
    qDeleteAll(aloneForms);
}

void TestStructureOwner::composedTextIsCheckedPieceByPiece_data()
{
    // readHead and readObjects make the text that was read earlier, head, objects and tail the
    // text about to be saved. An empty readHead means that no piece is known yet.
    QTest::addColumn<QString>("readHead");
    QTest::addColumn<QStringList>("readObjects");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<bool>("passes");

    const QString head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\">\n<OO nid=\"20\" seq=\"\">";
    const QString a = object(1, "A", {field(1, 1, "N")});
    const QString b = object(2, "B", {field(1, 1, "N")});
    // FF is opened and never closed, so the piece cannot be read even though the rest of the text
    // is sound.
    const QString broken = "<O id=\"2\" n=\"B\"><FF></O>";
    const QString tail = "</VF></DB>";
    QTest::newRow("the pieces as they were read") << head << QStringList{a, b} << head << QStringList{a, b} << tail << true;
    QTest::newRow("new pieces, none read before") << QString() << QStringList() << head << QStringList{a, b} << tail << true;
    QTest::newRow("a piece that is no XML beside pieces as read")
        << head << QStringList{a, b} << head << QStringList{a, broken} << tail << false;
    QTest::newRow("a skeleton that is no XML around pieces as read")
        << head << QStringList{a, b} << head << QStringList{a, b} << "</VF>" << false;
    // Read under the root's namespace the piece was sound; under a root without it, it is not.
    const QString prefixed = "<O id=\"3\" n=\"P\" p:x=\"1\"><FF nid=\"2\"/></O>";
    QString namespaced = head;
    namespaced.replace("<DB ver=\"4.5\">", "<DB ver=\"4.5\" xmlns:p=\"urn:p\">");
    QTest::newRow("a piece read under a namespace of the root")
        << namespaced << QStringList{a, prefixed} << head << QStringList{a, prefixed} << tail << false;
    // The piece alone has MaxStructureDepth - 1 levels: O and the X elements in it. Inside DB and
    // OO it reaches MaxStructureDepth + 1, so its depth has to be judged by where it stands.
    QString deep = "<O id=\"4\" n=\"D\">";
    for (int level = 0; level < DB::MaxStructureDepth - 2; ++level)
        deep += "<X>";
    for (int level = 0; level < DB::MaxStructureDepth - 2; ++level)
        deep += "</X>";
    deep += "</O>";
    QTest::newRow("a piece nested deeper than a structure may be")
        << QString() << QStringList() << head << QStringList{a, deep} << tail << false;
}

// The save's check reads the text with its pieces left out, and each piece unless it is one read
// before at such a place: what it accepts the next load accepts as a whole.
void TestStructureOwner::composedTextIsCheckedPieceByPiece()
{
    QFETCH(QString, readHead);
    QFETCH(QStringList, readObjects);
    QFETCH(QString, head);
    QFETCH(QStringList, objects);
    QFETCH(QString, tail);
    QFETCH(bool, passes);

    const QStringList forms{form(1, 30, "Book", 1)};
    // The set of pieces already known to be sound. Splitting the earlier text fills it, and the
    // check below may then skip those pieces.
    DB::PieceDigests proven;
    if (!readHead.isEmpty()) {
        DB::StructureParts parts;
        QVERIFY(DB::SplitStructureText(composed(readHead, readObjects, forms).text, &parts));
        proven = parts.pieces;
    }
    const DB::ComposedStructure text = composed(head, objects, forms, tail);
    MessageCatcher catcher;
    // The quick check and the check of the whole text have to agree, both when they accept and
    // when they refuse.
    QCOMPARE(DB::ComposedStructureSafe(text, &proven), passes);
    QCOMPARE(DB::StructureTextSafe(text.text), passes);
    // Two objects and one form leave three entries, whatever was known before. A second check of
    // the same text must not change the set.
    if (passes) {
        // Every piece of a text that passed is known.
        QCOMPARE(int(proven.size()), objects.size() + forms.size());
        const DB::PieceDigests before = proven;
        QVERIFY(DB::ComposedStructureSafe(text, &proven));
        QCOMPARE(proven, before);
    }
}

void TestStructureOwner::saveOfAnUnreadableObjectKeepsTheContainer()
{
    StructureHostStub host;
    const QString path = host.fixture.folder() + '/' + Container;
    const QString good = structure({object(1, "A", {field(1, 1, "N")}), object(2, "B", {field(1, 1, "N")})}, "1,2");
    QVERIFY(writeContainer(path, good));
    StructureOwner owner(&host);
    bool loaded = false;
    QVERIFY(owner.LoadStructure("Demo", &loaded, true));
    // The object now owns the broken field. The fault appears only when the object is serialized,
    // so the save has to find it in the text it made.
    owner.getObject(2)->fields << new BrokenField;
    MessageCatcher catcher;
    QVERIFY(!owner.saveStructure());
    QCOMPARE(readContainer(path), good);
    QVERIFY(!QFile::exists(path + ".new"));
    QVERIFY(!QFile::exists(path + ".bak"));

    // Without it the same owner saves.
    delete owner.getObject(2)->fields.takeLast();
    QVERIFY(owner.saveStructure());
    StructureOwner again(&host);
    QVERIFY(again.LoadStructure("Demo", &loaded, true));
    // Object 0 was not in the first container; the successful save added it and the load lists it
    // first.
    QCOMPARE(idsOf(again.objects()), (QList<int>{0, 1, 2}));
}

void TestStructureOwner::containerReadsAsTheText_data()
{
    QTest::addColumn<QString>("text");
    // The caller's claim that RewriteStructureText returns this text unchanged. When it is false,
    // the comparison has to go through the rewrite as a load would.
    QTest::addColumn<bool>("rewriteKeepsIt");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("readsAs");

    const QString plain = structure({object(1, "A \"&#0034;\" \u00e9\U0001F600", {field(1, 1, "N")})});
    QTest::newRow("the text as written") << plain << true << false << true;
    QTest::newRow("a container cut short") << plain << true << true << false;
    // The next load decodes "&amp;" once more.
    QTest::newRow("a text the rewrite changes") << "<DB a=\"&amp;\"/>" << false << false << false;
    // Without the claim the rewrite is carried out, and for this text it has to come to the same
    // result.
    QTest::newRow("a text the rewrite keeps, read as a load reads it") << plain << false << false << true;
    QTest::newRow("a zero character") << QString("<DB a=\"x") + QChar(0) + "\"/>" << true << false << false;
    // Half of a surrogate pair has no UTF-8 form, so encoding replaces it and the text read back
    // is a different one.
    QTest::newRow("a lone surrogate") << QString("<DB a=\"") + QChar(0xD800) + "\"/>" << true << false << false;
    // Decoding takes a leading byte order mark as a sign of the encoding and drops it, so the text
    // comes back one character short.
    QTest::newRow("a byte order mark first") << QString(QChar(0xFEFF)) + "<DB/>" << true << false << false;
}

// A save counts as stored only when the next load reads the text it meant to store.
void TestStructureOwner::containerReadsAsTheText()
{
    QFETCH(QString, text);
    QFETCH(bool, rewriteKeepsIt);
    QFETCH(bool, damaged);
    QFETCH(bool, readsAs);

    QTemporaryDir folder;
    const QString path = folder.filePath(Container);
    const QByteArray bytes = text.toUtf8();
    // Only the file is cut in half. ContainerReadsAs still gets the full bytes, so it has to look
    // at what is really stored.
    QVERIFY(zizip::write(QFile::encodeName(path).constData(), damaged ? bytes.left(bytes.size() / 2) : bytes));
    DB::ComposedStructure composed;
    composed.text = text;
    composed.rewriteKeepsIt = rewriteKeepsIt;
    QCOMPARE(DB::ContainerReadsAs(path, bytes, composed), readsAs);
    // Takes the way of a load, reading and then rewriting, and expects the same answer. This ties
    // the check used by a save to what the next load will see.
    QCOMPARE(DB::RewriteStructureText(DB::ReadStructureContainer(path)) == text, readsAs);
}

// The moc output has to follow, because the class with Q_OBJECT is defined in this source file and
// not in a header.
VEXA_TEST_MAIN(TestStructureOwner)
#include "tst_structureOwner.moc"
