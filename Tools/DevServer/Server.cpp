/*
 * Runs the HTTP side of the dev server on one loopback port. Each TCP connection is read until a
 * full request head is buffered, then either answered and closed, or, for a WebSocket upgrade to a
 * sync path, handed to the QWebSocketServer. Plain requests go through the registered endpoints in
 * order. Upgraded connections come back through acceptUpgraded, which pairs each QWebSocket with
 * its TCP transport by peer port before SyncServer takes both. start has to succeed first, since
 * it loads the data set, accounts and templates the handlers read.
 */
#include "Server.h"

#include "sync/ClientVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace tarnu::devserver {

namespace {

// Dynamic property set once a socket has been answered or handed off; later readyRead calls and
// the request timeout both check it, so a socket is answered at most once.
const char *const kHandled = "tarnuHandled";
constexpr int kRequestTimeoutMs = 30000;

// Accepts "/api/sync" and versioned forms such as "/api/1.2.3/sync"; a version holding a slash, as
// in "/api/1/2/sync", does not match.
bool isSyncPath(const QString &path)
{
    static const QRegularExpression versioned(QStringLiteral("^/api/[0-9A-Za-z.+-]+/sync$"));
    return path == QLatin1String("/api/sync") || versioned.match(path).hasMatch();
}

} // namespace

// Members are built in declaration order, so m_env, m_db and m_signer exist before m_runner,
// m_sync and m_auth take references to them; m_env's other fields stay empty until start fills
// them.
Server::Server(const Options &options, QObject *parent)
    : QObject(parent)
    , m_env {options, {}, {}, {}}
    , m_runner(m_db, m_env)
    , m_sync(m_db, m_runner, m_signer, m_env)
    , m_auth(m_signer, m_env)
    , m_webSockets(QStringLiteral("tarnu-devserver"), QWebSocketServer::NonSecureMode)
{
    connect(&m_tcp, &QTcpServer::newConnection, this, &Server::acceptConnections);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &Server::acceptUpgraded);
}

Server::~Server() = default;

void Server::addEndpoint(std::unique_ptr<Endpoint> endpoint)
{
    m_endpoints.push_back(std::move(endpoint));
}

bool Server::start(QString *error)
{
    // The fixed moment has to be set before load, because the fixture's relative times are worked
    // out from it while loading.
    m_db.holdNow(m_env.options.nowMs);
    if (!m_db.load(m_env.options.fixture, error))
        return false;
    m_auth.loadAccounts(m_db);
    loadTemplates();
    // Loopback only: this server hands out sign-ins to anyone who asks.
    if (!m_tcp.listen(QHostAddress::LocalHost, m_env.options.port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                     .arg(m_env.options.port)
                     .arg(m_tcp.errorString());
        return false;
    }
    m_env.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_tcp.serverPort());
    return true;
}

void Server::loadTemplates()
{
    // "blank" always comes first; a missing copy file is skipped, and unparsable JSON yields an
    // empty template list.
    m_env.templateIds = {QStringLiteral("blank")};
    for (const QString &locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        QFile file(QDir(m_env.options.copyDir).filePath(locale + QStringLiteral(".json")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonArray records
            = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("templates")).toArray();
        for (const QJsonValue &record : records) {
            const QString id = record.toObject().value(QStringLiteral("id")).toString();
            if (id.isEmpty())
                continue;
            // The English file decides which ids exist; the Arabic one only adds names.
            if (locale == QLatin1String("en") && !m_env.templateIds.contains(id))
                m_env.templateIds.append(id);
            // A repeated id keeps only its last name; names from the Arabic file for ids absent
            // from the English one are stored, but those ids are not accepted.
            m_env.templateNames[locale].insert(
                id, record.toObject().value(QStringLiteral("name")).toString());
        }
    }
}

void Server::acceptConnections()
{
    while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // With the socket as its context the timer never fires after the socket is deleted; a
        // client that has not got an answer or been handed off within 30 s is aborted.
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] {
            if (!socket->property(kHandled).toBool())
                socket->abort();
        });
    }
}

void Server::readRequest(QTcpSocket *socket)
{
    if (socket->property(kHandled).toBool())
        return;
    // Peek, not read: an upgrade request must stay in the socket for the WebSocket handshake.
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    HttpHead head;
    QString problem;
    // The head is re-parsed from the whole buffer on every readyRead until it is complete.
    switch (parseHead(bytes, &head, &problem)) {
    case HeadStatus::Incomplete:
        return;
    case HeadStatus::TooLarge:
        socket->setProperty(kHandled, true);
        respond(socket,
            HttpResponse::json(413,
                {{QStringLiteral("code"), QStringLiteral("TooLarge")},
                    {QStringLiteral("message"), QStringLiteral("Request too large")}}));
        return;
    case HeadStatus::Invalid:
        socket->setProperty(kHandled, true);
        respond(socket,
            HttpResponse::json(400,
                {{QStringLiteral("code"), QStringLiteral("BadRequest")},
                    {QStringLiteral("message"), problem}}));
        return;
    case HeadStatus::Complete:
        break;
    }
    HttpRequest &request = head.request;
    if (request.isWebSocketUpgrade()) {
        socket->setProperty(kHandled, true);
        // kHandled is already set here, so a refused upgrade only waits for its response to flush.
        if (request.method != "GET" || !isSyncPath(request.path)) {
            respond(socket, HttpResponse::notFound());
            return;
        }
        QString problem;
        const auto header = request.hasHeader("convex-client")
            ? std::optional<QString>(QString::fromUtf8(request.header("convex-client")))
            : std::nullopt;
        if (!clientVersionForUpgrade(request.path, header, &problem)) {
            respond(socket,
                HttpResponse::json(400,
                    {{QStringLiteral("code"), QStringLiteral("InvalidClientVersion")},
                        {QStringLiteral("message"), problem}}));
            return;
        }
        if (!m_env.options.quiet)
            qInfo().noquote() << "WS" << request.path;
        // The WebSocket server takes the socket over (and deletes it); none of our handlers may stay.
        disconnect(socket, nullptr, this, nullptr);
        disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_upgrading.insert(socket->peerPort(), socket);
        m_webSockets.handleConnection(socket);
        return;
    }
    // A 200-byte head with Content-Length 50 waits for 250 buffered bytes before anything is read.
    if (bytes.size() < head.headLength + head.contentLength)
        return; // the body is still on its way
    socket->setProperty(kHandled, true);
    socket->read(head.headLength);
    request.body = socket->read(head.contentLength);
    if (!m_env.options.quiet)
        qInfo().noquote() << request.method << request.path;
    respond(socket, route(request), request.method == "HEAD");
}

void Server::respond(QTcpSocket *socket, const HttpResponse &response, bool headOnly)
{
    socket->write(response.serialize(headOnly));
    // disconnectFromHost waits for the written bytes to go out before closing; the disconnected
    // signal then deletes the socket.
    socket->disconnectFromHost();
}

void Server::acceptUpgraded()
{
    while (QWebSocket *socket = m_webSockets.nextPendingConnection()) {
        QPointer<QTcpSocket> transport = m_upgrading.take(socket->peerPort());
        m_sync.accept(socket, transport);
    }
    // Drops entries whose socket was deleted without completing a handshake, so stale ports do not
    // pile up.
    for (auto it = m_upgrading.begin(); it != m_upgrading.end();) {
        it = it.value() ? std::next(it) : m_upgrading.erase(it);
    }
}

HttpResponse Server::route(const HttpRequest &request)
{
    // HEAD is routed as GET so endpoints deal only with GET; respond leaves out the body.
    HttpRequest effective = request;
    if (effective.method == "HEAD")
        effective.method = "GET";
    // Endpoints are asked in the order addEndpoint added them; the first non-null answer wins, and
    // 404 is the fallback.
    for (const auto &endpoint : m_endpoints) {
        if (auto response = endpoint->handle(effective))
            return *response;
    }
    return HttpResponse::notFound();
}

} // namespace tarnu::devserver
