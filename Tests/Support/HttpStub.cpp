/*
 * Accepts loopback connections and, for each socket, gathers bytes in a dynamic property until the
 * head and the Content-Length body are in. It then records the parsed request, emits
 * requestReceived and answers with what the handler returns. Sockets belong to the stub and are
 * deleted on disconnect.
 */
#include "Support/HttpStub.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tarnu {

HttpStub::HttpStub(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Until a test sets its own handler, every request is answered 404 with an empty JSON object.
    m_handler = [](const Request &) { return Response::json(404, "{}"); };
    // Port 0 lets the system pick a free port, which port() and url() read back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

HttpStub::~HttpStub() = default;

QUrl HttpStub::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

quint16 HttpStub::port() const
{
    return m_server->serverPort();
}

void HttpStub::serve(QTcpSocket *socket)
{
    // Bytes that arrive after the request was complete are ignored.
    if (socket->property("served").toBool())
        return;
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Request request;
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    if (start.size() < 2) {
        socket->abort();
        return;
    }
    request.method = start[0];
    // Prefixing a scheme and host lets QUrl split the raw target, so /a%20b?x=1 gives path "/a b"
    // and query x=1.
    const QUrl target = QUrl::fromEncoded("http://stub" + start[1]);
    request.path = target.path(QUrl::FullyDecoded);
    request.query = target.query(QUrl::FullyEncoded);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(
                lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // If the body is still short of Content-Length, wait for the next readyRead; a missing header
    // counts as zero.
    if (buffer.size() - (headEnd + 4) < length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    socket->setProperty("served", true);
    m_requests.append(request);
    Q_EMIT requestReceived();

    const Response response = m_handler(request);
    const auto answer = [socket, response] {
        if (response.drop) {
            socket->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        for (const auto &[name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size())
            + "\r\nConnection: close\r\n\r\n";
        out += response.body;
        socket->write(out);
        socket->disconnectFromHost();
    };
    // A delayed answer uses a timer tied to the socket, so no answer is attempted once the socket
    // is gone.
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, answer);
    else
        answer();
}

} // namespace tarnu
