// A value moving like a damped spring. Retargeting mid-flight keeps the velocity, so a value
// that reverses direction turns smoothly. With reduce motion the move is a short ease-out, unless
// the spring is told to ignore it.
#pragma once

#include "Tarnu/Motion/Animation.h"
#include "Tarnu/Motion/Easing.h"
#include "Tarnu/Motion/SpringMath.h"
#include "TarnuCore/Tokens.h"

namespace tarnu {

class Spring final : public Animation {
public:
    // The design's toggle motion: response 0.26 s, damping fraction 0.9.
    explicit Spring(double value = 0, SpringParams params = {});

    double value() const { return m_value; }
    double velocity() const { return m_velocity; }
    double target() const { return m_target; }
    SpringParams params() const { return m_params; }
    void setParams(SpringParams p) { m_params = p; }
    // Position tolerance at which the spring counts as settled (use ~0.1 for pixel values).
    void setTolerance(double t) { m_tolerance = t; }
    // Off for motion that stays a spring whatever the reduce-motion setting (the toast's entry
    // and exit); on by default.
    void setFollowsReduceMotion(bool on) { m_followsReduceMotion = on; }

    // Moves towards `to`, starting from the present position and velocity. The reduce-motion
    // setting is read now: when on (and followed), the move is an ease-out of 0.14 s instead.
    void animate(double to);
    void jump(double to);
    void stop() { halt(); }

    static constexpr double kReducedSeconds = Tokens::Duration::fast;

protected:
    bool step(double now) override;

private:
    SpringParams m_params;
    double m_value;
    double m_velocity = 0;
    double m_target;
    double m_tolerance = 1e-3;
    bool m_followsReduceMotion = true;
    // Where the present run started.
    SpringState m_origin;
    double m_startTime = 0;
    bool m_eased = false; // reduce-motion run: ease-out from m_origin.position
};

} // namespace tarnu
