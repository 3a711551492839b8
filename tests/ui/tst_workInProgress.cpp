// What the main window does while work runs that the project needs whole: the daily step of an
// opening and a recalculation. Closing the window and a file handed over wait for the work's end;
// the overlay's Cancel stops a recalculation with the field in work rolled back; a handed-over
// file, which cannot be imported yet, is said to be and leaves the open project as it is.

#include "DialogAnswerer.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "itemsProject.h"
#include "testMain.h"

#include "classes/iniFile.h"
#include "classes/usefulFunctions.h"
#include "control/panelProgress.h"
#include "mainWindow/MainWindow.h"
#include "sdi/sdiBases.h"
#include "sdi/sdiPromo.h"
#include "structure/StructureOwner.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

class TestWorkInProgress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closingWaitsForTheDailyStep();
    void handedOverFileWaitsForTheDailyStep();
    void handedOverFileOpensTheManager();
    void fileGivenAtStartIsImported();
    void cancelStopsTheRecalculationAndTheClosingFollows();

private:
    // A window on the Items project, made after "DB" was set to it.
    MainWindow *makeWindow(bool dailyStepDue, int records);
    // Runs action once, in the first pass of events after the overlay shows text.
    void whenOverlayShows(const QString &text, const std::function<void()> &action);
    QString todayMark() const;
    // Each calculated column of every record changed (1), or none did (0), or some did (-1),
    // against the values before.
    QList<int> changedColumns(const QStringList &before) const;
    QStringList columnValues() const;

    usefulFunctions m_useful;
    QTemporaryDir m_base;
    std::unique_ptr<ProjectFixture> m_items;
    std::unique_ptr<MainWindow> m_window;
    QTimer m_watch;
};

void TestWorkInProgress::initTestCase()
{
    QVERIFY(m_base.isValid());
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
}

void TestWorkInProgress::init()
{
    QFile::remove(MainWindow::appIniPath());
    Settings::writeIniValue(MainWindow::appIniPath(), "Lg", "en");
    Settings::writeIniValue(MainWindow::appIniPath(), "DB", "Items");
}

void TestWorkInProgress::cleanup()
{
    m_watch.stop();
    m_watch.disconnect();
    m_window.reset();
    m_items.reset();
}

MainWindow *TestWorkInProgress::makeWindow(bool dailyStepDue, int records)
{
    m_items = std::make_unique<ProjectFixture>("Items");
    if (!createItemsProject(m_items.get(), records, dailyStepDue))
        return nullptr;
    m_window = std::make_unique<MainWindow>();
    m_window->projectsRoot = m_items->projectsRoot();
    m_window->show();
    return m_window.get();
}

void TestWorkInProgress::whenOverlayShows(const QString &text, const std::function<void()> &action)
{
    m_watch.setInterval(0);
    connect(&m_watch, &QTimer::timeout, this, [this, text, action] {
        if (m_window->progressOverlay()->labelText() != text)
            return;
        m_watch.stop();
        action();
    });
    m_watch.start();
}

QString TestWorkInProgress::todayMark() const
{
    return openIniFile(m_items->folder() + "/Vexa4_5.ini")->value("Properties/td").toString();
}

QStringList TestWorkInProgress::columnValues() const
{
    const ProjectFixture::ShellResult result =
        m_items->shell("SELECT quote(f4) || ' ' || quote(f5) || ' ' || quote(f6) FROM t1 ORDER BY f0;");
    return result.output.split('\n', Qt::SkipEmptyParts);
}

QList<int> TestWorkInProgress::changedColumns(const QStringList &before) const
{
    const QStringList after = columnValues();
    QList<int> changed{0, 0, 0};
    if (after.size() != before.size())
        return {-2, -2, -2};
    QList<int> counts{0, 0, 0};
    for (int row = 0; row < after.size(); ++row) {
        const QStringList a = after.at(row).split(' ');
        const QStringList b = before.at(row).split(' ');
        for (int column = 0; column < 3; ++column)
            counts[column] += a.value(column) != b.value(column) ? 1 : 0;
    }
    for (int column = 0; column < 3; ++column)
        changed[column] = counts.at(column) == 0 ? 0 : (counts.at(column) == after.size() ? 1 : -1);
    return changed;
}

void TestWorkInProgress::closingWaitsForTheDailyStep()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    MainWindow *window = makeWindow(true, 300);
    QVERIFY(window);
    DialogAnswerer answerer;
    bool closedDuringTheStep = false;
    whenOverlayShows(trc("Database recalc"), [&] {
        window->close();
        closedDuringTheStep = window->isVisible();
    });
    window->Init(QString());
    QVERIFY(closedDuringTheStep);
    // The step ended whole, then the window closed with the project.
    QCOMPARE(todayMark(), QDate::currentDate().toString("yyyyMMdd"));
    QVERIFY(window->isHidden());
    QCOMPARE(window->projectType(), -1);
    QVERIFY(!window->hostsBase());
    QCOMPARE(answerer.seenTitles(), QStringList());
    const ProjectFixture::ShellResult check =
        m_items->shell("PRAGMA integrity_check; SELECT count(*) FROM t1 WHERE f6 IS NULL OR f6 = '';");
    QCOMPARE(check.output, QString("ok\n0\n"));
}

void TestWorkInProgress::handedOverFileWaitsForTheDailyStep()
{
    MainWindow *window = makeWindow(true, 300);
    QVERIFY(window);
    QString markWhenSaid;
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *box) {
        markWhenSaid = todayMark();
        QTimer::singleShot(0, box, &QWidget::close);
    });
    whenOverlayShows(trc("Database recalc"), [&] { window->importFile("/tmp/handed over.vpr"); });
    window->Init(QString());
    // No such archive: refused once the step has ended, in the project manager.
    QCOMPARE(answerer.seenTexts(), QStringList{"Import project error"});
    QCOMPARE(markWhenSaid, QDate::currentDate().toString("yyyyMMdd"));
    QCOMPARE(window->projectType(), -1);
    QVERIFY(window->projectManager()->isVisible());
    QVERIFY(window->isVisible());
}

void TestWorkInProgress::handedOverFileOpensTheManager()
{
    MainWindow *window = makeWindow(false, 10);
    QVERIFY(window);
    window->Init(QString());
    QCOMPARE(window->projectType(), 1);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    window->importFile("/tmp/archive.vpr");
    // The open project is closed for the import, which refuses a missing archive.
    QCOMPARE(answerer.seenTexts(), QStringList{"Import project error"});
    QCOMPARE(window->projectType(), -1);
    QVERIFY(window->projectName.isEmpty());
    QVERIFY(window->projectManager()->isVisible());
    QCOMPARE(openIniFile(MainWindow::appIniPath())->value("DB").toString(), QString());
}

void TestWorkInProgress::fileGivenAtStartIsImported()
{
    MainWindow *window = makeWindow(false, 10);
    QVERIFY(window);
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    window->Init("/tmp/archive.vpr");
    // The last project stays closed; the import runs in the project manager.
    QCOMPARE(answerer.seenTexts(), QStringList{"Import project error"});
    QCOMPARE(window->projectType(), -1);
    QVERIFY(window->projectManager()->isVisible());
}

void TestWorkInProgress::cancelStopsTheRecalculationAndTheClosingFollows()
{
    VEXA_REQUIRE_TOOL("sqlite3");
    MainWindow *window = makeWindow(false, 5000);
    QVERIFY(window);
    const QStringList before = columnValues();
    QCOMPARE(before.size(), 5000);
    window->Init(QString());
    QCOMPARE(window->projectType(), 1);

    DialogAnswerer answerer;
    answerer.clickButton("Yes");
    window->structure()->recalcObjFull(1);
    QVERIFY(window->structure()->isRecalculating());
    auto cancel = window->progressOverlay()->findChild<QPushButton *>("btnCancel");
    QVERIFY(cancel && cancel->isVisibleTo(window->progressOverlay()));

    // Closed while the run goes on: the window stays until the run ends.
    window->close();
    QVERIFY(window->isVisible());
    cancel->click();
    QVERIFY(!window->structure()->isRecalculating());
    QTRY_VERIFY(window->isHidden());
    QCOMPARE(window->projectType(), -1);
    QCOMPARE(answerer.seenTitles(), QStringList{trc("Recalc")});

    // The field in work kept its values; a field done before it has all of its new ones.
    const ProjectFixture::ShellResult check = m_items->shell("PRAGMA integrity_check;");
    QCOMPARE(check.output, QString("ok\n"));
    const QList<int> changed = changedColumns(before);
    QVERIFY2(!changed.contains(-1) && !changed.contains(-2), qPrintable(QString::number(changed.indexOf(-1))));
    QCOMPARE(changed.last(), 0);
}

VEXA_TEST_MAIN(TestWorkInProgress)
#include "tst_workInProgress.moc"
