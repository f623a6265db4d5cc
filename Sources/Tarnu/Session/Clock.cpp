#include "Tarnu/Session/Clock.h"

#include <QCoreApplication>
#include <QTimer>

namespace tarnu {

namespace {

class SystemClock final : public Clock {
public:
    Completion<> sleep(std::chrono::milliseconds delay) override
    {
        Completion<> done;
        // QTimer measures on the monotonic clock. The application object outlives every wait
        // that matters; without one there is no loop to resume on, so the wait ends at once.
        if (auto *app = QCoreApplication::instance())
            QTimer::singleShot(delay, app, [done]() mutable { done.resolve(); });
        else
            done.resolve();
        return done;
    }
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace tarnu
