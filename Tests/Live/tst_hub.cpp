// The hub: starting once per connected session and afresh after sign-out, card order, unread
// count, the needs-you list, and the wording of notifications (fallbacks, excerpt, due dates).
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/HubWording.h"

using namespace tarnu;

namespace {

JSON parse(const char *text)
{
    const std::optional<JSON> value = JSON::parse(QByteArray(text));
    if (!value)
        qFatal("fixture is not JSON: %s", text);
    return *value;
}

// A copy table whose texts show which variables went where.
Copy fixtureCopy(const char *locale = "en")
{
    return Copy(QString::fromLatin1(locale),
        QByteArray(R"({)"
                   R"("t": {)"
                   R"("hubPage": {"unreadActivity": "New activity"},)"
                   R"("notifyCopy": {)"
                   R"("someone": "Someone", "aSpace": "a space", "anIdea": "an idea",)"
                   R"("dueToday": "today", "dueTomorrow": "tomorrow",)"
                   R"("mention": {"title": "{actor} mentioned you", "body": "In {space}: {excerpt}"},)"
                   R"("reply": {"title": "{actor} replied", "body": "{excerpt}"},)"
                   R"("dueSoon": {"title": "Due {due}", "body": "In {space}: {excerpt}"},)"
                   R"("accessRequest": {"title": "Access request from {actor}", "body": "To join {space}"})"
                   R"(})"
                   R"(})"
                   R"(})"));
}

QStringList idsOf(const QList<JSON> &values)
{
    QStringList ids;
    for (const JSON &value : values)
        ids << (value.isObject() ? value.id() : value.raw());
    return ids;
}

QStringList idsOf(const QList<Hub::NeedsYou> &entries)
{
    QStringList ids;
    for (const Hub::NeedsYou &entry : entries)
        ids << entry.id;
    return ids;
}

// A connected hub on a fresh fake backend.
struct HubFixture {
    FakeBackend::Installed fake;
    Hub hub {fake.backend()};
    bool connected = true;

    HubFixture()
    {
        hub.setConnectedCheck([this] { return connected; });
    }
};

// 3 June 2026 (a Wednesday), 10:00 at UTC+03:00.
const QDateTime kNow(QDate(2026, 6, 3), QTime(10, 0), Qt::OffsetFromUTC, 3 * 3600);

double msAt(const QDate &date, const QTime &time)
{
    return double(QDateTime(date, time, Qt::OffsetFromUTC, 3 * 3600).toMSecsSinceEpoch());
}

} // namespace

class HubTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- start, sign-out -------------------------------------------------------------------------

    void startWaitsForAConnectedSession()
    {
        HubFixture f;
        f.connected = false;
        f.hub.start();
        QVERIFY(!f.hub.started());
        QCOMPARE(f.fake->subscriptions().size(), 0);

        f.connected = true;
        f.hub.start();
        QVERIFY(f.hub.started());
        QStringList names;
        for (const auto &subscription : f.fake->liveSubscriptions()) {
            names << subscription.name;
            QVERIFY(!subscription.args);
        }
        QCOMPARE(names,
            (QStringList {"hub:overview", "notifications:list", "collaboration:listMyInvitations",
                "hub:recentDecisions"}));
        f.hub.start();
        QCOMPARE(f.fake->subscriptions().size(), 4);
    }

    void withoutACheckTheHubNeverStarts()
    {
        FakeBackend::Installed fake;
        Hub hub {fake.backend()};
        hub.start();
        QVERIFY(!hub.started());
        QCOMPARE(fake->subscriptions().size(), 0);
    }

    void everyHolderChangeIsAHubChange()
    {
        HubFixture f;
        f.hub.start();
        QSignalSpy changed(&f.hub, &Hub::changed);
        f.fake->push("hub:overview", parse(R"({"cards": []})"));
        f.fake->push("notifications:list", parse("[]"));
        f.fake->push("collaboration:listMyInvitations", parse("[]"));
        f.fake->push("hub:recentDecisions", parse("[]"));
        QCOMPARE(changed.count(), 4);
        f.fake->fail("hub:recentDecisions");
        QVERIFY(f.hub.decisions()->failed());
        QCOMPARE(changed.count(), 5);
        QVERIFY(f.hub.decisions()->value()); // the last value stays
    }

    void signOutLeavesNothingOfThePreviousUser()
    {
        HubFixture f;
        f.hub.start();
        f.fake->push("hub:overview", parse(R"({"cards": [{"_id": "old", "hasUnread": true}]})"));
        f.fake->push("notifications:list", parse(R"([{"_id": "n", "kind": "mention"}])"));
        f.fake->push("collaboration:listMyInvitations", parse(R"([{"_id": "i"}])"));
        QCOMPARE(f.hub.cards().size(), 1);
        QCOMPARE(f.hub.unread(), 1);
        QCOMPARE(f.hub.needsYou(fixtureCopy(), kNow).size(), 2);

        // Screens may keep a holder and observe it directly: the holders stay and go idle.
        Live *const overview = f.hub.overview();
        QSignalSpy overviewChanged(overview, &Live::valueChanged);
        QSignalSpy changed(&f.hub, &Hub::changed);
        f.hub.reset();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.hub.overview(), overview);
        QVERIFY(overviewChanged.count() >= 1);
        QVERIFY(!overview->value());
        QVERIFY(!f.hub.started());
        QCOMPARE(f.fake->liveSubscriptions().size(), 0);
        QVERIFY(f.hub.cards().isEmpty());
        QCOMPARE(f.hub.unread(), 0);
        QVERIFY(f.hub.needsYou(fixtureCopy(), kNow).isEmpty());
        QVERIFY(!f.hub.invitations()->value());
        QVERIFY(!f.hub.overview()->failed());

        // The next user's session is not connected yet: nothing starts.
        f.connected = false;
        f.hub.start();
        QCOMPARE(f.fake->liveSubscriptions().size(), 0);
        // Once it is, the hub subscribes afresh and shows only the new results.
        f.connected = true;
        f.hub.start();
        QVERIFY(f.hub.started());
        QCOMPARE(f.fake->liveSubscriptions().size(), 4);
        f.fake->push("hub:overview", parse(R"({"cards": [{"_id": "new"}]})"));
        QCOMPARE(idsOf(f.hub.cards()), QStringList {"new"});
    }

    // ---- derived values --------------------------------------------------------------------------

    void cardOrder_data()
    {
        QTest::addColumn<QByteArray>("overview");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("pinned first, newest first") << QByteArray(
            R"({"cards": [{"_id": "a", "latestActivityAt": 1}, {"_id": "b", "latestActivityAt": 3},)"
            R"({"_id": "p1", "pinnedAt": 5, "latestActivityAt": 0}, {"_id": "p2", "pinnedAt": 1, "latestActivityAt": 9}]})")
                                                    << QStringList {"p2", "p1", "b", "a"};
        QTest::newRow("equal times keep server order") << QByteArray(
            R"({"cards": [{"_id": "x", "latestActivityAt": 2}, {"_id": "y", "latestActivityAt": 2},)"
            R"({"_id": "z", "latestActivityAt": 2}]})") << QStringList {"x", "y", "z"};
        QTest::newRow("missing times keep server order")
            << QByteArray(R"({"cards": [{"_id": "m1"}, {"_id": "m2"}, {"_id": "t", "latestActivityAt": 1}]})")
            << QStringList {"t", "m1", "m2"};
        QTest::newRow("negative after missing")
            << QByteArray(R"({"cards": [{"_id": "neg", "latestActivityAt": -5}, {"_id": "none"},)"
                          R"({"_id": "text", "latestActivityAt": "9"}]})")
            << QStringList {"none", "text", "neg"};
        QTest::newRow("minus zero is zero") << QByteArray(
            R"({"cards": [{"_id": "m", "latestActivityAt": -0.0}, {"_id": "z", "latestActivityAt": 0},)"
            R"({"_id": "none"}, {"_id": "m2", "latestActivityAt": -0}]})")
                                            << QStringList {"m", "z", "none", "m2"};
        QTest::newRow("huge and tiny times") << QByteArray(
            R"({"cards": [{"_id": "tiny", "latestActivityAt": 5e-324}, {"_id": "neg", "latestActivityAt": -1e308},)"
            R"({"_id": "big", "latestActivityAt": 1e308}, {"_id": "zero", "latestActivityAt": 0}]})")
                                             << QStringList {"big", "tiny", "zero", "neg"};
        QTest::newRow("archived dropped unless null")
            << QByteArray(R"({"cards": [{"_id": "n", "archivedAt": null}, {"_id": "zero", "archivedAt": 0},)"
                          R"({"_id": "f", "archivedAt": false}, {"_id": "s", "archivedAt": ""}]})")
            << QStringList {"n"};
        QTest::newRow("pinned unless null")
            << QByteArray(R"({"cards": [{"_id": "null", "pinnedAt": null, "latestActivityAt": 9},)"
                          R"({"_id": "false", "pinnedAt": false}]})")
            << QStringList {"false", "null"};
        QTest::newRow("elements that are not objects stay") << QByteArray(
            R"({"cards": [3, {"_id": "a", "latestActivityAt": 1}, "s", {"_id": "b", "latestActivityAt": -1}]})")
                                                            << QStringList {"a", "3", "\"s\"", "b"};
        QTest::newRow("cards not a list") << QByteArray(R"({"cards": {"_id": "a"}})") << QStringList {};
        QTest::newRow("overview a list") << QByteArray(R"([{"_id": "a"}])") << QStringList {};
        QTest::newRow("no cards") << QByteArray(R"({})") << QStringList {};
    }
    void cardOrder()
    {
        QFETCH(QByteArray, overview);
        QFETCH(QStringList, order);
        QCOMPARE(idsOf(Hub::orderCards(parse(overview.constData()))), order);

        HubFixture f;
        f.hub.start();
        f.fake->push("hub:overview", parse(overview.constData()));
        QCOMPARE(idsOf(f.hub.cards()), order);
    }

    // The order is worked out on packed keys for speed; it must equal the plain stable sort.
    void cardOrderMatchesAPlainStableSort()
    {
        QRandomGenerator random(42);
        const QList<JSON> times {JSON(), JSON(0), JSON(-0.0), JSON(-3), JSON(1.5), JSON(1.7e12),
            JSON(1.7e12 + 1), JSON(2e12), JSON("12"), JSON(true), JSON(-1e300)};
        QList<JSON> cards;
        for (int i = 0; i < 3000; ++i) {
            if (random.bounded(50) == 0) {
                cards.append(JSON(i)); // not an object
                continue;
            }
            QList<JSON::Member> members {{"_id", QString::number(i)}};
            const JSON time = times[random.bounded(times.size())];
            if (!time.isNull() || random.bounded(2))
                members.append({"latestActivityAt", time});
            if (random.bounded(8) == 0)
                members.append({"pinnedAt", random.bounded(2) ? JSON(1) : JSON()});
            if (random.bounded(10) == 0)
                members.append({"archivedAt", random.bounded(2) ? JSON(false) : JSON()});
            cards.append(JSON::object(members));
        }
        const JSON overview = JSON::object({{"cards", JSON::array(cards)}});

        QList<JSON> expected;
        for (const JSON &card : cards) {
            if (!(card.isObject() && card.contains(u"archivedAt") && !card[u"archivedAt"].isNull()))
                expected.append(card);
        }
        const auto pinned = [](const JSON &c) { return c.isObject() && !c[u"pinnedAt"].isNull(); };
        const auto time = [](const JSON &c) {
            return c[u"latestActivityAt"].isNumber() ? c[u"latestActivityAt"].toDouble() : 0.0;
        };
        std::stable_sort(expected.begin(), expected.end(), [&](const JSON &a, const JSON &b) {
            if (pinned(a) != pinned(b))
                return pinned(a);
            return time(a) > time(b);
        });
        QCOMPARE(idsOf(Hub::orderCards(overview)), idsOf(expected));
    }

    // A live update shares the records that did not change; the hub then moves only the changed
    // cards. Whatever changes, the order is the one worked out afresh.
    void cardOrderFollowsChangedCards()
    {
        HubFixture f;
        f.hub.start();
        QRandomGenerator random(9);
        const auto card = [&random](int id) {
            QList<JSON::Member> members {{"_id", QString::number(id)},
                {"latestActivityAt", random.bounded(4) ? JSON(double(random.bounded(50))) : JSON()}};
            if (random.bounded(6) == 0)
                members.append({"pinnedAt", JSON(1)});
            if (random.bounded(12) == 0)
                members.append({"archivedAt", JSON(2)});
            return JSON::object(members);
        };
        QList<JSON> cards;
        for (int i = 0; i < 400; ++i)
            cards.append(card(i));
        for (int round = 0; round < 60; ++round) {
            // Mostly a few cards changed in place; now and then many, a card more or fewer, or
            // one that is not a record at all.
            const int changes = round % 10 == 9 ? 100 : 1 + int(random.bounded(4));
            for (int c = 0; c < changes; ++c)
                cards[random.bounded(cards.size())] = card(int(random.bounded(1000)));
            if (round % 15 == 7)
                cards.append(card(2000 + round));
            if (round % 15 == 11)
                cards.removeAt(random.bounded(cards.size()));
            if (round == 30)
                cards[5] = JSON(5);
            const JSON overview = JSON::object({{"cards", JSON::array(cards)}});
            f.fake->push("hub:overview", overview);
            QCOMPARE(idsOf(f.hub.cards()), idsOf(Hub::orderCards(overview)));
        }
    }

    void derivedValuesAreWorkedOutOncePerChange()
    {
        HubFixture f;
        f.hub.start();
        f.fake->push(
            "hub:overview", parse(R"({"cards": [{"_id": "a"}, {"_id": "b", "latestActivityAt": 2}]})"));
        const QList<JSON> *first = &f.hub.cards();
        QCOMPARE(idsOf(*first), (QStringList {"b", "a"}));
        // A second read of the same value gives the list already made, not a new one.
        QCOMPARE(&f.hub.cards(), first);
        QCOMPARE(f.hub.cards().constData(), first->constData());
        // A new result is reflected on the next read.
        f.fake->push("hub:overview", parse(R"({"cards": [{"_id": "c"}]})"));
        QCOMPARE(idsOf(f.hub.cards()), QStringList {"c"});
        f.fake->push("notifications:list", parse(R"([{"read": false}])"));
        QCOMPARE(f.hub.unread(), 1);
        f.fake->push("notifications:list", parse(R"([{"read": true}])"));
        QCOMPARE(f.hub.unread(), 0);
    }

    void unreadCount_data()
    {
        QTest::addColumn<QByteArray>("inbox");
        QTest::addColumn<int>("unread");
        QTest::newRow("read true only") << QByteArray(R"([{"read": true}, {"read": false}, {}])") << 2;
        QTest::newRow("read not a boolean")
            << QByteArray(R"([{"read": "true"}, {"read": 1}, {"read": null}])") << 3;
        QTest::newRow("not objects") << QByteArray(R"([1, "x", null])") << 3;
        QTest::newRow("inbox not a list") << QByteArray(R"({"read": false})") << 0;
        QTest::newRow("empty") << QByteArray("[]") << 0;
    }
    void unreadCount()
    {
        QFETCH(QByteArray, inbox);
        QFETCH(int, unread);
        QCOMPARE(Hub::countUnread(parse(inbox.constData())), unread);
    }

    void needsYouTakesFourNotificationsThenCardsUpToSix_data()
    {
        QTest::addColumn<QByteArray>("inbox");
        QTest::addColumn<QByteArray>("overview");
        QTest::addColumn<QStringList>("ids");
        const QByteArray fiveMentions
            = R"([{"_id": "n1", "kind": "mention"}, {"_id": "n2", "kind": "mention"},)"
              R"({"_id": "n3", "kind": "mention"}, {"_id": "n4", "kind": "mention"}, {"_id": "n5", "kind": "mention"}])";
        const QByteArray threeCards
            = R"({"cards": [{"_id": "c1", "hasUnread": true, "latestActivityAt": 3},)"
              R"({"_id": "c2", "hasUnread": true, "latestActivityAt": 2}, {"_id": "c3", "hasUnread": true, "latestActivityAt": 1}]})";
        QList<JSON> cards;
        for (int i = 1; i <= 8; ++i) {
            cards.append(JSON::object(
                {{"_id", QString("c%1").arg(i)}, {"hasUnread", true}, {"latestActivityAt", 10 - i}}));
        }
        const QByteArray eightCards = JSON::object({{"cards", JSON::array(cards)}}).rawUtf8();
        QTest::newRow("4 notifications, 2 cards")
            << fiveMentions << threeCards << QStringList {"n1", "n2", "n3", "n4", "c1", "c2"};
        QTest::newRow("6 cards") << QByteArray("[]") << eightCards
                                 << QStringList {"c1", "c2", "c3", "c4", "c5", "c6"};
        QTest::newRow("which notifications") << QByteArray(
            R"([{"_id": "read", "kind": "mention", "read": true}, {"_id": "noread", "kind": "reply"},)"
            R"({"_id": "other", "kind": "space_invite"}, {"_id": "due", "kind": "due_soon", "read": false},)"
            R"({"_id": "nokind"}, 7, {"_id": "acc", "kind": "access_request", "read": "yes"},)"
            R"({"_id": "as", "kind": "assigned"}])")
                                             << QByteArray(R"({"cards": []})")
                                             << QStringList {"noread", "due", "acc", "as"};
        QTest::newRow("which cards")
            << QByteArray("[]")
            << QByteArray(R"({"cards": [{"_id": "muted", "hasUnread": true, "muted": true},)"
                          R"({"_id": "read", "hasUnread": false}, {"_id": "str", "hasUnread": "true"},)"
                          R"({"_id": "mutedText", "hasUnread": true, "muted": "yes"},)"
                          R"({"_id": "arch", "hasUnread": true, "archivedAt": 1},)"
                          R"({"_id": "pin", "hasUnread": true, "pinnedAt": 1}]})")
            << QStringList {"pin", "mutedText"};
        QTest::newRow("nothing yet") << QByteArray("null") << QByteArray("null") << QStringList {};
    }
    void needsYouTakesFourNotificationsThenCardsUpToSix()
    {
        QFETCH(QByteArray, inbox);
        QFETCH(QByteArray, overview);
        QFETCH(QStringList, ids);
        HubFixture f;
        f.hub.start();
        f.fake->push("notifications:list", parse(inbox.constData()));
        f.fake->push("hub:overview", parse(overview.constData()));
        QCOMPARE(idsOf(f.hub.needsYou(fixtureCopy(), kNow)), ids);
    }

    void needsYouEntriesCarryWhatTheRowsShow()
    {
        HubFixture f;
        f.hub.start();
        f.fake->push("notifications:list",
            parse(
                R"([)"
                R"({"_id": "n1", "kind": "mention", "path": "/spaces/s/ideas/i",)"
                R"("params": {"actorName": "  Lina ", "actorImageUrl": "https://img/l.png", "spaceTopic": "Roadmap",)"
                R"("excerpt": "Ship it"}},)"
                R"({"_id": "n2", "kind": "reply", "path": 5, "params": {"actorName": 3, "actorImageUrl": null}}])"));
        f.fake->push("hub:overview",
            parse(R"({"cards": [{"_id": "s1", "topic": "Budget", "hasUnread": true},)"
                  R"({"id": "s2", "topic": 4, "hasUnread": true}]})"));
        const QList<Hub::NeedsYou> entries = f.hub.needsYou(fixtureCopy(), kNow);
        QCOMPARE(entries.size(), 4);
        // The names and texts inside a worded entry are isolated from its sentence; the copy's
        // fallbacks ("Someone", "an idea") and a space's topic (a whole title) are not.
        QCOMPARE(entries[0],
            (Hub::NeedsYou {"n1", QStringLiteral("\u2068Lina\u2069 mentioned you"),
                QStringLiteral("In \u2068Roadmap\u2069: \u2068Ship it\u2069"), "/spaces/s/ideas/i",
                QString("  Lina "), QString("https://img/l.png"), QString("n1")}));
        QCOMPARE(entries[1],
            (Hub::NeedsYou {
                "n2", "Someone replied", "an idea", "/inbox", std::nullopt, std::nullopt, QString("n2")}));
        QCOMPARE(entries[2],
            (Hub::NeedsYou {
                "s1", "Budget", "New activity", "/spaces/s1", std::nullopt, std::nullopt, std::nullopt}));
        QCOMPARE(entries[3],
            (Hub::NeedsYou {
                "s2", "", "New activity", "/spaces/s2", std::nullopt, std::nullopt, std::nullopt}));
        // Worded in the language asked for, from the same chosen entries.
        const Copy other(
            QStringLiteral("en"), QByteArray(R"({"t": {"hubPage": {"unreadActivity": "Fresh"}}})"));
        QCOMPARE(f.hub.needsYou(other, kNow)[2].meta, QString("Fresh"));
    }

    // ---- notification texts ----------------------------------------------------------------------

    void render_data()
    {
        QTest::addColumn<QByteArray>("notification");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        const QString long81 = QString(81, 'x');
        QTest::newRow("no kind: own texts") << QByteArray(R"({"title": "Hello", "body": "World"})") << "Hello"
                                            << "World";
        QTest::newRow("empty kind: own texts")
            << QByteArray(R"({"kind": "", "title": "Hello", "body": 3})") << "Hello"
            << "";
        QTest::newRow("kind not a text: own texts") << QByteArray(R"({"kind": 4, "title": "T"})") << "T"
                                                    << "";
        QTest::newRow("empty object") << QByteArray("{}") << ""
                                      << "";
        QTest::newRow("not an object") << QByteArray("[1]") << ""
                                       << "";
        QTest::newRow("all fallbacks") << QByteArray(R"({"kind": "mention"})") << "Someone mentioned you"
                                       << "In a space: an idea";
        QTest::newRow("params not an object")
            << QByteArray(R"({"kind": "mention", "params": ["x"]})") << "Someone mentioned you"
            << "In a space: an idea";
        QTest::newRow("trimmed params") << QByteArray(
            R"({"kind": "mention", "params": {"actorName": "\n Ali \t", "spaceTopic": " Plans ",)"
            R"("excerpt": "  Go  "}})") << "Ali mentioned you"
                                        << "In Plans: Go";
        QTest::newRow("blank excerpt falls to idea title")
            << QByteArray(R"({"kind": "reply", "params": {"excerpt": "   ", "ideaTitle": " Idea "}})")
            << "Someone replied"
            << "Idea";
        QTest::newRow("blank idea title falls to copy")
            << QByteArray(R"({"kind": "reply", "params": {"excerpt": "   ", "ideaTitle": "\n"}})")
            << "Someone replied"
            << "an idea";
        QTest::newRow("blank actor falls to copy")
            << QByteArray(R"({"kind": "access_request", "params": {"actorName": " ", "spaceTopic": 7}})")
            << "Access request from Someone"
            << "To join a space";
        QTest::newRow("excerpt of 81 is cut")
            << QByteArray(R"({"kind": "reply", "params": {"excerpt": ")" + long81.toLatin1() + R"("}})")
            << "Someone replied" << QString(79, 'x') + QChar(0x2026);
        QTest::newRow("excerpt of 80 stays")
            << QByteArray(R"({"kind": "reply", "params": {"excerpt": ")" + QByteArray(80, 'x') + R"("}})")
            << "Someone replied" << QString(80, 'x');
        QTest::newRow("kind without texts shows keys")
            << QByteArray(R"({"kind": "space_invite_sent"})") << "t.notifyCopy.spaceInviteSent.title"
            << "t.notifyCopy.spaceInviteSent.body";
        QTest::newRow("key word drops empty pieces")
            << QByteArray(R"({"kind": "_due__soon_", "params": {"dueAt": "x"}})") << "Due today"
            << "In a space: an idea";
    }
    void render()
    {
        QFETCH(QByteArray, notification);
        QFETCH(QString, title);
        QFETCH(QString, body);
        const HubWording::Rendered rendered
            = HubWording::render(parse(notification.constData()), fixtureCopy(), kNow);
        QCOMPARE(rendered.title, title);
        QCOMPARE(rendered.body, body);
    }

    void keyWords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("word");
        QTest::newRow("one piece") << "mention"
                                   << "mention";
        QTest::newRow("two pieces") << "due_soon"
                                    << "dueSoon";
        QTest::newRow("access request") << "access_request"
                                        << "accessRequest";
        QTest::newRow("later pieces lowered") << "a_BIG_word"
                                              << "aBigWord";
        QTest::newRow("first piece kept") << "Due_soon"
                                          << "DueSoon";
        QTest::newRow("only underscores") << "___"
                                          << "";
    }
    void keyWords()
    {
        QFETCH(QString, kind);
        QFETCH(QString, word);
        QCOMPARE(HubWording::keyWord(kind), word);
    }

    void excerptsAreCutByUserPerceivedCharacters_data()
    {
        QTest::addColumn<QString>("cluster"); // one user-perceived character
        QTest::newRow("letter") << "a";
        QTest::newRow("combining accent") << QString("e") + QChar(0x0301);
        QTest::newRow("flag") << QString::fromUtf8("\U0001F1F8\U0001F1E6");
        QTest::newRow("family emoji") << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("Arabic with vowel mark") << QString::fromUtf8("\u0628\u064E");
    }
    void excerptsAreCutByUserPerceivedCharacters()
    {
        QFETCH(QString, cluster);
        QCOMPARE(HubWording::excerpt(cluster.repeated(80)), cluster.repeated(80));
        QCOMPARE(HubWording::excerpt(cluster.repeated(81)), cluster.repeated(79) + QChar(0x2026));
        QCOMPARE(HubWording::excerpt(cluster.repeated(200)), cluster.repeated(79) + QChar(0x2026));
    }

    void dueDatesByCalendarDay_data()
    {
        QTest::addColumn<double>("dueAt");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("due");
        const QDate today = kNow.date();
        QTest::newRow("earlier today") << msAt(today, QTime(0, 5)) << "en"
                                       << "today";
        QTest::newRow("late tonight") << msAt(today, QTime(23, 59)) << "en"
                                      << "today";
        // 00:30 tomorrow here is still today in UTC: the user's calendar decides.
        QTest::newRow("just after midnight") << msAt(today.addDays(1), QTime(0, 30)) << "en"
                                             << "tomorrow";
        QTest::newRow("tomorrow evening") << msAt(today.addDays(1), QTime(22, 0)) << "en"
                                          << "tomorrow";
        QTest::newRow("day after") << msAt(today.addDays(2), QTime(9, 0)) << "en"
                                   << "June 5";
        QTest::newRow("yesterday") << msAt(today.addDays(-1), QTime(9, 0)) << "en"
                                   << "June 2";
        QTest::newRow("next year") << msAt(QDate(2027, 1, 9), QTime(9, 0)) << "en"
                                   << "January 9";
        QTest::newRow("Arabic") << msAt(today.addDays(2), QTime(9, 0)) << "ar"
                                << "";
        QTest::newRow("beyond any calendar") << 1e300 << "en"
                                             << "today";
    }
    void dueDatesByCalendarDay()
    {
        QFETCH(double, dueAt);
        QFETCH(QString, locale);
        QFETCH(QString, due);
        const JSON notification
            = JSON::object({{"kind", "due_soon"}, {"params", JSON::object({{"dueAt", dueAt}})}});
        const HubWording::Rendered rendered
            = HubWording::render(notification, fixtureCopy(locale.toLatin1().constData()), kNow);
        if (locale == "ar") {
            // The Arabic month name, the day in the locale's own digits, and not the English text.
            QVERIFY2(rendered.title.contains(QString::fromUtf8("يونيو")), qPrintable(rendered.title));
            QVERIFY(!rendered.title.contains("June"));
            // The plain locale "ar" writes the day 5 as ٥, never as a Latin 5.
            QVERIFY2(rendered.title.contains(QChar(0x0665)), qPrintable(rendered.title));
            QVERIFY(!rendered.title.contains(u'5'));
        } else {
            QCOMPARE(rendered.title, "Due " + due);
        }
    }

    void noDueDateMeansToday()
    {
        const JSON notification = parse(R"({"kind": "due_soon", "params": {}})");
        QCOMPARE(HubWording::render(notification, fixtureCopy(), kNow).title, QString("Due today"));
        const JSON tomorrow = JSON::object({{"kind", "due_soon"},
            {"params", JSON::object({{"dueAt", msAt(kNow.date().addDays(1), QTime(12, 0))}})}});
        QCOMPARE(HubWording::render(tomorrow, fixtureCopy(), kNow).title, QString("Due tomorrow"));
    }

    void actionableKinds()
    {
        QCOMPARE(Hub::actionable(),
            (QSet<QString> {"mention", "reply", "assigned", "due_soon", "access_request"}));
    }
};

QTEST_GUILESS_MAIN(HubTest)
#include "tst_hub.moc"
