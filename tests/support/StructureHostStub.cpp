/*
 * Passes questions about the project on to the fixture and turns requests to show something into
 * lines of shown, in the order of the calls, so that a test can compare the sequence as text.
 */
#include "StructureHostStub.h"

#include <QCoreApplication>

StructureHostStub::StructureHostStub(const QString &projectName) : fixture(projectName) {}

QStringList StructureHostStub::messages() const
{
    QStringList found;
    for (const QString &line : shown) {
        if (line.startsWith(QLatin1String("message")) || line.startsWith(QLatin1String("long:"))
            || line.startsWith(QLatin1String("ask:")))
            found << line;
    }
    return found;
}

// The report flag is ignored: a refusal comes back as null and leaves no line in shown.
QSqlDatabase *StructureHostStub::getDB(bool)
{
    return baseUnavailable ? nullptr : fixture.base();
}

QString StructureHostStub::projectFolder(const QString &project) const
{
    return fixture.projectFolder(project);
}

QList<omObject *> StructureHostStub::readStructureObjects(const QString &project)
{
    return fixture.readStructureObjects(project);
}

void StructureHostStub::showProgress(bool opaqueEdges, bool showCancel)
{
    // Both flags false give just "show"; showProgress(true, false) gives "show opaque".
    shown << QStringLiteral("show%1%2").arg(opaqueEdges ? " opaque" : "", showCancel ? " cancel" : "");
}

void StructureHostStub::setProgressText(const QString &text)
{
    shown << QLatin1String("text:") + text;
}

void StructureHostStub::hideProgress()
{
    shown << QStringLiteral("hide");
}

void StructureHostStub::processUiEvents()
{
    QCoreApplication::processEvents();
}

void StructureHostStub::showMessage(const QString &text, int kind)
{
    shown << QStringLiteral("message%1:%2").arg(kind).arg(text);
}

void StructureHostStub::showLongMessage(const QString &title, const QString &text)
{
    shown << QStringLiteral("long:%1:%2").arg(title, text);
}

bool StructureHostStub::askYesNo(const QString &, const QString &text, bool)
{
    shown << QLatin1String("ask:") + text;
    // Answers are used up from the front: with only false queued, the first question gets No and
    // the next one Yes.
    return answers.isEmpty() ? true : answers.takeFirst();
}
