#pragma once

#include "CoreRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

// The start of every fuzz target: the application object (unless the target made one of its own
// kind first) and the core runtime for the life of the process, dates typed as "dd.MM.yyyy", and
// no message written (an input may ask for many).
inline void startFuzzTarget(int *argc, char ***argv)
{
    static QCoreApplication *app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(*argc, *argv);
    static CoreRuntime *runtime = new CoreRuntime;
    Q_UNUSED(app);
    // The application object lives until the process ends and is never destroyed, so the toolkit's
    // clean-up at its end, which frees the base driver's creator, does not run: it is freed here.
    static const int freesDriver = std::atexit([] { QSqlDatabase::registerSqlDriver(SQLiteDriver::DriverName, nullptr); });
    Q_UNUSED(freesDriver);
    runtime->useful.assignDateFormat(QStringLiteral("dd.MM.yyyy"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// Ends the run with a finding: the target's name, what broke and its detail on the error output,
// then the abort that makes libFuzzer keep the input.
[[noreturn]] inline void fuzzFinding(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s: %s %s\n", qPrintable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                 what, qPrintable(detail));
    std::abort();
}

// Writes the bytes as the file at path, making its folder; a file that cannot be written ends the
// run.
inline void writeFuzzFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFinding("cannot write the file", path);
}

// Everything below the folder, links as links and not followed, by path relative to it, sorted.
inline QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}
