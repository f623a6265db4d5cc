// The sync client's authentication: log-in through the token provider, tokens it pushes later,
// confirmation by the server, and a fresh token when the server refuses the current one.
#include "Platform/ConvexClient/ConvexClient.h"

#include "Platform/ConvexClient/Backoff.h"

#include <QCoreApplication>

namespace tarnu {

namespace {

// Fresh tokens the server may refuse in a row before the client stops authenticating.
constexpr int kMaxAuthAttempts = 2;

QCoro::Task<> done()
{
    co_return;
}

} // namespace

QCoro::Task<> ConvexClient::logIn()
{
    m_wantAuth = true;
    const quint64 generation = ++m_authGeneration;
    return runLogIn(QPointer<ConvexClient>(this), m_tokens, generation);
}

QCoro::Task<> ConvexClient::runLogIn(
    QPointer<ConvexClient> self, std::shared_ptr<TokenProvider> tokens, quint64 generation)
{
    // Built in their own statements: g++ 12 miscompiles a capturing lambda made inside co_await.
    TokenProvider::TokenCallback callback = self->tokenCallback(generation);
    QCoro::Task<QString> pending = tokens->logIn(std::move(callback));
    const QString result = co_await pending;
    if (!self)
        throw BackendError::client(BackendError::kClientGone);
    Completion<> confirmed = self->acceptLogIn(generation, tokens->extractToken(result));
    co_await confirmed;
}

Completion<> ConvexClient::acceptLogIn(quint64 generation, const QString &token)
{
    if (generation != m_authGeneration && !m_wantAuth)
        throw BackendError::authenticationRequired(); // logged out while the token was on its way
    if (generation == m_authGeneration) {
        // A newer log-in, when there is one, brings its own token; this one shares its outcome.
        m_authFailures = 0;
        if (m_token != token)
            setToken(token);
        else
            ensureConnected();
    }
    Completion<> confirmed;
    if (m_token && m_authConfirmed)
        confirmed.resolve();
    else
        m_authWaiters.push_back(confirmed);
    return confirmed;
}

QCoro::Task<> ConvexClient::logOut()
{
    ++m_authGeneration;
    m_wantAuth = false;
    m_tokens->logOut();
    // Requests made as the user who leaves end here, answered or not: none may be sent again
    // after a reconnect, when the client may be nobody or someone else. An answer that still
    // comes for one is ignored.
    const auto leaving = std::make_exception_ptr(BackendError::authenticationRequired());
    for (auto &[id, request] : std::exchange(m_requests, {}))
        request.completion.fail(leaving);
    clearToken(std::make_exception_ptr(BackendError::authenticationRequired()));
    return done();
}

TokenProvider::TokenCallback ConvexClient::tokenCallback(quint64 generation)
{
    const QPointer<ConvexClient> self(this);
    return [self, generation](std::optional<QString> token) {
        // The provider may call from its own thread: hop to the main thread before touching us.
        auto *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, generation, token = std::move(token)] {
                if (self)
                    self->onPushedToken(generation, token);
            },
            Qt::QueuedConnection);
    };
}

void ConvexClient::onPushedToken(quint64 generation, const std::optional<QString> &token)
{
    if (generation != m_authGeneration || !m_wantAuth)
        return; // from a refresher that a later log-in or a log-out has replaced
    if (!token)
        clearToken(std::make_exception_ptr(BackendError::authenticationRequired()));
    else if (token != m_token)
        setToken(*token);
}

void ConvexClient::setToken(const QString &token)
{
    m_token = token;
    m_authConfirmed = false;
    if (isOpen())
        sendAuthenticate();
    else
        ensureConnected();
}

void ConvexClient::sendAuthenticate()
{
    send(sync::encode(sync::Authenticate {m_token, m_identityVersion}));
    ++m_identityVersion;
    m_authSentOnSocket = true;
    m_authPending = true;
    m_authConfirmIdentity = m_identityVersion;
}

void ConvexClient::clearToken(std::exception_ptr reason)
{
    const bool serverHoldsToken = m_authSentOnSocket;
    m_token.reset();
    m_authPending = false;
    m_authConfirmed = false;
    m_authSentOnSocket = false;
    failAuthWaiters(reason);
    if (isOpen() && serverHoldsToken) {
        send(sync::encode(sync::Authenticate {std::nullopt, m_identityVersion}));
        ++m_identityVersion;
    }
}

void ConvexClient::failAuthWaiters(std::exception_ptr reason)
{
    for (auto &waiter : std::exchange(m_authWaiters, {}))
        waiter.fail(reason);
}

void ConvexClient::handleAuthError(const sync::AuthError &error)
{
    // The server closes the socket after an AuthError; the close alone brings a reconnect with
    // the current token. Only a refusal of that token itself calls for a fresh one.
    if (!m_token)
        return;
    if (error.authUpdateAttempted == false && m_authPending)
        return; // about the token before the one awaiting confirmation
    if (error.baseVersion && *error.baseVersion + 1 < m_identityVersion)
        return; // about an older token
    dropSocket();
    m_lastCloseReason = QStringLiteral("AuthError");
    if (++m_authFailures > kMaxAuthAttempts) {
        clearToken(std::make_exception_ptr(BackendError::authenticationRequired()));
        scheduleReconnect(sync::initialBackoffMs({}, true));
        return;
    }
    m_refreshingToken = true;
    setState(ConnectionState::WaitingToReconnect);
    const quint64 refresh = ++m_refresh;
    m_tokenTimer->start(m_options.tokenTimeoutMs);
    fireAndForget(runTokenRefresh(QPointer<ConvexClient>(this), m_tokens, m_authGeneration, refresh));
}

QCoro::Task<> ConvexClient::runTokenRefresh(
    QPointer<ConvexClient> self, std::shared_ptr<TokenProvider> tokens, quint64 generation, quint64 refresh)
{
    std::optional<QString> token;
    std::exception_ptr error;
    try {
        token = co_await tokens->refreshToken();
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        self->finishTokenRefresh(generation, refresh, std::move(token), error);
}

void ConvexClient::finishTokenRefresh(
    quint64 generation, quint64 refresh, std::optional<QString> token, std::exception_ptr error)
{
    if (!m_refreshingToken || refresh != m_refresh)
        return; // answered after its deadline: the client has moved on
    m_tokenTimer->stop();
    m_refreshingToken = false;
    if (generation == m_authGeneration && m_wantAuth) {
        if (token) {
            m_token = *token;
            m_authConfirmed = false;
        } else {
            clearToken(error ? error : std::make_exception_ptr(BackendError::authenticationRequired()));
        }
    }
    if (!m_socket)
        scheduleReconnect(sync::initialBackoffMs({}, true));
}

} // namespace tarnu
