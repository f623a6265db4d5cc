#include "Tarnu/Motion/Motion.h"

#include "Tarnu/Motion/Animation.h"
#include "Tarnu/Motion/Loop.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace tarnu {

namespace {

QElapsedTimer &monotonic()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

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
{
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kFrameMs);
    connect(m_timer, &QTimer::timeout, this, &Motion::frame);
    m_realOrigin = monotonic().nsecsElapsed() / 1e9;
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
    if (m_stepped)
        return m_steppedNow;
    return monotonic().nsecsElapsed() / 1e9 - m_realOrigin;
}

bool Motion::ticking() const
{
    return m_timer->isActive();
}

int Motion::activeCount() const
{
    return int(std::count_if(m_active.begin(), m_active.end(), [](Animation *a) { return a != nullptr; }));
}

void Motion::useSteppedClock(bool on)
{
    if (on == m_stepped)
        return;
    const double t = now();
    m_stepped = on;
    if (on)
        m_steppedNow = t;
    else
        m_realOrigin = monotonic().nsecsElapsed() / 1e9 - t;
    updateTimer();
}

void Motion::advance(double seconds)
{
    if (!m_stepped)
        return;
    m_steppedNow += std::max(0.0, seconds);
    frame();
}

void Motion::advanceFrames(double seconds)
{
    const double frame = 1.0 / 60;
    while (seconds > 1e-12) {
        const double s = std::min(frame, seconds);
        advance(s);
        seconds -= s;
    }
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
    if (want && !m_timer->isActive())
        m_timer->start();
    else if (!want && m_timer->isActive())
        m_timer->stop();
}

} // namespace tarnu
