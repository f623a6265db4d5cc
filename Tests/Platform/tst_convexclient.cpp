// The sync client against a scripted loopback server: the test plays the server message by
// message, and steps the client's timers by hand.
#include <QSignalSpy>
#include <QtTest>

#include "ScriptedSyncServer.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TaskProbe.h"

using namespace tarnu;

// Every test builds its own Harness, so server, timers, tokens and client never carry state from
// one test into the next.
class ConvexClientTest : public QObject {
    Q_OBJECT

    struct Harness {
        // The test reads the client's messages in order with next() and plays the server with
        // send(). quiet() checks that nothing more was sent, and roundTrip() waits until the
        // client has handled what came before.
        ScriptedServer server;
        // Shared with the client through the options, so reconnect, inactivity and token deadlines
        // elapse only when a test calls advance(). Tests read a wait from
        // timer(ManualTimers::Reconnect)->interval rather than sleeping.
        std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
        // Tests script it through token, refreshTokens, pendingRefresh and push(), and read back
        // refreshCalls and logOutCalls. The token it holds at start is sent as "token-1".
        std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
        // Held by unique_ptr so a test can destroy the client while work is still waiting on it.
        std::unique_ptr<ConvexClient> client;

        Harness()
        {
            ConvexClientOptions options;
            options.random = [] { return 0.5; }; // no jitter: waits are exactly the base
            options.timers = timers;
            // The client stays Idle and opens no socket at construction. The first subscription or
            // logIn is what connects, as opensWithClientHeaderAndOneSessionForLife and
            // logInWithoutSessionFailsAndSendsNothing check.
            client = std::make_unique<ConvexClient>(server.deploymentUrl(), tokens, options);
        }

        // Reads the opening of a socket: Connect, then the full query set (with Authenticate
        // between them when `authenticated`). Returns the Connect.
        JSON expectOpening(const QStringList &queries, bool authenticated = false)
        {
            // Any message out of place makes the method return a null JSON instead of failing
            // here. Callers therefore wrap it in QVERIFY(!...isNull()), and a failure points at
            // the test's own line.
            JSON connect = server.next();
            if (connect["type"] != JSON("Connect"))
                return JSON();
            // When Authenticate is expected it must sit between Connect and the query set. next()
            // consumes the message either way.
            if (authenticated && server.next()["type"] != JSON("Authenticate"))
                return JSON();
            const JSON set = server.next();
            // Every socket starts its query-set chain again from 0 to 1, however far the previous
            // socket had got.
            if (set["type"] != JSON("ModifyQuerySet") || set["baseVersion"] != JSON(0)
                || set["newVersion"] != JSON(1))
                return JSON();
            QStringList paths;
            for (const JSON &m : set["modifications"])
                paths << m["udfPath"].toString();
            // The paths are compared in order, so callers list the queries in the order they were
            // opened.
            if (paths != queries)
                return JSON();
            return connect;
        }
    };

private Q_SLOTS:
    void syncUrlIsSecureOffLoopback_data()
    {
        QTest::addColumn<QString>("deployment");
        QTest::addColumn<QString>("socket");
        QTest::newRow("https") << "https://quiet-otter-42.convex.cloud"
                               << "wss://quiet-otter-42.convex.cloud/api/sync";
        QTest::newRow("https, trailing slash") << "https://a.example/"
                                               << "wss://a.example/api/sync";
        QTest::newRow("https, path prefix") << "https://a.example/backend/"
                                            << "wss://a.example/backend/api/sync";
        QTest::newRow("wss") << "wss://a.example"
                             << "wss://a.example/api/sync";
        QTest::newRow("loopback ws") << "ws://127.0.0.1:8187"
                                     << "ws://127.0.0.1:8187/api/sync";
        QTest::newRow("loopback http") << "http://127.0.0.1:8187"
                                       << "ws://127.0.0.1:8187/api/sync";
        QTest::newRow("localhost") << "http://localhost:1"
                                   << "ws://localhost:1/api/sync";
        QTest::newRow("ipv6 loopback") << "http://[::1]:1"
                                       << "ws://[::1]:1/api/sync";
        QTest::newRow("plain off loopback") << "http://a.example"
                                            << "";
        QTest::newRow("plain ws to a LAN address") << "ws://10.0.0.1:8187"
                                                   << "";
        QTest::newRow("host that starts like loopback") << "http://127.0.0.1.evil.example"
                                                        << "";
        QTest::newRow("other scheme") << "ftp://a.example"
                                      << "";
        QTest::newRow("no host") << "https:///x"
                                 << "";
        QTest::newRow("credentials") << "https://user:pw@a.example"
                                     << "";
    }
    void syncUrlIsSecureOffLoopback()
    {
        QFETCH(QString, deployment);
        QFETCH(QString, socket);
        const auto url = ConvexClient::syncUrl(QUrl(deployment));
        // syncUrl returns an optional; an expected empty string stands for "no URL".
        QCOMPARE(url ? url->toString() : QString(), socket);
        // Each URL that syncUrl refuses also makes the constructor throw, so no client can be
        // built on such a URL.
        if (socket.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(
                std::invalid_argument, ConvexClient(QUrl(deployment), std::make_shared<FakeTokenProvider>()));
        }
    }

    void opensWithClientHeaderAndOneSessionForLife()
    {
        Harness h;
        QCOMPARE(h.client->connectionState(), ConvexClient::ConnectionState::Idle);
        // Stream is the test's subscriber: open() subscribes, values collects each delivered
        // result, and ends collects each end.
        Stream overview;
        overview.open(*h.client, QStringLiteral("hub:overview"));
        // Opening the first subscription is what starts socket 0.
        QVERIFY(h.server.waitForConnections(1));
        QCOMPARE(h.server.request(0).url().path(), QStringLiteral("/api/sync"));
        QVERIFY(h.server.request(0).rawHeader("Convex-Client").startsWith("tarnu-desktop-"));
        const JSON connect = h.server.next();
        QCOMPARE(connect["type"], JSON("Connect"));
        // The session id is a UUID string, and it is the same one the client reports.
        QCOMPARE(connect["sessionId"].toString(), h.client->sessionId());
        QVERIFY(!QUuid::fromString(h.client->sessionId()).isNull());
        // On the first socket the count is 0 and the reason is InitialConnect.
        // maxObservedTimestamp is absent because no transition has been seen yet.
        QCOMPARE(connect["connectionCount"], JSON(0));
        QCOMPARE(connect["lastCloseReason"], JSON("InitialConnect"));
        QVERIFY(!connect.contains("maxObservedTimestamp"));
        // Query ids start at 0, and a query opened without Args is sent with args [{}].
        QCOMPARE(h.server.next(),
            *JSON::parse(
                R"({"type":"ModifyQuerySet","baseVersion":0,"newVersion":1,)"
                R"("modifications":[{"type":"Add","queryId":0,"udfPath":"hub:overview","args":[{}]}]})"));
        QVERIFY(h.server.quiet());

        // The transition's last field, 10, is the timestamp; it comes back as maxObservedTimestamp
        // on the next socket.
        h.server.send(transition(version(0, 0, 0), version(1, 0, 10), "[" + updated(0, "7") + "]"));
        QTRY_COMPARE(overview.values.size(), 1);
        // A server-side close with no reason waits 1000 ms under the fixed 0.5 jitter, so
        // advancing exactly 1000 is enough to reconnect.
        h.server.drop();
        QTRY_COMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
        h.timers->advance(1000);
        QVERIFY(h.server.waitForConnections(2));
        const JSON again = h.server.next();
        // The session lives across sockets: the same id, the count raised to 1, the highest
        // timestamp seen, and a close reason other than InitialConnect.
        QCOMPARE(again["sessionId"].toString(), h.client->sessionId());
        QCOMPARE(again["connectionCount"], JSON(1));
        QCOMPARE(again["maxObservedTimestamp"], JSON(sync::encodeTimestamp(10)));
        QVERIFY(again["lastCloseReason"] != JSON("InitialConnect"));
    }

    void querySetChangesFollowTheVersionChain()
    {
        Harness h;
        Stream overview, s1, s2, brief;
        overview.open(*h.client, QStringLiteral("hub:overview"));
        QVERIFY(!h.expectOpening({QStringLiteral("hub:overview")}).isNull());
        h.server.send(transition(version(0, 0, 0), version(1, 0, 10),
            "[" + updated(0, R"([{"n":{"$integer":"KgAAAAAAAAA="}}])") + "]"));
        QTRY_COMPARE(overview.values.size(), 1);
        // The tagged integer in the result arrives in the stream as a plain JSON number.
        QCOMPARE(overview.values[0].at(0)["n"], JSON(42));

        // Two subscriptions in one turn travel together.
        s1.open(*h.client, QStringLiteral("ideas:getBySpace"), Args {{"spaceId", "s1"}});
        s2.open(*h.client, QStringLiteral("ideas:getBySpace"), Args {{"spaceId", "s2"}});
        // Both adds share one ModifyQuerySet, from 1 to 2, with ids 1 and 2 in the order the
        // subscriptions were opened.
        QCOMPARE(h.server.next(),
            *JSON::parse(
                R"({"type":"ModifyQuerySet","baseVersion":1,"newVersion":2,"modifications":[)"
                R"({"type":"Add","queryId":1,"udfPath":"ideas:getBySpace","args":[{"spaceId":"s1"}]},)"
                R"({"type":"Add","queryId":2,"udfPath":"ideas:getBySpace","args":[{"spaceId":"s2"}]}]})"));

        // A subscription made and dropped in the same turn never reaches the server.
        overview.subscription.cancel();
        brief.open(*h.client, QStringLiteral("search:query"), Args {{"q", "x"}});
        brief.subscription.cancel();
        // Only the Remove of query 0 goes out, as version 2 to 3. brief took no id on the wire at
        // all.
        QCOMPARE(h.server.next(),
            *JSON::parse(R"({"type":"ModifyQuerySet","baseVersion":2,"newVersion":3,)"
                         R"("modifications":[{"type":"Remove","queryId":0}]})"));
        QVERIFY(h.server.quiet());

        // The transition ends at 3, the last query-set version sent. It still carries a result for
        // the cancelled query 0, which the client must ignore.
        h.server.send(transition(version(1, 0, 10), version(3, 0, 20),
            "[" + updated(0, "1") + "," + updated(1, R"("one")") + "]"));
        QTRY_COMPARE(s1.values.size(), 1);
        QCOMPARE(s1.values[0], JSON("one"));
        QCOMPARE(overview.values.size(), 1); // cancelled: nothing more
        // s2 had no result in this frame, so nothing is delivered to it.
        QCOMPARE(s2.values.size(), 0);
    }

    void sameQueryIsSharedAndOnlyChangesAreDelivered()
    {
        Harness h;
        Stream a, b;
        a.open(*h.client, QStringLiteral("hub:overview"));
        QVERIFY(!h.expectOpening({QStringLiteral("hub:overview")}).isNull());
        h.server.send(transition(version(0, 0, 0), version(1, 0, 10), "[" + updated(0, R"({"v":1})") + "]"));
        QTRY_COMPARE(a.values.size(), 1);

        b.open(*h.client, QStringLiteral("hub:overview"));
        QCOMPARE(b.values.size(), 0); // never from inside subscribe()
        // The second subscriber gets the held result later from the event loop, with no traffic to
        // the server.
        QTRY_COMPARE(b.values.size(), 1);
        QCOMPARE(b.values[0], a.values[0]);
        QVERIFY(h.server.quiet()); // no second server query

        // The same result again (as after a reconnect or an identity change) is not news.
        h.server.send(transition(version(1, 0, 10), version(1, 0, 11), "[" + updated(0, R"({"v":1})") + "]"));
        h.server.send(transition(version(1, 0, 11), version(1, 0, 12), "[" + updated(0, R"({"v":2})") + "]"));
        QTRY_COMPARE(a.values.size(), 2);
        QCOMPARE(b.values.size(), 2);
        QCOMPARE(a.values[1], *JSON::parse(R"({"v":2})"));

        // Cancelling one of two subscribers sends nothing. The query is removed on the server only
        // when its last subscriber cancels.
        a.subscription.cancel();
        QVERIFY(h.server.quiet());
        b.subscription.cancel();
        QCOMPARE(h.server.next()["modifications"].at(0), *JSON::parse(R"({"type":"Remove","queryId":0})"));
    }

    // A frame may name one query twice: the later result is the one held and delivered last,
    // whatever the earlier one was (the held result sent again byte for byte, or another).
    void aQueryNamedTwiceInOneFrameHoldsTheLaterResult_data()
    {
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        // Large enough to be decoded off the main thread, by comparing it with the held text.
        const auto cards = [](int changed) {
            // 5000 records, each with non-ASCII text. The record at index changed has n 2 and
            // every other record has n 1, so -1 changes none.
            QByteArray out = "[";
            for (int i = 0; i < 5000; ++i) {
                if (i)
                    out += ',';
                out += "{\"_id\":\"sp" + QByteArray::number(i)
                    + "\",\"n\":" + QByteArray::number(i == changed ? 2 : 1) + ",\"t\":\"مساحة\"}";
            }
            return out + "]";
        };
        QTest::newRow("large, the held result again, then a change") << cards(-1) << cards(-1) << cards(700);
        QTest::newRow("small, the held result again, then a change")
            << QByteArray(R"({"v":1})") << QByteArray(R"({"v":1})") << QByteArray(R"({"v":2})");
        QTest::newRow("small, a change, then the held result again")
            << QByteArray(R"({"v":1})") << QByteArray(R"({"v":2})") << QByteArray(R"({"v":1})");
        QTest::newRow("small, two changes")
            << QByteArray(R"({"v":1})") << QByteArray(R"({"v":2})") << QByteArray(R"({"v":3})");
    }
    void aQueryNamedTwiceInOneFrameHoldsTheLaterResult()
    {
        QFETCH(QByteArray, held);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        Harness h;
        // A second query marks when each frame has been handled.
        Stream a, marker;
        a.open(*h.client, QStringLiteral("hub:overview"));
        // The marker is query 1. Its value counting up shows that a frame has been fully handled,
        // even when query 0 delivers nothing.
        marker.open(*h.client, QStringLiteral("users:getMe"));
        QVERIFY(!h.expectOpening({QStringLiteral("hub:overview"), QStringLiteral("users:getMe")}).isNull());
        h.server.send(transition(
            version(0, 0, 0), version(1, 0, 10), "[" + updated(0, held) + "," + updated(1, "1") + "]"));
        // The long timeout leaves room for the large row, whose result may be decoded off the main
        // thread.
        QTRY_COMPARE_WITH_TIMEOUT(marker.values.size(), 1, 10000);

        h.server.send(transition(version(1, 0, 10), version(1, 0, 11),
            "[" + updated(0, first) + "," + updated(0, second) + "," + updated(1, "2") + "]"));
        QTRY_COMPARE_WITH_TIMEOUT(marker.values.size(), 2, 10000);
        // Only the last value is pinned, because how many values the first result delivers differs
        // by row: none when it equals the held one, one otherwise.
        QCOMPARE(a.values.last(), *JSON::parse(second));
        const qsizetype delivered = a.values.size();

        // Held now: the later result sent again is not news.
        h.server.send(transition(
            version(1, 0, 11), version(1, 0, 12), "[" + updated(0, second) + "," + updated(1, "3") + "]"));
        QTRY_COMPARE_WITH_TIMEOUT(marker.values.size(), 3, 10000);
        QCOMPARE(a.values.size(), delivered);
    }

    // Large results, each sent again with one record changed, and a new large result between
    // them: every frame applies in the order it came, whichever thread decodes it, and each value
    // is what its whole text says. A record changed in a large held result, with nothing before it
    // still decoding, applies before the frame's handling returns.
    void largeFramesApplyInTheOrderTheyCame()
    {
        Harness h;
        Stream overview, inbox;
        overview.open(*h.client, QStringLiteral("hub:overview"));
        inbox.open(*h.client, QStringLiteral("notifications:list"));
        QVERIFY(!h.expectOpening({QStringLiteral("hub:overview"), QStringLiteral("notifications:list")})
                     .isNull());
        // About 300 KB: past the size decoded on the main thread as a matter of course.
        const auto cards = [](int changed, int revision) {
            QByteArray out = "[";
            // 4000 records, each padded with 40 'x' and non-ASCII text. The record at index
            // changed carries revision in n, and all other records carry 0.
            for (int i = 0; i < 4000; ++i) {
                if (i)
                    out += ',';
                out += "{\"_id\":\"sp" + QByteArray::number(i)
                    + "\",\"n\":" + QByteArray::number(i == changed ? revision : 0) + ",\"t\":\"مساحة "
                    + QByteArray(40, 'x') + "\"}";
            }
            return out + "]";
        };
        // Guards the fixture itself: if the worker threshold ever grew past this size, the test
        // would fail here instead of quietly testing only the main-thread path.
        QVERIFY(cards(-1, 0).size() > ConvexClient::kWorkerDecodeBytes);
        quint64 ts = 10;
        // Each step continues the chain from the last timestamp to the next one, so every frame
        // starts where the previous one ended. The first field stays 1 because the query set does
        // not change.
        const auto step = [&ts](const QByteArray &modifications) {
            const QByteArray frame = transition(version(1, 0, ts), version(1, 0, ts + 1), modifications);
            ++ts;
            return frame;
        };
        h.server.send(transition(version(0, 0, 0), version(1, 0, 10), "[" + updated(0, cards(-1, 0)) + "]"));
        QTRY_COMPARE_WITH_TIMEOUT(overview.values.size(), 1, 10000);
        h.server.send(step("[" + updated(0, cards(7, 1)) + "]"));
        QTRY_COMPARE_WITH_TIMEOUT(overview.values.size(), 2, 10000);

        // A new large result (decoded on the worker), then two changes of the held one, at once.
        h.server.send(step("[" + updated(1, cards(-1, 0)) + "]"));
        h.server.send(step("[" + updated(0, cards(3000, 2)) + "]"));
        h.server.send(step("[" + updated(0, cards(3999, 3)) + "]"));
        // Four overview values in all: the first two, then revision 2 and revision 3 in that
        // order. The inbox gets exactly one value, equal to the whole text.
        QTRY_COMPARE_WITH_TIMEOUT(overview.values.size(), 4, 10000);
        QCOMPARE(inbox.values.size(), 1);
        QCOMPARE(inbox.values[0], *JSON::parse(cards(-1, 0)));
        QCOMPARE(overview.values[2], *JSON::parse(cards(3000, 2)));
        QCOMPARE(overview.values[3], *JSON::parse(cards(3999, 3)));
        // Still Open, so the ordering held without the client treating anything as a protocol
        // error.
        QCOMPARE(h.client->connectionState(), ConvexClient::ConnectionState::Open);

        // Nothing is decoding now.
        h.client->receiveFrame(step("[" + updated(0, cards(0, 4)) + "]"));
        QCOMPARE(overview.values.size(), 5);
        QCOMPARE(overview.values[4], *JSON::parse(cards(0, 4)));
        QCOMPARE(h.client->connectionState(), ConvexClient::ConnectionState::Open);
    }

    void failedQueryEndsItsStreamAndIsDropped()
    {
        Harness h;
        Stream a;
        a.open(*h.client, QStringLiteral("spaces:getById"), Args {{"id", "s1"}});
        QVERIFY(!h.expectOpening({QStringLiteral("spaces:getById")}).isNull());
        // A QueryFailed for query 0 ends the stream with an error instead of delivering a value.
        h.server.send(transition(version(0, 0, 0), version(1, 0, 10),
            R"([{"type":"QueryFailed","queryId":0,"errorMessage":"Uncaught Error: gone",)"
            R"("logLines":[],"journal":null,"errorData":{"code":"GONE"}}])"));
        QTRY_COMPARE(a.ends.size(), 1);
        QVERIFY(a.ends[0]);
        // The failure keeps the function domain, the server's message and the error data.
        QCOMPARE(a.ends[0]->domain(), BackendError::Domain::Function);
        QCOMPARE(a.ends[0]->message(), QStringLiteral("Uncaught Error: gone"));
        QCOMPARE(a.ends[0]->data(), std::optional<JSON>(JSON::object({{"code", "GONE"}})));
        // The failed query is removed from the server's set at once.
        QCOMPARE(h.server.next()["modifications"].at(0), *JSON::parse(R"({"type":"Remove","queryId":0})"));

        // A later result for the removed id is ignored: no value, and no second end.
        h.server.send(transition(version(1, 0, 10), version(1, 0, 11), "[" + updated(0, "1") + "]"));
        QVERIFY(h.server.quiet());
        QCOMPARE(a.values.size(), 0);
        QCOMPARE(a.ends.size(), 1);

        Stream again;
        again.open(*h.client, QStringLiteral("spaces:getById"), Args {{"id", "s1"}});
        // Opening the same query and args again takes a new id, 1; id 0 is not used again.
        QCOMPARE(h.server.next()["modifications"].at(0)["queryId"], JSON(1));
    }

    void mutationResolvesOnlyAfterItsWritesAreVisible()
    {
        Harness h;
        Stream overview;
        QStringList log;
        // Subscribes through a callback that appends to log, so the order of the query result and
        // the mutation's completion can be checked.
        overview.subscription = h.client->subscribe(QStringLiteral("hub:overview"), std::nullopt,
            [&](const JSON &) { log << QStringLiteral("result"); });
        QVERIFY(!h.expectOpening({QStringLiteral("hub:overview")}).isNull());
        h.server.send(transition(version(0, 0, 0), version(1, 0, 10), "[" + updated(0, "[]") + "]"));
        QTRY_COMPARE(log.size(), 1);

        TaskProbe<JSON> pin(h.client->mutation(QStringLiteral("hub:setPinned"),
            {{"spaceId", "s1"}, {"pinned", true},
                {"content", ConvexJSON {R"({"kind":"poll","options":[["a"],{"b":1}]})"}}}));
        const JSON sent = h.server.next();
        QCOMPARE(sent["type"], JSON("Mutation"));
        // Request ids are counted on their own and start at 0.
        QCOMPARE(sent["requestId"], JSON(0));
        QCOMPARE(sent["udfPath"], JSON("hub:setPinned"));
        // Ready JSON arrives as the object it spells, not as a string.
        QCOMPARE(sent["args"].at(0)["content"], *JSON::parse(R"({"kind":"poll","options":[["a"],{"b":1}]})"));
        QCOMPARE(sent["args"].at(0)["pinned"], JSON(true));

        // The mutation succeeds with timestamp 50, so the task stays pending until a transition
        // reaches 50.
        h.server.send(mutationOk(0, R"({"ok":{"$integer":"AQAAAAAAAAA="}})", 50));
        QVERIFY(h.server.roundTrip());
        // Up to 40 is not enough: the write is not visible yet.
        QVERIFY(!pin.isDone());
        h.server.send(transition(version(1, 0, 10), version(1, 0, 40)));
        QVERIFY(h.server.roundTrip());
        QVERIFY(!pin.isDone());
        // Reaching 50 completes the mutation, and the query result in the same frame is delivered
        // before it.
        h.server.send(transition(version(1, 0, 40), version(1, 0, 50), "[" + updated(0, R"(["s1"])") + "]"));
        QTRY_VERIFY(pin.isDone());
        QCOMPARE(log.size(), 2); // the result that includes the write came first
        // The tagged integer inside a mutation result decodes to a plain number too.
        QCOMPARE(pin.value()->operator[]("ok"), JSON(1));

        // A failure completes at once; a stray response is ignored.
        TaskProbe<> bad(h.client->mutate(QStringLiteral("ideas:create"), {{"title", "x"}}));
        QCOMPARE(h.server.next()["requestId"], JSON(1));
        // A failed response carries ts null and completes the task without waiting for any
        // transition.
        h.server.send(
            R"({"type":"MutationResponse","requestId":1,"success":false,"result":"Uncaught Error: no","ts":null,"logLines":[]})");
        // Request 77 was never sent, so this response is dropped without effect.
        h.server.send(mutationOk(77, "null", 60));
        QTRY_VERIFY(bad.isDone());
        QCOMPARE(bad.backendError()->message(), QStringLiteral("Uncaught Error: no"));

        // Ready JSON that is not JSON never reaches the wire.
        TaskProbe<JSON> broken(h.client->mutation(
            QStringLiteral("blocks:create"), {{"content", ConvexJSON {R"(1},"udfPath":"x:y","z":{)"}}}));
        QTRY_VERIFY(broken.isDone());
        QCOMPARE(broken.backendError()->code(), BackendError::kInvalidArgument);
        QVERIFY(h.server.quiet());
        QVERIFY(h.server.isConnected());
    }

    void reconnectResendsEverythingAndFailsSentActions()
    {
        Harness h;
        Stream overview;
        overview.open(*h.client, QStringLiteral("hub:overview"));
        TaskProbe<> login(h.client->logIn());
        QVERIFY(h.server.waitForConnections(1));
        QCOMPARE(h.server.next()["type"], JSON("Connect"));
        // On an authenticated socket, Authenticate with the provider's token and baseVersion 0
        // comes between Connect and the query set.
        QCOMPARE(h.server.next(),
            *JSON::parse(R"({"type":"Authenticate","tokenType":"User","value":"token-1","baseVersion":0})"));
        QCOMPARE(h.server.next()["type"], JSON("ModifyQuerySet"));
        // The transition moves the auth part of the version to 1, and its extra argument "j1" is
        // the query's journal. The log-in completes only once this transition arrives.
        h.server.send(
            transition(version(0, 0, 0), version(1, 1, 10), "[" + updated(0, "[1]", R"("j1")") + "]"));
        QTRY_VERIFY(login.isDone());
        QVERIFY(login.succeeded());

        TaskProbe<JSON> write(h.client->mutation(QStringLiteral("ideas:create"), {{"title", "kept"}}));
        TaskProbe<JSON> action(h.client->action(QStringLiteral("export:toPdf"), {}));
        QCOMPARE(h.server.next()["type"], JSON("Mutation"));
        QCOMPARE(h.server.next()["type"], JSON("Action"));
        // On the drop the action fails at once with kConnectionLost, while the mutation stays
        // pending and is kept for the next socket.
        h.server.drop();
        QTRY_VERIFY(action.isDone());
        QCOMPARE(action.backendError()->code(), BackendError::kConnectionLost);
        QCOMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);

        h.timers->advance(1000);
        QVERIFY(h.server.waitForConnections(2));
        // The new socket repeats everything in order: Connect, Authenticate, the query set from 0
        // carrying journal j1, then the mutation under its old request id 0.
        QCOMPARE(h.server.next()["connectionCount"], JSON(1));
        QCOMPARE(h.server.next(),
            *JSON::parse(R"({"type":"Authenticate","tokenType":"User","value":"token-1","baseVersion":0})"));
        QCOMPARE(h.server.next(),
            *JSON::parse(
                R"({"type":"ModifyQuerySet","baseVersion":0,"newVersion":1,"modifications":[)"
                R"({"type":"Add","queryId":0,"udfPath":"hub:overview","args":[{}],"journal":"j1"}]})"));
        QCOMPARE(h.server.next(),
            *JSON::parse(
                R"({"type":"Mutation","requestId":0,"udfPath":"ideas:create","args":[{"title":"kept"}]})"));
        QVERIFY(h.server.quiet()); // the action is not sent again

        h.server.send(mutationOk(0, R"("i1")", 30));
        // The transition reaches 30, the write's timestamp, so the write completes.
        h.server.send(transition(version(0, 0, 0), version(1, 1, 30), "[" + updated(0, "[1]") + "]"));
        QTRY_VERIFY(write.isDone());
        QCOMPARE(*write.value(), JSON("i1"));
        QCOMPARE(overview.values.size(), 1); // the unchanged result is not delivered again
    }

    // A request made as a user who logs out ends with the log-out: it is never sent again after a
    // reconnect, when the client is nobody (or, after a new log-in, someone else).
    void requestsEndWithTheLogOutAndAreNeverSentAgain()
    {
        Harness h;
        TaskProbe<> login(h.client->logIn());
        QVERIFY(h.server.waitForConnections(1));
        // An authenticated opening that lists no queries.
        QVERIFY(!h.expectOpening({}, true).isNull());
        h.server.send(transition(version(0, 0, 0), version(1, 1, 10)));
        QTRY_VERIFY(login.succeeded());

        TaskProbe<> write(h.client->mutate(QStringLiteral("blocks:create"), {{"ideaId", "i1"}}));
        QCOMPARE(h.server.next()["type"], JSON("Mutation"));
        // The log-out fails the mutation in flight with kUserAuthenticationRequired and sends
        // Authenticate with tokenType None.
        TaskProbe<> logout(h.client->logOut());
        QTRY_VERIFY(write.isDone());
        QCOMPARE(write.backendError()->code(), BackendError::kUserAuthenticationRequired);
        QCOMPARE(h.server.next()["tokenType"], JSON("None"));

        // Its late answer is ignored; after a reconnect and a new log-in it is not sent again.
        h.server.send(mutationOk(0, "null", 20));
        h.server.drop();
        QTRY_COMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
        // Log in again while the client waits to reconnect, so the next socket is authenticated.
        TaskProbe<> again(h.client->logIn());
        h.timers->advance(30000); // past any back-off
        QVERIFY(h.server.waitForConnections(2));
        QCOMPARE(h.server.next()["type"], JSON("Connect"));
        QCOMPARE(h.server.next()["type"], JSON("Authenticate"));
        QCOMPARE(h.server.next()["type"], JSON("ModifyQuerySet"));
        // After the new socket's opening, nothing else is sent: the old mutation is gone for good.
        QVERIFY(h.server.quiet());
    }

    void authErrorFailsTheActionsItsSocketCarried_data()
    {
        // The tokens the provider hands out, one per refresh. The empty row means a refresh yields
        // no token.
        QTest::addColumn<QStringList>("refreshTokens");
        QTest::newRow("fresh token") << QStringList {"token-2"};
        QTest::newRow("no fresh token") << QStringList {};
    }
    void authErrorFailsTheActionsItsSocketCarried()
    {
        QFETCH(QStringList, refreshTokens);
        Harness h;
        h.tokens->refreshTokens = refreshTokens;
        TaskProbe<> login(h.client->logIn());
        QVERIFY(h.server.waitForConnections(1));
        QVERIFY(!h.expectOpening({}, true).isNull());
        h.server.send(transition(version(0, 0, 0), version(1, 1, 10)));
        QTRY_VERIFY(login.succeeded());

        TaskProbe<JSON> action(h.client->action(QStringLiteral("export:toPdf"), {}));
        QCOMPARE(h.server.next()["type"], JSON("Action"));
        // An AuthError with authUpdateAttempted false, arriving while an action is in flight.
        h.server.send(
            R"({"type":"AuthError","error":"expired","baseVersion":1,"authUpdateAttempted":false})");
        QTRY_VERIFY(action.isDone());
        // The action is failed as a lost connection rather than being kept for the next socket.
        QCOMPARE(action.backendError()->code(), BackendError::kConnectionLost);

        // The reconnect wait is read from the timer rather than assumed.
        QTRY_VERIFY(h.timers->timer(ManualTimers::Reconnect)->isActive());
        h.timers->advance(h.timers->timer(ManualTimers::Reconnect)->interval);
        QVERIFY(h.server.waitForConnections(2));
        // The new socket authenticates only when the refresh produced a token.
        QVERIFY(!h.expectOpening({}, !refreshTokens.isEmpty()).isNull());
        QVERIFY(h.server.quiet()); // the action does not run a second time
    }

    void tokenFetchThatNeverAnswersIsGivenUp()
    {
        Harness h;
        Completion<QString> hanging;
        // The refresh returns this completion, which the test leaves unresolved until after the
        // deadline.
        h.tokens->pendingRefresh = hanging;
        TaskProbe<> login(h.client->logIn());
        QVERIFY(h.server.waitForConnections(1));
        QVERIFY(!h.expectOpening({}, true).isNull());
        h.server.send(transition(version(0, 0, 0), version(1, 1, 10)));
        QTRY_VERIFY(login.succeeded());

        h.server.send(
            R"({"type":"AuthError","error":"expired","baseVersion":1,"authUpdateAttempted":false})");
        QTRY_COMPARE(h.tokens->refreshCalls, 1);
        QTRY_COMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
        // After 19000 ms the client is still waiting on the refresh and has opened no socket.
        // After 1000 ms more, the reconnect timer is armed.
        h.timers->advance(19000);
        QCOMPARE(h.server.connections(), 1);
        h.timers->advance(1000);
        // Past the deadline the client carries on without a token, under the usual reconnect rules.
        QVERIFY(h.timers->timer(ManualTimers::Reconnect)->isActive());
        h.timers->advance(h.timers->timer(ManualTimers::Reconnect)->interval);
        QVERIFY(h.server.waitForConnections(2));
        // The new socket carries no Authenticate.
        QVERIFY(!h.expectOpening({}, false).isNull());

        hanging.resolve(QStringLiteral("token-late")); // an answer after the deadline changes nothing
        QVERIFY(h.server.quiet());
        // Still 2 connections: the late token opened no new socket.
        QCOMPARE(h.server.connections(), 2);
    }

    void protocolViolationsReconnectAndNeverCrash_data()
    {
        QTest::addColumn<QByteArray>("frame");
        // Each row is a frame the client must reject: broken JSON, a start version other than the
        // current one, a transition without its fields, a FatalError, or binary data.
        QTest::newRow("not json") << QByteArray("{\"type\":");
        QTest::newRow("wrong start version") << transition(version(5, 0, 0), version(6, 0, 10));
        QTest::newRow("missing fields") << QByteArray(R"({"type":"Transition"})");
        QTest::newRow("fatal error") << QByteArray(R"({"type":"FatalError","error":"BaseVersionMismatch"})");
        QTest::newRow("binary") << QByteArray();
    }
    void protocolViolationsReconnectAndNeverCrash()
    {
        QFETCH(QByteArray, frame);
        Harness h;
        Stream overview;
        overview.open(*h.client, QStringLiteral("hub:overview"));
        QVERIFY(!h.expectOpening({QStringLiteral("hub:overview")}).isNull());
        // The empty row stands for a binary message rather than a text frame.
        if (frame.isEmpty())
            h.server.socket()->sendBinaryMessage("\x01\x02");
        else
            h.server.send(frame);
        // Any rejected frame closes the socket and schedules a reconnect, with subscriptions kept
        // and sent again.
        QTRY_COMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
        h.timers->advance(h.timers->timer(ManualTimers::Reconnect)->interval);
        QVERIFY(h.server.waitForConnections(2));
        QVERIFY(!h.expectOpening({QStringLiteral("hub:overview")}).isNull());
        // The bad frame delivered nothing, and it did not end the stream.
        QCOMPARE(overview.values.size(), 0);
        QCOMPARE(overview.ends.size(), 0);
        // The new socket's chain from 0 delivers normally.
        h.server.send(transition(version(0, 0, 0), version(1, 0, 10), "[" + updated(0, "3") + "]"));
        QTRY_COMPARE(overview.values.size(), 1);
    }

    void silentServerIsLeftAfterInactivity()
    {
        Harness h;
        Stream overview;
        overview.open(*h.client, QStringLiteral("hub:overview"));
        QVERIFY(!h.expectOpening({QStringLiteral("hub:overview")}).isNull());
        // The Ping at 30000 ms restarts the inactivity clock. The socket is still Open 59000 ms
        // after it, and is dropped at 60000 ms.
        h.timers->advance(30000);
        h.server.send(R"({"type":"Ping"})");
        QVERIFY(h.server.roundTrip());
        h.timers->advance(59000);
        QCOMPARE(h.client->connectionState(), ConvexClient::ConnectionState::Open);
        h.timers->advance(1000);
        QCOMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
        // The client gave up on the socket itself: the shortest wait.
        QCOMPARE(h.timers->timer(ManualTimers::Reconnect)->interval, 100);
        h.timers->advance(100);
        QVERIFY(h.server.waitForConnections(2));
        // The next Connect reports InactiveServer as the close reason.
        QCOMPARE(h.server.next()["lastCloseReason"], JSON("InactiveServer"));
    }

    void backoffGrowsUntilTheClientHasCaughtUp()
    {
        Harness h;
        Stream overview;
        overview.open(*h.client, QStringLiteral("hub:overview"));
        QVERIFY(!h.expectOpening({QStringLiteral("hub:overview")}).isNull());
        QList<int> waits;
        // Three drops with no transition in between: each wait doubles from 1000, since the client
        // has not caught up.
        for (int n = 2; n <= 4; ++n) {
            h.server.drop();
            QTRY_COMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
            waits << h.timers->timer(ManualTimers::Reconnect)->interval;
            h.timers->advance(waits.last());
            QVERIFY(h.server.waitForConnections(n));
            QVERIFY(!h.expectOpening({QStringLiteral("hub:overview")}).isNull());
        }
        QCOMPARE(waits, (QList<int> {1000, 2000, 4000}));

        // Once a transition arrives, the next drop starts again from 1000.
        h.server.send(transition(version(0, 0, 0), version(1, 0, 10), "[" + updated(0, "1") + "]"));
        QTRY_COMPARE(overview.values.size(), 1);
        h.server.drop();
        QTRY_COMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
        QCOMPARE(h.timers->timer(ManualTimers::Reconnect)->interval, 1000);
    }

    void refusedTokenIsRefreshedOnce()
    {
        Harness h;
        h.tokens->refreshTokens = {QStringLiteral("token-2")};
        TaskProbe<> login(h.client->logIn());
        QVERIFY(h.server.waitForConnections(1));
        QVERIFY(!h.expectOpening({}, true).isNull());
        // authUpdateAttempted true means the token itself was refused. The server then closes the
        // socket, and the client refreshes the token once.
        h.server.send(
            R"({"type":"AuthError","error":"Could not verify token","baseVersion":0,"authUpdateAttempted":true})");
        h.server.socket()->close();
        QTRY_COMPARE(h.tokens->refreshCalls, 1);
        QTRY_COMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
        // The log-in stays pending across the reconnect, instead of failing on the first refusal.
        QVERIFY(!login.isDone());

        h.timers->advance(h.timers->timer(ManualTimers::Reconnect)->interval);
        QVERIFY(h.server.waitForConnections(2));
        // The new socket reports AuthError as its close reason and authenticates with token-2. The
        // log-in completes with the next transition.
        QCOMPARE(h.server.next()["lastCloseReason"], JSON("AuthError"));
        QCOMPARE(h.server.next()["value"], JSON("token-2"));
        QCOMPARE(h.server.next()["type"], JSON("ModifyQuerySet"));
        h.server.send(transition(version(0, 0, 0), version(1, 1, 10)));
        QTRY_VERIFY(login.isDone());
        QVERIFY(login.succeeded());
    }

    void tokenThatCannotBeRenewedFailsTheLogIn_data()
    {
        QTest::addColumn<QStringList>("refreshTokens");
        QTest::addColumn<int>("rejections");
        // With no fresh token, one refusal ends the log-in. With two fresh tokens, the original
        // and both fresh ones are refused: three in all.
        QTest::newRow("no fresh token") << QStringList {} << 1;
        QTest::newRow("fresh tokens refused too") << QStringList {"token-2", "token-3"} << 3;
    }
    void tokenThatCannotBeRenewedFailsTheLogIn()
    {
        QFETCH(QStringList, refreshTokens);
        QFETCH(int, rejections);
        Harness h;
        h.tokens->refreshTokens = refreshTokens;
        TaskProbe<> login(h.client->logIn());
        for (int i = 1; i <= rejections; ++i) {
            QVERIFY(h.server.waitForConnections(i));
            QVERIFY(!h.expectOpening({}, true).isNull());
            h.server.send(
                R"({"type":"AuthError","error":"refused","baseVersion":0,"authUpdateAttempted":true})");
            QTRY_COMPARE(h.client->connectionState(), ConvexClient::ConnectionState::WaitingToReconnect);
            // Lets the queued work after the refusal run, so the reconnect timer is armed before
            // it is read.
            test::runQueuedWork();
            h.timers->advance(h.timers->timer(ManualTimers::Reconnect)->interval);
        }
        QTRY_VERIFY(login.isDone());
        QCOMPARE(login.backendError(), std::optional<BackendError>(BackendError::authenticationRequired()));
        // The client carries on without a token.
        QVERIFY(h.server.waitForConnections(rejections + 1));
        QVERIFY(!h.expectOpening({}, false).isNull());
        QVERIFY(h.server.quiet());
    }

    void expiredTokenMidSessionIsReplaced()
    {
        Harness h;
        h.tokens->refreshTokens = {QStringLiteral("token-2")};
        TaskProbe<> login(h.client->logIn());
        QVERIFY(h.server.waitForConnections(1));
        QVERIFY(!h.expectOpening({}, true).isNull());
        h.server.send(transition(version(0, 0, 0), version(1, 1, 10)));
        QTRY_VERIFY(login.succeeded());

        h.server.send(
            R"({"type":"AuthError","error":"expired","baseVersion":1,"authUpdateAttempted":false})");
        QTRY_COMPARE(h.tokens->refreshCalls, 1);
        QTRY_VERIFY(h.timers->timer(ManualTimers::Reconnect)->isActive());
        h.timers->advance(h.timers->timer(ManualTimers::Reconnect)->interval);
        QVERIFY(h.server.waitForConnections(2));
        // Skips the Connect. The fresh token goes out with baseVersion 0, as on any new socket.
        h.server.next();
        QCOMPARE(h.server.next(),
            *JSON::parse(R"({"type":"Authenticate","tokenType":"User","value":"token-2","baseVersion":0})"));
    }

    void pushedTokensAndLogOutReachTheServer()
    {
        Harness h;
        TaskProbe<> login(h.client->logIn());
        QVERIFY(h.server.waitForConnections(1));
        QVERIFY(!h.expectOpening({}, true).isNull());
        h.server.send(transition(version(0, 0, 0), version(1, 1, 10)));
        QTRY_VERIFY(login.succeeded());

        h.tokens->push(QStringLiteral("token-9"));
        // A pushed token is sent on the same socket, raising the auth version from 1 to 2.
        QCOMPARE(h.server.next(),
            *JSON::parse(R"({"type":"Authenticate","tokenType":"User","value":"token-9","baseVersion":1})"));
        h.tokens->push(QStringLiteral("token-9")); // the same token again is not news
        QVERIFY(h.server.quiet());

        TaskProbe<> logout(h.client->logOut());
        // The log-out calls the provider's logOut once and sends tokenType None, raising the
        // version to 3.
        QTRY_VERIFY(logout.succeeded());
        QCOMPARE(h.tokens->logOutCalls, 1);
        QCOMPARE(
            h.server.next(), *JSON::parse(R"({"type":"Authenticate","tokenType":"None","baseVersion":2})"));
        // A push after the log-out is dropped.
        h.tokens->push(QStringLiteral("token-late")); // a refresher that outlived the log-out
        QVERIFY(h.server.quiet());

        // A provider that loses its session pushes no token: the client stops authenticating.
        TaskProbe<> again(h.client->logIn());
        // Logging in again sends the provider's token, "token-1", raising the version to 4.
        QCOMPARE(h.server.next()["value"], JSON("token-1"));
        // Pushing no token sends tokenType None, raising the version to 5, and fails the pending
        // log-in.
        h.tokens->push(std::nullopt);
        QCOMPARE(
            h.server.next(), *JSON::parse(R"({"type":"Authenticate","tokenType":"None","baseVersion":4})"));
        QTRY_VERIFY(again.isDone());
        QCOMPARE(again.backendError()->code(), BackendError::kUserAuthenticationRequired);
    }

    void logInWithoutSessionFailsAndSendsNothing()
    {
        Harness h;
        // The provider has no token, so logIn fails with authenticationRequired without opening a
        // socket.
        h.tokens->token.reset();
        TaskProbe<> login(h.client->logIn());
        QTRY_VERIFY(login.isDone());
        QCOMPARE(login.backendError(), std::optional<BackendError>(BackendError::authenticationRequired()));
        // Lets queued work run first, so a socket opened late would still be counted.
        test::runQueuedWork();
        QCOMPARE(h.server.connections(), 0);
    }

    void destroyingTheClientReleasesEveryWaiter()
    {
        Harness h;
        Stream overview;
        overview.open(*h.client, QStringLiteral("hub:overview"));
        TaskProbe<JSON> write(h.client->mutation(QStringLiteral("ideas:create"), {}));
        TaskProbe<> login(h.client->logIn());
        QVERIFY(h.server.waitForConnections(1));
        QVERIFY(h.server.roundTrip()); // the socket is open at both ends
        // Destroying the client fails the pending mutation with kClientGone and fails the log-in,
        // instead of leaving them waiting.
        h.client.reset();
        QTRY_VERIFY(write.isDone() && login.isDone());
        QCOMPARE(write.backendError()->code(), BackendError::kClientGone);
        QVERIFY(login.failed());
        // The stream is not ended: it receives no end when its client is destroyed or when it
        // cancels afterwards.
        overview.subscription.cancel(); // after its client: harmless
        QCOMPARE(overview.ends.size(), 0);
    }
};

QTEST_GUILESS_MAIN(ConvexClientTest)
#include "tst_convexclient.moc"
