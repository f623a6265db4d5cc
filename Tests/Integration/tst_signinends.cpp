// A sign-in that the authentication service ends while the client runs (revoked or expired, or
// forgotten when the service restarts): the client goes back to the sign-in screen with a line
// saying so, instead of going on as nobody; a comment on its way then fails with the toast and is
// back in its box once the user has signed in again. A token request the service only throttles
// changes nothing: the client keeps its token and stays signed in.
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/LiveSignIn.h"
#include "Support/ScreenReader.h"
#include "Support/TestObjects.h"
#include "Support/Waits.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/ClerkAuth.h"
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

    DevServerProcess m_server;
    std::unique_ptr<LiveSignIn> m_run;
    Toasts m_toasts;

    Objects objects()
    {
        return own.objects({.session = m_run->session.get(),
            .prefs = Prefs::shared(),
            .toasts = &m_toasts,
            .clock = m_run->clock,
            .backend = &m_run->backend});
    }

    // How often the token's refresher has gone to sleep: once more each time it is done with a
    // refresh and the session stands.
    qsizetype refresherSleeps() const
    {
        return m_run->clock->requested().count(
            std::chrono::milliseconds(ClerkAuth::kRefreshInterval).count());
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        QVERIFY(m_server.start());
    }
    void init() { m_run = std::make_unique<LiveSignIn>(m_server); }
    void cleanup() { m_run.reset(); }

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
        QVERIFY(m_run->launch());
        QVERIFY(m_run->keyring->secret);
        QVERIFY(m_server.post(QStringLiteral("/_test/") + hook, body).value("ok").toBool());
        const qsizetype sleeps = refresherSleeps();
        m_run->nextRefresh();

        if (!ends) {
            // The failed refresh keeps the last token: still signed in, and writes go through.
            QTRY_VERIFY_WITH_TIMEOUT(refresherSleeps() > sleeps, 10000);
            QCOMPARE(m_run->session->phase(), Session::Phase::ready);
            QVERIFY(m_run->session->connected());
            Args args;
            args.insert(QStringLiteral("name"), QStringLiteral("Layla H."));
            TaskProbe<> renamed(m_run->backend.mutate(QStringLiteral("users:syncCurrentUserProfile"), args));
            QTRY_VERIFY_WITH_TIMEOUT(renamed.isDone(), 10000);
            QVERIFY(renamed.succeeded());
            QCOMPARE(m_run->session->phase(), Session::Phase::ready);
            QCOMPARE(m_run->session->signInError(), std::nullopt);
            return;
        }

        // Back to the sign-in screen, with its line; nothing of the user is kept.
        QTRY_COMPARE_WITH_TIMEOUT(m_run->session->phase(), Session::Phase::signedOut, 10000);
        QCOMPARE(m_run->session->signInError(), std::optional<QString>(QStringLiteral("ended")));
        QVERIFY(!m_run->session->connected());
        QVERIFY(m_run->session->me().isNull());
        // The keyring keeps no session (at most the service's client token, when it still knows it).
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_run->keyring->secret || !(*JSON::parse(*m_run->keyring->secret))["sessionId"].isString(),
            10000);
        // Not as nobody: a write now fails instead of reaching the server signed out.
        TaskProbe<> write(m_run->backend.mutate(QStringLiteral("users:ensureUser"), Args()));
        QTRY_VERIFY_WITH_TIMEOUT(write.isDone(), 10000);
        QVERIFY(!write.succeeded());

        // Signing in again through the browser works as usual, and the line goes.
        QVERIFY(m_run->signIn());
        QCOMPARE(m_run->session->phase(), Session::Phase::ready);
        QCOMPARE(m_run->session->signInError(), std::nullopt);
        QCOMPARE(m_run->session->me()["subject"].toString(), QStringLiteral("user_demo"));
    }

    void aCommentOnItsWayWhenTheSignInEndsFailsAndComesBack()
    {
        QVERIFY(m_run->launch());
        auto composer = std::make_unique<CommentComposer>(QString::fromLatin1(kIdea), objects());
        composer->resize(600, 200);
        composer->show();
        QVERIFY(QTest::qWaitForWindowExposed(composer.get()));
        // Leaving the main window takes the composer with it.
        QObject::connect(m_run->session.get(), &Session::phaseChanged, composer.get(), [&composer, this] {
            if (m_run->session->phase() == Session::Phase::signedOut)
                composer.reset();
        });

        // The server holds what it receives: the comment stays unanswered.
        QVERIFY(m_run->stall(true));
        const QString typed = QStringLiteral("Ship the offline mode behind a flag");
        QTest::mouseClick(composer->editor()->viewport(), Qt::LeftButton);
        QTest::mouseClick(composer->kindPicker(), Qt::LeftButton, {},
            QPoint(composer->kindPicker()->width() * 3 / 8, composer->kindPicker()->height() / 2));
        const QString kind = composer->kind();
        QVERIFY(kind != QLatin1String(Block::kThought));
        QTest::keyClicks(composer->editor(), typed);
        QTest::keyClick(composer->editor(), Qt::Key_Return);
        QCOMPARE(composer->text(), QString());

        QVERIFY(m_run->endSignIn());
        QVERIFY(!composer);
        // The write failed where the user can see it.
        QTRY_VERIFY_WITH_TIMEOUT(m_toasts.current(), 10000);
        QCOMPARE(m_toasts.current()->message, Prefs::shared()->copy()[u"mac.failed"]);
        // The server never ran it (its connection goes with what it held), and nothing sends it again.
        QVERIFY(m_server.post(QStringLiteral("/_test/drop"), {}).value("ok").toBool());

        QVERIFY(m_run->signIn());
        CommentComposer again(QString::fromLatin1(kIdea), objects());
        QCOMPARE(again.text(), typed);
        QCOMPARE(again.kind(), kind);
        // A write sent now reaches the server: the comment, had it been sent again, would have
        // gone before it.
        test::runQueuedWork();
        Args args;
        args.insert(QStringLiteral("name"), QStringLiteral("Layla H."));
        TaskProbe<> renamed(m_run->backend.mutate(QStringLiteral("users:syncCurrentUserProfile"), args));
        QTRY_VERIFY_WITH_TIMEOUT(renamed.isDone(), 10000);
        QVERIFY(renamed.succeeded());
        QCOMPARE(m_run->blocksWith(QString::fromLatin1(kIdea), typed), 0);
    }
};

QTEST_MAIN(SignInEndsTest)
#include "tst_signinends.moc"
