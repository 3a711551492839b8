// The developer tool that runs one engine request against a project folder.

#include "ProjectFixture.h"
#include "testMain.h"

#include <QFile>
#include <QProcess>

// Runs the built tool as a separate process, so its arguments, standard input, printed lines and
// exit code are what is tested. All tests but the last two work on the project made in
// initTestCase.
class TestGermRequestTool : public QObject
{
    Q_OBJECT

private:
    ProjectFixture m_fixture;

    // Starts the tool, passes the payload on standard input and returns the lines printed, without
    // the empty ones.
    QStringList run(const QStringList &arguments, const QByteArray &input, int *exitCode)
    {
        QProcess process;
        process.start(QStringLiteral(VEXA_GERM_REQUEST), arguments);
        process.write(input);
        // Closing the channel marks the end of the input. A tool that reads until the end would
        // otherwise wait for more.
        process.closeWriteChannel();
        process.waitForFinished(30000);
        *exitCode = process.exitCode();
        QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        // The line feed after the last line would leave an empty element. Dropping empty ones also
        // makes a silent run an empty list.
        lines.removeAll(QString());
        return lines;
    }

private slots:
    void initTestCase()
    {
        // Notes, and payments of clients summed by a result form whose source counts payments
        // from a date typed in the month-first format.
        QVERIFY(m_fixture.createProject(QStringLiteral(
            "<DB ver=\"4.5\"><OO nid=\"5\" seq=\"1,2,3,4\"><O id=\"1\" t=\"1\" n=\"Notes\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"3\">"
            "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Text\" sub=\"2\"/></FF></O>"
            "<O id=\"2\" t=\"1\" n=\"Clients\" sf=\"1\" s=\"1\" sf2=\"-1\" ><FF nid=\"2\">"
            "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Name\" sub=\"1\"/></FF></O>"
            "<O id=\"3\" t=\"1\" n=\"Payments\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"4\">"
            "<F id=\"1\" t=\"10\" d=\"1\" tab=\"1\" n=\"Client\" oid=\"2\" def=\"\" />"
            "<F id=\"2\" t=\"2\" d=\"1\" tab=\"1\" n=\"Amount\" dec=\"2\" niv=\"0\"/>"
            "<F id=\"3\" t=\"3\" d=\"1\" tab=\"1\" n=\"Paid\" v=\"0\"/></FF></O></OO>"
            "<VF><FR t=\"2\" id=\"4\" n=\"Paid since\" oid=\"2\" btn=\"1,3,4\" etabs=\"1\" rt=\"1\" nrfid=\"2\" >"
            "<FF><F id=\"1\" t=\"1\" l=\"1\" /></FF><RF><C id=\"1\" n=\"Paid\" dec=\"2\" cd=\"1\" cp=\"1\" >"
            "<CS oid=\"3\" lfid=\"1\" sfid=\"2\" plus=\"1\" cond=\"[Paid]&gt;=02/01/2015\" /></C></RF></FR></VF></DB>")));
        QCOMPARE(m_fixture.insertRow(QStringLiteral("t1"), {{QStringLiteral("f1"), QStringLiteral("two\nlines")}}), 1);
        // Anna is expected to be row 1, and both payments inserted below refer to that row through
        // f1.
        QCOMPARE(m_fixture.insertRow(QStringLiteral("t2"), {{QStringLiteral("f1"), QStringLiteral("Anna")}}), 1);
        // 2457054 is 31 January 2015, 2457055 the first of February.
        QVERIFY(m_fixture.runScript(QStringLiteral("INSERT INTO t3 (f1, f2, f3) VALUES (1, 10, 2457054);\n"
                                                   "INSERT INTO t3 (f1, f2, f3) VALUES (1, 5, 2457055);\n")));
        // The tool opens the base from its own process, so this process gives up its connection
        // first.
        m_fixture.closeBase();
    }

    void run_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("lines");
        // The stored value spans two lines but is printed as one, its line feed written as a
        // backslash and "n", so one answer stays one line. The line feed that ends the payload
        // must not disturb the request.
        QTest::newRow("a detail with a line feed in a value")
            << QStringLiteral("4") << QByteArray("1||;D||;1||;1||.1\n") << QStringList{QStringLiteral("4 D||;two\\nlines")};
        // An error answer is still an answer: it is printed with its code, and run() expects exit
        // code 0 here too.
        QTest::newRow("an error answer")
            << QStringLiteral("4") << QByteArray("9||;D||;1||;9||.1") << QStringList{QStringLiteral("-117 Object not found")};
        QTest::newRow("no answer") << QStringLiteral("12") << QByteArray("logo.png") << QStringList();
    }

    void run()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, lines);
        // Starts at a value that no check accepts, so a code that was never set cannot pass for
        // success.
        int exitCode = -1;
        QCOMPARE(this->run({m_fixture.folder(), code}, payload, &exitCode), lines);
        QCOMPARE(exitCode, 0);
    }

    void takesDateFormatAndLanguage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("lines");
        // Without the option, 02/01/2015 does not match the format in use. The message is printed
        // after "! ", and the answer 27 follows with an empty payload.
        QTest::newRow("a date in another format is a wrong condition")
            << QStringList() << QStringList{QStringLiteral("! Wrong conditions"), QStringLiteral("27 ")};
        // Month first, the condition means 1 February, so the payment of 10 from 31 January is
        // left out and the sum is 5.00. Read day first it would mean 2 January and give 15.00.
        QTest::newRow("the date in the configured format counts from that day")
            << QStringList{QStringLiteral("--date-format"), QStringLiteral("MM/dd/yyyy")}
            << QStringList{QStringLiteral("27 1||;1||;1||;1||,Anna||,5.00||;||;")};
        // The expected text is taken from the translator itself, so a reworded translation does
        // not break the row.
        QTest::newRow("messages in the language")
            << QStringList{QStringLiteral("--language"), QStringLiteral("ru")}
            << QStringList{QStringLiteral("! ") + Translator::instance->Tr(QStringLiteral("Wrong conditions"), QStringLiteral("ru")),
                           QStringLiteral("27 ")};
    }

    void takesDateFormatAndLanguage()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, lines);
        int exitCode = -1;
        QCOMPARE(run(options + QStringList{m_fixture.folder(), QStringLiteral("27")},
                     QByteArray("2||;4||;2||.0||:2||.1||;||;||;||;||;||;"), &exitCode),
                 lines);
        QCOMPARE(exitCode, 0);
    }

    // Exit code 2 with nothing printed means that the tool refused to start on a request, unlike
    // an error answer, which ends with 0.
    void refusesAnUnknownLanguage()
    {
        int exitCode = -1;
        QVERIFY(run({QStringLiteral("--language"), QStringLiteral("xx"), m_fixture.folder(), QStringLiteral("4")},
                    QByteArray(), &exitCode)
                    .isEmpty());
        QCOMPARE(exitCode, 2);
    }

    void refusesAFolderWithoutBase()
    {
        int exitCode = -1;
        // The folder that holds the projects is given instead of a project, so it exists but has
        // no base of its own.
        QVERIFY(run({m_fixture.projectsRoot(), QStringLiteral("4")}, QByteArray(), &exitCode).isEmpty());
        QCOMPARE(exitCode, 2);
    }

    // Elements nested 30 000 deep once overflowed the stack of the document builder.
    void refusesAHostileStructure()
    {
        // A project of its own, so that the broken structure does not spoil the one shared by the
        // other tests.
        ProjectFixture hostile(QStringLiteral("Hostile"));
        // This project needs a base, because a folder without one is refused with the same code 2
        // and the structure would then not be what was tested.
        QVERIFY(hostile.base()->isOpen());
        hostile.closeBase();
        QFile file(hostile.folder() + QStringLiteral("/Vexa4_5.vst"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each opened element is closed again, so the text is well-formed and only its depth can
        // be the reason for refusal.
        file.write("<DB ver=\"4.5\">" + QByteArray("<x>").repeated(30000) + QByteArray("</x>").repeated(30000) + "</DB>");
        file.close();
        int exitCode = -1;
        QVERIFY(run({hostile.folder(), QStringLiteral("4")}, QByteArray("1||;D||;1||;1||.1"), &exitCode).isEmpty());
        // A crash would print nothing either, so it is the exit code that tells an orderly refusal
        // from a stack overflow.
        QCOMPARE(exitCode, 2);
    }
};

VEXA_TEST_MAIN(TestGermRequestTool)
#include "tst_germRequestTool.moc"
