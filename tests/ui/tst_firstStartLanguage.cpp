/*
 * Starts the real program through env once per table row, waits until it has written its settings
 * file into a temporary directory, and compares the language stored there under "Lg". The data
 * slot supplies the locale variables and the code expected for them, and the test slot of the same
 * name fetches one row per run. Each run makes its own directory, so settings from an earlier row
 * cannot decide the language.
 */
#include "testMain.h"

#include <QProcess>
#include <QTemporaryDir>

// The interface language a first start takes from the environment, on the real program started
// with nothing of the test's environment.
class TestFirstStartLanguage : public QObject
{
    Q_OBJECT
private slots:
    void languageOfTheEnvironment_data();
    void languageOfTheEnvironment();
};

void TestFirstStartLanguage::languageOfTheEnvironment_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("language");
    QTest::newRow("C.UTF-8 is english") << QStringList{"LANG=C.UTF-8"} << "en";
    QTest::newRow("POSIX is english") << QStringList{"LANG=POSIX"} << "en";
    QTest::newRow("no locale at all is english") << QStringList() << "en";
    QTest::newRow("LANGUAGE uk over C.UTF-8") << QStringList{"LANG=C.UTF-8", "LANGUAGE=uk"} << "ua";
    QTest::newRow("polish") << QStringList{"LANG=pl_PL.UTF-8"} << "pl";
    QTest::newRow("german falls back to russian") << QStringList{"LANG=de_DE.UTF-8"} << "ru";
}

void TestFirstStartLanguage::languageOfTheEnvironment()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, language);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QDir(base.path()).mkpath("home/runtime");
    // Qt expects XDG_RUNTIME_DIR to be accessible to its owner only.
    QFile::setPermissions(base.filePath("home/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString ini = base.filePath("Vexa4_5.ini");

    QProcess vexa;
    vexa.setProcessChannelMode(QProcess::MergedChannels);
    // env reads assignments up to the first argument without "=", so the program's path has to
    // come last.
    vexa.start("/usr/bin/env", QStringList{"-i", "QT_QPA_PLATFORM=offscreen", "VEXA_BASE_DIR=" + base.path(),
                                           "HOME=" + base.filePath("home"),
                                           "XDG_RUNTIME_DIR=" + base.filePath("home/runtime")}
                                   + variables + QStringList{VEXA_BINARY});
    QVERIFY(vexa.waitForStarted());
    // The wait is for the key, not for an exit; the process is killed once the key is there.
    QTRY_VERIFY_WITH_TIMEOUT(QSettings(ini, QSettings::IniFormat).contains("Lg"), 30000);
    vexa.kill();
    vexa.waitForFinished();
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("Lg").toString(), language);
}

VEXA_TEST_MAIN(TestFirstStartLanguage)
#include "tst_firstStartLanguage.moc"
