#include "MessageCatcher.h"
#include "externalTool.h"
#include "testMain.h"

#include "classes/iniFile.h"
#include "mainWindow/MainWindow.h"
#include "sdi/sdiPromo.h"

#include <QBuffer>
#include <QDate>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pictureBytes(Qt::GlobalColor color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Catches the addresses the desktop services are asked to open.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void take(const QUrl &url) { urls << url; }
};

// A web server of the test that answers without end: "/big/..." announces 10 GB, "/endless/..."
// announces no length, "*.png" likewise, "/pics/<kind>/..." is a page with one picture of that kind
// ("endless.png" or "silent.png"), and "/silent.png" never answers. It writes at most Cap bytes to
// a connection and then waits, so a client that would take everything is seen still reading.
class EndlessServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr qint64 Cap = 64 * 1024 * 1024;
    struct Served
    {
        QString path;
        qint64 sent = 0;
        bool closedByClient = false;
    };
    QList<Served> served;

    EndlessServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                take(socket);
        });
    }
    // Whether every connection to a path that begins so was closed by the client.
    bool closedByClient(const QString &pathStart) const
    {
        int seen = 0;
        for (const Served &one : served) {
            if (!one.path.startsWith(pathStart))
                continue;
            ++seen;
            if (!one.closedByClient)
                return false;
        }
        return seen > 0;
    }
    qint64 mostSent() const
    {
        qint64 most = 0;
        for (const Served &one : served)
            most = qMax(most, one.sent);
        return most;
    }

private:
    void take(QTcpSocket *socket)
    {
        const int index = served.size();
        served.append(Served());
        connect(socket, &QTcpSocket::disconnected, this, [this, index] { served[index].closedByClient = true; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] {
            if (!served[index].path.isEmpty() || !socket->canReadLine())
                return;
            const QList<QByteArray> request = socket->readLine().split(' ');
            Served &one = served[index];
            one.path = QString::fromLatin1(request.value(1));
            if (one.path == "/silent.png")
                return;
            if (one.path.startsWith("/pics/")) {
                const QByteArray kind = request.value(1).split('/').value(2);
                const QByteArray page = "<html><body><p>With a picture</p><img src=\"/" + kind + ".png\"></body></html>";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                              + QByteArray::number(page.size()) + "\r\n\r\n" + page);
                return;
            }
            socket->write(one.path.startsWith("/big/")
                              ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10737418240\r\n\r\n")
                              : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"));
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, index] { more(socket, index); });
            more(socket, index);
        });
    }
    void more(QTcpSocket *socket, int index)
    {
        static const QByteArray block(64 * 1024, 'x');
        while (socket->bytesToWrite() < 4 * block.size() && served[index].sent < Cap) {
            socket->write(block);
            served[index].sent += block.size();
        }
    }
};

// The start page against a real web server on loopback (Python's http.server): the daily fetch with
// its second try in Russian, the page kept in the application ini, its pictures kept in the cache
// folder, the links it may open.
class TestStartPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void fetchedOnceADayWithItsPictures();
    void cachedKeys_data();
    void cachedKeys();
    void keptPageBeyondItsBoundIsRefused();
    void silentServerMeansTwoTriesAndTheBuiltInPage();
    void answersWithoutEndAreGivenUp_data();
    void answersWithoutEndAreGivenUp();
    void pageTooLargeToKeepLeavesTheIniReadable();
    void onlyWebAndMailLinksOpen();

private:
    QString ini() const { return MainWindow::appIniPath(); }
    // The request lines the server logged since the last call, such as "GET /ru/ 200".
    QStringList newRequests();
    // Waits until the server has logged a request of its own, so what was asked before is logged.
    QStringList requestsUpToAMark();

    QTemporaryDir m_base;
    QTemporaryDir m_site;
    QTemporaryDir m_work;
    QProcess m_server;
    QString m_address;
    QByteArray m_log;
    int m_marks = 0;
};

void TestStartPage::initTestCase()
{
    QVERIFY(m_base.isValid() && m_site.isValid() && m_work.isValid());
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    const QString python = QStandardPaths::findExecutable("python3");
    VEXA_REQUIRE_TOOL("python3");

    m_server.setWorkingDirectory(m_site.path());
    m_server.start(python, {"-u", "-m", "http.server", "--bind", "127.0.0.1", "0"});
    QVERIFY(m_server.waitForStarted());
    QByteArray banner;
    static const QRegularExpression port("port (\\d+)");
    QTRY_VERIFY_WITH_TIMEOUT((banner += m_server.readAllStandardOutput(), port.match(banner).hasMatch()), 20000);
    m_address = QString("http://127.0.0.1:%1/").arg(port.match(banner).captured(1));

    // Pictures by relative and absolute addresses, with a blank, a query, names that climb out,
    // bytes that are no picture and one that is missing.
    const QDir site(m_site.path());
    writeFile(site.filePath("ru/index.html"),
              "<html><body><h1>Привет</h1><p><a href=\"https://vexa.example/news\">News</a></p>"
              "<img src=\"photo.png\"><img src=\"pics/a b.png\"><img src=\"x.png?v=2\">"
              "<img src=\"../Vexa4_5.ini\"><img src=\"..\"><img src=\"" + m_address.toUtf8() + "ru/notimage.png\">"
              "<img src=\"" + m_address.toUtf8() + "ru/missing.png\"></body></html>");
    writeFile(site.filePath("ru/photo.png"), pictureBytes(Qt::red));
    writeFile(site.filePath("ru/pics/a b.png"), pictureBytes(Qt::green));
    writeFile(site.filePath("ru/x.png"), pictureBytes(Qt::blue));
    writeFile(site.filePath("ru/notimage.png"), "<html>not a picture</html>");
    writeFile(site.filePath("Vexa4_5.ini"), "[General]\nLg=xx\n");
    QDir::setCurrent(m_work.path());
}

void TestStartPage::cleanupTestCase()
{
    m_server.kill();
    m_server.waitForFinished();
}

void TestStartPage::init()
{
    QFile::remove(ini());
    QDir(sdiPromo::cacheFolder()).removeRecursively();
    Settings::writeIniValue(ini(), "Lg", "en");
    Settings::writeIniValue(ini(), "StartPage", QString(m_address + "%1/"));
    newRequests();
}

QStringList TestStartPage::newRequests()
{
    m_log += m_server.readAllStandardError();
    static const QRegularExpression line("\"(GET \\S+) HTTP/[\\d.]+\" (\\d+)");
    QStringList requests;
    auto it = line.globalMatch(QString::fromUtf8(m_log));
    while (it.hasNext()) {
        const auto match = it.next();
        requests << match.captured(1) + " " + match.captured(2);
    }
    m_log.clear();
    return requests;
}

QStringList TestStartPage::requestsUpToAMark()
{
    const QString mark = QString("/mark%1").arg(++m_marks);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(m_address + mark.mid(1))));
    QStringList requests;
    const bool logged = QTest::qWaitFor([&] {
        requests += newRequests();
        return reply->isFinished() && requests.contains("GET " + mark + " 404");
    }, 20000);
    delete reply;
    if (!logged)
        requests << "the mark was not logged";
    requests.removeAll("GET " + mark + " 404");
    return requests;
}

void TestStartPage::fetchedOnceADayWithItsPictures()
{
    const QByteArray ownPhoto = "the user's own photo, not a PNG";
    writeFile(QDir(m_work.path()).filePath("photo.png"), ownPhoto);
    QStringList seen;
    {
        MainWindow window;
        // A server page set while the own page is on its way stays when it comes.
        window.setPromoContent(true, "<p>From the server</p>");
        sdiPromo *promo = window.promoPage();
        QTRY_VERIFY_WITH_TIMEOUT(!promo->downloadedPage().isEmpty(), 20000);
        QVERIFY(promo->pageHtml().contains("From the server"));
        window.setPromoContent(false, QByteArray());
        QVERIFY(promo->pageHtml().contains("Привет"));
        QTRY_VERIFY_WITH_TIMEOUT((seen += newRequests(), seen.contains("GET /ru/missing.png 404")), 20000);
    }
    QCOMPARE(seen, (QStringList{"GET /en/ 404", "GET /ru/ 200", "GET /ru/photo.png 200", "GET /ru/pics/a%20b.png 200",
                                "GET /ru/x.png?v=2 200", "GET /ru/notimage.png 200", "GET /ru/missing.png 404"}));

    QSettings stored(ini(), QSettings::IniFormat);
    QCOMPARE(stored.value("LU").toLongLong(), QDate::currentDate().toJulianDay());
    QCOMPARE(qUncompress(stored.value("PC").toByteArray()), fileBytes(QDir(m_site.path()).filePath("ru/index.html")));
    QCOMPARE(stored.value("Lg").toString(), QString("en"));

    const QDir cache(sdiPromo::cacheFolder());
    QStringList kept = cache.entryList(QDir::Files);
    kept.sort();
    QCOMPARE(kept, (QStringList{"a b.png", "photo.png", "x.png"}));
    QCOMPARE(fileBytes(cache.filePath("photo.png")), pictureBytes(Qt::red));
    QCOMPARE(fileBytes(cache.filePath("a b.png")), pictureBytes(Qt::green));
    QCOMPARE(fileBytes(QDir(m_work.path()).filePath("photo.png")), ownPhoto);
    QCOMPARE(QDir(m_work.path()).entryList(QDir::Files), QStringList{"photo.png"});
    QCOMPARE(QDir(m_base.path()).entryList(QDir::Files), QStringList{"Vexa4_5.ini"});

    // The same day again: the page from the ini and the kept pictures from the cache; only the
    // pictures that did not come are asked for again.
    seen.clear();
    MainWindow again;
    again.setPromoContent(false, QByteArray());
    QVERIFY(again.promoPage()->pageHtml().contains("Привет"));
    QTRY_VERIFY_WITH_TIMEOUT((seen += newRequests(), seen.contains("GET /ru/missing.png 404")), 20000);
    seen += requestsUpToAMark();
    QCOMPARE(seen, (QStringList{"GET /ru/notimage.png 200", "GET /ru/missing.png 404"}));
}

void TestStartPage::cachedKeys_data()
{
    QTest::addColumn<QString>("lastUpdate");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("fetches");
    QTest::addColumn<QString>("shown");
    const QString today = QString::number(QDate::currentDate().toJulianDay());
    QTest::newRow("yesterday's page is fetched again")
        << QString::number(QDate::currentDate().toJulianDay() - 1) << qCompress(QByteArray("<p>old</p>")) << true
        << "Привет";
    QTest::newRow("a day that is no number") << "soon" << QByteArray() << true << "Привет";
    QTest::newRow("today's page") << today << qCompress(QByteArray("<p>kept today</p>")) << false << "kept today";
    QTest::newRow("today, empty page: the built-in one")
        << today << qCompress(QByteArray()) << false << "Open a project from the Projects menu.";
    QTest::newRow("today, page that does not uncompress")
        << today << QByteArray("\x00\x00\x00\x10garbage", 11) << false << "Open a project from the Projects menu.";
}

void TestStartPage::cachedKeys()
{
    QFETCH(QString, lastUpdate);
    QFETCH(QByteArray, page);
    QFETCH(bool, fetches);
    QFETCH(QString, shown);
    Settings::writeIniValue(ini(), "LU", lastUpdate);
    Settings::writeIniValue(ini(), "PC", page);
    MainWindow window;
    window.setPromoContent(false, QByteArray());
    sdiPromo *promo = window.promoPage();
    if (fetches)
        QTRY_VERIFY_WITH_TIMEOUT(!promo->downloadedPage().isEmpty(), 20000);
    QVERIFY(promo->pageHtml().contains(shown));
    QCOMPARE(requestsUpToAMark().contains("GET /en/ 404"), fetches);
}

// A page kept for the day that inflates to more than a start page can be is refused with its
// reason, and the built-in page stands in; the day's page is not fetched again.
void TestStartPage::keptPageBeyondItsBoundIsRefused()
{
    const QByteArray page = "<p>too big</p><!--" + QByteArray(2 * 1024 * 1024, 'x') + "-->";
    QVERIFY(page.size() > 2 * 1024 * 1024);
    Settings::writeIniValue(ini(), "LU", QString::number(QDate::currentDate().toJulianDay()));
    Settings::writeIniValue(ini(), "PC", qCompress(page, 9));
    MessageCatcher catcher;
    MainWindow window;
    window.setPromoContent(false, QByteArray());
    QVERIFY(catcher.contains("The start page kept for the day is refused: it inflates to more than 2 MB"));
    QVERIFY(window.promoPage()->downloadedPage().isEmpty());
    QVERIFY(!window.promoPage()->pageHtml().contains("too big"));
    QVERIFY(window.promoPage()->pageHtml().contains("Open a project from the Projects menu."));
    QVERIFY(!requestsUpToAMark().contains("GET /en/ 404"));
}

void TestStartPage::silentServerMeansTwoTriesAndTheBuiltInPage()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> accepted;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            accepted << socket;
    });
    Settings::writeIniValue(ini(), "StartPage", QString("http://127.0.0.1:%1/%2/").arg(silent.serverPort()).arg("%1"));
    const int previous = sdiPromo::setReplyTimeout(200);
    MainWindow window;
    window.setPromoContent(false, QByteArray());
    QTRY_COMPARE(accepted.size(), 2);
    // The second try ends too, and no third comes.
    QTRY_VERIFY(std::all_of(accepted.cbegin(), accepted.cend(), [](QTcpSocket *socket) {
        return socket->state() == QAbstractSocket::UnconnectedState;
    }));
    sdiPromo::setReplyTimeout(previous);
    QCOMPARE(accepted.size(), 2);
    QVERIFY(window.promoPage()->downloadedPage().isEmpty());
    QVERIFY(window.promoPage()->pageHtml().contains("Open a project from the Projects menu."));
    QVERIFY(!QSettings(ini(), QSettings::IniFormat).contains("LU"));
}

void TestStartPage::answersWithoutEndAreGivenUp_data()
{
    QTest::addColumn<QString>("page");
    // The requests the program gives up by closing them, by the start of their path.
    QTest::addColumn<QString>("givenUp");
    QTest::addColumn<bool>("pageShown");
    QTest::newRow("a page of a declared 10 GB") << "big" << "/big/" << false;
    QTest::newRow("a page without end") << "endless" << "/endless/" << false;
    QTest::newRow("a picture without end") << "pics/endless" << "/endless.png" << true;
    QTest::newRow("a picture that never comes") << "pics/silent" << "/silent.png" << true;
}

// A server that answers without end, or not at all: the page or picture is given up, its request
// closed, and nothing like the whole answer is taken; a page that did not come leaves the built-in
// one and nothing kept for the day.
void TestStartPage::answersWithoutEndAreGivenUp()
{
    QFETCH(QString, page);
    QFETCH(QString, givenUp);
    QFETCH(bool, pageShown);
    EndlessServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    Settings::writeIniValue(ini(), "StartPage",
                            QString("http://127.0.0.1:%1/%2/%3/").arg(server.serverPort()).arg(page).arg("%1"));
    const int previous = sdiPromo::setReplyTimeout(pageShown ? 300 : 60000);
    {
        MainWindow window;
        window.setPromoContent(false, QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(server.closedByClient(givenUp), 20000);
        QVERIFY2(server.mostSent() < EndlessServer::Cap / 2, qPrintable(QString::number(server.mostSent())));
        QCOMPARE(window.promoPage()->pageHtml().contains("With a picture"), pageShown);
        if (!pageShown) {
            QVERIFY(window.promoPage()->pageHtml().contains("Open a project from the Projects menu."));
            QVERIFY(!QSettings(ini(), QSettings::IniFormat).contains("LU"));
        }
    }
    sdiPromo::setReplyTimeout(previous);
}

// A page that compresses badly is shown, but not kept in the ini: the ini stays far within what
// its reader takes, and the next start still reads its settings.
void TestStartPage::pageTooLargeToKeepLeavesTheIniReadable()
{
    QByteArray noise;
    quint32 state = 12345;
    while (noise.size() < 2 * 1024 * 1024 - 64) {
        state = state * 1103515245u + 12345u;
        noise += char('!' + (state >> 16) % 90);
    }
    noise.replace('<', '(').replace('&', ')');
    writeFile(QDir(m_site.path()).filePath("noise/en/index.html"), "<p>Noise</p><p>" + noise + "</p>");
    Settings::writeIniValue(ini(), "StartPage", QString(m_address + "noise/%1/"));
    Settings::writeIniValue(ini(), "DB", "Last project");
    {
        MainWindow window;
        window.setPromoContent(false, QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(!window.promoPage()->downloadedPage().isEmpty(), 20000);
        QVERIFY(window.promoPage()->pageHtml().contains("Noise"));
    }
    QVERIFY2(QFileInfo(ini()).size() < 64 * 1024, qPrintable(QString::number(QFileInfo(ini()).size())));
    QCOMPARE(openIniFile(ini())->value("DB").toString(), QString("Last project"));
    QVERIFY(!openIniFile(ini())->contains("LU"));
}

void TestStartPage::onlyWebAndMailLinksOpen()
{
    Settings::writeIniValue(ini(), "StartPage", QString());
    MainWindow window;
    window.setPromoContent(true, "<p><a href=\"file:///etc/passwd\">local</a></p>");
    auto browser = window.promoPage()->findChild<QTextBrowser *>("htmlDetail");
    QVERIFY(!browser->openExternalLinks());
    LinkCatcher catcher;
    const QStringList schemes{"http", "https", "mailto", "file", "javascript", "ftp"};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "take");
    for (const char *link : {"https://vexa.example/a", "file:///etc/passwd", "javascript:alert(1)",
                             "mailto:someone@vexa.example", "ftp://vexa.example/f", "http://vexa.example/"})
        QMetaObject::invokeMethod(browser, "anchorClicked", Q_ARG(QUrl, QUrl(link)));
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl("https://vexa.example/a"), QUrl("mailto:someone@vexa.example"),
                                        QUrl("http://vexa.example/")}));
}

VEXA_TEST_MAIN(TestStartPage)
#include "tst_startPage.moc"
