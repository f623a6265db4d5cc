// The application object: its windows, the session started once however often the main window
// opens, living on in the tray after the last window closes (and not without a tray), the launch's
// URLs, and the open-settings hook.
#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/SessionRig.h"
#include "Tarnu/App/MenuCommands.h"
#include "Tarnu/App/TarnuApp.h"
#include "Tarnu/Commands/OpenSettings.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/MenuBar/MenuBarExtra.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Updates/Updates.h"

using namespace tarnu;

namespace {

// Rig builds a TarnuApp around stubs: update settings go to a temporary folder, the update fetch
// never answers, the main-window factory counts its calls, and exit counts instead of ending the
// process. The members are destroyed in reverse order of declaration, so app goes first, while the
// session, prefs, router and updates it points at still exist.
struct Rig {
    QTemporaryDir dir;
    test::SessionRig session;
    Prefs prefs {QStringList {QStringLiteral("en")}};
    Router router;
    std::unique_ptr<Updates> updates;
    // Counts calls to makeMainWindow. Tests expect 1 after closing and reopening, which shows the
    // one window is reused and not rebuilt.
    int windowsMade = 0;
    // Counts calls to the exit hook. 0 means the client stayed alive in the tray; 1 means the last
    // window ended it.
    int exits = 0;
    std::unique_ptr<TarnuApp> app;

    explicit Rig(bool tray)
    {
        prefs.setLocale(QStringLiteral("en"));
        Updater::Options options;
        options.settingsPath = dir.filePath(QStringLiteral("updates.ini"));
        // The callback is never called, so no feed response ever reaches Updates during these
        // tests.
        options.fetch = [](const QUrl &, std::function<void(FeedResponse)>) {};
        updates = std::make_unique<Updates>([] { return BundleInfo {}; }, options);
        session.auth->setLoaded(true);
        TarnuApp::Options o;
        o.makeMainWindow = [this](const Objects &) {
            ++windowsMade;
            // The factory returns a bare widget, yet the first test finds the name "main", the
            // title "Tarnu" and the size 1180×780 on it, so TarnuApp applies those to whatever the
            // factory hands back.
            return new QWidget;
        };
        // The tray flag decides whether lastWindowClosed ends the client (false) or leaves it
        // running (true).
        o.tray = tray;
        o.session = session.session.get();
        o.prefs = &prefs;
        o.router = &router;
        o.updates = updates.get();
        o.exit = [this] { ++exits; };
        app = std::make_unique<TarnuApp>(o);
    }
};

} // namespace

class TarnuAppTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test function.
    void initTestCase() { test::isolateSettings(); }

    void mainWindowIsTheNamedTarnuWindow()
    {
        Rig rig(false);
        rig.app->launch();
        QWidget *main = rig.app->mainWindow();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->objectName(), QStringLiteral("main"));
        QCOMPARE(main->windowTitle(), QStringLiteral("Tarnu"));
        QCOMPARE(main->size(), QSize(1180, 780));
        // The menu commands' keys work in it.
        QVERIFY(main->actions().contains(rig.app->commands()->action(MenuCommand::newSpace)));
    }

    void closingTheMainWindowKeepsTheClientInTheTray()
    {
        Rig rig(true);
        QVERIFY(rig.app->hasTray());
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        // The signal is emitted by hand, before launch, so the tray decision is checked apart from
        // any real window closing.
        emit qApp->lastWindowClosed();
        QCOMPARE(rig.exits, 0);
        rig.app->launch();
        // QTRY_COMPARE polls until the session, with no signed-in user, settles in signedOut.
        QTRY_COMPARE(rig.session.session->phase(), Session::Phase::signedOut);
        // A selection is set first so the test can show that closing the window leaves the
        // router's state alone.
        rig.router.setSelection(Destination::inbox());

        QWidget *main = rig.app->mainWindow();
        main->close();
        QVERIFY(!main->isVisible());
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::inbox()));
        QCOMPARE(rig.session.session->phase(), Session::Phase::signedOut);

        // Reopened, e.g. from the tray panel: no second session.
        rig.app->showMainWindow();
        rig.app->showMainWindow();
        QVERIFY(rig.app->mainWindow()->isVisible());
        SteppedClock::settle();
        // One configure call after launch plus two shows means the session was started only once.
        QCOMPARE(rig.session.auth->configureCalls, 1);
        QCOMPARE(rig.windowsMade, 1);
    }

    void withoutATrayTheLastWindowEndsTheClient()
    {
        Rig rig(false);
        QVERIFY(!rig.app->hasTray());
        // Without a tray there is also no menu bar extra.
        QVERIFY(!rig.app->menuBarExtra());
        // It ends through its own quit, which first waits for the writes on their way (none here),
        // not through Qt's, which would not.
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        emit qApp->lastWindowClosed();
        // Exactly one exit per lastWindowClosed.
        QCOMPARE(rig.exits, 1);
    }

    void launchUrlsReachTheRouter()
    {
        Rig rig(false);
        // The path spaces/s1/ideas/i2 is expected to become the space s1 selection plus the focus
        // idea i2.
        rig.app->launch({QUrl(QStringLiteral("tarnu://spaces/s1/ideas/i2"))});
        // QTRY_COMPARE is used because the URL may reach the router only after launch returns.
        QTRY_COMPARE(
            rig.router.selection(), std::optional<Destination>(Destination::space(QStringLiteral("s1"))));
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>(QStringLiteral("i2")));
    }

    void aUrlWithTheWindowClosedOpensItAgain()
    {
        // A tray rig, so closing the window does not call exit before openUrl runs.
        Rig rig(true);
        rig.app->launch();
        rig.app->mainWindow()->close();
        rig.app->openUrl(QUrl(QStringLiteral("tarnu://inbox")));
        QVERIFY(rig.app->mainWindow()->isVisible());
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::inbox()));
        QCOMPARE(rig.windowsMade, 1);
    }

    void openSettingsShowsOneSettingsWindow()
    {
        Rig rig(false);
        QVERIFY(!rig.app->settingsWindow());
        openSettings();
        QWidget *settings = rig.app->settingsWindow();
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(settings->windowTitle(), QStringLiteral("Settings"));
        settings->close();
        openSettings();
        // The same pointer after closing and opening again: the settings window is kept and shown
        // again.
        QCOMPARE(rig.app->settingsWindow(), settings);
        QVERIFY(settings->isVisible());
        // The menu command goes the same way.
        settings->close();
        rig.app->commands()->action(MenuCommand::settings)->trigger();
        QVERIFY(settings->isVisible());
        rig.prefs.setLocale(QStringLiteral("ar"));
        // The title follows the locale: it is compared with the Arabic copy entry for the settings
        // page title.
        QCOMPARE(settings->windowTitle(), Prefs::copyFor(QStringLiteral("ar"))[u"t.settingsPage.title"]);
        rig.prefs.setLocale(QStringLiteral("en"));
    }

    void settingsWindowClosesOnEscapeAndCtrlW_data()
    {
        // Keys and modifiers are stored as int and cast back to Qt::Key and Qt::KeyboardModifiers
        // in the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
    }

    void settingsWindowClosesOnEscapeAndCtrlW()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Rig rig(false);
        openSettings();
        QWidget *settings = rig.app->settingsWindow();
        // The window must be active before the key click, or the shortcut would not reach it.
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QTest::keyClick(settings, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!settings->isVisible());

        // Without an application the hook does nothing.
        rig.app.reset();
        openSettings();
    }
};

// QTEST_MAIN with QApplication included creates a widgets application, which qApp, windows and
// focus need here.
QTEST_MAIN(TarnuAppTest)
#include "tst_tarnuapp.moc"
