// The structure owner's two long tasks. Recalculation: 100k records, three Calculation fields
// (one reading a number through an object link), against the same values written by one
// set-based UPDATE in the sqlite3 shell. Saving: a structure of 200 objects with 50 fields each,
// against `xmllint --noout` on the saved text. BM_loadAndSaveInAFreshProcess: that structure
// loaded and saved by a process of its own (this program, started with "--load-and-save"), as a
// user opens a project and saves it once, against `xmllint --noout` on the same text, taken in
// turns in the same run; vs_xmllint is the ratio of the medians (goal: at most 2.5).
#include "OM/omObject.h"
#include "medianTime.h"
#include "OM/omXml.h"
#include "classes/iniFile.h"
#include "classes/usefulFunctions.h"
#include "data/dbHelper.h"
#include "sqldriver/SQLiteDriver.h"
#include "structure/Recalculator.h"
#include "structure/StructureHost.h"
#include "structure/StructureOwner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <malloc.h>
#include <memory>

namespace {

const int Records = 100000;

// A project folder with its base; the host of the owner with nothing to show.
class BenchHost : public StructureHost
{
public:
    // The projects below root, a temporary folder when empty.
    explicit BenchHost(const QString &root = QString())
        : m_root(root.isEmpty() ? dir.path() : root)
    {
        // The folder must exist before the base is opened, since SQLite creates the file but not
        // its folders.
        QDir(m_root).mkpath(QStringLiteral("Project/Bench"));
        // The connection name is fixed, so only one BenchHost may exist at a time in a process.
        base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, QStringLiteral("bench"));
        base.setDatabaseName(folder() + QStringLiteral("/Vexa4_5.vdb"));
        base.open();
    }
    ~BenchHost() override
    {
        base.close();
        // The member is itself a handle to the connection. It has to let go before removeDatabase,
        // or Qt warns that the connection is still in use.
        base = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    }
    QString folder() const { return projectFolder(QStringLiteral("Bench")); }

    // Points to the member, so it holds only while the host lives.
    QSqlDatabase *getDB(bool) override { return &base; }
    QString projectFolder(const QString &project) const override
    {
        return m_root + QStringLiteral("/Project/") + project;
    }
    // Nothing is read from other projects: the list is always empty.
    QList<omObject *> readStructureObjects(const QString &) override { return {}; }
    void showProgress(bool, bool) override {}
    void setProgressText(const QString &) override {}
    void hideProgress() override {}
    // Events are really processed, so a long task pays for them here as well.
    void processUiEvents() override { QCoreApplication::processEvents(); }
    void showMessage(const QString &, int) override {}
    void showLongMessage(const QString &, const QString &) override {}
    // Each question is answered with yes at once, so that no task waits for a user.
    bool askYesNo(const QString &, const QString &, bool) override { return true; }

    // Must stay declared before m_root, whose initial value may be the path of this folder. It is
    // created even when a root is given, and is deleted after the destructor has closed the base.
    QTemporaryDir dir;
    QString m_root;
    QSqlDatabase base;
};

QString element(int id, int kind, const QString &name, const QString &extra = QString())
{
    // The arg calls apply to the first literal only, so a percent sign in the name is left alone.
    // The name goes through omXml::attr, while extra is inserted as it stands and must already be
    // attribute text.
    return QStringLiteral("<F id=\"%1\" t=\"%2\" d=\"1\" tab=\"1\"").arg(id).arg(kind) + omXml::attr("n", name) + extra
           + QStringLiteral("/>");
}

QString ordersStructure()
{
    // Field numbers match the columns of fillOrders: field 4 of object 2 is f4 of t2. Sum, Net and
    // Tax build on one another, so they have to be calculated in that order, and Net also reads
    // the discount through the Client link.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\">\n<OO nid=\"3\" seq=\"1,2\">"
                          "<O id=\"1\" t=\"1\" n=\"Clients\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"3\">")
           + element(1, 1, "Name") + element(2, 2, "Discount")
           + QStringLiteral("</FF></O><O id=\"2\" t=\"1\" n=\"Orders\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"7\">")
           + element(1, 2, "Price") + element(2, 2, "Qty")
           + element(3, 10, "Client", omXml::attr("oid", 1) + omXml::attr("def", QString()))
           + element(4, 24, "Sum", omXml::attr("fla", "[Price]*[Qty]"))
           + element(5, 24, "Net", omXml::attr("fla", "[Sum]*(100-[Client.Discount])/100"))
           + element(6, 24, "Tax", omXml::attr("fla", "[Net]*0.2"))
           + QStringLiteral("</FF></O></OO>\n<VF></VF></DB>");
}

// Stores the text as the project's structure file and loads it.
void loadStructure(BenchHost *host, StructureOwner *owner, const QString &text)
{
    QFile file(host->folder() + QStringLiteral("/Vexa4_5.vst"));
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    // The file must be closed, and so fully written, before the owner reads it.
    file.close();
    bool loaded = false;
    owner->LoadStructure(QStringLiteral("Bench"), &loaded, false);
}

void fillOrders(QSqlDatabase &base)
{
    QSqlQuery query(base);
    query.exec(QStringLiteral("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f2 REAL default 0)"));
    query.exec(QStringLiteral("CREATE TABLE t2 (f0 INTEGER PRIMARY KEY AUTOINCREMENT, f1 REAL default 0, "
                              "f2 REAL default 0, f3 INTEGER, f4 REAL default 0, f5 REAL default 0, "
                              "f6 REAL default 0)"));
    // An index on the column that holds the client's number.
    query.exec(QStringLiteral("CREATE INDEX ix_t2_f3 ON t2 (f3)"));
    // Both tables are filled in one transaction, which saves a commit for each row.
    base.transaction();
    query.prepare(QStringLiteral("INSERT INTO t1 (f1, f2) VALUES (?, ?)"));
    for (int k = 1; k <= 1000; ++k) {
        query.addBindValue(QStringLiteral("Client %1").arg(k));
        query.addBindValue(k % 30);
        query.exec();
    }
    query.prepare(QStringLiteral("INSERT INTO t2 (f1, f2, f3) VALUES (?, ?, ?)"));
    for (int k = 1; k <= Records; ++k) {
        // Record 1 gets price 1.5, quantity 2 and client 2, whose discount is 2. Its calculated
        // values are therefore Sum 3, Net 3*98/100 = 2.94 and Tax 0.588.
        query.addBindValue(k % 500 + 0.5);
        query.addBindValue(k % 7 + 1);
        // Gives 1 to 1000, the f0 values of the clients above, so each link finds its client.
        query.addBindValue(k % 1000 + 1);
        query.exec();
    }
    base.commit();
}

void BM_recalculate100kThreeFields(benchmark::State &state)
{
    // The owner keeps working with the host, so the host is declared first and destroyed last.
    BenchHost host;
    fillOrders(host.base);
    StructureOwner owner(&host);
    loadStructure(&host, &owner, ordersStructure());
    Recalculator &recalc = owner.recalculator();
    for (auto _ : state) {
        QString message;
        QString linkError;
        // The 2 is the id of Orders, whose records are in t2. This runs in each pass, so preparing
        // counts towards the time.
        recalc.prepare(&host.base, 2, &message, &linkError);
        recalc.start(&host.base);
        // The work is done in slices: step returns true while there is more to do, and events are
        // handled in between, as in a program with a window.
        while (recalc.step(40))
            QCoreApplication::processEvents();
        if (!recalc.succeeded())
            state.SkipWithError("the recalculation failed");
    }
    // Counts calculated values, not records: 300000 for each pass.
    state.SetItemsProcessed(state.iterations() * Records * 3);
}
BENCHMARK(BM_recalculate100kThreeFields)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same three values by one statement of the sqlite3 shell.
void BM_setBasedUpdateInShell(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        state.SkipWithError("the sqlite3 shell is not installed");
        return;
    }
    BenchHost host;
    fillOrders(host.base);
    // Closed before the shell starts, so this process holds no connection to the file that the
    // shell writes.
    host.base.close();
    const QString path = host.folder() + QStringLiteral("/Vexa4_5.vdb");
    for (auto _ : state) {
        QProcess shell;
        // SQLite computes all the right sides from the row as it was before the update, so f5 and
        // f6 cannot use the new f4 and repeat the whole formula. IFNULL treats a missing client as
        // a discount of 0.
        shell.start(QStringLiteral("sqlite3"),
                    {path, QStringLiteral("UPDATE t2 SET f4 = f1*f2, "
                                          "f5 = f1*f2*(100-IFNULL((SELECT f2 FROM t1 WHERE t1.f0 = t2.f3), 0))/100, "
                                          "f6 = f1*f2*(100-IFNULL((SELECT f2 FROM t1 WHERE t1.f0 = t2.f3), 0))/100*0.2;")});
        shell.waitForFinished(-1);
        if (shell.exitCode() != 0)
            state.SkipWithError("the shell failed");
    }
    state.SetItemsProcessed(state.iterations() * Records * 3);
}
BENCHMARK(BM_setBasedUpdateInShell)->Unit(benchmark::kMillisecond)->Iterations(3);

QString largeStructure()
{
    // The next free object number is 201, as the ids below run from 1 to 200.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\">\n<OO nid=\"201\" seq=\"\">");
    const int kinds[] = {1, 2, 3, 5, 8, 9, 21, 22, 24, 25};
    for (int id = 1; id <= 200; ++id) {
        // One arg call replaces all three places of %1 with the id.
        text += QStringLiteral("<O id=\"%1\" t=\"1\" n=\"Object %1\" pr=\"o%1_\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"51\">").arg(id);
        // Field 10 wraps round to kinds[0]. Quotes and angle brackets in the names make both the
        // writing and the reading handle escapes.
        for (int f = 1; f <= 50; ++f)
            text += element(f, kinds[f % 10], QStringLiteral("Field %1 \"of\" <%2>").arg(f).arg(id));
        text += QStringLiteral("</FF></O>");
    }
    return text + QStringLiteral("</OO>\n<VF></VF></DB>");
}

void BM_save200ObjectsOf50Fields(benchmark::State &state)
{
    BenchHost host;
    StructureOwner owner(&host);
    // The structure is loaded once and not changed between passes, so each save writes the same
    // content.
    loadStructure(&host, &owner, largeStructure());
    for (auto _ : state) {
        if (!owner.saveStructure())
            state.SkipWithError("the save failed");
    }
    // Taken after the loop, so building this text is not timed.
    state.counters["bytes"] = owner.structureText().toUtf8().size();
}
BENCHMARK(BM_save200ObjectsOf50Fields)->Unit(benchmark::kMillisecond);

void BM_xmllintOfTheSavedText(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        state.SkipWithError("xmllint is not installed");
        return;
    }
    BenchHost host;
    StructureOwner owner(&host);
    loadStructure(&host, &owner, largeStructure());
    // A separate file beside the project's own, holding exactly what structureText returns.
    const QString plain = host.folder() + QStringLiteral("/saved.xml");
    QFile saved(plain);
    saved.open(QIODevice::WriteOnly);
    saved.write(owner.structureText().toUtf8());
    saved.close();
    for (auto _ : state) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), plain});
        lint.waitForFinished(-1);
        if (lint.exitCode() != 0)
            state.SkipWithError("xmllint refused the saved text");
    }
}
BENCHMARK(BM_xmllintOfTheSavedText)->Unit(benchmark::kMillisecond);

// The milliseconds a program took to end well; -1 when it failed.
double runMs(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Started before the process, so the result includes launching the program and its exit, for
    // both programs compared.
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // A program that cannot be started also ends up here, because waitForFinished then returns
    // false.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// What the child process started with "--load-and-save <root>" does: the project "Bench" below
// root loaded and saved once.
int loadAndSave(const QString &root)
{
    BenchHost host(root);
    StructureOwner owner(&host);
    bool loaded = false;
    // The owner's list is expected to have 201 entries, one more than the 200 objects in the text
    // of largeStructure. The exit code is 1 for a failed load and 2 for a failed save; runMs turns
    // both into -1.
    if (!owner.LoadStructure(QStringLiteral("Bench"), &loaded, false) || !loaded || owner.objects().size() != 201)
        return 1;
    return owner.saveStructure() ? 0 : 2;
}

void BM_loadAndSaveInAFreshProcess(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        state.SkipWithError("xmllint is not installed");
        return;
    }
    // Declared outside the block below, so the folder outlives the host and is still there for the
    // child processes.
    QTemporaryDir root;
    QString plain;
    {
        // The inner block ends the owner and closes the base before a child opens the same
        // project.
        BenchHost host(root.path());
        StructureOwner owner(&host);
        loadStructure(&host, &owner, largeStructure());
        // The project is opened today: no daily step in the child.
        const auto ini = openIniFile(host.folder() + QStringLiteral("/Vexa4_5.ini"));
        ini->setValue(QStringLiteral("Properties/td"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        // Written out now, since the child reads the file from disk.
        ini->sync();
        // Saved once beforehand, so the child loads a text in the form the owner itself writes.
        if (!owner.saveStructure()) {
            state.SkipWithError("the structure cannot be saved");
            return;
        }
        plain = root.filePath(QStringLiteral("structure.xml"));
        QFile file(plain);
        file.open(QIODevice::WriteOnly);
        file.write(owner.structureText().toUtf8());
    }
    // The child is this same program; main recognises the argument and calls loadAndSave instead
    // of running benchmarks.
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        // The two programs take turns, so a machine that slows down during the run affects both
        // alike.
        ours.push_back(runMs(self, {QStringLiteral("--load-and-save"), root.path()}));
        theirs.push_back(runMs(QStringLiteral("xmllint"), {QStringLiteral("--noout"), plain}));
        // A failed run is reported as -1, which would distort the medians, so the benchmark ends
        // without counters.
        if (ours.back() < 0 || theirs.back() < 0) {
            state.SkipWithError("the load and save, or xmllint, failed");
            return;
        }
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["xmllint_ms"] = median(theirs);
    // Medians keep a single slow start from shifting the ratio: 50 ms against 25 ms gives 2.
    state.counters["vs_xmllint"] = median(ours) / median(theirs);
    state.counters["bytes"] = double(QFileInfo(plain).size());
}
// The wall clock is used because the work is done in child processes.
BENCHMARK(BM_loadAndSaveInAFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long statusKilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For the key "VmRSS:" and a line with "VmRSS:", a tab and "5120 kB", the cut drops the
        // key and the tab, trimming removes the padding and the first word gives 5120. A key that
        // is not found gives 0.
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Resets the peak resident size, so VmHWM tells the peak of what follows.
void resetPeak()
{
    // When this cannot be opened nothing is reset, and VmHWM still tells the highest value since
    // the process started.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Loading a structure of n small objects whose display order lists them backwards: the time
// should grow linearly with n. peak_x gives the load's peak resident memory, held_x the memory
// the loaded model keeps allocated, as multiples of the structure text's size.
void BM_loadDisplayOrder(benchmark::State &state)
{
    const int count = int(state.range(0));
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\">\n<OO nid=\"%1\" seq=\"")
                       .arg(count + 1);
    QStringList order;
    order.reserve(count);
    // For three objects the order reads 3,2,1 while the objects follow as 1, 2, 3, so the loader
    // has to match each number to an object far from its place.
    for (int id = count; id >= 1; --id)
        order << QString::number(id);
    text += order.join(QLatin1Char(',')) + QStringLiteral("\">");
    for (int id = 1; id <= count; ++id)
        text += QStringLiteral("<O id=\"%1\" t=\"1\" n=\"Object %1\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"2\">").arg(id)
                + element(1, 1, QStringLiteral("Name")) + QStringLiteral("</FF></O>");
    text += QStringLiteral("</OO>\n<VF></VF></DB>");
    // A double, so that the ratios below are not cut to whole numbers.
    const double bytes = text.toUtf8().size();

    BenchHost host;
    long peak = 0;
    long held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new owner for each pass, made before the memory is read, so its empty state is not
        // counted as part of the load.
        auto owner = std::make_unique<StructureOwner>(&host);
        const long before = statusKilobytes("VmRSS:");
        // The bytes now allocated through malloc, unlike the resident size, which also holds freed
        // memory not yet given back.
        const size_t used = mallinfo2().uordblks;
        resetPeak();
        state.ResumeTiming();
        // The time includes writing the text to the structure file as well as loading it.
        loadStructure(&host, owner.get(), text);
        state.PauseTiming();
        // The backward order has to begin with the highest id, which is equal to count.
        if (owner->order().size() != count || owner->order().first() != count)
            state.SkipWithError("the display order was not read");
        peak = std::max(peak, statusKilobytes("VmHWM:") - before);
        // Has to be read while the owner still holds the model. The difference is in bytes and is
        // kept in kilobytes, like the peak.
        held = std::max(held, long((mallinfo2().uordblks - used) / 1024));
        // Freed while the clock is paused, so destroying the model is not timed.
        owner.reset();
        state.ResumeTiming();
    }
    state.counters["text_MB"] = bytes / 1e6;
    // Kilobytes back to bytes, then divided by the text's size: 51200 KB for a text of 10 MB gives
    // about 5.2.
    state.counters["peak_x"] = peak * 1024.0 / bytes;
    state.counters["held_x"] = held * 1024.0 / bytes;
    state.SetComplexityN(count);
}
// Each size doubles the last, and Complexity fits a growth curve to the times using the N set
// above.
BENCHMARK(BM_loadDisplayOrder)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both ways of running need the driver and the date format, so they are set up before the
    // arguments are looked at.
    SQLiteDriver::registerDriver();
    usefulFunctions useful;
    useful.assignDateFormat(QStringLiteral("dd.MM.yyyy"));
    // Checked before the library's Initialize, so the child never runs a benchmark and its exit
    // code is the result of loadAndSave.
    if (argc == 3 && qstrcmp(argv[1], "--load-and-save") == 0)
        return loadAndSave(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
