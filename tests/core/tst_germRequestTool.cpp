// The developer tool that runs one engine request against a project folder.

#include "ProjectFixture.h"
#include "testMain.h"

#include <QProcess>

class TestGermRequestTool : public QObject
{
    Q_OBJECT

private:
    ProjectFixture m_fixture;

    QStringList run(const QStringList &arguments, const QByteArray &input, int *exitCode)
    {
        QProcess process;
        process.start(QStringLiteral(VEXA_GERM_REQUEST), arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(30000);
        *exitCode = process.exitCode();
        QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.createProject(QStringLiteral(
            "<DB ver=\"4.5\"><OO nid=\"2\" seq=\"1\"><O id=\"1\" t=\"1\" n=\"Notes\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"3\">"
            "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Text\" sub=\"2\"/></FF></O></OO><VF></VF></DB>")));
        QCOMPARE(m_fixture.insertRow(QStringLiteral("t1"), {{QStringLiteral("f1"), QStringLiteral("two\nlines")}}), 1);
        m_fixture.closeBase();
    }

    void run_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a detail with a line feed in a value")
            << QStringLiteral("4") << QByteArray("1||;D||;1||;1||.1\n") << QStringList{QStringLiteral("4 D||;two\\nlines")};
        QTest::newRow("an error answer")
            << QStringLiteral("4") << QByteArray("9||;D||;1||;9||.1") << QStringList{QStringLiteral("-117 Object not found")};
        QTest::newRow("no answer") << QStringLiteral("12") << QByteArray("logo.png") << QStringList();
    }

    void run()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, lines);
        int exitCode = -1;
        QCOMPARE(this->run({m_fixture.folder(), code}, payload, &exitCode), lines);
        QCOMPARE(exitCode, 0);
    }

    void refusesAFolderWithoutBase()
    {
        int exitCode = -1;
        QVERIFY(run({m_fixture.projectsRoot(), QStringLiteral("4")}, QByteArray(), &exitCode).isEmpty());
        QCOMPARE(exitCode, 2);
    }
};

VEXA_TEST_MAIN(TestGermRequestTool)
#include "tst_germRequestTool.moc"
