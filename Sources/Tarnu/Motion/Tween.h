// A value moving over a fixed duration along a timing curve.
#pragma once

#include "Tarnu/Motion/Animation.h"
#include "Tarnu/Motion/Easing.h"

namespace tarnu {

// Whether an effect follows the reduce-motion setting. Short ease-outs, the button press and
// fades run whatever the setting (`Always`); scaling effects jump to their end (`StillWhenReduced`).
enum class Reduce { Always, StillWhenReduced };

class Tween final : public Animation {
public:
    explicit Tween(double value = 0)
        : m_value(value)
        , m_from(value)
        , m_to(value)
    {
    }

    double value() const { return m_value; }
    double target() const { return m_to; }
    // Units per second at the current frame.
    double velocity() const;

    // Moves from the current value to `to`. Already there, the run still completes on the next
    // frame so a finished callback always follows.
    void animate(double to, double seconds, Ease curve = Ease::Out, Reduce reduce = Reduce::Always);
    void start(
        double from, double to, double seconds, Ease curve = Ease::Out, Reduce reduce = Reduce::Always);
    // Sets the value at once and ends any run (no finished callback).
    void jump(double to);
    void stop() { halt(); }

protected:
    bool step(double now) override;

private:
    double m_value;
    double m_from;
    double m_to;
    double m_startTime = 0;
    double m_duration = 0;
    Ease m_curve = Ease::Out;
};

} // namespace tarnu
