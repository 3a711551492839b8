// libFuzzer target of the imports of outside products: the first byte of each input chooses the
// product, the rest is what the import reads of it. Even: the structure text of a Mavo base (the
// row of its table "struct"), imported with the base's records into a new project. Odd: the
// "config.xml" of a Torel.Doc document (read as its document, its stored forms, directly, on the
// reading thread and by the XML stream reader alone, and its constants), imported into a new
// project. Besides crashes, sanitizer reports and hangs it stops when the stored forms read
// otherwise on the reading thread or by the stream reader alone, an import that failed left
// anything in the projects root, an import that succeeded made a project whose structure does not
// read, or the source was changed.

#include "fuzzStart.h"

#include "ProjectFixture.h"

#include "OM/omObject.h"
#include "classes/usefulFunctions.h"
#include "data/DBImporter.h"
#include "data/TorelDocConfig.h"
#include "data/TorelDocFormQueue.h"
#include "data/TorelDocForms.h"
#include "data/dbHelper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {

struct World
{
    ProjectFixture *fixture = nullptr; // kept for the life of the process
    DBImporter *importer = nullptr;
    QTemporaryDir *sources = nullptr;
    QString mavoBase;
    QString torelProgram;
    QString torelConfig;
};

World world;

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// A Mavo base holding the structure text and records of two objects, as Mavo stores them.
void writeMavoBase(const QByteArray &structure)
{
    QFile::remove(world.mavoBase);
    sqlite3 *base = nullptr;
    if (sqlite3_open(QFile::encodeName(world.mavoBase).constData(), &base) != SQLITE_OK)
        fuzzFinding("cannot make the Mavo base");
    const char *tables =
        "CREATE TABLE struct (xml TEXT);"
        "CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 INTEGER, f3 REAL);"
        "INSERT INTO t1 (f1, f2, f3) VALUES ('a', 0, 1.5), ('b', 1, 2), ('c', 2, 3), ('d', 7, 4);"
        "CREATE TABLE t2 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 INTEGER);"
        "INSERT INTO t2 (f1) VALUES (0), (1), (2);";
    sqlite3_stmt *insert = nullptr;
    const bool made = sqlite3_exec(base, tables, nullptr, nullptr, nullptr) == SQLITE_OK
                      && sqlite3_prepare_v2(base, "INSERT INTO struct VALUES (?)", -1, &insert, nullptr) == SQLITE_OK
                      && sqlite3_bind_text(insert, 1, structure.constData(), structure.size(), SQLITE_TRANSIENT) == SQLITE_OK
                      && sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_finalize(insert);
    sqlite3_close(base);
    if (!made)
        fuzzFinding("cannot fill the Mavo base");
}

bool sameForms(const TorelDocForms::Form &a, const TorelDocForms::Form &b)
{
    return a.values == b.values && a.created == b.created;
}

// The stored forms read directly, on the reading thread and by the XML stream reader alone must
// be the same.
void readForms()
{
    TorelDocForms forms(world.torelConfig);
    TorelDocFormQueue queue(world.torelConfig);
    TorelDocForms streamed(world.torelConfig, TorelDocForms::StreamReaderOnly);
    TorelDocForms::Form form;
    TorelDocForms::Form reference;
    while (forms.next(&form)) {
        const TorelDocForms::Form *queued = queue.next();
        if (!queued || !sameForms(form, *queued))
            fuzzFinding("the stored forms read otherwise on the reading thread");
        if (!streamed.next(&reference) || !sameForms(form, reference))
            fuzzFinding("the stored forms read otherwise by the XML stream reader alone");
    }
    if (queue.next())
        fuzzFinding("the reading thread reads more stored forms");
    if (streamed.next(&reference))
        fuzzFinding("the XML stream reader alone reads more stored forms");
}

bool importTorelDoc(QString *message)
{
    std::unique_ptr<omObject> object(TorelDocConfig::readDocument(world.torelConfig, 1));
    const QHash<QString, QString> constants = TorelDocConfig::readConstants(world.torelConfig);
    if (!object)
        return false;
    return world.importer->importTorelDoc(world.torelProgram, QStringLiteral("Imported"),
                                          {{QStringLiteral("Doc"), world.torelConfig}}, {{QStringLiteral("Doc"), 1}}, 2,
                                          {object.get()}, constants, *message);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.fixture = new ProjectFixture(QStringLiteral("Imported"));
    world.sources = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("importFuzz-XXXXXX")));
    if (!world.fixture->isValid() || !world.sources->isValid())
        fuzzFinding("no temporary folders");
    QDir(world.fixture->folder()).removeRecursively();
    world.importer = new DBImporter(world.fixture);
    world.mavoBase = world.sources->filePath(QStringLiteral("Mavo/Mavo.dat"));
    QDir().mkpath(world.sources->filePath(QStringLiteral("Mavo/.img")));
    world.torelProgram = world.sources->filePath(QStringLiteral("Torel/Torel.Doc.exe"));
    world.torelConfig = world.sources->filePath(QStringLiteral("Torel/Doc/config.xml"));
    writeFuzzFile(world.torelProgram, QByteArray());
    writeFuzzFile(world.sources->filePath(QStringLiteral("Torel/Doc/Blank.dot")), "dot");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray source(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const bool mavo = (data[0] & 1) == 0;
    QString message;
    bool imported = false;
    QByteArray before;
    QString sourcePath;
    if (mavo) {
        writeMavoBase(source);
        sourcePath = world.mavoBase;
        before = hashOf(sourcePath);
        imported = world.importer->checkImportDbMavo(world.mavoBase)
                   && world.importer->importMavo(world.mavoBase, QStringLiteral("Imported"), message);
    } else {
        writeFuzzFile(world.torelConfig, source);
        sourcePath = world.torelConfig;
        before = hashOf(sourcePath);
        readForms();
        imported = importTorelDoc(&message);
    }
    if (hashOf(sourcePath) != before)
        fuzzFinding("the import changed its source");

    const QDir root(world.fixture->projectsRoot());
    const QStringList left = root.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!imported) {
        if (!left.isEmpty())
            fuzzFinding("an import that failed left something in the projects root");
        return 0;
    }
    if (left != QStringList{QStringLiteral("Imported")})
        fuzzFinding("an import left something beside its project");
    QDomDocument document;
    if (!DB::ParseStructureText(DB::LoadStructureText(world.fixture, QStringLiteral("Imported")), &document)
        || document.documentElement().isNull())
        fuzzFinding("an imported project's structure does not read");
    if (!usefulFunctions::removeDirRecursive(QDir(world.fixture->folder())))
        fuzzFinding("the imported project cannot be removed");
    return 0;
}
