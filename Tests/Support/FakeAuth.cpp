/*
 * Implements the scripted authentication fake. Each setter changes one piece of state and emits
 * its change signal. The coroutine methods record every call and answer from fields the test fills
 * in. While holdTokens or holdSignOut is set, token requests and sign-outs are parked in deques of
 * completions, and only the matching release call resumes them. A QPointer taken before each wait
 * tells a resumed coroutine whether the fake was destroyed in the meantime.
 */
#include "Support/FakeAuth.h"

#include <QPointer>

namespace tarnu {

void FakeAuth::configure(const AuthOptions &configured)
{
    ++configureCalls;
    options = configured;
}

void FakeAuth::setLoaded(bool loaded)
{
    m_loaded = loaded;
    Q_EMIT loadedChanged();
}

void FakeAuth::setSession(std::optional<QString> sessionId)
{
    m_sessionId = std::move(sessionId);
    Q_EMIT sessionChanged();
}

void FakeAuth::setUser(std::optional<AuthUser> user)
{
    m_user = std::move(user);
    Q_EMIT userChanged();
}

void FakeAuth::reportNotRemembered()
{
    m_remembers = false;
    Q_EMIT signInNotRemembered();
}

void FakeAuth::releaseTokens()
{
    holdTokens = false;
    // std::exchange empties m_held before any waiter is resolved, so the loop walks a list that
    // nothing else appends to.
    for (auto &held : std::exchange(m_held, {}))
        held.resolve();
}

QCoro::Task<std::optional<QString>> FakeAuth::sessionToken(
    QString templateName, int expirationBufferSeconds, bool skipCache)
{
    const QPointer<FakeAuth> self(this);
    tokenRequests.append({templateName, expirationBufferSeconds, skipCache});
    // The number is the request's position in tokenRequests, fixed before any wait. The third
    // request defaults to "jwt-3" even when held requests are released out of order.
    const qsizetype number = tokenRequests.size();
    if (holdTokens) {
        Completion<> release;
        m_held.push_back(release);
        co_await release;
        // When the fake was destroyed while this request waited, the request fails as a transport
        // error and does not touch freed members.
        if (!self)
            throw AuthError(AuthError::Kind::Transport);
    }
    // The session is checked after the hold, so a session cleared while the request waited ends in
    // NotSignedIn.
    if (!m_sessionId)
        throw AuthError(AuthError::Kind::NotSignedIn);
    Answer answer = Answer::token(QStringLiteral("jwt-%1").arg(number));
    // Scripted answers are taken front first, in the order requests reach this point; after a
    // hold, that is the order they were released.
    if (!tokenAnswers.empty()) {
        answer = tokenAnswers.front();
        tokenAnswers.pop_front();
    }
    switch (answer.kind) {
    case Answer::Kind::Error:
        throw AuthError(AuthError::Kind::Rejected, 500);
    case Answer::Kind::Empty:
        co_return std::nullopt;
    case Answer::Kind::Token:
        break;
    }
    const QString token = answer.text;
    co_return token;
}

QCoro::Task<> FakeAuth::signInWithTicket(QString ticket)
{
    tickets.append(ticket);
    // The ticket is recorded before the failure check, so tickets also lists rejected attempts,
    // and a failed sign-in leaves the state unchanged.
    if (failSignIn)
        throw AuthError(AuthError::Kind::Rejected, 422, QStringLiteral("form_param_value_invalid"));
    // m_loaded is set without loadedChanged; only the session and user signals fire here.
    m_loaded = true;
    setSession(QStringLiteral("sess_fake"));
    setUser(userOnSignIn);
    co_return;
}

void FakeAuth::releaseSignOut()
{
    holdSignOut = false;
    for (auto &held : std::exchange(m_heldSignOuts, {}))
        held.resolve();
}

QCoro::Task<> FakeAuth::signOut()
{
    ++signOutCalls;
    if (holdSignOut) {
        // The service is still being told: the session stands until then.
        const QPointer<FakeAuth> self(this);
        Completion<> release;
        m_heldSignOuts.push_back(release);
        co_await release;
        // A sign-out whose fake was destroyed while it waited returns quietly instead of throwing.
        if (!self)
            co_return;
    }
    m_loaded = true;
    setSession(std::nullopt);
    setUser(std::nullopt);
    // Session and user are cleared before the failure is thrown, so a failing sign-out still ends
    // the session.
    if (failSignOut)
        throw AuthError(AuthError::Kind::Transport);
    co_return;
}

} // namespace tarnu
