// The session's browser sign-in: the page it opens, which callbacks it takes, the code exchange and
// its failures, cancelling, and the router handing callbacks over.
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "Support/HttpStub.h"
#include "Support/SessionRig.h"
#include "Tarnu/App/AppUrls.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/BrowserSignIn.h"
#include "Tarnu/Session/Session.h"
#include "TarnuCore/JSON/JSON.h"

using namespace tarnu;

namespace {

// Holds the code-exchange server, which must be up before the session is given its address.
struct ExchangeServer {
    HttpStub exchange;
};

// The base order matters: C++ builds bases in the order they are listed, so ExchangeServer's stub
// already exists when the SessionRig constructor below reads exchange.url().
struct Rig : ExchangeServer, test::SessionRig {
    // An empty httpActions points the session at the local stub. A non-empty one replaces it, as
    // the plain-http test does. In that case the stub still runs but gets no address.
    explicit Rig(QUrl httpActions = {})
        : SessionRig({.httpActionsUrl = httpActions.isEmpty() ? exchange.url() : httpActions,
            .publishableKey = {},
            .autoResolve = false})
    {
        // Each exchange answers 200 with the ticket tk_1 until a test installs its own handler.
        // The success test expects exactly this ticket to reach rig.auth.
        exchange.setHandler(
            [](const HttpStub::Request &) { return HttpStub::Response::json(200, R"({"ticket":"tk_1"})"); });
        // Signed out after start-up: the sign-in screen.
        startSignedOut();
    }

    // Starts a sign-in and returns the state the page was given.
    QString signIn(const char *provider = "oauth_google")
    {
        // opened collects the pages the session asked to open. last() takes the newest, so a
        // second sign-in returns its own state rather than the first one's.
        session->signIn(QString::fromLatin1(provider));
        return QUrlQuery(opened.last()).queryItemValue(QStringLiteral("state"));
    }
    // Call this after signIn: it reads the challenge from the newest opened page, which is the one
    // the pending sign-in is matched against.
    QString challenge() const { return QUrlQuery(opened.last()).queryItemValue(QStringLiteral("challenge")); }

    // The values go into the URL through arg() without escaping. The test codes and states are
    // plain characters, so they parse back unchanged. For example, code-1 and state S give a query
    // of code=code-1&state=S.
    static QUrl callback(const QString &code, const QString &state)
    {
        return QUrl(QStringLiteral("tarnu://auth/callback?code=%1&state=%2").arg(code, state));
    }
    // Waits for the exchange to end: the wait for the browser is over either way.
    bool finished()
    {
        // Returns false if the session is still waiting after 5000 ms, and callers turn that into
        // a failure with QVERIFY. True only means the wait ended; success or failure is checked
        // separately.
        return QTest::qWaitFor([this] { return !session->waitingForBrowser(); }, 5000);
    }
};

} // namespace

// Each test builds its own Rig, so every test starts signed out with a fresh stub and no sign-in
// left pending from another test.
class SessionSignInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Compares the page without its query, then the query's exact order: provider, challenge,
    // state. Only the lengths of challenge (43) and state (22) are pinned, because their content
    // changes with every sign-in.
    void signInOpensTheSitesPageWithAChallengeAndState()
    {
        Rig rig;
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
        QSignalSpy waiting(rig.session.get(), &Session::waitingForBrowserChanged);
        rig.signIn();
        QCOMPARE(rig.opened.size(), 1);
        const QUrl page = rig.opened.first();
        QCOMPARE(page.toString(QUrl::RemoveQuery), QStringLiteral("https://tarnu.app/sign-in/desktop"));
        const auto items = QUrlQuery(page).queryItems();
        // Three items and no more: the page carries no parameter beyond provider, challenge and
        // state.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0], (std::pair<QString, QString>("provider", "oauth_google")));
        QCOMPARE(items[1].first, QStringLiteral("challenge"));
        QCOMPARE(items[1].second.size(), 43);
        QCOMPARE(items[2].first, QStringLiteral("state"));
        QCOMPARE(items[2].second.size(), 22);
        QVERIFY(rig.session->waitingForBrowser());
        // One change only: starting the wait from signed out fires waitingForBrowserChanged
        // exactly once.
        QCOMPARE(waiting.count(), 1);
    }

    void aCompleteCallbackExchangesTheCodeAndSignsIn()
    {
        Rig rig;
        const QString state = rig.signIn();
        const QString challenge = rig.challenge();
        // The spy is made after signIn, so it counts only the phase changes that the callback
        // causes.
        QSignalSpy phases(rig.session.get(), &Session::phaseChanged);

        rig.session->handleCallback(Rig::callback(QStringLiteral("code-1"), state));
        // The window comes forward as soon as the callback is accepted. This is checked before
        // finished(), so it happens before the exchange returns.
        QCOMPARE(rig.broughtToFront, 1);
        QVERIFY(rig.finished());

        // Exactly one request: the callback starts a single POST to the exchange path.
        QCOMPARE(rig.exchange.requests().size(), 1);
        const HttpStub::Request &request = rig.exchange.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/desktop-auth/exchange"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        const std::optional<JSON> body = JSON::parse(request.body);
        QVERIFY(body);
        QCOMPARE((*body)["code"].toString(), QStringLiteral("code-1"));
        // The verifier sent is the one whose challenge the page got.
        QCOMPARE(signin::challenge((*body)["verifier"].toString()), challenge);

        QCOMPARE(rig.auth->tickets, QStringList {QStringLiteral("tk_1")});
        QCOMPARE(rig.session->phase(), Session::Phase::ready);
        // One phase change only, straight from signedOut to ready, with no step in between seen by
        // the spy.
        QCOMPARE(phases.count(), 1);
        QCOMPARE(rig.session->signInError(), std::nullopt);
        QVERIFY(!rig.session->waitingForBrowser());
        // connect() runs: the client logs in.
        QTRY_VERIFY(rig.session->connected());
    }

    // Each row is a way the exchange fails. A 201 is refused although it is a 2xx status, as are
    // an array body, a non-string ticket, a 400 and a non-JSON body. drop closes the connection
    // without an answer, so status 0 is unused. ticketRefused keeps a good exchange but makes auth
    // refuse the ticket.
    void exchangeFailuresEndInFailedAndSignedOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("ticketRefused");
        QTest::newRow("201") << 201 << QByteArray(R"({"ticket":"tk_1"})") << false << false;
        QTest::newRow("array body") << 200 << QByteArray(R"([{"ticket":"tk_1"}])") << false << false;
        QTest::newRow("numeric ticket") << 200 << QByteArray(R"({"ticket":42})") << false << false;
        QTest::newRow("refused code") << 400 << QByteArray(R"({"error":"invalid_grant"})") << false << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << false;
        // A 307 whose Location points elsewhere must end in failure: the session does not follow
        // it to another address.
        QTest::newRow("redirect is not followed") << 307 << QByteArray() << false << false;
        QTest::newRow("transport error") << 0 << QByteArray() << true << false;
        QTest::newRow("ticket sign-in fails") << 200 << QByteArray(R"({"ticket":"tk_1"})") << false << true;
    }
    void exchangeFailuresEndInFailedAndSignedOut()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(bool, ticketRefused);
        Rig rig;
        // The handler captures by value because the stub calls it later, when the request arrives,
        // not while this function's locals are in scope.
        rig.exchange.setHandler([=](const HttpStub::Request &) {
            if (drop)
                return HttpStub::Response::dropped();
            HttpStub::Response response = HttpStub::Response::json(status, body);
            // Only the 307 row gets a Location header; the other rows send their status and body
            // as they are.
            if (status == 307)
                response.withHeader("Location", "http://127.0.0.1:1/elsewhere");
            return response;
        });
        // failSignIn makes auth reject the ticket even though the exchange itself succeeded.
        rig.auth->failSignIn = ticketRefused;
        const QString state = rig.signIn();

        // The three changes come in this order: marker, phase, end of the wait.
        QStringList order;
        // These are connected only after signIn, so the waitingForBrowser change from starting the
        // sign-in is not recorded. order holds just the three changes that the failure causes.
        QObject::connect(rig.session.get(), &Session::signInErrorChanged, [&] { order << "error"; });
        QObject::connect(rig.session.get(), &Session::phaseChanged, [&] { order << "phase"; });
        QObject::connect(rig.session.get(), &Session::waitingForBrowserChanged, [&] { order << "waiting"; });

        rig.session->handleCallback(Rig::callback(QStringLiteral("code-1"), state));
        QVERIFY(rig.finished());
        QCOMPARE(rig.session->signInError(), QStringLiteral("failed"));
        QCOMPARE(rig.session->phase(), Session::Phase::signedOut);
        QCOMPARE(order, (QStringList {"error", "phase", "waiting"}));
        // With a refused ticket, the ticket still reached auth once before it was turned down. In
        // every other row, no ticket was produced at all.
        QCOMPARE(rig.auth->tickets.size(), ticketRefused ? 1 : 0);
        // No connection is made after any of these failures.
        QVERIFY(!rig.session->connected());

        // The marker stays until the next sign-in clears it.
        rig.clock->advance(std::chrono::seconds(60));
        // Sixty seconds on the stepped clock do not clear the marker, so it has no timeout of its
        // own.
        QCOMPARE(rig.session->signInError(), QStringLiteral("failed"));
        rig.signIn();
        // Starting a new sign-in resets signInError to nullopt straight away, before any callback.
        QCOMPARE(rig.session->signInError(), std::nullopt);
    }

    void aSecondSignInReplacesTheFirst()
    {
        Rig rig;
        const QString first = rig.signIn();
        const QString second = rig.signIn("oauth_apple");
        // Each sign-in draws a new state, so the two pages carry different values.
        QVERIFY(first != second);
        // The first state is stale once the second sign-in starts. Its callback sends no request
        // and does not bring the window forward.
        rig.session->handleCallback(Rig::callback(QStringLiteral("c1"), first));
        // settle gives any queued work its chance to run, so a wrongly started exchange would show
        // up in requests() below.
        SteppedClock::settle();
        QVERIFY(rig.exchange.requests().isEmpty());
        QCOMPARE(rig.broughtToFront, 0);
        rig.session->handleCallback(Rig::callback(QStringLiteral("c2"), second));
        QVERIFY(rig.finished());
        QCOMPARE(rig.exchange.requests().size(), 1);
        // The one request carries c2, the code from the callback that matched the newest state.
        QCOMPARE(
            (*JSON::parse(rig.exchange.requests().first().body))["code"].toString(), QStringLiteral("c2"));
    }

    // Four near misses, each ignored without ending the sign-in: no code, the wrong path, the
    // wrong scheme, and a state with an extra character. For example, state S becomes Sx.
    void anIncompleteCallbackLeavesTheSignInPending()
    {
        Rig rig;
        const QString state = rig.signIn();
        for (const QString &url : {QStringLiteral("tarnu://auth/callback?state=%1"),
                 QStringLiteral("tarnu://auth/other?code=c&state=%1"),
                 QStringLiteral("https://auth/callback?code=c&state=%1"),
                 QStringLiteral("tarnu://auth/callback?code=c&state=%1x")})
            rig.session->handleCallback(QUrl(url.arg(state)));
        SteppedClock::settle();
        QVERIFY(rig.exchange.requests().isEmpty());
        QVERIFY(rig.session->waitingForBrowser());

        // The rejected callbacks did not use up the pending sign-in, so the correct callback still
        // completes it.
        rig.session->handleCallback(Rig::callback(QStringLiteral("c"), state));
        QVERIFY(rig.finished());
        QCOMPARE(rig.session->phase(), Session::Phase::ready);
    }

    void aRepeatedOrLateCallbackIsIgnored()
    {
        Rig rig;
        const QString state = rig.signIn();
        const QUrl callback = Rig::callback(QStringLiteral("c"), state);
        // The first callback claims the pending sign-in right away. The identical second one finds
        // nothing pending, so there is still one request and the window comes forward only once.
        rig.session->handleCallback(callback);
        rig.session->handleCallback(callback);
        QVERIFY(rig.finished());
        QCOMPARE(rig.exchange.requests().size(), 1);
        QCOMPARE(rig.broughtToFront, 1);

        // After a cancel, even the right state finds nothing pending.
        Rig other;
        const QString otherState = other.signIn();
        // The spy is made after signIn, so it watches only what cancel and the late callback do to
        // the error marker.
        QSignalSpy errors(other.session.get(), &Session::signInErrorChanged);
        other.session->cancelSignIn();
        QVERIFY(!other.session->waitingForBrowser());
        QCOMPARE(other.session->phase(), Session::Phase::signedOut);
        other.session->handleCallback(Rig::callback(QStringLiteral("c"), otherState));
        SteppedClock::settle();
        QVERIFY(other.exchange.requests().isEmpty());
        // Cancelling is not a failure: it sets no error marker, and neither does the callback that
        // arrives after it.
        QCOMPARE(errors.count(), 0);
    }

    void cancelDoesNotStopAnExchangeUnderWay()
    {
        Rig rig;
        rig.exchange.setHandler([](const HttpStub::Request &) {
            HttpStub::Response response = HttpStub::Response::json(200, R"({"ticket":"tk_1"})");
            // Delaying the response by 100 ms keeps the request in flight, so the cancel below
            // lands mid-exchange.
            response.delayMs = 100;
            return response;
        });
        const QString state = rig.signIn();
        rig.session->handleCallback(Rig::callback(QStringLiteral("c"), state));
        rig.session->cancelSignIn();
        // Cancel ends the wait at once. The exchange already under way still finishes and signs
        // in, which QTRY waits for.
        QVERIFY(!rig.session->waitingForBrowser());
        QTRY_COMPARE(rig.session->phase(), Session::Phase::ready);
    }

    void theVerifierNeverTravelsInPlainTextToAnotherMachine()
    {
        // An http address on another machine: the sign-in must end with the failed marker rather
        // than post the verifier there.
        Rig rig(QUrl(QStringLiteral("http://actions.example.com")));
        const QString state = rig.signIn();
        rig.session->handleCallback(Rig::callback(QStringLiteral("c"), state));
        QVERIFY(rig.finished());
        QCOMPARE(rig.session->signInError(), QStringLiteral("failed"));
        QVERIFY(rig.exchange.requests().isEmpty());
    }

    void theAppsAuthUrlsReachTheSession()
    {
        Rig rig;
        const QString state = rig.signIn();
        Router router;
        // attach gives the session the router; the second argument is null here.
        rig.session->attach(&router, nullptr);
        const std::optional<Destination> before = router.selection();
        // The app-wide URL opener recognises the auth callback and hands it to the session.
        openAppUrl(Rig::callback(QStringLiteral("c"), state), &router, rig.session.get());
        QVERIFY(rig.finished());
        QCOMPARE(rig.exchange.requests().size(), 1);
        // The selection is unchanged, so the callback URL was not handled as a navigation.
        QCOMPARE(router.selection(), before);
    }
};

// Runs with a non-GUI core application, since these tests create no widgets.
QTEST_GUILESS_MAIN(SessionSignInTest)
#include "tst_sessionsignin.moc"
