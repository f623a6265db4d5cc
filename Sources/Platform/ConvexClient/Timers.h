// One-shot timers of the sync client (inactivity, connect and reconnect waits) behind a small
// factory, so that tests can step time instead of sleeping.
#pragma once

#include <functional>
#include <memory>

namespace tarnu::sync {

class Timer {
public:
    virtual ~Timer() = default;
    // (Re)starts the countdown; `onTimeout` runs once when it ends, unless stopped first.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> onTimeout;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;

    // Real timers on the calling thread's event loop.
    static std::shared_ptr<TimerFactory> system();
};

} // namespace tarnu::sync
