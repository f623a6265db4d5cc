#include "Tarnu/Motion/Motion.h"

#include "Tarnu/Motion/Animation.h"
#include "Tarnu/Motion/Loop.h"

#include <algorithm>
#include <utility>

namespace tarnu {

namespace {

// "1" or "0" in the environment overrides the desktop's setting; anything else is ignored.
int environmentOverride()
{
    const QByteArray v = qgetenv("TARNU_REDUCE_MOTION").trimmed();
    if (v == "1")
        return 1;
    if (v == "0")
        return 0;
    return -1;
}

} // namespace

Motion::Motion(QObject *parent)
    : QObject(parent)
    , m_clock(Clock::system())
{
    m_origin = m_clock->now();
}

Motion *Motion::shared()
{
    // Never deleted: animations owned by widgets that outlive the application object still
    // detach from it safely.
    static Motion *instance = new Motion;
    return instance;
}

bool Motion::reduceMotion()
{
    const int env = environmentOverride();
    if (env >= 0)
        return env == 1;
    return shared()->m_reduceSetting;
}

void Motion::setReduceMotion(bool on)
{
    Motion *m = shared();
    if (m->m_reduceSetting == on)
        return;
    const bool before = reduceMotion();
    m->m_reduceSetting = on;
    if (reduceMotion() == before)
        return; // the environment decides; nothing changes for the views
    m->applyReduceMotion();
    emit m->reduceMotionChanged(reduceMotion());
}

double Motion::now() const
{
    return m_clock->now() - m_origin;
}

void Motion::setClock(std::shared_ptr<Clock> clock)
{
    if (!clock)
        clock = Clock::system();
    if (m_stepped) {
        m_unstepped = std::move(clock); // taken up when stepping ends
        return;
    }
    if (clock == m_clock)
        return;
    const double t = now();
    m_clock->cancel(std::exchange(m_frameTimer, 0));
    m_clock = std::move(clock);
    m_origin = m_clock->now() - t;
    updateTimer();
}

bool Motion::ticking() const
{
    return m_frameTimer != 0 && m_clock->isPending(m_frameTimer);
}

int Motion::activeCount() const
{
    return int(std::count_if(m_active.begin(), m_active.end(), [](Animation *a) { return a != nullptr; }));
}

void Motion::driveByHand(std::shared_ptr<Clock> clock)
{
    const bool on = clock != nullptr;
    if (!on && !m_stepped)
        return;
    const double t = now();
    m_clock->cancel(std::exchange(m_frameTimer, 0));
    if (on) {
        if (!m_stepped)
            m_unstepped = std::exchange(m_clock, nullptr);
        m_clock = std::move(clock);
    } else {
        m_clock = std::exchange(m_unstepped, nullptr);
    }
    m_stepped = on;
    m_origin = m_clock->now() - t;
    updateTimer();
}

void Motion::attach(Animation *a)
{
    m_active.push_back(a);
    updateTimer();
}

void Motion::detach(Animation *a)
{
    auto it = std::find(m_active.begin(), m_active.end(), a);
    if (it == m_active.end())
        return;
    if (m_inFrame)
        *it = nullptr; // swept once the frame is done
    else
        m_active.erase(it);
    updateTimer();
}

void Motion::addLoop(Loop *l)
{
    m_loops.push_back(l);
}

void Motion::removeLoop(Loop *l)
{
    std::erase(m_loops, l);
}

void Motion::applyReduceMotion()
{
    // Copied: a loop's step callback may create or destroy other loops.
    const std::vector<Loop *> loops = m_loops;
    for (Loop *l : loops) {
        if (std::find(m_loops.begin(), m_loops.end(), l) != m_loops.end())
            l->reduceMotionChanged();
    }
}

void Motion::frame()
{
    const double t = now();
    const bool outer = !m_inFrame;
    m_inFrame = true;
    // Animations started during this frame are appended and take their first step next frame.
    const size_t count = m_active.size();
    for (size_t i = 0; i < count && i < m_active.size(); ++i) {
        if (Animation *a = m_active[i])
            a->frame(t);
    }
    if (outer) {
        m_inFrame = false;
        std::erase(m_active, nullptr);
    }
    updateTimer();
}

void Motion::updateTimer()
{
    const bool want = !m_stepped && activeCount() > 0;
    if (want && !ticking())
        m_frameTimer = m_clock->every(kFrameMs / 1000.0, this, [this] { frame(); });
    else if (!want && m_frameTimer != 0)
        m_clock->cancel(std::exchange(m_frameTimer, 0));
}

} // namespace tarnu
