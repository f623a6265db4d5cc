// The live lists (inbox, my actions, search, today) after the language is switched: every row already on
// screen shows what a row built in the new language shows (its words, its reading direction, its picture),
// and stays the same row rather than being built again.
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/Shots.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Support/TodayViewProbe.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Lists/ActionsView.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Lists/SearchView.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Today/InvitationRow.h"
#include "Tarnu/Today/SpaceTile.h"
#include "Tarnu/Today/TodayView.h"

#include <memory>

using namespace tarnu;
using namespace std::chrono_literals;

namespace {

// One record of each kind the rows word differently, stamped from the test's clock.
JSON inbox(qint64 now)
{
    // Builds one notification record whose createdAt lies the given number of minutes before now,
    // e.g. minutes 90 gives now minus 5,400,000 ms; every record shares the same actor, space and
    // excerpt.
    const auto n = [now](const char *id, const char *kind, bool read, qint64 minutes) {
        return JSON::object({{"_id", id}, {"kind", kind}, {"read", read}, {"path", "inbox"},
            {"createdAt", double(now - minutes * 60'000)},
            {"params",
                JSON::object({{"actorName", "Rana Aziz"}, {"spaceTopic", "Launch plan"},
                    {"excerpt", "Should we push the campaign a week?"}})}});
    };
    // Two unread and two read records, aged 4 minutes, 90 minutes, 26 hours and 4 days, so the row
    // ages cover minutes, hours and days.
    return JSON(QList<JSON> {n("n1", "mention", false, 4), n("n2", "reply", false, 90),
        n("n3", "assigned", true, 60 * 26), n("n4", "due_soon", true, 60 * 24 * 4)});
}

// Four action items under a "page" member, the shape ActionsView queries for; three in space s1
// and one in s2, so the view forms two sections.
JSON actions(qint64 now)
{
    // Milliseconds in a day: 24 × 60 × 60 × 1000.
    const double day = 86'400'000;
    const auto a = [](const char *space, const char *topic, double item, const char *text,
                       std::optional<double> due, bool done) {
        // Every item uses block b1, so within s1 only the item number (1, 2, 3) tells the rows
        // apart, while s2 reuses item 1.
        QList<JSON::Member> m {{"spaceId", space}, {"spaceTopic", topic}, {"blockId", "b1"}, {"itemId", item},
            {"text", text}, {"ideaTitle", "Launch checklist"}, {"ideaId", "i1"}, {"done", done}};
        // With no due date the dueAt member is left out entirely rather than set to null.
        if (due)
            m.append({"dueAt", *due});
        return JSON::object(m);
    };
    return JSON::object({{"page",
        JSON(QList<JSON> {a("s1", "Launch plan", 1, "Finish the landing page", double(now) - 2 * day, false),
            a("s2", "Budget 2026", 1, "Review Q3 numbers", double(now) + 5 * day, false),
            a("s1", "Launch plan", 2, "Book the photo shoot", std::nullopt, false),
            a("s1", "Launch plan", 3, "Write the press release", double(now) - day, true)})}});
}

// Three results, one of each kind: idea, comment and space; the space result carries no idea id or
// title.
const char kResults[] = R"({"results":[
    {"kind":"idea","spaceId":"s1","ideaId":"i1","spaceTopic":"Launch plan","ideaTitle":"Pricing plan","snippet":"Pricing plan for teams"},
    {"kind":"comment","spaceId":"s1","ideaId":"i2","blockId":"b1","spaceTopic":"Launch plan","ideaTitle":"Offline mode","snippet":"We should plan offline mode"},
    {"kind":"space","spaceId":"s3","spaceTopic":"Marketing plans","snippet":"Marketing plans"}]})";

// What a row says: the words of its texts, and what it tells screen readers.
QStringList wordsOf(QWidget *row)
{
    QStringList words;
    // Children come in findChildren order, so two rows with the same content yield the same list;
    // hidden children are skipped so that texts only one language shows do not count.
    for (QWidget *w : row->findChildren<QWidget *>()) {
        if (w->isHidden())
            continue;
        if (auto *txt = qobject_cast<Txt *>(w))
            words << txt->text();
        // Name and description are joined with a bar, so a row with only a description still
        // contributes an entry like "|text".
        if (!w->accessibleName().isEmpty() || !w->accessibleDescription().isEmpty())
            words << w->accessibleName() + u'|' + w->accessibleDescription();
    }
    return words;
}

// Parallel lists with one entry per row, in the order rows() returns them.
struct Seen {
    QList<QStringList> words;
    QList<QImage> pictures;
    QList<bool> rightToLeft;
};

// One page with its live list filled, in the language the preferences hold when it is made.
class LivePage {
    // Declared before every other member, so it is built first and destroyed last.
    TestObjects own;

public:
    explicit LivePage(const QString &page)
    {
        // The check always answers true, so the hub never waits on a connection.
        m_hub.setConnectedCheck([] { return true; });
        m_hub.start();
        // Prefs and Toasts are the shared instances, so a locale set through Prefs::shared()
        // reaches this page's view.
        const Objects objects = own.objects({.router = &m_router,
            .prefs = Prefs::shared(),
            .hub = &m_hub,
            .toasts = Toasts::shared(),
            .clock = m_clock,
            .backend = m_fake.backend()});
        // Record times come from the stepped clock, so a row's age is the same on every page built
        // in one run.
        const qint64 now = m_clock->wallNow().toMSecsSinceEpoch();
        // Any page name other than inbox, actions or today builds the search page.
        if (page == u"inbox") {
            auto *view = new InboxView(objects);
            m_view.reset(view);
            m_fake->push(QStringLiteral("notifications:list"), inbox(now));
            // The lambda keeps a raw pointer to the view; it stays valid while m_view owns that
            // view.
            m_rows = [view] {
                const auto rows = view->rows();
                return QList<QWidget *>(rows.cbegin(), rows.cend());
            };
        } else if (page == u"actions") {
            auto *view = new ActionsView(objects);
            m_view.reset(view);
            m_fake->push(QStringLiteral("outcomes:getMyActions"), actions(now));
            // Each section header is listed before its own rows, so headers are checked for
            // language as well.
            m_rows = [view] {
                QList<QWidget *> rows;
                for (ActionSection *section : view->sections()) {
                    rows << section;
                    for (ActionRow *row : section->rows())
                        rows << row;
                }
                return rows;
            };
        } else if (page == u"today") {
            auto *view = new TodayView(objects);
            m_view.reset(view);
            const JSON mention = JSON::object({{"_id", "n1"}, {"kind", "mention"}, {"read", false},
                {"path", "/spaces/s1/ideas/i1"}, {"createdAt", double(now - 5 * 60'000)},
                {"params", JSON::object({{"actorName", "Rana Aziz"}, {"spaceTopic", "Launch plan"}})}});
            const JSON invitation = JSON::object({{"_id", "v1"}, {"memberId", "m1"}, {"spaceId", "s3"},
                {"spaceTopic", "Winter fair"}, {"inviter", JSON::object({{"name", "Omar"}})}});
            const JSON decision = JSON::object({{"text", "Ship on Monday"}, {"spaceTopic", "Launch plan"},
                {"decidedAt", double(now - 3'600'000)}, {"spaceId", "s1"}, {"ideaId", "i1"}});
            // Space card with an activity time the given number of minutes ago and three idea
            // statuses; both cards use the host role.
            const auto card = [now](const char *id, const char *topic, qint64 minutes) {
                return JSON::object(
                    {{"_id", id}, {"topic", topic}, {"pinnedAt", JSON()}, {"archivedAt", JSON()},
                        {"latestActivityAt", double(now - minutes * 60'000)}, {"hasUnread", false},
                        {"ideaStatuses", JSON::array({JSON("decided"), JSON("open"), JSON("parked")})},
                        {"role", "host"}});
            };
            m_fake->push(QStringLiteral("collaboration:listMyInvitations"), JSON::array({invitation}));
            m_fake->push(QStringLiteral("hub:recentDecisions"), JSON::array({decision}));
            m_fake->push(QStringLiteral("notifications:list"), JSON::array({mention}));
            m_fake->push(QStringLiteral("hub:overview"),
                JSON::object(
                    {{"cards", JSON::array({card("s1", "Launch plan", 3), card("s2", "Budget 2026", 90)})}}));
            // Rows are gathered section by section: invitations, needs-you, decisions, then space
            // tiles.
            m_rows = [view] {
                QList<QWidget *> rows;
                for (InvitationRow *row : TodayViewProbe::invitationRows(view))
                    rows << row;
                for (RowButton *row : TodayViewProbe::needsYouRows(view))
                    rows << row;
                for (RowButton *row : TodayViewProbe::decisionRows(view))
                    rows << row;
                for (SpaceTile *tile : TodayViewProbe::tiles(view))
                    rows << tile;
                return rows;
            };
        } else {
            auto *view = new SearchView(objects);
            m_view.reset(view);
            // The query is set, and the clock advanced 160 ms, before the search results are
            // pushed.
            view->setQuery(QStringLiteral("plan"));
            m_clock->advance(160ms);
            // Parsing a fixed literal, so the optional is dereferenced without a check.
            m_fake->push(QStringLiteral("search:query"), *JSON::parse(kResults));
            m_rows = [view] {
                const auto rows = view->rows();
                return QList<QWidget *>(rows.cbegin(), rows.cend());
            };
        }
        // Every page gets the same appearance and size, so row pictures from two pages can be
        // compared pixel for pixel.
        tarnuAppearance(m_view.get());
        m_view->resize(900, 640);
        m_view->show();
    }
    ~LivePage()
    {
        // The view goes first and the hub is reset next, while the fake backend and clock are
        // still alive.
        m_view.reset();
        m_hub.reset();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(m_view.get()); }
    QList<QWidget *> rows() const { return m_rows(); }

    // Steps motion twice and drains events so animations and pending relayouts have finished
    // before texts and pictures are taken.
    Seen seen() const
    {
        Stepping::advanceMotion(2);
        QApplication::processEvents();
        Seen s;
        for (QWidget *row : rows()) {
            s.words << wordsOf(row);
            s.pictures << row->grab().toImage();
            s.rightToLeft << row->isRightToLeft();
        }
        return s;
    }

private:
    // Declared before m_hub, whose initializer takes this backend; reordering them would hand the
    // hub an unbuilt backend.
    FakeBackend::Installed m_fake;
    Router m_router;
    Hub m_hub {m_fake.backend()};
    std::shared_ptr<SteppedClock> m_clock = std::make_shared<SteppedClock>();
    std::unique_ptr<QWidget> m_view;
    std::function<QList<QWidget *>()> m_rows;
};

} // namespace

class ListsLanguageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Settings are isolated and motion is stepped by hand, so Seen snapshots do not depend on real
    // time.
    void initTestCase()
    {
        test::isolateSettings();
        Stepping::stepMotion(true);
    }

    // Each data row starts in English whatever the previous row left behind.
    void cleanup() { Prefs::shared()->setLocale(QStringLiteral("en")); }

    void rowsOnScreenTakeTheNewLanguage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("inbox") << "inbox";
        QTest::newRow("my actions") << "actions";
        QTest::newRow("search") << "search";
        QTest::newRow("today") << "today";
    }
    void rowsOnScreenTakeTheNewLanguage()
    {
        QFETCH(QString, page);
        // The reference rows come from a page built in Arabic, then destroyed at the end of the
        // inner scope before the page under test is built.
        Prefs::shared()->setLocale(QStringLiteral("ar"));
        Seen arabic;
        {
            LivePage fresh(page);
            QVERIFY(fresh.exposed());
            QVERIFY(!fresh.rows().isEmpty());
            arabic = fresh.seen();
        }

        // The page under test is built in English and only switched to Arabic once its rows exist.
        Prefs::shared()->setLocale(QStringLiteral("en"));
        LivePage switched(page);
        QVERIFY(switched.exposed());
        const QList<QWidget *> before = switched.rows();
        // Both languages produce the same number of rows, so index i names the same row in every
        // Seen.
        QCOMPARE(before.size(), arabic.words.size());
        const Seen english = switched.seen();
        QVERIFY(!english.rightToLeft.contains(true));

        Prefs::shared()->setLocale(QStringLiteral("ar"));
        // Equal widget pointers show the rows were kept rather than rebuilt.
        QCOMPARE(switched.rows(), before); // the same rows, not new ones
        const Seen after = switched.seen();
        for (qsizetype i = 0; i < before.size(); ++i) {
            QVERIFY2(
                after.rightToLeft[i], qPrintable(QStringLiteral("row %1 still reads left to right").arg(i)));
            QCOMPARE(after.words[i], arabic.words[i]);
            // Zero changed pixels is required; the message reads -1 as a difference in size.
            const qsizetype changed = test::changedPixels(after.pictures[i], arabic.pictures[i]);
            QVERIFY2(changed == 0,
                qPrintable(QStringLiteral(
                    "row %1 is drawn unlike a row made in Arabic: %2 pixels differ (-1: its size)")
                               .arg(i)
                               .arg(changed)));
        }
    }
};

QTEST_MAIN(ListsLanguageTest)
#include "tst_listslanguage.moc"
