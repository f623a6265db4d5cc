/*
 * Runs the sync protocol for one WebSocket: Connect must come first, then query-set changes,
 * authentication, mutations and actions. After each state change, sendTransition re-runs every
 * subscribed query and reports the ones whose result changed between the last sent version and the
 * current one. Three timers run alongside: an application-level Ping after outgoing silence,
 * WebSocket ping frames, and an idle cut-off. A stall, set by test hooks, queues incoming messages
 * and pending pushes until resume. All closing paths set m_closing once, and nothing is sent after
 * it.
 */
#include "sync/SyncSession.h"

#include "Options.h"
#include "data/DataSet.h"
#include "sync/ClientVersion.h"
#include "sync/SyncServer.h"
#include "sync/Wire.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtEndian>

namespace tarnu::devserver {

namespace {

// The "type" key shared by every protocol message.
const QString kType = QStringLiteral("type");

// JSON numbers arrive as doubles: 3.0 passes, 3.5 fails because truncating gives 3.0, and -1, 2^32
// and strings fail as well.
bool isUInt32(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= 0 && number <= 4294967295.0 && number == double(quint64(number));
}

// Counters go out as JSON numbers and the timestamp in the encodeTimestamp form.
QJsonObject versionJson(quint32 querySet, quint32 identity, quint64 ts)
{
    return {{QStringLiteral("querySet"), double(querySet)}, {QStringLiteral("identity"), double(identity)},
        {QStringLiteral("ts"), encodeTimestamp(ts)}};
}

// 8-4-4-4-12 hex digits in either case; braces or missing hyphens fail.
bool isHyphenatedUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

// Taking ownership of the socket ties its lifetime to the session. Incoming messages are capped at
// 16 MiB.
SyncSession::SyncSession(
    SyncServer &server, QWebSocket *socket, QTcpSocket *transport, const Options &options)
    : m_server(server)
    , m_socket(socket)
    , m_transport(transport)
{
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(16 * 1024 * 1024);
    connect(socket, &QWebSocket::textMessageReceived, this, &SyncSession::receive);
    // A binary frame is fatal unless the session is closing or stalled; while stalled it is
    // dropped, not held.
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &) {
        if (!m_closing && !m_stalled)
            fatal(QStringLiteral("WSMessageInvalidJson: binary frames are not part of the protocol"));
    });
    // A socket that goes away stops every timer; finished lets SyncServer remove and delete the
    // session.
    connect(socket, &QWebSocket::disconnected, this, [this] {
        m_closing = true;
        m_pingTimer.stop();
        m_socketPingTimer.stop();
        m_idleTimer.stop();
        Q_EMIT finished();
    });
    // Single-shot and restarted by sendText after each outgoing message, so a Ping goes only after
    // that much outgoing silence.
    m_pingTimer.setSingleShot(true);
    m_pingTimer.setInterval(std::max(10, options.pingIntervalMs));
    connect(&m_pingTimer, &QTimer::timeout, this, &SyncSession::ping);
    m_pingTimer.start();

    // Like the backend: ping frames on a steady beat, and a client from which nothing at all
    // (text, ping or pong) has come for the idle time is cut off.
    m_socketPingTimer.setInterval(std::max(10, options.socketPingIntervalMs));
    // This repeating timer sends ping frames whatever the traffic, but none while stalled or
    // closing.
    connect(&m_socketPingTimer, &QTimer::timeout, this, [this] {
        if (m_socket && !m_closing && !m_stalled)
            m_socket->ping();
    });
    m_socketPingTimer.start();
    // Single-shot and restarted by every sign of life below; if it ever fires, drop aborts the
    // socket.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(std::max(10, options.idleTimeoutMs));
    connect(&m_idleTimer, &QTimer::timeout, this, &SyncSession::drop);
    m_idleTimer.start();
    const auto heard = [this] {
        if (!m_closing)
            m_idleTimer.start();
    };
    // readyRead on the raw transport counts any incoming bytes, including control frames; without
    // a transport only text messages and pongs restart the timer.
    if (transport)
        connect(transport, &QIODevice::readyRead, this, heard);
    connect(socket, &QWebSocket::textMessageReceived, this, heard);
    connect(socket, &QWebSocket::pong, this, heard);

    // A refused version leaves problem unused here: the session goes on without chunking,
    // m_chunkBytes keeping its initial value.
    QString problem;
    const auto header = socket->request().rawHeader("Convex-Client");
    const auto client = clientVersionForUpgrade(socket->requestUrl().path(),
        header.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(header)), &problem);
    if (client && receivesTransitionChunks(*client))
        m_chunkBytes = std::max(16, options.transitionChunkBytes);
}

SyncSession::~SyncSession() = default;

// Snapshot for SyncServer::describe, giving subscriptions, versions, the authenticated subject or
// null, and how many messages a stall holds.
QJsonObject SyncSession::describe() const
{
    QJsonArray queries;
    for (const auto &[id, query] : m_queries)
        queries.append(
            QJsonObject {{QStringLiteral("queryId"), double(id)}, {QStringLiteral("udfPath"), query.path}});
    return {{QStringLiteral("sessionId"), m_sessionId}, {QStringLiteral("connected"), m_connected},
        {QStringLiteral("querySet"), double(m_querySetVersion)},
        {QStringLiteral("identity"), double(m_identityVersion)},
        {QStringLiteral("subject"),
            m_identity ? QJsonValue(m_identity->subject) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("lastCloseReason"), m_lastCloseReason}, {QStringLiteral("stalled"), m_stalled},
        {QStringLiteral("held"), int(m_heldIncoming.size())}, {QStringLiteral("queries"), queries}};
}

void SyncSession::receive(const QString &text)
{
    // Messages after closing are ignored; during a stall they are queued in arrival order for
    // resume.
    if (m_closing)
        return;
    if (m_stalled) {
        m_heldIncoming.append(text);
        return;
    }
    handle(text);
}

void SyncSession::handle(const QString &text)
{
    // Broken JSON reports the parser's message; valid JSON that is not an object reports "not an
    // object".
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (!document.isObject()) {
        fatal(QStringLiteral("WSMessageInvalidJson: %1")
                  .arg(error.error == QJsonParseError::NoError ? QStringLiteral("not an object")
                                                               : error.errorString()));
        return;
    }
    const QJsonObject message = document.object();
    const QString type = message.value(kType).toString();
    // Connect is dispatched before the m_connected check because it is what sets it; a second
    // Connect is refused inside handleConnect.
    if (type == QLatin1String("Connect")) {
        handleConnect(message);
        return;
    }
    if (!m_connected) {
        fatal(QStringLiteral("WSMessageInvalidJson: the first message must be Connect"));
        return;
    }
    if (type == QLatin1String("ModifyQuerySet"))
        handleModifyQuerySet(message);
    else if (type == QLatin1String("Authenticate"))
        handleAuthenticate(message);
    else if (type == QLatin1String("Mutation"))
        handleMutation(message);
    else if (type == QLatin1String("Action"))
        handleAction(message);
    else if (type == QLatin1String("Event"))
        return; // telemetry
    else
        fatal(QStringLiteral("WSMessageInvalidJson: unknown message type %1").arg(type));
}

void SyncSession::handleConnect(const QJsonObject &message)
{
    if (m_connected) {
        fatal(QStringLiteral("WSMessageInvalidJson: Connect sent twice"));
        return;
    }
    const QString sessionId = message.value(QStringLiteral("sessionId")).toString();
    // connectionCount is only checked as a uint32 and otherwise ignored.
    if (!isHyphenatedUuid(sessionId) || !isUInt32(message.value(QStringLiteral("connectionCount")))) {
        fatal(QStringLiteral("WSMessageInvalidJson: Connect needs a UUID sessionId and a connectionCount"));
        return;
    }
    const QJsonValue maxObserved = message.value(QStringLiteral("maxObservedTimestamp"));
    // An absent or null maxObservedTimestamp is fine; one that is not a decodable string is fatal.
    if (!maxObserved.isUndefined() && !maxObserved.isNull()) {
        const auto ts = maxObserved.isString() ? decodeTimestamp(maxObserved.toString()) : std::nullopt;
        if (!ts) {
            fatal(QStringLiteral("WSMessageInvalidJson: malformed maxObservedTimestamp"));
            return;
        }
        // A client that has seen a newer state than this server has cannot be served.
        if (*ts > m_server.db().latestTs()) {
            internalError();
            return;
        }
    }
    const QJsonValue clientTs = message.value(QStringLiteral("clientTs"));
    // Skew in milliseconds, client minus server: a client clock 1500 ms ahead gives +1500; a
    // non-numeric clientTs leaves it unset and the transition sends null.
    if (clientTs.isDouble())
        m_clockSkew = clientTs.toDouble() - double(QDateTime::currentMSecsSinceEpoch());
    const QJsonValue lastClose = message.value(QStringLiteral("lastCloseReason"));
    m_lastCloseReason = lastClose.isString() ? lastClose.toString() : QString();
    m_sessionId = sessionId;
    // No transition is sent on Connect; the first one follows the first ModifyQuerySet or
    // Authenticate.
    m_connected = true;
}

void SyncSession::handleModifyQuerySet(const QJsonObject &message)
{
    const QJsonValue base = message.value(QStringLiteral("baseVersion"));
    const QJsonValue next = message.value(QStringLiteral("newVersion"));
    const QJsonValue modifications = message.value(QStringLiteral("modifications"));
    if (!isUInt32(base) || !isUInt32(next) || !modifications.isArray()) {
        fatal(QStringLiteral("WSMessageInvalidJson: malformed ModifyQuerySet"));
        return;
    }
    const auto baseVersion = quint32(base.toDouble());
    const auto newVersion = quint32(next.toDouble());
    // The client must build on the version it was last told; e.g. base 2 while the session is at 3
    // is a fatal BaseVersionMismatch.
    if (baseVersion != m_querySetVersion) {
        fatal(QStringLiteral(
            "BaseVersionMismatch: Base version %1 passed up doesn't match the current version %2")
                  .arg(baseVersion)
                  .arg(m_querySetVersion));
        return;
    }
    // Versions must strictly increase: base 3 with new 3 closes with 1011.
    if (newVersion <= baseVersion) {
        internalError();
        return;
    }
    for (const QJsonValue &item : modifications.toArray()) {
        const QJsonObject modification = item.toObject();
        const QString type = modification.value(kType).toString();
        const QJsonValue queryId = modification.value(QStringLiteral("queryId"));
        if (!isUInt32(queryId)) {
            fatal(QStringLiteral("WSMessageInvalidJson: a modification without a queryId"));
            return;
        }
        const auto id = quint32(queryId.toDouble());
        if (type == QLatin1String("Add")) {
            const QJsonValue path = modification.value(QStringLiteral("udfPath"));
            if (!path.isString()) {
                fatal(QStringLiteral("WSMessageInvalidJson: Add without a udfPath"));
                return;
            }
            // Adding an id already subscribed is an internal error, not a replacement.
            if (m_queries.count(id)) {
                internalError();
                return;
            }
            Query query;
            query.path = path.toString();
            query.args = modification.value(QStringLiteral("args"));
            const QJsonValue journal = modification.value(QStringLiteral("journal"));
            // journal is kept only when it is a string.
            if (journal.isString())
                query.journal = journal;
            m_queries.emplace(id, query);
            // Re-adding an id removed earlier in the same batch cancels its pending QueryRemoved.
            m_removed.removeAll(id);
        } else if (type == QLatin1String("Remove")) {
            // erase returns 0 for an unknown id, so removing one that was never added closes with
            // 1011.
            if (!m_queries.erase(id)) {
                internalError();
                return;
            }
            m_removed.append(id);
        } else {
            fatal(QStringLiteral("WSMessageInvalidJson: unknown modification %1").arg(type));
            return;
        }
    }
    // The new version is committed only after the whole batch succeeded; always=true so the client
    // sees the version move even when no result changed.
    m_querySetVersion = newVersion;
    sendTransition(true);
}

void SyncSession::handleAuthenticate(const QJsonObject &message)
{
    const QString tokenType = message.value(QStringLiteral("tokenType")).toString();
    const QJsonValue base = message.value(QStringLiteral("baseVersion"));
    if (!isUInt32(base)) {
        fatal(QStringLiteral("WSMessageInvalidJson: Authenticate without a baseVersion"));
        return;
    }
    std::optional<Identity> identity;
    // A User token must verify; Admin is always refused; None clears the identity, so the session
    // runs anonymously.
    if (tokenType == QLatin1String("User")) {
        if (!message.value(QStringLiteral("value")).isString()) {
            fatal(QStringLiteral("WSMessageInvalidJson: Authenticate of type User without a value"));
            return;
        }
        QString error;
        identity = m_server.verifyToken(message.value(QStringLiteral("value")).toString(), &error);
        if (!identity) {
            authError(error, true);
            return;
        }
    } else if (tokenType == QLatin1String("Admin")) {
        authError(QStringLiteral("Admin tokens are not accepted by this deployment"), true);
        return;
    } else if (tokenType != QLatin1String("None")) {
        fatal(QStringLiteral("WSMessageInvalidJson: unknown tokenType %1").arg(tokenType));
        return;
    }
    // The base is checked only after the token passed, so a bad token reports AuthError even with
    // a wrong base.
    if (quint32(base.toDouble()) != m_identityVersion) {
        internalError();
        return;
    }
    m_identity = identity;
    // A fresh identity lifts any revocation made by expireToken.
    m_tokenRevoked = false;
    ++m_identityVersion;
    sendTransition(true);
}

void SyncSession::handleMutation(const QJsonObject &message)
{
    const QJsonValue requestIdValue = message.value(QStringLiteral("requestId"));
    const QJsonValue path = message.value(QStringLiteral("udfPath"));
    if (!isUInt32(requestIdValue) || !path.isString() || !message.contains(QStringLiteral("args"))) {
        fatal(QStringLiteral("WSMessageInvalidJson: malformed Mutation"));
        return;
    }
    const auto requestId = quint32(requestIdValue.toDouble());
    // A repeated (session id, request id) is answered from the stored response, before the token
    // check, and the function is not run again.
    if (const auto stored = m_server.storedResponse(m_sessionId, requestId)) {
        send(*stored);
        sendTransition(true);
        return;
    }
    if (!tokenStillValid()) {
        authError(QStringLiteral("Token expired"), false);
        return;
    }
    // Functions run as the session's identity, or anonymously when it has none.
    const Outcome outcome = m_server.runner().run(FunctionKind::Mutation, path.toString(),
        message.value(QStringLiteral("args")), m_identity ? &*m_identity : nullptr);
    QJsonObject response {{kType, QStringLiteral("MutationResponse")},
        {QStringLiteral("requestId"), double(requestId)}, {QStringLiteral("success"), outcome.ok},
        {QStringLiteral("logLines"), QJsonArray()}};
    if (outcome.ok) {
        response.insert(QStringLiteral("result"), outcome.value);
        // Success carries the commit timestamp; failure carries a null ts and, when the runner
        // gave it, errorData.
        response.insert(QStringLiteral("ts"), encodeTimestamp(outcome.ts));
    } else {
        response.insert(QStringLiteral("result"), outcome.error);
        response.insert(QStringLiteral("ts"), QJsonValue::Null);
        if (!outcome.errorData.isUndefined())
            response.insert(QStringLiteral("errorData"), outcome.errorData);
    }
    // Failures are stored too, so retrying a failed request returns the same failure.
    m_server.storeResponse(m_sessionId, requestId, response);
    send(response);
    // This socket's own transition goes out first, then every other socket is told.
    if (outcome.committed) {
        sendTransition(true);
        m_server.committed(this);
    }
}

// Actions are not de-duplicated, and the requestId is echoed as the JSON value received.
void SyncSession::handleAction(const QJsonObject &message)
{
    const QJsonValue requestId = message.value(QStringLiteral("requestId"));
    const QJsonValue path = message.value(QStringLiteral("udfPath"));
    if (!isUInt32(requestId) || !path.isString() || !message.contains(QStringLiteral("args"))) {
        fatal(QStringLiteral("WSMessageInvalidJson: malformed Action"));
        return;
    }
    if (!tokenStillValid()) {
        authError(QStringLiteral("Token expired"), false);
        return;
    }
    const Outcome outcome = m_server.runner().run(FunctionKind::Action, path.toString(),
        message.value(QStringLiteral("args")), m_identity ? &*m_identity : nullptr);
    QJsonObject response {{kType, QStringLiteral("ActionResponse")}, {QStringLiteral("requestId"), requestId},
        {QStringLiteral("success"), outcome.ok},
        {QStringLiteral("result"), outcome.ok ? outcome.value : QJsonValue(outcome.error)},
        {QStringLiteral("logLines"), QJsonArray()}};
    if (!outcome.ok && !outcome.errorData.isUndefined())
        response.insert(QStringLiteral("errorData"), outcome.errorData);
    send(response);
    // committed(nullptr) includes this session, which therefore gets a transition only if one of
    // its results changed.
    if (outcome.committed)
        m_server.committed(nullptr);
}

void SyncSession::pushChanges()
{
    if (!m_connected || m_closing)
        return;
    // A stall remembers only that a push is due; however many commits occur, resume sends one
    // transition.
    if (m_stalled) {
        m_pushPending = true;
        return;
    }
    sendTransition(false);
}

// Anonymous sessions never expire; expiresAt is in seconds since the epoch, and a revoked token
// fails at once.
bool SyncSession::tokenStillValid()
{
    if (!m_identity)
        return true;
    return !m_tokenRevoked && m_identity->expiresAt > QDateTime::currentSecsSinceEpoch();
}

void SyncSession::sendTransition(bool always)
{
    // An expired token ends the session with AuthError instead of sending results.
    if (!tokenStillValid()) {
        authError(QStringLiteral("Token expired"), false);
        return;
    }
    QJsonArray modifications;
    // Removals gathered by ModifyQuerySet are reported once and then forgotten.
    for (quint32 id : std::as_const(m_removed))
        modifications.append(
            QJsonObject {{kType, QStringLiteral("QueryRemoved")}, {QStringLiteral("queryId"), double(id)}});
    m_removed.clear();
    // Every subscribed query is re-run on each transition, whatever changed.
    for (auto &[id, query] : m_queries) {
        const Outcome outcome = m_server.runner().run(
            FunctionKind::Query, query.path, query.args, m_identity ? &*m_identity : nullptr);
        // The previous result is kept as a string, e.g. "v:{\"n\":1}" or "e:" plus the error, so
        // an unchanged result or unchanged error is skipped.
        const QString state = outcome.ok
            ? QStringLiteral("v:") + QString::fromUtf8(compactJson(outcome.value))
            : QStringLiteral("e:") + outcome.error;
        if (state == query.lastState)
            continue;
        query.lastState = state;
        if (outcome.ok) {
            modifications.append(QJsonObject {{kType, QStringLiteral("QueryUpdated")},
                {QStringLiteral("queryId"), double(id)}, {QStringLiteral("value"), outcome.value},
                {QStringLiteral("logLines"), QJsonArray()}, {QStringLiteral("journal"), query.journal}});
        } else {
            QJsonObject failed {{kType, QStringLiteral("QueryFailed")},
                {QStringLiteral("queryId"), double(id)}, {QStringLiteral("errorMessage"), outcome.error},
                {QStringLiteral("logLines"), QJsonArray()}, {QStringLiteral("journal"), query.journal}};
            if (!outcome.errorData.isUndefined())
                failed.insert(QStringLiteral("errorData"), outcome.errorData);
            modifications.append(failed);
        }
    }
    // A push with no changes sends nothing and leaves m_sent as it was, so the next transition
    // starts from the version the client really has.
    if (!always && modifications.isEmpty())
        return;
    // endVersion is the current query-set and identity counters and the data set's latest
    // timestamp; startVersion is the last one sent.
    const Version end {m_querySetVersion, m_identityVersion, m_server.db().latestTs()};
    // Milliseconds times 1,000,000 gives nanoseconds.
    const qint64 serverTs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    const QJsonObject transition {{kType, QStringLiteral("Transition")},
        {QStringLiteral("startVersion"), versionJson(m_sent.querySet, m_sent.identity, m_sent.ts)},
        {QStringLiteral("endVersion"), versionJson(end.querySet, end.identity, end.ts)},
        {QStringLiteral("modifications"), modifications},
        {QStringLiteral("clientClockSkew"),
            m_clockSkew ? QJsonValue(*m_clockSkew) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("serverTs"), serverTs}};
    sendTransitionText(QString::fromUtf8(compactJson(transition)));
    // Updated only after sending, so the next transition's startVersion chains from this
    // endVersion.
    m_sent = end;
}

void SyncSession::sendTransitionText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Chunking applies only when the constructor enabled it and the encoded text exceeds the
    // limit.
    if (m_chunkBytes <= 0 || bytes.size() <= m_chunkBytes) {
        sendText(text);
        return;
    }
    // Pieces of at most m_chunkBytes of the encoded text, never splitting a character.
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = std::min(bytes.size(), at + m_chunkBytes);
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so each piece ends before a
        // character starts. end > at + 1 keeps every piece non-empty. With a limit of 16 and 40
        // ASCII bytes the pieces are 16, 16 and 8.
        while (end < bytes.size() && end > at + 1 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
            --end;
        pieces.append(bytes.mid(at, end - at));
        at = end;
    }
    // Each chunked transition gets the next id; partNumber counts from 0 and totalParts is the
    // piece count.
    const QString id = QString::number(++m_transitionCount);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        send({{kType, QStringLiteral("TransitionChunk")},
            {QStringLiteral("chunk"), QString::fromUtf8(pieces.at(i))},
            {QStringLiteral("partNumber"), double(i)}, {QStringLiteral("totalParts"), double(pieces.size())},
            {QStringLiteral("transitionId"), id}});
    }
}

void SyncSession::send(const QJsonObject &message)
{
    sendText(QString::fromUtf8(compactJson(message)));
}

void SyncSession::sendText(const QString &text)
{
    // Nothing is sent once closing has begun.
    if (m_closing || !m_socket)
        return;
    m_socket->sendTextMessage(text);
    // Each outgoing message postpones the next Ping; while stalled the Ping timer stays stopped.
    if (!m_stalled)
        m_pingTimer.start();
}

void SyncSession::ping()
{
    if (!m_closing && !m_stalled)
        send({{kType, QStringLiteral("Ping")}});
}

void SyncSession::fatal(const QString &error)
{
    // FatalError is followed by a close frame without a status code.
    send({{kType, QStringLiteral("FatalError")}, {QStringLiteral("error"), error}});
    writeCloseFrame(std::nullopt, {});
}

void SyncSession::authError(const QString &error, bool updateAttempted)
{
    // baseVersion is the current identity version, telling the client which identity was refused.
    send({{kType, QStringLiteral("AuthError")}, {QStringLiteral("error"), error},
        {QStringLiteral("baseVersion"), double(m_identityVersion)},
        {QStringLiteral("authUpdateAttempted"), updateAttempted}});
    writeCloseFrame(std::nullopt, {});
}

void SyncSession::internalError()
{
    // Status 1011 with reason InternalServerError; no message precedes it.
    writeCloseFrame(1011, QStringLiteral("InternalServerError"));
}

// The close frame is written by hand: the backend closes some sockets without a status code (the
// client sees 1005) and others with 1013, and QWebSocket::close can send neither.
void SyncSession::writeCloseFrame(std::optional<quint16> code, const QString &reason)
{
    // The m_closing guard lets every close path run at most once.
    if (m_closing)
        return;
    m_closing = true;
    m_pingTimer.stop();
    m_socketPingTimer.stop();
    m_idleTimer.stop();
    // Without the raw transport no hand-made frame can be written, so the socket is aborted
    // instead.
    if (!m_transport) {
        if (m_socket)
            m_socket->abort();
        return;
    }
    QByteArray payload;
    if (code) {
        payload.resize(2);
        qToBigEndian(*code, payload.data());
        // Two status bytes plus at most 123 bytes of reason keep the payload within 125, the most
        // a control frame may carry in its one-byte length.
        payload += reason.toUtf8().left(123);
    }
    QByteArray frame;
    // Server frames are unmasked, so the second byte is just the payload length.
    frame.append(char(0x88)); // FIN + close
    frame.append(char(payload.size()));
    frame += payload;
    m_transport->write(frame);
    // disconnectFromHost waits for pending data to be written before closing, so the frame goes
    // out first.
    m_transport->disconnectFromHost();
}

// Ends the connection without any close frame; the resulting disconnected signal emits finished.
void SyncSession::drop()
{
    if (m_closing)
        return;
    m_closing = true;
    m_pingTimer.stop();
    m_socketPingTimer.stop();
    m_idleTimer.stop();
    if (m_socket)
        m_socket->abort();
}

void SyncSession::closeWith(int code, const QString &reason)
{
    // The code is cast to 16 bits as it stands.
    writeCloseFrame(quint16(code), reason);
}

void SyncSession::setStalled(bool stalled)
{
    // Repeated calls with the same value, or any call after closing began, change nothing.
    if (m_stalled == stalled || m_closing)
        return;
    m_stalled = stalled;
    if (stalled) {
        // Stalling stops the Ping timer; the WebSocket ping timer keeps running but sends nothing
        // while stalled, and the idle timer keeps counting.
        m_pingTimer.stop();
        return;
    }
    resume();
}

void SyncSession::resume()
{
    m_pingTimer.start();
    // Held messages are replayed in order; replay stops if one of them closes or re-stalls the
    // session.
    while (!m_heldIncoming.isEmpty() && !m_closing && !m_stalled)
        handle(m_heldIncoming.takeFirst());
    if (m_pushPending && !m_closing && !m_stalled) {
        m_pushPending = false;
        // A push missed during the stall is sent once, and only if something changed.
        sendTransition(false);
    }
}

void SyncSession::expireToken(bool immediately)
{
    // Only an authenticated, open session can be revoked.
    if (!m_identity || m_closing)
        return;
    m_tokenRevoked = true;
    // Without immediately, the next mutation, action or transition fails tokenStillValid and sends
    // the AuthError then.
    if (immediately)
        authError(QStringLiteral("Token expired"), false);
}

void SyncSession::sendMalformed(const QString &kind)
{
    if (m_closing || !m_socket)
        return;
    if (kind == QLatin1String("binary")) {
        // Three raw bytes in a binary frame, which the protocol does not use.
        m_socket->sendBinaryMessage(QByteArray("\x00\x01\x02", 3));
    } else if (kind == QLatin1String("unknownType")) {
        send({{kType, QStringLiteral("Bogus")}});
    } else if (kind == QLatin1String("badStartVersion")) {
        // Both versions are offset by 7 in querySet, so startVersion no longer matches what the
        // client last saw.
        const Version end {m_querySetVersion, m_identityVersion, m_server.db().latestTs()};
        send({{kType, QStringLiteral("Transition")},
            {QStringLiteral("startVersion"), versionJson(m_sent.querySet + 7, m_sent.identity, m_sent.ts)},
            {QStringLiteral("endVersion"), versionJson(end.querySet + 7, end.identity, end.ts)},
            {QStringLiteral("modifications"), QJsonArray()},
            {QStringLiteral("clientClockSkew"), QJsonValue::Null},
            {QStringLiteral("serverTs"), QJsonValue::Null}});
    } else if (kind == QLatin1String("badTimestamp")) {
        // endVersion carries a ts that is not an encoded timestamp.
        send({{kType, QStringLiteral("Transition")},
            {QStringLiteral("startVersion"), versionJson(m_sent.querySet, m_sent.identity, m_sent.ts)},
            {QStringLiteral("endVersion"),
                QJsonObject {{QStringLiteral("querySet"), double(m_querySetVersion)},
                    {QStringLiteral("identity"), double(m_identityVersion)},
                    {QStringLiteral("ts"), QStringLiteral("not*base64")}}},
            {QStringLiteral("modifications"), QJsonArray()},
            {QStringLiteral("clientClockSkew"), QJsonValue::Null},
            {QStringLiteral("serverTs"), QJsonValue::Null}});
    } else {
        // Any other kind, "garbage" included, sends a Transition cut off mid-object, so the text
        // is not valid JSON.
        sendText(QStringLiteral("{\"type\":\"Transition\",\"startVersion\":{\"querySet\":"));
    }
}

void SyncSession::sendRaw(const QString &text)
{
    // The text goes out unchanged through the same path as every other message.
    sendText(text);
}

} // namespace tarnu::devserver
