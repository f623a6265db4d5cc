// A dialog card as a window of its own, for the messages that come outside any sheet: no frame
// from the desktop, and the window exactly the card, cut to its rounded corners (the card's
// shadows would need a compositing desktop, which many are not, and are left out).
#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

namespace tarnu {

class Dialog;

namespace CardWindow {

// The window flags of such a window.
Qt::WindowFlags flags();

// Sizes `window` to `dialog`'s card, which must be its child and in no layout; again whenever the
// dialog's content changes.
void fit(QWidget *window, Dialog *dialog);

// Places `window` centred over `owner`'s frame (the screen when there is none), and makes it
// belong to `owner` for the desktop, which keeps it above it.
void placeOver(QWidget *window, QWidget *owner);

// Keeps `rect` inside the available room of the screen at its centre.
QRect onScreen(QRect rect, QWidget *near);

// The client's window a card window comes over: the active one, else the main window when it
// shows; never another card window, a menu or a tooltip. Null when there is none.
QWidget *owner();

} // namespace CardWindow

} // namespace tarnu
