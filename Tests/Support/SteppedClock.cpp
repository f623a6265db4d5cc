/*
 * A clock for tests that moves only when advanced. Timers sit in a map keyed by handles that count
 * up from one, so map order is start order. Each round of step() picks the earliest timer due by
 * the target time and sets the current time to its due time. It then runs the timer and either
 * moves a repeating timer on by its interval or drops a one-shot. Sleeps go through the base
 * Clock::sleep and are tracked by handle so pending() can count them. Wall time is the stepped
 * time plus a fixed offset.
 */
#include "Support/SteppedClock.h"

#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/OverlayClock.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace tarnu {

struct SteppedClock::Timer {
    double due = 0;
    double interval = 0; // repeating when above zero
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void()> run;
};

// The offset makes the wall time at the start equal the real time now: a start of 0 at real epoch
// second E gives an offset of E.
SteppedClock::SteppedClock(double start)
    : m_now(start)
    , m_wallOffset(double(QDateTime::currentMSecsSinceEpoch()) / 1000 - start)
{
}

SteppedClock::~SteppedClock()
{
    // Whoever still sleeps wakes up, sees its owner gone and ends, instead of leaking its frame.
    for (auto &[handle, done] : m_sleeps)
        done.resolve();
}

QDateTime SteppedClock::wallNow() const
{
    // Seconds are turned into whole milliseconds, rounded to nearest, so a stepped time of 0.0004
    // s adds nothing.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((m_now + m_wallOffset) * 1000)), Qt::UTC);
}

void SteppedClock::setWallNow(const QDateTime &wall)
{
    // Only the offset changes; the monotonic time stays, so later advances move both clocks
    // together.
    m_wallOffset = double(wall.toMSecsSinceEpoch()) / 1000 - m_now;
}

Clock::Handle SteppedClock::schedule(
    double seconds, double interval, QObject *context, std::function<void()> run)
{
    // Handles only grow, which lets step() break ties in start order by taking the lowest handle.
    const Handle handle = m_next++;
    auto timer = std::make_unique<Timer>();
    // A negative delay falls due at once, never in the past.
    timer->due = m_now + std::max(0.0, seconds);
    timer->interval = interval;
    timer->context = context;
    // Kept apart from the pointer so a timer given no context runs, while one whose context has
    // since been destroyed is dropped.
    timer->hasContext = context != nullptr;
    timer->run = std::move(run);
    m_timers.emplace(handle, std::move(timer));
    return handle;
}

Clock::Handle SteppedClock::after(double seconds, QObject *context, std::function<void()> run)
{
    return schedule(seconds, 0, context, std::move(run));
}

Clock::Handle SteppedClock::every(double seconds, QObject *context, std::function<void()> run)
{
    // A zero interval would never let time move on.
    const double interval = std::max(seconds, 1e-3);
    return schedule(interval, interval, context, std::move(run));
}

void SteppedClock::cancel(Handle handle)
{
    m_timers.erase(handle);
}

bool SteppedClock::isPending(Handle handle) const
{
    return m_timers.count(handle) != 0;
}

Completion<> SteppedClock::sleep(std::chrono::milliseconds delay)
{
    // Before the new sleep is added, entries already done or whose timer was cancelled are pruned,
    // so m_sleeps stays short.
    m_requested.append(delay.count());
    std::erase_if(
        m_sleeps, [this](const auto &sleep) { return sleep.second.isDone() || !isPending(sleep.first); });
    Completion<> done = Clock::sleep(delay);
    // Pairs the completion with m_next - 1, the handle issued most recently.
    m_sleeps.emplace_back(m_next - 1, done);
    return done;
}

int SteppedClock::pending() const
{
    // Counts sleeps whose completion is still open and whose timer still exists.
    return int(std::count_if(m_sleeps.begin(), m_sleeps.end(),
        [this](const auto &sleep) { return !sleep.second.isDone() && isPending(sleep.first); }));
}

void SteppedClock::settle()
{
    // A fixed twenty rounds: work that keeps requeuing itself deeper than that is left for later.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

void SteppedClock::advance(double seconds)
{
    step(seconds, false);
}

void SteppedClock::advance(std::chrono::milliseconds by)
{
    step(double(by.count()) / 1000, true);
}

void SteppedClock::step(double seconds, bool settling)
{
    // Negative steps are treated as zero, so time never runs backwards.
    const double end = m_now + std::max(0.0, seconds);
    if (settling)
        settle();
    for (;;) {
        // Earliest due first; among equal times, the one started first.
        auto next = m_timers.end();
        // The 1e-9 slack lets a timer due at the end run despite rounding. The strict "less by
        // 1e-12" lets a later map entry win only when it is truly earlier. So timers with handles
        // 3 and 5 both due at 1.0 run 3 first.
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second->due <= end + 1e-9
                && (next == m_timers.end() || it->second->due < next->second->due - 1e-12))
                next = it;
        }
        if (next == m_timers.end())
            break;
        Timer &timer = *next->second;
        // The max keeps time from stepping back for a timer whose due time is already past.
        m_now = std::max(m_now, timer.due);
        // A timer whose context was destroyed is erased without running.
        if (timer.hasContext && !timer.context) {
            m_timers.erase(next);
            continue;
        }
        // A copy: the callback may cancel its own timer or start others.
        const std::function<void()> run = timer.run;
        // A repeating timer is moved on before its callback runs, so a callback that cancels it
        // erases the updated entry.
        if (timer.interval > 0)
            timer.due += timer.interval;
        else
            m_timers.erase(next);
        if (run)
            run();
        if (settling)
            settle();
    }
    // Time ends exactly at the target, even when no timer fell due.
    m_now = end;
}

// ---- Stepping ---------------------------------------------------------------------------------

namespace Stepping {

namespace {

std::shared_ptr<SteppedClock> &motionClock()
{
    // A function-local static keeps the stepped clock alive for as long as Motion runs on it.
    static std::shared_ptr<SteppedClock> clock;
    return clock;
}

std::shared_ptr<SteppedClock> &overlayClock()
{
    static std::shared_ptr<SteppedClock> clock;
    return clock;
}

} // namespace

void stepMotion(bool on)
{
    Motion *motion = Motion::shared();
    // Asking for the state already in force does nothing, so no fresh clock replaces a running
    // one.
    if (on == motion->drivenByHand())
        return;
    // The new clock starts at motion's present time, so switching over causes no jump.
    motionClock() = on ? std::make_shared<SteppedClock>(motion->now()) : nullptr;
    motion->driveByHand(motionClock());
}

void advanceMotion(double seconds)
{
    Motion *motion = Motion::shared();
    if (!motion->drivenByHand() || !motionClock())
        return;
    motionClock()->advance(seconds);
    // One frame runs after the clock has moved, so it sees the new time.
    motion->runFrame();
}

void advanceMotionFrames(double seconds)
{
    const double frame = 1.0 / 60;
    while (seconds > 1e-12) {
        // Steps of at most 1/60 s: 0.04 s goes as 1/60, 1/60, then about 0.0067 s. The 1e-12 bound
        // stops rounding leftovers from adding an empty frame.
        const double s = std::min(frame, seconds);
        advanceMotion(s);
        seconds -= s;
    }
}

void stepOverlays(bool on)
{
    OverlayClock *overlays = OverlayClock::shared();
    if (on == overlays->drivenByHand())
        return;
    overlayClock() = on ? std::make_shared<SteppedClock>(overlays->now()) : nullptr;
    overlays->driveByHand(overlayClock());
}

void advanceOverlays(double seconds)
{
    // Does nothing unless overlays are being stepped by hand.
    if (OverlayClock::shared()->drivenByHand() && overlayClock())
        overlayClock()->advance(seconds);
}

} // namespace Stepping

} // namespace tarnu
