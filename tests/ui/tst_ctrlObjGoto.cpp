/*
 * Checks two small controls and the addresses they lead to without starting a browser, mail
 * program or file manager. The test object registers itself as the handler of four schemes, so a
 * URL handed to QDesktopServices lands in openUrl and is collected in opened, which init empties
 * before each test row. The tests set a kind and a text, click the single button or a menu entry,
 * and compare the collected list; the object link answers with a Goto signal instead and opens
 * nothing.
 */
#include "testMain.h"

#include "classes/Settings.h"
#include "control/ctrlObjGoto.h"
#include "control/ctrlObjSet.h"
#include "mainWindow/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace Enums;

// The object-link control and the go-to control: what they show, what they tell their owner,
// and every address the go-to button opens, caught by the desktop's URL handlers.
class TestCtrlObjGoto : public QObject
{
    Q_OBJECT
public slots:
    // QDesktopServices calls the handler by name through the meta-object system, so it has to be a
    // slot, and a public one because the test runner takes private slots for tests. The fully
    // encoded form keeps %20 and %26 visible in the comparisons.
    void openUrl(const QUrl &url) { opened << url.toString(QUrl::FullyEncoded); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void objSetStates();
    void objSetClearTellsItsField();
    void objectLinkGoesToTheRecord();
    void addresses_data();
    void addresses();
    void mapPlacesAreOneQueryValue_data();
    void mapPlacesAreOneQueryValue();
    void mapMenuShowsTheChosenServices();
    void mapWithoutServicesHasNoButton();

private:
    QPushButton *button(QWidget *control) const;

    QTemporaryDir m_base;
    QStringList opened;
};

void TestCtrlObjGoto::initTestCase()
{
    QVERIFY(m_base.isValid());
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    for (const char *scheme : {"mailto", "http", "https", "file"})
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

void TestCtrlObjGoto::cleanupTestCase()
{
    // The handlers point at this object, so they are taken back before it goes.
    for (const char *scheme : {"mailto", "http", "https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
}

void TestCtrlObjGoto::init()
{
    opened.clear();
}

QPushButton *TestCtrlObjGoto::button(QWidget *control) const
{
    const auto buttons = control->findChildren<QPushButton *>();
    // Null unless there is exactly one button, so a control that kept the button of its old kind
    // after setKind would not pass.
    return buttons.size() == 1 ? buttons.first() : nullptr;
}

void TestCtrlObjGoto::objSetStates()
{
    ctrlObjSet control(nullptr, 12);
    QCOMPARE(control.objectName(), QString("ctrlObjSet"));
    auto value = control.findChild<QPushButton *>("obj_Btn");
    auto clean = control.findChild<QPushButton *>("obj_Clean");
    QVERIFY(value && clean);
    QCOMPARE(control.recordId, -1);
    QVERIFY(!clean->isEnabled());
    control.recordId = 345;
    // The record number alone does not enable the clean button; the text does. Emptying the text
    // disables it again and leaves recordId at 345.
    QVERIFY(!clean->isEnabled());
    QCOMPARE(value->text(), QString());
    control.setText("Minsk \"centre\"");
    QVERIFY(clean->isEnabled());
    QCOMPARE(value->text(), QString("Minsk \"centre\""));
    control.setText(QString());
    QVERIFY(!clean->isEnabled());
    QCOMPARE(control.recordId, 345);
    QSignalSpy clicks(&control, &ctrlObjSet::Click);
    value->click();
    QCOMPARE(clicks.count(), 1);
}

void TestCtrlObjGoto::objSetClearTellsItsField()
{
    ctrlObjSet control(nullptr, 12);
    control.recordId = 9;
    control.setText("Minsk");
    // Clear has overloads, so the one with an int is picked by qOverload. It carries the 12 given
    // to the constructor, by which the owner can tell the field.
    QSignalSpy cleared(&control, qOverload<int>(&ctrlObjSet::Clear));
    control.findChild<QPushButton *>("obj_Clean")->click();
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(cleared.first().first().toInt(), 12);
    QCOMPARE(control.recordId, -1);
    QCOMPARE(control.text(), QString());
    QVERIFY(!control.findChild<QPushButton *>("obj_Clean")->isEnabled());
}

void TestCtrlObjGoto::objectLinkGoesToTheRecord()
{
    const QList<int> services{Settings::Google};
    ctrlObjGoto control(nullptr, 4, &services);
    control.setObjectId(7);
    QPushButton *go = button(&control);
    QCOMPARE(go->objectName(), QString("goto_Obj"));
    QVERIFY(!go->isEnabled());
    QSignalSpy gotos(&control, &ctrlObjGoto::Goto);
    control.findChild<QLineEdit *>("lineEdit")->setText("Minsk");
    QVERIFY(go->isEnabled());
    go->click();
    QCOMPARE(gotos.count(), 1);
    QCOMPARE(gotos.first(), (QList<QVariant>{4, 7}));
    QVERIFY(opened.isEmpty());
}

void TestCtrlObjGoto::addresses_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("address");
    // The data function runs after initTestCase, so the temporary folder exists. Its path is
    // encoded the same way as openUrl encodes what it collects, so the rows match whatever the
    // folder is called.
    const QString base = QUrl::fromLocalFile(QDir(m_base.path()).absolutePath()).toString(QUrl::FullyEncoded);
    QTest::newRow("e-mail trimmed") << int(SS_Email) << "  anna@example.com " << "goto_Email"
                                    << "mailto:anna@example.com";
    QTest::newRow("web without scheme") << int(SS_WebLink) << "example.com/a" << "goto_Web" << "http://example.com/a";
    QTest::newRow("web with scheme") << int(SS_WebLink) << "https://example.com" << "goto_Web"
                                     << "https://example.com";
    QTest::newRow("folder in the program's folder") << int(SS_FolderLink) << "..\\data" << "goto_Dir"
                                                    << base + "/data";
    QTest::newRow("same with slashes") << int(SS_FolderLink) << "../data" << "goto_Dir" << base + "/data";
    // One step up or three lead to the same place: "..\data" ends in the base folder's data, and
    // "..\..\..\x" in its x.
    QTest::newRow("dots cannot climb out") << int(SS_FolderLink) << "..\\..\\..\\x" << "goto_Dir" << base + "/x";
    // A share keeps its server as the URL's host, hence two slashes, while a local file has an
    // empty host and three.
    QTest::newRow("network share") << int(SS_FolderLink) << "\\\\server\\share\\docs" << "goto_Dir"
                                   << "file://server/share/docs";
    QTest::newRow("absolute file") << int(SS_FileLink) << "/home/anna/a b.txt" << "goto_File"
                                   << "file:///home/anna/a%20b.txt";
}

void TestCtrlObjGoto::addresses()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, buttonName);
    QFETCH(QString, address);
    // The control gets a pointer to this list, so the list is declared first and outlives it.
    const QList<int> services{Settings::Google};
    ctrlObjGoto control(nullptr, 1, &services);
    control.setKind(kind);
    QPushButton *go = button(&control);
    QCOMPARE(go->objectName(), buttonName);
    QVERIFY(!go->isEnabled());
    control.line()->setText(value);
    go->click();
    QCOMPARE(opened, QStringList{address});
}

void TestCtrlObjGoto::mapPlacesAreOneQueryValue_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("address");
    // Characters that mean something in a query are encoded: & is %26, # is %23, = is %3D. Left as
    // they are, the & would start a new parameter and the # would end the query. The blanks around
    // the place are cut.
    QTest::newRow("Google") << int(Settings::Google)
                            << "http://maps.google.com/maps?q=Main%20St%20%26%205th%20%232%3Dx&ie=UTF8";
    QTest::newRow("Bing") << int(Settings::Bing) << "http://www.bing.com/maps/?v=2&where1=Main%20St%20%26%205th%20%232%3Dx";
    QTest::newRow("Yahoo") << int(Settings::Yahoo) << "http://maps.yahoo.com/map?q1=Main%20St%20%26%205th%20%232%3Dx";
    QTest::newRow("MapQuest") << int(Settings::MapQuest) << "http://www.mapquest.com/?q=Main%20St%20%26%205th%20%232%3Dx";
    QTest::newRow("Yandex on its own host") << int(Settings::Yandex)
                                            << "http://maps.example.org/?text=Main%20St%20%26%205th%20%232%3Dx&l=map";
}

void TestCtrlObjGoto::mapPlacesAreOneQueryValue()
{
    QFETCH(int, service);
    QFETCH(QString, address);
    const QList<int> services{Settings::Google, Settings::Bing, Settings::Yahoo, Settings::MapQuest, Settings::Yandex};
    const QHash<int, QString> hosts{{Settings::Yandex, "maps.example.org"}};
    ctrlObjGoto control(nullptr, 1, &services, &hosts);
    control.setKind(SS_Map);
    QCOMPARE(button(&control)->objectName(), QString("goto_Map"));
    control.line()->setText(" Main St & 5th #2=x ");
    auto menu = control.findChild<QMenu *>();
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (action->data().toInt() == service)
            action->trigger();
    }
    QCOMPARE(opened, QStringList{address});
}

void TestCtrlObjGoto::mapMenuShowsTheChosenServices()
{
    QList<int> services{Settings::Yandex, Settings::Google};
    ctrlObjGoto control(nullptr, 1, &services);
    control.setKind(SS_Map);
    control.line()->setText("Minsk");
    control.show();
    auto menu = control.findChild<QMenu *>();
    QStringList shown;
    // Queued before the click, because the click returns after the menu has closed. The timer
    // fires within the menu's own event loop, reads the visible entries and closes it.
    QTimer::singleShot(0, menu, [menu, &shown] {
        for (QAction *action : menu->actions())
            if (action->isVisible())
                shown << action->text();
        menu->close();
    });
    button(&control)->click();
    // The list names the two services the other way round, so the menu's order is its own.
    QCOMPARE(shown, (QStringList{"Google", "Yandex"}));
    // The settings are read each time the menu opens.
    services = {Settings::Bing};
    shown.clear();
    QTimer::singleShot(0, menu, [menu, &shown] {
        for (QAction *action : menu->actions())
            if (action->isVisible())
                shown << action->text();
        menu->close();
    });
    control.mapContextMenu(QPoint());
    QCOMPARE(shown, QStringList{"Bing"});
    QVERIFY(opened.isEmpty());
}

void TestCtrlObjGoto::mapWithoutServicesHasNoButton()
{
    const QList<int> none;
    ctrlObjGoto control(nullptr, 1, &none);
    control.setKind(SS_Map);
    // A widget is invisible as long as its window was not shown, so without this the check on the
    // button would prove nothing.
    control.show();
    QVERIFY(!button(&control)->isVisible());
    QVERIFY(!control.findChild<QMenu *>());
}

VEXA_TEST_MAIN(TestCtrlObjGoto)
#include "tst_ctrlObjGoto.moc"
