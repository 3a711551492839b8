/*
 * Exercises a cloud-storage client through uploads, downloads, existence checks and thumbnails,
 * comparing what its Finished signal reports with the bytes that really lie on the server's or the
 * local disk. Requests run asynchronously, so a test sends one, then lets the event loop run in
 * nextAnswer() or a QTRY macro until a QSignalSpy holds the answer. One WebDAV server and one
 * local folder are shared by the tests, and files put there stay, so a test that needs a fresh
 * name must not reuse another's. Stalling, endless or oversized answers come from a crafted server
 * instead.
 */
#include "CraftedHttpServer.h"
#include "WebDavServer.h"
#include "testMain.h"

#include "classes/storageInfo.h"
#include "storage/Yandex.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>

// The cloud-storage client against a real WebDAV server (apache2 with mod_dav_fs) and, for the
// exact bytes of its requests, against a bare socket listener.
class TestYandex : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the tests and skips them all if it fails. A slot ending
    // in _data fills the table for the test of the same name, which then runs once per row.
    void initTestCase();
    void rootIsNormalised_data();
    void rootIsNormalised();
    void credentialsGoOnlyWhereTheyAreSafe_data();
    void credentialsGoOnlyWhereTheyAreSafe();
    void filesGoThereAndBackByteForByte_data();
    void filesGoThereAndBackByteForByte();
    void existenceIsTheStatusOfAPropfind();
    void refusedCredentialsGiveNoBody();
    void thumbnailOfAPlainServerIsTheFile();
    void nothingIsSentWithoutAnAddress();
    void answersAfterAbortAreDropped();
    void answersPastTheirBoundAreGivenUp_data();
    void answersPastTheirBoundAreGivenUp();
    void aDownloadGivenUpKeepsTheOlderCopy();
    void untrustedCertificateStoresNothing();
    void requestsCarryTheirHeadersInOrder_data();
    void requestsCarryTheirHeadersInOrder();

private:
    QString localFile(const QString &name, const QByteArray &bytes);
    // The Finished arguments of the next answer.
    QList<QVariant> nextAnswer(QSignalSpy &spy);
    // The right credentials for m_dav; refusedCredentialsGiveNoBody() builds its own value with a
    // wrong password instead.
    static QString authorization() { return basicAuthorization(WebDavServer::login(), WebDavServer::password()); }

    // Both members live as long as the test object, so the server keeps running and the local
    // files keep existing between tests.
    WebDavServer m_dav;
    QTemporaryDir m_local;
};

void TestYandex::initTestCase()
{
    QString error;
    // The message is built after start() has returned, so it shows what start() wrote into error.
    QVERIFY2(m_dav.start(&error), qPrintable(error));
    QVERIFY(m_local.isValid());
}

// Gives the path of a new or overwritten file in the local folder, or an empty string if it could
// not be opened or fully written. Empty content is no failure: write() then returns 0, which
// equals the size.
QString TestYandex::localFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_local.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    // The QFile closes as it goes out of scope here, which flushes its buffer, so the caller can
    // hand the path to the client at once.
    return path;
}

// Returns status, verb, path and body of the oldest answer not yet taken, or an empty list after
// 30 seconds without one. Callers must allow for the empty list before they use at().
QList<QVariant> TestYandex::nextAnswer(QSignalSpy &spy)
{
    // The spy is looked at first because wait() counts new signals alone: an answer that is
    // already there would otherwise be waited for in vain.
    if (spy.isEmpty() && !spy.wait(30000))
        return {};
    // Taking the answer out lets the same spy serve the next request of the test.
    return spy.takeFirst();
}

// The rule is one slash at each end whatever the caller gives, and a single slash, not two, for an
// empty root.
void TestYandex::rootIsNormalised_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "/";
    QTest::newRow("bare") << "docs" << "/docs/";
    QTest::newRow("leading slash") << "/docs" << "/docs/";
    QTest::newRow("trailing slash") << "docs/" << "/docs/";
    QTest::newRow("both") << "/docs/" << "/docs/";
}

void TestYandex::rootIsNormalised()
{
    QFETCH(QString, root);
    QFETCH(QString, expected);
    QCOMPARE(Yandex("https://dav.example.org", "Basic x", root).root(), expected);
    // The constructor and setParams() must normalise alike, and a client without parameters
    // already has the root "/".
    Yandex client;
    QCOMPARE(client.root(), QString("/"));
    client.setParams("https://dav.example.org", "Basic x", root);
    QCOMPARE(client.root(), expected);
}

// Basic credentials are merely base64 text, so over plain http anyone on the way could read them.
// They are kept for https and for the loopback address, and dropped for another host over http.
void TestYandex::credentialsGoOnlyWhereTheyAreSafe_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("kept");
    QTest::newRow("https") << "https://dav.example.org" << true;
    QTest::newRow("http to this machine") << "http://127.0.0.1:8080" << true;
    QTest::newRow("http elsewhere") << "http://dav.example.org" << false;
}

void TestYandex::credentialsGoOnlyWhereTheyAreSafe()
{
    QFETCH(QString, url);
    QFETCH(bool, kept);
    QCOMPARE(Yandex(url, "Basic eA==", "/").authorization().isEmpty(), !kept);
}

void TestYandex::filesGoThereAndBackByteForByte_data()
{
    // "name" is the local file's name and "stored" the name expected on the server and in the
    // Finished signal.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray binary;
    // As 7 is odd, each run of 256 bytes holds all byte values, and i / 256 shifts the next run by
    // one: byte 0 is 0, byte 256 is 1793, which is 1 modulo 256. A lost or swapped block therefore
    // shows. The 70000 bytes also exceed 64 KiB.
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i * 7 + i / 256));
    QTest::newRow("binary file") << "picture.bin" << "picture.bin" << binary;
    QTest::newRow("name beyond ASCII") << "отчёт 1.txt" << "отчёт 1.txt" << QByteArray("Привет");
    QTest::newRow("percent escape is decoded: a%41 is aA") << "a%41.txt" << "aA.txt" << QByteArray("x");
    // An empty file must still be created at both ends, though no byte of content travels.
    QTest::newRow("empty file") << "empty.txt" << "empty.txt" << QByteArray();
}

void TestYandex::filesGoThereAndBackByteForByte()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QByteArray, bytes);
    Yandex client(m_dav.httpUrl(), authorization(), WebDavServer::root());
    // The arguments are the HTTP status, the verb, the path relative to the root and the body,
    // read below by these positions 0 to 3.
    QSignalSpy spy(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    QVERIFY(client.uploadFile(localFile(name, bytes)));
    QList<QVariant> answer = nextAnswer(spy);
    QVERIFY2(!answer.isEmpty(), qPrintable(m_dav.errorLog()));
    QCOMPARE(answer.at(1).toString(), QString("PUT"));
    QCOMPARE(answer.at(2).toString(), stored);
    // 201 means the server created the file, 204 that it replaced one of that name.
    QVERIFY2(answer.at(0).toInt() == 201 || answer.at(0).toInt() == 204, qPrintable(answer.at(0).toString()));
    // The server's folder is read directly, so an error made the same way in uploading and
    // downloading could not cancel itself out.
    QFile onServer(QDir(m_dav.folder()).filePath(stored));
    QVERIFY(onServer.open(QIODevice::ReadOnly));
    QCOMPARE(onServer.readAll(), bytes);

    // The file comes back into a file of its own, not in memory.
    const QString back = m_local.filePath("back " + stored);
    client.getFile(stored, back);
    answer = nextAnswer(spy);
    QCOMPARE(answer.value(0).toInt(), 200);
    QCOMPARE(answer.at(1).toString(), QString("GET"));
    QCOMPARE(answer.at(2).toString(), stored);
    QVERIFY(answer.at(3).toByteArray().isEmpty());
    QFile received(back);
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), bytes);
}

void TestYandex::existenceIsTheStatusOfAPropfind()
{
    // Copying into the server's folder leaves the client out of the preparation. QFile::copy()
    // refuses to overwrite, so the name must be new to the server.
    QVERIFY(QFile(localFile("here.txt", "here")).copy(QDir(m_dav.folder()).filePath("here.txt")));
    Yandex client(m_dav.httpUrl(), authorization(), WebDavServer::root());
    QSignalSpy spy(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    client.getFilesInfo({"here.txt", "missing.txt"});
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 10000);
    // The two requests may be answered in either order, so the answers are looked up by path
    // rather than by position.
    QHash<QString, QList<QVariant>> byPath;
    for (const QList<QVariant> &answer : qAsConst(spy)) {
        QCOMPARE(answer.at(1).toString(), QString("PROPFIND"));
        byPath.insert(answer.at(2).toString(), answer);
    }
    // 207 Multi-Status is the success status of PROPFIND, and its XML body is handed on.
    QCOMPARE(byPath.value("here.txt").at(0).toInt(), 207);
    QVERIFY(byPath.value("here.txt").at(3).toByteArray().contains("multistatus"));
    QCOMPARE(byPath.value("missing.txt").at(0).toInt(), 404);
    // The server's error page is not handed on: the status alone says that the file is missing.
    QVERIFY(byPath.value("missing.txt").at(3).toByteArray().isEmpty());

    spy.clear();
    // An empty list must add no answer; the single request after it gives the spy something to
    // wait for.
    client.getFilesInfo({});
    client.getFileInfo("here.txt");
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 10000);
}

void TestYandex::refusedCredentialsGiveNoBody()
{
    Yandex client(m_dav.httpUrl(), basicAuthorization(WebDavServer::login(), "wrong"), WebDavServer::root());
    QSignalSpy spy(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    QVERIFY(client.uploadFile(localFile("refused.txt", "no")));
    const QList<QVariant> answer = nextAnswer(spy);
    // The refusal arrives as an ordinary answer with its status, not as silence, but without the
    // server's error page.
    QCOMPARE(answer.value(0).toInt(), 401);
    QVERIFY(answer.at(3).toByteArray().isEmpty());
    QVERIFY(!QFile::exists(QDir(m_dav.folder()).filePath("refused.txt")));
}

void TestYandex::thumbnailOfAPlainServerIsTheFile()
{
    // A WebDAV server that knows no previews ignores the query and gives the file.
    QVERIFY(QFile(localFile("a.jpg", "jpeg bytes")).copy(QDir(m_dav.folder()).filePath("a.jpg")));
    // The root is given without slashes and becomes "/dav/", the folder into which the file was
    // just copied.
    Yandex client(m_dav.httpUrl(), authorization(), "dav");
    QSignalSpy spy(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    client.getThumbnail("a.jpg");
    const QList<QVariant> answer = nextAnswer(spy);
    QCOMPARE(answer.value(0).toInt(), 200);
    QCOMPARE(answer.at(2).toString(), QString("a.jpg"));
    // Unlike getFile(), a thumbnail is delivered in memory, as the fourth argument of the signal.
    QCOMPARE(answer.at(3).toByteArray(), QByteArray("jpeg bytes"));
}

// A client without an address must accept calls quietly, and must work normally once setParams()
// has given it one.
void TestYandex::nothingIsSentWithoutAnAddress()
{
    Yandex client;
    QSignalSpy spy(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    client.getFile("a.jpg", m_local.filePath("never.jpg"));
    QVERIFY(!QFile::exists(m_local.filePath("never.jpg")));
    // The result tells whether the local file could be read, not whether anything was sent: true
    // here without an address, false for the missing file below.
    QVERIFY(client.uploadFile(localFile("b.txt", "b")));
    QVERIFY(!client.uploadFile(m_local.filePath("no such file")));
    // The replies of running requests are children of the client, so an empty list means that none
    // was started.
    QVERIFY(client.findChildren<QNetworkReply *>().isEmpty());
    client.setParams(m_dav.httpUrl(), authorization(), WebDavServer::root());
    client.getFileInfo("missing.txt");
    QVERIFY(spy.wait(10000));
    // The first answer belongs to the request made after setParams(), so the earlier calls were
    // not queued and sent late.
    QCOMPARE(spy.first().at(2).toString(), QString("missing.txt"));
}

void TestYandex::answersAfterAbortAreDropped()
{
    Yandex client(m_dav.httpUrl(), authorization(), WebDavServer::root());
    QSignalSpy spy(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    client.getFileInfo("missing.txt");
    client.Abort();
    // The next request clears the stop: its answer (and a late one) come again.
    client.getFileInfo("other.txt");
    // Either of the two requests may be the one answered first, so the path is left unchecked.
    const QList<QVariant> answer = nextAnswer(spy);
    QVERIFY(!answer.isEmpty());
    // Stopping before clearing matters, and no event loop runs from here to the last Abort(), so
    // no network answer can slip into the cleared spy.
    client.Abort();
    spy.clear();
    client.getFileInfo("third.txt");
    client.Abort();
    // An empty spy proves something only after the replies are gone; checked at once it would be
    // empty simply because nothing had time to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(client.findChildren<QNetworkReply *>().isEmpty(), 10000);
    QVERIFY(spy.isEmpty());
}

void TestYandex::answersPastTheirBoundAreGivenUp_data()
{
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<bool>("endless");
    // The server's claim about its body size. Values in a row must have exactly the column's type,
    // hence qint64(-1) and not a plain -1.
    QTest::addColumn<qint64>("announced");
    // One byte above the bound is announced while 15 bytes are sent, so the client has to act on
    // the announcement, not on what it received.
    QTest::newRow("a thumbnail that says it is larger than a picture") << true << false << Yandex::thumbnailBound + 1;
    QTest::newRow("a thumbnail without end") << true << true << qint64(-1);
    QTest::newRow("an existence answer without end") << false << true << qint64(-1);
}

// An answer kept in memory ends at its bound: given up with status 0 and no body, its request
// aborted so that the storage sends no more.
void TestYandex::answersPastTheirBoundAreGivenUp()
{
    QFETCH(bool, thumbnail);
    QFETCH(bool, endless);
    QFETCH(qint64, announced);
    // The handler refers to the row's values, which are declared before the server and so outlive
    // it.
    CraftedHttpServer server([&](const QByteArray &, const QByteArray &) {
        CraftedHttpServer::Answer answer;
        answer.body = "the first bytes";
        answer.endless = endless;
        answer.announced = announced;
        return answer;
    });
    QVERIFY(!server.url().isEmpty());
    Yandex client(server.url(), authorization(), WebDavServer::root());
    QSignalSpy spy(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    if (thumbnail)
        client.getThumbnail("big.jpg");
    else
        client.getFileInfo("big.txt");
    const QList<QVariant> answer = nextAnswer(spy);
    // Status 0 stands for a request that ended without a usable HTTP answer.
    QCOMPARE(answer.value(0).toInt(), 0);
    QCOMPARE(answer.at(2).toString(), QString(thumbnail ? "big.jpg" : "big.txt"));
    QVERIFY(answer.at(3).toByteArray().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 10000);
}

// A file comes to disk as it arrives and replaces the older copy only when it is whole: a
// download given up while the storage stalls leaves the older copy and nothing beside it, and
// its request is aborted.
void TestYandex::aDownloadGivenUpKeepsTheOlderCopy()
{
    QByteArray body(256 * 1024, '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i * 31);
    // The handler holds this by reference, so changing it later changes the next answer of the
    // same server.
    bool stall = true;
    CraftedHttpServer server([&](const QByteArray &, const QByteArray &) {
        CraftedHttpServer::Answer answer;
        answer.body = body;
        answer.pieceBytes = 16 * 1024;
        // When stalling, the server falls silent after 131072 of 262144 bytes, which is eight
        // pieces of 16 KiB; -1 sends the whole body.
        answer.stopAfter = stall ? body.size() / 2 : -1;
        return answer;
    });
    // A folder of its own lets the listings below show a leftover file that another test did not
    // make.
    QTemporaryDir folder;
    const QString target = folder.filePath("kept.bin");
    QFile older(target);
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older copy") == 10);
    // Closing writes the ten bytes to disk before the client meets the file.
    older.close();
    Yandex client(server.url(), authorization(), WebDavServer::root());
    QSignalSpy finished(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    QSignalSpy progress(&client, &Yandex::Progress);
    client.getFile("kept.bin", target);
    // Aborting waits until exactly half has been reported, so the download is surely under way and
    // stalled. Argument 1 is the number of bytes so far, argument 2 the full size.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(1).toLongLong() == body.size() / 2, 10000);
    QCOMPARE(progress.last().at(2).toLongLong(), qint64(body.size()));
    client.Abort();
    QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 10000);
    QVERIFY(finished.isEmpty());
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older copy"));
    older.close();
    // Hidden files are listed too, so a temporary file with a leading dot would not go unnoticed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bin"});

    stall = false;
    // The same client must be usable after Abort(), and this time the complete file replaces the
    // older copy.
    client.getFile("kept.bin", target);
    const QList<QVariant> answer = nextAnswer(finished);
    QCOMPARE(answer.value(0).toInt(), 200);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), body);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bin"});
}

void TestYandex::untrustedCertificateStoresNothing()
{
    Yandex client(m_dav.httpsUrl(), authorization(), WebDavServer::root());
    QSignalSpy spy(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    QVERIFY(client.uploadFile(localFile("tls.txt", "over tls")));
    QList<QVariant> answer = nextAnswer(spy);
    // The server's certificate is not among the trusted ones, so the TLS handshake fails before
    // any HTTP status exists, which gives 0.
    QCOMPARE(answer.value(0).toInt(), 0);
    QVERIFY(!QFile::exists(QDir(m_dav.folder()).filePath("tls.txt")));

    // Trusted, the same server takes the file.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The default configuration is shared by the whole process, so the old one is kept for putting
    // back.
    const QSslConfiguration before = configuration;
    configuration.addCaCertificates(QSslCertificate::fromData(m_dav.certificate()));
    QSslConfiguration::setDefaultConfiguration(configuration);
    Yandex trusting(m_dav.httpsUrl(), authorization(), WebDavServer::root());
    QSignalSpy trustedSpy(&trusting, SIGNAL(Finished(int, QString, QString, QByteArray)));
    QVERIFY(trusting.uploadFile(localFile("tls.txt", "over tls")));
    answer = nextAnswer(trustedSpy);
    // The default is restored before the comparisons below, because a failing one returns from the
    // function and would leave the certificate trusted for later tests.
    QSslConfiguration::setDefaultConfiguration(before);
    // 201 rather than 204 also shows that the refused attempt left no file behind.
    QCOMPARE(answer.value(0).toInt(), 201);
    QFile onServer(QDir(m_dav.folder()).filePath("tls.txt"));
    QVERIFY(onServer.open(QIODevice::ReadOnly));
    QCOMPARE(onServer.readAll(), QByteArray("over tls"));
}

void TestYandex::requestsCarryTheirHeadersInOrder_data()
{
    // "content" is what the uploaded file holds, "headers" and "body" what must arrive. The
    // PROPFIND row leaves the content empty, as its body comes from the client.
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("PUT of a file") << "PUT" << QByteArray("12345")
                                   << QStringList{"custom_filename: f.txt", "Accept: */*", "Authorization: Basic eDp5",
                                                  "Content-Type: application/binary", "Expect: 100-continue",
                                                  "Content-Length: 5"}
                                   << QByteArray("12345");
    QTest::newRow("PUT of an empty file has no body headers")
        << "PUT" << QByteArray() << QStringList{"custom_filename: f.txt", "Accept: */*", "Authorization: Basic eDp5"}
        << QByteArray();
    QTest::newRow("PROPFIND asks for the modification time")
        << "PROPFIND" << QByteArray()
        << QStringList{"custom_filename: f.txt", "Accept: */*", "Authorization: Basic eDp5", "Depth: 1",
                       "Content-Length: 65"}
        << QByteArray("<propfind xmlns='DAV:'><prop><getlastmodified/></prop></propfind>");
}

void TestYandex::requestsCarryTheirHeadersInOrder()
{
    QFETCH(QString, verb);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, headers);
    QFETCH(QByteArray, body);
    // One request, taken whole by a bare socket listener and printed as it came.
    const QString listener = QStringLiteral(
        "import socket, sys\n"
        "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1)\n"
        "print(s.getsockname()[1], flush=True)\n"
        "c, _ = s.accept(); data = b''\n"
        "def more(seen):\n"
        "    chunk = c.recv(65536)\n"
        "    if not chunk: sys.exit('the client closed the connection after %r' % seen)\n"
        "    return chunk\n"
        "while b'\\r\\n\\r\\n' not in data: data += more(data)\n"
        "head, _, rest = data.partition(b'\\r\\n\\r\\n')\n"
        "length = 0\n"
        "for line in head.split(b'\\r\\n'):\n"
        "    if line.lower().startswith(b'content-length:'): length = int(line.split(b':')[1])\n"
        "while len(rest) < length: rest += more(head + rest)\n"
        "c.sendall(b'HTTP/1.1 201 Created\\r\\nContent-Length: 0\\r\\nConnection: close\\r\\n\\r\\n'); c.close()\n"
        "sys.stdout.buffer.write(head + b'\\r\\n\\r\\n' + rest); sys.stdout.flush()\n");
    // The script lets the system choose a free port and prints it, reads to the blank line and
    // then as many bytes as Content-Length says. It never sends "100 Continue", so despite its
    // Expect header the client must send the body unasked. If the connection closes early, it
    // exits with an error text.
    QProcess python;
    python.start("/usr/bin/python3", {"-c", listener});
    const auto ended = [&python] { return python.state() == QProcess::NotRunning; };
    // Waiting for either a line or the end of the process makes a listener that fails to start
    // show up at once, not after 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(python.canReadLine() || ended(), 30000);
    QVERIFY2(python.canReadLine(), python.readAllStandardError().constData());
    // Reading this line takes the port off the output, so what is left later is the request alone.
    const QByteArray port = python.readLine().trimmed();
    Yandex client(QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(port), "Basic eDp5", "/");
    QSignalSpy spy(&client, SIGNAL(Finished(int, QString, QString, QByteArray)));
    if (verb == "PUT")
        QVERIFY(client.uploadFile(localFile("f.txt", content)));
    else
        client.getFileInfo("f.txt");
    QVERIFY(!nextAnswer(spy).isEmpty());
    // The answer's event loop may have seen the listener end already.
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 30000);
    const QByteArray request = python.readAllStandardOutput();
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes off
    // below.
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    QCOMPARE(lines.first().trimmed(), QByteArray(verb.toLatin1() + " /f.txt HTTP/1.1"));
    // The client's own headers in their order; those the toolkit adds (host, connection,
    // encodings, language, agent) may stand between them.
    QStringList own;
    for (const QByteArray &line : lines.mid(1)) {
        const QString header = QString::fromUtf8(line.trimmed());
        // Header names are case-insensitive, so lower case is used for the lookup; "own" keeps the
        // spelling that was sent, which is compared as well.
        const QString name = header.section(':', 0, 0).toLower();
        if (!QStringList{"host", "connection", "accept-encoding", "accept-language", "user-agent"}.contains(name))
            own << header;
    }
    QCOMPARE(own, headers);
    // The 4 skips the two line ends that separate the headers from the body.
    QCOMPARE(request.mid(request.indexOf("\r\n\r\n") + 4), body);
}

// A class with Q_OBJECT defined in a .cpp needs its moc output included in that file, after the
// class.
VEXA_TEST_MAIN(TestYandex)
#include "tst_yandex.moc"
