// The sync client's side of the query set: which queries it wants, who listens to each, the last
// result of each, and the changes not yet sent. Subscribers asking for the same function with the
// same arguments share one server query.
#pragma once

#include "Platform/BackendClient.h"
#include "Platform/SyncProtocol.h"

#include <QHash>

#include <memory>

#include <optional>
#include <unordered_map>
#include <vector>

namespace tarnu::sync {

class LocalQuerySet {
public:
    struct Query {
        quint32 id = 0;
        QString udfPath;
        QByteArray args;
        std::optional<QString> journal;
        std::optional<JSON> value;
        // The text `value` came from, when it is large: the next result is compared with it.
        std::shared_ptr<const JSONText> text;
        bool awaitingResult = false; // sent in the current socket's full set, no result yet
        std::vector<quint64> subscribers;
    };
    struct Subscriber {
        std::optional<quint32> queryId; // none once its stream has ended
        BackendClient::ResultHandler onResult;
        BackendClient::EndHandler onEnd;
        bool received = false; // has been handed a result
    };
    struct Failure {
        std::vector<quint64> subscribers;
        BackendError error;
    };

    // Adds a subscriber to the query for this function and arguments, creating the query (and a
    // pending Add) when none exists.
    quint64 subscribe(const QString &udfPath, const QByteArray &args, BackendClient::ResultHandler onResult,
        BackendClient::EndHandler onEnd);
    // A subscriber that belongs to no query: its stream only ends.
    quint64 addEndedSubscriber(BackendClient::EndHandler onEnd);
    // Drops a subscriber; its query goes too when nobody else listens (a pending Remove, or the
    // pending Add withdrawn when it was never sent).
    void unsubscribe(quint64 subscriberId);

    // A new result: stores it and returns the subscribers to tell, none when it equals the last one.
    // `knownEqual`, when given, is the outcome of that comparison made elsewhere (off the main
    // thread, against the same last result).
    // `text`: the text the new result came from, kept with it (see Query::text).
    std::vector<quint64> applyUpdate(const QueryUpdated &update,
        std::optional<bool> knownEqual = std::nullopt, std::shared_ptr<const JSONText> text = nullptr);
    // A failed query ends every subscriber's stream and is dropped (a pending Remove).
    std::optional<Failure> applyFailure(const QueryFailed &failure);

    // Changes since the last call, for one ModifyQuerySet.
    QList<QuerySetModification> takePending();
    // Every query as an Add, for a new socket; the pending changes are folded into it.
    QList<QuerySetModification> fullSet();
    bool allResultsArrived() const;

    const Query *query(quint32 queryId) const;
    const std::unordered_map<quint32, Query> &queries() const { return m_queries; }
    Subscriber *subscriber(quint64 subscriberId);
    // Removes the subscriber and returns its end handler (for delivering the end exactly once).
    BackendClient::EndHandler takeEndHandler(quint64 subscriberId);

private:
    static QByteArray keyOf(const QString &udfPath, const QByteArray &args);
    void dropQuery(quint32 queryId);

    std::unordered_map<quint32, Query> m_queries;
    QHash<QByteArray, quint32> m_byKey;
    QHash<quint64, Subscriber> m_subscribers;
    QList<QuerySetModification> m_pending;
    quint32 m_nextQueryId = 0;
    quint64 m_nextSubscriberId = 1;
};

} // namespace tarnu::sync
