// The engine of the client's own menus: one menu at a time, drawn in an overlay of the window it
// belongs to, under an anchor or at the pointer. It keeps the highlighted row, takes the keyboard
// while open (the window underneath keeps its focus), closes on a click or scroll elsewhere or
// when the app goes inactive, and runs the chosen item's action once closing has begun.
#pragma once

#include "TarnuCore/Tokens.h"

#include "Tarnu/Motion/Animate.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "Tarnu/Overlay/MenuSurface.h"
#include "Tarnu/Overlay/Placement.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

namespace tarnu {

class MenuController final : public QObject {
    Q_OBJECT

public:
    static constexpr double kOpenSeconds = Tokens::Duration::fast;
    static constexpr double kCloseSeconds = Tokens::Duration::instant;

    static MenuController *shared();

    // True while the menu is on screen, the fade of an animated close included. The screens'
    // key handlers and the tooltips stand aside meanwhile.
    static bool isOpen();

    // Opens `items` (tidied) under `anchor`, or above it when there is no room below. Nothing
    // happens when the anchor is gone or hidden, or when no item is left after tidying (a menu
    // already open then stays open). `minWidth` is the least card width the caller wants.
    void show(const MenuItems &items, const QPointer<QWidget> &anchor, double minWidth = 0);
    // Opens `items` with the card's top corner at `globalPos` (a context menu), in `window`.
    // Without a window, the active window stands in; without either nothing opens. `name` is what
    // readers call the menu: the name of what it belongs to (the row it was opened on).
    void showAt(const MenuItems &items, const QPointF &globalPos, QWidget *window, const QString &name = {});
    // Animated: the card fades out over 0.09 s before it goes; the keyboard is released at once.
    void close(Animate animated);

    const MenuItems &items() const { return m_items; }
    // What readers call the open menu: the name of its button, or of what a context menu was
    // opened on.
    const QString &name() const { return m_name; }
    std::optional<int> highlighted() const { return m_highlighted; }
    bool shown() const { return m_shown; }
    bool upward() const { return m_upward; }
    double minWidth() const { return m_minWidth; }
    // The window the menu is drawn in; null when closed.
    QWidget *window() const;
    // The card, in the window's coordinates.
    QRectF cardGeometry() const;
    MenuSurface *surface() const { return m_surface; }

    // Used by the card: choose row `index` (nothing for headers, dividers, disabled rows), the
    // row whose frame holds `y` (in panel coordinates), and the hover highlight.
    void activate(int index);
    std::optional<int> rowAt(double y) const;
    void setHighlighted(std::optional<int> index);
    const QHash<int, QRectF> &rowFrames() const { return m_rowFrames; }
    // A card cut short by the window scrolls its rows: how far they are scrolled now, and how far
    // they can be (0 when the whole card shows).
    double scrollOffset() const { return m_scroll; }
    double scrollRange() const { return m_scrollRange; }
    // Scrolls by `dy` points (positive shows later rows), within the range.
    void scrollBy(double dy);

    // Called by the key router while the menu is open.
    enum class KeyVerdict {
        Taken, // the menu used (or swallowed) the key
        StandAside, // the menu is fading out or in another window: pass it on, ask no handler
        ClosedPassOn, // a Ctrl chord closed the menu: the key goes on to handlers and shortcuts
    };
    KeyVerdict handleKey(QKeyEvent *event, QWidget *window);

    // Called by the application event filter for every pointer event; true swallows it.
    static bool filterPointer(QObject *watched, QEvent *event);

Q_SIGNALS:
    void itemsChanged();
    void highlightedChanged();
    void shownChanged();
    void opened();
    void closed();

private:
    explicit MenuController(QObject *parent = nullptr);
    using Place = std::function<Placement::MenuFrame(
        const QSizeF &panel, bool rtl, const QRectF &screen, const QRectF &window)>;
    void present(const MenuItems &items, QWidget *window, const Place &place, const QString &name);
    void install();
    void removeMonitors();
    void finishClosing();
    void move(int step);
    // Scrolls just far enough that the highlighted row shows whole.
    void revealHighlighted();
    void jump(const QString &letter);
    bool pointer(QObject *watched, QEvent *event);

    MenuItems m_items;
    QString m_name;
    std::optional<int> m_highlighted;
    bool m_shown = false;
    bool m_upward = false;
    double m_minWidth = 0;
    QHash<int, QRectF> m_rowFrames;
    double m_scroll = 0;
    double m_scrollRange = 0;

    QPointer<MenuSurface> m_surface;
    QPointer<MenuMouse> m_mouse;
    QPointer<QWidget> m_parent;
    bool m_monitoring = false;
    QMetaObject::Connection m_appState;
    QMetaObject::Connection m_parentGone;
    quint64 m_closing = 0;
    quint64 m_generation = 0;
    Qt::MouseButton m_swallowRelease = Qt::NoButton;
};

} // namespace tarnu
