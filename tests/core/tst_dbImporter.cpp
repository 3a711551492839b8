#include "CraftedFiles.h"
#include "MessageCatcher.h"
#include "StructureHostStub.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omDateField.h"
#include "OM/field/omField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "data/ArchiveImport.h"
#include "data/DBImporter.h"
#include "data/TorelDocConfig.h"
#include "data/TorelDocFormQueue.h"
#include "structure/StructureOwner.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QSettings>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray sha256(const QString &path)
{
    return QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256).toHex();
}

// The sqlite3 shell's output of a script on a base, lines trimmed; fails the test on an error.
QString sqlite(const QString &base, const QString &script)
{
    const ToolResult result = runTool("sqlite3", {"-batch", base}, QString(), script.toUtf8());
    if (result.exitCode != 0 || !result.err.isEmpty())
        qWarning() << "sqlite3:" << result.err;
    return QString::fromUtf8(result.out).trimmed();
}

QString sqlText(const QString &text)
{
    return "'" + QString(text).replace("'", "''") + "'";
}

// Whether xmllint takes the file as well-formed XML.
bool wellFormed(const QString &path)
{
    const ToolResult lint = runTool("xmllint", {"--noout", path});
    if (lint.exitCode != 0)
        qWarning() << lint.err;
    return lint.exitCode == 0;
}

// Everything directly under a folder, hidden entries included.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QString MavoStructure = QStringLiteral(
    "<S><OO nid=\"3\">"
    "<O id=\"1\" n=\"Client\" s=\"1\" lp=\"1\" t_d=\"5:Main;6:More\"><FF nid=\"4\"><F t=\"1\" id=\"1\" n=\"Name\" "
    "tab=\"6\"/><F t=\"8\" id=\"2\" n=\"Colour\" var=\"red;gr&quot;e'en;blue\" f=\"1\"/><F t=\"2\" id=\"3\" n=\"Sum &amp; "
    "total\"/><F id=\"9\" n=\"no kind\"/><F t=\"1\" n=\"no id\"/></FF></O>"
    "<O id=\"2\" n=\"Digits\"><FF nid=\"2\"><F t=\"8\" id=\"1\" n=\"Digit\" var=\"1;2;3\"/></FF></O>"
    "</OO><CC><C n=\"rate\" v=\"0.2\"/><C n=\"_vat\" v=\"x&quot;y &laquo;\"/></CC></S>");

} // namespace

// The importers on disk: the structure writer and reverse dictionary they share, the conversion of
// the oldest generation, and whole imports of Mavo folders and Torel.Doc installations built here
// byte by byte, checked with the sqlite3 shell, xmllint and the structure owner.
class TestDBImporter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void structureWriter_data();
    void structureWriter();
    void projectIniKeepsOtherKeys();
    void reverseReplacements_data();
    void reverseReplacements();
    void templateMarkers_data();
    void templateMarkers();
    void oldestGeneration_data();
    void oldestGeneration();
    void oldestGenerationRefused_data();
    void oldestGenerationRefused();
    void oldestGenerationArchive();
    void mavoStructures_data();
    void mavoStructures();
    void mavoImport();
    void mavoRefused_data();
    void mavoRefused();
    void mavoCheckRefusesWhatIsNoMavoBase_data();
    void mavoCheckRefusesWhatIsNoMavoBase();
    void torelDocReader();
    void torelDocImport();
    void torelDocRefusedNames_data();
    void torelDocRefusedNames();
    void torelDocFormsInPieces_data();
    void torelDocFormsInPieces();
    void torelDocFailedInsertLeavesNothing_data();
    void torelDocFailedInsertLeavesNothing();

private:
    QString root() const { return m_host->fixture.projectsRoot(); }
    QString project(const QString &name) const { return root() + "/" + name; }
    // A Mavo base at path made by the sqlite3 shell: "struct" holding xml (no row for a null
    // text), and the data tables of MavoStructure.
    void makeMavoBase(const QString &path, const QString &xml);
    // A Torel.Doc installation under folder; the path of its program file.
    QString makeTorelDoc(const QString &folder);

    std::unique_ptr<StructureHostStub> m_host;
    std::unique_ptr<DBImporter> m_importer;
    std::unique_ptr<QTemporaryDir> m_sources;
    std::unique_ptr<usefulFunctions> m_useful;
};

void TestDBImporter::init()
{
    // The structure owner of the tests works on the project "New", which the imports make.
    m_host.reset(new StructureHostStub("New"));
    QVERIFY(QDir(project("New")).removeRecursively());
    m_importer.reset(new DBImporter(m_host.get()));
    m_sources.reset(new QTemporaryDir);
    m_useful.reset(new usefulFunctions);
}

void TestDBImporter::cleanup()
{
    m_importer.reset();
    m_host.reset();
    m_useful.reset();
}

void TestDBImporter::structureWriter_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("constantPairs");
    QTest::addColumn<QString>("expectedBody");
    QTest::newRow("nothing") << QList<int>{} << QStringList{} << "\n<OO nid=\"9\" seq=\"\"></OO></DB>";
    QTest::newRow("seq in list order") << QList<int>{3, 1} << QStringList{} << "\n<OO nid=\"9\" seq=\"3,1\">";
    QTest::newRow("constants sorted and escaped")
        << QList<int>{} << QStringList{"b", "x\"<y>&z", "A", "1", "a %1", "%2"}
        << "</OO><CC><C n=\"A\" v=\"1\" /><C n=\"a %1\" v=\"%2\" /><C n=\"b\" v=\"x&#0034;&#0060;y&#0062;&#0038;z\" "
           "/></CC></DB>";
}

void TestDBImporter::structureWriter()
{
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, constantPairs);
    QFETCH(QString, expectedBody);
    VEXA_REQUIRE_TOOL("xmllint");
    std::vector<std::unique_ptr<omObject>> made;
    for (int id : ids) {
        made.emplace_back(new omObject(id, QString("Object \"%1\"").arg(id), -1));
        m_importer->objects << made.back().get();
    }
    for (int i = 0; i + 1 < constantPairs.size(); i += 2)
        m_importer->constants.insert(constantPairs.at(i), constantPairs.at(i + 1));
    m_importer->nextId = 9;
    // An existing file is replaced; the folder is made when missing.
    QVERIFY(writeFile(project("P") + "/Vexa4_5.vst", "old"));
    QVERIFY(m_importer->saveStructureXml("P"));
    const QString text = QString::fromUtf8(bytesOf(project("P") + "/Vexa4_5.vst"));
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\">\n<OO"));
    QVERIFY2(text.contains(expectedBody), qPrintable(text));
    QCOMPARE(text.contains("<CC>"), !constantPairs.isEmpty());
    QVERIFY(wellFormed(project("P") + "/Vexa4_5.vst"));
    m_importer->objects.clear();
}

void TestDBImporter::projectIniKeepsOtherKeys()
{
    QVERIFY(writeFile(project("P") + "/Vexa4_5.ini", "[Properties]\r\nType=2\r\nChat=true\r\nPageSize=50\r\n"));
    m_importer->writeProjectIni("P");
    QSettings ini(project("P") + "/Vexa4_5.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("Properties/Type").toInt(), 1);
    QCOMPARE(ini.value("Properties/PageSize").toInt(), 1000);
    QCOMPARE(ini.value("Properties/Chat").toString(), QString("true"));
}

void TestDBImporter::reverseReplacements_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("longer name holding a shorter one") << "[ДатаПрописью([d])]" << "[DateW2_RU([d])]";
    QTest::newRow("Ukrainian too") << "[ДатаПрописом([d])] [Прописом([n])]" << "[DateW2_UA([d])] [NumW_UA([n])]";
    QTest::newRow("longest money name") << "[ПрописьюРублейКопеек([s])]" << "[MoneyW2_RU([s])]";
    QTest::newRow("Month and MonthNumber") << "[Month([d])] [MonthNumber([d])]" << "[MonthW([d])] [Month([d])]";
    QTest::newRow("case counts") << "[month([d])] [Inwords([n])]" << "[monthW([d])] [NumW_EN([n])]";
    QTest::newRow("a name without a bracket stays") << "Прописью" << "Прописью";
}

void TestDBImporter::reverseReplacements()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QList<DBImporter::Replacements> lists;
    // Seed 0 and a random one.
    for (int seed : {0, -1}) {
        qSetGlobalQHashSeed(seed);
        DBImporter importer(m_host.get());
        QCOMPARE(importer.applyReverseReplacements(text), expected);
        QCOMPARE(importer.reverseDictionary.size(), 45);
        QCOMPARE(importer.reverseReplacements.last(), qMakePair(QString("MonthNumber"), QString("Month")));
        lists << importer.reverseReplacements;
    }
    QCOMPARE(lists.first(), lists.last());
}

void TestDBImporter::templateMarkers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("field of the folder's object") << "[Client.Name]" << "[Name]";
    QTest::newRow("inside a function") << "[Upper(Client.Name)]" << "[Upper(Name)]";
    QTest::newRow("through a link") << "[Client.Firm.Name]" << "[Firm.Name]";
    QTest::newRow("bare constant") << "[rate] [_rate]" << "[_rate] [_rate]";
    QTest::newRow("function names after the markers") << "[Month(Client.Date)]" << "[MonthW(Date)]";
    QTest::newRow("another object's marker stays") << "[Clients.Name]" << "[Clients.Name]";
}

void TestDBImporter::templateMarkers()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    m_importer->constants.insert("_rate", "0.2");
    QCOMPARE(m_importer->mavo_replaceText(text, m_importer->mavo_replacementTable("Client")), expected);
}

void TestDBImporter::oldestGeneration_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("foldersAfter");
    const QString object = "<O id=\"%1\" n=\"N%1\"><FF nid=\"2\"><F t=\"1\" id=\"1\" n=\"A\"/></FF></O>";
    QTest::newRow("objects 3, 1, 7, system object first, CC before OO")
        << "<DB pname=\"gone\"><OO nid=\"8\" seq=\"1\">" + object.arg(3) + object.arg(1) + object.arg(7)
               + "</OO><CC><C n=\"k\" v=\"a&amp;b\"/><C v=\"no name\"/><C n=\"e\"/></CC></DB>"
        << QStringList{".img"}
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB><CC><C n=\"e\" v=\"\" /><C n=\"k\" v=\"a&#0038;b\" /></CC>\n"
           "<OO nid=\"8\" seq=\"3,1,7\"><O id=\"0\" t=\"1\" n=\"~Objects and forms\""
        << QStringList{"_resource"};
    QTest::newRow("no CC, .img kept beside _resource")
        << "<X><OO nid=\"2\">" + object.arg(1) + "</OO><CC/></X>" << QStringList{".img", "_resource", "_files"}
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB>\n<OO nid=\"2\" seq=\"1\"><O id=\"0\""
        << QStringList{".img", "_files", "_resource"};
}

void TestDBImporter::oldestGeneration()
{
    QFETCH(QString, old);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    QFETCH(QStringList, foldersAfter);
    VEXA_REQUIRE_TOOL("xmllint");
    QVERIFY(writeFile(project("Old") + "/Vexa4_5.vst", old.toUtf8()));
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(project("Old") + "/" + folder));
    QString error;
    QVERIFY(m_importer->importVexa3("Old", error));
    QVERIFY(error.isEmpty());
    const QString text = QString::fromUtf8(bytesOf(project("Old") + "/Vexa4_5.vst"));
    QVERIFY2(text.startsWith(expected), qPrintable(text));
    QVERIFY(text.endsWith("</OO></DB>"));
    QVERIFY(wellFormed(project("Old") + "/Vexa4_5.vst"));
    QCOMPARE(QDir(project("Old")).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             foldersAfter);
}

void TestDBImporter::oldestGenerationRefused_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QString>("error");
    QTest::newRow("no file") << QByteArray() << "Cannot open file";
    QTest::newRow("empty") << QByteArray("\0<DB/>", 6) << "Structure is empty";
    QTest::newRow("OO without nid") << QByteArray("<DB><OO><O id=\"1\"/></OO></DB>") << "Structure contains errors";
    QTest::newRow("no OO") << QByteArray("<DB><CC><C n=\"a\" v=\"b\"/></CC></DB>") << "Structure contains errors";
    QTest::newRow("no XML") << QByteArray("this is no structure") << "Structure contains errors";
    QTest::newRow("nested 200000 deep")
        << "<DB><OO nid=\"2\">" + QByteArray("<O>").repeated(200000) + QByteArray("</O>").repeated(200000) + "</OO></DB>"
        << "Structure contains errors";
    QByteArray objects;
    for (int id = 1; id <= DBImporter::MaxObjects + 1; ++id)
        objects += QString("<O id=\"%1\" n=\"N%1\"><FF nid=\"2\"><F t=\"1\" id=\"1\" n=\"A\"/></FF></O>").arg(id).toUtf8();
    QTest::newRow("one object too many") << "<DB><OO nid=\"2000\">" + objects + "</OO></DB>"
                                         << "The project has 1001 objects: at most 1000 can be imported.";
    QByteArray fields;
    for (int id = 1; id <= DBImporter::MaxFields + 1; ++id)
        fields += QString("<F t=\"1\" id=\"%1\" n=\"F%1\"/>").arg(id).toUtf8();
    QTest::newRow("one field too many") << "<DB><OO nid=\"2\"><O id=\"1\" n=\"A\"><FF nid=\"30000\">" + fields
                                                + "</FF></O></OO></DB>"
                                        << "The objects of the project have 20001 fields: at most 20000 can be imported.";
}

void TestDBImporter::oldestGenerationRefused()
{
    QFETCH(QByteArray, old);
    QFETCH(QString, error);
    QVERIFY(QDir().mkpath(project("Old")));
    if (!old.isEmpty())
        QVERIFY(writeFile(project("Old") + "/Vexa4_5.vst", old));
    QString text;
    QVERIFY(!m_importer->importVexa3("Old", text));
    QVERIFY2(text.startsWith(error), qPrintable(text));
    QCOMPARE(bytesOf(project("Old") + "/Vexa4_5.vst"), old);
}

void TestDBImporter::oldestGenerationArchive()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("sqlite3");
    const QString source = m_sources->filePath("old");
    QVERIFY(writeFile(source + "/Vexa.vst",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB><OO nid=\"3\" seq=\"2\"><O id=\"2\" n=\"Clients\" "
                      "t=\"1\"><FF nid=\"3\"><F id=\"1\" t=\"1\" n=\"Name\"/><F id=\"2\" t=\"2\" n=\"Sum\"/></FF></O></OO>"
                      "<CC><C n=\"_firm\" v=\"A &amp; B\"/></CC></DB>"));
    QCOMPARE(runTool("sqlite3", {source + "/Vexa.vdb", "CREATE TABLE t2 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, "
                                                       "f2 REAL default 0); INSERT INTO t2 (f1, f2) VALUES ('Ann', 2.5);"})
                 .exitCode,
             0);
    QVERIFY(writeFile(source + "/.img/logo.png", "png"));
    const QString archive = m_sources->filePath("Shop.vpr");
    QCOMPARE(runTool("python3", {"-c", "import os,sys,zipfile\n"
                                       "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                                       "for n in ['Vexa.vst','Vexa.vdb','.img/logo.png']: z.write(os.path.join(sys.argv[2],n),n)\n"
                                       "z.close()\n",
                                 archive, source})
                 .exitCode,
             0);
    ArchiveImport import(m_host.get(), m_importer.get(), root());
    ArchiveImport::Found found;
    QCOMPARE(import.unpack(archive, &found), ArchiveImport::Outcome::Done);
    QCOMPARE(import.finish("New"), ArchiveImport::Outcome::Done);
    QVERIFY(QFileInfo::exists(project("New") + "/_resource/logo.png"));

    StructureOwner owner(m_host.get());
    bool loaded = false;
    QVERIFY(owner.LoadStructure("New", &loaded, false));
    QVERIFY(loaded);
    QCOMPARE(owner.objects().first()->id, 0);
    QCOMPARE(owner.getObject(2)->name, QString("Clients"));
    QCOMPARE(owner.order(), QList<int>{2});
    QCOMPARE(owner.getConstants()->value("_firm"), QString("A & B"));
    QCOMPARE(sqlite(project("New") + "/Vexa4_5.vdb", "SELECT f1, f2 FROM t2;"), QString("Ann|2.5"));
}

void TestDBImporter::makeMavoBase(const QString &path, const QString &xml)
{
    QString script = "CREATE TABLE struct (xml TEXT);\n";
    if (!xml.isNull())
        script += "INSERT INTO struct VALUES (" + sqlText(xml) + ");\n";
    script += "CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 INTEGER, f3 REAL);\n"
              "INSERT INTO t1 (f1, f2, f3) VALUES ('a', 0, 1.5), ('b', 1, 2), ('c', 2, 3), ('d', 7, 4);\n"
              "CREATE TABLE t2 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 INTEGER);\n"
              "INSERT INTO t2 (f1) VALUES (0), (1), (2);\n";
    QDir().mkpath(QFileInfo(path).absolutePath());
    const ToolResult made = runTool("sqlite3", {"-batch", path}, QString(), script.toUtf8());
    QCOMPARE(made.exitCode, 0);
}

void TestDBImporter::mavoStructures_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected"); // empty: refused, nothing written
    QTest::newRow("no OO: no objects, constants kept")
        << "<S><CC><C n=\"c\" v=\"1\"/><C v=\"no name\"/></CC></S>"
        << "\n<OO nid=\"1\" seq=\"\"></OO><CC><C n=\"_c\" v=\"1\" /></CC></DB>";
    QTest::newRow("nid not a number: above the ids read")
        << "<S><OO nid=\"x\"><O id=\"4\" n=\"A\"><FF nid=\"1\"/></O><O n=\"no id\"/></OO></S>"
        << "\n<OO nid=\"5\" seq=\"4\"><O id=\"4\"";
    QTest::newRow("rate and _rate: the later one wins")
        << "<S><CC><C n=\"rate\" v=\"bare\"/><C n=\"_rate\" v=\"marked\"/></CC></S>"
        << "<CC><C n=\"_rate\" v=\"marked\" /></CC>";
    QTest::newRow("no XML") << "<S><OO nid=\"1\">" << "";
    QTest::newRow("OO without nid") << "<S><OO/></S>" << "";
    QTest::newRow("nested 200000 deep")
        << "<S><OO nid=\"2\">" + QString("<O id=\"1\">").repeated(200000) + QString("</O>").repeated(200000) + "</OO></S>"
        << "";
}

void TestDBImporter::mavoStructures()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QCOMPARE(m_importer->mavo_transformAndSaveStructure("P", xml), !expected.isEmpty());
    const QString text = QString::fromUtf8(bytesOf(project("P") + "/Vexa4_5.vst"));
    QVERIFY2(expected.isEmpty() ? text.isEmpty() : text.contains(expected), qPrintable(text));
}

void TestDBImporter::mavoImport()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    VEXA_REQUIRE_TOOL("xmllint");
    const QString mavo = m_sources->filePath("Shop");
    makeMavoBase(mavo + "/Mavo.dat", MavoStructure);
    QVERIFY(writeFile(mavo + "/.img/logo.png", "png"));
    QVERIFY(writeFile(mavo + "/.img/skip.gif", "gif"));
    QVERIFY(writeFile(mavo + "/Client/Offer.doc", "doc"));
    QVERIFY(writeFile(mavo + "/Client/notes.txt", "txt"));
    QVERIFY(writeFile(mavo + "/Other/Letter.doc", "doc"));
    // Links to files outside the Mavo folder are neither copied nor converted.
    QVERIFY(writeFile(m_sources->filePath("outside.txt"), "secret of another folder"));
    QVERIFY(QFile::link(m_sources->filePath("outside.txt"), mavo + "/.img/linked.png"));
    QVERIFY(QFile::link(m_sources->filePath("outside.txt"), mavo + "/Client/card.doc"));
    const QByteArray before = sha256(mavo + "/Mavo.dat");
    const QStringList mavoEntries = entriesOf(mavo);

    QVERIFY(m_importer->checkImportDbMavo(mavo + "/Mavo.dat"));
    QString message;
    QVERIFY2(m_importer->importMavo(mavo + "/Mavo.dat", "New", message), qPrintable(m_importer->lastError));
    // Without a Word program the document is listed; other files and folders are passed over.
    QCOMPARE(message, QString("Could not import templates: Client - Offer.doc"));

    QCOMPARE(sha256(mavo + "/Mavo.dat"), before);
    QCOMPARE(entriesOf(mavo), mavoEntries);
    QCOMPARE(entriesOf(root()), QStringList{"New"});
    QCOMPARE(entriesOf(project("New")),
             (QStringList{"Client", "Vexa4_5.ini", "Vexa4_5.vdb", "Vexa4_5.vst", "_resource"}));
    QCOMPARE(entriesOf(project("New") + "/_resource"), QStringList{"logo.png"});
    QVERIFY(wellFormed(project("New") + "/Vexa4_5.vst"));
    const QString structure = QString::fromUtf8(bytesOf(project("New") + "/Vexa4_5.vst"));
    QVERIFY2(structure.contains("<CC><C n=\"_rate\" v=\"0.2\" /><C n=\"_vat\" v=\"x&#0034;y «\" /></CC>"),
             qPrintable(structure));

    const QString base = project("New") + "/Vexa4_5.vdb";
    QCOMPARE(sqlite(base, "SELECT f2 FROM t1 ORDER BY f0;"), QString("red\ngr\"e'en\nblue\n7"));
    QCOMPARE(sqlite(base, "SELECT typeof(f2) FROM t1 WHERE f0 = 4;"), QString("text"));
    QCOMPARE(sqlite(base, "SELECT f1, f3 FROM t1 WHERE f0 = 1;"), QString("a|1.5"));
    QCOMPARE(sqlite(base, "SELECT f1 FROM t2 ORDER BY f0;"), QString("1\n2\n3"));
    QCOMPARE(sqlite(base, "SELECT name FROM pragma_table_info('struct') ORDER BY cid;"), QString("xml\nguid"));

    StructureOwner owner(m_host.get());
    bool loaded = false;
    QVERIFY(owner.LoadStructure("New", &loaded, false));
    QVERIFY(loaded);
    const omObject *client = owner.getObject(1);
    QVERIFY(client);
    QCOMPARE(client->name, QString("Client"));
    QCOMPARE(client->fieldById(1)->tab, 2);
    QCOMPARE(client->fieldById(3)->name, QString("Sum & total"));
    QCOMPARE(client->fields.size(), 3);
    QCOMPARE(owner.getConstants()->value("_vat"), QString("x\"y «"));
}

void TestDBImporter::mavoRefused_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ownBase");
    QTest::addColumn<QString>("change"); // run on the Mavo base after it is made
    QTest::addColumn<QString>("refusal"); // what the user is told beside the failure
    QTest::newRow("struct without a row") << QString() << false << QString() << QString();
    QTest::newRow("empty structure") << "" << false << QString() << QString();
    QTest::newRow("no XML") << "<S><OO nid=\"1\">" << false << QString() << QString();
    QTest::newRow("OO without nid") << "<S><OO><O id=\"1\" n=\"A\"/></OO></S>" << false << QString() << QString();
    QTest::newRow("this program's own base") << QString() << true << QString() << QString();
    QTest::newRow("a Switch column that cannot change")
        << MavoStructure << false << "DROP TABLE t2; CREATE VIEW t2 AS SELECT f0, f2 AS f1 FROM t1;" << QString();
    QString objects;
    for (int id = 1; id <= DBImporter::MaxObjects + 1; ++id)
        objects += QString("<O id=\"%1\" n=\"N%1\"><FF nid=\"2\"><F t=\"1\" id=\"1\" n=\"A\"/></FF></O>").arg(id);
    QTest::newRow("one object too many")
        << "<S><OO nid=\"2000\">" + objects + "</OO></S>" << false << QString()
        << "The project has 1001 objects: at most 1000 can be imported.";
    QString fields;
    for (int id = 1; id <= DBImporter::MaxFields / 2 + 1; ++id)
        fields += QString("<F t=\"1\" id=\"%1\" n=\"F%1\"/>").arg(id);
    QTest::newRow("one field too many")
        << "<S><OO nid=\"3\"><O id=\"1\" n=\"A\"><FF nid=\"20000\">" + fields + "</FF></O><O id=\"2\" n=\"B\"><FF nid=\"20000\">"
               + fields + "</FF></O></OO></S>"
        << false << QString() << "The objects of the project have 20002 fields: at most 20000 can be imported.";
}

void TestDBImporter::mavoRefused()
{
    QFETCH(QString, xml);
    QFETCH(bool, ownBase);
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    VEXA_REQUIRE_TOOL("sqlite3");
    const QString path = m_sources->filePath("M/Mavo.dat");
    if (ownBase) {
        QDir().mkpath(m_sources->filePath("M"));
        QCOMPARE(runTool("sqlite3", {path, "CREATE TABLE struct (guid TEXT, version TEXT);"}).exitCode, 0);
    } else {
        makeMavoBase(path, xml);
    }
    if (!change.isEmpty())
        QCOMPARE(runTool("sqlite3", {path, change}).exitCode, 0);
    const QByteArray before = sha256(path);
    QVERIFY(m_importer->checkImportDbMavo(path));
    QString message;
    QVERIFY(!m_importer->importMavo(path, "New", message));
    QVERIFY(message.isEmpty());
    QCOMPARE(m_importer->refusal, refusal);
    QVERIFY(entriesOf(root()).isEmpty());
    QCOMPARE(sha256(path), before);
    QCOMPARE(entriesOf(m_sources->filePath("M")), QStringList{"Mavo.dat"});
    QVERIFY(!QSqlDatabase::contains(DBImporter::ConnectionName));
}

void TestDBImporter::mavoCheckRefusesWhatIsNoMavoBase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a text file") << "text";
    QTest::newRow("an SQLite base without struct") << "base";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a folder") << "folder";
}

void TestDBImporter::mavoCheckRefusesWhatIsNoMavoBase()
{
    QFETCH(QString, kind);
    VEXA_REQUIRE_TOOL("sqlite3");
    const QString path = m_sources->filePath("Mavo.dat");
    if (kind == "text")
        QVERIFY(writeFile(path, "no base at all\n"));
    else if (kind == "base")
        QCOMPARE(runTool("sqlite3", {path, "CREATE TABLE t1 (f0 INTEGER);"}).exitCode, 0);
    else if (kind == "pipe")
        QVERIFY(CraftedFiles::makePipe(path));
    else
        QVERIFY(QDir().mkpath(path));
    bool taken = true;
    QVERIFY(CraftedFiles::endsWithoutAWriter([&] { taken = m_importer->checkImportDbMavo(path); },
                                             kind == "pipe" ? QStringList{path} : QStringList()));
    QVERIFY(!taken);
    QVERIFY(!QSqlDatabase::contains(DBImporter::ConnectionName));
}

QString TestDBImporter::makeTorelDoc(const QString &folder)
{
    const QByteArray invoice =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Document><Name>Invoice</Name><Fields>"
        "<Field><Name>No</Name><AutoGenerated>true</AutoGenerated><IsGridColumn>True</IsGridColumn></Field>"
        "<Field><Name>Customer</Name><MaxLength>20</MaxLength><DefaultValue>x</DefaultValue>"
        "<UseInFilter>1</UseInFilter></Field>"
        "<Field><Name>Срок</Name><MaxLength>99999999999</MaxLength></Field></Fields><FormValues>"
        "<Form><Values><string>1</string><string>Smith; \"Ltd\" 'x' f2 Срок</string><string>04.03.2021</string></Values>"
        "<Created>2021-03-04T10:00:00</Created></Form>"
        "<Form><Values><string>2</string><string>a||b|</string><string>?</string></Values><Created></Created></Form>"
        "<Form><Values><string>3</string><string></string><string/></Values><Created>x</Created></Form>"
        "<Form><Values><string>4</string><string>short</string></Values>"
        "<Created>2021-01-01T00:00:00</Created></Form>"
        "</FormValues></Document>";
    writeFile(folder + "/Torel.Doc.exe", QByteArray());
    writeFile(folder + "/Invoices/config.xml", invoice);
    writeFile(folder + "/Invoices/Blank.dot", QByteArray("\xd0\xcf\x11\xe0 word", 9));
    writeFile(folder + "/Invoices/Other.DOTX", "zip");
    writeFile(folder + "/Invoices/readme.txt", "txt");
    // A link to a file outside the installation is no template of it.
    writeFile(QFileInfo(folder).absolutePath() + "/outside.dot", "secret of another folder");
    QFile::link(QFileInfo(folder).absolutePath() + "/outside.dot", folder + "/Invoices/Linked.dot");
    writeFile(folder + "/Letters/config.xml", "<D><Name>a/b</Name></D>");
    writeFile(folder + "/Letters/Letter.dot", "dot");
    writeFile(folder + "/Broken/config.xml", "<D><Name>");
    QDir().mkpath(folder + "/NoConfig");
    writeFile(folder + "/constants.xml",
              "<C><K><Name>Firm</Name><Value>A &amp; B</Value></K><K><Name>Firm</Name><Value>C</Value></K>"
              "<K><Value>nameless</Value></K></C>");
    return folder + "/Torel.Doc.exe";
}

void TestDBImporter::torelDocReader()
{
    const QString program = makeTorelDoc(m_sources->filePath("Torel"));
    const QMap<QString, QString> folders = TorelDocConfig::documentFolders(QFileInfo(program).absolutePath());
    QCOMPARE(folders.keys(), (QStringList{"Broken", "Invoices", "Letters"}));
    QVERIFY(!TorelDocConfig::readDocument(folders.value("Broken"), 1));
    std::unique_ptr<omObject> invoice(TorelDocConfig::readDocument(folders.value("Invoices"), 1));
    QVERIFY(invoice);
    QCOMPARE(invoice->name, QString("Invoice"));
    QCOMPARE(invoice->fields.size(), 4);
    QCOMPARE(invoice->nextFieldId, 5);
    const omField *number = invoice->fieldById(1);
    QCOMPARE(number->kind, int(Enums::FFT_Number));
    QCOMPARE(number->display, 1);
    const auto customer = static_cast<const omStringField *>(invoice->fieldById(2));
    QCOMPARE(customer->regex, QString(".{0,20}"));
    QCOMPARE(customer->defaultText, QString("x"));
    QVERIFY(customer->inFilter);
    QCOMPARE(customer->display, 2);
    // Read as UTF-8 whatever the file declares.
    QCOMPARE(invoice->fieldById(3)->name, QString("Срок"));
    QCOMPARE(static_cast<const omStringField *>(invoice->fieldById(3))->regex, QString());
    QCOMPARE(invoice->fieldById(4)->name, QString("Created"));
    QCOMPARE(invoice->fieldById(4)->kind, int(Enums::FFT_Date));

    // A kind change keeps id, name, place, display and filter flags, and nothing else.
    QVERIFY(TorelDocConfig::changeFieldKind(invoice.get(), 2, Enums::FFT_Number));
    QVERIFY(TorelDocConfig::changeFieldKind(invoice.get(), 2, Enums::FFT_String));
    QVERIFY(!TorelDocConfig::changeFieldKind(invoice.get(), 2, Enums::FFT_String));
    const auto again = static_cast<const omStringField *>(invoice->fields.at(1));
    QCOMPARE(again->id, 2);
    QCOMPARE(again->regex, QString());
    QCOMPARE(again->defaultText, QString());
    QVERIFY(again->inFilter);
    QCOMPARE(again->display, 2);

    const QHash<QString, QString> constants = TorelDocConfig::readConstants(QFileInfo(program).absolutePath() + "/constants.xml");
    QCOMPARE(constants.value("Firm"), QString("C"));
    QCOMPARE(constants.value(""), QString("nameless"));

    // Nested 200000 deep: no document, and no constants.
    const QByteArray deep = "<D><Name>Deep</Name>" + QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000) + "</D>";
    QVERIFY(writeFile(m_sources->filePath("Deep/config.xml"), deep));
    QVERIFY(!TorelDocConfig::readDocument(m_sources->filePath("Deep/config.xml"), 1));
    QVERIFY(TorelDocConfig::readConstants(m_sources->filePath("Deep/config.xml")).isEmpty());

    // Named pipes where the files should be: no document folder, nothing read, nothing waited for.
    const QString pipes = m_sources->filePath("Pipes");
    QVERIFY(QDir().mkpath(pipes + "/Doc"));
    QVERIFY(CraftedFiles::makePipe(pipes + "/Doc/config.xml"));
    QVERIFY(CraftedFiles::makePipe(pipes + "/constants.xml"));
    QMap<QString, QString> pipeFolders;
    omObject *pipeDocument = nullptr;
    QHash<QString, QString> pipeConstants;
    const TorelDocForms::Form *pipeForm = nullptr;
    QVERIFY(CraftedFiles::endsWithoutAWriter(
        [&] {
            pipeFolders = TorelDocConfig::documentFolders(pipes);
            pipeDocument = TorelDocConfig::readDocument(pipes + "/Doc/config.xml", 1);
            pipeConstants = TorelDocConfig::readConstants(pipes + "/constants.xml");
            pipeForm = TorelDocFormQueue(pipes + "/Doc/config.xml").next();
        },
        {pipes + "/Doc/config.xml", pipes + "/constants.xml"}));
    QVERIFY(pipeFolders.isEmpty());
    QVERIFY(!pipeDocument);
    QVERIFY(pipeConstants.isEmpty());
    QVERIFY(!pipeForm);
}

void TestDBImporter::torelDocImport()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    VEXA_REQUIRE_TOOL("xmllint");
    const QString program = makeTorelDoc(m_sources->filePath("Torel"));
    const QString folder = QFileInfo(program).absolutePath();
    const QMap<QString, QString> folders = TorelDocConfig::documentFolders(folder);
    std::unique_ptr<omObject> invoice(TorelDocConfig::readDocument(folders.value("Invoices"), 1));
    std::unique_ptr<omObject> letter(TorelDocConfig::readDocument(folders.value("Letters"), 2));
    QVERIFY(TorelDocConfig::changeFieldKind(invoice.get(), 3, Enums::FFT_Date));
    QHash<QString, QString> configs;
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it)
        configs.insert(it.key(), it.value());
    QString message;
    QVERIFY2(m_importer->importTorelDoc(program, "New", configs, {{"Invoices", 1}, {"Letters", 2}}, 3,
                                        {invoice.get(), letter.get()}, {{"Firm", "A & B \"q\""}}, message),
             qPrintable(m_importer->lastError));
    QVERIFY2(message.contains("Invoices - 1"), qPrintable(message));
    QVERIFY2(message.contains("Could not import templates: Letters - Letter.dot"), qPrintable(message));

    const QString base = project("New") + "/Vexa4_5.vdb";
    const int day = int(QDate(2021, 3, 4).toJulianDay());
    QCOMPARE(sqlite(base, "SELECT f1, f2, f3, f3_d, f3_m, f4, f4_d, f4_m FROM t1 ORDER BY f0;"),
             QString("1.0|Smith; \"Ltd\" 'x' f2 Срок|%1|4|3|%1|4|3\n2.0|ab|0|0|0|0|0|0\n3.0||0|0|0|0|0|0").arg(day));
    QCOMPARE(sqlite(base, "SELECT CAST(julianday('2021-03-04')+0.5 AS INTEGER);"), QString::number(day));
    // The document folder Invoices became the object Invoice: its templates are in Invoice.
    QCOMPARE(entriesOf(project("New") + "/Invoice"), (QStringList{"Blank.dot", "Other.DOTX"}));
    QCOMPARE(bytesOf(project("New") + "/Invoice/Blank.dot"), bytesOf(folder + "/Invoices/Blank.dot"));
    QCOMPARE(entriesOf(root()), QStringList{"New"});
    QVERIFY(wellFormed(project("New") + "/Vexa4_5.vst"));

    StructureOwner owner(m_host.get());
    bool loaded = false;
    QVERIFY(owner.LoadStructure("New", &loaded, false));
    QVERIFY(loaded);
    QCOMPARE(owner.getObject(2)->name, QString("a/b"));
    QCOMPARE(owner.getConstants()->value("Firm"), QString("A & B \"q\""));
}

void TestDBImporter::torelDocRefusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../x";
    QTest::newRow("two components") << "a/b";
    QTest::newRow("taken") << "Taken";
    QTest::newRow("empty") << "";
}

void TestDBImporter::torelDocRefusedNames()
{
    QFETCH(QString, name);
    const QString program = makeTorelDoc(m_sources->filePath("Torel"));
    QVERIFY(QDir().mkpath(project("Taken")));
    std::unique_ptr<omObject> invoice(TorelDocConfig::readDocument(program.section('/', 0, -2) + "/Invoices/config.xml", 1));
    QString message;
    QVERIFY(!m_importer->importTorelDoc(program, name, {{"Invoices", program.section('/', 0, -2) + "/Invoices/config.xml"}},
                                        {{"Invoices", 1}}, 2, {invoice.get()}, {}, message));
    QVERIFY(message.isEmpty());
    QCOMPARE(entriesOf(root()), QStringList{"Taken"});
    QCOMPARE(entriesOf(QFileInfo(root()).absolutePath()), QStringList{"Project"});
    QVERIFY(entriesOf(project("Taken")).isEmpty());
}

void TestDBImporter::torelDocFormsInPieces_data()
{
    QTest::addColumn<int>("faultBefore"); // the form a fault of the file comes before; -1: none
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("records");
    QTest::newRow("characters split between pieces") << -1 << QByteArray() << 600;
    QTest::newRow("a NUL byte ends the document") << 450 << QByteArray(1, '\0') << 450;
    QTest::newRow("broken XML ends the document") << 300 << QByteArray("</W>") << 300;
}

void TestDBImporter::torelDocFormsInPieces()
{
    QFETCH(int, faultBefore);
    QFETCH(QByteArray, fault);
    QFETCH(int, records);
    VEXA_REQUIRE_TOOL("sqlite3");
    // Some 70 KB of two- and three-byte characters, in a file that declares another encoding.
    QByteArray config = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<D><Name>Note</Name><FormValues>";
    QStringList texts;
    for (int i = 0; i < 600; ++i) {
        texts << QString("Запись №%1 ✓ «%2»").arg(i).arg(QString(i % 7, QChar(0x00e9)));
        if (i == faultBefore)
            config += fault;
        config += "<V><Values><string>" + texts.last().toUtf8()
                  + "</string></Values><Created>2021-03-04T10:00:00</Created></V>";
    }
    const QString folder = m_sources->filePath("Torel");
    QVERIFY(writeFile(folder + "/Torel.Doc.exe", QByteArray()));
    QVERIFY(writeFile(folder + "/Notes/config.xml", config + "</FormValues></D>"));
    omObject note(1, "Note", -1);
    note.fields << new omStringField(1, "Text") << new omDateField(2, "Created");

    QString message;
    QVERIFY2(m_importer->importTorelDoc(folder + "/Torel.Doc.exe", "New", {{"Notes", folder + "/Notes/config.xml"}},
                                        {{"Notes", 1}}, 2, {&note}, {}, message),
             qPrintable(m_importer->lastError));
    QCOMPARE(message, QString());
    const QString base = project("New") + "/Vexa4_5.vdb";
    QCOMPARE(sqlite(base, "SELECT f1 FROM t1 ORDER BY f0;").split('\n'), texts.mid(0, records));
    QCOMPARE(sqlite(base, "SELECT count(*) FROM t1 WHERE f2_d = 4 AND f2_m = 3;"), QString::number(records));
}

void TestDBImporter::torelDocFailedInsertLeavesNothing_data()
{
    QTest::addColumn<int>("forms");
    QTest::newRow("one form") << 1;
    // The reader is still busy, or waits for the forms it read ahead to be taken.
    QTest::newRow("a document still being read") << 5000;
}

void TestDBImporter::torelDocFailedInsertLeavesNothing()
{
    QFETCH(int, forms);
    const QString folder = m_sources->filePath("Torel");
    QVERIFY(writeFile(folder + "/Torel.Doc.exe", QByteArray()));
    const QByteArray form = "<V><Values><string>a</string></Values><Created/></V>";
    QVERIFY(writeFile(folder + "/Notes/config.xml", "<D><FormValues>" + form.repeated(forms) + "</FormValues></D>"));
    // A field without a column of its own: its insert is refused.
    omObject note(1, "Note", -1);
    note.fields << new omStringField(-1, "Text") << new omDateField(2, "Created");
    QString message;
    QVERIFY(!m_importer->importTorelDoc(folder + "/Torel.Doc.exe", "New", {{"Notes", folder + "/Notes/config.xml"}},
                                        {{"Notes", 1}}, 2, {&note}, {}, message));
    QCOMPARE(m_importer->lastError, trc("Cannot execute statement"));
    QVERIFY(message.isEmpty());
    QVERIFY(entriesOf(root()).isEmpty());
    QVERIFY(!QSqlDatabase::contains(DBImporter::ConnectionName));
}

VEXA_TEST_MAIN(TestDBImporter)
#include "tst_dbImporter.moc"
