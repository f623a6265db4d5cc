// What views draw with: the current palette and its overlays, desktop type sizes, the bundled faces.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <QStringView>

#include "TarnuCore/Tokens.h"

namespace tarnu {

// One palette with ready-made colours. The four overlays are the only translucent colours; their
// opacity depends on whether the palette is the dark one (by its canvas, not the window's scheme).
struct Colors {
    ColorScheme p = Tokens::light;

    // The opaque sRGB colour of a 0xRRGGBB value.
    static QColor rgb(quint32 value);

    // The opaque colour of one palette field, e.g. `colors.block(&ColorScheme::ink)`.
    QColor block(quint32 ColorScheme::*name) const { return rgb(p.*name); }

    // A palette counts as dark when its canvas is the dark palette's canvas.
    bool isDark() const { return p.canvas == Tokens::dark.canvas; }

    QColor focus() const; // accent at 0.55 dark, 0.40 light
    QColor selection() const; // accent at 0.20 dark, 0.13 light
    QColor press() const; // ink at 0.10 dark, 0.08 light
    QColor hover() const; // ink at 0.06 dark, 0.045 light

    friend bool operator==(const Colors &, const Colors &) = default;
};

namespace Fonts {

// Registers, for this process only, every file of the resources' "Fonts" folder whose extension
// is exactly "ttf" (lower case), in name order. Without a resources folder it does nothing;
// a file that fails to register is skipped silently. Call once, after the application object
// exists and before the first window is shown. (`register` itself is a reserved word.)
void registerFonts();

// The same for one folder; answers the file names that registered, in order.
QStringList registerFonts(const QString &folder);

// The weight of a named face: "Zain-Regular" 400, "Zain-Bold" 700, "Zain-ExtraBold" 800,
// "Zain-Black" 900; 0 for any other name.
int weightOf(QStringView faceName);

// A named face ("Zain-Bold") at a size in device-independent pixels. The names stand for family
// "Zain" at a weight (a PostScript name used as a family would silently fall back). An unknown
// name is asked for as a family of that name, which draws in the platform's fallback font.
QFont face(QStringView faceName, double pixelSize);

// Sizes a font in device-independent pixels; fractional sizes (12.5, 44.8) are kept.
void setPixelSize(QFont &font, double pixelSize);

// The dots per inch a fractional pixel size is turned into points with: the primary screen's
// logical DPI, 96 without a screen.
double pointDpi();

// Grows whenever registerFonts adds a face, so that fonts made before can be made again.
quint64 generation();

} // namespace Fonts

// The current palette of the whole application. Appearance decides which one it is; views read
// it while painting and repaint on `changed`. `version` grows with every change, so caches of
// tinted pixmaps can key on it.
class Theme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY changed)
    Q_PROPERTY(quint64 version READ version NOTIFY changed)

public:
    static Theme *shared();
    // A palette of its own, light until told otherwise (tests); the application has one.
    explicit Theme(QObject *parent = nullptr);

    const Colors &colors() const { return m_colors; }
    bool isDark() const { return m_colors.isDark(); }
    quint64 version() const { return m_version; }

    // Switches between the light and the dark palette; a no-op (and no signal) when unchanged.
    void setDark(bool dark);

Q_SIGNALS:
    void changed();

private:
    Colors m_colors;
    quint64 m_version = 0;
};

} // namespace tarnu
