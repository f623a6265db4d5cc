/*
 * Implements the recording backend fake. Every subscription becomes a shared Entry in m_entries,
 * and is never removed. Its Subscription handle holds only a weak pointer and sets the cancelled
 * flag. push and end act on a snapshot of the live entries that match a name. Every mutation is
 * appended to m_mutations and is either resolved at once under auto-resolve, or queued in
 * m_pending with its index and settled oldest first by resolveNext, failNext or applyNext.
 */
#include "Support/FakeBackend.h"

#include "Platform/SyncProtocol.h"
#include "Tarnu/Live/Backend.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace tarnu {

namespace {

// Wraps a completion in a task, so mutation() can return a QCoro task that yields the result.
QCoro::Task<JSON> awaitResult(Completion<JSON> completion)
{
    co_return co_await completion;
}

// The same as awaitResult, but discards the JSON result for mutate().
QCoro::Task<> awaitDone(Completion<JSON> completion)
{
    co_await completion;
}

// An already finished task, for a logOut that has nothing to wait for.
QCoro::Task<> done()
{
    co_return;
}

} // namespace

FakeBackend::FakeBackend(std::shared_ptr<TokenProvider> tokens, QObject *parent)
    : BackendClient(parent)
    , m_tokens(std::move(tokens))
{
}

FakeBackend::~FakeBackend()
{
    // Mutations still pending when the fake goes away are failed with kClientGone, so nothing
    // stays waiting on them.
    for (auto &pending : m_pending)
        pending.completion.fail(BackendError::client(BackendError::kClientGone));
}

// ---- Log-in ----------------------------------------------------------------------------------

QCoro::Task<> FakeBackend::logIn()
{
    ++m_logInCalls;
    // runLogIn is static and gets a QPointer plus copies of the provider and the error, so the
    // coroutine does not rely on this. The error is captured at call time; a later setLogInError
    // does not affect a log-in already under way.
    return runLogIn(QPointer<FakeBackend>(this), m_tokens, m_logInError);
}

QCoro::Task<> FakeBackend::runLogIn(
    QPointer<FakeBackend> self, std::shared_ptr<TokenProvider> tokens, std::optional<BackendError> error)
{
    if (tokens) {
        // Pushed tokens are posted to the application's event loop and recorded on a later turn.
        // They are dropped when there is no application, or when the fake is already gone.
        TokenProvider::TokenCallback callback = [self](std::optional<QString> token) {
            auto *app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [self, token = std::move(token)] {
                    if (self)
                        self->m_pushedTokens.append(token);
                },
                Qt::QueuedConnection);
        };
        QCoro::Task<QString> pending = tokens->logIn(std::move(callback));
        // If the provider's log-in throws, that exception propagates and the scripted error is
        // never reached.
        co_await pending;
    }
    if (error)
        throw *error;
}

QCoro::Task<> FakeBackend::logOut()
{
    ++m_logOutCalls;
    if (m_tokens)
        m_tokens->logOut();
    // Log-out completes at once, after telling the provider, if there is one.
    return done();
}

// ---- Queries ---------------------------------------------------------------------------------

Subscription FakeBackend::subscribe(
    const QString &name, const std::optional<Args> &args, ResultHandler onResult, EndHandler onEnd)
{
    auto entry = std::make_shared<Entry>();
    entry->record.name = name;
    entry->record.args = args;
    // The wire encoding is stored so push() with args can select subscriptions by comparing bytes.
    entry->record.argsJson = sync::encodeArgs(args);
    entry->onResult = std::move(onResult);
    entry->onEnd = std::move(onEnd);
    m_entries.push_back(entry);
    const std::weak_ptr<Entry> weak = entry;
    if (auto standing = m_standingResults.constFind(name); standing != m_standingResults.cend()) {
        // A standing result arrives on the next event-loop turn, after subscribe has returned its
        // handle. It is skipped if the entry was cancelled, ended or freed by then. The timer is
        // tied to this, so it does not fire after the fake is destroyed.
        QTimer::singleShot(0, this, [weak, value = *standing] {
            const auto e = weak.lock();
            if (e && e->record.isLive() && e->onResult) {
                const ResultHandler handler = e->onResult;
                handler(value);
            }
        });
    }
    // Releasing the handle only marks the entry cancelled; the record stays in m_entries and still
    // appears in subscriptions().
    return Subscription([weak] {
        if (const auto e = weak.lock())
            e->record.cancelled = true;
    });
}

QList<FakeBackend::SubscriptionRecord> FakeBackend::subscriptions() const
{
    QList<SubscriptionRecord> records;
    for (const auto &entry : m_entries)
        records.append(entry->record);
    return records;
}

QList<FakeBackend::SubscriptionRecord> FakeBackend::liveSubscriptions() const
{
    QList<SubscriptionRecord> records;
    for (const auto &entry : m_entries) {
        if (entry->record.isLive())
            records.append(entry->record);
    }
    return records;
}

QList<FakeBackend::SubscriptionRecord> FakeBackend::liveSubscriptions(const QString &name) const
{
    QList<SubscriptionRecord> records;
    for (const auto &entry : matching(name, std::nullopt))
        records.append(entry->record);
    return records;
}

QList<std::shared_ptr<FakeBackend::Entry>> FakeBackend::matching(
    const QString &name, const std::optional<QByteArray> &argsJson) const
{
    QList<std::shared_ptr<Entry>> found;
    for (const auto &entry : m_entries) {
        // argsJson nullopt matches any arguments; otherwise the encodings must be equal byte for
        // byte.
        if (entry->record.isLive() && entry->record.name == name
            && (!argsJson || entry->record.argsJson == *argsJson))
            found.append(entry);
    }
    return found;
}

int FakeBackend::push(const QString &name, const JSON &value)
{
    int delivered = 0;
    // Handlers may subscribe or cancel: work on a snapshot and re-check each entry.
    for (const auto &entry : matching(name, std::nullopt)) {
        // The entry is re-checked because a handler called earlier in this loop may have cancelled
        // or ended it.
        if (!entry->record.isLive() || !entry->onResult)
            continue;
        const ResultHandler handler = entry->onResult;
        handler(value);
        ++delivered;
    }
    return delivered;
}

int FakeBackend::push(const QString &name, const std::optional<Args> &args, const JSON &value)
{
    int delivered = 0;
    for (const auto &entry : matching(name, sync::encodeArgs(args))) {
        if (!entry->record.isLive() || !entry->onResult)
            continue;
        const ResultHandler handler = entry->onResult;
        handler(value);
        ++delivered;
    }
    return delivered;
}

void FakeBackend::setResult(const QString &name, const JSON &value)
{
    // Stored first, so later subscribers get it too; a second setResult for the same name replaces
    // it.
    m_standingResults.insert(name, value);
    push(name, value);
}

int FakeBackend::end(const QString &name, const std::optional<BackendError> &error)
{
    int ended = 0;
    for (const auto &entry : matching(name, std::nullopt)) {
        if (!entry->record.isLive())
            continue;
        // The entry is marked ended before onEnd runs, so pushes or ends made from inside the
        // handler skip it.
        entry->record.ended = true;
        ++ended;
        if (entry->onEnd) {
            const EndHandler handler = entry->onEnd;
            handler(error);
        }
    }
    return ended;
}

int FakeBackend::fail(const QString &name, const BackendError &error)
{
    return end(name, error);
}

int FakeBackend::finish(const QString &name)
{
    return end(name, std::nullopt);
}

// ---- Mutations -------------------------------------------------------------------------------

Completion<JSON> FakeBackend::record(const QString &name, const Args &args, bool wantsResult)
{
    MutationRecord rec;
    rec.name = name;
    rec.args = args;
    rec.argsJson = sync::encodeArgs(args);
    rec.wantsResult = wantsResult;
    m_mutations.append(rec);
    // Records are never removed, so this index stays valid for updating the state when the
    // mutation settles.
    const qsizetype index = m_mutations.size() - 1;
    Completion<JSON> completion;
    if (m_autoResolve) {
        m_mutations[index].state = MutationRecord::State::Resolved;
        // m_results.value yields a default-constructed JSON when no result was set for the name.
        completion.resolve(m_results.value(name));
    } else {
        m_pending.push_back({index, completion});
    }
    return completion;
}

QCoro::Task<JSON> FakeBackend::mutation(QString name, Args args)
{
    // The mutation is recorded when it is called, before the returned task is awaited, so
    // mutations() shows it at once.
    return awaitResult(record(name, args, true));
}

QCoro::Task<> FakeBackend::mutate(QString name, Args args)
{
    return awaitDone(record(name, args, false));
}

QList<FakeBackend::MutationRecord> FakeBackend::mutations() const
{
    return m_mutations;
}

QList<FakeBackend::MutationRecord> FakeBackend::mutations(const QString &name) const
{
    QList<MutationRecord> found;
    for (const auto &m : m_mutations) {
        if (m.name == name)
            found.append(m);
    }
    return found;
}

int FakeBackend::pendingMutationCount() const
{
    return int(m_pending.size());
}

bool FakeBackend::resolveNext(const JSON &result)
{
    if (m_pending.empty())
        return false;
    PendingMutation next = std::move(m_pending.front());
    m_pending.pop_front();
    m_mutations[next.index].state = MutationRecord::State::Resolved;
    next.completion.resolve(result);
    return true;
}

bool FakeBackend::applyNext(const QString &query, const JSON &value, const JSON &result)
{
    if (m_pending.empty())
        return false;
    // The query result reaches subscribers before the mutation resolves. When nothing is pending,
    // nothing is pushed.
    push(query, value);
    return resolveNext(result);
}

bool FakeBackend::failNext(const BackendError &error)
{
    if (m_pending.empty())
        return false;
    PendingMutation next = std::move(m_pending.front());
    m_pending.pop_front();
    m_mutations[next.index].state = MutationRecord::State::Failed;
    next.completion.fail(error);
    return true;
}

// ---- Installed -------------------------------------------------------------------------------

FakeBackend::Installed::Installed(std::shared_ptr<TokenProvider> tokens)
{
    // The slot takes ownership of the client; m_fake is a non-owning pointer to it.
    auto fake = std::make_unique<FakeBackend>(std::move(tokens));
    m_fake = fake.get();
    m_slot.setClient(std::move(fake));
}

FakeBackend::Installed::~Installed() = default;

} // namespace tarnu
