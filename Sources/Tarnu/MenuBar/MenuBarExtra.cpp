/*
 * Shows a tray icon that wears the label's face and toggles a popup panel holding a MenuBarView
 * when the icon is clicked. The panel window is built lazily by ensurePanel, on the first
 * showPanel, panel() or view() call, and is then kept and reused across closes. showPanel sizes
 * the panel, picks the screen under the icon (or under the pointer when the tray host reports no
 * geometry), and places it through panelPosition, a pure function. The view's dismiss hook is
 * rewired to hidePanel, so every row action closes the panel first.
 */
#include "Tarnu/MenuBar/MenuBarExtra.h"
#include "Tarnu/Live/Appearance.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>

#include "Tarnu/Live/Prefs.h"
#include "Tarnu/MenuBar/MenuBarLabel.h"

namespace tarnu {

namespace {

// The panel's window: closes on Escape and when the pointer clicks elsewhere (a popup).
class PanelWindow final : public QWidget {
public:
    // A click on the tray icon while the panel is open first closes the popup (a click outside
    // it) and then reaches the icon: that click must not open the panel again.
    bool closedJustNow() const { return m_closed.isValid() && m_closed.elapsed() < 300; }

    // Qt::Popup makes the window close on a click outside it; with WA_DeleteOnClose off, closing
    // only hides it, so the view and its rows survive for the next show.
    PanelWindow()
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setObjectName(QStringLiteral("menuBarExtra"));
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Escape only hides; every other key goes on to the base class.
        if (e->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void hideEvent(QHideEvent *e) override
    {
        // Every way the panel closes (Escape, a click outside, hidePanel) passes here and stamps
        // the time that closedJustNow measures.
        m_closed.start();
        QWidget::hideEvent(e);
    }

private:
    QElapsedTimer m_closed;
};

} // namespace

bool MenuBarExtra::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Example: icon (1800,0,24,24), panel 310×400, screen (0,0,1920,1080) gives x = 1824−310 = 1514
// and y = 24+4 = 28. 28+400 fits under 1080, and x stays within [0, 1610].
QPoint MenuBarExtra::panelPosition(
    const QRect &icon, const QPoint &pointer, const QSize &panel, const QRect &screen)
{
    const int gap = 4;
    QPoint at;
    if (icon.isEmpty()) {
        at = pointer + QPoint(0, gap);
        if (at.y() + panel.height() > screen.bottom() + 1)
            at.setY(pointer.y() - gap - panel.height());
    } else {
        at = QPoint(icon.right() + 1 - panel.width(), icon.bottom() + 1 + gap);
        if (at.y() + panel.height() > screen.bottom() + 1)
            at.setY(icon.top() - gap - panel.height());
    }
    // An invalid area (no screen found) skips clamping. std::max keeps clamp's upper bound at or
    // above the lower one when the panel is larger than the screen, which pins it to the top or
    // left edge.
    if (screen.isValid()) {
        at.setX(
            std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - panel.width())));
        at.setY(
            std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - panel.height())));
    }
    return at;
}

MenuBarExtra::MenuBarExtra(
    MenuBarLabel *label, const Objects &objects, MenuBarView::Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_label(label)
    , m_objects(objects)
    , m_hooks(std::move(hooks))
{
    m_tray = new QSystemTrayIcon(this);
    // Trigger, Context and MiddleClick all toggle the panel; any other reason, such as a double
    // click, does nothing.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context
            || reason == QSystemTrayIcon::MiddleClick) {
            // The static_cast holds because m_panel is only ever set to a PanelWindow, in
            // ensurePanel.
            if (panelVisible())
                hidePanel();
            else if (!(m_panel && static_cast<PanelWindow *>(m_panel.data())->closedJustNow()))
                showPanel();
        }
    });
    connect(m_label, &MenuBarLabel::changed, this, &MenuBarExtra::updateFace);
    updateFace();
}

MenuBarExtra::~MenuBarExtra()
{
    // The panel is a top-level widget with no parent, so it is deleted here. The view inside it
    // goes with it; the QPointer is null if the panel is already gone.
    delete m_panel;
}

void MenuBarExtra::show()
{
    m_tray->show();
}

void MenuBarExtra::updateFace()
{
    m_tray->setIcon(m_label->icon());
    m_tray->setToolTip(m_label->toolTip());
}

void MenuBarExtra::ensurePanel()
{
    if (m_panel)
        return;
    auto *window = new PanelWindow;
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    // A copy of the hooks with dismiss replaced, so the application's own hooks stay untouched in
    // m_hooks.
    MenuBarView::Hooks hooks = m_hooks;
    hooks.dismiss = [this] { hidePanel(); };
    m_view = new MenuBarView(m_objects, hooks);
    column->addWidget(m_view);
    tarnuAppearance(window);
    m_panel = window;
}

QWidget *MenuBarExtra::panel()
{
    ensurePanel();
    return m_panel;
}

MenuBarView *MenuBarExtra::view()
{
    ensurePanel();
    return m_view;
}

void MenuBarExtra::showPanel()
{
    ensurePanel();
    // Resized to its current content before its size is read for placement.
    m_panel->adjustSize();
    const QPoint pointer = QCursor::pos();
    QRect icon = m_tray->geometry();
    // screenAt returns null for a point on no screen; the primary screen is then used, and an
    // empty area if there is none at all.
    QScreen *screen = QGuiApplication::screenAt(icon.isEmpty() ? pointer : icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    m_panel->move(panelPosition(icon, pointer, m_panel->size(), area));
    m_panel->show();
    m_panel->raise();
    // Raising and activating give the popup keyboard input, which the Escape handling needs.
    m_panel->activateWindow();
}

void MenuBarExtra::hidePanel()
{
    if (m_panel)
        m_panel->hide();
}

bool MenuBarExtra::panelVisible() const
{
    return m_panel && m_panel->isVisible();
}

} // namespace tarnu
