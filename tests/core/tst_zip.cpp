/*
 * Builds archives in memory or on disk with ZipWriter, alters chosen numbers in their bytes, and
 * checks what ZipReader indexes, returns and extracts. archiveOf() produces the bytes,
 * centralRecords() finds the directory records, and the patching helpers turn a good archive into
 * a damaged or misleading one. Sizes, CRC and mode are patched in the central directory, where the
 * reader takes them from, while the local headers keep the true values. The last tests exchange
 * archives with Python, zip and unzip, so writer and reader cannot merely agree with each other.
 */
#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/zip/ZipReader.h"
#include "classes/zip/ZipWriter.h"
#include "classes/zip/zipFormat.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

using MyZip::ZipReader;
using MyZip::ZipWriter;

namespace {

// Owner, group and other bits as the file mode has them (the "user" bits depend on who asks).
const QFile::Permissions kModeBits(0x7077);

// This is mode 0644. Tests add execute bits for folders: with ExeOwner it becomes 0744, with
// ExeGroup too 0754.
const QFile::Permissions kRw = QFile::ReadOwner | QFile::ReadUser | QFile::WriteOwner | QFile::WriteUser
                               | QFile::ReadGroup | QFile::ReadOther;

// Offsets of the central directory records of an archive, found through its end record.
QVector<int> centralRecords(const QByteArray &zip)
{
    // The archive must be whole: without an end record lastIndexOf() gives -1 and the reads below
    // would use meaningless offsets.
    const uchar *z = reinterpret_cast<const uchar *>(zip.constData());
    const int end = zip.lastIndexOf(QByteArray::fromHex("504b0506"));
    QVector<int> offsets;
    // In the end record, offset 16 holds the position of the central directory and offset 10 the
    // number of its entries.
    int at = int(MyZip::readUInt(z + end + 16));
    for (int i = 0; i < MyZip::readUShort(z + end + 10); ++i) {
        offsets << at;
        // A record is 46 fixed bytes followed by name, extra field and comment, whose lengths
        // stand at 28, 30 and 32. With the name "a" and nothing else, the next record begins 47
        // bytes further on.
        at += 46 + MyZip::readUShort(z + at + 28) + MyZip::readUShort(z + at + 30) + MyZip::readUShort(z + at + 32);
    }
    return offsets;
}

// Overwrites four bytes in place, so no offset in the archive moves. data() detaches the array
// first, so other copies that share its bytes keep the old value.
void patchUInt(QByteArray &zip, int at, quint32 value)
{
    MyZip::writeUInt(reinterpret_cast<uchar *>(zip.data()) + at, value);
}

// The archive with one number of its central record `record` changed: the one at `offset` of it
// (16 the CRC-32, 20 the compressed size, 24 the size).
QByteArray withRecordNumber(QByteArray zip, int record, int offset, quint32 value)
{
    // The archive came by value, so one good archive can serve for several damaged rows.
    patchUInt(zip, centralRecords(zip).at(record) + offset, value);
    return zip;
}

// Random bytes do not shrink under deflate, which keeps the compressed data about as large as the
// input. They differ from run to run.
QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    auto *generator = QRandomGenerator::global();
    for (int i = 0; i < size; ++i)
        data[i] = char(generator->bounded(256));
    return data;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker keeps a missing file from passing for an empty one in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The archive with its one central record repeated under the names given (each as long as the
// entry's own name): every entry then points at the data of the first.
QByteArray withRecordCopies(const QByteArray &zip, const QStringList &names)
{
    const int record = centralRecords(zip).at(0);
    const int end = zip.lastIndexOf(QByteArray::fromHex("504b0506"));
    // With a single record, everything between the start of the directory and the end record is
    // that record.
    const QByteArray original = zip.mid(record, end - record);
    // The name begins at 46, after the fixed part. Because the new name is as long as the old one,
    // the stored name length stays right and the records line up.
    QByteArray directory = original;
    for (const QString &name : names)
        directory += QByteArray(original).replace(46, name.size(), name.toUtf8());
    QByteArray copy = zip.left(record) + directory + zip.mid(end);
    // The end record has moved back by the added records. Its two entry counts (8 and 10) and the
    // directory size (12) are brought up to date; the directory's position at 16 is still true,
    // since the directory grew at its end.
    uchar *tail = reinterpret_cast<uchar *>(copy.data()) + record + directory.size();
    MyZip::writeUShort(tail + 8, quint16(names.size() + 1));
    MyZip::writeUShort(tail + 10, quint16(names.size() + 1));
    MyZip::writeUInt(tail + 12, quint32(directory.size()));
    return copy;
}

QByteArray archiveOf(const std::function<void(ZipWriter &)> &fill)
{
    // The buffer is declared outside the inner block so that it outlives the writer that writes
    // into it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        ZipWriter writer(&buffer);
        fill(writer);
        // close() writes the central directory and the end record, without which the buffer would
        // hold local entries alone.
        writer.close();
    }
    return buffer.data();
}

// What Python's zipfile sees in an archive: one object per entry, and the result of testzip().
QJsonObject pythonView(const QString &archive, const QByteArray &password = QByteArray())
{
    // Reading an entry makes zipfile check its CRC and raise an error on a mismatch, so damaged
    // data ends the script with a failing exit code. The data travel as hex because JSON cannot
    // carry arbitrary bytes.
    const QString script = QStringLiteral(R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    if len(sys.argv) > 2:
        z.setpassword(sys.argv[2].encode())
    entries = [dict(name=i.filename, flags=i.flag_bits, system=i.create_system,
                    version=i.create_version, extract=i.extract_version, attr=i.external_attr,
                    method=i.compress_type, size=i.file_size, data=z.read(i).hex()) for i in z.infolist()]
    print(json.dumps(dict(entries=entries, bad=z.testzip())))
)");
    QStringList arguments{"-c", script, archive};
    // The script decides by the number of arguments whether to set a password, so an empty one
    // must not be passed on.
    if (!password.isEmpty())
        arguments << QString::fromLatin1(password);
    const ToolResult result = runTool("python3", arguments);
    if (result.exitCode != 0)
        qWarning() << result.err;
    // After a failure the output is not valid JSON and the object is empty. Its "bad" value is
    // then undefined, not null, so callers that test isNull() fail as they should.
    return QJsonDocument::fromJson(result.out).object();
}

} // namespace

// The class has no data members: the slots build their own archives and temporary folders, so they
// do not depend on one another's order.
class TestZip : public QObject
{
    Q_OBJECT
private slots:
    void writerByteLayout();
    void compressionPolicy_data();
    void compressionPolicy();
    void emptyWriterWritesOnlyEndRecord();
    void openFailureSetsStatus();
    void endRecordFoundBehindComment_data();
    void endRecordFoundBehindComment();
    void notAZipFileHasEmptyIndex_data();
    void notAZipFileHasEmptyIndex();
    void entryKindsFromMode_data();
    void entryKindsFromMode();
    void fileDataTakesFirstOfTwoNames();
    void linkTakesItsOwnTargetBesideAFileOfItsName();
    void storedEntryIsCutToItsSize();
    void damagedEntriesAreRefused_data();
    void damagedEntriesAreRefused();
    void largeEntryIsStreamed();
    void extractAllWritesTree();
    void extractAllSkipsEscapingNames();
    void extractAllMakesMissingFolders();
    void declaredSizesBeyondTheRoomWriteNothing();
    void dataLayoutBoundsTheUnpacking_data();
    void dataLayoutBoundsTheUnpacking();
    void progressIsToldAndStops();
    void failedExtractionRemovesWhatItMade_data();
    void failedExtractionRemovesWhatItMade();
    void pythonAndUnzipReadOurArchives();
    void readsArchivesOfOtherTools();
};

// Pins the exact bytes of a small archive, so that a change in the written format is noticed even
// if our reader would accept it.
void TestZip::writerByteLayout()
{
    const QByteArray zip = archiveOf([](ZipWriter &w) {
        w.setCompressionPolicy(ZipWriter::AutoCompress);
        w.setCreationPermissions(kRw);
        w.addFile("sub\\a.txt", "hello");
        // Permissions apply to entries added afterwards; the file above keeps 0644 and the folder
        // gets 0744.
        w.setCreationPermissions(kRw | QFile::ExeOwner | QFile::ExeUser);
        w.addDirectory("sub");
    });
    const uchar *z = reinterpret_cast<const uchar *>(zip.constData());

    // Local header of the first entry.
    QCOMPARE(MyZip::readUInt(z), 0x04034b50u);
    // Version 20 means that an extractor for format 2.0 is enough. The flags and the method that
    // follow are zero: no encryption, no UTF-8 mark, stored data.
    QCOMPARE(MyZip::readUShort(z + 4), quint16(20));
    QCOMPARE(MyZip::readUShort(z + 6), quint16(0));
    QCOMPARE(MyZip::readUShort(z + 8), quint16(0));
    QCOMPARE(MyZip::readUInt(z + 14), 0x3610a686u); // CRC-32 of "hello"
    // Compressed and full size agree because five bytes are too few for AutoCompress to deflate.
    QCOMPARE(MyZip::readUInt(z + 18), 5u);
    QCOMPARE(MyZip::readUInt(z + 22), 5u);
    QCOMPARE(MyZip::readUShort(z + 26), quint16(9));
    QCOMPARE(MyZip::readUShort(z + 28), quint16(0));
    // Name (9 bytes) and data (5) follow the 30-byte header directly. The backslash of the name is
    // written as it was given.
    QCOMPARE(zip.mid(30, 14), QByteArray("sub\\a.txthello"));

    const QVector<int> central = centralRecords(zip);
    QCOMPARE(central.size(), 2);
    const uchar *c = z + central.at(0);
    // The high byte 3 says the entry was made on Unix, which tells readers that the upper half of
    // the external attributes holds a file mode.
    QCOMPARE(MyZip::readUShort(c + 4), quint16(0x0300));
    QCOMPARE(MyZip::readUShort(c + 6), quint16(20));
    QCOMPARE(MyZip::readUShort(c + 8), quint16(0));
    QCOMPARE(MyZip::readUInt(c + 38), quint32(0100644) << 16);
    QCOMPARE(MyZip::readUInt(c + 42), 0u);
    // The same 20 bytes start at 10 here and at 8 in the local header, because the central record
    // has the two-byte "made by" version in addition.
    QVERIFY(memcmp(c + 10, z + 8, 20) == 0); // method to name length as in the local header
    const uchar *dir = z + central.at(1);
    // 040000 is the folder type. The name below shows the trailing backslash that addDirectory()
    // appends.
    QCOMPARE(MyZip::readUInt(dir + 38), quint32(040744) << 16);
    QCOMPARE(zip.mid(central.at(1) + 46, 4), QByteArray("sub\\"));
    // The second entry starts after the first: 30 bytes of header, 9 of name and 5 of data make
    // 44.
    QCOMPARE(MyZip::readUInt(dir + 42), 44u);

    // An end record without a comment is 22 bytes long and closes the archive.
    const uchar *end = z + zip.size() - 22;
    QCOMPARE(MyZip::readUInt(end), 0x06054b50u);
    QCOMPARE(MyZip::readUShort(end + 8), quint16(2));
    QCOMPARE(MyZip::readUShort(end + 10), quint16(2));
    // The directory fills the space from its first record to the end record, so its size follows
    // from the two positions.
    QCOMPARE(int(MyZip::readUInt(end + 12)), zip.size() - 22 - central.at(0));
    QCOMPARE(int(MyZip::readUInt(end + 16)), central.at(0));
    QCOMPARE(MyZip::readUShort(end + 20), quint16(0));

    // The time stamp is the moment the entry was added.
    QBuffer buffer;
    buffer.setData(zip);
    ZipReader reader(&buffer);
    const QDateTime stamp = reader.entryInfoAt(0).lastModified;
    // A zip time has no zone and counts in steps of two seconds, so the comparison is in local
    // time and leaves a minute of room.
    QVERIFY2(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(stamp.toString()));
}

void TestZip::compressionPolicy_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<int>("method");

    // The policies are given as numbers: 0 always compresses, 1 never does and 2 decides by size.
    // The boundary for 2 lies between 63 and 64 bytes.
    QTest::newRow("auto stores 63 bytes") << 2 << 63 << false << 0;
    QTest::newRow("auto deflates 64 bytes") << 2 << 64 << false << 8;
    QTest::newRow("auto stores a folder") << 2 << 0 << true << 0;
    QTest::newRow("always deflates a folder") << 0 << 0 << true << 8;
    // Ten random bytes get larger when deflated, and the writer must not fall back to storing
    // them.
    QTest::newRow("always deflates even when it grows") << 0 << 10 << false << 8;
    QTest::newRow("never") << 1 << 5000 << false << 0;
}

void TestZip::compressionPolicy()
{
    QFETCH(int, policy);
    QFETCH(int, size);
    QFETCH(bool, directory);
    QFETCH(int, method);

    // As random data gain nothing from deflate, the 64-byte row shows that the automatic policy
    // looks at the size and not at the result.
    const QByteArray data = randomBytes(size);
    const QByteArray zip = archiveOf([&](ZipWriter &w) {
        w.setCompressionPolicy(policy);
        if (directory)
            w.addDirectory("d");
        else
            w.addFile("f", data);
    });
    // Offset 8 of the first local header holds the method: 0 is stored, 8 is deflated.
    QCOMPARE(int(MyZip::readUShort(reinterpret_cast<const uchar *>(zip.constData()) + 8)), method);
    QBuffer buffer;
    // The buffer is handed over unopened; the reader opens it.
    buffer.setData(zip);
    ZipReader reader(&buffer);
    // A folder is found under its name with the trailing backslash and has no data.
    QCOMPARE(reader.fileData(directory ? "d\\" : "f"), directory ? QByteArray() : data);
}

void TestZip::emptyWriterWritesOnlyEndRecord()
{
    const QByteArray zip = archiveOf([](ZipWriter &) {});
    // Four bytes of signature and 18 zero bytes make the complete 22-byte end record of an archive
    // with no entries.
    QCOMPARE(zip, QByteArray::fromHex("504b0506") + QByteArray(18, '\0'));
}

void TestZip::openFailureSetsStatus()
{
    QTemporaryDir dir;
    MessageCatcher catcher;
    // The writer does not create missing folders on the way to its file: it reports an open error,
    // and the constructor still returns normally.
    ZipWriter writer(dir.filePath("missing/folder/a.zip"));
    QCOMPARE(writer.status(), int(ZipWriter::FileOpenError));
    ZipReader reader(dir.filePath("missing.zip"));
    QVERIFY(!reader.exists());
    QCOMPARE(reader.status(), int(ZipReader::FileOpenError));
}

void TestZip::endRecordFoundBehindComment_data()
{
    QTest::addColumn<int>("commentLength");
    QTest::addColumn<int>("entries");
    QTest::newRow("no comment") << 0 << 1;
    QTest::newRow("65535 bytes of comment") << 65535 << 1;
    // The length field has 16 bits, so 65536 is written into it as 0 and the end record then lies
    // further from the end of the file than the longest comment allows. It must not be found.
    QTest::newRow("65536 bytes are too many") << 65536 << 0;
}

void TestZip::endRecordFoundBehindComment()
{
    QFETCH(int, commentLength);
    QFETCH(int, entries);

    QByteArray zip = archiveOf([](ZipWriter &w) { w.addFile("a", "x"); });
    // The comment length is the last field of the end record, which here is still the end of the
    // archive, so it must be patched before the comment is appended.
    MyZip::writeUShort(reinterpret_cast<uchar *>(zip.data()) + zip.size() - 2, quint16(commentLength));
    zip.append(QByteArray(commentLength, 'c'));
    QBuffer buffer;
    buffer.setData(zip);
    MessageCatcher catcher;
    ZipReader reader(&buffer);
    QCOMPARE(reader.count(), entries);
    QCOMPARE(reader.isIndexComplete(), entries == 1);
    QCOMPARE(catcher.contains("EndOfDirectory not found"), entries == 0);
}

void TestZip::notAZipFileHasEmptyIndex_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("complete");
    QTest::newRow("text") << QByteArray("just some text, not an archive") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // Zero entries with a valid end record is a complete index; the other rows have no end record
    // and are incomplete. count() alone could not tell them apart.
    QTest::newRow("archive without entries") << QByteArray::fromHex("504b0506") + QByteArray(18, '\0') << true;
    // Entry "a" takes 32 bytes (30 + 1 + 1), so 40 bytes end inside the local header of "b".
    QTest::newRow("cut after the first entry")
        << archiveOf([](ZipWriter &w) { w.addFile("a", "x"); w.addFile("b", "y"); }).left(40) << false;
}

void TestZip::notAZipFileHasEmptyIndex()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, complete);
    QBuffer buffer;
    buffer.setData(content);
    MessageCatcher catcher;
    ZipReader reader(&buffer);
    QCOMPARE(reader.count(), 0);
    QCOMPARE(reader.isIndexComplete(), complete);
    // Status reports failures to open or use the device. Content that is no archive leaves it at
    // 0, so a caller has to ask isIndexComplete().
    QCOMPARE(reader.status(), 0);
    QVERIFY(!catcher.messages().isEmpty());
}

void TestZip::entryKindsFromMode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("mode");
    QTest::addColumn<quint32>("dos"); // DOS attributes, the low byte of the external attributes
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isSymLink");
    QTest::newRow("folder") << "entry" << quint32(040755) << 0u << true << false << false;
    QTest::newRow("file") << "entry" << quint32(0100640) << 0u << false << true << false;
    // 0020000 is the type of a character device in a Unix mode, yet the reader takes it for a
    // link, just as it does the usual 0120000 in the next row.
    QTest::newRow("our link") << "entry" << quint32(020777) << 0u << false << false << true;
    QTest::newRow("link as other tools write it") << "entry" << quint32(0120777) << 0u << false << false << true;
    QTest::newRow("a device is none of them") << "entry" << quint32(060644) << 0u << false << false << false;
    // A mode without type bits does not count as recorded: 0600 makes a file, but its permissions
    // are ignored.
    QTest::newRow("no type bits: a file") << "entry" << quint32(0600) << 0u << false << true << false;
    QTest::newRow("no type bits, a name ending with a slash") << "entry/" << 0u << 0u << true << false << false;
    QTest::newRow("no type bits, a name ending with a backslash") << "entry\\" << 0u << 0u << true << false << false;
    QTest::newRow("no type bits, the DOS folder attribute")
        << "entry" << 0u << 0x10u << true << false << false;
    // 0x21 is the archive bit 0x20 plus the read-only bit 0x01; neither of them makes a folder.
    QTest::newRow("no type bits, DOS archive and read-only attributes")
        << "entry" << 0u << 0x21u << false << true << false;
}

void TestZip::entryKindsFromMode()
{
    QFETCH(QString, name);
    QFETCH(quint32, mode);
    QFETCH(quint32, dos);
    QFETCH(bool, isDir);
    QFETCH(bool, isFile);
    QFETCH(bool, isSymLink);
    // The same four bytes serve every row: content of a file, target of a link, and ignored for a
    // folder.
    QByteArray zip = archiveOf([&](ZipWriter &w) { w.addFile(name, "data"); });
    // Offset 38 is the external attributes: the Unix mode in the upper 16 bits, the DOS attributes
    // in the low byte.
    patchUInt(zip, centralRecords(zip).at(0) + 38, (mode << 16) | dos);
    QTemporaryDir dir;
    QFile file(dir.filePath("a.zip"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(zip);
    file.close();

    ZipReader reader(file.fileName());
    const ZipReader::FileInfo info = reader.entryInfoAt(0);
    QCOMPARE(info.isDir, isDir);
    QCOMPARE(info.isFile, isFile);
    QCOMPARE(info.isSymLink, isSymLink);
    QCOMPARE(info.isValid(), isDir || isFile || isSymLink);
    // 0xf000 masks the type bits. For 0100640 they are set and the mode counts; for 0600 they are
    // zero and it does not.
    const bool recordsMode = (mode & 0xf000) != 0;
    QCOMPARE(info.recordsMode, recordsMode);
    QCOMPARE(info.permissions, recordsMode ? MyZip::modeToPermissions(mode) : QFile::Permissions());
    QCOMPARE(info.size, qint64(4));
    // An index past the last entry gives an invalid description rather than an error.
    QVERIFY(!reader.entryInfoAt(1).isValid());

    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    MessageCatcher catcher;
    MyZip::ArchiveSkips skipped;
    // An entry of no known kind is passed over and listed in "skipped", while the extraction as a
    // whole still succeeds.
    QVERIFY(reader.extractAll(out, &skipped));
    // Names ending in a slash or backslash also come out as "entry", without the separator.
    const QFileInfo written(out + "/entry");
    // exists() follows links, and the link's target "data" does not exist, so a correctly made
    // link counts as missing here; isSymLink() below tells the difference.
    QCOMPARE(written.exists(), isDir || isFile);
    QCOMPARE(written.isDir(), isDir);
    QCOMPARE(written.isSymLink(), isSymLink);
    if (isSymLink)
        QCOMPARE(written.symLinkTarget(), QFileInfo(out + "/data").absoluteFilePath());
    QCOMPARE(skipped.size(), info.isValid() ? 0 : 1);
    if (!info.isValid())
        QCOMPARE(skipped.first().reason, MyZip::ArchiveSkip::NotAFile);
    if (isFile) {
        QCOMPARE(readAll(written.filePath()), QByteArray("data"));
        // Without a recorded mode the file gets the modes any new file of the user gets.
        const QString reference = dir.filePath("reference");
        QFile made(reference);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        // Comparing with a file made just now keeps the test independent of the user's umask.
        QCOMPARE(statMode(written.filePath()), recordsMode ? QString("640") : statMode(reference));
    }
}

// A lookup by name is case-sensitive and gives the first match; a later entry of the same name can
// be reached by index alone. A wrong name or index gives empty data.
void TestZip::fileDataTakesFirstOfTwoNames()
{
    QBuffer buffer;
    buffer.setData(archiveOf([](ZipWriter &w) {
        w.addFile("twice", "first");
        w.addFile("twice", "second");
    }));
    ZipReader reader(&buffer);
    QCOMPARE(reader.fileData("twice"), QByteArray("first"));
    QCOMPARE(reader.fileData("TWICE"), QByteArray());
    QCOMPARE(reader.fileData(1), QByteArray("second"));
    QCOMPARE(reader.fileData(2), QByteArray());
}

void TestZip::linkTakesItsOwnTargetBesideAFileOfItsName()
{
    QBuffer buffer;
    buffer.setData(archiveOf([](ZipWriter &w) {
        w.setCreationPermissions(kRw | QFile::ExeOwner);
        w.addDirectory("a");
        // The file comes first under the same name, so a link target looked up by name would be
        // "elsewhere". The link has to read the data of its own entry and take the file's place on
        // disk.
        w.addFile("l", "elsewhere");
        w.addSymLink("l", "a");
    }));
    QTemporaryDir dir;
    MessageCatcher catcher;
    ZipReader reader(&buffer);
    QVERIFY(reader.extractAll(dir.path()));
    QCOMPARE(QFileInfo(dir.filePath("l")).symLinkTarget(), dir.filePath("a"));
}

void TestZip::storedEntryIsCutToItsSize()
{
    QByteArray zip = archiveOf([](ZipWriter &w) {
        w.setCompressionPolicy(ZipWriter::NeverCompress);
        w.addFile("a", "abcdef");
    });
    // Declare 4 bytes with the CRC of "abcd": the reader takes only those.
    const int record = centralRecords(zip).at(0);
    // Offset 24 is the full size; the compressed size at 20 stays 6, so two bytes of the stored
    // data are left over and must not reach the caller.
    patchUInt(zip, record + 24, 4);
    patchUInt(zip, record + 16, 0xed82cd11);
    QBuffer buffer;
    buffer.setData(zip);
    ZipReader reader(&buffer);
    QCOMPARE(reader.fileData("a"), QByteArray("abcd"));
}

void TestZip::damagedEntriesAreRefused_data()
{
    QTest::addColumn<QByteArray>("zip");
    // Part of the message expected from the reader. It is left empty where the wording is not
    // fixed.
    QTest::addColumn<QString>("warning");

    // The sentence has 36 characters, so the entry unpacks to 7200 bytes, the true size that the
    // rows below contradict.
    const QByteArray text = QByteArray("The structure of a project, packed. ").repeated(200);
    const QByteArray deflated = archiveOf([&](ZipWriter &w) { w.addFile("a", text); });

    QByteArray flipped = deflated;
    // The position counts the 30-byte local header, the one-byte name and 100 bytes more. The XOR
    // changes the byte whatever its value was.
    flipped[30 + 1 + 100] = char(flipped.at(30 + 1 + 100) ^ 0x55);
    QTest::newRow("a changed byte inside deflated data") << flipped << "";

    QTest::newRow("CRC of the directory does not match")
        << withRecordNumber(deflated, 0, 16, 0x12345678) << "CRC-32 or size mismatch";
    // 7200 bytes come out where 100 are declared; the reader has to stop at the declared size and
    // not let the output grow.
    QTest::newRow("inflates beyond its declared size")
        << withRecordNumber(deflated, 0, 24, 100) << "beyond its declared size";
    // One byte more is declared than the data give, so the mismatch can be seen only when the
    // stream has ended.
    QTest::newRow("inflates to less than declared")
        << withRecordNumber(deflated, 0, 24, quint32(text.size() + 1)) << "CRC-32 or size mismatch";

    QByteArray method = deflated;
    // The method is changed in the local header while the directory still says 8, so the row fails
    // as intended only if the reader goes by the local header.
    MyZip::writeUShort(reinterpret_cast<uchar *>(method.data()) + 8, 12);
    QTest::newRow("unknown method") << method << "Unknown compression method";

    // With a compressed size of 10 the stream ends long before its final block.
    QTest::newRow("deflate stream cut short") << withRecordNumber(deflated, 0, 20, 10) << "Input data is corrupted";
}

void TestZip::damagedEntriesAreRefused()
{
    QFETCH(QByteArray, zip);
    QFETCH(QString, warning);

    QBuffer buffer;
    buffer.setData(zip);
    MessageCatcher catcher;
    ZipReader reader(&buffer);
    // The damage concerns an entry's data, not the directory, so the index is still complete and
    // the error appears when the entry is read.
    QVERIFY(reader.isIndexComplete());
    QCOMPARE(reader.fileData("a"), QByteArray());
    QVERIFY2(catcher.contains(warning), qPrintable(catcher.messages().join('\n')));

    QTemporaryDir dir;
    // Extraction must refuse the same entries as fileData(), and the partly written file must not
    // stay behind.
    QVERIFY(!reader.extractAll(dir.path()));
    QVERIFY(!QFile::exists(dir.filePath("a")));
}

void TestZip::largeEntryIsStreamed()
{
    QTemporaryDir dir;
    QFile source(dir.filePath("big.bin"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    // Blocks that cannot be compressed alternate with blocks of one letter, 12 MiB in all, so the
    // streaming meets both poor and very good ratios.
    QByteArray block = randomBytes(1 << 20);
    for (int i = 0; i < 6; ++i) {
        source.write(block);
        source.write(QByteArray(1 << 20, char('a' + i)));
    }
    source.close();

    const QString archive = dir.filePath("big.zip");
    {
        ZipWriter writer(archive);
        writer.addFile("small", "before");
        // The source is closed when it is passed on: the writer opens it, reads it through and
        // closes it again, which is checked two lines below.
        writer.addFile("big.bin", &source);
        // An entry behind the streamed one is found only if the sizes and offsets recorded after
        // streaming are right.
        writer.addFile("after", QByteArray("after the streamed entry").repeated(10));
        QVERIFY(!source.isOpen());
        writer.close();
        QCOMPARE(writer.status(), 0);
    }
    ZipReader reader(archive);
    QCOMPARE(reader.count(), 3);
    QCOMPARE(reader.entryInfoAt(1).size, source.size());
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    QVERIFY(reader.extractAll(out));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QFile extracted(out + "/big.bin");
    QVERIFY(extracted.open(QIODevice::ReadOnly));
    QVERIFY(extracted.readAll() == source.readAll());
    QCOMPARE(reader.fileData("after"), QByteArray("after the streamed entry").repeated(10));

    QString reason;
    // The second opinion from Python is optional here; the checks above stand without it.
    if (findTool("python3", &reason)) {
        const QJsonObject view = pythonView(archive);
        // testzip() gives None, which becomes null in JSON, when all entries pass their CRC check.
        QVERIFY(view.value("bad").isNull());
        QCOMPARE(view.value("entries").toArray().size(), 3);
    }
}

void TestZip::extractAllWritesTree()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("tree.zip");
    {
        // There is no call to close(): leaving the block destroys the writer, and that must finish
        // the archive before the reader opens it.
        ZipWriter writer(archive);
        // A folder recorded without execute bits, as an archive made on Windows may have it.
        writer.setCreationPermissions(QFile::ReadOwner | QFile::WriteOwner);
        writer.addDirectory("top");
        writer.setCreationPermissions(kRw | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup);
        writer.addDirectory("top\\inner");
        writer.setCreationPermissions(kRw);
        writer.addFile("top\\inner\\note.txt", "new text");
        writer.addFile("top\\x.sh", "#!/bin/sh\n");
        // The target is relative to the link's own folder and uses a backslash, which must become
        // a real separator on disk.
        writer.addSymLink("top\\link", "inner\\note.txt");
    }
    const QString out = dir.filePath("out");
    QDir().mkpath(out + "/top/inner");
    QFile old(out + "/top/inner/note.txt");
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is longer than the new, so writing over it without truncating would leave
    // its tail in the file.
    old.write("old text that is longer than the new one");
    old.close();

    ZipReader reader(archive);
    MessageCatcher catcher;
    QVERIFY(reader.extractAll(out));
    // The recorded 0754 must come out exactly. The mask drops the "user" bits, which depend on who
    // runs the test.
    QCOMPARE(QFile::permissions(out + "/top/inner") & kModeBits,
             QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                | QFile::ExeGroup | QFile::ReadOther));
    // The folder was recorded as 0600 and ends up as 0700: without the execute bit the owner could
    // not reach anything inside it.
    QCOMPARE(QFile::permissions(out + "/top") & kModeBits,
             QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile note(out + "/top/inner/note.txt");
    QVERIFY(note.open(QIODevice::ReadOnly));
    QCOMPARE(note.readAll(), QByteArray("new text"));
    // The target is resolved from the link's folder, "out/top", and so leads to the note extracted
    // beside it.
    QCOMPARE(QFileInfo(out + "/top/link").symLinkTarget(), QFileInfo(note).absoluteFilePath());
    QCOMPARE(QFile::permissions(out + "/top/x.sh") & kModeBits, QFile::Permissions(kRw) & kModeBits);
    QVERIFY(catcher.contains("fi.isSymLink, destination: "));
}

void TestZip::extractAllSkipsEscapingNames()
{
    // The archive mixes names and link targets that would lead out of the destination with a few
    // that stay inside.
    QTemporaryDir dir;
    const QString archive = dir.filePath("evil.zip");
    {
        ZipWriter writer(archive);
        writer.addFile("..\\report.txt", "up");
        writer.addFile("D:\\report.txt", "drive");
        writer.addFile("/tmp/absolute.txt", "absolute");
        writer.addFile("\\rooted.txt", "rooted");
        writer.addFile("a/../../escape.txt", "mixed separators");
        writer.addSymLink("outlink", "../outside");
        writer.addSymLink("rootlink", "/etc");
        writer.addSymLink("root", "/");
        writer.addSymLink("self", "self");
        // "here" is the destination itself; "up" through it leads above it, though it reads
        // as inside; it is made first, before the link it goes through.
        writer.addSymLink("up", "here/..");
        writer.addSymLink("here", ".");
        writer.addFile("here\\through.txt", "through a link that stays inside");
        writer.addFile("good.txt", "kept");
    }
    // The destination lies two levels down, so a file that climbed one folder too high would still
    // be inside the temporary folder, where the listing finds it.
    const QString out = dir.filePath("a/b");
    QDir().mkpath(out);
    MessageCatcher catcher;
    ZipReader reader(archive);
    MyZip::ArchiveSkips skipped;
    // Refused entries do not make the extraction fail; they are reported through "skipped" and the
    // rest is unpacked.
    QVERIFY(reader.extractAll(out, &skipped));
    QStringList written;
    // System entries include links whose target is missing. Links are not followed, so the files
    // reached through "here" are not listed a second time.
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(dir.path()).relativeFilePath(it.next());
    written.sort();
    // "here" points to the destination itself, so "here\through.txt" lands directly in a/b.
    QCOMPARE(written, (QStringList{"a", "a/b", "a/b/good.txt", "a/b/here", "a/b/through.txt", "evil.zip"}));
    QCOMPARE(QFileInfo(out + "/here").symLinkTarget(), QFileInfo(out).absoluteFilePath());

    QStringList reported;
    for (const MyZip::ArchiveSkip &skip : qAsConst(skipped))
        reported << QString("%1 %2").arg(skip.name).arg(int(skip.reason));
    reported.sort();
    // The reasons are put into the strings as numbers, so one comparison checks the name and the
    // reason together. Five entries are refused for their own name and five for the target of
    // their link.
    const int name = MyZip::ArchiveSkip::UnsafeName;
    const int link = MyZip::ArchiveSkip::LinkOutside;
    QCOMPARE(reported, (QStringList{QString("..\\report.txt %1").arg(name), QString("/tmp/absolute.txt %1").arg(name),
                                    QString("D:\\report.txt %1").arg(name), QString("\\rooted.txt %1").arg(name),
                                    QString("a/../../escape.txt %1").arg(name), QString("outlink %1").arg(link),
                                    QString("root %1").arg(link), QString("rootlink %1").arg(link),
                                    QString("self %1").arg(link), QString("up %1").arg(link)}));
}

// Neither archive entry is preceded by a folder entry and "out" does not exist either, so
// extraction must create the whole path. Both kinds of slash separate folders.
void TestZip::extractAllMakesMissingFolders()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    {
        ZipWriter writer(archive);
        writer.addFile("missing\\file.txt", "text");
        writer.addFile("other/deeper/file.txt", "deeper");
    }
    MessageCatcher catcher;
    ZipReader reader(archive);
    QVERIFY(reader.extractAll(dir.filePath("out")));
    QCOMPARE(readAll(dir.filePath("out/missing/file.txt")), QByteArray("text"));
    QCOMPARE(readAll(dir.filePath("out/other/deeper/file.txt")), QByteArray("deeper"));
}

void TestZip::declaredSizesBeyondTheRoomWriteNothing()
{
    // Thousands of entries that each declare almost 4 GiB: more than any disk holds.
    QByteArray zip = archiveOf([](ZipWriter &w) {
        // Together the entries claim about 21 terabytes, though each holds a single byte. The sum
        // has to be checked, as one of them alone would fit on many disks.
        for (int i = 0; i < 5000; ++i)
            w.addFile(QString("f%1").arg(i), "x");
    });
    for (const int record : centralRecords(zip))
        patchUInt(zip, record + 24, 0xffffffff);
    QTemporaryDir dir;
    // The buffer works directly on zip, which must therefore stay alive and unchanged while the
    // reader is in use.
    QBuffer buffer(&zip);
    ZipReader reader(&buffer);
    // The size must be read as unsigned: 0xffffffff is 4294967295 here and not -1.
    QCOMPARE(reader.entryInfoAt(0).size, qint64(0xffffffff));
    MessageCatcher catcher;
    QVERIFY(!reader.extractAll(dir.filePath("out")));
    // The refusal comes before the destination folder is made, so nothing has to be cleaned up.
    QVERIFY(!QFileInfo::exists(dir.filePath("out")));
    QVERIFY(catcher.contains("the destination has room for"));

    // One such entry fits the room, and is refused as its data ends long before 4 GiB.
    QByteArray one = archiveOf([](ZipWriter &w) { w.addFile("big", QByteArray(1000, 'b')); });
    patchUInt(one, centralRecords(one).at(0) + 24, 0xffffffff);
    QBuffer oneBuffer(&one);
    ZipReader oneReader(&oneBuffer);
    QVERIFY(!oneReader.extractAll(dir.filePath("out")));
    QVERIFY(!QFileInfo::exists(dir.filePath("out")));
}

void TestZip::dataLayoutBoundsTheUnpacking_data()
{
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<QString>("warning"); // empty: unpacked whole

    // 4 MiB of zeros deflate to about 4 KB, near the most deflate gives.
    const QByteArray zeros(4 << 20, '\0');
    // A legitimate archive may reach this ratio, so the limit on declared sizes must let it
    // through.
    const QByteArray deflated = archiveOf([&](ZipWriter &w) { w.addFile("a", zeros); });
    QTest::newRow("a deflated entry at the highest ratio") << deflated << "";
    // The names have one letter like the original, as withRecordCopies() requires. Each record is
    // valid by itself; it is the sharing of data that gets the archive refused.
    QTest::newRow("five entries on the data of one")
        << withRecordCopies(deflated, {"b", "c", "d", "e"}) << "the data of two entries overlap";

    // An entry here takes 631 bytes (30 + 1 + 600). The data of "a" run from 31 to 631, those of
    // "b" from 662 to 1262, where the directory begins.
    const QByteArray stored = archiveOf([](ZipWriter &w) {
        w.setCompressionPolicy(ZipWriter::NeverCompress);
        w.addFile("a", QByteArray(600, 'a'));
        w.addFile("b", QByteArray(600, 'b'));
    });
    // With 700 bytes the data of "b" would end at 1362, which is 100 bytes inside the directory.
    QTest::newRow("data reaching into the directory")
        << withRecordNumber(stored, 1, 20, 700) << "lie outside the archive's data";
    // With 700 bytes the data of "a" would end at 731, past the start of "b" at 631. Both sizes
    // are changed alike, so the entry agrees with itself and the overlap is what remains wrong.
    QTest::newRow("data running over the next entry")
        << withRecordNumber(withRecordNumber(stored, 0, 20, 700), 0, 24, 700) << "the data of two entries overlap";
    // Stored data give exactly as many bytes as they take, so a single byte more is already too
    // many.
    QTest::newRow("stored data declaring more than they hold")
        << withRecordNumber(stored, 0, 24, 601) << "more than its 600 bytes of data give";
    const quint32 compressed = MyZip::readUInt(reinterpret_cast<const uchar *>(deflated.constData())
                                               + centralRecords(deflated).at(0) + 20);
    // Deflate can expand by at most about 1032 to 1. The declared size lies 1025 bytes above that
    // product, so no stream of this length could reach it.
    QTest::newRow("deflated data declaring more than deflate gives")
        << withRecordNumber(deflated, 0, 24, compressed * 1032 + 1025) << "more than its";
}

// What an archive may unpack to is bounded by its own data: entries on the data of others, data
// outside the archive's and sizes beyond what the data give are refused before anything is written.
void TestZip::dataLayoutBoundsTheUnpacking()
{
    QFETCH(QByteArray, zip);
    QFETCH(QString, warning);
    QBuffer buffer(&zip);
    ZipReader reader(&buffer);
    // The directory itself reads without complaint; the layout is judged at the start of the
    // extraction.
    QVERIFY(reader.isIndexComplete());
    QTemporaryDir dir;
    MessageCatcher catcher;
    const bool unpacked = reader.extractAll(dir.filePath("out"));
    // An empty warning marks the row that must succeed.
    QCOMPARE(unpacked, warning.isEmpty());
    if (unpacked) {
        QCOMPARE(QFileInfo(dir.filePath("out/a")).size(), qint64(4 << 20));
        return;
    }
    QVERIFY2(catcher.contains(warning), qPrintable(catcher.messages().join('\n')));
    // Not even the destination folder may exist, which shows that the check runs before the first
    // write.
    QVERIFY(!QFileInfo::exists(dir.filePath("out")));
}

void TestZip::progressIsToldAndStops()
{
    const QByteArray zip = archiveOf([](ZipWriter &w) {
        w.addDirectory("sub");
        // The two files add up to 1000000 bytes, the total expected below; the folder adds nothing
        // to it.
        w.addFile("sub\\a", QByteArray(300000, 'a'));
        w.addFile("b", randomBytes(700000));
    });
    QBuffer buffer;
    buffer.setData(zip);
    ZipReader reader(&buffer);
    QTemporaryDir dir;
    QList<QPair<qint64, qint64>> told;
    // The callback gets the bytes written so far and the total, and its return value decides
    // whether to go on. The null pointer says that no list of skipped entries is wanted.
    QVERIFY(reader.extractAll(dir.filePath("whole"), nullptr, [&told](qint64 written, qint64 total) {
        told.append({written, total});
        return true;
    }));
    // More than the first and last calls must come, so a caller can show movement and can stop in
    // between.
    QVERIFY(told.size() > 2);
    QCOMPARE(told.first(), qMakePair(qint64(0), qint64(1000000)));
    QCOMPARE(told.last(), qMakePair(qint64(1000000), qint64(1000000)));
    // Stopped in the middle of the second file: nothing this call made stays.
    QVERIFY(!reader.extractAll(dir.filePath("stopped"), nullptr,
                               [](qint64 written, qint64) { return written < 400000; }));
    QVERIFY(!QFileInfo::exists(dir.filePath("stopped")));
}

void TestZip::failedExtractionRemovesWhatItMade_data()
{
    QTest::addColumn<QByteArray>("zip");
    // The wrong CRC is put on the last entry, so everything before it is already on disk when the
    // failure is found.
    const auto damagedLast = [](const std::function<void(ZipWriter &)> &fill) {
        QByteArray zip = archiveOf(fill);
        patchUInt(zip, centralRecords(zip).last() + 16, 0xdeadbeef);
        return zip;
    };
    QTest::newRow("a damaged file in folders it made") << damagedLast([](ZipWriter &w) {
        w.setCreationPermissions(kRw | QFile::ExeOwner);
        w.addDirectory("made");
        w.addDirectory("made\\deeper");
        w.addFile("made\\good.txt", QByteArray("good ").repeated(50));
        w.addFile("made\\deeper\\bad.txt", QByteArray("bad ").repeated(50));
    });
    // The folders and files below the link are made in the folder it leads to, where they stay
    // once the link is gone, unless they are kept by that place.
    QTest::newRow("a damaged file in folders made through a link") << damagedLast([](ZipWriter &w) {
        w.setCreationPermissions(kRw | QFile::ExeOwner);
        // There is no entry for "l\b": that folder is made on the way to the first file, and it
        // really lies in "a".
        w.addDirectory("a");
        w.addSymLink("l", "a");
        w.addFile("l\\b\\good.txt", QByteArray("good ").repeated(50));
        w.addFile("l\\b\\c", QByteArray("bad ").repeated(50));
    });
}

void TestZip::failedExtractionRemovesWhatItMade()
{
    QFETCH(QByteArray, zip);
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    // A file that was there before must survive, so the clean-up may remove what this call made
    // but not empty the folder.
    QFile kept(out + "/kept.txt");
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();

    QBuffer buffer;
    buffer.setData(zip);
    MessageCatcher catcher;
    ZipReader reader(&buffer);
    QVERIFY(!reader.extractAll(out));
    QStringList left;
    // Hidden entries and broken links are listed too, so no kind of leftover escapes the
    // comparison.
    QDirIterator it(out, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        left << QDir(out).relativeFilePath(it.next());
    QCOMPARE(left, QStringList{"kept.txt"});
}

void TestZip::pythonAndUnzipReadOurArchives()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("unzip");
    QTemporaryDir dir;
    const QString archive = dir.filePath("ours.zip");
    // 2600 bytes are well above the 64 from which the automatic policy deflates, while "tiny"
    // stays stored.
    const QByteArray big = QByteArray("compressible line of text\n").repeated(100);
    {
        QTextCodec *previous = QTextCodec::codecForLocale();
        // Names are written in the codec of the locale, so it is set to UTF-8 to get the same
        // bytes on every machine.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        ZipWriter writer(archive);
        writer.setCompressionPolicy(ZipWriter::AutoCompress);
        writer.setCreationPermissions(kRw | QFile::ExeOwner | QFile::ExeUser);
        writer.addDirectory(QString::fromUtf8("Проект"));
        writer.setCreationPermissions(kRw);
        writer.addFile(QString::fromUtf8("Проект\\данные.txt"), big);
        writer.addFile("small.txt", "tiny");
        // The archive is closed while the codec is still set, because the names are written again
        // in the central directory.
        writer.close();
        // The codec is global to the process and is put back before the first check that could
        // leave the function.
        QTextCodec::setCodecForLocale(previous);
        QCOMPARE(writer.status(), 0);
    }

    const QJsonObject view = pythonView(archive);
    QVERIFY(view.value("bad").isNull());
    const QJsonArray entries = view.value("entries").toArray();
    QCOMPARE(entries.size(), 3);
    // The attributes need 64 bits: 0100644 shifted by 16 is 2175008768, more than a signed 32-bit
    // number holds.
    struct Expected { const char *name; qint64 attr; int method; QByteArray data; };
    const Expected expected[] = {
        {"Проект\\", qint64(040744) << 16, 0, QByteArray()},
        {"Проект\\данные.txt", qint64(0100644) << 16, 8, big},
        {"small.txt", qint64(0100644) << 16, 0, "tiny"},
    };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject e = entries.at(i).toObject();
        QCOMPARE(e.value("flags").toInt(), 0);
        // System 3 and version 0 are the two halves of the 0x0300 that writerByteLayout() checks.
        QCOMPARE(e.value("system").toInt(), 3);
        QCOMPARE(e.value("version").toInt(), 0);
        QCOMPARE(e.value("extract").toInt(), 20);
        QCOMPARE(qint64(e.value("attr").toDouble()), expected[i].attr);
        QCOMPARE(e.value("method").toInt(), expected[i].method);
        // The JSON carries the data as hex, so it is turned back into bytes for the comparison.
        QCOMPARE(QByteArray::fromHex(e.value("data").toString().toLatin1()), expected[i].data);
    }
    // Without the UTF-8 flag Python reads names as code page 437; its bytes are our UTF-8.
    const ToolResult names = runTool("python3", {"-c", "import sys,zipfile\n"
                                                       "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                                       "    sys.stdout.buffer.write(i.filename.encode('cp437') + b'\\n')",
                                                 archive});
    QCOMPARE(QString::fromUtf8(names.out).split('\n', Qt::SkipEmptyParts),
             (QStringList{expected[0].name, expected[1].name, expected[2].name}));

    // unzip -t unpacks all entries without writing them and compares their CRCs, a check that owes
    // nothing to our reader or to Python.
    const ToolResult test = runTool("unzip", {"-t", archive});
    QVERIFY2(test.exitCode == 0, QByteArray(test.out + test.err).constData());
    QVERIFY(test.out.contains("No errors detected"));
}

void TestZip::readsArchivesOfOtherTools()
{
    VEXA_REQUIRE_TOOL("zip");
    VEXA_REQUIRE_TOOL("python3");
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("src/sub");
    // One half cannot be compressed and the other shrinks to almost nothing, 140000 bytes in all.
    const QByteArray big = randomBytes(70000) + QByteArray(70000, 'z');
    for (const auto &file : {qMakePair(QString("src/a.txt"), QByteArray("alpha")),
                             qMakePair(QString("src/sub/b.bin"), big)}) {
        QFile f(dir.filePath(file.first));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.second);
    }
    // The link stores the relative target "a.txt", which is taken from the link's own folder,
    // "src".
    QVERIFY(QFile::link("a.txt", dir.filePath("src/alink")));

    // The option -y stores the link itself; without it zip would pack the file it points to.
    const ToolResult zip = runTool("zip", {"-r", "-y", "-q", "byzip.zip", "src"}, dir.path());
    QCOMPARE(zip.exitCode, 0);
    // Python writes the folders as entries of their own and leaves the link out, so this archive
    // covers a different mixture from the one made by zip.
    const ToolResult py = runTool(
        "python3", {"-c", "import zipfile\n"
                          "with zipfile.ZipFile('bypython.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    for p in ['src', 'src/sub', 'src/a.txt', 'src/sub/b.bin']: z.write(p)\n"},
        dir.path());
    QCOMPARE(py.exitCode, 0);

    for (const QString name : {"byzip", "bypython"}) {
        ZipReader reader(dir.filePath(name + ".zip"));
        QVERIFY(reader.isIndexComplete());
        // These archives use forward slashes, and entries are looked up by the name as the archive
        // has it.
        QCOMPARE(reader.fileData("src/a.txt"), QByteArray("alpha"));
        QCOMPARE(reader.fileData("src/sub/b.bin"), big);
        const QString out = dir.filePath(name);
        QDir().mkpath(out);
        MessageCatcher catcher;
        QVERIFY(reader.extractAll(out));
        QFile b(out + "/src/sub/b.bin");
        QVERIFY(b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), big);
        // Only the archive made by zip contains the link. Its target must lead to the extracted
        // copy, not to the source file.
        if (name == "byzip")
            QCOMPARE(QFileInfo(out + "/src/alink").symLinkTarget(), QFileInfo(out + "/src/a.txt").absoluteFilePath());
    }
}

VEXA_TEST_MAIN(TestZip)
#include "tst_zip.moc"
