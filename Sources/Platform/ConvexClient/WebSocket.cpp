#include "Platform/ConvexClient/WebSocket.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tarnu::sync {

namespace {

constexpr quint8 kContinuation = 0x0;
constexpr quint8 kText = 0x1;
constexpr quint8 kBinary = 0x2;
constexpr quint8 kClose = 0x8;
constexpr quint8 kPing = 0x9;
constexpr quint8 kPong = 0xA;

constexpr int kProtocolError = 1002;
constexpr int kInvalidData = 1007;
constexpr int kTooBig = 1009;

// A server's answer to the upgrade is a few hundred bytes; far more is not a WebSocket server.
constexpr qsizetype kMaxHandshakeBytes = 16 * 1024;

// The most the socket takes from the system in one go. A large message arrives in reads of this
// size, one a turn of the event loop, so the window goes on drawing while megabytes come in;
// unbounded, a single read (and its copy) could hold the main thread for a whole message.
constexpr qint64 kReadBytes = 256 * 1024;

bool isData(quint8 opcode)
{
    return opcode == kText || opcode == kBinary || opcode == kContinuation;
}

// The length form named by the header's second byte: 126 a 16-bit length follows, 127 a 64-bit one.
int extraLengthBytes(quint8 b1)
{
    const int length = b1 & 0x7F;
    return length == 126 ? 2 : length == 127 ? 8 : 0;
}

quint64 payloadLength(const char *header, int extraBytes)
{
    if (extraBytes == 2)
        return qFromBigEndian<quint16>(header + 2);
    if (extraBytes == 8)
        return qFromBigEndian<quint64>(header + 2);
    return quint8(header[1]) & 0x7F;
}

struct Fault {
    int code;
    QString reason;
};

// What is wrong with a frame, told from its header and the message it continues (`messageOpcode`,
// 0 when none is open, of `piecesSize` bytes so far); none when it may be read.
std::optional<Fault> headerFault(
    bool fin, quint8 opcode, quint64 length, qint64 piecesSize, qint64 maxMessage, quint8 messageOpcode)
{
    const bool control = opcode & 0x8;
    if (control && (!fin || length > 125))
        return Fault {kProtocolError, QStringLiteral("Malformed control frame")};
    if (length > quint64(maxMessage) || quint64(piecesSize) + length > quint64(maxMessage))
        return Fault {kTooBig, QStringLiteral("Message too large")};
    if (!isData(opcode) && opcode != kClose && opcode != kPing && opcode != kPong)
        return Fault {kProtocolError, QStringLiteral("Unknown opcode")};
    // A continuation needs a message to continue, and a new message needs the last one ended.
    if (isData(opcode) && (opcode == kContinuation) == (messageOpcode == 0))
        return Fault {kProtocolError, QStringLiteral("Unexpected continuation")};
    return std::nullopt;
}

// A message's pieces in one buffer.
QByteArray joined(const QList<QByteArray> &pieces, qsizetype size)
{
    QByteArray message;
    message.reserve(size);
    for (const QByteArray &piece : pieces)
        message.append(piece);
    return message;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

WebSocket::WebSocket(QObject *parent)
    : QObject(parent)
{
}

WebSocket::~WebSocket()
{
    abort();
}

QByteArray WebSocket::acceptFor(const QByteArray &key)
{
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
        .toBase64();
}

void WebSocket::open(const QNetworkRequest &request)
{
    abort();
    const QUrl url = request.url();
    const bool secure = url.scheme() == QLatin1String("wss");
    QByteArray nonce(16, '\0');
    for (char &c : nonce)
        c = char(QRandomGenerator::global()->bounded(256));
    m_key = nonce.toBase64();
    m_buffer.clear();
    m_bufferRead = 0;
    m_pieces.clear();
    m_piecesSize = 0;
    m_payload.clear();
    m_messageOpcode = 0;
    m_headerSize = 0;
    m_inPayload = false;
    m_closeCode = kAbnormal;
    m_closeReason.clear();
    m_state = State::Handshake;

    const int port = url.port(secure ? 443 : 80);
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(port);
    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key
        + "\r\nSec-WebSocket-Version: 13\r\n";
    for (const QByteArray &name : request.rawHeaderList())
        head += name + ": " + request.rawHeader(name) + "\r\n";
    head += "\r\n";

    QTcpSocket *socket;
    if (secure) {
        auto *tls = new QSslSocket(this);
        tls->setReadBufferSize(kReadBytes);
        socket = tls;
        connect(tls, &QSslSocket::encrypted, this, [this, head] {
            if (m_socket)
                m_socket->write(head);
        });
        tls->connectToHostEncrypted(url.host(), quint16(port));
    } else {
        socket = new QTcpSocket(this);
        socket->setReadBufferSize(kReadBytes);
        connect(socket, &QTcpSocket::connected, this, [this, head] {
            if (m_socket)
                m_socket->write(head);
        });
        socket->connectToHost(url.host(), quint16(port));
    }
    m_socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &WebSocket::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &WebSocket::finish);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A connection that simply ended reads as "no close frame"; other errors say what failed.
        if (error != QAbstractSocket::RemoteHostClosedError && m_closeReason.isEmpty() && m_socket)
            m_closeReason = m_socket->errorString();
        finish();
    });
}

void WebSocket::abort()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_state = State::Closed;
}

void WebSocket::sendTextMessage(const QString &text)
{
    if (m_state == State::Open)
        sendFrame(kText, text.toUtf8());
}

void WebSocket::sendFrame(quint8 opcode, const QByteArray &payload)
{
    if (!m_socket)
        return;
    QByteArray frame;
    frame.reserve(payload.size() + 14);
    frame.append(char(0x80 | opcode));
    const qsizetype size = payload.size();
    if (size < 126) {
        frame.append(char(0x80 | size));
    } else if (size <= 0xFFFF) {
        frame.append(char(0x80 | 126));
        char length[2];
        qToBigEndian(quint16(size), length);
        frame.append(length, 2);
    } else {
        frame.append(char(0x80 | 127));
        char length[8];
        qToBigEndian(quint64(size), length);
        frame.append(length, 8);
    }
    // Every client frame is masked (RFC 6455 5.3), with a fresh key.
    const quint32 key = QRandomGenerator::global()->generate();
    char mask[4];
    qToBigEndian(key, mask);
    frame.append(mask, 4);
    const qsizetype start = frame.size();
    frame.append(payload);
    char *data = frame.data() + start;
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(data[i] ^ mask[i & 3]);
    m_socket->write(frame);
}

void WebSocket::onReadyRead()
{
    if (!m_socket)
        return;
    if (m_state == State::Handshake) {
        // The answer to the upgrade is read whole; what follows it is read frame by frame.
        m_buffer += m_socket->readAll();
        if (!readHandshake())
            return;
    }
    if (m_state == State::Open || m_state == State::Closing)
        readFrames();
}

qint64 WebSocket::take(char *to, qint64 count)
{
    qint64 done = 0;
    const qsizetype left = m_buffer.size() - m_bufferRead;
    if (left > 0) {
        done = std::min<qint64>(left, count);
        std::memcpy(to, m_buffer.constData() + m_bufferRead, size_t(done));
        m_bufferRead += qsizetype(done);
        if (m_bufferRead == m_buffer.size()) {
            m_buffer.clear();
            m_bufferRead = 0;
        }
    }
    if (done < count && m_socket) {
        const qint64 read = m_socket->read(to + done, count - done);
        if (read > 0)
            done += read;
    }
    return done;
}

bool WebSocket::readHandshake()
{
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxHandshakeBytes)
            fail(kAbnormal, QStringLiteral("Handshake answer too large"));
        return false;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    // What came after the answer is the start of the first frames, read from here on.
    m_bufferRead = end + 4;
    if (m_bufferRead == m_buffer.size()) {
        m_buffer.clear();
        m_bufferRead = 0;
    }
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (status.size() < 2 || !status.at(0).startsWith("HTTP/1.1") || status.at(1) != "101") {
        fail(kAbnormal,
            QStringLiteral("Handshake refused: HTTP %1").arg(QString::fromLatin1(status.value(1))));
        return false;
    }
    QByteArray upgrade, connection, accept, extensions;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "upgrade")
            upgrade = value.toLower();
        else if (name == "connection")
            connection = value.toLower();
        else if (name == "sec-websocket-accept")
            accept = value;
        else if (name == "sec-websocket-extensions")
            extensions = value;
    }
    if (upgrade != "websocket" || !connection.contains("upgrade") || accept != acceptFor(m_key)
        || !extensions.isEmpty()) {
        fail(kAbnormal, QStringLiteral("Handshake answer is not a WebSocket upgrade"));
        return false;
    }
    m_state = State::Open;
    const QPointer<WebSocket> self(this);
    Q_EMIT connected();
    return self && m_state == State::Open;
}

void WebSocket::readFrames()
{
    // Each turn: a frame's header, then its payload, then what the frame means. Whatever has not
    // come yet is read on the next readyRead, from where this left off.
    const QPointer<WebSocket> self(this);
    while (self && m_socket && m_state != State::Closed) {
        if (!m_inPayload && !readHeader())
            return;
        if (!readPayload())
            return;
        m_inPayload = false;
        if (!handleFrame(m_opcode, std::exchange(m_payload, {})))
            return;
    }
}

bool WebSocket::takeHeader(int size)
{
    if (m_headerSize < size)
        m_headerSize += int(take(m_header + m_headerSize, size - m_headerSize));
    return m_headerSize >= size;
}

bool WebSocket::readHeader()
{
    // Two bytes, then as many more as the length form they name.
    if (!takeHeader(2))
        return false;
    const auto b0 = quint8(m_header[0]);
    const auto b1 = quint8(m_header[1]);
    if ((b0 & 0x70) || (b1 & 0x80)) {
        // No extension was agreed, and servers never mask.
        fail(kProtocolError, QStringLiteral("Malformed frame"));
        return false;
    }
    const int lengthBytes = extraLengthBytes(b1);
    if (!takeHeader(2 + lengthBytes))
        return false;
    m_headerSize = 0;
    m_fin = b0 & 0x80;
    m_opcode = b0 & 0x0F;
    const quint64 length = payloadLength(m_header, lengthBytes);
    if (const auto fault
        = headerFault(m_fin, m_opcode, length, m_piecesSize, m_maxMessage, m_messageOpcode)) {
        fail(fault->code, fault->reason);
        return false;
    }
    // The payload is read straight into a buffer of the length the header announces.
    m_inPayload = true;
    m_left = qsizetype(length);
    if (isData(m_opcode) && m_opcode != kContinuation)
        m_messageOpcode = m_opcode;
    m_payload = QByteArray(m_left, Qt::Uninitialized);
    return true;
}

bool WebSocket::readPayload()
{
    if (m_left > 0)
        m_left -= qsizetype(take(m_payload.data() + (m_payload.size() - m_left), m_left));
    return m_left == 0;
}

bool WebSocket::handleFrame(quint8 opcode, QByteArray payload)
{
    switch (opcode) {
    case kPing:
        sendFrame(kPong, payload);
        return true;
    case kPong:
        return true;
    case kClose:
        handleClose(payload);
        return false;
    case kText:
    case kBinary:
    case kContinuation:
        handleData(std::move(payload));
        return true;
    default:
        fail(kProtocolError, QStringLiteral("Unknown opcode"));
        return false;
    }
}

void WebSocket::handleClose(const QByteArray &payload)
{
    if (payload.size() == 1) {
        fail(kProtocolError, QStringLiteral("Malformed close frame"));
        return;
    }
    int code = kNoStatus;
    QString reason;
    if (payload.size() >= 2) {
        code = qFromBigEndian<quint16>(payload.constData());
        const auto text = decodeUtf8(payload.mid(2));
        if (!text) {
            fail(kInvalidData, QStringLiteral("Close reason is not UTF-8"));
            return;
        }
        reason = *text;
    }
    m_closeCode = code;
    m_closeReason = reason;
    // Answer with the same code, then end: the server closes its side once it has our answer.
    if (m_state == State::Open) {
        QByteArray answer;
        if (code != kNoStatus) {
            answer.resize(2);
            qToBigEndian(quint16(code), answer.data());
        }
        sendFrame(kClose, answer);
    }
    m_state = State::Closing;
    if (m_socket)
        m_socket->flush();
    finish();
}

void WebSocket::handleData(QByteArray payload)
{
    if (!m_fin) {
        // A message in several frames is put together once, when its last frame is in.
        m_piecesSize += payload.size();
        m_pieces.append(std::move(payload));
        return;
    }
    const quint8 kind = std::exchange(m_messageOpcode, 0);
    if (m_pieces.isEmpty()) {
        deliver(kind, payload);
        return;
    }
    QList<QByteArray> pieces = std::exchange(m_pieces, {});
    const qsizetype size = std::exchange(m_piecesSize, 0) + payload.size();
    pieces.append(std::move(payload));
    if (kind == kText && m_piecesFrom > 0 && size >= m_piecesFrom) {
        // Put together by whoever reads it, off the main thread.
        if (m_state == State::Open)
            Q_EMIT textPiecesReceived(pieces);
        return;
    }
    deliver(kind, joined(pieces, size));
}

void WebSocket::deliver(quint8 kind, const QByteArray &message)
{
    // Nothing more is handed on once a close has begun.
    if (m_state != State::Open)
        return;
    if (kind == kText)
        Q_EMIT textMessageReceived(message);
    else
        Q_EMIT binaryMessageReceived(message);
}

void WebSocket::fail(int code, const QString &reason)
{
    // Our own close: the reason is ours, and the code is what we tell the server.
    if (m_state == State::Open && code != kAbnormal) {
        QByteArray payload(2, '\0');
        qToBigEndian(quint16(code), payload.data());
        sendFrame(kClose, payload);
    }
    m_closeCode = kAbnormal;
    m_closeReason = reason;
    if (m_socket)
        m_socket->flush();
    finish();
}

void WebSocket::finish()
{
    if (m_state == State::Closed || m_state == State::Idle)
        return;
    m_state = State::Closed;
    if (m_socket) {
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    Q_EMIT disconnected();
}

} // namespace tarnu::sync
