/*
 * Exports the card of an account through Word and Excel templates and compares the result with the
 * card on screen and with balances worked out independently by sqlite3 and Python. initTestCase()
 * changes the base while the project is closed, then reopens it and extends the structure in
 * memory; the tests share that one project and window. A typical test puts a template in place,
 * builds a form and its view, loads a record, exports it and reads the file back through soffice.
 * The last test breaks exports off halfway and checks that the office is closed and no document is
 * shown.
 */
#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "OM/field/omObjField.h"
#include "OM/form/omFormBal.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/omObject.h"
#include "aDetail/avCardBal.h"
#include "documents/BalanceDocument.h"
#include "mainWindow/MainWindow.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeObject.h"
#include "view/viewFormBal.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace Enums;

// A balance form's documents made in the private office from Word and Excel templates, on the
// request engine's example project: the form lists Accounts (2) with their incomes (8) and
// expenses (9); account 42 has four card rows, account 43 none. Accounts get an Object field
// Owner (3) to Clients, whose City leads on to Cities.
class TestBalanceDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void workbookRepeatsTheRegionPerCardRow();
    void textDocumentFillsEveryRegionAndTheFilters();
    void emptyCardAndOlderWordFillAlike();
    void interruptedExportsLeaveNoDocument();

private:
    std::unique_ptr<omFormBal> balanceForm(bool ownerFilter) const;
    // The template of the fixtures under the form's template folder as the name.
    void provideTemplate(const QString &fixture, const QString &name) const;
    // Makes the document of the account; the shown file, or empty.
    QString exportDocument(viewFormBal *view, const QString &templateName, FileOpenerRecorder *desktop) const;
    // The shown files as texts (Writer) or their first sheets as CSV (Calc) through soffice.
    QStringList converted(const QStringList &shown, bool sheet);
    // Read through the sqlite3 shell before the window holds the base.
    QStringList m_balances;
    QString m_cityTitle;

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
    QTemporaryDir m_out;
    // Numbers the output folders, so that no conversion finds files of an earlier one.
    int m_conversions = 0;
};

void TestBalanceDocuments::initTestCase()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    VEXA_REQUIRE_TOOL("python3");
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_project.close();
    // One more income and one more expense bring account 42 to four card rows. The new column f3
    // stores the Owner field added below; every account gets client 42 as its owner. Account 43
    // has neither incomes nor expenses.
    QCOMPARE(m_project.fixture
                 ->shell("INSERT INTO t8 (f0, f3, f4, f6) VALUES (14, 42, 2457080, 300.25);"
                         "INSERT INTO t9 (f0, f5, f2, f3) VALUES (15, 42, 2457095, 50);"
                         "ALTER TABLE t2 ADD COLUMN f3 INTEGER NOT NULL DEFAULT -1;"
                         "UPDATE t2 SET f3 = 42;"
                         "INSERT INTO t2 (f0, f1, f3) VALUES (43, 'Empty', 42);")
                 .exitCode,
             0);
    // Incomes count as positive and expenses as negative, in date order. Python adds them up row
    // by row: 300.25 followed by -50 would print 300.25 250.25. The expected balances thus never
    // pass through the program under test.
    const ToolResult csv = runTool("sqlite3", {"-csv", m_project.fixture->basePath(),
                                               "SELECT f4, f6 FROM t8 WHERE f3 = 42 UNION ALL "
                                               "SELECT f2, -f3 FROM t9 WHERE f5 = 42 ORDER BY 1;"});
    const ToolResult sums = runTool("python3", {"-c", "import csv,sys,itertools\n"
                                                      "rows=[float(r[1]) for r in csv.reader(sys.stdin)]\n"
                                                      "print(' '.join('%.2f' % s for s in itertools.accumulate(rows)))"},
                                    QString(), csv.out);
    m_balances = QString::fromUtf8(sums.out).trimmed().split(' ');
    QCOMPARE(m_balances.size(), 4);
    const ToolResult city = runTool("sqlite3", {m_project.fixture->basePath(),
                                                "SELECT f2 FROM t4 WHERE f0 = (SELECT f7 FROM t3 WHERE f0 = 42);"});
    m_cityTitle = QString::fromUtf8(city.out).trimmed();
    // An empty title would look the same as a value that was never filled, and the later
    // comparisons would prove nothing.
    QVERIFY(!m_cityTitle.isEmpty());
    // Only now may the window load the base. The changes to the structure below belong to this
    // window, so they have to follow the reopening.
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
    // The 3 given here is the field's number and matches the column f3 added to t2. The 3 on the
    // next line is another thing: the object Clients that the field links to.
    auto owner = static_cast<omObjField *>(omField::createField(FFT_Object, 3, "Owner"));
    owner->linkedObjectId = 3;
    m_window->getObject(2)->fields << owner;
    m_window->getConstants()->insert("VAT", "20%");
    m_window->resize(1000, 600);
    m_window->show();
}

void TestBalanceDocuments::cleanupTestCase()
{
    m_project.close();
}

// The caller owns the form, while a view gets only a plain pointer to it. Declare the form before
// the view, so that it is destroyed after it.
std::unique_ptr<omFormBal> TestBalanceDocuments::balanceForm(bool ownerFilter) const
{
    std::unique_ptr<omFormBal> form = ExampleProject::accountBalanceForm();
    if (ownerFilter) {
        // Field 3 is Owner, so the filter starts with the client Anna, whose city the text
        // template asks for.
        omFormBalField *filter = omFormBalField::createField(FFT_Object, 3);
        filter->filterInitial = "Anna";
        filter->filterMode = 1;
        form->filterFields << filter;
    }
    return form;
}

void TestBalanceDocuments::provideTemplate(const QString &fixture, const QString &name) const
{
    const QDir project(m_window->projectFolder(m_window->projectName));
    const QString folder = project.filePath("Account balance");
    QDir().mkpath(folder);
    // Several tests provide the same names, and QFile::copy() does not overwrite an existing file.
    QFile::remove(QDir(folder).filePath(name));
    QVERIFY(QFile::copy(QDir(VEXA_OFFICE_FIXTURES).filePath(fixture), QDir(folder).filePath(name)));
}

QString TestBalanceDocuments::exportDocument(viewFormBal *view, const QString &templateName,
                                             FileOpenerRecorder *desktop) const
{
    const int before = desktop->opened.size();
    view->exportToOfficeClicked(templateName);
    // Exactly one new file must have been shown. None at all, or more than one, counts as a
    // failure and gives an empty string.
    return desktop->opened.size() == before + 1 ? desktop->opened.last() : QString();
}

QStringList TestBalanceDocuments::converted(const QStringList &shown, bool sheet)
{
    // One office for all the files: each start of soffice is slow.
    const QString folder = m_out.filePath(QString::number(++m_conversions));
    const QString profile = "-env:UserInstallation=file://" + m_out.filePath("profile");
    const ToolResult made = runTool(
        "soffice", QStringList{profile, "--headless", "--convert-to",
                               sheet ? "csv:Text - txt - csv (StarCalc):44,34,76" : "txt:Text (encoded):UTF8",
                               "--outdir", folder}
                       + shown);
    QStringList texts;
    for (const QString &file : shown) {
        // The output is named after the base name alone, so "a.doc" and "a.docx" would share one
        // text file. Callers that convert several files give them different base names first.
        QFile out(QDir(folder).filePath(QFileInfo(file).completeBaseName() + (sheet ? ".csv" : ".txt")));
        // A failed conversion yields an empty text for each file, so the list is as long as the
        // input and callers may index it.
        texts << (made.exitCode == 0 && out.open(QIODevice::ReadOnly)
                      ? QString::fromUtf8(out.readAll()).remove(QChar(0xFEFF)).remove('\r')
                      : QString());
    }
    return texts;
}

void TestBalanceDocuments::workbookRepeatsTheRegionPerCardRow()
{
    std::unique_ptr<omFormBal> form = balanceForm(false);
    provideTemplate("balancesheet.xltx", "Stock.xltx");
    FileOpenerRecorder desktop;
    viewFormBal view(m_window, form.get());
    m_window->connectRequests(&view);
    view.show();
    view.LoadData(42);
    const QList<QStringList> card = view.cardPane()->getTableData();
    // Four card rows and one leading row, which the comparisons below skip.
    QCOMPARE(card.size(), 5);
    const QString shown = exportDocument(&view, "Stock.xltx", &desktop);
    QVERIFY2(!shown.isEmpty(), "no workbook shown");
    QTRY_VERIFY(!m_window->isProgressShown());

    // Markers in rows 5 and 9: the three rows between them stand four times from row 5 on, in
    // the card's order, and what stood in row 10 now stands in row 17.
    const QStringList lines = converted({shown}, true).first().split('\n');
    // Guards the fixed indexes below, of which 16 is the highest.
    QVERIFY2(lines.size() >= 17, qPrintable(lines.join('\n')));
    QCOMPARE(lines.at(0).section(',', 0, 0), QString("Constant 20%"));
    QStringList balances;
    for (int copy = 0; copy < 4; ++copy) {
        // The card's columns: Operation, Date, Income, Expense, Balance.
        const QStringList &row = card.at(copy + 1);
        // Each copy takes three lines: they start at index 4, 7, 10 and 13, which are sheet rows
        // 5, 8, 11 and 14. The last copy ends at index 15, so "after" follows at 16.
        const QString first = lines.at(4 + copy * 3);
        QCOMPARE(first.section(',', 0, 0), row.at(1));
        // Column F repeats the date. It is the column hidden by the template, so this shows that
        // hidden cells are filled as well.
        QCOMPARE(first.section(',', 5, 5), row.at(1));
        QCOMPARE(lines.at(5 + copy * 3).section(',', 0, 0), "detail of " + row.at(1));
        QCOMPARE(lines.at(6 + copy * 3).section(',', 0, 0), QString("-"));
        balances << first.section(',', 3, 3);
    }
    QCOMPARE(balances, m_balances);
    QCOMPARE(lines.at(16).section(',', 0, 0), QString("after"));

    // The column the template hid is hidden in the workbook shown.
    const ToolResult hidden = runTool(
        "python3", {"-c", "import re, sys, zipfile\n"
                          "x = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
                          "cols = [c for c in re.findall(r'<col [^>]*>', x) if re.search(r'hidden=\"(1|true)\"', c)]\n"
                          "print(any(int(re.search(r'min=\"(\\d+)\"', c).group(1)) <= 6 <= "
                          "int(re.search(r'max=\"(\\d+)\"', c).group(1)) for c in cols))",
                    shown});
    // One col element can span several columns, so the script asks whether 6, the number of column
    // F, lies between min and max of a hidden one.
    QCOMPARE(QString::fromUtf8(hidden.out).trimmed(), QString("True"));
}

void TestBalanceDocuments::textDocumentFillsEveryRegionAndTheFilters()
{
    const QString cityTitle = m_cityTitle;
    provideTemplate("balancetext.dotx", "Statement.dotx");
    FileOpenerRecorder desktop;
    QStringList shown;
    QList<QList<QStringList>> cards;
    // The order matters: the results without the filter land at index 0 and those with it at index
    // 1, which is how the second loop picks them.
    for (const bool filtered : {false, true}) {
        std::unique_ptr<omFormBal> form = balanceForm(filtered);
        viewFormBal view(m_window, form.get());
        m_window->connectRequests(&view);
        view.show();
        // A first load with a filter row asks for the filter values only.
        view.LoadData(42);
        view.LoadData(42);
        cards << view.cardPane()->getTableData();
        QCOMPARE(cards.last().size(), 5);
        shown << exportDocument(&view, "Statement.dotx", &desktop);
        QVERIFY2(!shown.last().isEmpty(), "no document shown");
        QCOMPARE(view.document().filterObjectValues().value("[Owner.City.Title]"), filtered ? cityTitle : QString());
        // The flag prints as 0 or 1, giving statement0.docx and statement1.docx. The two need
        // different base names because converted() puts them into one folder.
        QFile::rename(shown.last(), m_out.filePath(QString("statement%1.docx").arg(filtered)));
        shown.last() = m_out.filePath(QString("statement%1.docx").arg(filtered));
    }
    const QStringList texts = converted(shown, false);
    for (int filtered = 0; filtered < 2; ++filtered) {
        const QStringList lines = texts.at(filtered).split('\n');
        QStringList first;
        QStringList second;
        for (const QStringList &row : cards.at(filtered).mid(1)) {
            // Row cells 1 to 4 are date, income, expense and balance. The first region prints date
            // and balance after "A", the second all four after "B".
            first << "A " + row.at(1) + " " + row.at(4);
            second << "B " + row.at(1) + " " + row.at(2) + " " + row.at(3) + " " + row.at(4);
        }
        // The whole lists are compared, so a missing, doubled or misplaced row fails as well.
        QCOMPARE(lines.filter(QRegularExpression("^A ")), first);
        QCOMPARE(lines.filter(QRegularExpression("^B ")), second);
        QVERIFY2(!texts.at(filtered).contains("Account balance"), qPrintable(texts.at(filtered)));
        // The constant is filled with or without an object filter; the record chosen in the
        // filter reaches its client's city.
        QCOMPARE(lines.first(),
                 filtered ? "Constant 20% city " + cityTitle : QString("Constant 20% city [Owner.City.Title]"));
    }
}

void TestBalanceDocuments::emptyCardAndOlderWordFillAlike()
{
    std::unique_ptr<omFormBal> form = balanceForm(false);
    provideTemplate("balancetext.dotx", "Statement.dotx");
    provideTemplate("balancetext.dot", "Statement.dot");
    FileOpenerRecorder desktop;
    viewFormBal view(m_window, form.get());
    m_window->connectRequests(&view);
    view.show();
    QStringList shown;
    // Fills the list record by record: index 0 and 1 are account 42 from the dotx and the dot
    // template, 2 and 3 the same for account 43.
    for (const int record : {42, 43}) {
        view.LoadData(record);
        for (const auto &kind : QList<QPair<int, QString>>{{16, "Statement.dotx"}, {11, "Statement.dot"}}) {
            // The version is switched together with the template kind. It is not put back here:
            // the window is shared, and the last value set is 11.
            m_window->wordVersion = kind.first;
            const QString made = exportDocument(&view, kind.second, &desktop);
            QVERIFY2(!made.isEmpty(), qPrintable(kind.second));
            // Record and version make the base name unique, such as card42-16; the suffix is taken
            // over from the file that was made.
            shown << m_out.filePath(QString("card%1-%2.%3").arg(record).arg(kind.first).arg(QFileInfo(made).suffix()));
            QVERIFY(QFile::rename(made, shown.last()));
        }
    }
    QStringList texts = converted(shown, false);
    for (QString &text : texts)
        text = text.trimmed();
    QCOMPARE(texts.at(1), texts.at(0));
    QCOMPARE(texts.at(3), texts.at(2));
    // A card without rows leaves neither the regions nor their markers.
    QCOMPARE(texts.at(2).split('\n', Qt::SkipEmptyParts),
             (QStringList{"Constant 20% city [Owner.City.Title]", "First", "Second", "End"}));
    provideTemplate("balancesheet.xltx", "Stock.xltx");
    // The view still holds account 43, the last record of the loop.
    const QStringList lines = converted({exportDocument(&view, "Stock.xltx", &desktop)}, true).first().split('\n');
    QVERIFY2(lines.size() >= 5, qPrintable(lines.join('\n')));
    // Template rows 5 to 9, markers included, are gone, so row 10 moves up to row 5. The same sum
    // gives row 17 for four card rows: 10 - 5 + 4 * 3.
    QCOMPARE(lines.at(4).section(',', 0, 0), QString("after"));
}

void TestBalanceDocuments::interruptedExportsLeaveNoDocument()
{
    provideTemplate("balancetext.dotx", "Statement.dotx");
    FileOpenerRecorder desktop;
    QStringList members;
    // Records the name of each call made to the office, which is how the test sees that it was
    // told to quit. The handler refers to a local list, so the previous observer is put back at
    // the end.
    const OfficeObject::CallObserver previous =
        OfficeObject::setCallObserver([&members](const QString &, const QString &member, const QVariantList &) {
            members << member;
        });
    {
        // The filter values request is refused.
        std::unique_ptr<omFormBal> form = balanceForm(true);
        viewFormBal view(m_window, form.get());
        // Stands in for connectRequests(): the request for the filter values is answered with a
        // failure at once, and the others go on to the window as usual.
        connect(&view, &viewFormBal::RequestData, m_window, [&](Enums::RCode code, QByteArray payload) {
            if (code == RC_ExportOfficeFilters)
                view.requestFailed(RC_Err_OfficeExport);
            else
                m_window->sendRequest(&view, code, payload, true);
        });
        view.show();
        view.LoadData(42);
        view.LoadData(42);
        QCOMPARE(view.cardPane()->getTableData().size(), 5);
        QVERIFY(exportDocument(&view, "Statement.dotx", &desktop).isEmpty());
        QVERIFY(members.contains("Quit()"));
        // The progress display may close a little later, so this keeps events running until it is
        // gone or the time is up.
        QTRY_VERIFY(!m_window->isProgressShown());
    }
    // Without this the Quit() of the first export would satisfy the check on the second.
    members.clear();
    {
        // Another program takes the clipboard while the rows are pasted.
        std::unique_ptr<omFormBal> form = balanceForm(false);
        viewFormBal view(m_window, form.get());
        m_window->connectRequests(&view);
        view.show();
        view.LoadData(42);
        bool taken = false;
        const QMetaObject::Connection watch =
            connect(OfficeClipboard::instance(), &OfficeClipboard::changed, this, [&taken] {
                // Setting the other text is itself a clipboard change; the flag keeps the handler
                // from answering its own work.
                if (taken)
                    return;
                taken = true;
                // Runs in the next turn of the event loop, so the text arrives after the export's
                // own clipboard call has returned and before the export is through.
                QTimer::singleShot(0, [] { OfficeClipboard::setText("a longer text somebody else copied meanwhile"); });
            });
        // Has to exist before the export starts, because the message box holds up the call until
        // somebody presses OK.
        DialogAnswerer answerer;
        answerer.clickButton("OK");
        QVERIFY(exportDocument(&view, "Statement.dotx", &desktop).isEmpty());
        // The flag belongs to this block, while the clipboard object and the test live on.
        disconnect(watch);
        // One message and no more: an interruption is reported a single time.
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(answerer.seenTexts().value(0),
                 QString("Creation of the document interrupted: clipboard operation was performed."));
        QVERIFY(members.contains("Quit()"));
        QTRY_VERIFY(!m_window->isProgressShown());
    }
    OfficeObject::setCallObserver(previous);
}

VEXA_OFFICE_TEST_MAIN(TestBalanceDocuments)
#include "tst_balanceDocuments.moc"
