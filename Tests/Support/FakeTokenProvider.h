// A token provider for backend-client tests: hands out the tokens the test sets, counts calls,
// and lets the test push tokens through the callback the client gave at log-in.
#pragma once

#include "Platform/BackendClient.h"
#include "TarnuCore/Async.h"

#include <QStringList>

namespace tarnu {

class FakeTokenProvider final : public TokenProvider {
public:
    // What logIn answers; none: it throws the authentication-required error.
    std::optional<QString> token = QStringLiteral("token-1");
    // What successive refreshToken() calls answer; once empty they throw.
    QStringList refreshTokens;
    // When set, refreshToken() waits for the test to settle this instead.
    std::optional<Completion<QString>> pendingRefresh;

    int logInCalls = 0;
    int logOutCalls = 0;
    int refreshCalls = 0;

    QCoro::Task<QString> logIn(TokenCallback onToken) override
    {
        ++logInCalls;
        m_callback = std::move(onToken);
        if (!token)
            throw BackendError::authenticationRequired();
        // Copied first: QCoro moves out of an lvalue given to co_return.
        const QString answer = *token;
        co_return answer;
    }
    QCoro::Task<QString> logInFromCache(TokenCallback onToken) override { return logIn(std::move(onToken)); }
    void logOut() override { ++logOutCalls; }
    QCoro::Task<QString> refreshToken() override
    {
        ++refreshCalls;
        if (pendingRefresh) {
            const Completion<QString> answer = *pendingRefresh;
            co_return co_await answer;
        }
        if (refreshTokens.isEmpty())
            throw BackendError::authenticationRequired();
        co_return refreshTokens.takeFirst();
    }

    // Pushes a token (or none) the way a provider's refresher does.
    void push(std::optional<QString> next)
    {
        if (m_callback)
            m_callback(std::move(next));
    }

private:
    TokenCallback m_callback;
};

} // namespace tarnu
