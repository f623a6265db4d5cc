#include "Tarnu/Kit/IconStyle.h"

#include "Tarnu/Paint/Shapes.h"

#include <algorithm>

namespace tarnu {

namespace {

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

IconStyle::Look IconStyle::look(const Colors &colors, bool active, qreal hover, bool pressed, bool enabled)
{
    hover = std::clamp<qreal>(hover, 0, 1);
    Look l;
    l.symbol = active ? colors.block(&ColorScheme::interactiveAccent)
                      : mix(colors.block(&ColorScheme::inkMuted), colors.block(&ColorScheme::ink), hover);
    if (pressed)
        l.background = colors.press();
    else if (active)
        l.background = colors.hover();
    else if (hover > 0)
        l.background = Paint::withOpacity(colors.hover(), hover);
    l.opacity = enabled ? 1 : 0.4;
    return l;
}

} // namespace tarnu
