// Waits that end on what a suite waits for, never on time passing: the work already queued having
// run, and a screen come to rest before its picture is taken.
#pragma once

#include "Support/SteppedClock.h"
#include "Tarnu/Motion/Motion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tarnu::test {

// The bound of a wait on something that does happen: generous, as the suites run side by side on
// busy machines. A wait that reaches it has failed.
inline constexpr int kWaitMs = 10000;

// Runs the work already queued (queued calls and signals, zero-delay timers, deferred deletes) and
// the work that queues in turn, a few rounds deep, so that a check that something did not happen
// comes after the work that could have done it. Time does not move: no delayed timer falls due.
inline void runQueuedWork(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        bool reached = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
        while (!reached)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Lets `turns` turns of work the client spreads over the event loop go by (a long list counted a
// part a turn, rows made a few at a time), each turn a timer of `turnMs`: a timer of a little
// longer started after it falls due after it. False when one never fires.
inline bool passTurns(int turns, int turnMs)
{
    for (int i = 0; i < turns; ++i) {
        QTimer turn;
        turn.setSingleShot(true);
        turn.setTimerType(Qt::PreciseTimer);
        QSignalSpy fired(&turn, &QTimer::timeout);
        // Beyond the few per cent a coarse timer may be moved by.
        turn.start(turnMs + std::max(4, turnMs / 10));
        if (!fired.wait(kWaitMs))
            return false;
    }
    return true;
}

// Nothing animates. Looping effects stand still while motion is reduced (as in the screenshot
// suites), so they do not count as moving there.
inline bool motionAtRest()
{
    return Motion::shared()->activeCount() == 0;
}

// Brings `window` to rest before its picture: the queued work run (layouts, deferred rows,
// answers already delivered), every animation ended (stepped frame by frame when motion is driven
// by hand, else awaited on the frame timer), and the picture unchanged across another round of
// queued work. False when it is still changing after kWaitMs.
inline bool settle(QWidget *window, int timeoutMs = kWaitMs)
{
    const QPointer<QWidget> guard(window);
    return QTest::qWaitFor(
        [&] {
            if (!guard)
                return false;
            runQueuedWork();
            Motion *motion = Motion::shared();
            // Ten seconds of frames: far longer than any motion the client runs to an end.
            for (int frames = 0; motion->drivenByHand() && !motionAtRest() && frames < 600; ++frames) {
                Stepping::advanceMotion(1.0 / 60);
                runQueuedWork(1);
            }
            if (!motionAtRest())
                return false;
            const QImage before = window->grab().toImage();
            runQueuedWork();
            return guard && motionAtRest() && window->grab().toImage() == before;
        },
        timeoutMs);
}

} // namespace tarnu::test
