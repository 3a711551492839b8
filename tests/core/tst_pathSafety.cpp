/*
 * Tests two file helpers: Req::isPlainName, which decides whether a text may serve as a single
 * path component, and makeWritable, which adds the owner's write permission. Names are checked as
 * plain strings, while the permission tests work on real files in a temporary directory of their
 * own and read the mode bits back through POSIX calls.
 */
#include "testMain.h"

#include "classes/makeWritable.h"
#include "data/requestText.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

// Names that arrive in answers and records become paths only as one plain component, and making
// a file writable gives its owner, and nobody else, the right to write it.
class TestPathSafety : public QObject
{
    Q_OBJECT
private slots:
    void plainNames_data();
    void plainNames();
    void makeWritableAddsTheOwnersWriteBitOnly_data();
    void makeWritableAddsTheOwnersWriteBitOnly();
    void makeWritableLeavesLinkTargetsAlone();
    void makeWritableOfAMissingFileFails();
};

// Separators of both styles and the drive colon are refused on every platform, while a leading dot
// alone is fine.
void TestPathSafety::plainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("file name") << "report.dotx" << true;
    QTest::newRow("name with blanks and dots") << "my report.v2.ott" << true;
    QTest::newRow("hidden file") << ".profile" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("climbing up") << "../../x" << false;
    QTest::newRow("slash inside") << "a/b" << false;
    QTest::newRow("backslash inside") << "..\\x" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("drive") << "C:x" << false;
    // Built from pieces because a C string literal would end at the NUL, just as a C file function
    // would shorten the name to "a".
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false;
}

void TestPathSafety::plainNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(Req::isPlainName(name), plain);
}

// Modes are octal, and the only bit that may change is 0200: 0444 becomes 0644, not 0666.
void TestPathSafety::makeWritableAddsTheOwnersWriteBitOnly_data()
{
    QTest::addColumn<uint>("before");
    QTest::addColumn<uint>("after");
    QTest::newRow("read-only for all") << 0444u << 0644u;
    QTest::newRow("read-only for the owner alone") << 0400u << 0600u;
    QTest::newRow("nothing for anybody") << 0000u << 0200u;
    QTest::newRow("already writable") << 0640u << 0640u;
}

void TestPathSafety::makeWritableAddsTheOwnersWriteBitOnly()
{
    QFETCH(uint, before);
    QFETCH(uint, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("file.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Sets the starting mode explicitly, since the mode of a new file depends on the umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), before), 0);
    QVERIFY(makeWritable(path));
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask removes the file type bits, which st_mode also holds.
    QCOMPARE(uint(status.st_mode & 07777), after);
}

// For a link the call reports success but must not pass the change on, or a link could alter a
// file outside its directory. The mode is read from the target's own path, which has to stay 0444.
void TestPathSafety::makeWritableLeavesLinkTargetsAlone()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("outside.txt");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    const QString link = dir.filePath("link.txt");
    QVERIFY(QFile::link(target, link));
    QVERIFY(makeWritable(link));
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &status), 0);
    QCOMPARE(uint(status.st_mode & 07777), 0444u);
}

void TestPathSafety::makeWritableOfAMissingFileFails()
{
    QTemporaryDir dir;
    QVERIFY(!makeWritable(dir.filePath("none")));
}

VEXA_TEST_MAIN(TestPathSafety)
#include "tst_pathSafety.moc"
