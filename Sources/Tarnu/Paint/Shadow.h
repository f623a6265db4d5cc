// Blurred drop shadows under rounded shapes, rendered once and cached. Large shapes are drawn
// from a small nine-slice image, so resizing a window does not blur again.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace tarnu::Paint {

struct ShadowSpec {
    QColor color; // with the opacity the design names
    qreal blur = 0; // the design's shadow radius; the blur's standard deviation is blur / 2
    QPointF offset; // x, y
    qreal radius = 0; // corner radius of the shape casting it (continuous corners)
    // The shape is painted opaque over its shadow: the shadow's middle, which it covers, is
    // not drawn at all (a large saving for big cards and panels).
    bool coveredByShape = false;
};

// The current palette's version (Theme); keys the cache so a theme switch starts afresh.
quint64 currentPaletteVersion();

// Paints the shadow of continuousRect(rect, spec.radius) (the shape itself is not painted).
void drawShadow(QPainter &p, const QRectF &rect, const ShadowSpec &spec,
    quint64 paletteVersion = currentPaletteVersion());

// The cached image for a shape of `size` (device independent) at `dpr`: the shape's blurred
// silhouette with a margin of shadowMargin(blur) on every side.
QPixmap shadowPixmap(
    QSizeF size, const ShadowSpec &spec, qreal dpr, quint64 paletteVersion = currentPaletteVersion());
qreal shadowMargin(qreal blur);

// Cache statistics, for tests and benchmarks.
int shadowRenderCount();
void clearShadowCache();

} // namespace tarnu::Paint
