#include "testMain.h"

#include <QProcess>

// The leak suppressions of the sanitized builds pass what the office's UNO runtime keeps for the
// life of the process by design, and nothing of this program's own: a program that uses the
// runtime as the office layer does ends clean under the leak checker, and one that keeps its own
// texts is reported, every one of them.
class TestLeakSuppressions : public QObject
{
    Q_OBJECT
private slots:
    void ownLeaksAreReported_data();
    void ownLeaksAreReported();
};

void TestLeakSuppressions::ownLeaksAreReported_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("reported"); // allocations reported as leaked
    QTest::newRow("the runtime's own type objects") << QStringList() << 0;
    QTest::newRow("a text of ours taken once too often, 100 times") << QStringList{"strings"} << 100;
}

void TestLeakSuppressions::ownLeaksAreReported()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, reported);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // As the office tests of the sanitized build run: every allocation's stack unwound in full.
    const QString options = "suppressions=" + QString(VEXA_LEAK_SUPPRESSIONS)
                            + ":exitcode=23:print_suppressions=0:fast_unwind_on_malloc=0";
    environment.insert("LSAN_OPTIONS", options);
    environment.insert("ASAN_OPTIONS", "detect_leaks=1:fast_unwind_on_malloc=0");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(VEXA_LEAKING_PROGRAM, arguments);
    QVERIFY(program.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(program.readAll());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == (reported ? 23 : 0), qPrintable(output));
    if (reported) {
        const QRegularExpression summary("leaked in (\\d+) allocation");
        const QRegularExpressionMatch match = summary.match(output);
        QVERIFY2(match.hasMatch(), qPrintable(output));
        QCOMPARE(match.captured(1).toInt(), reported);
    } else {
        QVERIFY2(!output.contains("LeakSanitizer"), qPrintable(output));
    }
}

VEXA_TEST_MAIN(TestLeakSuppressions)
#include "tst_leakSuppressions.moc"
