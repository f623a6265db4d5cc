// The overview functions of tarnu-devserver over its demo data set: spaces, notifications,
// invitations, decisions, search, and the writes the client makes on them.
#include <QtTest>

#include <QTemporaryDir>
#include <QUrlQuery>

#include "DevServer/DevServerHarness.h"

using namespace tarnu::testing;

namespace {

// Finds the card with this _id in the overview's cards array; returns an empty object when none
// matches or the value is not an object, which the tests use to mean "not listed".
QJsonObject cardOf(const QJsonValue &overview, const QString &id)
{
    for (const QJsonValue &card : overview.toObject().value(QStringLiteral("cards")).toArray()) {
        if (card.toObject().value(QStringLiteral("_id")).toString() == id)
            return card.toObject();
    }
    return {};
}

// Collects one member of each row, _id by default; a row lacking the member adds an empty string,
// so the list keeps one entry per row.
QStringList idsOf(const QJsonArray &rows, const QString &member = QStringLiteral("_id"))
{
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids.append(row.toObject().value(member).toString());
    return ids;
}

// True when any character of the text is in the Arabic script; used to tell which demo topics are
// in Arabic.
bool hasArabic(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
}

} // namespace

// One server is shared by every slot: initTestCase starts it once and init resets its data before
// each test, so writes made by one test do not reach the next.
class DevServerHubTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() { m_server.post(QStringLiteral("/_test/reset")); }

    void overviewCardsCarryTheUsersFlags_data();
    void overviewCardsCarryTheUsersFlags();
    void demoDataIsBilingualAndVaried();
    void notificationsAreTheUsersOwnNewestFirst();
    void decisionsAndMentionsNameABlockOfTheirIdea();
    void pinArchiveAndOpenChangeOnlyTheirFlag();
    void onlyTheHostMovesASpaceToTheTrashAndBack();
    void createSpaceAcceptsKnownTemplates();
    void createSpaceAcceptsTheCopyTemplates();
    void invitationsCanBeAcceptedOrDeclined();
    void readMarksTouchOnlyTheUsersNotifications();
    void searchFindsSpacesIdeasAndBlocks_data();
    void searchFindsSpacesIdeasAndBlocks();
    void signedOutReadsAreEmptyAndWritesFail();
    void subscribedOverviewFollowsWrites();

private:
    // Posts path, args and, when not Undefined, subject to the test query endpoint; an omitted
    // subject acts as the server's default user, Null as signed out and a string as that user,
    // judging by the tests. A failed answer is logged and its value member, undefined when absent,
    // is still returned.
    QJsonValue query(
        const QString &path, const QJsonObject &args = {}, const QJsonValue &subject = QJsonValue::Undefined)
    {
        QJsonObject body {{QStringLiteral("path"), path}, {QStringLiteral("args"), args}};
        if (!subject.isUndefined())
            body.insert(QStringLiteral("subject"), subject);
        const QJsonObject answer = m_server.post(QStringLiteral("/_test/query"), body);
        if (answer.value(QStringLiteral("status")).toString() != QLatin1String("success"))
            qWarning() << answer;
        return answer.value(QStringLiteral("value"));
    }
    // The result on success; on failure the error message as {"error": text}.
    QJsonObject mutate(
        const QString &path, const QJsonObject &args = {}, const QJsonValue &subject = QJsonValue::Undefined)
    {
        // The result always holds exactly one key, so callers test contains("value") for success
        // or read "error" for the message.
        QJsonObject body {{QStringLiteral("path"), path}, {QStringLiteral("args"), args}};
        if (!subject.isUndefined())
            body.insert(QStringLiteral("subject"), subject);
        const QJsonObject answer = m_server.post(QStringLiteral("/_test/mutate"), body);
        if (answer.value(QStringLiteral("status")).toString() == QLatin1String("success"))
            return {{QStringLiteral("value"), answer.value(QStringLiteral("value"))}};
        return {{QStringLiteral("error"), answer.value(QStringLiteral("errorMessage"))}};
    }

    DevServerProcess m_server;
};

// Each row names a demo space and the flags the default user has on it right after a reset.
void DevServerHubTest::overviewCardsCarryTheUsersFlags_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("archived");
    QTest::addColumn<bool>("unread");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QString>("role");
    QTest::newRow("pinned and unread host")
        << QStringLiteral("sp_roadmap") << true << false << true << false << QStringLiteral("host");
    QTest::newRow("pinned and read") << QStringLiteral("sp_launch") << true << false << false << false
                                     << QStringLiteral("editor");
    QTest::newRow("muted and unread")
        << QStringLiteral("sp_support") << false << false << true << true << QStringLiteral("commenter");
    QTest::newRow("archived") << QStringLiteral("sp_offsite") << false << true << false << false
                              << QStringLiteral("editor");
    QTest::newRow("plain") << QStringLiteral("sp_performance") << false << false << false << false
                           << QStringLiteral("host");
}

void DevServerHubTest::overviewCardsCarryTheUsersFlags()
{
    QFETCH(QString, id);
    QFETCH(bool, pinned);
    QFETCH(bool, archived);
    QFETCH(bool, unread);
    QFETCH(bool, muted);
    QFETCH(QString, role);
    const QJsonObject card = cardOf(query(QStringLiteral("hub:overview")), id);
    QVERIFY(!card.isEmpty());
    // Unset times are sent as null, set ones as milliseconds.
    QCOMPARE(card.value(QStringLiteral("pinnedAt")).isDouble(), pinned);
    QCOMPARE(card.value(QStringLiteral("pinnedAt")).isNull(), !pinned);
    QCOMPARE(card.value(QStringLiteral("archivedAt")).isDouble(), archived);
    // Compared as JSON booleans, so a number or a missing member fails the check.
    QCOMPARE(card.value(QStringLiteral("hasUnread")), QJsonValue(unread));
    QCOMPARE(card.value(QStringLiteral("muted")), QJsonValue(muted));
    QCOMPARE(card.value(QStringLiteral("currentUserRole")).toString(), role);
    // The role is sent under both names and both must agree.
    QCOMPARE(card.value(QStringLiteral("role")).toString(), role);
    QVERIFY(card.value(QStringLiteral("latestActivityAt")).isDouble());
    QVERIFY(!card.value(QStringLiteral("topic")).toString().isEmpty());
    QVERIFY(card.value(QStringLiteral("ideaStatuses")).isArray());
    QVERIFY(!card.value(QStringLiteral("people")).toArray().isEmpty());
}

void DevServerHubTest::demoDataIsBilingualAndVaried()
{
    const QJsonArray cards
        = query(QStringLiteral("hub:overview")).toObject().value(QStringLiteral("cards")).toArray();
    // Fourteen cards after a reset: the trashed space and the space the user is only invited to
    // are not among them.
    QCOMPARE(cards.size(), 14);
    const QStringList ids = idsOf(cards);
    QVERIFY2(!ids.contains(QStringLiteral("sp_website")), "the space in the trash is not listed");
    QVERIFY2(
        !ids.contains(QStringLiteral("sp_partners")), "a space the user is only invited to is not listed");
    // Counts Arabic topics: at least three cards must be in Arabic and at least three not, for
    // example 5 of 14 passes, 2 or 12 fail.
    int arabic = 0;
    for (const QJsonValue &card : cards)
        arabic += hasArabic(card.toObject().value(QStringLiteral("topic")).toString()) ? 1 : 0;
    QVERIFY(arabic >= 3 && arabic <= cards.size() - 3);
    // Each query is run afresh; the budget space is expected to be locked.
    QVERIFY(cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_budget"))
                .value(QStringLiteral("isLocked"))
                .toBool());
    // A space without ideas still sends ideaStatuses, as an empty array.
    QVERIFY(cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_reading"))
                .value(QStringLiteral("ideaStatuses"))
                .toArray()
                .isEmpty());

    const QJsonArray decisions = query(QStringLiteral("hub:recentDecisions")).toArray();
    QVERIFY(decisions.size() >= 5);
    // Starting at the largest double lets the first decision pass; each later one must not be
    // newer, so equal times are allowed.
    double previous = std::numeric_limits<double>::max();
    for (const QJsonValue &value : decisions) {
        const QJsonObject decision = value.toObject();
        QVERIFY(decision.value(QStringLiteral("decidedAt")).toDouble() <= previous);
        previous = decision.value(QStringLiteral("decidedAt")).toDouble();
        for (const QString &member : {QStringLiteral("text"), QStringLiteral("spaceTopic"),
                 QStringLiteral("spaceId"), QStringLiteral("ideaId")})
            QVERIFY2(decision.value(member).isString(), qPrintable(member));
        // Decisions from the space in the trash are left out of the list.
        QVERIFY(decision.value(QStringLiteral("spaceId")).toString() != QLatin1String("sp_website"));
    }
}

void DevServerHubTest::notificationsAreTheUsersOwnNewestFirst()
{
    const QJsonArray inbox = query(QStringLiteral("notifications:list")).toArray();
    QSet<QString> kinds;
    double previous = std::numeric_limits<double>::max();
    for (const QJsonValue &value : inbox) {
        const QJsonObject notification = value.toObject();
        kinds.insert(notification.value(QStringLiteral("kind")).toString());
        // Notifications come newest first, by createdAt, with ties allowed.
        QVERIFY(notification.value(QStringLiteral("createdAt")).toDouble() <= previous);
        previous = notification.value(QStringLiteral("createdAt")).toDouble();
        QVERIFY(notification.value(QStringLiteral("read")).isBool());
        // Each notification links to an in-app path starting with a slash.
        QVERIFY(notification.value(QStringLiteral("path")).toString().startsWith(QLatin1Char('/')));
    }
    // Every kind the client words, and no other: a kind without wording would show a row of the
    // record's own texts, which these records do not carry.
    const QSet<QString> worded {QStringLiteral("mention"), QStringLiteral("reply"),
        QStringLiteral("assigned"), QStringLiteral("due_soon"), QStringLiteral("access_request"), QString()};
    // Compared as sets, so a missing kind and an extra kind both fail.
    QCOMPARE(kinds, worded);
    // The inbox holds only the default user's notifications, not those addressed to someone else.
    QVERIFY(!idsOf(inbox).contains(QStringLiteral("nt_other_user")));
    const QJsonObject due = inbox.at(idsOf(inbox).indexOf(QStringLiteral("nt_due"))).toObject();
    // The due notification's date must lie after the moment the test runs.
    QVERIFY(due.value(QStringLiteral("params")).toObject().value(QStringLiteral("dueAt")).toDouble()
        > double(QDateTime::currentMSecsSinceEpoch()));
}

// Opening a decision or a mention lands on its block: the block each names is one of the blocks of
// the idea it opens.
void DevServerHubTest::decisionsAndMentionsNameABlockOfTheirIdea()
{
    // Fetches the blocks of the idea on each call and reports whether blockId is among them.
    const auto blockOf = [this](const QString &ideaId, const QString &blockId) {
        for (const QJsonValue &block :
            query(QStringLiteral("blocks:getByIdea"), {{QStringLiteral("ideaId"), ideaId}}).toArray()) {
            if (block.toObject().value(QStringLiteral("_id")).toString() == blockId)
                return true;
        }
        return false;
    };
    int decisionBlocks = 0;
    for (const QJsonValue &value : query(QStringLiteral("hub:recentDecisions")).toArray()) {
        const QJsonObject decision = value.toObject();
        // Decisions without a blockId are skipped, but at least two must name one.
        if (!decision.contains(QStringLiteral("blockId")))
            continue;
        ++decisionBlocks;
        const QString block = decision.value(QStringLiteral("blockId")).toString();
        QVERIFY2(blockOf(decision.value(QStringLiteral("ideaId")).toString(), block), qPrintable(block));
    }
    QVERIFY(decisionBlocks >= 2);
    int mentions = 0;
    for (const QJsonValue &value : query(QStringLiteral("notifications:list")).toArray()) {
        const QJsonObject notification = value.toObject();
        if (notification.value(QStringLiteral("kind")).toString() != QLatin1String("mention"))
            continue;
        ++mentions;
        const QUrl path(notification.value(QStringLiteral("path")).toString());
        // A mention path such as "/s/x/ideas/id_y?block=bk_z" splits into four segments, the third
        // being "ideas" and the fourth the idea id; the block comes from the query.
        const QStringList parts = path.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(2), QStringLiteral("ideas"));
        const QString block = QUrlQuery(path).queryItemValue(QStringLiteral("block"));
        QVERIFY2(blockOf(parts.at(3), block), qPrintable(path.toString()));
    }
    QVERIFY(mentions >= 3);
}

void DevServerHubTest::pinArchiveAndOpenChangeOnlyTheirFlag()
{
    // The card before the change, used to show that pinning leaves hasUnread as it was.
    const QJsonObject before = cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_design"));
    QVERIFY(mutate(QStringLiteral("hub:setPinned"),
        {{QStringLiteral("spaceId"), QStringLiteral("sp_design")}, {QStringLiteral("pinned"), true}})
                .contains(QStringLiteral("value")));
    QJsonObject card = cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_design"));
    QVERIFY(card.value(QStringLiteral("pinnedAt")).isDouble());
    QCOMPARE(card.value(QStringLiteral("hasUnread")), before.value(QStringLiteral("hasUnread")));

    mutate(QStringLiteral("hub:setArchived"),
        {{QStringLiteral("spaceId"), QStringLiteral("sp_design")}, {QStringLiteral("archived"), true}});
    // The archived card stays in the overview, and marking it opened clears its unread flag.
    mutate(QStringLiteral("hub:markOpened"), {{QStringLiteral("spaceId"), QStringLiteral("sp_design")}});
    card = cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_design"));
    QVERIFY(card.value(QStringLiteral("archivedAt")).isDouble());
    QCOMPARE(card.value(QStringLiteral("hasUnread")), QJsonValue(false));

    mutate(QStringLiteral("hub:setPinned"),
        {{QStringLiteral("spaceId"), QStringLiteral("sp_design")}, {QStringLiteral("pinned"), false}});
    mutate(QStringLiteral("hub:setArchived"),
        {{QStringLiteral("spaceId"), QStringLiteral("sp_design")}, {QStringLiteral("archived"), false}});
    card = cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_design"));
    // Unpinning and unarchiving return both times to null rather than leaving the old value.
    QVERIFY(card.value(QStringLiteral("pinnedAt")).isNull());
    QVERIFY(card.value(QStringLiteral("archivedAt")).isNull());

    // Flags are the user's own: another member of the space sees none of this.
    QVERIFY(cardOf(query(QStringLiteral("hub:overview"), {}, QStringLiteral("user_daniel")),
        QStringLiteral("sp_roadmap"))
                .value(QStringLiteral("pinnedAt"))
                .isNull());
    // A space the user does not belong to cannot be pinned; one string argument must be a string.
    QVERIFY(mutate(QStringLiteral("hub:setPinned"),
        {{QStringLiteral("spaceId"), QStringLiteral("sp_partners")}, {QStringLiteral("pinned"), true}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("not a member")));
    // A string passed where a boolean is required is rejected by argument validation.
    QVERIFY(mutate(QStringLiteral("hub:setPinned"),
        {{QStringLiteral("spaceId"), QStringLiteral("sp_design")},
            {QStringLiteral("pinned"), QStringLiteral("yes")}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("ArgumentValidationError")));
}

void DevServerHubTest::onlyTheHostMovesASpaceToTheTrashAndBack()
{
    const QJsonObject spaceArg {{QStringLiteral("spaceId"), QStringLiteral("sp_roadmap")}};
    // A member who is not the host gets an error and the space stays as it is.
    QVERIFY(mutate(QStringLiteral("spaces:remove"), spaceArg, QStringLiteral("user_omar"))
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("Only the host")));
    // The default user is host of this space, so removal succeeds.
    QVERIFY(mutate(QStringLiteral("spaces:remove"), spaceArg).contains(QStringLiteral("value")));
    // After removal the space disappears from the overview of each member and from the recent
    // decisions.
    QVERIFY(cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_roadmap")).isEmpty());
    QVERIFY(cardOf(
        query(QStringLiteral("hub:overview"), {}, QStringLiteral("user_omar")), QStringLiteral("sp_roadmap"))
                .isEmpty());
    QVERIFY(!idsOf(query(QStringLiteral("hub:recentDecisions")).toArray(), QStringLiteral("spaceId"))
                 .contains(QStringLiteral("sp_roadmap")));

    QVERIFY(
        mutate(QStringLiteral("spaces:restoreSpaceFromTrash"), spaceArg).contains(QStringLiteral("value")));
    QVERIFY(!cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_roadmap")).isEmpty());

    // The space that the demo starts with in the trash comes back too.
    mutate(QStringLiteral("spaces:restoreSpaceFromTrash"),
        {{QStringLiteral("spaceId"), QStringLiteral("sp_website")}});
    // The space that starts in the trash is restored to the overview as well.
    QVERIFY(!cardOf(query(QStringLiteral("hub:overview")), QStringLiteral("sp_website")).isEmpty());
    // An unknown space id gives a not-found error.
    QVERIFY(
        mutate(QStringLiteral("spaces:remove"), {{QStringLiteral("spaceId"), QStringLiteral("sp_nowhere")}})
            .value(QStringLiteral("error"))
            .toString()
            .contains(QStringLiteral("Space not found")));
}

void DevServerHubTest::createSpaceAcceptsKnownTemplates()
{
    // The topic is stored trimmed; the creator becomes host, the new space has no unread activity
    // and is not pinned.
    const QJsonObject created = mutate(QStringLiteral("hub:createSpace"),
        {{QStringLiteral("templateId"), QStringLiteral("blank")},
            {QStringLiteral("locale"), QStringLiteral("en")},
            {QStringLiteral("topic"), QStringLiteral("  Summer plans ")}});
    const QString id = created.value(QStringLiteral("value")).toString();
    QVERIFY2(!id.isEmpty(), qPrintable(created.value(QStringLiteral("error")).toString()));
    const QJsonObject card = cardOf(query(QStringLiteral("hub:overview")), id);
    QCOMPARE(card.value(QStringLiteral("topic")).toString(), QStringLiteral("Summer plans"));
    QCOMPARE(card.value(QStringLiteral("currentUserRole")).toString(), QStringLiteral("host"));
    QCOMPARE(card.value(QStringLiteral("hasUnread")), QJsonValue(false));
    QVERIFY(card.value(QStringLiteral("pinnedAt")).isNull());

    // Without a topic, an Arabic locale gives the new space a default topic written in Arabic.
    const QString arabic = mutate(QStringLiteral("hub:createSpace"),
        {{QStringLiteral("templateId"), QStringLiteral("blank")},
            {QStringLiteral("locale"), QStringLiteral("ar")}})
                               .value(QStringLiteral("value"))
                               .toString();
    QVERIFY(hasArabic(
        cardOf(query(QStringLiteral("hub:overview")), arabic).value(QStringLiteral("topic")).toString()));

    // A template id the server does not know is rejected.
    QVERIFY(mutate(QStringLiteral("hub:createSpace"),
        {{QStringLiteral("templateId"), QStringLiteral("no-such-template")},
            {QStringLiteral("locale"), QStringLiteral("en")}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("Unknown template")));
    // A 121-character topic is rejected; only the presence of an error is checked, not its text.
    QVERIFY(mutate(QStringLiteral("hub:createSpace"),
        {{QStringLiteral("templateId"), QStringLiteral("blank")},
            {QStringLiteral("locale"), QStringLiteral("en")},
            {QStringLiteral("topic"), QString(121, QLatin1Char('x'))}})
                .contains(QStringLiteral("error")));
    // A Null subject fails with "Not signed in".
    QVERIFY(mutate(QStringLiteral("hub:createSpace"),
        {{QStringLiteral("templateId"), QStringLiteral("blank")},
            {QStringLiteral("locale"), QStringLiteral("en")}},
        QJsonValue::Null)
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("Not signed in")));
}

void DevServerHubTest::createSpaceAcceptsTheCopyTemplates()
{
    // The templates are read from files in this directory, one per locale, named by locale code.
    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    auto write = [&](const QString &name, const QJsonObject &content) {
        QFile file(copy.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(content).toJson());
    };
    // Both files define the same template id with a name in their own language.
    write(QStringLiteral("en.json"),
        {{QStringLiteral("templates"),
            QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("retro")},
                {QStringLiteral("name"), QStringLiteral("Retrospective")}}}}});
    write(QStringLiteral("ar.json"),
        {{QStringLiteral("templates"),
            QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("retro")},
                {QStringLiteral("name"), QStringLiteral("مراجعة")}}}}});
    // A separate server started with --copy-dir; the shared server is not affected.
    DevServerProcess server;
    QVERIFY(server.start({QStringLiteral("--copy-dir"), copy.path()}));
    // The server lists the built-in blank template followed by the template read from the
    // directory, in that order.
    QCOMPARE(server.get(QStringLiteral("/_test/state")).value(QStringLiteral("templates")).toArray(),
        (QJsonArray {QStringLiteral("blank"), QStringLiteral("retro")}));
    // Posted directly because the query and mutate helpers only talk to the shared server; no
    // subject means the default user.
    const QJsonObject answer = server.post(QStringLiteral("/_test/mutate"),
        {{QStringLiteral("path"), QStringLiteral("hub:createSpace")},
            {QStringLiteral("args"),
                QJsonObject {{QStringLiteral("templateId"), QStringLiteral("retro")},
                    {QStringLiteral("locale"), QStringLiteral("ar")}}}});
    const QString id = answer.value(QStringLiteral("value")).toString();
    QVERIFY(!id.isEmpty());
    const QJsonValue overview = server
                                    .post(QStringLiteral("/_test/query"),
                                        {{QStringLiteral("path"), QStringLiteral("hub:overview")}})
                                    .value(QStringLiteral("value"));
    // A space made from the copied template under the Arabic locale takes the Arabic template name
    // as its topic.
    QCOMPARE(cardOf(overview, id).value(QStringLiteral("topic")).toString(), QStringLiteral("مراجعة"));
}

void DevServerHubTest::invitationsCanBeAcceptedOrDeclined()
{
    // Three pending invitations, in this order, for the default user.
    const QJsonArray invitations = query(QStringLiteral("collaboration:listMyInvitations")).toArray();
    QCOMPARE(idsOf(invitations, QStringLiteral("spaceId")),
        (QStringList {
            QStringLiteral("sp_partners"), QStringLiteral("sp_podcast"), QStringLiteral("sp_sustain")}));
    const QJsonObject first = invitations.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("inviter")).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("Omar Nasser"));
    QCOMPARE(first.value(QStringLiteral("spaceTopic")).toString(), QStringLiteral("Partnerships 2026"));
    // An invitation is answered by its memberId, not by the space id.
    const QString partners = first.value(QStringLiteral("memberId")).toString();
    const QString sustain = invitations.at(2).toObject().value(QStringLiteral("memberId")).toString();

    QVERIFY(mutate(QStringLiteral("collaboration:respondToInvite"),
        {{QStringLiteral("memberId"), partners}, {QStringLiteral("accept"), true}})
                .contains(QStringLiteral("value")));
    QVERIFY(mutate(QStringLiteral("collaboration:respondToInvite"),
        {{QStringLiteral("memberId"), sustain}, {QStringLiteral("accept"), false}})
                .contains(QStringLiteral("value")));
    // After one acceptance and one refusal, only the unanswered invitation remains.
    QCOMPARE(
        idsOf(query(QStringLiteral("collaboration:listMyInvitations")).toArray(), QStringLiteral("spaceId")),
        QStringList {QStringLiteral("sp_podcast")});
    const QJsonValue overview = query(QStringLiteral("hub:overview"));
    // The accepted space joins the overview with unread activity; the declined one is not listed.
    QCOMPARE(
        cardOf(overview, QStringLiteral("sp_partners")).value(QStringLiteral("hasUnread")), QJsonValue(true));
    QVERIFY(cardOf(overview, QStringLiteral("sp_sustain")).isEmpty());

    // An answered invitation, or someone else's, cannot be answered.
    QVERIFY(mutate(QStringLiteral("collaboration:respondToInvite"),
        {{QStringLiteral("memberId"), partners}, {QStringLiteral("accept"), true}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("Invitation not found")));
    // The reset restores the invitation, so the following failure comes only from answering as
    // another user.
    m_server.post(QStringLiteral("/_test/reset"));
    QVERIFY(mutate(QStringLiteral("collaboration:respondToInvite"),
        {{QStringLiteral("memberId"), partners}, {QStringLiteral("accept"), true}},
        QStringLiteral("user_omar"))
                .contains(QStringLiteral("error")));
}

void DevServerHubTest::readMarksTouchOnlyTheUsersNotifications()
{
    // Returns the read flag of one notification as the given subject sees it, or Undefined when it
    // is not in that subject's list.
    auto readOf = [this](const QString &id, const QJsonValue &subject = QJsonValue::Undefined) {
        for (const QJsonValue &row : query(QStringLiteral("notifications:list"), {}, subject).toArray()) {
            if (row.toObject().value(QStringLiteral("_id")).toString() == id)
                return row.toObject().value(QStringLiteral("read"));
        }
        return QJsonValue(QJsonValue::Undefined);
    };
    // The second id belongs to another user; marking it changes nothing for its owner.
    mutate(QStringLiteral("notifications:markRead"),
        {{QStringLiteral("ids"),
            QJsonArray {QStringLiteral("nt_mention"), QStringLiteral("nt_other_user")}}});
    QCOMPARE(readOf(QStringLiteral("nt_mention")), QJsonValue(true));
    QCOMPARE(readOf(QStringLiteral("nt_other_user"), QStringLiteral("user_omar")), QJsonValue(false));

    mutate(QStringLiteral("notifications:markUnread"),
        {{QStringLiteral("ids"), QJsonArray {QStringLiteral("nt_welcome")}}});
    QCOMPARE(readOf(QStringLiteral("nt_welcome")), QJsonValue(false));

    // Runs with empty args and marks every notification of the default user as read, but not those
    // of others.
    mutate(QStringLiteral("notifications:markAllRead"));
    for (const QJsonValue &row : query(QStringLiteral("notifications:list")).toArray())
        QCOMPARE(row.toObject().value(QStringLiteral("read")), QJsonValue(true));
    QCOMPARE(readOf(QStringLiteral("nt_other_user"), QStringLiteral("user_omar")), QJsonValue(false));
    // ids must be an array; a single string is rejected by argument validation.
    QVERIFY(
        mutate(QStringLiteral("notifications:markRead"), {{QStringLiteral("ids"), QStringLiteral("nt_due")}})
            .value(QStringLiteral("error"))
            .toString()
            .contains(QStringLiteral("ArgumentValidationError")));
}

void DevServerHubTest::searchFindsSpacesIdeasAndBlocks_data()
{
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("subject");
    // A double because JSON numbers arrive as doubles.
    QTest::addColumn<double>("limit");
    QTest::addColumn<QStringList>("expected"); // "kind:id" of each result, in order
    // The idea comes first, then each matching block of it in order.
    QTest::newRow("idea then its blocks")
        << QStringLiteral("offline") << QString() << 12.0
        << QStringList {QStringLiteral("idea:id_roadmap_offline"), QStringLiteral("comment:bk_offline_1"),
               QStringLiteral("comment:bk_offline_2"), QStringLiteral("comment:bk_offline_thought"),
               QStringLiteral("poll:bk_offline_poll"), QStringLiteral("highlight:bk_offline_decision"),
               QStringLiteral("link:bk_offline_link"), QStringLiteral("file:bk_offline_file")};
    // The query is trimmed and matched in any letter case; the longer phrase matches fewer blocks
    // than "offline" alone.
    QTest::newRow("any letter case") << QStringLiteral("  OFFLINE MODE ") << QString() << 12.0
                                     << QStringList {QStringLiteral("idea:id_roadmap_offline"),
                                            QStringLiteral("comment:bk_offline_1"),
                                            QStringLiteral("highlight:bk_offline_decision")};
    // A limit of 1 keeps only the first result of the same search.
    QTest::newRow("limit") << QStringLiteral("offline") << QString() << 1.0
                           << QStringList {QStringLiteral("idea:id_roadmap_offline")};
    QTest::newRow("space topic") << QStringLiteral("roadmap") << QString() << 12.0
                                 << QStringList {QStringLiteral("space:sp_roadmap")};
    QTest::newRow("arabic") << QStringLiteral("بودكاست") << QString() << 12.0
                            << QStringList {QStringLiteral("idea:id_marketing_podcast"),
                                   QStringLiteral("comment:bk_podcast_1")};
    QTest::newRow("poll option") << QStringLiteral("indigo") << QString() << 12.0
                                 << QStringList {QStringLiteral("poll:bk_tokens_1")};
    // Text that exists only in the trashed space finds nothing.
    QTest::newRow("not in the trash") << QStringLiteral("static site") << QString() << 12.0 << QStringList();
    // A user who is not a member of these spaces finds none of their content.
    QTest::newRow("not in others' spaces")
        << QStringLiteral("offline") << QStringLiteral("user_mei") << 12.0 << QStringList();
}

void DevServerHubTest::searchFindsSpacesIdeasAndBlocks()
{
    QFETCH(QString, q);
    QFETCH(QString, subject);
    QFETCH(double, limit);
    QFETCH(QStringList, expected);
    // An empty subject column becomes Undefined, so the search runs as the default user.
    const QJsonValue result
        = query(QStringLiteral("search:query"), {{QStringLiteral("q"), q}, {QStringLiteral("limit"), limit}},
            subject.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(subject));
    QStringList found;
    for (const QJsonValue &value : result.toObject().value(QStringLiteral("results")).toArray()) {
        const QJsonObject row = value.toObject();
        const QString kind = row.value(QStringLiteral("kind")).toString();
        // The id member depends on the kind: spaceId for spaces, ideaId for ideas and blockId for
        // every block kind.
        const QString id = row.value(kind == QLatin1String("space")   ? QStringLiteral("spaceId")
                                      : kind == QLatin1String("idea") ? QStringLiteral("ideaId")
                                                                      : QStringLiteral("blockId"))
                               .toString();
        found.append(kind + QLatin1Char(':') + id);
        // Each snippet must contain the trimmed query, ignoring case.
        QVERIFY(row.value(QStringLiteral("snippet")).toString().contains(q.trimmed(), Qt::CaseInsensitive));
        QVERIFY(!row.value(QStringLiteral("spaceTopic")).toString().isEmpty());
    }
    // Compared as lists, so the order of results matters as well as their content.
    QCOMPARE(found, expected);
}

void DevServerHubTest::signedOutReadsAreEmptyAndWritesFail()
{
    // With a Null subject every list query returns empty, the current user is null and writes
    // fail.
    QCOMPARE(query(QStringLiteral("hub:overview"), {}, QJsonValue::Null)
                 .toObject()
                 .value(QStringLiteral("cards"))
                 .toArray(),
        QJsonArray());
    QCOMPARE(query(QStringLiteral("notifications:list"), {}, QJsonValue::Null).toArray(), QJsonArray());
    QCOMPARE(query(QStringLiteral("collaboration:listMyInvitations"), {}, QJsonValue::Null).toArray(),
        QJsonArray());
    QCOMPARE(query(QStringLiteral("hub:recentDecisions"), {}, QJsonValue::Null).toArray(), QJsonArray());
    QVERIFY(query(QStringLiteral("users:getMe"), {}, QJsonValue::Null).isNull());
    QVERIFY(mutate(QStringLiteral("hub:markOpened"),
        {{QStringLiteral("spaceId"), QStringLiteral("sp_roadmap")}}, QJsonValue::Null)
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("Not signed in")));
}

void DevServerHubTest::subscribedOverviewFollowsWrites()
{
    SyncSocket socket;
    QVERIFY(socket.open(m_server.syncUrl()));
    // Connecting and authenticating must come first; the first message that is not a ping must be
    // a Transition.
    socket.connectSession();
    socket.authenticate(m_server.token(), 0);
    QCOMPARE(socket.nextNonPing()->value(QStringLiteral("type")).toString(), QStringLiteral("Transition"));
    // Subscribes to the overview and the recent decisions as queries 0 and 1 in one call.
    socket.subscribe(0,
        {QJsonObject {
             {QStringLiteral("queryId"), 0}, {QStringLiteral("udfPath"), QStringLiteral("hub:overview")}},
            QJsonObject {{QStringLiteral("queryId"), 1},
                {QStringLiteral("udfPath"), QStringLiteral("hub:recentDecisions")}}});
    const auto initial = socket.nextNonPing();
    // The first message after subscribing carries both results, and the design space starts
    // unpinned.
    QCOMPARE(initial->value(QStringLiteral("modifications")).toArray().size(), 2);
    QCOMPARE(cardOf(modification(*initial, 0).value(QStringLiteral("value")), QStringLiteral("sp_design"))
                 .value(QStringLiteral("pinnedAt")),
        QJsonValue(QJsonValue::Null));

    // The same user pins from elsewhere (another window); only the overview changes.
    mutate(QStringLiteral("hub:setPinned"),
        {{QStringLiteral("spaceId"), QStringLiteral("sp_design")}, {QStringLiteral("pinned"), true}});
    // Pinning changes only the overview, so the pushed message carries a single modification, with
    // the design space now pinned.
    const auto pushed = socket.nextNonPing();
    QCOMPARE(pushed->value(QStringLiteral("modifications")).toArray().size(), 1);
    QVERIFY(cardOf(modification(*pushed, 0).value(QStringLiteral("value")), QStringLiteral("sp_design"))
                .value(QStringLiteral("pinnedAt"))
                .isDouble());
}

QTEST_GUILESS_MAIN(DevServerHubTest)
#include "tst_devserverhub.moc"
