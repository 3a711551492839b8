#include "DialogAnswerer.h"
#include "DocumentReadBack.h"
#include "DocumentsButton.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "TemplateCreation.h"
#include "externalTool.h"
#include "officeTestMain.h"
#include "structureText.h"

#include "MainWindow.h"
#include "OM/form/omFormBal.h"
#include "aDetail/avCardBal.h"
#include "aList/avListResult.h"
#include "classes/Settings.h"
#include "office/CalcAutomation.h"
#include "office/OfficeSession.h"
#include "office/OfficeStarter.h"
#include "office/WriterAutomation.h"
#include "sdi/StructureOwner.h"
#include "view/viewFormBal.h"
#include "view/viewFormResult.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

using namespace DocumentsButton;

namespace {

enum Source { ResultList, BalanceCard, LinkCard };

struct SourceInfo
{
    const char *label;
    int formId;
};

const SourceInfo sources[] = {
    {"result list", 31},
    {"balance card", 60},
    {"link form card", 40},
};

// The programs the template dialog offers, Word and Excel in both of their formats; the dialog
// puts the suite's name before Writer and Calc.
struct Kind
{
    const char *label;
    const char *program;
    int version;
};

const Kind kinds[] = {
    {"Word 11", "Microsoft Word", 11}, {"Word 16", "Microsoft Word", 16},   {"Excel 11", "Microsoft Excel", 11},
    {"Excel 16", "Microsoft Excel", 16}, {"Writer", "Writer", 16}, {"Calc", "Calc", 16},
};

// The card of Clients with their orders and projects.
const char *const cardForm =
    "<FR t=\"1\" id=\"40\" n=\"Client card\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" tabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /></FF>"
    "<CC><C n=\"Orders\" c_oid=\"12\" rel=\"1\" ctrl=\"1\" /><C n=\"Projects\" c_oid=\"5\" rel=\"2\" ctrl=\"1\" /></CC></FR>";

bool isSheet(const Kind &kind)
{
    return QString(kind.program).contains("Excel") || QString(kind.program).contains("Calc");
}

QString starterName(const Kind &kind)
{
    return QString("starter %1").arg(kind.label);
}

} // namespace

// Documents made from the starters the templates manager writes, as a user makes them: the
// starter of every office program created in the form's templates manager, then the form's
// Documents button pressed and the starter chosen. Each document comes, shows the rows of its
// form, and keeps no placeholder and no end mark of a Calc starter; a document that cannot be
// made is told in a box.
class TestStarterDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void makeDocument_data();
    void makeDocument();
    void readBack_data();
    void readBack();
    void failureIsTold_data();
    void failureIsTold();

private:
    QStringList expectedValues(QWidget *view, Source source) const;
    // The starter makeDocument made for the row.
    QString starter(Source source, const QString &kind) const;

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
    QTemporaryDir m_out;
    QHash<QString, QString> m_starters;
    DocumentReadBack m_documents{m_out.path()};
};

void TestStarterDocuments::initTestCase()
{
    VEXA_REQUIRE_TOOL("soffice");
    QVERIFY(m_out.isValid());
    // A computer whose office shows nothing: no document or template goes to an office on a
    // screen, whatever this machine has.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    QVERIFY(!OfficeStarter::canShow());
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
    std::unique_ptr<omFormBal> balance = ExampleProject::accountBalanceForm();
    balance->name = "Statements";
    QVERIFY(m_project.window->structure()->storeChanges({}, {structureText::form(cardForm), balance.release()}));
    m_window = m_project.window;
    QSignalSpy checked(&m_window->settings, &Settings::OpenOfficeCheckFinished);
    m_window->settings.checkOpenOffice();
    QVERIFY(checked.wait(30000));
    QVERIFY2(checked.first().first().toBool(), "the office is not found");
    m_window->officeSuiteFound = true;
    m_window->resize(1100, 700);
    m_window->show();
}

void TestStarterDocuments::cleanupTestCase()
{
    m_project.close();
}

QStringList TestStarterDocuments::expectedValues(QWidget *view, Source source) const
{
    QStringList values;
    switch (source) {
    case ResultList: {
        // Every text of the list, its totals row too.
        const QTableWidget *table = static_cast<viewFormResult *>(view)->listPane()->table();
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (table->item(row, column) && !table->item(row, column)->text().isEmpty())
                    values << table->item(row, column)->text();
            }
        }
        break;
    }
    case BalanceCard:
        for (const QStringList &row : static_cast<viewFormBal *>(view)->cardPane()->getTableData().mid(1)) {
            for (const QString &cell : row) {
                if (!cell.isEmpty())
                    values << cell;
            }
        }
        break;
    case LinkCard:
        // Anna, her orders by code, then her projects.
        values = QStringList{"Anna", "01.01.2000", "Minsk", "A-17", "Truck", "A-17", "A-18", "99.90", "Bridge", "Tunnel"};
        break;
    }
    return values;
}

QString TestStarterDocuments::starter(Source source, const QString &kind) const
{
    return m_starters.value(QString("%1, %2").arg(sources[source].label, kind));
}

void TestStarterDocuments::makeDocument_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("kind");
    for (int source = ResultList; source <= LinkCard; ++source) {
        for (int kind = 0; kind < int(std::size(kinds)); ++kind) {
            // A card's starter is the help block with the child lists, the same in every
            // program; Calc's ends in its end mark.
            if (source == LinkCard && QString(kinds[kind].label) != "Calc")
                continue;
            QTest::newRow(qPrintable(QString("%1, %2").arg(sources[source].label, kinds[kind].label))) << source << kind;
        }
    }
}

void TestStarterDocuments::makeDocument()
{
    QFETCH(int, source);
    QFETCH(int, kind);
    const SourceInfo &info = sources[source];
    const Kind &program = kinds[kind];
    // The suite is named as the template dialog names it on this desktop.
    const QString suite = QString(program.program).startsWith("Microsoft")
                              ? QString(program.program)
                              : (m_window->ottIsLibreOffice ? "LibreOffice " : "OpenOffice ") + QString(program.program);
    m_window->wordVersion = program.version;
    m_window->excelVersion = program.version;
    FileOpenerRecorder desktop;
    omForm *form = m_window->getForm(info.formId);
    {
        DialogAnswerer answers;
        const QString path = createTemplateAsUser(m_window, m_window->getObject(form->objectId), form, suite,
                                                  starterName(program), &answers);
        QVERIFY2(!path.isEmpty(), "no starter is made");
        QCOMPARE(answers.seenTexts().join(" | "), QString());
        // The new starter is opened for editing.
        QCOMPARE(desktop.opened, QStringList{path});
        m_starters.insert(QTest::currentDataTag(), path);
    }
    desktop.opened.clear();
    QAbstractButton *button = nullptr;
    QWidget *view = ExampleProject::openForDocuments(m_window, info.formId, &button);
    QVERIFY2(view, "the window does not open");
    QVERIFY2(button, "no Documents button is offered");
    DialogAnswerer answers;
    chooseTemplate(&answers, starterName(program));
    button->click();
    QCOMPARE(answers.answered(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 30000);
    // A document, and no box.
    QCOMPARE(answers.seenTexts().join(" | "), QString());
    QCOMPARE(desktop.opened.size(), 1);
    const QString shown = desktop.opened.first();
    QVERIFY2(m_documents.keep(QTest::currentDataTag(), shown, isSheet(program), expectedValues(view, Source(source))),
             qPrintable(shown));
}

void TestStarterDocuments::readBack_data()
{
    makeDocument_data();
}

void TestStarterDocuments::readBack()
{
    const QString fault = m_documents.fault(QTest::currentDataTag());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // A Calc starter's end mark is no row of its document.
    QVERIFY2(!m_documents.text(QTest::currentDataTag()).contains("~~~"), qPrintable(m_documents.text(QTest::currentDataTag())));
}

void TestStarterDocuments::failureIsTold_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("kind");
    // Empty: the starter of the kind with its list's end marker deleted; else the starter of this
    // kind under the name of a template of the other kind, which the office cannot open as one.
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    const QString failed = "The document could not be made from the template.";
    const QString cannotOpen = "Cannot open file\n%1";
    QTest::newRow("result list, Word 16 starter without its end marker") << int(ResultList) << "Word 16" << QString() << failed;
    QTest::newRow("result list, Calc starter without its end marker") << int(ResultList) << "Calc" << QString() << failed;
    QTest::newRow("balance card, Word 11 starter without its end marker") << int(BalanceCard) << "Word 11" << QString() << failed;
    QTest::newRow("balance card, Writer starter without its end marker") << int(BalanceCard) << "Writer" << QString() << failed;
    QTest::newRow("result list, a workbook named as a Writer template") << int(ResultList) << "Writer" << "Calc" << cannotOpen;
    QTest::newRow("balance card, a text named as an Excel template") << int(BalanceCard) << "Excel 16" << "Word 16" << cannotOpen;
}

// A template that gives no document: the user is told in a box, nothing is shown, the overlay
// goes and Documents is offered again.
void TestStarterDocuments::failureIsTold()
{
    QFETCH(int, source);
    QFETCH(QString, kind);
    QFETCH(QString, content);
    QFETCH(QString, message);
    const QString made = starter(Source(source), kind);
    QVERIFY2(!made.isEmpty(), "makeDocument made no starter for this row");
    const QFileInfo file(made);
    const QString broken = file.dir().filePath(QString("broken %1.%2").arg(QTest::currentDataTag()).arg(file.suffix()));
    if (content.isEmpty()) {
        const QString endMarker = "[..." + m_window->getForm(sources[source].formId)->name + "]";
        bool saved = false;
        if (file.suffix().startsWith("x") || file.suffix() == "ots") {
            CalcAutomation calc;
            QVERIFY(calc.open(made, true, false));
            QVERIFY(calc.findReplace(endMarker, QString()));
            saved = calc.saveAs(broken);
            calc.closeDocument();
        } else {
            WriterAutomation writer;
            QVERIFY(writer.open(made, true, false));
            QVERIFY(writer.documentText().contains(endMarker));
            writer.replaceAll(endMarker, QString());
            saved = writer.saveAs(broken);
            writer.closeDocument();
        }
        QVERIFY(saved);
    } else {
        QVERIFY(QFile::copy(starter(Source(source), content), broken));
    }
    QAbstractButton *button = nullptr;
    QVERIFY(ExampleProject::openForDocuments(m_window, sources[source].formId, &button));
    QVERIFY2(button, "no Documents button is offered");
    FileOpenerRecorder desktop;
    DialogAnswerer answers;
    chooseTemplate(&answers, QFileInfo(broken).completeBaseName());
    answers.clickButton("OK");
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(answers.answered(), 2, 30000);
    QCOMPARE(answers.seenTexts().last(), message.contains("%1") ? message.arg(broken) : message);
    QTRY_VERIFY(!m_window->isProgressShown());
    QVERIFY(desktop.opened.isEmpty());
    QVERIFY(button->isEnabled());
    QCOMPARE(answers.unexpected(), 0);
    QFile::remove(broken);
}

VEXA_OFFICE_TEST_MAIN(TestStarterDocuments)
#include "tst_starterDocuments.moc"
