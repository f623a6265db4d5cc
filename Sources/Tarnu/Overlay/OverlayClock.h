// The delays of the overlays (the toast's five seconds, the tooltip's hover delay, the end of a
// menu's fade): one-shot timers on the client's clock, which tests can step by hand.
#pragma once

#include "Tarnu/Base/Clock.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace tarnu {

class OverlayClock final : public QObject {
    Q_OBJECT

public:
    static OverlayClock *shared();
    ~OverlayClock() override;

    // The clock the delays run on; the system clock until the application's edge sets one.
    // Delays already started stay on the clock they were started on.
    void setClock(std::shared_ptr<Clock> clock);

    // Seconds on a monotonic clock; the stepped clock in tests.
    double now() const;

    // Runs `run` once, `seconds` from now, unless cancelled first or `context` is gone by then.
    // Answers a handle for cancel(); handles are never reused.
    quint64 after(double seconds, QObject *context, std::function<void()> run);
    // A cancelled, finished or unknown handle is ignored.
    void cancel(quint64 handle);
    bool isPending(quint64 handle) const;

    // Delays driven by hand, on `clock` (tests step a SteppedClock; see SteppedClock.h). A null
    // clock goes back to the clock set before.
    void driveByHand(std::shared_ptr<Clock> clock);
    bool drivenByHand() const { return m_stepped != nullptr; }

private:
    explicit OverlayClock(QObject *parent = nullptr);

    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Clock> m_unstepped;
    std::shared_ptr<Clock> m_stepped;
    // Our handles stay unique across a change of clock; each names a timer on the clock it
    // was started on.
    struct Started {
        std::weak_ptr<Clock> clock;
        Clock::Handle handle = 0;
    };
    std::map<quint64, Started> m_started;
    quint64 m_next = 1;
};

} // namespace tarnu
