/*
 * Signs this install in to a remote authentication service through its frontend API. It keeps a
 * rotating client token and the current session, fetches short-lived session tokens, and remembers
 * the credential in a credential store. configure sets the service address and the store once,
 * then starts restore, which reads the stored credential and calls load to ask the service what
 * the client still holds. Every network call goes through request, which attaches the client token
 * and replaces it from each answer. setSession and setLoaded emit change signals, and persist
 * writes the credential after each change. Coroutines keep a QPointer and check m_closing after
 * each await, because the object can be destroyed while they wait.
 */
#include "Platform/AuthClient.h"

#include "Platform/AuthWire.h"

#include "TarnuCore/JSON/JSON.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

namespace tarnu {

using authwire::errorCode;
using authwire::expiryOf;
using authwire::meansSignedOut;
using authwire::userFrom;

namespace {

// Encodes everything outside the unreserved characters, including '/', so an id always stays a
// single path segment.
QString pathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

AuthClient::AuthClient(AuthClientOptions options, QObject *parent)
    : AuthService(parent)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
{
    // The clock can be injected through the options; without one it uses the wall clock in seconds
    // since the epoch.
    if (!m_options.now)
        m_options.now = [] { return QDateTime::currentSecsSinceEpoch(); };
}

AuthClient::~AuthClient()
{
    // Requests still under way end now; their coroutines see m_closing and give up.
    m_closing = true;
    // The loop works on a copy, because a request resumed by the abort may remove its reply from
    // the set.
    const QSet<QNetworkReply *> replies = m_replies;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

// The key must have the form pk_test_ or pk_live_ followed by base64 text.
std::optional<QUrl> AuthClient::frontendApiUrl(const QString &publishableKey)
{
    const QStringList parts = publishableKey.split(u'_');
    if (parts.size() != 3 || parts[0] != u"pk" || (parts[1] != u"test" && parts[1] != u"live"))
        return std::nullopt;
    QByteArray encoded = parts[2].toLatin1();
    // Adds the padding that the key leaves out. Encoded text of 10 characters, for example, gets
    // two '=' to reach 12.
    while (encoded.size() % 4)
        encoded += '=';
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !decoded.decoded.endsWith('$'))
        return std::nullopt;
    const QByteArray host = decoded.decoded.chopped(1);
    // The decoded text must end in a single '$', which is dropped. What remains must contain a dot
    // and only letters, digits, '.', '-' and ':' before it becomes an https address.
    if (host.contains('$') || !host.contains('.'))
        return std::nullopt;
    for (const char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '-' || c == ':';
        if (!allowed)
            return std::nullopt;
    }
    const QUrl url(QStringLiteral("https://") + QString::fromLatin1(host), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void AuthClient::configure(const AuthOptions &options)
{
    // Only the first call has any effect.
    if (m_configured)
        return;
    m_configured = true;

    // An explicit base URL that fails these checks leaves the client unconfigured: the key is not
    // tried as a fallback, and request then throws NotConfigured.
    if (!m_options.baseUrl.isEmpty()) {
        if (isSecureOrLoopback(m_options.baseUrl) && m_options.baseUrl.scheme().startsWith(u"http"))
            m_base = m_options.baseUrl;
    } else if (const std::optional<QUrl> fromKey = frontendApiUrl(options.publishableKey)) {
        m_base = *fromKey;
    }
    m_store = m_options.store;
    if (!m_store && !options.keychainService.isEmpty())
        m_store = std::make_shared<Keychain>(options.keychainService, QString::fromLatin1(kCredentialKey));
    // With no store, no sign-in can be remembered from the start.
    if (!m_store)
        m_remembers = false;

    // The task runs until its first suspension and is not awaited. Completion shows up through
    // loadedChanged.
    restore();
}

qint64 AuthClient::now() const
{
    return m_options.now();
}

QCoro::Task<> AuthClient::restore()
{
    QPointer<AuthClient> self(this);
    // With nowhere to ask or nothing to read, the state is final at once.
    if (m_base.isEmpty() || !m_store) {
        setLoaded();
        co_return;
    }
    std::shared_ptr<CredentialStore> store = m_store;
    const CredentialStore::ReadResult stored = co_await store->read();
    if (!self || self->m_closing)
        co_return;
    if (stored.status == CredentialStore::Status::Unavailable)
        m_remembers = false;
    // m_stored mirrors what the store holds, so that persist can skip writing an unchanged
    // credential.
    if (stored.status == CredentialStore::Status::Ok)
        m_stored = stored.secret;
    // A sign-in that happened while the keyring was being read wins over what it held.
    if (stored.status == CredentialStore::Status::Ok && m_clientToken.isEmpty())
        restoreCredential(stored.secret);
    if (m_clientToken.isEmpty()) {
        setLoaded();
        co_return;
    }
    // Failures of load are left for the next token request to find out again.
    try {
        co_await load();
    } catch (...) {
    }
}

QCoro::Task<> AuthClient::load()
{
    QPointer<AuthClient> self(this);
    // A call made while a load is running waits for that load to finish rather than sending a
    // second request.
    if (m_loading) {
        co_await qCoro(this, &AuthClient::loadFinished);
        co_return;
    }
    m_loading = true;
    try {
        const Answer answer = co_await request("GET", QStringLiteral("/client"));
        if (!self || self->m_closing)
            co_return;
        const std::optional<JSON> body = JSON::parse(answer.body);
        // A successful answer whose response is not an object means the token has no client left,
        // so everything is forgotten locally.
        if (answer.status == 200 && body && body->isObject()) {
            const JSON client = (*body)["response"];
            // No client behind the token: the service does not know it (any more).
            if (client.isObject())
                applyClient(client);
            else
                forgetLocally();
            setLoaded();
            persist();
        } else if (meansSignedOut(answer.status, errorCode(answer.body))) {
            forgetLocally();
            setLoaded();
            persist();
        }
        // Anything else (the service is down, rate limits): the stored state stays as it was and
        // is looked at again when a token is next asked for.
    } catch (const AuthError &) {
        if (!self)
            co_return;
    }
    m_loading = false;
    Q_EMIT loadFinished();
}

QCoro::Task<AuthClient::Answer> AuthClient::request(QByteArray verb, QString path, QByteArray formBody)
{
    if (m_base.isEmpty())
        throw AuthError(AuthError::Kind::NotConfigured);
    QPointer<AuthClient> self(this);

    QUrl url = m_base;
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/v1") + path, QUrl::StrictMode);
    url.setQuery(QStringLiteral("_is_native=1"));

    QNetworkRequest request(url);
    request.setTransferTimeout(m_options.requestTimeoutMs);
    // The client token must reach only the address it belongs to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("clerk-api-version", kApiVersion);
    if (!m_clientToken.isEmpty())
        request.setRawHeader("Authorization", m_clientToken);
    // A null body sends no Content-Type. The empty but non-null body that the token and sign-out
    // calls pass still gets the form type.
    if (!formBody.isNull())
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));

    QNetworkReply *reply = m_network->sendCustomRequest(request, verb, formBody);
    m_replies.insert(reply);
    co_await reply;
    // On the closing path the reply is still released, and the caller sees a transport error.
    if (!self || self->m_closing) {
        if (self)
            m_replies.remove(reply);
        reply->deleteLater();
        throw AuthError(AuthError::Kind::Transport);
    }
    m_replies.remove(reply);
    reply->deleteLater();

    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer arrived, for example after a timeout or an abort.
    if (answer.status == 0)
        throw AuthError(AuthError::Kind::Transport);
    // The client token rotates: every answer that carries one replaces the stored one; an empty
    // value (or a bare "Bearer") clears it.
    if (reply->hasRawHeader("Authorization")) {
        // A token that arrives on an error answer replaces the stored one as well.
        const QByteArray token = reply->rawHeader("Authorization").trimmed();
        m_clientToken = (token.isEmpty() || token == "Bearer") ? QByteArray() : token;
    }
    answer.body = reply->readAll();
    co_return answer;
}

void AuthClient::applyClient(const JSON &client)
{
    if (auto current = authwire::currentSession(client))
        setSession(current->sessionId, std::move(current->user));
    else
        setSession(std::nullopt, std::nullopt);
}

// Cached tokens belong to one session, so they are dropped when it changes. Each signal fires only
// for what changed, and only after both fields are set.
void AuthClient::setSession(std::optional<QString> sessionId, std::optional<AuthUser> user)
{
    const bool sessionDiffers = sessionId != m_sessionId;
    const bool userDiffers = user != m_user;
    if (sessionDiffers)
        m_tokens.clear();
    m_sessionId = std::move(sessionId);
    m_user = std::move(user);
    if (sessionDiffers)
        Q_EMIT sessionChanged();
    if (userDiffers)
        Q_EMIT userChanged();
}

// loadedChanged fires once for the object's lifetime.
void AuthClient::setLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Q_EMIT loadedChanged();
}

void AuthClient::forgetLocally()
{
    m_clientToken.clear();
    m_tokens.clear();
    setSession(std::nullopt, std::nullopt);
}

QByteArray AuthClient::credential() const
{
    authwire::StoredCredential stored {m_clientToken, std::nullopt};
    // The session is written only when both its id and its user are known; otherwise only the
    // token is kept.
    if (m_sessionId && m_user)
        stored.session = authwire::CurrentSession {*m_sessionId, *m_user};
    return authwire::writeCredential(stored);
}

// An unreadable secret changes nothing.
void AuthClient::restoreCredential(const QByteArray &secret)
{
    auto stored = authwire::readCredential(secret);
    if (!stored)
        return;
    m_clientToken = stored->clientToken;
    if (stored->session)
        setSession(stored->session->sessionId, std::move(stored->session->user));
}

void AuthClient::noteNotRemembered()
{
    m_remembers = false;
    // The signal fires at most once, and only while signed in.
    if (m_sessionId && !m_toldNotRemembered) {
        m_toldNotRemembered = true;
        Q_EMIT signInNotRemembered();
    }
}

// Writes the current credential, or removes it when there is none. Writes never overlap: a change
// made during a write is written right after it, so the keyring ends with the latest state.
QCoro::Task<> AuthClient::persist()
{
    if (!m_store) {
        if (m_sessionId)
            noteNotRemembered();
        co_return;
    }
    if (m_persisting) {
        m_persistAgain = true;
        co_return;
    }
    QPointer<AuthClient> self(this);
    std::shared_ptr<CredentialStore> store = m_store;
    m_persisting = true;
    // A persist call made during an await only sets m_persistAgain, so this loop runs again with
    // the newer credential. Inside the do-while, continue jumps to that test. When the store is
    // unavailable, m_stored keeps its old value, so the next change is tried again.
    do {
        m_persistAgain = false;
        const QByteArray secret = credential();
        // The keyring is written only when the credential changed: a write may ask the user to
        // unlock it.
        if (secret == m_stored)
            continue;
        // Two statements: g++ 12 miscompiles a conditional expression with co_await in it.
        CredentialStore::Status status;
        if (secret.isEmpty())
            status = co_await store->remove();
        else
            status = co_await store->write(secret);
        if (!self)
            co_return;
        if (status == CredentialStore::Status::Unavailable)
            noteNotRemembered();
        else
            m_stored = secret;
    } while (m_persistAgain);
    m_persisting = false;
}

QCoro::Task<std::optional<QString>> AuthClient::sessionToken(
    QString templateName, int expirationBufferSeconds, bool skipCache)
{
    QPointer<AuthClient> self(this);
    // Only an offline start with a remembered session waits for load. Without a session, the call
    // fails at once.
    if (!m_loaded && m_sessionId) {
        // Started offline with a remembered session: find out first whether it still stands.
        co_await load();
        if (!self || self->m_closing)
            throw AuthError(AuthError::Kind::Transport);
    }
    if (!m_sessionId)
        throw AuthError(AuthError::Kind::NotSignedIn);
    const QString sessionId = *m_sessionId;
    const QString cacheKey = sessionId + u'\n' + templateName;
    if (!skipCache) {
        const auto cached = m_tokens.constFind(cacheKey);
        // A cached token is used only if it still has the buffer left. Take expiresAt 1000 and
        // buffer 10: at now 985 it is reused, and at 995 a new one is fetched.
        if (cached != m_tokens.cend() && cached->expiresAt - expirationBufferSeconds > now())
            co_return cached->jwt;
    }

    const QString path = QStringLiteral("/client/sessions/%1/tokens/%2")
                             .arg(pathSegment(sessionId), pathSegment(templateName));
    const Answer answer = co_await request("POST", path, QByteArray(""));
    if (!self || self->m_closing)
        throw AuthError(AuthError::Kind::Transport);
    if (answer.status != 200) {
        const QString code = errorCode(answer.body);
        if (meansSignedOut(answer.status, code)) {
            // The session may have ended elsewhere: ask the service what still stands.
            co_await load();
        }
        throw AuthError(AuthError::Kind::Rejected, answer.status, code);
    }
    const std::optional<JSON> body = JSON::parse(answer.body);
    if (!body || !body->isObject())
        throw AuthError(AuthError::Kind::Invalid, answer.status);
    const QString jwt = (*body)["jwt"].toString();
    if (jwt.isEmpty())
        co_return std::nullopt;
    // The token is cached only if the session did not change during the request and its expiry can
    // be read.
    if (const std::optional<qint64> expiry = expiryOf(jwt); expiry && m_sessionId == sessionId)
        m_tokens.insert(cacheKey, CachedToken {jwt, *expiry});
    co_return jwt;
}

QCoro::Task<> AuthClient::signInWithTicket(QString ticket)
{
    QPointer<AuthClient> self(this);
    // The ticket is percent-encoded, so characters such as '&' cannot start another form field.
    const QByteArray form = "strategy=ticket&ticket=" + QUrl::toPercentEncoding(ticket);
    const Answer answer = co_await request("POST", QStringLiteral("/client/sign_ins"), form);
    if (!self || self->m_closing)
        throw AuthError(AuthError::Kind::Transport);
    if (answer.status != 200)
        throw AuthError(AuthError::Kind::Rejected, answer.status, errorCode(answer.body));
    const std::optional<JSON> body = JSON::parse(answer.body);
    if (!body || !body->isObject())
        throw AuthError(AuthError::Kind::Invalid, answer.status);
    const JSON signIn = (*body)["response"];
    const QString created = signIn["created_session_id"].toString();
    // The answer must also have carried a client token in its header, or the sign-in could not be
    // remembered.
    if (signIn["status"].toString() != u"complete" || created.isEmpty() || m_clientToken.isEmpty())
        throw AuthError(AuthError::Kind::Invalid, answer.status);

    JSON client = (*body)["client"];
    if (!client.isObject())
        client = (*body)["meta"]["client"];
    applyClient(client);
    // When the session is not found in the client, an empty AuthUser still marks the user as
    // known.
    if (m_sessionId != created) {
        // The piggy-backed client did not name the new session as the current one; the session
        // is current all the same, and its user is whatever the client says of it.
        std::optional<AuthUser> user;
        for (const JSON &session : client["sessions"]) {
            if (session["id"].toString() == created)
                user = userFrom(session["user"]);
        }
        setSession(created, user ? user : std::optional<AuthUser>(AuthUser {}));
    }
    setLoaded();
    co_await persist();
}

QCoro::Task<> AuthClient::signOut()
{
    QPointer<AuthClient> self(this);
    std::optional<AuthError> failure;
    // The service is asked to end the session only when there is a session and a token to send.
    if (m_sessionId && !m_clientToken.isEmpty()) {
        const QString path = QStringLiteral("/client/sessions/%1/remove").arg(pathSegment(*m_sessionId));
        try {
            const Answer answer = co_await request("POST", path, QByteArray(""));
            if (answer.status != 200)
                failure = AuthError(AuthError::Kind::Rejected, answer.status, errorCode(answer.body));
        } catch (const AuthError &error) {
            failure = error;
        }
        if (!self)
            co_return;
    }
    // Signed out here whatever the service said: nothing of this sign-in is kept, so the next start
    // cannot bring it back.
    forgetLocally();
    // An error from the service is thrown only after the local state is cleared and persisted.
    setLoaded();
    co_await persist();
    if (failure)
        throw *failure;
}

} // namespace tarnu
