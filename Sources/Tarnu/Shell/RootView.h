// The main window's content: nothing yet while the session starts, the sign-in screen while
// signed out, the main layout while ready; it fades between them, keeps the window draggable by
// its top edge while the main layout is not shown, styles the window and holds its minimum size.
#pragma once

#include "TarnuCore/Tokens.h"

#include <QPointer>
#include <QWidget>

#include "Tarnu/Chrome/WindowDragArea.h"
#include "Tarnu/Motion/Animate.h"
#include "Tarnu/Overlay/ToastOverlay.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shell/MainView.h"

namespace tarnu {

class CrossFade;
class WindowChrome;

class RootView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 860;
    static constexpr int kMinHeight = 560;
    static constexpr int kDragStripHeight = 52;
    static constexpr double kFadeSeconds = Tokens::Duration::base;

    // What each phase shows.
    enum class Screen { nothing, signIn, main };
    static Screen screenFor(Session::Phase phase);

    // Follows the bundle's session; the sign-in screen speaks its preferences and the main layout
    // is built with `objects`.
    RootView(QWidget *parent, Objects objects);

    Screen screen() const { return m_screen; }
    // The sign-in screen or the main layout; null while starting.
    QWidget *screenWidget() const { return m_screenWidget; }
    // The top strip that moves the window; null while the main layout shows.
    WindowDragArea *dragStrip() const { return m_dragStrip; }
    WindowChrome *chrome() const { return m_chrome; }
    CrossFade *fade() const { return m_fade; }
    // The toasts over the sign-in screen; null while another screen shows.
    ToastOverlay *signInToasts() const { return m_signInToasts; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void follow(Animate animated);

    Objects m_objects;
    Screen m_screen = Screen::nothing;
    QPointer<QWidget> m_screenWidget;
    QPointer<WindowDragArea> m_dragStrip;
    QPointer<ToastOverlay> m_signInToasts;
    WindowChrome *m_chrome;
    CrossFade *m_fade;
};

} // namespace tarnu
