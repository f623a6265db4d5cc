// A clock that moves only when told: timers fall due as a test steps time, each at its own moment
// and in the order they fall due, so waits of seconds run in an instant and in a known order.
//
//     auto clock = std::make_shared<SteppedClock>();
//     ... code sleeps or starts timers ...
//     clock->advance(std::chrono::seconds(45));   // ends every sleep due by then, in order
//     QCOMPARE(clock->requested(), (QList<qint64>{1000, 2000, 4000}));
#pragma once

#include "Tarnu/Base/Clock.h"

#include <QList>

#include <map>
#include <vector>

namespace tarnu {

class SteppedClock final : public Clock {
public:
    explicit SteppedClock(double start = 0);
    ~SteppedClock() override;

    double now() const override { return m_now; }
    QDateTime wallNow() const override;
    // The wall time at this clock's current monotonic time; the wall clock moves along with it.
    void setWallNow(const QDateTime &wall);

    Handle after(double seconds, QObject *context, std::function<void()> run) override;
    Handle every(double seconds, QObject *context, std::function<void()> run) override;
    void cancel(Handle handle) override;
    bool isPending(Handle handle) const override;
    int pendingCount() const override { return int(m_timers.size()); }
    Completion<> sleep(std::chrono::milliseconds delay) override;

    // Moves time forward, running every timer that falls due on the way at its own time (timers
    // started meanwhile included); a repeating timer runs once per interval passed.
    void advance(double seconds);
    // The same for code that awaits: queued work runs before time moves and after each timer, so
    // a woken coroutine goes on (and sleeps again) before time moves on.
    void advance(std::chrono::milliseconds by);
    // Lets queued work run without moving time.
    static void settle();

    // Every sleep asked for, in milliseconds, in order.
    const QList<qint64> &requested() const { return m_requested; }
    // Sleeps neither due nor woken early.
    int pending() const;

private:
    struct Timer;
    Handle schedule(double seconds, double interval, QObject *context, std::function<void()> run);
    void step(double seconds, bool settling);

    double m_now = 0;
    double m_wallOffset = 0; // seconds from the monotonic origin to the Unix epoch
    Handle m_next = 1;
    std::map<Handle, std::unique_ptr<Timer>> m_timers;
    std::vector<std::pair<Handle, Completion<>>> m_sleeps;
    QList<qint64> m_requested;
};

// Tests: the client's motion and the overlays' delays on stepped clocks of their own, moving
// only when told.
namespace Stepping {

// Switching on stops motion's frame timer; advanceMotion() moves its clock and runs one frame at
// the new time. Switching off restores the clock set before.
void stepMotion(bool on);
void advanceMotion(double seconds);
// Steps `seconds` in frames of 1/60 s, as the real timer would.
void advanceMotionFrames(double seconds);

// advanceOverlays() runs every delay that falls due, in the order they fall due, each at its own
// time (delays scheduled meanwhile included).
void stepOverlays(bool on);
void advanceOverlays(double seconds);

} // namespace Stepping

} // namespace tarnu
