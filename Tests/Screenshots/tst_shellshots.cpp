// Pictures of the window shell on a real display: the sign-in screen in English and Arabic, light
// and dark, and the main window after signing in against tarnu-devserver. The PNGs go to
// <build>/screenshots/ for review; the checks here hold what the pictures must show.
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Platform/AuthClient.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Shell/ShellRig.h"
#include "Support/AddBlockSheetProbe.h"
#include "Support/HeldWallClock.h"
#include "Support/MemoryCredentialStore.h"
#include "Support/ShowActive.h"
#include "Support/SignInViewProbe.h"
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TaskProbe.h"
#include "Support/TestObjects.h"
#include "Support/UserInput.h"
#include "Tarnu/AddBlock/AddBlockMenu.h"
#include "Tarnu/AddBlock/AddBlockSheet.h"
#include "Tarnu/App/AppUrls.h"
#include "Tarnu/Base/Clock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Commands/MainWindowFront.h"
#include "Tarnu/Controls/AddressToCopy.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Mark.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextLink.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/ToastOverlay.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shared/Write.h"
#include "Tarnu/Shell/MainView.h"
#include "Tarnu/Shell/ModalHost.h"
#include "Tarnu/Shell/RootView.h"
#include "Tarnu/Shell/SignInView.h"
#include "Tarnu/Space/BlockColumn.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/SpaceView.h"

#include "Support/Paths.h"
#include "Support/Shots.h"
#include "Support/Waits.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace tarnu;
using namespace tarnu::testing;

namespace {

QString shotPath(const QString &name)
{
    const QString dir = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots"));
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

// The main window as the application builds it, around a given root view.
std::unique_ptr<QWidget> windowAround(RootView *root)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("main"));
    window->setWindowTitle(QStringLiteral("Tarnu"));
    window->resize(1180, 780);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    tarnuAppearance(window.get());
    return window;
}

// The desktop's browser: loads the sign-in page and hands the tarnu:// callback to the client, as
// a second launch of the client would.
class Browser {
public:
    Session *session = nullptr;

    void visit(const QUrl &page)
    {
        QNetworkRequest request(page);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QUrl target = QUrl::fromEncoded(reply->rawHeader("Location"));
            if (target.scheme() == u"tarnu")
                openAppUrl(target, Router::shared(), session);
        });
    }

private:
    QNetworkAccessManager m_network;
};

// The client signed in against tarnu-devserver in the main window at its default size, as the
// user's browser completes the sign-in.
struct SignedIn {
    TestObjects own;
    // The slot the session fills with its client.
    Backend backend;
    DevServerProcess server;
    Browser browser;
    std::unique_ptr<Session> sessionHolder;
    Hub hub {&backend};
    RootView *root = nullptr;
    std::unique_ptr<QWidget> window;

    bool signIn()
    {
        bool ok = false;
        run(ok);
        return ok;
    }
    void run(bool &ok)
    {
        QVERIFY(server.start(test::pictureMomentArgs()));
        // The server's sample data, its timers and times, start at the moment the screens are held
        // at; the screens look a moment after it, as a user would.
        const auto screenClock = std::make_shared<test::HeldWallClock>();
        Session::Environment environment;
        environment.deploymentUrl = QUrl(server.httpBase());
        environment.httpActionsUrl = QUrl(server.httpBase());
        environment.site = QUrl(server.httpBase());
        environment.publishableKey = QStringLiteral("pk_test_MTI3LjAuMC4xOjgxODck");
        environment.bundleId = QStringLiteral("app.tarnu.test");
        environment.backend = &backend;
        AuthClientOptions authOptions;
        authOptions.baseUrl = QUrl(server.httpBase());
        authOptions.store = std::make_shared<MemoryCredentialStore>();
        environment.auth = std::make_shared<AuthClient>(authOptions);
        environment.makeClient
            = [](const QUrl &url, std::shared_ptr<TokenProvider> tokens) -> std::unique_ptr<BackendClient> {
            return std::make_unique<ConvexClient>(url, std::move(tokens));
        };
        environment.clock = Clock::system();
        environment.openUrl
            = [this](const QUrl &page, const std::function<void()> &) { browser.visit(page); };
        environment.bringToFront = [] {};
        sessionHolder = std::make_unique<Session>(std::move(environment));
        Session &session = *sessionHolder;
        browser.session = &session;

        session.attach(nullptr, &hub);
        root = new RootView(nullptr,
            own.objects({.session = &session,
                .router = Router::shared(),
                .prefs = Prefs::shared(),
                .hub = &hub,
                .clock = screenClock,
                .backend = &backend}));
        window = windowAround(root);
        // As the application does: whatever navigates shows the main window in front.
        QObject::connect(Router::shared(), &Router::wentTo, window.get(), [] { bringMainWindowForward(); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TaskProbe<> started(session.start());
        QTRY_VERIFY_WITH_TIMEOUT(started.isDone(), 10000);
        QCOMPARE(session.phase(), Session::Phase::signedOut);

        // The user presses "Continue with Google"; the browser hands the callback back.
        auto *signIn = qobject_cast<SignInView *>(root->screenWidget());
        QVERIFY(signIn);
        QTest::mouseClick(SignInViewProbe::providerButton(signIn, 0), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(root->screen(), RootView::Screen::main, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(session.connected(), 10000);
        QVERIFY(hub.started());
        QTRY_VERIFY_WITH_TIMEOUT(!hub.cards().isEmpty(), 10000);
        Stepping::advanceMotion(1);
        QApplication::processEvents();

        ok = true;
    }

    bool signOut()
    {
        TaskProbe<> out(sessionHolder->signOut());
        if (!QTest::qWaitFor([&] { return out.isDone(); }, 10000))
            return false;
        if (!QTest::qWaitFor([&] { return sessionHolder->phase() == Session::Phase::signedOut; }, 10000))
            return false;
        backend.setClient(nullptr);
        Router::shared()->resetForSignOut();
        return true;
    }
};

} // namespace

class ShellShotsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        test::parkPointer();
        isolateSettings(m_settings);
        Fonts::registerFonts();
        Appearance::shared();
        Stepping::stepMotion(true);
    }

    void signInScreen_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("theme");
        for (const char *locale : {"en", "ar"})
            for (const char *theme : {"light", "dark"})
                QTest::addRow("%s-%s", locale, theme)
                    << QString::fromLatin1(locale) << QString::fromLatin1(theme);
    }
    void signInScreen()
    {
        QFETCH(QString, locale);
        QFETCH(QString, theme);
        Prefs::shared()->setLocale(locale);
        Prefs::shared()->setTheme(theme);
        TestObjects own;
        ShellRig rig;
        auto *root
            = new RootView(nullptr, own.objects({.session = rig.session.get(), .prefs = Prefs::shared()}));
        const auto window = windowAround(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        rig.startSignedOut();
        Stepping::advanceMotion(1);
        QApplication::processEvents();

        auto *signIn = qobject_cast<SignInView *>(root->screenWidget());
        QVERIFY(signIn);
        const QImage shot = window->grab().toImage();
        TARNU_COMPARE_SHOT(shot, (shotPath(QStringLiteral("signin-%1-%2").arg(locale, theme))));

        // The canvas of the theme fills the window; the mark is the image of the scheme.
        const Colors &colors = Theme::shared()->colors();
        QCOMPARE(colors.isDark(), theme == u"dark");
        const qreal dpr = shot.devicePixelRatio();
        QCOMPARE(QColor(shot.pixel(int(200 * dpr), int(400 * dpr))), colors.block(&ColorScheme::canvas));
        QVERIFY(SignInViewProbe::mark(signIn)->drawsImage());
        // Arabic mirrors the footer: the language switch comes first from the right.
        const bool arabic = locale == u"ar";
        QCOMPARE(signIn->isRightToLeft(), arabic);
        QCOMPARE(
            SignInViewProbe::termsLink(signIn)->x() > SignInViewProbe::languageSwitch(signIn)->x(), arabic);
        QCOMPARE(SignInViewProbe::languageSwitch(signIn)->text(),
            arabic ? QStringLiteral("English") : QStringLiteral("العربية"));
    }

    // No browser opened the sign-in page: under the waiting line, what to do and the page's
    // address to copy.
    void aSignInNoBrowserOpenedShowsTheAddress_data() { signInScreen_data(); }
    void aSignInNoBrowserOpenedShowsTheAddress()
    {
        QFETCH(QString, locale);
        QFETCH(QString, theme);
        Prefs::shared()->setLocale(locale);
        Prefs::shared()->setTheme(theme);
        TestObjects own;
        ShellRig rig;
        auto *root
            = new RootView(nullptr, own.objects({.session = rig.session.get(), .prefs = Prefs::shared()}));
        const auto window = windowAround(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        rig.startSignedOut();
        auto *signIn = qobject_cast<SignInView *>(root->screenWidget());
        QVERIFY(signIn);
        QTest::mouseClick(SignInViewProbe::providerButton(signIn, 0), Qt::LeftButton);
        QVERIFY(rig.notOpened);
        rig.notOpened();
        Stepping::advanceMotion(1);
        QApplication::processEvents();
        QVERIFY(SignInViewProbe::unopenedArea(signIn)->isVisible());
        QCOMPARE(SignInViewProbe::unopenedAddress(signIn)->address(), rig.opened.last());
        QVERIFY(SignInViewProbe::unopenedArea(signIn)->geometry().top()
            >= SignInViewProbe::actionArea(signIn)->geometry().bottom());
        const QImage shot = window->grab().toImage();
        TARNU_COMPARE_SHOT(shot, (shotPath(QStringLiteral("signin-nobrowser-%1-%2").arg(locale, theme))));
    }

    // A write on its way fails as the user signs out: its failure shows over the sign-in screen.
    void aWriteFailingAtSignOutShowsOverTheSignInScreen_data() { signInScreen_data(); }
    void aWriteFailingAtSignOutShowsOverTheSignInScreen()
    {
        TestObjects own;
        QFETCH(QString, locale);
        QFETCH(QString, theme);
        Prefs::shared()->setLocale(locale);
        Prefs::shared()->setTheme(theme);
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
        auto *root = new RootView(nullptr, objects);
        const auto window = windowAround(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        rig.startReady();
        QTRY_VERIFY(rig.session->connected());
        QVERIFY(write(objects, {QStringLiteral("blocks:create"), Args()}, {.required = true}));
        rig.signOut();
        QTRY_VERIFY(toasts.current());
        QCOMPARE(root->screen(), RootView::Screen::signIn);
        Stepping::advanceMotion(1);
        QApplication::processEvents();
        QVERIFY(root->signInToasts());
        QCOMPARE(root->signInToasts()->drawnCount(), 1);
        const QImage shot = window->grab().toImage();
        TARNU_COMPARE_SHOT(shot, (shotPath(QStringLiteral("signin-unsent-%1-%2").arg(locale, theme))));
    }

    // The service ends the sign-in while the main window is shown: the sign-in screen with its
    // line under the buttons.
    void aSignInTheServiceEndsShowsItsLine_data() { signInScreen_data(); }
    void aSignInTheServiceEndsShowsItsLine()
    {
        QFETCH(QString, locale);
        QFETCH(QString, theme);
        Prefs::shared()->setLocale(locale);
        Prefs::shared()->setTheme(theme);
        SignedIn app;
        QVERIFY(app.signIn());
        app.server.post(QStringLiteral("/_test/auth-end-sessions"), {{QStringLiteral("forget"), false}});
        // The backend refuses the token in use; the fresh one the client asks for is not given.
        app.server.post(QStringLiteral("/_test/expire-token"), {{QStringLiteral("immediately"), true}});
        QTRY_COMPARE_WITH_TIMEOUT(app.root->screen(), RootView::Screen::signIn, 10000);
        Stepping::advanceMotion(1);
        QApplication::processEvents();
        auto *signIn = qobject_cast<SignInView *>(app.root->screenWidget());
        QVERIFY(signIn);
        QVERIFY(SignInViewProbe::errorLine(signIn)->isVisible());
        QCOMPARE(SignInViewProbe::errorLine(signIn)->text(), Prefs::shared()->copy()[u"mac.signInEnded"]);
        QVERIFY(SignInViewProbe::errorLine(signIn)->geometry().top()
            >= SignInViewProbe::actionArea(signIn)->geometry().bottom());
        const QImage shot = app.window->grab().toImage();
        TARNU_COMPARE_SHOT(shot, (shotPath(QStringLiteral("signin-ended-%1-%2").arg(locale, theme))));
        app.backend.setClient(nullptr);
        Router::shared()->resetForSignOut();
    }

    void mainWindowAfterSigningIn_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("theme");
        QTest::newRow("en-light") << "en"
                                  << "light";
        QTest::newRow("ar-dark") << "ar"
                                 << "dark";
    }
    void mainWindowAfterSigningIn()
    {
        QFETCH(QString, locale);
        QFETCH(QString, theme);
        Prefs::shared()->setLocale(locale);
        Prefs::shared()->setTheme(theme);

        SignedIn app;
        QVERIFY(app.signIn());
        RootView *root = app.root;
        const auto &window = app.window;
        auto *main = qobject_cast<MainView *>(root->screenWidget());
        QVERIFY(main);
        QVERIFY(!root->dragStrip());
        const QImage shot = window->grab().toImage();
        TARNU_COMPARE_SHOT(shot, (shotPath(QStringLiteral("main-%1-%2").arg(locale, theme))));
        // The sidebar stands on the leading side: left in English, right in Arabic.
        const bool arabic = locale == u"ar";
        const QRect column = main->sidebarColumn()->geometry();
        QCOMPARE(column.width(), 236);
        QCOMPARE(column.left() == 0, !arabic);
        QCOMPARE(column.right() == main->width() - 1, arabic);

        // The palette over the scrim, 78 points below the top.
        const QColor contentBefore
            = QColor(shot.pixel(int(600 * shot.devicePixelRatio()), int(700 * shot.devicePixelRatio())));
        Router::shared()->setModal(Modal::palette());
        Stepping::advanceMotion(1);
        QApplication::processEvents();
        const QImage modal = window->grab().toImage();
        TARNU_COMPARE_SHOT(modal, (shotPath(QStringLiteral("palette-%1-%2").arg(locale, theme))));
        QVERIFY(QColor(modal.pixel(int(600 * modal.devicePixelRatio()), int(700 * modal.devicePixelRatio())))
            != contentBefore);
        QCOMPARE(main->modalHost()->sheet()->y(), ModalHost::kPaletteTop);
        Router::shared()->setModal(std::nullopt);
        Stepping::advanceMotion(1);

        QVERIFY(app.signOut());
    }

    // The space screen with an open idea as a new user first sees it: at the default window size
    // with the sidebar shown, and at the smallest window size. The detail's content lies inside
    // its column: nothing cut at the trailing edge, nothing scrolled sideways.
    void spaceWithAnOpenIdea_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char *locale : {"en", "ar"})
            for (const char *theme : {"light", "dark"})
                for (const QSize size : {QSize(1180, 780), QSize(RootView::kMinWidth, RootView::kMinHeight)})
                    QTest::addRow("%s-%s-%dx%d", locale, theme, size.width(), size.height())
                        << QString::fromLatin1(locale) << QString::fromLatin1(theme) << size;
    }
    void spaceWithAnOpenIdea()
    {
        QFETCH(QString, locale);
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(locale);
        Prefs::shared()->setTheme(theme);
        const bool arabic = locale == u"ar";
        SignedIn app;
        QVERIFY(app.signIn());
        app.window->resize(size);
        auto *main = qobject_cast<MainView *>(app.root->screenWidget());
        QVERIFY(main);
        QVERIFY(main->sidebar());

        // The demo's richest idea in each language: comments, a poll, pros and cons, a checklist,
        // decisions, a link and timers.
        const QString space = arabic ? QStringLiteral("sp_launch") : QStringLiteral("sp_roadmap");
        const QString idea
            = arabic ? QStringLiteral("id_launch_checklist") : QStringLiteral("id_roadmap_offline");
        Router::shared()->go(Destination::space(space));
        Router::shared()->setFocusIdea(idea);
        IdeaDetail *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = main->findChild<IdeaDetail *>()) && detail->ideaId() == idea
                && detail->blockColumn()->keys().size() >= 8 && !detail->blockRows().isEmpty(),
            10000);
        Stepping::advanceMotion(2);
        QVERIFY(test::settle(app.window.get()));

        const QImage shot = app.window->grab().toImage();
        TARNU_COMPARE_SHOT(shot,
            (shotPath(QStringLiteral("space-idea-%1-%2-%3x%4")
                          .arg(locale, theme)
                          .arg(size.width())
                          .arg(size.height()))));

        auto *area = detail->scrollArea();
        const int room = area->viewport()->width();
        QCOMPARE(area->widget()->width(), room);
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(detail->blockColumn()->width(), IdeaDetail::columnWidth(room));
        for (QWidget *row : detail->blockRows()) {
            const QRect r(row->mapTo(area->viewport(), QPoint(0, 0)), row->size());
            QVERIFY(r.left() >= 0 && r.right() < room);
        }
        if (CommentComposer *composer = detail->composer()) {
            const QRect r(composer->mapTo(area->viewport(), QPoint(0, 0)), composer->size());
            QVERIFY(r.left() >= 0 && r.right() < room);
        }

        // Scrolled to the end: the last cards, the composer with its post button and the add-block
        // button at the trailing edge.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        Stepping::advanceMotion(2);
        QApplication::processEvents();
        TARNU_COMPARE_SHOT(app.window->grab().toImage(),
            (shotPath(QStringLiteral("space-idea-end-%1-%2-%3x%4")
                          .arg(locale, theme)
                          .arg(size.width())
                          .arg(size.height()))));
        QCOMPARE(area->horizontalScrollBar()->value(), 0);
        QVERIFY(app.signOut());
    }

    // The main road as a new user walks it, with the mouse and the keys only, on the real main
    // window against the development server: open an idea, comment, add a poll through the
    // add-block sheet by clicking from field to field and tabbing to Add; every write lands once
    // and as typed, and the pictures show each step.
    void theMainRoadWithTheMouseAndTheKeys_data() { mainWindowAfterSigningIn_data(); }
    void theMainRoadWithTheMouseAndTheKeys()
    {
        QFETCH(QString, locale);
        QFETCH(QString, theme);
        Prefs::shared()->setLocale(locale);
        Prefs::shared()->setTheme(theme);
        const bool arabic = locale == u"ar";
        SignedIn app;
        QVERIFY(app.signIn());
        QVERIFY(test::showActive(*app.window));
        auto *main = qobject_cast<MainView *>(app.root->screenWidget());
        QVERIFY(main);
        const auto shot = [&](const QString &step) {
            Stepping::advanceMotion(2);
            QApplication::processEvents();
            TARNU_COMPARE_SHOT(app.window->grab().toImage(),
                shotPath(QStringLiteral("road-%1-%2-%3").arg(step, locale, theme)));
        };

        Router::shared()->go(
            Destination::space(arabic ? QStringLiteral("sp_launch") : QStringLiteral("sp_roadmap")));
        SpaceView *space = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (space = main->findChild<SpaceView *>()) && SpaceViewProbe::ideaList(space)->rows().size() >= 2,
            10000);
        // The user clicks the second idea.
        IdeaRow *second = SpaceViewProbe::ideaList(space)->rows().at(1);
        const QString ideaId = second->ideaId();
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        IdeaDetail *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (detail = SpaceViewProbe::detailView(space)) && detail->ideaId() == ideaId && detail->composer(),
            10000);
        // The pictures show the idea as loaded: its body and its blocks answered.
        QTRY_VERIFY_WITH_TIMEOUT(detail->bodies()->value().has_value()
                && detail->blocksLook() != IdeaDetailLogic::BlocksLook::loading,
            10000);
        const int cardsBefore = int(detail->blockRows().size());

        // A comment, typed after a click into the composer and posted with the post button.
        CommentComposer *composer = detail->composer();
        QTest::mouseClick(composer->editor(), Qt::LeftButton, {}, composer->editor()->rect().center());
        const QString comment = QStringLiteral("Looks good, ship it");
        test::typeText(app.window.get(), comment);
        QCOMPARE(composer->text(), comment);
        QTRY_VERIFY(composer->postButton()->isVisible() && composer->postButton()->isEnabled());
        shot(QStringLiteral("comment"));
        // Tab on to the post button: its ring shows plainly on its fill.
        for (int i = 0; i < 8 && QApplication::focusWidget() != composer->postButton(); ++i)
            test::pressKey(app.window.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), composer->postButton());
        shot(QStringLiteral("post-focused"));
        QCOMPARE(composer->text(), comment);
        QTest::mouseClick(composer->postButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(int(detail->blockRows().size()), cardsBefore + 1, 10000);

        // A poll through the add-block menu and sheet.
        auto *addBlock = detail->addBlockSlot()->findChild<AddBlockMenu *>();
        QVERIFY(addBlock);
        QTest::mouseClick(addBlock, Qt::LeftButton, {}, addBlock->rect().center());
        QTRY_VERIFY(MenuController::isOpen());
        test::pressKey(app.window.get(), Qt::Key_Down);
        test::pressKey(app.window.get(), Qt::Key_Return);
        AddBlockSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = qobject_cast<AddBlockSheet *>(main->modalHost()->sheet())));
        QCOMPARE(sheet->kind(), NewBlockKind::poll);
        QTRY_COMPARE(QApplication::focusWidget(), AddBlockSheetProbe::firstField(sheet)->editor());
        test::typeText(app.window.get(), QStringLiteral("Which day works?"));
        QTest::mouseClick(
            AddBlockSheetProbe::rowFields(sheet).at(0)->editor(), Qt::LeftButton, {}, QPoint(8, 10));
        test::typeText(app.window.get(), QStringLiteral("Monday"));
        QTest::mouseClick(
            AddBlockSheetProbe::rowFields(sheet).at(1)->editor(), Qt::LeftButton, {}, QPoint(8, 10));
        test::typeText(app.window.get(), QStringLiteral("Friday"));
        QCOMPARE(AddBlockSheetProbe::firstField(sheet)->text(), QStringLiteral("Which day works?"));
        QCOMPARE(AddBlockSheetProbe::rowFields(sheet).at(0)->text(), QStringLiteral("Monday"));
        QCOMPARE(AddBlockSheetProbe::rowFields(sheet).at(1)->text(), QStringLiteral("Friday"));
        shot(QStringLiteral("sheet"));
        // Tab on to Add: the add-option button, Cancel, then Add; never out of the sheet.
        for (int i = 0; i < 8 && QApplication::focusWidget() != AddBlockSheetProbe::addButton(sheet); ++i) {
            test::pressKey(app.window.get(), Qt::Key_Tab);
            QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        }
        QCOMPARE(QApplication::focusWidget(), AddBlockSheetProbe::addButton(sheet));
        test::pressKey(app.window.get(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(Router::shared()->modal(), std::nullopt, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(int(detail->blockRows().size()), cardsBefore + 2, 10000);
        shot(QStringLiteral("added"));
        QVERIFY(app.signOut());
    }
};

QTEST_MAIN(ShellShotsTest)
#include "tst_shellshots.moc"
