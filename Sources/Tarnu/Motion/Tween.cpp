/*
 * Moves a value from m_from to m_to over m_duration seconds. start records the run and attaches
 * it, step eases the elapsed fraction until it reaches one, and velocity derives speed from the
 * curve's slope at the present time.
 */
#include "Tarnu/Motion/Tween.h"

#include "Tarnu/Motion/Motion.h"

#include <algorithm>
#include <cmath>

namespace tarnu {

double Tween::velocity() const
{
    if (!running() || m_duration <= 0)
        return 0;
    const double t = std::clamp((Motion::shared()->now() - m_startTime) / m_duration, 0.0, 1.0);
    return (m_to - m_from) * easeSlope(m_curve, t) / m_duration;
}

void Tween::animate(double to, double seconds, Ease curve, Reduce reduce)
{
    start(m_value, to, seconds, curve, reduce);
}

void Tween::start(double from, double to, double seconds, Ease curve, Reduce reduce)
{
    if (reduce == Reduce::StillWhenReduced && Motion::reduceMotion())
        seconds = 0;
    m_from = from;
    m_to = to;
    // Without a positive duration the value is set to the target at once. The run still attaches,
    // so the next frame's step returns false and ends it.
    m_value = seconds > 0 ? from : to;
    m_curve = curve;
    m_duration = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    m_startTime = Motion::shared()->now();
    run();
}

void Tween::jump(double to)
{
    halt();
    m_from = m_to = m_value = to;
}

bool Tween::step(double now)
{
    if (m_duration <= 0) {
        m_value = m_to;
        return false;
    }
    const double t = (now - m_startTime) / m_duration;
    if (t >= 1) {
        m_value = m_to;
        return false;
    }
    m_value = m_from + (m_to - m_from) * ease(m_curve, t);
    return true;
}

} // namespace tarnu
