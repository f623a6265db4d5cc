#include "Tarnu/Lists/SearchRun.h"

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Lists/ListsLogic.h"
#include "Tarnu/Live/Backend.h"

namespace tarnu {

SearchRun::SearchRun(Backend *backend, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_results(new Live(backend, this))
{
}

SearchRun::~SearchRun()
{
    cancel();
}

bool SearchRun::active() const
{
    return lists::isSearchable(m_effective);
}

void SearchRun::setQuery(const QString &typed)
{
    const QString q = lists::effectiveQuery(typed);
    m_effective = q;
    if (m_key && *m_key == q)
        return;
    m_key = q;
    cancel();
    // Too short: nothing is sent, and the last subscription runs on with its results hidden.
    if (!lists::isSearchable(q))
        return;
    const quint64 generation = m_generation;
    Completion<> wait = m_clock->sleep(kDelay);
    m_wait = wait;
    fireAndForget(debounce(QPointer<SearchRun>(this), generation, q, wait));
}

void SearchRun::cancel()
{
    ++m_generation;
    // Wake the waiting task at once so that it sees it is stale and ends.
    if (m_wait) {
        Completion<> wait = *m_wait;
        m_wait.reset();
        wait.resolve();
    }
}

QCoro::Task<> SearchRun::debounce(
    QPointer<SearchRun> self, quint64 generation, QString query, Completion<> wait)
{
    co_await wait;
    if (!self || self->m_generation != generation)
        co_return;
    self->m_wait.reset();
    self->m_results->watch(QStringLiteral("search:query"), lists::searchArgs(query), true);
}

} // namespace tarnu
