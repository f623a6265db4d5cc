// The look of the small square symbol buttons, as a pure function of their state.
#pragma once

#include <QColor>

#include "Tarnu/Base/Theme.h"

namespace tarnu {

struct IconStyle {
    struct Look {
        QColor symbol;
        QColor background; // invalid: none
        qreal opacity = 1;
    };

    static constexpr qreal kRadius = Tokens::Row::radius;

    // `hover` is the animated hover amount (0 resting, 1 hovered).
    //   symbol: interactiveAccent when active, else inkMuted → ink with hover
    //   background: press while pressed, else hover when active, else hover faded by `hover`
    //   opacity: 1, or 0.4 when disabled
    static Look look(const Colors &colors, bool active, qreal hover, bool pressed, bool enabled);
};

} // namespace tarnu
