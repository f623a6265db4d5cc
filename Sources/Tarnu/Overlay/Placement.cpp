/*
 * Computes overlay frames in window coordinates. menuUnder() and menuAt() differ only in the
 * candidate they build: a leading-edge x and panel tops for below and above. Both share place()
 * for the vertical choice, the cut to the room and the horizontal clamping. tooltip() and
 * roomInWindow() stand alone.
 */
#include "Tarnu/Overlay/Placement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tarnu::Placement {

namespace {

struct Candidate {
    double x;
    double belowY;
    double aboveY;
};

MenuFrame place(const Candidate &c, const QSizeF &panel, const QRectF &screen, const QRectF &windowRect)
{
    const double w = panel.width();
    double h = panel.height();
    const QRectF room = windowRect.adjusted(kWindowInset, kWindowInset, -kWindowInset, -kWindowInset);

    double y = c.belowY;
    bool upward = false;
    // The room is the inset window clipped to the screen. The bound checks use it, while the
    // upward fallback also looks at the screen's own bottom.
    const double roomTop = std::max(room.top(), screen.top());
    const double roomBottom = std::min(room.bottom(), screen.bottom());
    const double belowCardBottom = c.belowY + h - kMenuMargin;
    // E.g. room 0 to 500 and a 700 panel (620 card): h becomes 580 and y becomes -40, so the card
    // fills 0 to 500. The second test skips an empty room.
    if (h - 2 * kMenuMargin > roomBottom - roomTop && roomBottom > roomTop) {
        // Taller than the window can show: as tall as it can be, from the top of the room.
        h = roomBottom - roomTop + 2 * kMenuMargin;
        y = roomTop - kMenuMargin;
    } else if (belowCardBottom > roomBottom) {
        const double aboveCardTop = c.aboveY + kMenuMargin;
        if (aboveCardTop >= std::max(room.top(), screen.top()) || screen.bottom() < belowCardBottom) {
            y = c.aboveY;
            upward = true;
        }
    }
    // The window shows nothing of a menu past its edges: a card that still crosses the room's
    // edge is cut there, and the rest of it is reached by scrolling.
    if (roomBottom > roomTop) {
        // E.g. card 460 to 660 against a room bottom of 600: h becomes 140 + 80 = 220, and y is
        // unchanged.
        const double top = std::max(y + kMenuMargin, roomTop);
        const double bottom = std::min(y + h - kMenuMargin, roomBottom);
        if (bottom > top) {
            y = top - kMenuMargin;
            h = bottom - top + 2 * kMenuMargin;
        }
    }

    double x = c.x;
    const double cardWidth = w - 2 * kMenuMargin;
    // Window room first, then screen, so the screen clamp has the last word. E.g. x 900, w 280,
    // right 1000: x becomes 760, putting the card's right edge at 1000.
    for (const QRectF &r : {room, screen}) {
        if (r.width() >= cardWidth)
            x = std::min(std::max(x, r.left() - kMenuMargin), r.right() - w + kMenuMargin);
    }
    return {QRectF(x, y, w, h), upward};
}

} // namespace

MenuFrame menuUnder(
    const QRectF &anchor, const QSizeF &panel, bool rightToLeft, const QRectF &screen, const QRectF &window)
{
    const double w = panel.width();
    const double h = panel.height();
    Candidate c;
    // In right-to-left, the panel's right margin sits on the anchor, putting the card's right edge
    // on the anchor's right.
    c.x = rightToLeft ? anchor.right() - w + kMenuMargin : anchor.left() - kMenuMargin;
    c.belowY = anchor.bottom() + kMenuGap - kMenuMargin;
    // Panel top chosen so that the card's bottom is 4 points above the anchor.
    c.aboveY = anchor.top() - kMenuGap - h + kMenuMargin;
    return place(c, panel, screen, window);
}

MenuFrame menuAt(
    const QPointF &pointer, const QSizeF &panel, bool rightToLeft, const QRectF &screen, const QRectF &window)
{
    const double w = panel.width();
    const double h = panel.height();
    Candidate c;
    c.x = rightToLeft ? pointer.x() - w + kMenuMargin : pointer.x() - kMenuMargin;
    c.belowY = pointer.y() - kMenuMargin;
    c.aboveY = pointer.y() - h + kMenuMargin;
    return place(c, panel, screen, window);
}

QRectF tooltip(const QRectF &anchor, const QSizeF &size, const QRectF &visible)
{
    const double w = size.width();
    const double h = size.height();
    double x = anchor.center().x() - w / 2;
    double y = anchor.bottom() + 6;
    if (!visible.isNull()) {
        if (y + h > visible.bottom())
            y = anchor.top() - 6 - h;
        // When the tooltip is wider than visible less 8, the right bound wins.
        x = std::min(std::max(x, visible.left() + 4), visible.right() - w - 4);
    }
    return QRectF(x, y, w, h);
}

QRectF roomInWindow(const QWidget *window)
{
    if (!window)
        return {};
    const QRectF own(QPointF(0, 0), QSizeF(window->size()));
    const QScreen *screen = window->screen();
    if (!screen)
        return own;
    // The available area moves from global to window coordinates by subtracting the window's
    // global origin.
    const QRectF available
        = QRectF(screen->availableGeometry()).translated(-QPointF(window->mapToGlobal(QPoint(0, 0))));
    const QRectF room = available.intersected(own);
    return room.isEmpty() ? own : room;
}

} // namespace tarnu::Placement
