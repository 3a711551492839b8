#include "DialogAnswerer.h"
#include "DocumentReadBack.h"
#include "DocumentsButton.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "externalTool.h"
#include "officeTestMain.h"
#include "structureText.h"

#include "classes/Settings.h"
#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"

#include <QAbstractButton>
#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Every client in a list with the sum, the sums totalled; no card.
const char *const listForm =
    "<FR t=\"1\" id=\"41\" n=\"Client list\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /><F id=\"9\" t=\"2\" l=\"1\" tot=\"1\" /></FF></FR>";

struct Kind
{
    const char *name;
    const char *suffix;
    const char *filter;
    bool sheet;
};
const Kind kinds[] = {{"Word", "dotx", "MS Word 2007 XML Template", false},
                      {"Excel", "xltx", "Calc MS Excel 2007 XML Template", true},
                      {"Writer", "ott", "writer8_template", false},
                      {"Calc", "ots", "calc8_template", true}};

// A list's template: a head, the region of one row of name and value, the total.
struct ListSource
{
    const char *label;
    int formId;
    const char *folder;
    const char *value;
    int rows;
};
const ListSource lists[] = {{"result form of 10000 rows", 31, "Client orders", "Orders", 10000},
                            {"link form of 3000 records", 41, "Client list", "Sum", 3000}};

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// A flat text document, one paragraph per line; cells of a line are joined by ";".
QByteArray flatText(const QList<QStringList> &lines)
{
    QString paragraphs;
    for (const QStringList &line : lines)
        paragraphs += "<text:p>" + escaped(line.join(';')) + "</text:p>";
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
            + paragraphs + "</office:text></office:body></office:document>")
        .toUtf8();
}

// A flat spreadsheet of one sheet, a row per line.
QByteArray flatSheet(const QList<QStringList> &lines)
{
    QString rows;
    for (const QStringList &line : lines) {
        rows += "<table:table-row>";
        for (const QString &cell : line)
            rows += cell.isEmpty() ? QString("<table:table-cell/>")
                                   : "<table:table-cell office:value-type=\"string\"><text:p>" + escaped(cell)
                                         + "</text:p></table:table-cell>";
        rows += "</table:table-row>";
    }
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
            "<table:table table:name=\"Card\">"
            + rows + "</table:table></office:spreadsheet></office:body></office:document>")
        .toUtf8();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Documents as a user makes them through the Documents buttons hold what the form holds: every
// row of a result form's filter and every record of a link form's, not the page the list shows,
// with totals of the rows they hold, in each of the four kinds. Read back by the office.
class TestFullDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyRowOfTheFilter_data();
    void everyRowOfTheFilter();

private:
    // The template made from the flat file in the form's folder, under the name.
    bool makeTemplate(const QString &folder, const QString &name, const QByteArray &flat, const Kind &kind);
    // Presses the form's Documents button and chooses the template; the document shown, or
    // empty. Questions are answered Yes.
    QString pressDocuments(int formId, const QString &templateName, bool question);

    ExampleProject m_project;
    QTemporaryDir m_out;
    int m_made = 0;
};

void TestFullDocuments::initTestCase()
{
    VEXA_REQUIRE_TOOL("soffice");
    QVERIFY(m_out.isValid());
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    MainWindow *window = m_project.window;
    QVERIFY(window->structure()->storeChanges({}, {structureText::form(listForm)}));
    const int wordVersion = Settings::wordVersion();
    const int excelVersion = Settings::excelVersion();
    QSignalSpy checked(&window->settings, &Settings::OpenOfficeCheckFinished);
    window->settings.checkOpenOffice();
    QVERIFY(checked.wait(30000));
    QVERIFY2(wordVersion > 11 && excelVersion > 11 && checked.first().first().toBool(), "the office programs are not found");
    window->wordVersion = wordVersion;
    window->excelVersion = excelVersion;
    window->officeSuiteFound = true;

    const QDir project(window->projectFolder(window->projectName));
    for (const ListSource &list : lists) {
        const QList<QStringList> lines{{"Rows"},
                                       {QString("[%1...]").arg(window->getForm(list.formId)->name)},
                                       {"[Name]", QString("[%1]").arg(list.value)},
                                       {QString("[...%1]").arg(window->getForm(list.formId)->name)},
                                       {"Total", QString("[total.%1]").arg(list.value)}};
        for (const Kind &kind : kinds)
            QVERIFY(makeTemplate(project.filePath(list.folder), QString("rows ") + kind.name,
                                 kind.sheet ? flatSheet(lines) : flatText(lines), kind));
    }
    window->resize(1100, 700);
    window->show();
}

void TestFullDocuments::cleanupTestCase()
{
    m_project.close();
}

bool TestFullDocuments::makeTemplate(const QString &folder, const QString &name, const QByteArray &flat, const Kind &kind)
{
    const QString flatPath = m_out.filePath(QString("flat%1.%2").arg(++m_made).arg(kind.sheet ? "fods" : "fodt"));
    if (!QDir().mkpath(folder) || !writeFile(flatPath, flat))
        return false;
    const QString profile = "-env:UserInstallation=file://" + m_out.filePath("template-profile");
    const ToolResult made = runTool("soffice", {profile, "--headless", "--norestore", "--convert-to",
                                                QString(kind.suffix) + ':' + kind.filter, "--outdir", m_out.path(), flatPath});
    const QString converted = m_out.filePath(QFileInfo(flatPath).completeBaseName() + '.' + kind.suffix);
    return made.exitCode == 0 && QFile::rename(converted, QDir(folder).filePath(name + '.' + kind.suffix));
}

QString TestFullDocuments::pressDocuments(int formId, const QString &templateName, bool question)
{
    MainWindow *window = m_project.window;
    QAbstractButton *button = nullptr;
    if (!ExampleProject::openForDocuments(window, formId, &button) || !button)
        return QString();
    DialogAnswerer answers;
    FileOpenerRecorder desktop;
    DocumentsButton::chooseTemplate(&answers, templateName);
    if (question)
        answers.clickButton("Yes");
    button->click();
    if (!QTest::qWaitFor([&desktop] { return !desktop.opened.isEmpty(); }, 240000))
        return QString();
    if (!QTest::qWaitFor([window] { return !window->isProgressShown(); }, 10000) || answers.unexpected() != 0)
        return QString();
    return desktop.opened.first();
}

void TestFullDocuments::everyRowOfTheFilter_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("kind");
    for (int list = 0; list < int(std::size(lists)); ++list) {
        for (int kind = 0; kind < int(std::size(kinds)); ++kind)
            QTest::newRow(qPrintable(QString("%1, %2").arg(lists[list].label, kinds[kind].name))) << list << kind;
    }
}

// The document of a list holds a row for every record of the filter (the list shows 1000 at
// a time), and its total is the sum of its rows, as the base has it.
void TestFullDocuments::everyRowOfTheFilter()
{
    QFETCH(int, list);
    QFETCH(int, kind);
    const ListSource &source = lists[list];
    QSqlDatabase *base = m_project.window->getDB(false);
    QVERIFY(base->transaction());
    const auto rollback = qScopeGuard([base] { base->rollback(); });
    QSqlQuery query(*base);
    // Further clients, each with a sum and an order in the result form's period.
    QVERIFY(query.exec("SELECT COUNT(*) FROM t3") && query.next());
    QVERIFY(ExampleProject::addClients(base, source.rows - query.value(0).toInt(), true));
    QVERIFY(query.exec(source.formId == 31 ? "SELECT printf('%.2f', TOTAL(t12.f14)) FROM t12 JOIN t3 ON t12.f3 = t3.f0 "
                                             "WHERE t12.f9 BETWEEN 2457050 AND 2457060"
                                           : "SELECT printf('%.2f', TOTAL(f9)) FROM t3")
            && query.next());
    const QString total = query.value(0).toString();

    const QString shown = pressDocuments(source.formId, QString("rows ") + kinds[kind].name, source.formId == 31);
    QVERIFY2(!shown.isEmpty(), "no document is shown");
    // Read back alone: a reading converts every document kept with it.
    const QString row = QTest::currentDataTag();
    const QString folder = m_out.filePath(QString("rows%1").arg(list * 10 + kind));
    QVERIFY(QDir().mkpath(folder));
    DocumentReadBack document(folder);
    QVERIFY(document.keep(row, shown, kinds[kind].sheet, {}));
    const QStringList lines = document.text(row).split('\n', Qt::SkipEmptyParts);
    // A sheet's rows are as wide as its widest.
    QVERIFY2(lines.size() > 2 && lines.first().section(';', 0, 0) == "Rows", qPrintable(lines.mid(0, 3).join('\n')));
    int rows = 0;
    double sum = 0;
    QString totalShown;
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(';');
        QCOMPARE(cells.size(), 2);
        if (cells.first() == "Total") {
            totalShown = cells.at(1);
            break;
        }
        ++rows;
        sum += cells.at(1).toDouble();
    }
    QCOMPARE(rows, source.rows);
    QCOMPARE(QString::number(sum, 'f', 2), total);
    QCOMPARE(totalShown, total);
}

VEXA_OFFICE_TEST_MAIN(TestFullDocuments)
#include "tst_fullDocuments.moc"
