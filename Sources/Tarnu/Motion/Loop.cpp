/*
 * Swings a value between from and to forever: start attaches it to the Motion driver, step maps
 * elapsed time onto alternating eased half periods, and reduceMotionChanged restarts a wanted loop
 * so it switches between swinging and holding rest.
 */
#include "Tarnu/Motion/Loop.h"

#include "Tarnu/Motion/Motion.h"

#include <cmath>

namespace tarnu {

Loop::Loop(Spec spec)
    : m_spec(spec)
    , m_value(spec.from)
{
    Motion::shared()->addLoop(this);
}

Loop::~Loop()
{
    Motion::shared()->removeLoop(this);
}

void Loop::start()
{
    m_wanted = true;
    if (Motion::reduceMotion()) {
        halt();
        m_value = m_spec.rest;
        notifyStep();
        return;
    }
    if (running())
        return;
    m_value = m_spec.from;
    m_startTime = Motion::shared()->now();
    run();
    notifyStep();
}

void Loop::stop()
{
    m_wanted = false;
    halt();
    m_value = m_spec.from;
}

void Loop::reduceMotionChanged()
{
    if (!m_wanted)
        return;
    halt();
    start();
}

bool Loop::step(double now)
{
    const double t = now - m_startTime - m_spec.delay;
    if (t <= 0 || !(m_spec.halfPeriod > 0)) {
        m_value = m_spec.from;
        return true;
    }
    // Even half periods swing out, odd ones swing back.
    const double phase = t / m_spec.halfPeriod;
    const double whole = std::floor(phase);
    double f = phase - whole;
    // Example: halfPeriod 1 and t 3.25 give whole 3, which is odd, so f of 0.25 becomes 0.75 on
    // the way back.
    if (std::fmod(whole, 2.0) >= 1)
        f = 1 - f;
    m_value = m_spec.from + (m_spec.to - m_spec.from) * ease(m_spec.curve, f);
    return true;
}

} // namespace tarnu
