/*
 * Checks how projectIni reads a project's type, properties and password from an ini file. Each
 * test starts in a new temporary folder with an empty Demo project; writeIni puts the text there
 * and the static readers take it back. SecretProtector supplies protected passwords, so the tests
 * cover the whole way from a stored form to the clear text.
 */
#include "testMain.h"

#include "classes/SecretProtector.h"
#include "classes/projectIni.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class TestProjectIni : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so no ini is carried over.
    void init();
    void type_data();
    void type();
    void propertiesOfARemoteConnection();
    void propertiesOfMissingFolderOrFile();
    void password_data();
    void password();
    void storedPasswordIsNeverClear();

private:
    void writeIni(const QString &text);
    QString folder() const { return m_dir->filePath("Demo"); }

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestProjectIni::init()
{
    // The reset deletes the previous QTemporaryDir, which also removes its folder from disk.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir("Demo"));
}

// The file is closed when the function returns, so a reader called next sees the whole text.
void TestProjectIni::writeIni(const QString &text)
{
    QFile file(QDir(folder()).filePath(projectIni::fileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

void TestProjectIni::type_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("type");
    // A null string means that no file is written, while "" in the next row writes an empty one.
    QTest::newRow("no ini is a local project") << QString() << 1;
    QTest::newRow("an empty ini is a local project") << "" << 1;
    QTest::newRow("ini without Type") << "[Properties]\nPageSize=50\n" << 1;
    QTest::newRow("shared") << "[Properties]\nType=2\n" << 2;
    QTest::newRow("remote") << "[Properties]\nType=3\n" << 3;
    // Text that is no number gives 0, not the 1 of a missing key.
    QTest::newRow("Type that is no number") << "[Properties]\nType=abc\n" << 0;
    // Before any group header the key is not in Properties, so the type stays 1.
    QTest::newRow("Type outside the group") << "Type=3\n" << 1;
}

void TestProjectIni::type()
{
    QFETCH(QString, ini);
    QFETCH(int, type);
    if (!ini.isNull())
        writeIni(ini);
    QCOMPARE(projectIni::readType(folder()), type);
}

void TestProjectIni::propertiesOfARemoteConnection()
{
    const QString protectedPassword = SecretProtector().protect("s3cret");
    QVERIFY(!protectedPassword.isEmpty());
    writeIni(QString("[Properties]\nType=3\nName=Office\nNot=false\nDw=%1\n[Geometry]\nformModal_3=@Size(10 20)\n")
                 .arg(protectedPassword));
    const QHash<QString, QString> properties = projectIni::readProperties(folder());
    QCOMPARE(properties.value("Type"), QString("3"));
    QCOMPARE(properties.value("Name"), QString("Office"));
    QCOMPARE(properties.value("Not"), QString("false"));
    QCOMPARE(properties.value("Dw"), QString("s3cret"));
    QVERIFY(!properties.contains("formModal_3"));
    // Just Type, Name, Not and Dw are returned; other groups do not leak in.
    QCOMPARE(properties.size(), 4);
}

void TestProjectIni::propertiesOfMissingFolderOrFile()
{
    QVERIFY(projectIni::readProperties(folder()).isEmpty());
    QVERIFY(projectIni::readProperties(m_dir->filePath("Missing")).isEmpty());
    // A missing folder gives -1, unlike an existing folder without an ini, which is a local
    // project of type 1.
    QCOMPARE(projectIni::readType(m_dir->filePath("Missing")), -1);
    QCOMPARE(projectIni::readType(QString()), -1);
}

void TestProjectIni::password_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("password");
    const QByteArray legacy = qCompress(QString("пароль").toUtf8());
    QTest::newRow("earlier compressed form") << QVariant(legacy) << "пароль";
    QTest::newRow("protected form") << QVariant(SecretProtector().protect("pa ss")) << "pa ss";
    QTest::newRow("nothing stored") << QVariant() << "";
    // The length is given because a C string would end at the first zero byte: 4 bytes and 7
    // letters make 11.
    QTest::newRow("bytes that do not uncompress") << QVariant(QByteArray("\x00\x00\x00\x09garbage", 11)) << "";
    QTest::newRow("damaged protected form") << QVariant("vxs1:AAAA") << "";
    QTest::newRow("a clear text is not taken") << QVariant("plain") << "";
}

void TestProjectIni::password()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, password);
    QCOMPARE(projectIni::passwordFromStored(stored), password);
}

void TestProjectIni::storedPasswordIsNeverClear()
{
    const QVariant stored = projectIni::storedPassword("s3cret");
    QVERIFY(stored.isValid());
    QVERIFY(!stored.toString().contains("s3cret"));
    QVERIFY(SecretProtector::isProtected(stored.toString()));
    // Through the ini file and back.
    const QString path = QDir(folder()).filePath(projectIni::fileName());
    {
        // QSettings writes its changes when destroyed at the latest, so this block has to end
        // before the file is read.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue("Properties/Dw", stored);
    }
    QCOMPARE(projectIni::readProperties(folder()).value("Dw"), QString("s3cret"));
}

VEXA_TEST_MAIN(TestProjectIni)
#include "tst_projectIni.moc"
