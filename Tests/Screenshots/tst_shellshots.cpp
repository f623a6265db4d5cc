// Pictures of the window shell on a real display: the sign-in screen in English and Arabic, light
// and dark, and the main window after signing in against tarnu-devserver. The PNGs go to
// <build>/screenshots/ for review; the checks here hold what the pictures must show.
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Platform/AuthClient.h"
#include "Platform/ConvexClient.h"
#include "Shell/ShellRig.h"
#include "Support/MemoryCredentialStore.h"
#include "Support/TaskProbe.h"
#include "Tarnu/Clock.h"
#include "Tarnu/Kit/Mark.h"
#include "Tarnu/Kit/TextLink.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Shell/MainView.h"
#include "Tarnu/Shell/ModalHost.h"
#include "Tarnu/Shell/RootView.h"
#include "Tarnu/Shell/SignInView.h"
#include "Tarnu/Theme.h"

#include "Support/Paths.h"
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

// The desktop's browser: loads the sign-in page and hands the tarnu:// callback to the router, as
// a second launch of the client would.
class Browser {
public:
    void visit(const QUrl &page)
    {
        QNetworkRequest request(page);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
            reply->deleteLater();
            const QUrl target = QUrl::fromEncoded(reply->rawHeader("Location"));
            if (target.scheme() == u"tarnu")
                Router::shared()->open(target);
        });
    }

private:
    QNetworkAccessManager m_network;
};

} // namespace

class ShellShotsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings(m_settings);
        Fonts::registerFonts();
        Appearance::shared();
        Motion::shared()->useSteppedClock(true);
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
        ShellRig rig;
        auto *root = new RootView(nullptr, rig.session.get());
        const auto window = windowAround(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        rig.startSignedOut();
        Motion::shared()->advance(1);
        QApplication::processEvents();

        auto *signIn = qobject_cast<SignInView *>(root->screenWidget());
        QVERIFY(signIn);
        const QImage shot = window->grab().toImage();
        QVERIFY(shot.save(shotPath(QStringLiteral("signin-%1-%2").arg(locale, theme))));

        // The canvas of the theme fills the window; the mark is the image of the scheme.
        const Colors &colors = Theme::shared()->colors();
        QCOMPARE(colors.isDark(), theme == u"dark");
        const qreal dpr = shot.devicePixelRatio();
        QCOMPARE(QColor(shot.pixel(int(200 * dpr), int(400 * dpr))), colors.block(&ColorScheme::canvas));
        QVERIFY(signIn->mark()->drawsImage());
        // Arabic mirrors the footer: the language switch comes first from the right.
        const bool arabic = locale == u"ar";
        QCOMPARE(signIn->isRightToLeft(), arabic);
        QCOMPARE(signIn->termsLink()->x() > signIn->languageSwitch()->x(), arabic);
        QCOMPARE(
            signIn->languageSwitch()->text(), arabic ? QStringLiteral("English") : QStringLiteral("العربية"));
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

        DevServerProcess server;
        QVERIFY(server.start());
        Browser browser;
        Session::Environment environment;
        environment.deploymentUrl = QUrl(server.httpBase());
        environment.httpActionsUrl = QUrl(server.httpBase());
        environment.site = QUrl(server.httpBase());
        environment.publishableKey = QStringLiteral("pk_test_MTI3LjAuMC4xOjgxODck");
        environment.bundleId = QStringLiteral("app.tarnu.test");
        AuthClientOptions authOptions;
        authOptions.baseUrl = QUrl(server.httpBase());
        authOptions.store = std::make_shared<MemoryCredentialStore>();
        environment.auth = std::make_shared<AuthClient>(authOptions);
        environment.makeClient
            = [](const QUrl &url, std::shared_ptr<TokenProvider> tokens) -> std::unique_ptr<BackendClient> {
            return std::make_unique<ConvexClient>(url, std::move(tokens));
        };
        environment.clock = Clock::system();
        environment.openUrl = [&browser](const QUrl &page) { browser.visit(page); };
        environment.bringToFront = [] {};
        Session session(std::move(environment));
        QObject::connect(Router::shared(), &Router::authCallbackReceived, &session, &Session::handleCallback);

        Hub hub;
        hub.setConnectedCheck([&session] { return session.connected(); });
        auto *root = new RootView(nullptr, &session, {nullptr, Router::shared(), nullptr, &hub, nullptr});
        const auto window = windowAround(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TaskProbe<> started(session.start());
        QTRY_VERIFY_WITH_TIMEOUT(started.isDone(), 10000);
        QCOMPARE(session.phase(), Session::Phase::signedOut);

        // The user presses "Continue with Google"; the browser comes back through the router.
        auto *signIn = qobject_cast<SignInView *>(root->screenWidget());
        QVERIFY(signIn);
        QTest::mouseClick(signIn->providerButton(0), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(root->screen(), RootView::Screen::main, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(session.connected(), 10000);
        QVERIFY(hub.started());
        QTRY_VERIFY_WITH_TIMEOUT(!hub.cards().isEmpty(), 10000);
        Motion::shared()->advance(1);
        QApplication::processEvents();

        auto *main = qobject_cast<MainView *>(root->screenWidget());
        QVERIFY(main);
        QVERIFY(!root->dragStrip());
        const QImage shot = window->grab().toImage();
        QVERIFY(shot.save(shotPath(QStringLiteral("main-%1-%2").arg(locale, theme))));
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
        Motion::shared()->advance(1);
        QApplication::processEvents();
        const QImage modal = window->grab().toImage();
        QVERIFY(modal.save(shotPath(QStringLiteral("palette-%1-%2").arg(locale, theme))));
        QVERIFY(QColor(modal.pixel(int(600 * modal.devicePixelRatio()), int(700 * modal.devicePixelRatio())))
            != contentBefore);
        QCOMPARE(main->modalHost()->sheet()->y(), ModalHost::kPaletteTop);
        Router::shared()->setModal(std::nullopt);
        Motion::shared()->advance(1);

        TaskProbe<> out(session.signOut());
        QTRY_VERIFY_WITH_TIMEOUT(out.isDone(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(session.phase(), Session::Phase::signedOut, 10000);
        Backend::shared().setClient(nullptr);
        Router::shared()->resetForSignOut();
    }
};

QTEST_MAIN(ShellShotsTest)
#include "tst_shellshots.moc"
