// The delays of the overlays (the toast's five seconds, the tooltip's hover delay, the end of a
// menu's fade): one-shot timers on a monotonic clock that tests can step by hand.
#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QElapsedTimer;
class QTimer;

namespace tarnu {

class OverlayClock final : public QObject {
    Q_OBJECT

public:
    static OverlayClock *shared();
    ~OverlayClock() override;

    // Seconds on a monotonic clock; the stepped clock in tests.
    double now() const;

    // Runs `run` once, `seconds` from now, unless cancelled first or `context` is gone by then.
    // Answers a handle for cancel(); handles are never reused.
    quint64 after(double seconds, QObject *context, std::function<void()> run);
    // A cancelled, finished or unknown handle is ignored.
    void cancel(quint64 handle);
    bool isPending(quint64 handle) const;
    int pendingCount() const { return int(m_pending.size()); }

    // Tests: a clock that moves only when told. advance() runs every delay that falls due, in
    // the order they fall due, each at its own time (delays scheduled meanwhile included).
    void useSteppedClock(bool on);
    bool steppedClock() const { return m_stepped; }
    void advance(double seconds);

private:
    explicit OverlayClock(QObject *parent = nullptr);
    struct Pending;
    void fire(quint64 handle);

    std::unique_ptr<QElapsedTimer> m_elapsed;
    std::map<quint64, std::unique_ptr<Pending>> m_pending;
    quint64 m_next = 1;
    bool m_stepped = false;
    double m_steppedNow = 0;
};

} // namespace tarnu
