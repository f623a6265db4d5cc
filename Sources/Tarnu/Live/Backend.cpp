/*
 * Holds the run's backend client and sends mutations through it. Each awaited write is registered
 * by answerOrCut, so failUnanswered can cut all pending writes at once. Each write settles by the
 * client's answer or by that cut, whichever comes first. Live keeps one subscription at a time:
 * watch replaces it, reset ends it, and callbacks touch the holder only while it still exists.
 */
#include "Tarnu/Live/Backend.h"

#include <QPointer>

#include <algorithm>

namespace tarnu {

Backend &Backend::shared()
{
    // Never destroyed: the client may still hold sockets and timers when static destructors run.
    static Backend *const backend = new Backend;
    return *backend;
}

void Backend::setClient(std::unique_ptr<BackendClient> client)
{
    // Replace first, destroy after: a client's destructor must never see itself in the slot.
    auto previous = std::exchange(m_client, std::move(client));
    previous.reset();
}

QCoro::Task<> Backend::mutate(QString name, Args args)
{
    // Without a client, mutate completes at once and sends nothing, unlike call, which throws.
    BackendClient *client = m_client.get();
    if (!client)
        co_return;
    Completion<> answer = answerOrCut(client->mutate(std::move(name), std::move(args)));
    co_await answer;
}

void Backend::failUnanswered()
{
    const auto gone = std::make_exception_ptr(BackendError::authenticationRequired());
    // The list is emptied before any entry is failed. Entries already answered are dropped without
    // a call.
    for (Unanswered &write : std::exchange(m_unanswered, {})) {
        if (!write.isDone())
            write.fail(gone);
    }
}

int Backend::unansweredCount() const
{
    // Finished writes stay in the list until the next answerOrCut prunes them, so only those not
    // done are counted.
    return int(std::count_if(
        m_unanswered.begin(), m_unanswered.end(), [](const Unanswered &write) { return !write.isDone(); }));
}

Live::Live(Backend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
}

Live::~Live() = default;

void Live::watch(const QString &name, const std::optional<Args> &args, bool keepValue)
{
    // Without a client nothing changes: the value, the failure and the current subscription all
    // stay as they were.
    BackendClient *client = m_backend ? m_backend->client() : nullptr;
    if (!client)
        return;
    if (!keepValue) {
        m_value.reset();
        Q_EMIT valueChanged();
    }
    m_failed = false;
    Q_EMIT failedChanged();

    // Both callbacks check this pointer, so a result arriving after the holder is destroyed is
    // dropped.
    const QPointer<Live> self(this);
    Subscription subscription = client->subscribe(
        name, args,
        [self](const JSON &value) {
            if (!self)
                return;
            self->m_value = value;
            Q_EMIT self->valueChanged();
        },
        [self](std::optional<BackendError> error) {
            // An end of stream without an error leaves failed unchanged.
            if (!self || !error)
                return;
            self->m_failed = true;
            Q_EMIT self->failedChanged();
        });
    // Assigning cancels the subscription it replaces.
    m_subscription = std::move(subscription);
}

void Live::reset()
{
    // Both signals are emitted even when the value was already empty and nothing had failed.
    m_subscription.cancel();
    m_value.reset();
    Q_EMIT valueChanged();
    m_failed = false;
    Q_EMIT failedChanged();
}

} // namespace tarnu
