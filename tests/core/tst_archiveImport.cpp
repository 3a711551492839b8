/*
 * Builds small archives, runs ArchiveImport on them and compares what is left on disk, entry by
 * entry. An import has two steps: unpack fills the work folder _import below the projects root and
 * reports what it found, then finish brings that folder up to date and gives it the project's
 * name. Every test function and data row starts from a new fixture with one project, Existing, so
 * a listing of the root shows whether anything else came into being. Failures are told apart by
 * the outcome and, where several causes share one, by the logged message.
 */
#include "CraftedFiles.h"
#include "KilledChild.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/omXml.h"
#include "classes/iniFile.h"
#include "classes/zizip/zizip.h"
#include "data/ArchiveImport.h"
#include "data/ProjectStore.h"
#include "data/DBImporter.h"
#include "data/dbHelper.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

namespace {

// A structure text as an archive of another program may hold it: the root's start tag with
// rootAttributes, then a body that must come through every step byte for byte.
QString structure(const QString &rootAttributes)
{
    // The body uses character references with leading zeros, a line break between elements and
    // empty elements written as pairs. Parsing and writing it again would change such details, so
    // a byte comparison shows that the text was left alone. The value of v reads as "a&b <c>" once
    // parsed.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB%1><CC><C n=\"k\" v=\"a&#0038;b &#0060;c&#0062;\" "
                          "/></CC>\n<OO nid=\"3\" seq=\"\"></OO>\n<VF></VF></DB>")
        .arg(rootAttributes);
}

// Lists folders as well as files, hidden ones included, so a stray empty folder is noticed too.
// Links are listed but not entered: a link to "." gives one entry and no endless descent. The sort
// goes by character code, which puts "Vexa4_5.vst" before "_resource" and that before "link";
// expected lists must follow this order.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with contents that are not empty.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Importing project archives on disk: the work folder, the generations, versions and layouts of
// earlier programs, damaged and hostile archives. Archives are made by Python's zipfile and zip.
class TestArchiveImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void generations_data();
    void generations();
    void versions_data();
    void versions();
    void projectSettings_data();
    void projectSettings();
    void rootStartTagRewritten_data();
    void rootStartTagRewritten();
    void badArchives_data();
    void badArchives();
    void hostileEntriesStayInside();
    void noBaseNoProject_data();
    void noBaseNoProject();
    void stoppedUnpackingLeavesNothing();
    void finishRenamesLast();
    void workFolderLifecycle();
    void interruptedImportGoesAtTheNextStart();
    void earlierFolders();
    void archiveOfZipCommand();

private:
    QString root() const { return m_fixture->projectsRoot(); }
    QString work() const { return root() + "/_import"; }
    // Each call gives a separate import over the same fixture and root. A test can thus finish
    // with one object what another unpacked, as a program started again would.
    ArchiveImport makeImport() { return ArchiveImport(m_fixture.get(), m_importer.get(), root()); }

    // Declared before the importer, which is built on a pointer to it, so that it is also
    // destroyed after the importer.
    std::unique_ptr<ProjectFixture> m_fixture;
    std::unique_ptr<DBImporter> m_importer;
    // The archives get a folder of their own, so they do not turn up in listings of the projects
    // root.
    std::unique_ptr<QTemporaryDir> m_archives;
};

void TestArchiveImport::init()
{
    m_fixture.reset(new ProjectFixture("Existing"));
    // The folder of Existing must be on disk: it is the one entry the root listings expect besides
    // the import's own, and the taken name in workFolderLifecycle.
    QVERIFY(QDir().mkpath(m_fixture->folder()));
    m_importer.reset(new DBImporter(m_fixture.get()));
    m_archives.reset(new QTemporaryDir);
}

void TestArchiveImport::cleanup()
{
    // The importer goes first because it was built on the fixture. The archive folder is left to
    // the next init, whose reset deletes it.
    m_importer.reset();
    m_fixture.reset();
}

void TestArchiveImport::generations_data()
{
    QTest::addColumn<QString>("archiveName");
    QTest::addColumn<QStringList>("files");
    // Passed as a number, so the enum needs no meta type; the test casts the result of unpack in
    // the same way.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("after"); // the work folder's files afterwards
    QTest::newRow("current generation") << "p.vpr" << QStringList{"Vexa4_5.vst", "Vexa4_5.vdb"}
                                        << int(ArchiveImport::Outcome::Done)
                                        << QStringList{"Vexa4_5.vdb", "Vexa4_5.vst"};
    // All three files are renamed to the current generation by unpack already, before finish runs.
    QTest::newRow("Vexa4_3 trio") << "p.vpr" << QStringList{"Vexa4_3.vst", "Vexa4_3.vdb", "Vexa4_3.ini"}
                                  << int(ArchiveImport::Outcome::Done)
                                  << QStringList{"Vexa4_5.ini", "Vexa4_5.vdb", "Vexa4_5.vst"};
    // The base is renamed but the Vexa4_1 structure keeps its name, so the work folder holds no
    // structure under the current name and the archive is refused.
    QTest::newRow("Vexa4_4 base with a Vexa4_1 structure")
        << "p.vpr" << QStringList{"Vexa4_4.vdb", "Vexa4_1.vst"} << int(ArchiveImport::Outcome::LaterVersion)
        << QStringList{"Vexa4_1.vst", "Vexa4_5.vdb"};
    // Neither name is taken for a structure: a further suffix and a small first letter both rule
    // it out, and the files stay as they were unpacked.
    QTest::newRow("two suffixes and another letter case")
        << "p.vpr" << QStringList{"Vexa4_3.vst.old", "vexa4_3.vst"} << int(ArchiveImport::Outcome::LaterVersion)
        << QStringList{"Vexa4_3.vst.old", "vexa4_3.vst"};
    QTest::newRow("oldest generation in a vp4") << "p.vp4" << QStringList{"Vexa.vst", "Vexa.vdb"}
                                                << int(ArchiveImport::Outcome::Done)
                                                << QStringList{"Vexa4_5.vdb", "Vexa4_5.vst"};
    // The suffix in capitals makes no difference, neither to the renaming nor to the suggested
    // name, which is still "p".
    QTest::newRow("oldest generation in a VPR is converted")
        << "p.VPR" << QStringList{"Vexa.vst", "Vexa.vdb"} << int(ArchiveImport::Outcome::Done)
        << QStringList{"Vexa4_5.vdb", "Vexa4_5.vst"};
}

void TestArchiveImport::generations()
{
    QFETCH(QString, archiveName);
    QFETCH(QStringList, files);
    QFETCH(int, outcome);
    QFETCH(QStringList, after);
    VEXA_REQUIRE_TOOL("python3");
    QList<QStringList> entries;
    // Only the structure must be readable. The base and the ini get filler text, since this test
    // looks at their names and not at their contents.
    for (const QString &file : files)
        entries << QStringList{file, file.endsWith(".vst") ? structure(" ver=\"4.3\"") : QString("data of " + file)};
    const QString archive = m_archives->filePath(archiveName);
    QVERIFY(pythonZip(archive, entries));
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    QCOMPARE(int(import.unpack(archive, &found)), outcome);
    // Checked for refused archives too: they leave their unpacked files in the work folder.
    QCOMPARE(filesBelow(work()), after);
    if (outcome != int(ArchiveImport::Outcome::Done))
        return;
    QCOMPARE(found.suggestedName, QString("p"));
    QCOMPARE(import.finish("New"), ArchiveImport::Outcome::Done);
    // The same list as before finish: for these archives it changes the structure's text and the
    // folder's name, but adds and removes no file.
    QCOMPARE(filesBelow(root() + "/New"), after);
    QVERIFY(!QFileInfo::exists(work()));
    QDomDocument document;
    QVERIFY(DB::ParseStructureText(DB::LoadStructureText(m_fixture.get(), "New"), &document));
    // The archive's structure said 4.3, so reading 4.5 here shows that finish brought it to the
    // current version.
    QCOMPARE(document.documentElement().attribute("ver"), QString("4.5"));
}

void TestArchiveImport::versions_data()
{
    QTest::addColumn<QString>("rootAttributes");
    QTest::addColumn<bool>("accepted");
    // The version as the archive wrote it, not as a number: "4.50" stays "4.50" although it counts
    // as 4.5.
    QTest::addColumn<QString>("shown");
    QTest::newRow("4.5") << " ver=\"4.5\"" << true << "4.5";
    QTest::newRow("4.50 is 4.5") << " ver=\"4.50\"" << true << "4.50";
    QTest::newRow("4.3") << " ver=\"4.3\" pname=\"Shop\" prem=\"line&#0010;two &#0034;q&#0034; &#0060;\"" << true
                         << "4.3";
    // A version that is no number, is empty or is absent does not count as later, so these
    // archives are accepted and brought to 4.5.
    QTest::newRow("no number") << " ver=\"x\"" << true << "x";
    QTest::newRow("empty") << " ver=\"\"" << true << "";
    QTest::newRow("absent") << "" << true << "";
    QTest::newRow("4.6 is later") << " ver=\"4.6\"" << false << "4.6";
    QTest::newRow("5 is later") << " ver=\"5\"" << false << "5";
}

void TestArchiveImport::versions()
{
    QFETCH(QString, rootAttributes);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    VEXA_REQUIRE_TOOL("python3");
    const QString text = structure(rootAttributes);
    // Two dots in the name: only the last suffix is dropped, which leaves "Shop.backup" as the
    // suggested name.
    const QString archive = m_archives->filePath("Shop.backup.vpr");
    // The structure travels in its container, as this program exports it.
    const QString container = m_archives->filePath("Vexa4_5.vst");
    QVERIFY(zizip::write(QFile::encodeName(container).constData(), text.toUtf8()));
    QVERIFY(QDir().mkpath(m_archives->filePath("source")));
    QVERIFY(QFile::rename(container, m_archives->filePath("source/Vexa4_5.vst")));
    // The container is added from disk with its bytes unchanged. The second argument of z.write
    // gives the entry its plain name, without the source folder in front.
    const ToolResult packed = runTool("python3", {"-c", "import sys,zipfile; z=zipfile.ZipFile(sys.argv[1],'w');"
                                                        "z.write(sys.argv[2],'Vexa4_5.vst');"
                                                        "z.writestr('Vexa4_5.vdb','base'); z.close()",
                                                  archive, m_archives->filePath("source/Vexa4_5.vst")});
    QCOMPARE(packed.exitCode, 0);

    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    const ArchiveImport::Outcome outcome = import.unpack(archive, &found);
    QCOMPARE(outcome, accepted ? ArchiveImport::Outcome::Done : ArchiveImport::Outcome::LaterVersion);
    if (!accepted)
        return;
    QCOMPARE(found.version, shown);
    QCOMPARE(found.suggestedName, QString("Shop.backup"));
    // Only one row has a name and remarks. Its references must arrive decoded: &#0010; as a line
    // break, &#0034; as a quotation mark and &#0060; as "<".
    if (rootAttributes.contains("pname"))
        QCOMPARE(found.info.remarks, QString("line\ntwo \"q\" <"));
    QCOMPARE(import.finish("Shop"), ArchiveImport::Outcome::Done);

    // Only the root's start tag is written anew: the rest of the text stays byte for byte.
    const QString stored = DB::ReadStructureContainer(root() + "/Shop/Vexa4_5.vst");
    // Only the exact text "4.5" leaves the structure untouched. "4.50" is the same version and
    // still gets a new start tag, built from found.info so that the name and the remarks survive.
    const QString expected = shown == "4.5" ? text
                                            : omXml::replaceRootStartTag(text, omXml::rootStartTag("4.5", found.info));
    QCOMPARE(stored, expected);
    // The expected text above comes from the same helper functions the program has, so this line
    // checks the body without them: from <CC> on nothing may differ.
    QCOMPARE(stored.mid(stored.indexOf("<CC>")), text.mid(text.indexOf("<CC>")));
    // Versions compare as numbers: 4.6 is above the current 4.5, while 4.50 equals it and is not
    // later.
    QVERIFY(ArchiveImport::isLaterVersion("4.6") && !ArchiveImport::isLaterVersion("4.50"));
}

// What an archive's structure holds before and in its root's start tag does not mislead the
// rewrite of that tag to the current version: a processing instruction holding a tag, a ">" in an
// attribute value. The project then reads as the current version with all it held.
void TestArchiveImport::projectSettings_data()
{
    QTest::addColumn<QString>("ini"); // the archive's project ini; none when empty
    QTest::addColumn<QStringList>("kept"); // the new project's ini, key=value; no ini when empty
    // The six kept keys come through; the storage type, login, keys, port, connection and the
    // whole Geometry group do not. The expected list is in alphabetical order, the order in which
    // the test reads the keys back.
    QTest::newRow("the project's own settings come back, nothing of the machine's")
        << "[Properties]\nType=3\nPageSize=20\nAutoArchive=true\nUsersObj=4\nUsersObjName=Staff\nChat=false\n"
           "Not=false\nLogin=anna\nDw=@ByteArray(x)\nKey=@ByteArray(y)\nPortR=5000\nConn=1\n"
           "[Geometry]\nsdiBases=@ByteArray(z)\n"
        << QStringList{"Properties/AutoArchive=true", "Properties/Chat=false", "Properties/Not=false",
                       "Properties/PageSize=20", "Properties/UsersObj=4", "Properties/UsersObjName=Staff"};
    // Type, Key and Login are not carried over, which leaves nothing to store: the new project
    // then has no ini at all rather than an empty one.
    QTest::newRow("an ini with none of them is dropped")
        << "[Properties]\nType=2\nKey=@ByteArray(y)\nLogin=anna\n" << QStringList{};
    QTest::newRow("an archive without an ini imports as before") << "" << QStringList{};
}

void TestArchiveImport::projectSettings()
{
    QFETCH(QString, ini);
    QFETCH(QStringList, kept);
    VEXA_REQUIRE_TOOL("python3");
    QList<QStringList> entries{{"Vexa4_5.vst", structure(" ver=\"4.5\"")}, {"Vexa4_5.vdb", "base"}};
    // An empty text stands for an archive without the entry, not for an entry without content.
    if (!ini.isEmpty())
        entries << QStringList{"Vexa4_5.ini", ini};
    const QString archive = m_archives->filePath("Club.vpr");
    QVERIFY(pythonZip(archive, entries));
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    QCOMPARE(import.unpack(archive, &found), ArchiveImport::Outcome::Done);
    QCOMPARE(import.finish("Club"), ArchiveImport::Outcome::Done);
    const QString imported = root() + "/Club/Vexa4_5.ini";
    // Checks both directions: an ini where something is kept, and none where nothing is.
    QCOMPARE(QFileInfo::exists(imported), !kept.isEmpty());
    if (kept.isEmpty())
        return;
    const auto settings = openIniFile(imported);
    QStringList values;
    for (const QString &key : settings->allKeys())
        values << key + "=" + settings->value(key).toString();
    // Compares the whole list, so a key too many fails as surely as a missing one.
    QCOMPARE(values, kept);
    // As every project ini the program makes: for its owner's eyes only.
    QVERIFY(!(QFile::permissions(imported) & (QFile::ReadGroup | QFile::ReadOther)));
}

void TestArchiveImport::rootStartTagRewritten_data()
{
    QTest::addColumn<QString>("prolog");
    QTest::addColumn<QString>("rootAttributes");
    // The instruction holds a decoy, an OO element with nid 9, and several ">" signs ahead of the
    // real root. A search for the first tag or the first ">" would stop there.
    QTest::newRow("a processing instruction holding a tag") << "<?x a> <OO nid=\"9\"> ?>" << " ver=\"4.3\"";
    QTest::newRow("a > in an attribute value") << "" << " pname=\"a>b\" ver=\"4.3\"";
}

void TestArchiveImport::rootStartTagRewritten()
{
    QFETCH(QString, prolog);
    QFETCH(QString, rootAttributes);
    VEXA_REQUIRE_TOOL("python3");
    QString text = structure(rootAttributes);
    // The position is just behind the XML declaration, which must stay at the very start of the
    // text. An empty prolog inserts nothing.
    text.insert(text.indexOf("?>") + 2, prolog);
    const QString archive = m_archives->filePath("Shop.vpr");
    QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", text}, {"Vexa4_5.vdb", "base"}}));
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    QCOMPARE(import.unpack(archive, &found), ArchiveImport::Outcome::Done);
    QCOMPARE(import.finish("Shop"), ArchiveImport::Outcome::Done);
    QDomDocument document;
    QVERIFY(DB::ParseStructureText(DB::LoadStructureText(m_fixture.get(), "Shop"), &document));
    QCOMPARE(document.documentElement().attribute("ver"), QString("4.5"));
    // Nothing of the old tag is left behind the new one.
    QCOMPARE(document.documentElement().firstChild().nodeName(), QString("CC"));
    // The OO of the body has nid 3; a 9 would mean that the decoy in the prolog was taken for an
    // element.
    QCOMPARE(document.documentElement().firstChildElement("OO").attribute("nid"), QString("3"));
    QCOMPARE(document.documentElement().firstChildElement("CC").firstChildElement("C").attribute("v"),
             QString("a&b <c>"));
}

void TestArchiveImport::badArchives_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("outcome");
    QTest::newRow("missing") << "missing" << int(ArchiveImport::Outcome::ImportError);
    QTest::newRow("a text file") << "text" << int(ArchiveImport::Outcome::ImportError);
    QTest::newRow("cut short") << "truncated" << int(ArchiveImport::Outcome::ImportError);
    QTest::newRow("CRC-32 damaged") << "crc" << int(ArchiveImport::Outcome::ImportError);
    // The zip itself is sound, so the outcome differs from that of the damaged ones: without a
    // structure of the current name it is LaterVersion, as in the refused rows of generations.
    QTest::newRow("a zip without a project") << "no project" << int(ArchiveImport::Outcome::LaterVersion);
    QTest::newRow("a structure that is no XML") << "no xml" << int(ArchiveImport::Outcome::ImportError);
    // The text is well-formed XML, since each attribute has a name of its own (a0, a1 and so on).
    // It is refused for their number alone, as the message checked in the test shows.
    QTest::newRow("an element of the structure with 40 000 attributes")
        << "attributes" << int(ArchiveImport::Outcome::ImportError);
    QTest::newRow("a named pipe") << "pipe" << int(ArchiveImport::Outcome::ImportError);
}

void TestArchiveImport::badArchives()
{
    QFETCH(QString, damage);
    QFETCH(int, outcome);
    VEXA_REQUIRE_TOOL("python3");
    const QString archive = m_archives->filePath("bad.vpr");
    // The text has 13 characters, so the body is 26,000 bytes: large against the zip headers, so
    // that half the file ends inside the data.
    const QString body = QString("stored bytes ").repeated(2000);
    if (damage == "text") {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just a text\n");
    } else if (damage == "no project") {
        QVERIFY(pythonZip(archive, {{"readme.txt", "hello"}}));
    } else if (damage == "no xml") {
        // This archive and the one with too many attributes hold no base either, yet ImportError
        // is expected and not NoBase: a bad structure is reported ahead of a missing base.
        QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", "<DB ver=\"4.5\"><unclosed>"}}));
    } else if (damage == "attributes") {
        QString attributes;
        for (int i = 0; i < 40000; ++i)
            attributes += QString(" a%1=\"\"").arg(i);
        QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", structure(" ver=\"4.5\"" + attributes)}}));
    } else if (damage == "pipe") {
        QVERIFY(CraftedFiles::makePipe(archive));
    } else if (damage != "missing") {
        // Python's zipfile stores entries uncompressed unless told otherwise, so the body lies in
        // the archive as it is and a single byte of it can be changed by its position.
        const ToolResult made = runTool("python3", {"-c", "import sys,zipfile; z=zipfile.ZipFile(sys.argv[1],'w');"
                                                          "z.writestr('Vexa4_5.vst', sys.argv[2]); z.close()",
                                                    archive, body});
        QCOMPARE(made.exitCode, 0);
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == "truncated") {
            // The directory of a zip stands at its end, so cutting the file in half removes it
            // together with part of the data.
            QVERIFY(file.resize(file.size() / 2));
        } else {
            // One byte of the stored data changed: its CRC-32 no longer fits.
            file.seek(30 + QByteArray("Vexa4_5.vst").size() + 5);
            // The local header takes 30 bytes and the name 11, so the data begins at 41 and the
            // write goes to 46: the "d" of the first "stored" becomes "X", with the length
            // unchanged.
            file.write("X");
        }
    }
    // Must exist before unpack runs, as the checks below look for the messages logged during it.
    MessageCatcher catcher;
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    // Starts as Done, which no row expects, so an unpack that never ran cannot pass for a refusal.
    ArchiveImport::Outcome unpacked = ArchiveImport::Outcome::Done;
    // Opening a pipe for reading would wait for a writer for ever.
    QVERIFY(CraftedFiles::endsWithoutAWriter([&] { unpacked = import.unpack(archive, &found); },
                                             damage == "pipe" ? QStringList{archive} : QStringList()));
    QFile::remove(archive);
    QCOMPARE(int(unpacked), outcome);
    // The message tells at which stage the import stopped. The missing, text, cut, damaged and
    // pipe rows fail while unzipping. The two bad structures unzip well and fail only when they
    // are read, so they are left out of the UnzipFolder check.
    if (damage == "attributes")
        QVERIFY(catcher.contains("more than 128 attributes"));
    else if (outcome == int(ArchiveImport::Outcome::ImportError) && damage != "no xml")
        QVERIFY(catcher.contains("UnzipFolder failed"));
    // Nothing came of it but the work folder.
    QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"Existing", "_import"}));
}

void TestArchiveImport::hostileEntriesStayInside()
{
    VEXA_REQUIRE_TOOL("python3");
    const QString archive = m_archives->filePath("hostile.vpr");
    // A text beginning with "->" makes the entry a symbolic link to what follows. The link "self"
    // points to its own folder and may stay. "through" first goes through it, then up to the root
    // and back into _import, so its target lies inside although its path leaves the folder.
    QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", structure(" ver=\"4.5\" pname=\"../x\"")},
                                {"Vexa4_5.vdb", "base"},
                                {"../escaped.txt", "out"},
                                {"../../escaped2.txt", "out"},
                                {"/tmp/absolute-vexa-test.txt", "out"},
                                {"_resource/../../../escaped3.txt", "out"},
                                {"link", "->../../.."},
                                {"link/escaped4.txt", "out"},
                                // Out by the parent and back in by the work folder's name, which
                                // the project does not keep.
                                {"back", "->../_import/Vexa4_5.vst"},
                                {"self", "->."},
                                {"through", "->self/../_import/_resource"},
                                {"_resource/logo.png", "picture"}}));
    // Taken before the import, so that the last comparison can name exactly what the import added
    // to the root.
    const QStringList rootBefore = filesBelow(root());
    MessageCatcher catcher;
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    QCOMPARE(import.unpack(archive, &found), ArchiveImport::Outcome::Done);
    QCOMPARE(found.info.name, QString("../x"));
    // Seven entries at the least must be left out: the four whose paths lead outside and the three
    // links checked next.
    QVERIFY(import.skipped().size() >= 7);
    QStringList linksOut;
    for (const MyZip::ArchiveSkip &skip : import.skipped()) {
        if (skip.reason == MyZip::ArchiveSkip::LinkOutside)
            linksOut << skip.name;
    }
    // Kept in the archive's order. "self" is missing here because it does not leave the work
    // folder.
    QCOMPARE(linksOut, (QStringList{"link", "back", "through"}));
    // The link was left out, so what lies "through" it is an ordinary folder of the project.
    QCOMPARE(filesBelow(work()), (QStringList{"Vexa4_5.vdb", "Vexa4_5.vst", "_resource", "_resource/logo.png", "link",
                                              "link/escaped4.txt", "self"}));
    // "link" does exist, but as a real folder made for link/escaped4.txt, so that file stayed
    // below the work folder.
    QVERIFY(!QFileInfo(work() + "/link").isSymLink());
    QCOMPARE(filesBelow(m_archives->path()), QStringList{"hostile.vpr"});
    QVERIFY(!QFileInfo::exists(QDir(root()).filePath("../escaped.txt")));
    QVERIFY(!QFileInfo::exists("/tmp/absolute-vexa-test.txt"));
    // The archive's name goes nowhere: the rule refuses it as a folder name.
    QCOMPARE(import.finish(found.info.name), ArchiveImport::Outcome::WorkFolderError);
    // Compares the whole root, not only the work folder: "../escaped.txt" seen from _import would
    // have landed directly in the root and would show up here. The refused finish leaves the work
    // folder in place.
    QCOMPARE(filesBelow(root()), QStringList(rootBefore) << "_import" << "_import/Vexa4_5.vdb" << "_import/Vexa4_5.vst"
                                                         << "_import/_resource"
                                                         << "_import/_resource/logo.png" << "_import/link"
                                                         << "_import/link/escaped4.txt" << "_import/self");
}

void TestArchiveImport::noBaseNoProject_data()
{
    QTest::addColumn<QString>("base"); // the base entry: null none, "->..." a link, "/" a folder
    QTest::addColumn<bool>("leftOut");
    // A null string, unlike an empty one, means that the archive gets no base entry at all.
    QTest::newRow("no base in the archive") << QString() << false;
    QTest::newRow("the base a link leading out") << "->../../../x.vdb" << true;
    QTest::newRow("the base a folder") << "/" << false;
}

// A project without its base would never open: such an archive makes none.
void TestArchiveImport::noBaseNoProject()
{
    QFETCH(QString, base);
    QFETCH(bool, leftOut);
    VEXA_REQUIRE_TOOL("python3");
    QList<QStringList> entries{{"Vexa4_5.vst", structure(" ver=\"4.5\"")}, {"_resource/logo.png", "picture"}};
    // A name ending in "/" is how a zip marks a folder, so a folder bearing the base's name is
    // unpacked where the file should be.
    if (base == "/")
        entries << QStringList{"Vexa4_5.vdb/", ""};
    else if (!base.isNull())
        entries << QStringList{"Vexa4_5.vdb", base};
    const QString archive = m_archives->filePath("p.vpr");
    QVERIFY(pythonZip(archive, entries));
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    QCOMPARE(import.unpack(archive, &found), ArchiveImport::Outcome::NoBase);
    // Only the link leading out is skipped. The folder is unpacked like any other entry, but it
    // does not count as a base.
    QCOMPARE(import.skipped().size(), leftOut ? 1 : 0);
    QCOMPARE(QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"Existing", "_import"}));
}

void TestArchiveImport::stoppedUnpackingLeavesNothing()
{
    VEXA_REQUIRE_TOOL("python3");
    const QString archive = m_archives->filePath("p.vpr");
    // The two large entries hold 500,000 and 800,000 bytes, together well above the 1,000,000
    // checked below, and each is larger than the 300,000 at which the callback asks to stop.
    QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", structure(" ver=\"4.5\"")},
                                {"Vexa4_5.vdb", QString("base ").repeated(100000)},
                                {"_resource/logo.png", QString("picture ").repeated(100000)}}));
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    // -1 cannot be a total, so it would show that the callback was never called.
    qint64 told = -1;
    QCOMPARE(import.unpack(archive, &found,
                           [&told](qint64 written, qint64 total) {
                               told = total;
                               // Returning false stops the unpacking, in this case once 300,000
                               // bytes are written and long before the end.
                               return written < 300000;
                           }),
             ArchiveImport::Outcome::Cancelled);
    QVERIFY(told > 1000000);
    // A cancelled unpack clears its work folder itself, while a refused archive leaves it.
    QCOMPARE(filesBelow(root()), QStringList{"Existing"});
}

// The work folder takes the project's name last: a step that fails, or a kill at any step, leaves
// either no project of that name or one brought all the way to the current layout.
void TestArchiveImport::finishRenamesLast()
{
    VEXA_REQUIRE_TOOL("python3");
    const QString archive = m_archives->filePath("p.vpr");
    // The 4.3 version and the older folders .resource and .template give finish several changes to
    // make before the rename, and so several points at which it can be killed.
    QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", structure(" ver=\"4.3\"")},
                                {"Vexa4_5.vdb", "base"},
                                {".resource/logo.png", "picture"},
                                {"Orders/.template/invoice.dotx", "invoice"},
                                {"Orders/.template/letter.ott", "letter"}}));
    const QString project = root() + "/New";
    // The import object ends with the lambda while the work folder stays, so each finish below
    // works with an object that did not unpack anything.
    const auto unpacked = [&] {
        ArchiveImport import = makeImport();
        ArchiveImport::Found found;
        return import.unpack(archive, &found) == ArchiveImport::Outcome::Done;
    };
    // Complete means all of it at once: the structure reads as 4.5, .resource has become
    // _resource, and the templates lie directly in Orders with no .template left. An exact listing
    // also rules out leftovers.
    const auto complete = [&] {
        QDomDocument document;
        return DB::ParseStructureText(DB::LoadStructureText(m_fixture.get(), "New"), &document)
               && document.documentElement().attribute("ver") == "4.5"
               && filesBelow(project) == QStringList{"Orders", "Orders/invoice.dotx", "Orders/letter.ott",
                                                     "Vexa4_5.vdb", "Vexa4_5.vst", "_resource", "_resource/logo.png"};
    };

    // The structure cannot be stored: no project comes of it, the work folder stays.
    QVERIFY(unpacked());
    // A folder with the name of the structure's temporary file stands in the way, so the new text
    // cannot be written.
    QVERIFY(QDir().mkpath(work() + "/Vexa4_5.vst.part"));
    QCOMPARE(makeImport().finish("New"), ArchiveImport::Outcome::ImportError);
    QVERIFY(!QFileInfo::exists(project));
    QVERIFY(QFileInfo::exists(work() + "/Vexa4_5.vst"));
    // With the obstacle gone, the same work folder must finish without a new unpack, which shows
    // that the failed attempt did it no harm.
    QVERIFY(QDir(work() + "/Vexa4_5.vst.part").removeRecursively());
    QCOMPARE(makeImport().finish("New"), ArchiveImport::Outcome::Done);
    QVERIFY(complete());

    // Has no upper limit: the kill moves one step further each round, until a run gets through
    // without reaching its step.
    for (int step = 1;; ++step) {
        // Also true when the folder does not exist, as after a kill before the rename. What such a
        // kill left in the work folder is cleared by the next unpack.
        QVERIFY(QDir(project).removeRecursively());
        QVERIFY(unpacked());
        const bool killed = KilledChild::stopsAt(step, [this] { makeImport().finish("New"); });
        // A project folder that exists must be complete; one that is missing is fine at any step.
        QVERIFY2(!QFileInfo::exists(project) || complete(), qPrintable(QString("killed at step %1").arg(step)));
        if (!killed) {
            QVERIFY(complete());
            // The first three rounds at least must have been killed. Otherwise the loop could end
            // in its first round without having tested anything.
            QVERIFY(step > 3);
            break;
        }
    }
}

void TestArchiveImport::workFolderLifecycle()
{
    VEXA_REQUIRE_TOOL("python3");
    const QString archive = m_archives->filePath("p.vpr");
    QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", structure(" ver=\"4.5\"")}, {"Vexa4_5.vdb", "base"}}));
    // A work folder left behind, read-only inside, goes first.
    QVERIFY(QDir().mkpath(work() + "/old/deep"));
    QFile left(work() + "/old/deep/file");
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.close();
    QFile::setPermissions(left.fileName(), QFile::ReadOwner);
    MessageCatcher catcher;
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    QCOMPARE(import.unpack(archive, &found), ArchiveImport::Outcome::Done);
    // Removing the leftover must leave a trace in the log.
    QVERIFY(catcher.contains("remove"));
    QCOMPARE(filesBelow(work()), (QStringList{"Vexa4_5.vdb", "Vexa4_5.vst"}));

    // A taken name: the work folder stays for the next try.
    QCOMPARE(import.finish("Existing"), ArchiveImport::Outcome::WorkFolderError);
    QVERIFY(QFileInfo::exists(work() + "/Vexa4_5.vst"));
    // The taken name was refused before anything moved: the folder of Existing is as empty as init
    // made it.
    QVERIFY(QDir(m_fixture->folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The work folder's own name, the current folder, a name with a separator and one of 65
    // characters are all refused, and the import stays usable after each.
    for (const QString &bad : {QString("_import"), QString("."), QString("a/b"), QString(65, 'n')})
        QCOMPARE(import.finish(bad), ArchiveImport::Outcome::WorkFolderError);
    QVERIFY(import.cancel());
    QVERIFY(!QFileInfo::exists(work()));
    // With no work folder left there is nothing to cancel, and that counts as success too.
    QVERIFY(import.cancel());
}

// A killed import left its work folder: the next start removes it, while the work folder of an
// import that still runs (its lock held) stays.
void TestArchiveImport::interruptedImportGoesAtTheNextStart()
{
    VEXA_REQUIRE_TOOL("python3");
    const ProjectStore store(root());
    // The leftovers are made by hand, so no import holds the lock and the folder counts as
    // abandoned.
    QVERIFY(QDir().mkpath(work() + "/_resource"));
    QFile left(work() + "/Vexa4_5.vdb");
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.close();
    store.removeStaleWorkFolders();
    QVERIFY(!QFileInfo::exists(work()));
    QCOMPARE(filesBelow(root()), QStringList{"Existing"});

    const QString archive = m_archives->filePath("p.vpr");
    QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", structure(" ver=\"4.5\"")}, {"Vexa4_5.vdb", "base"}}));
    {
        // The block sets the life of this import: its lock is held from unpack until the object is
        // destroyed at the closing brace, though finish is never called.
        ArchiveImport running = makeImport();
        ArchiveImport::Found found;
        QCOMPARE(running.unpack(archive, &found), ArchiveImport::Outcome::Done);
        store.removeStaleWorkFolders();
        QCOMPARE(filesBelow(work()), (QStringList{"Vexa4_5.vdb", "Vexa4_5.vst"}));
    }
    // The import's program ended without finishing: what it left goes.
    store.removeStaleWorkFolders();
    QVERIFY(!QFileInfo::exists(work()));
    // The lock file goes as well, so the root is left with no trace of the import.
    QVERIFY(!QFileInfo::exists(store.importLockPath()));
}

void TestArchiveImport::earlierFolders()
{
    VEXA_REQUIRE_TOOL("python3");
    const QString archive = m_archives->filePath("p.vpr");
    // invoice.dotx lies both in Orders and in its .template folder, with different contents, so
    // moving it up would overwrite the project's own file. letter.ott, the folder sub and card.ott
    // have no such rival.
    QVERIFY(pythonZip(archive, {{"Vexa4_5.vst", structure(" ver=\"4.4\"")},
                                {"Vexa4_5.vdb", "base"},
                                {".resource/logo.png", "picture"},
                                {"Orders/.template/invoice.dotx", "new"},
                                {"Orders/.template/letter.ott", "letter"},
                                {"Orders/.template/sub/inner.ott", "inner"},
                                {"Orders/invoice.dotx", "kept"},
                                {"Clients/.template/card.ott", "card"}}));
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    QCOMPARE(import.unpack(archive, &found), ArchiveImport::Outcome::Done);
    QCOMPARE(import.finish("Shop"), ArchiveImport::Outcome::Done);
    const QString shop = root() + "/Shop";
    // What could move did so, sub with its content included. Orders/.template remains for the
    // invoice it still holds, while the emptied Clients/.template is gone.
    QCOMPARE(filesBelow(shop),
             (QStringList{"Clients", "Clients/card.ott", "Orders", "Orders/.template", "Orders/.template/invoice.dotx",
                          "Orders/invoice.dotx", "Orders/letter.ott", "Orders/sub", "Orders/sub/inner.ott",
                          "Vexa4_5.vdb", "Vexa4_5.vst", "_resource", "_resource/logo.png"}));
    // The file beside the template folder is not replaced.
    QCOMPARE(bytesOf(shop + "/Orders/invoice.dotx"), QByteArray("kept"));
}

void TestArchiveImport::archiveOfZipCommand()
{
    VEXA_REQUIRE_TOOL("zip");
    QTemporaryDir source;
    QVERIFY(QDir().mkpath(source.filePath("p/_resource")));
    QFile structureFile(source.filePath("p/Vexa4_5.vst"));
    QVERIFY(structureFile.open(QIODevice::WriteOnly));
    // The structure goes in as plain XML text, while versions packs it in the program's container:
    // unpack reads both.
    structureFile.write(structure(" ver=\"4.5\"").toUtf8());
    structureFile.close();
    QFile base(source.filePath("p/Vexa4_5.vdb"));
    QVERIFY(base.open(QIODevice::WriteOnly));
    base.write("base");
    base.close();
    QFile picture(source.filePath("p/_resource/a.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    picture.close();
    const QString archive = m_archives->filePath("zipped.vpr");
    // Runs inside the folder p, so the entries carry no "p/" in front. With -r the command also
    // writes entries for folders such as _resource/, which the import must accept.
    const ToolResult zipped = runTool("zip", {"-r", "-q", archive, "."}, source.filePath("p"));
    QCOMPARE(zipped.exitCode, 0);
    ArchiveImport import = makeImport();
    ArchiveImport::Found found;
    QCOMPARE(import.unpack(archive, &found), ArchiveImport::Outcome::Done);
    QCOMPARE(import.finish("Zipped"), ArchiveImport::Outcome::Done);
    QCOMPARE(filesBelow(root() + "/Zipped"), (QStringList{"Vexa4_5.vdb", "Vexa4_5.vst", "_resource", "_resource/a.png"}));
    // The listing shows only names; this shows that the content came through the command's own way
    // of packing.
    QCOMPARE(bytesOf(root() + "/Zipped/_resource/a.png"), QByteArray("png"));
}

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output has
// to be included here, after the class.
VEXA_TEST_MAIN(TestArchiveImport)
#include "tst_archiveImport.moc"
