// Sign-in against tarnu-devserver: the web page, the PKCE exchange, the auth service's frontend
// API in native mode, and the session tokens the sync socket accepts.
#include <QtTest>

#include <QCryptographicHash>
#include <QUrlQuery>

#include "DevServer/DevServerHarness.h"

using namespace tarnu::testing;

namespace {

// Encodes with the URL-safe alphabet and drops the trailing '=' padding, so the text can sit in a
// query string without escaping. A 32-byte input gives 43 characters instead of 44.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Derives the challenge the server stores for a sign-in: the SHA-256 digest of the verifier's
// UTF-8 bytes, in unpadded base64url. The verifier itself is never sent to the sign-in page, only
// this hash.
QString challengeFor(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

// A fixed 43-character verifier shared by the helpers, so every default sign-in binds the same
// challenge and any exchange that sends this value is expected to match.
const QString kVerifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");

// Reads the payload of a compact JWT without checking its signature. Any token that does not split
// into exactly three dot-separated parts gives an empty object. A payload that is not a JSON
// object also gives an empty object, because QJsonDocument::fromJson then yields a null document.
// The claim comparisons in the tests then fail instead of crashing.
QJsonObject jwtClaims(const QString &jwt)
{
    const QStringList parts = jwt.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(
        QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding))
        .object();
}

// Builds an application/x-www-form-urlencoded body. Each value is percent-encoded before QUrlQuery
// sees it, so characters such as '+', '&' or '=' inside a ticket reach the server literally
// instead of being read as form syntax or as a space.
QByteArray form(const QList<QPair<QString, QString>> &items)
{
    QUrlQuery query;
    for (const auto &[key, value] : items)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return query.query(QUrl::FullyEncoded).toLatin1();
}

// Sent with every frontend API call, which takes form bodies. Callers copy it before appending an
// Authorization entry, so the shared list stays a single header.
const QList<QPair<QByteArray, QByteArray>> kFormHeader {
    {"Content-Type", "application/x-www-form-urlencoded"}};

} // namespace

// All test functions share one dev server started in initTestCase. State the server keeps, such as
// spent codes, tickets and clients, therefore carries over between tests; each test makes its own
// fresh sign-ins instead of relying on earlier ones.
class DevServerAuthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    // Runs before every test and data row. signInPageCanAnswerWithTheUrl switches the page to
    // answering with a body, and without this reset signInCode in later tests would find no
    // location header and return an empty code.
    void init()
    {
        m_server.post(
            QStringLiteral("/_test/sign-in-mode"), {{QStringLiteral("mode"), QStringLiteral("redirect")}});
    }

    void signInPageRedirectsToTheApplication();
    void signInPageRefusesBadRequests_data();
    void signInPageRefusesBadRequests();
    void signInPageCanAnswerWithTheUrl();
    void exchangeChecksTheVerifier_data();
    void exchangeChecksTheVerifier();
    void codesAreSpentByAnyAttempt();
    void browserSignInReachesTheSyncSocket();
    void frontendApiRules_data();
    void frontendApiRules();
    void signInRotatesTheClientToken();
    void signOutEndsTheSession();
    void throttledRequestsSayWhenToRetry();
    void sessionTokensExpireOnTheSocket();

private:
    // The code of a fresh sign-in bound to the challenge of `verifier`.
    QString signInCode(const QString &verifier = kVerifier)
    {
        // Depends on redirect mode, set in init: the code is taken from the Location header of the
        // 302. If the header is missing, the query lookup yields an empty string rather than
        // failing here.
        const HttpResult page = m_server.request("GET",
            QStringLiteral("/sign-in/desktop?provider=oauth_google&challenge=%1&state=s1")
                .arg(challengeFor(verifier)));
        return QUrlQuery(QUrl(QString::fromUtf8(page.headers.value("location"))))
            .queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    }
    // Sends the body as compact JSON to the PKCE exchange endpoint. The tests read the status and
    // the JSON reply, where success carries "ticket" and failure carries "error".
    HttpResult exchange(const QJsonObject &body)
    {
        return m_server.request("POST", QStringLiteral("/desktop-auth/exchange"),
            QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    // Chains a fresh sign-in with a matching-verifier exchange. Any failure along the way shows up
    // as an empty ticket string, which the callers check or trip over in the next request.
    QString ticket()
    {
        return exchange({{QStringLiteral("code"), signInCode()}, {QStringLiteral("verifier"), kVerifier}})
            .json()
            .value(QStringLiteral("ticket"))
            .toString();
    }
    // Signs in with a ticket; returns (client token, session id).
    QPair<QString, QString> signInWithTicket(const QString &ticketText, const QString &clientToken = {})
    {
        // A default, empty clientToken still adds an Authorization entry, with an empty value.
        auto headers = kFormHeader;
        headers.append({"Authorization", clientToken.toLatin1()});
        // The ticket strategy in native mode: the reply's authorization header carries the client
        // token to use from then on, and the JSON response names the newly created session.
        const HttpResult result = m_server.request("POST", QStringLiteral("/v1/client/sign_ins?_is_native=1"),
            form({{QStringLiteral("strategy"), QStringLiteral("ticket")},
                {QStringLiteral("ticket"), ticketText}}),
            headers);
        // Both halves come back empty if the sign-in fails: a missing header gives empty bytes,
        // and a missing JSON path gives an empty string.
        return {QString::fromLatin1(result.headers.value("authorization")),
            result.json()
                .value(QStringLiteral("response"))
                .toObject()
                .value(QStringLiteral("created_session_id"))
                .toString()};
    }
    // Every frontend API request goes through here with the form content type and the given client
    // token as Authorization, even when the token is empty.
    HttpResult fapi(const QByteArray &method, const QString &path, const QString &clientToken,
        const QByteArray &body = {})
    {
        auto headers = kFormHeader;
        headers.append({"Authorization", clientToken.toLatin1()});
        return m_server.request(method, path, body, headers);
    }

    DevServerProcess m_server;
};

// The state holds characters that are special in URLs and forms; it is percent-encoded on the way
// in and must come back decoded and unchanged in the callback.
void DevServerAuthTest::signInPageRedirectsToTheApplication()
{
    // The state comes back exactly, whatever it holds.
    const QString state = QStringLiteral("a+b/c=d&e f");
    const HttpResult page = m_server.request("GET",
        QStringLiteral("/sign-in/desktop?provider=oauth_apple&challenge=%1&state=%2")
            .arg(challengeFor(kVerifier), QString::fromLatin1(QUrl::toPercentEncoding(state))));
    QCOMPARE(page.status, 302);
    const QUrl location(QString::fromUtf8(page.headers.value("location")), QUrl::StrictMode);
    QVERIFY(location.isValid());
    QCOMPARE(location.scheme(), QStringLiteral("tarnu"));
    QCOMPARE(location.host(), QStringLiteral("auth"));
    QCOMPARE(location.path(), QStringLiteral("/callback"));
    const QUrlQuery query(location);
    QCOMPARE(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), state);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // 43 characters is the unpadded base64url length of 32 bytes, and the URL-safe alphabet rules
    // out '+', '/' and '='.
    QCOMPARE(code.size(), 43);
    QVERIFY(!code.contains(QLatin1Char('+')) && !code.contains(QLatin1Char('/'))
        && !code.contains(QLatin1Char('=')));
    // Two sign-ins get two codes.
    QVERIFY(signInCode() != code);
}

void DevServerAuthTest::signInPageRefusesBadRequests_data()
{
    QTest::addColumn<QString>("query");
    const QString challenge = challengeFor(kVerifier);
    QTest::newRow("no challenge") << QStringLiteral("state=s");
    QTest::newRow("short challenge") << QStringLiteral("challenge=abc&state=s");
    // 42 characters plus an encoded '=' decode to the expected 43 characters. This row checks that
    // a padded challenge is refused even at the right length.
    QTest::newRow("challenge with padding")
        << QStringLiteral("challenge=%1%3D&state=s").arg(challenge.left(42));
    QTest::newRow("no state") << QStringLiteral("challenge=%1").arg(challenge);
    // Every other parameter is valid here, so the 400 can only come from the user value.
    QTest::newRow("unknown user") << QStringLiteral("challenge=%1&state=s&user=nobody").arg(challenge);
}

void DevServerAuthTest::signInPageRefusesBadRequests()
{
    QFETCH(QString, query);
    const HttpResult page = m_server.request("GET", QStringLiteral("/sign-in/desktop?") + query);
    QCOMPARE(page.status, 400);
    // A refused request must not redirect at all, so no code ever reaches the application for a
    // bad request.
    QVERIFY(!page.headers.contains("location"));
}

void DevServerAuthTest::signInPageCanAnswerWithTheUrl()
{
    // Body mode: the page answers 200 with the callback URL as its body instead of redirecting.
    // init restores redirect mode before the next test.
    m_server.post(QStringLiteral("/_test/sign-in-mode"), {{QStringLiteral("mode"), QStringLiteral("body")}});
    // No provider parameter is sent here, yet the code in the body must still exchange
    // successfully.
    const HttpResult page = m_server.request(
        "GET", QStringLiteral("/sign-in/desktop?challenge=%1&state=xyz").arg(challengeFor(kVerifier)));
    QCOMPARE(page.status, 200);
    const QUrl callback(QString::fromUtf8(page.body));
    QCOMPARE(callback.scheme(), QStringLiteral("tarnu"));
    QCOMPARE(QUrlQuery(callback).queryItemValue(QStringLiteral("state")), QStringLiteral("xyz"));
    const QString code = QUrlQuery(callback).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    QCOMPARE(exchange({{QStringLiteral("code"), code}, {QStringLiteral("verifier"), kVerifier}}).status, 200);
}

void DevServerAuthTest::exchangeChecksTheVerifier_data()
{
    // Rows that omit the placeholder, such as "unknown code", leave the body as it is, though a
    // sign-in is still made for them.
    QTest::addColumn<QString>("body"); // "%code%" stands for a fresh code
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("matching verifier")
        << QStringLiteral("{\"code\":\"%code%\",\"verifier\":\"%1\"}").arg(kVerifier) << 200 << QString();
    // Only the first character differs, so the verifier keeps its length and form but hashes to a
    // different challenge.
    QTest::newRow("other verifier") << QStringLiteral("{\"code\":\"%code%\",\"verifier\":\"%1\"}")
                                           .arg(QString(kVerifier).replace(0, 1, QLatin1Char('e')))
                                    << 400 << QStringLiteral("invalid_grant");
    // Passes the stored challenge itself; the server must hash the verifier rather than compare it
    // to the challenge directly.
    QTest::newRow("challenge sent as verifier")
        << QStringLiteral("{\"code\":\"%code%\",\"verifier\":\"%1\"}").arg(challengeFor(kVerifier)) << 400
        << QStringLiteral("invalid_grant");
    QTest::newRow("unknown code") << QStringLiteral("{\"code\":\"nope\",\"verifier\":\"%1\"}").arg(kVerifier)
                                  << 400 << QStringLiteral("invalid_grant");
    // Malformed or incomplete bodies give invalid_request, while well-formed bodies with a wrong
    // code or verifier give invalid_grant.
    QTest::newRow("verifier missing")
        << QStringLiteral("{\"code\":\"%code%\"}") << 400 << QStringLiteral("invalid_request");
    QTest::newRow("code not a string") << QStringLiteral("{\"code\":12,\"verifier\":\"%1\"}").arg(kVerifier)
                                       << 400 << QStringLiteral("invalid_request");
    QTest::newRow("array body") << QStringLiteral("[\"%code%\"]") << 400 << QStringLiteral("invalid_request");
    QTest::newRow("not JSON") << QStringLiteral("code=%code%") << 400 << QStringLiteral("invalid_request");
}

void DevServerAuthTest::exchangeChecksTheVerifier()
{
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    // Each row consumes a fresh code, so no row is affected by a code that an earlier row spent.
    body.replace(QStringLiteral("%code%"), signInCode());
    const HttpResult result
        = m_server.request("POST", QStringLiteral("/desktop-auth/exchange"), body.toUtf8());
    QCOMPARE(result.status, status);
    // A failed exchange must name its error and must never leak a ticket alongside it.
    if (status == 200) {
        QVERIFY(result.json().value(QStringLiteral("ticket")).isString());
        QVERIFY(!result.json().value(QStringLiteral("ticket")).toString().isEmpty());
    } else {
        QCOMPARE(result.json().value(QStringLiteral("error")).toString(), error);
        QVERIFY(!result.json().contains(QStringLiteral("ticket")));
    }
}

void DevServerAuthTest::codesAreSpentByAnyAttempt()
{
    const QString code = signInCode();
    const QJsonObject right {{QStringLiteral("code"), code}, {QStringLiteral("verifier"), kVerifier}};
    QCOMPARE(exchange(right).status, 200);
    // The same correct request fails the second time: a code is single-use.
    QCOMPARE(exchange(right).status, 400);

    // A wrong guess spends the code too, so it cannot be tried again.
    const QString guessed = signInCode();
    // The guessed verifier has the real length of 43 characters, so the refusal comes from the
    // hash mismatch, not from a length check. The later correct attempt then still fails.
    QCOMPARE(exchange({{QStringLiteral("code"), guessed},
                          {QStringLiteral("verifier"), QString(43, QLatin1Char('a'))}})
                 .status,
        400);
    QCOMPARE(
        exchange({{QStringLiteral("code"), guessed}, {QStringLiteral("verifier"), kVerifier}}).status, 400);
}

// Covers the full path from page and exchange to ticket sign-in, a convex template token, and the
// sync socket using that token.
void DevServerAuthTest::browserSignInReachesTheSyncSocket()
{
    const QString ticketText = ticket();
    QVERIFY(!ticketText.isEmpty());
    const auto [clientToken, sessionId] = signInWithTicket(ticketText);
    QVERIFY(!clientToken.isEmpty());
    // The client token comes from the response header; the session id must carry the sess_ prefix.
    QVERIFY(sessionId.startsWith(QLatin1String("sess_")));

    const HttpResult token = fapi("POST",
        QStringLiteral("/v1/client/sessions/%1/tokens/convex?_is_native=1").arg(sessionId), clientToken);
    QCOMPARE(token.status, 200);
    QCOMPARE(token.json().value(QStringLiteral("object")).toString(), QStringLiteral("token"));
    const QString jwt = token.json().value(QStringLiteral("jwt")).toString();
    const QJsonObject claims = jwtClaims(jwt);
    // The issuer must equal the server's own HTTP base, and the audience must be "convex"; the
    // refused-token check at the end relies on that audience.
    QCOMPARE(claims.value(QStringLiteral("iss")).toString(), m_server.httpBase());
    QCOMPARE(claims.value(QStringLiteral("aud")).toString(), QStringLiteral("convex"));
    QCOMPARE(claims.value(QStringLiteral("sub")).toString(), QStringLiteral("user_demo"));
    QCOMPARE(claims.value(QStringLiteral("sid")).toString(), sessionId);
    // With default settings a token lasts exactly 60 seconds. sessionTokensExpireOnTheSocket
    // changes this with --token-lifetime.
    QCOMPARE(claims.value(QStringLiteral("exp")).toDouble() - claims.value(QStringLiteral("iat")).toDouble(),
        60.0);
    QCOMPARE(claims.value(QStringLiteral("name")).toString(), QStringLiteral("Layla Haddad"));

    SyncSocket socket;
    // The socket must be opened, then connect its session, then authenticate, and only after that
    // subscribe, in this order.
    QVERIFY(socket.open(m_server.syncUrl()));
    socket.connectSession();
    socket.authenticate(jwt, 0);
    socket.subscribe(0,
        {QJsonObject {
            {QStringLiteral("queryId"), 0}, {QStringLiteral("udfPath"), QStringLiteral("users:getMe")}}});
    // One Transition per message: the token's confirmation, then the query set.
    QCOMPARE(socket.nextNonPing()
                 ->value(QStringLiteral("endVersion"))
                 .toObject()
                 .value(QStringLiteral("identity"))
                 .toInt(),
        1);
    // Modification 0 of the second Transition carries the users:getMe result for queryId 0.
    auto transition = socket.nextNonPing();
    QCOMPARE(modification(*transition, 0)
                 .value(QStringLiteral("value"))
                 .toObject()
                 .value(QStringLiteral("name"))
                 .toString(),
        QStringLiteral("Layla Haddad"));

    socket.mutate(0, QStringLiteral("users:ensureUser"));
    // A mutation reply comes first, then a Transition. Ensuring the existing user changes nothing
    // the query returns, so that Transition carries no modifications.
    const auto ensured = socket.nextNonPing();
    QCOMPARE(ensured->value(QStringLiteral("success")).toBool(), true);
    QCOMPARE(ensured->value(QStringLiteral("result")).toObject().value(QStringLiteral("email")).toString(),
        QStringLiteral("layla@example.invalid"));
    QVERIFY(socket.nextNonPing()->value(QStringLiteral("modifications")).toArray().isEmpty());

    // The name is sent with leading and trailing spaces; the expected value has them trimmed, so
    // the server trims before storing.
    socket.mutate(1, QStringLiteral("users:syncCurrentUserProfile"),
        {{QStringLiteral("name"), QStringLiteral("  ليلى حداد ")}});
    QCOMPARE(socket.nextNonPing()->value(QStringLiteral("success")).toBool(), true);
    // The rename reaches the subscribed users:getMe query as a fresh modification, after the
    // mutation's own success reply.
    transition = socket.nextNonPing();
    QCOMPARE(modification(*transition, 0)
                 .value(QStringLiteral("value"))
                 .toObject()
                 .value(QStringLiteral("name"))
                 .toString(),
        QStringLiteral("ليلى حداد"));
    // Posts to the test reset hook once the rename has been checked. The client token and session
    // are reused right after it for the default-token request.
    m_server.post(QStringLiteral("/_test/reset"));

    // The default token (no template) carries no "convex" audience and the socket refuses it.
    const HttpResult plain = fapi(
        "POST", QStringLiteral("/v1/client/sessions/%1/tokens?_is_native=1").arg(sessionId), clientToken);
    QCOMPARE(plain.status, 200);
    SyncSocket refused;
    QVERIFY(refused.open(m_server.syncUrl()));
    refused.connectSession();
    refused.authenticate(plain.json().value(QStringLiteral("jwt")).toString(), 0);
    QCOMPARE(refused.nextNonPing()->value(QStringLiteral("type")).toString(), QStringLiteral("AuthError"));
}

void DevServerAuthTest::frontendApiRules_data()
{
    QTest::addColumn<QByteArray>("method");
    // The "%s" placeholder is replaced with the session id of a sign-in made for each row.
    QTest::addColumn<QString>("path"); // "%s" stands for a live session id
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // Without _is_native=1, the frontend API refuses even an authorised request.
    QTest::newRow("not native") << QByteArray("GET") << QStringLiteral("/v1/client") << true << 400
                                << QStringLiteral("native_api_disabled");
    // The only success row: a GET of the client without a token returns 200 with a null response,
    // because no client is attached.
    QTest::newRow("client without token")
        << QByteArray("GET") << QStringLiteral("/v1/client?_is_native=1") << false << 200 << QString();
    QTest::newRow("token without client token")
        << QByteArray("POST") << QStringLiteral("/v1/client/sessions/%s/tokens/convex?_is_native=1") << false
        << 401 << QStringLiteral("authentication_invalid");
    QTest::newRow("unknown template")
        << QByteArray("POST") << QStringLiteral("/v1/client/sessions/%s/tokens/other?_is_native=1") << true
        << 404 << QStringLiteral("resource_not_found");
    QTest::newRow("unknown session") << QByteArray(
        "POST") << QStringLiteral("/v1/client/sessions/sess_nope/tokens/convex?_is_native=1")
                                     << true << 404 << QStringLiteral("resource_not_found");
    QTest::newRow("unknown endpoint") << QByteArray("GET") << QStringLiteral("/v1/nothing?_is_native=1")
                                      << true << 404 << QStringLiteral("resource_not_found");
}

void DevServerAuthTest::frontendApiRules()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, withToken);
    QFETCH(int, status);
    QFETCH(QString, code);
    // Every row signs in again, so each one has a live session and client token of its own.
    const auto [clientToken, sessionId] = signInWithTicket(ticket());
    path.replace(QStringLiteral("%s"), sessionId);
    const HttpResult result = fapi(method, path, withToken ? clientToken : QString());
    QCOMPARE(result.status, status);
    // An empty expected code marks the success row. All other rows must return a non-empty errors
    // array whose first entry has the expected code and a message.
    if (code.isEmpty()) {
        QVERIFY(result.json().value(QStringLiteral("response")).isNull());
    } else {
        const QJsonObject error = result.json().value(QStringLiteral("errors")).toArray().first().toObject();
        QCOMPARE(error.value(QStringLiteral("code")).toString(), code);
        QVERIFY(!error.value(QStringLiteral("message")).toString().isEmpty());
    }
}

// Shows that a client token stops working once a sign-in happens on its client, and that a ticket
// can be used only once.
void DevServerAuthTest::signInRotatesTheClientToken()
{
    // An empty client first, then a sign-in on it: the token that came with the client stops working.
    const HttpResult created = fapi("PUT", QStringLiteral("/v1/client?_is_native=1"), QString());
    const QString first = QString::fromLatin1(created.headers.value("authorization"));
    QVERIFY(!first.isEmpty());
    const QString clientId
        = created.json().value(QStringLiteral("response")).toObject().value(QStringLiteral("id")).toString();
    QCOMPARE(fapi("GET", QStringLiteral("/v1/client?_is_native=1"), first)
                 .json()
                 .value(QStringLiteral("response"))
                 .toObject()
                 .value(QStringLiteral("id"))
                 .toString(),
        clientId);

    // Sending the first token makes the sign-in attach to the existing client. The reply must
    // carry a new, different token.
    const auto [second, sessionId] = signInWithTicket(ticket(), first);
    QVERIFY(!second.isEmpty() && second != first);
    // The old token now resolves to no client at all: the response is null rather than an error
    // status.
    QVERIFY(fapi("GET", QStringLiteral("/v1/client?_is_native=1"), first)
                .json()
                .value(QStringLiteral("response"))
                .isNull());
    // Through the new token, the client keeps its id, and its last active session is the one just
    // created.
    const QJsonObject client = fapi("GET", QStringLiteral("/v1/client?_is_native=1"), second)
                                   .json()
                                   .value(QStringLiteral("response"))
                                   .toObject();
    QCOMPARE(client.value(QStringLiteral("id")).toString(), clientId);
    QCOMPARE(client.value(QStringLiteral("last_active_session_id")).toString(), sessionId);
    // The session should be active, carry the demo user, and already hold a last-issued JWT.
    const QJsonObject session = client.value(QStringLiteral("sessions")).toArray().first().toObject();
    QCOMPARE(session.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
    QCOMPARE(session.value(QStringLiteral("user")).toObject().value(QStringLiteral("first_name")).toString(),
        QStringLiteral("Layla"));
    QVERIFY(!session.value(QStringLiteral("last_active_token"))
                 .toObject()
                 .value(QStringLiteral("jwt"))
                 .toString()
                 .isEmpty());

    // A ticket signs in once.
    const QString used = ticket();
    QVERIFY(!signInWithTicket(used).first.isEmpty());
    // This copy of the headers has no Authorization entry, so the retry does not depend on any
    // client token.
    auto headers = kFormHeader;
    const HttpResult again = m_server.request("POST", QStringLiteral("/v1/client/sign_ins?_is_native=1"),
        form({{QStringLiteral("strategy"), QStringLiteral("ticket")}, {QStringLiteral("ticket"), used}}),
        headers);
    // A spent ticket gives 422, and the error points at the "ticket" parameter.
    QCOMPARE(again.status, 422);
    QCOMPARE(again.json()
                 .value(QStringLiteral("errors"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("meta"))
                 .toObject()
                 .value(QStringLiteral("param_name"))
                 .toString(),
        QStringLiteral("ticket"));
}

// Covers removing one session and then deleting the whole client.
void DevServerAuthTest::signOutEndsTheSession()
{
    const auto [clientToken, sessionId] = signInWithTicket(ticket());
    // Removing a session answers 200 with the session marked "removed".
    const HttpResult removed = fapi(
        "POST", QStringLiteral("/v1/client/sessions/%1/remove?_is_native=1").arg(sessionId), clientToken);
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.json()
                 .value(QStringLiteral("response"))
                 .toObject()
                 .value(QStringLiteral("status"))
                 .toString(),
        QStringLiteral("removed"));
    const QJsonObject client = fapi("GET", QStringLiteral("/v1/client?_is_native=1"), clientToken)
                                   .json()
                                   .value(QStringLiteral("response"))
                                   .toObject();
    // The client survives with no sessions and no last active session, and token requests for the
    // removed session give 404.
    QVERIFY(client.value(QStringLiteral("last_active_session_id")).isNull());
    QVERIFY(client.value(QStringLiteral("sessions")).toArray().isEmpty());
    QCOMPARE(fapi("POST", QStringLiteral("/v1/client/sessions/%1/tokens/convex?_is_native=1").arg(sessionId),
                 clientToken)
                 .status,
        404);

    // Forgetting the client entirely (a POST with _method=DELETE, as browsers send it).
    QCOMPARE(fapi("POST", QStringLiteral("/v1/client?_is_native=1&_method=DELETE"), clientToken).status, 200);
    QVERIFY(fapi("GET", QStringLiteral("/v1/client?_is_native=1"), clientToken)
                .json()
                .value(QStringLiteral("response"))
                .isNull());
}

// Sets a throttle with a count of 1 and a retryAfter of 3. One request is then refused with 429,
// and the value 3 comes back in the retry-after header; the request after it succeeds again.
void DevServerAuthTest::throttledRequestsSayWhenToRetry()
{
    m_server.post(QStringLiteral("/_test/auth-throttle"),
        {{QStringLiteral("count"), 1}, {QStringLiteral("retryAfter"), 3}});
    // Any frontend API request can be throttled, even a tokenless GET of the client.
    const HttpResult throttled = fapi("GET", QStringLiteral("/v1/client?_is_native=1"), QString());
    QCOMPARE(throttled.status, 429);
    QCOMPARE(throttled.headers.value("retry-after"), QByteArray("3"));
    QCOMPARE(fapi("GET", QStringLiteral("/v1/client?_is_native=1"), QString()).status, 200);
}

// Runs a separate server with a three-second token lifetime, so the expiry can be reached within
// the test without changing the shared server's 60-second default.
void DevServerAuthTest::sessionTokensExpireOnTheSocket()
{
    DevServerProcess shortLived;
    QVERIFY(shortLived.start({QStringLiteral("--token-lifetime"), QStringLiteral("3")}));
    // Gets the session token from the short-lived server through its harness; its exp and iat must
    // be exactly 3 seconds apart.
    const QString jwt = shortLived.token();
    const QJsonObject claims = jwtClaims(jwt);
    QCOMPARE(
        claims.value(QStringLiteral("exp")).toDouble() - claims.value(QStringLiteral("iat")).toDouble(), 3.0);
    SyncSocket socket;
    QVERIFY(socket.open(shortLived.syncUrl()));
    socket.connectSession();
    socket.authenticate(jwt, 0);
    // A Transition right after authenticating confirms the token was accepted while still valid.
    QCOMPARE(socket.nextNonPing()->value(QStringLiteral("type")).toString(), QStringLiteral("Transition"));
    // Once the clock reaches the expiry (whole seconds), the next function call finds the token
    // expired.
    const qint64 expiry = qint64(claims.value(QStringLiteral("exp")).toDouble());
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() >= expiry, 10000);
    // Expiry is noticed on the next function call: a mutation sent after the token lapsed gets
    // AuthError instead of a result.
    socket.mutate(0, QStringLiteral("demo:increment"));
    const auto error = socket.nextNonPing();
    QCOMPARE(error->value(QStringLiteral("type")).toString(), QStringLiteral("AuthError"));
    // Only one authenticate was ever sent, before expiry, so the error must not report an auth
    // update attempt. The server then closes the socket.
    QCOMPARE(error->value(QStringLiteral("authUpdateAttempted")).toBool(), false);
    QVERIFY(socket.waitClosed());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(DevServerAuthTest)
#include "tst_devserverauth.moc"
