// The damped spring of the client's motion, solved in closed form so that any moment can be
// read without stepping and a retarget can start from the exact position and velocity.
#pragma once

namespace tarnu {

// A spring as the design names it: `response` is the period in seconds of the undamped spring,
// `dampingFraction` 1 is critical damping, below it overshoots, above it creeps.
struct SpringParams {
    double response = 0.26;
    double dampingFraction = 0.9;
};

struct SpringState {
    double position = 0;
    double velocity = 0; // units per second
};

// State `t` seconds after `start`, moving towards `target` (unit mass, stiffness (2π/response)²).
SpringState springAt(SpringState start, double target, SpringParams params, double t);

// True once the motion is too small to see: within `tolerance` of the target and slower than
// `tolerance` per 1/60 s frame.
bool springSettled(SpringState state, double target, double tolerance = 1e-3);

} // namespace tarnu
