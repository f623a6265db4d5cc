#include "Tarnu/Base/Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "Tarnu/Base/Resources.h"

namespace tarnu {

// ---- Colors ------------------------------------------------------------------------------------

QColor Colors::rgb(quint32 value)
{
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

namespace {

QColor withOpacity(quint32 value, double opacity)
{
    QColor c = Colors::rgb(value);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

QColor Colors::focus() const
{
    return rgb(p.accent);
}
QColor Colors::selection() const
{
    return withOpacity(p.accent, isDark() ? 0.20 : 0.13);
}
QColor Colors::press() const
{
    return withOpacity(p.ink, isDark() ? 0.10 : 0.08);
}
QColor Colors::hover() const
{
    return withOpacity(p.ink, isDark() ? 0.06 : 0.045);
}

// ---- Fonts -------------------------------------------------------------------------------------

namespace Fonts {

namespace {
quint64 g_generation = 0;
} // namespace

void registerFonts()
{
    const QString root = Resources::dir();
    if (root.isEmpty())
        return;
    registerFonts(root + QStringLiteral("/Fonts"));
}

QStringList registerFonts(const QString &folder)
{
    QStringList registered;
    // An unreadable or missing folder lists as empty. Hidden files count: the rule is the
    // extension, nothing else.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : entries) {
        // Exactly lower-case "ttf" after the last dot; "x.TTF", "x.otf" and a bare ".ttf" are skipped.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0 || QStringView(name).mid(dot + 1) != QLatin1String("ttf"))
            continue;
        if (QFontDatabase::addApplicationFont(folder + QLatin1Char('/') + name) >= 0)
            registered.append(name);
    }
    if (!registered.isEmpty())
        ++g_generation;
    return registered;
}

int weightOf(QStringView faceName)
{
    static constexpr struct {
        QLatin1String name;
        int weight;
    } kFaces[] = {
        {QLatin1String("Zain-Regular"), 400},
        {QLatin1String("Zain-Bold"), 700},
        {QLatin1String("Zain-ExtraBold"), 800},
        {QLatin1String("Zain-Black"), 900},
    };
    for (const auto &f : kFaces) {
        if (faceName == f.name)
            return f.weight;
    }
    return 0;
}

QFont face(QStringView faceName, double pixelSize)
{
    const int weight = weightOf(faceName);
    QFont font;
    if (weight > 0) {
        font.setFamilies({QStringLiteral("Zain")});
        font.setWeight(QFont::Weight(weight));
    } else {
        font.setFamilies({faceName.toString()});
    }
    setPixelSize(font, pixelSize);
    return font;
}

void setPixelSize(QFont &font, double pixelSize)
{
    // Qt rejects sizes of zero or less; NaN and infinity would reach the rasteriser.
    if (!(pixelSize > 0))
        pixelSize = 1;
    pixelSize = std::min(pixelSize, 65535.0);
    if (pixelSize == std::round(pixelSize)) {
        font.setPixelSize(int(pixelSize));
        return;
    }
    // QFont has no fractional pixel size; a point size converts through the logical DPI of the
    // paint device, which for our windows is the screen's. Qt 6.4 still rounds the drawn size to
    // a whole pixel, but the font keeps the exact size asked for.
    font.setPointSizeF(pixelSize * 72.0 / pointDpi());
}

double pointDpi()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInchY();
    }
    return 96;
}

quint64 generation()
{
    return g_generation;
}

} // namespace Fonts

// ---- Theme -------------------------------------------------------------------------------------

Theme::Theme(QObject *parent)
    : QObject(parent)
{
}

Theme *Theme::shared()
{
    // Lives for the whole run, also past the application object, so that nothing that outlives
    // the event loop can reach a deleted palette.
    static Theme *const instance = new Theme;
    return instance;
}

void Theme::setDark(bool dark)
{
    if (dark == isDark())
        return;
    m_colors.p = dark ? Tokens::dark : Tokens::light;
    ++m_version;
    Q_EMIT changed();
}

} // namespace tarnu
