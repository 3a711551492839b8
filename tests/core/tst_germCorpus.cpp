// The request engine's golden corpus: plain request/answer files under data/germ, one case per
// block, run over a fixture project whose base is restored before every case.
//
// A corpus file holds blocks:
//   == <case name>
//   > <code> <payload>      a request; every line until the next ">" belongs to it
//   % <sql>                 run by the sqlite3 shell on the base before the requests
//   < <code> <payload>      an answer expected, in order (no "<": no answer at all)
//   ! <text>                a message the engine asked the host to show
//   ? <text>                a diagnostic line that must have been written (a part of it)
//   $ <sql>                 a query run by the sqlite3 shell on the base after the case ...
//   = <line>                ... and one line of its expected output (none: empty output)
//   unchanged               the base's dump is the same after the case
// In payloads, answers and messages "\n" stands for a line feed, "\r" for a carriage return,
// "\0" for a NUL byte and "\\" for a backslash. Lines beginning with "#" are comments.

#include "GermTestHost.h"
#include "MessageCatcher.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/usefulFunctions.h"
#include "data/Germ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One request with all that serving it must produce. Answers and messages are compared in full and
// in order, diagnostics only as parts of what was logged.
struct Step
{
    int code = 0;
    QByteArray payload;
    QVector<QPair<int, QByteArray>> answers;
    QStringList messages;
    QStringList diagnostics;
};

// A query with the lines it must print. An empty list means that the query must print nothing.
struct ShellCheck
{
    QString sql;
    QStringList expected;
};

// One block of a corpus file. Setup, checks and the unchanged mark belong to the whole case,
// wherever they stand in the block, while expectations of answers belong to a step.
struct Case
{
    QString name;
    QVector<Step> steps;
    QStringList setup;
    QVector<ShellCheck> checks;
    bool unchanged = false;
};

// Turns the escapes of a corpus line into bytes. A character after a backslash without a meaning
// of its own stands for itself, which is also how a double backslash becomes one. Working on UTF-8
// bytes is sound because a backslash byte never occurs inside a multi-byte character.
QByteArray unescape(const QString &text)
{
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (int i = 0; i < utf8.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (utf8.at(i) == '\\' && i + 1 < utf8.size()) {
            // Stepping over the escaped character keeps it from being read again: two backslashes
            // and an "n" give a backslash and "n", not a line feed.
            const char next = utf8.at(++i);
            bytes.append(next == 'n' ? '\n' : next == 'r' ? '\r' : next == '0' ? '\0' : next);
            continue;
        }
        bytes.append(utf8.at(i));
    }
    return bytes;
}

// "<code> <payload>"
bool codeAndPayload(const QString &text, int *code, QByteArray *payload)
{
    // Only the first blank separates, so a payload may contain blanks. "-117 Object not found"
    // gives -117 and the rest, and "27" alone gives 27 with an empty payload.
    const int blank = text.indexOf(QLatin1Char(' '));
    bool ok = false;
    *code = (blank < 0 ? text : text.left(blank)).toInt(&ok);
    *payload = blank < 0 ? QByteArray() : unescape(text.mid(blank + 1));
    return ok;
}

} // namespace

// The corpus is read once, and each case becomes a row of its own. Every row starts from a fresh
// copy of the base, so cases may change data without affecting one another.
class TestGermCorpus : public QObject
{
    Q_OBJECT

private:
    ProjectFixture m_fixture;
    usefulFunctions m_useful;
    // Path of the untouched copy of the fixture's base, taken once before any request is served.
    QString m_pristine;
    QVector<Case> m_cases;

    QString loadCases();
    bool restoreBase();
    QString dump() const;

private slots:
    void initTestCase();
    void corpus_data();
    void corpus();
    void failuresNameTheirCause_data();
    void failuresNameTheirCause();
};

// Parses all corpus files into m_cases and returns an empty string, or the place and reason of the
// first line that cannot be used. Stopping there keeps a mistyped expectation from being silently
// skipped.
QString TestGermCorpus::loadCases()
{
    const QDir dir(qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/germ"));
    // Sorting by name gives the cases the same order on every run.
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return QStringLiteral("no corpus files in ") + dir.path();
    for (const QString &fileName : files) {
        QFile file(dir.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + fileName;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int number = 1; number <= lines.size(); ++number) {
            QString line = lines.at(number - 1);
            // Files saved with CR LF line ends are read as well, as only the line feed was removed
            // by the split.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QString where = QStringLiteral("%1:%2").arg(fileName).arg(number);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1String("== "))) {
                Case next;
                // The case name starts with the file name up to its first dot: "== add" in
                // records.txt becomes "records: add".
                next.name = fileName.section(QLatin1Char('.'), 0, 0) + QLatin1String(": ") + line.mid(3);
                m_cases.append(next);
                continue;
            }
            if (m_cases.isEmpty())
                return where + QStringLiteral(": a line before the first case");
            Case &current = m_cases.last();
            const QString rest = line.mid(2);
            if (line.startsWith(QLatin1String("> "))) {
                Step step;
                if (!codeAndPayload(rest, &step.code, &step.payload))
                    return where + QStringLiteral(": no request code");
                current.steps.append(step);
            } else if (line == QLatin1String("unchanged")) {
                current.unchanged = true;
            } else if (line.startsWith(QLatin1String("% "))) {
                current.setup.append(rest);
            } else if (line.startsWith(QLatin1String("$ "))) {
                // The query starts with no expected lines, and each "=" line that follows adds one
                // to the latest query.
                current.checks.append({rest, {}});
            } else if (line.startsWith(QLatin1String("= ")) || line == QLatin1String("=")) {
                // A lone "=" stands for an empty line of output, which differs from having no "="
                // line at all.
                if (current.checks.isEmpty())
                    return where + QStringLiteral(": output without query");
                current.checks.last().expected.append(line.mid(2));
            } else if (current.steps.isEmpty()) {
                // The kinds of line tested above may come before the first request. Those tested
                // below are stored in the latest step and need one to exist.
                return where + QStringLiteral(": expectation before the first request");
            } else if (line.startsWith(QLatin1String("< ")) || line == QLatin1String("<")) {
                QPair<int, QByteArray> answer;
                if (!codeAndPayload(line.mid(2), &answer.first, &answer.second))
                    return where + QStringLiteral(": no answer code");
                current.steps.last().answers.append(answer);
            } else if (line.startsWith(QLatin1String("! "))) {
                current.steps.last().messages.append(QString::fromUtf8(unescape(rest)));
            } else if (line.startsWith(QLatin1String("? "))) {
                // Diagnostics are compared as written, without the unescaping that messages get.
                current.steps.last().diagnostics.append(rest);
            } else {
                return where + QStringLiteral(": not understood: ") + line;
            }
        }
    }
    return QString();
}

// Qt Test runs this before it asks for the rows of corpus_data(), so the cases have to be loaded
// here for those rows to exist.
void TestGermCorpus::initTestCase()
{
    m_useful.assignDateFormat(QStringLiteral("dd.MM.yyyy"));
    const QString error = loadCases();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString built = buildGermFixture(
        &m_fixture, qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/germ"));
    QVERIFY2(built.isEmpty(), qPrintable(built));
    m_pristine = m_fixture.folder() + QStringLiteral("/pristine.vdb");
    QVERIFY(QFile::copy(m_fixture.basePath(), m_pristine));
}

// Puts the pristine base back. The connection is closed first so that no open handle keeps the old
// file, and the old file is removed because QFile::copy does not overwrite. If the removal fails,
// the copy fails too and the result is false.
bool TestGermCorpus::restoreBase()
{
    m_fixture.closeBase();
    QFile::remove(m_fixture.basePath());
    return QFile::copy(m_pristine, m_fixture.basePath());
}

// The base as SQL text, schema and rows together, so that two states can be compared as strings.
QString TestGermCorpus::dump() const
{
    return m_fixture.shell(QStringLiteral(".dump\n")).output;
}

void TestGermCorpus::corpus_data()
{
    // A row carries only the index, and corpus() reads the case itself from m_cases.
    QTest::addColumn<int>("index");
    for (int i = 0; i < m_cases.size(); ++i)
        QTest::newRow(qPrintable(m_cases.at(i).name)) << i;
}

void TestGermCorpus::corpus()
{
    QFETCH(int, index);
    const Case &current = m_cases.at(index);
    QVERIFY(restoreBase());
    VEXA_REQUIRE_TOOL("sqlite3");
    if (!current.setup.isEmpty()) {
        const ProjectFixture::ShellResult result = m_fixture.shell(current.setup.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    }
    // Taken after the setup, so changes made by the setup do not count against an "unchanged"
    // case.
    const QString before = current.unchanged ? dump() : QString();

    {
        // One host serves all steps of a case, so later requests see what earlier ones did. The
        // enclosing block destroys it before the shell looks at the base.
        GermTestHost host(m_fixture.objects(), m_fixture.basePath(), m_fixture.forms());
        for (int s = 0; s < current.steps.size(); ++s) {
            const Step &step = current.steps.at(s);
            // The host collects over its whole life, so both lists are emptied to compare each
            // step with its own results only.
            host.answers.clear();
            host.messages.clear();
            // A new catcher for each request, so a diagnostic from an earlier step cannot satisfy
            // a later one.
            MessageCatcher catcher;
            Germ::Serve(&host, step.code, step.payload);
            const QByteArray context = "request " + QByteArray::number(s + 1) + ": " + step.payload;
            // The sizes are compared first because the loop below indexes both lists. The context
            // tells which request, counted from 1, went wrong.
            QVERIFY2(host.answers.size() == step.answers.size(), context.constData());
            for (int a = 0; a < step.answers.size(); ++a) {
                QCOMPARE(host.answers.at(a).code, step.answers.at(a).first);
                QCOMPARE(host.answers.at(a).payload, step.answers.at(a).second);
            }
            QCOMPARE(host.messages, step.messages);
            // Each expected text must occur somewhere in the log. Further lines in the log do no
            // harm.
            for (const QString &diagnostic : step.diagnostics)
                QVERIFY2(catcher.contains(diagnostic), qPrintable(diagnostic + QLatin1String(" not in: ")
                                                                  + catcher.messages().join(QLatin1String(" | "))));
        }
    }

    if (current.checks.isEmpty() && !current.unchanged)
        return;
    for (const ShellCheck &check : current.checks) {
        const ProjectFixture::ShellResult result = m_fixture.shell(check.sql + QLatin1Char('\n'));
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QStringList output = result.output.split(QLatin1Char('\n'));
        // Output ending in a line feed leaves an empty last element after the split: "a\nb\n"
        // gives "a", "b" and "". Empty output gives a single empty element, and removing it leaves
        // the empty list that a query without "=" lines expects.
        if (output.last().isEmpty())
            output.removeLast();
        QCOMPARE(output, check.expected);
    }
    if (current.unchanged)
        QCOMPARE(dump(), before);
}

void TestGermCorpus::failuresNameTheirCause_data()
{
    QTest::addColumn<QString>("pragma"); // run on the engine's own connection; "full" stops the base growing
    QTest::addColumn<QString>("setup");  // run by the sqlite3 shell before
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("answerCode");
    QTest::addColumn<QString>("answer"); // %1: the base's folder
    QTest::addColumn<QString>("logged");
    // The value of 300000 bytes needs more pages than a base held at its present size can offer,
    // so SQLite reports that it is full.
    QTest::newRow("no space left for a new record")
        << "full" << "" << 9 << "3||;t3||;5||," + QByteArray(300000, 'x') + "||;||;x" << -117
        << "There is not enough space on the disk at %1." << "full";
    // With query_only on, SQLite refuses writes on this connection as if the file were read-only,
    // so no file permissions have to be changed.
    QTest::newRow("a base that cannot be written") << "PRAGMA query_only = 1" << "" << 10
                                                   << QByteArray("3||;t3||;5||,Zed||;||;Zed||;42") << -117
                                                   << "The project folder %1 cannot be written." << "readonly";
    QTest::newRow("a deletion in a base that cannot be written")
        << "PRAGMA query_only = 1" << "" << 11 << QByteArray("3||;t3||;63||;||;Bob||;") << -106
        << "The project folder %1 cannot be written." << "readonly";
    // The column is dropped from the table only. The structure still lists it, so the request asks
    // for t3.f9 and SQLite does not find it.
    QTest::newRow("a column of the structure missing from the base")
        << "" << "ALTER TABLE t3 DROP COLUMN f9;" << 4 << QByteArray("3||;D||;42||;3||.5||:3||.9") << -117
        << "The base lacks a column of the structure: t3.f9." << "no such column";
}

// A statement the base refuses is told by its cause, the detail kept in the log.
void TestGermCorpus::failuresNameTheirCause()
{
    QFETCH(QString, pragma);
    QFETCH(QString, setup);
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    QFETCH(int, answerCode);
    QFETCH(QString, answer);
    QFETCH(QString, logged);
    QVERIFY(restoreBase());
    if (!setup.isEmpty()) {
        const ProjectFixture::ShellResult result = m_fixture.shell(setup + QLatin1Char('\n'));
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    }
    GermTestHost host(m_fixture.objects(), m_fixture.basePath(), m_fixture.forms());
    QSqlDatabase *db = host.getDB(false);
    QVERIFY(db && db->isOpen());
    QSqlQuery query(*db);
    if (pragma == QLatin1String("full")) {
        // The limit becomes the present page count: a base of 40 pages may not get a 41st, though
        // free space inside those pages can still be used.
        QVERIFY(query.exec(QStringLiteral("PRAGMA page_count")) && query.next());
        pragma = QStringLiteral("PRAGMA max_page_count = %1").arg(query.value(0).toInt());
    }
    if (!pragma.isEmpty())
        QVERIFY2(query.exec(pragma), qPrintable(query.lastError().text()));
    // Ends the statement, so that no unfinished read is left on the connection while the engine
    // works on it.
    query.finish();
    MessageCatcher catcher;
    Germ::Serve(&host, code, payload);
    QCOMPARE(host.answers.size(), 1);
    QCOMPARE(host.answers.first().code, answerCode);
    // The expected text has %1 replaced by the base's folder, absolute and with the separators of
    // the platform, as the user would see it.
    QCOMPARE(QString::fromUtf8(host.answers.first().payload),
             answer.arg(QDir::toNativeSeparators(QFileInfo(m_fixture.basePath()).absolutePath())));
    QVERIFY2(catcher.contains(logged), qPrintable(catcher.messages().join(" | ")));
}

VEXA_TEST_MAIN(TestGermCorpus)
#include "tst_germCorpus.moc"
