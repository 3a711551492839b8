/*
 * Packs and unpacks real folders with zipDir and unzipToDir and compares names, order, content,
 * modes and links on both sides. Before each test init makes a new temporary folder holding P with
 * two files; the test adds what it needs, writes the archive beside P and mostly unpacks into
 * another folder next to it. Some tests have zip, unzip, zipinfo or Python make or read the
 * archive, so that both directions are checked against other tools. The failure tests also look at
 * what is left on disk, since a false result alone does not show that nothing was written.
 */
#include "AsNobody.h"
#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/folderArchive.h"
#include "classes/zip/ZipReader.h"
#include "classes/zip/archivePaths.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Owner, group and other bits as the file mode has them (the "user" bits depend on who asks).
const QFile::Permissions kModeBits(0x7077);

// Creates missing parent folders and replaces an existing file. A failed QVERIFY2 leaves just this
// helper: the test is marked as failed, but the caller goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

// A file that cannot be opened reads as a marker text, so that it is not mistaken for an empty
// file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Keeps the order of the archive's own list, which entryNamesAndOrder depends on.
QStringList entryNames(const QString &archive)
{
    // The locale codec is global to the process, so the earlier one is put back after the names
    // are read.
    QTextCodec *previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    MyZip::ZipReader reader(archive);
    QStringList names;
    for (const auto &info : reader.fileInfoList())
        names << info.filePath;
    QTextCodec::setCodecForLocale(previous);
    return names;
}

// The permission bits of a file, a link's own, in octal ("644").
QString modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    // The mask drops the file type and keeps the permission, set-id and sticky bits: a mode of
    // 0100644 gives 644. A path that does not exist gives an empty string instead.
    return QString::number(status.st_mode & 07777, 8);
}

// For comparisons in which the order of entries does not matter; duplicates vanish too.
QSet<QString> setOf(const QStringList &names)
{
    return QSet<QString>(names.begin(), names.end());
}

// Lists folders as well as files, relative to the given folder and sorted, because the iterator
// promises no order. The System filter brings in dangling links and pipes. Links to folders are
// listed but not entered, so a link back to its parent does not make the walk endless.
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
    void linksInsideAndOutside();
    void archivesOfOtherToolsUnpackToTheSameTree_data();
    void archivesOfOtherToolsUnpackToTheSameTree();
    void hostileArchivesAreReportedAndWriteNothingOutside();
    void failures_data();
    void failures();
    void unreadableFileFailsAndLeavesNoArchive();
    void writeFailureLeavesNoArchive();
    void toolsReadTheArchive();

private:
    // Replaced before each test; the old QTemporaryDir removes its folder with everything a test
    // left in it.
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
    // Entries use a backslash between the parts of a name, and a folder has an entry of its own
    // that ends in one and comes before its content.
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

    // The order goes by character code: B comes before a, and a.txt before aa because the point
    // sorts before a letter. The archive already exists at this point, so the exact list also
    // shows that it is replaced and not added to.
    writeFile(m_folder + "/B.txt", "upper case sorts first");
    writeFile(m_folder + "/aa/c.txt", "gamma");
    QVERIFY(zipDir(m_folder + "/", archive, false));
    QCOMPARE(entryNames(archive), (QStringList{"B.txt", "a.txt", "aa\\", "aa\\c.txt", "sub\\", "sub\\b.txt"}));
}

void TestFolderArchive::lockTempAndHiddenFiles()
{
    // The rules differ by level. At the top .hidden and the hidden folder are left out, while the
    // lock file and x.tmp stay; below, .hidden stays and the lock file and x.tmp are left out. The
    // upper-case x.TMP stays in both places.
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
    // The names to skip apply to direct children of the folder, so sub keeps its own _files.
    // _cache matches nothing here and must make no difference.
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
    // One file alone gets the execute bit, so modes have to be kept per entry to pass; one default
    // for all files would not do.
    QFile::setPermissions(m_folder + "/sub/run.sh", QFile::permissions(m_folder + "/sub/run.sh") | QFile::ExeOwner);

    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, false));
    const QString out = m_dir->filePath("unpacked");
    QDir().mkpath(out);
    QVERIFY(unzipToDir(archive, out));

    QCOMPARE(treeOf(out), treeOf(m_folder));
    // The tree contains folders too. They cannot be opened as files, so both sides read as the
    // missing marker, and for them the comparison of modes is the one that counts.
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
    // Reading a file two levels down also needs the rights to enter P and sub, so for an ordinary
    // user this fails if the folders come back with unusable modes.
    QCOMPARE(readFile(out + "/P/sub/b.txt"), QByteArray("beta"));
}

void TestFolderArchive::symbolicLinksAreNotFollowed()
{
    // This link leads from sub back to P; following it while packing would go round without end.
    QVERIFY(QFile::link("..", m_folder + "/sub/loop"));
    QVERIFY(QFile::link("a.txt", m_folder + "/alink"));
    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, false));
    QCOMPARE(setOf(entryNames(archive)), setOf({"a.txt", "alink", "sub\\", "sub\\b.txt", "sub\\loop"}));

    const QString out = m_dir->filePath("unpacked");
    QDir().mkpath(out);
    MessageCatcher catcher;
    QVERIFY(unzipToDir(archive, out));
    // symLinkTarget gives an absolute path, so this shows that the link leads to the unpacked
    // a.txt and not back to the one in the source folder.
    QCOMPARE(QFileInfo(out + "/alink").symLinkTarget(), QFileInfo(out + "/a.txt").absoluteFilePath());
    // A link to the folder that holds it stays a link into the unpacked folder.
    QCOMPARE(MyZip::rawLinkTarget(out + "/sub/loop"), QString(".."));
}

void TestFolderArchive::linksInsideAndOutside()
{
    VEXA_REQUIRE_TOOL("zipinfo");
    const QString outside = m_dir->filePath("outside");
    writeFile(outside + "/report.txt", "outside content");
    writeFile(outside + "/folder/x.txt", "x");
    QVERIFY(QFile::link("../a.txt", m_folder + "/sub/up"));
    QVERIFY(QFile::link(m_folder + "/sub/b.txt", m_folder + "/absolute"));
    // The target does not exist, but it would lie inside the folder, so the link is kept. The link
    // to gone below is dangling as well, yet it leads outside and is left out.
    QVERIFY(QFile::link("not yet", m_folder + "/dangling"));
    // A link to a file outside is replaced by that file's content, while a link to a folder
    // outside is skipped and reported.
    QVERIFY(QFile::link(outside + "/report.txt", m_folder + "/report"));
    QVERIFY(QFile::link(outside + "/folder", m_folder + "/sub/folder"));
    QVERIFY(QFile::link(outside + "/gone", m_folder + "/gone"));
    QVERIFY(QFile::link("circle", m_folder + "/circle"));
    // Opening a pipe for reading waits for a writer, so packing has to recognise it by its type
    // and not try to read it.
    QCOMPARE(::mkfifo(QFile::encodeName(m_folder + "/sub/pipe").constData(), 0600), 0);
    // A backslash is an ordinary character in a file name here but separates folders in the
    // archive, so this name would come back as slash.txt in a folder named back.
    writeFile(m_folder + "/back\\slash.txt", "a name that reads back as a path");

    const QString archive = m_dir->filePath("out.zip");
    MyZip::ArchiveSkips skipped;
    MessageCatcher catcher;
    // Skipped entries do not make packing fail: the result is true, and the five left out are
    // found in the list alone.
    QVERIFY(zipDir(m_folder, archive, false, {}, &skipped));
    QStringList reported;
    for (const MyZip::ArchiveSkip &skip : qAsConst(skipped))
        reported << skip.name + ": " + skip.reasonText();
    reported.sort();
    QCOMPARE(reported, (QStringList{"back\\slash.txt: its name leads outside the folder or cannot be stored",
                                    "circle: it is a link that leads outside the folder or in a circle",
                                    "gone: it is a link that leads outside the folder or in a circle",
                                    "sub\\folder: it is a link that leads outside the folder or in a circle",
                                    "sub\\pipe: it is neither a file, a folder nor a link"}));
    // The link to the outside file is a plain file to other tools too; the others are links.
    const ToolResult listing = runTool("zipinfo", {archive, "report"});
    // zipinfo starts the line with the entry type, a dash for a plain file and an l for a link.
    QVERIFY2(listing.out.startsWith("-rw"), listing.out.constData());
    QStringList links;
    for (const auto &info : MyZip::ZipReader(archive).fileInfoList()) {
        if (info.isSymLink)
            links << info.filePath;
    }
    links.sort();
    QCOMPARE(links, (QStringList{"absolute", "dangling", "sub\\up"}));

    const QString out = m_dir->filePath("unpacked");
    MyZip::ArchiveSkips unpackSkipped;
    QVERIFY(unzipToDir(archive, out, &unpackSkipped));
    QVERIFY(unpackSkipped.isEmpty());
    QCOMPARE(readFile(out + "/sub/up"), QByteArray("alpha"));
    QCOMPARE(MyZip::rawLinkTarget(out + "/sub/up"), QString("../a.txt"));
    QCOMPARE(readFile(out + "/absolute"), QByteArray("beta"));
    // The link was made with an absolute path into the source folder. It is stored relative to its
    // own place, so after unpacking it leads to the new sub/b.txt and not to the old one.
    QCOMPARE(MyZip::rawLinkTarget(out + "/absolute"), QString("sub/b.txt"));
    QCOMPARE(MyZip::rawLinkTarget(out + "/dangling"), QString("not yet"));
    QVERIFY(!QFileInfo(out + "/report").isSymLink());
    QCOMPARE(readFile(out + "/report"), QByteArray("outside content"));
    // exists follows a link and is false for a dangling one, so isSymLink is asked as well to show
    // that no link was made either.
    for (const char *left : {"sub/folder", "gone", "circle", "sub/pipe", "back\\slash.txt"})
        QVERIFY2(!QFileInfo(out + "/" + left).exists() && !QFileInfo(out + "/" + left).isSymLink(), left);
}

void TestFolderArchive::archivesOfOtherToolsUnpackToTheSameTree_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("folderEntries");
    QTest::addColumn<bool>("modesKept");
    QTest::newRow("Python writestr, no folder entries") << "writestr" << false << false;
    QTest::newRow("Python, made on Windows with DOS attributes") << "dos" << true << false;
    QTest::newRow("zip -r") << "zip -r" << true << true;
    QTest::newRow("zip -r -D, no folder entries") << "zip -r -D" << false << true;
}

void TestFolderArchive::archivesOfOtherToolsUnpackToTheSameTree()
{
    QFETCH(QString, tool);
    QFETCH(bool, folderEntries);
    QFETCH(bool, modesKept);
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("zip");
    // Random bytes hardly compress and the run of z after them compresses very well, so one file
    // of 140000 bytes covers both cases. 70000 divides by 4, so the fill reaches the end of the
    // buffer.
    QByteArray noise(70000, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    writeFile(m_folder + "/sub/deeper/noise.bin", noise + QByteArray(70000, 'z'));
    writeFile(m_folder + QString::fromUtf8("/Склад/Отчёт №1.txt"), "отчёт");
    // An empty folder can come back only from an entry of its own, since no file path implies it.
    QVERIFY(QDir().mkpath(m_folder + "/empty"));
    // An execute bit gives a.txt a mode that new files do not normally have, so the comparison can
    // tell a kept mode from a default one.
    QVERIFY(QFile::setPermissions(m_folder + "/a.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QString archive = m_dir->filePath("other.zip");
    ToolResult made;
    if (tool.startsWith("zip")) {
        // The row's text holds the options: zip -r -D becomes -r and -D, followed by the quiet
        // flag, the archive and the current folder. Running inside the source folder keeps the
        // names relative to it.
        made = runTool("zip", tool.split(' ').mid(1) + QStringList{"-q", archive, "."}, m_folder);
    } else {
        // Names with "/" from writestr; names with "\" and DOS attributes as Windows tools write them.
        made = runTool("python3", {"-c", R"(
import os, sys, zipfile
src, out, kind = sys.argv[1:4]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(src):
        rel = os.path.relpath(folder, src)
        for name in sorted(dirs) + sorted(files):
            path = os.path.normpath(os.path.join(rel, name))
            is_dir = name in dirs
            if kind == 'writestr':
                if not is_dir:
                    z.writestr(path, open(os.path.join(src, path), 'rb').read())
                continue
            info = zipfile.ZipInfo(path.replace('/', '\\'))
            info.create_system = 0
            info.external_attr = 0x10 if is_dir else 0x20
            z.writestr(info, b'' if is_dir else open(os.path.join(src, path), 'rb').read())
)", m_folder, archive, tool});
    }
    QVERIFY2(made.exitCode == 0, made.err.constData());

    const QString out = m_dir->filePath("unpacked");
    MyZip::ArchiveSkips skipped;
    QVERIFY(unzipToDir(archive, out, &skipped));
    QVERIFY(skipped.isEmpty());
    QStringList expected = treeOf(m_folder);
    if (!folderEntries)
        expected.removeAll("empty");
    QCOMPARE(treeOf(out), expected);
    // A file made now shows which mode the current umask gives, so the expected value need not be
    // fixed at, say, 644.
    const QString reference = m_dir->filePath("reference");
    writeFile(reference, "");
    for (const QString &entry : qAsConst(expected)) {
        const QString from = m_folder + "/" + entry;
        const QString to = out + "/" + entry;
        QCOMPARE(QFileInfo(to).isDir(), QFileInfo(from).isDir());
        if (QFileInfo(from).isDir())
            continue;
        QCOMPARE(readFile(to), readFile(from));
        // Without recorded modes a file gets what any new file of the user gets.
        QCOMPARE(modeOf(to), modesKept ? modeOf(from) : modeOf(reference));
    }
}

void TestFolderArchive::hostileArchivesAreReportedAndWriteNothingOutside()
{
    VEXA_REQUIRE_TOOL("python3");
    const QString archive = m_dir->filePath("hostile.zip");
    // Links as other tools store them (mode 0120777), and names no folder may hold.
    const ToolResult made = runTool("python3", {"-c", R"(
import sys, zipfile
def link(z, name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = 0o120777 << 16
    z.writestr(info, target)
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    link(z, 'etc', '/etc')
    link(z, 'root', '/')
    link(z, 'up', '../..')
    link(z, 'here', '.')
    link(z, 'back', 'here/..')
    z.writestr('../escape.txt', 'escape')
    z.writestr('/tmp/absolute.txt', 'absolute')
    z.writestr('etc/passwd', 'below the link that was not made')
    z.writestr('before/file.txt', 'through a link that was there before')
    z.writestr('kept/file.txt', 'kept')
)", archive});
    QVERIFY2(made.exitCode == 0, made.err.constData());

    // Lies one level deeper than usual, so that the parent folder in can be listed too; a file
    // written by ../escape.txt would show up there.
    const QString out = m_dir->filePath("in/out");
    const QString outside = m_dir->filePath("outside");
    QVERIFY(QDir().mkpath(outside) && QDir().mkpath(out));
    // A link that is already in the target folder must not be written through either, so
    // before/file.txt is expected among the skipped names.
    QVERIFY(QFile::link(outside, out + "/before"));
    MyZip::ArchiveSkips skipped;
    MessageCatcher catcher;
    // The result is true although seven entries are skipped; what was refused is told by the list.
    QVERIFY(unzipToDir(archive, out, &skipped));
    QStringList reported;
    for (const MyZip::ArchiveSkip &skip : qAsConst(skipped))
        reported << skip.name + ": " + QString::number(skip.reason);
    reported.sort();
    // Reason 0 stands with names that lead outside and 1 with links that do. The target of back,
    // here/.., seems to stay inside when read as text, but here is a link to the folder itself, so
    // the two parts together lead to its parent.
    QCOMPARE(reported, (QStringList{"../escape.txt: 0", "/tmp/absolute.txt: 0", "back: 1", "before/file.txt: 0",
                                    "etc: 1", "root: 1", "up: 1"}));
    // As the link etc was not made, etc/passwd creates a plain folder of that name inside the
    // target. The link here is kept, because it points to the folder that holds it.
    QCOMPARE(treeOf(m_dir->filePath("in")), (QStringList{"out", "out/before", "out/etc", "out/etc/passwd", "out/here",
                                                         "out/kept", "out/kept/file.txt"}));
    QVERIFY(QDir(outside).isEmpty());
    QVERIFY(!QFileInfo::exists("/tmp/absolute.txt"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("escape.txt")));
}

// The content doubles as a command for the test: empty removes the archive, cut and damaged change
// a good one, and other text is written as the archive itself.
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
    // The parent folders of the archive are not created on the way, which the next check confirms.
    QVERIFY(!zipDir(m_folder, m_dir->filePath("no/such/folder/out.zip"), false));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("no")));
    QVERIFY(!zipDir(m_dir->filePath("no such folder"), m_dir->filePath("out.zip"), false));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("out.zip")));

    const QString archive = m_dir->filePath("in.zip");
    // Repeated text gives the entry compressed data, and its name sorts last, so the entries
    // before it are intact when the damaged one is reached.
    writeFile(m_folder + "/sub/c.txt", QByteArray("a longer text to be deflated. ").repeated(20));
    QVERIFY(zipDir(m_folder, archive, false));
    QByteArray zip = readFile(archive);
    // Cutting 30 bytes removes the end of the archive, where a zip has the record that locates its
    // directory. For the damaged case the first match of the name is in the entry's own header;
    // the name has 9 characters, so the changed byte lies 20 bytes past its end.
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
    // Nothing may remain, not even the good files that come before the damaged entry.
    QCOMPARE(treeOf(out), QStringList());
    // The call runs for each row, but its result is not asked for when the archive is missing; the
    // check after it, that no target folder appears, holds for all rows.
    QVERIFY(!unzipToDir(archive, m_dir->filePath("not created")) || content.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->filePath("not created")));
}

void TestFolderArchive::unreadableFileFailsAndLeavesNoArchive()
{
    // Permission bits do not keep root from reading a file, so the failure can be seen only as an
    // ordinary user.
    VEXA_AS_NOBODY();
    writeFile(m_folder + "/sub/locked.txt", "secret");
    QFile::setPermissions(m_folder + "/sub/locked.txt", QFile::Permissions());
    MessageCatcher catcher;
    QVERIFY(!zipDir(m_folder, m_dir->filePath("out.zip"), false));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("out.zip")));
    // The message has to name the file, so that the user can tell which one stopped the packing.
    QVERIFY(catcher.contains("locked.txt"));
}

void TestFolderArchive::writeFailureLeavesNoArchive()
{
    // 3 MiB of random bytes do not shrink noticeably, so the archive is sure to reach the limit of
    // 1 MiB set below.
    QByteArray noise(3 << 20, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    writeFile(m_folder + "/sub/large.bin", noise);

    // Files of this process may not grow beyond 1 MiB while the archive is written.
    rlimit previous;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Lowers the soft limit and leaves the hard one alone, since a process without privileges
    // could not raise the hard limit again afterwards.
    limited.rlim_cur = 1 << 20;
    // By default this signal ends the process when a file passes the limit. Ignored, it lets the
    // write fail with an error that zipDir can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    MessageCatcher catcher;
    // The result is kept and checked later, because a failing QVERIFY returns at once and would
    // leave the limit and the signal handler in place for the tests that follow.
    const bool packed = zipDir(m_folder, m_dir->filePath("out.zip"), false);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!packed);
    QVERIFY(!QFileInfo::exists(m_dir->filePath("out.zip")));
}

void TestFolderArchive::toolsReadTheArchive()
{
    VEXA_REQUIRE_TOOL("unzip");
    // 5000 lines of 24 bytes give 120000 bytes of text that compresses well, so unzip has more
    // than a few bytes to unpack and check.
    writeFile(m_folder + "/sub/big.txt", QByteArray("line of the project log\n").repeated(5000));
    const QString archive = m_dir->filePath("out.zip");
    QVERIFY(zipDir(m_folder, archive, true));
    const ToolResult test = runTool("unzip", {"-t", archive});
    // unzip -t unpacks in memory and compares checksums. It also exits with a code other than 0
    // for mere warnings, so this asks for more than the text checked below.
    QVERIFY2(test.exitCode == 0, test.out.constData());
    QVERIFY(test.out.contains("No errors detected"));
}

VEXA_TEST_MAIN(TestFolderArchive)
#include "tst_folderArchive.moc"
