// An in-process authentication service for unit tests: the test sets whether it has loaded, the
// session and the user, and scripts the answers to token requests, ticket sign-in and sign-out.
//
//     auto auth = std::make_shared<FakeAuth>();
//     auth->setLoaded(true);
//     auth->setSession("sess_1");
//     auth->tokenAnswers = {FakeAuth::Answer::token("jwt-1"), FakeAuth::Answer::empty()};
//     ... session.start() ...
//     QCOMPARE(auth->tokenRequests.first().skipCache, false);
#pragma once

#include "Platform/AuthService.h"
#include "TarnuCore/Async.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <optional>

namespace tarnu {

class FakeAuth final : public AuthService {
    Q_OBJECT
public:
    struct TokenRequest {
        QString templateName;
        int expirationBufferSeconds = 0;
        bool skipCache = false;
    };
    // One scripted answer to a token request.
    struct Answer {
        enum class Kind { Token, Empty, Error } kind = Kind::Token;
        QString text;
        static Answer token(QString text) { return {Kind::Token, std::move(text)}; }
        static Answer empty() { return {Kind::Empty, {}}; }
        static Answer error() { return {Kind::Error, {}}; }
    };

    // ---- AuthService
    void configure(const AuthOptions &options) override;
    bool isLoaded() const override { return m_loaded; }
    std::optional<QString> sessionId() const override { return m_sessionId; }
    std::optional<AuthUser> user() const override { return m_user; }
    QCoro::Task<std::optional<QString>> sessionToken(
        QString templateName, int expirationBufferSeconds, bool skipCache) override;
    QCoro::Task<> signInWithTicket(QString ticket) override;
    QCoro::Task<> signOut() override;
    bool remembersSignIn() const override { return m_remembers; }

    // ---- State
    void setLoaded(bool loaded);
    void setSession(std::optional<QString> sessionId);
    void setUser(std::optional<AuthUser> user);
    // Tells the session once that the sign-in could not be stored.
    void reportNotRemembered();

    // ---- Configuration
    int configureCalls = 0;
    AuthOptions options;

    // ---- Tokens
    // Answered in order; once used up, every request gets "jwt-<n>" (n counting requests from 1).
    std::deque<Answer> tokenAnswers;
    QList<TokenRequest> tokenRequests;
    // While true, token requests wait until releaseTokens().
    bool holdTokens = false;
    void releaseTokens();

    // ---- Ticket sign-in: succeeds with session "sess_fake" (and `userOnSignIn`) unless an error is set.
    QStringList tickets;
    bool failSignIn = false;
    AuthUser userOnSignIn {QStringLiteral("user_fake"), QStringLiteral("Ada"), QStringLiteral("Lovelace"),
        QStringLiteral("https://img.example/ada.png")};

    // ---- Sign-out: the session ends either way; throws when failSignOut.
    int signOutCalls = 0;
    bool failSignOut = false;
    // While true, sign-out waits (with the session still current) until releaseSignOut().
    bool holdSignOut = false;
    void releaseSignOut();

private:
    bool m_loaded = false;
    std::optional<QString> m_sessionId;
    std::optional<AuthUser> m_user;
    bool m_remembers = true;
    std::deque<Completion<>> m_held;
    std::deque<Completion<>> m_heldSignOuts;
};

} // namespace tarnu
