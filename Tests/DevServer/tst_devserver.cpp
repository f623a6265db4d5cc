// The sync protocol as tarnu-devserver speaks it, driven over a raw WebSocket.
#include <QtTest>

#include "DevServer/DevServerHarness.h"

using namespace tarnu::testing;

namespace {

// An Add entry without its type, which SyncSocket::subscribe fills in. The tests treat different
// names as separate counters.
QJsonObject counterQuery(int id, const QString &name = QStringLiteral("default"))
{
    return {{QStringLiteral("queryId"), id}, {QStringLiteral("udfPath"), QStringLiteral("demo:counter")},
        {QStringLiteral("args"), QJsonArray {QJsonObject {{QStringLiteral("name"), name}}}}};
}

QString type(const std::optional<QJsonObject> &message)
{
    return message ? message->value(QStringLiteral("type")).toString() : QStringLiteral("<none>");
}

} // namespace

// One server process serves every test: it is started once in initTestCase, and init() resets its
// state before each test function and each data row.
class DevServerSyncTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The short ping interval keeps the ping test fast. It also means Pings can appear between
        // other frames, which is why most tests read with nextNonPing().
        QVERIFY(m_server.start({QStringLiteral("--ping-interval"), QStringLiteral("400")}));
    }
    void init()
    {
        // Resetting gives every test counters and mutationsRun from the server's reset state,
        // regardless of which tests ran before.
        QCOMPARE(m_server.post(QStringLiteral("/_test/reset")).value(QStringLiteral("ok")), QJsonValue(true));
    }

    void subscribingAnswersWithTransitionFromZero();
    void mutationResponsePrecedesTransitionAtItsTimestamp();
    void otherSocketsReceiveOnlyChangedQueries();
    void repeatedRequestIdIsAnsweredFromStore();
    void failedMutationCompletesWithoutTransition();
    void functionErrorsReachTheClient_data();
    void functionErrorsReachTheClient();
    void encodedValuesRoundTrip();
    void removeIsConfirmed();
    void protocolErrorsCloseTheSocket_data();
    void protocolErrorsCloseTheSocket();
    void authenticateRaisesIdentityAndRerunsQueries();
    void badTokensAreRejected_data();
    void badTokensAreRejected();
    void expiredTokenFailsTheNextMutation();
    void pingFollowsSilence();
    void dropHookCutsTheConnection();
    void closeHookSendsCodeAndReason_data();
    void closeHookSendsCodeAndReason();
    void stallHoldsMessagesUntilResumed();
    void malformedHookSendsUnparsableFrame();
    void versionedSyncPathIsAccepted();
    void upgradeElsewhereIsRefused();

private:
    // An open, connected socket; the caller owns it.
    std::unique_ptr<SyncSocket> openSession(const QString &sessionId = {})
    {
        // The Connect frame is sent without waiting for any reply; the caller's next message
        // follows it on the same socket.
        auto socket = std::make_unique<SyncSocket>();
        // Returns null on failure so callers can QVERIFY the pointer.
        if (!socket->open(m_server.syncUrl()))
            return nullptr;
        socket->connectSession(sessionId);
        return socket;
    }

    DevServerProcess m_server;
};

void DevServerSyncTest::subscribingAnswersWithTransitionFromZero()
{
    auto socket = openSession();
    QVERIFY(socket);
    // Subscribing from query-set version 0 makes the endVersion's querySet 1 (newVersion = base +
    // 1 in subscribe()).
    socket->subscribe(0, {counterQuery(0)});
    const auto transition = socket->nextNonPing();
    QCOMPARE(type(transition), QStringLiteral("Transition"));
    const QJsonObject start = transition->value(QStringLiteral("startVersion")).toObject();
    const QJsonObject end = transition->value(QStringLiteral("endVersion")).toObject();
    QCOMPARE(start.value(QStringLiteral("querySet")).toInt(), 0);
    QCOMPARE(start.value(QStringLiteral("identity")).toInt(), 0);
    QCOMPARE(start.value(QStringLiteral("ts")).toString(), QStringLiteral("AAAAAAAAAAA="));
    QCOMPARE(end.value(QStringLiteral("querySet")).toInt(), 1);
    QCOMPARE(end.value(QStringLiteral("identity")).toInt(), 0);
    // Besides being positive, this also fails when the timestamp is not 8 bytes, because decodeTs
    // yields 0 then.
    QVERIFY(decodeTs(end.value(QStringLiteral("ts"))) > 0);
    QVERIFY(transition->value(QStringLiteral("clientClockSkew")).isDouble());

    const QJsonObject update = modification(*transition, 0);
    QCOMPARE(update.value(QStringLiteral("type")).toString(), QStringLiteral("QueryUpdated"));
    const QJsonObject value = update.value(QStringLiteral("value")).toObject();
    // The counter's result carries both a plain number and its $integer-encoded form; after a
    // reset both must describe zero.
    QCOMPARE(value.value(QStringLiteral("value")).toDouble(), 0.0);
    QCOMPARE(value.value(QStringLiteral("asInteger")).toObject().value(QStringLiteral("$integer")).toString(),
        QStringLiteral("AAAAAAAAAAA="));
    QVERIFY(update.value(QStringLiteral("logLines")).isArray());
    QVERIFY(update.contains(QStringLiteral("journal")));
}

void DevServerSyncTest::mutationResponsePrecedesTransitionAtItsTimestamp()
{
    auto socket = openSession();
    QVERIFY(socket);
    socket->subscribe(0, {counterQuery(0)});
    const auto first = socket->nextNonPing();
    QCOMPARE(type(first), QStringLiteral("Transition"));

    // Request ids are numbered independently of query ids, so id 0 here does not clash with query
    // 0.
    socket->mutate(0, QStringLiteral("demo:increment"), {{QStringLiteral("by"), 2.0}});
    const auto response = socket->nextNonPing();
    QCOMPARE(type(response), QStringLiteral("MutationResponse"));
    QCOMPARE(response->value(QStringLiteral("requestId")).toInt(), 0);
    QCOMPARE(response->value(QStringLiteral("success")).toBool(), true);
    // 2 as an int64: 8 little-endian bytes.
    QCOMPARE(
        response->value(QStringLiteral("result")).toObject().value(QStringLiteral("$integer")).toString(),
        QStringLiteral("AgAAAAAAAAA="));
    const quint64 committed = decodeTs(response->value(QStringLiteral("ts")));
    // The commit timestamp must be strictly later than the version the subscription was answered
    // at.
    QVERIFY(committed
        > decodeTs(first->value(QStringLiteral("endVersion")).toObject().value(QStringLiteral("ts"))));

    const auto transition = socket->nextNonPing();
    QCOMPARE(type(transition), QStringLiteral("Transition"));
    // Whole version objects are compared, so querySet, identity and ts must all chain from the
    // previous Transition.
    QCOMPARE(transition->value(QStringLiteral("startVersion")), first->value(QStringLiteral("endVersion")));
    // The Transition may end at the commit timestamp or later, but never before it.
    QVERIFY(decodeTs(transition->value(QStringLiteral("endVersion")).toObject().value(QStringLiteral("ts")))
        >= committed);
    QCOMPARE(modification(*transition, 0)
                 .value(QStringLiteral("value"))
                 .toObject()
                 .value(QStringLiteral("value"))
                 .toDouble(),
        2.0);
}

void DevServerSyncTest::otherSocketsReceiveOnlyChangedQueries()
{
    auto watcher = openSession();
    auto writer = openSession();
    QVERIFY(watcher && writer);
    // Two counters, a and b, as queries 0 and 1 on the watcher; the writer subscribes to nothing.
    watcher->subscribe(0, {counterQuery(0, QStringLiteral("a")), counterQuery(1, QStringLiteral("b"))});
    // Only query 1 is checked here, which is enough to show the initial Transition was received
    // and consumed.
    QCOMPARE(modification(*watcher->nextNonPing(), 1).value(QStringLiteral("type")).toString(),
        QStringLiteral("QueryUpdated"));

    // Only counter b changes, so the watcher's push must name query 1 alone.
    writer->mutate(0, QStringLiteral("demo:increment"), {{QStringLiteral("name"), QStringLiteral("b")}});
    QCOMPARE(type(writer->nextNonPing()), QStringLiteral("MutationResponse"));
    QCOMPARE(type(writer->nextNonPing()), QStringLiteral("Transition"));

    // The watcher may get its push after the writer's frames, so it is read only once the writer's
    // Transition has arrived.
    const auto pushed = watcher->nextNonPing();
    QCOMPARE(type(pushed), QStringLiteral("Transition"));
    const QJsonArray modifications = pushed->value(QStringLiteral("modifications")).toArray();
    QCOMPARE(modifications.size(), 1);
    QCOMPARE(modifications.at(0).toObject().value(QStringLiteral("queryId")).toInt(), 1);
    // The query set and identity did not move; only the timestamp did.
    const QJsonObject end = pushed->value(QStringLiteral("endVersion")).toObject();
    QCOMPARE(end.value(QStringLiteral("querySet")).toInt(), 1);
    QCOMPARE(end.value(QStringLiteral("identity")).toInt(), 0);

    // A write that changes nothing either socket watches sends the watcher nothing.
    writer->mutate(
        1, QStringLiteral("demo:increment"), {{QStringLiteral("name"), QStringLiteral("unwatched")}});
    QCOMPARE(type(writer->nextNonPing()), QStringLiteral("MutationResponse"));
    QCOMPARE(type(writer->nextNonPing()), QStringLiteral("Transition"));
    // The writer's answers to this mutation are never read; they stay queued in its deque.
    writer->mutate(2, QStringLiteral("demo:increment"), {{QStringLiteral("name"), QStringLiteral("a")}});
    const auto next = watcher->nextNonPing();
    // This frame must be the push for counter a. A Transition caused by the unwatched write would
    // have zero modifications and fail here.
    QCOMPARE(next->value(QStringLiteral("modifications")).toArray().size(), 1);
    QCOMPARE(modification(*next, 0)
                 .value(QStringLiteral("value"))
                 .toObject()
                 .value(QStringLiteral("value"))
                 .toDouble(),
        1.0);
}

void DevServerSyncTest::repeatedRequestIdIsAnsweredFromStore()
{
    // The count of mutations the server actually ran, used below to prove the repeat did not run
    // again.
    const int runsBefore
        = m_server.get(QStringLiteral("/_test/state")).value(QStringLiteral("mutationsRun")).toInt();
    auto socket = openSession();
    QVERIFY(socket);
    socket->mutate(7, QStringLiteral("demo:increment"));
    const auto first = socket->nextNonPing();
    QCOMPARE(type(first), QStringLiteral("MutationResponse"));
    QCOMPARE(type(socket->nextNonPing()), QStringLiteral("Transition"));

    // The same session on a new socket, as after a reconnect, re-sends the mutation.
    const QString sessionId = socket->sessionId();
    // Destroying the socket closes the first connection before the same session id reconnects.
    socket.reset();
    auto again = openSession(sessionId);
    QVERIFY(again);
    again->mutate(7, QStringLiteral("demo:increment"));
    const auto repeat = again->nextNonPing();
    // The replayed answer must equal the stored one field for field, including its ts.
    QCOMPARE(*repeat, *first);
    const auto transition = again->nextNonPing();
    QCOMPARE(type(transition), QStringLiteral("Transition"));
    QVERIFY(decodeTs(transition->value(QStringLiteral("endVersion")).toObject().value(QStringLiteral("ts")))
        >= decodeTs(first->value(QStringLiteral("ts"))));
    // Exactly one run for two sends shows that the repeat was answered from the store.
    QCOMPARE(m_server.get(QStringLiteral("/_test/state")).value(QStringLiteral("mutationsRun")).toInt(),
        runsBefore + 1);

    // Another session with the same request id is a different mutation.
    auto other = openSession();
    // Traced from the reset: the first run made the counter 1, the replay did not run, and this
    // run makes it 2. That is the value the expected $integer encodes, according to the earlier
    // comment on it.
    other->mutate(7, QStringLiteral("demo:increment"));
    QCOMPARE(other->nextNonPing()
                 ->value(QStringLiteral("result"))
                 .toObject()
                 .value(QStringLiteral("$integer"))
                 .toString(),
        QStringLiteral("AgAAAAAAAAA="));
}

void DevServerSyncTest::failedMutationCompletesWithoutTransition()
{
    auto socket = openSession();
    QVERIFY(socket);
    // The mutation and the subscription are sent back to back, so the order of the two replies
    // shows whether the failure produced a Transition.
    socket->mutate(0, QStringLiteral("demo:fail"),
        {{QStringLiteral("message"), QStringLiteral("title too long")},
            {QStringLiteral("data"), QJsonObject {{QStringLiteral("code"), QStringLiteral("TOO_LONG")}}}});
    socket->subscribe(0, {counterQuery(0)});
    const auto response = socket->nextNonPing();
    QCOMPARE(type(response), QStringLiteral("MutationResponse"));
    QCOMPARE(response->value(QStringLiteral("success")).toBool(), false);
    // A failed mutation commits nothing, so it has no timestamp.
    QVERIFY(response->value(QStringLiteral("ts")).isNull());
    QVERIFY(response->value(QStringLiteral("result")).toString().contains(QStringLiteral("title too long")));
    // The mutation's data argument is returned as errorData.
    QCOMPARE(response->value(QStringLiteral("errorData")).toObject().value(QStringLiteral("code")).toString(),
        QStringLiteral("TOO_LONG"));
    // The next frame answers the query set change: the failure produced no Transition of its own.
    const auto transition = socket->nextNonPing();
    QCOMPARE(type(transition), QStringLiteral("Transition"));
    // A Transition caused by the failure would still end at querySet 0; ending at 1 shows this is
    // the subscription's answer.
    QCOMPARE(
        transition->value(QStringLiteral("endVersion")).toObject().value(QStringLiteral("querySet")).toInt(),
        1);
}

// Each row gives a function path, its arguments and a substring expected in the error text.
void DevServerSyncTest::functionErrorsReachTheClient_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown function") << QStringLiteral("nothing:here") << QJsonObject()
                                      << QStringLiteral("Could not find public function");
    QTest::newRow("query run as mutation")
        << QStringLiteral("demo:counter") << QJsonObject() << QStringLiteral("defined as Query");
    QTest::newRow("wrong argument type")
        << QStringLiteral("demo:increment") << QJsonObject {{QStringLiteral("by"), QStringLiteral("2")}}
        << QStringLiteral("ArgumentValidationError");
    // An int64-encoded value is rejected where the argument is a float64 number, so the two
    // encodings are not interchangeable.
    QTest::newRow("int64 where a float64 is due")
        << QStringLiteral("demo:increment")
        << QJsonObject {{QStringLiteral("by"),
               QJsonObject {{QStringLiteral("$integer"), QStringLiteral("AgAAAAAAAAA=")}}}}
        << QStringLiteral("ArgumentValidationError");
    QTest::newRow("extra argument") << QStringLiteral("demo:increment")
                                    << QJsonObject {{QStringLiteral("bogus"), true}}
                                    << QStringLiteral("extra field `bogus`");
    // The test expects a key starting with "$" to be refused as reserved.
    QTest::newRow("reserved key") << QStringLiteral("demo:increment")
                                  << QJsonObject {{QStringLiteral("$name"), 1}} << QStringLiteral("reserved");
}

void DevServerSyncTest::functionErrorsReachTheClient()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, args);
    QFETCH(QString, message);
    auto socket = openSession();
    QVERIFY(socket);
    socket->mutate(0, path, args);
    const auto response = socket->nextNonPing();
    QCOMPARE(type(response), QStringLiteral("MutationResponse"));
    QCOMPARE(response->value(QStringLiteral("success")).toBool(), false);
    // The full result text is printed when the substring is missing, to make failures readable.
    QVERIFY2(response->value(QStringLiteral("result")).toString().contains(message),
        qPrintable(response->value(QStringLiteral("result")).toString()));

    // The same problem in a subscription arrives as QueryFailed, and the socket lives on.
    socket->subscribe(0,
        {QJsonObject {
            {QStringLiteral("queryId"), 0}, {QStringLiteral("udfPath"), QStringLiteral("nothing:here")}}});
    const auto transition = socket->nextNonPing();
    const QJsonObject failed = modification(*transition, 0);
    QCOMPARE(failed.value(QStringLiteral("type")).toString(), QStringLiteral("QueryFailed"));
    QVERIFY(failed.value(QStringLiteral("errorMessage"))
                .toString()
                .contains(QStringLiteral("Could not find public function")));
    // nextNonPing() pumped events just before, so a disconnect would already have set the flag.
    QVERIFY(!socket->closed());
}

void DevServerSyncTest::encodedValuesRoundTrip()
{
    // Tagged values ($integer, $float, $bytes), non-ASCII and escaped text, and a mixed list all
    // go through the echo query. Special numbers travel as tagged strings, so object equality
    // compares their encodings exactly.
    const QJsonObject value {
        {QStringLiteral("int"), QJsonObject {{QStringLiteral("$integer"), QStringLiteral("//////////8=")}}},
        {QStringLiteral("nan"), QJsonObject {{QStringLiteral("$float"), QStringLiteral("AAAAAAAA+H8=")}}},
        {QStringLiteral("bytes"), QJsonObject {{QStringLiteral("$bytes"), QStringLiteral("aGVsbG8=")}}},
        {QStringLiteral("text"), QStringLiteral("مرحبا \"quoted\" / slash")},
        {QStringLiteral("list"), QJsonArray {1.5, true, QJsonValue::Null}}};
    auto socket = openSession();
    QVERIFY(socket);
    socket->subscribe(0,
        {QJsonObject {{QStringLiteral("queryId"), 3},
            {QStringLiteral("udfPath"), QStringLiteral("demo.js:echo")},
            {QStringLiteral("args"), QJsonArray {QJsonObject {{QStringLiteral("value"), value}}}}}});
    const auto transition = socket->nextNonPing();
    // The echoed value must equal the sent one exactly, key for key.
    QCOMPARE(modification(*transition, 3).value(QStringLiteral("value")).toObject(), value);
}

void DevServerSyncTest::removeIsConfirmed()
{
    auto socket = openSession();
    QVERIFY(socket);
    socket->subscribe(0, {counterQuery(0), counterQuery(1, QStringLiteral("other"))});
    QCOMPARE(type(socket->nextNonPing()), QStringLiteral("Transition"));
    // Version 1 is where the subscribe above left the query set, so the removal moves it from 1 to
    // 2.
    socket->send({{QStringLiteral("type"), QStringLiteral("ModifyQuerySet")},
        {QStringLiteral("baseVersion"), 1}, {QStringLiteral("newVersion"), 2},
        {QStringLiteral("modifications"),
            QJsonArray {QJsonObject {
                {QStringLiteral("type"), QStringLiteral("Remove")}, {QStringLiteral("queryId"), 1}}}}});
    const auto transition = socket->nextNonPing();
    const QJsonArray modifications = transition->value(QStringLiteral("modifications")).toArray();
    // Query 0 did not change, so the confirmation lists only the removal.
    QCOMPARE(modifications.size(), 1);
    QCOMPARE(modifications.at(0).toObject().value(QStringLiteral("type")).toString(),
        QStringLiteral("QueryRemoved"));
    QCOMPARE(modifications.at(0).toObject().value(QStringLiteral("queryId")).toInt(), 1);
    QCOMPARE(
        transition->value(QStringLiteral("endVersion")).toObject().value(QStringLiteral("querySet")).toInt(),
        2);
}

void DevServerSyncTest::protocolErrorsCloseTheSocket_data()
{
    QTest::addColumn<QStringList>("frames"); // sent after Connect, unless the first is "raw:" text
    QTest::addColumn<QString>("firstMessage"); // type of the last frame before the close, or empty
    QTest::addColumn<int>("closeCode");
    QTest::addColumn<QString>("closeReason");

    // Builds the compact text of a ModifyQuerySet frame so each row can vary the versions and
    // entries.
    auto modify = [](int base, int next, QJsonArray mods) {
        return QString::fromUtf8(QJsonDocument(
            QJsonObject {{QStringLiteral("type"), QStringLiteral("ModifyQuerySet")},
                {QStringLiteral("baseVersion"), base}, {QStringLiteral("newVersion"), next},
                {QStringLiteral("modifications"),
                    mods}}).toJson(QJsonDocument::Compact));
    };
    const QJsonObject add {{QStringLiteral("type"), QStringLiteral("Add")}, {QStringLiteral("queryId"), 0},
        {QStringLiteral("udfPath"), QStringLiteral("demo:counter")},
        {QStringLiteral("args"), QJsonArray {QJsonObject()}}};
    const QJsonObject remove {
        {QStringLiteral("type"), QStringLiteral("Remove")}, {QStringLiteral("queryId"), 5}};

    // 0: a close frame without a status code (clients report 1005).
    QTest::newRow("base version mismatch")
        << QStringList {modify(3, 4, {})} << QStringLiteral("FatalError") << 0 << QString();
    // A new version equal to its base must close with 1011 and send no message first.
    QTest::newRow("new version not above base")
        << QStringList {modify(0, 0, {})} << QString() << 1011 << QStringLiteral("InternalServerError");
    // Adding query id 0 twice in one frame.
    QTest::newRow("duplicate query id") << QStringList {modify(0, 1, {add, add})} << QString() << 1011
                                        << QStringLiteral("InternalServerError");
    // Removing id 5, which was never added.
    QTest::newRow("unknown removed id")
        << QStringList {modify(0, 1, {remove})} << QString() << 1011 << QStringLiteral("InternalServerError");
    QTest::newRow("not JSON") << QStringList {QStringLiteral("{oops")} << QStringLiteral("FatalError") << 0
                              << QString();
    QTest::newRow("unknown message type") << QStringList {QStringLiteral("{\"type\":\"Hello\"}")}
                                          << QStringLiteral("FatalError") << 0 << QString();
    QTest::newRow("identity base mismatch") << QStringList {QStringLiteral(
        "{\"type\":\"Authenticate\",\"tokenType\":\"None\",\"baseVersion\":4}")}
                                            << QString() << 1011 << QStringLiteral("InternalServerError");
    // "connect-ahead" and "no-connect" are markers, not frames: the test function builds special
    // opening frames for them.
    QTest::newRow("max observed ts ahead") << QStringList {QStringLiteral("connect-ahead")} << QString()
                                           << 1011 << QStringLiteral("InternalServerError");
    QTest::newRow("message before Connect")
        << QStringList {QStringLiteral("no-connect")} << QStringLiteral("FatalError") << 0 << QString();
}

void DevServerSyncTest::protocolErrorsCloseTheSocket()
{
    QFETCH(QStringList, frames);
    QFETCH(QString, firstMessage);
    QFETCH(int, closeCode);
    QFETCH(QString, closeReason);
    // A raw socket is used so that a close frame with no status, or one with a code QWebSocket
    // would rewrite, is seen byte for byte.
    RawWebSocket socket;
    QVERIFY(socket.open(m_server.port()));
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (frames.first() == QLatin1String("connect-ahead")) {
        // Connects claiming a maxObservedTimestamp that the row name calls ahead of the server.
        socket.send(
            {{QStringLiteral("type"), QStringLiteral("Connect")}, {QStringLiteral("sessionId"), sessionId},
                {QStringLiteral("connectionCount"), 1}, {QStringLiteral("lastCloseReason"), QJsonValue::Null},
                {QStringLiteral("maxObservedTimestamp"), QStringLiteral("//////////8=")}});
    } else if (frames.first() == QLatin1String("no-connect")) {
        // Sends a ModifyQuerySet as the first frame, with no Connect before it.
        socket.send(
            {{QStringLiteral("type"), QStringLiteral("ModifyQuerySet")}, {QStringLiteral("baseVersion"), 0},
                {QStringLiteral("newVersion"), 1}, {QStringLiteral("modifications"), QJsonArray()}});
    } else {
        socket.send({{QStringLiteral("type"), QStringLiteral("Connect")},
            {QStringLiteral("sessionId"), sessionId}, {QStringLiteral("connectionCount"), 0},
            {QStringLiteral("lastCloseReason"), QStringLiteral("InitialConnect")}});
        for (const QString &frame : frames)
            socket.sendText(frame.toUtf8());
    }
    const auto close = socket.readUntilClosed();
    QVERIFY2(close, "the server ends the socket with a close frame");
    // The row value 0 stands for a close payload shorter than two bytes, as closeStatus returns.
    QCOMPARE(int(closeStatus(*close)), closeCode);
    // The reason is the payload after the two status bytes. With no status, mid(2) is empty, and
    // QString treats empty and null as equal, so it matches the rows' QString().
    QCOMPARE(QString::fromUtf8(close->mid(2)), closeReason);
    QStringList texts = socket.texts();
    // Exact Ping frames are dropped because the 400 ms ping interval can slip one in before the
    // close.
    texts.removeAll(QStringLiteral("{\"type\":\"Ping\"}"));
    // An empty expected type means no other text may precede the close; otherwise exactly one
    // frame of that type must.
    if (firstMessage.isEmpty()) {
        QVERIFY(texts.isEmpty());
    } else {
        QCOMPARE(texts.size(), 1);
        QCOMPARE(
            QJsonDocument::fromJson(texts.first().toUtf8()).object().value(QStringLiteral("type")).toString(),
            firstMessage);
    }
}

void DevServerSyncTest::authenticateRaisesIdentityAndRerunsQueries()
{
    auto socket = openSession();
    QVERIFY(socket);
    // The query has no args, so subscribe() adds one empty argument object.
    socket->subscribe(0,
        {QJsonObject {
            {QStringLiteral("queryId"), 0}, {QStringLiteral("udfPath"), QStringLiteral("demo:whoami")}}});
    const auto anonymous = socket->nextNonPing();
    // Before any Authenticate the query runs signed out, and the test expects a null result.
    QVERIFY(modification(*anonymous, 0).value(QStringLiteral("value")).isNull());

    // The token's subject is user_x, and the identity base is 0 because this is the first
    // Authenticate.
    socket->authenticate(m_server.token({{QStringLiteral("subject"), QStringLiteral("user_x")}}), 0);
    const auto confirmed = socket->nextNonPing();
    QCOMPARE(type(confirmed), QStringLiteral("Transition"));
    QCOMPARE(
        confirmed->value(QStringLiteral("startVersion")).toObject().value(QStringLiteral("identity")).toInt(),
        0);
    QCOMPARE(
        confirmed->value(QStringLiteral("endVersion")).toObject().value(QStringLiteral("identity")).toInt(),
        1);
    QCOMPARE(modification(*confirmed, 0)
                 .value(QStringLiteral("value"))
                 .toObject()
                 .value(QStringLiteral("subject"))
                 .toString(),
        QStringLiteral("user_x"));

    // A refreshed token for the same user changes no result: the Transition carries no modification.
    socket->authenticate(m_server.token({{QStringLiteral("subject"), QStringLiteral("user_x")}}), 1);
    // The base is 1, the identity version the previous Transition ended at.
    const auto refreshed = socket->nextNonPing();
    QCOMPARE(
        refreshed->value(QStringLiteral("endVersion")).toObject().value(QStringLiteral("identity")).toInt(),
        2);
    QVERIFY(refreshed->value(QStringLiteral("modifications")).toArray().isEmpty());

    // Signing out is an Authenticate of type None.
    socket->send({{QStringLiteral("type"), QStringLiteral("Authenticate")},
        {QStringLiteral("tokenType"), QStringLiteral("None")}, {QStringLiteral("baseVersion"), 2}});
    const auto signedOut = socket->nextNonPing();
    QCOMPARE(
        signedOut->value(QStringLiteral("endVersion")).toObject().value(QStringLiteral("identity")).toInt(),
        3);
    // Signed out again, the query's result returns to null.
    QVERIFY(modification(*signedOut, 0).value(QStringLiteral("value")).isNull());
}

void DevServerSyncTest::badTokensAreRejected_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("expired") << QStringLiteral("expired");
    QTest::newRow("wrong audience") << QStringLiteral("audience");
    QTest::newRow("wrong issuer") << QStringLiteral("issuer");
    QTest::newRow("tampered signature") << QStringLiteral("tampered");
    QTest::newRow("unsigned") << QStringLiteral("none");
    QTest::newRow("not a JWT") << QStringLiteral("garbage");
}

void DevServerSyncTest::badTokensAreRejected()
{
    QFETCH(QString, kind);
    QString token;
    if (kind == QLatin1String("expired")) {
        // A negative lifetime asks the token hook for a token that has already expired.
        token = m_server.token({{QStringLiteral("lifetime"), -30}});
    } else if (kind == QLatin1String("audience")) {
        token = m_server.token({{QStringLiteral("aud"), QStringLiteral("other")}});
    } else if (kind == QLatin1String("issuer")) {
        token = m_server.token({{QStringLiteral("iss"), QStringLiteral("https://elsewhere.invalid")}});
    } else if (kind == QLatin1String("tampered")) {
        token = m_server.token();
        // The character three from the end is swapped: an 'A' becomes 'B' and anything else
        // becomes 'A', so the signature always changes.
        token[token.size() - 3]
            = token.at(token.size() - 3) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    } else if (kind == QLatin1String("none")) {
        const QStringList parts = m_server.token().split(QLatin1Char('.'));
        // The new header, encoded in unpadded base64url as JWT segments are, declares no
        // algorithm.
        const QByteArray header
            = QByteArray("{\"alg\":\"none\",\"typ\":\"JWT\"}")
                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // The original claims are kept, and the signature segment is left empty after the final
        // dot.
        token = QString::fromLatin1(header) + QLatin1Char('.') + parts.at(1) + QLatin1Char('.');
    } else {
        token = QStringLiteral("not-a-token");
    }
    auto socket = openSession();
    QVERIFY(socket);
    socket->authenticate(token, 0);
    const auto error = socket->nextNonPing();
    QCOMPARE(type(error), QStringLiteral("AuthError"));
    QCOMPARE(error->value(QStringLiteral("authUpdateAttempted")).toBool(), true);
    // The baseVersion is the identity version the rejected Authenticate claimed, which is 0 here.
    QCOMPARE(error->value(QStringLiteral("baseVersion")).toInt(-1), 0);
    QVERIFY(!error->value(QStringLiteral("error")).toString().isEmpty());
    // After the AuthError the server must end the connection.
    QVERIFY(socket->waitClosed());
}

void DevServerSyncTest::expiredTokenFailsTheNextMutation()
{
    const int runsBefore
        = m_server.get(QStringLiteral("/_test/state")).value(QStringLiteral("mutationsRun")).toInt();
    auto socket = openSession();
    QVERIFY(socket);
    socket->authenticate(m_server.token(), 0);
    // The session has no queries, so this Transition only confirms the identity change to version
    // 1.
    QCOMPARE(type(socket->nextNonPing()), QStringLiteral("Transition"));
    const QJsonObject hook = m_server.post(
        QStringLiteral("/_test/expire-token"), {{QStringLiteral("sessionId"), socket->sessionId()}});
    // The hook's count shows it found exactly one session with this id.
    QCOMPARE(hook.value(QStringLiteral("sessions")).toInt(), 1);

    socket->mutate(0, QStringLiteral("demo:increment"));
    const auto error = socket->nextNonPing();
    QCOMPARE(type(error), QStringLiteral("AuthError"));
    // No token was offered this time, so authUpdateAttempted is false. The baseVersion is the
    // identity version reached by the Authenticate above, which is 1.
    QCOMPARE(error->value(QStringLiteral("authUpdateAttempted")).toBool(), false);
    QCOMPARE(error->value(QStringLiteral("baseVersion")).toInt(-1), 1);
    QVERIFY(socket->waitClosed());
    // An unchanged count shows the mutation never ran under the expired token.
    QCOMPARE(m_server.get(QStringLiteral("/_test/state")).value(QStringLiteral("mutationsRun")).toInt(),
        runsBefore);
}

void DevServerSyncTest::pingFollowsSilence()
{
    auto socket = openSession();
    QVERIFY(socket);
    socket->subscribe(0, {counterQuery(0)});
    // next() rather than nextNonPing() is used, because here the Pings themselves are under test.
    QCOMPARE(type(socket->next()), QStringLiteral("Transition"));
    // The server was started with --ping-interval 400.
    QCOMPARE(type(socket->next(3000)), QStringLiteral("Ping"));
    // A second Ping shows they keep coming while the socket stays idle.
    QCOMPARE(type(socket->next(3000)), QStringLiteral("Ping"));
}

void DevServerSyncTest::dropHookCutsTheConnection()
{
    RawWebSocket socket;
    // The dropped session uses a raw socket so the absence of a close frame can be observed.
    QVERIFY(socket.open(m_server.port()));
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    socket.send({{QStringLiteral("type"), QStringLiteral("Connect")},
        {QStringLiteral("sessionId"), sessionId}, {QStringLiteral("connectionCount"), 0},
        {QStringLiteral("lastCloseReason"), QStringLiteral("InitialConnect")}});
    auto bystander = openSession();
    QVERIFY(bystander);
    // QTRY_COMPARE polls until the server has registered both sessions; only then is the drop hook
    // sure to find the raw one.
    QTRY_COMPARE(
        m_server.get(QStringLiteral("/_test/state")).value(QStringLiteral("sessions")).toArray().size(), 2);
    const QJsonObject hook
        = m_server.post(QStringLiteral("/_test/drop"), {{QStringLiteral("sessionId"), sessionId}});
    QCOMPARE(hook.value(QStringLiteral("sessions")).toInt(), 1);
    // nullopt alone could also mean a timeout; the connected() check below tells them apart.
    QVERIFY2(!socket.readUntilClosed(), "a dropped socket gets no close frame");
    QVERIFY(!socket.connected());
    QVERIFY(!bystander->closed());
}

void DevServerSyncTest::closeHookSendsCodeAndReason_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("internal error") << 1011 << QStringLiteral("InternalServerError");
    // QWebSocket refuses the 1013 code, so only the raw socket can read it back.
    QTest::newRow("try again later") << 1013 << QStringLiteral("SubscriptionsWorkerFullError");
    // A code without a reason must arrive as exactly two payload bytes.
    QTest::newRow("deployment missing") << 4040 << QString();
}

void DevServerSyncTest::closeHookSendsCodeAndReason()
{
    QFETCH(int, code);
    QFETCH(QString, reason);
    RawWebSocket socket;
    QVERIFY(socket.open(m_server.port()));
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    socket.send({{QStringLiteral("type"), QStringLiteral("Connect")},
        {QStringLiteral("sessionId"), sessionId}, {QStringLiteral("connectionCount"), 0},
        {QStringLiteral("lastCloseReason"), QStringLiteral("InitialConnect")}});
    // Waits until the Connect has been processed so the close hook can find the session.
    QTRY_COMPARE(
        m_server.get(QStringLiteral("/_test/state")).value(QStringLiteral("sessions")).toArray().size(), 1);
    const QJsonObject hook = m_server.post(QStringLiteral("/_test/close"),
        {{QStringLiteral("sessionId"), sessionId}, {QStringLiteral("code"), code},
            {QStringLiteral("reason"), reason}});
    QCOMPARE(hook.value(QStringLiteral("sessions")).toInt(), 1);
    const auto close = socket.readUntilClosed();
    QVERIFY(close);
    QCOMPARE(int(closeStatus(*close)), code);
    QCOMPARE(QString::fromUtf8(close->mid(2)), reason);
}

void DevServerSyncTest::stallHoldsMessagesUntilResumed()
{
    auto socket = openSession();
    QVERIFY(socket);
    socket->subscribe(0, {counterQuery(0)});
    QCOMPARE(type(socket->nextNonPing()), QStringLiteral("Transition"));
    // The hook's answer is not checked; the missing frames below show whether the stall took
    // effect.
    m_server.post(QStringLiteral("/_test/stall"), {{QStringLiteral("sessionId"), socket->sessionId()}});
    socket->mutate(0, QStringLiteral("demo:increment"));
    // Not even a Ping comes while stalled (the ping interval is 400 ms).
    QVERIFY(!socket->next(1000));
    m_server.post(QStringLiteral("/_test/stall"),
        {{QStringLiteral("sessionId"), socket->sessionId()}, {QStringLiteral("on"), false}});
    // The held frames arrive after resuming, in their original order: response first, then
    // Transition.
    QCOMPARE(type(socket->nextNonPing()), QStringLiteral("MutationResponse"));
    QCOMPARE(type(socket->nextNonPing()), QStringLiteral("Transition"));
}

void DevServerSyncTest::malformedHookSendsUnparsableFrame()
{
    auto socket = openSession();
    QVERIFY(socket);
    socket->subscribe(0, {counterQuery(0)});
    QCOMPARE(type(socket->nextNonPing()), QStringLiteral("Transition"));
    m_server.post(QStringLiteral("/_test/malformed"), {{QStringLiteral("sessionId"), socket->sessionId()}});
    QString text;
    // nextText() is used because next() would turn an unparsable frame into an empty object and
    // hide it. Exact Ping texts are skipped.
    do {
        text = socket->nextText();
    } while (text == QLatin1String("{\"type\":\"Ping\"}"));
    // A null string would mean the frame never came before the timeout or the socket closed.
    QVERIFY(!text.isNull());
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    QVERIFY(error.error != QJsonParseError::NoError);

    // The badStartVersion kind makes the next Transition start at a query-set version the client
    // never reached.
    m_server.post(QStringLiteral("/_test/malformed"),
        {{QStringLiteral("sessionId"), socket->sessionId()},
            {QStringLiteral("kind"), QStringLiteral("badStartVersion")}});
    const auto transition = socket->nextNonPing();
    // The session's query set is at 1, yet the test expects this frame to start at 8.
    QCOMPARE(transition->value(QStringLiteral("startVersion"))
                 .toObject()
                 .value(QStringLiteral("querySet"))
                 .toInt(),
        8);
}

void DevServerSyncTest::versionedSyncPathIsAccepted()
{
    SyncSocket socket;
    // A path with a version segment must reach the same sync handler.
    QVERIFY(socket.open(m_server.syncUrl(QStringLiteral("/api/1.45.0/sync"))));
    socket.connectSession();
    socket.subscribe(0, {counterQuery(0)});
    QCOMPARE(type(socket.nextNonPing()), QStringLiteral("Transition"));
}

void DevServerSyncTest::upgradeElsewhereIsRefused()
{
    SyncSocket socket;
    // An upgrade to another path fails, so open() returns false on the disconnect or after its 5 s
    // bound.
    QVERIFY(!socket.open(m_server.syncUrl(QStringLiteral("/api/other"))));
}

// A GUI-less main provides the QCoreApplication that the event loops, sockets and QProcess here
// need.
QTEST_GUILESS_MAIN(DevServerSyncTest)
#include "tst_devserver.moc"
