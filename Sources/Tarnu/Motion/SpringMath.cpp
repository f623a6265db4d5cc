/*
 * Solves the unit-mass damped spring in closed form. springAt picks the underdamped, overdamped or
 * critically damped solution for the offset from the target and returns position and velocity at
 * t. springSettled tests that offset and the per-frame speed against a tolerance.
 */
#include "Tarnu/Motion/SpringMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnu {

SpringState springAt(SpringState start, double target, SpringParams params, double t)
{
    if (!(t > 0))
        return start;
    // A response of zero (or nonsense) means no spring at all: the value is at rest at once.
    if (!(params.response > 0) || !std::isfinite(params.response))
        return {target, 0};
    const double w0 = 2 * std::numbers::pi / params.response;
    // Negative damping is clamped to zero, and a non-finite damping counts as critical.
    const double zeta = std::max(0.0, std::isfinite(params.dampingFraction) ? params.dampingFraction : 1.0);
    const double x0 = start.position - target;
    const double v0 = start.velocity;

    double x = 0, v = 0;
    // A band of 1e-9 around one sends near-critical damping to the repeated-root case, where the
    // other forms would divide by a vanishing wd or r2 - r1.
    if (zeta < 1 - 1e-9) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        const double a = x0;
        const double b = (v0 + zeta * w0 * x0) / wd;
        const double e = std::exp(-zeta * w0 * t);
        const double c = std::cos(wd * t), s = std::sin(wd * t);
        x = e * (a * c + b * s);
        v = e * ((-zeta * w0) * (a * c + b * s) + (-a * wd * s + b * wd * c));
    } else if (zeta > 1 + 1e-9) {
        const double r = w0 * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * w0 + r;
        const double r2 = -zeta * w0 - r;
        const double c2 = (v0 - r1 * x0) / (r2 - r1);
        const double c1 = x0 - c2;
        const double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
        x = c1 * e1 + c2 * e2;
        v = c1 * r1 * e1 + c2 * r2 * e2;
    } else {
        const double b = v0 + w0 * x0;
        const double e = std::exp(-w0 * t);
        x = e * (x0 + b * t);
        v = e * (b - w0 * (x0 + b * t));
    }
    return {target + x, v};
}

bool springSettled(SpringState state, double target, double tolerance)
{
    return std::abs(state.position - target) <= tolerance && std::abs(state.velocity) / 60 <= tolerance;
}

} // namespace tarnu
