// The one animation driver of the client: a frame timer that runs only while something moves,
// the clock every animation reads, and the reduce-motion setting.
#pragma once

#include "Tarnu/Base/Clock.h"

#include <QObject>

#include <memory>
#include <vector>

namespace tarnu {

class Animation;
class Loop;

class Motion final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    static Motion *shared();

    // Whether motion is reduced: the environment variable TARNU_REDUCE_MOTION ("1" or "0") wins,
    // otherwise the desktop's setting as last fed through setReduceMotion (off by default).
    // Read each time an animation is made; springs become a short ease-out, scaling and looping
    // effects stand still.
    static bool reduceMotion();
    static void setReduceMotion(bool on);

    // The clock frames are timed on; the system clock until the application's edge sets one.
    // Time as animations see it goes on without a jump across a change of clock.
    void setClock(std::shared_ptr<Clock> clock);
    const std::shared_ptr<Clock> &clock() const { return m_clock; }

    // Seconds on the motion clock (monotonic; the stepped clock in tests).
    double now() const;
    // The frame timer is running: false whenever nothing animates.
    bool ticking() const;
    int activeCount() const;

    // Frames driven by hand, on `clock` (tests step a SteppedClock and call runFrame; see
    // SteppedClock.h): the frame timer stops. A null clock goes back to the clock set before and
    // its frame timer. Time as animations see it goes on without a jump either way.
    void driveByHand(std::shared_ptr<Clock> clock);
    bool drivenByHand() const { return m_stepped; }
    // One frame at the clock's present time.
    void runFrame() { frame(); }

    static constexpr int kFrameMs = 16;

signals:
    void reduceMotionChanged(bool on);

private:
    explicit Motion(QObject *parent = nullptr);
    friend class Animation;
    friend class Loop;
    void attach(Animation *a);
    void detach(Animation *a);
    void addLoop(Loop *l);
    void removeLoop(Loop *l);
    void applyReduceMotion();
    void frame();
    void updateTimer();

    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Clock> m_unstepped; // the clock to go back to when driving by hand ends
    Clock::Handle m_frameTimer = 0;
    double m_origin = 0; // subtracted from the clock's time
    std::vector<Animation *> m_active; // a detached slot is nulled, then swept after the frame
    std::vector<Loop *> m_loops; // every live Loop, running or not
    bool m_inFrame = false;
    bool m_stepped = false;
    bool m_reduceSetting = false;
};

} // namespace tarnu
