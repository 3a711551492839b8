#include "ExampleProject.h"
#include "FileChooserAnswers.h"
#include "ProjectFixture.h"
#include "testMain.h"

#include "mainWindow/MainWindow.h"

#include <QAction>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

// The main window under a real window manager (run by the suite on a virtual display with
// openbox): what the progress overlay does to a maximised window.
class TestWindowState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void maximisedWindowStaysMaximised_data();
    void maximisedWindowStaysMaximised();

private:
    ExampleProject m_project;
};

namespace {

// Whether a window manager has announced itself on the display's root window.
bool windowManagerRuns()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished() && xprop.exitCode() == 0
           && xprop.readAllStandardOutput().contains("window id");
}

// Where the window stands, for a failure's message.
QByteArray placeOf(const QWidget *window)
{
    const QRect geometry = window->geometry();
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(window->isMaximized() ? "maximised" : "not maximised")
        .arg(geometry.x())
        .arg(geometry.y())
        .arg(geometry.width())
        .arg(geometry.height())
        .toUtf8();
}

} // namespace

void TestWindowState::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    QTRY_VERIFY2_WITH_TIMEOUT(windowManagerRuns(), "no window manager runs on the display", 20000);
    QString problem;
    QVERIFY2(m_project.open(&problem), qPrintable(problem));
}

void TestWindowState::maximisedWindowStaysMaximised_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("opening a project from the Projects menu") << "project";
    QTest::newRow("opening a result form") << "form";
    QTest::newRow("exporting records to a CSV file") << "csv";
}

// Each overlay covers the maximised window while the work runs; afterwards the window is still
// maximised where it was.
void TestWindowState::maximisedWindowStaysMaximised()
{
    QFETCH(QString, action);
    MainWindow *window = m_project.window;
    window->resize(700, 500);
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window manager may tell the new size and the new place one after the other: the window
    // is maximised once it fills the screen's free area, not when it only has the size.
    const QRect available = window->screen()->availableGeometry();
    const auto fillsTheScreen = [window, &available] {
        const QRect geometry = window->geometry();
        return window->isMaximized() && available.contains(geometry) && geometry.width() > available.width() - 50
               && geometry.height() > available.height() - 100;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(fillsTheScreen(), placeOf(window).constData(), 30000);
    const QRect maximised = window->geometry();

    if (action == "project") {
        window->buildProjectsMenu();
        QAction *entry = nullptr;
        for (QAction *candidate : window->findChildren<QAction *>()) {
            if (candidate->property("project").toString() == m_project.fixture->projectName())
                entry = candidate;
        }
        QVERIFY(entry);
        entry->trigger();
        QVERIFY(window->isLocal());
    } else if (action == "form") {
        auto tool = window->findChild<QToolButton *>("tool_31");
        QVERIFY(tool);
        tool->click();
        const auto view = [window] { return window->findChild<QWidget *>("viewForm_31"); };
        QTRY_VERIFY_WITH_TIMEOUT(view() && view()->isVisible(), 30000);
    } else {
        auto tool = window->findChild<QToolButton *>("tool_3");
        QVERIFY(tool);
        tool->click();
        QAction *exportAction = nullptr;
        for (QAction *candidate : window->findChildren<QAction *>()) {
            if (candidate->text() == "Export")
                exportAction = candidate;
        }
        QVERIFY(exportAction && exportAction->isEnabled());
        QTemporaryDir folder;
        FileChooserAnswers files;
        files.answer(folder.filePath("clients.csv"));
        exportAction->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath("clients.csv")), 30000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window->isProgressShown(), 30000);
    QVERIFY(window->isMaximized());
    QCOMPARE(window->geometry(), maximised);
    // The state changes at once, the size when the window manager has restored it.
    window->showNormal();
    QTRY_VERIFY2_WITH_TIMEOUT(!window->isMaximized() && window->width() < available.width() - 50,
                              placeOf(window).constData(), 30000);
}

VEXA_TEST_MAIN(TestWindowState)
#include "tst_windowState.moc"
