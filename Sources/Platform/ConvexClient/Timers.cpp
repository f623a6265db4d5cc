/*
 * Backs TimerFactory::system() with QTimer-based one-shot timers that forward each timeout to
 * onTimeout.
 */
#include "Platform/ConvexClient/Timers.h"

#include <QTimer>

namespace tarnu::sync {

namespace {

class SystemTimer final : public Timer {
public:
    SystemTimer()
    {
        m_timer.setSingleShot(true);
        // onTimeout may be unset, so it is checked before running; the connection lives in
        // m_timer, owned by this timer.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (onTimeout)
                onTimeout();
        });
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemTimers final : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<SystemTimer>(); }
};

} // namespace

std::shared_ptr<TimerFactory> TimerFactory::system()
{
    // One factory is created on first use and shared by every caller.
    static const auto factory = std::make_shared<SystemTimers>();
    return factory;
}

} // namespace tarnu::sync
