// The menu-bar extra: the label's count and when it starts the hub, the panel's four list states,
// what its rows do, and where the panel opens.
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/MenuBarViewProbe.h"
#include "Support/SessionRig.h"
#include "Support/TestObjects.h"
#include "Support/Waits.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/MenuBar/MenuBarExtra.h"
#include "Tarnu/MenuBar/MenuBarLabel.h"
#include "Tarnu/MenuBar/MenuBarView.h"
#include "Tarnu/Navigation/Router.h"

using namespace tarnu;

namespace {

// Dereferences the parse result unchecked, so every literal passed here must be valid JSON.
JSON parse(const char *text)
{
    return *JSON::parse(QByteArray(text));
}

// Two unread spaces (one muted) and one read.
const char *kOverview
    = "{\"cards\":["
      "{\"_id\":\"s1\",\"topic\":\"Roadmap\",\"hasUnread\":true,\"latestActivityAt\":3},"
      "{\"_id\":\"s2\",\"topic\":\"Muted\",\"hasUnread\":true,\"muted\":true,\"latestActivityAt\":2},"
      "{\"_id\":\"s3\",\"topic\":\"Read\",\"latestActivityAt\":1}]}";
// One unread mention, one read mention, one unread kind that needs nothing.
const char *kInbox = "[{\"_id\":\"n1\",\"kind\":\"mention\",\"read\":false,\"path\":\"/spaces/s9/ideas/i4\","
                     "\"createdAt\":1,\"params\":{\"actorName\":\"Ada\"}},"
                     "{\"_id\":\"n2\",\"kind\":\"mention\",\"read\":true,\"path\":\"/inbox\"},"
                     "{\"_id\":\"n3\",\"kind\":\"joined\",\"read\":false}]";

// Builds n unread, unmuted cards with ids c0 upward, used to push a count above the cap.
QByteArray manyCards(int n)
{
    QByteArray text = "{\"cards\":[";
    for (int i = 0; i < n; ++i) {
        text += (i ? "," : "") + QByteArray("{\"_id\":\"c") + QByteArray::number(i)
            + "\",\"topic\":\"T\",\"hasUnread\":true}";
    }
    return text + "]}";
}

// Wires a session, router, prefs and hub to a fake backend, and counts the panel's hook calls.
struct Rig {
    TestObjects own;
    test::SessionRig session;
    Prefs prefs {QStringList {QStringLiteral("en")}};
    Router router;
    Hub hub {&session.slot};
    // Incremented by the panel hooks that panel() installs.
    int mainOpened = 0;
    int quits = 0;
    int dismissed = 0;

    // The session starts and resets the hub it is attached to; a hub left unattached keeps what it
    // holds across a sign-out and is started by hand.
    explicit Rig(bool attached = true)
    {
        // Prefs prefers a stored locale over the system list, so storing "en" here overrides
        // anything an earlier test left in the shared settings.
        prefs.setLocale(QStringLiteral("en"));
        if (attached) {
            session.session->attach(nullptr, &hub);
        } else {
            Session *s = session.session.get();
            // An unattached hub still needs to know whether the session is connected, so it asks
            // the session directly.
            hub.setConnectedCheck([s] { return s->connected(); });
        }
    }

    Objects objects()
    {
        return own.objects({.session = session.session.get(),
            .router = &router,
            .prefs = &prefs,
            .hub = &hub,
            .backend = &session.slot});
    }

    // Each hook only bumps its counter, so tests can assert how often the panel opened the window,
    // quit or dismissed itself.
    std::unique_ptr<MenuBarView> panel()
    {
        MenuBarView::Hooks hooks;
        hooks.openMain = [this] { ++mainOpened; };
        hooks.quit = [this] { ++quits; };
        hooks.dismiss = [this] { ++dismissed; };
        auto view = std::make_unique<MenuBarView>(objects(), hooks);
        view->show();
        return view;
    }

    void deliver(const JSON &overview, const JSON &inbox)
    {
        // The overview and the inbox arrive on their own queries, pushed one after the other.
        session.backend->push(QStringLiteral("hub:overview"), overview);
        session.backend->push(QStringLiteral("notifications:list"), inbox);
    }
};

} // namespace

class MenuBarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::isolateSettings(); }

    // countFor is zero when not ready, whatever is held, and is capped at six: nine entries give
    // six.
    void countTable_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("count");
        QTest::newRow("not ready, entries held") << false << 4 << 0;
        QTest::newRow("ready, none") << true << 0 << 0;
        QTest::newRow("ready, four") << true << 4 << 4;
        QTest::newRow("ready, six") << true << 6 << 6;
        QTest::newRow("never above six") << true << 9 << 6;
    }

    void countTable()
    {
        QFETCH(bool, ready);
        QFETCH(int, entries);
        QFETCH(int, count);
        QCOMPARE(MenuBarLabel::countFor(ready, entries), count);
    }

    // Starts unattached so that signing out leaves the hub's data in place.
    void labelCountsTheNeedsYouListWhileReady()
    {
        Rig rig(false);
        MenuBarLabel label(rig.objects(), [] { return false; });
        QSignalSpy changed(&label, &MenuBarLabel::changed);
        QCOMPARE(label.count(), 0);
        QCOMPARE(label.toolTip(), QStringLiteral("Tarnu"));
        // The icon with no count, kept to compare with later renderings.
        const QImage bare = label.pixmap(22, 1).toImage();

        rig.session.signIn();
        rig.hub.start();
        rig.deliver(parse(kOverview), parse(kInbox));
        // The unread mention and the unread, unmuted space.
        QCOMPARE(label.count(), 2);
        QVERIFY(label.toolTip().contains(QStringLiteral("2")));
        QVERIFY(changed.count() >= 1);
        QVERIFY(label.pixmap(22, 1).toImage() != bare);

        rig.session.backend->push(QStringLiteral("hub:overview"), *JSON::parse(manyCards(9)));
        // Nine unread cards plus the unread mention are held, and the label shows the cap of six.
        QCOMPARE(label.count(), 6);

        // Signed out, the count goes even though this hub still holds its data.
        rig.session.signOut();
        QVERIFY(rig.hub.overview()->value().has_value());
        // The count drops to zero because the session is signed out, even though the hub still
        // holds its overview.
        QCOMPARE(label.count(), 0);
        QCOMPARE(label.pixmap(22, 1).toImage(), bare);
    }

    void labelFollowsTheDesktopSchemeNotTheTheme()
    {
        Rig rig;
        bool desktopDark = false;
        // The icon scheme comes from this callback, not from the app theme.
        MenuBarLabel label(rig.objects(), [&desktopDark] { return desktopDark; });
        const QImage light = label.pixmap(22, 1).toImage();
        rig.prefs.setTheme(QStringLiteral("dark"));
        QCOMPARE(label.pixmap(22, 1).toImage(), light);
        desktopDark = true;
        QVERIFY(label.pixmap(22, 1).toImage() != light);
        // Restores "system", since setTheme stores the choice in settings shared with later tests.
        rig.prefs.setTheme(QStringLiteral("system"));
    }

    void panelStateTable()
    {
        using S = MenuBarView::ListState;
        // listStateFor(signedIn, ready, count): signed out wins even with entries held, and not
        // ready means loading before any count is looked at.
        QCOMPARE(MenuBarView::listStateFor(false, true, 3), S::signedOut);
        QCOMPARE(MenuBarView::listStateFor(true, false, 0), S::loading);
        QCOMPARE(MenuBarView::listStateFor(true, true, 0), S::empty);
        QCOMPARE(MenuBarView::listStateFor(true, true, 2), S::entries);
    }

    void panelShowsTheFourStates()
    {
        Rig rig;
        auto view = rig.panel();
        QCOMPARE(view->listState(), MenuBarView::ListState::signedOut);
        // New Space stays disabled while signed out.
        QVERIFY(!MenuBarViewProbe::newSpaceButton(view.get())->isEnabled());
        const auto texts = [&] {
            QStringList all;
            for (Txt *t : MenuBarViewProbe::list(view.get())->findChildren<Txt *>())
                all << t->text();
            return all;
        };
        QVERIFY(texts().contains(rig.prefs.copy()[u"mac.signInFromWindow"]));

        rig.session.signIn();
        // The session started the hub when it connected.
        QVERIFY(rig.hub.started());
        QCOMPARE(view->listState(), MenuBarView::ListState::loading);
        QVERIFY(MenuBarViewProbe::newSpaceButton(view.get())->isEnabled());
        // The skeleton rows may be created after the state change, so the check polls.
        QTRY_VERIFY(MenuBarViewProbe::list(view.get())->findChild<SkeletonRows *>());

        rig.deliver(parse("{\"cards\":[]}"), parse("[]"));
        QCOMPARE(view->listState(), MenuBarView::ListState::empty);
        QTRY_VERIFY(texts().contains(rig.prefs.copy()[u"t.hubPage.needsYouEmpty"]));

        rig.deliver(parse(kOverview), parse(kInbox));
        QCOMPARE(view->listState(), MenuBarView::ListState::entries);
        // The same two needs-you entries that the label counted appear as rows.
        QCOMPARE(MenuBarViewProbe::entryRows(view.get()).size(), 2);
    }

    void aLiveUpdateKeepsTheRowsThatStay()
    {
        Rig rig;
        auto view = rig.panel();
        rig.session.signIn();
        rig.deliver(parse(kOverview), parse(kInbox));
        const QList<QWidget *> before = MenuBarViewProbe::entryRows(view.get());
        QCOMPARE(before.size(), 2);
        const QPointer<QWidget> mention(before[0]);
        const QPointer<QWidget> space(before[1]);

        // The space's row goes, the mention's stays the same widget, and a new space arrives.
        rig.session.backend->push(QStringLiteral("hub:overview"),
            parse("{\"cards\":[{\"_id\":\"s7\",\"topic\":\"Launch\",\"hasUnread\":true,"
                  "\"latestActivityAt\":9}]}"));
        // Flushes deferred deletes so that the QPointer to the removed space row becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget *> after = MenuBarViewProbe::entryRows(view.get());
        QCOMPARE(after.size(), 2);
        QVERIFY(mention);
        QVERIFY(after.contains(mention.data()));
        QVERIFY(!space);
        // The row order is not asserted, so the row that is not the mention must be the new
        // "Launch" space.
        QCOMPARE(after.indexOf(mention.data()) == 0 ? after[1]->accessibleName() : after[0]->accessibleName(),
            QStringLiteral("Launch"));
    }

    void needsYouRowsMarkReadAndNavigate()
    {
        Rig rig;
        auto view = rig.panel();
        rig.session.signIn();
        rig.deliver(parse(kOverview), parse(kInbox));
        const QList<QWidget *> rows = MenuBarViewProbe::entryRows(view.get());
        QCOMPARE(rows.size(), 2);

        // The notification first: it is marked read, and its path opened in the main window.
        static_cast<QAbstractButton *>(rows[0])->click();
        // The path "/spaces/s9/ideas/i4" selects space s9 with idea i4 focused. The panel
        // dismisses itself and opens the main window.
        QCOMPARE(rig.dismissed, 1);
        QCOMPARE(rig.mainOpened, 1);
        QCOMPARE(
            rig.router.selection(), std::optional<Destination>(Destination::space(QStringLiteral("s9"))));
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>(QStringLiteral("i4")));
        // The markRead write is sent asynchronously and carries only this notification's id.
        QTRY_COMPARE(rig.session.backend->mutations(QStringLiteral("notifications:markRead")).size(), 1);
        QCOMPARE(rig.session.backend->mutations(QStringLiteral("notifications:markRead"))[0].argsJson,
            QByteArray("{\"ids\":[\"n1\"]}"));

        // The space: no write, straight to the space.
        const int writes = int(rig.session.backend->mutations().size());
        // The rows are fetched again rather than reusing the earlier list.
        static_cast<QAbstractButton *>(MenuBarViewProbe::entryRows(view.get())[1])->click();
        QCOMPARE(
            rig.router.selection(), std::optional<Destination>(Destination::space(QStringLiteral("s1"))));
        // Queued work is run so that any write the space row might send would be recorded before
        // counting.
        test::runQueuedWork();
        QCOMPARE(int(rig.session.backend->mutations().size()), writes);
    }

    void headerAndFooterRows()
    {
        Rig rig;
        auto view = rig.panel();
        rig.session.signIn();
        rig.router.setSelection(Destination::inbox());

        // Open: the window comes forward on the page it showed.
        static_cast<QAbstractButton *>(MenuBarViewProbe::openRow(view.get()))->click();
        QCOMPARE(rig.mainOpened, 1);
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::inbox()));
        QCOMPARE(rig.router.modal(), std::nullopt);

        MenuBarViewProbe::newSpaceButton(view.get())->click();
        QCOMPARE(rig.mainOpened, 2);
        // New Space opens the window and sets the newSpace modal.
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::newSpace()));

        static_cast<QAbstractButton *>(MenuBarViewProbe::quitRow(view.get()))->click();
        QCOMPARE(rig.quits, 1);
        // Three dismissals: every row clicked here, Open, New Space and Quit, closed the panel.
        QCOMPARE(rig.dismissed, 3);
    }

    // The panel is 310 by 300 on a 1000 by 800 screen.
    void panelPlacement_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("at");
        const QRect screen(0, 0, 1000, 800);
        Q_UNUSED(screen);
        QTest::newRow("under a top-bar icon, trailing edges lined up")
            << QRect(900, 0, 24, 24) << QPoint(910, 10) << QPoint(924 - 310, 28);
        QTest::newRow("over a bottom-panel icon")
            << QRect(500, 776, 24, 24) << QPoint(510, 790) << QPoint(524 - 310, 776 - 4 - 300);
        // 34 - 310 would be negative, so x is clamped to the screen's left edge, 0.
        QTest::newRow("kept on screen at the left") << QRect(10, 0, 24, 24) << QPoint(12, 5) << QPoint(0, 28);
        // With no icon rectangle the panel opens 4 pixels below the pointer: y = 304.
        QTest::newRow("no icon place: at the pointer") << QRect() << QPoint(400, 300) << QPoint(400, 304);
        // 700 + 4 + 300 passes 800, so the panel goes above the pointer: 700 - 4 - 300 = 396.
        QTest::newRow("no icon place, low pointer: above it")
            << QRect() << QPoint(400, 700) << QPoint(400, 396);
    }

    void panelPlacement()
    {
        QFETCH(QRect, icon);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, at);
        QCOMPARE(MenuBarExtra::panelPosition(icon, pointer, QSize(310, 300), QRect(0, 0, 1000, 800)), at);
    }
};

QTEST_MAIN(MenuBarTest)
#include "tst_menubar.moc"
