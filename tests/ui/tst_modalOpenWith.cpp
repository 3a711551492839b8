/*
 * Runs the open-with dialog against a private set of desktop entries and checks its rows and the
 * command lines it starts. initTestCase points the XDG variables into a temporary folder and fills
 * it before any test builds a dialog; the tests then share that folder and the one file in it. The
 * tests that start or cancel queue their answers first, because openFile returns only once the
 * dialog is finished, and then compare its result with the launches held by the recorder.
 */
#include "DialogAnswerer.h"
#include "FileChooserAnswers.h"
#include "ProcessLaunchRecorder.h"
#include "testMain.h"

#include "modal/modalOpenWith.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

// "Open with...": the applications of the file's type and "Other...", the choice started as a
// program with its arguments.
class TestModalOpenWith : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsTheApplicationsOfTheFileAndOther();
    void chosenApplicationStartsOnTheFile();
    void otherStartsTheChosenProgram();
    void cancelStartsNothing_data();
    void cancelStartsNothing();

private:
    // Creates missing parent folders. A QVERIFY that fails here leaves only this function: the
    // test is marked failed, but the caller runs on.
    void write(const QString &path, const QByteArray &text);

    QTemporaryDir m_dir;
    QString m_file;
};

void TestModalOpenWith::write(const QString &path, const QByteArray &text)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestModalOpenWith::initTestCase()
{
    const QString data = m_dir.filePath("data");
    // User and system folders alike lie in m_dir, so applications and defaults installed on the
    // machine can't change the rows.
    qputenv("XDG_DATA_HOME", m_dir.filePath("home").toUtf8());
    qputenv("XDG_DATA_DIRS", data.toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", m_dir.filePath("etc").toUtf8());
    // The MIME database of the system, without the system's applications.
    QVERIFY(QDir().mkpath(data));
    // QFile::link creates no folders, hence the mkpath before it.
    QVERIFY(QFile::link("/usr/share/mime", data + "/mime"));
    // Both entries claim text/plain. Their Exec lines differ in the field code: %f stands for one
    // local file, %U for a list of URLs.
    write(data + "/applications/reader.desktop",
          "[Desktop Entry]\nType=Application\nName=Reader\nExec=reader --view %f\nMimeType=text/plain;\n");
    write(data + "/applications/writer.desktop",
          "[Desktop Entry]\nType=Application\nName=Writer\nExec=writer %U\nMimeType=text/plain;\n");
    // Makes Writer the default, which puts it ahead of Reader in the list.
    write(m_dir.filePath("config/mimeapps.list"), "[Default Applications]\ntext/plain=writer.desktop\n");
    // The blanks and the semicolon would break the name apart if the command line were split at
    // blanks or passed through a shell.
    m_file = m_dir.filePath("files/a note; rm -rf.txt");
    write(m_file, "text");
}

void TestModalOpenWith::listsTheApplicationsOfTheFileAndOther()
{
    modalOpenWith dialog(nullptr, m_file);
    auto list = dialog.findChild<QListWidget *>("list_Applications");
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    QCOMPARE(rows, (QStringList{"Writer", "Reader", "Other..."}));
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(dialog.windowTitle().endsWith("a note; rm -rf.txt"));
}

void TestModalOpenWith::chosenApplicationStartsOnTheFile()
{
    ProcessLaunchRecorder recorder;
    FileChooserAnswers chooser;
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *window) {
        // Row 1 is Reader. Row 0, Writer, is preselected, so only a dialog that heeds the
        // selection starts Reader.
        window->findChild<QListWidget *>("list_Applications")->setCurrentRow(1);
        window->findChild<QPushButton *>("ctrl_Open")->click();
    });
    QVERIFY(modalOpenWith::openFile(nullptr, m_file));
    QCOMPARE(answerer.unexpected(), 0);
    // %f becomes the full path as a single argument, which makes three elements in all.
    QCOMPARE(recorder.started, (QList<QStringList>{{"reader", "--view", m_file}}));
}

void TestModalOpenWith::otherStartsTheChosenProgram()
{
    ProcessLaunchRecorder recorder;
    FileChooserAnswers chooser;
    chooser.answer("/opt/tools/my viewer");
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *window) {
        auto list = window->findChild<QListWidget *>("list_Applications");
        // Activates the last row, Other..., directly in the list without the Open button;
        // cancelStartsNothing takes the way through the button.
        emit list->itemActivated(list->item(list->count() - 1));
    });
    QVERIFY(modalOpenWith::openFile(nullptr, m_file));
    QCOMPARE(chooser.requests().size(), 1);
    QCOMPARE(recorder.started, (QList<QStringList>{{"/opt/tools/my viewer", m_file}}));
}

void TestModalOpenWith::cancelStartsNothing_data()
{
    QTest::addColumn<bool>("throughOther");
    QTest::newRow("the dialog cancelled") << false;
    QTest::newRow("no program chosen for Other") << true;
}

void TestModalOpenWith::cancelStartsNothing()
{
    QFETCH(bool, throughOther);
    ProcessLaunchRecorder recorder;
    FileChooserAnswers chooser;
    DialogAnswerer answerer;
    if (throughOther) {
        chooser.cancel();
        answerer.answerWith([](QWidget *window) {
            auto list = window->findChild<QListWidget *>("list_Applications");
            list->setCurrentRow(list->count() - 1);
            window->findChild<QPushButton *>("ctrl_Open")->click();
            // The list stays open after a cancelled choice of a program.
            QVERIFY(window->isVisible());
            // Ends the dialog, without which openFile would not return.
            window->findChild<QPushButton *>("ctrl_Cancel")->click();
        });
    } else {
        answerer.clickButton("ctrl_Cancel");
    }
    QVERIFY(!modalOpenWith::openFile(nullptr, m_file));
    QVERIFY(recorder.started.isEmpty());
}

VEXA_TEST_MAIN(TestModalOpenWith)
#include "tst_modalOpenWith.moc"
