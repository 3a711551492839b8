#pragma once

#include "data/GermHost.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class ProjectFixture;

// Builds the request engine's fixture project in the fixture from a folder holding
// "structure.xml" and "fixture.sql", then closes the fixture's connection. Empty text, or what
// failed.
// editStructure, when given, changes the structure text before the project is made.
QString buildGermFixture(ProjectFixture *fixture, const QString &dataFolder,
                         const std::function<QString(const QString &)> &editStructure = {});

// The request engine's host over lists of structure objects and forms (not owned) and a base
// file opened through "SQLITEX": it records every answer and message in order, for tests,
// benchmarks and the developer tools.
class GermTestHost : public GermHost
{
public:
    GermTestHost(const QList<omObject *> &objects, const QString &basePath, const QList<omForm *> &forms = {});
    ~GermTestHost() override;

    omObject *getObject(int id) const override;
    QList<omObject *> objects() const override { return m_objects; }
    omForm *getForm(int id) const override;
    omObject *findLinkObject(int a, int b) const override;
    QSqlDatabase *getDB(bool report) override;
    void Response(int code, const QByteArray &payload) override;
    void showMessage(const QString &text, int kind) override;

    void closeBase();

    struct Answer
    {
        int code;
        QByteArray payload;
    };
    QList<Answer> answers;
    QStringList messages;
    // Both in the order they came: an answer as its code, a blank and its payload (a line feed
    // written as \n), a message as "! " and its text.
    QStringList transcript;

private:
    QList<omObject *> m_objects;
    QList<omForm *> m_forms;
    QString m_basePath;
    QString m_connectionName;
    QSqlDatabase m_base;

    Q_DISABLE_COPY(GermTestHost)
};
