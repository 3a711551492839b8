/*
 * Checks that passwords are stored as marked, enciphered text and read back with a key kept in a
 * file. protect creates the key file when it first needs one, and unprotect only reads it, so the
 * tests call protect first wherever a key must exist. The tests share one temporary directory but
 * use separate subfolders, which keeps one test's key out of another's way. Failure is told apart
 * by the kind of string: protect returns a null one, unprotect an empty one that is not null.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "classes/SecretProtector.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

// Returns the nine permission bits alone, without the file type, so the result can be compared
// with 0600 or 0700. A path that cannot be examined gives -1, which no real mode equals.
static int modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

class TestSecretProtector : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void keyFileIsPrivateAndKept();
    void plainValuesAreReadAsTheyStand_data();
    void plainValuesAreReadAsTheyStand();
    void undecryptableValuesReadEmpty_data();
    void undecryptableValuesReadEmpty();
    void damagedKeyIsNeverReplaced();
    void looseKeyPermissionsAreTightened();

private:
    QTemporaryDir m_dir;
};

void TestSecretProtector::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("ascii") << "s3cret";
    QTest::newRow("colon and blanks") << "pass: word with blanks";
    QTest::newRow("cyrillic") << QString::fromUtf8("пароль-Ёж");
    QTest::newRow("long") << QString(500, QChar('x'));
    // A password that begins with the marker itself must still be enciphered, not taken for an
    // already protected value.
    QTest::newRow("looks protected") << "vxs1:not really";
    // The explicit length of 9 keeps the text after the zero character, where a plain C string
    // would end after p.
    QTest::newRow("a zero character inside") << QString::fromLatin1("p\0ss word", 9);
}

void TestSecretProtector::roundTrip()
{
    QFETCH(QString, plain);
    const SecretProtector protector(m_dir.filePath("config/Vexa/secret.key"));
    const QString stored = protector.protect(plain);
    // A null result would mean that the key could not be used.
    QVERIFY(!stored.isNull());
    QVERIFY(SecretProtector::isProtected(stored));
    QVERIFY(!stored.contains(plain.left(8)));
    QCOMPARE(protector.unprotect(stored), plain);
    // A fresh nonce each time: the same password never looks the same twice.
    QVERIFY(protector.protect(plain) != stored);
    // Another object on the same key file reads it too (the next start of the program).
    QCOMPARE(SecretProtector(m_dir.filePath("config/Vexa/secret.key")).unprotect(stored), plain);
}

void TestSecretProtector::keyFileIsPrivateAndKept()
{
    const QString keyPath = m_dir.filePath("fresh/Vexa/secret.key");
    const SecretProtector protector(keyPath);
    // Constructing the object touches no file; the key comes with the first password that is not
    // empty.
    QVERIFY(!QFileInfo::exists(keyPath));
    QCOMPARE(protector.protect(QString("")), QString("")); // no password, no key needed
    QVERIFY(!QFileInfo::exists(keyPath));
    const QString stored = protector.protect("pw");
    QVERIFY(QFileInfo::exists(keyPath));
    QCOMPARE(QFileInfo(keyPath).size(), qint64(32));
    QCOMPARE(modeOf(keyPath), 0600);
    QCOMPARE(modeOf(m_dir.filePath("fresh/Vexa")), 0700);
    QFile key(keyPath);
    QVERIFY(key.open(QIODevice::ReadOnly));
    const QByteArray before = key.readAll();
    key.close();
    // A second protect must reuse the key. A new one would make the value stored earlier
    // unreadable.
    protector.protect("again");
    QVERIFY(key.open(QIODevice::ReadOnly));
    QCOMPARE(key.readAll(), before);
    QCOMPARE(protector.unprotect(stored), QString("pw"));
}

void TestSecretProtector::plainValuesAreReadAsTheyStand_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << "";
    QTest::newRow("plain password") << "hunter2";
    QTest::newRow("marker not at the start") << "x vxs1:abc";
}

void TestSecretProtector::plainValuesAreReadAsTheyStand()
{
    QFETCH(QString, stored);
    const QString keyPath = m_dir.filePath("plain/secret.key");
    QCOMPARE(SecretProtector(keyPath).unprotect(stored), stored);
    QVERIFY(!SecretProtector::isProtected(stored));
    QVERIFY(!QFileInfo::exists(keyPath)); // reading never makes a key
}

void TestSecretProtector::undecryptableValuesReadEmpty_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another user's key") << "other key";
    QTest::newRow("no key file at all") << "no key";
    QTest::newRow("a changed byte") << "tampered";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("marker alone") << "marker";
}

void TestSecretProtector::undecryptableValuesReadEmpty()
{
    QFETCH(QString, how);
    const SecretProtector mine(m_dir.filePath("mine/secret.key"));
    QString stored = mine.protect("the password");
    QString readerKey = m_dir.filePath("mine/secret.key");
    if (how == "other key") {
        readerKey = m_dir.filePath("other/secret.key");
        // This call is made for its side effect: it creates the second key file. Without it the
        // row would only repeat the missing-key case.
        SecretProtector(readerKey).protect("makes the other key");
    } else if (how == "no key") {
        readerKey = m_dir.filePath("nowhere/secret.key");
    } else if (how == "tampered") {
        // The first 5 characters are the vxs1: marker, and the rest is base64. Flipping one bit in
        // the decoded bytes keeps the text well formed, so only the decryption can notice the
        // change.
        QByteArray raw = QByteArray::fromBase64(stored.mid(5).toLatin1());
        raw[14] = raw[14] ^ 0x01;
        stored = "vxs1:" + QString::fromLatin1(raw.toBase64());
    } else if (how == "truncated") {
        // Eight base64 characters are two whole groups, so what is left still decodes, only to
        // fewer bytes.
        stored.chop(8);
    } else {
        stored = "vxs1:";
    }
    MessageCatcher catcher;
    const QString read = SecretProtector(readerKey).unprotect(stored);
    // QCOMPARE treats a null and an empty QString as equal, so the null check has to stand on its
    // own.
    QVERIFY(!read.isNull());
    QCOMPARE(read, QString(""));
    QVERIFY(!catcher.contains("the password"));
}

void TestSecretProtector::damagedKeyIsNeverReplaced()
{
    const QString keyPath = m_dir.filePath("damaged/secret.key");
    QVERIFY(QDir().mkpath(m_dir.filePath("damaged")));
    QFile key(keyPath);
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("too short");
    key.close();
    const SecretProtector protector(keyPath);
    // The key file exists but is not 32 bytes long. protect refuses with a null string and leaves
    // the file alone, since overwriting it would lose whatever key it held.
    QVERIFY(protector.protect("pw").isNull());
    QVERIFY(key.open(QIODevice::ReadOnly));
    QCOMPARE(key.readAll(), QByteArray("too short"));
}

void TestSecretProtector::looseKeyPermissionsAreTightened()
{
    const QString keyPath = m_dir.filePath("loose/secret.key");
    const SecretProtector protector(keyPath);
    const QString stored = protector.protect("pw");
    QVERIFY(::chmod(QFile::encodeName(keyPath).constData(), 0644) == 0);
    // Reading is enough to trigger the repair: unprotect still succeeds with the 0644 key and sets
    // the mode back to 0600.
    QCOMPARE(protector.unprotect(stored), QString("pw"));
    QCOMPARE(modeOf(keyPath), 0600);
}

VEXA_TEST_MAIN(TestSecretProtector)
#include "tst_secretProtector.moc"
