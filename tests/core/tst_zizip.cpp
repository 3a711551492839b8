/*
 * Checks that a text written into a password-protected one-entry zip container comes back
 * unchanged, and that damaged, foreign or locked containers are refused with the right result
 * code. Containers made here are read back through the same code, picked apart byte by byte, and
 * opened with unzip and Python; one test goes the other way and reads what the zip tool made. The
 * passwords are state shared by the whole process, so init() and cleanup() reset them around each
 * test, and cleanup() also scans the caught messages for passwords.
 */
#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/zip/ZipWriter.h"
#include "classes/zip/zipFormat.h"
#include "classes/zizip/pkwareCipher.h"
#include "classes/zizip/zizip.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

// QFETCH and addColumn carry values through QVariant, so the result enum must be registered here,
// before the first test that uses it as a column.
Q_DECLARE_METATYPE(zizip::Result)

namespace {

// A file that cannot be opened reads as empty, just like an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY leaves only this helper: the test counts as failed, but its caller runs on. The
// data is flushed when the QFile is destroyed on return.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class TestZizip : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void byteLayout();
    void overwriteReplacesAndLeavesNothingElse();
    void unreadableContainers_data();
    void unreadableContainers();
    void olderPasswordIsTriedSecond();
    void wrongPasswordsFail();
    void failedWriteKeepsOldContainer();
    void standardToolsOpenIt();
    void readsContainerOfZipMinusP();

private:
    // Gives the path as 8-bit bytes in the encoding of the file system. The array is a temporary,
    // so path(...).constData() is valid only until the end of the statement it stands in.
    QByteArray path(const QString &name) const { return QFile::encodeName(m_dir->filePath(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessageCatcher> m_catcher;
};

void TestZizip::init()
{
    // This also deletes the folder of the previous test, which cleanup() leaves standing.
    m_dir.reset(new QTemporaryDir);
    m_catcher.reset(new MessageCatcher);
    zizip::resetPasswords();
}

void TestZizip::cleanup()
{
    // No diagnostic line ever shows a password.
    for (const QString &line : m_catcher->messages()) {
        // One search for "secret" covers the passwords set by the tests, as they start with it,
        // apart from the filler "unused".
        QVERIFY2(!line.contains(zizip::defaultCurrentPassword()) && !line.contains(zizip::defaultOlderPassword())
                     && !line.contains("secret"),
                 qPrintable(line));
    }
    m_catcher.reset();
    zizip::resetPasswords();
}

void TestZizip::roundTrip_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");

    const QByteArray xml = QString::fromUtf8("<DB ver=\"4.5\" pname=\"Склад\"><O id=\"1\"/></DB>").toUtf8();
    QTest::newRow("structure XML") << xml << xml + '\0';
    QTest::newRow("empty text is one zero byte") << QByteArray() << QByteArray(1, '\0');
    // The explicit lengths keep the zero byte inside the arrays: "before" (6), the zero and
    // "after" (5) make 12 bytes. What follows the first zero is not stored, so 7 bytes come back.
    QTest::newRow("stored only up to a zero byte") << QByteArray("before\0after", 12) << QByteArray("before\0", 7);
    // 27 bytes repeated 40000 times make 1,080,000 bytes, far beyond the other rows.
    const QByteArray large = QByteArray("<F t=\"1\" id=\"12\" n=\"Name\"/>").repeated(40000);
    QTest::newRow("large structure") << large << large + '\0';
}

void TestZizip::roundTrip()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    // Starts as a failure, so that Ok can only come from the call.
    zizip::Result result = zizip::CannotOpen;
    QVERIFY(zizip::write(path("Vexa4_5.vst").constData(), text, &result));
    QCOMPARE(result, zizip::Ok);
    result = zizip::CannotOpen;
    QCOMPARE(zizip::read(path("Vexa4_5.vst").constData(), &result), stored);
    QCOMPARE(result, zizip::Ok);
    // This message marks a read that needed the older password; here the current one must do.
    QVERIFY(!m_catcher->contains("unz with old algoritm"));
}

void TestZizip::byteLayout()
{
    QVERIFY(zizip::write(path("c.vst").constData(), "<DB/>"));
    const QByteArray zip = readFile(m_dir->filePath("c.vst"));
    const uchar *z = reinterpret_cast<const uchar *>(zip.constData());
    QCOMPARE(MyZip::readUInt(z), 0x04034b50u);
    QCOMPARE(MyZip::readUShort(z + 4), quint16(20));
    // Bit 0 alone: the entry is enciphered and has no data descriptor, so the CRC and both sizes
    // must already stand in this header.
    QCOMPARE(MyZip::readUShort(z + 6), quint16(1));
    QCOMPARE(MyZip::readUShort(z + 8), quint16(8));
    QCOMPARE(MyZip::readUInt(z + 14), 0x2cc012eau); // CRC-32 of "<DB/>" and its zero byte
    // Five characters of "<DB/>" and the zero byte.
    QCOMPARE(MyZip::readUInt(z + 22), 6u);
    QCOMPARE(MyZip::readUShort(z + 26), quint16(2));
    QCOMPARE(MyZip::readUShort(z + 28), quint16(0));
    QCOMPARE(zip.mid(30, 2), QByteArray("v4"));
    const quint32 compressed = MyZip::readUInt(z + 18);
    // The compressed size includes the 12-byte encryption header, so a real entry is longer than
    // that.
    QVERIFY(compressed > 12);

    // The directory follows the data at once: 30 bytes of fixed header, the 2-byte name, no extra
    // field, then the enciphered data.
    const int central = 30 + 2 + int(compressed);
    const uchar *c = z + central;
    QCOMPARE(MyZip::readUInt(c), 0x02014b50u);
    QCOMPARE(MyZip::readUShort(c + 4), quint16(0));
    QCOMPARE(MyZip::readUShort(c + 6), quint16(20));
    QCOMPARE(MyZip::readUShort(c + 8), quint16(1));
    QCOMPARE(MyZip::readUInt(c + 16), 0x2cc012eau);
    QCOMPARE(MyZip::readUInt(c + 20), compressed);
    QCOMPARE(MyZip::readUShort(c + 30), quint16(0));
    QCOMPARE(MyZip::readUShort(c + 32), quint16(0));
    QCOMPARE(MyZip::readUShort(c + 36), quint16(0));
    QCOMPARE(MyZip::readUInt(c + 38), 0u);
    // A directory record of 46 bytes, its 2-byte name and an end record of 22 bytes close the
    // file; nothing may stand between or after them.
    QCOMPARE(zip.size(), central + 46 + 2 + 22);
    QVERIFY(!zip.contains("<DB/>"));
}

void TestZizip::overwriteReplacesAndLeavesNothingElse()
{
    QVERIFY(zizip::write(path("Vexa4_5.vst").constData(), "first"));
    QVERIFY(zizip::write(path("Vexa4_5.vst").constData(), "second, longer than the first"));
    // The text has 29 characters; a length of 30 takes in the literal's own closing zero, which is
    // stored as well.
    QCOMPARE(zizip::read(path("Vexa4_5.vst").constData()), QByteArray("second, longer than the first", 30));
    // Hidden files are listed too, so a partial file left behind would show up.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Vexa4_5.vst"});
}

void TestZizip::unreadableContainers_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<zizip::Result>("result");

    // The inner block ends the writer's life before the buffer is copied, so whatever it writes on
    // destruction is part of the result.
    const auto archiveWith = [](const QString &name) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            MyZip::ZipWriter writer(&buffer);
            writer.addFile(name, "<DB/>");
        }
        return buffer.data();
    };
    // Empty content means that the test writes no file at all.
    QTest::newRow("missing file") << QByteArray() << zizip::CannotOpen;
    QTest::newRow("plain XML") << QByteArray("<DB ver=\"4.5\"/>") << zizip::CannotOpen;
    // The entry name is matched with its case.
    QTest::newRow("entry named V4") << archiveWith("V4") << zizip::NoEntry;
    QTest::newRow("entry of another name") << archiveWith("structure.xml") << zizip::NoEntry;
    QTest::newRow("entry v4 not enciphered") << archiveWith("v4") << zizip::Damaged;
}

void TestZizip::unreadableContainers()
{
    QFETCH(QByteArray, content);
    QFETCH(zizip::Result, result);
    if (!content.isEmpty())
        writeFile(m_dir->filePath("c.vst"), content);
    zizip::Result got = zizip::Ok;
    QCOMPARE(zizip::read(path("c.vst").constData(), &got), QByteArray());
    QCOMPARE(got, result);
}

void TestZizip::olderPasswordIsTriedSecond()
{
    // The container is written under the current password, which then moves to the second place.
    zizip::setPasswords("secret-old", "unused");
    QVERIFY(zizip::write(path("old.vst").constData(), "<DB ver=\"4.4\"/>"));
    zizip::setPasswords("secret-new", "secret-old");
    QCOMPARE(zizip::read(path("old.vst").constData()), QByteArray("<DB ver=\"4.4\"/>", 16));
    QCOMPARE(m_catcher->messages().filter("unz with old algoritm").size(), 1);
}

void TestZizip::wrongPasswordsFail()
{
    // One wrong password in 256 passes the one-byte check of the format by chance; such a
    // container can only read as damaged. Write again until neither wrong password passes.
    const auto wrongPasswordPassesCheck = [this] {
        const QByteArray zip = readFile(m_dir->filePath("c.vst"));
        // The check byte is the top byte of the CRC. For "<DB/>" with its zero the CRC is
        // 0x2cc012ea, so the byte is 0x2c.
        const quint8 check = quint8(MyZip::readUInt(reinterpret_cast<const uchar *>(zip.constData()) + 14) >> 24);
        for (const char *password : {"secret-c", "secret-d"}) {
            // The header starts at 32, after 30 fixed bytes and the 2-byte name. It is cut out
            // anew for each password because decrypt() changes it in place.
            QByteArray header = zip.mid(32, 12);
            pkwareCipher(QByteArray(password)).decrypt(header);
            if (quint8(header.at(11)) == check)
                return true;
        }
        return false;
    };
    zizip::setPasswords("secret-a", "secret-b");
    int attempts = 0;
    // The text and its CRC stay the same, so a rewrite helps only through different header bytes.
    // Two passwords pass by chance about once in 128 writes, which makes 50 attempts ample.
    do {
        QVERIFY(zizip::write(path("c.vst").constData(), "<DB/>"));
    } while (wrongPasswordPassesCheck() && ++attempts < 50);
    zizip::setPasswords("secret-c", "secret-d");
    zizip::Result result = zizip::Ok;
    QCOMPARE(zizip::read(path("c.vst").constData(), &result), QByteArray());
    QCOMPARE(result, zizip::WrongPassword);

    // A damaged entry under the right password is told apart from a wrong password.
    zizip::setPasswords("secret-a", "secret-b");
    QByteArray zip = readFile(m_dir->filePath("c.vst"));
    // Offset 46 is the third byte after the encryption header (32 to 43). The header stays intact,
    // so the password still passes and the fault shows only in the data.
    zip[30 + 2 + 14] = char(zip.at(30 + 2 + 14) ^ 0x21);
    writeFile(m_dir->filePath("c.vst"), zip);
    QCOMPARE(zizip::read(path("c.vst").constData(), &result), QByteArray());
    QCOMPARE(result, zizip::Damaged);
}

void TestZizip::failedWriteKeepsOldContainer()
{
    QVERIFY(zizip::write(path("c.vst").constData(), "kept"));
    // A folder where the partial file would go makes the write fail before the rename.
    QVERIFY(QDir(m_dir->path()).mkdir("c.vst.part"));
    zizip::Result result = zizip::Ok;
    QVERIFY(!zizip::write(path("c.vst").constData(), "lost", &result));
    QCOMPARE(result, zizip::CannotWrite);
    QCOMPARE(zizip::read(path("c.vst").constData()), QByteArray("kept", 5));
    QVERIFY(!zizip::write(path("no such folder/c.vst").constData(), "x"));
}

void TestZizip::standardToolsOpenIt()
{
    VEXA_REQUIRE_TOOL("unzip");
    VEXA_REQUIRE_TOOL("python3");
    const QByteArray xml = QByteArray("<DB ver=\"4.5\"><O id=\"7\"/></DB>").repeated(30);
    QVERIFY(zizip::write(path("Vexa4_5.vst").constData(), xml));
    const QString container = m_dir->filePath("Vexa4_5.vst");
    const QString password = QString::fromLatin1(zizip::defaultCurrentPassword());

    // With -p unzip writes the bare content, so the output can be compared byte for byte, closing
    // zero included.
    const ToolResult unzip = runTool("unzip", {"-P", password, "-p", container, "v4"});
    QCOMPARE(unzip.exitCode, 0);
    QCOMPARE(unzip.out, xml + '\0');
    const ToolResult test = runTool("unzip", {"-P", password, "-t", container});
    QVERIFY2(test.exitCode == 0, test.out.constData());
    const ToolResult wrong = runTool("unzip", {"-P", "not the password", "-p", container, "v4"});
    QVERIFY(wrong.out.isEmpty());

    const ToolResult python = runTool(
        "python3", {"-c", "import sys, zipfile\n"
                          "z = zipfile.ZipFile(sys.argv[1])\n"
                          "i = z.getinfo('v4')\n"
                          "assert i.flag_bits == 1 and i.compress_type == 8 and i.create_version == 0\n"
                          "sys.stdout.buffer.write(z.read('v4', pwd=sys.argv[2].encode()))",
                    container, password});
    QVERIFY2(python.exitCode == 0, python.err.constData());
    QCOMPARE(python.out, xml + '\0');
}

void TestZizip::readsContainerOfZipMinusP()
{
    VEXA_REQUIRE_TOOL("zip");
    // zip deflates the larger text and stores the short one; both carry a data descriptor.
    const QByteArray deflated = QByteArray("<O id=\"1\" n=\"Stock\"/>").repeated(50) + '\0';
    const QByteArray stored("<DB/>\0", 6);
    for (const QByteArray &text : {deflated, stored}) {
        // The zip tool adds to an archive that exists, so the one from the first round has to go.
        QFile::remove(m_dir->filePath("made.vst"));
        writeFile(m_dir->filePath("v4"), text);
        const ToolResult zip = runTool("zip", {"-q", "-P", "secret-zip", "made.vst", "v4"}, m_dir->path());
        QCOMPARE(zip.exitCode, 0);
        const QByteArray made = readFile(m_dir->filePath("made.vst"));
        const uchar *header = reinterpret_cast<const uchar *>(made.constData());
        // Enciphered, with a data descriptor. The CRC follows the data in this form, and Info-ZIP
        // takes the check byte from the entry's time instead.
        QCOMPARE(MyZip::readUShort(header + 6), quint16(1 | 8));
        QCOMPARE(MyZip::readUShort(header + 8), quint16(text == stored ? 0 : 8));

        zizip::setPasswords("secret-zip", "secret-other");
        QCOMPARE(zizip::read(path("made.vst").constData()), text);
        // The same file must open with its password in the second place too.
        zizip::setPasswords("secret-other", "secret-zip");
        QCOMPARE(zizip::read(path("made.vst").constData()), text);
    }
}

VEXA_TEST_MAIN(TestZizip)
#include "tst_zizip.moc"
