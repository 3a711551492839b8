// Record writes stopped by kill -9: a child process adds and edits records through the request
// engine and tells the parent each answer it got; the parent kills it after a few answers, at
// whatever point of its next write it happens to be. Every answered write must be in the base
// afterwards, and the base must pass the sqlite3 shell's integrity check.

#include "GermTestHost.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "data/Germ.h"

#include <QSet>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One line per answered write: "a <id> <name>" for an added record, "e <id> <name>" for an edit.
void writeUntilKilled(ProjectFixture *fixture, int writeEnd, int trial)
{
    GermTestHost host(fixture->objects(), fixture->basePath(), fixture->forms());
    for (int i = 0;; ++i) {
        const QByteArray name = "T" + QByteArray::number(trial) + "-" + QByteArray::number(i);
        host.answers.clear();
        Germ::Serve(&host, 9, "3||;t3||;5||,A" + name + "||;||;A" + name);
        if (host.answers.size() != 1 || host.answers.first().code != 9)
            ::_exit(2);
        const QByteArray id = host.answers.first().payload;
        const QByteArray added = "a " + id + " A" + name + "\n";
        if (::write(writeEnd, added.constData(), size_t(added.size())) != added.size())
            ::_exit(3);
        host.answers.clear();
        Germ::Serve(&host, 10, "3||;t3||;5||,E" + name + "||;||;E" + name + "||;" + id);
        if (host.answers.size() != 1 || host.answers.first().code != 10)
            ::_exit(4);
        const QByteArray edited = "e " + id + " E" + name + "\n";
        if (::write(writeEnd, edited.constData(), size_t(edited.size())) != edited.size())
            ::_exit(5);
    }
}

// Reads whole lines from the pipe until `count` of them came; false when the child ended first.
bool readLines(int readEnd, int count, QList<QByteArray> *lines)
{
    QByteArray pending;
    char buffer[512];
    while (lines->size() < count) {
        const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        pending.append(buffer, int(got));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            lines->append(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    return true;
}

} // namespace

class TestKilledWrites : public QObject
{
    Q_OBJECT

private slots:
    void answeredWritesSurviveAKill();
};

void TestKilledWrites::answeredWritesSurviveAKill()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    ProjectFixture fixture;
    const QString built =
        buildGermFixture(&fixture, qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/germ"));
    QVERIFY2(built.isEmpty(), qPrintable(built));
    fixture.closeBase();

    QHash<QByteArray, QByteArray> expected; // record id -> its last answered name
    const int trials = 50;
    for (int trial = 0; trial < trials; ++trial) {
        int pipeEnds[2];
        QVERIFY(::pipe(pipeEnds) == 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            writeUntilKilled(&fixture, pipeEnds[1], trial);
        }
        ::close(pipeEnds[1]);
        QList<QByteArray> lines;
        const bool running = readLines(pipeEnds[0], 1 + trial % 4, &lines);
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
        }
        ::close(pipeEnds[0]);
        QVERIFY2(running, qPrintable(QStringLiteral("trial %1: the writer ended on its own").arg(trial)));
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        for (const QByteArray &line : qAsConst(lines)) {
            const QList<QByteArray> parts = line.split(' ');
            QCOMPARE(parts.size(), 3);
            expected.insert(parts.at(1), parts.at(2));
        }

        // Damage does not heal: a look every few trials and after the last one finds it.
        if (trial % 10 == 9) {
            const ProjectFixture::ShellResult check = fixture.shell(QStringLiteral("PRAGMA integrity_check;\n"));
            QCOMPARE(check.exitCode, 0);
            QCOMPARE(check.output.trimmed(), QStringLiteral("ok"));
        }
    }

    const ProjectFixture::ShellResult rows =
        fixture.shell(QStringLiteral("SELECT f0 || ' ' || f5 FROM t3 WHERE f5 GLOB '[AE]T*';\n"));
    QCOMPARE(rows.exitCode, 0);
    QHash<QByteArray, QByteArray> stored;
    const QStringList lines = rows.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        stored.insert(parts.first().toUtf8(), parts.last().toUtf8());
    }
    QVERIFY(expected.size() >= trials);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(stored.contains(it.key()), it.key().constData());
        // A write killed after it committed but before its answer went out may be newer than the
        // last answer the parent read: an edit of the same record.
        const QByteArray name = stored.value(it.key());
        QVERIFY2(name == it.value() || (it.value().startsWith('A') && name == 'E' + it.value().mid(1)),
                 QByteArray(it.key() + ": " + name + " vs " + it.value()).constData());
    }
}

VEXA_TEST_MAIN(TestKilledWrites)
#include "tst_killedWrites.moc"
