#include "Tarnu/Session/ClerkAuth.h"

#include "Platform/AuthService.h"

namespace tarnu {

ClerkAuth::ClerkAuth(AuthService *service, std::shared_ptr<Clock> clock)
    : m_service(service)
    , m_clock(std::move(clock))
{
}

ClerkAuth::~ClerkAuth()
{
    cancelRefresher();
}

bool ClerkAuth::hasSession() const
{
    return m_service && m_service->hasSession();
}

QCoro::Task<QString> ClerkAuth::token(bool force)
{
    const QPointer<AuthService> service = m_service;
    if (!service || !service->hasSession())
        throw BackendError::authenticationRequired();
    QCoro::Task<std::optional<QString>> request
        = service->sessionToken(QString::fromLatin1(kTemplate), kExpirationBufferSeconds, force);
    const std::optional<QString> answer = co_await request;
    if (!answer || answer->isEmpty())
        throw BackendError::authenticationRequired();
    const QString token = *answer;
    co_return token;
}

QCoro::Task<QString> ClerkAuth::logIn(TokenCallback onToken)
{
    return runLogIn(weak_from_this(), std::move(onToken));
}

QCoro::Task<QString> ClerkAuth::logInFromCache(TokenCallback onToken)
{
    return runLogIn(weak_from_this(), std::move(onToken));
}

QCoro::Task<QString> ClerkAuth::runLogIn(std::weak_ptr<ClerkAuth> provider, TokenCallback onToken)
{
    const std::shared_ptr<ClerkAuth> self = provider.lock();
    if (!self)
        throw BackendError::authenticationRequired();
    const quint64 logOuts = self->m_logOuts;
    QCoro::Task<QString> request = self->token(false);
    const QString token = co_await request;
    // A log-out that came while the token was on its way wins: no refresher after a log-out.
    if (self->m_logOuts == logOuts)
        self->keepFresh(std::move(onToken));
    co_return token;
}

void ClerkAuth::logOut()
{
    ++m_logOuts;
    cancelRefresher();
}

QCoro::Task<QString> ClerkAuth::refreshToken()
{
    const std::shared_ptr<ClerkAuth> self = shared_from_this();
    QCoro::Task<QString> request = self->token(true);
    const QString token = co_await request;
    co_return token;
}

void ClerkAuth::cancelRefresher()
{
    if (!m_refresher)
        return;
    m_refresher->cancelled = true;
    m_refresher->wake.resolve();
}

void ClerkAuth::keepFresh(TokenCallback onToken)
{
    cancelRefresher();
    m_refresher = std::make_shared<Refresher>();
    ++m_refreshersStarted;
    fireAndForget(refresh(weak_from_this(), m_refresher, std::move(onToken), m_clock));
}

QCoro::Task<> ClerkAuth::refresh(std::weak_ptr<ClerkAuth> provider, std::shared_ptr<Refresher> refresher,
    TokenCallback onToken, std::shared_ptr<Clock> clock)
{
    while (!refresher->cancelled) {
        refresher->wake = clock->sleep(kRefreshInterval);
        const Completion<> wake = refresher->wake;
        co_await wake;
        // Held only for this turn: a sleeping refresher keeps nothing alive.
        const std::shared_ptr<ClerkAuth> self = provider.lock();
        if (!self || refresher->cancelled)
            co_return;
        std::optional<QString> fresh;
        try {
            QCoro::Task<QString> request = self->token(true);
            fresh = co_await request;
        } catch (...) {
        }
        // Nothing is pushed after a log-out, even for a request that was already under way.
        if (refresher->cancelled)
            co_return;
        if (fresh)
            onToken(fresh);
        else if (!self->hasSession())
            onToken(std::nullopt); // the session has ended: the client has no token any more
        // A failure while the session stands pushes nothing: the client keeps its last token.
    }
}

} // namespace tarnu
