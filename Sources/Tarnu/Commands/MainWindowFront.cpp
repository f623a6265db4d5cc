/*
 * Walks the visible top-level windows and fronts the first one whose name is "main" or whose title
 * is "Tarnu", skipping popups and tooltips. When a widget owns that window, the widget is
 * restored, raised and activated; otherwise the bare window is. A call that finds no match changes
 * nothing.
 */
#include "Tarnu/Commands/MainWindowFront.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace tarnu {

void bringMainWindowForward()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    // Maps a window back to the top-level widget that owns it, or null for a window with no
    // widget.
    const auto widgetOf = [&widgets](QWindow *window) -> QWidget * {
        for (QWidget *widget : widgets) {
            if (widget->windowHandle() == window)
                return widget;
        }
        return nullptr;
    };

    // Windows in the order they were created; a closed (hidden) window does not count.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        QWidget *widget = widgetOf(window);
        if (widget && (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip))
            continue;
        const QString name = widget ? widget->objectName() : window->objectName();
        const QString title = widget ? widget->windowTitle() : window->title();
        if (name != u"main" && title != u"Tarnu")
            continue;
        if (widget) {
            // Clears only the minimized flag, so a maximized or full-screen window comes back as
            // it was.
            if (widget->isMinimized())
                widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
            widget->raise();
            widget->activateWindow();
        } else {
            if (window->windowState() == Qt::WindowMinimized)
                window->setWindowState(Qt::WindowNoState);
            window->raise();
            window->requestActivate();
        }
        return;
    }
}

} // namespace tarnu
