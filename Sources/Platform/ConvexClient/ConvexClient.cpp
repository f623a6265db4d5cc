#include "Platform/ConvexClient/ConvexClient.h"

#include "Platform/ConvexClient/Backoff.h"
#include "Platform/ConvexClient/WebSocket.h"
#include "TarnuBuildConfig.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tarnu {

namespace {

// A transition of ten thousand cards is a few megabytes; anything far beyond is not ours.
constexpr qint64 kMaxFrameBytes = 64 * 1024 * 1024;

QCoro::Task<JSON> awaitResult(Completion<JSON> completion)
{
    co_return co_await completion;
}

QCoro::Task<> awaitDone(QCoro::Task<JSON> task)
{
    co_await task;
}

QCoro::Task<JSON> failedResult(BackendError error)
{
    throw error;
    co_return JSON();
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

std::optional<QUrl> ConvexClient::syncUrl(const QUrl &deploymentUrl)
{
    if (!deploymentUrl.isValid() || deploymentUrl.host().isEmpty() || !deploymentUrl.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = deploymentUrl.scheme().toLower();
    bool secure;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        secure = true;
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        secure = false;
    else
        return std::nullopt;
    if (!secure && !isLoopbackHost(deploymentUrl.host()))
        return std::nullopt;
    QUrl url = deploymentUrl;
    url.setScheme(secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/sync"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

ConvexClient::ConvexClient(const QUrl &deploymentUrl, std::shared_ptr<TokenProvider> tokens,
    ConvexClientOptions options, QObject *parent)
    : BackendClient(parent)
    , m_tokens(std::move(tokens))
    , m_options(std::move(options))
    , m_sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    const auto url = syncUrl(deploymentUrl);
    if (!url)
        throw std::invalid_argument("the backend address must be https/wss, or http/ws on loopback");
    m_url = *url;
    if (!m_options.random)
        m_options.random = [] { return QRandomGenerator::global()->generateDouble(); };
    if (!m_options.timers)
        m_options.timers = sync::TimerFactory::system();
    if (m_options.clientId.isEmpty())
        m_options.clientId = QStringLiteral("tarnu-desktop-") + QString::fromUtf8(build::kVersion);

    m_connectTimer = m_options.timers->createTimer();
    m_connectTimer->onTimeout = [this] { closeAndReconnect(QStringLiteral("ConnectTimeout"), true); };
    m_inactivityTimer = m_options.timers->createTimer();
    m_inactivityTimer->onTimeout = [this] { closeAndReconnect(QStringLiteral("InactiveServer"), true); };
    m_reconnectTimer = m_options.timers->createTimer();
    m_reconnectTimer->onTimeout = [this] { openSocket(); };
    // A provider that never answers must not keep the client offline.
    m_tokenTimer = m_options.timers->createTimer();
    m_tokenTimer->onTimeout = [this] {
        finishTokenRefresh(m_authGeneration, m_refresh, std::nullopt,
            std::make_exception_ptr(BackendError::authenticationRequired()));
    };
}

ConvexClient::~ConvexClient()
{
    // Waiting callers resume on a later turn of the event loop, when this object is gone; they
    // hold nothing of it.
    const auto gone = std::make_exception_ptr(BackendError::client(BackendError::kClientGone));
    for (auto &[id, request] : m_requests)
        request.completion.fail(gone);
    m_requests.clear();
    failAuthWaiters(gone);
    dropSocket();
    m_reconnectTimer->stop();
    m_tokenTimer->stop();
}

// ---- Connection ------------------------------------------------------------------------------

void ConvexClient::setState(ConnectionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT connectionStateChanged();
}

void ConvexClient::ensureConnected()
{
    if (m_state == ConnectionState::Idle)
        openSocket();
}

void ConvexClient::openSocket()
{
    dropSocket();
    m_reconnectTimer->stop();
    m_socket = new sync::WebSocket(this);
    m_socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    // A large message sent in several frames is put together on the decoder's thread.
    m_socket->setPiecesFrom(kWorkerDecodeBytes);
    connect(m_socket, &sync::WebSocket::connected, this, &ConvexClient::onSocketOpen);
    connect(m_socket, &sync::WebSocket::disconnected, this, &ConvexClient::onSocketClosed);
    connect(m_socket, &sync::WebSocket::textMessageReceived, this,
        qOverload<QByteArray>(&ConvexClient::receiveFrame));
    connect(m_socket, &sync::WebSocket::textPiecesReceived, this, &ConvexClient::receivePieces);
    connect(m_socket, &sync::WebSocket::binaryMessageReceived, this,
        [this] { closeAndReconnect(QStringLiteral("UnexpectedBinaryFrame"), true); });

    QNetworkRequest request(m_url);
    request.setRawHeader("Convex-Client", m_options.clientId.toUtf8());
    setState(ConnectionState::Connecting);
    m_connectTimer->start(m_options.connectTimeoutMs);
    m_socket->open(request);
}

void ConvexClient::dropSocket()
{
    m_connectTimer->stop();
    m_inactivityTimer->stop();
    if (!m_socket)
        return;
    ++m_frameGeneration;
    m_frames.clear();
    sync::WebSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    failSentActions();
}

void ConvexClient::failSentActions()
{
    // An action must not run twice, and the server cannot tell whether it ran: whatever ends a
    // socket (a close, an auth error, a protocol fault) fails the actions it carried.
    const auto lost = std::make_exception_ptr(BackendError::client(
        BackendError::kConnectionLost, QStringLiteral("Connection lost while action was in flight")));
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (it->second.kind == RequestKind::Action && it->second.sent) {
            it->second.completion.fail(lost);
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
}

void ConvexClient::onSocketOpen()
{
    m_connectTimer->stop();
    m_serverVersion = {};
    m_querySetVersion = 0;
    m_identityVersion = 0;
    m_authSentOnSocket = false;
    m_authPending = false;
    // Open for send(), but observers hear of it only once the opening messages are out: nothing
    // may reach the server before Connect.
    m_state = ConnectionState::Open;

    sync::Connect connect {
        m_sessionId, m_connectionCount, m_lastCloseReason, std::nullopt, QDateTime::currentMSecsSinceEpoch()};
    if (m_maxObservedTs > 0)
        connect.maxObservedTimestamp = m_maxObservedTs;
    send(sync::encode(connect));
    ++m_connectionCount;

    // Authenticate before the query set, so that the first results are already the user's.
    if (m_token)
        sendAuthenticate();
    send(sync::encode(sync::ModifyQuerySet {0, 1, m_queries.fullSet()}));
    m_querySetVersion = 1;
    for (auto &[id, request] : m_requests) {
        sendRequest(id, request);
        request.inFlightAtReconnect = true;
    }
    m_syncPending = true;
    m_inactivityTimer->start(m_options.inactivityTimeoutMs);
    Q_EMIT connectionStateChanged();
}

void ConvexClient::onSocketClosed()
{
    if (!m_socket)
        return;
    QString reason = m_socket->closeReason();
    if (reason.isEmpty())
        reason = QStringLiteral("closed with code %1").arg(m_socket->closeCode());
    closeAndReconnect(reason, false);
}

void ConvexClient::closeAndReconnect(const QString &reason, bool closedByClient)
{
    dropSocket();
    m_lastCloseReason = reason;
    if (m_refreshingToken) {
        // The refresh opens the next socket when the new token is in.
        setState(ConnectionState::WaitingToReconnect);
        return;
    }
    scheduleReconnect(sync::initialBackoffMs(reason, closedByClient));
}

void ConvexClient::scheduleReconnect(int initialMs)
{
    const int delay = sync::backoffDelayMs(initialMs, m_retries, m_options.random());
    ++m_retries;
    setState(ConnectionState::WaitingToReconnect);
    m_reconnectTimer->start(delay);
}

void ConvexClient::send(const QByteArray &frame)
{
    if (m_socket && isOpen())
        m_socket->sendTextMessage(QString::fromUtf8(frame));
}

// ---- Messages --------------------------------------------------------------------------------

void ConvexClient::receiveFrame(QByteArray frame)
{
    if (m_socket)
        m_inactivityTimer->start(m_options.inactivityTimeoutMs);
    // (The copies of the held results taken for a decode here are let go before the message is
    // handled: a result it replaces is then let go off this thread, as retired results are.)
    std::optional<Decoded> decoded;
    if (m_frames.empty() && !m_decoding && frame.size() < kWorkerDecodeBytes) {
        // Small enough to decode here; a held result's text is compared only when its lists are
        // known already (finding them walks the whole held text).
        decoded = decode(frame, heldResults(), heldTexts(), true);
    } else if (m_frames.empty() && !m_decoding && frame.size() <= kHereByDifferenceBytes) {
        // A held result sent again with a few records changed; anything else (a new result, many
        // changes, a large rest of the frame) goes to the worker, as every large frame does.
        const std::unordered_map<quint32, JSON> held = heldResults();
        if (auto byDifference = sync::decodeByDifference(frame, held, heldTexts(), true, kWorkerDecodeBytes))
            decoded = compared(std::move(*byDifference), held);
    }
    if (decoded) {
        handleMessage(std::move(*decoded));
        return;
    }
    m_frames.push_back({std::move(frame)});
    decodeNext();
}

void ConvexClient::receivePieces(const QList<QByteArray> &pieces)
{
    if (m_socket)
        m_inactivityTimer->start(m_options.inactivityTimeoutMs);
    m_frames.push_back(pieces);
    decodeNext();
}

namespace {

// One worker thread for every client's large frames: a client has one decode running at most,
// so its messages keep their order.
QThreadPool *decoderPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setObjectName(QStringLiteral("tarnu-sync-decoder"));
        return p;
    }();
    return pool;
}

} // namespace

std::unordered_map<quint32, JSON> ConvexClient::heldResults() const
{
    std::unordered_map<quint32, JSON> held;
    for (const auto &[id, query] : m_queries.queries()) {
        if (query.value)
            held.emplace(id, *query.value);
    }
    return held;
}

sync::HeldTexts ConvexClient::heldTexts() const
{
    sync::HeldTexts texts;
    for (const auto &[id, query] : m_queries.queries()) {
        if (query.value && query.text)
            texts.emplace(id, query.text);
    }
    return texts;
}

ConvexClient::Decoded ConvexClient::decode(const QByteArray &frame,
    const std::unordered_map<quint32, JSON> &held, const sync::HeldTexts &texts, bool preparedOnly)
{
    return compared(sync::decodeServerMessage(frame, held, texts, preparedOnly), held);
}

ConvexClient::Decoded ConvexClient::compared(
    sync::DecodedFrame frameDecoded, const std::unordered_map<quint32, JSON> &held)
{
    Decoded decoded {std::move(frameDecoded.message), {}, std::move(frameDecoded.texts)};
    auto *transition = decoded.message ? std::get_if<sync::Transition>(&*decoded.message) : nullptr;
    if (!transition)
        return decoded;
    // A query may come more than once in one frame: each of its results is compared with the one
    // before it, and its text is not kept (it would be the text of one of them only).
    std::unordered_map<quint32, const JSON *> earlier;
    decoded.equalToHeld.reserve(transition->modifications.size());
    for (const auto &modification : transition->modifications) {
        std::optional<bool> equal;
        if (const auto *update = std::get_if<sync::QueryUpdated>(&modification)) {
            const auto before = earlier.find(update->queryId);
            if (before != earlier.end()) {
                equal = before->second && JSON::equalSharing(*before->second, update->value);
                decoded.texts.erase(update->queryId);
            } else {
                const auto it = held.find(update->queryId);
                const bool sameText
                    = std::find(frameDecoded.unchanged.begin(), frameDecoded.unchanged.end(), update->queryId)
                    != frameDecoded.unchanged.end();
                equal = it != held.end() && (sameText || JSON::equalSharing(it->second, update->value));
            }
            earlier[update->queryId] = &update->value;
        } else if (const auto *failure = std::get_if<sync::QueryFailed>(&modification)) {
            earlier[failure->queryId] = nullptr;
        }
        decoded.equalToHeld.push_back(equal);
    }
    return decoded;
}

void ConvexClient::decodeNext()
{
    if (m_decoding || m_frames.empty())
        return;
    m_decoding = true;
    QList<QByteArray> pieces = std::move(m_frames.front());
    m_frames.pop_front();
    // The results held now are the ones this frame's results are compared with when it is
    // handled: only frames change them, and they are handled one after another.
    std::unordered_map<quint32, JSON> held = heldResults();
    sync::HeldTexts texts = heldTexts();
    const quint64 generation = m_frameGeneration;
    auto *watcher = new QFutureWatcher<Decoded>;
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        Decoded decoded = watcher->result();
        m_decoding = false;
        if (generation != m_frameGeneration) {
            decodeNext(); // this frame came from a socket that has gone
            return;
        }
        const QPointer<ConvexClient> self(this);
        handleMessage(std::move(decoded));
        if (self)
            decodeNext();
    });
    // A message in several frames is put together on the decoder's thread, into memory taken here
    // as the socket takes a whole frame's: the main thread's heap gives it back as it did before.
    std::shared_ptr<QByteArray> whole;
    if (pieces.size() > 1) {
        qsizetype size = 0;
        for (const QByteArray &piece : std::as_const(pieces))
            size += piece.size();
        whole = std::make_shared<QByteArray>(size, Qt::Uninitialized);
    }
    watcher->setFuture(QtConcurrent::run(decoderPool(),
        [pieces = std::move(pieces), whole = std::move(whole), held = std::move(held),
            texts = std::move(texts)] {
            QByteArray frame;
            if (whole) {
                char *to = whole->data();
                for (const QByteArray &piece : pieces) {
                    std::memcpy(to, piece.constData(), size_t(piece.size()));
                    to += piece.size();
                }
                frame = std::move(*whole);
            } else {
                frame = pieces.first();
            }
            return decode(frame, held, texts, false);
        }));
}

void ConvexClient::handleMessage(Decoded decoded)
{
    auto &message = decoded.message;
    if (!message) {
        closeAndReconnect(QStringLiteral("MalformedServerMessage"), true);
        return;
    }
    if (auto *transition = std::get_if<sync::Transition>(&*message))
        handleTransition(*transition, decoded);
    else if (auto *response = std::get_if<sync::MutationResponse>(&*message))
        handleMutationResponse(*response);
    else if (auto *actionResponse = std::get_if<sync::ActionResponse>(&*message))
        handleActionResponse(*actionResponse);
    else if (auto *authError = std::get_if<sync::AuthError>(&*message))
        handleAuthError(*authError);
    else if (auto *fatal = std::get_if<sync::FatalError>(&*message))
        closeAndReconnect(fatal->error, false);
    // Ping and messages of unknown kinds only count as signs of life.
}

void ConvexClient::handleTransition(sync::Transition &transition, Decoded &decoded)
{
    // A transition applies only on top of the versions this socket holds; anything else means the
    // two sides disagree, and only a fresh socket sets that right.
    if (!(transition.startVersion == m_serverVersion)) {
        closeAndReconnect(QStringLiteral("InvalidTransitionStartVersion"), true);
        return;
    }
    Applied applied = applyModifications(transition, decoded);
    m_serverVersion = transition.endVersion;
    m_maxObservedTs = std::max(m_maxObservedTs, m_serverVersion.ts);
    if (applied.removedQueries)
        scheduleQuerySetFlush();
    confirmAuthIfReached();

    const QPointer<ConvexClient> self(this);
    deliver(applied.deliveries);
    if (!self)
        return;
    letGoOffThread(std::move(applied.retired), std::move(applied.retiredTexts), decoded.texts);
    // Mutations resolve after the results that include their writes have been delivered.
    completeCommitted();
    checkSynced();
}

ConvexClient::Applied ConvexClient::applyModifications(sync::Transition &transition, Decoded &decoded)
{
    Applied applied;
    for (size_t index = 0; index < transition.modifications.size(); ++index) {
        auto &modification = transition.modifications[index];
        if (auto *update = std::get_if<sync::QueryUpdated>(&modification)) {
            const std::optional<bool> knownEqual
                = index < decoded.equalToHeld.size() ? decoded.equalToHeld[index] : std::nullopt;
            if (knownEqual == false)
                retire(update->queryId, applied);
            const auto text = decoded.texts.find(update->queryId);
            for (quint64 subscriber : m_queries.applyUpdate(
                     *update, knownEqual, text == decoded.texts.end() ? nullptr : text->second))
                applied.deliveries.push_back({subscriber, update->value, std::nullopt});
        } else if (auto *failure = std::get_if<sync::QueryFailed>(&modification)) {
            if (auto failed = m_queries.applyFailure(*failure)) {
                applied.removedQueries = true;
                for (quint64 subscriber : failed->subscribers)
                    applied.deliveries.push_back({subscriber, std::nullopt, failed->error});
            }
        }
    }
    return applied;
}

void ConvexClient::retire(quint32 queryId, Applied &applied) const
{
    // Freeing a large result is as slow as building it: the last hold on the one being replaced
    // (and on the text it came from) is let go on the decoder's thread, once every subscriber has
    // taken the new one.
    const auto *query = m_queries.query(queryId);
    if (!query || !query->value)
        return;
    applied.retired.push_back(*query->value);
    if (query->text)
        applied.retiredTexts.push_back(query->text);
}

void ConvexClient::confirmAuthIfReached()
{
    // The server confirms a token by raising the identity version past the one it was sent at.
    if (!m_authPending || m_serverVersion.identity < m_authConfirmIdentity)
        return;
    m_authPending = false;
    m_authConfirmed = true;
    m_authFailures = 0;
    for (auto &waiter : std::exchange(m_authWaiters, {}))
        waiter.resolve();
}

void ConvexClient::deliver(const std::vector<Delivery> &deliveries)
{
    // Handlers may subscribe, cancel or even destroy this client: look everything up afresh.
    const QPointer<ConvexClient> self(this);
    for (const auto &delivery : deliveries) {
        if (delivery.value) {
            auto *subscriber = m_queries.subscriber(delivery.subscriber);
            if (!subscriber || !subscriber->queryId || !subscriber->onResult)
                continue;
            subscriber->received = true;
            const ResultHandler handler = subscriber->onResult;
            handler(*delivery.value);
        } else if (const EndHandler handler = m_queries.takeEndHandler(delivery.subscriber)) {
            handler(delivery.error);
        }
        if (!self)
            return;
    }
}

void ConvexClient::letGoOffThread(std::vector<JSON> retired,
    std::vector<std::shared_ptr<const JSONText>> retiredTexts, const sync::HeldTexts &kept)
{
    // The texts just kept are taken apart before the next frame needs them, off this thread.
    std::vector<std::shared_ptr<const JSONText>> unprepared;
    for (const auto &[id, text] : kept) {
        if (!text->prepared())
            unprepared.push_back(text);
    }
    if (retired.empty() && unprepared.empty())
        return;
    decoderPool()->start([retired = std::move(retired), retiredTexts = std::move(retiredTexts),
                             unprepared = std::move(unprepared)]() mutable {
        retired.clear();
        retiredTexts.clear();
        for (const auto &text : unprepared)
            text->prepare();
    });
}

void ConvexClient::handleMutationResponse(const sync::MutationResponse &response)
{
    auto it = m_requests.find(response.requestId);
    if (it == m_requests.end() || it->second.kind != RequestKind::Mutation)
        return; // already completed, or not ours
    if (!response.success) {
        it->second.completion.fail(BackendError::function(response.errorMessage, response.errorData));
        m_requests.erase(it);
        checkSynced();
        return;
    }
    it->second.committedAt = *response.ts;
    it->second.result = response.result;
    m_maxObservedTs = std::max(m_maxObservedTs, *response.ts);
    if (*response.ts <= m_serverVersion.ts)
        completeCommitted();
    checkSynced();
}

void ConvexClient::handleActionResponse(const sync::ActionResponse &response)
{
    auto it = m_requests.find(response.requestId);
    if (it == m_requests.end() || it->second.kind != RequestKind::Action)
        return;
    if (response.success)
        it->second.completion.resolve(response.result);
    else
        it->second.completion.fail(BackendError::function(response.errorMessage, response.errorData));
    m_requests.erase(it);
    checkSynced();
}

void ConvexClient::checkSynced()
{
    // The back-off starts over only once this socket has caught up with everything the last one
    // left open: the full query set answered, the token confirmed, the re-sent requests done.
    if (!m_syncPending || m_serverVersion.querySet < 1 || m_authPending || !m_queries.allResultsArrived())
        return;
    for (const auto &[id, request] : m_requests) {
        if (request.inFlightAtReconnect)
            return;
    }
    m_syncPending = false;
    m_retries = 0;
}

// ---- Queries ---------------------------------------------------------------------------------

Subscription ConvexClient::subscribe(
    const QString &name, const std::optional<Args> &args, ResultHandler onResult, EndHandler onEnd)
{
    quint64 id;
    if (!sync::argsAreValid(args)) {
        id = m_queries.addEndedSubscriber(std::move(onEnd));
        QTimer::singleShot(0, this, [this, id] {
            if (const EndHandler handler = m_queries.takeEndHandler(id))
                handler(BackendError::client(BackendError::kInvalidArgument));
        });
    } else {
        id = m_queries.subscribe(name, sync::encodeArgs(args), std::move(onResult), std::move(onEnd));
        const auto *query = m_queries.query(*m_queries.subscriber(id)->queryId);
        if (query->value)
            QTimer::singleShot(0, this, [this, id] { deliverCurrentValue(id); });
        scheduleQuerySetFlush();
        ensureConnected();
    }
    const QPointer<ConvexClient> self(this);
    return Subscription([self, id] {
        if (self)
            self->unsubscribe(id);
    });
}

void ConvexClient::deliverCurrentValue(quint64 subscriberId)
{
    auto *subscriber = m_queries.subscriber(subscriberId);
    if (!subscriber || subscriber->received || !subscriber->queryId || !subscriber->onResult)
        return;
    const auto *query = m_queries.query(*subscriber->queryId);
    if (!query || !query->value)
        return;
    subscriber->received = true;
    const ResultHandler handler = subscriber->onResult;
    const JSON value = *query->value;
    handler(value);
}

void ConvexClient::unsubscribe(quint64 subscriberId)
{
    m_queries.unsubscribe(subscriberId);
    scheduleQuerySetFlush();
}

void ConvexClient::scheduleQuerySetFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    // Changes made in one turn of the event loop (a page subscribing to four queries) travel as
    // one message.
    QTimer::singleShot(0, this, [this] {
        m_flushScheduled = false;
        flushQuerySet();
    });
}

void ConvexClient::flushQuerySet()
{
    if (!isOpen())
        return; // the next socket sends the whole set
    const auto modifications = m_queries.takePending();
    if (modifications.isEmpty())
        return;
    send(sync::encode(sync::ModifyQuerySet {m_querySetVersion, m_querySetVersion + 1, modifications}));
    ++m_querySetVersion;
}

// ---- Requests --------------------------------------------------------------------------------

QCoro::Task<JSON> ConvexClient::mutation(QString name, Args args)
{
    if (!sync::argsAreValid(args))
        return failedResult(BackendError::client(BackendError::kInvalidArgument));
    return awaitResult(enqueue(RequestKind::Mutation, name, args));
}

QCoro::Task<> ConvexClient::mutate(QString name, Args args)
{
    return awaitDone(mutation(std::move(name), std::move(args)));
}

QCoro::Task<JSON> ConvexClient::action(QString name, Args args)
{
    if (!sync::argsAreValid(args))
        return failedResult(BackendError::client(BackendError::kInvalidArgument));
    return awaitResult(enqueue(RequestKind::Action, name, args));
}

Completion<JSON> ConvexClient::enqueue(RequestKind kind, const QString &name, const std::optional<Args> &args)
{
    const quint32 id = m_nextRequestId++;
    auto [it, inserted] = m_requests.emplace(id, Request {kind, name, sync::encodeArgs(args)});
    if (isOpen())
        sendRequest(id, it->second);
    else
        ensureConnected();
    return it->second.completion;
}

void ConvexClient::sendRequest(quint32 requestId, Request &request)
{
    if (request.kind == RequestKind::Mutation)
        send(sync::encode(sync::Mutation {requestId, request.udfPath, request.args}));
    else
        send(sync::encode(sync::Action {requestId, request.udfPath, request.args}));
    request.sent = true;
}

void ConvexClient::completeCommitted()
{
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (it->second.committedAt && *it->second.committedAt <= m_serverVersion.ts) {
            it->second.completion.resolve(it->second.result);
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace tarnu
