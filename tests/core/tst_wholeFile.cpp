/*
 * Runs WholeFile on a small memory disk, one data row at a time: an optional older file, then
 * open, write and commit, then a look at what is left in the folder. A row's last column says
 * whether the write should succeed, and that answer settles what commit, the error, the contents
 * and the folder listing must be.
 */
#include "MemoryDisk.h"
#include "classes/WholeFile.h"
#include "testMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A file written on a disk that cannot take all of it keeps the older file of its name as it was,
// and says why: the toolkit's save file alone reported such a write as done and left an empty
// file in place of the older one.
class TestWholeFile : public QObject
{
    Q_OBJECT

private slots:
    void fileTakesItsNameOnlyWhole_data();
    void fileTakesItsNameOnlyWhole();
};

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from an empty one, which gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

void TestWholeFile::fileTakesItsNameOnlyWhole_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("whole");
    QTest::newRow("a few bytes on a full disk, beside an older file") << true << true << 10 << 1 << false;
    QTest::newRow("a few bytes on a full disk, no older file") << false << true << 10 << 1 << false;
    QTest::newRow("more than the disk holds, in one write") << true << false << 200000 << 1 << false;
    QTest::newRow("more than the disk holds, in pieces") << true << false << 200000 << 50 << false;
    QTest::newRow("what the disk has room for, in pieces") << true << false << 20000 << 7 << true;
    QTest::newRow("nothing at all, with room") << true << false << 0 << 1 << true;
}

void TestWholeFile::fileTakesItsNameOnlyWhole()
{
    QFETCH(bool, older);
    QFETCH(bool, full);
    QFETCH(int, size);
    QFETCH(int, pieces);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("disk");
    const QString path = folder + "/kept.dat";
    QVERIFY(QDir().mkpath(folder));
    const QByteArray olderBytes("the older copy");
    if (older) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(olderBytes), qint64(olderBytes.size()));
    }
    // Declared after dir, so it is destroyed first, before the temporary folder is removed.
    MemoryDisk disk(folder, "64k");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
    if (full)
        QVERIFY(disk.fill());

    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    WholeFile file(path);
    QVERIFY(file.open());
    bool written = true;
    // Rounds up so that no more than the given number of pieces is written: 20000 in 7 gives 2858,
    // six of these and a last one of 2852. A size of 0 gives 0, but then the loop does not run.
    const int piece = (size + pieces - 1) / qMax(1, pieces);
    // The write stands before the && so that later pieces are still offered after one has failed,
    // while written stays false.
    for (int at = 0; at < size; at += piece)
        written = file.write(bytes.mid(at, piece)) && written;
    QCOMPARE(written, whole);
    QCOMPARE(file.commit(), whole);
    if (whole) {
        QCOMPARE(contents(path), bytes);
        QCOMPARE(file.error(), QFileDevice::NoError);
    } else {
        QCOMPARE(contents(path), older ? olderBytes : QByteArray("<missing>"));
        QCOMPARE(file.error(), QFileDevice::ResourceError);
        QCOMPARE(file.errorString(), QString("No space left on device"));
        QVERIFY(file.size() < size);
    }
    // Nothing but the file, if any, is left in its folder.
    disk.makeRoom();
    // Hidden entries are listed too, so a leftover with a dot name fails the test.
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(left, (whole || older) ? QStringList{"kept.dat"} : QStringList{});
}

VEXA_TEST_MAIN(TestWholeFile)
#include "tst_wholeFile.moc"
