#include "Tarnu/Motion/Easing.h"

#include <algorithm>
#include <cmath>

namespace tarnu {

namespace {

struct Bezier {
    double x1, y1, x2, y2;
};

// One coordinate of a cubic bezier from (0,0) to (1,1) with control values a and b.
double coord(double a, double b, double s)
{
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double coordSlope(double a, double b, double s)
{
    const double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

// The curve parameter s whose x is t: Newton steps with a bisection fallback, since x(s) is
// monotonic for every curve above.
double solve(const Bezier &c, double t)
{
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double err = coord(c.x1, c.x2, s) - t;
        if (std::abs(err) < 1e-7)
            return s;
        const double d = coordSlope(c.x1, c.x2, s);
        if (std::abs(d) < 1e-6)
            break;
        s -= err / d;
    }
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 40; ++i) {
        const double x = coord(c.x1, c.x2, s);
        if (std::abs(x - t) < 1e-7)
            break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return s;
}

Bezier bezier(Ease curve)
{
    switch (curve) {
    case Ease::In:
        return {0.42, 0, 1, 1};
    case Ease::Out:
        return {0, 0, 0.58, 1};
    case Ease::InOut:
        return {0.42, 0, 0.58, 1};
    case Ease::Linear:
        break;
    }
    return {1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3};
}

} // namespace

double ease(Ease curve, double t)
{
    if (!(t > 0)) // also NaN
        return 0;
    if (t >= 1)
        return 1;
    if (curve == Ease::Linear)
        return t;
    const Bezier c = bezier(curve);
    return coord(c.y1, c.y2, solve(c, t));
}

double easeSlope(Ease curve, double t)
{
    if (curve == Ease::Linear)
        return 1;
    t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
    const Bezier c = bezier(curve);
    double s = solve(c, t);
    // A control point on an end makes both derivatives vanish there; the tangent is then the
    // limit just inside the curve.
    if (coordSlope(c.x1, c.x2, s) < 1e-9)
        s = s < 0.5 ? 1e-4 : 1 - 1e-4;
    return coordSlope(c.y1, c.y2, s) / coordSlope(c.x1, c.x2, s);
}

} // namespace tarnu
