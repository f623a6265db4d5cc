// The inbox, my-actions and search pages on a fake backend: what each shows in its states, the
// writes their controls send (and that nothing changes before the live query says so), and the
// debounced search on a stepped clock.
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Controls/TarnuSwitch.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Lists/ActionsView.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Lists/SearchRun.h"
#include "Tarnu/Lists/SearchView.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Toasts.h"

using namespace tarnu;
using namespace std::chrono_literals;

namespace {

// Parses a test literal into JSON and dereferences the result without a check, so every literal
// passed in must be well-formed JSON.
JSON parse(const char *text)
{
    return *JSON::parse(QByteArray(text));
}

// Three notifications with different shapes: n1 is unread and has a path to idea i1 in space s1,
// n2 is read and its path is "inbox", and n3 is unread with no path and no params. With the
// unread-only filter on, n2 drops out and two rows remain.
const char *kInbox = R"([
    {"_id":"n1","kind":"mention","read":false,"path":"spaces/s1/ideas/i1","createdAt":1000,
     "params":{"actorName":"Rana","spaceTopic":"Launch","excerpt":"Ship it"}},
    {"_id":"n2","kind":"reply","read":true,"path":"inbox","params":{"actorName":"Omar"}},
    {"_id":"n3","kind":"assigned","read":false}])";

// The first and last columns where a widget draws something other than its background.
std::pair<int, int> inkSpan(QWidget *w)
{
    // The widget is grabbed in device pixels, so the scan works in device columns and converts
    // back to logical units at the end.
    const QImage image = w->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    // The top-right pixel is taken as the background colour, and every pixel that differs from it
    // counts as ink.
    const QRgb background = image.pixel(image.width() - 1, 0);
    // These start as sentinels. If nothing differs from the background, from stays at the width
    // and to stays at -1, so the returned pair has from greater than to.
    int from = image.width(), to = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                from = std::min(from, x);
                to = std::max(to, x);
            }
    // Dividing by the pixel ratio maps device columns back to widget coordinates. For example, at
    // a ratio of 2, ink from column 41 to column 399 returns {20, 199}, because int() truncates.
    return {int(from / dpr), int(to / dpr)};
}

// The environment for one test: an installed fake backend, a router, a hub on that backend, and
// the Objects bundle that views are built from. Members initialize in declaration order, so fake
// must come before hub, which reads fake.backend(), and router and hub must come before objects,
// which takes their addresses.
struct Rig {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    Hub hub {fake.backend()};
    Objects objects = own.objects({.router = &router,
        .prefs = Prefs::shared(),
        .hub = &hub,
        .toasts = Toasts::shared(),
        .backend = fake.backend()});

    Rig()
    {
        // The check always answers true, so the hub's behaviour in these tests does not depend on
        // real connectivity.
        hub.setConnectedCheck([] { return true; });
        // searchDebounce counts four subscriptions on the fake before any search, and it
        // attributes them to the hub started here.
        hub.start();
    }
    // The destructor body runs before members are destroyed, so the hub is reset while the fake
    // backend it was built on still exists.
    ~Rig() { hub.reset(); }
};

// Returns the message of the shared toast currently shown, or an empty string when no toast is
// current.
QString lastToast()
{
    const auto &current = Toasts::shared()->current();
    return current ? current->message : QString();
}

// Takes Objects by value, so the Rig's own bundle keeps its clock and only the returned copy
// carries the stepped one that drives the search debounce.
Objects withClock(Objects objects, std::shared_ptr<Clock> clock)
{
    objects.clock = std::move(clock);
    return objects;
}

} // namespace

class ListsViewsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Settings are isolated so that preferences written by one run do not leak into the next.
        test::isolateSettings();
        // Every test starts in English. The tests that switch to Arabic switch back at their end.
        test::setArabic(false);
    }

    // ---- Inbox

    void inboxStatesAndFilter()
    {
        Rig rig;
        InboxView view(rig.objects);
        // Before the first push on notifications:list, the view waits in the loading state and
        // there is nothing to mark.
        QCOMPARE(view.state(), InboxView::State::loading);
        QVERIFY(!view.markAllButton()->isEnabled());

        rig.fake->push(QStringLiteral("notifications:list"), parse(kInbox));
        QCOMPARE(view.state(), InboxView::State::list);
        // All three records of kInbox become rows, and the mark-all button is enabled once the
        // list holds unread records.
        QCOMPARE(view.rows().size(), 3);
        QVERIFY(view.markAllButton()->isEnabled());
        // Only the first row goes without a rule; the others' start under the texts.
        QVERIFY(view.rows()[0]->rule()->isHidden());
        QVERIFY(!view.rows()[1]->rule()->isHidden());
        QCOMPARE(view.rows()[1]->rule()->inset(), 56.0);

        InboxRow *kept = view.rows()[0];
        // Hiding read records removes n2, leaving n1 and n3.
        view.setUnreadOnly(true);
        QCOMPARE(view.rows().size(), 2);
        QCOMPARE(view.rows()[0], kept); // the same widget, not a rebuilt one
        // The kept first row still goes without a rule; the row now second has one.
        QVERIFY(kept->rule()->isHidden());
        QVERIFY(!view.rows()[1]->rule()->isHidden());
        QCOMPARE(view.rows()[1]->rule()->inset(), 56.0);

        // With the filter still on, a list holding only the read n2 filters down to nothing. The
        // title used is the filtered one, and mark-all is disabled because no unread record
        // remains.
        rig.fake->push(QStringLiteral("notifications:list"), parse(R"([{"_id":"n2","read":true}])"));
        QCOMPARE(view.state(), InboxView::State::empty);
        QCOMPARE(
            view.emptyState()->titleLabel()->text(), Prefs::shared()->copy()[u"t.inboxPage.emptyFiltered"]);
        QVERIFY(!view.markAllButton()->isEnabled());
        // Turning the filter off shows n2 again, so the same data moves from empty back to list.
        view.setUnreadOnly(false);
        QCOMPARE(view.state(), InboxView::State::list);

        // A truly empty list shows the plain empty title while the filter is off. Once the filter
        // is on, the filtered title is shown even though the list itself is empty.
        rig.fake->push(QStringLiteral("notifications:list"), parse("[]"));
        QCOMPARE(view.emptyState()->titleLabel()->text(), Prefs::shared()->copy()[u"t.inboxPage.emptyTitle"]);
        view.setUnreadOnly(true);
        QCOMPARE(
            view.emptyState()->titleLabel()->text(), Prefs::shared()->copy()[u"t.inboxPage.emptyFiltered"]);
    }

    void inboxRowClickAndMenu()
    {
        Rig rig;
        InboxView view(rig.objects);
        rig.fake->push(QStringLiteral("notifications:list"), parse(kInbox));

        // Unread: marked read, then its path opens without waiting; the row stays unread.
        view.rows()[0]->button()->click();
        // One click sends exactly one write, with the record's id inside an ids array.
        QCOMPARE(rig.fake->mutations().size(), 1);
        QCOMPARE(rig.fake->mutations().last().name, QStringLiteral("notifications:markRead"));
        QCOMPARE(rig.fake->mutations().last().argsJson, QByteArray(R"({"ids":["n1"]})"));
        // The path "spaces/s1/ideas/i1" becomes the selection of space s1 plus a focus on idea i1.
        QCOMPARE(
            rig.router.selection(), std::optional<Destination>(Destination::space(QStringLiteral("s1"))));
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>(QStringLiteral("i1")));
        // No push followed the write, so the row still shows unread. The record only changes when
        // the live query answers.
        QVERIFY(view.rows()[0]->unread());

        // Read: no write, only the path.
        view.rows()[1]->button()->click();
        QCOMPARE(rig.fake->mutations().size(), 1);
        // n2's path "inbox" selects the inbox destination.
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::inbox()));

        // Unread without a path: marked read, and the page stays.
        view.rows()[2]->button()->click();
        QCOMPARE(rig.fake->mutations().size(), 2);
        // The selection is still the inbox from the previous click, which shows that n3's missing
        // path did not navigate anywhere.
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::inbox()));

        // The menu's one item follows the record's state.
        view.rows()[1]->toggleRead();
        QCOMPARE(rig.fake->mutations().last().name, QStringLiteral("notifications:markUnread"));
        QCOMPARE(rig.fake->mutations().last().argsJson, QByteArray(R"({"ids":["n2"]})"));
        // n1 still reads as unread locally, since nothing was pushed after the first click, so
        // toggling it sends markRead again.
        view.rows()[0]->toggleRead();
        QCOMPARE(rig.fake->mutations().last().name, QStringLiteral("notifications:markRead"));
    }

    void inboxContextMenuTitles()
    {
        Rig rig;
        InboxView view(rig.objects);
        view.resize(700, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        rig.fake->push(QStringLiteral("notifications:list"), parse(kInbox));
        const Copy &copy = Prefs::shared()->copy();
        for (int i : {0, 1}) {
            // The right click lands inside the row's button at (40, 20). The menu opens through
            // the event loop, so the next check polls for it.
            QTest::mouseClick(view.rows()[i]->button(), Qt::RightButton, {}, QPoint(40, 20));
            QTRY_VERIFY(MenuController::isOpen());
            const MenuItems items = MenuController::shared()->items();
            QCOMPARE(items.size(), 1);
            QCOMPARE(items[0].title, copy[i == 0 ? u"t.inboxPage.markRead" : u"t.inboxPage.markUnread"]);
            // An unread record offers markRead with an open circle, and a read record offers
            // markUnread with a filled one.
            QCOMPARE(items[0].symbol, i == 0 ? QStringLiteral("circle") : QStringLiteral("circle.fill"));
            // The menu closes without animation so that isOpen turns false before the next row is
            // tried.
            MenuController::shared()->close(Animate::No);
            QTRY_VERIFY(!MenuController::isOpen());
        }
    }

    void markAllRead()
    {
        Rig rig;
        InboxView view(rig.objects);
        rig.fake->push(QStringLiteral("notifications:list"), parse(kInbox));
        view.markAllButton()->click();
        QCOMPARE(rig.fake->mutations().last().name, QStringLiteral("notifications:markAllRead"));
        // Mark-all carries no ids; its arguments are an empty object.
        QCOMPARE(rig.fake->mutations().last().argsJson, QByteArray("{}"));
        QCOMPARE(lastToast(), Prefs::shared()->copy()[u"t.inboxPage.markedAllRead"]);
        // A failure replaces the success toast.
        rig.fake->failNext();
        // QTRY_COMPARE polls the event loop until the failure toast appears or its timeout passes.
        QTRY_COMPARE(lastToast(), Prefs::shared()->copy()[u"mac.failed"]);
    }

    void writesWithoutBackendReportFailure()
    {
        TestObjects own;
        Router router;
        Hub hub {nullptr};
        // The fields are given by position: backend (nullptr here), router, prefs, hub, toasts.
        Objects objects = own.objects({nullptr, &router, Prefs::shared(), &hub, Toasts::shared()});
        InboxView view(objects);
        // A toast that is already showing proves that the failure message below is a new one, not
        // one left over.
        Toasts::shared()->show(QStringLiteral("before"));
        view.markAllRead();
        QCOMPARE(lastToast(), Prefs::shared()->copy()[u"mac.failed"]);

        ActionRow row(objects);
        // The record has a block and an item id, so only the missing backend stands in the way of
        // the write.
        row.refresh(parse(R"({"blockId":"b1","itemId":1,"text":"x"})"));
        Toasts::shared()->show(QStringLiteral("before"));
        row.tick()->click();
        QCOMPARE(lastToast(), Prefs::shared()->copy()[u"mac.failed"]);
        // The tick does not change on a failed write.
        QVERIFY(!row.tick()->isChecked());
    }

    // ---- My actions

    void actionsSubscriptionAndGroups()
    {
        Rig rig;
        ActionsView view(rig.objects);
        QCOMPARE(view.state(), ActionsView::State::loading);
        const auto subs = rig.fake->liveSubscriptions(QStringLiteral("outcomes:getMyActions"));
        // Exactly one live query is open on creation.
        QCOMPARE(subs.size(), 1);
        // The first query leaves out done items and asks for one page of 50. The count is sent as
        // a double and the cursor as null.
        QCOMPARE(subs[0].argsJson,
            QByteArray(R"({"includeDone":false,"paginationOpts":{"numItems":50.0,"cursor":null}})"));

        // Items one and three share space A, and item two is alone in space B. This gives two
        // sections, with A's rows kept in the order the server sent them.
        rig.fake->push(QStringLiteral("outcomes:getMyActions"), parse(R"({"page":[
            {"spaceId":"A","spaceTopic":"Alpha","blockId":"b1","itemId":1,"text":"one","ideaTitle":"I1","ideaId":"i1","dueAt":1000},
            {"spaceId":"B","spaceTopic":"Beta","blockId":"b2","itemId":1,"text":"two"},
            {"spaceId":"A","spaceTopic":"Alpha","blockId":"b1","itemId":2,"text":"three","done":true,"dueAt":1000}]})"));
        QCOMPARE(view.state(), ActionsView::State::groups);
        const QList<ActionSection *> sections = view.sections();
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections[0]->rows().size(), 2);
        QCOMPARE(sections[0]->rows()[1]->textLabel()->text(), QStringLiteral("three"));
        QVERIFY(sections[0]->rows()[0]->rule()->isHidden());
        // Action rows inset their rule by 44, while inbox rows use 56.
        QCOMPARE(sections[0]->rows()[1]->rule()->inset(), 44.0);

        // A due date in the past is red while open, muted once done; no due date, no label.
        ActionRow *open = sections[0]->rows()[0];
        ActionRow *done = sections[0]->rows()[1];
        // A dueAt of 1000 lies long before now, so the open item counts as overdue.
        QCOMPARE(open->dueLabel()->textStyle(), Style::errorCaptionBold);
        QCOMPARE(done->dueLabel()->textStyle(), Style::mutedCaptionBold);
        QVERIFY(done->tick()->isChecked());
        // Item two has no dueAt, so its due label is hidden.
        QVERIFY(sections[1]->rows()[0]->dueLabel()->isHidden());

        // Ticking sends the write and changes nothing until the query answers.
        open->tick()->click();
        QCOMPARE(rig.fake->mutations().last().name, QStringLiteral("blocks:toggleChecklistItem"));
        QCOMPARE(rig.fake->mutations().last().argsJson, QByteArray(R"({"blockId":"b1","itemId":1})"));
        // The item id goes out as a JSON number held as a double, not as an integer variant.
        QVERIFY(std::holds_alternative<double>(rig.fake->mutations().last().args.value("itemId").value()));
        // The row only shows the change once the query answers.
        QVERIFY(!open->tick()->isChecked());

        // Opening focuses the idea, then selects its space.
        open->openButton()->click();
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>(QStringLiteral("i1")));
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::space(QStringLiteral("A"))));

        // The done switch resubscribes and keeps the rows until the new answer.
        QPointer<ActionRow> keptRow = open;
        view.doneSwitch()->click();
        // The new arguments replace the old subscription instead of adding a second one.
        const auto now = rig.fake->liveSubscriptions(QStringLiteral("outcomes:getMyActions"));
        QCOMPARE(now.size(), 1);
        QCOMPARE(now[0].argsJson,
            QByteArray(R"({"includeDone":true,"paginationOpts":{"numItems":50.0,"cursor":null}})"));
        // While the new answer is pending, the old groups and sections stay visible instead of
        // falling back to loading.
        QCOMPARE(view.state(), ActionsView::State::groups);
        QCOMPARE(view.sections().size(), 2);

        // The ticked item comes back done; its row stays the same widget.
        rig.fake->push(QStringLiteral("outcomes:getMyActions"), parse(R"({"page":[
            {"spaceId":"A","spaceTopic":"Alpha","blockId":"b1","itemId":1,"text":"one","done":true}]})"));
        QVERIFY(keptRow);
        // Space B no longer appears in the answer, so its section goes away.
        QCOMPARE(view.sections().size(), 1);
        QCOMPARE(view.sections()[0]->rows()[0], keptRow.data());
        QVERIFY(keptRow->tick()->isChecked());

        // A page that is not an array is read as no items, which gives the empty state.
        rig.fake->push(QStringLiteral("outcomes:getMyActions"), parse(R"({"page":"nope"})"));
        QCOMPARE(view.state(), ActionsView::State::empty);
    }

    void actionsIgnoreUnsendableItemsAndPlaces()
    {
        Rig rig;
        ActionRow row(rig.objects);
        // An itemId of 1e30 and the lack of a spaceId make both controls of this row go nowhere.
        row.refresh(JSON::object({{"blockId", "b1"}, {"itemId", 1e30}, {"ideaId", "i1"}}));
        row.tick()->click();
        // The tick sends no write, yet it still reports failure.
        QVERIFY(rig.fake->mutations().isEmpty());
        QCOMPARE(lastToast(), Prefs::shared()->copy()[u"mac.failed"]);
        // A focus set beforehand shows that opening a row without a space leaves the router
        // untouched.
        rig.router.setFocusIdea(QStringLiteral("kept"));
        row.openButton()->click();
        // Opening either left the selection unset or left it on something other than a space.
        QVERIFY(!rig.router.selection() || !rig.router.selection()->isSpace());
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>(QStringLiteral("kept")));
    }

    // ---- Search

    void searchDebounce()
    {
        Rig rig;
        auto clock = std::make_shared<SteppedClock>();
        SearchView view(withClock(rig.objects, clock));
        QCOMPARE(view.state(), SearchView::State::idle);

        // A single character never starts the wait, and the view stays idle.
        view.setQuery(QStringLiteral("p"));
        QCOMPARE(view.state(), SearchView::State::idle);
        QVERIFY(!view.run()->waiting());
        view.setQuery(QStringLiteral("pl"));
        // From two characters on, the view shows loading at once, before the debounce has elapsed.
        QCOMPARE(view.state(), SearchView::State::loading);
        clock->advance(100ms);
        view.setQuery(QStringLiteral("pla"));
        clock->advance(100ms); // 0.2 s after "pl", but "pla" has waited only 0.1 s
        // No search:query subscription exists yet, because "pla" has waited only 100 ms.
        QVERIFY(rig.fake->liveSubscriptions(QStringLiteral("search:query")).isEmpty());
        // Spaces at the ends change nothing and do not restart the wait.
        view.setQuery(QStringLiteral("pla  "));
        // "pla" has now waited 160 ms and the query is sent. So the debounce lies somewhere above
        // 100 ms and no later than 160 ms after the last real change.
        clock->advance(60ms);
        const auto first = rig.fake->liveSubscriptions(QStringLiteral("search:query"));
        QCOMPARE(first.size(), 1);
        // The query is sent trimmed, and the limit is sent as the double 30.
        QCOMPARE(first[0].argsJson, QByteArray(R"({"limit":30,"q":"pla"})"));
        QVERIFY(std::holds_alternative<double>(first[0].args->value("limit").value()));
        QCOMPARE(rig.fake->subscriptions().size(), 4 + 1); // the hub's four, then only "pla"

        rig.fake->push(QStringLiteral("search:query"), parse(R"({"results":[
            {"kind":"idea","spaceId":"s1","ideaId":"i1","spaceTopic":"Launch","ideaTitle":"Plan","snippet":"A plan"},
            {"kind":"space","spaceId":"s2","spaceTopic":"Planning","snippet":"Planning"}]})"));
        QCOMPARE(view.state(), SearchView::State::results);
        QCOMPARE(view.rows().size(), 2);
        QCOMPARE(
            view.rows()[0]->placeLabel()->text(), QStringLiteral("\u2068Launch\u2069 · \u2068Plan\u2069"));
        QCOMPARE(view.rows()[1]->placeLabel()->text(), QStringLiteral("\u2068Planning\u2069"));

        // Back to one character hides the results; the subscription runs on.
        view.setQuery(QStringLiteral("p"));
        QCOMPARE(view.state(), SearchView::State::idle);
        QCOMPARE(rig.fake->liveSubscriptions(QStringLiteral("search:query")).size(), 1);
        // Typing again shows the last results until the new ones arrive, then replaces the query.
        view.setQuery(QStringLiteral("po"));
        QCOMPARE(view.state(), SearchView::State::results);
        // 160 ms is past the debounce, so "po" replaces "pla" in the single live subscription.
        clock->advance(160ms);
        const auto second = rig.fake->liveSubscriptions(QStringLiteral("search:query"));
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].argsJson, QByteArray(R"({"limit":30,"q":"po"})"));

        rig.fake->push(QStringLiteral("search:query"), parse(R"({"results":[]})"));
        // An empty results array gives the no-results state, which shows the magnifying glass
        // symbol.
        QCOMPARE(view.state(), SearchView::State::noResults);
        QCOMPARE(view.noResults()->symbol(), std::optional<QString>(QStringLiteral("magnifyingglass")));
        // A results field that is not an array is treated the same as an empty one.
        rig.fake->push(QStringLiteral("search:query"), parse(R"({"results":"many"})"));
        QCOMPARE(view.state(), SearchView::State::noResults);
    }

    void searchResultOpensItsIdea()
    {
        Rig rig;
        auto clock = std::make_shared<SteppedClock>();
        SearchView view(withClock(rig.objects, clock));
        view.setQuery(QStringLiteral("plan"));
        clock->advance(160ms);
        // The first result has no kind but has a space id and an idea id. The second is a space.
        // The third has an idea id but no space id.
        rig.fake->push(QStringLiteral("search:query"), parse(R"({"results":[
            {"spaceId":"s1","ideaId":"i1","snippet":"A plan"},
            {"kind":"space","spaceId":"s2","snippet":"Planning"},
            {"ideaId":"i9","snippet":"Lost"}]})"));
        QCOMPARE(view.rows().size(), 3);
        QString focusAtSelection;
        // Records the focus at the moment the selection changes, to show that the focus is set
        // before the space is selected, not after it.
        connect(&rig.router, &Router::selectionChanged, this,
            [&] { focusAtSelection = rig.router.focusIdea().value_or(QString()); });
        view.rows()[0]->button()->click();
        QCOMPARE(
            rig.router.selection(), std::optional<Destination>(Destination::space(QStringLiteral("s1"))));
        QCOMPARE(focusAtSelection, QStringLiteral("i1"));
        view.rows()[1]->button()->click();
        QCOMPARE(
            rig.router.selection(), std::optional<Destination>(Destination::space(QStringLiteral("s2"))));
        // Opening a space result clears the focus left over from the idea result.
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>());
        // Without a space id the click is ignored.
        view.rows()[2]->button()->click();
        QCOMPARE(
            rig.router.selection(), std::optional<Destination>(Destination::space(QStringLiteral("s2"))));
        // Opening results never sends writes.
        QVERIFY(rig.fake->mutations().isEmpty());
    }

    void searchWithoutBackendStaysLoading()
    {
        TestObjects own;
        Router router;
        Hub hub {nullptr};
        auto clock = std::make_shared<SteppedClock>();
        // The sixth positional field is the clock. Without a backend, the debounce fires but no
        // answer can arrive.
        SearchView view(own.objects({nullptr, &router, Prefs::shared(), &hub, Toasts::shared(), clock}));
        view.setQuery(QStringLiteral("plan"));
        clock->advance(160ms);
        // The view stays in loading with no error state or toast, even after the debounce has
        // elapsed.
        QCOMPARE(view.state(), SearchView::State::loading);
    }

    // After the server reorders its list and inserts into it, each row widget shows its own record
    // at its new place: kept, moved, never handed another record.
    void rowsFollowTheirRecordsThroughReorderAndInsert()
    {
        Rig rig;
        InboxView inbox(rig.objects);
        rig.fake->push(QStringLiteral("notifications:list"),
            parse(R"([{"_id":"a","kind":"mention","params":{"actorName":"A"}},
                      {"_id":"b","kind":"mention","params":{"actorName":"B"}},
                      {"_id":"c","kind":"mention","params":{"actorName":"C"}}])"));
        // Rows are keyed by record id, and the QPointers reveal any row deleted by the second
        // push.
        QHash<QString, QPointer<InboxRow>> inboxRows;
        for (InboxRow *row : inbox.rows())
            inboxRows.insert(row->record().id(), row);
        // c moves to the front, the new record x is inserted second, and a and b shift down.
        rig.fake->push(QStringLiteral("notifications:list"),
            parse(R"([{"_id":"c","kind":"mention","params":{"actorName":"C"}},
                      {"_id":"x","kind":"mention","params":{"actorName":"X"}},
                      {"_id":"a","kind":"mention","params":{"actorName":"A"}},
                      {"_id":"b","kind":"mention","params":{"actorName":"B"}}])"));
        const QList<InboxRow *> now = inbox.rows();
        QCOMPARE(now.size(), 4);
        const QStringList order {
            QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b")};
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(now[i]->record().id(), order[i]);
            // Each actor name is its id in upper case, so the title shows which record the widget
            // renders.
            QVERIFY(now[i]->titleLabel()->text().contains(order[i].toUpper()));
            // x has no earlier row, so the check of widget identity is skipped for it.
            if (inboxRows.contains(order[i]))
                QCOMPARE(now[i], inboxRows.value(order[i]).data());
        }
        // The row for x is a new widget and not a reused one from the first list.
        QVERIFY(!inboxRows.values().contains(now[1]));

        auto clock = std::make_shared<SteppedClock>();
        SearchView search(withClock(rig.objects, clock));
        search.setQuery(QStringLiteral("plan"));
        // 200 ms is past the debounce, so the plan query is live before the pushes below.
        clock->advance(std::chrono::milliseconds(200));
        // Builds a results object with one idea result per character, using that character as the
        // idea id and snippet. A comma goes before every entry but the first, so "abc" gives ideas
        // a, b and c in that order.
        const auto results = [](const char *ids) {
            QString json = QStringLiteral("{\"results\":[");
            for (const char *c = ids; *c; ++c)
                json += QStringLiteral(
                    "%1{\"kind\":\"idea\",\"spaceId\":\"s\",\"ideaId\":\"%2\",\"snippet\":\"%2\"}")
                            .arg(c == ids ? QString() : QStringLiteral(","), QString(QChar::fromLatin1(*c)));
            // The closing "]}" is appended after the UTF-8 conversion, which completes the object
            // started in the string.
            const QByteArray bytes = json.toUtf8() + "]}";
            return parse(bytes.constData());
        };
        rig.fake->push(QStringLiteral("search:query"), results("abc"));
        QHash<QString, QPointer<SearchResultRow>> searchRows;
        for (SearchResultRow *row : search.rows())
            searchRows.insert(*row->result().ideaId, row);
        rig.fake->push(QStringLiteral("search:query"), results("cxab"));
        const QList<SearchResultRow *> found = search.rows();
        QCOMPARE(found.size(), 4);
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(*found[i]->result().ideaId, order[i]);
            if (searchRows.contains(order[i]))
                QCOMPARE(found[i], searchRows.value(order[i]).data());
        }
    }

    // In Arabic a row reads from the right: the avatar at the right edge, the unread dot at the left,
    // and the texts start at the right of their room.
    void rowsMirrorInArabic()
    {
        // The language is set before the Rig and the view exist, so they are built mirrored from
        // the start.
        test::setArabic(true);
        Rig rig;
        InboxView inbox(rig.objects);
        inbox.resize(700, 400);
        inbox.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inbox));
        rig.fake->push(QStringLiteral("notifications:list"), parse(kInbox));
        InboxRow *row = inbox.rows().first();
        // Geometry is only meaningful once layout has given the title a width, so the test polls
        // for that.
        QTRY_VERIFY(row->titleLabel()->width() > 0);
        // Maps a child's rectangle into the row's coordinates so that widgets nested at different
        // depths can be compared.
        const auto in = [row](QWidget *w) { return QRect(w->mapTo(row, QPoint(0, 0)), w->size()); };
        const QRect avatar = in(row->avatar());
        const QRect title = in(row->titleLabel());
        const QRect dot = in(row->dot());
        QVERIFY(avatar.left() > title.right());
        QVERIFY(dot.right() < title.left());
        // The avatar sits within 30 px of the row's right edge, and the dot within 30 px of its
        // left edge.
        QVERIFY(avatar.right() > row->width() - 30); // against the right padding
        QVERIFY(dot.left() < 30);
        const auto [titleFrom, titleTo] = inkSpan(row->titleLabel());
        // The title's ink ends within 3 px of its right edge and does not start at column 0, which
        // shows the text is right-aligned.
        QVERIFY(titleTo >= row->titleLabel()->width() - 3);
        QVERIFY(titleFrom > 0);

        auto clock = std::make_shared<SteppedClock>();
        SearchView search(withClock(rig.objects, clock));
        search.resize(700, 400);
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        search.setQuery(QStringLiteral("plan"));
        clock->advance(std::chrono::milliseconds(200));
        rig.fake->push(QStringLiteral("search:query"), parse(R"({"results":[
            {"kind":"idea","spaceId":"s1","ideaId":"i1","spaceTopic":"Launch","ideaTitle":"Plan","snippet":"خطة"}]})"));
        QCOMPARE(search.rows().size(), 1);
        Txt *place = search.rows().first()->placeLabel();
        QTRY_VERIFY(place->width() > 0);
        const auto [placeFrom, placeTo] = inkSpan(place);
        QVERIFY(placeTo >= place->width() - 3);
        // The place label's ink starts past half its width, so the short place text hugs the right
        // side.
        QVERIFY(placeFrom > place->width() / 2);
        // English is restored for the tests that follow.
        test::setArabic(false);
    }

    void theSearchPlaceholderFollowsTheLanguage()
    {
        Rig rig;
        SearchView view(withClock(rig.objects, std::make_shared<SteppedClock>()));
        const auto shown = [&view] { return view.field()->editor()->property("placeholderText").toString(); };
        // The placeholder text is read from the editor's property and compared with the English
        // copy.
        QCOMPARE(shown(), Prefs::copyFor(QStringLiteral("en"))[u"mac.searchPlaceholder"]);
        test::setArabic(true);
        // Switching the language after the view is built updates the placeholder in place.
        QCOMPARE(shown(), Prefs::copyFor(QStringLiteral("ar"))[u"mac.searchPlaceholder"]);
        test::setArabic(false);
    }

    void searchFieldTakesFocus()
    {
        Rig rig;
        SearchView view(withClock(rig.objects, std::make_shared<SteppedClock>()));
        view.resize(700, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Focus arrives some time after the window is exposed, so the check polls for it.
        QTRY_VERIFY(view.field()->isFocused());
    }
};

// The moc include is needed because ListsViewsTest declares Q_OBJECT inside this source file.
QTEST_MAIN(ListsViewsTest)
#include "tst_listsviews.moc"
