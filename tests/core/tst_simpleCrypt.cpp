/*
 * Checks that SimpleCrypt turns text into a ciphertext and back, and that it refuses damaged,
 * foreign or oversized input with the right error. A ciphertext has two clear bytes, version and
 * flags, then a body under an XOR chain: one random byte, an optional checksum or digest, and the
 * payload, compressed or not. The helpers build such bytes without the class, crcPrefixed() making
 * the body and encipherByHand() wrapping it, so deciphering is also tested against input that
 * encryption did not produce. Tests share nothing but the constant key. Where a warning is
 * checked, the MessageCatcher is created before the call that logs it.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "classes/SimpleCrypt.h"

#include <QtConcurrent>

#include <functional>
#include <numeric>

// Lets the error code travel through a QVariant, which the "error" column of
// knownCiphertexts_data() and its QFETCH need.
Q_DECLARE_METATYPE(SimpleCrypt::Error)

namespace {

// Its eight bytes all differ, so taking them in the wrong order shows. The chain uses them as ef,
// cd, ab, 89, 67, 45, 23, 01 and then starts again.
const quint64 kKey = Q_UINT64_C(0x0123456789abcdef);

// Builds a ciphertext the long way: version 3, the flags, and the body put through the
// XOR chain with the key bytes taken least significant first.
QByteArray encipherByHand(quint64 key, char flags, const QByteArray &body)
{
    QByteArray out(1, 3);
    out.append(flags);
    char last = 0;
    for (int i = 0; i < body.size(); ++i) {
        const char keyByte = char((key >> (8 * (i % 8))) & 0xff);
        // Each output byte depends on the one before it. With kKey, 5a becomes 5a ^ ef ^ 00 = b5,
        // and the next byte 12 becomes 12 ^ cd ^ b5 = 6a, which is how the first vector below
        // begins.
        last = char(body.at(i) ^ keyByte ^ last);
        out.append(last);
    }
    return out;
}

QByteArray crcPrefixed(QByteArray payload)
{
    // The sum covers the payload as it is stored, so for compressed data it is taken over the
    // compressed bytes.
    const quint16 sum = qChecksum(payload.constData(), uint(payload.size()), Qt::ChecksumIso3309);
    // The leading 0x42 stands where encryption puts its random byte; it is outside the checksum.
    // The sum follows with its high byte first.
    return QByteArray(1, char(0x42)).append(char(sum >> 8)).append(char(sum & 0xff)).append(payload);
}

} // namespace

class TestSimpleCrypt : public QObject
{
    Q_OBJECT
private slots:
    void knownCiphertexts_data();
    void knownCiphertexts();
    void roundTrip_data();
    void roundTrip();
    void autoCompressionKeepsOnlyShorterForm();
    void shortCiphertextKeepsPreviousError();
    void notACiphertextIsRefusedWithWarning();
    void anyChangedByteIsDetected();
    void withoutKeyNothingIsDeciphered();
    void corruptCompressedPayloadFails();
    void inflatedTextIsBounded_data();
    void inflatedTextIsBounded();
    void base64TextSkipsBlanksAndLineBreaks();
    void threadsGetTheirOwnErrors();
};

void TestSimpleCrypt::knownCiphertexts_data()
{
    QTest::addColumn<quint64>("key");
    QTest::addColumn<QByteArray>("cipher");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<SimpleCrypt::Error>("error");

    // Undoing the chain gives 5a, 12 29, then 56 65 78 61: the random byte, the checksum and
    // "Vexa".
    QTest::newRow("CRC-16 vector, random byte 0x5a")
        << kKey << QByteArray::fromHex("0302b56ae83735084a") << QByteArray("Vexa")
        << SimpleCrypt::ErrorNoError;
    // With a zero key only the chaining is left: 61 ^ 11 = 70 is 'p', 0d ^ 61 = 6c is 'l'. The
    // value 0 counts as a key here, unlike an object built without one.
    QTest::newRow("key 0 is eight zero bytes, flags 0 test nothing")
        << quint64(0) << QByteArray::fromHex("030011610d6c056b") << QByteArray("plain")
        << SimpleCrypt::ErrorNoError;
    QTest::newRow("CRC-16 vector under another key fails the check")
        << quint64(1) << QByteArray::fromHex("0302b56ae83735084a") << QByteArray()
        << SimpleCrypt::ErrorIntegrityFailed;
    // One of the two body bytes is the random one, so a single byte remains where the checksum
    // needs two.
    QTest::newRow("checksum flag with one byte left")
        << kKey << encipherByHand(kKey, 2, QByteArray("\x01\x02", 2)) << QByteArray()
        << SimpleCrypt::ErrorIntegrityFailed;
    QTest::newRow("digest flag with 19 bytes left")
        << kKey << encipherByHand(kKey, 4, QByteArray(20, 'x')) << QByteArray()
        << SimpleCrypt::ErrorIntegrityFailed;
}

void TestSimpleCrypt::knownCiphertexts()
{
    QFETCH(quint64, key);
    QFETCH(QByteArray, cipher);
    QFETCH(QByteArray, plain);
    QFETCH(SimpleCrypt::Error, error);

    SimpleCrypt crypt(key);
    // Starts at a code that no row expects, so a call that leaves the argument unwritten fails the
    // comparison.
    SimpleCrypt::Error callError = SimpleCrypt::ErrorNoKeySet;
    QCOMPARE(crypt.decryptToByteArray(cipher, &callError), plain);
    QCOMPARE(callError, error);
    QCOMPARE(crypt.lastError(), error);
}

void TestSimpleCrypt::roundTrip_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("protection");
    QTest::addColumn<QString>("text");

    const QString russian = QStringLiteral("Проект «Склад» — 2024");
    const QString longText = QString("middler.example.org:5100;").repeated(40);
    // Both modes are passed as numbers and cast in roundTrip(). Three compression modes, three
    // protection modes and three texts give 27 rows.
    for (int compression : {0, 1, 2}) {
        for (int protection : {0, 1, 2}) {
            const QString tag = QString("%1/%2").arg(compression).arg(protection);
            QTest::newRow(qPrintable(tag + " empty")) << compression << protection << QString();
            QTest::newRow(qPrintable(tag + " non-Latin")) << compression << protection << russian;
            QTest::newRow(qPrintable(tag + " long")) << compression << protection << longText;
        }
    }
}

void TestSimpleCrypt::roundTrip()
{
    QFETCH(int, compression);
    QFETCH(int, protection);
    QFETCH(QString, text);

    SimpleCrypt crypt(kKey);
    crypt.setCompressionMode(SimpleCrypt::CompressionMode(compression));
    crypt.setIntegrityProtectionMode(SimpleCrypt::IntegrityProtectionMode(protection));
    const QString base64 = crypt.encryptToBase64(text);
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoError);
    QVERIFY(!base64.isEmpty());

    const QByteArray cipher = QByteArray::fromBase64(base64.toLatin1());
    QCOMPARE(int(cipher.at(0)), 3);
    const int flags = cipher.at(1);
    // Mode 1 compresses even the empty text, mode 2 compresses nothing, and mode 0 decides by the
    // result. Of the three texts only the long one, 25 * 40 = 1000 characters, gains from it; 100
    // merely separates it from the others.
    QCOMPARE(bool(flags & 1), compression == 1 || (compression == 0 && text.size() > 100));
    QCOMPARE(bool(flags & 2), protection == 1);
    QCOMPARE(bool(flags & 4), protection == 2);

    // A fresh object with default modes deciphers, so what it needs besides the key must come from
    // the flags in the ciphertext.
    SimpleCrypt other(kKey);
    QCOMPARE(other.decryptText(base64), text);
    QCOMPARE(other.lastError(), SimpleCrypt::ErrorNoError);
}

void TestSimpleCrypt::autoCompressionKeepsOnlyShorterForm()
{
    SimpleCrypt crypt(kKey);
    const QByteArray shortText("abc");
    const QByteArray cipher = crypt.encryptToByteArray(shortText);
    QCOMPARE(int(cipher.at(1)), 2);
    // Two header bytes, the random byte, two checksum bytes and three of text make 8. Flags of 2
    // mean a checksum and no compression, since zlib's own overhead would make "abc" longer.
    QCOMPARE(cipher.size(), 2 + 1 + 2 + shortText.size());
}

void TestSimpleCrypt::shortCiphertextKeepsPreviousError()
{
    SimpleCrypt crypt(kKey);
    MessageCatcher catcher;
    // Sets a known error first: 'x' is not version 3. The two bytes tried next do have the right
    // version but no body, so the code still found afterwards can only be the old one.
    crypt.decryptToByteArray("xyz");
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorUnknownVersion);
    QVERIFY(crypt.decryptToByteArray(QByteArray("\x03\x02", 2)).isEmpty());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorUnknownVersion);
}

void TestSimpleCrypt::notACiphertextIsRefusedWithWarning()
{
    SimpleCrypt crypt(kKey);
    MessageCatcher catcher;
    // Base64 decoding skips characters outside its alphabet instead of failing, so some bytes do
    // come out. The first, from "pl", is a6 and not the version 3.
    QCOMPARE(crypt.decryptText(QStringLiteral("plain text, not Base64 of a ciphertext")), QString());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorUnknownVersion);
    QVERIFY(catcher.contains("Invalid version or not a cyphertext."));
}

void TestSimpleCrypt::anyChangedByteIsDetected()
{
    SimpleCrypt crypt(kKey);
    crypt.setCompressionMode(SimpleCrypt::CompressionNever);
    const QByteArray cipher = crypt.encryptToByteArray("The address of the start page, kept from view.");
    // Index 5 is the first byte of the text, after version, flags, random byte and checksum.
    // Through the chain a changed byte i alters the deciphered bytes i and i + 1, a span of 16
    // bits, which a 16-bit CRC detects.
    for (int i = 5; i < cipher.size(); ++i) {
        for (char change : {char(0x01), char(0x80), char(0xff)}) {
            QByteArray damaged = cipher;
            damaged[i] = char(damaged.at(i) ^ change);
            QVERIFY2(crypt.decryptToByteArray(damaged).isEmpty(), qPrintable(QString::number(i)));
            QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorIntegrityFailed);
        }
    }
}

void TestSimpleCrypt::withoutKeyNothingIsDeciphered()
{
    SimpleCrypt crypt;
    MessageCatcher catcher;
    QVERIFY(crypt.encryptToByteArray("text").isEmpty());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoKeySet);
    // The ciphertext comes from an object with a key, so the missing key is the only reason left
    // for the refusal.
    SimpleCrypt keyed(kKey);
    QVERIFY(crypt.decryptToByteArray(keyed.encryptToByteArray("text")).isEmpty());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoKeySet);
    QCOMPARE(catcher.messages().filter("No key set.").size(), 2);
}

void TestSimpleCrypt::corruptCompressedPayloadFails()
{
    SimpleCrypt crypt(kKey);
    MessageCatcher catcher;
    // Compressed data starts with the original length in four bytes, high byte first, here 16. The
    // checksum is correct, so the failure must come from inflating.
    const QByteArray notZlib = QByteArray::fromHex("00000010") + QByteArray("not a zlib stream");
    const QByteArray cipher = encipherByHand(kKey, 1 | 2, crcPrefixed(notZlib));
    QVERIFY(crypt.decryptToByteArray(cipher).isEmpty());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorIntegrityFailed);

    // A stated length of 0 gives an empty text without an error, so an empty result alone does not
    // mean failure; callers have to look at the error.
    const QByteArray emptyOriginal = QByteArray::fromHex("00000000");
    QVERIFY(crypt.decryptToByteArray(encipherByHand(kKey, 1 | 2, crcPrefixed(emptyOriginal))).isEmpty());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoError);
}

void TestSimpleCrypt::inflatedTextIsBounded_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("deciphered");
    QTest::newRow("64 KB, the most a text of the cipher holds") << 64 * 1024 << true;
    // Arithmetic binds tighter than <<, so the row receives 65537 and then false.
    QTest::newRow("a byte more") << 64 * 1024 + 1 << false;
    QTest::newRow("a megabyte in a short cipher text") << 1024 * 1024 << false;
}

// A cipher text that inflates beyond what a text of the cipher holds is refused, with its reason,
// before it takes memory.
void TestSimpleCrypt::inflatedTextIsBounded()
{
    QFETCH(int, size);
    QFETCH(bool, deciphered);
    SimpleCrypt crypt(kKey);
    crypt.setCompressionMode(SimpleCrypt::CompressionAlways);
    const QByteArray plain(size, 'h');
    const QByteArray cipher = crypt.encryptToByteArray(plain);
    // One repeated letter deflates so well that even the megabyte stays below 2000 bytes; the size
    // of the ciphertext says nothing about the size of its text.
    QVERIFY(cipher.size() < 2000);
    MessageCatcher catcher;
    SimpleCrypt::Error error = SimpleCrypt::ErrorNoError;
    const QByteArray back = crypt.decryptToByteArray(cipher, &error);
    QCOMPARE(back, deciphered ? plain : QByteArray());
    QCOMPARE(error, deciphered ? SimpleCrypt::ErrorNoError : SimpleCrypt::ErrorTooLarge);
    QCOMPARE(catcher.contains("A cipher text is refused: it inflates to more than 64 KB"), !deciphered);
}

void TestSimpleCrypt::base64TextSkipsBlanksAndLineBreaks()
{
    SimpleCrypt crypt(kKey);
    const QString base64 = crypt.encryptToBase64(QStringLiteral("hosts: a.example, b.example"));
    QString spread;
    // A line break follows every fourth character and a blank some of the others. At i = 7 both
    // conditions hold and the line break wins; at i = 14 the blank falls inside a group of four.
    for (int i = 0; i < base64.size(); ++i)
        spread += base64.at(i) + QString(i % 4 == 3 ? "\r\n" : (i % 7 == 0 ? " " : ""));
    QCOMPARE(crypt.decryptText(spread), QStringLiteral("hosts: a.example, b.example"));
}

void TestSimpleCrypt::threadsGetTheirOwnErrors()
{
    SimpleCrypt crypt(kKey);
    const QByteArray good = crypt.encryptToByteArray("good");
    QByteArray bad = good;
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x10);
    QVector<int> jobs(2000);
    std::iota(jobs.begin(), jobs.end(), 0);
    // All jobs share one object, and each reads the error from its own argument. Even numbers
    // decipher the good text, odd ones the damaged one. The std::function supplies the result_type
    // that a bare lambda lacks and QtConcurrent looks for.
    const std::function<bool(const int &)> decipher = [&](const int &i) {
        SimpleCrypt::Error error = SimpleCrypt::ErrorNoKeySet;
        const QByteArray plain = crypt.decryptToByteArray(i % 2 ? bad : good, &error);
        return i % 2 ? (plain.isEmpty() && error == SimpleCrypt::ErrorIntegrityFailed)
                     : (plain == "good" && error == SimpleCrypt::ErrorNoError);
    };
    const QVector<bool> consistent = QtConcurrent::blockingMapped<QVector<bool>>(jobs, decipher);
    QVERIFY(!consistent.contains(false));
}

// The moc output is included below because the class with Q_OBJECT is defined in a .cpp file, not
// in a header.
VEXA_TEST_MAIN(TestSimpleCrypt)
#include "tst_simpleCrypt.moc"
