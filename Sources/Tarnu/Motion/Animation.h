// The base of every moving value: registration with the motion driver, and the step and
// finished callbacks. Owned by value inside the widget that shows it, so it dies with it.
#pragma once

#include <functional>

namespace tarnu {

class Animation {
public:
    Animation() = default;
    virtual ~Animation();
    Animation(const Animation &) = delete;
    Animation &operator=(const Animation &) = delete;

    bool running() const { return m_running; }

    // Runs after every frame that changed the value (typically the owner's update()).
    void setOnStep(std::function<void()> f) { m_onStep = std::move(f); }
    // Runs exactly once each time the value comes to rest at the end of a run; a retarget before
    // that continues the same run. stop() and jump() end a run without it.
    void setOnFinished(std::function<void()> f) { m_onFinished = std::move(f); }

protected:
    void run(); // attach to the driver
    void halt(); // detach without finishing
    void notifyStep();
    // Advances to `now`; returns false once at rest.
    virtual bool step(double now) = 0;

private:
    friend class Motion;
    void frame(double now);

    std::function<void()> m_onStep;
    std::function<void()> m_onFinished;
    bool m_running = false;
    bool *m_deathFlag = nullptr;
};

} // namespace tarnu
