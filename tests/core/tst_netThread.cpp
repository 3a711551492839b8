/*
 * Drives a netThread against a TestProjectServer and checks both ends: the signals that reach the
 * test and the packets that reach the server. The server is started once and the shared
 * netDefaults are cut to short waits; a test then sets middlers and server behaviour as it needs,
 * starts its own thread and steers it through queued calls. Results come from another thread, so
 * they are awaited with macros that also run the event loop delivering the signals. After a test
 * the thread goes first, then the recorder, and the server must be rid of its sessions.
 */
#include "GermTestHost.h"
#include "ProjectFixture.h"
#include "TestProjectServer.h"
#include "testMain.h"

#include "classes/usefulFunctions.h"
#include "network/netDefaults.h"
#include "network/netThread.h"
#include "network/packet32.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QUdpSocket>

#include <memory>

using namespace Enums;
using Mode = TestProjectServer::MiddlerMode;

// What the network thread tells, received in the test's thread as the main window receives it.
class ThreadRecorder : public QObject
{
    Q_OBJECT
public:
    // State as a plain number and the report flag, in order of arrival; a lost link shows up here
    // as {0, true}.
    QList<QPair<int, bool>> statuses;
    QList<QPair<int, QByteArray>> answers;
    QStringList timeouts;
    QStringList messages;
    QList<bool> bound;
    // Counts AnswerLate signals. A late answer is not a failed one: it may still arrive and be
    // added to answers.
    int late = 0;

    // Has to be called before the thread is started, or the Bound signal could be sent with nobody
    // connected.
    void attach(netThread *thread)
    {
        connect(thread, &netThread::SetStatus, this, &ThreadRecorder::status);
        connect(thread, &netThread::ReadyRead, this, &ThreadRecorder::answer);
        connect(thread, &netThread::RequestTimeout, this, &ThreadRecorder::timeout);
        connect(thread, &netThread::Message, this, &ThreadRecorder::message);
        connect(thread, &netThread::Bound, this, &ThreadRecorder::boundResult);
        // Passing this as context makes the lambda run in the recorder's thread. Without it the
        // counter would be raised in the emitting thread while the test reads it.
        connect(thread, &netThread::AnswerLate, this, [this]() { ++late; });
    }
    QList<int> codes() const
    {
        QList<int> list;
        for (const auto &a : answers)
            list << a.first;
        return list;
    }

public slots:
    void status(Enums::NetState state, bool report) { statuses.append({int(state), report}); }
    void answer(int code, QByteArray payload) { answers.append({code, payload}); }
    void timeout(QString text) { timeouts.append(text); }
    void message(QString text) { messages.append(text); }
    void boundResult(bool ok) { bound.append(ok); }
};

// The network thread against the test server's middlers, relay and project server, all on
// loopback addresses with ports of their own and the waits shortened.
class TestNetThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void discovery_data();
    void discovery();
    void emptyMiddlerListEndsInTimeout();
    void middlerPortOfAnEarlierAnswerStays();
    void loginAndTransport_data();
    void loginAndTransport();
    void typedCredentialsAreSentWithTheirFlag();
    void silenceAndLoss();
    void badMessagesFromTheServer_data();
    void badMessagesFromTheServer();
    void answersThatNeverComeWhole_data();
    void answersThatNeverComeWhole();
    void heldPortFailsTheBind();
    void httpProxyDoesNotFailTheBind();
    void threadEndsAtOnceDuringAWait();

private:
    // A thread for the test project with the three middlers (or the given entries), bound.
    netThread *makeThread(Enums2::ConnType type, const QString &password = QStringLiteral("secret"),
                          QStringList middlers = {"127.0.0.2", "127.0.0.3", "127.0.0.4"}, int port = 0);
    bool loggedIn();
    QByteArray info(const QString &body) const;

    usefulFunctions m_useful;
    ProjectFixture m_fixture;
    // Its path is handed to the server, so it is declared before m_server and therefore destroyed
    // after it.
    QTemporaryDir m_files;
    std::unique_ptr<TestProjectServer> m_server;
    std::unique_ptr<netThread> m_thread;
    std::unique_ptr<ThreadRecorder> m_recorder;
};

void TestNetThread::initTestCase()
{
    const QString error = buildGermFixture(&m_fixture, qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/core/data/germ");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QFile structure(qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/core/data/germ/structure.xml");
    QVERIFY(structure.open(QIODevice::ReadOnly));
    TestProjectServer::Project project{"Demo", m_fixture.basePath(), QString::fromUtf8(structure.readAll()),
                                       m_fixture.objects(), m_fixture.forms(), m_files.path()};
    m_server = std::make_unique<TestProjectServer>(project);
    QString reason;
    // The server must be running before its ports are asked for, here and later in info().
    QVERIFY2(m_server->start(&reason), qPrintable(reason));
    netDefaults &defaults = netDefaults::current();
    defaults.middlerPort = m_server->middlerPort();
    // The waits depend on each other: an answer is late after 400 and given up after 1200.
    // silenceAndLoss() delays an answer by 900 to land between the two, so changing one number
    // means checking the others.
    defaults.middlerAnswer = 250;
    defaults.lanConnect = 400;
    defaults.middlerConnect = 400;
    defaults.loginAnswerLan = 400;
    defaults.loginAnswerMiddler = 400;
    defaults.requestAnswerLan = 400;
    defaults.requestAnswerMiddler = 400;
    defaults.answerGiveUp = 1200;
}

void TestNetThread::init()
{
    // The server outlives the single test, so what an earlier one changed is put back: default
    // behaviour, only the first middler answering, and no recorded packets. Tests rely on the last
    // point when they take received().first() as their own login.
    m_server->setBehaviour(TestProjectServer::Behaviour());
    for (int i = 0; i < 3; ++i)
        m_server->setMiddler(i, i == 0 ? Mode::Answer : Mode::Silent);
    m_server->clearReceived();
    m_recorder = std::make_unique<ThreadRecorder>();
    netDefaults::current().keepAlive = 45000;
}

void TestNetThread::cleanup()
{
    // The thread is ended while its receiver still exists. Waiting for the session count to reach
    // 0 then keeps a dying connection from showing up in the next test.
    m_thread.reset();
    m_recorder.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, 5000);
}

netThread *TestNetThread::makeThread(Enums2::ConnType type, const QString &password, QStringList middlers, int port)
{
    m_thread = std::make_unique<netThread>("Demo", middlers, true, port);
    m_recorder->attach(m_thread.get());
    m_thread->start();
    // Signals from the thread arrive only while the test runs its event loop, which qWaitFor()
    // does.
    if (!QTest::qWaitFor([this]() { return !m_recorder->bound.isEmpty(); }, 5000))
        return nullptr;
    if (!m_thread->queueConnectionParams("Demo", "anna", password, type))
        return nullptr;
    return m_thread.get();
}

bool TestNetThread::loggedIn()
{
    // Looks through the answers recorded so far, so an earlier login satisfies it at once. A test
    // that waits for a second login must clear the recorder's answers first.
    return QTest::qWaitFor([this]() { return m_recorder->codes().contains(RC_Login); }, 5000);
}

QByteArray TestNetThread::info(const QString &body) const
{
    // Uses replace() and not arg(), because some bodies leave a placeholder out. arg() fills the
    // lowest number present, so in a body with only %2 the server port would end up as the file
    // port.
    return QString("<r><V>4.5</V>" + body + "</r>")
        .replace("%1", QString::number(m_server->serverPort()))
        .replace("%2", QString::number(m_server->filePort()))
        .replace("%3", QString::number(m_server->relayPort()))
        .toUtf8();
}

void TestNetThread::discovery_data()
{
    // One mode for each middler, in the order of their indexes 0 to 2.
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<QByteArray>("answer");
    // 1 allows the relay after the LAN, 0 keeps to the LAN; the number is cast to
    // Enums2::ConnType.
    QTest::addColumn<int>("connType");
    // The login arrives at the server (directly or through the relay), or the attempt ends in
    // RequestTimeout with this text.
    QTest::addColumn<QString>("loginVia");
    QTest::addColumn<QString>("timeout");
    const int answer = int(Mode::Answer);
    const int silent = int(Mode::Silent);
    const QByteArray lan = info("<LP>%1</LP><FP>%2</FP><L>fwAAAQ==</L><MP>%3</MP>");
    // Differs from lan only in its empty L: with no address to try, the relay on the port in MP is
    // the one way left.
    const QByteArray relayOnly = info("<LP>%1</LP><FP>%2</FP><L></L><MP>%3</MP>");
    QTest::newRow("every middler silent: timeout") << QList<int>{silent, silent, silent} << QByteArray() << 1 << ""
                                                   << "";
    QTest::newRow("junk alone leaves the wait running to its end")
        << QList<int>{int(Mode::Junk), silent, silent} << QByteArray() << 1 << "" << "";
    QTest::newRow("junk, then another middler's answer")
        << QList<int>{int(Mode::Junk), answer, silent} << lan << 1 << "direct" << "";
    // The answer itself is a good one. Were its sender not checked, the login would arrive
    // directly and the row would fail.
    QTest::newRow("an answer from an address that is no middler is ignored")
        << QList<int>{int(Mode::FromOtherAddress), silent, silent} << lan << 1 << "" << "";
    QTest::newRow("two answers in one reading connect once")
        << QList<int>{int(Mode::AnswerTwice), silent, silent} << lan << 1 << "direct" << "";
    // Written out in full, as info() would put version 4.5 in front.
    QTest::newRow("another version is named")
        << QList<int>{answer, silent, silent} << QByteArray("<r><V>4.5.1</V><LP>1</LP><FP>1</FP><L/></r>") << 1 << ""
        << "Base \"Demo\" works under the control of Vexa v4.5.1.";
    QTest::newRow("connection limit") << QList<int>{answer, silent, silent}
                                      << QByteArray("<r><LEX/><V>4.5</V></r>") << 1 << ""
                                      << "Connection limit exceeded";
    // Version, ports and address are all usable, so only the nesting can spoil this answer. The
    // tags come to 200000 * 3 + 200000 * 4 = 1.4 million characters, which fit a datagram only
    // because such repetition compresses extremely well.
    QTest::newRow("nested 200000 deep: no usable answer")
        << QList<int>{answer, silent, silent}
        << info("<LP>%1</LP><FP>%2</FP><L>fwAAAQ==</L>" + QString("<a>").repeated(200000)
                + QString("</a>").repeated(200000))
        << 1 << "" << "";
    QTest::newRow("no version") << QList<int>{answer, silent, silent} << QByteArray("<r><LP>1</LP></r>") << 1 << ""
                                << "";
    QTest::newRow("no LAN port") << QList<int>{answer, silent, silent} << info("<FP>%2</FP><L>fwAAAQ==</L>") << 1
                                 << "" << "";
    QTest::newRow("no file port") << QList<int>{answer, silent, silent} << info("<LP>%1</LP><L>fwAAAQ==</L>") << 1
                                  << "" << "";
    QTest::newRow("no addresses at all") << QList<int>{answer, silent, silent} << info("<LP>%1</LP><FP>%2</FP>") << 1
                                         << "" << "";
    // 127.0.0.1 in the serialised form of version 12: protocol 0, then the address.
    QTest::newRow("further addresses without L")
        << QList<int>{answer, silent, silent} << info("<LP>%1</LP><FP>%2</FP><L6>AH8AAAE=</L6>") << 1 << "direct"
        << "";
    // Type 0 shuts out the relay, so a login could come only from an address wrongly read out of
    // the broken data.
    QTest::newRow("junk in L6 and a cut L group give no address")
        << QList<int>{answer, silent, silent} << info("<LP>%1</LP><FP>%2</FP><L>fwAA</L><L6>Bf8=</L6>") << 0 << ""
        << "";
    QTest::newRow("an address that refuses, then the relay")
        << QList<int>{answer, silent, silent} << info("<LP>%1</LP><FP>%2</FP><L>fwAACQ==</L><MP>%3</MP>") << 1
        << "relay" << "";
    QTest::newRow("through the middler that answered")
        << QList<int>{silent, answer, silent} << relayOnly << 1 << "relay" << "";
    QTest::newRow("middler port 0 refuses the route")
        << QList<int>{answer, silent, silent} << info("<LP>%1</LP><FP>%2</FP><L></L><MP>0</MP>") << 1 << "" << "";
    // The middlers are still asked where the server is, as in the other rows; what must not happen
    // is a login through the relay.
    QTest::newRow("LAN only never contacts the middler") << QList<int>{answer, silent, silent} << relayOnly << 0 << ""
                                                         << "";
}

void TestNetThread::discovery()
{
    QFETCH(QList<int>, modes);
    QFETCH(QByteArray, answer);
    QFETCH(int, connType);
    QFETCH(QString, loginVia);
    QFETCH(QString, timeout);
    for (int i = 0; i < 3; ++i)
        m_server->setMiddler(i, Mode(modes.at(i)), answer);
    // The middlers are set up before this, since their questions go out as soon as the search is
    // queued.
    QVERIFY(makeThread(Enums2::ConnType(connType)));
    QVERIFY(m_thread->queueLookForServer());
    if (loginVia.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->timeouts.size(), 1, 5000);
        QCOMPARE(m_recorder->timeouts.first(), timeout);
        // An attempt that ends in a timeout must not have sent a login on the way, whatever the
        // reason for its end.
        QVERIFY(!m_server->receivedCodes().contains(RC_Login));
    } else {
        QVERIFY(loggedIn());
        int logins = 0;
        for (const TestProjectServer::Received &packet : m_server->received()) {
            if (packet.code != RC_Login)
                continue;
            ++logins;
            QCOMPARE(packet.relayed, loginVia == "relay");
        }
        // Counting matters for the row with two answers, where a second connection would bring a
        // second login.
        QCOMPARE(logins, 1);
        // The LAN address stays empty on the relay route, so callers can tell from it which route
        // is in use.
        QCOMPARE(m_thread->lanAddress(), loginVia == "relay" ? QString() : QString("127.0.0.1"));
        QCOMPARE(m_thread->filePort(), m_server->filePort());
        QVERIFY(m_recorder->timeouts.isEmpty());
    }
    // Each middler was asked once, each for this project. The thread asks all three at once, and
    // an answer may end the search before the others' questions were read here.
    QTRY_COMPARE(m_server->questions().size(), 3);
    const QList<TestProjectServer::Question> questions = m_server->questions();
    QStringList asked;
    for (const TestProjectServer::Question &question : questions) {
        asked << question.middler;
        // Line breaks are dropped so that the comparison does not depend on how the XML is laid
        // out.
        QCOMPARE(QString::fromUtf8(question.payload).remove(QLatin1Char('\n')), QString("<r><S>Demo</S></r>"));
    }
    // The three questions can arrive in any order.
    asked.sort();
    QCOMPARE(asked, TestProjectServer::middlerAddresses());
}

void TestNetThread::emptyMiddlerListEndsInTimeout()
{
    QVERIFY(makeThread(Enums2::CT_LanThenMiddler, "secret", {}));
    QVERIFY(m_thread->queueLookForServer());
    // A list with one empty string, not an empty list: exactly one RequestTimeout is expected, and
    // it carries no text.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->timeouts, QStringList{QString()}, 5000);
    QVERIFY(m_server->questions().isEmpty());
}

void TestNetThread::middlerPortOfAnEarlierAnswerStays()
{
    m_server->setMiddler(0, Mode::Answer, info("<LP>%1</LP><FP>%2</FP><L></L><MP>%3</MP>"));
    QVERIFY(makeThread(Enums2::CT_LanThenMiddler));
    QVERIFY(m_thread->queueLookForServer());
    QVERIFY(loggedIn());
    // A later answer without a middler port goes through the relay of the earlier one.
    m_server->setMiddler(0, Mode::Answer, info("<LP>%1</LP><FP>%2</FP><L></L>"));
    // Without this, loggedIn() would find the first login and return before the second attempt has
    // done anything.
    m_recorder->answers.clear();
    QVERIFY(m_thread->queueLookForServer());
    QVERIFY(loggedIn());
    int relayedLogins = 0;
    // The condition adds 1 for a login that came through the relay and 0 for any other packet.
    for (const TestProjectServer::Received &packet : m_server->received())
        relayedLogins += packet.code == RC_Login && packet.relayed;
    QCOMPARE(relayedLogins, 2);
}

void TestNetThread::loginAndTransport_data()
{
    QTest::addColumn<bool>("relay");
    QTest::newRow("over the LAN") << false;
    QTest::newRow("through the middler") << true;
}

void TestNetThread::loginAndTransport()
{
    QFETCH(bool, relay);
    // The route is chosen by what the middler tells, not by the connection type, which is the same
    // in both rows.
    m_server->setMiddler(0, Mode::Answer, m_server->serverInfo(!relay, true));
    QVERIFY(makeThread(Enums2::CT_LanThenMiddler));
    QVERIFY(m_thread->queueLookForServer());
    QVERIFY(loggedIn());
    // The login: user, password, this machine, and 0 for credentials from the project.
    const TestProjectServer::Received login = m_server->received().first();
    QCOMPARE(login.code, int(RC_Login));
    QCOMPARE(login.relayed, relay);
    QCOMPARE(QString::fromUtf8(login.payload), "anna:secret:" + netThread::localMachineIdentity() + ":0");
    const QStringList loginParts = QString::fromUtf8(m_recorder->answers.first().second).split("|||");
    QCOMPARE(loginParts.size(), 7);
    QCOMPARE(loginParts.first(), QString("50"));

    // A request and its answer, whole and in one-byte pieces: the same bytes.
    const QByteArray request("3||;L||;t3||;3||.0||:3||.5||;100||,57||.-1||;2||,0||;0:5:ASC");
    QVERIFY(m_thread->queueRequest(RC_ReadList, QByteArray(request), true));
    // The extra parentheses are for the macro: the comma inside the braces would otherwise split
    // the argument in two.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->codes(), (QList<int>{RC_Login, RC_ReadList}), 5000);
    const QByteArray whole = m_recorder->answers.last().second;
    QVERIFY(whole.startsWith("L||;"));
    // changeBehaviour() edits single fields and leaves the others as they are, while
    // setBehaviour() replaces the whole set.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.splitBytes = 1; });
    QVERIFY(m_thread->queueRequest(RC_ReadList, QByteArray(request), true));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->answers.size(), 3, 10000);
    QCOMPARE(m_recorder->answers.last().second, whole);

    // Two answers in one write are both delivered, in order.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) {
        b.splitBytes = 0;
        b.mergeAnswers = true;
    });
    // Both requests are queued without waiting in between, so that the server has two answers to
    // join in one write.
    QVERIFY(m_thread->queueRequest(RC_ReadList, QByteArray(request), false));
    QVERIFY(m_thread->queueRequest(RC_FilterTags, QByteArray("8;3;8"), false));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->answers.size(), 5, 5000);
    // Answer 0 is the login, 1 the whole list and 2 the list in pieces, so the joined pair lies at
    // 3 and 4.
    QCOMPARE(m_recorder->answers.at(3), qMakePair(int(RC_ReadList), whole));
    QCOMPARE(m_recorder->answers.at(4).first, int(RC_FilterTags));
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.mergeAnswers = false; });

    // Requests are carried in the route's form; the server sees their codes.
    for (const TestProjectServer::Received &packet : m_server->received())
        QCOMPARE(packet.relayed, relay);

    // A keep-alive request is answered at once; an error answer comes back negative.
    m_server->clearReceived();
    m_server->push(RC_HeartbitRequest, QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->receivedCodes(), QList<int>{RC_Heartbit}, 5000);
    m_server->push(RC_Err_Auth, "refused");
    // Five answers were there before. The sixth is the error, which shows that the thread dealt
    // with the keep-alive request itself and did not pass it on.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->answers.size(), 6, 5000);
    QCOMPARE(m_recorder->answers.last(), qMakePair(int(RC_Err_Auth), QByteArray("refused")));

    // Leaving: 103 goes out before the thread is stopped.
    QVERIFY(m_thread->disconnectAndWait());
    QTRY_VERIFY_WITH_TIMEOUT(m_server->receivedCodes().contains(RC_Disconnect), 5000);
    QVERIFY(m_thread->queuePreparingToDie(true));
}

void TestNetThread::typedCredentialsAreSentWithTheirFlag()
{
    QVERIFY(makeThread(Enums2::CT_LanOnly, "stale"));
    QVERIFY(m_thread->queueLookForServer());
    // The stale password is refused by the server, and the refusal arrives as an ordinary answer
    // with a negative code.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->codes(), QList<int>{RC_Err_Auth}, 5000);
    QVERIFY(m_thread->queueCredentials("anna", "se:cret"));
    // The server's password is changed before the new attempt is queued, or the typed one could be
    // refused as well.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.password = "se:cret"; });
    QVERIFY(m_thread->queueConnectToServer());
    QVERIFY(loggedIn());
    QCOMPARE(m_thread->login(), QString("anna"));
    const QList<TestProjectServer::Received> received = m_server->received();
    // The colon in the password is sent as it is, so a receiver cannot simply split at colons and
    // take the second part. The closing 1 marks typed credentials, where 0 stands for those of the
    // project.
    QCOMPARE(QString::fromUtf8(received.last().payload), "anna:se:cret:" + netThread::localMachineIdentity() + ":1");

    QVERIFY(m_thread->queueClearConnectionParams());
    // The parameters are cleared in the thread when it gets to the queued call, so the empty name
    // has to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(m_thread->projectName().isEmpty(), 5000);
    QVERIFY(m_thread->login().isEmpty());
}

void TestNetThread::silenceAndLoss()
{
    QVERIFY(makeThread(Enums2::CT_LanOnly));
    QVERIFY(m_thread->queueLookForServer());
    QVERIFY(loggedIn());
    // An answer that does not begin in time is late, and still waited for: it arrives.
    const QByteArray list = "3||;L||;t3||;3||.0||:3||.5||;100||,57||.-1||;2||,0||;0:5:ASC";
    // 900 lies past the 400 after which an answer is late and before the 1200 after which it is
    // given up.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.delayMs = 900; });
    QVERIFY(m_thread->queueRequest(RC_ReadList, QByteArray(list), true));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->late, 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->codes(), (QList<int>{RC_Login, RC_ReadList}), 5000);
    QVERIFY(m_recorder->timeouts.isEmpty());
    QCOMPARE(m_thread->lossReason(), netThread::LR_None);
    // Silent past the give-up time, the server counts as gone.
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.silent = true; });
    QVERIFY(m_thread->queueRequest(RC_ReadList, QByteArray(list), true));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->timeouts, QStringList{QString()}, 5000);
    // The unanswered request was first reported late and only then given up, so it adds one to the
    // earlier count.
    QCOMPARE(m_recorder->late, 2);
    QCOMPARE(m_thread->lossReason(), netThread::LR_Unanswered);
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.silent = false; });
    // A server that goes away is a loss outside a connection attempt.
    m_server->closeSessions();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->statuses.contains(qMakePair(0, true)), 5000);
}

void TestNetThread::badMessagesFromTheServer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Whether the stream goes on (the message after is read) or the connection ends.
    QTest::addColumn<bool>("goesOn");
    const QByteArray good = packet32(RC_ReadList, "after").message();
    QByteArray damaged = packet32(RC_ReadList, QByteArray(100, 'z')).message();
    // The fifth byte from the end is the last one before the zlib checksum. The length in front
    // stays right, so the next message is still found at its place.
    damaged[damaged.size() - 5] = char(damaged.at(damaged.size() - 5) ^ 0x33);
    QTest::newRow("a damaged payload reads as empty") << damaged + good << true;
    QTest::newRow("too short to hold a packet") << QByteArray::fromHex("00000008") + QByteArray(8, 'x') + good << false;
    // 13 bytes are just what an empty packet takes, so size cannot rule these out; their marker is
    // not VXA. Sending 2000 shows that the rest is dropped after the first and the loss is told
    // once.
    QTest::newRow("2000 messages of 13 zero bytes")
        << QByteArray(QByteArray::fromHex("0000000d") + QByteArray(13, '\0')).repeated(2000) + good << false;
    QTest::newRow("a length beyond the cap") << QByteArray::fromHex("7fffffff") + QByteArray(64, 'x') << false;
}

// A damaged payload reads as empty and leaves the stream in step; what is no packet of a project
// server ends the connection once, as a loss of the link, and nothing of it reaches the window.
void TestNetThread::badMessagesFromTheServer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, goesOn);
    QVERIFY(makeThread(Enums2::CT_LanOnly));
    QVERIFY(m_thread->queueLookForServer());
    QVERIFY(loggedIn());
    m_server->pushRaw(bytes);
    if (goesOn) {
        // The login, the damaged answer with an empty payload, and the good one behind it.
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->answers.size(), 3, 5000);
        QCOMPARE(m_recorder->answers.at(1), qMakePair(int(RC_ReadList), QByteArray()));
        QCOMPARE(m_recorder->answers.at(2), qMakePair(int(RC_ReadList), QByteArray("after")));
        QVERIFY(m_recorder->statuses.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->statuses, (QList<QPair<int, bool>>{{0, true}}), 5000);
    QCOMPARE(m_thread->lossReason(), netThread::LR_NotAnswer);
    // The keep-alive of the server gets no answer on the ended connection, nothing more comes.
    m_server->push(RC_HeartbitRequest, QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, 5000);
    QCOMPARE(m_recorder->codes(), QList<int>{RC_Login});
    // Checked again after the session has closed: the end of the connection must not be reported a
    // second time.
    QCOMPARE(m_recorder->statuses.size(), 1);
    QVERIFY(m_recorder->timeouts.isEmpty());
}

void TestNetThread::answersThatNeverComeWhole_data()
{
    QTest::addColumn<bool>("login");
    QTest::addColumn<QByteArray>("raw");
    // A pause of 100 between pieces is far below the give-up time of 1200, so a timer that
    // restarts with every byte would never fire.
    QTest::addColumn<int>("trickleMs");
    QTest::addColumn<int>("loss");
    QTest::newRow("a first answer that is no packet")
        << true << QByteArray::fromHex("00000008") + QByteArray(8, 'x') << 0 << int(netThread::LR_NotAnswer);
    QTest::newRow("a login answer of 200 MB that trickles in") << true << QByteArray() << 100 << int(netThread::LR_Slow);
    QTest::newRow("an answer of 200 MB that trickles in") << false << QByteArray() << 100 << int(netThread::LR_Slow);
}

// The login waits for an answer that comes whole, not for its first bytes; an answer under way
// is given up when it comes slower than its least pace, though a byte comes well within the
// give-up time each time. Either ends in one RequestTimeout.
void TestNetThread::answersThatNeverComeWhole()
{
    QFETCH(bool, login);
    QFETCH(QByteArray, raw);
    QFETCH(int, trickleMs);
    QFETCH(int, loss);
    // One change serves both kinds of row and is applied at different times: before connecting
    // when the login answer is to fail, after the login when a later answer is.
    const auto misbehave = [&](TestProjectServer::Behaviour &b) {
        b.rawAnswerBytes = raw;
        b.trickleMs = trickleMs;
    };
    if (login)
        m_server->changeBehaviour(misbehave);
    QVERIFY(makeThread(Enums2::CT_LanOnly));
    QVERIFY(m_thread->queueLookForServer());
    if (!login) {
        QVERIFY(loggedIn());
        m_server->changeBehaviour(misbehave);
        QVERIFY(m_thread->queueRequest(RC_ReadList, QByteArray("3||;L||;t3||;3||.0||:3||.5||;100||,57||.-1||;2||,0||;0:5:ASC"), true));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->timeouts, QStringList{QString()}, 8000);
    QCOMPARE(int(m_thread->lossReason()), loss);
    // Nothing of the unfinished answer is delivered: no code at all in the login rows, just the
    // login in the other.
    QCOMPARE(m_recorder->codes(), login ? QList<int>() : QList<int>{RC_Login});
}

void TestNetThread::heldPortFailsTheBind()
{
    QUdpSocket holder;
    // Port 0 makes the system pick a free port, which the holder then occupies while the thread
    // asks for the same number.
    QVERIFY(holder.bind(QHostAddress::Any, 0));
    m_thread = std::make_unique<netThread>("Demo", QStringList(), true, holder.localPort());
    m_recorder->attach(m_thread.get());
    m_thread->start();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->bound, QList<bool>{false}, 5000);
    QCOMPARE(m_recorder->messages, QStringList{"Port is unreachable"});
    QVERIFY(!m_thread->isBound());
}

void TestNetThread::httpProxyDoesNotFailTheBind()
{
    const QNetworkProxy before = QNetworkProxy::applicationProxy();
    // An HTTP proxy cannot carry UDP, so a socket that took over the application's proxy could not
    // bind. The setting holds for the whole process, hence the saved value.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
    m_thread = std::make_unique<netThread>("Demo", QStringList(), true, 0);
    m_recorder->attach(m_thread.get());
    m_thread->start();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->bound.size(), 1, 5000);
    QNetworkProxy::setApplicationProxy(before);
    QCOMPARE(m_recorder->bound, QList<bool>{true});
}

void TestNetThread::threadEndsAtOnceDuringAWait()
{
    // So long a wait cannot run out within the 2 seconds allowed below; ending in time means that
    // the wait was broken off.
    netDefaults::current().loginAnswerLan = 60000;
    m_server->changeBehaviour([](TestProjectServer::Behaviour &b) { b.silentLogin = true; });
    QVERIFY(makeThread(Enums2::CT_LanOnly));
    QVERIFY(m_thread->queueLookForServer());
    // Once the login has reached the server, which stays silent, the thread is waiting for the
    // answer.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->receivedCodes().contains(RC_Login), 5000);
    QElapsedTimer clock;
    clock.start();
    // Destroying the object is what is timed, so the clock includes the end of the running thread.
    m_thread.reset();
    netDefaults::current().loginAnswerLan = 400;
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

// The classes with Q_OBJECT are declared in a .cpp file, so the moc output has to be included
// after them.
VEXA_TEST_MAIN(TestNetThread)
#include "tst_netThread.moc"
