/*
 * Feeds the storage parsers small XML texts and compares the records that come back.
 * parseStorageList takes compressed XML bytes and a cloud address and gives a list of records;
 * parseStorageXml takes the Base64 text of such bytes and gives a single record. In both, an
 * authorization is expected only beside an address that may carry credentials, a rule that is also
 * tested on its own through storageUrlMayCarryCredentials. Input that cannot be read has to give
 * an empty list or a default record.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "classes/SecretProtector.h"
#include "classes/storageInfo.h"

// Lets storageInfo, and with it QList<storageInfo>, travel through QVariant, which is how
// addColumn and QFETCH pass row values.
Q_DECLARE_METATYPE(storageInfo)

namespace {

// qCompress puts the uncompressed length in four big-endian bytes before the zlib stream. Some
// rows below overwrite those bytes to make the declared length lie.
QByteArray compressedXml(const QString &xml)
{
    return qCompress(xml.toUtf8());
}

// Base64 is plain ASCII, so fromLatin1 turns the bytes into text without loss.
QString description(const QString &xml)
{
    return QString::fromLatin1(compressedXml(xml).toBase64());
}

QString b64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Builds an expected record. Arguments left out stay null strings, which QCOMPARE treats as equal
// to empty ones, so a parser may return either.
storageInfo record(const QString &name, int type, const QString &url = QString(),
                   const QString &authorization = QString(), const QString &folder = QString())
{
    storageInfo r;
    r.name = name;
    r.type = type;
    r.url = url;
    r.authorization = authorization;
    r.folder = folder;
    return r;
}

const QString cloud = QStringLiteral("https://dav.example.test");

} // namespace

class TestStorageInfo : public QObject
{
    Q_OBJECT
private slots:
    void authorization_data();
    void authorization();
    void credentialsOnlyOverHttps_data();
    void credentialsOnlyOverHttps();
    void storageList_data();
    void storageList();
    void storageListPasswords();
    void serverDescription_data();
    void serverDescription();
    void descriptionsBeyondTheirBoundSayWhy_data();
    void descriptionsBeyondTheirBoundSayWhy();
};

void TestStorageInfo::authorization_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("user:pass") << "user" << "pass" << "Basic dXNlcjpwYXNz";
    QTest::newRow("empty password keeps the colon") << "user" << "" << "Basic dXNlcjo=";
    // The login is encoded as UTF-8 before Base64: four Cyrillic letters give eight bytes, then
    // come ":" and "p", ten bytes in all and so 16 Base64 characters.
    QTest::newRow("UTF-8 login") << QString::fromUtf8("юзер") << "p" << "Basic 0Y7Qt9C10YA6cA==";
}

void TestStorageInfo::authorization()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QCOMPARE(basicAuthorization(login, password), expected);
}

void TestStorageInfo::credentialsOnlyOverHttps_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://webdav.example.test/" << true;
    QTest::newRow("HTTPS upper case") << "HTTPS://webdav.example.test" << true;
    QTest::newRow("http elsewhere") << "http://webdav.example.test" << false;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/dav" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8080/dav" << true;
    QTest::newRow("http localhost") << "http://localhost/dav" << true;
    // Loopback is the sole exception for plain http; an address in a private range still crosses a
    // network and gets no credentials.
    QTest::newRow("http private address") << "http://192.168.1.10/dav" << false;
    QTest::newRow("ftp") << "ftp://files.example.test" << false;
    QTest::newRow("empty") << "" << false;
}

void TestStorageInfo::credentialsOnlyOverHttps()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(storageUrlMayCarryCredentials(url), allowed);
}

void TestStorageInfo::storageList_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("cloudUrl");
    QTest::addColumn<QList<storageInfo>>("expected");

    // Base64 of "user:pass", the login and password most rows carry in l and p.
    const QString basic = "Basic dXNlcjpwYXNz";
    QTest::newRow("one cloud storage")
        << compressedXml(R"(<r><s n="Cloud" t="2" l="user" p="pass" d="/vexa/db"/></r>)") << cloud
        << QList<storageInfo>{record("Cloud", 2, cloud, basic, "/vexa/db")};
    QTest::newRow("every kind gets url and authorization, file order kept")
        << compressedXml(R"(<list><a n="Drive" t="1" l="user" p="pass" d=""/>)"
                         R"(<b n="Ftp" t="3" l="user" p="pass" d="x"/></list>)")
        << cloud
        << QList<storageInfo>{record("Drive", 1, cloud, basic, ""), record("Ftp", 3, cloud, basic, "x")};
    // A missing d drops that one element and not the list, whereas d="" in an earlier row counts
    // as present.
    QTest::newRow("element without d is skipped, later ones read")
        << compressedXml(R"(<r><s n="A" t="2" l="user" p="pass"/><s n="B" t="2" l="user" p="pass" d="f"/></r>)")
        << cloud << QList<storageInfo>{record("B", 2, cloud, basic, "f")};
    QTest::newRow("kind that is no number reads 0, text and comments skipped")
        << compressedXml(R"(<r>text<!-- note --><s n="X" t="two" l="user" p="pass" d="f"/></r>)") << cloud
        << QList<storageInfo>{record("X", 0, cloud, basic, "f")};
    QTest::newRow("empty password")
        << compressedXml(R"(<r><s n="C" t="2" l="user" p="" d="f"/></r>)") << cloud
        << QList<storageInfo>{record("C", 2, cloud, "Basic dXNlcjo=", "f")};
    // The zero byte and "<garbage" are compressed with the XML, so they come out of the inflated
    // data. Without the cut at the zero byte the text would not be well-formed and record Z would
    // be lost.
    QTest::newRow("text ends at the first zero byte")
        << qCompress(QByteArray(R"(<r><s n="Z" t="2" l="user" p="pass" d="f"/></r>)") + '\0' + "<garbage")
        << cloud << QList<storageInfo>{record("Z", 2, cloud, basic, "f")};
    // The record itself is kept with its address and folder; only the authorization is emptied.
    QTest::newRow("cloud address in the clear gets no credentials")
        << compressedXml(R"(<r><s n="C" t="2" l="user" p="pass" d="f"/></r>)") << "http://dav.example.test"
        << QList<storageInfo>{record("C", 2, "http://dav.example.test", "", "f")};
    QTest::newRow("loopback address keeps them")
        << compressedXml(R"(<r><s n="C" t="2" l="user" p="pass" d="f"/></r>)") << "http://127.0.0.1:8443"
        << QList<storageInfo>{record("C", 2, "http://127.0.0.1:8443", basic, "f")};
    QTest::newRow("not compressed") << QByteArray("<r><s n='C' t='2' l='u' p='p' d='f'/></r>") << cloud
                                    << QList<storageInfo>{};
    QTest::newRow("compressed but not XML") << compressedXml("not xml at all") << cloud
                                            << QList<storageInfo>{};
    // Twenty bytes are the four length bytes and the first 16 of the zlib stream, so inflating has
    // to fail part way.
    QTest::newRow("truncated stream")
        << compressedXml(R"(<r><s n="C" t="2" l="user" p="pass" d="f"/></r>)").left(20) << cloud
        << QList<storageInfo>{};
    // The header of "<r/>" is 00 00 00 04. With 7f in front it declares 2130706436 bytes, a size
    // that must not be allocated on the word of the input.
    QByteArray huge = compressedXml("<r/>");
    huge[0] = char(0x7f);
    QTest::newRow("declared size beyond any storage list") << huge << cloud << QList<storageInfo>{};
    // The opposite lie: the header declares 0x1000, that is 4096 bytes, while the stream inflates
    // to 20 MB. The limit therefore has to hold for what is really inflated, not just for the
    // declared length.
    QTest::newRow("inflates past the limit")
        << qCompress(QByteArray(20 * 1024 * 1024, ' ')).replace(0, 4, QByteArray("\x00\x00\x10\x00", 4))
        << cloud << QList<storageInfo>{};
    QTest::newRow("empty") << QByteArray() << cloud << QList<storageInfo>{};
    QTest::newRow("nested 200000 deep")
        << compressedXml("<r>" + QString("<a>").repeated(200000) + QString("</a>").repeated(200000) + "</r>") << cloud
        << QList<storageInfo>{};
}

void TestStorageInfo::storageList()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, cloudUrl);
    QFETCH(QList<storageInfo>, expected);
    const QList<storageInfo> records = parseStorageList(value, cloudUrl);
    // A failed QCOMPARE returns from the test, so the loop never indexes expected beyond its end.
    QCOMPARE(records.size(), expected.size());
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i].name, expected[i].name);
        QCOMPARE(records[i].type, expected[i].type);
        QCOMPARE(records[i].url, expected[i].url);
        QCOMPARE(records[i].authorization, expected[i].authorization);
        QCOMPARE(records[i].folder, expected[i].folder);
    }
}

void TestStorageInfo::storageListPasswords()
{
    // The storage list is prepared outside the program with the password protected for the user.
    const QString protectedPass = SecretProtector().protect("pass");
    QVERIFY(SecretProtector::isProtected(protectedPass));
    const QString xml = QString(R"(<r><s n="P" t="2" l="user" p="%1" d="f"/></r>)").arg(protectedPass);
    QCOMPARE(parseStorageList(compressedXml(xml), cloud).value(0).authorization, QString("Basic dXNlcjpwYXNz"));

    // Protected for someone else: the password reads as empty and only "user:" remains.
    const QString foreign = "vxs1:" + QString::fromLatin1(QByteArray(40, 'a').toBase64());
    const QString xml2 = QString(R"(<r><s n="P" t="2" l="user" p="%1" d="f"/></r>)").arg(foreign);
    QCOMPARE(parseStorageList(compressedXml(xml2), cloud).value(0).authorization, QString("Basic dXNlcjo="));
}

void TestStorageInfo::serverDescription_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<storageInfo>("expected");
    const QString dav = "https://webdav.example.test";
    const QString auth = "Basic dXNlcjpwYXNz";
    // In a description yu and ya are Base64 while yd is plain text. The two-argument arg() fills
    // both places in one pass.
    const QString cloudElement = QString(R"(<s n="Cloud" t="2" yu="%1" ya="%2" yd="/files"/>)").arg(b64(dav), b64(auth));

    QTest::newRow("cloud storage") << description("<r>" + cloudElement + "</r>")
                                   << record("Cloud", 2, dav, auth, "/files");
    QTest::newRow("first element of kind 1 wins over a later cloud")
        << description(R"(<r><s n="Disk" t="1"/>)" + cloudElement + "</r>") << record("Disk", 1);
    // The values x, y and z are ignored for kind 3: only name and kind are taken from the element.
    QTest::newRow("kind 3 gives empty texts") << description(R"(<r><s n="F" t="3" yu="x" ya="y" yd="z"/></r>)")
                                              << record("F", 3);
    // A kind 2 element needs yu, ya and yd together; one that lacks any part is skipped and the
    // search goes on.
    QTest::newRow("cloud without yd passed over, later complete one taken")
        << description(QString(R"(<r><s n="Half" t="2" yu="%1" ya="%2"/>)").arg(b64(dav), b64(auth)) + cloudElement
                       + "</r>")
        << record("Cloud", 2, dav, auth, "/files");
    QTest::newRow("element without n or t passed over")
        << description(R"(<r><s t="1"/><s n="NoKind"/><s n="Disk" t="1"/></r>)") << record("Disk", 1);
    QTest::newRow("no element") << description("<r/>") << storageInfo();
    // A complete cloud element follows the nest, yet the default record is expected: nothing is
    // salvaged from such a text.
    QTest::newRow("nested 200000 deep, a storage after it")
        << description("<r>" + QString("<a>").repeated(200000) + QString("</a>").repeated(200000) + cloudElement + "</r>")
        << storageInfo();
    QTest::newRow("not Base64 of compressed XML") << "this is not a description" << storageInfo();
    QTest::newRow("empty") << "" << storageInfo();
    QTest::newRow("cloud address in the clear gets no credentials")
        << description(QString(R"(<r><s n="C" t="2" yu="%1" ya="%2" yd="d"/></r>)")
                           .arg(b64("http://dav.example.test"), b64(auth)))
        << record("C", 2, "http://dav.example.test", "", "d");
}

void TestStorageInfo::serverDescription()
{
    QFETCH(QString, text);
    QFETCH(storageInfo, expected);
    const storageInfo got = parseStorageXml(text);
    QCOMPARE(got.name, expected.name);
    QCOMPARE(got.type, expected.type);
    QCOMPARE(got.url, expected.url);
    QCOMPARE(got.authorization, expected.authorization);
    QCOMPARE(got.folder, expected.folder);
}

void TestStorageInfo::descriptionsBeyondTheirBoundSayWhy_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<bool>("read");
    // The list text adds 52 characters of markup to 1048376 blanks, which makes 1048428 and stays
    // below 1048576. In the other row the blanks alone reach the megabyte and the markup passes
    // it.
    QTest::newRow("padded to just under a megabyte") << 1024 * 1024 - 200 << true;
    QTest::newRow("padded beyond a megabyte") << 1024 * 1024 << false;
}

// A storage list or description of more than a megabyte is none: it is refused with its reason,
// however well it would read.
void TestStorageInfo::descriptionsBeyondTheirBoundSayWhy()
{
    QFETCH(int, padding);
    QFETCH(bool, read);
    const QString blanks(padding, ' ');
    MessageCatcher catcher;
    const QList<storageInfo> records =
        parseStorageList(compressedXml(R"(<r><s n="Cloud" t="2" l="user" p="pass" d="/a"/>)" + blanks + "</r>"), cloud);
    QCOMPARE(records.size(), read ? 1 : 0);
    QCOMPARE(parseStorageXml(description(R"(<r><s n="Disk" t="1"/>)" + blanks + "</r>")).name,
             read ? QString("Disk") : QString());
    // Two messages, because the list parser and the description parser each refuse their own text
    // once.
    QCOMPARE(catcher.messages().filter("A storage description is refused: it inflates to more than 1 MB").size(),
             read ? 0 : 2);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it for its meta-object and slots to exist.
VEXA_TEST_MAIN(TestStorageInfo)
#include "tst_storageInfo.moc"
