// The backend client's token provider: session tokens of the authentication service for the
// template "convex", and a refresher that pushes a fresh one every 45 s until log-out.
#pragma once

#include "Platform/BackendClient.h"
#include "Tarnu/Base/Clock.h"

#include <QPointer>

#include <chrono>
#include <memory>

namespace tarnu {

class AuthService;

// Create with std::make_shared: the refresher holds the provider weakly.
class ClerkAuth final : public TokenProvider, public std::enable_shared_from_this<ClerkAuth> {
public:
    static constexpr std::chrono::seconds kRefreshInterval {45};
    static constexpr int kExpirationBufferSeconds = 10;
    static constexpr const char *kTemplate = "convex";

    ClerkAuth(AuthService *service, std::shared_ptr<Clock> clock);
    ~ClerkAuth() override;

    // A token from the service's cache (or a new one); on success the refresher (re)starts. Throws
    // the service's error, or BackendError::authenticationRequired() without a session or token.
    QCoro::Task<QString> logIn(TokenCallback onToken) override;
    QCoro::Task<QString> logInFromCache(TokenCallback onToken) override;
    // Stops the refresher; it pushes nothing more, even when it was already under way.
    void logOut() override;
    QString extractToken(const QString &logInResult) const override { return logInResult; }
    // A token that bypasses the service's cache.
    QCoro::Task<QString> refreshToken() override;

private:
    struct Refresher {
        bool cancelled = false;
        Completion<> wake; // the current sleep; completing it early wakes the refresher
    };

    static QCoro::Task<QString> runLogIn(std::weak_ptr<ClerkAuth> provider, TokenCallback onToken);
    static QCoro::Task<> refresh(std::weak_ptr<ClerkAuth> provider, std::shared_ptr<Refresher> refresher,
        TokenCallback onToken, std::shared_ptr<Clock> clock);
    QCoro::Task<QString> token(bool force);
    void keepFresh(TokenCallback onToken);
    void cancelRefresher();
    bool hasSession() const;

    // The suites read whether a refresher runs, and how many have been started, through it
    // (Tests/Support).
    friend struct ClerkAuthProbe;

    QPointer<AuthService> m_service;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Refresher> m_refresher;
    quint64 m_logOuts = 0;
    int m_refreshersStarted = 0; // in all, for the suites
};

} // namespace tarnu
