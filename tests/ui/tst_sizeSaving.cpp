/*
 * Tests that windows remember their size in an ini file under the key "Geometry/" plus the object
 * name. Small sample windows build a form, take an object name and call restoreSize, and each test
 * resizes one, finishes it in some way, and then reads the ini or opens a second window of the
 * same name. The tests share one temporary folder and ini path, and init() deletes the ini before
 * each test so that no size carries over.
 */
#include "testMain.h"

#include "widgets/sizeKeeping.h"
#include "widgets/sizeSavingDialog.h"
#include "widgets/sizeSavingWidget.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// A dialog as the program's dialogs build themselves: form, object name, then restoreSize.
class SampleDialog : public sizeSavingDialog
{
public:
    SampleDialog(const QString &name, const QString &iniPath, bool adjust = false, bool defaultSize = false)
    {
        // The name must be set before restoreSize runs, because it is part of the key the size is
        // looked up under.
        setObjectName(name);
        auto *layout = new QVBoxLayout(this);
        auto *button = new QPushButton("A rather wide button caption for the size hint", this);
        button->setMinimumHeight(40);
        layout->addWidget(button);
        // Differs from the layout's size hint and from the default share of the desktop, so a test
        // can tell which of the three sizes was applied.
        resize(333, 222);
        // Only a null path skips the restore; an empty but non-null string would still be passed
        // on.
        if (!iniPath.isNull())
            restoreSize(iniPath, adjust, defaultSize);
    }
};

class SampleWindow : public sizeSavingWidget
{
public:
    SampleWindow(const QString &name, const QString &iniPath)
    {
        setObjectName(name);
        resize(444, 333);
        restoreSize(iniPath, false, false);
    }
};

QVariant storedSize(const QString &iniPath, const QString &name)
{
    // A missing key gives an invalid QVariant, which the tests use to tell "nothing stored" from a
    // stored size.
    QSettings ini(iniPath, QSettings::IniFormat);
    return ini.value("Geometry/" + name);
}

} // namespace

class TestSizeSaving : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void defaultShareOfTheDesktop();
    void firstOpening_data();
    void firstOpening();
    void storedSizeComesBack();
    void valueThatIsNoSizeIsIgnored();
    void objectNamesKeepSeparateSizes();
    void everyWayOfFinishingStores_data();
    void everyWayOfFinishingStores();
    void nothingStoredWithoutIniPath();
    void windowFlags();
    void widgetStoresOnCloseOnly();

private:
    QTemporaryDir m_dir;
    QString m_ini;
};

void TestSizeSaving::init()
{
    QVERIFY(m_dir.isValid());
    m_ini = m_dir.filePath("Vexa4_5.ini");
    QFile::remove(m_ini);
}

void TestSizeSaving::defaultShareOfTheDesktop()
{
    // The share is 30% of the width and 60% of the height, with fractions dropped: 1366 x 728
    // gives 409.8 x 436.8, hence 409 x 436.
    QCOMPARE(defaultWindowSize(QSize(1000, 800)), QSize(300, 480));
    QCOMPARE(defaultWindowSize(QSize(1366, 728)), QSize(409, 436));
}

void TestSizeSaving::firstOpening_data()
{
    QTest::addColumn<bool>("adjust");
    QTest::addColumn<bool>("defaultSize");
    QTest::newRow("keeps the form's size") << false << false;
    QTest::newRow("default share of the desktop") << false << true;
    QTest::newRow("adjusted once the event loop runs") << true << false;
}

void TestSizeSaving::firstOpening()
{
    QFETCH(bool, adjust);
    QFETCH(bool, defaultSize);
    SampleDialog dialog("dlgFirst", m_ini, adjust, defaultSize);
    if (defaultSize) {
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(dialog.size(), defaultWindowSize(available));
    } else if (adjust) {
        // The adjustment is deferred: the constructor leaves the form's size, and QTRY_COMPARE
        // runs the event loop until the size hint takes over.
        QCOMPARE(dialog.size(), QSize(333, 222));
        QTRY_COMPARE(dialog.size(), dialog.sizeHint());
        // Without this difference the comparison above would pass even if no adjustment took
        // place.
        QVERIFY(dialog.sizeHint() != QSize(333, 222));
    } else {
        QCOMPARE(dialog.size(), QSize(333, 222));
    }
}

void TestSizeSaving::storedSizeComesBack()
{
    {
        SampleDialog dialog("dlgStored", m_ini);
        dialog.resize(2500, 1900); // larger than the screen: applied unchanged next time
        dialog.accept();
    }
    QCOMPARE(storedSize(m_ini, "dlgStored"), QVariant(QSize(2500, 1900)));
    // Both options are switched on to show that a stored size wins over the default share and over
    // the adjustment.
    SampleDialog again("dlgStored", m_ini, true, true);
    QCOMPARE(again.size(), QSize(2500, 1900));
    // Gives a deferred adjustment the chance to run, since it would not show right after
    // construction.
    QTest::qWait(20);
    QCOMPARE(again.size(), QSize(2500, 1900)); // no adjustment was scheduled
}

void TestSizeSaving::valueThatIsNoSizeIsIgnored()
{
    {
        // The inner block destroys this QSettings, which writes the value out before the dialogs
        // look it up.
        QSettings ini(m_ini, QSettings::IniFormat);
        ini.setValue("Geometry/dlgText", "wide and tall");
    }
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    SampleDialog withDefault("dlgText", m_ini, false, true);
    QCOMPARE(withDefault.size(), defaultWindowSize(available));
    SampleDialog plain("dlgText", m_ini);
    QCOMPARE(plain.size(), QSize(333, 222));
}

void TestSizeSaving::objectNamesKeepSeparateSizes()
{
    {
        SampleDialog first("formSelect_1", m_ini);
        first.resize(500, 400);
        first.accept();
        SampleDialog second("formSelect_2", m_ini);
        second.resize(300, 200);
        second.accept();
    }
    QCOMPARE(SampleDialog("formSelect_1", m_ini).size(), QSize(500, 400));
    QCOMPARE(SampleDialog("formSelect_2", m_ini).size(), QSize(300, 200));
    {
        // Reusing a name replaces its stored size, and a rejected dialog counts as much as an
        // accepted one.
        SampleDialog sameName("formSelect_1", m_ini);
        sameName.resize(610, 410);
        sameName.reject();
    }
    QCOMPARE(SampleDialog("formSelect_1", m_ini).size(), QSize(610, 410));
}

void TestSizeSaving::everyWayOfFinishingStores_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("accepted") << "accept";
    QTest::newRow("rejected") << "reject";
    QTest::newRow("title-bar close") << "close";
    QTest::newRow("Esc") << "esc";
}

void TestSizeSaving::everyWayOfFinishingStores()
{
    QFETCH(QString, how);
    SampleDialog dialog("dlgFinish", m_ini);
    dialog.show();
    // The dialog has to be on screen first, or the later check that it is hidden would prove
    // nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.resize(420, 310);
    QVERIFY(!storedSize(m_ini, "dlgFinish").isValid()); // nothing while open
    if (how == "accept")
        dialog.accept();
    else if (how == "reject")
        dialog.reject();
    else if (how == "close")
        dialog.close();
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(storedSize(m_ini, "dlgFinish"), QVariant(QSize(420, 310)));
}

void TestSizeSaving::nothingStoredWithoutIniPath()
{
    const QString before = QDir::currentPath();
    const QStringList filesBefore = QDir().entryList(QDir::Files);
    {
        // QString() is null, so SampleDialog never calls restoreSize and the base class gets no
        // path to store to.
        SampleDialog dialog("dlgNoIni", QString());
        dialog.resize(300, 300);
        dialog.accept();
    }
    QCOMPARE(QDir(before).entryList(QDir::Files), filesBefore);
    // Holds because init() removed the ini, the one file these tests put in the folder.
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

void TestSizeSaving::windowFlags()
{
    SampleDialog dialog("dlgFlags", m_ini);
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.windowType(), Qt::Dialog);

    SampleWindow window("chat", m_ini);
    QCOMPARE(window.windowType(), Qt::Window);
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestSizeSaving::widgetStoresOnCloseOnly()
{
    {
        SampleWindow window("chatWindow", m_ini);
        window.show();
        window.resize(520, 380);
    } // destroyed without a close event
    QVERIFY(!storedSize(m_ini, "chatWindow").isValid());
    {
        SampleWindow window("chatWindow", m_ini);
        // The form's own size confirms that the first window, resized to 520 x 380 but never
        // closed, left nothing to restore.
        QCOMPARE(window.size(), QSize(444, 333));
        window.show();
        window.resize(530, 390);
        QVERIFY(window.close());
    }
    QCOMPARE(storedSize(m_ini, "chatWindow"), QVariant(QSize(530, 390)));
    SampleWindow reopened("chatWindow", m_ini);
    QCOMPARE(reopened.size(), QSize(530, 390));
}

VEXA_TEST_MAIN(TestSizeSaving)
#include "tst_sizeSaving.moc"
