/*
 * Draws soft shadows under rounded shapes from blurred masks, rendered once and cached. Each mask
 * is keyed by size, radius, blur, colour, palette version and device pixel ratio. `drawShadow`
 * renders a shape small enough whole; for a larger one it renders a reduced shape just big enough
 * to hold the blurred corners and stretches its edges and middle as nine slices. `render` fills
 * the continuous rect into an alpha image with room for the blur, blurs it with three box passes
 * per axis, and tints it with the colour. `g_renders` counts renders for `shadowRenderCount`.
 */
#include "Tarnu/Paint/Shadow.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Paint/Shapes.h"

#include <QCache>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnu::Paint {

namespace {

struct Key {
    int w, h; // device pixels of the shape
    // Fractional values are stored in 64ths so they compare exactly: a radius of 6.5 at ratio 2 is
    // 13 device pixels, stored as 832.
    int radius; // 1/64 device pixels
    int blur; // 1/64 device pixels
    QRgb color;
    // Part of the key so a theme change renders new masks instead of reusing old ones.
    quint64 version;
    int dpr; // 1/64

    friend bool operator==(const Key &, const Key &) = default;
};

size_t qHash(const Key &k, size_t seed = 0)
{
    return qHashMulti(seed, k.w, k.h, k.radius, k.blur, k.color, k.version, k.dpr);
}

QCache<Key, QPixmap> &cache()
{
    // Cost is in kilobytes of pixels; 16 MB holds every shadow of a busy window many times.
    static QCache<Key, QPixmap> c(16 * 1024);
    return c;
}

int g_renders = 0;

// One box blur pass of `r` pixels over rows (horizontal) of an 8-bit alpha image.
void boxPass(std::vector<float> &src, std::vector<float> &dst, int w, int h, int r, bool horizontal)
{
    // A vertical pass treats each column as a line by swapping the index order.
    const int n = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const float scale = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> float & {
            return horizontal ? src[size_t(line) * w + i] : src[size_t(i) * w + line];
        };
        auto out = [&](int i) -> float & {
            return horizontal ? dst[size_t(line) * w + i] : dst[size_t(i) * w + line];
        };
        float acc = 0;
        // Primes the window sum for position 0 over [−r, r], with samples outside the line
        // counting as zero, so the blur fades out toward the edges.
        for (int i = -r; i <= r; ++i)
            acc += (i >= 0 && i < n) ? at(i) : 0.0f;
        for (int i = 0; i < n; ++i) {
            out(i) = acc * scale;
            // The window slides by one: the sample entering at i + r + 1 is added and the one
            // leaving at i − r is taken away.
            const int add = i + r + 1, sub = i - r;
            acc += (add < n ? at(add) : 0.0f) - (sub >= 0 ? at(sub) : 0.0f);
        }
    }
}

// Three box passes per axis approximate a gaussian of standard deviation sigma.
void gaussian(QImage &alpha, qreal sigma)
{
    // A standard deviation this small leaves the mask unchanged.
    if (sigma <= 0.3)
        return;
    const int w = alpha.width(), h = alpha.height();
    std::vector<float> a(size_t(w) * h), b(a.size());
    for (int y = 0; y < h; ++y) {
        const uchar *line = alpha.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = line[x];
    }
    // Box widths for three passes (after the usual "boxes for gauss" rule).
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    // `m` is how many of the three passes use the narrower width. For sigma 8: ideal = √257 ≈
    // 16.03, so wl = 15 and wu = 17. mIdeal = (768 − 675 − 189) / −64 = 1.5, which rounds to 2,
    // giving radii 7, 7 and 8.
    const qreal mIdeal = (12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4.0 * wl - 4);
    const int m = int(std::round(mIdeal));
    for (int i = 0; i < 3; ++i) {
        const int r = ((i < m ? wl : wu) - 1) / 2;
        // A box one pixel wide changes nothing.
        if (r <= 0)
            continue;
        // Horizontal into `b`, then vertical back into `a`, so each iteration leaves its result in
        // `a`.
        boxPass(a, b, w, h, r, true);
        boxPass(b, a, w, h, r, false);
    }
    for (int y = 0; y < h; ++y) {
        uchar *line = alpha.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar(std::clamp(std::lround(a[size_t(y) * w + x]), 0L, 255L));
    }
}

QPixmap render(const Key &k, const ShadowSpec &spec, qreal dpr)
{
    ++g_renders;
    // With blur 16 the margin is 16·1.5 + 1 = 25, or 50 device pixels at ratio 2, on every side.
    const qreal margin = std::ceil(shadowMargin(spec.blur) * dpr);
    const int W = k.w + 2 * int(margin), H = k.h + 2 * int(margin);
    QImage alpha(W, H, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(continuousRect(QRectF(margin, margin, k.w, k.h), spec.radius * dpr));
    }
    // The standard deviation is half the blur, in device pixels.
    gaussian(alpha, spec.blur / 2 * dpr);
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.drawImage(0, 0, alpha);
        // `SourceIn` keeps the colour only where the mask has alpha, scaled by it.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), spec.color);
    }
    QPixmap pm = QPixmap::fromImage(std::move(out));
    // The pixmap draws at the shape's logical size.
    pm.setDevicePixelRatio(dpr);
    return pm;
}

int fixed(qreal v)
{
    return int(std::lround(v * 64));
}

} // namespace

quint64 currentPaletteVersion()
{
    return Theme::shared()->version();
}

qreal shadowMargin(qreal blur)
{
    // Three standard deviations hold all but a trace of the blur.
    return std::max<qreal>(0, blur) * 1.5 + 1;
}

QPixmap shadowPixmap(QSizeF size, const ShadowSpec &spec, qreal dpr, quint64 paletteVersion)
{
    const Key k {int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)),
        fixed(spec.radius * dpr), fixed(spec.blur * dpr), spec.color.rgba(), paletteVersion, fixed(dpr)};
    // An empty size renders nothing and caches nothing.
    if (k.w <= 0 || k.h <= 0)
        return {};
    if (QPixmap *pm = cache().object(k))
        return *pm;
    QPixmap pm = render(k, spec, dpr);
    // Four bytes per pixel, in kilobytes: a 200 × 100 pixmap costs 78, and never less than 1.
    const int cost = std::max(1, int(qint64(pm.width()) * pm.height() * 4 / 1024));
    cache().insert(k, new QPixmap(pm), cost);
    return pm;
}

void drawShadow(QPainter &p, const QRectF &rect, const ShadowSpec &spec, quint64 paletteVersion)
{
    // An empty rectangle or a fully transparent colour draws nothing.
    if (rect.isEmpty() || spec.color.alpha() == 0)
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The same whole-device-pixel margin `render` uses, converted back to logical pixels.
    const qreal margin = std::ceil(shadowMargin(spec.blur) * dpr) / dpr;
    const QRectF shape = rect.translated(spec.offset);
    // The radius is limited to half the shorter side, as a capsule's would be.
    const qreal r = std::min({spec.radius, rect.width() / 2, rect.height() / 2});
    // The corner region a blurred corner spans; beyond it, rows and columns are all alike.
    const qreal corner = std::ceil((r * 1.6 + margin) * dpr) / dpr;
    const qreal minSide = 2 * corner + 2;
    const bool sliceX = shape.width() > minSide + 8;
    const bool sliceY = shape.height() > minSide + 8;
    if (!sliceX && !sliceY) {
        const QPixmap pm = shadowPixmap(shape.size(), spec, dpr, paletteVersion);
        p.drawPixmap(shape.topLeft() - QPointF(margin, margin), pm);
        return;
    }
    // Only the sliced axes shrink to minSide; the other keeps the shape's full length.
    const QSizeF small(sliceX ? minSide : shape.width(), sliceY ? minSide : shape.height());
    const QPixmap pm = shadowPixmap(small, spec, dpr, paletteVersion);
    // Nine slices: corners as they are, edges and middle stretched. Source in device pixels.
    const qreal sw = small.width() + 2 * margin, sh = small.height() + 2 * margin;
    const qreal dw = shape.width() + 2 * margin, dh = shape.height() + 2 * margin;
    // On an axis that is not sliced the split falls at the middle, so the middle slice there is
    // zero wide and skipped.
    const qreal cx = sliceX ? corner + margin : sw / 2;
    const qreal cy = sliceY ? corner + margin : sh / 2;
    const qreal xs[4] = {0, cx, sw - cx, sw};
    const qreal ys[4] = {0, cy, sh - cy, sh};
    const qreal xd[4] = {0, cx, dw - cx, dw};
    const qreal yd[4] = {0, cy, dh - cy, dh};
    const QPointF origin = shape.topLeft() - QPointF(margin, margin);
    p.save();
    // The stretched slices repeat rows and columns that are alike, so no smoothing is applied.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // The source is in device pixels of the pixmap; the destination is in the painter's
            // logical pixels.
            const QRectF src(xs[i] * dpr, ys[j] * dpr, (xs[i + 1] - xs[i]) * dpr, (ys[j + 1] - ys[j]) * dpr);
            const QRectF dst(origin.x() + xd[i], origin.y() + yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]);
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0)
                continue;
            // With `coveredByShape` set, the middle slice is skipped when `rect` holds it whole.
            if (i == 1 && j == 1 && spec.coveredByShape && rect.contains(dst))
                continue;
            p.drawPixmap(dst, pm, src);
        }
    }
    p.restore();
}

int shadowRenderCount()
{
    return g_renders;
}

void clearShadowCache()
{
    cache().clear();
}

} // namespace tarnu::Paint
