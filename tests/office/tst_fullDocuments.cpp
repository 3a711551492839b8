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
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Every client in a list with the sum, the sums totalled; no card.
const char *const listForm =
    "<FR t=\"1\" id=\"41\" n=\"Client list\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /><F id=\"9\" t=\"2\" l=\"1\" tot=\"1\" /></FF></FR>";
// The card of a client with the orders as a child list.
const char *const cardForm =
    "<FR t=\"1\" id=\"40\" n=\"Client card\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" tabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /></FF><CC><C n=\"Orders\" c_oid=\"12\" rel=\"1\" ctrl=\"1\" /></CC></FR>";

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

// The pictures of an OpenDocument spreadsheet's first sheet: per picture anchored in a cell its
// cell ("row:column", from 0), the rectangle it covers on the sheet (left, top, right and bottom
// in millimetres, from the rows' heights and the columns' widths) and its file in the document;
// "page" for one anchored to the page.
const char *const framesScript = R"(
import re, sys, zipfile
import xml.etree.ElementTree as E
T = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
D = 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0'
S = 'urn:oasis:names:tc:opendocument:xmlns:style:1.0'
G = 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'
X = 'http://www.w3.org/1999/xlink'
root = E.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))
def mm(length):
    number, unit = re.match(r'([-0-9.]+)([a-z]*)', length or '0').groups()
    return float(number) * {'in': 25.4, 'cm': 10.0, 'mm': 1.0, 'pt': 25.4 / 72}.get(unit, 1.0)
sizes = {}
for style in root.iter('{%s}style' % S):
    for tag, attribute in (('table-row-properties', 'row-height'), ('table-column-properties', 'column-width')):
        found = style.find('{%s}%s' % (S, tag))
        if found is not None and found.get('{%s}%s' % (S, attribute)):
            sizes[style.get('{%s}name' % S)] = mm(found.get('{%s}%s' % (S, attribute)))
table = next(root.iter('{%s}table' % T))
lefts = [0.0]
for column in table.iter('{%s}table-column' % T):
    for _ in range(min(int(column.get('{%s}number-columns-repeated' % T, '1')), 100)):
        lefts.append(lefts[-1] + sizes.get(column.get('{%s}style-name' % T), 22.58))
shapes = table.find('{%s}shapes' % T)
for frame in (shapes.iter('{%s}frame' % D) if shapes is not None else []):
    print('page')
row = 0
top = 0.0
for line in table.iter('{%s}table-row' % T):
    height = sizes.get(line.get('{%s}style-name' % T), 4.52)
    column = 0
    for cell in line:
        for frame in cell.iter('{%s}frame' % D):
            left = lefts[min(column, len(lefts) - 1)] + mm(frame.get('{%s}x' % G))
            y = top + mm(frame.get('{%s}y' % G))
            image = frame.find('{%s}image' % D)
            print('%d:%d %.2f %.2f %.2f %.2f %s' % (row, column, left, y, left + mm(frame.get('{%s}width' % G)),
                                                    y + mm(frame.get('{%s}height' % G)), image.get('{%s}href' % X)))
        column += int(cell.get('{%s}number-columns-repeated' % T, '1'))
    repeated = int(line.get('{%s}number-rows-repeated' % T, '1'))
    row += repeated
    top += height * min(repeated, 1000)
)";

} // namespace

// Documents as a user makes them through the Documents buttons hold what the form holds: every
// row of a result form's filter and every record of a link form's, not the page the list shows,
// with totals of the rows they hold, in each of the four kinds; a sheet card's child rows each
// with its barcode in its own cell, clear of the card's photo. Read back by the office.
class TestFullDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyRowOfTheFilter_data();
    void everyRowOfTheFilter();
    void barcodesOfSheetChildRows_data();
    void barcodesOfSheetChildRows();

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
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("zbarimg");
    QVERIFY(m_out.isValid());
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    MainWindow *window = m_project.window;
    QVERIFY(window->structure()->storeChanges({}, {structureText::form(listForm), structureText::form(cardForm)}));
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
    // The card: its photo and, below it, its barcode; an order's code, amount and barcode per
    // row of the child list.
    const QList<QStringList> card{{"Card of", "[Name]", "[Image(Status)]"},
                                  {"", "", "[Code128(Name,40)]"},
                                  {"[Orders...]"},
                                  {"[Code]", "[Amount]", "[Code128(Code,60)]"},
                                  {"[...Orders]"},
                                  {"end"}};
    for (const Kind &kind : kinds) {
        if (kind.sheet)
            QVERIFY(makeTemplate(project.filePath("Client card"), QString("codes ") + kind.name, flatSheet(card), kind));
    }
    // Anna's status is Open: the project image of that name is her photo, taller and wider
    // than a cell.
    QImage photo(160, 120, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QVERIFY(project.mkpath("_resource") && photo.save(project.filePath("_resource/Open.png")));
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

void TestFullDocuments::barcodesOfSheetChildRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("Excel") << "Excel";
    QTest::newRow("Calc") << "Calc";
}

// A sheet card's barcodes are pictures: the card's in its cell below the photo, an order's in
// its own row's cell; none covers another, and each reads back.
void TestFullDocuments::barcodesOfSheetChildRows()
{
    QFETCH(QString, kind);
    const QString shown = pressDocuments(40, "codes " + kind, false);
    QVERIFY2(!shown.isEmpty(), "no document is shown");
    // An Excel workbook is looked at as the office reads it into a spreadsheet of its own.
    QString sheet = m_out.filePath("codes-" + kind + '.' + QFileInfo(shown).suffix());
    QVERIFY(QFile::rename(shown, sheet));
    if (!sheet.endsWith(".ods")) {
        const QString profile = "-env:UserInstallation=file://" + m_out.filePath("read-profile");
        QCOMPARE(runTool("soffice", {profile, "--headless", "--norestore", "--convert-to", "ods", "--outdir",
                                     m_out.path(), sheet})
                     .exitCode,
                 0);
        sheet = m_out.filePath(QFileInfo(sheet).completeBaseName() + ".ods");
    }
    const ToolResult cells = runTool("python3", {qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/office/data/sheetCells.py", sheet});
    QCOMPARE(cells.exitCode, 0);
    // Anna's orders by code; the pictures stand where their placeholders were.
    QCOMPARE(QString::fromUtf8(cells.out), QString("sheet Card\nCard of|Anna|{picture}\n||{picture}\n"
                                                   "A-17|150.00|{picture}\nA-17|150.00|{picture}\nA-18|99.90|{picture}\nend\n"));

    const ToolResult frames = runTool("python3", {"-c", framesScript, sheet});
    QVERIFY2(frames.exitCode == 0, frames.err.constData());
    const QStringList placed = QString::fromUtf8(frames.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(placed.size(), 5);
    struct Placed
    {
        int row, column;
        double left, top, right, bottom;
    };
    QList<Placed> pictures;
    const QRegularExpression line("^(\\d+):(\\d+) (\\S+) (\\S+) (\\S+) (\\S+) (\\S+)$");
    QStringList codes;
    QTemporaryDir files;
    for (const QString &text : placed) {
        const QRegularExpressionMatch match = line.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        pictures << Placed{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toDouble(),
                           match.captured(4).toDouble(), match.captured(5).toDouble(), match.captured(6).toDouble()};
        const ToolResult pulled = runTool("python3", {"-c", "import sys, zipfile\n"
                                                            "open(sys.argv[3], 'wb').write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\n",
                                                      sheet, match.captured(7), files.filePath("picture.png")});
        QCOMPARE(pulled.exitCode, 0);
        const QString code = barcodeRead(QImage(files.filePath("picture.png")), m_out.path(), false);
        codes << (code.isEmpty() ? QString("photo") : code);
    }
    // The photo in C1, the card's barcode in C2 and each order's in its row; none covers
    // another.
    QCOMPARE(codes, (QStringList{"photo", "CODE-128:Anna", "CODE-128:A-17", "CODE-128:A-17", "CODE-128:A-18"}));
    for (int i = 0; i < pictures.size(); ++i) {
        const Placed &one = pictures.at(i);
        QCOMPARE(one.row, i);
        QCOMPARE(one.column, 2);
        for (int j = i + 1; j < pictures.size(); ++j) {
            const Placed &other = pictures.at(j);
            // A hundredth of a millimetre of rounding apart.
            const bool apart = one.bottom <= other.top + 0.01 || other.bottom <= one.top + 0.01
                               || one.right <= other.left + 0.01 || other.right <= one.left + 0.01;
            QVERIFY2(apart, qPrintable(placed.at(i) + " covers " + placed.at(j)));
        }
    }
}

VEXA_OFFICE_TEST_MAIN(TestFullDocuments)
#include "tst_fullDocuments.moc"
