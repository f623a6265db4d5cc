#include "Tarnu/Kit/TypeRule.h"

#include "Tarnu/Theme.h"

#include <QApplication>
#include <QWidget>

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

TypeStyle typeStyle(const TextStyle &style, bool arabic)
{
    const TypeRole &role = style.type;
    TypeStyle s;
    s.size = style.pixelSize();
    const double lh = arabic ? role.arabicLineHeight : role.lineHeight;
    const double spacing = (lh - 1.45) * s.size;
    // Negative or not a number: no extra spacing (text is never squeezed together).
    s.lineSpacing = spacing >= 0 ? spacing : 0;
    // Arabic letters join; spacing them apart would break the words.
    s.tracking = arabic ? 0 : role.tracking * s.size;
    if (!std::isfinite(s.tracking))
        s.tracking = 0;
    if (style.family == TextStyle::Family::System) {
        s.font = QApplication::font();
        Fonts::setPixelSize(s.font, s.size);
        s.font.setWeight(QFont::Weight(role.weight));
    } else {
        s.face = faceForWeight(role.weight);
        s.font = Fonts::face(s.face, s.size);
    }
    if (s.tracking != 0)
        s.font.setLetterSpacing(QFont::AbsoluteSpacing, s.tracking);
    return s;
}

QFont font(const TextStyle &style, bool arabic)
{
    return typeStyle(style, arabic).font;
}

QFontMetricsF metrics(const TextStyle &style, bool arabic)
{
    return QFontMetricsF(font(style, arabic));
}

TypeStyle typeStyle(const TypeRole &role, std::optional<int> weight, bool arabic)
{
    return typeStyle(scaled(role, &ColorScheme::ink, weight), arabic);
}

TypeStyle applyType(QWidget *widget, const TextStyle &style, bool arabic)
{
    TypeStyle s = typeStyle(style, arabic);
    if (widget)
        widget->setFont(s.font);
    return s;
}

TypeStyle applyType(QWidget *widget, const TypeRole &role, std::optional<int> weight, bool arabic)
{
    return applyType(widget, scaled(role, &ColorScheme::ink, weight), arabic);
}

} // namespace tarnu
