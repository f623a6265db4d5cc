// Where menus and tooltips go. Pure functions in the coordinates of the top-level window that
// shows them (y grows downwards); the caller passes the room the window offers.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QWidget;

namespace tarnu::Placement {

// The menu panel is the card plus this margin on every side, room for the card's shadows.
inline constexpr double kMenuMargin = 40;
// The gap between an anchor and the card.
inline constexpr double kMenuGap = 4;
// How far inside the window's edges a menu card is kept.
inline constexpr double kWindowInset = 8;

struct MenuFrame {
    QRectF panel; // card + kMenuMargin on every side
    bool upward = false; // placed above the anchor or the pointer
    QRectF card() const { return panel.adjusted(kMenuMargin, kMenuMargin, -kMenuMargin, -kMenuMargin); }
};

// `screen`: the room on screen (the screen's available area, or the window's bounds where they
// are smaller). `window`: the window's own rectangle; the card keeps kWindowInset inside it.
//
// The card goes under the anchor with a 4-point gap, its leading edge on the anchor's leading
// edge (its right edges aligned in right-to-left). When it would reach below the room it goes
// above instead if it fits there, or if below would also cross the screen's own bottom; it is
// never moved vertically otherwise. A card taller than the room (the window, inset, within the
// screen) is cut to the room's height and placed at its top; one that still crosses an edge of
// the room is cut there. A cut card's rows scroll. Then it is
// pulled inside the window, then inside the screen, horizontally, each only when it is narrower
// than that rectangle.
MenuFrame menuUnder(
    const QRectF &anchor, const QSizeF &panel, bool rightToLeft, const QRectF &screen, const QRectF &window);
// The same with the card's top corner (its bottom corner when above) at the pointer, no gap.
MenuFrame menuAt(const QPointF &pointer, const QSizeF &panel, bool rightToLeft, const QRectF &screen,
    const QRectF &window);

// A tooltip of `size`: centred 6 points under the anchor, or 6 points above it when it would
// leave `visible` at the bottom, and kept 4 points inside `visible` on the left and right.
// A null `visible` means no correction.
QRectF tooltip(const QRectF &anchor, const QSizeF &size, const QRectF &visible);

// The room on screen for overlays of `window` in its own coordinates: the screen's available
// area clipped to the window (an overlay is drawn inside its window), else the window's rect.
QRectF roomInWindow(const QWidget *window);

} // namespace tarnu::Placement
