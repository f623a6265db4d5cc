/*
 * Runs the overlays' one-shot delays on a replaceable Clock and hands out its own handles. Each
 * handle maps to the clock it was started on and that clock's handle, held weakly, so a dropped
 * clock just reads as not pending. setClock() and driveByHand() only change where new delays
 * start; driveByHand() saves the clock it displaces and restores it when given null.
 */
#include "Tarnu/Overlay/OverlayClock.h"

#include <utility>

namespace tarnu {

OverlayClock *OverlayClock::shared()
{
    // Built on first use, without a parent, and never deleted.
    static OverlayClock *clock = new OverlayClock();
    return clock;
}

OverlayClock::OverlayClock(QObject *parent)
    : QObject(parent)
    , m_clock(Clock::system())
{
}

OverlayClock::~OverlayClock() = default;

void OverlayClock::setClock(std::shared_ptr<Clock> clock)
{
    if (!clock)
        clock = Clock::system();
    if (m_stepped)
        m_unstepped = std::move(clock); // taken up when stepping ends
    else
        m_clock = std::move(clock);
}

double OverlayClock::now() const
{
    return m_clock->now();
}

quint64 OverlayClock::after(double seconds, QObject *context, std::function<void()> run)
{
    // Forget timers that ended without running (their context went away).
    std::erase_if(m_started, [](const auto &entry) {
        const auto clock = entry.second.clock.lock();
        return !clock || !clock->isPending(entry.second.handle);
    });
    const quint64 handle = m_next++;
    // The entry is erased before run, so isPending() answers false inside it and run may start
    // another delay.
    const Clock::Handle started = m_clock->after(seconds, context, [this, handle, run = std::move(run)] {
        m_started.erase(handle);
        if (run)
            run();
    });
    m_started.emplace(handle, Started {m_clock, started});
    return handle;
}

void OverlayClock::cancel(quint64 handle)
{
    const auto it = m_started.find(handle);
    if (it == m_started.end())
        return;
    if (const auto clock = it->second.clock.lock())
        clock->cancel(it->second.handle);
    m_started.erase(it);
}

bool OverlayClock::isPending(quint64 handle) const
{
    const auto it = m_started.find(handle);
    if (it == m_started.end())
        return false;
    const auto clock = it->second.clock.lock();
    return clock && clock->isPending(it->second.handle);
}

void OverlayClock::driveByHand(std::shared_ptr<Clock> clock)
{
    if (!clock && !m_stepped)
        return;
    if (clock) {
        if (!m_stepped)
            m_unstepped = std::exchange(m_clock, clock);
        else
            m_clock = clock;
        m_stepped = std::move(clock);
    } else {
        m_clock = std::exchange(m_unstepped, nullptr);
        m_stepped.reset();
    }
}

} // namespace tarnu
