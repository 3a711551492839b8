#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/folderArchive.h"
#include "classes/zip/ZipReader.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Owner, group and other bits as the file mode has them (the "user" bits depend on who asks).
const QFile::Permissions kModeBits(0x7077);

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entryNames(const QString &archive)
{
    QTextCodec *previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    MyZip::ZipReader reader(archive);
    QStringList names;
    for (const auto &info : reader.fileInfoList())
        names << info.filePath;
    QTextCodec::setCodecForLocale(previous);
    return names;
}

QSet<QString> setOf(const QStringList &names)
{
    return QSet<QString>(names.begin(), names.end());
}

QStringList treeOf(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestFolderArchive : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void entryNamesAndOrder_data();
    void entryNamesAndOrder();
    void lockTempAndHiddenFiles();
    void skipNamesOnlyAtTopLevel();
    void roundTripKeepsNamesContentAndModes();
    void withFolderNameUnpacksUsableFolder();
    void symbolicLinksAreNotFollowed();
    void failures_data();
    void failures();
    void unreadableFileFailsAndLeavesNoArchive();
    void writeFailureLeavesNoArchive();
    void toolsReadTheArchive();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void TestFolderArchive::init()
{
    m_dir.reset(new QTemporaryDir);
    m_folder = m_dir->filePath("P");
    writeFile(m_folder + "/a.txt", "alpha");
    writeFile(m_folder + "/sub/b.txt", "beta");
}

void TestFolderArchive::entryNamesAndOrder_data()
{
    QTest::addColumn<bool>("withFolderName");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("relative to the folder") << false << QStringList{"a.txt", "sub\\", "sub\\b.txt"};
    QTest::newRow("under the folder's own name")
        << true << QStringList{"P\\", "P\\a.txt", "P\\sub\\", "P\\sub\\b.txt"};
}

void TestFolderArchive::entryNamesAndOrder()
{
    QFETCH(bool, withFolderName);
    QFETCH(QStringList, names);
    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, withFolderName));
    QCOMPARE(entryNames(archive), names);

    writeFile(m_folder + "/B.txt", "upper case sorts first");
    writeFile(m_folder + "/aa/c.txt", "gamma");
    QVERIFY(zipDir(m_folder + "/", archive, false));
    QCOMPARE(entryNames(archive), (QStringList{"B.txt", "a.txt", "aa\\", "aa\\c.txt", "sub\\", "sub\\b.txt"}));
}

void TestFolderArchive::lockTempAndHiddenFiles()
{
    for (const char *name : {"~$doc.docx", "x.tmp", ".hidden", "x.TMP"}) {
        writeFile(m_folder + "/" + name, "top");
        writeFile(m_folder + "/sub/" + QString(name), "below");
    }
    QDir().mkpath(m_folder + "/.hiddenFolder");
    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, false));
    QCOMPARE(setOf(entryNames(archive)), setOf({"a.txt", "sub\\", "sub\\.hidden", "sub\\b.txt", "sub\\x.TMP",
                                                "x.TMP", "x.tmp", "~$doc.docx"}));
}

void TestFolderArchive::skipNamesOnlyAtTopLevel()
{
    writeFile(m_folder + "/_files/f.pdf", "attached");
    writeFile(m_folder + "/sub/_files/deep.pdf", "deeper");
    writeFile(m_folder + "/Vexa4_5.ini", "[Properties]");
    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, false, {"_files", "Vexa4_5.ini", "_cache"}));
    QCOMPARE(entryNames(archive),
             (QStringList{"a.txt", "sub\\", "sub\\_files\\", "sub\\_files\\deep.pdf", "sub\\b.txt"}));
}

void TestFolderArchive::roundTripKeepsNamesContentAndModes()
{
    const QString russian = QString::fromUtf8("Склад/Отчёт №1.txt");
    writeFile(m_folder + "/" + russian, QByteArray("content ").repeated(100));
    writeFile(m_folder + "/empty.txt", QByteArray());
    writeFile(m_folder + "/sub/run.sh", "#!/bin/sh\n");
    QFile::setPermissions(m_folder + "/sub/run.sh", QFile::permissions(m_folder + "/sub/run.sh") | QFile::ExeOwner);

    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, false));
    const QString out = m_dir->filePath("unpacked");
    QDir().mkpath(out);
    QVERIFY(unzipToDir(archive, out));

    QCOMPARE(treeOf(out), treeOf(m_folder));
    for (const QString &file : treeOf(m_folder)) {
        const QString from = m_folder + "/" + file;
        QCOMPARE(readFile(out + "/" + file), readFile(from));
        QCOMPARE(QFile::permissions(out + "/" + file) & kModeBits, QFile::permissions(from) & kModeBits);
    }
}

void TestFolderArchive::withFolderNameUnpacksUsableFolder()
{
    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, true));
    const QString out = m_dir->filePath("unpacked");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(unzipToDir(archive, out));
    QCOMPARE(readFile(out + "/P/sub/b.txt"), QByteArray("beta"));
}

void TestFolderArchive::symbolicLinksAreNotFollowed()
{
    QVERIFY(QFile::link("..", m_folder + "/sub/loop"));
    QVERIFY(QFile::link("a.txt", m_folder + "/alink"));
    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, false));
    QCOMPARE(setOf(entryNames(archive)), setOf({"a.txt", "alink", "sub\\", "sub\\b.txt", "sub\\loop"}));

    const QString out = m_dir->filePath("unpacked");
    QDir().mkpath(out);
    MessageCatcher catcher;
    QVERIFY(unzipToDir(archive, out));
    QCOMPARE(QFileInfo(out + "/alink").symLinkTarget(), QFileInfo(out + "/a.txt").absoluteFilePath());
    QVERIFY(!QFileInfo(out + "/sub/loop").exists());
}

void TestFolderArchive::failures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing archive") << QByteArray();
    QTest::newRow("no zip archive") << QByteArray("plain text");
    QTest::newRow("truncated archive") << QByteArray("cut");
    QTest::newRow("damaged entry") << QByteArray("damaged");
}

void TestFolderArchive::failures()
{
    QFETCH(QByteArray, content);
    MessageCatcher catcher;
    QVERIFY(!zipDir(m_folder, m_dir->filePath("no/such/folder/out.zip"), false));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("no")));
    QVERIFY(!zipDir(m_dir->filePath("no such folder"), m_dir->filePath("out.zip"), false));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("out.zip")));

    const QString archive = m_dir->filePath("in.zip");
    writeFile(m_folder + "/sub/c.txt", QByteArray("a longer text to be deflated. ").repeated(20));
    QVERIFY(zipDir(m_folder, archive, false));
    QByteArray zip = readFile(archive);
    if (content.isEmpty())
        QFile::remove(archive);
    else if (content == "cut")
        writeFile(archive, zip.left(zip.size() - 30));
    else if (content == "damaged")
        writeFile(archive, zip.replace(zip.indexOf("sub\\c.txt") + 9 + 20, 1, "\xff"));
    else
        writeFile(archive, content);

    const QString out = m_dir->filePath("unpacked");
    QDir().mkpath(out);
    QVERIFY(!unzipToDir(archive, out));
    QCOMPARE(treeOf(out), QStringList());
    QVERIFY(!unzipToDir(archive, m_dir->filePath("not created")) || content.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->filePath("not created")));
}

void TestFolderArchive::unreadableFileFailsAndLeavesNoArchive()
{
    if (geteuid() == 0)
        QSKIP("running as root: every file can be read");
    writeFile(m_folder + "/sub/locked.txt", "secret");
    QFile::setPermissions(m_folder + "/sub/locked.txt", QFile::Permissions());
    MessageCatcher catcher;
    QVERIFY(!zipDir(m_folder, m_dir->filePath("out.zip"), false));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("out.zip")));
    QVERIFY(catcher.contains("locked.txt"));
}

void TestFolderArchive::writeFailureLeavesNoArchive()
{
    QByteArray noise(3 << 20, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    writeFile(m_folder + "/sub/large.bin", noise);

    // Files of this process may not grow beyond 1 MiB while the archive is written.
    rlimit previous;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 1 << 20;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    MessageCatcher catcher;
    const bool packed = zipDir(m_folder, m_dir->filePath("out.zip"), false);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!packed);
    QVERIFY(!QFileInfo::exists(m_dir->filePath("out.zip")));
}

void TestFolderArchive::toolsReadTheArchive()
{
    VEXA_REQUIRE_TOOL("unzip");
    writeFile(m_folder + "/sub/big.txt", QByteArray("line of the project log\n").repeated(5000));
    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, true));
    const ToolResult test = runTool("unzip", {"-t", archive});
    QVERIFY2(test.exitCode == 0, test.out.constData());
    QVERIFY(test.out.contains("No errors detected"));
}

VEXA_TEST_MAIN(TestFolderArchive)
#include "tst_folderArchive.moc"
