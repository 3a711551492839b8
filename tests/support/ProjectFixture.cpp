#include "ProjectFixture.h"

#include "sqldriver/SQLiteDriver.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

ProjectFixture::ProjectFixture(const QString &projectName)
    : m_projectName(projectName)
{
    static int counter = 0;
    m_connectionName = QStringLiteral("fixture_%1").arg(++counter);
    m_valid = m_dir.isValid() && QDir().mkpath(folder());
}

ProjectFixture::~ProjectFixture()
{
    closeBase();
}

QString ProjectFixture::projectsRoot() const
{
    return m_dir.filePath(QStringLiteral("Project"));
}

QString ProjectFixture::folder() const
{
    return projectsRoot() + QLatin1Char('/') + m_projectName;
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
    if (!m_base.isOpen())
        m_base.open();
    return &m_base;
}

void ProjectFixture::closeBase()
{
    if (!m_base.isValid())
        return;
    m_base.close();
    m_base = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool ProjectFixture::hasShell()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

ProjectFixture::ShellResult ProjectFixture::shell(const QString &sql) const
{
    ShellResult result;
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), basePath()});
    if (!process.waitForStarted())
        return result;
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(60000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.error = QString::fromUtf8(process.readAllStandardError());
    return result;
}
