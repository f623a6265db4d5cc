/*
 * Holds every open sync socket, the shared data set, the function runner and the token signer.
 * accept wraps each socket in a SyncSession that it owns until the session emits finished. A
 * commit reported by one session makes every other live session re-run its subscriptions. A table
 * keyed by session id and request id keeps mutation responses so that repeats are answered from
 * it.
 */
#include "sync/SyncServer.h"

#include "Options.h"
#include "auth/Jwt.h"
#include "sync/SyncSession.h"

#include <QWebSocket>

namespace tarnu::devserver {

SyncServer::SyncServer(DataSet &db, Runner &runner, const TokenSigner &signer, const ServerEnv &env)
    : m_db(db)
    , m_runner(runner)
    , m_signer(signer)
    , m_env(env)
{
}

void SyncServer::accept(QWebSocket *socket, QTcpSocket *transport)
{
    // The session is parented to this server, so it is deleted with it if never finished.
    auto *session = new SyncSession(*this, socket, transport, m_env.options);
    session->setParent(this);
    m_sessions.append(session);
    // deleteLater rather than delete, since finished is emitted from inside the session's own
    // handler. m_sessions holds QPointers, so a session destroyed another way shows as null rather
    // than dangling.
    connect(session, &SyncSession::finished, this, [this, session] {
        m_sessions.removeAll(session);
        session->deleteLater();
    });
}

std::optional<Identity> SyncServer::verifyToken(const QString &token, QString *error) const
{
    // Token checks are delegated to the signer with the deployment's base URL.
    return m_signer.verifySessionToken(token, m_env.baseUrl, error);
}

std::optional<QJsonObject> SyncServer::storedResponse(const QString &sessionId, quint32 requestId) const
{
    // The key pairs the client's session id with the request id, so equal request ids from
    // different sessions never collide.
    const auto it = m_responses.constFind({sessionId, requestId});
    if (it == m_responses.constEnd())
        return std::nullopt;
    return *it;
}

void SyncServer::storeResponse(const QString &sessionId, quint32 requestId, const QJsonObject &response)
{
    m_responses.insert({sessionId, requestId}, response);
}

// origin is skipped because it has already sent its own transition; passing nullptr, as actions
// do, tells every session, the caller included.
void SyncServer::committed(SyncSession *origin)
{
    // Copy first: a socket may close (and leave the list) while it is told.
    const auto targets = m_sessions;
    for (const auto &session : targets) {
        // The null check covers sessions destroyed since the copy was taken.
        if (session && session != origin)
            session->pushChanges();
    }
}

QList<SyncSession *> SyncServer::sessions(const QString &sessionId) const
{
    QList<SyncSession *> result;
    for (const auto &session : m_sessions) {
        // An empty sessionId matches every live session; one client session id can match several
        // sockets after reconnects.
        if (session && (sessionId.isEmpty() || session->sessionId() == sessionId))
            result.append(session);
    }
    return result;
}

QJsonArray SyncServer::describe() const
{
    QJsonArray result;
    for (SyncSession *session : sessions())
        result.append(session->describe());
    return result;
}

} // namespace tarnu::devserver
