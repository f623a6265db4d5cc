#include "Tarnu/Base/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <map>

namespace tarnu {

Completion<> Clock::sleep(std::chrono::milliseconds delay)
{
    Completion<> done;
    after(double(delay.count()) / 1000, nullptr, [done]() mutable { done.resolve(); });
    return done;
}

namespace {

// Qt's timers measure on the monotonic clock; each timer of ours is one QTimer.
class SystemClock final : public Clock {
public:
    SystemClock() { m_elapsed.start(); }

    double now() const override { return double(m_elapsed.nsecsElapsed()) / 1e9; }
    QDateTime wallNow() const override { return QDateTime::currentDateTimeUtc(); }

    Handle after(double seconds, QObject *context, std::function<void()> run) override
    {
        return start(seconds, false, context, std::move(run));
    }

    Handle every(double seconds, QObject *context, std::function<void()> run) override
    {
        return start(seconds, true, context, std::move(run));
    }

    void cancel(Handle handle) override
    {
        auto it = m_timers.find(handle);
        if (it == m_timers.end())
            return;
        // Never deleted at once: the timer may be the one whose timeout is being delivered.
        it->second.timer->deleteLater();
        m_timers.erase(it);
    }

    bool isPending(Handle handle) const override { return m_timers.count(handle) != 0; }
    int pendingCount() const override { return int(m_timers.size()); }

    Completion<> sleep(std::chrono::milliseconds delay) override
    {
        // Without an application object there is no loop to resume on: the wait ends at once.
        if (!QCoreApplication::instance()) {
            Completion<> done;
            done.resolve();
            return done;
        }
        return Clock::sleep(delay);
    }

private:
    struct Timer {
        QTimer *timer = nullptr;
        QPointer<QObject> context;
        bool hasContext = false;
        bool repeating = false;
        std::function<void()> run;
    };

    Handle start(double seconds, bool repeating, QObject *context, std::function<void()> run)
    {
        const Handle handle = m_next++;
        auto *timer = new QTimer;
        timer->setSingleShot(!repeating);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, handle] { fire(handle); });
        m_timers.emplace(handle, Timer {timer, context, context != nullptr, repeating, std::move(run)});
        timer->start(int(std::ceil(std::max(0.0, seconds) * 1000)));
        return handle;
    }

    void fire(Handle handle)
    {
        auto it = m_timers.find(handle);
        if (it == m_timers.end())
            return;
        if (it->second.hasContext && !it->second.context) {
            cancel(handle);
            return;
        }
        // A copy: the callback may cancel its own timer or start others.
        const std::function<void()> run = it->second.run;
        if (!it->second.repeating)
            cancel(handle);
        if (run)
            run();
    }

    QElapsedTimer m_elapsed;
    std::map<Handle, Timer> m_timers;
    Handle m_next = 1;
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    // Never destroyed: timers may still be cancelled by objects that outlive static destruction.
    static const auto *clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    return *clock;
}

} // namespace tarnu
