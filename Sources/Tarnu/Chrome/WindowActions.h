// What the chrome asks of the desktop for a frameless window: move, resize, zoom, minimise, close.
// Tests put a recording stand-in in place of the desktop.
#pragma once

#include <Qt>

class QWidget;

namespace tarnu {

class WindowActions {
public:
    virtual ~WindowActions() = default;

    // Hands an interactive move (or a resize from `edges`) of `window` to the desktop's window
    // manager, which follows the pointer until the button is released. False when the platform
    // cannot do that (no window manager support, the offscreen platform): the caller then moves or
    // resizes the window itself.
    virtual bool startMove(QWidget *window);
    virtual bool startResize(QWidget *window, Qt::Edges edges);
    // Maximises the window, or restores a maximised one.
    virtual void zoom(QWidget *window);
    virtual void minimize(QWidget *window);
    virtual void close(QWidget *window);

    // The actions in effect: the desktop's, unless a test installed its own.
    static WindowActions *current();
    // Installs `actions` (not owned); nullptr goes back to the desktop's.
    static void setCurrent(WindowActions *actions);

    // Whether the platform can hand moves to a window manager at all (not so offscreen).
    static bool platformMovesWindows();
};

} // namespace tarnu
