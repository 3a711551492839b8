#include "DialogAnswerer.h"
#include "DocumentsButton.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "externalTool.h"
#include "officeTestMain.h"
#include "structureText.h"

#include "classes/Settings.h"
#include "mainWindow/MainWindow.h"
#include "office/CalcAutomation.h"
#include "office/WriterAutomation.h"
#include "structure/StructureOwner.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Anna's card as a scanner sees it: an EAN-13 and an Interleaved 2 of 5 of her code, a Code 128
// of her name and one of her card number, whose 21 symbols fill the 250 pixels of a Code 128
// picture with modules one pixel wide.
const QString code = "590123412345";
const QString cardNumber = "VEXA-CLUB-2026-731";
const QStringList cardPlaceholders{"[Barcode(Status)]", "[Code25(Status)]", "[Code128(Name)]", "[Code128(Tags)]"};
const QStringList cardCodes{"CODE-128:Anna", "CODE-128:" + cardNumber, "EAN-13:" + code + "7", "I2/5:" + code};

// The card of Clients with their orders: Anna's photo, and below it each order's code as a
// Code 128 and its number as an EAN-13 in the child list; one code as long as the card number.
// zbarimg reads a symbol once a page however often it stands there: each order's are its own.
const QString orderNumber = "VEXA-ORDER-2026-7310";
const QString orderCode = "A-19";
const QStringList orderNos{"400638133393", "978020137962", "761234567890"};
const char *const cardForm =
    "<FR t=\"1\" id=\"40\" n=\"Client card\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" tabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /></FF>"
    "<CC><C n=\"Orders\" c_oid=\"12\" rel=\"1\" ctrl=\"1\" /></CC></FR>";
const QStringList orderPlaceholders{"[Name]",          "[Image(Name)]", "[Orders...]",
                                    "[Code128(Code)]", "[Barcode(No)]", "[...Orders]"};
// Every barcode of every order.
const QStringList orderCodes{"CODE-128:A-17",        "CODE-128:" + orderCode, "CODE-128:" + orderNumber,
                             "EAN-13:4006381333931", "EAN-13:7612345678900", "EAN-13:9780201379624"};
// The photo, of a colour no barcode has.
const QRgb photoColour = qRgb(0, 160, 80);

struct Row
{
    const char *label;
    int id;             // the record window's object (3) or the form
    const char *suffix; // the template's
};

const Row rows[] = {
    {"record window, Word", 3, "dotx"},
    {"record window, Word 97", 3, "dot"},
    {"record window, Writer", 3, "ott"},
    {"record window, Excel", 3, "xltx"},
    {"record window, Excel 97", 3, "xlt"},
    {"record window, Calc", 3, "ots"},
    {"link card's child list, Word", 40, "dotx"},
    {"link card's child list, Writer", 40, "ott"},
    {"link card's child list, Excel", 40, "xltx"},
    {"link card's child list, Excel 97", 40, "xlt"},
    {"link card's child list, Calc", 40, "ots"},
};

bool isSheet(const QString &suffix)
{
    return suffix.startsWith("x") || suffix == "ots";
}

} // namespace

// Barcodes as a scanner meets them on paper: documents made through the Documents buttons of
// the record window and of a link form's card, in every kind of template, printed to PDF by the
// office, each page rendered at 200 dots an inch and read by zbarimg. Every barcode reads, each
// of a card's child rows' in text documents and sheets alike, and the card's photo stands whole
// beside them.
class TestBarcodeDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void makeDocument_data();
    void makeDocument();
    void scannedAt200Dpi_data();
    void scannedAt200Dpi();

private:
    // A template of the suffix holding the placeholders (one paragraph each, or one cell each of
    // the first column, in every rowStep-th row), made in the private office in the folder.
    static bool makeTemplate(const QString &path, const QStringList &placeholders, int rowStep);
    // What zbarimg reads of every page of the documents at 200 dots an inch, by document, and
    // how the photo shows on them.
    void scanAll();
    // How the photo shows on the pages: "whole" when it stands on one page and nothing covers
    // any of it, else what is wrong.
    static QString photoShown(const QStringList &pages);

    ExampleProject m_project;
    QTemporaryDir m_out;
    QHash<QString, QString> m_documents;
    QHash<QString, QStringList> m_read;
    QHash<QString, QString> m_photos;
};

void TestBarcodeDocuments::initTestCase()
{
    VEXA_REQUIRE_TOOL("soffice");
    VEXA_REQUIRE_TOOL("pdftoppm");
    VEXA_REQUIRE_TOOL("zbarimg");
    QVERIFY(m_out.isValid());
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    bool reopened = false;
    m_project.shellWhileClosed(QString("UPDATE t3 SET f10 = '%1', f8 = '%2' WHERE f0 = 42;"
                                       "UPDATE t12 SET f5 = '%3' WHERE f0 = 72;"
                                       "UPDATE t12 SET f5 = '%4' WHERE f0 = 71;"
                                       "UPDATE t12 SET f6 = %5 WHERE f0 = 40;"
                                       "UPDATE t12 SET f6 = %6 WHERE f0 = 71;"
                                       "UPDATE t12 SET f6 = %7 WHERE f0 = 72;")
                                   .arg(code, cardNumber, orderNumber, orderCode, orderNos.at(0), orderNos.at(1),
                                        orderNos.at(2)),
                               &reopened);
    QVERIFY(reopened);
    MainWindow *window = m_project.window;
    // Anna's photo, taller and wider than a cell.
    const QDir project(window->projectFolder(window->projectName));
    QImage photo(160, 120, QImage::Format_RGB32);
    photo.fill(photoColour);
    QVERIFY(project.mkpath("_resource") && photo.save(project.filePath("_resource/Anna.png")));
    QVERIFY(window->structure()->storeChanges({}, {structureText::form(cardForm)}));
    QSignalSpy checked(&window->settings, &Settings::OpenOfficeCheckFinished);
    window->settings.checkOpenOffice();
    QVERIFY(checked.wait(30000));
    QVERIFY2(checked.first().first().toBool(), "the office is not found");
    window->officeSuiteFound = true;
    window->wordVersion = 16;
    window->excelVersion = 16;
    window->resize(1100, 700);
    window->show();
}

void TestBarcodeDocuments::cleanupTestCase()
{
    m_project.close();
}

bool TestBarcodeDocuments::makeTemplate(const QString &path, const QStringList &placeholders, int rowStep)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    if (!isSheet(QFileInfo(path).suffix())) {
        WriterAutomation writer;
        if (!writer.open("private:factory/swriter", true, false))
            return false;
        writer.insertText(placeholders.join("\n"), true);
        const bool saved = writer.saveAs(path);
        writer.closeDocument();
        return saved;
    }
    CalcAutomation calc;
    if (!calc.open("private:factory/scalc", true, false))
        return false;
    for (int i = 0; i < placeholders.size(); ++i)
        calc.setCellText(placeholders.at(i), rowStep * i + 1, 1);
    const bool saved = calc.saveAs(path);
    calc.closeDocument();
    return saved;
}

void TestBarcodeDocuments::makeDocument_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(rows)); ++row)
        QTest::newRow(rows[row].label) << row;
}

void TestBarcodeDocuments::makeDocument()
{
    QFETCH(int, row);
    MainWindow *window = m_project.window;
    const Row &made = rows[row];
    const bool card = made.id == 3;
    const QString folder = QDir(window->projectFolder(window->projectName)).filePath(card ? "Clients" : "Client card");
    const QString name = QString("barcodes %1").arg(row);
    // A card's barcodes ten rows apart; the photo right above the child list, in the column of
    // its barcodes, which it would cover if they did not stand clear of it.
    QVERIFY(makeTemplate(QDir(folder).filePath(name + "." + made.suffix), card ? cardPlaceholders : orderPlaceholders,
                         card ? 10 : 1));

    QAbstractButton *button = nullptr;
    QVERIFY2(ExampleProject::openForDocuments(window, made.id, &button), "the window does not open");
    QVERIFY2(button, "no Documents button is offered");
    DialogAnswerer answers;
    FileOpenerRecorder desktop;
    DocumentsButton::chooseTemplate(&answers, name);
    button->click();
    QCOMPARE(answers.answered(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.opened.size(), 1, 30000);
    QTRY_VERIFY(!window->isProgressShown());
    QCOMPARE(answers.unexpected(), 0);
    const QString kept = m_out.filePath(QString("document%1.%2").arg(row).arg(QFileInfo(desktop.opened.first()).suffix()));
    QVERIFY(QFile::rename(desktop.opened.first(), kept));
    m_documents.insert(QTest::currentDataTag(), kept);
}

void TestBarcodeDocuments::scanAll()
{
    const QString profile = "-env:UserInstallation=file://" + m_out.filePath("profile");
    const ToolResult converted = runTool("soffice", QStringList{profile, "--headless", "--convert-to", "pdf", "--outdir",
                                                                m_out.filePath("pdf")}
                                                        + m_documents.values());
    if (converted.exitCode != 0)
        qWarning() << "soffice:" << converted.err;
    for (auto it = m_documents.constBegin(); it != m_documents.constEnd(); ++it) {
        const QString base = QFileInfo(it.value()).completeBaseName();
        const QString pages = m_out.filePath("pages-" + base);
        QDir().mkpath(pages);
        runTool("pdftoppm", {"-r", "200", "-png", m_out.filePath("pdf/" + base + ".pdf"), pages + "/page"});
        QStringList read;
        QStringList rendered;
        for (const QString &page : QDir(pages).entryList({"*.png"}, QDir::Files, QDir::Name)) {
            rendered << QDir(pages).filePath(page);
            const ToolResult scanned = runTool("zbarimg", {"-q", rendered.last()});
            read += QString::fromUtf8(scanned.out).split('\n', Qt::SkipEmptyParts);
        }
        read.sort();
        m_read.insert(it.key(), read);
        m_photos.insert(it.key(), photoShown(rendered));
    }
}

QString TestBarcodeDocuments::photoShown(const QStringList &pages)
{
    // The photo's pixels (its colour, give or take the PDF's compression) and the rectangle
    // around them: every pixel of it is the photo's when nothing covers it.
    const auto near = [](int a, int b) { return qAbs(a - b) < 40; };
    QString shown = "not shown";
    for (const QString &file : pages) {
        const QImage page = QImage(file).convertToFormat(QImage::Format_RGB32);
        QRect box;
        qint64 count = 0;
        for (int y = 0; y < page.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x) {
                if (near(qRed(line[x]), qRed(photoColour)) && near(qGreen(line[x]), qGreen(photoColour))
                    && near(qBlue(line[x]), qBlue(photoColour))) {
                    box |= QRect(x, y, 1, 1);
                    ++count;
                }
            }
        }
        if (count == 0)
            continue;
        if (shown != "not shown")
            return "on more than one page";
        // Four by three, as it was drawn (a text document's pictures are smaller than a sheet's);
        // a part covered at its edge would leave a rectangle of another shape.
        const double covered = 1.0 - double(count) / (qint64(box.width()) * box.height());
        if (box.width() < 150 || qAbs(box.width() * 3.0 / (box.height() * 4.0) - 1) > 0.03)
            shown = QString("%1 by %2 pixels").arg(box.width()).arg(box.height());
        else
            shown = covered > 0.01 ? QString("%1% covered").arg(qRound(covered * 100)) : QString("whole");
    }
    return shown;
}

void TestBarcodeDocuments::scannedAt200Dpi_data()
{
    makeDocument_data();
}

void TestBarcodeDocuments::scannedAt200Dpi()
{
    QFETCH(int, row);
    QVERIFY2(m_documents.contains(QTest::currentDataTag()), "no document was made for this row");
    if (m_read.isEmpty())
        scanAll();
    const bool card = rows[row].id == 3;
    QCOMPARE(m_read.value(QTest::currentDataTag()).join(", "), (card ? cardCodes : orderCodes).join(", "));
    QCOMPARE(m_photos.value(QTest::currentDataTag()), QString(card ? "not shown" : "whole"));
}

VEXA_OFFICE_TEST_MAIN(TestBarcodeDocuments)
#include "tst_barcodeDocuments.moc"
