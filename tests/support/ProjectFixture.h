#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A project of its own for one test: a projects root in a temporary folder holding the project
// folder with its base "Vexa4_5.vdb", a real SQLite file reached through "SQLITEX". Everything
// is removed with the fixture.
class ProjectFixture
{
public:
    explicit ProjectFixture(const QString &projectName = QStringLiteral("Demo"));
    ~ProjectFixture();

    bool isValid() const { return m_valid; }
    QString projectsRoot() const;
    QString projectName() const { return m_projectName; }
    QString folder() const;
    QString basePath() const;

    // The fixture's own connection on the base, opened on first use (the file is created then).
    QSqlDatabase *base();
    void closeBase();

    // The sqlite3 shell on the base: its exit code, standard output and error output.
    struct ShellResult
    {
        int exitCode = -1;
        QString output;
        QString error;
    };
    static bool hasShell();
    ShellResult shell(const QString &sql) const;

private:
    QTemporaryDir m_dir;
    QString m_projectName;
    QString m_connectionName;
    QSqlDatabase m_base;
    bool m_valid = false;

    Q_DISABLE_COPY(ProjectFixture)
};
