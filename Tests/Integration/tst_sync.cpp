// The sync client against tarnu-devserver on loopback: subscriptions, read-your-writes,
// reconnects, authentication and a misbehaving server.
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/FakeTokenProvider.h"
#include "Support/ManualTimers.h"
#include "Support/TaskProbe.h"

using namespace tarnu;
using namespace tarnu::testing;

namespace {

// Sits between the client and the server; can swallow everything the server sends and cut every
// connection, which is how a reply gets lost on the way.
class CuttableProxy : public QObject {
public:
    // Listens on a free loopback port, so port 0 lets the system choose; each incoming connection
    // gets a fresh upstream socket to the server's port.
    explicit CuttableProxy(quint16 target)
        : m_target(target)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several pending connections, so the loop
            // drains them all.
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                auto *upstream = new QTcpSocket(this);
                // The accepted socket is handed to the proxy, so it and its upstream live as long
                // as the proxy does.
                client->setParent(this);
                // The pairs are kept as QPointers, so cutAll skips a socket that is already gone.
                m_pairs.append(qMakePair(QPointer<QTcpSocket>(client), QPointer<QTcpSocket>(upstream)));
                connect(client, &QTcpSocket::readyRead, upstream,
                    [client, upstream] { upstream->write(client->readAll()); });
                connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
                    const QByteArray bytes = upstream->readAll();
                    // Pings are counted by their JSON text in the raw bytes, even while the proxy
                    // swallows, so a test can see the server's pings come through.
                    m_pings += int(bytes.count(R"("type":"Ping")"));
                    // Only the server-to-client direction is swallowed; client bytes still reach
                    // the server, so the server runs what it is sent while its answers are lost.
                    if (!m_swallow)
                        client->write(bytes);
                });
                // A disconnect on either side closes the other, so each pair goes down as a whole.
                connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
                connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                upstream->connectToHost(QHostAddress::LocalHost, m_target);
                // Bytes the client sent before the readyRead connection was made are passed on
                // here rather than dropped.
                upstream->write(client->readAll());
            }
        });
    }

    QUrl deploymentUrl() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    void setSwallow(bool on) { m_swallow = on; }
    // The server's pings that have come through so far.
    int pings() const { return m_pings; }
    // abort() drops each socket at once, with no graceful close, so the client sees the connection
    // break; the list is then cleared so a later cut touches only new pairs.
    void cutAll()
    {
        for (const auto &[client, upstream] : m_pairs) {
            if (client)
                client->abort();
            if (upstream)
                upstream->abort();
        }
        m_pairs.clear();
    }

private:
    quint16 m_target;
    QTcpServer m_server;
    bool m_swallow = false;
    int m_pings = 0;
    QList<QPair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_pairs;
};

// Gathers everything one subscription delivers: each value in order, each end, and an optional
// hook that runs after a value is stored.
struct Stream {
    QList<JSON> values;
    // One entry per end of the subscription: the error, or nullopt when it ended without one.
    QList<std::optional<BackendError>> ends;
    Subscription subscription;
    std::function<void(const JSON &)> onValue;

    // The callbacks capture this, so a Stream must stay where it is for as long as its
    // subscription can call back.
    void open(ConvexClient &client, const QString &name, const std::optional<Args> &args = std::nullopt)
    {
        subscription = client.subscribe(
            name, args,
            [this](const JSON &value) {
                values.append(value);
                if (onValue)
                    onValue(value);
            },
            [this](std::optional<BackendError> error) { ends.append(error); });
    }
};

// The counter named "c", the same name that Harness::increment writes to.
const Args kCounter {{"name", "c"}};

} // namespace

class SyncTest : public QObject {
    Q_OBJECT

    struct Harness {
        DevServerProcess server;
        std::unique_ptr<CuttableProxy> proxy;
        // The provider is shared with the client, so a test can change the token or the queued
        // refresh tokens after start.
        std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
        std::unique_ptr<ConvexClient> client;

        // Order matters: server first, then the proxy aimed at its port, then the client aimed at
        // the proxy, so every client byte passes through the proxy.
        bool start(int inactivityMs = 60000, const QStringList &serverArgs = {})
        {
            if (!server.start(serverArgs))
                return false;
            proxy = std::make_unique<CuttableProxy>(server.port());
            tokens->token = server.token();
            ConvexClientOptions options;
            options.inactivityTimeoutMs = inactivityMs;
            options.random = [] { return 0.0; }; // the shortest waits: half the base
            client = std::make_unique<ConvexClient>(proxy->deploymentUrl(), tokens, options);
            return true;
        }

        QJsonArray sessions()
        {
            return server.get(QStringLiteral("/_test/state")).value(QStringLiteral("sessions")).toArray();
        }
        // How many mutations the server has run, so a test can tell whether a resent mutation ran
        // twice.
        int mutationsRun()
        {
            return server.get(QStringLiteral("/_test/state")).value(QStringLiteral("mutationsRun")).toInt();
        }
        // The write is posted to the server directly, not through the client, so the client learns
        // of it only through a query update.
        void increment(int by = 1)
        {
            server.post(QStringLiteral("/_test/mutate"),
                {{QStringLiteral("path"), QStringLiteral("demo:increment")},
                    {QStringLiteral("args"),
                        QJsonObject {
                            {QStringLiteral("name"), QStringLiteral("c")}, {QStringLiteral("by"), by}}}});
        }
        // True only when the server's answer carries ok set to true.
        bool hook(const QString &name, const QJsonObject &body = {})
        {
            return server.post(QStringLiteral("/_test/") + name, body).value(QStringLiteral("ok")).toBool();
        }
    };

private Q_SLOTS:
    void subscribeUpdateUnsubscribe()
    {
        Harness h;
        QVERIFY(h.start());
        Stream counter;
        counter.open(*h.client, QStringLiteral("demo:counter"), kCounter);
        QTRY_COMPARE(counter.values.size(), 1);
        QCOMPARE(counter.values[0]["value"], JSON(0));
        QCOMPARE(counter.values[0]["asInteger"], JSON(0)); // an int64 on the wire, a number here

        h.increment(2);
        QTRY_COMPARE(counter.values.size(), 2);
        QCOMPARE(counter.values[1]["asInteger"], JSON(2));

        counter.subscription.cancel();
        // Waits until the server's session lists no queries, so the cancel has reached the server
        // before the next write.
        QTRY_VERIFY(h.sessions().at(0).toObject().value(QStringLiteral("queries")).toArray().isEmpty());
        // Counter is now 0 + 2 + 1 = 3, which the new subscription must see first, while the
        // cancelled stream stays at 2 values.
        h.increment();
        // A subscription opened after the write is answered with its result; an update of the
        // cancelled one would have come no later.
        Stream again;
        again.open(*h.client, QStringLiteral("demo:counter"), kCounter);
        QTRY_COMPARE(again.values.size(), 1);
        QCOMPARE(again.values[0]["asInteger"], JSON(3));
        QCOMPARE(counter.values.size(), 2);
    }

    void mutationResultComesNoEarlierThanItsQueryUpdate()
    {
        Harness h;
        QVERIFY(h.start());
        Stream counter;
        std::optional<TaskProbe<JSON>> increment;
        std::optional<bool> resultWasOutFirst;
        // Notes, at the moment the query shows 1, whether the mutation's task had already
        // finished; false means the update came first.
        counter.onValue = [&](const JSON &value) {
            if (value["value"] == JSON(1))
                resultWasOutFirst = increment->isDone();
        };
        counter.open(*h.client, QStringLiteral("demo:counter"), kCounter);
        QTRY_COMPARE(counter.values.size(), 1);

        increment.emplace(h.client->mutation(QStringLiteral("demo:increment"), {{"name", "c"}, {"by", 1}}));
        QTRY_VERIFY(increment->isDone());
        QCOMPARE(resultWasOutFirst, std::optional<bool>(false));
        QCOMPARE(*increment->value(), JSON(1));

        // The error data goes through as ConvexJSON and must come back with its fields intact.
        TaskProbe<> failing(h.client->mutate(QStringLiteral("demo:fail"),
            {{"message", "Nope"}, {"data", ConvexJSON {R"({"code":"NOPE","n":[1]})"}}}));
        QTRY_VERIFY(failing.isDone());
        QCOMPARE(failing.backendError()->domain(), BackendError::Domain::Function);
        QVERIFY(failing.backendError()->message().contains(QStringLiteral("Nope")));
        QCOMPARE(failing.backendError()->data()->operator[]("n"), JSON::array({1}));
    }

    void lostReplyIsRecoveredAndTheMutationAppliedOnce()
    {
        Harness h;
        QVERIFY(h.start());
        Stream counter;
        counter.open(*h.client, QStringLiteral("demo:counter"), kCounter);
        // Logged in, so the session carries a subject that the resent session must keep.
        TaskProbe<> login(h.client->logIn());
        QTRY_COMPARE(counter.values.size(), 1);
        QTRY_VERIFY(login.succeeded());

        // The server runs the mutation, but its reply never reaches the client.
        h.proxy->setSwallow(true);
        TaskProbe<JSON> increment(
            h.client->mutation(QStringLiteral("demo:increment"), {{"name", "c"}, {"by", 1}}));
        QTRY_COMPARE(h.mutationsRun(), 1);
        // Cut before swallowing stops, so the held reply cannot slip through on the old
        // connection.
        h.proxy->cutAll();
        h.proxy->setSwallow(false);
        QTRY_COMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
        // The server has run the mutation, but the client has no answer yet.
        QVERIFY(!increment.isDone());

        // The new socket re-sends the session, the token, the query set and the mutation.
        QTRY_VERIFY_WITH_TIMEOUT(increment.isDone(), 10000);
        QCOMPARE(*increment.value(), JSON(1));
        // Still one run: the server knows the resent mutation and answers it without running it
        // again.
        QCOMPARE(h.mutationsRun(), 1);
        QTRY_COMPARE(counter.values.size(), 2);
        QCOMPARE(counter.values[1]["value"], JSON(1));
        const QJsonArray sessions = h.sessions();
        // One session with the client's id: the reconnect resumed the session instead of opening a
        // new one.
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(
            sessions.at(0).toObject().value(QStringLiteral("sessionId")).toString(), h.client->sessionId());
        QCOMPARE(sessions.at(0).toObject().value(QStringLiteral("subject")).toString(),
            QStringLiteral("user_demo"));
    }

    void confirmedTokenActsAsTheUser()
    {
        Harness h;
        QVERIFY(h.start());
        TaskProbe<> login(h.client->logIn());
        QTRY_VERIFY(login.isDone());
        QVERIFY(login.succeeded());
        Stream me;
        me.open(*h.client, QStringLiteral("demo:whoami"));
        QTRY_COMPARE(me.values.size(), 1);
        QCOMPARE(me.values[0]["subject"], JSON("user_demo"));

        // After logout the query runs again as nobody and answers null.
        TaskProbe<> logout(h.client->logOut());
        QTRY_COMPARE(me.values.size(), 2);
        QVERIFY(me.values[1].isNull());
    }

    void refusedTokenIsReplacedOrTheLogInFails_data()
    {
        QTest::addColumn<bool>("freshTokenAvailable");
        QTest::newRow("fresh token") << true;
        QTest::newRow("no fresh token") << false;
    }
    void refusedTokenIsReplacedOrTheLogInFails()
    {
        QFETCH(bool, freshTokenAvailable);
        Harness h;
        QVERIFY(h.start());
        // The real token becomes the one refresh to hand out, and the first token the client tries
        // is one the server refuses.
        if (freshTokenAvailable)
            h.tokens->refreshTokens = {h.tokens->token.value()};
        h.tokens->token = QStringLiteral("not.a.token");
        TaskProbe<> login(h.client->logIn());
        QTRY_VERIFY_WITH_TIMEOUT(login.isDone(), 10000);
        // In both rows the client asks for exactly one fresh token, whether or not one is there.
        QCOMPARE(h.tokens->refreshCalls, 1);
        Stream me;
        me.open(*h.client, QStringLiteral("demo:whoami"));
        QTRY_COMPARE(me.values.size(), 1);
        if (freshTokenAvailable) {
            QVERIFY(login.succeeded());
            QCOMPARE(me.values[0]["subject"], JSON("user_demo"));
        } else {
            QCOMPARE(
                login.backendError(), std::optional<BackendError>(BackendError::authenticationRequired()));
            QVERIFY(me.values[0].isNull()); // carries on signed out
        }
    }

    void tokenExpiringMidSessionIsRenewed()
    {
        Harness h;
        QVERIFY(h.start());
        TaskProbe<> login(h.client->logIn());
        QTRY_VERIFY(login.succeeded());
        Stream counter;
        counter.open(*h.client, QStringLiteral("demo:counter"), kCounter);
        QTRY_COMPARE(counter.values.size(), 1);

        // A fresh token is queued before the expiry, so the single refresh the client asks for
        // gets one.
        h.tokens->refreshTokens = {h.server.token()};
        QVERIFY(h.hook(QStringLiteral("expire-token"), {{QStringLiteral("immediately"), true}}));
        QTRY_COMPARE(h.tokens->refreshCalls, 1);
        // A mutation sent after the renewal must go through as the user.
        TaskProbe<JSON> increment(
            h.client->mutation(QStringLiteral("demo:increment"), {{"name", "c"}, {"by", 1}}));
        QTRY_VERIFY_WITH_TIMEOUT(increment.isDone(), 10000);
        QVERIFY(increment.succeeded());
        QTRY_COMPARE(counter.values.size(), 2);
        QTRY_COMPARE(h.sessions().at(0).toObject().value(QStringLiteral("subject")).toString(),
            QStringLiteral("user_demo"));
    }

    void stalledServerIsLeftAfterInactivity()
    {
        Harness h;
        // Generous margins: the suites run in parallel on busy machines.
        QVERIFY(h.start(4000, {QStringLiteral("--ping-interval"), QStringLiteral("250")}));
        Stream counter;
        counter.open(*h.client, QStringLiteral("demo:counter"), kCounter);
        QTRY_COMPARE(counter.values.size(), 1);
        QSignalSpy states(h.client.get(), &ConvexClient::connectionStateChanged);
        // The server's pings keep a quiet socket alive: as many as span more than the client's
        // patience.
        const int pings = h.proxy->pings();
        // 4500 / 250 = 18 pings span 4.5 s, more than the 4 s of patience, so if no state changed
        // the pings alone kept the socket alive.
        QTRY_VERIFY_WITH_TIMEOUT(h.proxy->pings() >= pings + 4500 / 250, 60000);
        QCOMPARE(states.count(), 0);

        // Once stalled, the client waits out its patience, drops the socket and then opens a new
        // one.
        QVERIFY(h.hook(QStringLiteral("stall")));
        QTRY_COMPARE_WITH_TIMEOUT(
            h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(h.client->connectionState(), ConvexClient::ConnectionState::Open, 10000);
        h.increment();
        // Updates flow again over the new socket.
        QTRY_COMPARE(counter.values.size(), 2);
    }

    void serverCloseCodesAndReasonsAreReadAsSent_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("wait");
        // The last column is the reconnect wait expected for that code and reason, in
        // milliseconds.
        QTest::newRow("1011 internal error") << 1011 << "InternalServerError" << 1000;
        QTest::newRow("1012 restarting") << 1012 << "ServiceRestart" << 1000;
        QTest::newRow("1013 overloaded") << 1013 << "SubscriptionsWorkerFullError" << 3000;
        QTest::newRow("1013 too many requests") << 1013 << "TooManyConcurrentRequests" << 3000;
    }
    void serverCloseCodesAndReasonsAreReadAsSent()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        QFETCH(int, wait);
        DevServerProcess server;
        QVERIFY(server.start());
        // Manual timers, so the reconnect fires only when the test advances time.
        auto timers = std::make_shared<ManualTimers>();
        ConvexClientOptions options;
        options.random = [] { return 0.5; }; // no jitter: the wait is the base
        options.timers = timers;
        // Connects straight to the server; no proxy is needed here.
        ConvexClient client(QUrl(server.httpBase()), std::make_shared<FakeTokenProvider>(), options);
        Stream counter;
        counter.open(client, QStringLiteral("demo:counter"), kCounter);
        QTRY_COMPARE(counter.values.size(), 1);

        QVERIFY(server
                    .post(QStringLiteral("/_test/close"),
                        {{QStringLiteral("code"), code}, {QStringLiteral("reason"), reason}})
                    .value(QStringLiteral("ok"))
                    .toBool());
        QTRY_COMPARE(client.connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
        // The reconnect timer's interval is exactly the base wait for that code and reason.
        QCOMPARE(timers->timer(ManualTimers::Reconnect)->interval, wait);
        timers->advance(wait);
        QTRY_COMPARE(client.connectionState(), ConvexClient::ConnectionState::Open);
        // The server recorded the reason as sent, read back from the resumed session.
        QTRY_COMPARE(server.get(QStringLiteral("/_test/state"))
                         .value(QStringLiteral("sessions"))
                         .toArray()
                         .at(0)
                         .toObject()
                         .value(QStringLiteral("lastCloseReason"))
                         .toString(),
            reason);
    }

    void malformedServerFramesBringAReconnect_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("cut-off json") << "garbage" << true;
        QTest::newRow("binary") << "binary" << true;
        QTest::newRow("bad start version") << "badStartVersion" << true;
        QTest::newRow("bad timestamp") << "badTimestamp" << true;
        // An unknown message type is let pass, without a reconnect; the others break the
        // connection.
        QTest::newRow("unknown type") << "unknownType" << false;
    }
    void malformedServerFramesBringAReconnect()
    {
        QFETCH(QString, kind);
        QFETCH(bool, reconnects);
        Harness h;
        QVERIFY(h.start());
        Stream counter;
        counter.open(*h.client, QStringLiteral("demo:counter"), kCounter);
        QTRY_COMPARE(counter.values.size(), 1);
        // The spy starts after the first value, so it counts only changes the bad frame causes.
        QSignalSpy states(h.client.get(), &ConvexClient::connectionStateChanged);

        QVERIFY(h.hook(QStringLiteral("malformed"), {{QStringLiteral("kind"), kind}}));
        if (reconnects) {
            QTRY_VERIFY(states.count() >= 1);
            QTRY_COMPARE_WITH_TIMEOUT(h.client->connectionState(), ConvexClient::ConnectionState::Open, 5000);
        }
        h.increment();
        QTRY_COMPARE(counter.values.size(), 2);
        // The update came on the socket after the frame: the frame was read, and let pass.
        if (!reconnects)
            QCOMPARE(states.count(), 0);
        // The counter goes from 0 to 1 after the frame, and no end was reported: the reconnect
        // kept the subscription open.
        QCOMPARE(counter.values[1]["value"], JSON(1));
        QCOMPARE(counter.ends.size(), 0);
    }
};

// No widgets are involved, so no QApplication is needed.
QTEST_GUILESS_MAIN(SyncTest)
#include "tst_sync.moc"
