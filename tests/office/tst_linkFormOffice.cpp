#include "LinkFormProject.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "mainWindow/MainWindow.h"
#include "view/viewFormLink.h"

#include <QDir>
#include <QImage>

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
    LinkFormProject m_project;
};

void TestLinkFormOffice::initTestCase()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    const QString fixtures = VEXA_OFFICE_FIXTURES;
    QVERIFY(m_project.addTemplate(fixtures + "/linklist.ott", 41, "list.ott"));
    QVERIFY(m_project.addTemplate(fixtures + "/linkcalclist.ots", 41, "list.ots"));
    QVERIFY(m_project.addTemplate(fixtures + "/linkcard.ott", 40, "card.ott"));
    QVERIFY(m_project.addTemplate(fixtures + "/linkcalccard.ots", 40, "card.ots"));
}

void TestLinkFormOffice::cleanupTestCase()
{
    m_project.close();
}

void TestLinkFormOffice::documents_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("golden");
    // Anna and Bob, by name; Ivan is filtered out. Both regions of each list are repeated; a
    // region that begins with a paragraph break leaves the empty paragraph of its markers. A
    // sheet shows the amounts with the decimals the program shows.
    QTest::newRow("Writer list") << 41 << "list.ott"
                                 << "Clients, total 1244.50, VAT 20\n"
                                    "Filter: 5 to 2000, born 01.01.2000 to 31.12.2000, name .\n"
                                    "Anna: 1234.50 (Minsk)\nBob: 10.00 (Vilnius)\n\n"
                                    "Short: ANNA BOB end";
    QTest::newRow("Calc list") << 41 << "list.ots"
                               << "Clients;1244.50;20;\n5;2000;01.01.2000;31.12.2000\nAnna;1234.50;Minsk;\nBob;10.00;Vilnius;\n"
                                  "Short;;;\nANNA;tilde;;\nBOB;tilde;;\nend;;;";
    // Anna's orders and projects, and her orders once more in a second region; Del(3) takes
    // "xyz", the condition on Open the four letters before it; the row of Del(1) goes; pictures
    // stand where their placeholders were.
    QTest::newRow("Writer card") << 40 << "card.ott"
                                 << "Anna born 01.01.2000 in Minsk !\nOrders:\nA-17 150.00\nA-17 150.00\nA-18 99.90\n\n"
                                    "Projects: Bridge (lead); Tunnel (); \nAgain: A-17, A-17, A-18, \nPictures:    Keep [Unknown]";
    QTest::newRow("Calc card") << 40 << "card.ots"
                               << "Anna;01.01.2000;Minsk\nA-17;150.00;\nA-17;150.00;\nA-18;99.90;\nBridge;lead;\nTunnel;;\n"
                                  "A-17;;\nA-17;;\nA-18;;\n;;[Unknown]\nlast;;";
}

void TestLinkFormOffice::documents()
{
    QFETCH(int, formId);
    QFETCH(QString, templateName);
    QFETCH(QString, golden);
    viewFormLink *view = m_project.openForm(formId);
    QVERIFY(view);
    QCOMPARE(view->currentRecordId, 42);
    const QString shown = LinkFormProject::exportDocument(view, templateName);
    QVERIFY2(!shown.isEmpty(), "nothing shown");
    QVERIFY(!view->exportRunning());
    QVERIFY(!view->exportPictures);
    QTRY_VERIFY(!m_project.window->isProgressShown());
    const QString kept = m_project.out.filePath(QFileInfo(templateName).suffix() + "-" + QFileInfo(templateName).baseName() + "."
                                        + QFileInfo(shown).suffix());
    QVERIFY(QFile::rename(shown, kept));
    QCOMPARE(m_project.convertedText(kept), golden);
    QVERIFY(QFileInfo::exists(QDir(m_project.resource).filePath("barcode_logo.png")));
}

void TestLinkFormOffice::picturesAreEmbedded()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("zbarimg");
    const QString card = m_project.out.filePath("ott-card.odt");
    QVERIFY2(QFileInfo::exists(card), "the Writer card was not made");
    const QString pictures = m_project.out.filePath("pictures");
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
        codes << barcodeRead(image, m_project.out.path(), false);
    }
    codes.sort();
    QCOMPARE(codes, (QStringList{"CODE-128:Anna", "EAN-13:" + LinkFormProject::eanCode + "1"}));
    QCOMPARE(plain, 1);
}

void TestLinkFormOffice::clipboardTakenBreaksOff()
{
    viewFormLink *view = m_project.openForm(41);
    QVERIFY(view);
    QString shown;
    QCOMPARE(LinkFormProject::exportWithClipboardTaken(view, "list.ott", &shown),
             QStringList{"Creation of the document interrupted: clipboard operation was performed."});
    QVERIFY(shown.isEmpty());
    QVERIFY(!view->wordDoc);
    QVERIFY(!view->exportRunning());
    QTRY_VERIFY(!m_project.window->isProgressShown());
    // The office goes on: the next export is made.
    QVERIFY(!LinkFormProject::exportDocument(view, "list.ott").isEmpty());
}

VEXA_OFFICE_TEST_MAIN(TestLinkFormOffice)
#include "tst_linkFormOffice.moc"
