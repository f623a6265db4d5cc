// The client's one clock: timers on the stepped clock fall due in order and at their own time,
// repeating timers repeat, a gone context silences its timer, and motion runs on whichever clock
// the application's edge gives it.
#include <QtTest>

#include "Support/SteppedClock.h"
#include "Support/Waits.h"
#include "Tarnu/Base/Clock.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Motion/Tween.h"

using namespace tarnu;
using namespace std::chrono_literals;

class ClockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timersFallDueInOrderEachAtItsOwnTime()
    {
        SteppedClock clock(10);
        QStringList seen;
        const auto note = [&](const QString &name) {
            return [&, name] { seen << QStringLiteral("%1@%2").arg(name).arg(clock.now() - 10, 0, 'f', 2); };
        };
        clock.after(0.30, nullptr, note("c"));
        clock.after(0.10, nullptr, note("a"));
        const Clock::Handle ticks = clock.every(0.25, nullptr, note("tick"));
        clock.after(0.10, nullptr, note("b")); // same time as "a": started later, runs later
        // A timer started by a timer runs within the same step when it falls due in it.
        clock.after(0.20, nullptr, [&] {
            seen << QStringLiteral("spawn@0.20");
            clock.after(0.05, nullptr, note("spawned"));
        });
        const Clock::Handle never = clock.after(0.15, nullptr, note("cancelled"));
        clock.cancel(never);
        QVERIFY(!clock.isPending(never));

        clock.advance(0.6);
        QCOMPARE(seen,
            QStringList(
                {"a@0.10", "b@0.10", "spawn@0.20", "tick@0.25", "spawned@0.25", "c@0.30", "tick@0.50"}));
        QCOMPARE(clock.now(), 10.6);
        QVERIFY(clock.isPending(ticks));
        clock.cancel(ticks);
        clock.advance(1);
        QCOMPARE(seen.size(), 7);
        QCOMPARE(clock.pendingCount(), 0);
    }

    void aTimerWhoseContextIsGoneNeverRuns()
    {
        SteppedClock clock;
        int runs = 0;
        auto *context = new QObject;
        clock.after(1, context, [&] { ++runs; });
        clock.every(0.5, context, [&] { ++runs; });
        delete context;
        clock.advance(2.0);
        QCOMPARE(runs, 0);
        QCOMPARE(clock.pendingCount(), 0);
    }

    void sleepsEndAtTheirTimeAndWallTimeMovesAlong()
    {
        SteppedClock clock;
        const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        clock.setWallNow(start);
        Completion<> soon = clock.sleep(100ms);
        Completion<> later = clock.sleep(1s);
        Completion<> woken = clock.sleep(5s);
        woken.resolve();
        QCOMPARE(clock.pending(), 2);
        clock.advance(500ms);
        QVERIFY(soon.isDone());
        QVERIFY(!later.isDone());
        QCOMPARE(clock.pending(), 1);
        QCOMPARE(clock.requested(), (QList<qint64> {100, 1000, 5000}));
        QCOMPARE(clock.wallNow(), start.addMSecs(500));
    }

    void theSystemClockRepeatsUntilCancelled()
    {
        const std::shared_ptr<Clock> clock = Clock::system();
        int runs = 0;
        const Clock::Handle handle = clock->every(0.005, nullptr, [&] { ++runs; });
        QTRY_VERIFY(runs >= 3);
        clock->cancel(handle);
        QVERIFY(!clock->isPending(handle));
        const int after = runs;
        // A timer started now falls due after several of the cancelled one's intervals.
        bool later = false;
        clock->after(0.03, nullptr, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(runs, after);
    }

    void motionRunsOnTheClockItIsGiven()
    {
        qunsetenv("TARNU_REDUCE_MOTION");
        Motion::setReduceMotion(false);
        const auto clock = std::make_shared<SteppedClock>(100);
        Motion *motion = Motion::shared();
        const double before = motion->now();
        motion->setClock(clock);
        // Time as animations see it does not jump with the change of clock.
        QVERIFY(qAbs(motion->now() - before) < 0.5);

        Tween tween(0);
        int finished = 0;
        tween.setOnFinished([&] { ++finished; });
        tween.animate(1, 0.2);
        QVERIFY(motion->ticking());
        clock->advance(0.1);
        QVERIFY(tween.value() > 0 && tween.value() < 1);
        clock->advance(0.2);
        QCOMPARE(tween.value(), 1.0);
        QCOMPARE(finished, 1);
        // Nothing moves, so no frame timer waits on the clock.
        QVERIFY(!motion->ticking());
        QCOMPARE(clock->pendingCount(), 0);
        motion->setClock(nullptr);
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
