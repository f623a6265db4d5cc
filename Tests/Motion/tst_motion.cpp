// The animation driver: springs, tweens, loops, the reduce-motion policy and the idle timer.
#include <QtTest>

#include "Support/SteppedClock.h"
#include "Tarnu/Motion/Easing.h"
#include "Tarnu/Motion/Loop.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Motion/SpringMath.h"
#include "Tarnu/Motion/Tween.h"

using namespace tarnu;

class MotionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The variable is cleared before the setting is reset because, as
        // environmentOverridesTheSetting shows, a value of "1" or "0" wins over setReduceMotion
        // and would leak into every later test.
        qunsetenv("TARNU_REDUCE_MOTION");
        Motion::setReduceMotion(false);
        // With stepping on, animations move only when a test advances the stepped clock, so the
        // times in each test are exact; frameTimerRunsOnlyWhileSomethingMoves is the one test that
        // turns it off and puts it back.
        Stepping::stepMotion(true);
    }
    // Runs after every test, including one that fails midway, so a test that turned reduce motion
    // on cannot leave it on for the next.
    void cleanup() { Motion::setReduceMotion(false); }

    // The curve travels through the table as an int and is cast back to Ease when the test runs;
    // the last three rows show that t is clamped to 0..1 and that NaN counts as the start.
    void easingCurvesHitTheirEndsAndKnownPoints_data()
    {
        QTest::addColumn<int>("curve");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        QTest::newRow("linear mid") << int(Ease::Linear) << 0.5 << 0.5;
        QTest::newRow("in-out mid is symmetric") << int(Ease::InOut) << 0.5 << 0.5;
        QTest::newRow("out start") << int(Ease::Out) << 0.0 << 0.0;
        QTest::newRow("out end") << int(Ease::Out) << 1.0 << 1.0;
        QTest::newRow("clamped below") << int(Ease::In) << -3.0 << 0.0;
        QTest::newRow("clamped above") << int(Ease::In) << 7.0 << 1.0;
        QTest::newRow("nan is start") << int(Ease::Out) << qQNaN() << 0.0;
    }
    void easingCurvesHitTheirEndsAndKnownPoints()
    {
        QFETCH(int, curve);
        QFETCH(double, t);
        QFETCH(double, expected);
        QVERIFY(qAbs(ease(Ease(curve), t) - expected) < 1e-5);
    }

    void easeOutLeadsAndEaseInLags()
    {
        // Samples t = 0.1, 0.2, … up to about 0.9; the 0.95 bound stops the floating-point sum
        // short of 1, where both curves meet the line. Ease-out must lie above the line t and
        // ease-in below it, and ease-out must still rise over the next 0.05.
        for (double t = 0.1; t < 0.95; t += 0.1) {
            QVERIFY(ease(Ease::Out, t) > t);
            QVERIFY(ease(Ease::In, t) < t);
            QVERIFY(ease(Ease::Out, t) < ease(Ease::Out, t + 0.05)); // monotonic
        }
    }

    // Damping 1.0 is the dividing case: rows below it must overshoot and rows at or above it must
    // not, as the check at the end of the test decides.
    void springSettlesOnTarget_data()
    {
        QTest::addColumn<double>("damping");
        QTest::newRow("design toggle 0.9") << 0.9;
        QTest::newRow("bouncy 0.5") << 0.5;
        QTest::newRow("critical 1.0") << 1.0;
        QTest::newRow("overdamped 1.5") << 1.5;
    }
    void springSettlesOnTarget()
    {
        QFETCH(double, damping);
        // Only the damping changes between rows; the other parameter stays 0.26.
        const SpringParams p {0.26, damping};
        const SpringState start {0, 0};
        // Starts where it was, ends where it is sent, and has settled within two seconds.
        QCOMPARE(springAt(start, 100, p, 0).position, 0.0);
        // springAt is evaluated at t = 2 directly, with no stepping, and springSettled checks the
        // result against the target with a tolerance of 0.01.
        const SpringState late = springAt(start, 100, p, 2.0);
        QVERIFY2(springSettled(late, 100, 0.01), qPrintable(QString::number(late.position)));
        // Underdamped springs overshoot; critical and overdamped ones never do.
        double peak = 0;
        // Samples every 5 ms over two seconds, about 400 points, and keeps the highest position
        // seen.
        for (double t = 0; t < 2; t += 0.005)
            peak = std::max(peak, springAt(start, 100, p, t).position);
        if (damping < 1)
            QVERIFY(peak > 100.0);
        else
            QVERIFY(peak <= 100.0 + 1e-9);
    }

    void springVelocityIsTheDerivativeOfPosition()
    {
        const SpringParams p {0.26, 0.9};
        // The start velocity of -40 points away from the target 50, so the test also covers a
        // spring that first has to turn round.
        const SpringState start {10, -40};
        for (double t : {0.01, 0.05, 0.1, 0.2}) {
            const double h = 1e-5;
            // Central difference with h = 1e-5: (x(t+h) − x(t−h)) / 2h. Its error is tiny next to
            // the 1e-3 allowed, so any gap means the velocity formula disagrees with the position
            // formula.
            const double numeric
                = (springAt(start, 50, p, t + h).position - springAt(start, 50, p, t - h).position) / (2 * h);
            QVERIFY(qAbs(numeric - springAt(start, 50, p, t).velocity) < 1e-3);
        }
    }

    void springRetargetKeepsVelocity()
    {
        Spring s(0);
        s.animate(100);
        Stepping::advanceMotionFrames(0.05);
        const double v = s.velocity();
        const double x = s.value();
        QVERIFY(v > 0);
        // Sent back the other way: it keeps moving forward for a moment instead of snapping round.
        s.animate(0);
        QCOMPARE(s.value(), x);
        QCOMPARE(s.velocity(), v);
        Stepping::advanceMotion(1.0 / 120);
        QVERIFY(s.value() > x);
        Stepping::advanceMotionFrames(3);
        QVERIFY(!s.running());
        // After settling, the value is exactly 0.0, not merely close to it.
        QCOMPARE(s.value(), 0.0);
    }

    void springFinishedFiresOnceAcrossRetargets()
    {
        Spring s(0);
        int finished = 0;
        s.setOnFinished([&] { ++finished; });
        s.animate(1);
        Stepping::advanceMotionFrames(0.05);
        // Retargets from 1 to 0.5 partway through; the abandoned target must not count as a
        // finish, so the callback fires once in all.
        s.animate(0.5);
        Stepping::advanceMotionFrames(3);
        QCOMPARE(finished, 1);
        QCOMPARE(s.value(), 0.5);
    }

    void reducedMotionSpringIsAShortEaseOut()
    {
        Motion::setReduceMotion(true);
        Spring s(0);
        int finished = 0;
        s.setOnFinished([&] { ++finished; });
        s.animate(10);
        // Under reduce motion the spring becomes a timed ease-out: 0.07 s in, it is past 5 of 10,
        // and after 0.141 s in all it sits exactly on 10 and has stopped.
        Stepping::advanceMotion(0.07);
        QVERIFY(s.value() > 5); // ease-out: past half way at half time
        QVERIFY(s.value() < 10);
        Stepping::advanceMotion(0.071);
        QCOMPARE(s.value(), 10.0);
        QVERIFY(!s.running());
        // The finish count is checked only after one more frame.
        Stepping::advanceMotionFrames(1);
        QCOMPARE(finished, 1);
    }

    void tweenRunsItsDurationAndFinishesOnce()
    {
        Tween t(0);
        int steps = 0, finished = 0;
        t.setOnStep([&] { ++steps; });
        t.setOnFinished([&] { ++finished; });
        t.animate(1, 0.09);
        // 0.045 s is half of the 0.09 s duration, and the value is already past half way.
        Stepping::advanceMotion(0.045);
        QVERIFY(t.value() > 0.5 && t.value() < 1);
        // 0.045 + 0.05 = 0.095 s reaches the 0.09 s duration, so the value lands exactly on 1.
        Stepping::advanceMotion(0.05);
        QCOMPARE(t.value(), 1.0);
        Stepping::advanceMotionFrames(0.5);
        QCOMPARE(finished, 1);
        // Two steps, one for each advanceMotion call; the frames after the finish add none.
        QCOMPARE(steps, 2);
    }

    void scalingEffectsStandStillWhenReducedButStillFinish()
    {
        Motion::setReduceMotion(true);
        Tween scale(0.95);
        int finished = 0;
        scale.setOnFinished([&] { ++finished; });
        // StillWhenReduced jumps straight to the target inside animate, so no frame in between
        // ever shows.
        scale.animate(1, 0.2, Ease::Out, Reduce::StillWhenReduced);
        QCOMPARE(scale.value(), 1.0); // no in-between frame is ever drawn
        // Even a zero-length advance delivers the finish.
        Stepping::advanceMotion(0);
        QCOMPARE(finished, 1);
        // Short ease-outs run whatever the setting.
        Tween fade(0);
        // Reduce::Always keeps the animation under reduce motion, so 0.07 s into 0.14 s the value
        // is strictly between 0 and 1.
        fade.animate(1, 0.14, Ease::Out, Reduce::Always);
        Stepping::advanceMotion(0.07);
        QVERIFY(fade.value() > 0 && fade.value() < 1);
    }

    void finishedCallbackMayDestroyTheAnimation()
    {
        auto *t = new Tween(0);
        // The lambda captures the pointer by reference so it can both delete the tween and null
        // it. The test then shows the driver copes with a callback that destroys its own animation
        // and leaves no active entry behind.
        t->setOnFinished([&t] {
            delete t;
            t = nullptr;
        });
        t->animate(1, 0.01);
        Stepping::advanceMotionFrames(0.05);
        QVERIFY(t == nullptr);
        QCOMPARE(Motion::shared()->activeCount(), 0);
    }

    void loopSwingsBackAndForthAfterItsDelay()
    {
        // The timeline runs 0.18 s of delay, then a 0.6 s swing up from 0.25 to 1, then a 0.6 s
        // swing back.
        Loop l({.from = 0.25, .to = 1, .halfPeriod = 0.6, .curve = Ease::InOut, .delay = 0.18, .rest = 1});
        l.start();
        // 0.1 s is still inside the 0.18 s delay, so the value stays at from.
        Stepping::advanceMotion(0.1);
        QCOMPARE(l.value(), 0.25);
        // Total 0.48 s is 0.3 s into the first swing, half of halfPeriod; in-out is symmetric, so
        // the value is the midpoint (0.25 + 1) / 2 = 0.625.
        Stepping::advanceMotion(0.08 + 0.3);
        QVERIFY(qAbs(l.value() - 0.625) < 1e-6); // half way, in-out is symmetric
        // 0.78 s in all: the end of the first swing, at 1.
        Stepping::advanceMotion(0.3);
        QVERIFY(qAbs(l.value() - 1) < 1e-6);
        // 1.38 s in all: the end of the swing back, at 0.25.
        Stepping::advanceMotion(0.6);
        QVERIFY(qAbs(l.value() - 0.25) < 1e-6); // and back
        l.stop();
        QCOMPARE(l.value(), 0.25);
        QVERIFY(!l.running());
    }

    void loopsStandStillWhileMotionIsReduced()
    {
        Loop l({.from = 1, .to = 0.55, .halfPeriod = 0.9, .curve = Ease::InOut, .delay = 0, .rest = 1});
        int steps = 0;
        l.setOnStep([&] { ++steps; });
        l.start();
        // 0.45 s is half of the 0.9 s swing, so the value has left 1 on its way to 0.55.
        Stepping::advanceMotion(0.45);
        QVERIFY(l.value() < 1);
        // Switching the setting on stops a running loop at its rest value at once…
        Motion::setReduceMotion(true);
        QVERIFY(!l.running());
        QCOMPARE(l.value(), 1.0);
        steps = 0;
        Stepping::advanceMotionFrames(1);
        QCOMPARE(steps, 0);
        // …and off again resumes it, as long as its owner still wants it.
        Motion::setReduceMotion(false);
        QVERIFY(l.running());
        // Once the owner has called stop, toggling the setting must not start the loop again.
        l.stop();
        Motion::setReduceMotion(true);
        Motion::setReduceMotion(false);
        QVERIFY(!l.running());
    }

    void environmentOverridesTheSetting()
    {
        qputenv("TARNU_REDUCE_MOTION", "1");
        Motion::setReduceMotion(false);
        QVERIFY(Motion::reduceMotion());
        qputenv("TARNU_REDUCE_MOTION", "0");
        Motion::setReduceMotion(true);
        QVERIFY(!Motion::reduceMotion());
        qputenv("TARNU_REDUCE_MOTION", "maybe");
        QVERIFY(Motion::reduceMotion()); // ignored: the setting (true) holds
        qunsetenv("TARNU_REDUCE_MOTION");
    }

    void reduceMotionChangeIsAnnouncedOnce()
    {
        // The repeated setReduceMotion(true) changes nothing and must not emit, so only the two
        // real changes are counted.
        QSignalSpy spy(Motion::shared(), &Motion::reduceMotionChanged);
        Motion::setReduceMotion(true);
        Motion::setReduceMotion(true);
        Motion::setReduceMotion(false);
        QCOMPARE(spy.count(), 2);
    }

    void frameTimerRunsOnlyWhileSomethingMoves()
    {
        // Uses the real frame timer instead of the stepped clock, so the timer's own start and
        // stop can be seen.
        Stepping::stepMotion(false);
        QVERIFY(!Motion::shared()->ticking());
        {
            Tween t(0);
            bool done = false;
            t.setOnFinished([&] { done = true; });
            t.animate(1, 0.03);
            QVERIFY(Motion::shared()->ticking());
            // QTRY_VERIFY runs the event loop until the 0.03 s tween finishes or Qt Test's timeout
            // runs out.
            QTRY_VERIFY(done);
            QVERIFY(!Motion::shared()->ticking());
            // Destroying a running animation also lets the timer stop.
            t.animate(0, 10);
            QVERIFY(Motion::shared()->ticking());
        }
        QVERIFY(!Motion::shared()->ticking());
        // Restores stepping for later tests, though init also does this before each one.
        Stepping::stepMotion(true);
    }
};

// Runs every private slot with a core application and no GUI; the moc include below is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(MotionTest)
#include "tst_motion.moc"
