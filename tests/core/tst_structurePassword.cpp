/*
 * Drives the static functions of StructurePassword with rows of stored and typed text. Qt Test
 * calls the function ending in _data first and then runs its partner once for each row, so the
 * rows carry the cases and the partner carries the checks. Stored values come in two forms, which
 * isDigestForm tells apart, while matches takes either one. The rows hold fixed values made
 * beforehand, and the last test makes fresh digests and feeds them back to matches. No state
 * passes from one test to the next.
 */
#include "testMain.h"

#include "classes/StructurePassword.h"

// The protection value of a protected structure: new digests, the published PBKDF2 vectors, the
// earlier compressed form and damaged values.
class TestStructurePassword : public QObject
{
    Q_OBJECT
private slots:
    void digestVectors_data();
    void digestVectors();
    void earlierForm_data();
    void earlierForm();
    void damagedValuesMatchNothing_data();
    void damagedValuesMatchNothing();
    void newDigestsAreSaltedAndVerify();
};

void TestStructurePassword::digestVectors_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    // PBKDF2-HMAC-SHA-256 test vectors (RFC 7914), the first 32 bytes of the derived key.
    QTest::newRow("passwd, salt, 1 round")
        << "$pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=" << "passwd";
    // A row with many rounds shows that the count is read from the stored value and not taken from
    // StructurePassword::Iterations.
    QTest::newRow("Password, NaCl, 80000 rounds")
        << "$pbkdf2-sha256$80000$TmFDbA==$TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y=" << "Password";
    // The letters outside ASCII pin the encoding: the same password in another encoding would give
    // other bytes and so another key.
    QTest::newRow("UTF-8 of a Cyrillic password with a blank")
        << "$pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$ZcWtHR0Hom7uNV382Gr2jG4R0qVGF0w2ZvPrXmEUr/M=" << "Пароль 1";
}

void TestStructurePassword::digestVectors()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QVERIFY(StructurePassword::isDigestForm(stored));
    QVERIFY(StructurePassword::matches(stored, password));
    // A blank at the end counts, so the typed text must not be trimmed before it is compared.
    QVERIFY(!StructurePassword::matches(stored, password + " "));
    QVERIFY(!StructurePassword::matches(stored, password.toUpper()));
    QVERIFY(!StructurePassword::matches(stored, QString()));
    // The digest of the same password, salt and rounds is the stored value itself.
    const QStringList parts = stored.split('$');
    // Splitting at '$' leaves an empty part 0, because the value starts with that sign; part 1 is
    // the scheme, part 2 the rounds, part 3 the salt and part 4 the key. With
    // "$pbkdf2-sha256$1$..." the call gets 1 round. Comparing the whole text also fixes the layout
    // and the Base64 padding.
    QCOMPARE(StructurePassword::digest(password, QByteArray::fromBase64(parts.at(3).toLatin1()), parts.at(2).toInt()),
             stored);
}

void TestStructurePassword::earlierForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    // Base64 of a four-byte big-endian length and a zlib stream, made outside the program.
    QTest::newRow("password and five characters") << "AADBS2qoP39KHaojyRAiktCXYWxFI3K=" << "secret";
    // Five characters follow the password and are cut off by count, so the blank at its end has to
    // survive.
    QTest::newRow("blanks belong to the password") << "AAMKV9krE18OPjqkPVlGKRbPJMgToIrXGSNjFrGJSPXoI4g="
                                                   << "Secret with blank ";
    QTest::newRow("Cyrillic") << "AAAAC3icuzDrwr6LTYZGxiamACf1BUs=" << "Кот";
    QTest::newRow("shorter than five characters is taken whole") << "AAAAA3icS0xKBgACTQEn" << "abc";
    QTest::newRow("only what stands before a zero byte") << "AAAADnicK0gsLmYozy9KiQABACe1BSw=" << "pass";
}

void TestStructurePassword::earlierForm()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QVERIFY(!StructurePassword::isDigestForm(stored));
    bool ok = false;
    // The password can be read back from this form, which a digest does not allow; ok tells a
    // successful reading from a failed one.
    QCOMPARE(StructurePassword::earlierFormPassword(stored, &ok), password);
    QVERIFY(ok);
    QVERIFY(StructurePassword::matches(stored, password));
    QVERIFY(!StructurePassword::matches(stored, password + " "));
    // One character less must fail too: for "secret" the typed text is "secre", so a matching
    // beginning is not enough.
    QVERIFY(!StructurePassword::matches(stored, password.left(password.size() - 1)));
}

void TestStructurePassword::damagedValuesMatchNothing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    // Cutting five characters from "12345" leaves nothing, and an empty result must not open the
    // structure, not even for the uncut text.
    QTest::newRow("exactly five characters leave an empty password") << "AAZYSSenFuEnJiCPAUV6GKJ=" << "12345";
    // Typed and stored text are equal here, so a value that cannot be read must not be compared as
    // plain text.
    QTest::newRow("not Base64") << "not base64!" << "not base64!";
    // The size 11 is given because the bytes start with zeros, at which a plain C string would
    // end: four bytes of length and seven of "garbage".
    QTest::newRow("Base64 that is no compressed data") << QString(QByteArray("\0\0\0\x05garbage", 11).toBase64())
                                                       << "garbage";
    QTest::newRow("a length in front that no password has")
        << QString(QByteArray("\x7f\xff\xff\xff\x78\x9c\x03\x00", 8).toBase64()) << "x";
    // qCompress puts the true length in the first four bytes; they are overwritten with 16 while
    // the stream still unpacks to 2097152 bytes. The typed text has 2097147 letters, just what
    // would be left after cutting five, so it would match if the stream were unpacked in full.
    QByteArray inflating = qCompress(QByteArray(2 * 1024 * 1024, 'p'));
    inflating.replace(0, 4, QByteArray("\0\0\0\x10", 4));
    QTest::newRow("a length of 16 in front of 2 MB") << QString(inflating.toBase64())
                                                    << QString(2 * 1024 * 1024 - 5, 'p');
    QTest::newRow("digest with a part missing") << "$pbkdf2-sha256$1$c2FsdA==" << "passwd";
    QTest::newRow("digest with rounds that are no number")
        << "$pbkdf2-sha256$x$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=" << "passwd";
    // Two billion rounds would hold up the test run for a very long time, so the count itself has
    // to rule the value out.
    QTest::newRow("digest asking for too much work")
        << "$pbkdf2-sha256$2000000000$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=" << "passwd";
    // The key is the beginning of the right one for "passwd"; a comparison over the shorter length
    // would accept it.
    QTest::newRow("digest of the wrong length") << "$pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/s" << "passwd";
    // A lenient Base64 decoder skips the '*' and gets the salt of the first digest vector, whose
    // key stands here as well. The value fails only if the salt is decoded strictly.
    QTest::newRow("digest with a damaged salt")
        << "$pbkdf2-sha256$1$c2F*sdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=" << "passwd";
    QTest::newRow("empty value") << "" << "x";
}

void TestStructurePassword::damagedValuesMatchNothing()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QVERIFY(!StructurePassword::matches(stored, typed));
}

void TestStructurePassword::newDigestsAreSaltedAndVerify()
{
    const QString first = StructurePassword::digest("Open sesame");
    const QString second = StructurePassword::digest("Open sesame");
    QVERIFY(first.startsWith(QString("$pbkdf2-sha256$%1$").arg(StructurePassword::Iterations)));
    // Each digest made without a given salt gets its own, so equal passwords cannot be recognised
    // by equal stored values.
    QVERIFY(first != second);
    QVERIFY(!first.contains("Open sesame"));
    QVERIFY(StructurePassword::matches(first, "Open sesame"));
    QVERIFY(StructurePassword::matches(second, "Open sesame"));
    QVERIFY(!StructurePassword::matches(first, "open sesame"));
    // An empty password gives an empty value and not the digest of an empty text.
    QCOMPARE(StructurePassword::digest(QString()), QString());
}

VEXA_TEST_MAIN(TestStructurePassword)
#include "tst_structurePassword.moc"
