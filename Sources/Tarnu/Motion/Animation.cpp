#include "Tarnu/Motion/Animation.h"

#include "Tarnu/Motion/Motion.h"

namespace tarnu {

Animation::~Animation()
{
    if (m_deathFlag)
        *m_deathFlag = true;
    if (m_running)
        Motion::shared()->detach(this);
}

void Animation::run()
{
    if (m_running)
        return;
    m_running = true;
    Motion::shared()->attach(this);
}

void Animation::halt()
{
    if (!m_running)
        return;
    m_running = false;
    Motion::shared()->detach(this);
}

void Animation::notifyStep()
{
    // Called through a copy: the callback may destroy this animation, and with it the original.
    if (m_onStep) {
        const std::function<void()> step = m_onStep;
        step();
    }
}

void Animation::frame(double now)
{
    const bool more = step(now);
    if (!more)
        halt();
    // The callbacks may destroy this animation (its owner closes when a fade ends).
    bool dead = false;
    bool *const outer = m_deathFlag;
    m_deathFlag = &dead;
    notifyStep();
    if (dead) {
        if (outer)
            *outer = true;
        return;
    }
    if (!more && !m_running && m_onFinished) {
        const std::function<void()> finished = m_onFinished;
        finished();
        if (dead) {
            if (outer)
                *outer = true;
            return;
        }
    }
    m_deathFlag = outer;
}

} // namespace tarnu
