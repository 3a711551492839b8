/*
 * Drives the options dialog and checks what it shows, what it writes to the ini and what a cancel
 * leaves untouched. Before each test init removes the ini and resets the date format, which is
 * shared by the whole process. A test that needs stored values writes them before it builds the
 * main window, whose settings the dialog edits. Saved files are read back through Python's
 * configparser, so they must be plain ini for a reader other than Qt.
 */
#include "DialogAnswerer.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/usefulFunctions.h"
#include "control/ctrlPopupCombiEx.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalOptions.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// What the user does in the dialog before it closes.
enum Action { SaveUnchanged, CtrlS, UncheckAllMaps, PickMapQuestAndYandex, FontSize12, PickYearFirstDate };

// The lines carry no section header. QSettings takes such keys as top-level ones and writes them
// under [General], the section readByPython looks for; configparser itself rejects keys ahead of
// the first section.
void writeIni(const QString &path, const QByteArray &lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines);
}

// The top-level keys of the ini as Python's configparser reads them.
QJsonObject readByPython(const QString &path)
{
    // optionxform is replaced because configparser lowercases keys by default, interpolation is
    // off so that a percent sign stays literal, and strict turns a duplicate key or section into
    // an error. A file without [General] gives an empty object.
    const QString script = R"(
import configparser, json, sys
p = configparser.ConfigParser(interpolation=None, strict=True)
p.optionxform = str
with open(sys.argv[1], encoding='utf-8') as f:
    p.read_file(f)
print(json.dumps(dict(p['General']) if p.has_section('General') else {}))
)";
    QProcess python;
    python.start(QStandardPaths::findExecutable("python3"), {"-c", script, path});
    // A run that fails or exceeds 30 seconds comes back as the single key "error" with Python's
    // error output, which saveWritesTheKeys checks before it compares values.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {{"error", QString::fromUtf8(python.readAllStandardError())}};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Every key of the file but the dialog sizes, as text.
QMap<QString, QString> keysOutsideGeometry(const QString &path)
{
    QSettings ini(path, QSettings::IniFormat);
    QMap<QString, QString> keys;
    // Geometry is skipped because the dialog stores it on cancel too, which would spoil a
    // comparison of before and after.
    for (const QString &key : ini.allKeys())
        if (!key.startsWith("Geometry/"))
            keys.insert(key, ini.value(key).toString());
    return keys;
}

} // namespace

// The options dialog on a main window of its own, against the application ini of a private folder.
class TestModalOptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void controlsShowTheStoredValues();
    void saveWritesTheKeys_data();
    void saveWritesTheKeys();
    void languageTwiceMeansTwoMessages();
    void cancelKeepsEveryKeyAndTheDateFormat();
    void mapPopupListsTheServices();

private:
    QString ini() const { return MainWindow::appIniPath(); }
    QTemporaryDir m_base;
    // Not used by name: the tests reach the date format through usefulFunctions::instance.
    usefulFunctions m_useful;
};

void TestModalOptions::initTestCase()
{
    QVERIFY(m_base.isValid());
    // Set before the first test asks for the ini path, so that the file lies in the temporary
    // folder.
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    VEXA_REQUIRE_TOOL("python3");
}

// Runs before each data row as well, so no row sees the file or the date format left by the one
// before.
void TestModalOptions::init()
{
    QFile::remove(ini());
    usefulFunctions::instance->assignDateFormat("dd.MM.yyyy");
}

void TestModalOptions::controlsShowTheStoredValues()
{
    // Values the controls can't show as they are: "de" leaves the language at index 0, size 20
    // shows as 16, and proxy type 0 selects 2, no proxy. Of the maps 9;1;1 the unknown 9 shows as
    // "?", and the repeated 1 appears once as Google.
    writeIni(ini(), "Lg=de\nFS=20\nMT=\"9;1;1\"\nProxyType=0\n");
    MainWindow window;
    modalOptions dialog(&window, &window.settings);
    // The dialog lives on the stack and must not delete itself when closed.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(dialog.windowTitle(), QString("Settings"));
    auto tabs = dialog.findChild<QTabWidget *>("tabWidget");
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QString("General"));
    auto language = dialog.findChild<QComboBox *>("boxLanguage");
    QCOMPARE(language->count(), 7);
    QCOMPARE(language->itemData(0).toString(), QString("ru"));
    QCOMPARE(language->itemText(5), QString("Polski"));
    QCOMPARE(language->itemText(6), QString("English"));
    QCOMPARE(language->currentIndex(), 0);
    QCOMPARE(dialog.findChild<QSpinBox *>("boxFontSize")->value(), 16);
    QCOMPARE(dialog.findChild<QLineEdit *>("editMaps")->text(), QString("?, Google"));
    auto dates = dialog.findChild<QComboBox *>("boxDateFormat");
    QCOMPARE(dates->count(), 3);
    QCOMPARE(dates->currentText(), QString("dd.MM.yyyy"));
    QCOMPARE(dialog.findChild<QComboBox *>("boxProxyType")->currentData().toInt(), 2);
    // Without a proxy the host can't be edited.
    QVERIFY(!dialog.findChild<QLineEdit *>("editProxyHost")->isEnabled());
}

void TestModalOptions::saveWritesTheKeys_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("action");
    // Expected values are compared as text with the quotes removed; "absent" names keys that must
    // not be in the file at all.
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QStringList>("absent");

    // The controls show other values than these, yet saving them untouched must keep "de", 20 and
    // the unknown font family. The map list does change: 9;1;1 loses its duplicate and becomes
    // 9;1.
    const QByteArray odd = "Lg=de\nFS=20\nMT=\"9;1;1\"\nFF=No Such Family\nProxyHost=old.host\nProxyPort=3128\n";
    // The date format is stored with blanks for dots, and a login and password that were never set
    // must not appear as keys.
    QTest::newRow("unchanged values saved as read")
        << odd << int(SaveUnchanged)
        << QVariantMap{{"Lg", "de"}, {"FS", "20"}, {"FF", "No Such Family"}, {"MT", "9;1"}, {"ProxyType", "2"},
                       {"ProxyHost", "old.host"}, {"ProxyPort", "3128"}, {"DF", "dd MM yyyy"}}
        << QStringList{"ProxyLogin", "ProxyPwd"};
    QTest::newRow("Ctrl+S saves like the button")
        << odd << int(CtrlS) << QVariantMap{{"Lg", "de"}, {"FS", "20"}, {"MT", "9;1"}} << QStringList{"ProxyLogin"};
    // With no service checked the list falls back to 1, Google, instead of being saved empty.
    QTest::newRow("an emptied map popup saves Google")
        << QByteArray("MT=\"3;5\"\n") << int(UncheckAllMaps) << QVariantMap{{"MT", "1"}} << QStringList();
    // Stored numbers are not button positions: buttons 3 and 5, MapQuest and Yandex, are saved as
    // 4 and 5.
    QTest::newRow("popup choice in display order")
        << QByteArray("MT=\"3;1\"\n") << int(PickMapQuestAndYandex) << QVariantMap{{"MT", "4;5"}} << QStringList();
    QTest::newRow("size 0 read as 6, changed to 12")
        << QByteArray("FS=0\n") << int(FontSize12) << QVariantMap{{"FS", "12"}} << QStringList();
    QTest::newRow("picked date format")
        << QByteArray() << int(PickYearFirstDate) << QVariantMap{{"DF", "yyyy MM dd"}} << QStringList();
    // Unlike an odd language or font size, an unknown proxy type is replaced even when nothing was
    // touched. The host survives although its field is disabled without a proxy.
    QTest::newRow("proxy type 7 becomes none")
        << QByteArray("ProxyType=7\nProxyHost=kept\n") << int(SaveUnchanged)
        << QVariantMap{{"ProxyType", "2"}, {"ProxyHost", "kept"}} << QStringList();
    QTest::newRow("HTTP proxy writes its keys")
        << QByteArray("ProxyType=3\nProxyHost=proxy.local\nProxyPort=8080\nProxyLogin=me\n") << int(SaveUnchanged)
        << QVariantMap{{"ProxyType", "3"}, {"ProxyHost", "proxy.local"}, {"ProxyPort", "8080"}, {"ProxyLogin", "me"}}
        << QStringList();
}

void TestModalOptions::saveWritesTheKeys()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, action);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, absent);
    writeIni(ini(), stored);
    MainWindow window;
    // On the heap because the dialog deletes itself on closing; the QPointer then turns null,
    // which the test waits for below.
    QPointer<modalOptions> dialog = new modalOptions(&window, &window.settings);
    dialog->show();
    dialog->activateWindow();
    // Ctrl+S reaches the dialog as a shortcut only while its window is active.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    switch (action) {
    case UncheckAllMaps:
    case PickMapQuestAndYandex: {
        dialog->findChild<QPushButton *>("goto_Map")->click();
        auto popup = dialog->findChild<ctrlPopupCombiEx *>();
        QVERIFY(popup);
        // Display order: Bing, Google, MapQuest, Yahoo, Yandex.
        const QList<int> wanted = action == UncheckAllMaps ? QList<int>() : QList<int>{3, 5};
        for (int n = 1; n <= 5; ++n) {
            // A click toggles, so only buttons in the wrong state get one. With 1 stored and
            // nothing wanted, button 2, Google, is checked and is clicked off.
            auto button = popup->findChild<QToolButton *>(QString("radio_ccc_%1").arg(n));
            if (button->isChecked() != wanted.contains(n))
                button->click();
        }
        popup->close();
        break;
    }
    case FontSize12:
        dialog->findChild<QSpinBox *>("boxFontSize")->setValue(12);
        break;
    case PickYearFirstDate:
        dialog->findChild<QComboBox *>("boxDateFormat")->setCurrentIndex(2);
        // The picked format applies at once, before any save, so a cancel has to take it back.
        QCOMPARE(usefulFunctions::instance->dateFormat(), QString("yyyy.MM.dd"));
        break;
    default:
        break;
    }
    if (action == CtrlS)
        QTest::keySequence(dialog, QKeySequence::Save);
    else
        dialog->findChild<QPushButton *>("ctrl_Save")->click();
    // Deletion on close is deferred to the event loop, so the pointer is polled rather than tested
    // once.
    QTRY_VERIFY(!dialog);

    const QJsonObject read = readByPython(ini());
    QVERIFY2(!read.contains("error"), qPrintable(read.value("error").toString()));
    // QSettings puts quotes around text with a semicolon, and configparser hands them on as part
    // of the value: "9;1" arrives with its quotes and is compared as 9;1.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(read.value(it.key()).toString().remove('"'), it.value().toString());
    for (const QString &key : absent)
        QVERIFY2(!read.contains(key), qPrintable(key));
}

void TestModalOptions::languageTwiceMeansTwoMessages()
{
    writeIni(ini(), "Lg=en\n");
    MainWindow window;
    QPointer<modalOptions> dialog = new modalOptions(&window, &window.settings);
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *options) {
        // Each change shows its message box; the answerer takes them once this answer returns.
        QTimer::singleShot(0, options, [options] {
            // From en to pl and on to ru, two real changes; choosing the current index again would
            // emit no change signal.
            auto language = options->findChild<QComboBox *>("boxLanguage");
            language->setCurrentIndex(language->findData("pl"));
            language->setCurrentIndex(language->findData("ru"));
            options->findChild<QPushButton *>("ctrl_Save")->click();
        });
    });
    // Queued in the order the windows appear: the options dialog first, then one OK for each
    // language change.
    answerer.clickButton("OK");
    answerer.clickButton("OK");
    dialog->exec();
    QTRY_VERIFY(!dialog);
    const QString restart = "Changing the language will take effect after restart of the program.";
    // An exact count, so a dialog that reports only the first change fails here.
    QCOMPARE(answerer.seenTexts().count(restart), 2);
    QCOMPARE(answerer.unexpected(), 0);
    // The last choice wins, both in memory and in the file.
    QCOMPARE(window.settings.language, QString("ru"));
    QCOMPARE(readByPython(ini()).value("Lg").toString(), QString("ru"));
}

void TestModalOptions::cancelKeepsEveryKeyAndTheDateFormat()
{
    writeIni(ini(), "Lg=en\nFS=11\nFF=Sans\nMT=\"2;5\"\nDF=dd MM yyyy\nProxyType=3\nProxyHost=h\n");
    MainWindow window;
    // Read after the main window is built, so that keys written during its start already count as
    // the state before the dialog.
    const QMap<QString, QString> before = keysOutsideGeometry(ini());
    // The date format and the style sheet belong to the whole application, so comparing the ini
    // alone would miss a change left behind in them.
    const QString dateFormat = usefulFunctions::instance->dateFormat();
    const QString style = qApp->styleSheet();
    QPointer<modalOptions> dialog = new modalOptions(&window, &window.settings);
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *options) {
        QTimer::singleShot(0, options, [options] {
            options->findChild<QComboBox *>("boxLanguage")->setCurrentIndex(1);
            options->findChild<QSpinBox *>("boxFontSize")->setValue(15);
            options->findChild<QComboBox *>("boxDateFormat")->setCurrentIndex(1);
            // Proves that the change was live before Cancel; otherwise the final comparison could
            // pass with nothing to undo.
            QCOMPARE(usefulFunctions::instance->dateFormat(), QString("MM.dd.yyyy"));
            options->findChild<QPushButton *>("ctrl_Cancel")->click();
        });
    });
    // Answers the message box of the single language change.
    answerer.clickButton("OK");
    dialog->exec();
    QTRY_VERIFY(!dialog);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(keysOutsideGeometry(ini()), before);
    // The one thing a cancel does write is the dialog's geometry.
    QVERIFY(QSettings(ini(), QSettings::IniFormat).contains("Geometry/modalOptions"));
    QCOMPARE(usefulFunctions::instance->dateFormat(), dateFormat);
    QCOMPARE(window.settings.language, QString("en"));
    // The suffix keeps both sides unsigned, as QCOMPARE wants operands of the same type.
    QCOMPARE(window.settings.fontSize, 11u);
    QCOMPARE(qApp->styleSheet(), style);
}

void TestModalOptions::mapPopupListsTheServices()
{
    MainWindow window;
    modalOptions dialog(&window, &window.settings);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    // The button's global position, needed for the check below, is dependable only once the window
    // is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto button = dialog.findChild<QPushButton *>("goto_Map");
    button->click();
    auto popup = dialog.findChild<ctrlPopupCombiEx *>();
    QVERIFY(popup && popup->isVisible());
    // It hangs below the button, in display order.
    QVERIFY(popup->y() >= button->mapToGlobal(QPoint(0, button->height())).y());
    // Checks both ends of the order that saveWritesTheKeys relies on when it picks buttons by
    // number.
    QCOMPARE(popup->findChild<QToolButton *>("radio_ccc_1")->text(), QString("Bing"));
    QCOMPARE(popup->findChild<QToolButton *>("radio_ccc_5")->text(), QString("Yandex"));
    popup->close();
}

VEXA_TEST_MAIN(TestModalOptions)
#include "tst_modalOptions.moc"
