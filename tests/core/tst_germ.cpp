// The request engine without its base: every request that needs the base is answered with its own
// error code (or -117) and "Cannot open database", once for the whole batch.

#include "GermTestHost.h"
#include "testMain.h"

#include "OM/omObject.h"
#include "data/Germ.h"
#include "data/dbHelper.h"

#include <QFile>
#include <QTemporaryDir>

// Serves requests through a host whose base file does not exist. The rows cover reading, writing,
// deleting and summing, so each kind of request is seen to stop with its proper code.
class TestGerm : public QObject
{
    Q_OBJECT

private:
    // The test owns these objects and deletes them in cleanupTestCase. The hosts made for the rows
    // only receive the list.
    QList<omObject *> m_objects;

private slots:
    void initTestCase()
    {
        QFile structure(qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/germ/structure.xml"));
        QVERIFY(structure.open(QIODevice::ReadOnly));
        m_objects = DB::StructureObjects(QString::fromUtf8(structure.readAll()));
        QVERIFY(!m_objects.isEmpty());
    }

    void cleanupTestCase() { qDeleteAll(m_objects); }

    void withoutBase_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("answerCode");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray cannot("Cannot open database");
        QTest::newRow("list") << 4 << QByteArray("3||;L||;t3||;3||.0||;||;||;") << -117 << cannot;
        QTest::newRow("detail") << 4 << QByteArray("3||;D||;42||;3||.5") << -117 << cannot;
        // Two requests joined by "|||" make up this payload, yet withoutBase() accepts exactly one
        // answer.
        QTest::newRow("record dialog batch") << 6 << QByteArray("12||;t12||;1||;40||:0||+5|||12||;t12||;3||;x")
                                             << -117 << cannot;
        QTest::newRow("filter values") << 8 << QByteArray("7;4;2;Minsk") << -117 << cannot;
        QTest::newRow("add") << 9 << QByteArray("3||;t3||;5||,x||;||;x") << -117 << cannot;
        QTest::newRow("edit") << 10 << QByteArray("3||;t3||;5||,x||;||;x||;42") << -117 << cannot;
        // Deletions, and the child row below, answer with -106 and sums with -116, where the other
        // rows have -117.
        QTest::newRow("delete") << 11 << QByteArray("3||;t3||;42||;||;x||;") << -106 << cannot;
        QTest::newRow("child row") << 24 << QByteArray("12||;t12||;71||;x") << -106 << cannot;
        QTest::newRow("sums") << 26 << QByteArray("1||;t12||;14||;3||;3||;15||;42||;2") << -116 << cannot;
        QTest::newRow("tags") << 30 << QByteArray("8;3;8") << -117 << cannot;
        // Code 4 and answer code -117 are the same as in the "list" row, so only the text shows
        // that the format was checked before the base was opened.
        QTest::newRow("a malformed request is told before the base is needed")
            << 4 << QByteArray("3||;L||;t3||;3||.0||;||;0||,0||;") << -117 << QByteArray("Wrong request format");
    }

    void withoutBase()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        QFETCH(int, answerCode);
        QFETCH(QByteArray, answer);
        // The folder is new and empty for each row. It is declared before the host and so outlives
        // it.
        QTemporaryDir dir;
        GermTestHost host(m_objects, dir.filePath(QStringLiteral("Vexa4_5.vdb")));
        Germ::Serve(&host, code, payload);
        QCOMPARE(host.answers.size(), 1);
        QCOMPARE(host.answers.first().code, answerCode);
        QCOMPARE(host.answers.first().payload, answer);
        QVERIFY(host.messages.isEmpty());
        // SQLite creates a missing file when it opens one for writing, so this makes sure that a
        // failed request leaves no empty base behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Vexa4_5.vdb"))));
    }
};

VEXA_TEST_MAIN(TestGerm)
#include "tst_germ.moc"
