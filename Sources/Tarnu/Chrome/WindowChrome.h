// The window's own chrome, placed behind a window's root content: it paints the window's
// background and, for the main window, makes the window frameless with its own window buttons,
// resizable edges and the full-screen and button-side state that top bars read (WindowState).
#pragma once

#include <QPointer>
#include <QWidget>

#include "TarnuCore/Tokens.h"

namespace tarnu {

class WindowButtons;
class WindowEdges;

class WindowChrome final : public QWidget {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;

    // `root` is the window's root content; the chrome fills it, lies below every sibling and never
    // takes the pointer. `background` is the palette colour of the window (the callers pass
    // canvas); it follows theme switches.
    //
    // `drawn`: the main window, frameless, with our own buttons and edges. `desktop`: a window that
    // keeps the desktop's own frame (the settings window), so it keeps its title bar, buttons and
    // move handle; the chrome only paints its background.
    enum class Frame { drawn, desktop };

    WindowChrome(Frame frame, PaletteColor background = &ColorScheme::canvas, QWidget *root = nullptr);
    ~WindowChrome() override;

    void setBackground(PaletteColor background);

    // The drawn buttons and edges of the styled window (main only; null otherwise or before the
    // chrome is in a window).
    WindowButtons *buttons() const;
    WindowEdges *edges() const;

    // Measures on which side of the window the close button sits and publishes it to
    // WindowState when it differs from what is published.
    void readLights();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void attach();
    void styleWindow(QWidget *window);
    void applyBackground();
    void raiseOverlays();

    const bool m_main;
    PaletteColor m_background;
    QPointer<QWidget> m_root;
    QPointer<QWidget> m_window;
    QPointer<WindowButtons> m_buttons;
    QPointer<WindowEdges> m_edges;
    bool m_wasFullScreen = false;
    bool m_raising = false;
};

} // namespace tarnu
