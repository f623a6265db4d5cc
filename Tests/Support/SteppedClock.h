// A clock for tests: sleeps end only when the test moves time forward, so waits of seconds (the
// connect back-off, the 45-s token refresh) run in an instant and in a known order.
//
//     auto clock = std::make_shared<SteppedClock>();
//     ... code sleeps ...
//     clock->advance(std::chrono::seconds(45));   // ends every sleep due by then, in order
//     QCOMPARE(clock->requested(), (QList<qint64>{1000, 2000, 4000}));
#pragma once

#include "Tarnu/Session/Clock.h"

#include <QList>

#include <chrono>
#include <vector>

namespace tarnu {

class SteppedClock final : public Clock {
public:
    ~SteppedClock() override;

    Completion<> sleep(std::chrono::milliseconds delay) override;

    // Moves time forward, ending each sleep that falls due on the way at its own moment and
    // letting the woken code run (and sleep again) before time moves on.
    void advance(std::chrono::milliseconds by);
    // Lets queued work run without moving time.
    static void settle();

    qint64 now() const { return m_now; }
    // Every delay asked for, in milliseconds, in order.
    const QList<qint64> &requested() const { return m_requested; }
    // Sleeps neither due nor woken early.
    int pending() const;
    void clearRequested() { m_requested.clear(); }

private:
    struct Sleeper {
        qint64 due;
        Completion<> done;
    };
    qint64 m_now = 0;
    QList<qint64> m_requested;
    std::vector<Sleeper> m_sleepers;
};

} // namespace tarnu
