/*
 * Turns a Dialog into a top-level card window. fit sizes the window to the dialog's card and masks
 * it to the rounded corners; owner chooses the client window to stand over; placeOver ties the
 * window to that owner and centres it, clamped by onScreen. Call fit before placeOver, because
 * placing centres on the window's current size.
 */
#include "Tarnu/Chrome/CardWindow.h"

#include "Tarnu/Chrome/Dialog.h"
#include "TarnuCore/Tokens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tarnu::CardWindow {

Qt::WindowFlags flags()
{
    return Qt::Dialog | Qt::FramelessWindowHint;
}

void fit(QWidget *window, Dialog *dialog)
{
    const QMargins room = Dialog::shadowMargins();
    const int width = dialog->width();
    // Height is taken at the dialog's fixed width, falling back to the size hint, and never goes
    // below the minimum size hint.
    const int height
        = dialog->hasHeightForWidth() ? dialog->heightForWidth(width) : dialog->sizeHint().height();
    dialog->resize(width, std::max(height, dialog->minimumSizeHint().height()));
    // The negative offset puts the card's top-left at the window's origin; the shadow margins hang
    // outside and are clipped.
    dialog->move(-room.left(), -room.top());
    const QSize card = dialog->size().shrunkBy(room);
    window->setFixedSize(card);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(card)), Tokens::Radius::xl, Tokens::Radius::xl);
    // The mask is a polygon of the rounded rect, so its edge is not antialiased.
    window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

QRect onScreen(QRect rect, QWidget *near)
{
    // The screen is near's, else the one under the rect's centre, else the primary; with no screen
    // the rect comes back unchanged.
    QScreen *screen = near ? near->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return rect;
    const QRect room = screen->availableGeometry();
    // On a screen spanning x 0 to 1919, a 460-wide rect keeps its left within 0 to 1460. The
    // std::max keeps the range valid for a rect wider than the screen, pinning it to the left
    // edge.
    rect.moveLeft(
        std::clamp(rect.left(), room.left(), std::max(room.left(), room.right() + 1 - rect.width())));
    rect.moveTop(std::clamp(rect.top(), room.top(), std::max(room.top(), room.bottom() + 1 - rect.height())));
    return rect;
}

QWidget *owner()
{
    const auto fits = [](QWidget *w) {
        // Matching the exact card flags keeps one card window from owning another.
        return w && w->isVisible() && !w->isMinimized() && w->windowFlags() != flags()
            && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip);
    };
    if (QWidget *active = QApplication::activeWindow(); fits(active))
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"main" && fits(w))
            return w;
    }
    return nullptr;
}

void placeOver(QWidget *window, QWidget *owner)
{
    if (owner) {
        // winId() creates the native window so that windowHandle() exists for setTransientParent.
        window->winId();
        if (window->windowHandle() && owner->windowHandle())
            window->windowHandle()->setTransientParent(owner->windowHandle());
    }
    const QRect over = owner ? owner->frameGeometry()
                             : (window->screen() ? window->screen()->availableGeometry() : QRect());
    // Without an owner or a screen there is nothing to centre on, and the window stays where it
    // is.
    if (!over.isValid())
        return;
    QRect placed(QPoint(), window->size());
    placed.moveCenter(over.center());
    window->move(onScreen(placed, owner ? owner : window).topLeft());
}

} // namespace tarnu::CardWindow
