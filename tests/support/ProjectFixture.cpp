/*
 * Builds a project in a temporary folder and gives tests ways to fill, query and damage its base.
 * createProject parses the structure text, writes the structure file and creates the tables;
 * runScript and insertRow then work on the same connection, which base() opens on demand.
 * closeBase can be called at any time, as the next base() call connects again. The host methods
 * append what they are asked to show to one list, so a test can check the order as well as the
 * texts.
 */
#include "ProjectFixture.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "OM/structureLookups.h"
#include "data/ScopedTransaction.h"
#include "data/dbHelper.h"
#include "sqldriver/SQLiteDriver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

const QString StructureFile = QStringLiteral("Vexa4_5.vst");

} // namespace

ProjectFixture::ProjectFixture(const QString &projectName)
    : m_projectName(projectName)
{
    static int counter = 0;
    // Fixtures living at the same time need different names, as Qt replaces a connection when its
    // name is added again.
    m_connectionName = QStringLiteral("fixture_%1").arg(++counter);
    m_valid = m_dir.isValid() && QDir().mkpath(folder());
}

ProjectFixture::~ProjectFixture()
{
    // The body runs before the members are destroyed, so the base file is closed when m_dir
    // removes the folder.
    closeBase();
    qDeleteAll(m_objects);
    qDeleteAll(m_forms);
}

QString ProjectFixture::projectsRoot() const
{
    return m_dir.filePath(QStringLiteral("Project"));
}

QString ProjectFixture::folder() const
{
    return projectFolder(m_projectName);
}

QString ProjectFixture::basePath() const
{
    return folder() + QStringLiteral("/Vexa4_5.vdb");
}

QSqlDatabase *ProjectFixture::base()
{
    if (!m_base.isValid()) {
        m_base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, m_connectionName);
        m_base.setDatabaseName(basePath());
    }
    // The pointer is returned even when opening fails; the failure then shows in the first query.
    if (!m_base.isOpen())
        m_base.open();
    return &m_base;
}

void ProjectFixture::closeBase()
{
    if (!m_base.isValid())
        return;
    m_base.close();
    // QSqlDatabase is a shared handle; while m_base still holds it, removeDatabase would warn that
    // the connection is in use.
    m_base = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool ProjectFixture::damageBase(Damage damage)
{
    // An open connection could keep pages in its cache or write to the file after the damage.
    closeBase();
    QFile file(basePath());
    switch (damage) {
    case Damage::NotADatabase:
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return file.write("These are the notes of a meeting, not a database of any kind.\n") > 0;
    case Damage::CutInHeader:
        // An SQLite header takes 100 bytes, so 50 bytes end inside it.
        return file.resize(50);
    case Damage::CutInHalf:
        // A base of 8192 bytes is cut to 4096; a smaller one is refused and left as it was.
        return file.size() >= 8192 && file.resize(file.size() / 2);
    }
    return false;
}

QString ProjectFixture::workedExample()
{
    QFile file(qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/workedExample.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QList<omObject *> ProjectFixture::parseObjects(const QString &structureText)
{
    return DB::StructureObjects(structureText);
}

bool ProjectFixture::createProject(const QString &structureText)
{
    // The fixture owns its objects and forms, so pointers taken from an earlier createProject
    // dangle from here on.
    qDeleteAll(m_objects);
    qDeleteAll(m_forms);
    m_objects = parseObjects(structureText);
    m_forms = DB::StructureForms(structureText);
    // A text without objects is refused before the structure file or the base is touched.
    if (m_objects.isEmpty())
        return false;
    QFile file(folder() + QLatin1Char('/') + StructureFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(structureText.toUtf8()) < 0)
        return false;
    file.close();
    QSqlDatabase *db = base();
    // One transaction around all tables spares a disk sync for each statement.
    ScopedTransaction transaction(*db);
    if (!transaction.isActive() || !DB::EnsureStructTable(db))
        return false;
    for (const omObject *object : qAsConst(m_objects))
        DB::AddColumns(db, object);
    return transaction.commit();
}

omObject *ProjectFixture::object(int id) const
{
    return findById(m_objects, id);
}

bool ProjectFixture::runScript(const QString &script)
{
    QString statement;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("--")))
            continue;
        // Lines are gathered until one ends with ";", so "INSERT INTO t" and "VALUES (1);" run as
        // one statement. The test looks only at the end of the line, so a ";" ending a line inside
        // a quoted text would also close the statement. Text after the last such line is not run.
        statement += line + QLatin1Char('\n');
        if (!line.trimmed().endsWith(QLatin1Char(';')))
            continue;
        QSqlQuery query(*base());
        if (!query.exec(statement)) {
            QTest::qFail(qPrintable(statement + query.lastError().text()), __FILE__, __LINE__);
            return false;
        }
        statement.clear();
    }
    return true;
}

int ProjectFixture::insertRow(const QString &table, const QHash<QString, QVariant> &values)
{
    QStringList columns = values.keys();
    // QHash has no fixed order; sorting makes the statement the same on each run. The values {b:
    // 2, a: 1} give "(a, b) VALUES (?, ?)", with 1 and 2 bound in that order.
    columns.sort();
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery query(*base());
    // SQLite takes no empty column list, so a row without values needs DEFAULT VALUES. The names
    // go in with a single arg call, so a "%1" inside a name is not replaced again.
    const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(table, columns.join(QLatin1String(", ")),
                                                     marks.join(QLatin1String(", ")));
    query.prepare(sql);
    for (const QString &column : qAsConst(columns))
        query.addBindValue(values.value(column));
    // The test is marked as failed here, but the caller goes on running and has to look at the -1
    // itself.
    if (!query.exec()) {
        QTest::qFail(qPrintable(sql + QLatin1String(": ") + query.lastError().text()), __FILE__, __LINE__);
        return -1;
    }
    return query.lastInsertId().toInt();
}

QStringList ProjectFixture::firstColumn(QSqlDatabase *base, const QString &sql)
{
    QStringList values;
    QSqlQuery query(*base);
    if (!query.exec(sql))
        return values;
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

// The shell is a separate process that opens the file itself, so it sees only what the fixture's
// connection has committed.
ProjectFixture::ShellResult ProjectFixture::shell(const QString &sql) const
{
    ShellResult result;
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), basePath()});
    if (!process.waitForStarted())
        return result;
    process.write(sql.toUtf8());
    // The shell reads statements until its input ends; without this it would wait for more.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // A crashed shell gives -1, the same code as one that did not start.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.error = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString ProjectFixture::projectFolder(const QString &project) const
{
    return projectsRoot() + QLatin1Char('/') + project;
}

QList<omObject *> ProjectFixture::readStructureObjects(const QString &project)
{
    QFile file(projectFolder(project) + QLatin1Char('/') + StructureFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // These objects are parsed anew and not kept in m_objects, so the fixture does not delete
    // them.
    return parseObjects(QString::fromUtf8(file.readAll()));
}

void ProjectFixture::showProgress(bool, bool)
{
    shown.append(QStringLiteral("show"));
}

void ProjectFixture::setProgressText(const QString &text)
{
    shown.append(QLatin1String("text:") + text);
}

void ProjectFixture::hideProgress()
{
    shown.append(QStringLiteral("hide"));
}

void ProjectFixture::showMessage(const QString &text, int kind)
{
    shown.append(QStringLiteral("message%1:%2").arg(kind).arg(text));
}
