/*
 * Runs a spring toward a target. animate records the present position and velocity as the run's
 * origin. Each frame, step reads the closed-form spring at the time since that origin, or follows
 * an ease-out of kReducedSeconds when reduce motion was on at animate.
 */
#include "Tarnu/Motion/Spring.h"

#include "Tarnu/Motion/Motion.h"

#include <cmath>

namespace tarnu {

Spring::Spring(double value, SpringParams params)
    : m_params(params)
    , m_value(value)
    , m_target(value)
{
}

void Spring::animate(double to)
{
    const double now = Motion::shared()->now();
    // Bring the state up to this moment first, so the new run starts where the value really is.
    if (running())
        step(now);
    // A spring at rest starts from zero velocity, because m_velocity may still hold a value from a
    // run that stop() ended.
    m_origin = {m_value, running() ? m_velocity : 0.0};
    m_target = to;
    m_startTime = now;
    m_eased = m_followsReduceMotion && Motion::reduceMotion();
    run();
}

void Spring::jump(double to)
{
    halt();
    m_value = m_target = to;
    m_velocity = 0;
}

bool Spring::step(double now)
{
    const double t = now - m_startTime;
    if (m_eased) {
        const double f = t / kReducedSeconds;
        if (f >= 1) {
            m_value = m_target;
            m_velocity = 0;
            return false;
        }
        const double span = m_target - m_origin.position;
        m_value = m_origin.position + span * ease(Ease::Out, f);
        m_velocity = span * easeSlope(Ease::Out, f) / kReducedSeconds;
        return true;
    }
    const SpringState s = springAt(m_origin, m_target, m_params, t);
    // A non-finite position also ends the run and snaps the value to the target.
    if (springSettled(s, m_target, m_tolerance) || !std::isfinite(s.position)) {
        m_value = m_target;
        m_velocity = 0;
        return false;
    }
    m_value = s.position;
    m_velocity = s.velocity;
    return true;
}

} // namespace tarnu
