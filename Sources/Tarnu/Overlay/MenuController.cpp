/*
 * A single controller, made on first use, runs one menu at a time. `show` and `showAt` turn an
 * anchor or a point into window coordinates and hand `present` a placement callback; `present`
 * tidies the rows, closes any open menu, lays the rows out with `MenuSurface`, places and sizes
 * the painting surface and the `MenuMouse` click layer, and installs its monitors. `close` either
 * calls `finishClosing` at once or first fades through `OverlayClock`. `m_monitoring` is the
 * shared gate: `install` sets it, `removeMonitors` clears it, and `activate`, `handleKey` and
 * `pointer` act only while it is set, so a fading menu takes no more input.
 */
#include "Tarnu/Overlay/MenuController.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Overlay/EventHub.h"
#include "Tarnu/Overlay/MenuKeys.h"
#include "Tarnu/Overlay/MenuSurface.h"
#include "Tarnu/Overlay/OverlayClock.h"
#include "Tarnu/Overlay/Tooltip.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace tarnu {

namespace {
// Set by the first `shared()` call and not reset in this code; `isOpen` and `filterPointer` test
// it, so they do nothing until a menu has been asked for.
MenuController *g_instance = nullptr;

// What readers call `w`: the name its interface gives (a button's text when it has no name of its
// own), or its accessible name.
QString readerName(QWidget *w)
{
    if (!w)
        return {};
    // The interface's own name wins; the accessible name passed through `Accessible::spoken` is
    // used only when there is no interface or it gives an empty name.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w)) {
        const QString name = iface->text(QAccessible::Name);
        if (!name.isEmpty())
            return name;
    }
    return Accessible::spoken(w->accessibleName());
}
} // namespace

MenuController *MenuController::shared()
{
    if (!g_instance) {
        // Runs only with the first creation, so the application-wide event routing is in place
        // before any menu can open.
        EventHub::install();
        g_instance = new MenuController();
    }
    return g_instance;
}

MenuController::MenuController(QObject *parent)
    : QObject(parent)
{
}

bool MenuController::isOpen()
{
    // Static, so it reads through `g_instance`. The surface is hidden only in `finishClosing`,
    // which is why a menu that is still fading out counts as open.
    return g_instance && g_instance->m_surface && g_instance->m_surface->isVisible();
}

QWidget *MenuController::window() const
{
    // `m_parent` outlives a close, so the window is reported only while the menu is open.
    return isOpen() ? m_parent.data() : nullptr;
}

QRectF MenuController::cardGeometry() const
{
    if (!m_surface)
        return {};
    const double m = Placement::kMenuMargin;
    // The surface is larger than the card by the margin on every side, which leaves room for the
    // shadows; with margin m, a 300×200 surface holds a (300−2m)×(200−2m) card.
    return QRectF(m_surface->geometry()).adjusted(m, m, -m, -m);
}

void MenuController::show(const MenuItems &items, const QPointer<QWidget> &anchor, double minWidth)
{
    if (!anchor || !anchor->isVisible())
        return;
    QWidget *window = anchor->window();
    // The anchor's rectangle in its window's coordinates, captured by value for the placement
    // callback that `present` calls.
    const QRectF a(QPointF(anchor->mapTo(window, QPoint(0, 0))), QSizeF(anchor->size()));
    const double previous = m_minWidth;
    // Set before `present` because `present` passes it to the layout; the old value is kept so it
    // can be put back.
    m_minWidth = minWidth;
    present(
        items, window,
        [a](const QSizeF &panel, bool rtl, const QRectF &screen, const QRectF &win) {
            return Placement::menuUnder(a, panel, rtl, screen, win);
        },
        readerName(anchor));
    // When nothing is open afterwards (all rows tidied away before any menu was open, or the
    // surface was not left visible), the earlier minimum width comes back.
    if (m_items.isEmpty() || !isOpen())
        m_minWidth = previous;
}

void MenuController::showAt(
    const MenuItems &items, const QPointF &globalPos, QWidget *window, const QString &name)
{
    if (!window)
        window = QApplication::activeWindow();
    if (!window || !window->isVisible())
        return;
    // A child widget becomes its top-level window, so the overlay covers the whole window and the
    // pointer is mapped into that window.
    window = window->window();
    const QPointF p = window->mapFromGlobal(globalPos);
    const double previous = m_minWidth;
    // A context menu asks for no minimum width and so takes only the card's own.
    m_minWidth = 0;
    present(
        items, window,
        [p](const QSizeF &panel, bool rtl, const QRectF &screen, const QRectF &win) {
            return Placement::menuAt(p, panel, rtl, screen, win);
        },
        name);
    if (m_items.isEmpty() || !isOpen())
        m_minWidth = previous;
}

void MenuController::present(const MenuItems &items, QWidget *window, const Place &place, const QString &name)
{
    // Rows are tidied before anything else; if none are left, `present` returns before closing, so
    // a menu that is already open stays as it was.
    MenuItems rows = tidy(items);
    if (rows.isEmpty())
        return;
    // The previous menu goes at once, with no fade, before its state is overwritten.
    close(Animate::No);

    m_parent = window;
    m_items = std::move(rows);
    m_name = name;
    m_highlighted.reset();
    m_rowFrames.clear();
    m_shown = false;
    // Numbers this opening so that the deferred step below can tell whether a newer opening has
    // replaced it.
    const quint64 generation = ++m_generation;

    // A tooltip showing now would sit over the card, and a pending one must not appear.
    TooltipController::shared()->dismiss();

    // The surface and the click layer are made once and re-parented into whatever window the new
    // menu belongs to.
    if (!m_surface)
        m_surface = new MenuSurface(this, window);
    else if (m_surface->parentWidget() != window)
        m_surface->setParent(window);
    if (!m_mouse)
        m_mouse = new MenuMouse(this, window);
    else if (m_mouse->parentWidget() != window)
        m_mouse->setParent(window);

    const bool rtl = window->isRightToLeft();
    const MenuSurface::Layout layout = m_surface->layout(m_items, m_minWidth, Kit::arabic());
    // Frames are keyed by row index and lie in the panel coordinates of the whole, unscrolled
    // card.
    for (int i = 0; i < layout.rows.size(); ++i)
        m_rowFrames.insert(i, layout.rows[i]);

    const Placement::MenuFrame frame
        = place(layout.panel, rtl, Placement::roomInWindow(window), QRectF(window->rect()));
    m_upward = frame.upward;
    // The height is the smaller of the placed and the laid-out height, so a card cut short by the
    // window gets shorter. For example, laid out at 600 but placed at 400 gives a panel of 400 and
    // a scroll range of 200.
    const QRect panel(QPoint(qRound(frame.panel.x()), qRound(frame.panel.y())),
        QSize(qRound(layout.panel.width()), qRound(std::min(frame.panel.height(), layout.panel.height()))));
    m_scroll = 0;
    m_scrollRange = std::max(0.0, layout.panel.height() - panel.height());
    const int m = int(Placement::kMenuMargin);
    m_surface->setGeometry(panel);
    // The click layer covers only the card, so a press in the shadow margin counts as a press
    // outside the menu.
    m_mouse->setGeometry(panel.adjusted(m, m, -m, -m));
    // Resets the appear animation to 0 and makes one highlight tween per row of the new list, so
    // it must come after `m_items` is set.
    m_surface->reset();

    Q_EMIT itemsChanged();
    Q_EMIT highlightedChanged();
    Q_EMIT shownChanged();

    // The click layer goes up first and the surface then goes above it; the surface lets mouse
    // events through, so they reach the layer underneath.
    m_mouse->raise();
    m_surface->raise();
    m_mouse->show();
    m_surface->show();
    install();
    Q_EMIT opened();

    // `m_shown` turns true only on the next turn of the event loop, and that starts the fade-in.
    // The step is skipped when a later `present` has bumped the generation, or when the menu was
    // closed in between and monitoring stopped.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation || !m_monitoring)
            return;
        m_shown = true;
        Q_EMIT shownChanged();
    });
}

void MenuController::close(Animate animated)
{
    // The monitors go first, even when nothing is visible, so keys and pointer presses are
    // released at once while the card may still be fading.
    removeMonitors();
    if (!m_surface || m_surface->isHidden())
        return;
    // Cancels a fade already under way, so `finishClosing` is not scheduled twice.
    OverlayClock::shared()->cancel(m_closing);
    m_closing = 0;
    // With no fade asked for, or with the window gone or hidden where the fade would not be seen,
    // the menu finishes closing now.
    if (animated == Animate::No || !m_parent || !m_parent->isVisible()) {
        finishClosing();
        return;
    }
    // False `shown` makes the surface fade out while it stays visible; `isOpen` stays true until
    // the timer runs `finishClosing`.
    m_shown = false;
    Q_EMIT shownChanged();
    m_closing = OverlayClock::shared()->after(kCloseSeconds, this, [this] {
        m_closing = 0;
        finishClosing();
    });
}

void MenuController::finishClosing()
{
    if (m_surface)
        m_surface->hide();
    if (m_mouse)
        m_mouse->hide();
    m_shown = false;
    m_items.clear();
    Q_EMIT itemsChanged();
    Q_EMIT closed();
    // The keyboard never left the window under the menu, so Qt tells readers nothing: they are
    // told that it is back where it was (or where the chosen row put it).
    QWidget *focus = QApplication::focusWidget();
    if (focus && m_parent && focus->window() == m_parent->window())
        Accessible::notify(focus, QAccessible::Focus);
}

void MenuController::install()
{
    removeMonitors();
    m_monitoring = true;
    m_appState
        = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
              if (s != Qt::ApplicationActive)
                  close(Animate::No);
          });
    if (m_parent) {
        // The surface and the click layer are children of the destroyed window and go with it, so
        // only the menu's state is cleared here and no widget is touched.
        m_parentGone = connect(m_parent, &QObject::destroyed, this, [this] {
            removeMonitors();
            OverlayClock::shared()->cancel(m_closing);
            m_closing = 0;
            m_shown = false;
            m_items.clear();
            Q_EMIT itemsChanged();
            Q_EMIT closed();
        });
    }
}

void MenuController::removeMonitors()
{
    // `activate`, `handleKey` and `pointer` all check this flag.
    m_monitoring = false;
    disconnect(m_appState);
    disconnect(m_parentGone);
}

void MenuController::activate(int index)
{
    // Once closing has begun the menu chooses nothing more, so an action runs once.
    if (!m_monitoring || index < 0 || index >= m_items.size() || !m_items[index].isChoosable())
        return;
    // The action is copied before `close`, because a close without a fade calls `finishClosing` at
    // once and clears `m_items`. It then runs on the next turn of the event loop, after the menu
    // has begun to close.
    std::function<void()> action = m_items[index].action;
    close(Animate::Yes);
    QTimer::singleShot(0, this, [action] {
        if (action)
            action();
    });
}

std::optional<int> MenuController::rowAt(double y) const
{
    // The frames are those of the whole card; a scrolled card shows them moved up.
    y += m_scroll;
    for (auto it = m_rowFrames.cbegin(); it != m_rowFrames.cend(); ++it) {
        // Frames are half-open and stacked without gaps, so at most one row matches, whatever
        // order the hash is walked in.
        if (it.value().top() <= y && y < it.value().bottom())
            return it.key();
    }
    return std::nullopt;
}

void MenuController::scrollBy(double dy)
{
    // For example, with a range of 200 and a scroll of 180, dy 50 stops at 200.
    const double to = std::clamp(m_scroll + dy, 0.0, m_scrollRange);
    // At either end of the range nothing changes and no repaint is asked for.
    if (to == m_scroll)
        return;
    m_scroll = to;
    if (m_surface)
        m_surface->update();
}

void MenuController::revealHighlighted()
{
    if (!m_highlighted || m_scrollRange <= 0 || !m_surface)
        return;
    const QRectF row = m_rowFrames.value(*m_highlighted);
    const double m = Placement::kMenuMargin;
    const double padding = MenuSurface::kPadding;
    // The card's inside, in the whole card's panel coordinates, as scrolled now.
    const double top = m + padding + m_scroll;
    const double bottom = m_surface->height() - m - padding + m_scroll;
    // Scrolls by just the overhang; a row starting 20 above the visible top scrolls by −20.
    if (row.top() < top)
        scrollBy(row.top() - top);
    else if (row.bottom() > bottom)
        scrollBy(row.bottom() - bottom);
}

void MenuController::setHighlighted(std::optional<int> index)
{
    // A header, divider, disabled row or out-of-range index becomes "no highlight", so hovering a
    // header clears it.
    if (index && (*index < 0 || *index >= m_items.size() || !m_items[*index].isChoosable()))
        index.reset();
    // An unchanged highlight emits nothing, so the surface starts no new highlight animation and
    // readers get no repeated focus event.
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    Q_EMIT highlightedChanged();
}

void MenuController::move(int step)
{
    setHighlighted(MenuKeys::move(m_items, m_highlighted, step));
    revealHighlighted();
}

void MenuController::jump(const QString &letter)
{
    setHighlighted(MenuKeys::jump(m_items, m_highlighted, letter));
    revealHighlighted();
}

MenuController::KeyVerdict MenuController::handleKey(QKeyEvent *event, QWidget *window)
{
    // Keys are handled only for the menu's own window and only while monitoring; a menu that is
    // fading out has stopped monitoring and stands aside.
    if (!m_monitoring || !m_parent || window != m_parent)
        return KeyVerdict::StandAside;
    const MenuKeys::Interpretation in = MenuKeys::interpret(event->key(), event->modifiers(), event->text());
    switch (in.command) {
    case MenuKeys::Command::CloseAndPass:
        close(Animate::No);
        return KeyVerdict::ClosedPassOn;
    case MenuKeys::Command::Choose:
        // Choose with nothing highlighted does nothing, but the key is still taken.
        if (m_highlighted)
            activate(*m_highlighted);
        break;
    case MenuKeys::Command::Close:
        close(Animate::Yes);
        break;
    case MenuKeys::Command::Down:
        move(+1);
        break;
    case MenuKeys::Command::Up:
        move(-1);
        break;
    case MenuKeys::Command::Jump:
        jump(in.letter);
        break;
    case MenuKeys::Command::Ignore:
        break;
    }
    // Every command except CloseAndPass swallows the key, Ignore included.
    return KeyVerdict::Taken;
}

bool MenuController::filterPointer(QObject *watched, QEvent *event)
{
    return g_instance && g_instance->pointer(watched, event);
}

bool MenuController::pointer(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        // The release of a click that closed the menu is not delivered either.
        auto *me = static_cast<QMouseEvent *>(event);
        // Only the release of the button whose press closed the menu is swallowed, and never one
        // sent to the click layer, so the card's own releases still choose rows.
        if (m_swallowRelease == Qt::NoButton || me->button() != m_swallowRelease || widget == m_mouse)
            return false;
        m_swallowRelease = Qt::NoButton;
        me->accept();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Each new press clears any release still waiting to be swallowed.
        m_swallowRelease = Qt::NoButton;
        if (!m_monitoring)
            return false;
        // The surface went with its window while monitoring was still on: the monitors are dropped
        // and the event passes.
        if (!m_surface) {
            removeMonitors();
            return false;
        }
        // Presses on the card go untouched to `MenuMouse`.
        if (widget == m_mouse)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        close(Animate::Yes);
        // A right click passes, so that it can open the next context menu at once.
        if (me->button() == Qt::RightButton)
            return false;
        // The left or middle press that closed the menu is swallowed, so the widget under it does
        // not react, and its matching release is swallowed too.
        m_swallowRelease = me->button();
        me->accept();
        return true;
    }
    case QEvent::Wheel:
        // A wheel turn outside the card closes the menu at once and still reaches the widget under
        // the pointer.
        if (m_monitoring && widget != m_mouse)
            close(Animate::No);
        return false;
    case QEvent::WindowDeactivate:
        // The menu belongs to its window: when another window takes the keyboard, it goes.
        if (m_monitoring && widget == m_parent)
            close(Animate::No);
        return false;
    case QEvent::Hide:
        // Checked even when monitoring is off, so a card that is still fading does not stay on a
        // hidden window.
        if (widget == m_parent && m_surface && !m_surface->isHidden())
            close(Animate::No);
        return false;
    default:
        return false;
    }
}

} // namespace tarnu
