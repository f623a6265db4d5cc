// A scripted loopback server for sync-client tests: the test plays the server message by
// message, and steps the client's timers by hand.
#pragma once

#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include "Platform/ConvexClient/ConvexClient.h"
#include "Platform/SyncProtocol.h"
#include "Support/ManualTimers.h"
#include "Support/Waits.h"

#include <algorithm>

namespace tarnu {

// Returns false from the enclosing bool function when the condition fails.
#define QTRY_VERIFY_WITH_TIMEOUT_RET(expr, timeout)                                                          \
    do {                                                                                                     \
        if (!QTest::qWaitFor([&] { return bool(expr); }, (timeout)))                                         \
            return false;                                                                                    \
    } while (false)

// The server side of the protocol, played by the test.
class ScriptedServer : public QObject {
public:
    ScriptedServer()
        : m_server(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode)
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                m_requests.append(socket->request());
                m_sockets.append(socket);
                connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                    m_received.append(
                        JSON::parse(text.toUtf8()).value_or(JSON(QStringLiteral("<not json>"))));
                });
            }
        });
    }

    QUrl deploymentUrl() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    qsizetype connections() const { return m_sockets.size(); }
    const QNetworkRequest &request(qsizetype i) const { return m_requests.at(i); }
    QWebSocket *socket() const { return m_sockets.isEmpty() ? nullptr : m_sockets.last(); }
    bool isConnected() const { return socket() && socket()->state() == QAbstractSocket::ConnectedState; }

    bool waitForConnections(qsizetype n)
    {
        QTRY_VERIFY_WITH_TIMEOUT_RET(connections() >= n, 5000);
        return true;
    }
    // The next message from the client, or null after 5 s.
    JSON next()
    {
        (void)QTest::qWaitFor([this] { return !m_received.isEmpty(); }, 5000);
        return m_received.isEmpty() ? JSON() : m_received.takeFirst();
    }
    // Waits until the client has read every frame sent so far and run the work they queued: the
    // client answers a ping after the frames before it. False when it does not answer.
    bool roundTrip()
    {
        test::runQueuedWork();
        QWebSocket *s = socket();
        if (!s || s->state() != QAbstractSocket::ConnectedState)
            return false;
        bool answered = false;
        const QMetaObject::Connection pong
            = connect(s, &QWebSocket::pong, this, [&answered] { answered = true; });
        s->ping();
        const bool ok = QTest::qWaitFor([&answered] { return answered; }, 5000);
        disconnect(pong);
        test::runQueuedWork();
        return ok;
    }
    // True when the client has nothing to send: it has read what was sent and run its queued work,
    // and what that work sent has arrived (a second ping is answered after it).
    bool quiet()
    {
        if (isConnected() && !(roundTrip() && roundTrip()))
            return false;
        test::runQueuedWork();
        return m_received.isEmpty();
    }
    void send(const QByteArray &frame) { socket()->sendTextMessage(QString::fromUtf8(frame)); }
    void drop() { socket()->abort(); }

private:
    QWebSocketServer m_server;
    QList<QWebSocket *> m_sockets;
    QList<QNetworkRequest> m_requests;
    QList<JSON> m_received;
};

inline QByteArray version(quint32 querySet, quint32 identity, quint64 ts)
{
    return QStringLiteral(R"({"querySet":%1,"identity":%2,"ts":"%3"})")
        .arg(querySet)
        .arg(identity)
        .arg(sync::encodeTimestamp(ts))
        .toUtf8();
}

inline QByteArray transition(
    const QByteArray &start, const QByteArray &end, const QByteArray &modifications = "[]")
{
    return R"({"type":"Transition","startVersion":)" + start + R"(,"endVersion":)" + end
        + R"(,"modifications":)" + modifications + R"(,"clientClockSkew":0,"serverTs":0})";
}

inline QByteArray updated(quint32 queryId, const QByteArray &value, const QByteArray &journal = "null")
{
    return QStringLiteral(R"({"type":"QueryUpdated","queryId":%1,"value":%2,"logLines":[],"journal":%3})")
        .arg(queryId)
        .arg(QString::fromUtf8(value), QString::fromUtf8(journal))
        .toUtf8();
}

inline QByteArray mutationOk(quint32 requestId, const QByteArray &result, quint64 ts)
{
    return QStringLiteral(
        R"({"type":"MutationResponse","requestId":%1,"success":true,"result":%2,"ts":"%3","logLines":[]})")
        .arg(requestId)
        .arg(QString::fromUtf8(result), sync::encodeTimestamp(ts))
        .toUtf8();
}

// Collects what a subscription hands out.
struct Stream {
    QList<JSON> values;
    QList<std::optional<BackendError>> ends;
    Subscription subscription;

    void open(ConvexClient &client, const QString &name, const std::optional<Args> &args = std::nullopt)
    {
        subscription = client.subscribe(
            name, args, [this](const JSON &value) { values.append(value); },
            [this](std::optional<BackendError> error) { ends.append(error); });
    }
};

} // namespace tarnu
