// The whole sign-in road against tarnu-devserver: the browser page, the tarnu:// callback through
// the router, the code exchange, the ticket sign-in, connecting, "users:getMe"; then a restart that
// restores the sign-in from the keyring, a token that expires in use, and signing out; last, the
// callback arriving the way the desktop delivers it: as the URL of a second launch of the client.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Platform/AuthClient.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Platform/Desktop/SingleInstance.h"
#include "Support/DevServerSession.h"
#include "Support/MemoryCredentialStore.h"
#include "Support/Paths.h"
#include "Support/TaskProbe.h"
#include "Support/Waits.h"
#include "Tarnu/App/AppUrls.h"
#include "Tarnu/Base/Clock.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/Session.h"

using namespace tarnu;
using namespace tarnu::testing;

namespace {

// The system browser's part: loads the sign-in page and follows it back to the app's scheme, the
// way the desktop hands a tarnu:// URL to the running client (through the router).
class Browser {
public:
    int visits = 0;
    // When set, the browser hands a tarnu:// URL to the desktop, which launches the client with it
    // (in this runtime folder); otherwise it is handed over at once, as the desktop would.
    QString launchInRuntimeDir;
    // Whom the handed-over URL reaches.
    Session *session = nullptr;
    QProcess *launched = nullptr;

    void visit(const QUrl &page)
    {
        ++visits;
        QNetworkRequest request(page);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QUrl target = QUrl::fromEncoded(reply->rawHeader("Location"));
            if (target.scheme() != u"tarnu")
                return;
            if (launchInRuntimeDir.isEmpty()) {
                openAppUrl(target, Router::shared(), session);
                return;
            }
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), launchInRuntimeDir);
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            environment.insert(
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
            launched = new QProcess(&m_network);
            launched->setProcessEnvironment(environment);
            launched->start((tarnu::testing::binaryDir() + QStringLiteral("/bin/tarnu")),
                {target.toString(QUrl::FullyEncoded)});
        });
    }

private:
    QNetworkAccessManager m_network;
};

} // namespace

class SignInRoadTest : public QObject {
    Q_OBJECT

    // The slot the session fills with its client.

    Backend m_backend;

    DevServerProcess m_server;
    Browser m_browser;
    std::shared_ptr<MemoryCredentialStore> m_keyring = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<Session> m_session;

    // A client run: a fresh session over a fresh authentication client and backend client, with
    // the keyring kept across runs.
    void launch()
    {
        quit();
        Session::Environment environment = devServerEnvironment(m_server.httpBase(), &m_backend, m_keyring);
        environment.clock = Clock::system();
        environment.openUrl
            = [this](const QUrl &page, const std::function<void()> &) { m_browser.visit(page); };
        environment.bringToFront = [] {};
        m_session = std::make_unique<Session>(std::move(environment));
        m_browser.session = m_session.get();
        TaskProbe<> started(m_session->start());
        QTRY_VERIFY_WITH_TIMEOUT(started.isDone(), 10000);
    }

    void quit()
    {
        m_session.reset();
        m_backend.setClient(nullptr);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void cleanupTestCase() { quit(); }

    void aFirstRunSignsInThroughTheBrowserAndConnects()
    {
        launch();
        QCOMPARE(m_session->phase(), Session::Phase::signedOut);
        QVERIFY(!m_keyring->secret);

        m_session->signIn(QStringLiteral("oauth_google"));
        QVERIFY(m_session->waitingForBrowser());
        QTRY_COMPARE_WITH_TIMEOUT(m_session->phase(), Session::Phase::ready, 10000);
        QVERIFY(!m_session->waitingForBrowser());
        QCOMPARE(m_session->signInError(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->connected(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->me().isObject(), 10000);
        QCOMPARE(m_session->me()["subject"].toString(), QStringLiteral("user_demo"));
        QCOMPARE(m_browser.visits, 1);

        // The keyring holds the client token, and nothing that should not be there.
        QVERIFY(m_keyring->secret);
        const std::optional<JSON> stored = JSON::parse(*m_keyring->secret);
        QVERIFY(stored && !(*stored)["clientToken"].toString().isEmpty());
        QVERIFY(!m_keyring->secret->contains("verifier"));
    }

    void aSpentCallbackDoesNothingMore()
    {
        // The browser comes back a second time with the same (now spent) URL: nothing pending.
        const QSignalSpy phases(m_session.get(), &Session::phaseChanged);
        openAppUrl(QUrl(QStringLiteral("tarnu://auth/callback?code=spent&state=spent")), Router::shared(),
            m_session.get());
        test::runQueuedWork();
        QCOMPARE(phases.count(), 0);
        QVERIFY(m_session->connected());
    }

    void aRestartRestoresTheSignInFromTheKeyring()
    {
        launch();
        QCOMPARE(m_session->phase(), Session::Phase::ready);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->connected(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->me().isObject(), 10000);
        QCOMPARE(m_browser.visits, 1);
        QCOMPARE(m_session->authService()->user()->firstName, QStringLiteral("Layla"));
    }

    void anExpiredTokenIsRefreshedWithoutTheUserNoticing()
    {
        QVERIFY(m_session->connected());
        const QSignalSpy phases(m_session.get(), &Session::phaseChanged);
        const QSignalSpy connected(m_session.get(), &Session::connectedChanged);

        m_server.post(QStringLiteral("/_test/expire-token"), {{QStringLiteral("immediately"), true}});
        // The next write goes through on a fresh token, and the user's record stays live.
        Args args;
        args.insert(QStringLiteral("name"), QStringLiteral("Layla H."));
        TaskProbe<> renamed(m_backend.client()->mutate(QStringLiteral("users:syncCurrentUserProfile"), args));
        QTRY_VERIFY_WITH_TIMEOUT(renamed.isDone(), 15000);
        QVERIFY(renamed.succeeded());
        QTRY_COMPARE_WITH_TIMEOUT(m_session->me()["name"].toString(), QStringLiteral("Layla H."), 10000);
        QCOMPARE(phases.count(), 0);
        QCOMPARE(connected.count(), 0);
        QCOMPARE(m_session->phase(), Session::Phase::ready);
    }

    void signOutEndsTheSessionHereAndOnTheService()
    {
        TaskProbe<> signedOut(m_session->signOut());
        QTRY_VERIFY_WITH_TIMEOUT(signedOut.isDone(), 10000);
        QCOMPARE(m_session->phase(), Session::Phase::signedOut);
        QVERIFY(!m_session->connected());
        QVERIFY(m_session->me().isNull());
        QVERIFY(!m_keyring->secret);

        // The next run starts signed out.
        launch();
        QCOMPARE(m_session->phase(), Session::Phase::signedOut);

        // And signing in again works on the same run.
        m_session->signIn(QStringLiteral("oauth_apple"));
        QTRY_COMPARE_WITH_TIMEOUT(m_session->phase(), Session::Phase::ready, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->connected(), 10000);
    }

    void aSecondLaunchCarriesTheCallbackToTheRunningClient()
    {
        TaskProbe<> signedOut(m_session->signOut());
        QTRY_VERIFY_WITH_TIMEOUT(signedOut.isDone(), 10000);
        QCOMPARE(m_session->phase(), Session::Phase::signedOut);

        // This process is the running client, listening where a later launch looks for it.
        QTemporaryDir runtime;
        QFile::setPermissions(
            runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        SingleInstance running;
        const SingleInstance::Role role = running.claim({});
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        QCOMPARE(role, SingleInstance::Role::Primary);
        QVERIFY(running.listen());
        QObject::connect(&running, &SingleInstance::urlReceived, m_session.get(),
            [this](const QUrl &url) { openAppUrl(url, Router::shared(), m_session.get()); });

        m_browser.launchInRuntimeDir = runtime.path();
        m_session->signIn(QStringLiteral("oauth_google"));
        QTRY_VERIFY_WITH_TIMEOUT(m_browser.launched, 10000);
        // The later launch hands the URL over and exits; the running client completes the sign-in.
        // (Not waitForFinished: the hand-over needs this process's event loop to answer.)
        QTRY_COMPARE_WITH_TIMEOUT(m_browser.launched->state(), QProcess::NotRunning, 10000);
        QCOMPARE(m_browser.launched->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_browser.launched->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_session->phase(), Session::Phase::ready, 10000);
        QCOMPARE(m_session->signInError(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->connected(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->me().isObject(), 10000);
        m_browser.launchInRuntimeDir.clear();
    }
};

QTEST_GUILESS_MAIN(SignInRoadTest)
#include "tst_signin.moc"
