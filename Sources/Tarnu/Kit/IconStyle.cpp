/*
 * Turns a symbol button's state into colours. Hover is clamped to 0 … 1 and blends muted ink
 * toward ink.
 */
#include "Tarnu/Kit/IconStyle.h"

#include "Tarnu/Paint/Shapes.h"

#include <algorithm>

namespace tarnu {

IconStyle::Look IconStyle::look(const Colors &colors, bool active, qreal hover, bool pressed, bool enabled)
{
    hover = std::clamp<qreal>(hover, 0, 1);
    Look l;
    l.symbol = active
        ? colors.block(&ColorScheme::interactiveAccent)
        : Paint::mix(colors.block(&ColorScheme::inkMuted), colors.block(&ColorScheme::ink), hover);
    // Pressed beats active, which beats hover: hover 0.5 gives the hover colour at half opacity,
    // and hover 0 leaves the background invalid, meaning none.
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
