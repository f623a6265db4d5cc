// The authentication service's frontend API client: the address a key names, the rotating client
// token, restoring a sign-in from the keyring, ticket sign-in, cached session tokens and sign-out.
#include <QSignalSpy>
#include <QtTest>

#include "Platform/AuthClient.h"
#include "Support/HttpStub.h"
#include "Support/MemoryCredentialStore.h"
#include "TarnuCore/JSON/JSON.h"

using namespace tarnu;

namespace {

// Runs a task to its end in a nested event loop (at most 10 s) and keeps its result or error.
template<typename T> struct Outcome {
    // Set only once the task has returned or thrown. A false value after finish() means the 10 s
    // wait ran out.
    bool done = false;
    // For a void task, the value `true` records that it completed without throwing.
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    // Holds whatever the task threw.
    std::exception_ptr error;

    // Rethrows the stored exception to recover it as an AuthError. No error, or any other
    // exception type, gives nullopt.
    std::optional<AuthError> authError() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const AuthError &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

// The result can only be read once the task has completed, so this waits by polling `done` while
// the event loop runs.
template<typename T> Outcome<T> finish(QCoro::Task<T> task)
{
    // Shared with the coroutine, so the Outcome stays alive even if the wait times out while the
    // coroutine is still suspended.
    auto outcome = std::make_shared<Outcome<T>>();
    // The lambda captures nothing and takes the task and the outcome as parameters. Parameters are
    // stored in the coroutine frame, whereas captures would live in the lambda temporary, which is
    // destroyed at the end of this statement.
    [](QCoro::Task<T> running, std::shared_ptr<Outcome<T>> out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await running;
                out->value = true;
            } else {
                out->value = co_await running;
            }
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    // On a timeout the incomplete outcome is still returned, and the test's checks of value or
    // error then fail.
    if (!QTest::qWaitFor([&] { return outcome->done; }, 10000))
        qWarning("task did not finish in time");
    return *outcome;
}

// Builds three base64url parts without padding. Only the payload's exp is meaningful to the
// client. `tag` fills the third part so that tokens with the same expiry still differ.
QByteArray jwtWithExpiry(qint64 exp, const QByteArray &tag = "a")
{
    // Base64url with the trailing '=' left off, as in the token format.
    const auto part = [](const QByteArray &json) {
        return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return part(R"({"alg":"RS256"})") + "."
        + part(R"({"sub":"user_1","exp":)" + QByteArray::number(exp) + "}") + "." + part(tag);
}

// The frontend API's native mode as far as the client uses it, with switches for failures.
class FakeFrontendApi {
public:
    // Replaces any handler on the stub, so every request goes to answer() from then on.
    explicit FakeFrontendApi(HttpStub &server)
    {
        server.setHandler([this](const HttpStub::Request &request) { return answer(request); });
    }

    // The client token the service hands out next (it rotates with every sign-in).
    int tokenSerial = 1;
    // Holds the client tokens answer() accepts in the raw authorization header. Tests add tokens
    // here to simulate a client the service already knows.
    QSet<QByteArray> validClientTokens;
    // The token endpoint requires this to be true. Sign-out clears it, and a test can clear it to
    // end the session from elsewhere.
    bool signedIn = false;
    bool clientDown = false; // GET /v1/client drops the connection
    bool tokenWithoutJwt = false; // token answers carry no jwt
    bool removeFails = false;
    // Becomes the exp of every JWT issued. Tests set it relative to the Rig clock.
    qint64 tokenExpiry = 0;
    // Counts the token requests that got past the authentication check. It also becomes each JWT's
    // tag, so every issued token is distinct.
    int tokensIssued = 0;
    QByteArray rotateOnClientTo; // GET /v1/client answers with this new client token

    // Without a session the client has an empty sessions list and no active session. With one it
    // has sess_1 for user_1, whose last name is null.
    static QByteArray clientJson(bool withSession)
    {
        if (!withSession)
            return R"({"object":"client","id":"client_1","sessions":[],"last_active_session_id":null})";
        return R"({"object":"client","id":"client_1","last_active_session_id":"sess_1","sessions":[)"
               R"({"object":"session","id":"sess_1","status":"active","user":)"
               R"({"id":"user_1","first_name":"Ada","last_name":null,"image_url":"https://img.example/ada.png"}}]})";
    }

private:
    HttpStub::Response answer(const HttpStub::Request &request)
    {
        // The client token travels bare in the authorization header, with no scheme prefix.
        const QByteArray token = request.header("authorization");
        const bool known = validClientTokens.contains(token);
        if (request.path == u"/v1/client" && request.method == "GET") {
            // The connection is dropped instead of answered, so the client sees a network failure
            // rather than an HTTP status.
            if (clientDown)
                return HttpStub::Response::dropped();
            // An unknown client token gets 401 authentication_invalid, which the tests use to make
            // the client forget a stored credential.
            if (!known)
                return HttpStub::Response::json(401, R"({"errors":[{"code":"authentication_invalid"}]})");
            auto response = HttpStub::Response::json(
                200, R"({"response":)" + clientJson(signedIn) + R"(,"client":null})");
            // The new token becomes valid here and is sent back in the Authorization response
            // header. The old token stays valid as well.
            if (!rotateOnClientTo.isEmpty()) {
                validClientTokens.insert(rotateOnClientTo);
                response.withHeader("Authorization", rotateOnClientTo);
            }
            return response;
        }
        if (request.path == u"/v1/client/sign_ins" && request.method == "POST") {
            // Only the ticket "good-ticket" is accepted. Any other ticket gets 422 ticket_invalid.
            if (!request.body.contains("ticket=good-ticket"))
                return HttpStub::Response::json(422, R"({"errors":[{"code":"ticket_invalid"}]})");
            signedIn = true;
            // Each successful sign-in issues a new token: client-token-1, then client-token-2, and
            // so on.
            const QByteArray issued = "client-token-" + QByteArray::number(tokenSerial++);
            validClientTokens.insert(issued);
            return HttpStub::Response::json(200,
                R"({"response":{"object":"sign_in","status":"complete",)"
                R"("created_session_id":"sess_1"},"client":)"
                    + clientJson(true) + "}")
                .withHeader("Authorization", issued);
        }
        if (request.path == u"/v1/client/sessions/sess_1/tokens/convex" && request.method == "POST") {
            // A token request must carry a known client token and find the session still signed
            // in. Otherwise it gets 401.
            if (!known || !signedIn)
                return HttpStub::Response::json(401, R"({"errors":[{"code":"authentication_invalid"}]})");
            ++tokensIssued;
            // The answer is a 200 with a token object but no jwt field.
            if (tokenWithoutJwt)
                return HttpStub::Response::json(200, R"({"object":"token"})");
            return HttpStub::Response::json(200,
                R"({"object":"token","jwt":")" + jwtWithExpiry(tokenExpiry, QByteArray::number(tokensIssued))
                    + "\"}");
        }
        // With removeFails set, the answer is 500 and signedIn stays true. Otherwise the session
        // ends.
        if (request.path == u"/v1/client/sessions/sess_1/remove" && request.method == "POST") {
            if (removeFails)
                return HttpStub::Response::json(500, "{}");
            signedIn = false;
            return HttpStub::Response::json(200,
                R"({"response":{"object":"session","status":"removed"},"client":)" + clientJson(false) + "}");
        }
        // Any other path or method gets 404.
        return HttpStub::Response::json(404, R"({"errors":[{"code":"resource_not_found"}]})");
    }
};

AuthOptions options()
{
    AuthOptions o;
    o.publishableKey = QStringLiteral("pk_test_MTI3LjAuMC4xOjgxODck");
    o.keychainService = QStringLiteral("app.tarnu.test");
    o.redirectUrl = QStringLiteral("app.tarnu.test://callback");
    o.callbackScheme = QStringLiteral("app.tarnu.test");
    return o;
}

// Builds the JSON the client keeps in the store: a client token and, with a session, a session id
// and user. This lets tests seed the keyring as if an earlier run had written it.
QByteArray storedCredential(const QByteArray &clientToken, bool withSession)
{
    if (!withSession)
        return R"({"clientToken":")" + clientToken + "\"}";
    return R"({"clientToken":")" + clientToken
        + R"(","sessionId":"sess_1","user":{"id":"user_1","image_url":"","first_name":"Ada","last_name":null}})";
}

} // namespace

// Every test builds its own Rig, so server state, keyring and clock never leak between tests.
class AuthClientTest : public QObject {
    Q_OBJECT

    struct Rig {
        // Declared before `api` because `api` takes a reference to it. Members are initialised in
        // declaration order.
        HttpStub server;
        FakeFrontendApi api {server};
        std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
        // A fake clock in seconds that the client reads through `now`. Tests advance it to move
        // tokens toward their expiry.
        qint64 clock = 1'000'000;
        // Held by pointer so that start() can replace the client, which simulates a restart
        // against the same server and keyring.
        std::unique_ptr<AuthClient> client;

        void start()
        {
            AuthClientOptions o;
            o.baseUrl = server.url();
            o.store = store;
            // Captures the Rig, not the value, so later changes to `clock` are seen by the running
            // client.
            o.now = [this] { return clock; };
            client = std::make_unique<AuthClient>(o);
            client->configure(options());
            // Loading finishes only after the stored credential has been read and, if there is
            // one, checked with the service. Tests that expect a load that never finishes do not
            // use start().
            QVERIFY(QTest::qWaitFor([this] { return client->isLoaded(); }, 5000));
        }
        // Fails the current test if the ticket sign-in throws or does not finish in time.
        void signIn()
        {
            const auto outcome = finish(client->signInWithTicket(QStringLiteral("good-ticket")));
            QVERIFY(outcome.value);
        }
    };

private Q_SLOTS:
    void publishableKeyNamesTheHost_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("url");
        // base64 of "quiet-otter-42.clerk.accounts.dev$", unpadded
        QTest::newRow("development") << "pk_test_cXVpZXQtb3R0ZXItNDIuY2xlcmsuYWNjb3VudHMuZGV2JA"
                                     << "https://quiet-otter-42.clerk.accounts.dev";
        QTest::newRow("production") << "pk_live_Y2xlcmsudGFybnUuYXBwJA"
                                    << "https://clerk.tarnu.app";
        QTest::newRow("with port") << "pk_test_MTI3LjAuMC4xOjgxODck"
                                   << "https://127.0.0.1:8187";
        QTest::newRow("no dollar") << "pk_test_Y2xlcmsudGFybnUuYXBw"
                                   << "";
        QTest::newRow("no dot") << "pk_test_bG9jYWxob3N0JA"
                                << "";
        QTest::newRow("two dollars") << "pk_test_Y2xlcmsudGFybnUuYXBwJCQ"
                                     << "";
        QTest::newRow("slash in host") << "pk_test_ZXZpbC5leGFtcGxlL3BhdGgk"
                                       << "";
        QTest::newRow("user info") << "pk_test_YUBldmlsLmV4YW1wbGUk"
                                   << "";
        QTest::newRow("other prefix") << "sk_test_Y2xlcmsudGFybnUuYXBwJA"
                                      << "";
        QTest::newRow("extra part") << "pk_test_x_Y2xlcmsudGFybnUuYXBwJA"
                                    << "";
        QTest::newRow("not base64") << "pk_test_!!!"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void publishableKeyNamesTheHost()
    {
        QFETCH(QString, key);
        QFETCH(QString, url);
        const std::optional<QUrl> found = AuthClient::frontendApiUrl(key);
        // Rejected keys give no URL. They are compared as an empty string, so every rejection row
        // expects "".
        QCOMPARE(found ? found->toString() : QString(), url);
    }

    void secretsTravelOverTlsOrStayOnThisMachine_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://clerk.tarnu.app" << true;
        QTest::newRow("wss") << "wss://tarnu.convex.cloud" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8187" << true;
        QTest::newRow("http loopback range") << "http://127.1.2.3" << true;
        QTest::newRow("http localhost") << "http://localhost:3000" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:80" << true;
        QTest::newRow("http elsewhere") << "http://example.com" << false;
        // The host only starts like a loopback address. It is a name, not an address, so it is
        // refused.
        QTest::newRow("http lookalike") << "http://127.evil.example" << false;
        // A private network address is not this machine, so it is refused.
        QTest::newRow("http private net") << "http://10.0.0.1" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        // A scheme alone does not qualify. There must also be a host.
        QTest::newRow("no host") << "https:///path" << false;
    }
    void secretsTravelOverTlsOrStayOnThisMachine()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isSecureOrLoopback(QUrl(url)), allowed);
    }

    void plainHttpOverrideToAnotherHostIsRefused()
    {
        AuthClientOptions o;
        // Plain http to a host that is not loopback.
        o.baseUrl = QUrl(QStringLiteral("http://auth.example.com"));
        o.store = std::make_shared<MemoryCredentialStore>();
        AuthClient client(o);
        client.configure(options());
        QTRY_VERIFY(client.isLoaded());
        // The refused override leaves the client with no base URL, instead of falling back to the
        // address the key names.
        QVERIFY(client.baseUrl().isEmpty());
        const auto outcome = finish(client.signInWithTicket(QStringLiteral("good-ticket")));
        // Without a base URL, sign-in fails as NotConfigured instead of making a request.
        QCOMPARE(outcome.authError()->kind(), AuthError::Kind::NotConfigured);
    }

    void nothingStoredMeansLoadedWithoutAskingTheService()
    {
        Rig rig;
        rig.start();
        QVERIFY(rig.client->isLoaded());
        QVERIFY(!rig.client->hasSession());
        // With an empty keyring there is nothing to check, so loading finishes without any request
        // to the service.
        QVERIFY(rig.server.requests().isEmpty());
        // The store could be read, so a sign-in can be remembered.
        QVERIFY(rig.client->remembersSignIn());
    }

    void ticketSignInStoresTheRotatingClientToken()
    {
        Rig rig;
        rig.start();
        QSignalSpy sessionSpy(rig.client.get(), &AuthService::sessionChanged);
        rig.signIn();

        const HttpStub::Request &request = rig.server.requests().last();
        // Native mode is requested through the query string.
        QCOMPARE(request.query, QStringLiteral("_is_native=1"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.body, QByteArray("strategy=ticket&ticket=good-ticket"));
        // The first sign-in has no client token yet, so it sends no authorization header.
        QVERIFY(!request.hasHeader("authorization"));
        QCOMPARE(request.header("clerk-api-version"), QByteArray(AuthClient::kApiVersion));

        QCOMPARE(rig.client->sessionId(), QStringLiteral("sess_1"));
        QCOMPARE(rig.client->user()->firstName, QStringLiteral("Ada"));
        QCOMPARE(rig.client->user()->lastName, std::nullopt);
        QCOMPARE(rig.client->user()->imageUrl, QStringLiteral("https://img.example/ada.png"));
        // sessionChanged is emitted once per sign-in.
        QCOMPARE(sessionSpy.count(), 1);

        // The keyring holds the credential as JSON. It is parsed here to check the token and the
        // session id separately.
        const std::optional<JSON> stored = JSON::parse(rig.store->secret.value_or(QByteArray()));
        QVERIFY(stored);
        QCOMPARE((*stored)["clientToken"].toString(), QStringLiteral("client-token-1"));
        QCOMPARE((*stored)["sessionId"].toString(), QStringLiteral("sess_1"));

        // Later requests carry the token raw, without a "Bearer" prefix.
        finish(rig.client->sessionToken(QStringLiteral("convex"), 10, false));
        QCOMPARE(rig.server.requests().last().header("authorization"), QByteArray("client-token-1"));
    }

    // The ticket ends in a recognisable suffix so the test can check that the error text never
    // repeats it.
    void aRejectedTicketLeavesNoSessionAndNoSecretInTheError()
    {
        Rig rig;
        rig.start();
        const auto outcome = finish(rig.client->signInWithTicket(QStringLiteral("spent-ticket-7f3a")));
        QVERIFY(outcome.error);
        QCOMPARE(outcome.authError()->kind(), AuthError::Kind::Rejected);
        QCOMPARE(outcome.authError()->status(), 422);
        QCOMPARE(outcome.authError()->code(), QStringLiteral("ticket_invalid"));
        // The ticket must not leak into the error message.
        QVERIFY(!QByteArray(outcome.authError()->what()).contains("7f3a"));
        QVERIFY(!rig.client->hasSession());
        QVERIFY(!rig.store->secret);
    }

    // The stored credential has no session. The session comes from the service's answer to GET
    // /v1/client, and that answer also rotates the token.
    void aRestartRestoresTheSessionFromTheKeyring()
    {
        Rig rig;
        rig.api.validClientTokens.insert("client-token-9");
        rig.api.signedIn = true;
        rig.api.rotateOnClientTo = "client-token-10";
        rig.store->secret = storedCredential("client-token-9", false);
        rig.start();

        // Restoring takes exactly one request, the GET of the client with the stored token.
        QCOMPARE(rig.server.requests().size(), 1);
        QCOMPARE(rig.server.requests().first().method, QByteArray("GET"));
        QCOMPARE(rig.server.requests().first().header("authorization"), QByteArray("client-token-9"));
        QCOMPARE(rig.client->sessionId(), QStringLiteral("sess_1"));
        // The rotated token replaces the stored one.
        QTRY_VERIFY(rig.store->secret && rig.store->secret->contains("client-token-10"));
    }

    // The keyring history records every write. One write after sign-in, and none after a restart
    // whose answer changes nothing, shows that the client compares before writing.
    void anUnchangedCredentialIsNotWrittenAgain()
    {
        Rig rig;
        rig.start();
        rig.signIn();
        QCOMPARE(rig.store->history.size(), 1);
        // Replaces the client with a new one reading the same keyring. The stub's session is still
        // active and no rotation is set.
        rig.start(); // the next run finds the same client and session
        QCOMPARE(rig.client->sessionId(), QStringLiteral("sess_1"));
        QCOMPARE(rig.server.requests().last().method, QByteArray("GET"));
        QCOMPARE(rig.store->history.size(), 1);
    }

    // "revoked" is not in validClientTokens, so GET /v1/client answers 401.
    void aClientTheServiceNoLongerKnowsIsForgotten()
    {
        Rig rig;
        rig.store->secret = storedCredential("revoked", true);
        rig.start();
        QVERIFY(!rig.client->hasSession());
        // The credential is removed after loading, so the check polls until the removal happens.
        QTRY_VERIFY(!rig.store->secret);
    }

    // start() is not used here because it waits for isLoaded(), which never becomes true while the
    // client endpoint drops connections.
    void anOfflineStartKeepsTheRememberedSessionUntilTheServiceAnswers()
    {
        Rig rig;
        rig.api.validClientTokens.insert("client-token-9");
        rig.api.signedIn = true;
        rig.api.clientDown = true;
        rig.store->secret = storedCredential("client-token-9", true);

        AuthClientOptions o;
        o.baseUrl = rig.server.url();
        o.store = rig.store;
        AuthClient client(o);
        QSignalSpy loadFinished(&client, &AuthClient::loadFinished);
        client.configure(options());
        // loadFinished is emitted even when the check with the service fails.
        QVERIFY(loadFinished.wait(5000));
        // Not loaded, yet the session and user from the keyring stay available.
        QVERIFY(!client.isLoaded());
        QCOMPARE(client.sessionId(), QStringLiteral("sess_1"));
        QCOMPARE(client.user()->firstName, QStringLiteral("Ada"));
        // The keyring keeps the credential: an unreachable service is no reason to drop it.
        QVERIFY(rig.store->secret);

        // A token request while unloaded first asks again; now the service answers.
        rig.api.clientDown = false;
        // The token request first repeats the client check. That check now succeeds, so the token
        // comes back and the client counts as loaded.
        const auto token = finish(client.sessionToken(QStringLiteral("convex"), 10, false));
        QVERIFY(token.value && *token.value);
        QVERIFY(client.isLoaded());
    }

    void sessionTokensAreCachedUntilTheBufferBeforeExpiry()
    {
        Rig rig;
        rig.start();
        rig.signIn();
        // The token expires 60 s after the current clock.
        rig.api.tokenExpiry = rig.clock + 60;

        const auto first = finish(rig.client->sessionToken(QStringLiteral("convex"), 10, false));
        QVERIFY(first.value && *first.value);
        QCOMPARE(rig.api.tokensIssued, 1);
        QVERIFY(rig.server.requests().last().path.endsWith(u"/sessions/sess_1/tokens/convex"));

        // After 49 s the token has 11 s left, which is more than the 10 s buffer passed in, so the
        // cached token is returned without a request.
        rig.clock += 49; // 11 s left
        const auto cached = finish(rig.client->sessionToken(QStringLiteral("convex"), 10, false));
        QCOMPARE(*cached.value, *first.value);
        QCOMPARE(rig.api.tokensIssued, 1);

        // Forcing skips the cache. The new token carries tag 2, so it differs from the first one.
        const auto forced = finish(rig.client->sessionToken(QStringLiteral("convex"), 10, true));
        QCOMPARE(rig.api.tokensIssued, 2);
        QVERIFY(*forced.value != *first.value);

        // After 50 s the token has 10 s left, equal to the buffer, which counts as inside it. The
        // next request fetches a third token.
        rig.clock += 1; // 10 s left: inside the buffer
        finish(rig.client->sessionToken(QStringLiteral("convex"), 10, false));
        QCOMPARE(rig.api.tokensIssued, 3);
    }

    void anAnswerWithoutJwtHasNoToken()
    {
        Rig rig;
        rig.start();
        rig.signIn();
        rig.api.tokenWithoutJwt = true;
        const auto token = finish(rig.client->sessionToken(QStringLiteral("convex"), 10, false));
        QVERIFY(token.value);
        // The task completes without an error but gives no token.
        QCOMPARE(*token.value, std::nullopt);
    }

    void aTokenRefusedBecauseTheSessionEndedElsewhereEndsItHere()
    {
        Rig rig;
        rig.start();
        rig.signIn();
        // The token endpoint now answers 401 while the client still holds the session.
        rig.api.signedIn = false; // ended from another device
        // Forced, so a request reaches the service even though a token could be cached.
        const auto token = finish(rig.client->sessionToken(QStringLiteral("convex"), 10, true));
        QCOMPARE(token.authError()->status(), 401);
        // A 401 from the token endpoint ends the local session too.
        QVERIFY(!rig.client->hasSession());
    }

    void noSessionMeansNoTokenRequest()
    {
        Rig rig;
        rig.start();
        const auto token = finish(rig.client->sessionToken(QStringLiteral("convex"), 10, false));
        QCOMPARE(token.authError()->kind(), AuthError::Kind::NotSignedIn);
        // Without a session the client fails early with NotSignedIn and sends nothing.
        QVERIFY(rig.server.requests().isEmpty());
    }

    void signOutForgetsTheSignInEvenWhenTheServiceFails_data()
    {
        QTest::addColumn<bool>("serviceFails");
        QTest::newRow("service removes the session") << false;
        QTest::newRow("service fails") << true;
    }
    void signOutForgetsTheSignInEvenWhenTheServiceFails()
    {
        QFETCH(bool, serviceFails);
        Rig rig;
        rig.start();
        rig.signIn();
        rig.api.removeFails = serviceFails;
        QSignalSpy sessionSpy(rig.client.get(), &AuthService::sessionChanged);

        const auto outcome = finish(rig.client->signOut());
        // The service's failure is reported to the caller, but in both cases everything local is
        // cleared below.
        QCOMPARE(bool(outcome.error), serviceFails);
        QCOMPARE(rig.server.requests().last().path, QStringLiteral("/v1/client/sessions/sess_1/remove"));
        QCOMPARE(rig.server.requests().last().header("authorization"), QByteArray("client-token-1"));
        QVERIFY(!rig.client->hasSession());
        QCOMPARE(rig.client->user(), std::nullopt);
        // sessionChanged is emitted exactly once, whether or not the service failed.
        QCOMPARE(sessionSpy.count(), 1);
        QVERIFY(!rig.store->secret);

        // A restart finds nothing to restore.
        rig.server.clearRequests();
        // Requests were cleared just before, so an empty list means this restart alone asked
        // nothing, because the keyring is empty.
        rig.start();
        QVERIFY(!rig.client->hasSession());
        QVERIFY(rig.server.requests().isEmpty());
    }

    // The store is unavailable from the start, so the session lives only in memory, and the stored
    // secret is never read or changed.
    void anUnreachableKeyringKeepsTheSignInInMemoryAndSaysSoOnce()
    {
        Rig rig;
        rig.store->unavailable = true;
        rig.store->secret = storedCredential("client-token-9", true);
        rig.start();
        // Nothing could be read: signed out, and the stored credential is left alone.
        QVERIFY(!rig.client->hasSession());
        // remembersSignIn() is false as soon as the keyring cannot be reached.
        QVERIFY(!rig.client->remembersSignIn());
        // Created after start(), so only the signals from the sign-ins below are counted.
        QSignalSpy told(rig.client.get(), &AuthService::signInNotRemembered);

        rig.signIn();
        QVERIFY(rig.client->hasSession());
        QCOMPARE(told.count(), 1);
        finish(rig.client->sessionToken(QStringLiteral("convex"), 10, false));
        // Requests use the token from this sign-in, not the unread one in the keyring.
        QCOMPARE(rig.server.requests().last().header("authorization"), QByteArray("client-token-1"));

        finish(rig.client->signOut());
        // A second sign-in after sign-out does not warn again: the warning is given once per
        // client.
        rig.signIn();
        QCOMPARE(told.count(), 1);
        // No write was attempted. The unreadable store keeps its original credential, including
        // client-token-9.
        QCOMPARE(rig.store->history.size(), 0);
        QVERIFY(rig.store->secret->contains("client-token-9"));
    }

    // The keyring answered at start but refuses the write of the new sign-in (locked meanwhile, or
    // the user declined to unlock it): the client says so rather than claim it is remembered.
    void aRefusedWriteIsNotTakenForARememberedSignIn()
    {
        Rig rig;
        rig.start();
        QVERIFY(rig.client->remembersSignIn());
        QSignalSpy told(rig.client.get(), &AuthService::signInNotRemembered);
        // The keyring becomes unavailable only after a successful start, so the refusal hits the
        // write of the new sign-in.
        rig.store->unavailable = true;

        rig.signIn();
        QVERIFY(rig.client->hasSession());
        // The write fails after sign-in has returned, so the test polls for the signal.
        QTRY_COMPARE(told.count(), 1);
        QVERIFY(!rig.client->remembersSignIn());
        QVERIFY(!rig.store->secret);
        // The refused write is not recorded as a write, and nothing was stored.
        QVERIFY(rig.store->history.isEmpty());
    }

    void aTokenWithoutClientBehindItIsForgotten()
    {
        Rig rig;
        rig.store->secret = storedCredential("client-token-9", true);
        // Replaces the FakeFrontendApi handler that the Rig installed. Every request now gets a
        // 200 whose response and client are both null.
        rig.server.setHandler([](const HttpStub::Request &) {
            return HttpStub::Response::json(200, R"({"response":null,"client":null})");
        });
        rig.start();
        QVERIFY(!rig.client->hasSession());
        // A token the service no longer backs with a client is removed from the keyring, although
        // the answer was a 200.
        QTRY_VERIFY(!rig.store->secret);
    }
};

QTEST_GUILESS_MAIN(AuthClientTest)
#include "tst_authclient.moc"
