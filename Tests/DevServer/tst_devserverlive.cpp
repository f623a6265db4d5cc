// Live queries of the work screens over tarnu-devserver: every write sends the new value of every
// query that reads what it changed to every subscriber, including one signed in as someone else.
#include <QtTest>

#include "DevServer/DevServerHarness.h"

using namespace tarnu::testing;

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QString type(const std::optional<QJsonObject> &message)
{
    return message ? message->value(QStringLiteral("type")).toString() : QStringLiteral("<none>");
}

} // namespace

class DevServerLiveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    // Posts to the reset endpoint before every test function and every data row, so each one
    // starts from the same server state; the table relies on this, since two rows finalize the
    // same draft block and two rows set the status of the same idea, and without a reset the
    // second of each would see no change.
    void init() { m_server.post(QStringLiteral("/_test/reset")); }

    void writesReachSubscribers_data();
    void writesReachSubscribers();
    void twoPeopleSeeEachOthersWrites();
    void failHookRefusesOnceOverTheSocket();

private:
    // A socket signed in as `subject` (the demo user when empty), its first Transition read.
    std::unique_ptr<SyncSocket> signedIn(const QString &subject = {})
    {
        // Each call builds a separate socket, so one test can hold several independent connections
        // at once.
        auto socket = std::make_unique<SyncSocket>();
        // A socket that cannot connect gives null, and callers stop at QVERIFY on the pointer
        // instead of using a dead socket.
        if (!socket->open(m_server.syncUrl()))
            return nullptr;
        socket->connectSession();
        // An empty subject uses the server's default token; otherwise the token carries the given
        // subject, which is how a second, different user is signed in.
        socket->authenticate(
            subject.isEmpty() ? m_server.token() : m_server.token({{QStringLiteral("subject"), subject}}), 0);
        // The server answers authentication with a first Transition, and reading it here consumes
        // it, so later nextNonPing calls start at the first message after sign-in; any other
        // message, or none, gives null.
        if (type(socket->nextNonPing()) != QLatin1String("Transition"))
            return nullptr;
        return socket;
    }
    // Subscribes to one query as query 0 and answers its first value.
    static QJsonValue watch(SyncSocket &socket, const QString &path, const QJsonObject &args)
    {
        // The query id is always 0, so a socket watches one query at a time and the tests read its
        // updates with modification(…, 0).
        socket.subscribe(0,
            {QJsonObject {{QStringLiteral("queryId"), 0}, {QStringLiteral("udfPath"), path},
                {QStringLiteral("args"), QJsonArray {args}}}});
        // The next non-ping message is the Transition that carries the subscription's initial
        // result.
        const auto first = socket.nextNonPing();
        // If that modification has no "value", this returns an undefined value, which
        // writesReachSubscribers rejects before writing anything.
        return modification(*first, 0).value(QStringLiteral("value"));
    }

    // One server process is shared by every test function and data row of the class.
    DevServerProcess m_server;
};

// Each row pairs a query with a write that must change that query's answer. The subscriber is
// always the default user, and the writer column switches between that user and user_omar, so
// pushes are checked both for a subscriber's own writes and for writes by another subject.
void DevServerLiveTest::writesReachSubscribers_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QJsonObject>("queryArgs");
    QTest::addColumn<QString>("mutation");
    QTest::addColumn<QJsonObject>("mutationArgs");
    QTest::addColumn<QString>("writer"); // the subject of the write; empty: the demo user

    const QJsonObject roadmap = object(R"({"spaceId":"sp_roadmap"})");
    const QJsonObject offline = object(R"({"ideaId":"id_roadmap_offline"})");
    // Asks for the first page (null cursor) of up to 50 items, leaving out finished ones.
    const QJsonObject myActions
        = object(R"({"paginationOpts":{"numItems":50.0,"cursor":null},"includeDone":false})");
    QTest::newRow("new idea in the list")
        << QStringLiteral("ideas:getBySpace") << roadmap << QStringLiteral("ideas:create")
        << object(R"({"spaceId":"sp_roadmap","title":"From Omar","clientKey":"c1"})")
        << QStringLiteral("user_omar");
    QTest::newRow("moved idea") << QStringLiteral("ideas:getBySpace") << roadmap
                                << QStringLiteral("ideas:move")
                                << object(R"({"ideaId":"id_roadmap_themes","beforeId":"id_roadmap_offline"})")
                                << QString();
    QTest::newRow("status") << QStringLiteral("ideas:getBySpace") << roadmap
                            << QStringLiteral("ideas:setStatus")
                            << object(R"({"ideaId":"id_roadmap_calendar","status":"parked"})")
                            << QStringLiteral("user_omar");
    QTest::newRow("trashed idea") << QStringLiteral("ideas:getBySpace") << roadmap
                                  << QStringLiteral("ideas:remove")
                                  << object(R"({"ideaId":"id_roadmap_tags"})") << QString();
    // The same space argument object is used for the query and for the mutation that trashes that
    // space.
    QTest::newRow("room after the space is trashed")
        << QStringLiteral("spaces:getById") << roadmap << QStringLiteral("spaces:remove") << roadmap
        << QString();
    QTest::newRow("comment")
        << QStringLiteral("blocks:getByIdea") << offline << QStringLiteral("blocks:create")
        << object(
               R"({"ideaId":"id_roadmap_offline","type":"comment","content":{"category":"thought","text":"Live","agrees":[],"answers":[]},"x":0,"y":0,"clientKey":"c2"})")
        << QStringLiteral("user_omar");
    QTest::newRow("vote") << QStringLiteral("blocks:getByIdea") << offline
                          << QStringLiteral("blocks:setPollVote")
                          << object(R"({"blockId":"bk_offline_poll","optionId":2,"on":true})")
                          << QStringLiteral("user_omar");
    QTest::newRow("agreement") << QStringLiteral("blocks:getByIdea") << offline
                               << QStringLiteral("blocks:setCommentAgree")
                               << object(R"({"blockId":"bk_offline_aside","on":true})") << QString();
    QTest::newRow("answer") << QStringLiteral("blocks:getByIdea") << offline
                            << QStringLiteral("blocks:addCommentAnswer")
                            << object(R"({"blockId":"bk_offline_thought","text":"Sure"})")
                            << QStringLiteral("user_omar");
    QTest::newRow("deleted block") << QStringLiteral("blocks:getByIdea") << offline
                                   << QStringLiteral("blocks:remove")
                                   << object(R"({"blockId":"bk_offline_link"})") << QString();
    // This row and "recent decisions" finalize the same draft block, watched once through the
    // idea's blocks and once through the hub's decision list.
    QTest::newRow("final decision") << QStringLiteral("blocks:getByIdea") << offline
                                    << QStringLiteral("blocks:finalizeDecision")
                                    << object(R"({"blockId":"bk_offline_draft"})") << QString();
    QTest::newRow("tick in my actions")
        << QStringLiteral("outcomes:getMyActions") << myActions
        << QStringLiteral("blocks:toggleChecklistItem")
        << object(R"({"blockId":"bk_offline_checklist","itemId":2})") << QStringLiteral("user_omar");
    QTest::newRow("recent decisions")
        << QStringLiteral("hub:recentDecisions") << QJsonObject() << QStringLiteral("blocks:finalizeDecision")
        << object(R"({"blockId":"bk_offline_draft"})") << QString();
    // Same idea as the "status" row but a different status; the reset in init keeps the two rows
    // independent.
    QTest::newRow("status strip") << QStringLiteral("hub:overview") << QJsonObject()
                                  << QStringLiteral("ideas:setStatus")
                                  << object(R"({"ideaId":"id_roadmap_calendar","status":"decided"})")
                                  << QStringLiteral("user_omar");
    QTest::newRow("unread mark") << QStringLiteral("hub:overview") << QJsonObject()
                                 << QStringLiteral("hub:markOpened") << roadmap << QString();
    QTest::newRow("new space") << QStringLiteral("hub:overview") << QJsonObject()
                               << QStringLiteral("hub:createSpace")
                               << object(R"({"templateId":"retro","locale":"ar"})") << QString();
    QTest::newRow("mark unread") << QStringLiteral("notifications:list") << QJsonObject()
                                 << QStringLiteral("notifications:markUnread")
                                 << object(R"({"ids":["nt_welcome"]})") << QString();
    QTest::newRow("mark all read") << QStringLiteral("notifications:list") << QJsonObject()
                                   << QStringLiteral("notifications:markAllRead") << QJsonObject()
                                   << QString();
    QTest::newRow("answered invitation") << QStringLiteral("collaboration:listMyInvitations") << QJsonObject()
                                         << QStringLiteral("collaboration:respondToInvite")
                                         << object(R"({"memberId":"mb_42","accept":true})") << QString();
    // A lower-case query against a capitalized title; the row passes only if the search answer
    // changes once the idea is created.
    QTest::newRow("search") << QStringLiteral("search:query") << object(R"({"q":"zeppelin"})")
                            << QStringLiteral("ideas:create")
                            << object(
                                   R"({"spaceId":"sp_roadmap","title":"Zeppelin delivery","clientKey":"c3"})")
                            << QStringLiteral("user_omar");
}

void DevServerLiveTest::writesReachSubscribers()
{
    QFETCH(QString, query);
    QFETCH(QJsonObject, queryArgs);
    QFETCH(QString, mutation);
    QFETCH(QJsonObject, mutationArgs);
    QFETCH(QString, writer);
    auto socket = signedIn();
    QVERIFY(socket);
    const QJsonValue before = watch(*socket, query, queryArgs);
    QVERIFY(!before.isUndefined());

    // The write goes over the server's HTTP side, not the watching socket, so the only way the
    // change can reach the socket is through its subscription; an empty writer is sent as an
    // undefined value rather than an empty string.
    const QJsonObject answer = m_server.mutate(
        mutation, mutationArgs, writer.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(writer));
    // On failure the message shows the server's "error" text.
    QVERIFY2(answer.contains(QStringLiteral("value")),
        qPrintable(answer.value(QStringLiteral("error")).toString()));

    const auto pushed = socket->nextNonPing();
    QCOMPARE(type(pushed), QStringLiteral("Transition"));
    const QJsonObject update = modification(*pushed, 0);
    QCOMPARE(update.value(QStringLiteral("type")).toString(), QStringLiteral("QueryUpdated"));
    const QJsonValue after = update.value(QStringLiteral("value"));
    // A row whose write leaves the query's answer unchanged fails here, so every row really
    // exercises a change.
    QVERIFY(after != before);
    // What arrives is what the query answers now.
    QCOMPARE(after, m_server.query(query, queryArgs));
}

// Two sockets signed in as different subjects watch the same list, and each write is checked from
// the other side as well as the writer's own.
void DevServerLiveTest::twoPeopleSeeEachOthersWrites()
{
    auto layla = signedIn();
    auto omar = signedIn(QStringLiteral("user_omar"));
    QVERIFY(layla && omar);
    const QJsonObject roadmap = object(R"({"spaceId":"sp_roadmap"})");
    // The initial values are discarded; watching only consumes them so that the next messages on
    // each socket are the pushes.
    watch(*layla, QStringLiteral("ideas:getBySpace"), roadmap);
    watch(*omar, QStringLiteral("ideas:getBySpace"), roadmap);

    // Omar adds an idea over his own socket; Layla's list brings it, and his own does too.
    omar->mutate(0, QStringLiteral("ideas:create"),
        object(R"({"spaceId":"sp_roadmap","title":"Voice notes","clientKey":"two-1"})"));
    // On the writer's socket the MutationResponse arrives first and the writer's own Transition
    // second, and the reads below follow that order.
    const auto response = omar->nextNonPing();
    QCOMPARE(type(response), QStringLiteral("MutationResponse"));
    QVERIFY(response->value(QStringLiteral("success")).toBool());
    // The mutation's result is the new idea's id, used below to find it in both lists.
    const QString id = response->value(QStringLiteral("result")).toString();
    QVERIFY(!id.isEmpty());
    QCOMPARE(type(omar->nextNonPing()), QStringLiteral("Transition"));

    const auto seen = layla->nextNonPing();
    QCOMPARE(type(seen), QStringLiteral("Transition"));
    const QJsonArray list = modification(*seen, 0).value(QStringLiteral("value")).toArray();
    // The new idea is expected at the end of the watcher's list.
    QCOMPARE(list.last().toObject().value(QStringLiteral("_id")).toString(), id);
    // The author name comes from the writer's subject, not from the socket that receives the push.
    QCOMPARE(
        list.last().toObject().value(QStringLiteral("authorName")).toString(), QStringLiteral("Omar Nasser"));

    // Layla moves it to the top; Omar's list follows.
    layla->mutate(0, QStringLiteral("ideas:move"),
        {{QStringLiteral("ideaId"), id}, {QStringLiteral("beforeId"), QStringLiteral("id_roadmap_offline")}});
    QVERIFY(layla->nextNonPing()->value(QStringLiteral("success")).toBool());
    // The second user reads no MutationResponse here, because the move came from the other socket;
    // the next message is the push.
    const auto moved = omar->nextNonPing();
    QCOMPARE(type(moved), QStringLiteral("Transition"));
    // The test expects the moved idea first, which means "id_roadmap_offline" heads the list in
    // the reset data.
    QCOMPARE(modification(*moved, 0)
                 .value(QStringLiteral("value"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("_id"))
                 .toString(),
        id);
}

// Arms a failure for one mutation path, then sends the same mutation twice over the socket: the
// first attempt is refused and the second goes through.
void DevServerLiveTest::failHookRefusesOnceOverTheSocket()
{
    auto socket = signedIn();
    QVERIFY(socket);
    // The hook is set only for "blocks:create"; no other path is armed.
    m_server.post(QStringLiteral("/_test/fail"), {{QStringLiteral("path"), QStringLiteral("blocks:create")}});
    const QJsonObject args = object(
        R"({"ideaId":"id_roadmap_calendar","type":"link","content":{"url":"https://example.com","title":"","note":""},"x":0,"y":0,"clientKey":"f1"})");
    // Mutation ids 0 and 1 keep the two attempts apart on the same socket.
    socket->mutate(0, QStringLiteral("blocks:create"), args);
    const auto refused = socket->nextNonPing();
    QCOMPARE(type(refused), QStringLiteral("MutationResponse"));
    QCOMPARE(refused->value(QStringLiteral("success")).toBool(), false);
    // The refused write leaves the idea's block list empty, which also shows that the list starts
    // out empty.
    QVERIFY(m_server.query(QStringLiteral("blocks:getByIdea"), object(R"({"ideaId":"id_roadmap_calendar"})"))
                .toArray()
                .isEmpty());

    // The arguments are unchanged, client key included, so only the hook explains a different
    // outcome.
    socket->mutate(1, QStringLiteral("blocks:create"), args);
    const auto accepted = socket->nextNonPing();
    QCOMPARE(accepted->value(QStringLiteral("success")).toBool(), true);
    // Exactly one block: the refused attempt left nothing behind and the accepted one added a
    // single block.
    QCOMPARE(m_server.query(QStringLiteral("blocks:getByIdea"), object(R"({"ideaId":"id_roadmap_calendar"})"))
                 .toArray()
                 .size(),
        1);
}

// A guiless main gives a core application only, which is enough for sockets and HTTP calls.
QTEST_GUILESS_MAIN(DevServerLiveTest)
#include "tst_devserverlive.moc"
