// The account button: what it reads from the user's record (and which pictures it may fetch), the
// thirteen rows of its menu against the preferences of the moment, and what each row does.
#include "Tarnu/Base/Opener.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Commands/OpenSettings.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/AvatarImages.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shared/Links.h"
#include "Tarnu/Sidebar/AccountButton.h"

#include "Kit/KitFixture.h"
#include "Support/SessionRig.h"
#include "Support/TestObjects.h"

#include <QtTest>

using namespace tarnu;

// Registers the JSON value type and the optional string with Qt's meta-type system, which
// QTest::addColumn and QFETCH need before a data table can carry them.
Q_DECLARE_METATYPE(tarnu::JSON)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A session signed in against a fake backend, whose user record the test pushes.
struct SignedIn : test::SessionRig {
    // The sign-in is stored before startAndSettle, so the session starts from it. Each test still
    // waits for connected() before it builds a button on the session.
    SignedIn()
        : SessionRig({.site = QUrl(QStringLiteral("https://tarnu.example")), .autoResolve = false})
    {
        storeSignIn(ada({}));
        startAndSettle();
    }
};

// Collects the row titles in menu order, so a whole menu compares in one QCOMPARE. Divider rows
// add their titles too, which the expected list matches with empty QStrings.
QStringList rowTitles(const MenuItems &items)
{
    QStringList result;
    for (const MenuItem &item : items)
        result << item.title;
    return result;
}

// One checked flag per row, in menu order. It is compared against the 13-entry tables built in
// menuRowsFollowThePreferences_data.
QList<bool> checks(const MenuItems &items)
{
    QList<bool> result;
    for (const MenuItem &item : items)
        result << item.checked;
    return result;
}

} // namespace

class AccountButtonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
        Links::setSite(QUrl(QStringLiteral("https://tarnu.example/app")));
    }

    // MenuController and Prefs are shared singletons that outlive each test function. Each test
    // therefore leaves with no menu open (closed without animation, so nothing is still fading),
    // the system theme and English.
    void cleanup()
    {
        MenuController::shared()->close(Animate::No);
        Prefs::shared()->setTheme(QStringLiteral("system"));
        test::setArabic(false);
    }

    // Each row pairs a raw user record with the expected name and picture address. A string
    // customAvatarUrl wins even when empty. A null or non-string one falls back to imageUrl. A
    // name or imageUrl of the wrong type reads as empty or as no address.
    void readsNameAndPicture_data()
    {
        QTest::addColumn<JSON>("me");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("url");
        const auto user = [](std::initializer_list<JSON::Member> members) { return JSON::object(members); };
        // A null record stands for the state before the backend has answered. The name is empty
        // and the address is nullopt rather than an empty string.
        QTest::newRow("no record yet") << JSON() << QString() << std::optional<QString>();
        QTest::newRow("custom picture wins") << user({{"name", JSON("Ada")},
            {"customAvatarUrl", JSON("https://a/c.png")}, {"imageUrl", JSON("https://a/i.png")}})
                                             << "Ada" << std::optional<QString>("https://a/c.png");
        // This row separates an optional holding "" from nullopt. Any string under customAvatarUrl
        // shadows imageUrl, even one that cannot be loaded.
        QTest::newRow("empty custom picture still wins")
            << user({{"customAvatarUrl", JSON("")}, {"imageUrl", JSON("https://a/i.png")}}) << QString()
            << std::optional<QString>("");
        QTest::newRow("null custom picture falls back")
            << user({{"customAvatarUrl", JSON()}, {"imageUrl", JSON("https://a/i.png")}}) << QString()
            << std::optional<QString>("https://a/i.png");
        QTest::newRow("numeric custom picture falls back")
            << user({{"customAvatarUrl", JSON(4)}, {"imageUrl", JSON("https://a/i.png")}}) << QString()
            << std::optional<QString>("https://a/i.png");
        // The name 7 is not a string, so the name is empty. imageUrl true is not a string either,
        // and with no custom picture the result is no address at all.
        QTest::newRow("name not a string")
            << user({{"name", JSON(7)}, {"imageUrl", JSON(true)}}) << QString() << std::optional<QString>();
        QTest::newRow("not an object") << JSON("Ada") << QString() << std::optional<QString>();
    }

    void readsNameAndPicture()
    {
        QFETCH(JSON, me);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, url);
        // name and avatarUrl are static readers, so the parsing rules are checked on raw JSON
        // without building a widget.
        QCOMPARE(AccountButton::name(me), name);
        QCOMPARE(AccountButton::avatarUrl(me), url);
    }

    // The button is bound to the session's user record. Before any push its avatar is blank. The
    // checks after the push use QCOMPARE rather than QTRY, so the avatar and accessible name must
    // update within the push itself.
    void theLabelFollowsTheUserRecord()
    {
        SignedIn rig;
        // Waits until the connection started by the rig's constructor is up, so the button built
        // next sees a connected session.
        QTRY_VERIFY(rig.session->connected());
        TestObjects own;
        AccountButton button(*rig.session, own.router, *Prefs::shared(), *MenuController::shared());
        QCOMPARE(button.avatar()->name(), QString());
        QCOMPARE(button.avatar()->url(), std::nullopt);
        // Answers the users:getMe query with a record carrying both a name and an imageUrl. With
        // no customAvatarUrl, the imageUrl is the address used.
        rig.backend->push(QStringLiteral("users:getMe"),
            JSON::object({{"name", JSON("Layla Haddad")}, {"imageUrl", JSON("https://img.example/l.png")}}));
        QCOMPARE(button.avatar()->name(), QStringLiteral("Layla Haddad"));
        QCOMPARE(button.avatar()->url(), QStringLiteral("https://img.example/l.png"));
        QCOMPARE(button.accessibleName(), QStringLiteral("Layla Haddad"));
    }

    // Pictures come from the user's own record, but the address is still outside input: only
    // https is fetched (plain http only from this machine, for the development server).
    void picturesLoadOnlyOverHttps_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loads");
        // Each row gives an address under customAvatarUrl and whether AvatarImages::shouldLoad
        // accepts it. Only https passes, and plain http only when the host is the loopback
        // address.
        QTest::newRow("https") << "https://img.example/a.png" << true;
        QTest::newRow("plain http elsewhere") << "http://img.example/a.png" << false;
        QTest::newRow("loopback http") << "http://127.0.0.1:8787/a.png" << true;
        // A file address is refused even though it is local, and so is a data address below.
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
    }

    void picturesLoadOnlyOverHttps()
    {
        QFETCH(QString, url);
        QFETCH(bool, loads);
        SignedIn rig;
        QTRY_VERIFY(rig.session->connected());
        TestObjects own;
        AccountButton button(*rig.session, own.router, *Prefs::shared(), *MenuController::shared());
        // The address goes under customAvatarUrl, so it is the one the avatar takes whatever its
        // scheme.
        rig.backend->push(QStringLiteral("users:getMe"),
            JSON::object({{"name", JSON("A")}, {"customAvatarUrl", JSON(url)}}));
        // The avatar keeps the address unchanged. The scheme check happens only when shouldLoad
        // decides whether to fetch, not when the record is read.
        QCOMPARE(button.avatar()->url(), url);
        QCOMPARE(AvatarImages::shouldLoad(button.avatar()->url()), loads);
    }

    // Each table holds 13 flags, one per menu row. Rows 4, 5 and 6 are the system, light and dark
    // themes, and rows 8 and 9 are English and Arabic. For example, "dark, Arabic" checks {6, 9}.
    // An unknown theme such as "sepia" checks no theme row, while an unknown locale such as "fr"
    // falls back to checking English at 8.
    void menuRowsFollowThePreferences_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QList<bool>>("checked");
        //                      settings search div  THEME system light dark LANG  en    ar    div  manage
        //                      signout
        const QList<bool> base {
            false, false, false, false, false, false, false, false, false, false, false, false, false};
        // Copies the all-false base and sets the listed indexes. For example, with({5, 8}) is true
        // only at 5 (light) and 8 (English).
        const auto with = [&base](std::initializer_list<int> on) {
            QList<bool> c = base;
            for (int i : on)
                c[i] = true;
            return c;
        };
        QTest::newRow("system, English") << "system"
                                         << "en" << with({4, 8});
        QTest::newRow("light, English") << "light"
                                        << "en" << with({5, 8});
        QTest::newRow("dark, Arabic") << "dark"
                                      << "ar" << with({6, 9});
        QTest::newRow("unknown theme checks none") << "sepia"
                                                   << "en" << with({8});
        QTest::newRow("unknown locale checks English") << "system"
                                                       << "fr" << with({4, 8});
    }

    void menuRowsFollowThePreferences()
    {
        QFETCH(QString, theme);
        QFETCH(QString, locale);
        QFETCH(QList<bool>, checked);
        // The preferences are set before the button is built. items(), read afterwards, reflects
        // them.
        Prefs::shared()->setTheme(theme);
        Prefs::shared()->setLocale(locale);
        TestObjects own;
        // A plain test session is enough here, since no row checked below depends on a user
        // record.
        AccountButton button(*own.session, own.router, *Prefs::shared(), *MenuController::shared());
        const MenuItems items = button.items();
        QCOMPARE(items.size(), 13);
        QCOMPARE(checks(items), checked);
        // The expected titles come from the copy table of the current locale, so the check holds
        // in whichever language the test runs. The two language rows are fixed names, each in its
        // own script.
        const Copy copy = Prefs::shared()->copy();
        QCOMPARE(rowTitles(items),
            (QStringList {copy[u"t.shell.settings"], copy[u"t.shell.search"], QString(),
                copy[u"t.settingsPage.theme"], copy[u"t.settingsPage.themeSystem"],
                copy[u"t.settingsPage.themeLight"], copy[u"t.settingsPage.themeDark"],
                copy[u"t.settingsPage.language"], "English", "العربية", QString(), copy[u"mac.manageAccount"],
                copy[u"t.shell.signOut"]}));
        using K = MenuItem::Kind;
        // The theme and language rows sit under header rows, and dividers stand at 2 and 10. Every
        // row is enabled and none is marked destructive, sign out included.
        const QList<K> kinds {K::Action, K::Action, K::Divider, K::Header, K::Action, K::Action, K::Action,
            K::Header, K::Action, K::Action, K::Divider, K::Action, K::Action};
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].kind, kinds[i]);
            QVERIFY(items[i].enabled);
            QVERIFY(!items[i].destructive);
        }
        QCOMPARE(items[0].symbol, QStringLiteral("gearshape"));
        QCOMPARE(items[0].shortcut, QStringLiteral("⌘,"));
        QCOMPARE(items[1].symbol, QStringLiteral("magnifyingglass"));
        QCOMPARE(items[1].shortcut, QStringLiteral("⇧⌘F"));
        QCOMPARE(items[11].symbol, QStringLiteral("arrow.up.forward.square"));
        QCOMPARE(items[12].symbol, QStringLiteral("rectangle.portrait.and.arrow.right"));
        // The choice rows (the three themes and the two languages) carry neither a symbol nor a
        // shortcut, only their checked state.
        for (int i : {4, 5, 6, 8, 9})
            QVERIFY(items[i].symbol.isEmpty() && items[i].shortcut.isEmpty());
    }

    void rowsDoWhatTheySay()
    {
        // A fresh Router shows that the search row drives the router handed to this button.
        Router router;
        TestObjects own;
        AccountButton button(*own.session, router, *Prefs::shared(), *MenuController::shared());
        int settingsOpened = 0;
        // The settings handler is replaced by a counter, so the settings row is seen to call it
        // without opening anything.
        setOpenSettingsHandler([&settingsOpened] { ++settingsOpened; });
        QList<QUrl> opened;
        // The opener handler only records addresses, so manage account opens no browser.
        Opener::setHandler([&opened](const QUrl &url) { opened << url; });

        // items() is called anew before each action, so each row comes from the preferences as
        // they stand at that moment.
        button.items()[0].action();
        QCOMPARE(settingsOpened, 1);
        button.items()[1].action();
        QCOMPARE(router.selection(), Destination::search());
        // The dark row (6) and then the light row (5) write straight to the shared Prefs. Each
        // check that follows reads the new theme at once.
        button.items()[6].action();
        QCOMPARE(Prefs::shared()->theme(), QStringLiteral("dark"));
        button.items()[5].action();
        QCOMPARE(Prefs::shared()->theme(), QStringLiteral("light"));
        button.items()[11].action();
        QCOMPARE(opened, QList<QUrl> {QUrl(QStringLiteral("https://tarnu.example/app/settings"))});

        // A language chosen from the menu titles the next opening of the menu.
        QSignalSpy copyChanges(Prefs::shared(), &Prefs::copyChanged);
        // After the Arabic row, a new items() call builds its titles from the Arabic copy, as
        // copyFor("ar") gives them.
        button.items()[9].action();
        QCOMPARE(Prefs::shared()->locale(), QStringLiteral("ar"));
        QCOMPARE(button.items()[0].title, Prefs::copyFor(QStringLiteral("ar"))[u"t.shell.settings"]);
        // Choosing the language in force reloads it all the same.
        button.items()[9].action();
        // Two copyChanged signals are seen, one per Arabic action, even though the second found
        // Arabic already in force.
        QCOMPARE(copyChanges.count(), 2);
        button.items()[8].action();
        QCOMPARE(Prefs::shared()->locale(), QStringLiteral("en"));

        // Both handlers are cleared, so lambdas holding this function's locals are not called by
        // later tests.
        setOpenSettingsHandler({});
        Opener::setHandler({});
    }

    // The sign-out action is copied out of the menu, and the button is deleted before the action
    // runs. The action must therefore not depend on the button.
    void signOutRunsOnItsOwn()
    {
        SignedIn rig;
        QTRY_VERIFY(rig.session->connected());
        // A user record is pushed so the later isNull check shows that signing out clears a record
        // that was there.
        rig.backend->push(QStringLiteral("users:getMe"), JSON::object({{"name", JSON("Ada")}}));
        TestObjects own;
        auto *button
            = new AccountButton(*rig.session, own.router, *Prefs::shared(), *MenuController::shared());
        const MenuItem signOut = button->items().last();
        delete button; // the menu's action may outlive the button
        signOut.action();
        // QTRY waits because the session reaches the signedOut phase only after the call returns.
        QTRY_COMPARE(rig.session->phase(), Session::Phase::signedOut);
        QVERIFY(rig.session->me().isNull());
    }

    // A real click opens the shared menu. The menu's minimum width is kMenuWidth, the card is at
    // least 216 wide, and all 13 rows are there.
    void clickOpensTheMenuAtLeast216Wide()
    {
        TestObjects own;
        QWidget window;
        window.resize(400, 400);
        auto *button = new AccountButton(
            *own.session, own.router, *Prefs::shared(), *MenuController::shared(), &window);
        // The button sits near the bottom of a 400-high window, at y 300, so the menu opens from
        // low in the window.
        button->setGeometry(10, 300, 100, AccountButton::kHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 16));
        QTRY_VERIFY(MenuController::isOpen());
        QCOMPARE(MenuController::shared()->minWidth(), AccountButton::kMenuWidth);
        QVERIFY(MenuController::shared()->cardGeometry().width() >= 216);
        QCOMPARE(MenuController::shared()->items().size(), 13);
    }

    void hoverFadesTheBackgroundIn()
    {
        TestObjects own;
        AccountButton button(*own.session, own.router, *Prefs::shared(), *MenuController::shared());
        button.setGeometry(400, 400, 200, AccountButton::kHeight);
        // The real cursor is parked at the corner so it cannot already hover the button when the
        // resting image is grabbed.
        QCursor::setPos(0, 0);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        const QImage rest = button.grab().toImage();
        QEnterEvent enter(QPointF(150, 16), QPointF(150, 16), button.mapToGlobal(QPointF(150, 16)));
        QCoreApplication::sendEvent(&button, &enter);
        // QTRY polls because the hover background fades in over time. The pixel at (150, 4) must
        // end up differing from the resting one.
        QTRY_VERIFY(button.grab().toImage().pixelColor(150, 4) != rest.pixelColor(150, 4));
    }
};

QTEST_MAIN(AccountButtonTest)
#include "tst_accountbutton.moc"
