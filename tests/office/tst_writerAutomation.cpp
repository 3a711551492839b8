#include "testMain.h"

#include "office/OfficeSession.h"
#include "office/WriterAutomation.h"

#include <QTemporaryDir>

class TestWriterAutomation : public QObject
{
    Q_OBJECT
private slots:
    void newDocumentIsFilledAndSaved();
};

void TestWriterAutomation::newDocumentIsFilledAndSaved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("made.odt");
    {
        WriterAutomation writer;
        QVERIFY2(writer.hasDesktop(), qPrintable(OfficeSession::instance().lastError()));
        QVERIFY(writer.open("private:factory/swriter", true, false));
        QVERIFY(writer.insertText("Dear [Name], [name] stays.", true));
        writer.replaceAll("[Name]", "Smith");
        QCOMPARE(writer.documentText(), QString("Dear Smith, [name] stays."));
        QVERIFY(writer.saveAs(path));
        writer.closeDocument();
    }
    WriterAutomation again;
    QVERIFY(again.open(path, true, false));
    QCOMPARE(again.documentText(), QString("Dear Smith, [name] stays."));
    again.closeDocument();
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    initVexaResources();
    Translator translator(QStringLiteral("en"));
    translator.loadAll();
    TestWriterAutomation tc;
    const int result = QTest::qExec(&tc, argc, argv);
    OfficeSession::instance().shutdown();
    return result;
}
#include "tst_writerAutomation.moc"
