// The timing curves of the client's motion: the four standard cubic-bezier curves.
#pragma once

namespace tarnu {

enum class Ease {
    Linear,
    In, // cubic-bezier(0.42, 0, 1, 1)
    Out, // cubic-bezier(0, 0, 0.58, 1)
    InOut, // cubic-bezier(0.42, 0, 0.58, 1)
};

// Progress along the curve for a time fraction t in [0, 1]; t outside is clamped.
double ease(Ease curve, double t);

// Slope of the curve (d progress / d t) at t, used when a spring takes over a running curve.
double easeSlope(Ease curve, double t);

} // namespace tarnu
