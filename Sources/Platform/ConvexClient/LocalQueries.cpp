/*
 * Keeps the client's query set with no duplicates. subscribe maps each function-and-arguments pair
 * through m_byKey to one query id and adds subscriber ids to that query. Adds and Removes are
 * recorded in m_pending until takePending hands them over. applyUpdate and applyFailure return the
 * subscriber ids to notify rather than calling handlers themselves. On a new socket, fullSet
 * replaces the pending changes with one Add per query and marks each query as awaiting a result;
 * applyUpdate clears that mark, so allResultsArrived tells when the socket has caught up.
 */
#include "Platform/ConvexClient/LocalQueries.h"

#include <algorithm>

namespace tarnu::sync {

QByteArray LocalQuerySet::keyOf(const QString &udfPath, const QByteArray &args)
{
    QByteArray key = udfPath.toUtf8();
    // The NUL separator keeps a path and its arguments from running together, so path "ab" with
    // args "c" and path "a" with args "bc" give different keys.
    key += '\0';
    key += args;
    return key;
}

quint64 LocalQuerySet::subscribe(const QString &udfPath, const QByteArray &args,
    BackendClient::ResultHandler onResult, BackendClient::EndHandler onEnd)
{
    const QByteArray key = keyOf(udfPath, args);
    auto found = m_byKey.constFind(key);
    quint32 queryId;
    if (found != m_byKey.cend()) {
        queryId = *found;
    } else {
        // Query ids count up from 0, while subscriber ids start at 1.
        queryId = m_nextQueryId++;
        m_byKey.insert(key, queryId);
        Query q;
        q.id = queryId;
        q.udfPath = udfPath;
        q.args = args;
        m_queries.emplace(queryId, std::move(q));
        // The Add has no journal, since the new query has no result yet.
        m_pending.append(QueryAdd {queryId, udfPath, args, std::nullopt});
    }
    const quint64 id = m_nextSubscriberId++;
    m_subscribers.insert(id, Subscriber {queryId, std::move(onResult), std::move(onEnd), false});
    // at() cannot throw here, because both branches leave queryId in m_queries.
    m_queries.at(queryId).subscribers.push_back(id);
    return id;
}

quint64 LocalQuerySet::addEndedSubscriber(BackendClient::EndHandler onEnd)
{
    const quint64 id = m_nextSubscriberId++;
    m_subscribers.insert(id, Subscriber {std::nullopt, {}, std::move(onEnd), false});
    return id;
}

void LocalQuerySet::unsubscribe(quint64 subscriberId)
{
    auto it = m_subscribers.find(subscriberId);
    if (it == m_subscribers.end())
        return;
    const std::optional<quint32> queryId = it->queryId;
    m_subscribers.erase(it);
    if (!queryId)
        return;
    auto q = m_queries.find(*queryId);
    if (q == m_queries.end())
        return;
    auto &subs = q->second.subscribers;
    subs.erase(std::remove(subs.begin(), subs.end(), subscriberId), subs.end());
    if (!subs.empty())
        return;
    // An Add still in m_pending was never sent, so withdrawing it is enough; otherwise the server
    // has the query and must get a Remove.
    const auto unsent = std::find_if(m_pending.begin(), m_pending.end(), [&](const QuerySetModification &m) {
        const auto *add = std::get_if<QueryAdd>(&m);
        return add && add->queryId == *queryId;
    });
    if (unsent != m_pending.end())
        m_pending.erase(unsent);
    else
        m_pending.append(QueryRemove {*queryId});
    // Dropping the key means a later subscribe with the same path and arguments creates a fresh
    // query with a new id.
    dropQuery(*queryId);
}

void LocalQuerySet::dropQuery(quint32 queryId)
{
    auto q = m_queries.find(queryId);
    if (q == m_queries.end())
        return;
    m_byKey.remove(keyOf(q->second.udfPath, q->second.args));
    m_queries.erase(q);
}

std::vector<quint64> LocalQuerySet::applyUpdate(
    const QueryUpdated &update, std::optional<bool> knownEqual, std::shared_ptr<const JSONText> text)
{
    auto q = m_queries.find(update.queryId);
    if (q == m_queries.end())
        return {};
    Query &query = q->second;
    // Journal and awaitingResult are updated even when the value turns out unchanged.
    query.journal = update.journal;
    query.awaitingResult = false;
    // The first result always goes through, since there is no value yet; knownEqual replaces the
    // deep comparison when the caller already made it.
    if (query.value && (knownEqual ? *knownEqual : *query.value == update.value))
        return {};
    query.value = update.value;
    query.text = std::move(text);
    return query.subscribers;
}

std::optional<LocalQuerySet::Failure> LocalQuerySet::applyFailure(const QueryFailed &failure)
{
    auto q = m_queries.find(failure.queryId);
    if (q == m_queries.end())
        return std::nullopt;
    Failure result {q->second.subscribers, BackendError::function(failure.errorMessage, failure.errorData)};
    // Clearing queryId makes a later unsubscribe of these subscribers stop before touching the
    // dropped query.
    for (quint64 id : result.subscribers) {
        auto s = m_subscribers.find(id);
        if (s != m_subscribers.end())
            s->queryId.reset();
    }
    m_pending.append(QueryRemove {failure.queryId});
    dropQuery(failure.queryId);
    return result;
}

QList<QuerySetModification> LocalQuerySet::takePending()
{
    return std::exchange(m_pending, {});
}

QList<QuerySetModification> LocalQuerySet::fullSet()
{
    // Pending changes are discarded because the full set replaces them.
    m_pending.clear();
    std::vector<quint32> ids;
    ids.reserve(m_queries.size());
    for (const auto &[id, query] : m_queries)
        ids.push_back(id);
    // Sorting gives the Adds a fixed order by id.
    std::sort(ids.begin(), ids.end());
    QList<QuerySetModification> adds;
    adds.reserve(qsizetype(ids.size()));
    for (quint32 id : ids) {
        Query &query = m_queries.at(id);
        query.awaitingResult = true;
        adds.append(QueryAdd {id, query.udfPath, query.args, query.journal});
    }
    return adds;
}

bool LocalQuerySet::allResultsArrived() const
{
    return std::none_of(
        m_queries.begin(), m_queries.end(), [](const auto &entry) { return entry.second.awaitingResult; });
}

const LocalQuerySet::Query *LocalQuerySet::query(quint32 queryId) const
{
    auto q = m_queries.find(queryId);
    return q == m_queries.end() ? nullptr : &q->second;
}

LocalQuerySet::Subscriber *LocalQuerySet::subscriber(quint64 subscriberId)
{
    auto it = m_subscribers.find(subscriberId);
    return it == m_subscribers.end() ? nullptr : &*it;
}

BackendClient::EndHandler LocalQuerySet::takeEndHandler(quint64 subscriberId)
{
    auto it = m_subscribers.find(subscriberId);
    if (it == m_subscribers.end())
        return {};
    // Erasing the subscriber makes a second call return an empty handler.
    BackendClient::EndHandler handler = std::move(it->onEnd);
    m_subscribers.erase(it);
    return handler;
}

} // namespace tarnu::sync
