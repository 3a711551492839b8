/*
 * Repeats the current test function in a child process without root's rights and judges it by its
 * exit and its printed PASS line. The run keeps a fixed order: find a parent folder that others
 * can pass through, copy the program there, hand over ownership, point the environment at new
 * folders, then start the copy through setpriv. A step that fails ends the run early, with passed
 * still false and the reason in output.
 */
#include "AsNobody.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether a user who is neither owner nor in the group can pass through the folder and every
// folder above it.
bool reachableByOthers(const QString &path)
{
    for (QDir folder(QFileInfo(path).absoluteFilePath()); !folder.isRoot(); folder.cdUp()) {
        // For "/tmp/a" this looks at /tmp/a and then at /tmp; the root folder ends the loop
        // unchecked.
        if (!QFileInfo(folder.absolutePath()).permission(QFile::ExeOther))
            return false;
    }
    return true;
}

bool giveTo(const QString &path, uid_t user, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), user, group) == 0 && ::chmod(name.constData(), mode) == 0;
}

} // namespace

namespace AsNobody {

bool needed()
{
    // In the child this is false, so the test body runs there instead of starting one more
    // process.
    return ::geteuid() == 0;
}

Outcome rerun()
{
    Outcome outcome;
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody) {
        outcome.output = QStringLiteral("this machine has no user \"nobody\" to run the test as");
        return outcome;
    }
    QString parent = QDir::tempPath();
    if (!reachableByOthers(parent))
        parent = QStringLiteral("/tmp");
    QTemporaryDir folder(QDir(parent).filePath(QStringLiteral("asnobody-XXXXXX")));
    // The second check is for the fallback: /tmp has not been looked at until here.
    if (!folder.isValid() || !reachableByOthers(parent)) {
        outcome.output = QStringLiteral("no folder that \"nobody\" can reach under %1").arg(parent);
        return outcome;
    }
    const QString program = folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), program)) {
        outcome.output = QStringLiteral("cannot copy the test program to %1").arg(program);
        return outcome;
    }
    bool given = giveTo(folder.path(), nobody->pw_uid, nobody->pw_gid, 0700)
        && giveTo(program, nobody->pw_uid, nobody->pw_gid, 0755);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QList<QPair<QString, QString>> places{
        {"HOME", "home"}, {"XDG_CONFIG_HOME", "home/.config"}, {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_DATA_HOME", "home/.local/share"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"}};
    for (const auto &place : places) {
        const QString path = folder.filePath(place.second);
        given = given && QDir().mkpath(path);
        environment.insert(place.first, path);
    }
    for (QDirIterator it(folder.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         given && it.hasNext();)
        given = giveTo(it.next(), nobody->pw_uid, nobody->pw_gid, 0700);
    if (!given) {
        outcome.output = QStringLiteral("cannot give the folder %1 to \"nobody\"").arg(folder.path());
        return outcome;
    }

    // Both names come from the running test, so the call has to be made inside a test function. A
    // data row is chosen as "function:tag": the function reads with the tag empty gives
    // "reads:empty".
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        function += QLatin1Char(':') + QString::fromLocal8Bit(QTest::currentDataTag());
    // Declared after folder and so destroyed before it: a child still running after the last wait
    // is killed before its folder is removed.
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(folder.path());
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("setpriv"),
              {QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
               QStringLiteral("--clear-groups"), QStringLiteral("--"), program, function});
    if (!run.waitForStarted(30000)) {
        outcome.output = QStringLiteral("setpriv (util-linux) cannot be started: ") + run.errorString();
        return outcome;
    }
    run.waitForFinished(240000);
    outcome.output = QString::fromLocal8Bit(run.readAll());
    // The function ran, as nobody, and passed: its own line says so.
    const QRegularExpression passedLine(QStringLiteral("PASS   : \\w+::%1\\(")
                                            .arg(QRegularExpression::escape(QString::fromLatin1(QTest::currentTestFunction()))));
    // A skipped function also exits with 0 but prints no PASS line, so both are asked for. The "("
    // in the pattern keeps readsAll from counting as reads.
    outcome.passed = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0
        && passedLine.match(outcome.output).hasMatch();
    outcome.output = QStringLiteral("run as nobody: ") + outcome.output;
    return outcome;
}

} // namespace AsNobody
