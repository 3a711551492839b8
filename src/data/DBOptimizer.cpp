/*
 * Works out from the project's structure which columns should carry an index, then brings the base
 * file into line with that and compacts it. OptimizeDatabase turns the structure into a plan of
 * plain strings and passes it by value to a worker, which opens its own connection, drops and
 * creates indexes, rebuilds them and vacuums. The calling thread meanwhile waits in a local event
 * loop, and progress texts come back to it as queued calls. The result is the conjunction of all
 * the statements' results, so one failure does not stop the later steps.
 */
#include "DBOptimizer.h"

#include "DataHost.h"
#include "OM/omObject.h"
#include "classes/Translator.h"
#include "dbHelper.h"
#include "sqldriver/SQLiteDriver.h"

#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtConcurrent>

#include <functional>

namespace {

const QString ConnectionName = QStringLiteral("db_opt");

// Table to the columns that are to carry an index.
using IndexPlan = QHash<QString, QStringList>;

bool run(QSqlDatabase *base, const QString &sql)
{
    // The query lives just for this call, so no statement stays open behind it; SQLite refuses
    // VACUUM while other statements are in progress.
    QSqlQuery query(*base);
    if (query.exec(sql))
        return true;
    qWarning().noquote() << "Optimisation:" << sql << DB::ErrorText(query.lastError());
    return false;
}

bool bringIndexesToRule(QSqlDatabase *base, const IndexPlan &plan)
{
    QHash<QString, QPair<QString, QString>> wanted; // index name to table and column
    for (auto it = plan.cbegin(); it != plan.cend(); ++it) {
        for (const QString &column : it.value())
            wanted.insert(DB::IndexName(it.key(), column), {it.key(), column});
    }

    // Later steps keep run() on the left of "&& ok": swapped round, the first failure would
    // short-circuit the statements after it.
    bool ok = true;
    QSqlQuery query(*base);
    QHash<QString, QPair<QString, QString>> present;
    // Indexes SQLite makes itself for UNIQUE and PRIMARY KEY constraints have a null sql and
    // cannot be dropped, so they are left out.
    if (!query.exec(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))) {
        qWarning().noquote() << "Optimisation:" << DB::ErrorText(query.lastError());
        return false;
    }
    QList<QPair<QString, QString>> indexes;
    while (query.next())
        indexes.append({query.value(0).toString(), query.value(1).toString()});
    for (const auto &index : qAsConst(indexes)) {
        if (!index.first.startsWith(QLatin1String("ix_")))
            continue; // another program's index: not ours to judge
        QStringList columns;
        if (query.exec(QLatin1String("PRAGMA index_info(")
                       + base->driver()->escapeIdentifier(index.first, QSqlDriver::TableName) + QLatin1Char(')'))) {
            while (query.next())
                columns.append(query.value(2).toString());
        }
        const auto expected = wanted.value(index.first);
        // Name, table and the single column must all agree. An index with a wanted name but two
        // columns is dropped here and made anew below.
        if (wanted.contains(index.first) && index.second == expected.first && columns == QStringList{expected.second})
            present.insert(index.first, expected);
        else
            ok = run(base, QLatin1String("DROP INDEX ")
                               + base->driver()->escapeIdentifier(index.first, QSqlDriver::TableName))
                && ok;
    }

    for (auto it = plan.cbegin(); it != plan.cend(); ++it) {
        // A table the base does not have yields an empty record, so all its columns are skipped.
        const QSqlRecord columns = base->record(it.key());
        for (const QString &column : it.value()) {
            // A field whose column is missing has nothing to index; the designer adds columns.
            if (present.contains(DB::IndexName(it.key(), column)) || !columns.contains(column))
                continue;
            ok = run(base, QLatin1String("CREATE INDEX ") + DB::IndexName(it.key(), column) + QLatin1String(" ON ")
                               + it.key() + QLatin1String(" (") + column + QLatin1Char(')'))
                && ok;
        }
    }
    return run(base, QStringLiteral("REINDEX")) && ok;
}

// Runs in the worker: the connection is made, used and removed in this thread.
bool optimize(const QString &path, const IndexPlan &plan, const std::function<void()> &compressing)
{
    // The inner block destroys the QSqlDatabase handle before removeDatabase, which Qt requires;
    // ok is declared outside to outlive it.
    bool ok = false;
    {
        QSqlDatabase base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, ConnectionName);
        base.setDatabaseName(path);
        base.setConnectOptions(QStringLiteral("SQLITEX_NO_CREATE"));
        if (!base.open()) {
            qWarning().noquote() << "Optimisation: cannot open" << path << DB::ErrorText(base.lastError());
        } else {
            ok = bringIndexesToRule(&base, plan);
            compressing();
            ok = run(&base, QStringLiteral("VACUUM")) && ok;
            base.close();
        }
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    return ok;
}

} // namespace

DBOptimizer::DBOptimizer(DataHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

bool DBOptimizer::OptimizeDatabase(const QString &project)
{
    const QString path = m_host->projectFolder(project) + QStringLiteral("/Vexa4_5.vdb");
    // Tested before the overlay is shown, so this early return has nothing to hide.
    if (!QFileInfo(path).isFile()) {
        qWarning().noquote() << QStringLiteral("Cannot load file %1").arg(path);
        return false;
    }

    IndexPlan plan;
    const QList<omObject *> objects = m_host->readStructureObjects(project);
    for (const omObject *object : objects) {
        const QString table = DB::TableName(object);
        if (!table.isEmpty())
            plan[table] += DB::IndexedColumns(object);
    }
    qDeleteAll(objects);

    m_host->showProgress(false, false);
    m_host->setProgressText(trc(QStringLiteral("Creating indexes")));
    // Called in the worker, so it posts the text to this object's thread instead of touching the
    // host directly.
    const auto compressing = [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_host->setProgressText(trc(QStringLiteral("Compress database"))); },
            Qt::QueuedConnection);
    };
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    // Connected before setFuture, so that the end of even a very short run reaches the loop.
    connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(optimize, path, plan, std::function<void()>(compressing)));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The step text posted by the worker is shown before the overlay goes.
    QCoreApplication::sendPostedEvents(this);
    m_host->hideProgress();
    return watcher.result();
}
