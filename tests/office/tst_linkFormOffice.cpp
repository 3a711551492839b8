#include "DialogAnswerer.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "officeTestMain.h"
#include "structureText.h"

#include "MainWindow.h"
#include "OM/form/omFormLink.h"
#include "aFilter/avFilterLink.h"
#include "control/ctrlFilterNumber.h"
#include "office/OfficeClipboard.h"
#include "sdi/StructureOwner.h"
#include "view/viewFormLink.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

using namespace Enums;

namespace {

const QString eanCode = "400638133393";

// A list of Clients filtered by name, sum and birth date, and a card of one client with its
// orders (subordinate) and projects (through the equal-link object) as child lists.
const char *const listForm =
    "<FR t=\"1\" id=\"41\" n=\"Clients\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" f=\"1\" /><F id=\"6\" t=\"3\" l=\"1\" f=\"1\" /><F id=\"9\" t=\"2\" l=\"1\" f=\"1\" tot=\"1\" />"
    "</FF></FR>";
const char *const cardForm =
    "<FR t=\"1\" id=\"40\" n=\"Client card\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" tabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /></FF>"
    "<CC><C n=\"Orders\" c_oid=\"12\" rel=\"1\" ctrl=\"1\" /><C n=\"Projects\" c_oid=\"5\" rel=\"2\" ctrl=\"1\" /></CC></FR>";


} // namespace

// The documents of a link form in the private office, on the request engine: list and card
// templates of Writer and Calc filled, shown and read back as a user's office reads them.
class TestLinkFormOffice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void documents_data();
    void documents();
    void picturesAreEmbedded();
    void clipboardTakenBreaksOff();

private:
    // The view of the form with the template in its folder; the list form filtered to Anna
    // and Bob by sum and birth date.
    viewFormLink *openForm(int formId);
    // Exports the template; the file the desktop was asked to open, or empty.
    QString export_(viewFormLink *view, const QString &templateName);
    // The document as text (Writer) or as semicolon-separated rows (Calc).
    QString readBack(const QString &shown);

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
    QTemporaryDir m_out;
    QString m_resource;
};

void TestLinkFormOffice::initTestCase()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    m_project.close();
    QCOMPARE(m_project.fixture->shell(QString("UPDATE t3 SET f8 = '%1' WHERE f0 = 42;").arg(eanCode)).exitCode, 0);
    QVERIFY(m_project.reopen());
    m_window = m_project.window;
    QVERIFY(m_window->structure()->storeChanges({}, {structureText::form(listForm), structureText::form(cardForm)}));
    m_window->getConstants()->insert("VAT", "20");
    m_window->getConstants()->insert("a~b", "tilde");
    const QString project = m_window->projectFolder(m_window->projectName);
    m_resource = QDir(project).filePath("_resource");
    QVERIFY(QDir().mkpath(m_resource));
    // The picture of the status Open, and a project picture whose name begins like a barcode's.
    QImage open(30, 20, QImage::Format_RGB32);
    open.fill(Qt::red);
    QVERIFY(open.save(QDir(m_resource).filePath("Open.png")));
    QVERIFY(open.save(QDir(m_resource).filePath("barcode_logo.png")));
    for (const char *form : {"Clients", "Client card"})
        QVERIFY(QDir(project).mkpath(form));
    const QString fixtures = VEXA_OFFICE_FIXTURES;
    QVERIFY(QFile::copy(fixtures + "/linklist.ott", QDir(project).filePath("Clients/list.ott")));
    QVERIFY(QFile::copy(fixtures + "/linkcalclist.ots", QDir(project).filePath("Clients/list.ots")));
    QVERIFY(QFile::copy(fixtures + "/linkcard.ott", QDir(project).filePath("Client card/card.ott")));
    QVERIFY(QFile::copy(fixtures + "/linkcalccard.ots", QDir(project).filePath("Client card/card.ots")));
    m_window->resize(1100, 700);
    m_window->show();
}

void TestLinkFormOffice::cleanupTestCase()
{
    m_project.close();
}

viewFormLink *TestLinkFormOffice::openForm(int formId)
{
    m_window->showForm(formId, -1, false);
    auto view = m_window->findChild<viewFormLink *>(QStringLiteral("viewForm_%1").arg(formId));
    if (!view || formId != 41)
        return view;
    qobject_cast<ctrlFilterNumber *>(view->filterPane->control(9))->setValues(2, 5, 4, 2000);
    for (QLineEdit *edit : view->filterPane->findChildren<QLineEdit *>()) {
        if (edit->objectName().startsWith("begin"))
            edit->setText("01.01.2000");
        else if (edit->objectName().startsWith("end"))
            edit->setText("31.12.2000");
    }
    return view;
}

QString TestLinkFormOffice::export_(viewFormLink *view, const QString &templateName)
{
    FileOpenerRecorder desktop;
    QMetaObject::invokeMethod(view, "exportToOfficeClicked", Q_ARG(QString, templateName), Q_ARG(QString, QString()));
    return desktop.opened.value(0);
}

QString TestLinkFormOffice::readBack(const QString &shown)
{
    const bool sheet = !shown.endsWith(".odt");
    const QString profile = "-env:UserInstallation=file://" + m_out.filePath("profile");
    const QString folder = m_out.filePath(sheet ? "csv" : "txt");
    const QString filter = sheet ? "csv:Text - txt - csv (StarCalc):59,34,76" : "txt:Text (encoded):UTF8";
    if (runTool("soffice", {profile, "--headless", "--convert-to", filter, "--outdir", folder, shown}).exitCode != 0)
        return QString();
    QFile file(QDir(folder).filePath(QFileInfo(shown).completeBaseName() + (sheet ? ".csv" : ".txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QChar(0xFEFF));
    text.replace("\r\n", "\n");
    return text.trimmed();
}

void TestLinkFormOffice::documents_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("golden");
    // Anna and Bob, by name; Ivan is filtered out. Both regions of each list are repeated; a
    // region that begins with a paragraph break leaves the empty paragraph of its markers. Calc
    // reads a number written into a cell as a number.
    QTest::newRow("Writer list") << 41 << "list.ott"
                                 << "Clients, total 1244.50, VAT 20\n"
                                    "Filter: 5 to 2000, born 01.01.2000 to 31.12.2000, name .\n"
                                    "Anna: 1234.50 (Minsk)\nBob: 10.00 (Vilnius)\n\n"
                                    "Short: ANNA BOB end";
    QTest::newRow("Calc list") << 41 << "list.ots"
                               << "Clients;1244.5;20;\n5;2000;01.01.2000;31.12.2000\nAnna;1234.5;Minsk;\nBob;10;Vilnius;\n"
                                  "Short;;;\nANNA;tilde;;\nBOB;tilde;;\nend;;;";
    // Anna's orders and projects; Del(3) takes "xyz", the condition on Open the four letters
    // before it; the row of Del(1) goes; pictures stand where their placeholders were.
    QTest::newRow("Writer card") << 40 << "card.ott"
                                 << "Anna born 01.01.2000 in Minsk !\nOrders:\nA-17 150.00\nA-17 150.00\nA-18 99.90\n\n"
                                    "Projects: Bridge (lead); Tunnel (); \nPictures:    Keep [Unknown]";
    QTest::newRow("Calc card") << 40 << "card.ots"
                               << "Anna;01.01.2000;Minsk\nA-17;150;\nA-17;150;\nA-18;99.9;\nBridge;lead;\nTunnel;;\n"
                                  ";;[Unknown]\nlast;;";
}

void TestLinkFormOffice::documents()
{
    QFETCH(int, formId);
    QFETCH(QString, templateName);
    QFETCH(QString, golden);
    viewFormLink *view = openForm(formId);
    QVERIFY(view);
    QCOMPARE(view->currentRecordId, 42);
    const QString shown = export_(view, templateName);
    QVERIFY2(!shown.isEmpty(), "nothing shown");
    QVERIFY(!view->exportRunning());
    QVERIFY(!view->exportPictures);
    QTRY_VERIFY(!m_window->isProgressShown());
    const QString kept = m_out.filePath(QFileInfo(templateName).suffix() + "-" + QFileInfo(templateName).baseName() + "."
                                        + QFileInfo(shown).suffix());
    QVERIFY(QFile::rename(shown, kept));
    QCOMPARE(readBack(kept), golden);
    QVERIFY(QFileInfo::exists(QDir(m_resource).filePath("barcode_logo.png")));
}

void TestLinkFormOffice::picturesAreEmbedded()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("zbarimg");
    const QString card = m_out.filePath("ott-card.odt");
    QVERIFY2(QFileInfo::exists(card), "the Writer card was not made");
    const QString pictures = m_out.filePath("pictures");
    QVERIFY(QDir().mkpath(pictures));
    const ToolResult pulled = runTool("python3", {"-c", "import sys, zipfile\n"
                                                        "z = zipfile.ZipFile(sys.argv[1])\n"
                                                        "for i, n in enumerate(x for x in z.namelist() if x.startswith('Pictures/')):\n"
                                                        "    open('%s/%d.%s' % (sys.argv[2], i, n.split('.')[-1]), 'wb').write(z.read(n))\n",
                                                  card, pictures});
    QCOMPARE(pulled.exitCode, 0);
    QStringList codes;
    int plain = 0;
    for (const QString &name : QDir(pictures).entryList(QDir::Files)) {
        const QImage image(QDir(pictures).filePath(name));
        if (image.size() == QSize(30, 20)) {
            ++plain;
            continue;
        }
        QImage framed(image.width() + 80, image.height() + 40, QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter(&framed).drawImage(40, 20, image);
        const QString path = QDir(pictures).filePath("framed-" + name);
        framed.save(path);
        codes << QString::fromUtf8(runTool("zbarimg", {"-q", path}).out.trimmed());
    }
    codes.sort();
    QCOMPARE(codes, (QStringList{"CODE-128:Anna", "EAN-13:" + eanCode + "1"}));
    QCOMPARE(plain, 1);
}

void TestLinkFormOffice::clipboardTakenBreaksOff()
{
    viewFormLink *view = openForm(41);
    QVERIFY(view);
    // Another program takes the clipboard once the first region is on it.
    bool taken = false;
    QMetaObject::Connection taking = connect(OfficeClipboard::instance(), &OfficeClipboard::changed, this, [&taken] {
        if (taken)
            return;
        taken = true;
        QTimer::singleShot(0, [] { OfficeClipboard::setText("someone else's text"); });
    });
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    const QString shown = export_(view, "list.ott");
    disconnect(taking);
    QVERIFY(shown.isEmpty());
    QCOMPARE(answerer.seenTexts(),
             QStringList{"Creation of the document interrupted: clipboard operation was performed."});
    QVERIFY(!view->writerAutomation);
    QVERIFY(!view->exportRunning());
    QTRY_VERIFY(!m_window->isProgressShown());
    // The office goes on: the next export is made.
    QVERIFY(!export_(view, "list.ott").isEmpty());
}

VEXA_OFFICE_TEST_MAIN(TestLinkFormOffice)
#include "tst_linkFormOffice.moc"
