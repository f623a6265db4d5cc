// The shapes of the client's look: rounded rectangles with continuous (smooth) corners,
// capsules, and strokes drawn inside a shape so that a border never grows it.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace tarnu::Paint {

// A rounded rectangle whose corners ease into the edges with continuous curvature (the curve
// starts about 1.6 × radius from the corner instead of 1 ×). The radius is clamped to half the
// shorter side; a radius of half the height gives a capsule.
QPainterPath continuousRect(const QRectF &rect, qreal radius);

// A pill: radius of half the shorter side.
QPainterPath capsule(const QRectF &rect);

// Fills continuousRect(rect, radius) with antialiasing.
void fillContinuous(QPainter &p, const QRectF &rect, qreal radius, const QColor &color);

// Strokes `width` inside the shape continuousRect(rect, radius): the pen runs along the shape
// inset by width / 2 (radius reduced alike), so the outer edge of the stroke is the shape's edge.
void strokeInside(QPainter &p, const QRectF &rect, qreal radius, qreal width, const QColor &color);

// A circle of `rect`'s inscribed square stroked inside its bounds.
void strokeCircleInside(QPainter &p, const QRectF &rect, qreal width, const QColor &color);

// A colour with its alpha multiplied by `opacity` (palette colours are opaque; overlays and
// the opacities that views name are applied through this).
QColor withOpacity(QColor c, qreal opacity);

// The colour `t` of the way from `a` to `b` (t clamped to 0…1), each channel alpha included
// mixed straight in sRGB at float precision: the hover, focus and toggle fades between two
// palette colours.
QColor mix(const QColor &a, const QColor &b, qreal t);

} // namespace tarnu::Paint
