#pragma once

#include "ProjectFixture.h"
#include "structure/StructureHost.h"

#include <QList>
#include <QString>
#include <QStringList>

// The structure owner's host for tests: a project of its own (a ProjectFixture), the base
// connection of that fixture, and a record of what the owner asked to show. Questions are
// answered from a queue (Yes when it is empty).
class StructureHostStub : public StructureHost
{
public:
    explicit StructureHostStub(const QString &projectName = QStringLiteral("Demo"));

    ProjectFixture fixture;
    // When set, getDB fails as a base in use elsewhere does.
    bool baseUnavailable = false;
    QList<bool> answers;
    // "show", "text:<text>", "hide", "message<kind>:<text>", "long:<title>:<text>", "ask:<text>"
    QStringList shown;
    // Only the messages and questions of shown.
    QStringList messages() const;

    QSqlDatabase *getDB(bool report) override;
    QString projectFolder(const QString &project) const override;
    QList<omObject *> readStructureObjects(const QString &project) override;
    void showProgress(bool opaqueEdges, bool showCancel) override;
    void setProgressText(const QString &text) override;
    void hideProgress() override;
    void processUiEvents() override;
    void showMessage(const QString &text, int kind) override;
    void showLongMessage(const QString &title, const QString &text) override;
    bool askYesNo(const QString &title, const QString &text, bool defaultYes) override;
};
