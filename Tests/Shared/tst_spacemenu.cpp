// The space menu: its items for pinned and unpinned spaces, hosts and guests; the writes it sends,
// the navigation it does first, the undo toasts and their restores; and the web links it builds.
#include "Support/SharedObjects.h"
#include "Tarnu/Base/Opener.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shared/Links.h"
#include "Tarnu/Shared/SpaceMenu.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/Waits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace tarnu;

namespace {

// The application's toasts and preferences with the suite's own router (or none of its own) and
// backend slot.
Objects menuObjects(Router *router, Backend *backend = nullptr)
{
    // Kept for the run: the menus' actions outlive the call.
    static TestObjects &own = *new TestObjects;
    // sharedObjects gets the backend slot, which is null when no fake is given. Archive and trash
    // then report failure.
    Objects objects = sharedObjects(own, backend);
    // With no router given, the menus use the shared objects' own router.
    objects.router = router ? *router : own.router;
    return objects;
}

// Empty when no toast is current. init() shows an empty message before each test, so this starts
// empty.
QString shownMessage()
{
    const auto &c = Toasts::shared()->current();
    return c ? c->message : QString();
}

// role defaults to "editor" and currentUserRole to null. For example, card("s1", "A", 5) gives a
// pinned space with pinnedAt 5.
JSON card(const QString &id, const QString &topic, std::optional<double> pinnedAt = std::nullopt,
    const JSON &role = JSON("editor"), const JSON &currentUserRole = JSON())
{
    QList<JSON::Member> members {{QStringLiteral("_id"), JSON(id)}, {QStringLiteral("topic"), JSON(topic)},
        {QStringLiteral("role"), role}, {QStringLiteral("currentUserRole"), currentUserRole}};
    // pinnedAt is always present and null when not pinned. A number, even 0, counts as pinned.
    members.append({QStringLiteral("pinnedAt"), pinnedAt ? JSON(*pinnedAt) : JSON()});
    return JSON::object(members);
}

// When no item has the title, this returns a divider, whose title is empty.
MenuItem itemTitled(const MenuItems &items, const QString &title)
{
    for (const MenuItem &item : items) {
        if (item.title == title)
            return item;
    }
    return MenuItem::divider();
}

// Reads the copy for whatever language Prefs holds at the moment of the call.
QString text(const char *key)
{
    return Prefs::shared()->copy()[QString::fromLatin1(key)];
}

} // namespace

// Lets JSON be used as a QTest data column.
Q_DECLARE_METATYPE(tarnu::JSON)

class SpaceMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sets the process-wide site for web links. copyLinkReplacesTheClipboardAndConfirmsEachTime
    // sets it back to this value when it ends.
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Links::setSite(QUrl(QStringLiteral("https://tarnu.example/")));
    }

    // Replaces any toast left by the previous test with an empty one.
    void init() { Toasts::shared()->show(QString()); }

    // Every menu opens with open, copy link, open on the web and a divider. Guests then get pin or
    // unpin and archive. Hosts add a divider and move to trash. Host means role or currentUserRole
    // is exactly the string "host".
    void itemsFollowPinStateAndHostRole_data()
    {
        QTest::addColumn<JSON>("card");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("symbols");
        const QStringList head {
            text("t.commandPalette.openSpace"), text("mac.copyLink"), text("mac.openOnWeb"), QString()};
        const QStringList headSymbols {"arrow.forward.circle", "link", "safari", QString()};
        QTest::newRow("unpinned guest")
            << card("s1", "A") << head + QStringList {text("mac.pin"), text("mac.archive")}
            << headSymbols + QStringList {"pin", "archivebox"};
        QTest::newRow("pinned guest")
            << card("s1", "A", 5) << head + QStringList {text("mac.unpin"), text("mac.archive")}
            << headSymbols + QStringList {"pin.slash", "archivebox"};
        const QStringList hostTail {text("mac.pin"), text("mac.archive"), QString(), text("mac.moveToTrash")};
        const QStringList hostSymbols {"pin", "archivebox", QString(), "trash"};
        QTest::newRow("host by role")
            << card("s1", "A", std::nullopt, JSON("host")) << head + hostTail << headSymbols + hostSymbols;
        // currentUserRole "host" makes a host even when role says editor.
        QTest::newRow("host by current role over another role") << card("s1", "A", std::nullopt,
            JSON("editor"), JSON("host")) << head + hostTail << headSymbols + hostSymbols;
        // Non-string roles are not host, and a non-object card is treated as an unpinned guest.
        QTest::newRow("role not a string") << card("s1", "A", std::nullopt, JSON(1), JSON(true))
                                           << head + QStringList {text("mac.pin"), text("mac.archive")}
                                           << headSymbols + QStringList {"pin", "archivebox"};
        QTest::newRow("role differs in case") << card("s1", "A", std::nullopt, JSON("Host"))
                                              << head + QStringList {text("mac.pin"), text("mac.archive")}
                                              << headSymbols + QStringList {"pin", "archivebox"};
        QTest::newRow("not an object")
            << JSON("s1") << head + QStringList {text("mac.pin"), text("mac.archive")}
            << headSymbols + QStringList {"pin", "archivebox"};
    }

    // Each item is enabled, unchecked and without a shortcut. Only the trash item is destructive.
    void itemsFollowPinStateAndHostRole()
    {
        QFETCH(JSON, card);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, symbols);
        Router router;
        const MenuItems items = spaceMenuItems(card, menuObjects(&router));
        QStringList gotTitles, gotSymbols;
        for (const MenuItem &item : items) {
            gotTitles << item.title;
            gotSymbols << item.symbol;
            QVERIFY(item.enabled);
            QVERIFY(!item.checked);
            QVERIFY(item.shortcut.isEmpty());
            QCOMPARE(item.destructive, item.symbol == u"trash");
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotSymbols, symbols);
    }

    void pinSendsTheOppositeAndChangesNothingLocally_data()
    {
        QTest::addColumn<JSON>("card");
        QTest::addColumn<bool>("pinned");
        // The value sent is the opposite of the current pin state, with pinnedAt 0 still read as
        // pinned.
        QTest::newRow("unpinned") << card("s1", "A") << true;
        QTest::newRow("pinned") << card("s1", "A", 3) << false;
        QTest::newRow("pinned at zero") << card("s1", "A", 0) << false;
    }

    void pinSendsTheOppositeAndChangesNothingLocally()
    {
        QFETCH(JSON, card);
        QFETCH(bool, pinned);
        FakeBackend::Installed fake;
        Router router;
        const MenuItems items = spaceMenuItems(card, menuObjects(&router, fake.backend()));
        itemTitled(items, pinned ? text("mac.pin") : text("mac.unpin")).action();
        QCOMPARE(fake->mutations().size(), 1);
        QCOMPARE(fake->mutations().first().name, QStringLiteral("hub:setPinned"));
        QCOMPARE(fake->mutations().first().args, (Args {{"spaceId", "s1"}, {"pinned", pinned}}));
        // No navigation: the router keeps its starting selection, today.
        QCOMPARE(router.selection(), Destination::today());
        // No toast while the write is pending.
        QVERIFY(shownMessage().isEmpty());
        // Failing the pending write shows the failure toast later, hence QTRY.
        fake->failNext();
        QTRY_COMPARE(shownMessage(), text("mac.failed"));
    }

    void openGoesToTheSpaceWithoutFocus()
    {
        Router router;
        router.setFocusIdea(QStringLiteral("idea-1"));
        // The first item is open. It goes to the space and clears the focused idea.
        spaceMenuItems(card("s9", "A"), menuObjects(&router)).first().action();
        QCOMPARE(router.selection(), Destination::space(QStringLiteral("s9")));
        QCOMPARE(router.focusIdea(), std::nullopt);
    }

    // Archive and trash each run twice: once while their space is open and once from another
    // destination.
    void archiveAndTrashSendLeaveTheOpenSpaceAndUndo_data()
    {
        QTest::addColumn<QString>("itemKey");
        QTest::addColumn<QString>("mutation");
        QTest::addColumn<Args>("args");
        QTest::addColumn<QString>("toastKey");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<Args>("undoArgs");
        QTest::addColumn<bool>("open");
        const Args archived {{"spaceId", "s1"}, {"archived", true}};
        const Args restored {{"spaceId", "s1"}, {"archived", false}};
        const Args space {{"spaceId", "s1"}};
        for (bool open : {true, false}) {
            const QByteArray where = open ? " while open" : " from elsewhere";
            QTest::newRow(("archive" + where).constData())
                << "mac.archive"
                << "hub:setArchived" << archived << "t.hubPage.archived"
                << "hub:setArchived" << restored << open;
            QTest::newRow(("trash" + where).constData()) << "mac.moveToTrash"
                                                         << "spaces:remove" << space << "t.hubPage.trashed"
                                                         << "spaces:restoreSpaceFromTrash" << space << open;
        }
    }

    void archiveAndTrashSendLeaveTheOpenSpaceAndUndo()
    {
        QFETCH(QString, itemKey);
        QFETCH(QString, mutation);
        QFETCH(Args, args);
        QFETCH(QString, toastKey);
        QFETCH(QString, undo);
        QFETCH(Args, undoArgs);
        QFETCH(bool, open);
        FakeBackend::Installed fake;
        Router router;
        const Destination elsewhere = Destination::inbox();
        router.go(open ? Destination::space(QStringLiteral("s1")) : elsewhere);
        const MenuItems items = spaceMenuItems(
            card("s1", "Roadmap", std::nullopt, JSON("host")), menuObjects(&router, fake.backend()));
        itemTitled(items, text(itemKey.toLatin1().constData())).action();

        // Leaving an open space goes to today, while a selection elsewhere is left alone. This
        // happens before the write resolves.
        QCOMPARE(router.selection(), open ? Destination::today() : elsewhere);
        QCOMPARE(fake->mutations().size(), 1);
        QCOMPARE(fake->mutations().first().name, mutation);
        QCOMPARE(fake->mutations().first().args, args);
        // The toast shows at once, without waiting for the write.
        QCOMPARE(fake->pendingMutationCount(), 1);
        // The name is wrapped in Unicode first-strong-isolate and pop-directional-isolate marks so
        // it keeps its own text direction.
        QCOMPARE(shownMessage(),
            Copy::fill(
                text(toastKey.toLatin1().constData()), {{"name", QStringLiteral("\u2068Roadmap\u2069")}}));
        QCOMPARE(Toasts::shared()->current()->actionLabel, text("t.undoToast.action"));

        // Resolves the first write, then runs the toast's undo action, which sends the restoring
        // mutation.
        fake->resolveNext();
        Toasts::shared()->runAction();
        QCOMPARE(fake->mutations().size(), 2);
        QCOMPARE(fake->mutations().last().name, undo);
        QCOMPARE(fake->mutations().last().args, undoArgs);
        // The undo does not reopen the space.
        QCOMPARE(router.selection(), open ? Destination::today() : elsewhere);
        fake->resolveNext();
        test::runQueuedWork();
        // Once the undo resolves and queued work runs, the toast is gone.
        QVERIFY(shownMessage().isEmpty());
    }

    void failedArchiveReplacesTheUndoToastAndKeepsTheNavigation()
    {
        FakeBackend::Installed fake;
        Router router;
        router.go(Destination::space(QStringLiteral("s1")));
        SpaceMenu::archive(card("s1", "A"), menuObjects(&router, fake.backend()));
        QVERIFY(Toasts::shared()->hasAction());
        fake->failNext();
        QTRY_COMPARE(shownMessage(), text("mac.failed"));
        QVERIFY(!Toasts::shared()->hasAction());
        // The navigation to today happened before the failure and stays; the failure toast
        // replaces the undo one and has no action.
        QCOMPARE(router.selection(), Destination::today());
    }

    void failedUndoShowsTheFailure()
    {
        FakeBackend::Installed fake;
        Router router;
        SpaceMenu::moveToTrash(
            card("s1", "A", std::nullopt, JSON("host")), menuObjects(&router, fake.backend()));
        fake->resolveNext();
        Toasts::shared()->runAction();
        fake->failNext();
        // The undo write fails too, and the failure toast shows.
        QTRY_COMPARE(shownMessage(), text("mac.failed"));
    }

    // Without a backend client nothing can be sent: a toast claiming the space was archived (with
    // an undo that restores nothing) would be a lie, so the failure shows and nothing moves.
    void withoutABackendArchiveAndTrashReportFailure_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("archive") << false;
        QTest::newRow("trash") << true;
    }

    void withoutABackendArchiveAndTrashReportFailure()
    {
        QFETCH(bool, trash);
        // No backend is passed: menuObjects leaves the backend slot null.
        Router router;
        router.go(Destination::space(QStringLiteral("s1")));
        const JSON c = card("s1", "A", std::nullopt, JSON("host"));
        if (trash)
            SpaceMenu::moveToTrash(c, menuObjects(&router));
        else
            SpaceMenu::archive(c, menuObjects(&router));
        QCOMPARE(shownMessage(), text("mac.failed"));
        QVERIFY(!Toasts::shared()->hasAction());
        QCOMPARE(router.selection(), Destination::space(QStringLiteral("s1")));
    }

    void secondArchiveReplacesTheFirstUndo()
    {
        FakeBackend::Installed fake;
        // Writes resolve by themselves, so no resolveNext is needed between the steps.
        fake->setAutoResolve(true);
        Router router;
        SpaceMenu::archive(card("s1", "First"), menuObjects(&router, fake.backend()));
        SpaceMenu::archive(card("s2", "Second"), menuObjects(&router, fake.backend()));
        QCOMPARE(shownMessage(),
            Copy::fill(text("t.hubPage.archived"), {{"name", QStringLiteral("\u2068Second\u2069")}}));
        Toasts::shared()->runAction();
        QCOMPARE(fake->mutations().size(), 3);
        // Three writes: two archives and one undo. The undo restores s2 only, because the second
        // toast replaced the first.
        QCOMPARE(fake->mutations().last().args, (Args {{"spaceId", "s2"}, {"archived", false}}));
    }

    // The path is joined after the site's base path with one slash. Within a segment, ?, #, % and
    // space are escaped, so %2F in an id stays literal text rather than a slash; slashes between
    // segments are kept.
    void siteLinkJoinsComponents_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("link");
        QTest::newRow("bare host") << "https://tarnu.example"
                                   << "spaces/abc"
                                   << "https://tarnu.example/spaces/abc";
        QTest::newRow("trailing slash") << "https://tarnu.example/"
                                        << "spaces/abc"
                                        << "https://tarnu.example/spaces/abc";
        QTest::newRow("base path") << "https://example.com/app"
                                   << "spaces/abc"
                                   << "https://example.com/app/spaces/abc";
        QTest::newRow("base path with slash") << "https://example.com/app/"
                                              << "spaces/a/ideas/b"
                                              << "https://example.com/app/spaces/a/ideas/b";
        QTest::newRow("loopback with port") << "http://127.0.0.1:8787"
                                            << "settings"
                                            << "http://127.0.0.1:8787/settings";
        QTest::newRow("query and fragment characters stay in the id")
            << "https://tarnu.example"
            << "spaces/a?b#c"
            << "https://tarnu.example/spaces/a%3Fb%23c";
        QTest::newRow("percent and space") << "https://tarnu.example"
                                           << "spaces/50% off"
                                           << "https://tarnu.example/spaces/50%25%20off";
        // A "%" that looks like an escape is still the id's own character, not the letter "A".
        QTest::newRow("percent before hex digits") << "https://tarnu.example"
                                                   << "spaces/a%41b%2F"
                                                   << "https://tarnu.example/spaces/a%2541b%252F";
        QTest::newRow("non-Latin id") << "https://tarnu.example"
                                      << "spaces/مساحة"
                                      << "https://tarnu.example/spaces/%D9%85%D8%B3%D8%A7%D8%AD%D8%A9";
    }

    void siteLinkJoinsComponents()
    {
        QFETCH(QString, site);
        QFETCH(QString, path);
        QFETCH(QString, link);
        // Compared fully encoded, so every escape is checked byte for byte.
        QCOMPARE(siteLink(QUrl(site), path).toString(QUrl::FullyEncoded), link);
    }

    void copyLinkReplacesTheClipboardAndConfirmsEachTime()
    {
        // A site with a base path, so the copied link must keep /app.
        Links::setSite(QUrl(QStringLiteral("https://example.com/app/")));
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("something else"));
        const MenuItems first = spaceMenuItems(card("s1", "A"), menuObjects(nullptr));
        itemTitled(first, text("mac.copyLink")).action();
        QCOMPARE(clipboard->text(), QStringLiteral("https://example.com/app/spaces/s1"));
        QCOMPARE(shownMessage(), text("t.shareModal.linkCopied"));
        const auto firstToast = Toasts::shared()->current()->id;
        copyLink(QStringLiteral("spaces/s2/ideas/i3"), menuObjects(nullptr));
        QCOMPARE(clipboard->text(), QStringLiteral("https://example.com/app/spaces/s2/ideas/i3"));
        // Each copy shows a new toast with a new id, even when a copy toast is already showing,
        // and it has no action.
        QVERIFY(Toasts::shared()->current()->id != firstToast);
        QVERIFY(!Toasts::shared()->hasAction());
        // Restores the site that initTestCase set, for the tests after this one.
        Links::setSite(QUrl(QStringLiteral("https://tarnu.example/")));
    }

    void openOnWebOpensTheSpacePage()
    {
        QList<QUrl> opened;
        Opener::setHandler([&opened](const QUrl &url) { opened << url; });
        // An id with a space is escaped as %20 in the opened page.
        const MenuItems items = spaceMenuItems(card("s 1", "A"), menuObjects(nullptr));
        itemTitled(items, text("mac.openOnWeb")).action();
        // Cleared before the comparison, so a failing QCOMPARE does not leave the handler
        // installed.
        Opener::setHandler({});
        QCOMPARE(opened, QList<QUrl> {QUrl(QStringLiteral("https://tarnu.example/spaces/s%201"))});
    }
};

// A full application, needed for the clipboard.
QTEST_MAIN(SpaceMenuTest)
#include "tst_spacemenu.moc"
