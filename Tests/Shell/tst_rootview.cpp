// The root view by session phase (screens, the top drag strip, the fade, the minimum size), the
// sign-in screen's states, action area and footer, and the mark.
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "Shell/ShellRig.h"
#include "Support/EnvGuard.h"
#include "Support/SignInViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Opener.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/WindowDragArea.h"
#include "Tarnu/Kit/Mark.h"
#include "Tarnu/Kit/TextLink.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/ToastOverlay.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shared/Write.h"
#include "Tarnu/Shell/CrossFade.h"
#include "Tarnu/Shell/MainView.h"
#include "Tarnu/Shell/MainWindow.h"
#include "Tarnu/Shell/RootView.h"
#include "Tarnu/Shell/SignInView.h"

using namespace tarnu;

// Declaring both enums as metatypes lets the data-driven test below carry them as QTest columns
// and read them back with QFETCH.
Q_DECLARE_METATYPE(tarnu::Session::Phase)
Q_DECLARE_METATYPE(tarnu::RootView::Screen)

namespace {

using test::EnvGuard;

// A sign-in that failed: the exchange cannot reach the (closed) HTTP actions port.
void failSignIn(ShellRig &rig)
{
    // Starting a sign-in with the provider records the browser URL in rig.opened; the callback
    // must carry that URL's state value back, or the session would not treat it as the reply to
    // this attempt.
    rig.session->signIn(QStringLiteral("oauth_google"));
    const QString state = QUrlQuery(rig.opened.last()).queryItemValue(QStringLiteral("state"));
    rig.session->handleCallback(QUrl(QStringLiteral("tarnu://auth/callback?code=c1&state=") + state));
    // qWaitFor keeps processing events for up to 5000 ms until the session stops waiting for the
    // browser, which here happens once the exchange fails.
    QVERIFY(QTest::qWaitFor([&] { return !rig.session->waitingForBrowser(); }, 5000));
    QVERIFY(rig.session->signInError().has_value());
}

} // namespace

class RootViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    // Every URL handed to the Opener handler installed in initTestCase lands here; init clears it
    // so each test sees only its own clicks.
    QList<QUrl> m_linksOpened;

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary directory is a member, so it outlives every test that writes preferences.
        isolateSettings(m_settings);
        Fonts::registerFonts();
        Appearance::shared();
        // Link clicks are captured here instead of going further, which
        // footerLinksOpenTheSitesPages reads back.
        Opener::setHandler([this](const QUrl &url) { m_linksOpened << url; });
    }

    void init()
    {
        // This runs before each test: motion is stepped by hand so fades advance only through
        // Stepping::advanceMotion, and locale and theme are reset because several tests switch
        // them.
        Stepping::stepMotion(true);
        Prefs::shared()->setLocale(QStringLiteral("en"));
        Prefs::shared()->setTheme(QStringLiteral("light"));
        m_linksOpened.clear();
    }

    // ---- root view ------------------------------------------------------------------------------

    void screenForPhase_data()
    {
        QTest::addColumn<Session::Phase>("phase");
        QTest::addColumn<RootView::Screen>("screen");
        QTest::newRow("starting") << Session::Phase::starting << RootView::Screen::nothing;
        QTest::newRow("signed out") << Session::Phase::signedOut << RootView::Screen::signIn;
        QTest::newRow("ready") << Session::Phase::ready << RootView::Screen::main;
    }
    void screenForPhase()
    {
        QFETCH(Session::Phase, phase);
        QFETCH(RootView::Screen, screen);
        // screenFor is called without a widget, so the phase-to-screen mapping is checked on its
        // own: starting gives nothing, signedOut gives signIn, ready gives main.
        QCOMPARE(RootView::screenFor(phase), screen);
    }

    void eachPhaseShowsItsScreenAndTheDragStripUntilReady()
    {
        ShellRig rig;
        Router router;
        Hub hub {&rig.slot};
        TestObjects own;
        RootView root(nullptr,
            own.objects({.session = rig.session.get(),
                .router = &router,
                .prefs = Prefs::shared(),
                .hub = &hub,
                .backend = &rig.slot}));
        // A fixed 1180 by 780 size gives the drag strip a known width for the geometry check
        // below.
        root.resize(1180, 780);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));

        // Before start-up decides: only the canvas, and the top 52 points move the window.
        QCOMPARE(root.screen(), RootView::Screen::nothing);
        QVERIFY(!root.screenWidget());
        QVERIFY(root.dragStrip());
        // The strip spans the whole width (1180) and the top 52 points.
        QCOMPARE(root.dragStrip()->geometry(), QRect(0, 0, 1180, 52));

        rig.startSignedOut();
        QCOMPARE(root.screen(), RootView::Screen::signIn);
        QVERIFY(qobject_cast<SignInView *>(root.screenWidget()));
        QVERIFY(root.dragStrip());
        QVERIFY(root.dragStrip()->isVisible());
        // The sign-in screen fills the root view exactly.
        QCOMPARE(root.screenWidget()->geometry(), root.rect());

        // A stored sign-in would have gone straight to ready; here the sign-in completes.
        ShellRig ready;
        // A second rig and root are used for the ready path, reusing the router and hub; the
        // objects are filled positionally this time.
        RootView readyRoot(nullptr, own.objects({ready.session.get(), &router, Prefs::shared(), &hub}));
        readyRoot.resize(1180, 780);
        readyRoot.show();
        ready.startReady();
        QCOMPARE(readyRoot.screen(), RootView::Screen::main);
        QVERIFY(qobject_cast<MainView *>(readyRoot.screenWidget()));
        // Once the main layout is shown, the root view has no drag strip at all.
        QVERIFY(!readyRoot.dragStrip());

        // Signing out fades the main layout out within 0.22 s, and the strip returns.
        QPointer<QWidget> main = readyRoot.screenWidget();
        ready.session->signOut();
        // settle lets the sign-out work scheduled on the stepped clock run before the phase is
        // checked.
        SteppedClock::settle();
        QCOMPARE(ready.session->phase(), Session::Phase::signedOut);
        // QPointer turns null once the main view is deleted, and QTRY_VERIFY polls until that
        // happens.
        QTRY_VERIFY(!main); // discarded with all its state
        QVERIFY(qobject_cast<SignInView *>(readyRoot.screenWidget()));
        QVERIFY(readyRoot.dragStrip());
        QVERIFY(readyRoot.fade()->running());
        // After 0.2 s the fade is still running with some cover left; 0.03 s more makes 0.23 s,
        // past the 0.22 s length, so the fade must have stopped.
        Stepping::advanceMotion(0.2);
        QVERIFY(readyRoot.fade()->running());
        QVERIFY(readyRoot.fade()->coverOpacity() > 0);
        Stepping::advanceMotion(0.03);
        QVERIFY(!readyRoot.fade()->running());
    }

    void theWindowIsTheMainOneAndNeverSmallerThan860By560()
    {
        TestObjects own;
        ShellRig rig; // the session of the test's own, still starting
        // Only a session is passed, and it is still starting, so the window is checked before any
        // screen is chosen.
        std::unique_ptr<QWidget> window(makeMainWindow(own.objects({.session = rig.session.get()})));
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tarnu"));
        QCOMPARE(window->size(), QSize(1180, 780));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        window->resize(400, 300);
        // Asking for 400 by 300 is held at the 860 by 560 minimum.
        QCOMPARE(window->size(), QSize(860, 560));
        QVERIFY(window->findChild<RootView *>());
    }

    // ---- sign-in screen -------------------------------------------------------------------------

    void statesFollowTheSession()
    {
        ShellRig rig;
        rig.startSignedOut();
        // The URL given here is the site that footer links are built on.
        SignInView view(nullptr, *rig.session, *Prefs::shared(), QUrl("https://tarnu.app"));
        view.resize(1000, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QCOMPARE(view.state(), SignInView::State::choosing);
        QVERIFY(SignInViewProbe::providerArea(&view)->isVisible());
        QVERIFY(!SignInViewProbe::waitingArea(&view)->isVisible());
        QVERIFY(!SignInViewProbe::errorLine(&view)->isVisible());
        // The mark's place is taken while choosing, to prove the waiting state does not move it.
        const QRect markBefore = SignInViewProbe::mark(&view)->geometry();

        // Pressing a provider opens the browser with that provider and shows the waiting line.
        QTest::mouseClick(SignInViewProbe::providerButton(&view, 1), Qt::LeftButton);
        // Button index 1 is the second provider; the opened URL's provider query item shows which
        // one was asked for.
        QCOMPARE(QUrlQuery(rig.opened.last()).queryItemValue("provider"), QStringLiteral("oauth_apple"));
        QCOMPARE(view.state(), SignInView::State::waiting);
        QVERIFY(SignInViewProbe::waitingArea(&view)->isVisible());
        QVERIFY(!SignInViewProbe::providerArea(&view)->isVisible());
        QCOMPARE(SignInViewProbe::actionArea(&view)->height(), SignInView::kActionHeight);
        // The action area keeps kActionHeight when the waiting line replaces the buttons, so the
        // mark above it stays put.
        QCOMPARE(SignInViewProbe::mark(&view)->geometry(), markBefore); // the action area keeps its height

        // Cancel goes back to choosing.
        QTest::mouseClick(SignInViewProbe::cancelButton(&view), Qt::LeftButton);
        QCOMPARE(view.state(), SignInView::State::choosing);
        QVERIFY(SignInViewProbe::providerArea(&view)->isVisible());

        // A failed exchange shows the one line below the buttons; a new attempt hides it.
        failSignIn(rig);
        QCOMPARE(view.state(), SignInView::State::failed);
        QVERIFY(SignInViewProbe::errorLine(&view)->isVisible());
        // The expected text is read through the copy key, so the check holds in any locale.
        QCOMPARE(SignInViewProbe::errorLine(&view)->text(), Prefs::shared()->copy()[u"mac.signInFailed"]);
        // QRect::bottom() is top + height - 1, so this asks that the error line start no higher
        // than the action area's last pixel row.
        QVERIFY(SignInViewProbe::errorLine(&view)->geometry().top()
            >= SignInViewProbe::actionArea(&view)->geometry().bottom());
        // Pressing the first provider starts a new attempt with oauth_google, and that alone hides
        // the error line.
        QTest::mouseClick(SignInViewProbe::providerButton(&view, 0), Qt::LeftButton);
        QCOMPARE(QUrlQuery(rig.opened.last()).queryItemValue("provider"), QStringLiteral("oauth_google"));
        QVERIFY(!SignInViewProbe::errorLine(&view)->isVisible());
    }

    // The service ends the sign-in while the main layout is shown: the sign-in screen comes back
    // with its line, in the quieter colour (no fault of the user's), until a new sign-in starts.
    void aSignInTheServiceEndsShowsTheSignInScreenWithItsLine()
    {
        ShellRig rig;
        Router router;
        Hub hub {&rig.slot};
        TestObjects own;
        RootView root(nullptr,
            own.objects({.session = rig.session.get(),
                .router = &router,
                .prefs = Prefs::shared(),
                .hub = &hub,
                .backend = &rig.slot}));
        root.resize(1180, 780);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        rig.startReady();
        // The session must be connected before the service ends it, so the screen change comes
        // from the ended session rather than start-up.
        QTRY_VERIFY(rig.session->connected());
        QCOMPARE(root.screen(), RootView::Screen::main);

        // Clearing the auth session is how the service ending the sign-in is simulated; settle
        // then lets the phase change reach the root view.
        rig.auth->setSession(std::nullopt);
        SteppedClock::settle();
        QCOMPARE(root.screen(), RootView::Screen::signIn);
        auto *view = qobject_cast<SignInView *>(root.screenWidget());
        QVERIFY(view);
        QCOMPARE(view->state(), SignInView::State::failed);
        QVERIFY(SignInViewProbe::errorLine(view)->isVisible());
        QCOMPARE(SignInViewProbe::errorLine(view)->text(), Prefs::shared()->copy()[u"mac.signInEnded"]);
        // The ink is compared as a member pointer into ColorScheme, so the check is on which
        // colour role is used, not on its value.
        QVERIFY(SignInViewProbe::errorLine(view)->textStyle().ink == &ColorScheme::ink2);
        // It reads in the language the user switches to.
        Prefs::shared()->setLocale(QStringLiteral("ar"));
        QCOMPARE(SignInViewProbe::errorLine(view)->text(), Prefs::shared()->copy()[u"mac.signInEnded"]);
        // The locale goes back to English before the next attempt so the later text checks read
        // English copy.
        Prefs::shared()->setLocale(QStringLiteral("en"));
        QTest::mouseClick(SignInViewProbe::providerButton(view, 0), Qt::LeftButton);
        QVERIFY(!SignInViewProbe::errorLine(view)->isVisible());

        // A failed browser sign-in after it shows its own line, in the danger colour.
        failSignIn(rig);
        QCOMPARE(SignInViewProbe::errorLine(view)->text(), Prefs::shared()->copy()[u"mac.signInFailed"]);
        // A browser failure uses dangerInk, where the service ending the sign-in used ink2.
        QVERIFY(SignInViewProbe::errorLine(view)->textStyle().ink == &ColorScheme::dangerInk);
    }

    // A write on its way fails as the user signs out: the failure shows over the sign-in screen,
    // the main layout (and its toasts) being gone.
    void aWriteFailingAsTheUserLeavesShowsOverTheSignInScreen()
    {
        TestObjects own;
        ShellRig rig;
        Router router;
        Hub hub {&rig.slot};
        Toasts toasts;
        const Objects objects = own.objects({.session = rig.session.get(),
            .router = &router,
            .prefs = Prefs::shared(),
            .hub = &hub,
            .toasts = &toasts,
            .backend = &rig.slot});
        RootView root(nullptr, objects);
        root.resize(1180, 780);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        rig.startReady();
        QTRY_VERIFY(rig.session->connected());
        QCOMPARE(root.screen(), RootView::Screen::main);
        // While the main layout is shown, the root view has no toast overlay of its own.
        QVERIFY(!root.signInToasts());
        // A required write is started and is still under way when the user signs out.
        QVERIFY(write(objects, {QStringLiteral("blocks:create"), Args()}, {.required = true}));

        rig.signOut();
        QTRY_COMPARE(root.screen(), RootView::Screen::signIn);
        QTRY_VERIFY(toasts.current());
        // The failure toast carries the generic failed copy.
        QCOMPARE(toasts.current()->message, Prefs::shared()->copy()[u"mac.failed"]);
        QVERIFY(root.signInToasts());
        QVERIFY(root.signInToasts()->isVisible());
        QCOMPARE(root.signInToasts()->drawnCount(), 1);
        // Exactly one toast is drawn, over the whole root view, because the main layout that held
        // toasts is gone.
        QCOMPARE(root.signInToasts()->geometry(), root.rect());
    }

    // The waiting line is as wide as its text in the language shown, however the screen got there.
    void waitingLineFitsAfterALanguageSwitch()
    {
        // The helper builds a fresh sign-in view in locale `first`, enters waiting, then switches
        // to `then`; it returns -1 if the window never shows, which fails the later check.
        const auto waitingWidth = [](const QString &first, const QString &then) {
            Prefs::shared()->setLocale(first);
            ShellRig rig;
            rig.startSignedOut();
            SignInView view(nullptr, *rig.session, *Prefs::shared(), QUrl("https://tarnu.app"));
            tarnuAppearance(&view);
            view.resize(1000, 700);
            view.show();
            if (!QTest::qWaitForWindowExposed(&view))
                return -1;
            QTest::mouseClick(SignInViewProbe::providerButton(&view, 0), Qt::LeftButton);
            Prefs::shared()->setLocale(then);
            // Processing events lets the waiting line lay out again after the language change
            // before its width is read.
            QApplication::processEvents();
            return SignInViewProbe::actionArea(&view)->width();
        };
        const int direct = waitingWidth(QStringLiteral("ar"), QStringLiteral("ar"));
        QVERIFY(direct > 0);
        // Starting in English and switching to Arabic must give the same width as starting in
        // Arabic.
        QCOMPARE(waitingWidth(QStringLiteral("en"), QStringLiteral("ar")), direct);
        // Restored because the helper leaves the last locale set.
        Prefs::shared()->setLocale(QStringLiteral("en"));
    }

    void providerButtonsFillThe280PointArea_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void providerButtonsFillThe280PointArea()
    {
        QFETCH(QString, locale);
        Prefs::shared()->setLocale(locale);
        ShellRig rig;
        rig.startSignedOut();
        SignInView view(nullptr, *rig.session, *Prefs::shared());
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // In both languages the action area is 280 by 96, and each of the two buttons fills its
        // full 280 width at height 32.
        QCOMPARE(SignInViewProbe::actionArea(&view)->size(), QSize(280, 96));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(SignInViewProbe::providerButton(&view, i)->width(), 280);
            QCOMPARE(SignInViewProbe::providerButton(&view, i)->height(), 32);
        }
        // The first provider button is primary and the second soft.
        QCOMPARE(SignInViewProbe::providerButton(&view, 0)->kind(), TarnuButton::Kind::primary);
        QCOMPARE(SignInViewProbe::providerButton(&view, 1)->kind(), TarnuButton::Kind::soft);
        for (int i = 0; i < 2; ++i) {
            // The provider's symbol: medium weight, 8 points before the text.
            QCOMPARE(SignInViewProbe::providerButton(&view, i)->symbolWeight(), Symbols::Weight::Medium);
            QCOMPARE(SignInViewProbe::providerButton(&view, i)->symbolGap(), 8.0);
        }
        // A provider that is not one of the two shown still maps to the soft kind.
        QCOMPARE(SignInView::kindFor("oauth_github"), TarnuButton::Kind::soft);
        const QString google
            = Copy::fill(Prefs::shared()->copy()[u"t.login.continueWith"], {{"provider", "Google"}});
        QCOMPARE(SignInViewProbe::providerButton(&view, 0)->text(), google);
        QVERIFY(google.contains("Google"));
    }

    void languageSwitchFlipsTheLanguageAndDirection()
    {
        Prefs::shared()->setLocale(QStringLiteral("ar"));
        ShellRig rig;
        rig.startSignedOut();
        SignInView view(nullptr, *rig.session, *Prefs::shared());
        tarnuAppearance(&view);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The switch is labelled with the language it switches to, so in Arabic it reads English.
        QCOMPARE(SignInViewProbe::languageSwitch(&view)->text(), QStringLiteral("English"));
        QVERIFY(view.isRightToLeft());
        // In Arabic the terms link stands to the right of the privacy link.
        QVERIFY(SignInViewProbe::termsLink(&view)->x() > SignInViewProbe::privacyLink(&view)->x());

        QTest::mouseClick(SignInViewProbe::languageSwitch(&view), Qt::LeftButton);
        QCOMPARE(Prefs::shared()->locale(), QStringLiteral("en"));
        QCOMPARE(SignInViewProbe::languageSwitch(&view)->text(), QStringLiteral("العربية"));
        QVERIFY(!view.isRightToLeft());
        // After the switch, the link text comes from the English copy.
        QCOMPARE(SignInViewProbe::termsLink(&view)->text(), Prefs::shared()->copy()[u"mac.terms"]);
    }

    void footerLinksOpenTheSitesPages()
    {
        ShellRig rig;
        rig.startSignedOut();
        SignInView view(nullptr, *rig.session, *Prefs::shared(), QUrl("https://tarnu.app"));
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(SignInViewProbe::termsLink(&view), Qt::LeftButton);
        QTest::mouseClick(SignInViewProbe::privacyLink(&view), Qt::LeftButton);
        // The links are the site URL plus /terms and /privacy, recorded in click order.
        QCOMPARE(m_linksOpened,
            (QList<QUrl> {QUrl("https://tarnu.app/terms"), QUrl("https://tarnu.app/privacy")}));
        // Only the browser is asked; the session's page opener is not.
        QVERIFY(rig.opened.isEmpty());
    }

    void textLinkDarkensAndUnderlinesOnHover()
    {
        TextLink link("Terms", QUrl("https://tarnu.app/terms"));
        link.resize(link.sizeHint());
        const Colors &colors = Theme::shared()->colors();
        // At rest the link uses inkMuted; entering turns it to ink2.
        QCOMPARE(link.textColor(), colors.block(&ColorScheme::inkMuted));
        // The enter event gives the same point as local, scene and global position, inside the
        // link.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&link, &enter);
        QVERIFY(link.hovered());
        QCOMPARE(link.textColor(), colors.block(&ColorScheme::ink2));
        // The underline is drawn in lineMid only while hovered.
        const QColor lineMid = colors.block(&ColorScheme::lineMid);
        // The scan looks for any pixel exactly equal to lineMid in a fresh grab, which reads as
        // the underline being drawn.
        auto hasLine = [&] {
            const QImage image = link.grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (QColor(image.pixel(x, y)) == lineMid)
                        return true;
            return false;
        };
        QVERIFY(hasLine());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        QVERIFY(!hasLine());
    }

    // ---- mark -----------------------------------------------------------------------------------

    void markChoosesTheImageByScheme()
    {
        QCOMPARE(Mark::imageName(false), QStringLiteral("mark"));
        QCOMPARE(Mark::imageName(true), QStringLiteral("mark-dark"));
        // 15.68 is 56 × 0.28; only the 56-point side is checked.
        QCOMPARE(Mark::cornerRadius(56), 15.68);
        Mark mark({.side = 56});
        QCOMPARE(mark.size(), QSize(56, 56));
        QVERIFY(mark.drawsImage());
        Prefs::shared()->setTheme(QStringLiteral("dark"));
        QVERIFY(Theme::shared()->isDark());
        // After switching to dark the image is still drawn, so the dark image name must resolve
        // too.
        QVERIFY(mark.drawsImage());
    }

    void markWithoutItsImageDrawsTheRoundedSquare_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void markWithoutItsImageDrawsTheRoundedSquare()
    {
        QFETCH(QString, theme);
        Prefs::shared()->setTheme(theme);
        QTemporaryDir empty;
        // With TARNU_RESOURCES pointed at an empty directory the mark finds no image and falls
        // back to drawing its shape.
        EnvGuard env("TARNU_RESOURCES", empty.path().toUtf8());
        Mark mark({.side = 56});
        QVERIFY(!mark.drawsImage());
        QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        mark.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor fill = Theme::shared()->colors().block(&ColorScheme::interactiveAccent);
        // The centre pixel (28, 28) must be the accent fill in both themes.
        QCOMPARE(QColor(image.pixel(28, 28)), fill);
        // The corner stays clear: radius 15.68.
        QVERIFY(qAlpha(image.pixel(1, 1)) < 40);
    }
};

QTEST_MAIN(RootViewTest)
#include "tst_rootview.moc"
