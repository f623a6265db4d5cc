// The list pages against tarnu-devserver: an action ticked on my actions leaves the list (done
// items hidden) and its checklist changes in its idea; search finds ideas in English and Arabic
// and opens the chosen one in its space.
#include <QCoreApplication>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/ScreenReader.h"
#include "Support/TestObjects.h"
#include "Tarnu/Controls/TarnuSwitch.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Lists/ActionsView.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Lists/SearchView.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "TarnuCore/Records/Member.h"
#include "TarnuCore/Records/SearchResult.h"

#include "Kit/KitFixture.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TaskProbe.h"

#include "Support/LiveRigs.h"
#include <QtTest>

using namespace tarnu;
using namespace tarnu::testing;

namespace {

// The done state of item `itemId` in the checklist `blockId` of a "blocks:getByIdea" result.
std::optional<bool> checklistItemDone(
    const std::optional<JSON> &blocks, const QString &blockId, double itemId)
{
    // Returns no value when blocks are not loaded yet or the item is not found. This lets the
    // waits below tell "not there yet" apart from "not done".
    if (!blocks || !blocks->isArray())
        return std::nullopt;
    for (const JSON &block : *blocks) {
        if (block.id() != blockId)
            continue;
        for (const JSON &item : block["content"]["items"]) {
            // An item without a numeric id reads as -1. An item counts as done if its status text
            // is "done" or its "checked" flag is true.
            if (item["id"].toDouble(-1) == itemId)
                return Records::textIs(item, "status", u"done") || Records::isTrue(item, "checked");
        }
    }
    return std::nullopt;
}

} // namespace

class ListsLiveTest : public QObject {
    Q_OBJECT

    struct Rig {
        // Members are built in declaration order. server refers into backend, hub uses
        // backend.slot, and objects needs router, hub and backend, so each one is declared after
        // what it uses.
        TestObjects own;
        LiveBackend backend;
        DevServerProcess &server = backend.server;
        Router router;
        Hub hub {&backend.slot};
        Objects objects = own.objects({.router = &router,
            .prefs = Prefs::shared(),
            .hub = &hub,
            .toasts = Toasts::shared(),
            .backend = &backend.slot});

        // Returns false if the backend did not start. The connected check always answers true, so
        // the hub acts as connected from the start.
        bool start()
        {
            if (!backend.start())
                return false;
            hub.setConnectedCheck([] { return true; });
            hub.start();
            return true;
        }

        // Resets the hub and empties the backend slot before the members are destroyed, so the hub
        // is no longer using the client when it goes.
        ~Rig()
        {
            hub.reset();
            backend.slot.setClient(nullptr);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        test::setArabic(false);
    }

    void tickedActionLeavesTheListAndChangesItsChecklist()
    {
        Rig rig;
        QVERIFY(rig.start());
        ActionsView view(rig.objects);
        view.resize(800, 900);
        view.show();
        // The view first waits out its loading state; with the seeded data it must then show
        // groups.
        QTRY_VERIFY_WITH_TIMEOUT(view.state() != ActionsView::State::loading, 10000);
        QCOMPARE(view.state(), ActionsView::State::groups);

        ActionRow *row = view.sections().first()->rows().first();
        const JSON item = row->item();
        const QString blockId = item["blockId"].toString();
        const double itemId = item["itemId"].toDouble();
        const QString ideaId = item["ideaId"].toString();
        QVERIFY(!blockId.isEmpty() && !ideaId.isEmpty());
        // The chosen action must start open so that ticking it is a real change.
        QVERIFY(!Records::isTrue(item, "done"));

        // A separate live query on the same backend slot watches the action's idea's blocks. It
        // reads the checklist the way the server returns it, independent of the view.
        Live blocks(&rig.backend.slot);
        blocks.watch(QStringLiteral("blocks:getByIdea"), Args {{QStringLiteral("ideaId"), ideaId}});
        // Waits for the item to appear in the blocks result, then checks that it starts not done.
        QTRY_VERIFY_WITH_TIMEOUT(checklistItemDone(blocks.value(), blockId, itemId).has_value(), 10000);
        QCOMPARE(checklistItemDone(blocks.value(), blockId, itemId), std::optional<bool>(false));

        // Matches rows by blockId and itemId and not by pointer, because the view may rebuild its
        // rows.
        auto present = [&] {
            for (ActionSection *section : view.sections()) {
                for (ActionRow *r : section->rows()) {
                    if (r->item()["blockId"].toString() == blockId
                        && r->item()["itemId"].toDouble() == itemId)
                        return true;
                }
            }
            return false;
        };
        row->tick()->click();
        QVERIFY(present()); // nothing leaves before the server says so
        QTRY_VERIFY_WITH_TIMEOUT(!present(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            checklistItemDone(blocks.value(), blockId, itemId), std::optional<bool>(true), 10000);

        // With done items shown it comes back ticked; ticking again reopens it.
        view.doneSwitch()->click();
        // Showing done items brings the action back as a new row, so it is searched for again
        // below; if several rows match, the last one wins.
        QTRY_VERIFY_WITH_TIMEOUT(present(), 10000);
        ActionRow *again = nullptr;
        for (ActionSection *section : view.sections()) {
            for (ActionRow *r : section->rows()) {
                if (r->item()["blockId"].toString() == blockId && r->item()["itemId"].toDouble() == itemId)
                    again = r;
            }
        }
        QVERIFY(again && again->tick()->isChecked());
        again->tick()->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            checklistItemDone(blocks.value(), blockId, itemId), std::optional<bool>(false), 10000);
        // The tick unchecks only once the server's change comes back.
        QTRY_VERIFY_WITH_TIMEOUT(!again->tick()->isChecked(), 10000);
    }

    void inboxMarksReadAndUnread()
    {
        Rig rig;
        QVERIFY(rig.start());
        InboxView view(rig.objects);
        QTRY_VERIFY_WITH_TIMEOUT(view.state() == InboxView::State::list, 10000);
        // The hub's unread count must start above zero so that there is a row to mark.
        const int unread = rig.hub.unread();
        QVERIFY(unread > 0);
        InboxRow *row = nullptr;
        for (InboxRow *r : view.rows()) {
            if (r->unread()) {
                row = r;
                break;
            }
        }
        QVERIFY(row);
        row->toggleRead();
        QTRY_VERIFY_WITH_TIMEOUT(!row->unread(), 10000);
        // One toggle lowers the hub's unread count by exactly one.
        QCOMPARE(rig.hub.unread(), unread - 1);
        row->toggleRead();
        QTRY_VERIFY_WITH_TIMEOUT(row->unread(), 10000);
        view.markAllRead();
        // Marking all as read brings the count down to 0.
        QTRY_COMPARE_WITH_TIMEOUT(rig.hub.unread(), 0, 10000);
        view.setUnreadOnly(true);
        // With nothing unread, the unread-only filter leaves the view in its empty state.
        QCOMPARE(view.state(), InboxView::State::empty);
    }

    void searchFindsAndOpens_data()
    {
        // Each row gives a locale and a query: an English word and an Arabic word.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("query");
        QTest::newRow("english") << "en"
                                 << "offline";
        QTest::newRow("arabic") << "ar"
                                << "بودكاست";
    }

    void searchFindsAndOpens()
    {
        QFETCH(QString, locale);
        QFETCH(QString, query);
        // The language is set before the Rig and view are built.
        test::setArabic(locale == u"ar");
        Rig rig;
        QVERIFY(rig.start());
        SearchView view(rig.objects);
        // The query is padded with spaces and a tab, and the search is still expected to find
        // results.
        view.setQuery(QStringLiteral("  ") + query + QStringLiteral("\t"));
        // Setting the query enters the loading state at once, without waiting for the server.
        QCOMPARE(view.state(), SearchView::State::loading);
        QTRY_VERIFY_WITH_TIMEOUT(view.state() != SearchView::State::loading, 10000);
        QCOMPARE(view.state(), SearchView::State::results);
        SearchResultRow *first = view.rows().first();
        const SearchResult result = first->result();
        // The result needs both a space id and an idea id so it can be opened.
        QVERIFY(result.spaceId && result.ideaId);
        first->button()->click();
        // Clicking selects the result's space in the router and sets the result's idea to focus
        // there.
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::space(*result.spaceId)));
        QCOMPARE(rig.router.focusIdea(), result.ideaId);
        // Puts the language back to the one set in initTestCase.
        test::setArabic(false);
    }
};

QTEST_MAIN(ListsLiveTest)
#include "tst_listslive.moc"
