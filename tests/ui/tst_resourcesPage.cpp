/*
 * Drives the resources page of a real project through its own buttons, actions and dialogs.
 * Constants live in a hash owned by the designer's window: LoadData() copies them into the table,
 * and each change made on the page is written to the structure container, which the tests read
 * back from disk. Images are plain files in the "_resource" folder, and the list shows them
 * without suffix. Replies for dialogs and file choosers are queued before the click that opens
 * them, and unexpected() is compared with 0 at the end of the tests that queue several.
 */
#include "DesignerWindow.h"
#include "DialogAnswerer.h"
#include "FileChooserAnswers.h"
#include "FileOpenerRecorder.h"
#include "testMain.h"

#include "data/dbHelper.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalConst.h"
#include "sdi/sdiResources.h"
#include "structure/StructureOwner.h"

#include <QAction>
#include <QDomDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The constants of the structure the project's container holds now, name to value.
QMap<QString, QString> savedConstants(const QString &projectFolder)
{
    // Reads the file and not the window's hash, so a change that stayed in memory does not show
    // up. The constants are the C elements under CC, with the name in "n" and the value in "v". A
    // document without them gives an empty map.
    QDomDocument document;
    document.setContent(DB::ReadStructureContainer(projectFolder + "/Vexa4_5.vst"));
    QMap<QString, QString> constants;
    const QDomElement list = document.documentElement().firstChildElement("CC");
    for (QDomElement c = list.firstChildElement("C"); !c.isNull(); c = c.nextSiblingElement("C"))
        constants.insert(c.attribute("n"), c.attribute("v"));
    return constants;
}

// A file that cannot be opened gives an empty array, which equals none of the expected pictures.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Existing content is replaced, and the file is closed when the function returns, so the page can
// read it at once. A failed check leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A picture file of exactly size bytes: a real PNG, padded after its end.
QByteArray pictureOfSize(int size)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The size has to be at least the length of the encoded PNG, or nothing is padded and the
    // result is longer than asked. Two calls with one size give equal bytes, which lets the tests
    // compare a file with a second call.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

} // namespace

// The resources page on an open project: the constants it lists and saves through the structure,
// the constant dialog, and the images it keeps in "_resource".
class TestResourcesPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void constDialogInput_data();
    void constDialogInput();
    void constantsAreListedByCharacterCode();
    void constantsAreSavedWithEveryChange();
    void addingImages();
    void replacingAnImage();
    void renamingAndDeletingImages_data();
    void renamingAndDeletingImages();
    void closingTheProjectEmptiesThePage();

private:
    // Returns null when the menu entry is missing or disabled, or when the page does not become
    // visible.
    sdiResources *openPage();
    QString folder() const { return m_designer->fixture().folder(); }
    QString images() const { return folder() + "/_resource"; }
    QTableWidget *table() const { return m_page->findChild<QTableWidget *>("tbl_Const"); }
    QListWidget *imageList() const { return m_page->findChild<QListWidget *>("listImages"); }
    QStringList column(int column) const;
    QStringList captions() const;
    // Answers the constant dialog: both fields typed over, then saved.
    static void typeConstant(DialogAnswerer &answerer, const QString &name, const QString &value);

    // Owns the window and, through it, the page; m_page only points into it.
    std::unique_ptr<DesignerWindow> m_designer;
    sdiResources *m_page = nullptr;
    // Stands for the user's own folder outside the project. It is shared by all tests of the run,
    // so its files stay until overwritten.
    QTemporaryDir m_outside;
};

// The constants are cleared in memory and then saved, so that the hash and the file both start
// empty. The images folder is removed before the page is opened, because opening it creates the
// folder again, which addingImages() checks.
void TestResourcesPage::init()
{
    m_designer.reset(new DesignerWindow);
    QVERIFY(m_designer->open(ProjectFixture::workedExample()));
    m_designer->window->getConstants()->clear();
    QVERIFY(m_designer->window->structure()->saveStructure());
    // Without the pictures a new project starts with.
    QVERIFY(QDir(images()).removeRecursively());
    m_page = openPage();
    QVERIFY(m_page);
}

// The page is destroyed with the designer's window, so the pointer is dropped first.
void TestResourcesPage::cleanup()
{
    m_page = nullptr;
    m_designer.reset();
}

sdiResources *TestResourcesPage::openPage()
{
    QAction *entry = m_designer->window->constructorMenu()->findChild<QAction *>("actionResources");
    if (!entry || !entry->isEnabled())
        return nullptr;
    entry->trigger();
    auto page = m_designer->window->findChild<sdiResources *>();
    return page && page->isVisible() ? page : nullptr;
}

QStringList TestResourcesPage::column(int index) const
{
    QStringList texts;
    for (int row = 0; row < table()->rowCount(); ++row)
        texts << (table()->item(row, index) ? table()->item(row, index)->text() : QString("<none>"));
    return texts;
}

QStringList TestResourcesPage::captions() const
{
    QStringList texts;
    for (int row = 0; row < imageList()->count(); ++row)
        texts << imageList()->item(row)->text();
    return texts;
}

// Only queues the answer, so it has to be called before the click that opens the dialog. The texts
// are captured by copy because the lambda runs after this function has returned.
void TestResourcesPage::typeConstant(DialogAnswerer &answerer, const QString &name, const QString &value)
{
    answerer.answerWith([name, value](QWidget *dialog) {
        for (const auto &field : {qMakePair(QString("editName"), name), qMakePair(QString("editValue"), value)}) {
            auto edit = dialog->findChild<QLineEdit *>(field.first);
            // With the old text selected, the first key replaces it. Real key events are used so
            // that the field's input rules apply.
            edit->selectAll();
            QTest::keyClicks(edit, field.second);
        }
        // The click waits for the next turn of the event loop, so the dialog does not close while
        // this callback is still using it.
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
}

// The same text is typed into the name and the value. Each double quote turns into two
// apostrophes, so say "hi" arrives as say ''hi'', while refused characters just drop out and
// a<b>c(d)e&f arrives as abcdef.
void TestResourcesPage::constDialogInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("arrives");
    QTest::newRow("plain text") << "Tax rate" << "Tax rate";
    QTest::newRow("blanks at both ends stay") << "  x  " << "  x  ";
    QTest::newRow("double quotes become two apostrophes") << "say \"hi\"" << "say ''hi''";
    QTest::newRow("< > ( ) & are refused") << "a<b>c(d)e&f" << "abcdef";
    QTest::newRow("empty") << "" << "";
}

// Every row runs twice, for a new constant and for an edited one. The input rules apply to typing
// only: the preset "Old (name)" keeps its brackets, although they could not be typed.
void TestResourcesPage::constDialogInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, arrives);
    for (bool editing : {false, true}) {
        auto dialog = new modalConst(m_page, MainWindow::appIniPath());
        if (editing)
            dialog->SetConst("Old (name)", "Old & value");
        // Preset texts are shown as they are.
        QCOMPARE(dialog->findChild<QLineEdit *>("editName")->text(), editing ? QString("Old (name)") : QString());
        QSignalSpy saved(dialog, &modalConst::SaveConst);
        // Tells whether the dialog has deleted itself after saving. Nothing here deletes it, and
        // the deletion may need the event loop, hence the QTRY_VERIFY below.
        QPointer<modalConst> alive(dialog);
        dialog->show();
        for (const char *name : {"editName", "editValue"}) {
            auto edit = dialog->findChild<QLineEdit *>(name);
            edit->clear();
            QTest::keyClicks(edit, typed);
        }
        // A picture for looking at; it is not compared with anything.
        if (!editing) {
            QDir().mkpath(QDir::homePath());
            dialog->grab().save(QDir::home().filePath("modalConst.png"));
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
        QCOMPARE(saved.count(), 1);
        // The third argument is the name before editing, empty for a new constant. It tells the
        // receiver which constant to replace.
        QCOMPARE(saved.first(), (QVariantList{arrives, arrives, editing ? QString("Old (name)") : QString()}));
        QTRY_VERIFY(alive.isNull());
    }
}

// The hash has no order of its own, so the page has to sort. By character code "A" (65) comes
// before "a" (97) and "b" (98), and the values must move with their names: 1, 3, 2.
void TestResourcesPage::constantsAreListedByCharacterCode()
{
    QHash<QString, QString> *constants = m_designer->window->getConstants();
    constants->insert("b", "2");
    constants->insert("A", "1");
    constants->insert("a", "3");
    m_page->LoadData();
    QCOMPARE(column(0), (QStringList{"A", "a", "b"}));
    QCOMPARE(column(1), (QStringList{"1", "3", "2"}));
    QCOMPARE(table()->currentRow(), 0);
    QVERIFY(m_page->findChild<QToolButton *>("btn_Edit")->isEnabled());

    // Rows beyond the first hundred.
    constants->clear();
    // The numbers are padded to three digits, c000 to c100, so that sorting by character gives the
    // numeric order and row 100 holds c100.
    for (int i = 0; i < 101; ++i)
        constants->insert(QString("c%1").arg(i, 3, 10, QChar('0')), QString::number(i));
    m_page->LoadData();
    QCOMPARE(table()->rowCount(), 101);
    QCOMPARE(table()->item(100, 0)->text(), QString("c100"));
    QCOMPARE(table()->item(100, 1)->text(), QString("100"));

    constants->clear();
    m_page->LoadData();
    QCOMPARE(table()->rowCount(), 0);
    QVERIFY(!m_page->findChild<QToolButton *>("btn_Edit")->isEnabled());
}

// The steps build on each other, and each one relies on the rows and the file the previous one
// left. The file is read right after the click, with no separate save.
void TestResourcesPage::constantsAreSavedWithEveryChange()
{
    DialogAnswerer answerer;
    auto create = m_page->findChild<QToolButton *>("btn_Create");
    auto edit = m_page->findChild<QToolButton *>("btn_Edit");
    QVERIFY(!edit->isEnabled());

    typeConstant(answerer, "Tax", "20");
    create->click();
    typeConstant(answerer, "Bank", "First \"National\"");
    create->click();
    QCOMPARE(savedConstants(folder()), (QMap<QString, QString>{{"Tax", "20"}, {"Bank", "First ''National''"}}));
    // The constant just created is the current row, wherever sorting has put it.
    QCOMPARE(table()->item(table()->currentRow(), 0)->text(), QString("Bank"));
    QVERIFY(edit->isEnabled());

    // A taken name has its value replaced: listed once, current.
    typeConstant(answerer, "Tax", "21");
    create->click();
    QCOMPARE(column(0), (QStringList{"Bank", "Tax"}));
    QCOMPARE(table()->item(table()->currentRow(), 1)->text(), QString("21"));

    // An edit: the old name goes, the table is refilled with the edited constant current.
    table()->setCurrentCell(1, 0);
    typeConstant(answerer, "VAT", "19");
    edit->click();
    QCOMPARE(savedConstants(folder()), (QMap<QString, QString>{{"VAT", "19"}, {"Bank", "First ''National''"}}));
    QCOMPARE(column(0), (QStringList{"Bank", "VAT"}));
    QCOMPARE(table()->item(table()->currentRow(), 0)->text(), QString("VAT"));

    // Renamed onto another constant's name: one constant, the edited value, in file and table.
    table()->setCurrentCell(1, 0);
    typeConstant(answerer, "Bank", "Second");
    edit->click();
    QCOMPARE(savedConstants(folder()), (QMap<QString, QString>{{"Bank", "Second"}}));
    QCOMPARE(column(0), QStringList{"Bank"});
    QCOMPARE(column(1), QStringList{"Second"});

    // Deleting asks; "No" keeps it, "Yes" removes it from table and file.
    auto deletion = m_page->findChild<QAction *>("actDeleteConst");
    answerer.clickButton("No");
    deletion->trigger();
    QCOMPARE(savedConstants(folder()).size(), 1);
    answerer.clickButton("Yes");
    deletion->trigger();
    // Both attempts asked, the refused one too; only the last two titles matter, as the constant
    // dialogs came before them.
    QCOMPARE(answerer.seenTitles().mid(answerer.seenTitles().size() - 2),
             (QStringList{"Constant deletion", "Constant deletion"}));
    QCOMPARE(answerer.seenTexts().last(), QString("Delete <b>Bank</b>?"));
    QVERIFY(savedConstants(folder()).isEmpty());
    QCOMPARE(table()->rowCount(), 0);
    QVERIFY(!edit->isEnabled());
    QCOMPARE(answerer.unexpected(), 0);

    // What was saved is what the project loads.
    m_designer->closeProject();
    QVERIFY(m_designer->reopen());
    QVERIFY(m_designer->window->getConstants()->isEmpty());
}

// The limit is inclusive: 64 Kb is 65536 bytes, so a file of that size is copied and one of 65537
// is refused with a message and leaves nothing behind.
void TestResourcesPage::addingImages()
{
    QCOMPARE(m_page->findChild<QTabWidget *>("tabWidget")->currentIndex(), 0);
    // Opening the page made the missing folder.
    QVERIFY(QFileInfo(images()).isDir());
    QVERIFY(captions().isEmpty());
    writeFile(m_outside.filePath("exact.png"), pictureOfSize(65536));
    writeFile(m_outside.filePath("over.png"), pictureOfSize(65537));
    DialogAnswerer answerer;
    FileChooserAnswers chooser;
    auto add = m_page->findChild<QToolButton *>("btn_AddImage");

    chooser.answer(m_outside.filePath("exact.png"));
    add->click();
    QCOMPARE(bytesOf(images() + "/exact.png"), pictureOfSize(65536));
    QCOMPARE(imageList()->currentItem()->text(), QString("exact"));
    // The caption lacks the suffix, so the full path kept under Qt::UserRole is what identifies
    // the picture.
    QCOMPARE(imageList()->currentItem()->data(Qt::UserRole).toString(), images() + "/exact.png");
    for (const char *picture : {"a.png", "b.jpg", "c.jpeg"})
        QVERIFY2(FileChooserAnswers::filterShows(chooser.requests().first().filter, picture), picture);
    QVERIFY(!FileChooserAnswers::filterShows(chooser.requests().first().filter, "d.txt"));
    QCOMPARE(m_designer->window->lastFolder, m_outside.path());

    answerer.clickButton("OK");
    chooser.answer(m_outside.filePath("over.png"));
    add->click();
    QCOMPARE(answerer.seenTexts().last(), QString("Valid image size is 64 Kb"));
    QVERIFY(!QFileInfo::exists(images() + "/over.png"));

    // Two pictures of one name: the one listed last of them is current.
    writeFile(m_outside.filePath("a.png"), pictureOfSize(100));
    // Put into the folder without the page's knowledge; it is listed because adding a.png reads
    // the folder again. Both are captioned "a", and only the path shows which one is current.
    writeFile(images() + "/a.jpg", pictureOfSize(100));
    chooser.answer(m_outside.filePath("a.png"));
    add->click();
    QCOMPARE(imageList()->currentItem()->data(Qt::UserRole).toString(), images() + "/a.png");
    QCOMPARE(captions(), (QStringList{"a", "a", "exact"}));
    QCOMPARE(answerer.unexpected(), 0);

    m_page->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(1);
    m_designer->window->resize(700, 400);
    QDir().mkpath(QDir::homePath());
    m_page->grab().save(QDir::home().filePath("sdiResources.png"));
}

// The old picture has 300 bytes and the new one 400, so the bytes tell which of them is in the
// folder.
void TestResourcesPage::replacingAnImage()
{
    QVERIFY(QDir().mkpath(images()));
    const QByteArray old = pictureOfSize(300);
    writeFile(images() + "/logo.png", old);
    writeFile(m_outside.filePath("logo.png"), pictureOfSize(400));
    // The file was written behind the page's back, so the list has to be read again.
    m_page->LoadData();
    DialogAnswerer answerer;
    FileChooserAnswers chooser;
    auto add = m_page->findChild<QToolButton *>("btn_AddImage");

    answerer.clickButton("Cancel");
    chooser.answer(m_outside.filePath("logo.png"));
    add->click();
    QCOMPARE(answerer.seenTexts().last(), QString("Replace existing file?"));
    QCOMPARE(bytesOf(images() + "/logo.png"), old);

    // The picture chosen from the images folder itself: nothing to ask, nothing lost.
    chooser.answer(images() + "/logo.png");
    add->click();
    QCOMPARE(bytesOf(images() + "/logo.png"), old);
    QCOMPARE(imageList()->currentItem()->text(), QString("logo"));

    // A read-only picture is replaced whole, and the copy is writable.
    QFile::setPermissions(images() + "/logo.png", QFile::ReadOwner);
    answerer.clickButton("Replace");
    chooser.answer(m_outside.filePath("logo.png"));
    add->click();
    QCOMPARE(bytesOf(images() + "/logo.png"), pictureOfSize(400));
    QVERIFY(QFileInfo(images() + "/logo.png").isWritable());
    // Hidden files are listed too, so a temporary file left over from the replacement would show.
    QCOMPARE(QDir(images()).entryList(QDir::Files | QDir::Hidden), QStringList{"logo.png"});
    QCOMPARE(answerer.unexpected(), 0);
}

// The typed name gets the old suffix added, even when it has a dot itself: "brand.v2" becomes
// "brand.v2.jpeg". A name that is taken or that leads out of the folder or into another one is
// refused.
void TestResourcesPage::renamingAndDeletingImages_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("file"); // empty: refused with "Cannot rename file"
    QTest::newRow("keeps its suffix") << "brand" << "brand.jpeg";
    QTest::newRow("dotted name") << "brand.v2" << "brand.v2.jpeg";
    QTest::newRow("onto another picture") << "other" << "";
    QTest::newRow("out of the folder") << "../x" << "";
    QTest::newRow("into a sub-folder") << "a/b" << "";
    QTest::newRow("parent") << ".." << "";
}

void TestResourcesPage::renamingAndDeletingImages()
{
    QFETCH(QString, newName);
    QFETCH(QString, file);
    QVERIFY(QDir().mkpath(images()));
    writeFile(images() + "/logo.jpeg", pictureOfSize(200));
    writeFile(images() + "/other.jpeg", pictureOfSize(210));
    m_page->LoadData();
    imageList()->setCurrentRow(0);
    QCOMPARE(imageList()->currentItem()->text(), QString("logo"));
    DialogAnswerer answerer;
    answerer.answerWith([newName](QWidget *dialog) {
        auto edit = dialog->findChild<QLineEdit *>("editName");
        // Set directly and not typed, so the slashes and dots reach the page whatever the field
        // would accept from the keyboard.
        edit->setText(newName);
        QTimer::singleShot(0, dialog->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
    // A refused name raises a message box after the dialog, so its reply is queued second.
    if (file.isEmpty())
        answerer.clickButton("OK");
    m_page->findChild<QAction *>("actRenameImage")->trigger();
    // Waits until the queued replies are used up, since the dialog's Save is clicked from a timer.
    QTRY_COMPARE(answerer.pending(), 0);
    const QString expected = file.isEmpty() ? QString("logo.jpeg") : file;
    QCOMPARE(QDir(images()).entryList(QDir::Files), (QStringList{expected, "other.jpeg"}));
    // "../x" would have ended up in the project folder, one level above the images.
    QCOMPARE(QDir(folder()).entryList({"x*"}), QStringList());
    // The pictures differ in size, 200 and 210 bytes, so an overwritten one would be noticed.
    QCOMPARE(bytesOf(images() + "/other.jpeg"), pictureOfSize(210));
    if (file.isEmpty())
        QCOMPARE(answerer.seenTexts().last(), QString("Cannot rename file"));
    QCOMPARE(imageList()->currentItem()->text(), file.isEmpty() ? QString("logo") : newName);
    QCOMPARE(imageList()->currentItem()->data(Qt::UserRole).toString(), images() + "/" + expected);

    // Opened by the desktop, by its path.
    FileOpenerRecorder opener;
    // The signal is emitted directly, so no mouse position is needed, and the recorder notes the
    // path that was to be opened.
    emit imageList()->itemDoubleClicked(imageList()->currentItem());
    QCOMPARE(opener.opened, QStringList{images() + "/" + expected});

    answerer.clickButton("Yes");
    m_page->findChild<QAction *>("actDeleteImage")->trigger();
    QCOMPARE(answerer.seenTitles().last(), QString("Image deletion"));
    QCOMPARE(QDir(images()).entryList(QDir::Files), QStringList{"other.jpeg"});
    QCOMPARE(captions(), QStringList{"other"});
    QCOMPARE(answerer.unexpected(), 0);
}

// The second tab is chosen first, so that the return to tab 0 can be seen. LoadData() is not
// called after closing: the page has to empty itself, and it outlives the project it showed.
void TestResourcesPage::closingTheProjectEmptiesThePage()
{
    m_designer->window->getConstants()->insert("k", "v");
    m_page->LoadData();
    m_page->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(1);
    m_designer->window->closeProject();
    QCOMPARE(table()->rowCount(), 0);
    QCOMPARE(imageList()->count(), 0);
    QCOMPARE(m_page->findChild<QTabWidget *>("tabWidget")->currentIndex(), 0);
    QVERIFY(m_designer->window->getConstants()->isEmpty());
}

VEXA_TEST_MAIN(TestResourcesPage)
#include "tst_resourcesPage.moc"
