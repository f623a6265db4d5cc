/*
 * Desktop implementation of the window actions: move and resize go to the window manager through
 * the top-level window's native handle, while zoom, minimise and close act on the top-level
 * widget. One process-wide pointer decides which implementation current() returns.
 */
#include "Tarnu/Chrome/WindowActions.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace tarnu {

namespace {

WindowActions *g_override = nullptr;

QWindow *handleOf(QWidget *window)
{
    // Any widget inside the window may be passed, since its top-level widget's handle is used. The
    // result is null when no widget is given or the window has no native handle yet.
    return window ? window->window()->windowHandle() : nullptr;
}

} // namespace

bool WindowActions::startMove(QWidget *window)
{
    QWindow *handle = handleOf(window);
    return platformMovesWindows() && handle && handle->startSystemMove();
}

bool WindowActions::startResize(QWidget *window, Qt::Edges edges)
{
    QWindow *handle = handleOf(window);
    return platformMovesWindows() && handle && handle->startSystemResize(edges);
}

void WindowActions::zoom(QWidget *window)
{
    if (!window)
        return;
    QWidget *w = window->window();
    if (w->isFullScreen())
        return;
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

void WindowActions::minimize(QWidget *window)
{
    if (window)
        window->window()->showMinimized();
}

void WindowActions::close(QWidget *window)
{
    if (window)
        window->window()->close();
}

WindowActions *WindowActions::current()
{
    static WindowActions desktop;
    // The desktop instance is built on the first call and lives until exit. An installed override
    // is never owned or deleted here.
    return g_override ? g_override : &desktop;
}

void WindowActions::setCurrent(WindowActions *actions)
{
    g_override = actions;
}

bool WindowActions::platformMovesWindows()
{
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

} // namespace tarnu
