/*
 * Checks the document a result form exports from a Word template against figures computed
 * independently of the program. The setup queries the project's database through the sqlite shell
 * for the rows and the total, then adds the constant and the pictures the template refers to. For
 * each Word version the test writes a template, exports it through the view, converts the result
 * to text and compares it whole. The queries and the view's filter must cover the same period, or
 * the two sides cannot agree.
 */
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "aFilter/avFilterResult.h"
#include "aList/avListResult.h"
#include "classes/usefulFunctions.h"
#include "mainWindow/MainWindow.h"
#include "office/WriterAutomation.h"
#include "view/viewFormResult.h"

#include <QDateEdit>
#include <QImage>
#include <QTemporaryDir>

// A result form's document made by the private office from a Word template, through the view
// and the request engine of the example project: rows, total, period, a constant, a project
// image and barcodes per row, a deletion; read back as a reader of the file sees it.
class TestResultDocumentFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wordDocumentOfAPeriod_data();
    void wordDocumentOfAPeriod();

private:
    ExampleProject m_project;
    MainWindow *m_window = nullptr;
    QTemporaryDir m_out;
    // Expected rows, kept with their trailing newline because the comparison puts "Total" straight
    // after them.
    QString m_rows;
    // The total of the clients' orders in the period.
    QString m_total;
};

void TestResultDocumentFiles::initTestCase()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    VEXA_REQUIRE_TOOL("python3");
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    bool reopened = false;
    // Each client gives a name line, then two spaces, the sum and a space. That last space is the
    // one the template has between [Orders] and the images, which leave no text. A sum of 12.5 for
    // Anna reads "Anna", then "  12.50 ". BETWEEN includes both end days.
    m_rows = m_project.shellWhileClosed("SELECT t3.f5 || char(10) || '  ' || printf('%.2f', SUM(t12.f14)) || ' ' "
                                        "FROM t3 JOIN t12 ON t12.f3 = t3.f0 WHERE t12.f9 BETWEEN 2457050 AND 2457060 "
                                        "GROUP BY t3.f0 ORDER BY t3.f5;",
                                        &reopened);
    QVERIFY(!m_rows.isEmpty());
    QVERIFY(reopened);
    m_total = m_project.shellWhileClosed("SELECT printf('%.2f', SUM(t12.f14)) FROM t12 JOIN t3 ON t12.f3 = t3.f0 "
                                         "WHERE t12.f9 BETWEEN 2457050 AND 2457060;",
                                         &reopened)
                  .trimmed();
    QVERIFY(reopened);
    // Taken only after both queries, since each closes the project and opens it again.
    m_window = m_project.window;
    m_window->resize(1000, 600);
    m_window->show();
    // The ampersand must arrive as a plain character, though docx markup has to escape it.
    m_window->getConstants()->insert("Company", "Acme & Co");
    const QString resources = QDir(m_window->projectFolder(m_window->projectName)).filePath("_resource");
    QVERIFY(QDir().mkpath(resources));
    // A picture of each client, each of its own colour.
    const QList<QPair<QString, QColor>> clients{{"Anna", Qt::darkGreen}, {"Bob", Qt::darkBlue}, {"Ivan", Qt::darkRed}};
    // Files are named after the clients because the template asks for [Image(Name)]: Anna's row
    // needs Anna.png.
    for (const auto &client : clients) {
        QImage picture(24, 12, QImage::Format_RGB32);
        picture.fill(client.second);
        QVERIFY(picture.save(QDir(resources).filePath(client.first + ".png")));
    }
}

void TestResultDocumentFiles::cleanupTestCase()
{
    m_project.close();
}

void TestResultDocumentFiles::wordDocumentOfAPeriod_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Word 11, .dot") << 11 << "dot";
    QTest::newRow("Word 16, .dotx") << 16 << "dotx";
}

void TestResultDocumentFiles::wordDocumentOfAPeriod()
{
    QFETCH(int, version);
    QFETCH(QString, suffix);
    m_window->wordVersion = version;
    const QString folder = QDir(m_window->projectFolder(m_window->projectName)).filePath("Client orders");
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath("orders." + suffix);
    {
        // The block ends the writer's life before the export reads the template.
        WriterAutomation writer;
        QVERIFY(writer.open("private:factory/swriter", true, false));
        // The two block marker lines leave no line in the result. [Del(4)] takes the four
        // characters after it, so "xxxxDone" becomes "Done".
        writer.insertText(QStringList{"Orders [Start] - [End] for [Company]", "[Client orders...]", "[Name]",
                                      "  [Orders] [Code128(Name)][Image(Name)]", "[...Client orders]",
                                      "Total [total.Orders]", "[Del(4)]xxxxDone"}
                              .join("\n"),
                          true);
        QVERIFY(writer.saveAs(path));
        writer.closeDocument();
    }
    m_window->openSdi(31, -1);
    auto view = m_window->findChild<viewFormResult *>("viewForm_31");
    QVERIFY(view);
    // The same Julian days as in the queries, 27 January to 6 February 2015.
    view->filterPane()->periodStartEdit()->setDate(QDate::fromJulianDay(2457050));
    view->filterPane()->periodEndEdit()->setDate(QDate::fromJulianDay(2457060));
    FileOpenerRecorder desktop;
    view->exportToOfficeClicked("orders." + suffix);
    QCOMPARE(desktop.opened.size(), 1);
    const QString shown = desktop.opened.first();

    // A profile of its own keeps this soffice from handing the job to an office already running.
    const QString profile = "-env:UserInstallation=file://" + m_out.filePath("profile");
    const QString txt = m_out.filePath("txt");
    QCOMPARE(runTool("soffice", {profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", txt, shown})
                 .exitCode,
             0);
    QFile file(QDir(txt).filePath(QFileInfo(shown).completeBaseName() + ".txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    // The UTF-8 text filter may write a byte order mark and CRLF line ends, which the expected
    // text lacks.
    text.remove(QChar(0xFEFF)).replace("\r\n", "\n");
    // Both data rows convert into one folder, so a leftover could pass for the next row's output.
    file.remove();
    const QString format = usefulFunctions::instance->dateFormat();
    QCOMPARE(text, "Orders " + QDate::fromJulianDay(2457050).toString(format) + " - "
                       + QDate::fromJulianDay(2457060).toString(format) + " for Acme & Co\n" + m_rows + "Total " + m_total
                       + "\nDone\n");
    // A barcode and a picture in each of the three rows.
    const ToolResult pictures = runTool("python3", {"-c", "import sys, zipfile\n"
                                                          "z = zipfile.ZipFile(sys.argv[1])\n"
                                                          "print(len([n for n in z.namelist() if n.startswith('word/media/')]))",
                                                    shown});
    // Three rows with two images each give 6. The .dot row must also yield a zip with word/media/
    // entries.
    QCOMPARE(pictures.out.trimmed(), QByteArray("6"));
    QVERIFY(!view->exporting());
}

VEXA_OFFICE_TEST_MAIN(TestResultDocumentFiles)
#include "tst_resultDocumentFiles.moc"
