/*
 * Starts programs as separate processes in a bare environment and judges them by how they end and
 * what they leave running. run and launch both build the environment, wait, collect the output,
 * then kill the remaining processes of the home; said reads the collected output afterwards.
 * Processes are recognised by environment entries that children inherit, so one started indirectly
 * is found too. makeExampleArchive stands apart and uses no state of the object.
 */
#include "DrivenProgram.h"

#include "GermTestHost.h"
#include "ProjectFixture.h"

#include "classes/projectInfo.h"
#include "data/ProjectArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// What marks the processes of a run, whether or not they have the home.
const char *const homeMark = "VEXA_DRIVEN_HOME";

} // namespace

// The absolute path is kept because processesLeft compares it as text with the entries of the
// environments.
DrivenProgram::DrivenProgram(const QString &home, Home kind)
    : m_home(QDir(home).absolutePath())
    , m_kind(kind)
{
    QDir().mkpath(m_home + QStringLiteral("/runtime"));
    // A runtime directory is to be open to its owner alone, which Qt checks for XDG_RUNTIME_DIR.
    QFile::setPermissions(m_home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment DrivenProgram::environment(const QStringList &steps) const
{
    // Built from empty, not from the test's own environment, so a setting of the desktop or the
    // test does not reach the program unless it is named here.
    QProcessEnvironment variables;
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("PATH"), own.value(QStringLiteral("PATH")));
    for (const QString &name : own.keys()) {
        // The sanitizers' settings of a sanitized build.
        if (name.endsWith(QLatin1String("SAN_OPTIONS")))
            variables.insert(name, own.value(name));
    }
    if (m_kind == Home::Given)
        variables.insert(QStringLiteral("HOME"), m_home);
    // Set for both kinds of home: without HOME this entry alone lets processesLeft find the
    // program.
    variables.insert(QString::fromLatin1(homeMark), m_home);
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home + QStringLiteral("/runtime"));
    variables.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    variables.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    addDriver(&variables, steps);
    return variables;
}

void DrivenProgram::addDriver(QProcessEnvironment *environment, const QStringList &steps)
{
    environment->insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VEXA_TEST_PLUGINS));
    environment->insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("vexadriver"));
    environment->insert(QStringLiteral("VEXA_DRIVER_STEPS"), steps.join(QLatin1Char(';')));
}

bool DrivenProgram::run(const QString &program, const QStringList &arguments, const QStringList &steps, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment(steps));
    process.setWorkingDirectory(m_home);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool started = process.waitForStarted(30000);
    const bool ended = started && process.waitForFinished(timeoutMs);
    if (started && !ended) {
        process.kill();
        process.waitForFinished(10000);
    }
    m_output = QString::fromLocal8Bit(process.readAll());
    if (!started)
        m_output += QStringLiteral("\n%1 did not start: %2").arg(program, process.errorString());
    else if (!ended)
        m_output += QStringLiteral("\n%1 did not end within %2 ms").arg(program).arg(timeoutMs);
    // Called before the verdict and not inside it, where a false ended would skip the killing. It
    // also appends to m_output, so it must follow the assignment above.
    const bool nothingLeft = endWhatIsLeft();
    return ended && nothingLeft && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList DrivenProgram::said(const QString &kind) const
{
    QStringList lines;
    // The blank closes the kind: for "open" the line "driver: open a.txt" gives "a.txt", while
    // "driver: opened a.txt" does not match.
    const QString mark = QStringLiteral("driver: ") + kind + QLatin1Char(' ');
    for (const QString &line : m_output.split(QLatin1Char('\n'))) {
        if (line.startsWith(mark))
            lines << line.mid(mark.size());
    }
    return lines;
}

bool DrivenProgram::launch(const QString &launcher, const QStringList &arguments, const QStringList &variables,
                          const QStringList &steps, int timeoutMs)
{
    QProcessEnvironment launching = environment(steps);
    // Only the first = divides: "A=b=c" sets A to "b=c". A variable set before is replaced.
    for (const QString &variable : variables)
        launching.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    // What the program prints goes to a file: it outlives the launcher, which may end at once.
    const QString log = QDir(m_home).filePath(QStringLiteral("launched.log"));
    QFile::remove(log);
    QProcess process;
    process.setProcessEnvironment(launching);
    process.setWorkingDirectory(m_home);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(log);
    process.start(launcher, arguments);
    // One deadline covers both waits: a launcher that takes 2 s of 180 leaves 178 s for the
    // processes it started.
    QDeadlineTimer deadline(timeoutMs);
    // At least 1 ms, as waitForFinished takes -1 for no limit. It also returns false for a
    // launcher that could not start.
    const bool ended = process.waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 1)));
    while (!processesLeft().isEmpty() && !deadline.hasExpired())
        QTest::qWait(100);
    QFile output(log);
    m_output = output.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(output.readAll()) : QString();
    if (!ended)
        m_output += QStringLiteral("\n%1 did not end within %2 ms: %3").arg(launcher).arg(timeoutMs).arg(process.errorString());
    const bool nothingLeft = endWhatIsLeft();
    return ended && nothingLeft && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList DrivenProgram::processesLeft() const
{
    QStringList left;
    const QByteArray home = "HOME=" + QFile::encodeName(m_home);
    const QByteArray mark = QByteArray(homeMark) + '=' + QFile::encodeName(m_home);
    for (const QString &process : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(process));
        // An environ that cannot be opened, as of another user's process or one that has just
        // ended, gives an empty list and so no match.
        const QList<QByteArray> variables = environ.open(QIODevice::ReadOnly) ? environ.readAll().split('\0')
                                                                              : QList<QByteArray>();
        // Whole entries are compared, so the home /tmp/a does not take in processes of /tmp/ab.
        if (variables.contains(home) || variables.contains(mark))
            left << process;
    }
    return left;
}

bool DrivenProgram::endWhatIsLeft()
{
    const QStringList left = processesLeft();
    for (const QString &process : left) {
        m_output += QStringLiteral("\nthe process %1 of the program was left running").arg(process);
        ::kill(process.toInt(), SIGKILL);
    }
    // False although the processes have been killed: the list from before the killing decides,
    // since leaving one counts as a failure.
    return left.isEmpty();
}

bool DrivenProgram::makeExampleArchive(const QString &archive, const QList<QStringList> &files, QString *problem,
                                       const QString &name)
{
    ProjectFixture fixture(QStringLiteral("Shop"));
    *problem = buildGermFixture(&fixture, qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/germ"));
    if (!problem->isEmpty())
        return false;
    fixture.closeBase();
    for (const QStringList &file : files) {
        const QString target = QDir(fixture.folder()).filePath(file.at(0));
        // QFile::copy does not overwrite, so a path the project already has ends here with the
        // problem set.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file.at(1), target)) {
            *problem = QStringLiteral("cannot copy %1 to %2").arg(file.at(1), target);
            return false;
        }
    }
    projectInfo info;
    info.name = name;
    info.archivePath = archive;
    return ProjectArchive::exportProject(&fixture, nullptr, fixture.projectName(), info, problem);
}
