// The sync endpoint: accepts sockets, runs functions for them and fans commits out to every socket.
#pragma once

#include "functions/Runner.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class QTcpSocket;
class QWebSocket;

namespace tarnu::devserver {

class DataSet;
class SyncSession;
class TokenSigner;
struct ServerEnv;

class SyncServer : public QObject {
    Q_OBJECT
public:
    SyncServer(DataSet &db, Runner &runner, const TokenSigner &signer, const ServerEnv &env);

    void accept(QWebSocket *socket, QTcpSocket *transport);

    DataSet &db() { return m_db; }
    Runner &runner() { return m_runner; }
    const ServerEnv &env() const { return m_env; }
    std::optional<Identity> verifyToken(const QString &token, QString *error) const;

    // Mutations are de-duplicated by (session id, request id): a repeat gets the stored response.
    std::optional<QJsonObject> storedResponse(const QString &sessionId, quint32 requestId) const;
    void storeResponse(const QString &sessionId, quint32 requestId, const QJsonObject &response);

    // Every socket but `origin` re-runs its subscriptions after a commit.
    void committed(SyncSession *origin);

    // Sockets, all or those of one session id (an empty filter matches all).
    QList<SyncSession *> sessions(const QString &sessionId = {}) const;
    QJsonArray describe() const;

private:
    DataSet &m_db;
    Runner &m_runner;
    const TokenSigner &m_signer;
    const ServerEnv &m_env;
    QList<QPointer<SyncSession>> m_sessions;
    QHash<QPair<QString, quint32>, QJsonObject> m_responses;
};

} // namespace tarnu::devserver
