#pragma once

#include "data/DataHost.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class omForm;
class omObject;

// A project of its own for one test: a projects root in a temporary folder holding the project
// folder with its base "Vexa4_5.vdb", a real SQLite file reached through "SQLITEX", built from
// a structure text. Everything is removed with the fixture.
//
// The fixture is also the data layer's host: it finds projects under its root, reads their
// structure from the plain structure file, and records the progress texts and messages it is
// asked to show.
class ProjectFixture : public DataHost
{
public:
    explicit ProjectFixture(const QString &projectName = QStringLiteral("Demo"));
    ~ProjectFixture() override;

    bool isValid() const { return m_valid; }
    QString projectsRoot() const;
    QString projectName() const { return m_projectName; }
    QString folder() const;
    QString basePath() const;

    // The fixture's own connection on the base, opened on first use (the file is created then).
    QSqlDatabase *base();
    void closeBase();

    // Damages the base file as a crash or another program may: a text in its place, the file cut
    // inside the header, or cut in half. The fixture's connection is closed first.
    enum class Damage { NotADatabase, CutInHeader, CutInHalf };
    bool damageBase(Damage damage);

    // The structure of the worked example: the objects Clients (1), Orders (2), Items (3) with
    // all fifteen field kinds and one form of each type.
    static QString workedExample();
    // Reads the structure's objects, stores the text as the project's structure file and creates
    // the base layout: a table with its columns and indexes for every object, and "struct".
    bool createProject(const QString &structureText);
    const QList<omObject *> &objects() const { return m_objects; }
    // The forms of the structure text given to createProject.
    const QList<omForm *> &forms() const { return m_forms; }
    omObject *object(int id) const;
    // Runs a script on the fixture's connection: statements each ending with ";" at the end of a
    // line, lines beginning with "--" left out. False, with a test failure, at the first
    // statement refused.
    bool runScript(const QString &script);
    // Inserts one row; the new record id, or -1 with a test failure.
    int insertRow(const QString &table, const QHash<QString, QVariant> &values);

    // The first column of every row the statement gives, as text; empty when it fails.
    static QStringList firstColumn(QSqlDatabase *base, const QString &sql);

    // The sqlite3 shell on the base: its exit code, standard output and error output.
    struct ShellResult
    {
        int exitCode = -1;
        QString output;
        QString error;
    };
    ShellResult shell(const QString &sql) const;

    // DataHost
    QString projectFolder(const QString &project) const override;
    QList<omObject *> readStructureObjects(const QString &project) override;
    void showProgress(bool opaqueEdges, bool showCancel) override;
    void setProgressText(const QString &text) override;
    void hideProgress() override;
    void showMessage(const QString &text, int kind) override;

    // What the host was asked to show: "show", "text:<text>", "hide", "message<kind>:<text>".
    QStringList shown;

private:
    static QList<omObject *> parseObjects(const QString &structureText);

    QTemporaryDir m_dir;
    QString m_projectName;
    QString m_connectionName;
    QSqlDatabase m_base;
    QList<omObject *> m_objects;
    QList<omForm *> m_forms;
    bool m_valid = false;

    Q_DISABLE_COPY(ProjectFixture)
};
