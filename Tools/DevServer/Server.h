// tarnu-devserver: one loopback port serving the sync socket, the sign-in pages, the auth service's
// frontend API, the update feed and the test hooks.
#pragma once

#include "Options.h"
#include "auth/AuthService.h"
#include "auth/Jwt.h"
#include "data/DataSet.h"
#include "functions/Runner.h"
#include "http/Http.h"
#include "sync/SyncServer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QWebSocketServer>

#include <memory>
#include <vector>

class QTcpSocket;

namespace tarnu::devserver {

// One group of HTTP routes; answers nullopt for a request that is not its own.
class Endpoint {
public:
    virtual ~Endpoint() = default;
    virtual std::optional<HttpResponse> handle(const HttpRequest &request) = 0;
};

class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(const Options &options, QObject *parent = nullptr);
    ~Server() override;

    // Loads the fixture and the template ids, then listens on 127.0.0.1.
    bool start(QString *error);
    quint16 port() const { return m_tcp.serverPort(); }

    ServerEnv &env() { return m_env; }
    DataSet &db() { return m_db; }
    Runner &runner() { return m_runner; }
    SyncServer &sync() { return m_sync; }
    const TokenSigner &signer() const { return m_signer; }
    AuthService &auth() { return m_auth; }

    void addEndpoint(std::unique_ptr<Endpoint> endpoint);

private:
    void acceptConnections();
    void readRequest(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const HttpResponse &response, bool headOnly = false);
    void acceptUpgraded();
    HttpResponse route(const HttpRequest &request);
    void loadTemplates();

    ServerEnv m_env;
    DataSet m_db;
    TokenSigner m_signer;
    Runner m_runner;
    SyncServer m_sync;
    AuthService m_auth;
    QTcpServer m_tcp;
    QWebSocketServer m_webSockets;
    QHash<quint16, QPointer<QTcpSocket>> m_upgrading;
    std::vector<std::unique_ptr<Endpoint>> m_endpoints;
};

} // namespace tarnu::devserver
