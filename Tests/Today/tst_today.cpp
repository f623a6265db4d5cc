// The today page: which sections show for the hub's state, the date over the title, the grid's
// columns, the space tiles and their status strips, the needs-you and decision rows, and the
// invitation rows with their answers.
#include "Support/InvitationRowProbe.h"
#include "Support/SpaceTileProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/SymbolView.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Today/InvitationRow.h"
#include "Tarnu/Today/SpaceTile.h"
#include "Tarnu/Today/TileGrid.h"
#include "Tarnu/Today/TodayModel.h"
#include "Tarnu/Today/TodayView.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/ShowActive.h"
#include "Support/TodayViewProbe.h"
#include "Support/Waits.h"

#include <QAccessible>
#include <QScrollBar>
#include <QtTest>

using namespace tarnu;
using Today::Section;

// Registering these types lets them serve as data-driven test columns through QTest::addColumn and
// QFETCH.
Q_DECLARE_METATYPE(tarnu::JSON)
Q_DECLARE_METATYPE(std::optional<tarnu::JSON>)
Q_DECLARE_METATYPE(QList<tarnu::Today::Section>)

namespace {

// A card with every field a tile reads: not pinned, not archived, read, role host. The activity is
// in epoch milliseconds.
JSON card(const QString &id, const QString &topic, const QList<JSON> &statuses = {}, double activity = 0)
{
    return JSON::object({{QStringLiteral("_id"), JSON(id)}, {QStringLiteral("topic"), JSON(topic)},
        {QStringLiteral("pinnedAt"), JSON()}, {QStringLiteral("archivedAt"), JSON()},
        {QStringLiteral("latestActivityAt"), JSON(activity)}, {QStringLiteral("hasUnread"), JSON(false)},
        {QStringLiteral("ideaStatuses"), JSON::array(statuses)}, {QStringLiteral("role"), JSON("host")}});
}

// The overview answer is an object whose "cards" array holds the cards in the given order.
JSON overview(const QList<JSON> &cards)
{
    return JSON::object({{QStringLiteral("cards"), JSON::array(cards)}});
}

// An invitation record whose inviter object carries a fixed name, so rows always have an inviter
// to show.
JSON invite(const QString &id, const QString &memberId, const QString &spaceId, const QString &topic)
{
    return JSON::object({{QStringLiteral("_id"), JSON(id)}, {QStringLiteral("memberId"), JSON(memberId)},
        {QStringLiteral("spaceId"), JSON(spaceId)}, {QStringLiteral("spaceTopic"), JSON(topic)},
        {QStringLiteral("inviter"), JSON::object({{QStringLiteral("name"), JSON("Omar")}})}});
}

// The decision time is one real hour before now, and the topic is always "Design". Idea and block
// default to JSON null, which the page treats as absent.
JSON decision(
    const QString &text, const JSON &spaceId, const JSON &ideaId = JSON(), const JSON &blockId = JSON())
{
    return JSON::object({{QStringLiteral("text"), JSON(text)}, {QStringLiteral("spaceTopic"), JSON("Design")},
        {QStringLiteral("decidedAt"), JSON(double(QDateTime::currentMSecsSinceEpoch() - 3600 * 1000))},
        {QStringLiteral("spaceId"), spaceId}, {QStringLiteral("ideaId"), ideaId},
        {QStringLiteral("blockId"), blockId}});
}

// Each text becomes a JSON string, in the given order, for a card's "ideaStatuses".
QList<JSON> statuses(const QStringList &texts)
{
    QList<JSON> list;
    for (const QString &t : texts)
        list << JSON(t);
    return list;
}

// `count` spaces, newest activity first, so the hub keeps their order.
QList<JSON> manyCards(int count)
{
    // Activity falls with the index. For a count of 3, c0 gets 1e12+3000, c1 1e12+2000 and c2
    // 1e12+1000, so the newest comes first.
    QList<JSON> cards;
    for (int i = 0; i < count; ++i)
        cards << card(QStringLiteral("c%1").arg(i), QStringLiteral("Space %1").arg(i),
            statuses({"decided", "open", "parked"}), 1e12 + double(count - i) * 1000);
    return cards;
}

// Lets the layouts, the posted relayouts and the view's corrections run, and tiles let go leave.
void settle()
{
    // Six rounds of posted events and processing give relayouts that post further relayouts a
    // chance to run. The deferred deletes at the end make QPointers to released tiles null before
    // a test checks them.
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A hub fed by a fake backend, and a today page on it.
struct Rig {
    // Declared first, so it is destroyed last, after the view that holds references to its
    // objects; the view, declared last, is destroyed first.
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    // The hub reads from the fake backend, so each push below becomes a hub update.
    Hub hub {fake.backend()};
    std::unique_ptr<TodayView> view;

    Rig()
    {
        // The connected check answers yes, so the hub behaves as connected without a real
        // connection.
        hub.setConnectedCheck([] { return true; });
        hub.start();
        // Preferences and toasts are the shared ones, which tests then read through Prefs::shared
        // and Toasts::shared. No clock is given, so the view gets Clock::system().
        view = std::make_unique<TodayView>(own.objects({.router = &router,
            .prefs = Prefs::shared(),
            .hub = &hub,
            .toasts = Toasts::shared(),
            .backend = fake.backend()}));
        view->resize(820, 900);
        // Shown at once, because a hidden page makes nothing for the hub's changes (see
        // aHiddenPageCatchesUpWhenShown).
        view->show();
    }

    // Loads `count` spaces and nothing else; returns their ids in order.
    QStringList loadMany(int count)
    {
        const QList<JSON> cards = manyCards(count);
        load(cards);
        QStringList ids;
        for (const JSON &c : cards)
            ids << c.id();
        return ids;
    }

    void load(
        const QList<JSON> &cards = {}, const QList<JSON> &invitations = {}, const QList<JSON> &decisions = {})
    {
        // The overview is pushed last, and the page stays loading until it arrives. So after
        // load() every other list is already in place when the page first leaves the skeletons.
        fake->push(QStringLiteral("collaboration:listMyInvitations"), JSON::array(invitations));
        fake->push(QStringLiteral("hub:recentDecisions"), JSON::array(decisions));
        fake->push(QStringLiteral("notifications:list"), JSON::array());
        fake->push(QStringLiteral("hub:overview"), overview(cards));
    }
};

} // namespace

class TodayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Settings are isolated and fonts registered once for the whole suite, before any view is
        // built.
        test::isolateSettings();
        Fonts::registerFonts();
        test::setArabic(false);
        // The section list type must be registered before sectionsFollowTheHub_data uses it as a
        // column.
        qRegisterMetaType<QList<Section>>();
    }

    // Every test starts with motion stepped by hand, so animations move only through
    // Stepping::advanceMotion, as tileLiftsWhileHoveredAndMenuOpensWithoutNavigating relies on.
    void init() { Stepping::stepMotion(true); }
    void cleanup()
    {
        // The shared menu, toast and language are reset after each test, so a test that fails
        // midway leaves none of them to the next.
        MenuController::shared()->close(Animate::No);
        Toasts::shared()->runAction(); // ends whatever toast a test left
        test::setArabic(false);
    }

    // ---- pure rules -------------------------------------------------------------------------

    void sectionsFollowTheHub_data()
    {
        // Each row gives whether the overview has arrived, the invitation and decision counts, and
        // the sections expected in order.
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("invitations");
        QTest::addColumn<int>("decisions");
        QTest::addColumn<QList<Section>>("expected");
        // Loading shows only the two skeleton sections, whatever else has arrived.
        QTest::newRow("loading, others arrived")
            << false << 2 << 3 << QList<Section> {Section::needsYou, Section::spaces};
        // With nothing to show, invitations and decisions drop out but needs-you and spaces stay,
        // to carry their empty states.
        QTest::newRow("loaded, empty")
            << true << 0 << 0 << QList<Section> {Section::needsYou, Section::spaces};
        QTest::newRow("loaded, full")
            << true << 1 << 6
            << QList<Section> {Section::invitations, Section::needsYou, Section::spaces, Section::decisions};
    }

    void sectionsFollowTheHub()
    {
        QFETCH(bool, loaded);
        QFETCH(int, invitations);
        QFETCH(int, decisions);
        QFETCH(QList<Section>, expected);
        // The section choice is a pure function of three values, checked here apart from any
        // widget.
        QCOMPARE(Today::sections(loaded, invitations, decisions), expected);
    }

    void listsAreArraysOnly_data()
    {
        QTest::addColumn<std::optional<JSON>>("value");
        QTest::addColumn<int>("count");
        // Only an array yields items: no result, null and an object all give an empty list.
        QTest::newRow("no result") << std::optional<JSON>() << 0;
        QTest::newRow("null") << std::optional<JSON>(JSON()) << 0;
        QTest::newRow("object") << std::optional<JSON>(JSON::object({{QStringLiteral("a"), JSON(1.0)}})) << 0;
        QTest::newRow("array") << std::optional<JSON>(JSON::array({JSON(1.0), JSON(2.0)})) << 2;
    }

    void listsAreArraysOnly()
    {
        QFETCH(std::optional<JSON>, value);
        QFETCH(int, count);
        QCOMPARE(Today::listOf(value).size(), count);
    }

    void onlyTheFirstFiveDecisionsShowInOrder()
    {
        // Six distinct values, so both the cut to five and the order can be seen.
        QList<JSON> six;
        for (int i = 0; i < 6; ++i)
            six << JSON(QString::number(i));
        const QList<JSON> shown = Today::shownDecisions(JSON::array(six));
        QCOMPARE(shown, six.mid(0, 5));
    }

    void eyebrowNamesTheDayInEachLanguage()
    {
        // Monday, 14 December 2026, at noon local time.
        const QDateTime day(QDate(2026, 12, 14), QTime(12, 0));
        // Copy is built from a language code and an empty object. The date text is the same for
        // "en" and for any other code but "ar".
        QCOMPARE(Today::eyebrowDate(Copy(QStringLiteral("en"), QJsonObject()), day),
            QStringLiteral("Monday, December 14"));
        const QString ar = Today::eyebrowDate(Copy(QStringLiteral("ar"), QJsonObject()), day);
        // The Arabic check looks only for the weekday and month names, leaving the rest of the
        // format free.
        QVERIFY2(ar.contains(QStringLiteral("الاثنين")), qPrintable(ar));
        QVERIFY2(ar.contains(QStringLiteral("ديسمبر")), qPrintable(ar));
        // Any stored value but "ar" is English.
        QCOMPARE(Today::eyebrowDate(Copy(QStringLiteral("fr"), QJsonObject()), day),
            QStringLiteral("Monday, December 14"));
    }

    void gridColumnsAdaptToTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Zero width still gives one column, so the grid never divides by zero.
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("narrower than one") << 150 << 1;
        // 451 and 452 pin the exact width at which a second column fits.
        QTest::newRow("just short of two") << 451 << 1;
        QTest::newRow("exactly two") << 452 << 2;
        QTest::newRow("page width") << 696 << 3;
        QTest::newRow("wide") << 1200 << 5;
    }

    void gridColumnsAdaptToTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(Today::columnCount(width), columns);
    }

    void stripColoursMatchTheStatusExactly_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("entry");
        QTest::newRow("decided") << "decided"
                                 << "outcome";
        QTest::newRow("parked") << "parked"
                                << "fill";
        QTest::newRow("discussing") << "discussing"
                                    << "lineStrong";
        QTest::newRow("open") << "open"
                              << "lineMid";
        QTest::newRow("exploring") << "exploring"
                                   << "lineMid";
        QTest::newRow("empty") << ""
                               << "lineMid";
        QTest::newRow("case matters") << "Decided"
                                      << "lineMid";
    }

    void stripColoursMatchTheStatusExactly()
    {
        QFETCH(QString, status);
        QFETCH(QString, entry);
        // Statuses map to ColorScheme members, not colours. stripColor is compared as a member
        // pointer, so the test checks which palette entry is chosen under either theme.
        const QHash<QString, quint32 ColorScheme::*> entries {{"outcome", &ColorScheme::outcome},
            {"fill", &ColorScheme::fill}, {"lineStrong", &ColorScheme::lineStrong},
            {"lineMid", &ColorScheme::lineMid}};
        // QHash::value on an unknown name would give a null member pointer; every row names a key
        // in the table.
        QVERIFY(Today::stripColor(status) == entries.value(entry));
    }

    void tileReadsItsCardForgivingly_data()
    {
        QTest::addColumn<JSON>("card");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("decided");
        // A shorthand for cards with only the listed members.
        const auto with = [](std::initializer_list<JSON::Member> members) { return JSON::object(members); };
        // A card that is not an object at all reads as an empty tile, with no crash.
        QTest::newRow("nothing") << JSON() << false << false << 0 << 0;
        QTest::newRow("pinned null") << with({{"pinnedAt", JSON()}}) << false << false << 0 << 0;
        // Only a number counts as pinned and only a true boolean as unread; the string "true" in
        // the next row does not.
        QTest::newRow("pinned number, unread")
            << with({{"pinnedAt", JSON(5.0)}, {"hasUnread", JSON(true)}}) << true << true << 0 << 0;
        QTest::newRow("unread as text") << with({{"hasUnread", JSON("true")}}) << false << false << 0 << 0;
        // A status list that is not an array counts as no statuses.
        QTest::newRow("statuses not an array")
            << with({{"ideaStatuses", JSON("decided")}}) << false << false << 0 << 0;
        // A non-string status counts and draws quietly.
        QTest::newRow("mixed statuses")
            << with({{"ideaStatuses", JSON::array({JSON("decided"), JSON(3.0), JSON("open")})}}) << false
            << false << 3 << 1;
    }

    void tileReadsItsCardForgivingly()
    {
        QFETCH(JSON, card);
        QFETCH(bool, pinned);
        QFETCH(bool, unread);
        QFETCH(int, total);
        QFETCH(int, decided);
        // total() counts every entry; decided() counts only the exact string "decided".
        const Today::Tile tile = Today::readTile(card);
        QCOMPARE(tile.pinned, pinned);
        QCOMPARE(tile.unread, unread);
        QCOMPARE(tile.total(), total);
        QCOMPARE(tile.decided(), decided);
    }

    void captionCountsEveryIdeaOrShowsTheLastActivity()
    {
        // Both copies come from Prefs::copyFor, so the check does not depend on the language
        // currently set.
        const Copy en = Prefs::copyFor(QStringLiteral("en"));
        const Copy ar = Prefs::copyFor(QStringLiteral("ar"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QStringList thirty;
        // Thirty statuses, of which the first twelve are decided.
        for (int i = 0; i < 30; ++i)
            thirty << (i < 12 ? QStringLiteral("decided") : QStringLiteral("open"));
        const Today::Tile many = Today::readTile(card("s", "S", statuses(thirty)));
        // The strip is capped at kStripCap segments while the caption still counts all thirty.
        QCOMPARE(Today::stripStatuses(many.statuses).size(), Today::kStripCap);
        QCOMPARE(Today::tileCaption(many, en, now), QStringLiteral("12 of 30 decided"));
        // Latin digits in Arabic too.
        QVERIFY(Today::tileCaption(many, ar, now).contains(QStringLiteral("30")));
        QVERIFY(Today::tileCaption(many, ar, now).contains(QStringLiteral("12")));

        // A card with no statuses shows its last activity instead, given here as one hour before
        // now.
        const double anHourAgo = double(now.toMSecsSinceEpoch() - 3600 * 1000);
        const Today::Tile idle = Today::readTile(card("s", "S", {}, anHourAgo));
        QCOMPARE(Today::tileCaption(idle, en, now),
            en.ago(QDateTime::fromMSecsSinceEpoch(qint64(anHourAgo)), now));
        QVERIFY(!Today::tileCaption(idle, en, now).isEmpty());
        // With neither statuses nor an activity time, the caption is empty.
        const Today::Tile timeless = Today::readTile(JSON::object({{QStringLiteral("_id"), JSON("s")}}));
        QCOMPARE(Today::tileCaption(timeless, en, now), QString());
    }

    void invitationReadsItsRecordForgivingly()
    {
        const Copy en = Prefs::copyFor(QStringLiteral("en"));
        // No inviter: the avatar takes the space topic; the line names "Someone".
        const Today::Invitation anonymous
            = Today::readInvitation(JSON::object({{QStringLiteral("_id"), JSON("m9")},
                {QStringLiteral("spaceTopic"), JSON("Roadmap")}, {QStringLiteral("spaceId"), JSON(4.0)}}));
        QCOMPARE(anonymous.avatarName, QStringLiteral("Roadmap"));
        QCOMPARE(anonymous.title, QStringLiteral("Roadmap"));
        // The expected line is built from the same copy entries the page uses, so the test does
        // not depend on their wording.
        QCOMPARE(Today::invitedBy(anonymous, en),
            Copy::fill(en[u"t.hubPage.invitedBy"], {{QStringLiteral("name"), en[u"t.notifyCopy.someone"]}}));
        // Without a "memberId" string the record's own id answers; a numeric space id is none.
        QCOMPARE(anonymous.memberId, QStringLiteral("m9"));
        QVERIFY(!anonymous.spaceId);
        // "topic" stands in for a missing "spaceTopic".
        const Today::Invitation topicOnly
            = Today::readInvitation(JSON::object({{QStringLiteral("topic"), JSON("Hiring")}}));
        QCOMPARE(topicOnly.title, QStringLiteral("Hiring"));
        QCOMPARE(topicOnly.avatarName, QString());
    }

    // ---- the page ---------------------------------------------------------------------------

    void loadingShowsSkeletonsOnly()
    {
        // Rig pushes nothing, so the overview never arrives in this test.
        Rig rig;
        // Invitations and decisions arrive before the overview: they wait for it.
        rig.fake->push(
            QStringLiteral("collaboration:listMyInvitations"), JSON::array({invite("i1", "m1", "s1", "A")}));
        rig.fake->push(QStringLiteral("hub:recentDecisions"), JSON::array({decision("d", JSON("s1"))}));
        // Lists that arrive before the overview leave the page loading.
        QVERIFY(TodayViewProbe::loading(rig.view.get()));
        QCOMPARE(TodayViewProbe::shownSections(rig.view.get()),
            (QList<Section> {Section::needsYou, Section::spaces}));
        QVERIFY(!TodayViewProbe::section(rig.view.get(), Section::invitations)->isVisible());
        QVERIFY(!TodayViewProbe::section(rig.view.get(), Section::decisions)->isVisible());
        // While loading, the grid holds four placeholder items and no real tiles.
        QCOMPARE(TodayViewProbe::grid(rig.view.get())->items().size(), 4);
        QVERIFY(TodayViewProbe::tiles(rig.view.get()).isEmpty());
        QVERIFY(TodayViewProbe::needsYouRows(rig.view.get()).isEmpty());
    }

    void emptyHubShowsTheEmptyStates()
    {
        Rig rig;
        // Empty lists of every kind, overview included, end the loading state.
        rig.load();
        QVERIFY(!TodayViewProbe::loading(rig.view.get()));
        QCOMPARE(TodayViewProbe::shownSections(rig.view.get()),
            (QList<Section> {Section::needsYou, Section::spaces}));
        QVERIFY(TodayViewProbe::needsYouEmpty(rig.view.get())->isVisible());
        QVERIFY(TodayViewProbe::noSpaces(rig.view.get())->isVisible());
        // The no-spaces state takes the grid's place.
        QVERIFY(!TodayViewProbe::grid(rig.view.get())->isVisible());
        QCOMPARE(TodayViewProbe::noSpaces(rig.view.get())->titleLabel()->text(),
            Prefs::shared()->copy()[u"mac.noSpacesTitle"]);
        // The empty state's action opens the same new-space sheet as the header button.
        TodayViewProbe::noSpaces(rig.view.get())->actionButton()->click();
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::newSpace()));
    }

    void fullHubShowsEverySectionAndKeepsTilesById()
    {
        Rig rig;
        QList<JSON> decisions;
        // Six decisions, one more than the page shows.
        for (int i = 0; i < 6; ++i)
            decisions << decision(QStringLiteral("Decision %1").arg(i), JSON("s1"));
        rig.load({card("s1", "Design", statuses({"decided", "open"}), 200), card("s2", "Launch", {}, 100)},
            {invite("i1", "m1", "s1", "Design")}, decisions);
        QCOMPARE(TodayViewProbe::shownSections(rig.view.get()),
            (QList<Section> {Section::invitations, Section::needsYou, Section::spaces, Section::decisions}));
        // One invitation: one row, no hairline; six decisions: five rows.
        QCOMPARE(TodayViewProbe::invitationRows(rig.view.get()).size(), 1);
        // Hairlines number one fewer than rows: none for one invitation, four for five decisions.
        QCOMPARE(TodayViewProbe::hairlines(rig.view.get(), Section::invitations), 0);
        QCOMPARE(TodayViewProbe::decisionRows(rig.view.get()).size(), 5);
        QCOMPARE(TodayViewProbe::hairlines(rig.view.get(), Section::decisions), 4);
        QCOMPARE(TodayViewProbe::tiles(rig.view.get()).size(), 2);

        // A live update that changes one card reuses every tile, and the pointer stays over it.
        SpaceTile *design = TodayViewProbe::tile(rig.view.get(), QStringLiteral("s1"));
        SpaceTile *launch = TodayViewProbe::tile(rig.view.get(), QStringLiteral("s2"));
        // The enter event is sent straight to the tile, so hover does not depend on a real
        // pointer.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QCoreApplication::sendEvent(launch, &enter);
        QVERIFY(launch->hovered());
        // Only s1's statuses change. Both tiles must stay the same widgets, and s2 must stay
        // hovered.
        rig.fake->push(QStringLiteral("hub:overview"),
            overview({card("s1", "Design", statuses({"decided", "decided"}), 200),
                card("s2", "Launch", {}, 100)}));
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), QStringLiteral("s1")), design);
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), QStringLiteral("s2")), launch);
        QVERIFY(launch->hovered());
        // The reused tile shows the new card: both statuses are now decided.
        QCOMPARE(SpaceTileProbe::captionLabel(design)->text(), QStringLiteral("2 of 2 decided"));
    }

    // Tiles and needs-you rows follow their own card or notification when the server reorders its
    // lists and inserts into them.
    void tilesAndNeedsYouRowsFollowTheirRecords()
    {
        Rig rig;
        // The actor name carries the notification's id, so each row's accessible name identifies
        // its record and rows can be matched across updates.
        const auto mention = [](const char *id) {
            return JSON::object({{QStringLiteral("_id"), JSON(id)}, {QStringLiteral("kind"), JSON("mention")},
                {QStringLiteral("read"), JSON(false)},
                {QStringLiteral("params"),
                    JSON::object({{QStringLiteral("actorName"),
                        JSON(QStringLiteral("Actor ") + QLatin1String(id))}})}});
        };
        // Newest activity first: the cards' order is the activity's.
        rig.load(
            {card("a", "Topic a", {}, 300), card("b", "Topic b", {}, 200), card("c", "Topic c", {}, 100)});
        // Notifications are pushed after load, as a second update of their own.
        rig.fake->push(QStringLiteral("notifications:list"), JSON::array({mention("n1"), mention("n2")}));
        QHash<QString, QPointer<SpaceTile>> tiles;
        for (SpaceTile *tile : TodayViewProbe::tiles(rig.view.get()))
            tiles.insert(tile->card().id(), tile);
        QHash<QString, QPointer<RowButton>> rows;
        for (RowButton *row : TodayViewProbe::needsYouRows(rig.view.get()))
            rows.insert(row->accessibleName(), row);

        // x is added last in the array but has activity 250, between a (300) and b (200). The
        // order checked below is a, x, b, c, so the tiles follow activity, not the array's order.
        rig.fake->push(QStringLiteral("hub:overview"),
            overview({card("a", "Topic a", {}, 300), card("b", "Topic b", {}, 200),
                card("c", "Topic c", {}, 100), card("x", "Topic x", {}, 250)}));
        // The server reverses the notifications and puts a new one, n3, first.
        rig.fake->push(
            QStringLiteral("notifications:list"), JSON::array({mention("n3"), mention("n2"), mention("n1")}));
        const QStringList order {
            QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("c")};
        const QList<SpaceTile *> now = TodayViewProbe::tiles(rig.view.get());
        QCOMPARE(now.size(), 4);
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(now[i]->card().id(), order[i]);
            QCOMPARE(SpaceTileProbe::titleLabel(now[i])->text(), QStringLiteral("Topic ") + order[i]);
            // Only tiles that existed before must be the same widgets; x is new.
            if (tiles.contains(order[i]))
                QCOMPARE(now[i], tiles.value(order[i]).data());
        }
        const QList<RowButton *> entries = TodayViewProbe::needsYouRows(rig.view.get());
        QCOMPARE(entries.size(), 3);
        for (RowButton *row : entries) {
            if (rows.contains(row->accessibleName()))
                QCOMPARE(row, rows.value(row->accessibleName()).data());
        }
        // Rows follow the server's new order: n3, then n2, then n1.
        QVERIFY(entries[0]->accessibleName().contains(QStringLiteral("n3")));
        QVERIFY(entries[1]->accessibleName().contains(QStringLiteral("n2")));
        // The rows for n2 and n1 are the ones made before, moved rather than rebuilt.
        QCOMPARE(entries[1], rows.value(entries[1]->accessibleName()).data());
        QCOMPARE(entries[2], rows.value(entries[2]->accessibleName()).data());
    }

    // A page that is not shown (one being left) makes nothing for the hub's changes; shown again,
    // it shows the hub as it is then.
    void aHiddenPageCatchesUpWhenShown()
    {
        Rig rig;
        // Two tiles are made while the page is shown.
        rig.load({card("a", "Topic a", {}, 300), card("b", "Topic b", {}, 200)});
        QCOMPARE(TodayViewProbe::tiles(rig.view.get()).size(), 2);
        const QPointer<SpaceTile> kept = TodayViewProbe::tile(rig.view.get(), QStringLiteral("a"));
        // Hidden, the page must ignore the update that renames a, drops b and adds c.
        rig.view->hide();
        rig.fake->push(QStringLiteral("hub:overview"),
            overview({card("a", "Renamed a", {}, 300), card("c", "Topic c", {}, 250)}));
        // While hidden, c has no tile and b's tile still shows its old card.
        QVERIFY(!TodayViewProbe::tile(rig.view.get(), QStringLiteral("c")));
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), QStringLiteral("b"))->card().id(), QStringLiteral("b"));

        // Showing again applies the latest overview. a keeps its widget with the new title, c is
        // made, and b is let go.
        rig.view->show();
        const QList<SpaceTile *> now = TodayViewProbe::tiles(rig.view.get());
        QCOMPARE(now.size(), 2);
        QCOMPARE(now[0], kept.data());
        QCOMPARE(SpaceTileProbe::titleLabel(now[0])->text(), QStringLiteral("Renamed a"));
        QCOMPARE(now[1]->card().id(), QStringLiteral("c"));
        QVERIFY(!TodayViewProbe::tile(rig.view.get(), QStringLiteral("b")));
    }

    void relativeTimesFollowTheClockWakingOnceAMinuteWhileShown()
    {
        // This test builds its own view, because it needs its own stepped clock.
        TestObjects own;
        FakeBackend::Installed fake;
        Router router;
        Hub hub {fake.backend()};
        hub.setConnectedCheck([] { return true; });
        hub.start();
        auto clock = std::make_shared<SteppedClock>();
        // A fixed wall time, so the expected captions never depend on when the test runs.
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        // Sets the wall time for the clock's time zero, so wallNow() returns start until the clock
        // is advanced.
        clock->setWallNow(start);
        const QDateTime active = start.addSecs(-5 * 60);
        TodayView view(own.objects({.router = &router,
            .prefs = Prefs::shared(),
            .hub = &hub,
            .toasts = Toasts::shared(),
            .clock = clock,
            .backend = fake.backend()}));
        view.resize(820, 900);
        // The timer count before showing, so the check below can see the page's one wake-up timer
        // appear and go.
        const int idle = clock->pendingCount();
        view.show();
        QCOMPARE(clock->pendingCount(), idle + 1);
        const JSON done = JSON::object(
            {{QStringLiteral("text"), JSON("Ship it")}, {QStringLiteral("spaceTopic"), JSON("Design")},
                {QStringLiteral("decidedAt"), JSON(double(active.toMSecsSinceEpoch()))},
                {QStringLiteral("spaceId"), JSON("s1")}});
        // Every list is pushed by hand, overview last, as Rig::load does.
        fake->push(QStringLiteral("collaboration:listMyInvitations"), JSON::array());
        fake->push(QStringLiteral("hub:recentDecisions"), JSON::array({done}));
        fake->push(QStringLiteral("notifications:list"), JSON::array());
        fake->push(QStringLiteral("hub:overview"),
            overview({card("s1", "Quiet", {}, double(active.toMSecsSinceEpoch()))}));
        const Copy copy = Prefs::shared()->copy();
        SpaceTile *tile = TodayViewProbe::tile(&view, QStringLiteral("s1"));
        QVERIFY(tile);
        // Five minutes after the last activity, both the tile caption and the decision row's
        // description show the same relative time.
        QCOMPARE(SpaceTileProbe::captionLabel(tile)->text(), copy.ago(active, start));
        QVERIFY(TodayViewProbe::decisionRows(&view).first()->accessibleDescription().endsWith(
            copy.ago(active, start)));

        // A minute later both captions say so, with nothing changed on the server.
        clock->advance(60.0);
        const QString later = copy.ago(active, start.addSecs(60));
        // Guards the check below: if a minute did not change the text, it would prove nothing.
        QVERIFY(later != copy.ago(active, start));
        QCOMPARE(SpaceTileProbe::captionLabel(tile)->text(), later);
        QVERIFY(TodayViewProbe::decisionRows(&view).first()->accessibleDescription().endsWith(later));
        // Still one timer after it fired: the wake-up is kept for the next minute, not duplicated.
        QCOMPARE(clock->pendingCount(), idle + 1);

        // Hidden, the page does not wake at all.
        view.hide();
        QCOMPARE(clock->pendingCount(), idle);
    }

    void needsYouRowsMarkReadAndOpenTheirPath()
    {
        Rig rig;
        JSON unreadCard = card("s1", "Design");
        unreadCard = JSON::object({{QStringLiteral("_id"), JSON("s1")},
            {QStringLiteral("topic"), JSON("Design")}, {QStringLiteral("hasUnread"), JSON(true)}});
        const JSON mention
            = JSON::object({{QStringLiteral("_id"), JSON("n1")}, {QStringLiteral("kind"), JSON("mention")},
                {QStringLiteral("read"), JSON(false)}, {QStringLiteral("path"), JSON("/spaces/s2/ideas/i7")},
                {QStringLiteral("params"), JSON::object({{QStringLiteral("actorName"), JSON("Omar")}})}});
        // The unread card adds its own needs-you row next to the mention: two rows and one
        // hairline.
        rig.load({unreadCard});
        rig.fake->push(QStringLiteral("notifications:list"), JSON::array({mention}));
        const QList<RowButton *> rows = TodayViewProbe::needsYouRows(rig.view.get());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(TodayViewProbe::hairlines(rig.view.get(), Section::needsYou), 1);

        // The mention comes first. Its path opens space s2 with idea i7 in focus.
        rows.at(0)->click();
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("s2")));
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>(QStringLiteral("i7")));
        // Marking as read happens later, so the mutation is awaited.
        QTRY_COMPARE(rig.fake->mutations(QStringLiteral("notifications:markRead")).size(), 1);
        // The mutation carries exactly the clicked notification's id.
        QCOMPARE(rig.fake->mutations().last().argsJson, QByteArray(R"({"ids":["n1"]})"));

        // The unread space's entry sends nothing and opens the space.
        rows.at(1)->click();
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("s1")));
        test::runQueuedWork();
        QCOMPARE(rig.fake->mutations().size(), 1);
    }

    // In Arabic a needs-you row ends in a chevron pointing left, at the left end, with the mark at
    // the right; a decision without "decidedAt" keeps its caption with an empty time.
    void arabicRowsReadFromTheRight()
    {
        // Arabic is set before the rig, so the view is built right to left.
        test::setArabic(true);
        Rig rig;
        // The window must be exposed for the row to be laid out with real widths.
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
        const JSON mention
            = JSON::object({{QStringLiteral("_id"), JSON("n1")}, {QStringLiteral("kind"), JSON("mention")},
                {QStringLiteral("read"), JSON(false)}, {QStringLiteral("path"), JSON("/spaces/s2")},
                {QStringLiteral("params"), JSON::object({{QStringLiteral("actorName"), JSON("عمر")}})}});
        const JSON timeless = JSON::object({{QStringLiteral("text"), JSON("نطلق يوم الاثنين")},
            {QStringLiteral("spaceTopic"), JSON("الإطلاق")}, {QStringLiteral("spaceId"), JSON("s1")}});
        rig.load({}, {}, {timeless});
        rig.fake->push(QStringLiteral("notifications:list"), JSON::array({mention}));
        RowButton *row = TodayViewProbe::needsYouRows(rig.view.get()).first();
        // Geometry checks wait until the row has a width.
        QTRY_VERIFY(row->width() > 0);
        SymbolView *chevron = nullptr;
        for (SymbolView *symbol : row->findChildren<SymbolView *>())
            if (symbol->name().startsWith(u"chevron"))
                chevron = symbol;
        QVERIFY(chevron);
        QCOMPARE(chevron->name(), QStringLiteral("chevron.left"));
        auto *avatar = row->findChild<Avatar *>();
        QVERIFY(avatar && avatar->isVisible());
        // Right to left puts the chevron in the left quarter and the avatar in the right quarter,
        // with the chevron entirely left of the avatar.
        QVERIFY(chevron->geometry().right() < avatar->geometry().left());
        QVERIFY(chevron->geometry().left() < row->width() / 4);
        QVERIFY(avatar->geometry().right() > row->width() * 3 / 4);

        const Copy copy = Prefs::shared()->copy();
        // The topic is wrapped in Unicode isolate marks, so the Arabic name keeps its direction
        // inside the sentence. The time is empty because the decision has no decidedAt.
        const QString where = Copy::fill(copy[u"t.hubPage.decisionWhere"],
            {{QStringLiteral("space"), QStringLiteral("\u2068الإطلاق\u2069")},
                {QStringLiteral("time"), QString()}});
        const QList<RowButton *> decisions = TodayViewProbe::decisionRows(rig.view.get());
        QCOMPARE(decisions.size(), 1);
        QCOMPARE(decisions.first()->accessibleDescription(), where);
        // Reset here too, although cleanup also resets it.
        test::setArabic(false);
    }

    // A decision opens its idea at its own block; one without a block string opens the idea alone.
    void decisionRowsOpenTheirIdeaAtTheirBlockAndIgnoreRowsWithoutASpace()
    {
        Rig rig;
        // A stale focus is set first, so the checks show that each click replaces or clears it.
        rig.router.setFocusIdea(QStringLiteral("stale"), QStringLiteral("stale block"));
        // The cases are a string idea and block, no idea, a numeric space id, and a numeric block.
        rig.load({}, {},
            {decision("With idea", JSON("s1"), JSON("i1"), JSON("b1")), decision("No idea", JSON("s2")),
                decision("No space", JSON(7.0), JSON("i3")),
                decision("No block", JSON("s3"), JSON("i4"), JSON(4.0))});
        const QList<RowButton *> rows = TodayViewProbe::decisionRows(rig.view.get());
        QCOMPARE(rows.size(), 4);
        rows.at(0)->click();
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("s1")));
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>(QStringLiteral("i1")));
        QCOMPARE(rig.router.focusBlock(), std::optional<QString>(QStringLiteral("b1")));
        // A numeric block counts as none, so the idea opens without a block.
        rows.at(3)->click();
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("s3")));
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>(QStringLiteral("i4")));
        QCOMPARE(rig.router.focusBlock(), std::nullopt);
        // A decision with no idea clears the idea focus left by the click before.
        rows.at(1)->click();
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("s2")));
        QCOMPARE(rig.router.focusIdea(), std::nullopt);
        QCOMPARE(rig.router.focusBlock(), std::nullopt);
        // Without a "spaceId" string there is no space to open: nothing changes.
        rows.at(2)->click();
        // The space and the cleared focus left by the previous click stay as they were.
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("s2")));
        QCOMPARE(rig.router.focusIdea(), std::nullopt);
    }

    void newSpaceButtonOpensTheSheet()
    {
        Rig rig;
        TodayViewProbe::newSpaceButton(rig.view.get())->click();
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::newSpace()));
    }

    // ---- tiles --------------------------------------------------------------------------------

    void tileClickOpensTheSpaceWithoutFocus()
    {
        Rig rig;
        // The second card has no "_id" at all.
        rig.load({card("s1", "Design"), JSON::object({{QStringLiteral("topic"), JSON("Nameless")}})});
        rig.router.setFocusIdea(QStringLiteral("stale"));
        SpaceTile *tile = TodayViewProbe::tile(rig.view.get(), QStringLiteral("s1"));
        // A real mouse click inside the tile, not a call to click().
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("s1")));
        QCOMPARE(rig.router.focusIdea(), std::nullopt);
        // A card without a text id names no space.
        rig.router.setSelection(Destination::today());
        QList<SpaceTile *> tiles = TodayViewProbe::tiles(rig.view.get());
        QCOMPARE(tiles.size(), 2);
        tiles.at(1)->click();
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::today()));
    }

    void tileLiftsWhileHoveredAndMenuOpensWithoutNavigating()
    {
        Rig rig;
        // Exposure is needed for hover and for the menu to open.
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
        rig.load({card("s1", "Design")});
        SpaceTile *tile = TodayViewProbe::tile(rig.view.get(), QStringLiteral("s1"));
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QCoreApplication::sendEvent(tile, &enter);
        // 0.07 s into the hover animation, the lift is between 0 and 1. After 0.17 s in all it has
        // reached 1, and 0.2 s after leaving it is back to 0.
        Stepping::advanceMotion(0.07);
        QVERIFY(tile->lift() > 0 && tile->lift() < 1);
        Stepping::advanceMotion(0.1);
        QCOMPARE(tile->lift(), 1.0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tile, &leave);
        Stepping::advanceMotion(0.2);
        QCOMPARE(tile->lift(), 0.0);

        // A right click opens the context menu, led by the open-space command, without changing
        // the selection.
        QTest::mouseClick(tile, Qt::RightButton, {}, QPoint(40, 40));
        QTRY_VERIFY(MenuController::isOpen());
        QCOMPARE(MenuController::shared()->items().first().title,
            Prefs::shared()->copy()[u"t.commandPalette.openSpace"]);
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::today()));
    }

    // ---- a thousand spaces --------------------------------------------------------------------

    // Only the tiles near the view are made, wherever the view is and whatever the window's size:
    // the tiles in view are all there, in reading order, and none further than three screens
    // away but the first and the last (where the keyboard comes in).
    void onlyTilesNearTheViewAreMade_data()
    {
        // Two window sizes, each scrolled to top, middle and end, give six rows.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("at"); // how far down the page, 0 to 1
        for (const QSize size : {QSize(1180, 780), QSize(480, 360)}) {
            const QString name = QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(name + QStringLiteral("top"))) << size << 0.0;
            QTest::newRow(qPrintable(name + QStringLiteral("middle"))) << size << 0.5;
            QTest::newRow(qPrintable(name + QStringLiteral("end"))) << size << 1.0;
        }
    }

    void onlyTilesNearTheViewAreMade()
    {
        QFETCH(QSize, size);
        QFETCH(double, at);
        Rig rig;
        rig.view->resize(size);
        // A thousand spaces, far more than three screens of tiles at either size.
        const QStringList ids = rig.loadMany(1000);
        QScrollBar *bar = rig.view->verticalScrollBar();
        // The scroll position is a fraction of the maximum, as given by the "at" column.
        bar->setValue(int(bar->maximum() * at));
        settle();
        TileGrid *grid = TodayViewProbe::grid(rig.view.get());
        // The grid keeps all thousand keys in order, even though few tiles exist.
        QCOMPARE(grid->keys(), ids);
        const QList<SpaceTile *> tiles = TodayViewProbe::tiles(rig.view.get());
        // A bound well below a thousand, which the made tiles must stay under.
        QVERIFY2(tiles.size() < 120, qPrintable(QString::number(tiles.size())));
        // The first and the last tiles are always made, wherever the view is.
        QCOMPARE(tiles.first(), TodayViewProbe::tile(rig.view.get(), ids.first()));
        QCOMPARE(tiles.last(), TodayViewProbe::tile(rig.view.get(), ids.last()));

        // Made tiles stand in their cells, in reading order, within three screens of the view.
        const QWidget *viewport = rig.view->viewport();
        // The allowed band runs from three screens above the viewport's top to three below its
        // bottom, that is to 4 × screen.
        const int screen = viewport->height();
        const int columns = grid->columns();
        int previous = -1;
        QList<QRect> made;
        for (SpaceTile *tile : tiles) {
            const int index = int(ids.indexOf(tile->card().id()));
            QVERIFY(index > previous);
            previous = index;
            const QRect r(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
            if (index != 0 && index != ids.size() - 1)
                QVERIFY2(r.bottom() >= -3 * screen && r.top() <= 4 * screen, qPrintable(tile->card().id()));
            // The first tile of each line stands for its line in the coverage check.
            if (index % columns == 0)
                made << r;
        }
        // The part of the grid in view has no hole: every line there is made, lines a spacing apart.
        const QRect gridInView = QRect(grid->mapTo(viewport, QPoint(0, 0)), grid->size()) & viewport->rect();
        // The grid may lie wholly below the viewport only when the view is at the top.
        QVERIFY(!gridInView.isEmpty() || at == 0.0);
        // Every fourth pixel row of the visible grid must fall within a made line, widened by the
        // spacing on each side so gaps between lines count as covered.
        for (int y = gridInView.top(); y <= gridInView.bottom(); y += 4) {
            bool covered = false;
            for (const QRect &r : std::as_const(made))
                covered
                    = covered || (y >= r.top() - TileGrid::kSpacing && y <= r.bottom() + TileGrid::kSpacing);
            QVERIFY2(covered, qPrintable(QStringLiteral("nothing at %1").arg(y)));
        }
        // Screen readers get every tile in order; one far away is told of by its topic without
        // being made, and made as a reader moves the keyboard into it.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(reader);
        // The accessible children cover all thousand cards, made or not.
        QCOMPARE(reader->childCount(), 1000);
        // A tile far from the view: 900 when near the top, and 100 at the middle or end (at 0.5
        // gives 100).
        const int far = at < 0.5 ? 900 : 100;
        QAccessibleInterface *child = reader->child(far);
        QVERIFY(child);
        // The far tile is not made, yet the reader already has a named button for it.
        QVERIFY(!TodayViewProbe::tile(rig.view.get(), ids.at(far)));
        QCOMPARE(child->role(), QAccessible::Button);
        QVERIFY(!child->text(QAccessible::Name).isEmpty());
        QCOMPARE(reader->indexOfChild(child), far);
        // Moving accessibility focus to the far child makes its tile.
        child->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QVERIFY(TodayViewProbe::tile(rig.view.get(), ids.at(far)));
        // Once made, the child's object is the real tile, at the same index.
        QCOMPARE(reader->child(far)->object(), TodayViewProbe::tile(rig.view.get(), ids.at(far)));
        QCOMPARE(reader->indexOfChild(reader->child(far)), far);
    }

    // A tile stays the same widget through a live update and as the view moves, while it is near;
    // the one under the pointer and the one with the keyboard stay however far the view goes, and
    // what is on screen stays put when cards are added above it.
    void tilesKeepTheirIdentityAcrossLiveUpdatesAndScrolling()
    {
        Rig rig;
        rig.view->resize(1180, 780);
        // An active window is needed for real hover and keyboard focus.
        QVERIFY(test::showActive(*rig.view));
        QStringList ids = rig.loadMany(1000);
        settle();
        // Tiles 1, 4 and 5, all near the top and made.
        QPointer<SpaceTile> hovered = TodayViewProbe::tile(rig.view.get(), ids.at(1));
        QPointer<SpaceTile> focused = TodayViewProbe::tile(rig.view.get(), ids.at(4));
        QPointer<SpaceTile> plain = TodayViewProbe::tile(rig.view.get(), ids.at(5));
        QVERIFY(hovered && focused && plain);
        QTest::mouseMove(hovered, QPoint(40, 40));
        QTRY_VERIFY(hovered->underMouse() && hovered->hovered());
        focused->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(focused->hasFocus());

        // A live update that changes the hovered tile's card (it keeps its place, under the
        // pointer) and adds a card after it: the tiles stay.
        QList<JSON> cards = manyCards(1000);
        // Card 1 keeps its activity: 1e12 + (1000 − 1) × 1000 = 1e12 + 999000, so it stays in
        // place. The new card's 1e12 + 997500 falls between index 2 (998000) and index 3 (997000),
        // so it goes in at index 3.
        cards[1] = card(ids.at(1), QStringLiteral("Renamed"), statuses({"decided"}), 1e12 + 999'000);
        cards.insert(3, card(QStringLiteral("new"), QStringLiteral("New space"), {}, 1e12 + 997'500));
        rig.fake->push(QStringLiteral("hub:overview"), overview(cards));
        settle();
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), ids.at(1)), hovered.data());
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), ids.at(4)), focused.data());
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), ids.at(5)), plain.data());
        QCOMPARE(SpaceTileProbe::titleLabel(hovered)->text(), QStringLiteral("Renamed"));
        QVERIFY(hovered->hovered());
        QVERIFY(focused->hasFocus());

        // A screen down and back: near tiles are kept.
        QScrollBar *bar = rig.view->verticalScrollBar();
        // One viewport height down is within three screens of tile 5, so it is kept.
        bar->setValue(rig.view->viewport()->height());
        settle();
        bar->setValue(0);
        settle();
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), ids.at(5)), plain.data());

        // Far away: the plain tile goes; the one the pointer was over as the view moved and the
        // one with the keyboard stay.
        bar->setValue(bar->maximum());
        settle();
        QVERIFY(!TodayViewProbe::tile(rig.view.get(), ids.at(5)));
        QVERIFY(!plain);
        QVERIFY(hovered && focused);
        QVERIFY(focused->hasFocus());
        bar->setValue(0);
        settle();
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), ids.at(1)), hovered.data());
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), ids.at(4)), focused.data());

        // In the middle of the page, a line of cards added at the top leaves what is seen in place.
        bar->setValue(bar->maximum() / 2);
        settle();
        SpaceTile *seen = nullptr;
        for (SpaceTile *tile : TodayViewProbe::tiles(rig.view.get())) {
            if (tile->mapTo(rig.view->viewport(), QPoint(0, 0)).y() >= 0) {
                seen = tile;
                break;
            }
        }
        QVERIFY(seen);
        const QPoint before = seen->mapTo(rig.view->viewport(), QPoint(0, 0));
        // Three cards newer than all the rest, at 6e12 + i; each is prepended, so top2 ends up
        // first.
        for (int i = 0; i < 3; ++i)
            cards.prepend(
                card(QStringLiteral("top%1").arg(i), QStringLiteral("Top %1").arg(i), {}, 6e12 + i));
        rig.fake->push(QStringLiteral("hub:overview"), overview(cards));
        settle();
        // The tile that was seen keeps its position on screen, so the content above it was added
        // without moving it.
        QCOMPARE(seen->mapTo(rig.view->viewport(), QPoint(0, 0)), before);

        // A tile whose menu is open stays too, once the pointer has left it, and its menu with it.
        bar->setValue(0);
        settle();
        QPointer<SpaceTile> withMenu = TodayViewProbe::tile(rig.view.get(), ids.at(7));
        QVERIFY(withMenu);
        QTest::mouseClick(withMenu, Qt::RightButton, {}, QPoint(40, 40));
        QTRY_VERIFY(MenuController::isOpen());
        QVERIFY(withMenu->menuOpen());
        // The pointer leaves the tile first, so only the open menu keeps it alive.
        QTest::mouseMove(rig.view->viewport(), QPoint(5, 5));
        QTRY_VERIFY(!withMenu->underMouse());
        bar->setValue(bar->maximum());
        settle();
        QCOMPARE(TodayViewProbe::tile(rig.view.get(), ids.at(7)), withMenu.data());
        QVERIFY(MenuController::isOpen());
        MenuController::shared()->close(Animate::No);
        // Closing the menu also clears the tile's menu state.
        QVERIFY(!withMenu->menuOpen());
    }

    // Tab goes through the tiles in order, past the ones made at first: each is made as the
    // keyboard comes to it, and it is scrolled into view.
    void tabReachesEveryTileInOrder()
    {
        Rig rig;
        rig.view->resize(1180, 780);
        QVERIFY(test::showActive(*rig.view));
        const QStringList ids = rig.loadMany(1000);
        settle();
        // The count made at first, which Tab must go past.
        const qsizetype made = TodayViewProbe::tiles(rig.view.get()).size();
        QVERIFY(made < ids.size());
        // Tab starts from the new-space button, so the first Tab must reach tile 0 (last + 1 with
        // last = -1).
        TodayViewProbe::newSpaceButton(rig.view.get())->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(TodayViewProbe::newSpaceButton(rig.view.get())->hasFocus());
        int last = -1;
        // Up to 400 presses, stopping once the focus is ten tiles past those made at first.
        for (int press = 0; press < 400 && last < made + 10; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto *tile = qobject_cast<SpaceTile *>(QApplication::focusWidget());
            QVERIFY(tile);
            const int at = int(ids.indexOf(tile->card().id()));
            QVERIFY2(at == last + 1, qPrintable(QStringLiteral("from tile %1 to tile %2").arg(last).arg(at)));
            last = at;
            const QWidget *viewport = rig.view->viewport();
            // Each focused tile must overlap the viewport, so focusing scrolled it into view.
            QVERIFY(QRect(tile->mapTo(viewport, QPoint(0, 0)), tile->size()).intersects(viewport->rect()));
        }
        QVERIFY(last >= made + 10);
        // And back with Shift+Tab, one tile at a time.
        for (int press = 0; press < 20; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            auto *tile = qobject_cast<SpaceTile *>(QApplication::focusWidget());
            QVERIFY(tile);
            const int at = int(ids.indexOf(tile->card().id()));
            QCOMPARE(at, last - 1);
            last = at;
        }
    }

    void stripDrawsAtMostTwentyFourSegmentsFromTheLeadingEdge()
    {
        // 200 by 4 px, so segment widths are easy to check.
        StatusStrip strip;
        strip.resize(200, 4);
        QStringList many;
        for (int i = 0; i < 30; ++i)
            many << QStringLiteral("open");
        strip.setStatuses(many);
        // Thirty statuses draw only twenty-four segments.
        QCOMPARE(strip.shown().size(), 24);
        strip.setStatuses({"decided", "open"});
        // Two segments of 99 px with a 2 px gap fill 200 px. Right to left, the first segment
        // starts at 101.
        QCOMPARE(strip.segmentRect(0), QRectF(0, 0, 99, 4));
        strip.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(strip.segmentRect(0), QRectF(101, 0, 99, 4));
    }

    // Each segment painted in its status's colour, compared by value with the light palette.
    void stripColoursArePaintedByValue()
    {
        // The light palette, so the sampled pixels can be compared with Tokens::light.
        Theme::shared()->setDark(false);
        StatusStrip strip;
        strip.resize(250, 4);
        const QStringList statuses {QStringLiteral("decided"), QStringLiteral("parked"),
            QStringLiteral("discussing"), QStringLiteral("open"), QStringLiteral("exploring"), QString(),
            QStringLiteral("Decided")};
        const QList<quint32> colours {Tokens::light.outcome, Tokens::light.fill, Tokens::light.lineStrong,
            Tokens::light.lineMid, Tokens::light.lineMid, Tokens::light.lineMid, Tokens::light.lineMid};
        strip.setStatuses(statuses);
        // Each segment's centre is sampled after scaling by the image's device pixel ratio, so
        // high-density screens sample the same point.
        const QImage image = strip.grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        for (int i = 0; i < statuses.size(); ++i) {
            const QPointF centre = strip.segmentRect(i).center();
            QCOMPARE(QColor(image.pixel(int(centre.x() * dpr), int(centre.y() * dpr))).rgb(),
                Colors::rgb(colours[i]).rgb());
        }
    }

    // ---- invitations --------------------------------------------------------------------------

    void acceptingSendsTheAnswerAndOpensTheSpace()
    {
        // One invitation, whose accept is answered by the fake.
        Rig rig;
        rig.load({}, {invite("i1", "m1", "s1", "Design")});
        InvitationRow *row = TodayViewProbe::invitationRows(rig.view.get()).first();
        InvitationRowProbe::acceptButton(row)->click();
        // While the answer is pending, the row is busy and disabled.
        QVERIFY(row->busy());
        QVERIFY(!row->isEnabled());
        QCOMPARE(rig.fake->mutations().last().name, QStringLiteral("collaboration:respondToInvite"));
        QCOMPARE(rig.fake->mutations().last().argsJson, QByteArray(R"({"accept":true,"memberId":"m1"})"));
        // Nothing opens before the server has answered.
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::today()));
        // The answer resumes the row's work later, so navigation and the end of busy are awaited.
        rig.fake->resolveNext();
        QTRY_COMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("s1")));
        QTRY_VERIFY(!row->busy());
        QVERIFY(row->isEnabled());
    }

    void decliningFailingAndNoSpaceNeverNavigate_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("spaceId");
        // The rows are decline, a failed accept, a failed decline, and an accept whose space id is
        // empty.
        QTest::newRow("decline") << false << false << "s1";
        QTest::newRow("accept fails") << true << true << "s1";
        QTest::newRow("decline fails") << false << true << "s1";
        QTest::newRow("accept of an empty space id") << true << false << "";
    }

    void decliningFailingAndNoSpaceNeverNavigate()
    {
        QFETCH(bool, accept);
        QFETCH(bool, fail);
        QFETCH(QString, spaceId);
        Rig rig;
        rig.load({}, {invite("i1", "m1", spaceId, "Design")});
        InvitationRow *row = TodayViewProbe::invitationRows(rig.view.get()).first();
        (accept ? InvitationRowProbe::acceptButton(row) : InvitationRowProbe::declineButton(row))->click();
        QVERIFY(!row->isEnabled());
        QCOMPARE(rig.fake->mutations().last().argsJson,
            accept ? QByteArray(R"({"accept":true,"memberId":"m1"})")
                   : QByteArray(R"({"accept":false,"memberId":"m1"})"));
        // The pending mutation is answered with success or with failure.
        if (fail)
            rig.fake->failNext();
        else
            rig.fake->resolveNext();
        QTRY_VERIFY(row->isEnabled());
        // None of these cases navigates.
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::today()));
        // Not even a failure shows a toast here.
        QVERIFY(!Toasts::shared()->current());
    }

    void acceptingWithoutAClientSaysSoAndStays()
    {
        Rig rig;
        rig.load({}, {invite("i1", "m1", "s1", "Design")});
        InvitationRow *row = TodayViewProbe::invitationRows(rig.view.get()).first();
        // With the fake disconnected there is no client to send the answer through.
        rig.fake.disconnect();
        InvitationRowProbe::acceptButton(row)->click();
        test::runQueuedWork();
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::today()));
        QVERIFY(Toasts::shared()->current());
        // The row shows the generic failure copy and is enabled again.
        QCOMPARE(Toasts::shared()->current()->message, Prefs::shared()->copy()[u"mac.failed"]);
        QVERIFY(row->isEnabled());
    }

    void busyBelongsToTheAnsweredInvitation()
    {
        Rig rig;
        // Two invitations, so one hairline before the update.
        rig.load({}, {invite("i1", "m1", "s1", "Design"), invite("i2", "m2", "s2", "Launch")});
        const QList<InvitationRow *> rows = TodayViewProbe::invitationRows(rig.view.get());
        QCOMPARE(TodayViewProbe::hairlines(rig.view.get(), Section::invitations), 1);
        // Declining the first invitation leaves its answer pending.
        InvitationRowProbe::declineButton(rows.at(0))->click();
        QVERIFY(!rows.at(0)->isEnabled());
        // The server drops the answered invitation before its answer has come back.
        rig.fake->push(QStringLiteral("collaboration:listMyInvitations"),
            JSON::array({invite("i2", "m2", "s2", "Launch")}));
        const QList<InvitationRow *> now = TodayViewProbe::invitationRows(rig.view.get());
        QCOMPARE(now.size(), 1);
        // The remaining row is the same widget and was never busy, since busy belongs only to the
        // answered invitation.
        QCOMPARE(now.first(), rows.at(1));
        QVERIFY(now.first()->isEnabled());
        QCOMPARE(TodayViewProbe::hairlines(rig.view.get(), Section::invitations), 0);
        rig.fake->resolveNext();
        // The late answer must not disable or change the row still shown.
        test::runQueuedWork(); // the answer lands after its row has gone
        QVERIFY(now.first()->isEnabled());
    }
};

// QTEST_MAIN provides main() and runs the slots in order, each test with init() before it and
// cleanup() after.
QTEST_MAIN(TodayTest)
#include "tst_today.moc"
