/*
 * The first launch for a user takes a lock file beside the socket path and becomes the running
 * client; later launches fail the lock and hand their URLs over the local socket instead. A
 * hand-over is a header line, one encoded URL a line and a blank line, answered with "ok\n". After
 * listen(), the running client buffers each connection's bytes in a property of the socket until
 * the blank line comes, parses them with readHandOver, acknowledges, and emits one signal per URL
 * or one activation request. listen() refuses to run until claim() has taken the lock.
 */
#include "Platform/Desktop/SingleInstance.h"

#include "TarnuBuildConfig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace tarnu {

// Off unless asked for (QT_LOGGING_RULES="tarnu.desktop.debug=true"); never logs a query, where
// sign-in callbacks carry their code and state.
Q_LOGGING_CATEGORY(lcDesktop, "tarnu.desktop", QtWarningMsg)

namespace {

constexpr QByteArrayView kHeader = "tarnu-open 1";
constexpr QByteArrayView kAck = "ok\n";
// Messages longer than this never start with a URL worth reading.
constexpr qsizetype kMaxUrlBytes = 8 * 1024;

QString describe(const QUrl &url)
{
    return url.scheme() + QStringLiteral("://") + url.host() + url.path(QUrl::FullyEncoded);
}

} // namespace

QString SingleInstance::defaultSocketPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // No runtime folder gives an empty path, and claim() then answers Alone.
    if (dir.isEmpty())
        return {};
    return QDir(dir).filePath(
        QStringLiteral("%1-%2.socket").arg(QString::fromUtf8(build::kBundleId)).arg(getuid()));
}

bool SingleInstance::isAppUrl(const QUrl &url)
{
    // The length is measured on the encoded form, the same bytes handOver writes on the wire.
    return url.isValid() && url.scheme() == u"tarnu" && url.toEncoded().size() <= kMaxUrlBytes;
}

QList<QUrl> SingleInstance::appUrls(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        // URLs past kMaxUrls are dropped silently, and the order of the rest is kept.
        if (isAppUrl(url) && urls.size() < kMaxUrls)
            urls.append(url);
    }
    return urls;
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

SingleInstance::Role SingleInstance::claim(const QList<QUrl> &urls, int timeoutMs)
{
    // A second claim after winning keeps the lock it already holds.
    if (m_lock)
        return Role::Primary;
    if (m_socketPath.isEmpty())
        return Role::Alone;

    // The lock decides who runs; the socket is only the way in. A lock left by a process that is
    // gone is stale and taken over.
    auto lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    // A timeout of 0 does not wait: if another process holds the lock, this one goes on to hand
    // over.
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Role::Primary;
    }
    if (handOver(m_socketPath, urls, timeoutMs)) {
        qCDebug(lcDesktop) << "handed" << urls.size() << "URL(s) to the running client";
        return Role::HandedOver;
    }
    return Role::Alone;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    if (!m_lock)
        return false;
    // A socket file left by a client that crashed would block listen().
    QLocalServer::removeServer(m_socketPath);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::handOver(const QString &socketPath, const QList<QUrl> &urls, int timeoutMs)
{
    QByteArray message = kHeader.toByteArray() + '\n';
    int count = 0;
    for (const QUrl &url : urls) {
        if (!isAppUrl(url) || count == kMaxUrls)
            continue;
        message += url.toEncoded() + '\n';
        ++count;
    }
    message += '\n';
    if (message.size() > kMaxMessageBytes)
        return false;

    // The running client may still be setting up its socket: keep trying until the deadline.
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        // Every wait takes the time left on one shared deadline, with a floor of 1 ms, so retrying
        // and waiting for the answer together stay about within timeoutMs.
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(message);
            QByteArray answer;
            while (answer.size() < kAck.size()
                && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                answer += socket.readAll();
            // Once connected there is no retry: a refused header or a missing answer gives false,
            // and the caller runs Alone.
            return answer.startsWith(kAck);
        }
        if (deadline.hasExpired())
            return false;
        // Connecting failed, most likely because the socket is not listening yet, so it tries
        // again every 50 ms until the deadline.
        QThread::msleep(50);
    }
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // A sender that stalls is cut off, and its bytes are never read past the limit.
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Bytes may already have arrived before the readyRead connection was made.
        if (socket->bytesAvailable())
            read(socket);
    }
}

std::optional<QList<QUrl>> SingleInstance::readHandOver(const QByteArray &message)
{
    const QList<QByteArray> lines = message.split('\n');
    if (lines.isEmpty() || lines.first() != kHeader)
        return std::nullopt;
    QList<QUrl> urls;
    for (qsizetype i = 1; i < lines.size() && urls.size() < kMaxUrls; ++i) {
        const QUrl url = QUrl::fromEncoded(lines[i], QUrl::StrictMode);
        // An empty line, or a line of another scheme, gives a URL that isAppUrl rejects, so it is
        // left out.
        if (isAppUrl(url))
            urls.append(url);
    }
    return urls;
}

void SingleInstance::read(QLocalSocket *socket)
{
    // Once a message has been answered, any later bytes on the same connection are ignored.
    if (socket->property("tarnuDone").toBool())
        return;
    QByteArray buffer = socket->property("tarnuBuffer").toByteArray();
    // At most one byte past the limit is read, which is enough to detect overflow: with 65000
    // bytes buffered it reads up to 537 more, and 65537 bytes are more than kMaxMessageBytes, so
    // the connection is aborted.
    buffer += socket->read(kMaxMessageBytes + 1 - buffer.size());
    if (buffer.size() > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    // The message ends at the first blank line, and bytes after it are never looked at.
    const qsizetype end = buffer.indexOf("\n\n");
    if (end < 0) {
        socket->setProperty("tarnuBuffer", buffer);
        return;
    }
    socket->setProperty("tarnuDone", true);
    socket->setProperty("tarnuBuffer", QVariant());

    const std::optional<QList<QUrl>> read = readHandOver(buffer.left(end));
    if (!read) {
        socket->abort();
        return;
    }
    const QList<QUrl> &urls = *read;
    // The acknowledgement goes out before any signal is emitted, so the sender can exit whatever
    // the slots then do.
    socket->write(kAck.data(), kAck.size());
    socket->disconnectFromServer();

    if (urls.isEmpty()) {
        qCDebug(lcDesktop) << "a later launch asked to come forward";
        Q_EMIT activationRequested();
        return;
    }
    for (const QUrl &url : urls) {
        qCDebug(lcDesktop).noquote() << "received" << describe(url);
        Q_EMIT urlReceived(url);
    }
}

} // namespace tarnu
