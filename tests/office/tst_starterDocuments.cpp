#include "DialogAnswerer.h"
#include "DocumentReadBack.h"
#include "DocumentsButton.h"
#include "ExampleProject.h"
#include "FileOpenerRecorder.h"
#include "TemplateCreation.h"
#include "externalTool.h"
#include "officeTestMain.h"
#include "structureText.h"

#include "OM/form/omFormBal.h"
#include "aDetail/avCardBal.h"
#include "aFilter/avFilterResult.h"
#include "aList/avListResult.h"
#include "classes/Settings.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalTemplatesManager.h"
#include "office/CalcAutomation.h"
#include "office/OfficeSession.h"
#include "office/OfficeStarter.h"
#include "office/WriterAutomation.h"
#include "structure/StructureOwner.h"
#include "view/viewFormBal.h"
#include "view/viewFormResult.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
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

const Kind &kindNamed(const QString &label)
{
    return *std::find_if(std::begin(kinds), std::end(kinds), [&label](const Kind &kind) { return label == kind.label; });
}

bool isSheet(const Kind &kind)
{
    return QString(kind.program).contains("Excel") || QString(kind.program).contains("Calc");
}

QString starterName(const Kind &kind)
{
    return QString("starter %1").arg(kind.label);
}

// The processes whose command line names the file: an office or a viewer started for it.
QStringList processesNaming(const QString &fileName)
{
    QStringList found;
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile commandLine("/proc/" + pid + "/cmdline");
        if (pid.toLongLong() > 0 && commandLine.open(QIODevice::ReadOnly)
            && QString::fromLocal8Bit(commandLine.readAll()).contains(fileName))
            found << pid;
    }
    return found;
}

// The desktop's answer while it lives.
class DesktopThatShows
{
public:
    explicit DesktopThatShows(OfficeStarter::DesktopCheck check)
        : m_previous(OfficeStarter::setDesktopCheck(std::move(check)))
    {
    }
    ~DesktopThatShows() { OfficeStarter::setDesktopCheck(m_previous); }

private:
    OfficeStarter::DesktopCheck m_previous;
};

} // namespace

// Documents made from the starters the templates manager writes, as a user makes them: the
// starter of every office program created in the form's templates manager, then the form's
// Documents button pressed and the starter chosen. Each document comes, shows the rows of its
// form, and keeps no placeholder and no end mark of a Calc starter; a document that cannot be
// made is told in a box. On a computer whose office has no screen, a finished document and a
// template to edit are named in a box that offers their folder.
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
    void nothingHereCanShowIt_data();
    void nothingHereCanShowIt();
    void starterInAnotherLanguage_data();
    void starterInAnotherLanguage();
    void readBackInAnotherLanguage_data();
    void readBackInAnotherLanguage();

private:
    QStringList expectedValues(QWidget *view, Source source) const;
    // The program as the template dialog names it on this desktop.
    QString suiteName(const Kind &kind) const;
    // The starter makeDocument made for the row.
    QString starter(Source source, const QString &kind) const;
    // The interface language chosen in the options and the program started again, as a user
    // switches it; false when the window does not come back.
    bool restartIn(const QString &language);

    ExampleProject m_project;
    MainWindow *m_window = nullptr;
    QTemporaryDir m_out;
    QHash<QString, QString> m_starters;
    DocumentReadBack m_documents{m_out.path()};
    DocumentReadBack m_otherLanguage{m_out.filePath("otherLanguage")};
};

void TestStarterDocuments::initTestCase()
{
    VEXA_REQUIRE_TOOL("soffice");
    QVERIFY(m_out.isValid());
    QVERIFY(QDir().mkpath(m_out.filePath("otherLanguage")));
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
    if (m_window && Translator::instance->currentLanguage() != "en")
        QVERIFY(restartIn("en"));
    m_project.close();
}

bool TestStarterDocuments::restartIn(const QString &language)
{
    DialogAnswerer answers;
    answers.answerWith([language](QWidget *options) {
        QTimer::singleShot(0, options, [options, language] {
            auto box = options->findChild<QComboBox *>("boxLanguage");
            box->setCurrentIndex(box->findData(language));
            options->findChild<QPushButton *>("ctrl_Save")->click();
        });
    });
    // "Changing the language will take effect after restart of the program."
    answers.clickButton("OK");
    m_window->findChild<QAction *>("actionSettings")->trigger();
    if (answers.answered() != 2 || answers.unexpected() != 0)
        return false;
    m_project.close();
    if (!m_project.reopen())
        return false;
    m_window = m_project.window;
    m_window->officeSuiteFound = true;
    m_window->resize(1100, 700);
    m_window->show();
    return Translator::instance->currentLanguage() == language;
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

QString TestStarterDocuments::suiteName(const Kind &kind) const
{
    if (QString(kind.program).startsWith("Microsoft"))
        return kind.program;
    return (m_window->ottIsLibreOffice ? "LibreOffice " : "OpenOffice ") + QString(kind.program);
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
    m_window->wordVersion = program.version;
    m_window->excelVersion = program.version;
    FileOpenerRecorder desktop;
    omForm *form = m_window->getForm(info.formId);
    {
        DialogAnswerer answers;
        const QString path = createTemplateAsUser(m_window, m_window->getObject(form->objectId), form,
                                                  suiteName(program), starterName(program), &answers);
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

void TestStarterDocuments::nothingHereCanShowIt_data()
{
    // "document": a finished one, made by Documents; "edit": a starter, by Edit in the templates
    // manager; "create": a new template, by Create there.
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("fileManager");
    QTest::newRow("a finished document, a file manager on the desktop") << "document" << true;
    QTest::newRow("a finished document, nothing on the desktop") << "document" << false;
    QTest::newRow("a template to edit, a file manager on the desktop") << "edit" << true;
    QTest::newRow("a template to edit, nothing on the desktop") << "edit" << false;
    QTest::newRow("a new template, a file manager on the desktop") << "create" << true;
}

// With only the office that has no screen, nothing can show a finished document or a template to
// edit: the box names the file and its folder, and offers to open the folder where the desktop
// has a program for folders. No office or viewer is left running for the file.
void TestStarterDocuments::nothingHereCanShowIt()
{
    QFETCH(QString, road);
    QFETCH(bool, fileManager);
    const QString made = starter(ResultList, "Writer");
    QVERIFY2(!made.isEmpty(), "makeDocument made no starter for this row");
    const DesktopThatShows desktopCheck([fileManager](const QString &path) { return fileManager && QFileInfo(path).isDir(); });
    FileOpenerRecorder desktop;
    DialogAnswerer answers;
    QString text;
    QStringList offered;
    const auto answerBox = [&](QWidget *box) {
        text = static_cast<QMessageBox *>(box)->text();
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            offered << button->text();
        // The folder is opened where it is offered.
        const QString press = fileManager ? "Open folder" : "OK";
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
            if (button->text() == press) {
                button->click();
                return;
            }
        }
        box->close();
    };
    omForm *form = m_window->getForm(sources[ResultList].formId);
    omObject *object = m_window->getObject(form->objectId);
    const QStringList keptBefore = QDir(OfficeStarter::keptFolder()).entryList(QDir::Files);
    QString file = made;
    if (road == "edit") {
        QPointer<modalTemplatesManager> manager = new modalTemplatesManager(m_window, m_window, object, form);
        auto list = manager->findChild<QListWidget *>("listTemplates");
        const QList<QListWidgetItem *> found = list->findItems(QFileInfo(made).completeBaseName(), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.first());
        answers.answerWith(answerBox);
        manager->findChild<QToolButton *>("btn_Edit")->click();
        QTRY_VERIFY(manager.isNull());
    } else if (road == "create") {
        file = createTemplateAsUser(m_window, object, form, suiteName(kindNamed("Writer")), "new starter", &answers,
                                    [&] { answers.answerWith(answerBox); });
        QVERIFY2(!file.isEmpty(), "no template is made");
    } else {
        QAbstractButton *button = nullptr;
        QVERIFY(ExampleProject::openForDocuments(m_window, form->id, &button));
        QVERIFY2(button, "no Documents button is offered");
        chooseTemplate(&answers, QFileInfo(made).completeBaseName());
        answers.answerWith(answerBox);
        button->click();
    }
    // The dialog of the road, then the box.
    QTRY_COMPARE_WITH_TIMEOUT(answers.answered(), road == "edit" ? 1 : 2, 30000);
    QTRY_VERIFY(!m_window->isProgressShown());
    QCOMPARE(answers.unexpected(), 0);

    if (road == "document") {
        // The document is kept in the user's documents folder: the shown ones go with the cache.
        QStringList kept = QDir(OfficeStarter::keptFolder()).entryList(QDir::Files);
        for (const QString &name : keptBefore)
            kept.removeOne(name);
        QCOMPARE(kept.size(), 1);
        file = QDir(OfficeStarter::keptFolder()).filePath(kept.first());
        QVERIFY2(QFileInfo(file).size() > 0 && kept.first().startsWith(QFileInfo(made).completeBaseName()),
                 qPrintable(file));
    }
    const QFileInfo named(file);
    QCOMPARE(text, QString("No program on this computer can show the file \"%1\". It is in the folder %2.")
                       .arg(named.fileName(), named.absolutePath()));
    QCOMPARE(offered.contains("Open folder"), fileManager);
    QCOMPARE(desktop.opened, fileManager ? QStringList{named.absolutePath()} : QStringList());
    QVERIFY2(processesNaming(named.fileName()).isEmpty(), qPrintable(processesNaming(named.fileName()).join(' ')));
}

void TestStarterDocuments::starterInAnotherLanguage_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"Word 16", "Excel 16", "Writer", "Calc"})
        QTest::newRow(qPrintable(QString("English %1 starter in Polish").arg(kind))) << QString(kind);
}

// The starters were made in English, their period named [Start] and [End]; a user who then
// works in Polish gets the same documents from them. Switching the language wrote nothing into
// the project: its pictures "yes" and "no" stay the pair made in English.
void TestStarterDocuments::starterInAnotherLanguage()
{
    QFETCH(QString, kind);
    const Kind &program = kindNamed(kind);
    QVERIFY2(!starter(ResultList, kind).isEmpty(), "makeDocument made no starter for this row");
    QVERIFY2(QFileInfo(starter(ResultList, kind)).size() > 0, "the starter is gone");
    if (Translator::instance->currentLanguage() != "pl") {
        const QDir pictures(m_window->projectFolder(m_window->projectName) + "/_resource");
        const QStringList before = pictures.entryList(QDir::Files, QDir::Name);
        QVERIFY2(before.contains("yes.png") && before.contains("no.png"), qPrintable(before.join(", ")));
        QVERIFY(restartIn("pl"));
        QCOMPARE(pictures.entryList(QDir::Files, QDir::Name), before);
    }
    m_window->wordVersion = program.version;
    m_window->excelVersion = program.version;
    QAbstractButton *button = nullptr;
    QWidget *view = ExampleProject::openForDocuments(m_window, sources[ResultList].formId, &button);
    QVERIFY2(view, "the window does not open");
    QVERIFY2(button, "no Documents button is offered");
    FileOpenerRecorder desktop;
    DialogAnswerer answers;
    chooseTemplate(&answers, starterName(program));
    button->click();
    QCOMPARE(answers.answered(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isProgressShown(), 30000);
    QCOMPARE(answers.seenTexts().join(" | "), QString());
    QCOMPARE(desktop.opened.size(), 1);
    // The rows, then the period the filter shows.
    const auto filter = static_cast<viewFormResult *>(view)->filterPane();
    const QString format = usefulFunctions::instance->dateFormat();
    const QStringList values = expectedValues(view, ResultList)
                               << filter->periodStartEdit()->date().toString(format)
                               << filter->periodEndEdit()->date().toString(format);
    QVERIFY2(m_otherLanguage.keep(QTest::currentDataTag(), desktop.opened.first(), isSheet(program), values),
             qPrintable(desktop.opened.first()));
}

void TestStarterDocuments::readBackInAnotherLanguage_data()
{
    starterInAnotherLanguage_data();
}

void TestStarterDocuments::readBackInAnotherLanguage()
{
    const QString fault = m_otherLanguage.fault(QTest::currentDataTag());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

VEXA_OFFICE_TEST_MAIN(TestStarterDocuments)
#include "tst_starterDocuments.moc"
