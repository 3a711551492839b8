/*
 * Checks the helpers for pictures, icons, files, folders and project data on real files in
 * temporary folders. One usefulFunctions object and the folder m_dir serve all the tests, so file
 * names must not collide between them, while tests that need a known layout make folders of their
 * own. Icon theme, environment and current folder belong to the whole process; a test that changes
 * them saves the old values and puts them back. The removal tests also compare content and modes
 * of files that must stay untouched.
 */
#include "AsNobody.h"
#include "MessageCatcher.h"
#include "externalTool.h"
#include "CraftedFiles.h"
#include "testMain.h"

#include "classes/usefulFunctions.h"

#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so a comparison with known content fails in the
// calling test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    // Makes the parent folders too, so a test can lay out a whole tree by writing its files.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Inside a helper QVERIFY leaves only the helper: the test is marked as failed, but the caller
    // goes on with its next line.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class TestUsefulFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void thumbnails_data();
    void thumbnails();
    void smallPictureIsNotCopiedOverAFile();
    void picturesAreReadAtTheirShownSize();
    void aPipeIsNoPicture();
    void imageFormatsAreLowerCase();
    void fileTypeIconsAreCached();
    void setFileTime();
    void hashToXml();
    void sortCaseInsensitive_data();
    void sortCaseInsensitive();
    void removeDirRecursive_data();
    void removeDirRecursive();
    void removeDirRecursiveStopsAtWhatItCannotRemove();
    void moveToRecycleBin_data();
    void moveToRecycleBin();
    void projectInfoRoundTrip();
    void projectInfoFromBareNodes();

private:
    usefulFunctions *m_useful = nullptr;
    // Removed with its content when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestUsefulFiles::initTestCase()
{
    m_useful = new usefulFunctions;
}

void TestUsefulFiles::cleanupTestCase()
{
    delete m_useful;
}

void TestUsefulFiles::thumbnails_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("thumbnail");
    QTest::addColumn<bool>("copied");

    // A picture that fits into 94 x 94 is copied unchanged; a larger one is scaled until its
    // longer side is 94.
    QTest::newRow("50 x 80 is copied byte for byte") << QSize(50, 80) << "png" << QSize(50, 80) << true;
    QTest::newRow("94 x 94 is copied") << QSize(94, 94) << "jpg" << QSize(94, 94) << true;
    QTest::newRow("200 x 100 gives 94 x 47") << QSize(200, 100) << "png" << QSize(94, 47) << false;
    // The shorter side is cut to a whole number, not rounded: 100 * 94 / 300 = 31.3 gives 31, and
    // in the next row 10 * 94 / 95 = 9.9 gives 9.
    QTest::newRow("100 x 300 gives 31 x 94") << QSize(100, 300) << "jpg" << QSize(31, 94) << false;
    QTest::newRow("95 x 10 gives 94 x 9") << QSize(95, 10) << "bmp" << QSize(94, 9) << false;
}

void TestUsefulFiles::thumbnails()
{
    QFETCH(QSize, size);
    QFETCH(QString, format);
    QFETCH(QSize, thumbnail);
    QFETCH(bool, copied);

    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    const QString source = m_dir.filePath("source." + format);
    // The size in the name gives each row a target of its own. A target left by an earlier row
    // would make the copy fail, as smallPictureIsNotCopiedOverAFile shows.
    const QString target = m_dir.filePath(QString("thumb_%1x%2.").arg(size.width()).arg(size.height()) + format);
    QVERIFY(image.save(source));
    QVERIFY(usefulFunctions::makeThumbnail(source, target, format.toLatin1()) == usefulFunctions::Picture::Read);
    QCOMPARE(QImage(target).size(), thumbnail);
    // Works in both directions: a small picture must keep its exact bytes, and a large one must
    // not simply have been copied.
    QCOMPARE(readFile(target) == readFile(source), copied);
}

void TestUsefulFiles::smallPictureIsNotCopiedOverAFile()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(m_dir.filePath("small.png")));
    writeFile(m_dir.filePath("taken.png"), "already there");
    // The source is a good picture, yet the answer is Unreadable because the target exists. The
    // caller cannot tell this case from a source that is no picture.
    QVERIFY(usefulFunctions::makeThumbnail(m_dir.filePath("small.png"), m_dir.filePath("taken.png"), "png")
            == usefulFunctions::Picture::Unreadable);
    QCOMPARE(readFile(m_dir.filePath("taken.png")), QByteArray("already there"));

    writeFile(m_dir.filePath("notes.txt"), "not a picture");
    QVERIFY(usefulFunctions::makeThumbnail(m_dir.filePath("notes.txt"), m_dir.filePath("notes_t.txt"), "txt")
            == usefulFunctions::Picture::Unreadable);
    // A failed call must not leave an empty or partial target behind.
    QVERIFY(!QFile::exists(m_dir.filePath("notes_t.txt")));
}

// A picture of 20000 x 20000 pixels in a file of a few kilobytes is never decoded: no thumbnail
// is made and no icon read; a large picture within the limit is read at the size it is shown.
void TestUsefulFiles::picturesAreReadAtTheirShownSize()
{
    const QString huge = m_dir.filePath("huge.png");
    writeFile(huge, CraftedFiles::blankPng(20000, 20000));
    // At four bytes a pixel the decoded picture would take 1.6 GB. The file itself is small, so a
    // limit on file size would not stop it; the pixel size has to be checked before decoding.
    QVERIFY(QFileInfo(huge).size() < 1024 * 1024);
    QImage image;
    QSize size;
    QVERIFY(usefulFunctions::readPicture(huge, QSize(94, 94), &image, &size) == usefulFunctions::Picture::TooLarge);
    // The size is reported even when the picture is refused, while the image stays null.
    QCOMPARE(size, QSize(20000, 20000));
    QVERIFY(image.isNull());
    QVERIFY(usefulFunctions::makeThumbnail(huge, m_dir.filePath("huge_t.png"), "png") == usefulFunctions::Picture::TooLarge);
    QVERIFY(!QFile::exists(m_dir.filePath("huge_t.png")));

    const QString large = m_dir.filePath("large.png");
    writeFile(large, CraftedFiles::blankPng(6000, 3000));
    QVERIFY(usefulFunctions::readPicture(large, QSize(94, 94), &image, &size) == usefulFunctions::Picture::Read);
    // The size is that of the picture in the file, the image what was read for display: 3000 * 94
    // / 6000 = 47.
    QCOMPARE(size, QSize(6000, 3000));
    QCOMPARE(image.size(), QSize(94, 47));
    QVERIFY(usefulFunctions::makeThumbnail(large, m_dir.filePath("large_t.png"), "png") == usefulFunctions::Picture::Read);
    QCOMPARE(QImage(m_dir.filePath("large_t.png")).size(), QSize(94, 47));
}

// A named pipe where a picture is looked for is no picture, and no thumbnail is made of it:
// neither waits for a writer.
void TestUsefulFiles::aPipeIsNoPicture()
{
    const QString pipe = m_dir.filePath("pipe.png");
    QVERIFY(CraftedFiles::makePipe(pipe));
    // Both start as Read, the value that must not come out, so the checks below fail if the calls
    // never get to assign them.
    usefulFunctions::Picture read = usefulFunctions::Picture::Read;
    usefulFunctions::Picture thumbnail = usefulFunctions::Picture::Read;
    // Opening a named pipe for reading normally blocks until another process opens it for writing.
    // A plain call could therefore hang the test program instead of failing.
    QVERIFY(CraftedFiles::endsWithoutAWriter(
        [&] {
            QImage image;
            read = usefulFunctions::readPicture(pipe, QSize(94, 94), &image);
            thumbnail = usefulFunctions::makeThumbnail(pipe, m_dir.filePath("pipe_t.png"), "png");
        },
        {pipe}));
    QVERIFY(read == usefulFunctions::Picture::Unreadable);
    QVERIFY(thumbnail == usefulFunctions::Picture::Unreadable);
    QVERIFY(!QFileInfo::exists(m_dir.filePath("pipe_t.png")));
    // The folder is shared, so the pipe is not left where a later test might open it.
    QFile::remove(pipe);
}

void TestUsefulFiles::imageFormatsAreLowerCase()
{
    const QStringList formats = m_useful->imageFormats();
    QVERIFY(formats.contains("png") && formats.contains("jpg"));
    for (const QString &format : formats)
        QCOMPARE(format, format.toLower());
    // A second call must neither lengthen the list nor change its order.
    QCOMPARE(m_useful->imageFormats(), formats);
}

void TestUsefulFiles::fileTypeIconsAreCached()
{
    // A small icon theme with one file-type icon.
    QTemporaryDir themes;
    // QIcon finds a theme by the name of its folder and learns from index.theme which subfolders
    // hold icons, so Directories has to match the folder created below.
    writeFile(themes.filePath("vexatest/index.theme"),
              "[Icon Theme]\nName=vexatest\nDirectories=16x16/mimetypes\n\n"
              "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n");
    QImage pixel(16, 16, QImage::Format_ARGB32);
    pixel.fill(Qt::blue);
    QVERIFY(QDir().mkpath(themes.filePath("vexatest/16x16/mimetypes")));
    QVERIFY(pixel.save(themes.filePath("vexatest/16x16/mimetypes/text-plain.png")));
    const QStringList previousPaths = QIcon::themeSearchPaths();
    const QString previousTheme = QIcon::themeName();
    // The machine's own theme folders are left out, so that the icons installed there do not
    // decide the result.
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("vexatest");

    const QIcon text = m_useful->fileTypeIcon("txt");
    QVERIFY(!text.isNull());
    // QIcon has no comparison operator. Equal cache keys mean that both refer to the same icon
    // data, so the second call did not load the icon again.
    QCOMPARE(m_useful->fileTypeIcon("txt").cacheKey(), text.cacheKey());
    // An unknown suffix gives a null icon, not a general file icon, and an empty one does the
    // same.
    QVERIFY(m_useful->fileTypeIcon("no-such-suffix-xyz").isNull());
    QVERIFY(m_useful->fileTypeIcon("").isNull());

    // Once asked, a suffix keeps its answer even when the theme changes.
    QIcon::setThemeName("hicolor");
    QCOMPARE(m_useful->fileTypeIcon("txt").cacheKey(), text.cacheKey());
    QIcon::setThemeSearchPaths(previousPaths);
    QIcon::setThemeName(previousTheme);
}

void TestUsefulFiles::setFileTime()
{
    const QString path = m_dir.filePath("template.ott");
    writeFile(path, "x");
    const QDateTime before = QFileInfo(path).lastModified();
    MessageCatcher catcher;
    // An invalid time is refused and logged, and the file keeps the time it had.
    QVERIFY(!usefulFunctions::SetFileTime(QFile::encodeName(path), QDateTime()));
    QVERIFY(catcher.contains("SET EMPTY FILE TIME"));
    QCOMPARE(QFileInfo(path).lastModified(), before);

    // Whole seconds in UTC keep the time zone and the resolution of the file system out of the
    // comparison.
    const QDateTime moment(QDate(2015, 4, 9), QTime(13, 45, 10), Qt::UTC);
    QVERIFY(usefulFunctions::SetFileTime(QFile::encodeName(path), moment));
    QCOMPARE(QFileInfo(path).lastModified().toUTC(), moment);
    // The access time is set along with the modification time. Asking for it reads the file's
    // metadata, not its content, so the check does not change it.
    QCOMPARE(QFileInfo(path).lastRead().toUTC(), moment);

    // A missing file is not created; the call fails and logs the errno.
    QVERIFY(!usefulFunctions::SetFileTime(QFile::encodeName(m_dir.filePath("missing")), moment));
    QVERIFY(catcher.contains("failed, errno:"));
}

void TestUsefulFiles::hashToXml()
{
    QCOMPARE(usefulFunctions::hashToXml({{"a", "1"}}), QString("<r>\n<a>1</a>\n</r>\n"));
    const QString xml = usefulFunctions::hashToXml({{"S", "Склад & <Co> \"2\""}, {"A", ""}});
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    QCOMPARE(document.documentElement().tagName(), QString("r"));
    // Parsing the text again shows that the ampersand, the angle brackets and the quotes were
    // escaped and come back as they were.
    QCOMPARE(document.documentElement().firstChildElement("S").text(), QString("Склад & <Co> \"2\""));
    // "A" comes out before "S" although it was given second, and its empty value still makes an
    // element.
    QCOMPARE(document.documentElement().firstChildElement().tagName(), QString("A"));

    QString reason;
    // A second opinion from outside Qt, taken only where the tool is installed; without it the
    // test still passes on the checks above.
    if (findTool("xmllint", &reason)) {
        const ToolResult lint = runTool("xmllint", {"--noout", "-"}, QString(), xml.toUtf8());
        QCOMPARE(lint.exitCode, 0);
    }
}

void TestUsefulFiles::sortCaseInsensitive_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("sorted");
    // "A" stands before "a" in the input and after it in the result: texts that differ only in
    // case come out in reverse order of input.
    QTest::newRow("later of equal forms first") << QStringList{"b", "A", "a", "d"} << QStringList{"a", "A", "b", "d"};
    QTest::newRow("upper before lower when inserted later") << QStringList{"B", "a", "A", "c"}
                                                            << QStringList{"A", "a", "B", "c"};
    // The three texts are equal without case, so the last comes first, and none is dropped as it
    // would be in a map with one value per key.
    QTest::newRow("duplicates kept") << QStringList{"x", "x", "X"} << QStringList{"X", "x", "x"};
    QTest::newRow("non-Latin") << QStringList{"Яблоко", "арбуз", "Банан"} << QStringList{"арбуз", "Банан", "Яблоко"};
    QTest::newRow("empty") << QStringList() << QStringList();
}

void TestUsefulFiles::sortCaseInsensitive()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, sorted);
    usefulFunctions::sortCaseInsensitive(list);
    QCOMPARE(list, sorted);
}

void TestUsefulFiles::removeDirRecursive_data()
{
    QTest::addColumn<QString>("layout");
    // "outside" holds keep.txt (mode 600) and inner/deep.txt; "target" is what is removed.
    QTest::newRow("read-only file and read-only folder") << "readonly";
    QTest::newRow("file hard-linked from outside") << "hardlink";
    QTest::newRow("links to a folder, a file and nowhere") << "links";
    QTest::newRow("the folder given is a link") << "folderlink";
}

void TestUsefulFiles::removeDirRecursive()
{
    QFETCH(QString, layout);
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    writeFile(outside + "/keep.txt", "kept");
    writeFile(outside + "/inner/deep.txt", "deep");
    // Set explicitly so that the mode does not depend on the umask; a change made through a link
    // would then show in the comparison at the end.
    QVERIFY(QFile::setPermissions(outside + "/keep.txt", QFile::ReadOwner | QFile::WriteOwner));
    const QString target = dir.filePath("target");
    if (layout == "folderlink") {
        QVERIFY(QFile::link(outside, target));
    } else {
        // A listing without hidden entries would miss this folder, and the target could not be
        // removed because it is not empty.
        writeFile(target + "/.hidden/deep/file.bin", "d");
        if (layout == "readonly") {
            writeFile(target + "/sub/readonly.txt", "r");
            QVERIFY(QFile::setPermissions(target + "/sub/readonly.txt", QFile::ReadOwner));
            // On Unix, deleting a file takes write permission on its folder, not on the file. The
            // removal must first give this folder the permission back.
            QVERIFY(QFile::setPermissions(target + "/sub", QFile::ReadOwner | QFile::ExeOwner));
        } else if (layout == "hardlink") {
            // Both names now lead to the same file, mode included. Changing the permissions of the
            // name inside the target would change keep.txt outside as well.
            QCOMPARE(::link(QFile::encodeName(outside + "/keep.txt").constData(),
                            QFile::encodeName(target + "/keep.txt").constData()),
                     0);
        } else {
            // Following this link would empty the folder outside; only the link itself may go.
            QVERIFY(QFile::link(outside, target + "/linkToFolder"));
            QVERIFY(QFile::link(outside + "/keep.txt", target + "/linkToFile"));
            // exists() follows links and answers false for this one. A removal that relied on it
            // would pass the link over and then fail on a folder that is not empty.
            QVERIFY(QFile::link(dir.filePath("nowhere"), target + "/dangling"));
        }
    }
    const QStringList watched{outside, outside + "/keep.txt", outside + "/inner", outside + "/inner/deep.txt"};
    QStringList modes;
    for (const QString &path : watched)
        modes << statMode(path);

    QVERIFY(usefulFunctions::removeDirRecursive(QDir(target)));
    // exists() alone would also be false for a link whose target is gone, so the link is asked for
    // separately.
    QVERIFY(!QFileInfo(target).exists() && !QFileInfo(target).isSymLink());
    QCOMPARE(readFile(outside + "/keep.txt"), QByteArray("kept"));
    QCOMPARE(readFile(outside + "/inner/deep.txt"), QByteArray("deep"));
    QStringList after;
    for (const QString &path : watched)
        after << statMode(path);
    QCOMPARE(after, modes);
    // Guards the comparison above: if statMode gave the same useless text every time, the two
    // lists would be equal and prove nothing.
    QCOMPARE(modes.at(1), QString("600"));
    // A folder that is not there counts as a failure, not as already removed.
    QVERIFY(!usefulFunctions::removeDirRecursive(QDir(dir.filePath("never existed"))));
}

void TestUsefulFiles::removeDirRecursiveStopsAtWhatItCannotRemove()
{
    // Root is not held back by permission bits, so the refusal expected below cannot be produced
    // with its rights.
    VEXA_AS_NOBODY();
    const QString folder = m_dir.filePath("locked");
    writeFile(folder + "/inner/held.txt", "h");
    writeFile(folder + "/free.txt", "f");
    // What its owner cannot take away: a folder that cannot be listed.
    QVERIFY(QFile::setPermissions(folder + "/inner", QFile::WriteOwner | QFile::ExeOwner));
    const QString innerMode = statMode(folder + "/inner");
    // Without read permission the folder cannot be listed, but its execute bit still lets a known
    // path through it be reached.
    const QString heldMode = statMode(folder + "/inner/held.txt");

    const bool removed = usefulFunctions::removeDirRecursive(QDir(folder));
    // The modes are taken before the test restores them, since they show what the failed removal
    // left behind.
    const QString innerAfter = statMode(folder + "/inner");
    const QString heldAfter = statMode(folder + "/inner/held.txt");
    // Restored before the first check, because a failing QVERIFY leaves the function at once and
    // the temporary folder could then not be cleared.
    QFile::setPermissions(folder + "/inner", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!removed);
    QVERIFY(QFileInfo::exists(folder + "/inner/held.txt"));
    // A failed removal is not undone: what could be deleted is gone, and the caller is left with
    // part of the folder.
    QVERIFY(!QFileInfo::exists(folder + "/free.txt"));
    QCOMPARE(innerAfter, innerMode);
    QCOMPARE(heldAfter, heldMode);
}

void TestUsefulFiles::moveToRecycleBin_data()
{
    QTest::addColumn<QString>("dataHome"); // relative to a fresh home; "-" leaves XDG_DATA_HOME unset
    QTest::addColumn<QString>("blocker");  // a file made in the fresh home before trashing
    QTest::addColumn<bool>("trashed");
    QTest::newRow("data folder exists") << ".local/share" << "" << true;
    // With the variable unset, the trash is expected in .local/share under the home folder, and
    // the missing folders have to be made on the way.
    QTest::newRow("no data folder, no .local") << "-" << "" << true;
    QTest::newRow("a data folder of its own, not made yet") << "data" << "" << true;
    QTest::newRow("the trash folder is a file") << "-" << ".local/share/Trash" << false;
    QTest::newRow("the data folder is a file") << "data" << "data" << false;
}

void TestUsefulFiles::moveToRecycleBin()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, blocker);
    QFETCH(bool, trashed);
    // A fresh home on the volume of the test's own, the current folder elsewhere.
    QTemporaryDir home(QDir::home().filePath("fresh-XXXXXX"));
    QTemporaryDir elsewhere(QDir::home().filePath("cwd-XXXXXX"));
    if (dataHome == ".local/share")
        QVERIFY(QDir().mkpath(home.filePath(dataHome)));
    if (!blocker.isEmpty())
        writeFile(home.filePath(blocker), "not a folder");
    const QString folder = home.filePath("Old project");
    writeFile(folder + "/Vexa4_5.vdb", "base");
    const QString link = home.filePath("Linked project");
    // Trashing this link must move the link and leave the folder it points to alone.
    QVERIFY(QFile::link(folder, link));

    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const QString savedCurrent = QDir::currentPath();
    qputenv("HOME", home.path().toUtf8());
    if (dataHome == "-")
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", home.filePath(dataHome).toUtf8());
    QDir::setCurrent(elsewhere.path());
    // The link goes first, while its folder still exists. No result is checked until the
    // environment is restored, because a failing check would leave the function with HOME still
    // changed.
    const bool linkMoved = usefulFunctions::moveToRecycleBin(QDir(link));
    const bool folderMoved = usefulFunctions::moveToRecycleBin(QDir(folder));
    // Where the move worked, the folder is already gone; where the trash is blocked, it is still
    // there but cannot be moved. The answer has to be false either way.
    const bool goneMoved = usefulFunctions::moveToRecycleBin(QDir(folder));
    QDir::setCurrent(savedCurrent);
    qputenv("HOME", savedHome);
    qputenv("XDG_DATA_HOME", savedDataHome);

    // A trash path taken relative to the current folder would have left something here.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(folderMoved, trashed);
    QCOMPARE(linkMoved, trashed);
    QVERIFY(!goneMoved);
    const QString trash = home.filePath((dataHome == "-" ? QString(".local/share") : dataHome) + "/Trash");
    if (!trashed) {
        // A failed move must leave the project folder and the link in place; nothing may be
        // deleted instead.
        QCOMPARE(readFile(folder + "/Vexa4_5.vdb"), QByteArray("base"));
        QVERIFY(QFileInfo(link).isSymLink());
        return;
    }
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(readFile(trash + "/files/Old project/Vexa4_5.vdb"), QByteArray("base"));
    QVERIFY(QFileInfo(trash + "/files/Linked project").isSymLink());
    // The trash keeps a record under info, named after the item with ".trashinfo" added, which
    // holds the original path.
    const QByteArray info = readFile(trash + "/info/Old project.trashinfo");
    QVERIFY2(info.contains("[Trash Info]") && info.contains("Path="), info.constData());
    if (dataHome != ".local/share") {
        // Folders made for the trash are open to their owner alone.
        for (const QString &made : QStringList{trash, trash + "/files", trash + "/info"})
            QCOMPARE(statMode(made), QString("700"));
    }
}

void TestUsefulFiles::projectInfoRoundTrip()
{
    QDomDocument document;
    // The element already has a version, a name and a child, as when the data of an existing
    // project is rewritten.
    QVERIFY(document.setContent(QString("<DB ver=\"4.5\" pname=\"Old name\"><O/></DB>")));
    QDomElement root = document.documentElement();

    projectInfo info;
    info.name = "Stock & Sales";
    info.archivePath = "/tmp/out.vpr";
    info.author = "A. \"Quoted\" <Author>";
    info.email = "a@example.org";
    info.code = "X-1";
    info.password = "c2VjcmV0";
    info.remarks = QString::fromUtf8("Склад\nвторая строка");
    usefulFunctions::writeProjectInfo(root, info);
    // Attributes that are not part of the project data stay as they were.
    QCOMPARE(root.attribute("ver"), QString("4.5"));
    // info.site was never set, yet its attribute is written, with an empty value.
    QVERIFY(root.hasAttribute("psite"));

    QDomDocument reread;
    // Goes through text on purpose: ampersand, quotes, angle brackets and the line break must
    // survive being written and parsed again.
    QVERIFY(reread.setContent(document.toString(0)));
    const projectInfo back = usefulFunctions::readProjectInfo(reread.documentElement());
    QCOMPARE(back.name, info.name);
    QCOMPARE(back.author, info.author);
    QCOMPARE(back.site, QString(""));
    // QCOMPARE takes null and empty strings as equal, so this line tells them apart. Empty means
    // that the attribute is there without a value, null that it is absent.
    QVERIFY(!back.site.isNull());
    QCOMPARE(back.email, info.email);
    QCOMPARE(back.code, info.code);
    QCOMPARE(back.password, info.password);
    QCOMPARE(back.remarks, info.remarks);
    // The archive path is not stored in the project data; the next line searches the whole text
    // for it, wherever it might have been written.
    QVERIFY(back.archivePath.isNull());
    QVERIFY(!reread.toString().contains("/tmp/out.vpr"));
}

void TestUsefulFiles::projectInfoFromBareNodes()
{
    QDomDocument document;
    QVERIFY(document.setContent(QString("<DB ver=\"4.5\">text</DB>")));
    // An element without the attributes, a text node and a null node: none has anything to read,
    // and each must give null members instead of failing.
    for (const QDomNode &node : {QDomNode(document.documentElement()), document.documentElement().firstChild(), QDomNode()}) {
        const projectInfo info = usefulFunctions::readProjectInfo(node);
        for (const QString &member : {info.name, info.archivePath, info.author, info.site, info.email, info.code,
                                      info.password, info.remarks})
            QVERIFY(member.isNull());
    }
    QDomElement none;
    // Writing into a null element does nothing and does not turn it into a real one.
    usefulFunctions::writeProjectInfo(none, projectInfo());
    QVERIFY(none.isNull());
}

VEXA_TEST_MAIN(TestUsefulFiles)
#include "tst_usefulFiles.moc"
