// The drafts of comments, replies and sheets on their way: kept until the server answers, handed
// back to their box when the write fails, held from the user's leaving until they are back, and
// dropped for another user.
#include <QSignalSpy>
#include <QtTest>

#include "Tarnu/Session/Drafts.h"

using namespace tarnu;

namespace {

using Draft = Drafts::Draft;

// One step of a script: send a draft to a box, answer or fail the n-th sent write, name the
// owner, hold (the user left), keep an open box's unsent text, or clear.
struct Step {
    // Kind picks which Drafts call the replay loop makes. For an owner step, key carries the user
    // id rather than a box key.
    enum class Kind { send, answer, fail, owner, hold, keep, clear } kind;
    QString key;
    Draft draft;
    // Indexes the tickets in the order the drafts were sent, not the order the answers come in:
    // fail(1) always means the second send.
    int write = 0; // which sent write (0-based) an answer or failure is for
};

// The kind defaults to "thought", so rows that name no kind expect a returned Draft whose kind is
// "thought".
Step send(const QString &key, const QString &text, const QString &kind = QStringLiteral("thought"))
{
    return {Step::Kind::send, key, {text, kind}};
}
Step answer(int write)
{
    return {Step::Kind::answer, {}, {}, write};
}
Step fail(int write)
{
    return {Step::Kind::fail, {}, {}, write};
}
// The id rides in key because the replay loop passes step.key to setOwner.
Step owner(const QString &id)
{
    return {Step::Kind::owner, id, {}};
}
Step hold()
{
    return {Step::Kind::hold, {}, {}};
}
// Defaults its kind the same way send does. The held row relies on this: "thought" is the kind it
// expects back.
Step keep(const QString &key, const QString &text, const QString &kind = QStringLiteral("thought"))
{
    return {Step::Kind::keep, key, {text, kind}};
}
Step clear()
{
    return {Step::Kind::clear, {}, {}};
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(std::optional<Drafts::Draft>)

class DraftsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row replays a script of steps against a fresh Drafts. It then checks how many returned
    // signals fired, how many writes are still unanswered, and what take gives for one key.
    void aFailedWriteHandsItsDraftBack_data()
    {
        const QString a = Drafts::commentKey(QStringLiteral("idea_a"));
        const QString b = Drafts::replyKey(QStringLiteral("comment_b"));
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<Draft>>("returned");
        // Counts the sent writes that were neither answered nor failed by the end of the script.
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<int>("announced");

        QTest::newRow("answered: nothing comes back")
            << QList<Step> {send(a, "hello"), answer(0)} << a << std::optional<Draft>() << 0 << 0;
        QTest::newRow("unanswered: kept, not yet back")
            << QList<Step> {send(a, "hello")} << a << std::optional<Draft>() << 1 << 0;
        QTest::newRow("failed: back with its kind")
            << QList<Step> {send(a, "hello", "question"), fail(0)} << a
            << std::optional<Draft>(Draft {"hello", "question"}) << 0 << 1;
        QTest::newRow("failed: only to its own box")
            << QList<Step> {send(a, "hello"), fail(0)} << b << std::optional<Draft>() << 0 << 1;
        // Traced: "two" fails first, then "one". The texts join with a newline in the order they
        // failed, giving "two\none". The kind kept is that of the first failure, "support".
        QTest::newRow("two failed writes of one box: both texts, first kind")
            << QList<Step> {send(a, "one", "concern"), send(a, "two", "support"), fail(1), fail(0)} << a
            << std::optional<Draft>(Draft {"two\none", "support"}) << 0 << 2;
        // The reply is sent with an empty kind. fail(1) returns it under b, and answer(0) settles
        // the comment, so exactly one draft is announced.
        QTest::newRow("a reply is keyed by its comment")
            << QList<Step> {send(a, "comment"), send(b, "reply", {}), fail(1), answer(0)} << b
            << std::optional<Draft>(Draft {"reply", {}}) << 0 << 1;
        QTest::newRow("a failure after a sign-out brings nothing back")
            << QList<Step> {send(a, "hello"), clear(), fail(0)} << a << std::optional<Draft>() << 0 << 0;
        QTest::newRow("the same user keeps their drafts")
            << QList<Step> {owner("u1"), send(a, "hello"), fail(0), owner("u1")} << a
            << std::optional<Draft>(Draft {"hello", "thought"}) << 0 << 1;
        QTest::newRow("the first user named keeps them too")
            << QList<Step> {send(a, "hello"), fail(0), owner("u1")} << a
            << std::optional<Draft>(Draft {"hello", "thought"}) << 0 << 1;
        // fail(0) announces "hello" under u1. Naming u2 then drops that returned draft, and the
        // later fail(1) of "later" brings nothing back or announced.
        QTest::newRow("another user drops them, sent or returned")
            << QList<Step> {owner("u1"), send(a, "hello"), send(a, "later"), fail(0), owner("u2"), fail(1)}
            << a << std::optional<Draft>() << 0 << 1;
        // While the user is away, the failure is neither announced nor handed out.
        QTest::newRow("held: a write failing as the user leaves waits for them")
            << QList<Step> {owner("u1"), send(a, "hello"), hold(), fail(0)} << a << std::optional<Draft>()
            << 0 << 0;
        QTest::newRow("held: back, announced, when the same user returns")
            << QList<Step> {owner("u1"), send(a, "hello"), hold(), fail(0), owner("u1")} << a
            << std::optional<Draft>(Draft {"hello", "thought"}) << 0 << 1;
        QTest::newRow("held: another user gets nothing")
            << QList<Step> {owner("u1"), send(a, "hello"), hold(), fail(0), owner("u2")} << a
            << std::optional<Draft>() << 0 << 0;
        // No owner was named before the hold, so the u1 who arrives later is not taken as the
        // returning user.
        QTest::newRow("held before the user was known: nobody gets it")
            << QList<Step> {send(a, "hello"), hold(), fail(0), owner("u1")} << a << std::optional<Draft>()
            << 0 << 0;
        // The kept unsent text comes before the failed write's text. Its kind, "thought", wins
        // over the sent "question".
        QTest::newRow("unsent text kept as the sign-in ends joins a failed write's")
            << QList<Step> {owner("u1"), send(a, "sent", "question"), hold(), keep(a, "half typed"), fail(0),
                   owner("u1")}
            << a << std::optional<Draft>(Draft {"half typed\nsent", "thought"}) << 0 << 1;
        QTest::newRow("empty text is not kept") << QList<Step> {owner("u1"), hold(), keep(a, ""), owner("u1")}
                                                << a << std::optional<Draft>() << 0 << 0;
    }
    void aFailedWriteHandsItsDraftBack()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QString, key);
        QFETCH(std::optional<Draft>, returned);
        QFETCH(int, unanswered);
        QFETCH(int, announced);

        Drafts drafts;
        // The spy exists before any step, so every returned emission of the script is counted.
        QSignalSpy spy(&drafts, &Drafts::returned);
        // Filled by the send steps; answer and fail steps look their ticket up here by
        // Step::write.
        QList<quint64> tickets;
        for (const Step &step : steps) {
            switch (step.kind) {
            case Step::Kind::send:
                tickets.append(drafts.sent(step.key, step.draft));
                break;
            case Step::Kind::answer:
                drafts.answered(tickets.at(step.write));
                break;
            case Step::Kind::fail:
                drafts.failed(tickets.at(step.write));
                break;
            case Step::Kind::owner:
                drafts.setOwner(step.key);
                break;
            case Step::Kind::hold:
                drafts.hold();
                break;
            case Step::Kind::keep:
                drafts.keep(step.key, step.draft);
                break;
            case Step::Kind::clear:
                drafts.clear();
                break;
            }
        }
        QCOMPARE(spy.count(), announced);
        QCOMPARE(drafts.unansweredCount(), unanswered);
        // While held, a draft may wait without being handed out.
        if (drafts.held()) {
            QCOMPARE(drafts.take(key), std::optional<Draft>());
            return;
        }
        // hasReturned must agree with take before take consumes the draft.
        QCOMPARE(drafts.hasReturned(key), returned.has_value());
        QCOMPARE(drafts.take(key), returned);
        // Taken once: the box has it now.
        QVERIFY(!drafts.hasReturned(key));
        // A second take of the same key yields nothing.
        QCOMPARE(drafts.take(key), std::optional<Draft>());
    }
};

QTEST_GUILESS_MAIN(DraftsTest)
#include "tst_drafts.moc"
