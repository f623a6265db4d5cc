// Test helpers for suites that drive tarnu-devserver over loopback: the process, blocking HTTP
// calls and a raw sync-protocol socket. Header-only so that any suite can include it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>
#include <QtEndian>

#include "Support/Paths.h"
#include <deque>
#include <memory>
#include <optional>

namespace tarnu::testing {

// Outcome of one blocking request. If no HTTP status arrived, for example after the 10 s timeout,
// status stays 0, because reading an absent status attribute as an int gives 0.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-cased names
    // Parses the whole body as JSON. Anything that is not a JSON object comes back as an empty
    // object, so callers see missing keys instead of an error. That includes an empty body,
    // invalid text or a top-level array.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Owns one server child process and the network manager used to reach it. start() must succeed
// before any request helper is used. Until then m_port is 0, and every URL built here points at
// port 0.
class DevServerProcess {
public:
    // Stopping here keeps the child from outliving the test object that owns it.
    ~DevServerProcess() { stop(); }

    // Starts the server on a free port; extra arguments go after "--port 0 --quiet".
    bool start(const QStringList &extra = {})
    {
        m_process.setProgram(tarnu::testing::devServerPath());
        m_process.setArguments(
            QStringList {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet")} + extra);
        // Keeping stderr on its own channel means readLine() below sees only stdout, where the
        // server prints its listening line.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        // Fails when the executable cannot be launched within 5 s.
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        // A large fixture read by a sanitizer build on a busy machine takes a while: the bound is
        // only for a server that never answers.
        while (!m_process.canReadLine() && timer.elapsed() < 60000) {
            // Polls in 200 ms slices until a full line is buffered. If a poll yields nothing and
            // the process is no longer running, the server exited without announcing a port.
            if (!m_process.waitForReadyRead(200) && m_process.state() != QProcess::Running)
                return false;
        }
        // After the 60 s bound this may be a partial or empty line, which the prefix check then
        // rejects.
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("listening 127.0.0.1:"))
            return false;
        m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
        return m_port != 0;
    }

    // Asks the server to terminate first and kills it only if it has not exited within 3 s. Once
    // the process has ended, a repeated call returns at once.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    quint16 port() const { return m_port; }
    QString httpBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // The default is the plain sync path; tests pass other paths to check which upgrade targets
    // the server accepts.
    QUrl syncUrl(const QString &path = QStringLiteral("/api/sync")) const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    // Blocks the caller by running a local event loop until the reply finishes or 10 s pass, then
    // gathers status, body and headers.
    HttpResult request(const QByteArray &method, const QString &path, const QByteArray &body = {},
        const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request(QUrl(httpBase() + path));
        // With manual redirects a 3xx answer is returned as-is instead of being followed, so tests
        // can inspect it.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // A JSON content type is added only when there is a body and the caller gave no
        // Content-Type of their own.
        if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        HttpResult result;
        // A reply still running after the timeout is aborted so that reading it below cannot block
        // or change. Its status then reads as 0.
        if (!reply->isFinished())
            reply->abort();
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            result.headers.insert(name.toLower(), value);
        // The manager owns the reply. deleteLater frees it on a later event-loop pass rather than
        // inside this call.
        reply->deleteLater();
        return result;
    }

    QJsonObject post(const QString &path, const QJsonObject &body = {})
    {
        // An empty body still serialises to "{}", which is not empty, so the JSON content type is
        // set for every post.
        return request("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact)).json();
    }
    // A GET has no body, so request() adds no Content-Type.
    QJsonObject get(const QString &path) { return request("GET", path).json(); }

    // Runs a backend function through the test hooks as `subject` (the demo user when undefined,
    // signed out when null). A query answers its value (undefined on error).
    QJsonValue query(
        const QString &path, const QJsonObject &args = {}, const QJsonValue &subject = QJsonValue::Undefined)
    {
        const QJsonObject answer = post(QStringLiteral("/_test/query"), call(path, args, subject));
        // Any answer without status "success" is logged and yields Undefined. This includes an
        // empty object from a failed or timed-out HTTP call.
        if (answer.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
            qWarning() << path << answer;
            return QJsonValue::Undefined;
        }
        return answer.value(QStringLiteral("value"));
    }
    // A mutation answers {"value": result} or {"error": message}.
    QJsonObject mutate(
        const QString &path, const QJsonObject &args = {}, const QJsonValue &subject = QJsonValue::Undefined)
    {
        // Both outcomes collapse to a one-key object, so a caller can test for "error" without
        // knowing the hook's answer format.
        const QJsonObject answer = post(QStringLiteral("/_test/mutate"), call(path, args, subject));
        if (answer.value(QStringLiteral("status")).toString() == QLatin1String("success"))
            return {{QStringLiteral("value"), answer.value(QStringLiteral("value"))}};
        return {{QStringLiteral("error"), answer.value(QStringLiteral("errorMessage"))}};
    }

    QString token(const QJsonObject &options = {})
    {
        // The options object is sent verbatim as the hook's body. The tests pass subject,
        // lifetime, aud and iss. The result is an empty string if the answer has no token.
        return post(QStringLiteral("/_test/token"), options).value(QStringLiteral("token")).toString();
    }

private:
    // The "subject" key is left out for Undefined so the hook applies its default. A JSON null is
    // kept and sent as null.
    static QJsonObject call(const QString &path, const QJsonObject &args, const QJsonValue &subject)
    {
        QJsonObject body {{QStringLiteral("path"), path}, {QStringLiteral("args"), args}};
        if (!subject.isUndefined())
            body.insert(QStringLiteral("subject"), subject);
        return body;
    }

    QProcess m_process;
    QNetworkAccessManager m_network;
    // Stays 0 until start() has parsed a valid listening line.
    quint16 m_port = 0;
};

// A raw socket speaking the sync protocol, with the frames it received queued in order.
class SyncSocket {
public:
    // Wires the socket's signals once, for the object's lifetime, so every frame is queued in
    // arrival order. Binary frames are queued as a "<binary N>" placeholder. That keeps their
    // position in the order, and next() turns such a placeholder into an empty object.
    SyncSocket()
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
            [this](const QString &text) { m_frames.push_back(text); });
        QObject::connect(&m_socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray &bytes) {
            m_frames.push_back(QStringLiteral("<binary %1>").arg(bytes.size()));
        });
        // Nothing ever resets this flag, so one SyncSocket serves a single connection.
        QObject::connect(&m_socket, &QWebSocket::disconnected, [this] { m_closed = true; });
    }

    bool open(const QUrl &url)
    {
        // The loop quits on connect, on disconnect (a refused upgrade) or after 5 s. Its
        // connections end when the stack-local loop is destroyed.
        QEventLoop loop;
        QObject::connect(&m_socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        m_socket.open(url);
        loop.exec();
        // Only a socket in ConnectedState counts as open; a refused upgrade or a timeout both
        // return false.
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }

    // Connect (with a fresh session id unless one is given) on an open socket.
    void connectSession(const QString &sessionId = {}, int connectionCount = 0)
    {
        // The id is kept so tests can pass it to the HTTP hooks or reopen the same session on a
        // new socket.
        m_sessionId = sessionId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : sessionId;
        // Numbers are stored as doubles because that is how QJsonValue holds them; millisecond
        // epoch values fit exactly.
        send({{QStringLiteral("type"), QStringLiteral("Connect")}, {QStringLiteral("sessionId"), m_sessionId},
            {QStringLiteral("connectionCount"), connectionCount},
            {QStringLiteral("lastCloseReason"), QStringLiteral("InitialConnect")},
            {QStringLiteral("clientTs"), double(QDateTime::currentMSecsSinceEpoch())}});
    }

    void send(const QJsonObject &message)
    {
        sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    void sendText(const QString &text) { m_socket.sendTextMessage(text); }

    // The next frame as an object; nullopt after `timeoutMs` or when the socket closed first.
    std::optional<QJsonObject> next(int timeoutMs = 5000)
    {
        const QString text = nextText(timeoutMs);
        if (text.isNull())
            return std::nullopt;
        // A frame that is not a JSON object yields an empty object rather than nullopt. Only a
        // timeout or a close yields nullopt.
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    // The next frame whose "type" is not "Ping".
    std::optional<QJsonObject> nextNonPing(int timeoutMs = 5000)
    {
        // Each pass waits a fresh timeoutMs. With pings arriving every 400 ms the total wait can
        // far exceed timeoutMs, but a lone gap longer than timeoutMs still ends it with nullopt.
        for (;;) {
            auto message = next(timeoutMs);
            if (!message || message->value(QStringLiteral("type")).toString() != QLatin1String("Ping"))
                return message;
        }
    }

    QString nextText(int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        // Pumps the event loop in slices of at most 20 ms, because frames reach m_frames only
        // through the signal handlers.
        while (m_frames.empty() && !m_closed && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // Frames that arrived just before the close are still delivered.
        QCoreApplication::processEvents();
        // A null QString signals that nothing was queued; next() and the tests rely on that.
        if (m_frames.empty())
            return QString();
        QString text = m_frames.front();
        m_frames.pop_front();
        return text;
    }

    bool waitClosed(int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        // Returns early as soon as the disconnected handler has run; otherwise it reports the flag
        // after the timeout.
        while (!m_closed && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return m_closed;
    }

    bool closed() const { return m_closed; }
    // QWebSocket reports these values as it interprets them. RawWebSocket exists for cases where
    // the exact bytes matter.
    int closeCode() const { return int(m_socket.closeCode()); }
    QString closeReason() const { return m_socket.closeReason(); }
    QString sessionId() const { return m_sessionId; }
    QWebSocket &socket() { return m_socket; }

    // Protocol shorthands.
    void subscribe(quint32 base, QJsonArray adds)
    {
        QJsonArray modifications;
        for (const QJsonValue &add : adds) {
            QJsonObject object = add.toObject();
            object.insert(QStringLiteral("type"), QStringLiteral("Add"));
            if (!object.contains(QStringLiteral("args")))
                object.insert(QStringLiteral("args"), QJsonArray {QJsonObject()});
            modifications.append(object);
        }
        send({{QStringLiteral("type"), QStringLiteral("ModifyQuerySet")},
            {QStringLiteral("baseVersion"), double(base)}, {QStringLiteral("newVersion"), double(base + 1)},
            {QStringLiteral("modifications"), modifications}});
    }
    // The base is the identity version the client believes it is at. The first Authenticate in a
    // session uses 0, the next 1, and so on.
    void authenticate(const QString &token, quint32 base)
    {
        send({{QStringLiteral("type"), QStringLiteral("Authenticate")},
            {QStringLiteral("tokenType"), QStringLiteral("User")}, {QStringLiteral("value"), token},
            {QStringLiteral("baseVersion"), double(base)}});
    }
    // Arguments travel as a one-element array. The request id is a double for the same reason as
    // clientTs.
    void mutate(quint32 requestId, const QString &path, const QJsonObject &args = {})
    {
        send({{QStringLiteral("type"), QStringLiteral("Mutation")},
            {QStringLiteral("requestId"), double(requestId)}, {QStringLiteral("udfPath"), path},
            {QStringLiteral("args"), QJsonArray {args}}});
    }

private:
    QWebSocket m_socket;
    // FIFO of received frames: next() pops from the front, the handlers push to the back.
    std::deque<QString> m_frames;
    bool m_closed = false;
    QString m_sessionId;
};

// A WebSocket client written on a bare TCP socket, for what QWebSocket hides: whether a close
// frame came at all, and its exact status code (Qt reports a missing code as 1000 and refuses 1013).
class RawWebSocket {
public:
    // Performs a WebSocket handshake by hand with a fixed key. Success is judged only by the
    // "HTTP/1.1 101" status line.
    bool open(quint16 port, const QByteArray &path = "/api/sync")
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(5000))
            return false;
        m_socket.write("GET " + path
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QElapsedTimer timer;
        timer.start();
        // Reads until the blank line that ends the response headers, for at most 5 s. It stops
        // early if the connection drops.
        while (!m_buffer.contains("\r\n\r\n") && timer.elapsed() < 5000) {
            if (!m_socket.waitForReadyRead(100) && m_socket.state() != QAbstractSocket::ConnectedState)
                break;
            m_buffer += m_socket.readAll();
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0 || !m_buffer.startsWith("HTTP/1.1 101"))
            return false;
        // Bytes after the headers may already be the server's first frames, so they stay in
        // m_buffer for takeFrame().
        m_buffer.remove(0, end + 4);
        return true;
    }

    // Builds one final, masked text frame, since client-to-server frames must be masked. A
    // 200-byte payload starts 0x81, 0xFE, 0x00, 0xC8: the value 126 flags a two-byte length, and
    // 0x00C8 is 200.
    void sendText(const QByteArray &payload)
    {
        QByteArray frame;
        frame.append(char(0x81));
        if (payload.size() < 126) {
            frame.append(char(0x80 | payload.size()));
        } else {
            frame.append(char(0x80 | 126));
            frame.append(char((payload.size() >> 8) & 0xff));
            frame.append(char(payload.size() & 0xff));
        }
        const quint32 key = QRandomGenerator::global()->generate();
        // The random 32-bit key is split big-endian into the four mask bytes. Payload byte i is
        // XORed with mask[i % 4].
        const char mask[4] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
        frame.append(mask, 4);
        for (qsizetype i = 0; i < payload.size(); ++i)
            frame.append(char(payload.at(i) ^ mask[i % 4]));
        m_socket.write(frame);
        // Flushing pushes the frame out now; this class does not run an event loop that would
        // otherwise write it.
        m_socket.flush();
    }
    void send(const QJsonObject &message) { sendText(QJsonDocument(message).toJson(QJsonDocument::Compact)); }

    // Reads frames until the server closes. Returns the close frame's payload, or nullopt when the
    // connection ended without one. Text frames seen meanwhile are kept in texts().
    std::optional<QByteArray> readUntilClosed(int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            m_buffer += m_socket.readAll();
            while (auto frame = takeFrame()) {
                if (frame->first == 0x8)
                    return frame->second;
                if (frame->first == 0x1)
                    m_texts.append(QString::fromUtf8(frame->second));
            }
            // A connection that ended, or a timeout, without a close frame gives nullopt. Callers
            // tell these apart with connected().
            if (m_socket.state() != QAbstractSocket::ConnectedState || timer.elapsed() > timeoutMs)
                return std::nullopt;
            // Blocks for at most 50 ms; the result is ignored because the next pass re-reads and
            // re-checks the state anyway.
            m_socket.waitForReadyRead(50);
        }
    }

    QStringList texts() const { return m_texts; }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

private:
    // Parses one server frame from the front of m_buffer. Server frames carry no mask key. Until
    // the whole frame is buffered it returns nullopt and leaves the buffer untouched. For example,
    // the bytes 88 02 03 E8 give opcode 8 and a 2-byte payload 03 E8.
    std::optional<QPair<int, QByteArray>> takeFrame()
    {
        if (m_buffer.size() < 2)
            return std::nullopt;
        // The FIN bit is ignored, so a fragmented message shows up as separate frames, and its
        // continuation frames are dropped by readUntilClosed.
        const int opcode = m_buffer.at(0) & 0x0f;
        qsizetype length = m_buffer.at(1) & 0x7f;
        qsizetype offset = 2;
        if (length == 126) {
            if (m_buffer.size() < 4)
                return std::nullopt;
            length = (qsizetype(quint8(m_buffer.at(2))) << 8) | quint8(m_buffer.at(3));
            offset = 4;
        } else if (length == 127) {
            if (m_buffer.size() < 10)
                return std::nullopt;
            // The 127 marker means an 8-byte big-endian length follows.
            length = qsizetype(qFromBigEndian<quint64>(m_buffer.constData() + 2));
            offset = 10;
        }
        if (m_buffer.size() < offset + length)
            return std::nullopt;
        QPair<int, QByteArray> frame {opcode, m_buffer.mid(offset, length)};
        m_buffer.remove(0, offset + length);
        return frame;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QStringList m_texts;
};

// Close payloads start with a big-endian status, so 03 F3 gives 1011. A payload shorter than two
// bytes gives 0, which the tests use for "close frame without a status code".
inline quint16 closeStatus(const QByteArray &payload)
{
    return payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 0;
}

// Timestamps travel as base64 text of 8 little-endian bytes. Any other length, including a missing
// or non-string value, decodes to 0.
inline quint64 decodeTs(const QJsonValue &value)
{
    const QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
    return bytes.size() == 8 ? qFromLittleEndian<quint64>(bytes.constData()) : 0;
}

// Returns the first entry in the Transition whose queryId matches. Entries without a queryId read
// as -1 and never match. With no match the result is an empty object, so later lookups read
// Undefined and comparisons fail instead of crashing.
inline QJsonObject modification(const QJsonObject &transition, int queryId)
{
    for (const QJsonValue &item : transition.value(QStringLiteral("modifications")).toArray()) {
        if (item.toObject().value(QStringLiteral("queryId")).toInt(-1) == queryId)
            return item.toObject();
    }
    return {};
}

} // namespace tarnu::testing
