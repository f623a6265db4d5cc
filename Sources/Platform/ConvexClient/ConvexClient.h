// The backend client over the realtime backend's WebSocket sync protocol: one session for the
// client's life, the query set and in-flight mutations re-sent after every reconnect, mutation
// results released only once the query results that include them have arrived.
#pragma once

#include "Platform/BackendClient.h"
#include "Platform/ConvexClient/LocalQueries.h"
#include "Platform/ConvexClient/Timers.h"
#include "Platform/SyncProtocol.h"
#include "TarnuCore/Async.h"

#include <QPointer>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarnu {

namespace sync {
class WebSocket;
}

struct ConvexClientOptions {
    // Reconnect when the server has sent nothing (not even its keep-alive) for this long.
    int inactivityTimeoutMs = 60000;
    // Give up on a socket that has not opened after this long.
    int connectTimeoutMs = 20000;
    // Give up on a fresh token the provider has not brought after this long: the client goes on
    // as if the provider had none.
    int tokenTimeoutMs = 20000;
    // Uniform in [0, 1): spreads reconnect waits. Defaults to the system generator.
    std::function<double()> random;
    // Defaults to real timers.
    std::shared_ptr<sync::TimerFactory> timers;
    // Sent as the Convex-Client header: "<name>-<semver>".
    QString clientId;
};

class ConvexClient final : public BackendClient {
    Q_OBJECT
public:
    enum class ConnectionState { Idle, Connecting, Open, WaitingToReconnect };
    Q_ENUM(ConnectionState)

    // Throws std::invalid_argument for an address that is not http(s)/ws(s), or plain http/ws to
    // a host other than loopback: tokens never travel unencrypted off this machine.
    ConvexClient(const QUrl &deploymentUrl, std::shared_ptr<TokenProvider> tokens,
        ConvexClientOptions options = {}, QObject *parent = nullptr);
    ~ConvexClient() override;

    // The socket address for a deployment address, or none when it is refused (see above).
    static std::optional<QUrl> syncUrl(const QUrl &deploymentUrl);

    QCoro::Task<> logIn() override;
    QCoro::Task<> logOut() override;
    [[nodiscard]] Subscription subscribe(const QString &name, const std::optional<Args> &args,
        ResultHandler onResult, EndHandler onEnd = {}) override;
    QCoro::Task<JSON> mutation(QString name, Args args) override;
    QCoro::Task<> mutate(QString name, Args args) override;
    // An action runs once at most: one that was sent when the connection broke fails.
    QCoro::Task<JSON> action(QString name, Args args);

    ConnectionState connectionState() const { return m_state; }
    const QString &sessionId() const { return m_sessionId; }

    // Where the socket's text frames (UTF-8) enter; public so that benchmarks can feed frames.
    // Large frames are decoded on a worker thread, so that the window keeps drawing while they
    // arrive; messages are handled in the order their frames came either way.
    void receiveFrame(QByteArray frame);
    void receiveFrame(const QString &frame) { receiveFrame(frame.toUtf8()); }
    // A long message that came in several frames, as their payloads in order: put together and
    // decoded on the worker thread.
    void receivePieces(const QList<QByteArray> &pieces);
    // Frames at least this long are decoded off the main thread, unless they repeat a held result
    // with a few records changed and are no longer than kHereByDifferenceBytes: those are read
    // here, by what changed, in less time than the trip to the worker and back takes (what is
    // decoded whole of them, the changed records and the rest of the frame, is each no longer
    // than kWorkerDecodeBytes).
    static constexpr qsizetype kWorkerDecodeBytes = 256 * 1024;
    static constexpr qsizetype kHereByDifferenceBytes = 4 * 1024 * 1024;

Q_SIGNALS:
    void connectionStateChanged();

private:
    enum class RequestKind { Mutation, Action };
    struct Request {
        Request(RequestKind kind, QString udfPath, QByteArray args)
            : kind(kind)
            , udfPath(std::move(udfPath))
            , args(std::move(args))
        {
        }
        RequestKind kind;
        QString udfPath;
        QByteArray args;
        Completion<JSON> completion;
        bool sent = false;
        bool inFlightAtReconnect = false;
        std::optional<quint64> committedAt; // a mutation answered, waiting for its transition
        JSON result;
    };

    // Connection.
    void ensureConnected();
    void openSocket();
    void onSocketOpen();
    void onSocketClosed();
    void closeAndReconnect(const QString &reason, bool closedByClient);
    void dropSocket();
    void failSentActions();
    void scheduleReconnect(int initialMs);
    void setState(ConnectionState state);
    void send(const QByteArray &frame);
    bool isOpen() const { return m_state == ConnectionState::Open; }

    // Messages.
    struct Decoded {
        std::optional<sync::ServerMessage> message;
        // For each of a Transition's modifications, by position: whether its result equals the one
        // its query holds when it comes (the result held when the decode began, or the same
        // query's result earlier in the frame); none for the other kinds.
        std::vector<std::optional<bool>> equalToHeld;
        // The texts of large results, kept with them.
        sync::HeldTexts texts;
    };
    // Decodes a frame against the results held when it was queued (see decodeServerMessage).
    static Decoded decode(const QByteArray &frame, const std::unordered_map<quint32, JSON> &held,
        const sync::HeldTexts &texts, bool preparedOnly);
    // A decoded frame with its results compared with the ones held.
    static Decoded compared(sync::DecodedFrame frameDecoded, const std::unordered_map<quint32, JSON> &held);
    void decodeNext();
    void handleMessage(Decoded decoded);
    void handleTransition(sync::Transition &transition, Decoded &decoded);
    // A transition's results, as the query set takes them: whom to tell what, and the replaced
    // results to let go once they have been told.
    struct Delivery {
        quint64 subscriber;
        std::optional<JSON> value; // a new result, or else
        std::optional<BackendError> error; // the query failed
    };
    struct Applied {
        std::vector<Delivery> deliveries;
        std::vector<JSON> retired;
        std::vector<std::shared_ptr<const JSONText>> retiredTexts;
        bool removedQueries = false;
    };
    Applied applyModifications(sync::Transition &transition, Decoded &decoded);
    void retire(quint32 queryId, Applied &applied) const;
    void confirmAuthIfReached();
    // Hands each subscriber its result or its end; stops when a handler destroys this client.
    void deliver(const std::vector<Delivery> &deliveries);
    void letGoOffThread(std::vector<JSON> retired, std::vector<std::shared_ptr<const JSONText>> retiredTexts,
        const sync::HeldTexts &kept);
    void handleMutationResponse(const sync::MutationResponse &response);
    void handleActionResponse(const sync::ActionResponse &response);
    void handleAuthError(const sync::AuthError &error);
    void checkSynced();

    // Queries.
    // The results held now, and the texts of those that have one.
    std::unordered_map<quint32, JSON> heldResults() const;
    sync::HeldTexts heldTexts() const;
    void unsubscribe(quint64 subscriberId);
    void scheduleQuerySetFlush();
    void flushQuerySet();
    void deliverCurrentValue(quint64 subscriberId);

    // Requests.
    Completion<JSON> enqueue(RequestKind kind, const QString &name, const std::optional<Args> &args);
    void sendRequest(quint32 requestId, Request &request);
    void completeCommitted();

    // Authentication.
    static QCoro::Task<> runLogIn(
        QPointer<ConvexClient> self, std::shared_ptr<TokenProvider> tokens, quint64 generation);
    static QCoro::Task<> runTokenRefresh(QPointer<ConvexClient> self, std::shared_ptr<TokenProvider> tokens,
        quint64 generation, quint64 refresh);
    TokenProvider::TokenCallback tokenCallback(quint64 generation);
    Completion<> acceptLogIn(quint64 generation, const QString &token);
    void onPushedToken(quint64 generation, const std::optional<QString> &token);
    void setToken(const QString &token);
    void clearToken(std::exception_ptr reason);
    void sendAuthenticate();
    void failAuthWaiters(std::exception_ptr reason);
    void finishTokenRefresh(
        quint64 generation, quint64 refresh, std::optional<QString> token, std::exception_ptr error);

    QUrl m_url;
    std::shared_ptr<TokenProvider> m_tokens;
    ConvexClientOptions m_options;
    QString m_sessionId;

    sync::WebSocket *m_socket = nullptr;
    // Frames waiting for the decoder, in arrival order; one decode runs at a time.
    std::deque<QList<QByteArray>> m_frames; // each a message, whole or in its frames' pieces
    bool m_decoding = false;
    quint64 m_frameGeneration = 0; // bumped when a socket goes: its frames still queued are void
    ConnectionState m_state = ConnectionState::Idle;
    std::unique_ptr<sync::Timer> m_connectTimer;
    std::unique_ptr<sync::Timer> m_inactivityTimer;
    std::unique_ptr<sync::Timer> m_reconnectTimer;
    std::unique_ptr<sync::Timer> m_tokenTimer;
    quint32 m_connectionCount = 0;
    QString m_lastCloseReason = QStringLiteral("InitialConnect");
    int m_retries = 0;
    bool m_syncPending = false; // not yet synced past the last reconnect

    // The current socket's versions.
    quint32 m_querySetVersion = 0;
    quint32 m_identityVersion = 0;
    sync::StateVersion m_serverVersion;
    quint64 m_maxObservedTs = 0;

    sync::LocalQuerySet m_queries;
    bool m_flushScheduled = false;

    std::map<quint32, Request> m_requests;
    quint32 m_nextRequestId = 0;

    std::optional<QString> m_token;
    quint64 m_authGeneration = 0;
    bool m_wantAuth = false;
    bool m_authSentOnSocket = false; // this socket's server identity holds our token
    bool m_authPending = false; // a token was sent and is not confirmed yet
    bool m_authConfirmed = false; // the server has accepted the current token
    quint32 m_authConfirmIdentity = 0;
    int m_authFailures = 0;
    bool m_refreshingToken = false;
    quint64 m_refresh = 0; // the token fetch whose answer is awaited; later answers are stale
    std::vector<Completion<>> m_authWaiters;
};

} // namespace tarnu
