// The block functions of tarnu-devserver over its demo data set: the blocks of an idea, creating
// them with their content checked, every write on their content, deleting with undo, reports, my
// actions and search over blocks of both languages.
#include <QtTest>

#include "DevServer/DevServerHarness.h"

using namespace tarnu::testing;

namespace {

// Parses a JSON literal into an object. Malformed text or a top level that is not an object gives
// an empty object rather than a failure, so a typo in a literal surfaces later as a comparison
// mismatch.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Collects one string member from each row, keeping their order. The default member is "_id", but
// callers also pass "text" or "reason" to compare lists of values. A row without the member still
// adds an empty string, so the count always matches the rows. A value that is not an array gives
// an empty list.
QStringList idsOf(const QJsonValue &rows, const QString &member = QStringLiteral("_id"))
{
    QStringList ids;
    for (const QJsonValue &row : rows.toArray())
        ids.append(row.toObject().value(member).toString());
    return ids;
}

// Searches the rows in order and returns the first one whose "_id" matches. When none matches it
// returns an empty object, so callers can test isEmpty() or read members that come back undefined.
QJsonObject findById(const QJsonValue &rows, const QString &id)
{
    for (const QJsonValue &row : rows.toArray()) {
        if (row.toObject().value(QStringLiteral("_id")).toString() == id)
            return row.toObject();
    }
    return {};
}

// Builds the paginationOpts argument. A null cursor asks for the first page; later pages pass the
// continueCursor returned by the previous page.
QJsonObject pageOpts(double numItems, const QJsonValue &cursor = QJsonValue::Null)
{
    return {{QStringLiteral("numItems"), numItems}, {QStringLiteral("cursor"), cursor}};
}

} // namespace

// All slots share one server process, started once. Because init() resets the demo data before
// every test function and every data row, a mutation in one test never shows up in another.
class DevServerBlocksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // If the server cannot start, initTestCase fails and QtTest runs none of the test functions.
    void initTestCase() { QVERIFY(m_server.start()); }
    // Restores the demo data. The reply is ignored: a failed reset only shows up as later
    // mismatches.
    void init() { m_server.post(QStringLiteral("/_test/reset")); }

    void demoBlocksCoverEveryType();
    void createChecksTheShape_data();
    void createChecksTheShape();
    void createKeepsOnlyWhatTheTypeHolds();
    void agreeAndAnswer();
    void votesFollowOn();
    void toggleFlipsEitherDoneRule_data();
    void toggleFlipsEitherDoneRule();
    void finaliseAndReopenFeedRecentDecisions();
    void removeAndRestoreKeepThePlace();
    void reportsAreKept();
    void myActionsArePagedAndFollowTicks();
    void searchCoversBlocksOfBothLanguages_data();
    void searchCoversBlocksOfBothLanguages();

private:
    // An undefined subject leaves the identity to the harness. Writes made without a subject are
    // expected to be credited to us_demo (see createChecksTheShape), and the tests pass another id
    // here to act as someone else.
    QJsonValue query(
        const QString &path, const QJsonObject &args = {}, const QJsonValue &subject = QJsonValue::Undefined)
    {
        return m_server.query(path, args, subject);
    }
    // The tests treat a "value" member in the reply as success and read a refusal from its "error"
    // string.
    QJsonObject mutate(
        const QString &path, const QJsonObject &args = {}, const QJsonValue &subject = QJsonValue::Undefined)
    {
        return m_server.mutate(path, args, subject);
    }
    // Returns an idea's blocks in the order the server lists them. Removed blocks are absent from
    // this list, which removeAndRestoreKeepThePlace relies on.
    QJsonValue blocksOf(const QString &ideaId)
    {
        return query(QStringLiteral("blocks:getByIdea"), {{QStringLiteral("ideaId"), ideaId}});
    }
    // Returns an empty object when the block is not listed, so member lookups on it yield
    // undefined values rather than failing here.
    QJsonObject contentOf(const QString &ideaId, const QString &blockId)
    {
        return findById(blocksOf(ideaId), blockId).value(QStringLiteral("content")).toObject();
    }

    // The running dev server that every query and mutation in this class goes through.
    DevServerProcess m_server;
};

// Walks the blocks of both demo ideas. Within each idea it checks that creation times never
// decrease, that every block has an author name and that none is marked removed. Across the two
// ideas it gathers the block types and the comment categories seen.
void DevServerBlocksTest::demoBlocksCoverEveryType()
{
    QSet<QString> types;
    QSet<QString> categories;
    for (const QString &ideaId :
        {QStringLiteral("id_roadmap_offline"), QStringLiteral("id_launch_checklist")}) {
        const QJsonArray blocks = blocksOf(ideaId).toArray();
        // Reset for each idea, because creation order is only required within one idea's list, not
        // across the two lists.
        double previous = 0;
        for (const QJsonValue &value : blocks) {
            const QJsonObject block = value.toObject();
            QVERIFY(block.value(QStringLiteral("_creationTime")).toDouble() >= previous);
            previous = block.value(QStringLiteral("_creationTime")).toDouble();
            types.insert(block.value(QStringLiteral("type")).toString());
            if (block.value(QStringLiteral("type")).toString() == QLatin1String("comment"))
                categories.insert(block.value(QStringLiteral("content"))
                                      .toObject()
                                      .value(QStringLiteral("category"))
                                      .toString());
            QVERIFY(!block.value(QStringLiteral("authorName")).toString().isEmpty());
            QVERIFY(!block.contains(QStringLiteral("removedAt")));
        }
    }
    // All eight types must appear across the two ideas combined. Pros-cons and timer are among
    // them even though createChecksTheShape shows they cannot be created.
    for (const char *type :
        {"comment", "poll", "pros-cons", "checklist", "highlight", "link", "file", "timer"})
        QVERIFY2(types.contains(QString::fromLatin1(type)), type);
    for (const char *category : {"thought", "question", "support", "concern"})
        QVERIFY2(categories.contains(QString::fromLatin1(category)), category);
    // Only the four the composer offers: the demo shows no comment the client cannot label.
    QCOMPARE(categories.size(), 4);
    // The same query made as a different subject yields an empty array rather than an error.
    QCOMPARE(
        query(QStringLiteral("blocks:getByIdea"),
            {{QStringLiteral("ideaId"), QStringLiteral("id_roadmap_offline")}}, QStringLiteral("user_mei")),
        QJsonValue(QJsonArray()));
}

// Each row gives a block type, its content and a fragment expected in the error message. An empty
// fragment means creation must succeed.
void DevServerBlocksTest::createChecksTheShape_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("content");
    QTest::addColumn<QString>("refusal"); // empty: created

    // The first of 300 'x' characters is replaced by a family emoji made of several code points.
    // That emoji takes 8 UTF-16 units, so QString::size() is 307, yet the row must be accepted.
    // The limit therefore counts perceived characters, not UTF-16 units.
    const QString emoji300 = QString(300, QChar(u'x')).replace(0, 1, QStringLiteral("👩‍👩‍👧"));
    // 301 plain characters, one past the limit, so this row must be refused.
    const QString text301 = QString(301, QChar(u'x'));
    QTest::newRow("comment") << QStringLiteral("comment")
                             << object(R"({"category":"question","text":"Why?","agrees":[],"answers":[]})")
                             << QString();
    QTest::newRow("comment of 300 characters, one an emoji of several code points")
        << QStringLiteral("comment")
        << QJsonObject {{QStringLiteral("category"), QStringLiteral("thought")},
               {QStringLiteral("text"), emoji300}}
        << QString();
    QTest::newRow("comment of 301 characters")
        << QStringLiteral("comment")
        << QJsonObject {{QStringLiteral("category"), QStringLiteral("thought")},
               {QStringLiteral("text"), text301}}
        << QStringLiteral("longer than 300");
    QTest::newRow("comment of another category")
        << QStringLiteral("comment") << object(R"({"category":"rant","text":"Hi"})")
        << QStringLiteral("unknown comment category");
    // Text made only of spaces and a newline counts as empty, so the text is judged after
    // surrounding whitespace is trimmed.
    QTest::newRow("blank comment") << QStringLiteral("comment")
                                   << object(R"({"category":"thought","text":"  \n"})")
                                   << QStringLiteral("empty");
    // A number where text is expected gets its own message, distinct from the empty and length
    // refusals.
    QTest::newRow("comment text not text")
        << QStringLiteral("comment") << object(R"({"category":"thought","text":5})")
        << QStringLiteral("must be text");
    QTest::newRow("poll")
        << QStringLiteral("poll")
        << object(
               R"({"question":"Which?","options":[{"id":1,"text":"A","votes":[]},{"id":2,"text":"B","votes":[]}],"status":"open"})")
        << QString();
    // This row and the next bracket the allowed option count: one option and six options are both
    // refused with the same "2 to 5" message.
    QTest::newRow("poll of one option")
        << QStringLiteral("poll") << object(R"({"question":"Which?","options":[{"id":1,"text":"A"}]})")
        << QStringLiteral("2 to 5");
    QTest::newRow("poll of six options")
        << QStringLiteral("poll")
        << object(
               R"({"question":"Q","options":[{"id":1,"text":"A"},{"id":2,"text":"B"},{"id":3,"text":"C"},{"id":4,"text":"D"},{"id":5,"text":"E"},{"id":6,"text":"F"}]})")
        << QStringLiteral("2 to 5");
    // Option ids must be distinct and whole numbers. A shared id and a fractional id each get
    // their own message.
    QTest::newRow("poll with a shared id")
        << QStringLiteral("poll")
        << object(R"({"question":"Q","options":[{"id":1,"text":"A"},{"id":1,"text":"B"}]})")
        << QStringLiteral("share an id");
    QTest::newRow("poll with a fractional id")
        << QStringLiteral("poll")
        << object(R"({"question":"Q","options":[{"id":1.5,"text":"A"},{"id":2,"text":"B"}]})")
        << QStringLiteral("whole-number id");
    // Builds the object in code so the 61-character option text needs no literal. It is one past
    // the 60-character limit.
    QTest::newRow("poll option of 61 characters")
        << QStringLiteral("poll")
        << QJsonObject {{QStringLiteral("question"), QStringLiteral("Q")},
               {QStringLiteral("options"),
                   QJsonArray {QJsonObject {{QStringLiteral("id"), 1},
                                   {QStringLiteral("text"), QString(61, QChar(u'a'))}},
                       QJsonObject {
                           {QStringLiteral("id"), 2}, {QStringLiteral("text"), QStringLiteral("b")}}}}}
        << QStringLiteral("longer than 60");
    QTest::newRow("poll without a question")
        << QStringLiteral("poll")
        << object(R"({"question":"","options":[{"id":1,"text":"A"},{"id":2,"text":"B"}]})")
        << QStringLiteral("empty");
    // An empty checklist title is accepted, while the item count must be from 1 to 100 and every
    // item must be an object.
    QTest::newRow("checklist with an empty title")
        << QStringLiteral("checklist")
        << object(R"({"title":"","items":[{"id":1,"text":"One","checked":false,"status":"todo"}]})")
        << QString();
    QTest::newRow("checklist without items")
        << QStringLiteral("checklist") << object(R"({"title":"T","items":[]})") << QStringLiteral("1 to 100");
    QTest::newRow("checklist item not an object")
        << QStringLiteral("checklist") << object(R"({"title":"T","items":["One"]})")
        << QStringLiteral("not an object");
    // The "highlight" type is what these tests call a decision. An empty rationale is accepted,
    // but whitespace-only text is not (next row).
    QTest::newRow("decision") << QStringLiteral("highlight")
                              << object(R"({"text":"We ship","rationale":"","status":"draft"})") << QString();
    QTest::newRow("decision without text")
        << QStringLiteral("highlight") << object(R"({"text":" ","rationale":"x"})")
        << QStringLiteral("empty");
    QTest::newRow("link") << QStringLiteral("link")
                          << object(R"({"url":"https://example.com/a?b=c","title":"A","note":""})")
                          << QString();
    // Plain http is accepted as well as https, and the following row shows a path in Arabic
    // letters is accepted too.
    QTest::newRow("plain http link") << QStringLiteral("link")
                                     << object(R"({"url":"http://example.com","title":""})") << QString();
    QTest::newRow("link with an arabic path")
        << QStringLiteral("link")
        << QJsonObject {{QStringLiteral("url"), QStringLiteral("https://example.com/ar/صفحة-الإطلاق")},
               {QStringLiteral("title"), QString()}}
        << QString();
    // An ftp scheme, a javascript scheme and an https URL with no host all get the same "http or
    // https" refusal.
    QTest::newRow("ftp link") << QStringLiteral("link") << object(R"({"url":"ftp://example.com","title":""})")
                              << QStringLiteral("http or https");
    QTest::newRow("script link") << QStringLiteral("link")
                                 << object(R"j({"url":"javascript:alert(1)","title":""})j")
                                 << QStringLiteral("http or https");
    QTest::newRow("link without a host")
        << QStringLiteral("link") << object(R"({"url":"https://","title":""})")
        << QStringLiteral("http or https");
    // Pros-cons and timer blocks exist in the demo data but cannot be created here. An unknown
    // type gets the same refusal.
    QTest::newRow("pros and cons") << QStringLiteral("pros-cons") << object(R"({"pros":[],"cons":[]})")
                                   << QStringLiteral("cannot be created");
    QTest::newRow("timer") << QStringLiteral("timer") << object(R"({"durationMs":1000})")
                           << QStringLiteral("cannot be created");
    QTest::newRow("unknown type") << QStringLiteral("sticker") << QJsonObject()
                                  << QStringLiteral("cannot be created");
}

// Counts the calendar idea's blocks before and after each call. A refusal must leave the count
// unchanged; a success must add exactly one block, found at the end of the list and credited to
// us_demo on that idea.
void DevServerBlocksTest::createChecksTheShape()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, content);
    QFETCH(QString, refusal);
    const int before = blocksOf(QStringLiteral("id_roadmap_calendar")).toArray().size();
    // Each call sends a fresh UUID as its client key, so the duplicate-key rule shown in the next
    // test can never turn an accepted row into a silent no-op.
    const QJsonObject answer = mutate(QStringLiteral("blocks:create"),
        {{QStringLiteral("ideaId"), QStringLiteral("id_roadmap_calendar")}, {QStringLiteral("type"), type},
            {QStringLiteral("content"), content}, {QStringLiteral("x"), 0.0}, {QStringLiteral("y"), 0.0},
            {QStringLiteral("clientKey"), QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    const QJsonArray after = blocksOf(QStringLiteral("id_roadmap_calendar")).toArray();
    if (!refusal.isEmpty()) {
        QVERIFY2(answer.value(QStringLiteral("error")).toString().contains(refusal),
            qPrintable(answer.value(QStringLiteral("error")).toString()));
        QCOMPARE(after.size(), before);
        return;
    }
    QVERIFY2(answer.contains(QStringLiteral("value")),
        qPrintable(answer.value(QStringLiteral("error")).toString()));
    QCOMPARE(after.size(), before + 1);
    // The new block is taken from the end of the list, which relies on blocks being listed by
    // creation time.
    const QJsonObject block = after.last().toObject();
    QCOMPARE(block.value(QStringLiteral("type")).toString(), type);
    QCOMPARE(block.value(QStringLiteral("authorId")).toString(), QStringLiteral("us_demo"));
    QCOMPARE(block.value(QStringLiteral("ideaId")).toString(), QStringLiteral("id_roadmap_calendar"));
    QVERIFY(block.value(QStringLiteral("_creationTime")).isDouble());
    // The client key is used only to recognise repeated requests; it is not kept on the stored
    // block.
    QVERIFY(!block.contains(QStringLiteral("clientKey")));
}

// Five creates go to an idea expected to hold no blocks yet. Because the last call repeats key k4,
// exactly four blocks must exist afterwards. Each block's content is then compared whole against
// what the server rebuilt from the submitted content.
void DevServerBlocksTest::createKeepsOnlyWhatTheTypeHolds()
{
    // What people did to a block is never taken from its creator: votes, agreements and answers
    // start empty, a poll open, a checklist to do and a decision a draft.
    const auto create = [this](const char *type, const char *content, const QString &key) {
        return mutate(QStringLiteral("blocks:create"),
            {{QStringLiteral("ideaId"), QStringLiteral("id_roadmap_themes")},
                {QStringLiteral("type"), QString::fromLatin1(type)},
                {QStringLiteral("content"), object(content)}, {QStringLiteral("clientKey"), key}});
    };
    // A poll sent with a vote already cast, a closed status and an unknown "extra" member. It is
    // stored with empty votes on both options, an open status and no extra member.
    QVERIFY(create("poll",
        R"({"question":"Q","options":[{"id":1,"text":"A","votes":["us_omar"]},{"id":2,"text":"B"}],"status":"closed","extra":1})",
        QStringLiteral("k1"))
                .contains(QStringLiteral("value")));
    // Agreements and a forged answer sent with the comment are dropped, leaving both lists empty.
    QVERIFY(create("comment",
        R"({"category":"support","text":"Yes","agrees":["us_omar"],"answers":[{"text":"forged"}]})",
        QStringLiteral("k2"))
                .contains(QStringLiteral("value")));
    // A checklist sent with no title gets an empty one. Its item comes back unchecked and to do,
    // and the assignee is dropped.
    QVERIFY(create("checklist",
        R"({"items":[{"id":3,"text":"A","checked":true,"status":"done","assigneeId":"us_omar"}]})",
        QStringLiteral("k3"))
                .contains(QStringLiteral("value")));
    // A decision sent as final is stored as a draft with an empty rationale.
    QVERIFY(create("highlight", R"({"text":"We ship","status":"final"})", QStringLiteral("k4"))
                .contains(QStringLiteral("value")));
    // The same client key again creates nothing more.
    QVERIFY(create("highlight", R"({"text":"We ship","status":"final"})", QStringLiteral("k4"))
                .contains(QStringLiteral("value")));

    // Four blocks from five calls. content(i) follows creation order: poll, comment, checklist,
    // decision.
    const QJsonArray blocks = blocksOf(QStringLiteral("id_roadmap_themes")).toArray();
    QCOMPARE(blocks.size(), 4);
    const auto content
        = [&](int i) { return blocks.at(i).toObject().value(QStringLiteral("content")).toObject(); };
    QCOMPARE(content(0),
        object(
            R"({"question":"Q","options":[{"id":1,"text":"A","votes":[]},{"id":2,"text":"B","votes":[]}],"status":"open"})"));
    QCOMPARE(content(1), object(R"({"category":"support","text":"Yes","agrees":[],"answers":[]})"));
    QCOMPARE(
        content(2), object(R"({"title":"","items":[{"id":3,"text":"A","checked":false,"status":"todo"}]})"));
    QCOMPARE(content(3), object(R"({"text":"We ship","rationale":"","status":"draft"})"));
}

// Works on a demo comment that starts with one agreement by another user and two answers.
void DevServerBlocksTest::agreeAndAnswer()
{
    const QString idea = QStringLiteral("id_roadmap_offline");
    const QString id = QStringLiteral("bk_offline_concern");
    const auto agrees = [&] { return contentOf(idea, id).value(QStringLiteral("agrees")).toArray(); };
    QCOMPARE(agrees(), (QJsonArray {QStringLiteral("us_omar")}));
    // Agreeing twice must not add the caller twice: the list ends with one entry for us_demo,
    // after the existing agreement.
    mutate(QStringLiteral("blocks:setCommentAgree"),
        {{QStringLiteral("blockId"), id}, {QStringLiteral("on"), true}});
    mutate(QStringLiteral("blocks:setCommentAgree"),
        {{QStringLiteral("blockId"), id}, {QStringLiteral("on"), true}});
    QCOMPARE(agrees(), (QJsonArray {QStringLiteral("us_omar"), QStringLiteral("us_demo")}));
    // Withdrawing removes only the caller's entry and leaves the other user's agreement.
    mutate(QStringLiteral("blocks:setCommentAgree"),
        {{QStringLiteral("blockId"), id}, {QStringLiteral("on"), false}});
    QCOMPARE(agrees(), (QJsonArray {QStringLiteral("us_omar")}));

    // The Arabic answer is sent with surrounding spaces and must be stored trimmed. It becomes the
    // third answer and carries the caller's display name and a non-empty id.
    QVERIFY(mutate(QStringLiteral("blocks:addCommentAnswer"),
        {{QStringLiteral("blockId"), id}, {QStringLiteral("text"), QStringLiteral("  نعم  ")}})
                .contains(QStringLiteral("value")));
    const QJsonArray answers = contentOf(idea, id).value(QStringLiteral("answers")).toArray();
    QCOMPARE(answers.size(), 3);
    const QJsonObject answer = answers.last().toObject();
    QCOMPARE(answer.value(QStringLiteral("text")).toString(), QStringLiteral("نعم"));
    QCOMPARE(answer.value(QStringLiteral("authorName")).toString(), QStringLiteral("Layla Haddad"));
    QVERIFY(!answer.value(QStringLiteral("_id")).toString().isEmpty());

    // An answer of only whitespace is refused as empty.
    QVERIFY(mutate(QStringLiteral("blocks:addCommentAnswer"),
        {{QStringLiteral("blockId"), id}, {QStringLiteral("text"), QStringLiteral(" ")}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("empty")));
    // Agreeing is refused on a block that is not a comment, here a poll.
    QVERIFY(mutate(QStringLiteral("blocks:setCommentAgree"),
        {{QStringLiteral("blockId"), QStringLiteral("bk_offline_poll")}, {QStringLiteral("on"), true}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("not a comment")));
}

// votes(option) indexes the options array by position, not by option id. Option id 3 is read as
// votes(2), and option id 1 as votes(0).
void DevServerBlocksTest::votesFollowOn()
{
    const QString idea = QStringLiteral("id_roadmap_offline");
    const auto votes = [&](int option) {
        return contentOf(idea, QStringLiteral("bk_offline_poll"))
            .value(QStringLiteral("options"))
            .toArray()
            .at(option)
            .toObject()
            .value(QStringLiteral("votes"))
            .toArray();
    };
    const auto vote = [&](const QString &block, double option, bool on) {
        return mutate(QStringLiteral("blocks:setPollVote"),
            {{QStringLiteral("blockId"), block}, {QStringLiteral("optionId"), option},
                {QStringLiteral("on"), on}});
    };
    // Voting for option 3 adds the caller there, while the caller's existing vote on option 1 is
    // kept: votes on several options are allowed.
    QVERIFY(vote(QStringLiteral("bk_offline_poll"), 3.0, true).contains(QStringLiteral("value")));
    QCOMPARE(votes(2), (QJsonArray {QStringLiteral("us_demo")}));
    QVERIFY(votes(0).contains(QStringLiteral("us_demo"))); // votes for several options stay
    // Withdrawing from option 1 leaves the other two voters in their order. Repeating the
    // withdrawal is a no-op, so the count stays 2.
    vote(QStringLiteral("bk_offline_poll"), 1.0, false);
    QCOMPARE(votes(0), (QJsonArray {QStringLiteral("us_omar"), QStringLiteral("us_sara")}));
    vote(QStringLiteral("bk_offline_poll"), 1.0, false);
    QCOMPARE(votes(0).size(), 2);

    // An unknown option id, a fractional option id and a vote on a closed poll are each refused
    // with a distinct message.
    QVERIFY(vote(QStringLiteral("bk_offline_poll"), 9.0, true)
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("Option not found")));
    QVERIFY(vote(QStringLiteral("bk_offline_poll"), 2.5, true)
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("whole number")));
    QVERIFY(vote(QStringLiteral("bk_launch_poll_closed"), 1.0, true)
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("closed")));
}

// Covers two checklists that mark an item done in different ways, one by its status and the other
// by its checked flag, plus an item with no status at all.
void DevServerBlocksTest::toggleFlipsEitherDoneRule_data()
{
    QTest::addColumn<QString>("ideaId");
    QTest::addColumn<QString>("blockId");
    QTest::addColumn<double>("itemId");
    QTest::addColumn<bool>("doneBefore");
    QTest::newRow("done by status") << QStringLiteral("id_roadmap_offline")
                                    << QStringLiteral("bk_offline_checklist") << 1.0 << true;
    QTest::newRow("done by checked") << QStringLiteral("id_launch_checklist")
                                     << QStringLiteral("bk_checklist_1") << 1.0 << true;
    QTest::newRow("to do") << QStringLiteral("id_roadmap_offline") << QStringLiteral("bk_offline_checklist")
                           << 2.0 << false;
    QTest::newRow("to do without a status")
        << QStringLiteral("id_launch_checklist") << QStringLiteral("bk_checklist_1") << 2.0 << false;
}

// Toggling an item flips whichever rule made it done. Afterwards checked and status agree, and the
// item's text is unchanged. A second toggle brings it back to its starting done state, and an
// unknown item id is refused.
void DevServerBlocksTest::toggleFlipsEitherDoneRule()
{
    QFETCH(QString, ideaId);
    QFETCH(QString, blockId);
    QFETCH(double, itemId);
    QFETCH(bool, doneBefore);
    // Reads the item afresh from the server on each call. If the item is missing it returns an
    // empty object, which done() counts as not done.
    const auto item = [&] {
        for (const QJsonValue &value : contentOf(ideaId, blockId).value(QStringLiteral("items")).toArray()) {
            if (value.toObject().value(QStringLiteral("id")).toDouble() == itemId)
                return value.toObject();
        }
        return QJsonObject();
    };
    // An item counts as done if its status is "done" or if checked is exactly true. A missing
    // member satisfies neither rule.
    const auto done = [](const QJsonObject &entry) {
        return entry.value(QStringLiteral("status")).toString() == QLatin1String("done")
            || entry.value(QStringLiteral("checked")) == QJsonValue(true);
    };
    const QString text = item().value(QStringLiteral("text")).toString();
    QCOMPARE(done(item()), doneBefore);
    // The same arguments are reused for both toggles, so the second call undoes the first on the
    // same item.
    const QJsonObject args {{QStringLiteral("blockId"), blockId}, {QStringLiteral("itemId"), itemId}};
    QVERIFY(mutate(QStringLiteral("blocks:toggleChecklistItem"), args).contains(QStringLiteral("value")));
    QJsonObject after = item();
    QCOMPARE(done(after), !doneBefore);
    // Both members agree afterwards, whichever one made it done before.
    QCOMPARE(after.value(QStringLiteral("checked")), QJsonValue(!doneBefore));
    QCOMPARE(after.value(QStringLiteral("status")).toString(),
        doneBefore ? QStringLiteral("todo") : QStringLiteral("done"));
    QCOMPARE(after.value(QStringLiteral("text")).toString(), text);
    mutate(QStringLiteral("blocks:toggleChecklistItem"), args);
    QCOMPARE(done(item()), doneBefore);
    QVERIFY(mutate(QStringLiteral("blocks:toggleChecklistItem"),
        {{QStringLiteral("blockId"), blockId}, {QStringLiteral("itemId"), 99.0}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("Item not found")));
}

// Lists recent decisions by their text. Finalising a draft puts it at the front of that list, and
// reopening takes it out again. Only highlight blocks can be finalised.
void DevServerBlocksTest::finaliseAndReopenFeedRecentDecisions()
{
    const auto decided
        = [this] { return idsOf(query(QStringLiteral("hub:recentDecisions")), QStringLiteral("text")); };
    const QString text = QStringLiteral("Conflicts show a notice instead of merging silently");
    QVERIFY(!decided().contains(text));
    QVERIFY(mutate(QStringLiteral("blocks:finalizeDecision"),
        {{QStringLiteral("blockId"), QStringLiteral("bk_offline_draft")}})
                .contains(QStringLiteral("value")));
    QCOMPARE(contentOf(QStringLiteral("id_roadmap_offline"), QStringLiteral("bk_offline_draft"))
                 .value(QStringLiteral("status"))
                 .toString(),
        QStringLiteral("final"));
    // The new decision comes first, so recent decisions are ordered with the latest finalisation
    // at the front. It carries its idea and that idea's space.
    QCOMPARE(decided().first(), text);
    const QJsonObject latest = query(QStringLiteral("hub:recentDecisions")).toArray().first().toObject();
    QCOMPARE(latest.value(QStringLiteral("ideaId")).toString(), QStringLiteral("id_roadmap_offline"));
    QCOMPARE(latest.value(QStringLiteral("spaceId")).toString(), QStringLiteral("sp_roadmap"));

    // After reopening, the test only requires that the status is no longer final; it does not fix
    // which status it becomes.
    QVERIFY(mutate(QStringLiteral("blocks:reopenDecision"),
        {{QStringLiteral("blockId"), QStringLiteral("bk_offline_draft")}})
                .contains(QStringLiteral("value")));
    QVERIFY(contentOf(QStringLiteral("id_roadmap_offline"), QStringLiteral("bk_offline_draft"))
                .value(QStringLiteral("status"))
                .toString()
        != QLatin1String("final"));
    QVERIFY(!decided().contains(text));
    // The demo's final decision is among the recent ones until it is reopened.
    QVERIFY(decided().contains(QStringLiteral("Offline mode ships in Q3, behind a setting")));
    mutate(QStringLiteral("blocks:reopenDecision"),
        {{QStringLiteral("blockId"), QStringLiteral("bk_offline_decision")}});
    QVERIFY(!decided().contains(QStringLiteral("Offline mode ships in Q3, behind a setting")));
    // Finalising a poll is refused because only highlight blocks hold decisions.
    QVERIFY(mutate(QStringLiteral("blocks:finalizeDecision"),
        {{QStringLiteral("blockId"), QStringLiteral("bk_offline_poll")}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("not a highlight")));
}

// Removing a block hides it from its idea's list and from search, and it refuses writes. Restoring
// must return exactly the original list, so the block goes back to its old position rather than to
// the end.
void DevServerBlocksTest::removeAndRestoreKeepThePlace()
{
    const QString idea = QStringLiteral("id_roadmap_offline");
    const QStringList before = idsOf(blocksOf(idea));
    QVERIFY(mutate(
        QStringLiteral("blocks:remove"), {{QStringLiteral("blockId"), QStringLiteral("bk_offline_poll")}})
                .contains(QStringLiteral("value")));
    QStringList without = before;
    without.removeAll(QStringLiteral("bk_offline_poll"));
    QCOMPARE(idsOf(blocksOf(idea)), without);
    // The search phrase is expected to match nothing while the poll is removed, so removed blocks
    // are left out of search results.
    QVERIFY(query(QStringLiteral("search:query"), {{QStringLiteral("q"), QStringLiteral("Which platforms")}})
                .toObject()
                .value(QStringLiteral("results"))
                .toArray()
                .isEmpty());
    // A deleted block takes no more writes until it is back.
    QVERIFY(mutate(QStringLiteral("blocks:setPollVote"),
        {{QStringLiteral("blockId"), QStringLiteral("bk_offline_poll")}, {QStringLiteral("optionId"), 2.0},
            {QStringLiteral("on"), true}})
                .contains(QStringLiteral("error")));
    QVERIFY(mutate(
        QStringLiteral("blocks:restore"), {{QStringLiteral("blockId"), QStringLiteral("bk_offline_poll")}})
                .contains(QStringLiteral("value")));
    // The block reappears where it was, matching the creation-time ordering checked in
    // demoBlocksCoverEveryType.
    QCOMPARE(idsOf(blocksOf(idea)), before);
}

// The same user reports the same block three times with each accepted reason. All three reports
// are kept, in the order they were made.
void DevServerBlocksTest::reportsAreKept()
{
    for (const QString &reason : {QStringLiteral("spam"), QStringLiteral("abuse"), QStringLiteral("other")}) {
        QVERIFY(mutate(QStringLiteral("moderation:report"),
            {{QStringLiteral("blockId"), QStringLiteral("bk_offline_aside")},
                {QStringLiteral("reason"), reason}})
                    .contains(QStringLiteral("value")));
    }
    // A reason outside the accepted three is refused, and it adds no report: the list below still
    // holds exactly three.
    QVERIFY(mutate(QStringLiteral("moderation:report"),
        {{QStringLiteral("blockId"), QStringLiteral("bk_offline_aside")},
            {QStringLiteral("reason"), QStringLiteral("boring")}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("Unknown reason")));
    // Each report records the block and the reporter us_demo. The reasons are compared in the
    // order they were submitted.
    const QJsonArray reports = query(QStringLiteral("moderation:listMyReports")).toArray();
    QCOMPARE(idsOf(reports, QStringLiteral("reason")),
        (QStringList {QStringLiteral("spam"), QStringLiteral("abuse"), QStringLiteral("other")}));
    for (const QJsonValue &report : reports) {
        QCOMPARE(report.toObject().value(QStringLiteral("blockId")).toString(),
            QStringLiteral("bk_offline_aside"));
        QCOMPARE(report.toObject().value(QStringLiteral("reporterId")).toString(), QStringLiteral("us_demo"));
    }
    // Nothing shows in the block itself, and others do not see the reports.
    QVERIFY(query(QStringLiteral("moderation:listMyReports"), {}, QStringLiteral("user_omar"))
                .toArray()
                .isEmpty());
    QVERIFY(!findById(blocksOf(QStringLiteral("id_roadmap_offline")), QStringLiteral("bk_offline_aside"))
                 .isEmpty());
}

// Asks for the caller's checklist actions one page at a time, with an optional cursor and subject.
// includeDone chooses whether ticked items are returned.
void DevServerBlocksTest::myActionsArePagedAndFollowTicks()
{
    const auto actions
        = [this](double numItems, bool includeDone, const QJsonValue &cursor = QJsonValue::Null,
              const QJsonValue &subject = QJsonValue::Undefined) {
              return query(QStringLiteral("outcomes:getMyActions"),
                  {{QStringLiteral("paginationOpts"), pageOpts(numItems, cursor)},
                      {QStringLiteral("includeDone"), includeDone}},
                  subject)
                  .toObject();
          };
    // A page size of 50 is expected to return every open action at once. At least five are
    // required, spread over at least three spaces.
    const QJsonArray open = actions(50, false).value(QStringLiteral("page")).toArray();
    QVERIFY(open.size() >= 5);
    QSet<QString> spaces;
    // Starts below any due date. Once an action without a due date is seen, previousDue becomes
    // HUGE_VAL, so any dated action after it fails the check. With dues 10, 20 and then none, a
    // later due of 30 would fail because 30 < HUGE_VAL.
    double previousDue = -1;
    for (const QJsonValue &value : open) {
        const QJsonObject action = value.toObject();
        QCOMPARE(action.value(QStringLiteral("done")), QJsonValue(false));
        for (const QString &member :
            {QStringLiteral("text"), QStringLiteral("blockId"), QStringLiteral("spaceId"),
                QStringLiteral("spaceTopic"), QStringLiteral("ideaId"), QStringLiteral("ideaTitle")})
            QVERIFY2(!action.value(member).toString().isEmpty(), qPrintable(member));
        QVERIFY(action.value(QStringLiteral("itemId")).isDouble());
        if (action.value(QStringLiteral("dueAt")).isDouble()) {
            QVERIFY(action.value(QStringLiteral("dueAt")).toDouble() >= previousDue);
            previousDue = action.value(QStringLiteral("dueAt")).toDouble();
        } else {
            previousDue = HUGE_VAL; // those without a due date come last
        }
        spaces.insert(action.value(QStringLiteral("spaceId")).toString());
    }
    QVERIFY(spaces.size() >= 3);
    // An item assigned to another user is absent from the default subject's list but present in
    // that user's list, as checked further on.
    QVERIFY(
        !idsOf(open, QStringLiteral("text")).contains(QStringLiteral("Draft the release note"))); // Omar's

    // Including done items must return strictly more rows, among them an item known to be ticked
    // in the demo data.
    const QJsonArray all = actions(50, true).value(QStringLiteral("page")).toArray();
    QVERIFY(all.size() > open.size());
    QVERIFY(idsOf(all, QStringLiteral("text")).contains(QStringLiteral("Write the sync design note")));

    // Pages of two follow each other to the end.
    QStringList paged;
    QJsonValue cursor = QJsonValue::Null;
    // The guard caps the loop at 20 pages, so a cursor that never reports isDone cannot loop
    // forever. With seven open actions, pages of 2, 2, 2 and 1 would be fetched, and the fourth
    // reports isDone.
    for (int guard = 0; guard < 20; ++guard) {
        const QJsonObject page = actions(2, false, cursor);
        QVERIFY(page.value(QStringLiteral("page")).toArray().size() <= 2);
        paged += idsOf(page.value(QStringLiteral("page")));
        cursor = page.value(QStringLiteral("continueCursor"));
        if (page.value(QStringLiteral("isDone")).toBool())
            break;
    }
    // The pages joined together must equal the single large page, item for item and in the same
    // order.
    QCOMPARE(paged, idsOf(open));
    // A cursor past every item gives an empty page with isDone true, rather than an error.
    const QJsonObject beyond = actions(50, false, QStringLiteral("2147483647"));
    QVERIFY(beyond.value(QStringLiteral("page")).toArray().isEmpty());
    QCOMPARE(beyond.value(QStringLiteral("isDone")), QJsonValue(true));

    // Ticking an action takes it off the open list and changes the checklist in its idea.
    const QJsonObject first = open.first().toObject();
    QVERIFY(mutate(QStringLiteral("blocks:toggleChecklistItem"),
        {{QStringLiteral("blockId"), first.value(QStringLiteral("blockId"))},
            {QStringLiteral("itemId"), first.value(QStringLiteral("itemId"))}})
                .contains(QStringLiteral("value")));
    QVERIFY(!idsOf(actions(50, false).value(QStringLiteral("page")))
                 .contains(first.value(QStringLiteral("_id")).toString()));
    QCOMPARE(findById(actions(50, true).value(QStringLiteral("page")),
                 first.value(QStringLiteral("_id")).toString())
                 .value(QStringLiteral("done")),
        QJsonValue(true));

    QVERIFY(
        idsOf(actions(50, true, QJsonValue::Null, QStringLiteral("user_omar")).value(QStringLiteral("page")),
            QStringLiteral("text"))
            .contains(QStringLiteral("Draft the release note")));
    // A page size of 0 is refused. The raw reply from the test endpoint carries the refusal in its
    // errorMessage, which must name numItems.
    QVERIFY(
        m_server
            .post(QStringLiteral("/_test/query"),
                {{QStringLiteral("path"), QStringLiteral("outcomes:getMyActions")},
                    {QStringLiteral("args"), QJsonObject {{QStringLiteral("paginationOpts"), pageOpts(0)}}}})
            .value(QStringLiteral("errorMessage"))
            .toString()
            .contains(QStringLiteral("numItems")));
}

// Each row gives a search phrase, the expected result kind and the id of the matching block, or of
// the idea for idea rows. The phrases come from answers, rationales, pros and cons, file names,
// checklist items, link titles and idea bodies, in English and Arabic.
void DevServerBlocksTest::searchCoversBlocksOfBothLanguages_data()
{
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("id"); // the block's id, or the idea's for an idea
    QTest::newRow("answer") << QStringLiteral("200 MB cap") << QStringLiteral("comment")
                            << QStringLiteral("bk_offline_concern");
    QTest::newRow("decision rationale")
        << QStringLiteral("learn from early users") << QStringLiteral("highlight")
        << QStringLiteral("bk_offline_decision");
    QTest::newRow("pros and cons") << QStringLiteral("top request from sales") << QStringLiteral("pros-cons")
                                   << QStringLiteral("bk_offline_proscons");
    QTest::newRow("file name") << QStringLiteral("diagram.pdf") << QStringLiteral("file")
                               << QStringLiteral("bk_offline_file");
    QTest::newRow("checklist item") << QStringLiteral("slow network") << QStringLiteral("checklist")
                                    << QStringLiteral("bk_offline_checklist");
    QTest::newRow("arabic comment") << QStringLiteral("يوم احتياطي") << QStringLiteral("comment")
                                    << QStringLiteral("bk_launch_support");
    QTest::newRow("arabic poll option")
        << QStringLiteral("الثلاثاء") << QStringLiteral("poll") << QStringLiteral("bk_launch_poll_closed");
    QTest::newRow("arabic link title")
        << QStringLiteral("صفحة الإطلاق") << QStringLiteral("link") << QStringLiteral("bk_launch_link");
    QTest::newRow("english body") << QStringLiteral("kept on the device") << QStringLiteral("idea")
                                  << QStringLiteral("id_roadmap_offline");
    QTest::newRow("arabic body") << QStringLiteral("الإطلاق الهادئ") << QStringLiteral("idea")
                                 << QStringLiteral("id_launch_checklist");
}

// Searches with a limit of 50. Idea rows are matched by ideaId and all other kinds by blockId. A
// matching row must have a snippet containing the phrase regardless of case, plus an idea title
// and a space id.
void DevServerBlocksTest::searchCoversBlocksOfBothLanguages()
{
    QFETCH(QString, q);
    QFETCH(QString, kind);
    QFETCH(QString, id);
    const QJsonArray results
        = query(QStringLiteral("search:query"), {{QStringLiteral("q"), q}, {QStringLiteral("limit"), 50.0}})
              .toObject()
              .value(QStringLiteral("results"))
              .toArray();
    bool found = false;
    for (const QJsonValue &value : results) {
        const QJsonObject row = value.toObject();
        const QString rowId
            = row.value(kind == QLatin1String("idea") ? QStringLiteral("ideaId") : QStringLiteral("blockId"))
                  .toString();
        if (row.value(QStringLiteral("kind")).toString() == kind && rowId == id) {
            found = true;
            QVERIFY(row.value(QStringLiteral("snippet")).toString().contains(q, Qt::CaseInsensitive));
            QVERIFY(!row.value(QStringLiteral("ideaTitle")).toString().isEmpty());
            QVERIFY(!row.value(QStringLiteral("spaceId")).toString().isEmpty());
        }
    }
    // On failure, the message prints the whole result array compactly so the rows actually
    // returned can be inspected.
    QVERIFY2(found, qPrintable(QJsonDocument(results).toJson(QJsonDocument::Compact)));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(DevServerBlocksTest)
#include "tst_devserverblocks.moc"
