/*
 * Draws the design's named symbols as tinted pixmaps from two sources: bundled SVG icon files, or
 * inline SVG shapes for the filled forms. pixmap() looks a name up in kTable through find(),
 * renders the base layer from iconSource or wrap, cuts out any knock layer, recolours what is left
 * and stores it in a pixmap cache keyed by every input that changes the pixels. Icon file bytes
 * are cached separately, and setIconDirectory empties both caches so that nothing drawn from an
 * earlier folder survives. paint() places a pixmap centred in a box on whole device pixels.
 */
#include "Tarnu/Base/Symbols.h"

#include "Tarnu/Base/Resources.h"

#include <QCache>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace tarnu::Symbols {

namespace {

// One design symbol. `icon` names a file of the bundled line icons; `base` and `knock` are our
// own shapes on the same 24-unit grid for the filled forms the icon set lacks: `base` is drawn,
// then `knock` is cut out of it (the check in a filled circle).
struct Entry {
    // The design's symbol name, the key callers pass in.
    const char *name;
    // When set, it takes precedence and `base` is ignored.
    const char *icon;
    // An SVG fragment for wrap(), used when there is no icon file.
    const char *base;
    // Rendered with the same weight and mirroring as the base, then cut out of it; null for a
    // plain symbol.
    const char *knock;
    // Only symbols marked here are flipped for right-to-left layouts; the rest keep their shape.
    bool directional;
};

// A filled disc filling most of the 24-unit box, shared by the filled circle forms.
constexpr const char *kDisc = R"(<circle cx="12" cy="12" r="10" fill="#000"/>)";

// clang-format off
constexpr Entry kTable[] = {
    {"tornado",                          "tornado",                nullptr, nullptr, false},
    {"checkmark",                        "check",                  nullptr, nullptr, false},
    {"checkmark.circle",                 "circle-check",           nullptr, nullptr, false},
    {"checkmark.circle.fill",            nullptr,                  kDisc, R"(<path d="m16 9-5.5 5.5L8 12"/>)", false},
    {"checkmark.square.fill",            nullptr,
        R"(<rect width="18" height="18" x="3" y="3" rx="2" fill="#000"/>)", R"(<path d="m8 12 2.7 2.7L16 9.4"/>)", false},
    {"square",                           "square",                 nullptr, nullptr, false},
    {"circle",                           "circle",                 nullptr, nullptr, false},
    {"circle.fill",                      nullptr,                  kDisc, nullptr, false},
    {"sidebar.leading",                  "panel-left",             nullptr, nullptr, true},
    {"xmark",                            "x",                      nullptr, nullptr, false},
    {"xmark.circle.fill",                nullptr,                  kDisc, R"(<path d="m15 9-6 6"/><path d="m9 9 6 6"/>)", false},
    {"magnifyingglass",                  "search",                 nullptr, nullptr, false},
    {"plus",                             "plus",                   nullptr, nullptr, false},
    {"chevron.down",                     "chevron-down",           nullptr, nullptr, false},
    {"chevron.up",                       "chevron-up",             nullptr, nullptr, false},
    {"chevron.left",                     "chevron-left",           nullptr, nullptr, false},
    {"chevron.right",                    "chevron-right",          nullptr, nullptr, false},
    {"chevron.up.chevron.down",          "chevrons-up-down",       nullptr, nullptr, false},
    {"rectangle.on.rectangle",           "layers-2",               nullptr, nullptr, false},
    {"doc.on.doc",                       "copy",                   nullptr, nullptr, false},
    {"square.stack",                     "square-stack",           nullptr, nullptr, false},
    {"plus.rectangle",                   "square-plus",            nullptr, nullptr, false},
    {"plus.square.on.square",            "copy-plus",              nullptr, nullptr, false},
    {"sun.max",                          "sun",                    nullptr, nullptr, false},
    {"moon",                             "moon",                   nullptr, nullptr, false},
    {"return",                           "corner-down-left",       nullptr, nullptr, true},
    {"lock",                             "lock",                   nullptr, nullptr, false},
    {"lock.fill",                        nullptr,
        R"(<rect width="18" height="11" x="3" y="11" rx="2" fill="#000"/><path d="M7 11V7a5 5 0 0 1 10 0v4"/>)", nullptr, false},
    {"link",                             "link",                   nullptr, nullptr, false},
    {"safari",                           "compass",                nullptr, nullptr, false},
    {"globe",                            "globe",                  nullptr, nullptr, false},
    {"ellipsis",                         "ellipsis",               nullptr, nullptr, false},
    {"line.3.horizontal.decrease",       "list-filter",            nullptr, nullptr, false},
    {"flag",                             "flag",                   nullptr, nullptr, false},
    {"trash",                            "trash-2",                nullptr, nullptr, false},
    {"hand.thumbsup",                    "thumbs-up",              nullptr, nullptr, false},
    {"hand.thumbsup.fill",               nullptr,
        R"(<path fill="#000" d="M15 5.88 14 10h5.83a2 2 0 0 1 1.92 2.56l-2.33 8A2 2 0 0 1 17.5 22H4a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2h2.76a2 2 0 0 0 1.79-1.11L12 2a3.13 3.13 0 0 1 3 3.88Z"/>)",
        R"(<path d="M7 10v12" stroke-width="1.5"/>)", false},
    {"arrow.up.forward",                 "arrow-up-right",         nullptr, nullptr, true},
    {"arrow.up.forward.square",          "square-arrow-up-right",  nullptr, nullptr, true},
    {"arrow.forward.circle",             "circle-arrow-right",     nullptr, nullptr, true},
    {"arrow.up",                         "arrow-up",               nullptr, nullptr, false},
    {"arrow.down",                       "arrow-down",             nullptr, nullptr, false},
    {"pin",                              "pin",                    nullptr, nullptr, false},
    {"pin.fill",                         nullptr,
        R"(<path d="M12 17v5"/><path fill="#000" d="M9 10.76a2 2 0 0 1-1.11 1.79l-1.78.9A2 2 0 0 0 5 15.24V16a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1v-.76a2 2 0 0 0-1.11-1.79l-1.78-.9A2 2 0 0 1 15 10.76V7a1 1 0 0 1 1-1 2 2 0 0 0 0-4H8a2 2 0 0 0 0 4 1 1 0 0 1 1 1z"/>)",
        nullptr, false},
    {"pin.slash",                        "pin-off",                nullptr, nullptr, false},
    {"archivebox",                       "archive",                nullptr, nullptr, false},
    {"macwindow",                        "app-window",             nullptr, nullptr, false},
    {"power",                            "power",                  nullptr, nullptr, false},
    {"tray",                             "inbox",                  nullptr, nullptr, false},
    {"checklist",                        "list-checks",            nullptr, nullptr, true},
    {"gearshape",                        "settings",               nullptr, nullptr, false},
    {"text.bubble",                      "message-square-text",    nullptr, nullptr, true},
    {"seal",                             "badge",                  nullptr, nullptr, false},
    {"chart.bar",                        "chart-no-axes-column",   nullptr, nullptr, false},
    {"rectangle.portrait.and.arrow.right", "log-out",              nullptr, nullptr, true},
    {"sparkle",                          "sparkle",                nullptr, nullptr, false},
    {"g.circle.fill",                    nullptr,                  kDisc, R"(<path d="M15.45 9.1A4.5 4.5 0 1 0 16.5 12H12.5"/>)", false},
    {"apple.logo",                       "apple",                  nullptr, nullptr, false},
};
// clang-format on

const Entry *find(const QString &name)
{
    // Built once, on the first lookup; entries point into kTable, which lives for the whole
    // program.
    static const QHash<QString, const Entry *> index = [] {
        QHash<QString, const Entry *> h;
        for (const Entry &e : kTable)
            h.insert(QString::fromLatin1(e.name), &e);
        return h;
    }();
    // An unknown name gives null, which every public call reads as "no such symbol".
    return index.value(name, nullptr);
}

// Empty means use the resources folder's icons; set only through setIconDirectory.
QString &directoryOverride()
{
    static QString dir;
    return dir;
}

// Heavier weights draw thicker lines on the 24-unit grid; Medium's 2.0 leaves a file whose width
// is written as 2 unchanged.
qreal strokeWidth(Weight w)
{
    switch (w) {
    case Weight::Regular:
        return 1.75;
    case Weight::Medium:
        return 2.0;
    case Weight::Semibold:
        return 2.25;
    case Weight::Bold:
        return 2.5;
    }
    // Reached only by a value outside the four named weights.
    return 2.0;
}

// Wraps an inline fragment in a 24×24 SVG whose strokes are black, rounded and of the weight's
// width; black is replaced by the real colour later.
QByteArray wrap(const char *body, Weight w)
{
    return QByteArray(
               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" )"
               R"(stroke-linecap="round" stroke-linejoin="round" stroke-width=")")
        + QByteArray::number(strokeWidth(w)) + "\">" + body + "</svg>";
}

// Raw file bytes by icon name, kept before any weight is applied so that one read serves every
// weight.
QHash<QString, QByteArray> &fileCache()
{
    static QHash<QString, QByteArray> files;
    return files;
}

// The icon file as black strokes of the wanted weight; an empty text when it cannot be read.
QByteArray iconSource(const char *icon, Weight w)
{
    QHash<QString, QByteArray> &files = fileCache();
    const QString file = QString::fromLatin1(icon);
    // A file that cannot be read, or is too large, is stored as empty so it is not tried again;
    // its symbol then renders nothing.
    auto it = files.find(file);
    if (it == files.end()) {
        QFile f(QDir(iconDirectory()).filePath(file + QStringLiteral(".svg")));
        QByteArray bytes;
        // Icons are a few hundred bytes; anything large is not one of ours.
        if (f.open(QIODevice::ReadOnly) && f.size() < 64 * 1024)
            bytes = f.readAll();
        it = files.insert(file, bytes);
    }
    // Edits a copy, so the cached bytes keep their original text for other weights.
    QByteArray svg = *it;
    // Colour is reduced to black here because the tint is applied afterwards through the alpha
    // channel.
    svg.replace("currentColor", "#000");
    // Only the exact text stroke-width="2" is rewritten; a file that writes its width another way
    // keeps its own.
    svg.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(strokeWidth(w)) + "\"");
    return svg;
}

QImage renderLayer(const QByteArray &svg, int px, bool mirror)
{
    // Starts fully transparent so that only the drawn strokes carry alpha.
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer r(svg);
    // Empty or broken SVG gives a null image, which pixmap() turns into an empty pixmap.
    if (!r.isValid())
        return {};
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Translating by the width and then scaling x by -1 flips the drawing about its vertical
    // centre within the same box.
    if (mirror) {
        p.translate(px, 0);
        p.scale(-1, 1);
    }
    r.render(&p, QRectF(0, 0, px, px));
    return img;
}

QCache<QString, QPixmap> &cache()
{
    // The cost limit is in kilobytes, so about 4 MB of pixmaps are kept before the least recently
    // used ones go.
    static QCache<QString, QPixmap> c(4 * 1024); // kilobytes
    return c;
}

} // namespace

bool contains(const QString &name)
{
    return find(name) != nullptr;
}

QStringList names()
{
    QStringList out;
    for (const Entry &e : kTable)
        out << QString::fromLatin1(e.name);
    return out;
}

bool isDirectional(const QString &name)
{
    const Entry *e = find(name);
    return e && e->directional;
}

qreal boxSide(qreal pointSize)
{
    // The box is 1.2 times the point size, and a negative size counts as zero: 13 pt gives a
    // 15.6-point side.
    return std::max<qreal>(0, pointSize) * 1.2;
}

QPixmap pixmap(
    const QString &name, qreal pointSize, const QColor &color, qreal dpr, Weight weight, bool rightToLeft)
{
    const Entry *e = find(name);
    if (!e)
        return {};
    // Rounded to whole device pixels: 13 pt at a device pixel ratio of 2 gives 15.6 × 2 = 31.2, so
    // 31 px.
    const int px = int(std::lround(boxSide(pointSize) * dpr));
    // Zero-sized and oversized requests give an empty pixmap instead of a render.
    if (px <= 0 || px > 2048)
        return {};
    const bool mirror = rightToLeft && e->directional;
    // The key holds every input that alters the image, including the mirror flag only when it
    // applies, so two requests share a pixmap only if they would draw the same pixels.
    const QString key = name + QLatin1Char('|') + QString::number(px) + QLatin1Char('|')
        + QString::number(color.rgba(), 16) + QLatin1Char('|') + QString::number(int(weight))
        + (mirror ? QLatin1String("|m") : QLatin1String("")) + QLatin1Char('|') + QString::number(dpr);
    if (QPixmap *pm = cache().object(key))
        return *pm;

    // Icon entries read their file; the others wrap their inline base shape.
    QImage img = renderLayer(e->icon ? iconSource(e->icon, weight) : wrap(e->base, weight), px, mirror);
    if (img.isNull())
        return {};
    QPainter p(&img);
    if (e->knock) {
        const QImage knock = renderLayer(wrap(e->knock, weight), px, mirror);
        // DestinationOut clears the base wherever the knock layer has alpha, leaving the check or
        // cross as a hole.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.drawImage(0, 0, knock);
    }
    // SourceIn keeps the alpha of what remains and replaces its colour with `color`, including any
    // alpha `color` has.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), color);
    p.end();

    QPixmap pm = QPixmap::fromImage(std::move(img));
    // The ratio makes the pixmap's logical size equal the box side, so paint() can divide its
    // pixel width by dpr.
    pm.setDevicePixelRatio(dpr);
    // The cache takes ownership of the copy; its cost is the 4-byte pixels in kilobytes, at least
    // 1: a 31 px side gives 3844 bytes, so 3.
    cache().insert(key, new QPixmap(pm), std::max(1, px * px * 4 / 1024));
    return pm;
}

void paint(QPainter &p, const QRectF &box, const QString &name, qreal pointSize, const QColor &color,
    Weight weight, bool rightToLeft)
{
    // A painter with no device draws at ratio 1.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(name, pointSize, color, dpr, weight, rightToLeft);
    if (pm.isNull())
        return;
    // The pixmap's side in logical units, used to centre it in the box.
    const qreal side = pm.width() / dpr;
    // Whole device pixels keep the thin strokes crisp.
    const qreal x = std::round((box.center().x() - side / 2) * dpr) / dpr;
    // Rounded the same way as x, so the pixmap starts on a whole device pixel vertically too.
    const qreal y = std::round((box.center().y() - side / 2) * dpr) / dpr;
    p.drawPixmap(QPointF(x, y), pm);
}

QString iconDirectory()
{
    // A set override wins over the resources folder.
    if (!directoryOverride().isEmpty())
        return directoryOverride();
    return Resources::path(u"icons");
}

void setIconDirectory(const QString &dir)
{
    directoryOverride() = dir;
    // Both caches are emptied because each holds bytes or pixels from the previous folder's files.
    fileCache().clear();
    cache().clear();
}

} // namespace tarnu::Symbols
