#include "Tarnu/Paint/Shapes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnu::Paint {

namespace {

// How far a corner's curve reaches along its edges, as a share of the radius beyond 1:
// 0.6 matches the smooth corners the design is drawn with.
constexpr qreal kSmoothing = 0.6;

qreal rad(qreal degrees)
{
    return degrees * std::numbers::pi / 180;
}

// One corner, entered along `u` and left along `v` (unit vectors), at the corner point `c`.
// The corner is a bezier easing in, a circular arc, and a mirrored bezier easing out.
void addCorner(QPainterPath &path, QPointF c, QPointF u, QPointF v, qreal r, qreal smoothing, qreal p)
{
    if (r <= 0) {
        path.lineTo(c);
        return;
    }
    const qreal arcMeasure = 90 * (1 - smoothing);
    const qreal arcLen = std::sin(rad(arcMeasure / 2)) * r * std::numbers::sqrt2;
    const qreal alpha = (90 - arcMeasure) / 2;
    const qreal p3p4 = r * std::tan(rad(alpha / 2));
    const qreal beta = 45 * smoothing;
    const qreal cc = p3p4 * std::cos(rad(beta));
    const qreal d = cc * std::tan(rad(beta));
    const qreal b = (p - arcLen - cc - d) / 3;
    const qreal a = 2 * b;

    const QPointF s = c - p * u;
    path.lineTo(s);
    const QPointF c1 = s + a * u;
    const QPointF c2 = s + (a + b) * u;
    const QPointF e1 = s + (a + b + cc) * u + d * v;
    path.cubicTo(c1, c2, e1);

    const QPointF e2 = e1 + arcLen * u + arcLen * v;
    const QPointF c3 = e2 + d * u + cc * v;
    // The arc, as one cubic. Its tangents turn from `u` by half the smoothed angle at the start,
    // and that much short of `v` at the end, meeting the easing curves on either side.
    if (arcMeasure > 0.01) {
        const qreal k = 4.0 / 3.0 * std::tan(rad(arcMeasure) / 4) * r;
        const qreal turn = rad(45 * smoothing);
        const QPointF t1 = std::cos(turn) * u + std::sin(turn) * v;
        const QPointF t2 = std::sin(turn) * u + std::cos(turn) * v;
        path.cubicTo(e1 + k * t1, e2 - k * t2, e2);
    } else {
        path.lineTo(e2);
    }
    const QPointF c4 = e2 + d * u + (b + cc) * v;
    const QPointF e3 = e2 + d * u + (a + b + cc) * v;
    path.cubicTo(c3, c4, e3);
}

} // namespace

QPainterPath continuousRect(const QRectF &rectIn, qreal radius)
{
    QPainterPath path;
    const QRectF rect = rectIn.normalized();
    if (rect.isEmpty())
        return path;
    const qreal budget = std::min(rect.width(), rect.height()) / 2;
    const qreal r = std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, budget);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // Smoothing needs room along the edges; a corner that cannot reach 1.6 × r eases less
    // (a capsule has none left and gets plain half circles).
    qreal smoothing = kSmoothing;
    qreal p = (1 + smoothing) * r;
    if (p > budget) {
        smoothing = std::max(0.0, std::min(smoothing, budget / r - 1));
        p = std::min(p, budget);
    }
    const QPointF right(1, 0), down(0, 1), left(-1, 0), up(0, -1);
    path.moveTo(rect.left() + p, rect.top());
    addCorner(path, rect.topRight(), right, down, r, smoothing, p);
    addCorner(path, rect.bottomRight(), down, left, r, smoothing, p);
    addCorner(path, rect.bottomLeft(), left, up, r, smoothing, p);
    addCorner(path, rect.topLeft(), up, right, r, smoothing, p);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF &rect)
{
    return continuousRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void fillContinuous(QPainter &p, const QRectF &rect, qreal radius, const QColor &color)
{
    if (color.alpha() == 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(continuousRect(rect, radius));
    p.restore();
}

void strokeInside(QPainter &p, const QRectF &rect, qreal radius, qreal width, const QColor &color)
{
    if (width <= 0 || color.alpha() == 0)
        return;
    const qreal h = width / 2;
    const QRectF inner = rect.adjusted(h, h, -h, -h);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRect(inner, std::max<qreal>(0, radius - h)));
    p.restore();
}

void strokeCircleInside(QPainter &p, const QRectF &rect, qreal width, const QColor &color)
{
    if (width <= 0 || color.alpha() == 0)
        return;
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF sq(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const qreal h = width / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(sq.adjusted(h, h, -h, -h));
    p.restore();
}

QColor withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(float(std::clamp<qreal>(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    t = std::clamp<qreal>(t, 0, 1);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace tarnu::Paint
