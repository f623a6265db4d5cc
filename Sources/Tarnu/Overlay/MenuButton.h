// Menus opened from a widget: the menu button that opens its menu under itself, and context
// menus that a right click (or a click with Ctrl held, or the keyboard's menu key) opens at the
// pointer.
#pragma once

#include "Tarnu/Overlay/MenuItem.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;
class QWidget;

namespace tarnu {

using MenuSource = std::function<MenuItems()>;

// Gives `widget` a context menu built by `items` at each click, so it always shows the state of
// that moment; calling it again replaces the builder. A right press anywhere on the widget (its
// children included, the innermost widget with a menu winning), a left press with Ctrl held, or
// the menu key while the keyboard is inside it opens the menu at the pointer; the press itself
// is not delivered, and no other context menu shows. An empty builder removes the menu.
void tarnuContextMenu(QWidget *widget, MenuSource items);

namespace ContextMenus {
// Called by the application event filter; true swallows the event.
bool filter(QObject *watched, QEvent *event);
} // namespace ContextMenus

struct MenuButtonOptions {
    double minWidth = 0; // least card width; 0 leaves the card's own 200
    QString help {}; // tooltip text; empty for none
    QString shortcut {}; // key glyphs shown in the tooltip
};

// Turns a button into a menu button: a click opens `items()` under it, built at the click.
// Clicking it again while its menu is open only closes the menu.
class MenuButton final : public QObject {
    Q_OBJECT

public:
    using Options = MenuButtonOptions;

    // Owned by `button`.
    static MenuButton *attach(QAbstractButton *button, MenuSource items, Options options = {});

    void open();
    void setItems(MenuSource items) { m_items = std::move(items); }
    QAbstractButton *button() const { return m_button; }

private:
    MenuButton(QAbstractButton *button, MenuSource items, Options options);

    QPointer<QAbstractButton> m_button;
    MenuSource m_items;
    Options m_options;
};

} // namespace tarnu
