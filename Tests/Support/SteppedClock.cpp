#include "Support/SteppedClock.h"

#include <QCoreApplication>

#include <algorithm>

namespace tarnu {

SteppedClock::~SteppedClock()
{
    // Whoever still sleeps wakes up, sees its owner gone and ends, instead of leaking its frame.
    for (auto &sleeper : m_sleepers)
        sleeper.done.resolve();
}

Completion<> SteppedClock::sleep(std::chrono::milliseconds delay)
{
    m_requested.append(delay.count());
    Completion<> done;
    m_sleepers.push_back({m_now + delay.count(), done});
    return done;
}

void SteppedClock::settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

int SteppedClock::pending() const
{
    return int(std::count_if(
        m_sleepers.begin(), m_sleepers.end(), [](const Sleeper &sleeper) { return !sleeper.done.isDone(); }));
}

void SteppedClock::advance(std::chrono::milliseconds by)
{
    const qint64 target = m_now + by.count();
    settle();
    for (;;) {
        std::erase_if(m_sleepers, [](const Sleeper &sleeper) { return sleeper.done.isDone(); });
        auto next = std::min_element(m_sleepers.begin(), m_sleepers.end(),
            [](const Sleeper &a, const Sleeper &b) { return a.due < b.due; });
        if (next == m_sleepers.end() || next->due > target)
            break;
        m_now = std::max(m_now, next->due);
        Completion<> done = next->done;
        m_sleepers.erase(next);
        done.resolve();
        settle();
    }
    m_now = target;
}

} // namespace tarnu
