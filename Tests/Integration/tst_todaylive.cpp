// The today page and the new-space sheet against tarnu-devserver: accepting an invitation lands in
// its space, every template of the copy makes a space that reaches the sidebar and the grid, and
// opening a needs-you notification marks it read, which the tray's count follows; a needs-you row
// that has the focus keeps it, and stays the same row, when a live update moves it.
#include <QCoreApplication>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/InvitationRowProbe.h"
#include "Support/NewSpaceSheetProbe.h"
#include "Support/ScreenReader.h"
#include "Support/SidebarProbe.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"
#include "Tarnu/Sidebar/Sidebar.h"
#include "Tarnu/Today/InvitationRow.h"
#include "Tarnu/Today/NeedsYouRow.h"
#include "Tarnu/Today/SpaceTile.h"
#include "Tarnu/Today/TodayView.h"

#include "Kit/KitFixture.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TaskProbe.h"

#include "Support/LiveRigs.h"
#include "Support/ShowActive.h"
#include "Support/TodayViewProbe.h"
#include <QtTest>

using namespace tarnu;
using namespace tarnu::testing;

// Each test builds its own Rig against the development server, so nothing from one test reaches
// the next.
class TodayLiveTest : public QObject {
    Q_OBJECT

    struct Rig {
        TestObjects own;
        LiveBackend backend;
        // A reference into backend, so backend must be declared before it.
        DevServerProcess &server = backend.server;
        Router router;
        // The hub is built over the backend's slot. That is why backend comes before hub in
        // declaration order: members are built in that order.
        Hub hub {&backend.slot};
        std::unique_ptr<TodayView> view;
        std::unique_ptr<Sidebar> sidebar;

        // Every widget made in a test gets the same wiring from here: this rig's router, hub and
        // backend slot, plus the shared preferences and toasts.
        Objects objects()
        {
            return own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .hub = &hub,
                .toasts = Toasts::shared(),
                .backend = &backend.slot});
        }

        // The order matters: the backend must be up before the hub starts, and the hub must be
        // running before the view and sidebar are made over it. Returns false if the backend fails
        // or the view is still loading after 10000 ms.
        bool start()
        {
            if (!backend.start())
                return false;
            // With a check that always answers true, the hub treats the connection as up.
            hub.setConnectedCheck([] { return true; });
            hub.start();
            view = std::make_unique<TodayView>(objects());
            view->resize(900, 1400);
            view->show();
            // The sidebar is only resized, never shown; the tests look up its rows through
            // SidebarProbe.
            sidebar = std::make_unique<Sidebar>(objects());
            sidebar->resize(260, 900);
            return QTest::qWaitFor([&] { return !TodayViewProbe::loading(view.get()); }, 10000);
        }

        // The view and sidebar are destroyed before the hub is reset and the backend slot's client
        // is cleared. So neither widget is still alive once the objects it was built over are torn
        // down.
        ~Rig()
        {
            view.reset();
            sidebar.reset();
            hub.reset();
            backend.slot.setClient(nullptr);
        }
    };

private Q_SLOTS:
    // Settings go to a temporary folder and the language is English, left to right, before any
    // widget reads them. Fonts are registered once for every test.
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
    }

    void acceptingAnInvitationLandsInItsSpace()
    {
        Rig rig;
        QVERIFY(rig.start());
        QTRY_VERIFY_WITH_TIMEOUT(!TodayViewProbe::invitationRows(rig.view.get()).isEmpty(), 10000);
        InvitationRow *row = TodayViewProbe::invitationRows(rig.view.get()).first();
        // The space comes from the invitation's own JSON. A missing or non-string spaceId gives
        // nullopt, which fails at the next check.
        const std::optional<QString> spaceId = row->invite()["spaceId"].isString()
            ? std::optional<QString>(row->invite()["spaceId"].toString())
            : std::nullopt;
        QVERIFY(spaceId);
        // Counted before accepting, so the test can wait for the list to shrink by exactly one.
        const int before = int(TodayViewProbe::invitationRows(rig.view.get()).size());
        InvitationRowProbe::acceptButton(row)->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            rig.router.selection(), std::optional<Destination>(Destination::space(*spaceId)), 10000);
        // The invitation leaves the list and the space joins the grid once the server says so.
        QTRY_COMPARE_WITH_TIMEOUT(
            int(TodayViewProbe::invitationRows(rig.view.get()).size()), before - 1, 10000);
        // The tile lookup gives a null pointer until the space shows in the grid.
        QTRY_VERIFY_WITH_TIMEOUT(TodayViewProbe::tile(rig.view.get(), *spaceId), 10000);
    }

    // Each template gets a fresh sheet. Before it, selection is reset to today and the new-space
    // modal is opened, so the jump to the created space can be seen and the closed modal checked.
    void everyTemplateMakesASpaceInTheSidebarAndTheGrid()
    {
        Rig rig;
        QVERIFY(rig.start());
        const QList<NewSpaceSheet::Template> templates = NewSpaceSheet::templates(Prefs::shared()->copy());
        // At least two templates, so the loop covers more than one.
        QVERIFY(templates.size() >= 2);
        for (const NewSpaceSheet::Template &t : templates) {
            rig.router.setSelection(Destination::today());
            rig.router.setModal(Modal::newSpace());
            NewSpaceSheet sheet(rig.objects());
            sheet.show();
            sheet.choose(t.id);
            NewSpaceSheetProbe::createButton(&sheet)->click();
            QTRY_VERIFY_WITH_TIMEOUT(rig.router.selection() && rig.router.selection()->isSpace(), 10000);
            const QString id = rig.router.selection()->spaceId();
            // qPrintable(t.id) names the failing template in the test output.
            QVERIFY2(!sheet.error(), qPrintable(t.id));
            QCOMPARE(rig.router.modal(), std::nullopt);
            QTRY_VERIFY2_WITH_TIMEOUT(TodayViewProbe::tile(rig.view.get(), id), qPrintable(t.id), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(SidebarProbe::spaceRow(rig.sidebar.get(), id), 10000);
        }
    }

    void openingANotificationMarksItReadAndTheCountDrops()
    {
        Rig rig;
        QVERIFY(rig.start());
        // The number of needs-you entries the hub currently gives for the shared copy and the
        // current time.
        const auto count
            = [&] { return rig.hub.needsYou(Prefs::shared()->copy(), QDateTime::currentDateTime()).size(); };
        QTRY_VERIFY_WITH_TIMEOUT(count() > 0, 10000);
        const QList<Hub::NeedsYou> entries
            = rig.hub.needsYou(Prefs::shared()->copy(), QDateTime::currentDateTime());
        int index = -1;
        // Takes the first entry that is a notification. For example, with entries [space,
        // notification, space], index is 1.
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).notification) {
                index = i;
                break;
            }
        }
        QVERIFY(index >= 0);
        const QString id = entries.at(index).id;
        const qsizetype unreadBefore = rig.hub.unread();
        // Clicks the view's row at the same index, so this relies on the rows being in the same
        // order as hub.needsYou.
        TodayViewProbe::needsYouRows(rig.view.get()).at(index)->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.hub.unread(), unreadBefore - 1, 10000);
        for (const Hub::NeedsYou &entry :
            rig.hub.needsYou(Prefs::shared()->copy(), QDateTime::currentDateTime()))
            QVERIFY(entry.id != id);
    }

    void aFocusedNeedsYouRowKeepsItsFocusWhenPinningItsSpaceMovesItUp()
    {
        Rig rig;
        QVERIFY(rig.start());
        // The page is resized and shown active so that Tab presses move real keyboard focus.
        rig.view->resize(1180, 780);
        QVERIFY(test::showActive(*rig.view));
        // Ids of the entries that are not notifications, in the order the hub lists them.
        const auto spaceEntries = [&] {
            QStringList ids;
            for (const Hub::NeedsYou &entry :
                rig.hub.needsYou(Prefs::shared()->copy(), QDateTime::currentDateTime())) {
                if (!entry.notification)
                    ids << entry.id;
            }
            return ids;
        };
        // A space counts as pinned when its card's pinnedAt is non-null. An id with no card counts
        // as unpinned.
        const auto pinned = [&](const QString &id) {
            for (const JSON &card : rig.hub.cards()) {
                if (card.id() == id)
                    return !card["pinnedAt"].isNull();
            }
            return false;
        };
        // qobject_cast skips rows of other types, so only NeedsYouRow entries are matched by id.
        const auto rowOf = [&](const QString &id) -> RowButton * {
            for (RowButton *row : TodayViewProbe::needsYouRows(rig.view.get())) {
                auto *entry = qobject_cast<NeedsYouRow *>(row);
                if (entry && entry->entry().id == id)
                    return row;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(spaceEntries().size() >= 2, 10000);
        // No space of the list is pinned, so pinning the last one takes it to the top.
        for (const QString &id : spaceEntries()) {
            if (pinned(id)) {
                // Each pin is cleared on the server, then the test waits for the live update to
                // reach the hub before going on.
                QVERIFY(!rig.server
                             .mutate(QStringLiteral("hub:setPinned"),
                                 {{QStringLiteral("spaceId"), id}, {QStringLiteral("pinned"), false}})
                             .contains(QStringLiteral("error")));
                QTRY_VERIFY_WITH_TIMEOUT(!pinned(id), 10000);
            }
        }
        const QString moving = spaceEntries().last();
        const QStringList before = spaceEntries();
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(moving), 10000);
        // QPointer turns null if the row is deleted, which is how rebuilt rows would show.
        const QPointer<RowButton> row = rowOf(moving);
        const QPointer<RowButton> first = rowOf(before.first());
        const int rows = int(TodayViewProbe::needsYouRows(rig.view.get()).size());
        // The moving row starts below the first one, so the move up after pinning can be seen.
        QVERIFY(TodayViewProbe::needsYouRows(rig.view.get()).indexOf(row)
            > TodayViewProbe::needsYouRows(rig.view.get()).indexOf(first));

        // Tab along the page until the row has the focus.
        for (int i = 0; i < 100 && QApplication::focusWidget() != row; ++i)
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : rig.view.get(), Qt::Key_Tab);
        // Tabbing starts from the view when nothing has focus. It stops after 100 presses, so a
        // row that can never take focus fails here.
        QCOMPARE(QApplication::focusWidget(), row.data());

        // Pinned through the server, so the change reaches the view only as a live update.
        QVERIFY(!rig.server
                     .mutate(QStringLiteral("hub:setPinned"),
                         {{QStringLiteral("spaceId"), moving}, {QStringLiteral("pinned"), true}})
                     .contains(QStringLiteral("error")));
        // The hub's order changes first; the row order is then awaited separately.
        QTRY_COMPARE_WITH_TIMEOUT(spaceEntries().first(), moving, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(TodayViewProbe::needsYouRows(rig.view.get()).indexOf(row)
                < TodayViewProbe::needsYouRows(rig.view.get()).indexOf(first),
            10000);
        // The very rows moved; none was built anew, and the focus stayed where it was.
        QVERIFY(row);
        QVERIFY(first);
        QCOMPARE(rowOf(moving), row.data());
        QCOMPARE(rowOf(before.first()), first.data());
        // An unchanged row count, together with the same pointers, shows the rows were moved
        // rather than replaced.
        QCOMPARE(int(TodayViewProbe::needsYouRows(rig.view.get()).size()), rows);
        QCOMPARE(QApplication::focusWidget(), row.data());
        QVERIFY(row->hasFocus());
    }
};

QTEST_MAIN(TodayLiveTest)
#include "tst_todaylive.moc"
