/*
 * Drives the CSV import dialog and the record window's export and import through the widgets of
 * one example project, then compares the messages, the previews, the signals sent and the stored
 * rows with fixed expectations. The tests share a single main window, and cleanup() puts its
 * language, separator and the default locale back after each test and data row. Message boxes and
 * file choosers open inside the calls under test, so their answers are queued in DialogAnswerer
 * and FileChooserAnswers before the call that needs them. Two tests close the project to query its
 * tables from outside, then reopen it and take over the new window pointer.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FileChooserAnswers.h"
#include "MemoryDisk.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omCompositeField.h"
#include "OM/field/omStringField.h"
#include "OM/omObject.h"
#include "aList/areaList.h"
#include "classes/usefulFunctions.h"
#include "form/formSdi.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalImportCsv.h"
#include "sdi/sdiPromo.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTextCodec>
#include <QTimer>
#include <QToolButton>

// The import dialog by its object names, and the record window's CSV export and import on the
// request engine of the example project.
class TestCsvWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void encodingsByLanguage_data();
    void encodingsByLanguage();
    void encodingSwitch();
    void previewLength_data();
    void previewLength();
    void badLineDisablesImport();
    void unreadableBytesDisableImport_data();
    void unreadableBytesDisableImport();
    void badLineBeyondThePreviewImportsNothing();
    void byteOrderMarkAndMarkedValues();
    void importTextLeavesThroughTheSignal();
    void dialogClosedWhileImporting();
    void exportAndImportOnTheEngine();
    void refusedExportKeepsTheRecordWindow();
    void unusableSeparatorNamesItsPlace_data();
    void unusableSeparatorNamesItsPlace();
    void importTellsWhatBecameOfItsLines();
    void exportToAFullDiskNamesTheCause();

private:
    QAction *listAction(formSdi *window, const QString &text) const;
    modalImportCsv *openDialog(const QByteArray &bytes);
    QTableWidget *preview(modalImportCsv *dialog) const;
    QPushButton *importButton(modalImportCsv *dialog) const;

    // One project serves the whole run, so whatever a test changes in its objects or tables stays
    // until the project is closed and reopened.
    ExampleProject m_project;
    // Taken from m_project.window, and valid only while the project is open: a test that closes
    // the project sets this to null and reads it anew after reopen().
    MainWindow *m_window = nullptr;
    // Shared by the tests that write files, so each uses a path of its own. The folder is removed
    // together with the test object.
    QTemporaryDir m_files;
};

// Qt Test runs this once, ahead of the other slots. If the project does not open, the check fails
// here and no test function runs against a null m_window.
void TestCsvWindow::initTestCase()
{
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_window = m_project.window;
}

// Qt Test calls this after every test function and, for data-driven ones, after every row.
void TestCsvWindow::cleanup()
{
    // findChildren() searches recursively and returns its own list, so dialogs under a record
    // window are found too, and deleting while looping does not disturb the iteration. Without
    // this a later findChild() could return an earlier test's dialog.
    for (auto dialog : m_window->findChildren<modalImportCsv *>())
        delete dialog;
    m_window->settings.language = "en";
    m_window->settings.csvSeparator = ";";
    // Two tests switch to a German locale, where 1234,5 is a number; the others write decimals as
    // 1.5 and rely on the C locale.
    QLocale::setDefault(QLocale::c());
}

// Opens the dialog for object 3, the same one that tool_3, formSdi_3 and table t3 belong to.
// init() reads the bytes at once and may raise a message box, so a test that expects one queues
// its answer before calling this. Nothing is deleted here: a test that opens two dialogs has both
// until cleanup().
modalImportCsv *TestCsvWindow::openDialog(const QByteArray &bytes)
{
    auto dialog = new modalImportCsv(m_window, m_window, m_window->getObject(3));
    dialog->show();
    dialog->init(bytes);
    return dialog;
}

// The lookup goes by object name and yields null if the widget is renamed; callers use the result
// without checking it.
QTableWidget *TestCsvWindow::preview(modalImportCsv *dialog) const
{
    return dialog->findChild<QTableWidget *>("tbl_Preview");
}

QPushButton *TestCsvWindow::importButton(modalImportCsv *dialog) const
{
    return dialog->findChild<QPushButton *>("ctrl_Ok");
}

// The pl row expects UTF-8 followed by the same five encodings that the message for ru names in
// unreadableBytesDisableImport_data().
void TestCsvWindow::encodingsByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("encodings");
    QTest::newRow("en") << "en"
                        << QStringList{"UTF-8", "ASCII 8", "CP437", "CP850", "CP860", "CP1252", "ISO-8859-1", "ISO-8859-15"};
    QTest::newRow("lt") << "lt" << QStringList{"UTF-8", "CP1257", "ISO-8859-4", "ISO-8859-13"};
    QTest::newRow("pl") << "pl" << QStringList{"UTF-8", "CP866", "ISO-8859-5", "KOI8-R", "KOI8-U", "Windows-1251"};
}

void TestCsvWindow::encodingsByLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, encodings);
    m_window->settings.language = language;
    modalImportCsv *dialog = openDialog("Name\nAnn\n");
    auto box = dialog->findChild<QComboBox *>("boxEncoding");
    QVERIFY(box);
    // Items are gathered in list order, so the comparison covers the order as well as the content.
    // UTF-8 has to be the chosen codec in each language before the user touches the box.
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    QCOMPARE(offered, encodings);
    QCOMPARE(dialog->codecName(), QString("UTF-8"));
    QVERIFY(importButton(dialog)->isEnabled());
}

void TestCsvWindow::encodingSwitch()
{
    // Set before the dialog is opened, because the language decides which encodings are offered.
    // Choosing a text that a fixed list lacks would leave the selection unchanged, and the English
    // list has no Windows-1251.
    m_window->settings.language = "ru";
    const QByteArray bytes = QTextCodec::codecForName("Windows-1251")->fromUnicode("Name;City\nАнна;Минск\n");
    // Read as UTF-8, the file is not what it should be: each time it is opened so, a box says so.
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    answerer.clickButton("OK");
    modalImportCsv *dialog = openDialog(bytes);
    // The row is previewed even though its bytes are no valid UTF-8, so item(0, 0) exists and
    // holds a wrongly decoded name.
    QVERIFY(preview(dialog)->item(0, 0)->text() != QString("Анна"));
    auto box = dialog->findChild<QComboBox *>("boxEncoding");
    // Changing the selection reads the same bytes again before the call returns, which is why the
    // cells can be compared straight away.
    box->setCurrentText("Windows-1251");
    QCOMPARE(preview(dialog)->item(0, 0)->text(), QString("Анна"));
    QCOMPARE(preview(dialog)->item(0, 1)->text(), QString("Минск"));
    // A name no codec knows leaves nothing to import.
    m_window->settings.language = "en";
    // A second dialog over the same bytes, starting from UTF-8 again, which uses up the second
    // queued OK.
    dialog = openDialog(bytes);
    dialog->findChild<QComboBox *>("boxEncoding")->setCurrentText("ASCII 8");
    QVERIFY(!importButton(dialog)->isEnabled());
    // Both boxes came from opening the dialogs. Switching to Windows-1251 or to ASCII 8 raised
    // none, or there would be a third, unexpected one.
    QCOMPARE(answerer.answered(), 2);
    QCOMPARE(answerer.unexpected(), 0);
}

// The preview holds at most 100 records plus one row of dots. With 100 lines the last row is n100;
// with 101 lines there are 101 rows and the last reads "..." instead of n101; 500 lines look the
// same as 101.
void TestCsvWindow::previewLength_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("last");
    QTest::newRow("100") << 100 << 100 << "n100";
    QTest::newRow("101") << 101 << 101 << "...";
    QTest::newRow("500") << 500 << 101 << "...";
    QTest::newRow("header only") << 0 << 0 << "";
}

void TestCsvWindow::previewLength()
{
    QFETCH(int, lines);
    QFETCH(int, rows);
    QFETCH(QString, last);
    // The caption Unknown matches no field, so its column is left out: two values per line, one
    // column in the preview.
    QByteArray bytes = "Name;Unknown\n";
    for (int i = 1; i <= lines; ++i)
        bytes += "n" + QByteArray::number(i) + ";x\n";
    modalImportCsv *dialog = openDialog(bytes);
    QTableWidget *table = preview(dialog);
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(table->columnCount(), 1);
    // A file with only a header has no last row to read, yet it can still be imported.
    if (rows > 0)
        QCOMPARE(table->item(rows - 1, 0)->text(), last);
    QVERIFY(importButton(dialog)->isEnabled());
}

void TestCsvWindow::badLineDisablesImport()
{
    QByteArray bytes = "Name;Sum\n";
    for (int i = 1; i <= 60; ++i)
        bytes += i == 50 ? QByteArray("n50\n") : "n" + QByteArray::number(i) + ";1\n";
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    modalImportCsv *dialog = openDialog(bytes);
    QCOMPARE(answerer.answered(), 1);
    QVERIFY2(answerer.seenTexts().value(0).contains("Line 51 does not have 2 values"),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(!importButton(dialog)->isEnabled());
    // Of 60 records 50 rows are shown: the preview ends at the bad line. Leaving out just that
    // line and going on would give 59.
    QCOMPARE(preview(dialog)->rowCount(), 50);

    // No caption maps: nothing to import, nothing previewed.
    dialog = openDialog("Nothing;Else\na;b\n");
    QVERIFY(!importButton(dialog)->isEnabled());
    QCOMPARE(preview(dialog)->rowCount(), 0);
}

void TestCsvWindow::unreadableBytesDisableImport_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("readableAs"); // empty: no encoding reads the file
    // The length is passed explicitly because the data holds a zero byte; a QByteArray made from
    // the bare literal would end after the B. In the message the zero appears as the visible
    // symbol U+2400 and the separator in bold.
    QTest::newRow("a zero character")
        << "en" << QByteArray("Name;Sum\nAnn;1\nB\0ob;2\nCy;3\n", 28)
        << QString("Line 3 holds a zero character, which cannot be imported - data will not be imported<br/>B")
               + QChar(0x2400) + "ob<b>;</b>2"
        << "";
    QTest::newRow("Windows-1251 bytes read as UTF-8")
        << "ru" << QTextCodec::codecForName("Windows-1251")->fromUnicode("Name;City\nАнна;Минск\n")
        << "Line 2 holds bytes that are no UTF-8 text - data will not be imported<br/>Choose the file's encoding in "
           "the list \"Encoding\"; these read the whole file: CP866, ISO-8859-5, KOI8-R, KOI8-U, Windows-1251"
        << "Windows-1251";
}

// Bytes that cannot become the values they were meant to be leave Import disabled, with a message
// that names their line; a file of another encoding reads once that encoding is chosen.
void TestCsvWindow::unreadableBytesDisableImport()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QString, readableAs);
    m_window->settings.language = language;
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    modalImportCsv *dialog = openDialog(bytes);
    // Comparing the whole list also proves that exactly one box appeared.
    QCOMPARE(answerer.seenTexts(), QStringList{message});
    QVERIFY(!importButton(dialog)->isEnabled());
    if (readableAs.isEmpty())
        return;
    // The keyboard focus is already on the encoding list, where the message sends the user.
    QCOMPARE(dialog->focusWidget(), dialog->findChild<QComboBox *>("boxEncoding"));
    dialog->findChild<QComboBox *>("boxEncoding")->setCurrentText(readableAs);
    // Still one answer: choosing an encoding that reads the file raises no further box.
    QCOMPARE(answerer.answered(), 1);
    QVERIFY(importButton(dialog)->isEnabled());
    QCOMPARE(preview(dialog)->item(0, 0)->text(), QString("Анна"));
}

// A record past the preview that cannot be read stops the import before anything is stored.
void TestCsvWindow::badLineBeyondThePreviewImportsNothing()
{
    QByteArray bytes = "Name;Sum\n";
    for (int i = 1; i <= 200; ++i)
        bytes += i == 151 ? QByteArray("n151;1;2\n") : "n" + QByteArray::number(i) + ";1\n";
    modalImportCsv *dialog = openDialog(bytes);
    QVERIFY(importButton(dialog)->isEnabled());
    QSignalSpy imports(dialog, &modalImportCsv::Import);
    DialogAnswerer answerer;
    // The import dialog stays open underneath the message box, so the answerer is told not to
    // treat it as a box to be answered.
    answerer.leaveAlone(dialog);
    answerer.clickButton("OK");
    importButton(dialog)->click();
    QCOMPARE(answerer.answered(), 1);
    QVERIFY2(answerer.seenTexts().value(0).startsWith("Line 152 does not have 2 values"),
             qPrintable(answerer.seenTexts().value(0)));
    // No signal means nothing was handed on, not even the 150 good records before the bad one. The
    // dialog stays open with Import now disabled.
    QCOMPARE(imports.count(), 0);
    QVERIFY(dialog->isVisible());
    QVERIFY(!importButton(dialog)->isEnabled());
}

void TestCsvWindow::byteOrderMarkAndMarkedValues()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The byte order mark has to be dropped, or the first caption would not match the field Name.
    // City title matches no field, which leaves three of the four columns. Note that a hex escape
    // in a literal runs on through hex digits: a caption starting with A to F right after the mark
    // would be swallowed by it.
    modalImportCsv *dialog =
        openDialog("\xEF\xBB\xBFName;Born;Sum;City title\r\nAnn;01.01.2014;1234,5;Minsk\r\nBob;31.02.2014;zehn;x\r\n");
    QTableWidget *table = preview(dialog);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Name"));
    QCOMPARE(table->item(0, 1)->text(), QString("01.01.2014"));
    // With the German locale 1234,5 is read as a number and previewed in the form 1234.50,
    // unmarked.
    QCOMPARE(table->item(0, 2)->text(), QString("1234.50"));
    QCOMPARE(table->item(0, 2)->background(), QBrush());
    // 31 February does not exist and "zehn" is no number. Such values get a red background and a
    // tooltip, but unlike a line with the wrong number of values they do not disable Import.
    QCOMPARE(table->item(1, 1)->background().color(), QColor(255, 170, 170));
    QCOMPARE(table->item(1, 2)->background().color(), QColor(255, 170, 170));
    QVERIFY(!table->item(1, 1)->toolTip().isEmpty());
    QVERIFY(importButton(dialog)->isEnabled());
    dialog->resize(482, 425);
    // VEXA_GRAB_DIR keeps the picture for a look.
    const QString picture = QDir(qEnvironmentVariable("VEXA_GRAB_DIR", m_files.path())).filePath("modalImportCsv.png");
    QVERIFY(dialog->grab().save(picture));
}

// Follows a file from the click to the bytes the signal carries, once refused and once confirmed.
void TestCsvWindow::importTextLeavesThroughTheSignal()
{
    // Values that would be stored as 0 are asked about first; No keeps the dialog open.
    modalImportCsv *dialog = openDialog("Sum;Name;Groups\n1.5;\"Say \"\"hi\"\"\";\"a, b\"\nten;Bob;\n");
    QSignalSpy imports(dialog, &modalImportCsv::Import);
    dialog->findChild<QRadioButton *>("radio_Replace")->setChecked(true);
    DialogAnswerer answerer;
    answerer.leaveAlone(dialog);
    answerer.clickButton("No");
    importButton(dialog)->click();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(imports.count(), 0);
    QVERIFY(dialog->isVisible());
    // The question is asked anew at each click, so a second answer is needed. The signal count
    // then goes from 0 to 1.
    answerer.clickButton("Yes");
    importButton(dialog)->click();
    QCOMPARE(imports.count(), 1);
    QCOMPARE(imports.first().at(0).toInt(), 3);
    // The values leave in a normalised form: 1.5 becomes 1.50, "ten" becomes 0.00, the list "a, b"
    // becomes #a##b#, and the quoted name loses its outer quotes but keeps the doubled inner ones.
    // Bob's empty Groups stays empty after its separator.
    QCOMPARE(QString::fromUtf8(imports.first().at(1).toByteArray()),
             QString("1\nSum;Name;Groups\n1.50;Say \"\"hi\"\";#a##b#\n0.00;Bob;\n"));
}

void TestCsvWindow::dialogClosedWhileImporting()
{
    // Events are served while the import text is made: a close that comes then ends the import
    // with nothing sent, and the dialog is gone.
    QByteArray bytes = "Name;Sum\n";
    for (int i = 1; i <= 200; ++i)
        bytes += "n" + QByteArray::number(i) + ";1\n";
    // QPointer turns null when the dialog is destroyed, which lets the test look at it afterwards
    // without touching freed memory.
    QPointer<modalImportCsv> dialog = openDialog(bytes);
    QSignalSpy imports(dialog.data(), &modalImportCsv::Import);
    // A zero timer fires only when events are next processed. Nothing processes them before the
    // click, so reject() arrives in the middle of the import.
    QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    importButton(dialog)->click();
    // deleteLater() waits for an event loop that this test does not return to, so the pending
    // deletion is carried out by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QCOMPARE(imports.count(), 0);
}

void TestCsvWindow::exportAndImportOnTheEngine()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    VEXA_REQUIRE_TOOL("python3");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_window->resize(1000, 600);
    m_window->show();
    auto tool = m_window->findChild<QToolButton *>("tool_3");
    QVERIFY(tool);
    // The record window is looked up only after its tool button was clicked, the click being what
    // brings it up.
    tool->click();
    auto window = m_window->findChild<formSdi *>("formSdi_3");
    QVERIFY(window && window->isVisible());

    const QString path = QDir(m_files.path()).filePath("clients.csv");
    FileChooserAnswers files;
    files.answer(path);
    // A folder different from the target shows both directions: the chooser starts in the
    // remembered folder with the object's name as file name, and afterwards the folder of the
    // chosen file is remembered.
    m_window->lastCsvFolder = "/elsewhere";
    emit window->list()->Export();
    QCOMPARE(files.requests().size(), 1);
    QCOMPARE(files.requests().first().start, QString("/elsewhere/Clients.csv"));
    QCOMPARE(m_window->lastCsvFolder, m_files.path());
    // Python's csv module reads the file, so quoting and separators are judged by an independent
    // reader and not by the program's own import.
    const ToolResult read = runTool(
        "python3", {"-c", "import csv, json, sys\n"
                          "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), "
                          "delimiter=';'))))",
                    path});
    QCOMPARE(read.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(read.out).array();
    // One line of captions and three records.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0).toArray().at(0).toString(), QString("Name"));
    QCOMPARE(rows.at(1).toArray().at(0).toString(), QString("Anna"));
    QCOMPARE(rows.at(1).toArray().at(1).toString(), QDate(2000, 1, 1).toString(usefulFunctions::instance->dateFormat()));
    QVERIFY(rows.at(1).toArray().contains(QString("1234,50")));
    QVERIFY(rows.at(1).toArray().contains(QString("red, blue")));

    // Imported back without the duplicate check, every record comes again as it was stored.
    DialogAnswerer answerer;
    // One OK for the summary box of each of the two imports below.
    answerer.clickButton("OK");
    answerer.clickButton("OK");
    files.answer(path);
    window->importFromCSV();
    auto dialog = window->findChild<modalImportCsv *>("modalImportCsv");
    QVERIFY(dialog);
    answerer.leaveAlone(dialog);
    dialog->findChild<QRadioButton *>("radio_DontCheck")->setChecked(true);
    importButton(dialog)->click();
    // Carries out the pending deletion of the first dialog; otherwise the search after the second
    // import could find the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window->findChild<modalImportCsv *>());
    // Skipping known keys on a rerun adds nothing, and says so.
    files.answer(path);
    window->importFromCSV();
    dialog = window->findChild<modalImportCsv *>();
    QVERIFY(dialog);
    answerer.leaveAlone(dialog);
    importButton(dialog)->click();
    QCOMPARE(files.unexpected(), 0);
    QCOMPARE(answerer.seenTexts().size(), 2);
    QCOMPARE(answerer.seenTexts().at(0), QString("Lines of the file: 3 added, 0 updated, 0 skipped."));
    QVERIFY2(answerer.seenTexts().at(1).startsWith("Lines of the file: 0 added, 0 updated, 3 skipped.\n"),
             qPrintable(answerer.seenTexts().at(1)));

    // The project is closed before its tables are read from outside, and no pointer into the old
    // window is used from here on.
    m_project.close();
    m_window = nullptr;
    const auto shell = [this](const QString &sql) { return m_project.fixture->shell(sql).output.trimmed(); };
    // Three stored records plus three from the first import; the second import added none.
    QCOMPARE(shell("SELECT count(*) FROM t3;"), QString("6"));
    const QString columns = "f5, f6, f6_d, f6_m, f7, f8, f9, f10, f11, f15, f16";
    // Records up to f0 63 are the originals, those above it the imported copies. EXCEPT in both
    // directions returning nothing means both halves hold the same set of values. It ignores
    // duplicates, so the row count above is needed as well. f0 itself is left out since it differs
    // by design.
    QCOMPARE(shell(QString("SELECT %1 FROM t3 WHERE f0 <= 63 EXCEPT SELECT %1 FROM t3 WHERE f0 > 63;").arg(columns)),
             QString());
    QCOMPARE(shell(QString("SELECT %1 FROM t3 WHERE f0 > 63 EXCEPT SELECT %1 FROM t3 WHERE f0 <= 63;").arg(columns)),
             QString());
    QCOMPARE(shell("SELECT count(*) FROM t4;"), QString("2"));
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
}

// A value holding the separator refuses the export: the user is told, and the record window
// stays in front with the project open.
void TestCsvWindow::refusedExportKeepsTheRecordWindow()
{
    m_window->resize(1000, 600);
    m_window->show();
    m_window->findChild<QToolButton *>("tool_3")->click();
    auto window = m_window->findChild<formSdi *>("formSdi_3");
    QVERIFY(window && window->isVisible());
    QAction *exportAction = listAction(window, "Export");
    QVERIFY(exportAction && exportAction->isEnabled());
    // Anna's list value is exported as "red, blue", so with a comma as separator her record holds
    // the separator, and the message must name her.
    m_window->settings.csvSeparator = ",";
    const QString path = QDir(m_files.path()).filePath("refused.csv");
    FileChooserAnswers files;
    files.answer(path);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    exportAction->trigger();
    QCOMPARE(answerer.seenTexts().size(), 1);
    QVERIFY(answerer.seenTexts().first().contains("Anna"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(window->isVisible());
    QVERIFY(!m_window->promoPage() || !m_window->promoPage()->isVisible());
    QVERIFY(m_window->isLocal());
    // The progress display may go away only after the refusal, so the test keeps processing events
    // for up to three seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 3000);
}

// Compares the full text, so it depends on the English captions that cleanup() restores. Gives the
// first match, or null if there is none.
QAction *TestCsvWindow::listAction(formSdi *window, const QString &text) const
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void TestCsvWindow::unusableSeparatorNamesItsPlace_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("action");
    // A separator that begins as a stored date, number, time or combination would be found
    // inside one: a date of 28.05.2026 travels as 2461189.
    QTest::newRow("a digit, export") << "1" << "Export";
    // Split at "1", the stored date 2461189 would fall apart into 246, an empty value and 89.
    QTest::newRow("a digit, import") << "1" << "Import";
    QTest::newRow("a minus sign") << "-" << "Export";
    QTest::newRow("a point") << ".;" << "Import";
    QTest::newRow("a number sign") << "#" << "Export";
    // Here the bar is not the first character, and the separator is refused all the same.
    QTest::newRow("a vertical bar") << "a|b" << "Export";
    QTest::newRow("a quotation mark") << "\"" << "Import";
    QTest::newRow("a line break") << "\n" << "Export";
    QTest::newRow("empty") << "" << "Import";
}

// No window edits the CSV separator: the refusal names the line of the application ini that
// holds it, and neither file chooser opens.
void TestCsvWindow::unusableSeparatorNamesItsPlace()
{
    QFETCH(QString, separator);
    QFETCH(QString, action);
    m_window->resize(1000, 600);
    m_window->show();
    m_window->findChild<QToolButton *>("tool_3")->click();
    auto window = m_window->findChild<formSdi *>("formSdi_3");
    QVERIFY(window && window->isVisible());
    QAction *trigger = listAction(window, action);
    QVERIFY(trigger && trigger->isEnabled());
    // Changed with the record window already open, so the separator has to be checked when the
    // action is triggered.
    m_window->settings.csvSeparator = separator;
    FileChooserAnswers files;
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    trigger->trigger();
    // No file answer is queued: the refusal must come before the user is asked for a file.
    QCOMPARE(files.requests().size(), 0);
    QCOMPARE(answerer.seenTexts().size(), 1);
    const QString text = answerer.seenTexts().first();
    // The separator is quoted as it is, so the empty one shows as a bare pair of quotation marks.
    QVERIFY2(text.contains(QString("\"%1\"").arg(separator)), qPrintable(text));
    QVERIFY2(text.contains("\"Se=\""), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(MainWindow::appIniPath())), qPrintable(text));
    QVERIFY(!text.contains("settings"));
    QVERIFY(!window->findChild<modalImportCsv *>());
}

// An import through the record window on the engine: dates in the forms the record dialog reads,
// a multi-line text keeping its line break, the records' Composite text computed as the dialog
// computes it, and a box, titled as the dialog is, that counts the lines added, updated and
// skipped and says why lines were skipped.
void TestCsvWindow::importTellsWhatBecameOfItsLines()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    omObject *clients = m_window->getObject(3);
    // Turns field 8 into the kind of text that may hold line breaks. The cast is unchecked and
    // relies on that field being a string field.
    static_cast<omStringField *>(clients->fieldById(8))->subtype = Enums::SS_Text;
    // The new field has to exist twice, in the object's field list and as a column: id 19 belongs
    // to column f19. Both are in place before the record window is opened.
    auto summary = static_cast<omCompositeField *>(omField::createField(Enums::FFT_Composite, 19, "Summary"));
    summary->formula = "[Name] born [Born]";
    clients->fields.append(summary);
    QSqlQuery(*m_window->getDB(false)).exec("ALTER TABLE t3 ADD COLUMN f19 TEXT");
    m_window->resize(1000, 600);
    m_window->show();
    m_window->findChild<QToolButton *>("tool_3")->click();
    auto window = m_window->findChild<formSdi *>("formSdi_3");
    QVERIFY(window && window->isVisible());

    const QString path = QDir(m_files.path()).filePath("members.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Anna is already stored and will be skipped. The other dates try a two-digit year, the ISO
    // form and slashes, where 5/10/2026 means 5 October. Zoe's quoted value contains a line break,
    // so the four records take five lines of text, while the summary counts four.
    file.write("Name;Born;Tags\nAnna;1.1.2000;x\nZoe;4.10.26;\"line 1\nline 2\"\nNew;2026-10-03;y\nOla;5/10/2026;z\n");
    file.close();
    FileChooserAnswers files;
    files.answer(path);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    QAction *import = listAction(window, "Import");
    QVERIFY(import && import->isEnabled());
    import->trigger();
    // The trigger returns with the dialog still open, so it can be looked up and operated here.
    auto dialog = window->findChild<modalImportCsv *>("modalImportCsv");
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Data import"));
    answerer.leaveAlone(dialog);
    // The dates read, the preview marks nothing.
    for (int row = 0; row < preview(dialog)->rowCount(); ++row)
        QVERIFY(preview(dialog)->item(row, 1)->toolTip().isEmpty());
    importButton(dialog)->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"Data import"});
    QCOMPARE(answerer.seenTexts(),
             QStringList{"Lines of the file: 3 added, 0 updated, 1 skipped.\nSkipped are the lines whose first field "
                         "(Name) holds a value that a stored record has. To add them as well, import the file with "
                         "\"don't check\": that adds every line of the file."});
    QCOMPARE(answerer.unexpected(), 0);

    m_project.close();
    m_window = nullptr;
    const auto shell = [this](const QString &sql) { return m_project.fixture->shell(sql).output.trimmed(); };
    const QString format = usefulFunctions::instance->dateFormat();
    // Dates are stored as Julian day numbers, 4 October 2026 being 2461318, while the Composite
    // text holds the formatted date. The line break is replaced by a marker so that each record
    // prints as one line. The condition f0 > 63 expects only this import's records, so those added
    // by an earlier test must be gone by now.
    QCOMPARE(shell("SELECT f5 || '|' || f6 || '|' || replace(f8, char(10), '<LF>') || '|' || f19 FROM t3 WHERE f0 > 63 "
                   "ORDER BY f0;"),
             QStringList({QString("Zoe|%1|line 1<LF>line 2|Zoe born %2")
                              .arg(QDate(2026, 10, 4).toJulianDay())
                              .arg(QDate(2026, 10, 4).toString(format)),
                          QString("New|%1|y|New born %2").arg(QDate(2026, 10, 3).toJulianDay()).arg(QDate(2026, 10, 3).toString(format)),
                          QString("Ola|%1|z|Ola born %2").arg(QDate(2026, 10, 5).toJulianDay()).arg(QDate(2026, 10, 5).toString(format))})
                 .join('\n'));
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
}

// A CSV export to a disk with no room left names the cause, as the structure save does.
void TestCsvWindow::exportToAFullDiskNamesTheCause()
{
    const QString folder = QDir(m_files.path()).filePath("full");
    // A small disk of its own, filled completely, makes the write fail for lack of space without
    // touching the real one.
    MemoryDisk disk(folder, "64k");
    QVERIFY2(disk.isReady(), "a memory disk is mounted over the folder (the suite runs as root, as CI does)");
    QVERIFY(disk.fill());
    m_window->resize(1000, 600);
    m_window->show();
    m_window->findChild<QToolButton *>("tool_3")->click();
    auto window = m_window->findChild<formSdi *>("formSdi_3");
    QVERIFY(window && window->isVisible());
    const QString path = QDir(folder).filePath("clients.csv");
    FileChooserAnswers files;
    files.answer(path);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    listAction(window, "Export")->trigger();
    QCOMPARE(answerer.seenTexts(), QStringList{"Unable to save file " + path
                                               + ": There is not enough space on the disk at " + folder + "."});
    // The failed export must not leave an empty or partial file behind.
    QVERIFY(!QFile::exists(path));
    QVERIFY(disk.makeRoom());
}

// Supplies the program's entry point. Because the Q_OBJECT class is declared in a .cpp file, the
// generated moc code has to be included after it, or its meta-object would be missing at link
// time.
VEXA_TEST_MAIN(TestCsvWindow)
#include "tst_csvWindow.moc"
