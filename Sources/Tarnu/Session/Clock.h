// The session's waits on a monotonic clock (start-up polling, connect back-off, token refresh),
// behind an interface so that tests can step time instead of sleeping.
#pragma once

#include "Tarnu/Async.h"

#include <chrono>
#include <memory>

namespace tarnu {

class Clock {
public:
    virtual ~Clock() = default;

    // Completes once `delay` has passed; the waiting coroutine resumes on a later turn of the main
    // event loop. Completing the returned value early (resolve()) ends the wait at once: that is
    // how a sleeping task is woken to see that it was cancelled.
    virtual Completion<> sleep(std::chrono::milliseconds delay) = 0;

    // Real time, on the main event loop.
    static std::shared_ptr<Clock> system();
};

} // namespace tarnu
