#include "Tarnu/Kit/TypeRule.h"

#include "Tarnu/Base/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tarnu {

QString faceForWeight(int w)
{
    if (w <= 699)
        return QStringLiteral("Zain-Regular");
    if (w <= 799)
        return QStringLiteral("Zain-Bold");
    if (w <= 899)
        return QStringLiteral("Zain-ExtraBold");
    return QStringLiteral("Zain-Black");
}

namespace {

// What makes a style's font: its line height and its ink never reach the QFont.
struct FontKey {
    double size = 0;
    double tracking = 0;
    double dpi = 0; // what a fractional size is set in points through; 0 for a whole size
    int weight = 0;
    TextStyle::Family family = TextStyle::Family::Zain;

    friend bool operator==(const FontKey &, const FontKey &) = default;
};

size_t qHash(const FontKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.size, k.tracking, k.dpi, k.weight, int(k.family));
}

// The desktop's font a System or Mono style starts from.
QFont desktopFont(TextStyle::Family family)
{
    switch (family) {
    case TextStyle::Family::System:
        return QApplication::font();
    case TextStyle::Family::Mono:
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    case TextStyle::Family::Zain:
        break;
    }
    return {};
}

QFont makeFont(const FontKey &k)
{
    QFont f;
    if (k.family == TextStyle::Family::Zain) {
        f = Fonts::face(faceForWeight(k.weight), k.size);
    } else {
        f = desktopFont(k.family);
        Fonts::setPixelSize(f, k.size);
        f.setWeight(QFont::Weight(k.weight));
    }
    if (k.tracking != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, k.tracking);
    return f;
}

struct Made {
    QFont font;
    QFontMetricsF metrics;
    QFont desktop; // the desktop's font a System or Mono style was made from
};

// Each style's font and measures, made once: rows measure and paint the same few styles over and
// over, and a font made afresh finds its shaping engine again on every use. Made again when faces
// are registered or the desktop's font changes; only the GUI thread keeps them. Letters sized to a
// shape (initials, glyphs) can ask for many sizes, so the cache starts over once it holds 512.
const Made &made(const FontKey &key)
{
    static auto *cache = new QHash<FontKey, Made>;
    static quint64 generation = Fonts::generation();
    if (generation != Fonts::generation() || cache->size() > 512) {
        cache->clear();
        generation = Fonts::generation();
    }
    const bool desktop = key.family != TextStyle::Family::Zain;
    auto it = cache->find(key);
    if (it != cache->end() && desktop && it->desktop != desktopFont(key.family))
        it = cache->end();
    if (it == cache->end()) {
        const QFont f = makeFont(key);
        it = cache->insert(key, Made {f, QFontMetricsF(f), desktop ? desktopFont(key.family) : QFont()});
    }
    return *it;
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

// Letters spaced by the style's tracking, except in Arabic: its letters join, and spacing them
// apart would break the words.
double trackingOf(const TextStyle &style, bool arabic)
{
    const double tracking = arabic ? 0 : style.type.tracking * style.pixelSize();
    return std::isfinite(tracking) ? tracking : 0;
}

FontKey keyOf(const TextStyle &style, bool arabic)
{
    // The size as Fonts::setPixelSize takes it, so that every key of one font is the same.
    double size = style.pixelSize();
    if (!(size > 0))
        size = 1;
    size = std::min(size, 65535.0);
    FontKey k {size, trackingOf(style, arabic), 0, style.type.weight, style.family};
    if (size != std::round(size))
        k.dpi = Fonts::pointDpi();
    return k;
}

} // namespace

TypeStyle typeStyle(const TextStyle &style, bool arabic)
{
    const TypeRole &role = style.type;
    TypeStyle s;
    s.size = style.pixelSize();
    const double lh = arabic ? role.arabicLineHeight : role.lineHeight;
    const double spacing = (lh - 1.45) * s.size;
    // Negative or not a number: no extra spacing (text is never squeezed together).
    s.lineSpacing = spacing >= 0 ? spacing : 0;
    s.tracking = trackingOf(style, arabic);
    if (style.family == TextStyle::Family::Zain)
        s.face = faceForWeight(role.weight);
    const FontKey key = keyOf(style, arabic);
    s.font = onGuiThread() ? made(key).font : makeFont(key);
    return s;
}

QFont font(const TextStyle &style, bool arabic)
{
    const FontKey key = keyOf(style, arabic);
    return onGuiThread() ? made(key).font : makeFont(key);
}

QFontMetricsF metrics(const TextStyle &style, bool arabic)
{
    const FontKey key = keyOf(style, arabic);
    return onGuiThread() ? made(key).metrics : QFontMetricsF(makeFont(key));
}

TypeStyle applyType(QWidget *widget, const TextStyle &style, bool arabic)
{
    TypeStyle s = typeStyle(style, arabic);
    if (widget)
        widget->setFont(s.font);
    return s;
}

} // namespace tarnu
