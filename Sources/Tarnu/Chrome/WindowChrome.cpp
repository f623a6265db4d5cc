/*
 * Keeps a background widget the size of the root content. For the main window it also makes the
 * window frameless and installs the drawn buttons and edges. attach() follows the chrome's parent,
 * filters the root for resizes and re-parenting, and passes the root's window to styleWindow.
 * eventFilter then places the overlays again on resize or direction change, copies full screen
 * into WindowState on state changes, and raises the overlays above newly added children.
 * readLights runs deferred after styling, and after each resize, to publish which side the close
 * button landed on.
 */
#include "Tarnu/Chrome/WindowChrome.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/WindowButtons.h"
#include "Tarnu/Chrome/WindowEdges.h"
#include "Tarnu/Chrome/WindowState.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace tarnu {

// A null background falls back to canvas, here and in setBackground.
WindowChrome::WindowChrome(Frame frame, PaletteColor background, QWidget *root)
    : QWidget(root)
    , m_main(frame == Frame::drawn)
    , m_background(background ? background : &ColorScheme::canvas)
{
    // Behind everything, and never in the way of a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A theme switch reads the palette colour again, both for the window's palette and for this
    // widget's own fill.
    connect(Theme::shared(), &Theme::changed, this, [this] {
        applyBackground();
        update();
    });
    attach();
}

WindowChrome::~WindowChrome()
{
    if (m_root)
        m_root->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    // The buttons and edges are children of the window, not of this widget, so they are deleted
    // here. QPointer leaves nothing to delete if the window already destroyed them.
    delete m_buttons;
    delete m_edges;
}

WindowButtons *WindowChrome::buttons() const
{
    return m_buttons;
}

WindowEdges *WindowChrome::edges() const
{
    return m_edges;
}

void WindowChrome::setBackground(PaletteColor background)
{
    m_background = background ? background : &ColorScheme::canvas;
    applyBackground();
    update();
}

bool WindowChrome::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange)
        attach();
    return QWidget::event(e);
}

void WindowChrome::attach()
{
    QWidget *root = parentWidget();
    if (m_root != root) {
        if (m_root)
            m_root->removeEventFilter(this);
        m_root = root;
        if (m_root)
            m_root->installEventFilter(this);
    }
    if (!m_root)
        return;
    setGeometry(m_root->rect());
    // Stays under every sibling, so content paints over this background.
    lower();
    QWidget *window = m_root->window();
    // The old window stops being watched; the new one gets its filter in styleWindow.
    if (m_window != window && m_window)
        m_window->removeEventFilter(this);
    // Must be set before styleWindow, because applyBackground inside it reads m_window.
    m_window = window;
    styleWindow(window);
}

void WindowChrome::styleWindow(QWidget *window)
{
    applyBackground();
    // Windows that keep the desktop's frame stop here, with only the palette set.
    if (!m_main)
        return;

    // The window's own frame goes: the top bars run to the top edge and these buttons and edges
    // stand in for the frame's. Changing the flags hides a shown window; show it again.
    if (!(window->windowFlags() & Qt::FramelessWindowHint)) {
        const bool shown = window->isVisible();
        window->setWindowFlag(Qt::FramelessWindowHint, true);
        if (shown)
            window->show();
    }
    // The overlays are created once and re-parented when the chrome reaches another window, so the
    // same buttons and edges follow it.
    if (!m_buttons)
        m_buttons = new WindowButtons(window);
    else if (m_buttons->parentWidget() != window)
        m_buttons->setParent(window);
    if (!m_edges)
        m_edges = new WindowEdges(window);
    else if (m_edges->parentWidget() != window)
        m_edges->setParent(window);
    m_buttons->place();
    // The buttons are hidden in full screen; eventFilter keeps this in step on WindowStateChange.
    m_buttons->setVisible(!window->isFullScreen());
    m_edges->place();
    raiseOverlays();

    // Replaces any earlier watch of this window: one set of observers per chrome.
    window->removeEventFilter(this);
    window->installEventFilter(this);
    // Seeds the change check in eventFilter. WindowState is written only when it differs, since
    // its setter always emits.
    m_wasFullScreen = window->isFullScreen();
    if (WindowState::shared()->fullScreen() != m_wasFullScreen)
        WindowState::shared()->setFullScreen(m_wasFullScreen);
    // The buttons settle into place once the window has laid itself out.
    QTimer::singleShot(0, this, &WindowChrome::readLights);
}

void WindowChrome::applyBackground()
{
    if (!m_window)
        return;
    QPalette pal = m_window->palette();
    pal.setColor(QPalette::Window, Theme::shared()->colors().block(m_background));
    m_window->setPalette(pal);
}

void WindowChrome::raiseOverlays()
{
    if (m_raising)
        return;
    m_raising = true;
    if (m_buttons)
        m_buttons->raise();
    // Edges are raised only while visible. WindowEdges::place hides them when the window is
    // maximised or in full screen.
    if (m_edges && m_edges->isVisibleTo(m_window))
        m_edges->raise();
    m_raising = false;
}

void WindowChrome::readLights()
{
    if (!m_main || !m_window || !m_buttons)
        return;
    const WindowButton *close = m_buttons->closeButton();
    const QPointF middle
        = close->mapTo(m_window.data(), QPointF(close->width() / 2.0, close->height() / 2.0));
    // Compares the close button's centre with half the window's width. For example, a centre at x
    // 15 in a 1000-wide window means left, and 985 means right.
    const bool onLeft = middle.x() < m_window->width() / 2.0;
    // Written only on a change, because setLightsOnLeft emits every time it is called.
    if (WindowState::shared()->lightsOnLeft() != onLeft)
        WindowState::shared()->setLightsOnLeft(onLeft);
}

bool WindowChrome::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_root) {
        // Keeps the chrome filling the root.
        if (e->type() == QEvent::Resize)
            setGeometry(m_root->rect());
        else if (e->type() == QEvent::ParentChange)
            QTimer::singleShot(0, this, &WindowChrome::attach);
    }
    if (watched == m_window && m_main) {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::LayoutDirectionChange:
            if (m_buttons)
                m_buttons->place();
            if (m_edges)
                m_edges->place();
            // Runs after the overlays are placed, so it measures the close button's new position.
            readLights();
            break;
        case QEvent::WindowStateChange: {
            const bool fullScreen = m_window->isFullScreen();
            // Compared with the last state seen, so WindowState hears only real full-screen
            // transitions, not maximise or minimise.
            if (fullScreen != m_wasFullScreen) {
                m_wasFullScreen = fullScreen;
                WindowState::shared()->setFullScreen(fullScreen);
            }
            if (m_buttons) {
                m_buttons->setVisible(!fullScreen);
                m_buttons->update();
                // The children are repainted too, because the zoom glyph depends on the maximised
                // state.
                for (QWidget *b : m_buttons->findChildren<QWidget *>())
                    b->update();
            }
            if (m_edges)
                m_edges->place();
            raiseOverlays();
            break;
        }
        case QEvent::ChildAdded: {
            // New content goes on top of its siblings; the buttons and edges stay above it.
            // Menus and tooltips raise themselves as they open, so they still lie above these.
            auto *child = static_cast<QChildEvent *>(e)->child();
            // ChildAdded for the overlays themselves, for example when styleWindow creates them,
            // is skipped. So are non-widget children.
            if (child != m_buttons && child != m_edges && child->isWidgetType())
                raiseOverlays();
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void WindowChrome::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The colour is read fresh on each paint, so a theme switch shows after the update() in the
    // Theme connection.
    p.fillRect(rect(), Theme::shared()->colors().block(m_background));
}

} // namespace tarnu
