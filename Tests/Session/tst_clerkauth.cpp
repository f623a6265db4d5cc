// The backend token provider: log-in through the service's token cache, the 45-s refresher (one
// at most, none after log-out) and what it pushes when a refresh fails.
#include <QtTest>

#include "Support/ClerkAuthProbe.h"
#include "Support/FakeAuth.h"
#include "Support/SteppedClock.h"
#include "Support/TaskProbe.h"
#include "Tarnu/Session/ClerkAuth.h"

using namespace tarnu;
using namespace std::chrono_literals;

namespace {

// Members are destroyed in reverse order, so the provider goes before the clock and the service
// whose raw pointer it holds.
struct Rig {
    std::shared_ptr<FakeAuth> service = std::make_shared<FakeAuth>();
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::shared_ptr<ClerkAuth> provider = std::make_shared<ClerkAuth>(service.get(), clock);
    // What each log-in's callback received, by log-in.
    QList<QList<std::optional<QString>>> pushed;

    // The service starts loaded and with a session, so a log-in succeeds unless a row changes
    // this.
    Rig()
    {
        service->setLoaded(true);
        service->setSession(QStringLiteral("sess_1"));
    }

    // Each call adds a new list and captures its index: the first log-in writes to pushed[0], the
    // second to pushed[1]. The lambda captures this, so the Rig must outlive the provider's use of
    // it.
    TokenProvider::TokenCallback callback()
    {
        const qsizetype index = pushed.size();
        pushed.append(QList<std::optional<QString>>());
        return [this, index](std::optional<QString> token) { pushed[index].append(token); };
    }

    // Settling the stepped clock lets the log-in task finish before the probe is returned.
    TaskProbe<QString> logIn()
    {
        TaskProbe<QString> probe(provider->logIn(callback()));
        SteppedClock::settle();
        return probe;
    }
};

} // namespace

class ClerkAuthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logInUsesTheCacheAndStartsTheRefresher()
    {
        Rig rig;
        const TaskProbe<QString> login = rig.logIn();
        QVERIFY(login.succeeded());
        // The first token the fake service hands out is "jwt-1". The request must use the "convex"
        // template and a 10-s buffer, and must not skip the cache.
        QCOMPARE(*login.value(), QStringLiteral("jwt-1"));
        QCOMPARE(rig.service->tokenRequests.size(), 1);
        QCOMPARE(rig.service->tokenRequests[0].templateName, QStringLiteral("convex"));
        QCOMPARE(rig.service->tokenRequests[0].expirationBufferSeconds, 10);
        QCOMPARE(rig.service->tokenRequests[0].skipCache, false);
        QVERIFY(ClerkAuthProbe::isRefreshing(rig.provider.get()));
        QCOMPARE(rig.provider->extractToken(QStringLiteral("abc")), QStringLiteral("abc"));
    }

    // The answer column holds FakeAuth::Answer::Kind as an int and is cast back in the test.
    // authenticationRequired marks rows that must fail with the Url-domain error code -1013 rather
    // than the service's own error.
    void failedLogInsThrowAndStartNoRefresher_data()
    {
        QTest::addColumn<bool>("hasSession");
        QTest::addColumn<int>("answer"); // FakeAuth::Answer::Kind
        QTest::addColumn<bool>("authenticationRequired");
        QTest::newRow("no session") << false << int(FakeAuth::Answer::Kind::Token) << true;
        QTest::newRow("answer without token") << true << int(FakeAuth::Answer::Kind::Empty) << true;
        QTest::newRow("service error is passed on") << true << int(FakeAuth::Answer::Kind::Error) << false;
    }
    void failedLogInsThrowAndStartNoRefresher()
    {
        QFETCH(bool, hasSession);
        QFETCH(int, answer);
        QFETCH(bool, authenticationRequired);
        Rig rig;
        if (!hasSession)
            rig.service->setSession(std::nullopt);
        rig.service->tokenAnswers.push_back({FakeAuth::Answer::Kind(answer), QStringLiteral("t")});
        const TaskProbe<QString> login = rig.logIn();
        QVERIFY(login.failed());
        const std::optional<BackendError> error = login.backendError();
        QCOMPARE(error.has_value(), authenticationRequired);
        if (error) {
            QCOMPARE(error->domain(), BackendError::Domain::Url);
            QCOMPARE(error->code(), -1013);
        }
        // With no session, the provider fails without asking the service for a token.
        QCOMPARE(rig.service->tokenRequests.size(), hasSession ? 1 : 0);
        QVERIFY(!ClerkAuthProbe::isRefreshing(rig.provider.get()));
        QCOMPARE(ClerkAuthProbe::refreshersStarted(rig.provider.get()), 0);
    }

    // Nothing is pushed at 44 s; at 45 s one token is pushed, fetched with the cache skipped. 90 s
    // more adds pushes at 90 s and 135 s, three in all. Four 45000-ms sleeps are requested: three
    // have woken and one is still waiting.
    void refresherPushesAFreshTokenEvery45Seconds()
    {
        Rig rig;
        rig.logIn();
        rig.clock->advance(44s);
        QCOMPARE(rig.pushed[0].size(), 0);
        rig.clock->advance(1s);
        QCOMPARE(rig.pushed[0], (QList<std::optional<QString>> {QStringLiteral("jwt-2")}));
        QCOMPARE(rig.service->tokenRequests.last().skipCache, true);
        rig.clock->advance(90s);
        QCOMPARE(rig.pushed[0].size(), 3);
        QCOMPARE(rig.clock->requested(), (QList<qint64> {45000, 45000, 45000, 45000}));
    }

    void twoLogInsLeaveOneRefresher()
    {
        Rig rig;
        rig.logIn();
        rig.clock->advance(20s);
        rig.logIn();
        // Both log-ins start a refresher, but the first one pushes nothing and only one sleep
        // stays pending at the end.
        QCOMPARE(ClerkAuthProbe::refreshersStarted(rig.provider.get()), 2);
        rig.clock->advance(200s);
        QCOMPARE(rig.pushed[0].size(), 0);
        // 45 s after the second log-in, then every 45 s: 65, 110, 155, 200.
        QCOMPARE(rig.pushed[1].size(), 4);
        QCOMPARE(rig.clock->pending(), 1);
    }

    void logOutStopsARefresherThatIsAsleep()
    {
        Rig rig;
        rig.logIn();
        rig.clock->advance(30s);
        // Log-out must wake the sleeping refresher so it ends, rather than leaving it waiting out
        // its sleep.
        rig.provider->logOut();
        SteppedClock::settle();
        QVERIFY(!ClerkAuthProbe::isRefreshing(rig.provider.get()));
        QCOMPARE(rig.clock->pending(), 0); // woken and gone, not waiting out its 45 s
        rig.clock->advance(300s);
        QCOMPARE(rig.pushed[0].size(), 0);
        QCOMPARE(rig.service->tokenRequests.size(), 1);
    }

    void logOutDuringARefreshPushesNothing()
    {
        Rig rig;
        rig.logIn();
        // With tokens held, the refresh at 45 s stays in flight. The token released after log-out
        // must not be pushed.
        rig.service->holdTokens = true;
        rig.clock->advance(45s);
        QCOMPARE(rig.service->tokenRequests.size(), 2);
        rig.provider->logOut();
        rig.service->releaseTokens();
        SteppedClock::settle();
        rig.clock->advance(100s);
        QCOMPARE(rig.pushed[0].size(), 0);
    }

    void logOutDuringLogInLeavesNoRefresher()
    {
        Rig rig;
        rig.service->holdTokens = true;
        TaskProbe<QString> login(rig.provider->logIn(rig.callback()));
        // The held log-in still succeeds once released, but because log-out came first, no
        // refresher is ever started.
        rig.provider->logOut();
        rig.service->releaseTokens();
        QTRY_VERIFY(login.isDone());
        QVERIFY(login.succeeded());
        QVERIFY(!ClerkAuthProbe::isRefreshing(rig.provider.get()));
        QCOMPARE(ClerkAuthProbe::refreshersStarted(rig.provider.get()), 0);
    }

    void aFailedRefreshPushesNoTokenWhileTheSessionStands()
    {
        Rig rig;
        rig.logIn();
        // The refreshes at 45 s and 90 s get an error and an empty answer, and neither pushes
        // anything. The one at 135 s pushes "jwt-4", since the fourth request answers with that
        // name.
        rig.service->tokenAnswers = {FakeAuth::Answer::error(), FakeAuth::Answer::empty()};
        rig.clock->advance(90s);
        QCOMPARE(rig.pushed[0].size(), 0);
        rig.clock->advance(45s);
        QCOMPARE(rig.pushed[0], (QList<std::optional<QString>> {QStringLiteral("jwt-4")}));
    }

    void theEndOfTheSessionPushesNoToken()
    {
        Rig rig;
        rig.logIn();
        rig.clock->advance(10s);
        // The session is removed at 10 s. The refresher wakes at 45 s and pushes nullopt.
        rig.service->setSession(std::nullopt);
        rig.clock->advance(35s);
        QCOMPARE(rig.pushed[0], (QList<std::optional<QString>> {std::nullopt}));
        // The session is gone without a token request (nothing to ask for).
        QCOMPARE(rig.service->tokenRequests.size(), 1);
    }

    void refreshTokenBypassesTheCache()
    {
        Rig rig;
        // Called with no log-in: the request skips the cache, and no refresher is started.
        TaskProbe<QString> refreshed(rig.provider->refreshToken());
        QTRY_VERIFY(refreshed.isDone());
        QCOMPARE(*refreshed.value(), QStringLiteral("jwt-1"));
        QCOMPARE(rig.service->tokenRequests[0].skipCache, true);
        QVERIFY(!ClerkAuthProbe::isRefreshing(rig.provider.get()));
    }

    void aProviderThatIsGoneStopsItsRefresher()
    {
        Rig rig;
        rig.logIn();
        std::weak_ptr<ClerkAuth> weak = rig.provider;
        // Dropping the last strong reference destroys the provider, which shows the refresher
        // keeps no strong reference to it. After that, no push and no further token request
        // happen.
        rig.provider.reset();
        SteppedClock::settle();
        QVERIFY(weak.expired());
        rig.clock->advance(100s);
        QCOMPARE(rig.pushed[0].size(), 0);
        QCOMPARE(rig.service->tokenRequests.size(), 1);
    }
};

QTEST_GUILESS_MAIN(ClerkAuthTest)
#include "tst_clerkauth.moc"
