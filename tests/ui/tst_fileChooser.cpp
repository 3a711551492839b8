/*
 * Each call to a chooser function is answered from a FileChooserAnswers object living in the
 * test's scope, so no dialog opens. The test queues an answer or a cancel first, makes the call,
 * then compares the returned paths and the recorded request. The first test runs this for each
 * kind of question, the second for nested answerers and for a question with nothing queued.
 */
#include "FileChooserAnswers.h"
#include "testMain.h"

#include <QWidget>

// The one road to the file and folder choosers, with the answerer the tests put in its place.
class TestFileChooser : public QObject
{
    Q_OBJECT
private slots:
    void questionsReachTheAnswerer_data();
    void questionsReachTheAnswerer();
    void answerersNestAndCancelsAreEmpty();
};

void TestFileChooser::questionsReachTheAnswerer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QStringList>("result");
    QTest::newRow("one file") << int(fileChooser::OpenFile) << QStringList{"/a/b.txt"} << QStringList{"/a/b.txt"};
    QTest::newRow("several files") << int(fileChooser::OpenFiles) << QStringList{"/a/1", "/a/2"}
                                   << QStringList{"/a/1", "/a/2"};
    QTest::newRow("a file to save") << int(fileChooser::SaveFile) << QStringList{"/a/c.csv"} << QStringList{"/a/c.csv"};
    QTest::newRow("a folder") << int(fileChooser::ExistingFolder) << QStringList{"/a"} << QStringList{"/a"};
    // An empty list as the answer means the user cancelled.
    QTest::newRow("a cancelled file") << int(fileChooser::OpenFile) << QStringList() << QStringList();
    QTest::newRow("empty paths are no choice") << int(fileChooser::OpenFiles) << QStringList{"", "/a/1"}
                                               << QStringList{"/a/1"};
}

void TestFileChooser::questionsReachTheAnswerer()
{
    QFETCH(int, kind);
    QFETCH(QStringList, answer);
    QFETCH(QStringList, result);
    FileChooserAnswers chooser;
    chooser.answer(answer);
    QWidget parent;
    // The caller names the filter to preselect here. The request must carry it as selectedFilter.
    QString filter = "Texts (*.txt)";
    QStringList got;
    switch (kind) {
    case fileChooser::OpenFile:
        // The single-path functions return one string, appended even when it is empty. openFiles
        // returns a list and replaces it.
        got << fileChooser::openFile(&parent, "Open", "/start", "All (*);;Texts (*.txt)", &filter);
        break;
    case fileChooser::OpenFiles:
        got = fileChooser::openFiles(&parent, "Open", "/start", "All (*);;Texts (*.txt)", &filter);
        break;
    case fileChooser::SaveFile:
        got << fileChooser::saveFile(&parent, "Open", "/start", "All (*);;Texts (*.txt)", &filter);
        break;
    case fileChooser::ExistingFolder:
        got << fileChooser::existingFolder(&parent, "Open", "/start");
        break;
    }
    // A cancelled single choice has left one empty entry in the list. QString() equals any empty
    // string, so this turns it into the empty list the row expects.
    got.removeAll(QString());
    QCOMPARE(got, result);
    // On failure QCOMPARE leaves the function, so first() below is never called on an empty list.
    QCOMPARE(chooser.requests().size(), 1);
    const fileChooser::Request &asked = chooser.requests().first();
    QCOMPARE(int(asked.kind), kind);
    QCOMPARE(asked.parent, &parent);
    QCOMPARE(asked.caption, QString("Open"));
    QCOMPARE(asked.start, QString("/start"));
    // A folder question has no filter argument, so the request's filter must be empty and the
    // folders-only option set.
    if (kind == fileChooser::ExistingFolder) {
        QVERIFY(asked.filter.isEmpty());
        QVERIFY(asked.options.testFlag(QFileDialog::ShowDirsOnly));
    } else {
        QCOMPARE(asked.filter, QString("All (*);;Texts (*.txt)"));
        QCOMPARE(asked.selectedFilter, QString("Texts (*.txt)"));
    }
    QCOMPARE(chooser.unexpected(), 0);
}

void TestFileChooser::answerersNestAndCancelsAreEmpty()
{
    FileChooserAnswers outer;
    // Queued before the inner answerer exists, and it must still be there when that one is gone.
    outer.answer("/outer");
    {
        FileChooserAnswers inner;
        inner.cancel();
        // Null is asked for, which is stricter than empty: a result of "" would fail.
        QVERIFY(fileChooser::openFile(nullptr, "a", "b").isNull());
        // Nothing queued: cancelled, and counted.
        QVERIFY(fileChooser::existingFolder(nullptr, "a", "b").isNull());
        QCOMPARE(inner.unexpected(), 1);
        // Both questions are recorded, the cancelled one and the one without an answer, but only
        // the latter counts as unexpected.
        QCOMPARE(inner.requests().size(), 2);
    }
    // The inner answerer has left its scope, so the outer one is asked again. Its single request
    // shows that the inner questions never reached it.
    QCOMPARE(fileChooser::saveFile(nullptr, "a", "b"), QString("/outer"));
    QCOMPARE(outer.requests().size(), 1);
}

VEXA_TEST_MAIN(TestFileChooser)
#include "tst_fileChooser.moc"
