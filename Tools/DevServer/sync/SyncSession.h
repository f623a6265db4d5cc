// One client socket of the sync protocol: versions, subscriptions, identity, mutations, faults.
#pragma once

#include "functions/Registry.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <map>
#include <optional>

class QTcpSocket;
class QWebSocket;

namespace tarnu::devserver {

class SyncServer;
struct Options;

class SyncSession : public QObject {
    Q_OBJECT
public:
    SyncSession(SyncServer &server, QWebSocket *socket, QTcpSocket *transport, const Options &options);
    ~SyncSession() override;

    QString sessionId() const { return m_sessionId; }
    QJsonObject describe() const;

    // After a commit elsewhere: re-run the subscriptions and send what changed, if anything.
    void pushChanges();

    // Fault hooks.
    void drop();
    void closeWith(int code, const QString &reason);
    void setStalled(bool stalled);
    void expireToken(bool immediately);
    void sendMalformed(const QString &kind);
    void sendRaw(const QString &text);

Q_SIGNALS:
    void finished();

private:
    struct Query {
        QString path;
        QJsonValue args;
        QJsonValue journal = QJsonValue::Null;
        QString lastState; // what the client was last told: "v:<json>" or "e:<message>"
    };
    struct Version {
        quint32 querySet = 0;
        quint32 identity = 0;
        quint64 ts = 0;
    };

    void receive(const QString &text);
    void handle(const QString &text);
    void handleConnect(const QJsonObject &message);
    void handleModifyQuerySet(const QJsonObject &message);
    void handleAuthenticate(const QJsonObject &message);
    void handleMutation(const QJsonObject &message);
    void handleAction(const QJsonObject &message);

    // Sends one Transition from the last sent version; with `always` false only when something changed.
    void sendTransition(bool always);
    bool tokenStillValid();
    void send(const QJsonObject &message);
    void sendTransitionText(const QString &text);
    void sendText(const QString &text);
    void resume();
    void fatal(const QString &error);
    void authError(const QString &error, bool updateAttempted);
    void internalError();
    void writeCloseFrame(std::optional<quint16> code, const QString &reason);
    void ping();

    SyncServer &m_server;
    QPointer<QWebSocket> m_socket;
    QPointer<QTcpSocket> m_transport;
    QTimer m_pingTimer;
    QTimer m_socketPingTimer;
    QTimer m_idleTimer;
    // Set for browser clients, which take large transitions in chunks of this many bytes.
    int m_chunkBytes = 0;
    quint64 m_transitionCount = 0;

    bool m_connected = false;
    bool m_closing = false;
    QString m_sessionId;
    QString m_lastCloseReason; // as the client's Connect gave it
    std::optional<double> m_clockSkew;
    quint32 m_querySetVersion = 0;
    quint32 m_identityVersion = 0;
    Version m_sent;
    std::map<quint32, Query> m_queries;
    QList<quint32> m_removed;
    std::optional<Identity> m_identity;
    bool m_tokenRevoked = false;

    // While stalled nothing is read or sent; held messages and pushes run when the stall ends.
    bool m_stalled = false;
    bool m_pushPending = false;
    QStringList m_heldIncoming;
};

} // namespace tarnu::devserver
