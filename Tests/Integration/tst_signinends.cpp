// A sign-in that the authentication service ends while the client runs (revoked or expired, or
// forgotten when the service restarts): the client goes back to the sign-in screen with a line
// saying so, instead of going on as nobody; a comment on its way then fails with the toast and is
// back in its box once the user has signed in again. A token request the service only throttles
// changes nothing: the client keeps its token and stays signed in.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Kit/KitFixture.h"
#include "Platform/AuthClient.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/DevServerSession.h"
#include "Support/MemoryCredentialStore.h"
#include "Support/ScreenReader.h"
#include "Support/SteppedClock.h"
#include "Support/TaskProbe.h"
#include "Support/TestObjects.h"
#include "Support/Waits.h"
#include "Tarnu/App/AppUrls.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/ClerkAuth.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Space/CommentComposer.h"
#include "TarnuCore/Records/Block.h"

using namespace tarnu;
using namespace tarnu::testing;
using namespace std::chrono_literals;

namespace {

constexpr auto kIdea = "id_roadmap_offline";

} // namespace

class SignInEndsTest : public QObject {
    Q_OBJECT
    TestObjects own;

    Backend m_backend;
    DevServerProcess m_server;
    QNetworkAccessManager m_browser;
    std::shared_ptr<MemoryCredentialStore> m_keyring;
    // The session's waits and its token refresher run on it: the 45-s refresh comes when told.
    std::shared_ptr<SteppedClock> m_clock;
    std::unique_ptr<Session> m_session;
    Toasts m_toasts;

    Objects objects()
    {
        return own.objects({.session = m_session.get(),
            .prefs = Prefs::shared(),
            .toasts = &m_toasts,
            .clock = m_clock,
            .backend = &m_backend});
    }

    // The system browser: loads the sign-in page and hands the tarnu:// address it sends back to
    // the client, as the desktop does.
    void visit(const QUrl &page)
    {
        QNetworkRequest request(page);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_browser.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QUrl target = QUrl::fromEncoded(reply->rawHeader("Location"));
            if (target.scheme() == u"tarnu")
                openAppUrl(target, Router::shared(), m_session.get());
        });
    }

    // A fresh client run with an empty keyring, signed in through the browser and connected.
    bool launchSignedIn()
    {
        quit();
        m_keyring = std::make_shared<MemoryCredentialStore>();
        m_clock = std::make_shared<SteppedClock>();
        Session::Environment environment = devServerEnvironment(m_server.httpBase(), &m_backend, m_keyring);
        environment.clock = m_clock;
        environment.openUrl = [this](const QUrl &page, const std::function<void()> &) { visit(page); };
        environment.bringToFront = [] {};
        m_session = std::make_unique<Session>(std::move(environment));
        TaskProbe<> started(m_session->start());
        if (!QTest::qWaitFor(
                [&] {
                    m_clock->advance(50ms);
                    return started.isDone();
                },
                10000))
            return false;
        return m_session->phase() == Session::Phase::signedOut && signInAgain();
    }

    bool signInAgain()
    {
        m_session->signIn(QStringLiteral("oauth_google"));
        return QTest::qWaitFor([&] { return m_session->connected(); }, 10000)
            && QTest::qWaitFor([&] { return m_session->me()["_id"].isString(); }, 10000);
    }

    // The 45-s turn of the token refresher.
    void nextRefresh() { m_clock->advance(45s); }
    // How often the token's refresher has gone to sleep: once more each time it is done with a
    // refresh and the session stands.
    qsizetype refresherSleeps() const
    {
        return m_clock->requested().count(std::chrono::milliseconds(ClerkAuth::kRefreshInterval).count());
    }

    bool serverHasComment(const QString &text)
    {
        const QJsonArray blocks
            = m_server.query(QStringLiteral("blocks:getByIdea"), {{QStringLiteral("ideaId"), kIdea}})
                  .toArray();
        for (const QJsonValue &block : blocks) {
            if (block[QStringLiteral("content")][QStringLiteral("text")].toString() == text)
                return true;
        }
        return false;
    }

    void quit()
    {
        m_session.reset();
        m_backend.setClient(nullptr);
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        QVERIFY(m_server.start());
    }
    void cleanupTestCase() { quit(); }

    void aSessionTheServiceEndsSignsTheClientOut_data()
    {
        QTest::addColumn<QString>("hook");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("ends");
        QTest::newRow("revoked or expired") << "auth-end-sessions" << QJsonObject {{"forget", false}} << true;
        QTest::newRow("service restarted") << "auth-end-sessions" << QJsonObject {{"forget", true}} << true;
        QTest::newRow("token request throttled")
            << "auth-throttle" << QJsonObject {{"count", 1}, {"retryAfter", 0}} << false;
    }
    void aSessionTheServiceEndsSignsTheClientOut()
    {
        QFETCH(QString, hook);
        QFETCH(QJsonObject, body);
        QFETCH(bool, ends);
        QVERIFY(launchSignedIn());
        QVERIFY(m_keyring->secret);
        QVERIFY(m_server.post(QStringLiteral("/_test/") + hook, body).value("ok").toBool());
        const qsizetype sleeps = refresherSleeps();
        nextRefresh();

        if (!ends) {
            // The failed refresh keeps the last token: still signed in, and writes go through.
            QTRY_VERIFY_WITH_TIMEOUT(refresherSleeps() > sleeps, 10000);
            QCOMPARE(m_session->phase(), Session::Phase::ready);
            QVERIFY(m_session->connected());
            Args args;
            args.insert(QStringLiteral("name"), QStringLiteral("Layla H."));
            TaskProbe<> renamed(m_backend.mutate(QStringLiteral("users:syncCurrentUserProfile"), args));
            QTRY_VERIFY_WITH_TIMEOUT(renamed.isDone(), 10000);
            QVERIFY(renamed.succeeded());
            QCOMPARE(m_session->phase(), Session::Phase::ready);
            QCOMPARE(m_session->signInError(), std::nullopt);
            return;
        }

        // Back to the sign-in screen, with its line; nothing of the user is kept.
        QTRY_COMPARE_WITH_TIMEOUT(m_session->phase(), Session::Phase::signedOut, 10000);
        QCOMPARE(m_session->signInError(), std::optional<QString>(QStringLiteral("ended")));
        QVERIFY(!m_session->connected());
        QVERIFY(m_session->me().isNull());
        // The keyring keeps no session (at most the service's client token, when it still knows it).
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_keyring->secret || !(*JSON::parse(*m_keyring->secret))["sessionId"].isString(), 10000);
        // Not as nobody: a write now fails instead of reaching the server signed out.
        TaskProbe<> write(m_backend.mutate(QStringLiteral("users:ensureUser"), Args()));
        QTRY_VERIFY_WITH_TIMEOUT(write.isDone(), 10000);
        QVERIFY(!write.succeeded());

        // Signing in again through the browser works as usual, and the line goes.
        QVERIFY(signInAgain());
        QCOMPARE(m_session->phase(), Session::Phase::ready);
        QCOMPARE(m_session->signInError(), std::nullopt);
        QCOMPARE(m_session->me()["subject"].toString(), QStringLiteral("user_demo"));
    }

    void aCommentOnItsWayWhenTheSignInEndsFailsAndComesBack()
    {
        QVERIFY(launchSignedIn());
        auto composer = std::make_unique<CommentComposer>(QString::fromLatin1(kIdea), objects());
        composer->resize(600, 200);
        composer->show();
        QVERIFY(QTest::qWaitForWindowExposed(composer.get()));
        // Leaving the main window takes the composer with it.
        QObject::connect(m_session.get(), &Session::phaseChanged, composer.get(), [&composer, this] {
            if (m_session->phase() == Session::Phase::signedOut)
                composer.reset();
        });

        // The server holds what it receives: the comment stays unanswered.
        QVERIFY(m_server.post(QStringLiteral("/_test/stall"), {{"on", true}}).value("ok").toBool());
        const QString typed = QStringLiteral("Ship the offline mode behind a flag");
        QTest::mouseClick(composer->editor()->viewport(), Qt::LeftButton);
        QTest::mouseClick(composer->kindPicker(), Qt::LeftButton, {},
            QPoint(composer->kindPicker()->width() * 3 / 8, composer->kindPicker()->height() / 2));
        const QString kind = composer->kind();
        QVERIFY(kind != QLatin1String(Block::kThought));
        QTest::keyClicks(composer->editor(), typed);
        QTest::keyClick(composer->editor(), Qt::Key_Return);
        QCOMPARE(composer->text(), QString());

        QVERIFY(m_server.post(QStringLiteral("/_test/auth-end-sessions"), {{"forget", false}})
                    .value("ok")
                    .toBool());
        nextRefresh();
        QTRY_COMPARE_WITH_TIMEOUT(m_session->phase(), Session::Phase::signedOut, 10000);
        QVERIFY(!composer);
        // The write failed where the user can see it.
        QTRY_VERIFY_WITH_TIMEOUT(m_toasts.current(), 10000);
        QCOMPARE(m_toasts.current()->message, Prefs::shared()->copy()[u"mac.failed"]);
        // The server never ran it (its connection goes with what it held), and nothing sends it again.
        QVERIFY(m_server.post(QStringLiteral("/_test/drop"), {}).value("ok").toBool());

        QVERIFY(signInAgain());
        CommentComposer again(QString::fromLatin1(kIdea), objects());
        QCOMPARE(again.text(), typed);
        QCOMPARE(again.kind(), kind);
        // A write sent now reaches the server: the comment, had it been sent again, would have
        // gone before it.
        test::runQueuedWork();
        Args args;
        args.insert(QStringLiteral("name"), QStringLiteral("Layla H."));
        TaskProbe<> renamed(m_backend.mutate(QStringLiteral("users:syncCurrentUserProfile"), args));
        QTRY_VERIFY_WITH_TIMEOUT(renamed.isDone(), 10000);
        QVERIFY(renamed.succeeded());
        QVERIFY(!serverHasComment(typed));
    }
};

QTEST_MAIN(SignInEndsTest)
#include "tst_signinends.moc"
