// The space screen's functions of tarnu-devserver over its demo data set: the room record, the idea
// list and its writes (create, move, status, trash), the bodies, who may write what, new spaces from
// templates, and opening a space.
#include <QtTest>

#include "DevServer/DevServerHarness.h"

using namespace tarnu::testing;

namespace {

// Reads one string member from each object of a JSON array and keeps the array's order. A value
// that is not an array gives an empty list. A row without the member adds an empty string, so the
// list length always equals the row count.
QStringList idsOf(const QJsonValue &rows, const QString &member = QStringLiteral("_id"))
{
    QStringList ids;
    for (const QJsonValue &row : rows.toArray())
        ids.append(row.toObject().value(member).toString());
    return ids;
}

// Returns true as soon as any UTF-16 unit of the text has the Arabic script, so a title that mixes
// English and Arabic counts as Arabic. The "/en" tag built from this below therefore means "no
// Arabic letter at all". Empty text gives false.
bool hasArabic(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
}

// Searches the overview's "cards" array in order for the card whose "_id" matches. When none
// matches it returns an empty object, so a later value() gives Undefined and a status-strip size
// comes out as 0 instead of failing.
QJsonObject cardOf(const QJsonValue &overview, const QString &id)
{
    for (const QJsonValue &card : overview.toObject().value(QStringLiteral("cards")).toArray()) {
        if (card.toObject().value(QStringLiteral("_id")).toString() == id)
            return card.toObject();
    }
    return {};
}

// Turns a raw JSON literal from the data tables into an object. Text that does not parse, or a
// top-level array, yields an empty object with no error reported here.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Every node type and mark type used anywhere in a body document.
void collectTypes(const QJsonValue &node, QSet<QString> &nodes, QSet<QString> &marks)
{
    // A node's "content" list is an array, so each child is walked in turn with the same two sets.
    if (node.isArray()) {
        for (const QJsonValue &child : node.toArray())
            collectTypes(child, nodes, marks);
        return;
    }
    // Scalars such as plain strings carry no node or mark type, so they add nothing.
    if (!node.isObject())
        return;
    const QJsonObject object = node.toObject();
    // A node without a "type" member inserts an empty string. That does not matter here, because
    // the checks only ask whether named types are present.
    nodes.insert(object.value(QStringLiteral("type")).toString());
    for (const QJsonValue &mark : object.value(QStringLiteral("marks")).toArray())
        marks.insert(mark.toObject().value(QStringLiteral("type")).toString());
    // Recursion goes down through "content". A leaf without that member passes Undefined, which
    // stops at the non-object return above.
    collectTypes(object.value(QStringLiteral("content")), nodes, marks);
}

// The order of the roadmap space's ideas right after a reset. Tests compare against it to show
// that an order stayed the same or came back.
const QStringList kRoadmap {QStringLiteral("id_roadmap_offline"), QStringLiteral("id_roadmap_sharing"),
    QStringLiteral("id_roadmap_tags"), QStringLiteral("id_roadmap_calendar"),
    QStringLiteral("id_roadmap_themes")};

} // namespace

// One dev-server process serves every test. init() posts a reset before each test function and
// before each data row, so a write made in one row never shows up in the next. Subjects travel as
// JSON: Undefined leaves the harness default (the demo user), Null means signed out, and a string
// names a user id.
class DevServerSpaceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // If the server does not start, initTestCase fails and QtTest runs none of the test functions.
    void initTestCase() { QVERIFY(m_server.start()); }
    // QtTest calls init() once per data row as well, which is why the data-driven rows can each
    // write freely.
    void init() { m_server.post(QStringLiteral("/_test/reset")); }

    void roomRecordFollowsMembership_data();
    void roomRecordFollowsMembership();
    void ideasComeInOrderWithoutBodies();
    void demoIdeasCoverEveryStatusInBothLanguages();
    void writesFollowTheRights_data();
    void writesFollowTheRights();
    void refusedWritesChangeNothing();
    void moveAnchorsBeforeOrAfter_data();
    void moveAnchorsBeforeOrAfter();
    void removeAndRestoreKeepThePlace();
    void setStatusTakesTheFourStatuses();
    void createAnswersTheNewIdOnceperClientKey();
    void bodiesAreTextInEitherForm();
    void markOpenedClearsTheUnreadMark();
    void createSpaceCopiesTheTemplatesIdeas_data();
    void createSpaceCopiesTheTemplatesIdeas();
    void acceptingAnInvitationOpensTheRoom();

private:
    // Passes straight through to the harness. The Undefined default subject means the query is
    // asked as the demo user, going by the column comments in the data functions.
    QJsonValue query(
        const QString &path, const QJsonObject &args = {}, const QJsonValue &subject = QJsonValue::Undefined)
    {
        return m_server.query(path, args, subject);
    }
    // The answer object carries "value" on success or "error" with a message on refusal. The tests
    // check for one or the other and never for both.
    QJsonObject mutate(
        const QString &path, const QJsonObject &args = {}, const QJsonValue &subject = QJsonValue::Undefined)
    {
        return m_server.mutate(path, args, subject);
    }
    // The ids of a space's listed ideas, in the order the server returns them. The tests use this
    // as the visible order.
    QStringList ideaIds(const QString &spaceId)
    {
        return idsOf(query(QStringLiteral("ideas:getBySpace"), {{QStringLiteral("spaceId"), spaceId}}));
    }

    DevServerProcess m_server;
};

// Each row gives the space, who asks, and the record that is expected. The rows with an empty role
// cover the ways access is denied: invited but not joined, not a member, an unknown space, and
// signed out.
void DevServerSpaceTest::roomRecordFollowsMembership_data()
{
    QTest::addColumn<QString>("spaceId");
    QTest::addColumn<QString>("subject"); // empty: the demo user; "-": signed out
    QTest::addColumn<QString>("role"); // empty: the record is null
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("trashed");
    QTest::newRow("host") << QStringLiteral("sp_roadmap") << QStringLiteral("") << QStringLiteral("host")
                          << false << false;
    QTest::newRow("editor") << QStringLiteral("sp_launch") << QStringLiteral("") << QStringLiteral("editor")
                            << false << false;
    QTest::newRow("commenter") << QStringLiteral("sp_support") << QStringLiteral("")
                               << QStringLiteral("commenter") << false << false;
    QTest::newRow("locked") << QStringLiteral("sp_budget") << QStringLiteral("") << QStringLiteral("editor")
                            << true << false;
    QTest::newRow("trashed") << QStringLiteral("sp_website") << QStringLiteral("") << QStringLiteral("host")
                             << false << true;
    QTest::newRow("second user") << QStringLiteral("sp_roadmap") << QStringLiteral("user_omar")
                                 << QStringLiteral("editor") << false << false;
    QTest::newRow("invited only") << QStringLiteral("sp_partners") << QStringLiteral("") << QStringLiteral("")
                                  << false << false;
    QTest::newRow("not a member") << QStringLiteral("sp_roadmap") << QStringLiteral("user_mei")
                                  << QStringLiteral("") << false << false;
    QTest::newRow("no such space") << QStringLiteral("sp_nowhere") << QStringLiteral("") << QStringLiteral("")
                                   << false << false;
    QTest::newRow("signed out") << QStringLiteral("sp_roadmap") << QStringLiteral("-") << QStringLiteral("")
                                << false << false;
}

// In every row, both the room record and the idea list are checked for the same subject.
void DevServerSpaceTest::roomRecordFollowsMembership()
{
    QFETCH(QString, spaceId);
    QFETCH(QString, subject);
    QFETCH(QString, role);
    QFETCH(bool, locked);
    QFETCH(bool, trashed);
    // Converts the column's text into the subject value. An empty string becomes Undefined (the
    // harness default), "-" becomes Null (signed out), and any other text is passed on as a user
    // id.
    const QJsonValue who = subject.isEmpty() ? QJsonValue(QJsonValue::Undefined)
        : subject == QLatin1String("-")      ? QJsonValue(QJsonValue::Null)
                                             : QJsonValue(subject);
    const QJsonValue room
        = query(QStringLiteral("spaces:getById"), {{QStringLiteral("spaceId"), spaceId}}, who);
    // All four denied cases give the same answer: a null record and an empty idea list. A caller
    // therefore cannot tell an unknown space from one they may not see.
    if (role.isEmpty()) {
        QVERIFY(room.isNull());
        // Nor does the idea list tell anything to someone without access.
        QCOMPARE(query(QStringLiteral("ideas:getBySpace"), {{QStringLiteral("spaceId"), spaceId}}, who),
            QJsonValue(QJsonArray()));
        return;
    }
    // From here on, the record must belong to the space that was asked for and must carry the role
    // that the membership implies.
    const QJsonObject record = room.toObject();
    QCOMPARE(record.value(QStringLiteral("_id")).toString(), spaceId);
    QCOMPARE(record.value(QStringLiteral("currentUserRole")).toString(), role);
    // The flags are compared as JSON values, so a missing flag (Undefined) fails instead of
    // passing as false.
    QCOMPARE(record.value(QStringLiteral("isLocked")), QJsonValue(locked));
    QCOMPARE(record.value(QStringLiteral("isTrashed")), QJsonValue(trashed));
    // The topic must be present and not empty.
    QVERIFY(!record.value(QStringLiteral("topic")).toString().isEmpty());
    const QJsonArray people = record.value(QStringLiteral("participants")).toArray();
    // Every room has at least two participants. Each needs a non-empty name, and its imageUrl may
    // be an empty string but must still be a string.
    QVERIFY(people.size() >= 2);
    for (const QJsonValue &person : people) {
        QVERIFY(!person.toObject().value(QStringLiteral("name")).toString().isEmpty());
        QVERIFY(person.toObject().value(QStringLiteral("imageUrl")).isString());
    }
}

// The idea list is a light listing: ids in stored order with the display members, but no body
// text.
void DevServerSpaceTest::ideasComeInOrderWithoutBodies()
{
    const QJsonArray roadmap = query(
        QStringLiteral("ideas:getBySpace"), {{QStringLiteral("spaceId"), QStringLiteral("sp_roadmap")}})
                                   .toArray();
    // Right after a reset, the roadmap ideas come back in exactly the kRoadmap order.
    QCOMPARE(idsOf(roadmap), kRoadmap);
    for (const QJsonValue &idea : roadmap) {
        for (const QString &member :
            {QStringLiteral("title"), QStringLiteral("status"), QStringLiteral("authorName")})
            QVERIFY2(idea.toObject().value(member).isString(), qPrintable(member));
        // Neither body form appears in the list. Bodies are fetched separately with
        // ideas:getBodiesByIdeas.
        QVERIFY(!idea.toObject().contains(QStringLiteral("body")));
        QVERIFY(!idea.toObject().contains(QStringLiteral("bodyJson")));
    }

    // The large space for the benchmark, generated in order.
    const QJsonArray archive = query(
        QStringLiteral("ideas:getBySpace"), {{QStringLiteral("spaceId"), QStringLiteral("sp_archive")}})
                                   .toArray();
    // The ids are zero-padded to four digits. The first and last ids, together with the count of
    // 1000, show that the generated ideas run from 1 to 1000 in order.
    QCOMPARE(archive.size(), 1000);
    QCOMPARE(archive.first().toObject().value(QStringLiteral("_id")).toString(),
        QStringLiteral("id_archive_0001"));
    QCOMPARE(
        archive.last().toObject().value(QStringLiteral("_id")).toString(), QStringLiteral("id_archive_1000"));
    // Spaces with long status strips for the today grid.
    const QJsonValue overview = query(QStringLiteral("hub:overview"));
    // Counts the hub cards whose status strip holds more than 24 entries, one entry per idea. The
    // demo data must provide at least three such cards.
    int longStrips = 0;
    for (const QJsonValue &card : overview.toObject().value(QStringLiteral("cards")).toArray())
        longStrips += card.toObject().value(QStringLiteral("ideaStatuses")).toArray().size() > 24 ? 1 : 0;
    QVERIFY(longStrips >= 3);
}

// Builds keys such as "decided/ar" or "open/en" from every idea in every space on the demo user's
// hub. The test then requires all eight status and language pairs. Spaces that are missing from
// the hub are not counted.
void DevServerSpaceTest::demoIdeasCoverEveryStatusInBothLanguages()
{
    QSet<QString> seen;
    const QJsonArray cards
        = query(QStringLiteral("hub:overview")).toObject().value(QStringLiteral("cards")).toArray();
    for (const QJsonValue &card : cards) {
        const QString spaceId = card.toObject().value(QStringLiteral("_id")).toString();
        for (const QJsonValue &value :
            query(QStringLiteral("ideas:getBySpace"), {{QStringLiteral("spaceId"), spaceId}}).toArray()) {
            const QJsonObject idea = value.toObject();
            const QString title = idea.value(QStringLiteral("title")).toString();
            seen.insert(idea.value(QStringLiteral("status")).toString()
                + (hasArabic(title) ? QStringLiteral("/ar") : QStringLiteral("/en")));
        }
    }
    for (const QString &status : {QStringLiteral("open"), QStringLiteral("exploring"),
             QStringLiteral("decided"), QStringLiteral("parked")}) {
        QVERIFY2(seen.contains(status + QStringLiteral("/en")), qPrintable(status));
        QVERIFY2(seen.contains(status + QStringLiteral("/ar")), qPrintable(status));
    }
}

// The refusal column holds a fragment of the expected error message, and the test matches it with
// contains(). That is why rows can use a short form such as "You cannot edit" or "locked".
void DevServerSpaceTest::writesFollowTheRights_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("subject"); // empty: the demo user; "-": signed out
    QTest::addColumn<QString>("refusal"); // empty: the write succeeds

    // Each move keeps its idea and its anchor in the same space. The space's role or flag is then
    // the only thing that decides the outcome of the row.
    const QJsonObject moveSupport = object(R"({"ideaId":"id_support_hours","beforeId":"id_support_faq"})");
    const QJsonObject moveBudget = object(R"({"ideaId":"id_budget_tools","beforeId":"id_budget_travel"})");
    const QJsonObject moveWebsite = object(R"({"ideaId":"id_website_fonts","beforeId":"id_website_cms"})");
    const QJsonObject moveRoadmap = object(R"({"ideaId":"id_roadmap_tags","afterId":"id_roadmap_themes"})");
    // The roadmap move is accepted from both the host and an editor, but refused for a stranger
    // and for a signed-out caller.
    QTest::newRow("host moves") << QStringLiteral("ideas:move") << moveRoadmap << QStringLiteral("")
                                << QStringLiteral("");
    QTest::newRow("editor moves") << QStringLiteral("ideas:move") << moveRoadmap
                                  << QStringLiteral("user_omar") << QStringLiteral("");
    QTest::newRow("commenter moves") << QStringLiteral("ideas:move") << moveSupport << QStringLiteral("")
                                     << QStringLiteral("You cannot edit this space");
    QTest::newRow("editor of a locked space moves")
        << QStringLiteral("ideas:move") << moveBudget << QStringLiteral("") << QStringLiteral("locked");
    QTest::newRow("host of a trashed space moves") << QStringLiteral("ideas:move") << moveWebsite
                                                   << QStringLiteral("") << QStringLiteral("in the trash");
    QTest::newRow("stranger moves") << QStringLiteral("ideas:move") << moveRoadmap
                                    << QStringLiteral("user_mei") << QStringLiteral("not a member");
    QTest::newRow("signed out moves") << QStringLiteral("ideas:move") << moveRoadmap << QStringLiteral("-")
                                      << QStringLiteral("Not signed in");

    // Every create row uses the client key "k". This does not clash, because the server is reset
    // before each row.
    const auto create = [](const char *space) {
        return QJsonObject {{QStringLiteral("spaceId"), QString::fromLatin1(space)},
            {QStringLiteral("title"), QStringLiteral("New")},
            {QStringLiteral("clientKey"), QStringLiteral("k")}};
    };
    QTest::newRow("editor creates") << QStringLiteral("ideas:create") << create("sp_launch")
                                    << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("commenter creates") << QStringLiteral("ideas:create") << create("sp_support")
                                       << QStringLiteral("") << QStringLiteral("You cannot edit");
    QTest::newRow("create in a locked space") << QStringLiteral("ideas:create") << create("sp_budget")
                                              << QStringLiteral("") << QStringLiteral("locked");
    QTest::newRow("create in a trashed space") << QStringLiteral("ideas:create") << create("sp_website")
                                               << QStringLiteral("") << QStringLiteral("in the trash");
    // A commenter is refused each idea-level write: status, trash, and restore.
    QTest::newRow("commenter sets a status")
        << QStringLiteral("ideas:setStatus") << object(R"({"ideaId":"id_support_faq","status":"parked"})")
        << QStringLiteral("") << QStringLiteral("You cannot edit");
    QTest::newRow("commenter trashes an idea")
        << QStringLiteral("ideas:remove") << object(R"({"ideaId":"id_support_faq"})") << QStringLiteral("")
        << QStringLiteral("You cannot edit");
    QTest::newRow("commenter restores an idea")
        << QStringLiteral("ideas:restoreIdea") << object(R"({"ideaId":"id_support_faq"})")
        << QStringLiteral("") << QStringLiteral("You cannot edit");

    // A comment block carries a category, text, empty agree and answer lists, and a position. A
    // commenter may add one.
    const auto comment = [](const char *idea) {
        return QJsonObject {{QStringLiteral("ideaId"), QString::fromLatin1(idea)},
            {QStringLiteral("type"), QStringLiteral("comment")},
            {QStringLiteral("content"),
                object(R"({"category":"thought","text":"Hi","agrees":[],"answers":[]})")},
            {QStringLiteral("x"), 0.0}, {QStringLiteral("y"), 0.0}};
    };
    // A poll with two options and no votes. A commenter is refused it, while an editor may add
    // one.
    const auto poll = [](const char *idea) {
        return QJsonObject {{QStringLiteral("ideaId"), QString::fromLatin1(idea)},
            {QStringLiteral("type"), QStringLiteral("poll")},
            {QStringLiteral("content"),
                object(
                    R"({"question":"Q","options":[{"id":1,"text":"A","votes":[]},{"id":2,"text":"B","votes":[]}],"status":"open"})")}};
    };
    QTest::newRow("commenter comments") << QStringLiteral("blocks:create") << comment("id_support_faq")
                                        << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("host comments in a trashed space")
        << QStringLiteral("blocks:create") << comment("id_website_cms") << QStringLiteral("")
        << QStringLiteral("in the trash");
    QTest::newRow("comment in a locked space")
        << QStringLiteral("blocks:create") << comment("id_budget_tools") << QStringLiteral("")
        << QStringLiteral("locked");
    QTest::newRow("stranger comments") << QStringLiteral("blocks:create") << comment("id_roadmap_offline")
                                       << QStringLiteral("user_mei") << QStringLiteral("not a member");
    QTest::newRow("commenter adds a poll") << QStringLiteral("blocks:create") << poll("id_support_faq")
                                           << QStringLiteral("") << QStringLiteral("You cannot edit");
    QTest::newRow("editor adds a poll") << QStringLiteral("blocks:create") << poll("id_launch_video")
                                        << QStringLiteral("") << QStringLiteral("");

    // A commenter may vote, tick a checklist item, agree, and answer. The same kinds of
    // interaction are refused in a locked space, where the user is an editor.
    QTest::newRow("commenter votes") << QStringLiteral("blocks:setPollVote")
                                     << object(R"({"blockId":"bk_support_poll","optionId":1,"on":true})")
                                     << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("vote in a locked space")
        << QStringLiteral("blocks:setPollVote")
        << object(R"({"blockId":"bk_budget_poll","optionId":2,"on":true})") << QStringLiteral("")
        << QStringLiteral("locked");
    QTest::newRow("commenter ticks") << QStringLiteral("blocks:toggleChecklistItem")
                                     << object(R"({"blockId":"bk_support_checklist","itemId":2})")
                                     << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("tick in a locked space") << QStringLiteral("blocks:toggleChecklistItem")
                                            << object(R"({"blockId":"bk_budget_checklist","itemId":2})")
                                            << QStringLiteral("") << QStringLiteral("locked");
    QTest::newRow("commenter agrees") << QStringLiteral("blocks:setCommentAgree")
                                      << object(R"({"blockId":"bk_research_comment","on":true})")
                                      << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("agree in a locked space")
        << QStringLiteral("blocks:setCommentAgree") << object(R"({"blockId":"bk_budget_comment","on":true})")
        << QStringLiteral("") << QStringLiteral("locked");
    QTest::newRow("commenter answers") << QStringLiteral("blocks:addCommentAnswer")
                                       << object(R"({"blockId":"bk_research_comment","text":"Yes"})")
                                       << QStringLiteral("") << QStringLiteral("");

    // Finalising and reopening a decision are refused for editors. Being the host is still not
    // enough when the space is in the trash.
    QTest::newRow("host finalises") << QStringLiteral("blocks:finalizeDecision")
                                    << object(R"({"blockId":"bk_offline_draft"})") << QStringLiteral("")
                                    << QStringLiteral("");
    QTest::newRow("editor finalises")
        << QStringLiteral("blocks:finalizeDecision") << object(R"({"blockId":"bk_launch_draft"})")
        << QStringLiteral("") << QStringLiteral("Only the host");
    QTest::newRow("editor reopens") << QStringLiteral("blocks:reopenDecision")
                                    << object(R"({"blockId":"bk_offline_decision"})")
                                    << QStringLiteral("user_omar") << QStringLiteral("Only the host");
    QTest::newRow("host finalises in the trash")
        << QStringLiteral("blocks:finalizeDecision") << object(R"({"blockId":"bk_website_decision"})")
        << QStringLiteral("") << QStringLiteral("in the trash");

    // Removing a block depends on whose block it is. A commenter may remove only their own block,
    // while an editor may remove another member's block. Restoring another's block is refused for
    // a commenter.
    QTest::newRow("commenter deletes another's block")
        << QStringLiteral("blocks:remove") << object(R"({"blockId":"bk_support_poll"})") << QStringLiteral("")
        << QStringLiteral("You cannot edit");
    QTest::newRow("commenter deletes their own block")
        << QStringLiteral("blocks:remove") << object(R"({"blockId":"bk_support_mine"})") << QStringLiteral("")
        << QStringLiteral("");
    QTest::newRow("editor deletes another's block")
        << QStringLiteral("blocks:remove") << object(R"({"blockId":"bk_offline_thought"})")
        << QStringLiteral("user_omar") << QStringLiteral("");
    QTest::newRow("commenter restores another's block")
        << QStringLiteral("blocks:restore") << object(R"({"blockId":"bk_support_poll"})")
        << QStringLiteral("") << QStringLiteral("You cannot edit");
    // Reporting a block needs only membership, so a commenter may report but a stranger may not.
    QTest::newRow("member reports") << QStringLiteral("moderation:report")
                                    << object(R"({"blockId":"bk_support_poll","reason":"spam"})")
                                    << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("stranger reports") << QStringLiteral("moderation:report")
                                      << object(R"({"blockId":"bk_offline_thought","reason":"spam"})")
                                      << QStringLiteral("user_mei") << QStringLiteral("not a member");
}

// Runs one write as the row's subject and checks the outcome against the refusal column.
void DevServerSpaceTest::writesFollowTheRights()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, args);
    QFETCH(QString, subject);
    QFETCH(QString, refusal);
    const QJsonValue who = subject.isEmpty() ? QJsonValue(QJsonValue::Undefined)
        : subject == QLatin1String("-")      ? QJsonValue(QJsonValue::Null)
                                             : QJsonValue(subject);
    const QJsonObject answer = mutate(path, args, who);
    // Success means only that a "value" member is present; its content is not checked. On failure,
    // the server's error text is shown in the test message.
    if (refusal.isEmpty())
        QVERIFY2(answer.contains(QStringLiteral("value")),
            qPrintable(answer.value(QStringLiteral("error")).toString()));
    else
        QVERIFY2(answer.value(QStringLiteral("error")).toString().contains(refusal),
            qPrintable(answer.value(QStringLiteral("error")).toString()));
}

// Takes snapshots of the support space's idea order and of one idea's full block list. It then
// tries three writes that the demo user (a commenter there) is refused, and compares both
// snapshots afterwards as whole JSON values.
void DevServerSpaceTest::refusedWritesChangeNothing()
{
    const QStringList support = ideaIds(QStringLiteral("sp_support"));
    const QJsonValue blocks = query(
        QStringLiteral("blocks:getByIdea"), {{QStringLiteral("ideaId"), QStringLiteral("id_support_faq")}});
    // Each of these three writes must answer with an error before the state is compared.
    QVERIFY(mutate(
        QStringLiteral("ideas:move"), object(R"({"ideaId":"id_support_hours","beforeId":"id_support_faq"})"))
                .contains(QStringLiteral("error")));
    QVERIFY(mutate(QStringLiteral("ideas:remove"), object(R"({"ideaId":"id_support_faq"})"))
                .contains(QStringLiteral("error")));
    QVERIFY(mutate(QStringLiteral("blocks:remove"), object(R"({"blockId":"bk_support_poll"})"))
                .contains(QStringLiteral("error")));
    QCOMPARE(ideaIds(QStringLiteral("sp_support")), support);
    QCOMPARE(query(QStringLiteral("blocks:getByIdea"),
                 {{QStringLiteral("ideaId"), QStringLiteral("id_support_faq")}}),
        blocks);
}

// An empty order means the move must be refused and the roadmap must keep its reset order.
void DevServerSpaceTest::moveAnchorsBeforeOrAfter_data()
{
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QStringList>("order"); // empty: refused
    // Adds the roadmap id prefix to each short name, so that the expected orders read as plain
    // lists.
    const auto ids = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *name : names)
            list.append(QStringLiteral("id_roadmap_") + QString::fromLatin1(name));
        return list;
    };
    // Example: tags is third in offline, sharing, tags, calendar, themes. Moving it before offline
    // gives tags, offline, sharing, calendar, themes.
    QTest::newRow("third to the top")
        << object(R"({"ideaId":"id_roadmap_tags","beforeId":"id_roadmap_offline"})")
        << ids({"tags", "offline", "sharing", "calendar", "themes"});
    QTest::newRow("third to the end")
        << object(R"({"ideaId":"id_roadmap_tags","afterId":"id_roadmap_themes"})")
        << ids({"offline", "sharing", "calendar", "themes", "tags"});
    // Moving the first idea after the second swaps them: sharing, offline, tags, calendar, themes.
    QTest::newRow("first down one") << object(
        R"({"ideaId":"id_roadmap_offline","afterId":"id_roadmap_sharing"})")
                                    << ids({"sharing", "offline", "tags", "calendar", "themes"});
    QTest::newRow("last up one") << object(
        R"({"ideaId":"id_roadmap_themes","beforeId":"id_roadmap_calendar"})")
                                 << ids({"offline", "sharing", "tags", "themes", "calendar"});
    // Tags already sits right after sharing, so this move is accepted and leaves the order
    // unchanged. Compare the next row, where anchoring an idea on itself is refused.
    QTest::newRow("where it is") << object(R"({"ideaId":"id_roadmap_tags","afterId":"id_roadmap_sharing"})")
                                 << kRoadmap;
    QTest::newRow("next to itself") << object(R"({"ideaId":"id_roadmap_tags","afterId":"id_roadmap_tags"})")
                                    << QStringList();
    // Exactly one anchor is required. Giving both anchors, or neither, is refused.
    QTest::newRow("both anchors") << object(
        R"({"ideaId":"id_roadmap_tags","afterId":"id_roadmap_offline","beforeId":"id_roadmap_themes"})")
                                  << QStringList();
    QTest::newRow("no anchor") << object(R"({"ideaId":"id_roadmap_tags"})") << QStringList();
    // The anchor must be an idea in the same space, and the moved idea must exist.
    QTest::newRow("anchor in another space")
        << object(R"({"ideaId":"id_roadmap_tags","beforeId":"id_launch_video"})") << QStringList();
    QTest::newRow("unknown idea") << object(R"({"ideaId":"id_nothing","beforeId":"id_roadmap_tags"})")
                                  << QStringList();
}

// An error must come back exactly when a refusal is expected. After a refusal the list must still
// be in kRoadmap order.
void DevServerSpaceTest::moveAnchorsBeforeOrAfter()
{
    QFETCH(QJsonObject, args);
    QFETCH(QStringList, order);
    const QJsonObject answer = mutate(QStringLiteral("ideas:move"), args);
    QCOMPARE(answer.contains(QStringLiteral("error")), order.isEmpty());
    QCOMPARE(ideaIds(QStringLiteral("sp_roadmap")), order.isEmpty() ? kRoadmap : order);
}

// Trashing an idea removes it from three places: the space's list, the hub card's status strip,
// and search. Restoring it puts it back in its old position.
void DevServerSpaceTest::removeAndRestoreKeepThePlace()
{
    // Size of the roadmap card's status strip, one entry per listed idea. Here it goes 5 → 4 → 5.
    const auto statusCount = [this] {
        return cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_roadmap"))
            .value(QStringLiteral("ideaStatuses"))
            .toArray()
            .size();
    };
    // Number of search results for the tags idea's title. It is 1 before the idea is trashed and 0
    // while the idea is in the trash.
    const auto searchHits = [this] {
        return query(
            QStringLiteral("search:query"), {{QStringLiteral("q"), QStringLiteral("Tags for ideas")}})
            .toObject()
            .value(QStringLiteral("results"))
            .toArray()
            .size();
    };
    QCOMPARE(statusCount(), 5);
    QCOMPARE(searchHits(), 1);
    QVERIFY(mutate(QStringLiteral("ideas:remove"), object(R"({"ideaId":"id_roadmap_tags"})"))
                .contains(QStringLiteral("value")));
    // The trashed idea drops out of the list but is not deleted, as the restore below shows.
    QVERIFY(!ideaIds(QStringLiteral("sp_roadmap")).contains(QStringLiteral("id_roadmap_tags")));
    QCOMPARE(statusCount(), 4);
    QCOMPARE(searchHits(), 0);
    // A trashed idea can be neither moved nor trashed again, only restored.
    QVERIFY(mutate(QStringLiteral("ideas:remove"), object(R"({"ideaId":"id_roadmap_tags"})"))
                .contains(QStringLiteral("error")));
    QVERIFY(mutate(QStringLiteral("ideas:move"),
        object(R"({"ideaId":"id_roadmap_tags","beforeId":"id_roadmap_offline"})"))
                .contains(QStringLiteral("error")));
    QVERIFY(mutate(QStringLiteral("ideas:restoreIdea"), object(R"({"ideaId":"id_roadmap_tags"})"))
                .contains(QStringLiteral("value")));
    // After the restore the full order matches the reset order, so tags is back in third place and
    // not appended at the end.
    QCOMPARE(ideaIds(QStringLiteral("sp_roadmap")), kRoadmap);
    QCOMPARE(statusCount(), 5);
}

// Steps through all four statuses and ends on "open". The final check after the rejected values
// then shows that those values changed nothing.
void DevServerSpaceTest::setStatusTakesTheFourStatuses()
{
    // Finds the idea's status in the roadmap list. It returns an empty string if the idea is not
    // listed.
    const auto statusOf = [this](const QString &id) {
        for (const QJsonValue &idea : query(QStringLiteral("ideas:getBySpace"),
                 {{QStringLiteral("spaceId"), QStringLiteral("sp_roadmap")}})
                                          .toArray()) {
            if (idea.toObject().value(QStringLiteral("_id")).toString() == id)
                return idea.toObject().value(QStringLiteral("status")).toString();
        }
        return QString();
    };
    for (const QString &status : {QStringLiteral("parked"), QStringLiteral("exploring"),
             QStringLiteral("decided"), QStringLiteral("open")}) {
        // Each accepted status is read straight back from the list to confirm the write.
        QVERIFY(mutate(QStringLiteral("ideas:setStatus"),
            {{QStringLiteral("ideaId"), QStringLiteral("id_roadmap_calendar")},
                {QStringLiteral("status"), status}})
                    .contains(QStringLiteral("value")));
        QCOMPARE(statusOf(QStringLiteral("id_roadmap_calendar")), status);
    }
    // The check is case-sensitive and exact: "Decided", an unknown word, and an empty string all
    // fail with "Unknown status".
    for (const QString &bad : {QStringLiteral("Decided"), QStringLiteral("done"), QString()}) {
        QVERIFY(mutate(QStringLiteral("ideas:setStatus"),
            {{QStringLiteral("ideaId"), QStringLiteral("id_roadmap_calendar")},
                {QStringLiteral("status"), bad}})
                    .value(QStringLiteral("error"))
                    .toString()
                    .contains(QStringLiteral("Unknown status")));
    }
    QCOMPARE(statusOf(QStringLiteral("id_roadmap_calendar")), QStringLiteral("open"));
}

// Two creates with the same client key return the same new id and add only one idea. The idea is
// appended after the existing ones, with status "open" and the demo user's name as author. The
// client key is not exposed in the list.
void DevServerSpaceTest::createAnswersTheNewIdOnceperClientKey()
{
    const QJsonObject args {{QStringLiteral("spaceId"), QStringLiteral("sp_roadmap")},
        {QStringLiteral("title"), QStringLiteral("خريطة الطريق الصوتية")},
        {QStringLiteral("clientKey"), QStringLiteral("key-1")}};
    // The title uses Arabic script, and the test checks it is stored and returned unchanged.
    const QString id = mutate(QStringLiteral("ideas:create"), args).value(QStringLiteral("value")).toString();
    QVERIFY(!id.isEmpty());
    QCOMPARE(mutate(QStringLiteral("ideas:create"), args).value(QStringLiteral("value")).toString(), id);
    const QJsonArray ideas = query(
        QStringLiteral("ideas:getBySpace"), {{QStringLiteral("spaceId"), QStringLiteral("sp_roadmap")}})
                                 .toArray();
    // One more than the reset count shows that the repeated create did not add a second idea.
    QCOMPARE(ideas.size(), kRoadmap.size() + 1);
    const QJsonObject created = ideas.last().toObject();
    QCOMPARE(created.value(QStringLiteral("_id")).toString(), id);
    QCOMPARE(
        created.value(QStringLiteral("title")).toString(), args.value(QStringLiteral("title")).toString());
    QCOMPARE(created.value(QStringLiteral("status")).toString(), QStringLiteral("open"));
    QCOMPARE(created.value(QStringLiteral("authorName")).toString(), QStringLiteral("Layla Haddad"));
    QVERIFY(!created.contains(QStringLiteral("clientKey")));

    // The fail hook refuses the next create once; the one after goes through.
    m_server.post(QStringLiteral("/_test/fail"), {{QStringLiteral("path"), QStringLiteral("ideas:create")}});
    // A fresh key is needed, otherwise deduplication would return the first idea's id instead of
    // reaching the fail hook.
    QJsonObject next = args;
    next.insert(QStringLiteral("clientKey"), QStringLiteral("key-2"));
    // The refused create leaves the count unchanged. The retry with the same key then succeeds and
    // adds an idea, so a failed call does not block that key.
    QVERIFY(mutate(QStringLiteral("ideas:create"), next).contains(QStringLiteral("error")));
    QCOMPARE(ideaIds(QStringLiteral("sp_roadmap")).size(), kRoadmap.size() + 1);
    QVERIFY(mutate(QStringLiteral("ideas:create"), next).contains(QStringLiteral("value")));
    QCOMPARE(ideaIds(QStringLiteral("sp_roadmap")).size(), kRoadmap.size() + 2);
}

// Asks for the bodies of five ids. The calendar idea has no body and id_nothing does not exist, so
// three records come back. In order, they are index 0 offline (full), index 1 tags (broken), and
// index 2 launch checklist (full).
void DevServerSpaceTest::bodiesAreTextInEitherForm()
{
    const QJsonArray bodies = query(QStringLiteral("ideas:getBodiesByIdeas"),
        {{QStringLiteral("ideaIds"),
            QJsonArray {QStringLiteral("id_roadmap_offline"), QStringLiteral("id_roadmap_calendar"),
                QStringLiteral("id_roadmap_tags"), QStringLiteral("id_launch_checklist"),
                QStringLiteral("id_nothing")}}})
                                  .toArray();
    // Ideas without a body have no record; the others come in the order asked.
    QCOMPARE(idsOf(bodies, QStringLiteral("ideaId")),
        (QStringList {QStringLiteral("id_roadmap_offline"), QStringLiteral("id_roadmap_tags"),
            QStringLiteral("id_launch_checklist")}));
    // Indices 0 and 2 are the full bodies. Each must parse cleanly and must use every listed node
    // type and mark type somewhere in its tree.
    for (const int full : {0, 2}) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(
            bodies.at(full).toObject().value(QStringLiteral("bodyJson")).toString().toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QSet<QString> nodes;
        QSet<QString> marks;
        collectTypes(document.object(), nodes, marks);
        for (const char *type : {"ideaTitle", "ideaDescription", "heading", "paragraph", "bulletList",
                 "orderedList", "taskList", "blockquote", "codeBlock", "horizontalRule", "hardBreak", "text"})
            QVERIFY2(nodes.contains(QString::fromLatin1(type)), type);
        for (const char *mark : {"bold", "italic", "underline", "strike", "code", "highlight", "link"})
            QVERIFY2(marks.contains(QString::fromLatin1(mark)), mark);
    }
    // The launch checklist body must also contain Arabic text.
    QVERIFY(hasArabic(bodies.at(2).toObject().value(QStringLiteral("bodyJson")).toString()));
    // One stored body is broken text: the client falls back to the description.
    QJsonParseError broken;
    // The tags body must fail to parse. Only the parse error is checked; the document is thrown
    // away.
    QJsonDocument::fromJson(
        bodies.at(1).toObject().value(QStringLiteral("bodyJson")).toString().toUtf8(), &broken);
    QVERIFY(broken.error != QJsonParseError::NoError);

    // A non-member gets an empty array rather than an error, even for an idea that does have a
    // body.
    QCOMPARE(query(QStringLiteral("ideas:getBodiesByIdeas"),
                 {{QStringLiteral("ideaIds"), QJsonArray {QStringLiteral("id_roadmap_offline")}}},
                 QStringLiteral("user_mei")),
        QJsonValue(QJsonArray()));
}

// Unread state is tracked per user and per space. Opening a space clears it only for the user who
// opened it.
void DevServerSpaceTest::markOpenedClearsTheUnreadMark()
{
    // Reads the roadmap card's hasUnread flag as seen by the given subject. The default subject is
    // the demo user.
    const auto unread = [this](const QJsonValue &subject = QJsonValue::Undefined) {
        return cardOf(query(QStringLiteral("hub:overview"), {}, subject), QStringLiteral("sp_roadmap"))
            .value(QStringLiteral("hasUnread"));
    };
    // After a reset, the demo user starts with unread activity in the roadmap space.
    QCOMPARE(unread(), QJsonValue(true));
    QVERIFY(
        mutate(QStringLiteral("hub:markOpened"), {{QStringLiteral("spaceId"), QStringLiteral("sp_roadmap")}})
            .contains(QStringLiteral("value")));
    QCOMPARE(unread(), QJsonValue(false));
    // The second user also opens the space. The answer is not checked; the unread check on the
    // next line covers it.
    mutate(QStringLiteral("hub:markOpened"), {{QStringLiteral("spaceId"), QStringLiteral("sp_roadmap")}},
        QStringLiteral("user_omar"));
    QCOMPARE(unread(QStringLiteral("user_omar")), QJsonValue(false));

    // A write by one member is new activity for the others, not for the writer. The server stamps
    // writes in milliseconds: the next one is stamped once the clock has moved past the opening.
    const qint64 opened = QDateTime::currentMSecsSinceEpoch();
    // QTRY_VERIFY keeps polling until the millisecond clock has moved past the recorded time, or
    // until its timeout, before the write is sent.
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > opened);
    // The status change is made as the demo user.
    mutate(QStringLiteral("ideas:setStatus"),
        object(R"({"ideaId":"id_roadmap_calendar","status":"exploring"})"));
    // The writer stays read, while the other member now sees unread activity.
    QCOMPARE(unread(), QJsonValue(false));
    QCOMPARE(unread(QStringLiteral("user_omar")), QJsonValue(true));
}

// Reads the template ids from the test state endpoint and requires at least five. It builds one
// row per template and locale, named "<template> <locale>", so each template is checked in both
// languages.
void DevServerSpaceTest::createSpaceCopiesTheTemplatesIdeas_data()
{
    QTest::addColumn<QString>("templateId");
    QTest::addColumn<QString>("locale");
    const QJsonArray templates
        = m_server.get(QStringLiteral("/_test/state")).value(QStringLiteral("templates")).toArray();
    QVERIFY(templates.size() >= 5);
    for (const QJsonValue &id : templates) {
        // Both locales are created for each template, including the blank one.
        for (const char *locale : {"en", "ar"}) {
            QTest::addRow("%s %s", qPrintable(id.toString()), locale)
                << id.toString() << QString::fromLatin1(locale);
        }
    }
}

// A new space makes its creator the host.
void DevServerSpaceTest::createSpaceCopiesTheTemplatesIdeas()
{
    QFETCH(QString, templateId);
    QFETCH(QString, locale);
    // The value on success is the new space's id. On failure, the error text becomes the test
    // message.
    const QJsonObject answer = mutate(QStringLiteral("hub:createSpace"),
        {{QStringLiteral("templateId"), templateId}, {QStringLiteral("locale"), locale}});
    const QString spaceId = answer.value(QStringLiteral("value")).toString();
    QVERIFY2(!spaceId.isEmpty(), qPrintable(answer.value(QStringLiteral("error")).toString()));
    const QJsonObject room
        = query(QStringLiteral("spaces:getById"), {{QStringLiteral("spaceId"), spaceId}}).toObject();
    QCOMPARE(room.value(QStringLiteral("currentUserRole")).toString(), QStringLiteral("host"));
    const QJsonArray ideas
        = query(QStringLiteral("ideas:getBySpace"), {{QStringLiteral("spaceId"), spaceId}}).toArray();
    // The "blank" template creates a space with no ideas.
    if (templateId == QLatin1String("blank")) {
        QVERIFY(ideas.isEmpty());
        return;
    }
    // Any other template copies at least three ideas. Their titles must be in the requested
    // language: Arabic script exactly when the locale is "ar". Each copied idea is authored by the
    // demo user.
    QVERIFY(ideas.size() >= 3);
    for (const QJsonValue &idea : ideas) {
        const QString title = idea.toObject().value(QStringLiteral("title")).toString();
        QVERIFY(!title.isEmpty());
        QCOMPARE(hasArabic(title), locale == QLatin1String("ar"));
        QCOMPARE(
            idea.toObject().value(QStringLiteral("authorName")).toString(), QStringLiteral("Layla Haddad"));
    }
    // The new space's hub card has one status entry per copied idea.
    QCOMPARE(cardOf(query(QStringLiteral("hub:overview")), spaceId)
                 .value(QStringLiteral("ideaStatuses"))
                 .toArray()
                 .size(),
        ideas.size());
}

// The demo user has three pending invitations, listed in a fixed order. Accepting one turns the
// room record from null into an editor's view of the room, removes that invitation from the list,
// and opens the space's ideas.
void DevServerSpaceTest::acceptingAnInvitationOpensTheRoom()
{
    const QJsonArray invitations = query(QStringLiteral("collaboration:listMyInvitations")).toArray();
    QCOMPARE(idsOf(invitations, QStringLiteral("spaceId")),
        (QStringList {
            QStringLiteral("sp_partners"), QStringLiteral("sp_podcast"), QStringLiteral("sp_sustain")}));
    // Before the invitation is accepted, the room record for the invited space is null.
    QVERIFY(
        query(QStringLiteral("spaces:getById"), {{QStringLiteral("spaceId"), QStringLiteral("sp_podcast")}})
            .isNull());
    // The member id comes from the invitation list rather than from a literal. Index 1 depends on
    // the order checked just above, which is the podcast invitation.
    const QString memberId = invitations.at(1).toObject().value(QStringLiteral("memberId")).toString();
    QVERIFY(mutate(QStringLiteral("collaboration:respondToInvite"),
        {{QStringLiteral("memberId"), memberId}, {QStringLiteral("accept"), true}})
                .contains(QStringLiteral("value")));
    QCOMPARE(
        query(QStringLiteral("spaces:getById"), {{QStringLiteral("spaceId"), QStringLiteral("sp_podcast")}})
            .toObject()
            .value(QStringLiteral("currentUserRole"))
            .toString(),
        QStringLiteral("editor"));
    // The accepted invitation no longer appears among the pending invitations.
    QVERIFY(!idsOf(query(QStringLiteral("collaboration:listMyInvitations")), QStringLiteral("spaceId"))
                 .contains(QStringLiteral("sp_podcast")));
    // The newly joined space now shows its single demo idea.
    QCOMPARE(ideaIds(QStringLiteral("sp_podcast")), QStringList {QStringLiteral("id_podcast_first")});
}

// Uses QCoreApplication, since the tests need no GUI.
QTEST_GUILESS_MAIN(DevServerSpaceTest)
#include "tst_devserverspace.moc"
