// The session: start-up and its 5-s wait, connecting with back-off and its stop rule, the user's
// record, the profile sent to the backend, and signing out.
#include <QSignalSpy>
#include <QtTest>

#include "Support/ClerkAuthProbe.h"
#include "Support/SessionRig.h"
#include "Support/TaskProbe.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/ClerkAuth.h"
#include "Tarnu/Session/Session.h"

using namespace tarnu;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

struct Rig : test::SessionRig {
    int clientsMade = 0;
    std::optional<BackendError> logInError;

    Rig()
        : SessionRig({.autoResolve = false})
    {
        onClient = [this](FakeBackend &client) {
            ++clientsMade;
            client.setLogInError(logInError);
        };
    }

    void signedInAtStart() { storeSignIn(); }

    // The connect pauses asked for (leaving out the start-up polls and the token refresher).
    QList<qint64> pauses() const
    {
        QList<qint64> result;
        for (qint64 ms : clock->requested()) {
            if (ms != 50 && ms != 45000)
                result.append(ms);
        }
        return result;
    }

    TaskProbe<> start()
    {
        TaskProbe<> probe(session->start());
        SteppedClock::settle();
        return probe;
    }
};

} // namespace

class SessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshSessionIsStarting()
    {
        Rig rig;
        QCOMPARE(rig.session->phase(), Session::Phase::starting);
        QVERIFY(!rig.session->waitingForBrowser());
        QCOMPARE(rig.session->signInError(), std::nullopt);
        QVERIFY(rig.session->me().isNull());
        QVERIFY(!rig.session->connected());
        QVERIFY(!rig.slot.client());
    }

    void startConfiguresTheServiceAndCreatesTheClientOnce()
    {
        Rig rig;
        rig.auth->setLoaded(true);
        rig.start();
        QCOMPARE(rig.auth->configureCalls, 1);
        QCOMPARE(rig.auth->options.publishableKey, QStringLiteral("pk_test_key"));
        QCOMPARE(rig.auth->options.keychainService, QStringLiteral("app.tarnu.test"));
        QCOMPARE(rig.auth->options.redirectUrl, QStringLiteral("app.tarnu.test://callback"));
        QCOMPARE(rig.auth->options.callbackScheme, QStringLiteral("app.tarnu.test"));
        QVERIFY(rig.auth->options.logErrorsOnly);
        QCOMPARE(rig.slot.client(), rig.backend.data());

        // The provider handed to the client is the session's own.
        rig.start();
        QCOMPARE(rig.clientsMade, 1);
        QCOMPARE(rig.auth->configureCalls, 1);
    }

    void startDecidesByTheStoredSignIn_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("sessionAfterPolls"); // -1: never
        QTest::addColumn<int>("loadedAfterPolls"); // -1: never
        QTest::addColumn<int>("waits");
        QTest::addColumn<Session::Phase>("phase");
        QTest::newRow("loaded, no session: at once") << true << -1 << -1 << 0 << Session::Phase::signedOut;
        QTest::newRow("stored session: at once") << false << 0 << -1 << 0 << Session::Phase::ready;
        QTest::newRow("never loads: 100 waits") << false << -1 << -1 << 100 << Session::Phase::signedOut;
        QTest::newRow("session after 3 waits") << false << 3 << -1 << 3 << Session::Phase::ready;
        QTest::newRow("loads empty after 7 waits") << false << -1 << 7 << 7 << Session::Phase::signedOut;
        QTest::newRow("session on the last wait") << false << 100 << -1 << 100 << Session::Phase::ready;
    }
    void startDecidesByTheStoredSignIn()
    {
        QFETCH(bool, loaded);
        QFETCH(int, sessionAfterPolls);
        QFETCH(int, loadedAfterPolls);
        QFETCH(int, waits);
        QFETCH(Session::Phase, phase);
        Rig rig;
        rig.auth->setLoaded(loaded);
        if (sessionAfterPolls == 0)
            rig.auth->setSession(QStringLiteral("sess_1"));
        QSignalSpy phases(rig.session.get(), &Session::phaseChanged);

        const TaskProbe<> started = rig.start();
        for (int poll = 1; !started.isDone() && poll <= 100; ++poll) {
            if (poll == sessionAfterPolls)
                rig.auth->setSession(QStringLiteral("sess_1"));
            if (poll == loadedAfterPolls)
                rig.auth->setLoaded(true);
            rig.clock->advance(50ms);
        }
        QVERIFY(started.isDone());
        QCOMPARE(rig.clock->requested().count(50), waits);
        QCOMPARE(rig.session->phase(), phase);
        QCOMPARE(phases.count(), 1);
        // Ready connects; signed out does not.
        QCOMPARE(rig.backend->logInCalls(), phase == Session::Phase::ready ? 1 : 0);
    }

    // A deployment address the client refuses is a build mistake: said in the log, and the
    // session never reaches ready with nothing that could connect.
    void aRefusedDeploymentAddressFailsLoudlyAtStart()
    {
        Rig rig;
        rig.signedInAtStart();
        rig.onClient = [](FakeBackend &) { throw std::invalid_argument("plain text to another machine"); };
        QTest::ignoreMessage(QtCriticalMsg,
            QRegularExpression(
                QStringLiteral("refused the deployment address ws://127.0.0.1:1.*plain text")));
        rig.start();
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
        QVERIFY(rig.session->signInError().has_value());
        QVERIFY(!rig.slot.client());
        QVERIFY(!rig.session->connected());
    }

    void aSecondStartWhileTheFirstWaitsChangesNothing()
    {
        Rig rig;
        const TaskProbe<> first = rig.start();
        rig.clock->advance(200ms);
        const TaskProbe<> second = rig.start();
        QVERIFY(second.isDone());
        QCOMPARE(rig.clientsMade, 1);
        QCOMPARE(rig.auth->configureCalls, 1);
        QVERIFY(!first.isDone());
        rig.auth->setLoaded(true);
        rig.clock->advance(50ms);
        QVERIFY(first.isDone());
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
        QCOMPARE(rig.clock->requested().size(), 5);
    }

    void aSuccessfulLogInConnectsWatchesTheUserAndSyncsTheProfile()
    {
        Rig rig;
        rig.signedInAtStart();
        QSignalSpy connected(rig.session.get(), &Session::connectedChanged);
        rig.start();
        QCOMPARE(rig.session->phase(), Session::Phase::ready);
        QTRY_VERIFY(rig.session->connected());
        QCOMPARE(connected.count(), 1);
        QCOMPARE(rig.backend->liveSubscriptions(QStringLiteral("users:getMe")).size(), 1);
        QCOMPARE(rig.backend->liveSubscriptions(QStringLiteral("users:getMe")).first().args, std::nullopt);

        // "users:ensureUser" first (its result read), then the profile.
        QCOMPARE(rig.backend->mutations().size(), 1);
        QCOMPARE(rig.backend->mutations().first().name, QStringLiteral("users:ensureUser"));
        QVERIFY(rig.backend->mutations().first().wantsResult);
        QVERIFY(rig.backend->mutations().first().args.isEmpty());
        rig.backend->resolveNext(JSON::object({{QStringLiteral("_id"), JSON("u1")}}));
        QTRY_COMPARE(rig.backend->mutations().size(), 2);
        QCOMPARE(rig.backend->mutations().last().name, QStringLiteral("users:syncCurrentUserProfile"));
        QVERIFY(!rig.backend->mutations().last().wantsResult);

        // The user's record follows the query.
        const JSON me
            = JSON::object({{QStringLiteral("_id"), JSON("u1")}, {QStringLiteral("name"), JSON("Ada")}});
        rig.backend->push(QStringLiteral("users:getMe"), me);
        QCOMPARE(rig.session->me(), me);
        // A failed stream keeps the last record and does not subscribe again.
        rig.backend->fail(QStringLiteral("users:getMe"));
        QCOMPARE(rig.session->me(), me);
        QCOMPARE(rig.backend->subscriptions().size(), 1);
    }

    // The session alone starts the hub it is attached to: not before it is connected, then as soon
    // as it connects, or at once when the hub is attached to a session already connected.
    void theSessionStartsItsHubWhenConnected()
    {
        Rig rig;
        Hub hub {&rig.slot};
        rig.session->attach(nullptr, &hub);
        rig.signedInAtStart();
        hub.start();
        QVERIFY(!hub.started());
        rig.start();
        QTRY_VERIFY(rig.session->connected());
        QVERIFY(hub.started());
        QCOMPARE(rig.backend->liveSubscriptions(QStringLiteral("hub:overview")).size(), 1);

        Hub late {&rig.slot};
        rig.session->attach(nullptr, &late);
        QVERIFY(late.started());
        // Started once: the first hub's query is not asked for again.
        QCOMPARE(rig.backend->liveSubscriptions(QStringLiteral("hub:overview")).size(), 2);
    }

    void aFailedEnsureUserStillSyncsTheProfile()
    {
        Rig rig;
        rig.signedInAtStart();
        rig.start();
        QTRY_COMPARE(rig.backend->mutations().size(), 1);
        rig.backend->failNext();
        QTRY_COMPARE(rig.backend->mutations().size(), 2);
        QCOMPARE(rig.backend->mutations().last().name, QStringLiteral("users:syncCurrentUserProfile"));
        // An error of the profile write is ignored too.
        rig.backend->failNext();
        SteppedClock::settle();
        QVERIFY(rig.session->connected());
    }

    void profileArguments_data()
    {
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<std::optional<QString>>("firstName");
        QTest::addColumn<std::optional<QString>>("lastName");
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QByteArray>("args"); // empty: no mutation
        const std::optional<QString> none;
        const auto some = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
        QTest::newRow("both names and an image")
            << true << some("Ada") << some("Lovelace") << "https://i/a.png"
            << QByteArray("{\"imageUrl\":\"https://i/a.png\",\"name\":\"Ada Lovelace\"}");
        QTest::newRow("first name only")
            << true << some("Ada") << none << "" << QByteArray(R"({"name":"Ada"})");
        QTest::newRow("last name only")
            << true << none << some("Lovelace") << "u" << QByteArray(R"({"imageUrl":"u","name":"Lovelace"})");
        QTest::newRow("empty first name keeps its place")
            << true << some("") << some("Lovelace") << "" << QByteArray(R"({"name":" Lovelace"})");
        QTest::newRow("no names, no image: empty map") << true << none << none << "" << QByteArray("{}");
        QTest::newRow("empty names") << true << some("") << none << "" << QByteArray("{}");
        QTest::newRow("no user: nothing sent") << false << none << none << "" << QByteArray();
    }
    void profileArguments()
    {
        QFETCH(bool, hasUser);
        QFETCH(std::optional<QString>, firstName);
        QFETCH(std::optional<QString>, lastName);
        QFETCH(QString, imageUrl);
        QFETCH(QByteArray, args);
        Rig rig;
        rig.signedInAtStart();
        rig.auth->setUser(hasUser
                ? std::optional<AuthUser>(AuthUser {QStringLiteral("u"), firstName, lastName, imageUrl})
                : std::nullopt);
        rig.start();
        QTRY_COMPARE(rig.backend->mutations().size(), 1);
        rig.backend->resolveNext();
        SteppedClock::settle();
        const QList<FakeBackend::MutationRecord> sent
            = rig.backend->mutations(QStringLiteral("users:syncCurrentUserProfile"));
        if (args.isEmpty()) {
            QCOMPARE(sent.size(), 0);
        } else {
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().argsJson, args);
        }
    }

    void failingLogInsBackOffUpToThirtySeconds()
    {
        Rig rig;
        rig.signedInAtStart();
        rig.logInError = BackendError::function(QStringLiteral("offline"));
        rig.start();
        QCOMPARE(rig.backend->logInCalls(), 1);
        rig.clock->advance(1s + 2s + 4s + 8s + 16s + 30s + 30s + 30s);
        QCOMPARE(rig.pauses(), (QList<qint64> {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000}));
        QCOMPARE(rig.backend->logInCalls(), 9);
        QCOMPARE(rig.session->phase(), Session::Phase::ready);
        QVERIFY(!rig.session->connected());

        // Attempts go on until one succeeds; the pause before it was 30 s.
        rig.backend->setLogInError(std::nullopt);
        rig.clock->advance(29s);
        QVERIFY(!rig.session->connected());
        rig.clock->advance(1s);
        QVERIFY(rig.session->connected());
        QCOMPARE(rig.backend->logInCalls(), 10);
    }

    void aFailedLogInWithoutASessionStopsAtOnce()
    {
        Rig rig;
        rig.signedInAtStart();
        rig.logInError = BackendError::function(QStringLiteral("offline"));
        rig.start();
        QCOMPARE(rig.pauses(), (QList<qint64> {1000}));
        // The session ends (elsewhere) while the client keeps failing.
        rig.auth->setSession(std::nullopt);
        rig.clock->advance(1s);
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
        QVERIFY(!rig.session->connected());
        rig.clock->advance(120s);
        QCOMPARE(rig.backend->logInCalls(), 2);
        QCOMPARE(rig.pauses(), (QList<qint64> {1000}));
    }

    void noSessionWhileTheServiceHasNotLoadedKeepsTrying()
    {
        Rig rig;
        // Started from a remembered session that the service has not confirmed yet.
        rig.auth->setSession(QStringLiteral("sess_1"));
        rig.logInError = BackendError::function(QStringLiteral("offline"));
        rig.start();
        rig.auth->setSession(std::nullopt);
        rig.clock->advance(3s);
        QCOMPARE(rig.session->phase(), Session::Phase::ready);
        QCOMPARE(rig.backend->logInCalls(), 3);
    }

    void theProvidersTokenReachesTheClientAndItsRefresherRuns()
    {
        Rig rig;
        rig.signedInAtStart();
        rig.start();
        QTRY_VERIFY(rig.session->connected());
        QCOMPARE(rig.auth->tokenRequests.size(), 1);
        QVERIFY(ClerkAuthProbe::isRefreshing(rig.session->auth().get()));
        rig.clock->advance(45s);
        QTRY_COMPARE(rig.backend->pushedTokens().size(), 1);
        QCOMPARE(rig.backend->pushedTokens().first(), QStringLiteral("jwt-2"));
    }

    void signOutLogsOutSignsOutAndForgetsTheUser_data()
    {
        QTest::addColumn<bool>("serviceFails");
        QTest::newRow("service signs out") << false;
        QTest::newRow("service sign-out fails") << true;
    }
    void signOutLogsOutSignsOutAndForgetsTheUser()
    {
        QFETCH(bool, serviceFails);
        Rig rig;
        rig.signedInAtStart();
        rig.auth->failSignOut = serviceFails;
        rig.start();
        QTRY_VERIFY(rig.session->connected());
        rig.backend->push(QStringLiteral("users:getMe"), JSON::object({{QStringLiteral("_id"), JSON("u1")}}));
        Router router;
        router.setSelection(Destination::space(QStringLiteral("s1")));
        const std::optional<Destination> shared = Router::shared()->selection();
        Hub hub {&rig.slot};
        rig.session->attach(&router, &hub);
        hub.start();
        QVERIFY(hub.started());

        TaskProbe<> signedOut(rig.session->signOut());
        QTRY_VERIFY(signedOut.isDone());
        QVERIFY(signedOut.succeeded());
        QCOMPARE(rig.backend->logOutCalls(), 1);
        QCOMPARE(rig.auth->signOutCalls, 1);
        QVERIFY(!ClerkAuthProbe::isRefreshing(rig.session->auth().get()));
        QVERIFY(rig.session->me().isNull());
        QVERIFY(!rig.session->connected());
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
        QCOMPARE(rig.backend->liveSubscriptions(QStringLiteral("users:getMe")).size(), 0);
        // The backend client stays in its slot; the next user starts at today.
        QCOMPARE(rig.slot.client(), rig.backend.data());
        QCOMPARE(router.selection(), Destination::today());
        QCOMPARE(Router::shared()->selection(), shared); // only its own router
        QVERIFY(!hub.started());
        QCOMPARE(rig.backend->liveSubscriptions(QStringLiteral("hub:overview")).size(), 0);

        // A refresh that would have come never does.
        rig.clock->advance(100s);
        QCOMPARE(rig.backend->pushedTokens().size(), 0);
        // And start-up does not run again.
        rig.start();
        QCOMPARE(rig.auth->configureCalls, 1);
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
    }

    // While connected, the service may lose the session (revoked, expired, or forgotten by the
    // service); a refresh may also just fail while the session stands. Only the first ends the
    // sign-in: the sign-in screen with its line, the user forgotten, unanswered writes failed.
    void aSessionTheServiceNoLongerHoldsEndsTheSignIn_data()
    {
        QTest::addColumn<bool>("sessionGone");
        QTest::newRow("session gone") << true;
        QTest::newRow("refresh fails, session stands") << false;
    }
    void aSessionTheServiceNoLongerHoldsEndsTheSignIn()
    {
        QFETCH(bool, sessionGone);
        Rig rig;
        rig.signedInAtStart();
        rig.start();
        QTRY_VERIFY(rig.session->connected());
        rig.backend->push(QStringLiteral("users:getMe"), JSON::object({{QStringLiteral("_id"), JSON("u1")}}));
        QCOMPARE(rig.session->drafts()->owner(), QStringLiteral("u1"));
        Hub hub {&rig.slot};
        rig.session->attach(nullptr, &hub);
        hub.start();
        // A write on its way, carrying a comment.
        const quint64 ticket = rig.session->drafts()->sent(Drafts::commentKey("i1"), {"typed", "question"});
        const int before = rig.slot.unansweredCount(); // the writes that follow a log-in
        TaskProbe<> write(rig.slot.mutate(QStringLiteral("blocks:create"), Args()));
        SteppedClock::settle();
        QCOMPARE(rig.slot.unansweredCount(), before + 1);

        // The refresh after 45 s fails; the service has (or has not) dropped the session.
        rig.auth->tokenAnswers.push_back(FakeAuth::Answer::error());
        if (sessionGone)
            rig.auth->setSession(std::nullopt);
        rig.clock->advance(45s);
        SteppedClock::settle();

        if (!sessionGone) {
            QCOMPARE(rig.session->phase(), Session::Phase::ready);
            QVERIFY(rig.session->connected());
            QVERIFY(rig.backend->pushedTokens().isEmpty()); // the last token is kept
            QVERIFY(!write.isDone());
            QCOMPARE(rig.session->signInError(), std::nullopt);
            return;
        }
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
        QCOMPARE(rig.session->signInError(), std::optional<QString>(QStringLiteral("ended")));
        QVERIFY(!rig.session->connected());
        QVERIFY(rig.session->me().isNull());
        QCOMPARE(rig.backend->logOutCalls(), 1);
        QVERIFY(!ClerkAuthProbe::isRefreshing(rig.session->auth().get()));
        QCOMPARE(rig.backend->liveSubscriptions(QStringLiteral("users:getMe")).size(), 0);
        QVERIFY(!hub.started());
        // The write failed, though the server never answered it.
        QTRY_VERIFY(write.isDone());
        QVERIFY(!write.succeeded());
        QCOMPARE(rig.slot.unansweredCount(), 0);
        // Drafts are the user's own: kept for their return, dropped when someone else signs in.
        rig.session->drafts()->failed(ticket);
        QVERIFY(rig.session->drafts()->hasReturned(Drafts::commentKey("i1")));
        // A new browser sign-in clears the line.
        rig.session->signIn(QStringLiteral("oauth_google"));
        QCOMPARE(rig.session->signInError(), std::nullopt);
    }

    void signOutFailsUnansweredWritesAndKeepsTheirDraftsForTheUser()
    {
        Rig rig;
        rig.signedInAtStart();
        rig.start();
        QTRY_VERIFY(rig.session->connected());
        rig.pushMe(JSON::object({{QStringLiteral("_id"), JSON("u1")}}));
        Drafts *drafts = rig.session->drafts();
        const quint64 ticket = drafts->sent(Drafts::replyKey("c1"), {"typed", {}});
        TaskProbe<> write(rig.slot.mutate(QStringLiteral("blocks:addCommentAnswer"), Args()));
        SteppedClock::settle();
        QSignalSpy gathered(drafts, &Drafts::gathering);
        rig.signOut();
        QTRY_VERIFY(write.isDone());
        QVERIFY(!write.succeeded());
        // The reply field hands its text back as the write fails; it waits for the user.
        drafts->failed(ticket);
        QCOMPARE(drafts->unansweredCount(), 0);
        QVERIFY(drafts->held());
        QCOMPARE(drafts->take(Drafts::replyKey("c1")), std::nullopt);
        // A sign-out the user asked for keeps nothing they had not sent.
        QCOMPARE(gathered.count(), 0);
        // An explicit sign-out is no ended sign-in: no line.
        QCOMPARE(rig.session->signInError(), std::nullopt);
        QCOMPARE(drafts->owner(), QStringLiteral("u1"));
    }

    void aLogInUnderWayAtSignOutDoesNotOutliveIt()
    {
        // Telling the service of the sign-out takes long; meanwhile the log-in that was on its way
        // gets its token (the service still holds the session) and succeeds.
        Rig rig;
        rig.signedInAtStart();
        rig.auth->holdTokens = true;
        rig.start();
        QCOMPARE(rig.backend->logInCalls(), 1);
        rig.auth->holdSignOut = true;
        TaskProbe<> signedOut(rig.session->signOut());
        SteppedClock::settle();
        QCOMPARE(rig.backend->logOutCalls(), 1);
        rig.auth->releaseTokens();
        SteppedClock::settle();
        rig.auth->releaseSignOut();
        QTRY_VERIFY(signedOut.isDone());

        // Nothing of the user who left stays live: the client is logged out again, no token is
        // refreshed for it, no write goes out in its name and no connection is reported.
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
        QVERIFY(!rig.session->connected());
        QCOMPARE(rig.backend->logOutCalls(), 2);
        QVERIFY(!ClerkAuthProbe::isRefreshing(rig.session->auth().get()));
        QCOMPARE(rig.backend->liveSubscriptions(QStringLiteral("users:getMe")).size(), 0);
        QCOMPARE(rig.backend->mutations().size(), 0);
    }

    void aConnectPausingAtSignOutTriesNoMore()
    {
        Rig rig;
        rig.signedInAtStart();
        rig.logInError = BackendError::function(QStringLiteral("offline"));
        rig.start();
        rig.auth->holdSignOut = true;
        TaskProbe<> signedOut(rig.session->signOut());
        rig.backend->setLogInError(std::nullopt);
        rig.clock->advance(120s);
        rig.auth->releaseSignOut();
        QTRY_VERIFY(signedOut.isDone());
        QCOMPARE(rig.backend->logInCalls(), 1);
        QVERIFY(!rig.session->connected());
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
    }

    void signOutLeavesTheBrowserSignInAlone()
    {
        Rig rig;
        rig.auth->setLoaded(true);
        rig.start();
        rig.session->signIn(QStringLiteral("oauth_google"));
        QVERIFY(rig.session->waitingForBrowser());
        TaskProbe<> signedOut(rig.session->signOut());
        QTRY_VERIFY(signedOut.isDone());
        QVERIFY(rig.session->waitingForBrowser());
    }

    void theKeyringNoticeIsPublishedOnce()
    {
        Rig rig;
        QSignalSpy spy(rig.session.get(), &Session::signInNotRememberedChanged);
        rig.auth->reportNotRemembered();
        rig.auth->reportNotRemembered();
        QVERIFY(rig.session->signInNotRemembered());
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
