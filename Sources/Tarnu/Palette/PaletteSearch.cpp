/*
 * Debounces the palette's search: each new trimmed query bumps a generation, starts a sleep on the
 * clock and launches a detached coroutine carrying that generation. When the sleep ends, the
 * coroutine watches "search:query" on the Live holder only if the object still exists and no later
 * query or cancel changed the generation. Cancel also resolves the pending sleep early, so a stale
 * coroutine ends at once.
 */
#include "Tarnu/Palette/PaletteSearch.h"

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Palette/Entries.h"
#include "Tarnu/Palette/Matching.h"

#include <QPointer>

namespace tarnu {

PaletteSearch::PaletteSearch(Backend *backend, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_results(new Live(backend, this))
{
}

PaletteSearch::~PaletteSearch()
{
    cancel();
}

void PaletteSearch::setClock(std::shared_ptr<Clock> clock)
{
    m_clock = clock ? std::move(clock) : Clock::system();
}

void PaletteSearch::setQuery(const QString &query)
{
    const QString q = palette::trimmed(query);
    // An unchanged trimmed query, such as "ab " after "ab", keeps the running wait.
    if (m_key && *m_key == q)
        return;
    m_key = q;
    cancel();
    // Too short: the earlier wait is already cancelled, and the results stay as they were.
    if (palette::characterCount(q) < palette::kMinSearchLength)
        return;
    const quint64 generation = m_generation;
    Completion<> wait = m_clock->sleep(kDelay);
    m_wait = wait;
    fireAndForget(debounce(QPointer<PaletteSearch>(this), generation, q, wait));
}

void PaletteSearch::cancel()
{
    ++m_generation;
    // Wake the waiting task at once so that it sees it is stale and ends.
    if (m_wait) {
        Completion<> wait = *m_wait;
        m_wait.reset();
        wait.resolve();
    }
}

QCoro::Task<> PaletteSearch::debounce(
    QPointer<PaletteSearch> self, quint64 generation, QString query, Completion<> wait)
{
    co_await wait;
    if (!self || self->m_generation != generation)
        co_return;
    self->m_wait.reset();
    Args args;
    args.insert(QStringLiteral("q"), query);
    args.insert(QStringLiteral("limit"), kLimit);
    self->m_results->watch(QStringLiteral("search:query"), args, true);
}

} // namespace tarnu
