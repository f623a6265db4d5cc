#include "Tarnu/Shell/RootView.h"

#include "Tarnu/Chrome/WindowChrome.h"
#include "Tarnu/Chrome/WindowDragArea.h"
#include "Tarnu/Kit/Retire.h"
#include "Tarnu/Overlay/ToastOverlay.h"
#include "Tarnu/Shell/CrossFade.h"
#include "Tarnu/Shell/SignInView.h"

namespace tarnu {

RootView::Screen RootView::screenFor(Session::Phase phase)
{
    switch (phase) {
    case Session::Phase::starting:
        return Screen::nothing;
    case Session::Phase::signedOut:
        return Screen::signIn;
    case Session::Phase::ready:
        return Screen::main;
    }
    return Screen::nothing;
}

RootView::RootView(QWidget *parent, Objects objects)
    : QWidget(parent)
    , m_objects(std::move(objects))
{
    setObjectName(QStringLiteral("root"));
    setMinimumSize(kMinWidth, kMinHeight);
    // Behind everything: the canvas, and the frameless window's own buttons and edges.
    m_chrome = new WindowChrome(WindowChrome::Frame::drawn, &ColorScheme::canvas, this);
    m_fade = new CrossFade(this);
    connect(m_objects.session, &Session::phaseChanged, this, [this] { follow(Animate::Yes); });
    follow(Animate::No);
}

void RootView::follow(Animate animated)
{
    const Screen wanted = screenFor(m_objects.session->phase());
    const bool built = m_screenWidget || wanted == Screen::nothing;
    const bool stripRight = (wanted == Screen::main) == m_dragStrip.isNull();
    if (wanted == m_screen && built && stripRight)
        return;
    // The same 0.22-s ease-out whatever the reduce-motion setting.
    if (animated == Animate::Yes)
        m_fade->start(this, kFadeSeconds); // the window's picture as it is now, fading out
    const bool rebuild = wanted != m_screen || !built;
    m_screen = wanted;
    if (rebuild) {
        // The phase may change inside an event delivered to the screen that goes.
        Kit::retire(m_screenWidget);
        m_screenWidget = nullptr;
        switch (m_screen) {
        case Screen::nothing:
            break;
        case Screen::signIn:
            m_screenWidget = new SignInView(this, m_objects.session, m_objects.prefs);
            break;
        case Screen::main:
            m_screenWidget = new MainView(this, m_objects);
            break;
        }
        if (m_screenWidget) {
            m_screenWidget->setGeometry(rect());
            m_screenWidget->show();
        }
        // The main layout shows the toasts itself. Over the sign-in screen they tell what failed
        // as the user left: a write on its way at a sign-out, or when the sign-in ended.
        delete m_signInToasts;
        if (m_screen == Screen::signIn) {
            m_signInToasts = new ToastOverlay(this, m_objects.toasts);
            m_signInToasts->setGeometry(rect());
            m_signInToasts->show();
        }
    }
    if (m_signInToasts)
        m_signInToasts->raise();

    // The main layout brings its own top bars; otherwise the top 52 points move the window.
    if (m_screen == Screen::main) {
        delete m_dragStrip;
    } else if (!m_dragStrip) {
        m_dragStrip = new WindowDragArea(this);
        m_dragStrip->setObjectName(QStringLiteral("dragStrip"));
    }
    if (m_dragStrip) {
        m_dragStrip->setGeometry(0, 0, width(), kDragStripHeight);
        m_dragStrip->show();
        m_dragStrip->raise();
    }
    m_fade->raise();
    if (m_screenWidget && m_screen == Screen::main)
        m_screenWidget->setFocus(Qt::OtherFocusReason);
}

void RootView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (m_screenWidget)
        m_screenWidget->setGeometry(rect());
    if (m_dragStrip)
        m_dragStrip->setGeometry(0, 0, width(), kDragStripHeight);
    if (m_signInToasts)
        m_signInToasts->setGeometry(rect());
}

} // namespace tarnu
