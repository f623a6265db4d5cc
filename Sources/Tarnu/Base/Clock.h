// The one clock of the client: monotonic and wall time, one-shot and repeating timers, and the
// session's awaitable sleeps. Motion, the overlays' delays, the searches' debounce and the
// session's waits all read it, so that tests step time instead of sleeping.
#pragma once

#include "TarnuCore/Async.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace tarnu {

class Clock {
public:
    // Names a timer for cancel(); handles are never reused, 0 names none.
    using Handle = quint64;

    virtual ~Clock() = default;

    // Seconds on a monotonic clock, from an arbitrary origin.
    virtual double now() const = 0;
    // The wall clock, in UTC.
    virtual QDateTime wallNow() const = 0;

    // Runs `run` once, `seconds` from now, unless cancelled first or `context` (when given) is gone.
    virtual Handle after(double seconds, QObject *context, std::function<void()> run) = 0;
    // Runs `run` every `seconds` until cancelled or `context` (when given) is gone.
    virtual Handle every(double seconds, QObject *context, std::function<void()> run) = 0;
    // A cancelled, finished or unknown handle is ignored.
    virtual void cancel(Handle handle) = 0;
    virtual bool isPending(Handle handle) const = 0;
    virtual int pendingCount() const = 0;

    // Completes once `delay` has passed; the waiting coroutine resumes on a later turn of the main
    // event loop. Completing the returned value early (resolve()) ends the wait at once: that is
    // how a sleeping task is woken to see that it was cancelled.
    virtual Completion<> sleep(std::chrono::milliseconds delay);

    // Real time, on the main event loop.
    static std::shared_ptr<Clock> system();
    // `clock`, else the real one: for views built without a bundle's clock.
    static Clock &orSystem(const std::shared_ptr<Clock> &clock) { return clock ? *clock : *system(); }
};

} // namespace tarnu
