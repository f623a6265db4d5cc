// What screen readers see of the client's self-drawn views: the kit's one accessibility factory,
// the interface a view implements to give its own role and states and the items it paints, and
// the calls that announce changes.
#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace tarnu::Accessible {

// One painted item of a view (a menu row, a palette row, a group header, a toast's action).
struct Item {
    QAccessible::Role role = QAccessible::StaticText;
    QString name;
    QString description;
    QString shortcut; // the key glyphs beside it ("⌘N"); readers get them as the hint shows them
    QAccessible::State state;
    QRect rect; // in the view's coordinates
    bool pressable = false; // offers the Press action, which chooses the item
};

// Implemented by views that paint what Qt cannot see. The view's own name and description stay
// its accessibleName and accessibleDescription; items come after its child widgets in the tree.
class Described {
public:
    virtual ~Described() = default;
    virtual QAccessible::Role accessibleRole() const = 0;
    // Adds the view's own states to those Qt derives from the widget (focus, visibility, enabled,
    // and checked for a checkable button).
    virtual void addAccessibleState(QAccessible::State &) const { }
    // The name when the view's accessibleName is empty (a toast's message).
    virtual QString fallbackAccessibleName() const { return {}; }
    virtual int accessibleItemCount() const { return 0; }
    virtual Item accessibleItem(int) const { return {}; }
    virtual void pressAccessibleItem(int) { }
};

// Installs the factory that gives the kit's views their interfaces. Safe to call again.
void install();

// Marks for views that are not Described, read by the factory's interfaces on every question.
// Roles and decoration choose the kind of interface: set them as the view is built, before a
// reader first asks for it.
// A box's role (a list of rows; its children then read in the order they are drawn, top to
// bottom), or a button's role in place of Button (CheckBox when it is checkable).
void setRole(QWidget *view, QAccessible::Role role);
// A view that Qt's plain widget interface describes well enough, under `role` (a split handle is
// a Splitter).
void setWidgetRole(QWidget *view, QAccessible::Role role);
// A column whose children are made in another order than they stand (rows added above a
// button): readers get them top to bottom, as a list's rows.
void setReadInPlaceOrder(QWidget *column);
// A view whose interface a factory of its own gives (one that builds a tree of its parts): the
// kit's factory leaves it alone, whichever was installed first.
void leaveToOwnFactory(QWidget *view);
// A button that opens a menu says so (the has-popup state).
void setOpensMenu(QWidget *button, bool opens = true);
// A view that only decorates what sits beside it (an avatar next to the name, a "·" between two
// texts): readers pass it by.
void setDecorative(QWidget *view, bool decorative = true);
// The key glyphs of a button's shortcut ("⇧⌘N"); readers get them as the hint shows them
// ("Ctrl+Shift+N").
void setShortcut(QWidget *view, const QString &glyphs);

// A text as readers get it: without the invisible direction isolates (U+2066 to U+2069) that set
// a quoted name apart on screen, and that some readers spell out.
QString spoken(QString text);

// Scrolls every scroll area around `view` just far enough to show it, as a reader expects before
// it acts on a control.
void reveal(QWidget *view);

// Screen readers learn of a change only when told. Cheap when no reader listens.
void notify(QWidget *view, QAccessible::Event event);
void notifyItem(QWidget *view, int item, QAccessible::Event event);
void notifyState(QWidget *view, QAccessible::State changed);
// A row that readers see as selectable became selected or not: its state changes, and a newly
// selected row is announced.
void notifySelected(QWidget *row, bool selected);
// For interfaces of a view's own making (the parts of a body).
void notifyInterface(QAccessibleInterface *iface, QAccessible::Event event);
// A view whose role is Alert has appeared: readers speak its name at once.
void announce(QWidget *alert);

// Sees every event the calls above send, whether or not a reader listens (tests); null to stop.
void setWatcher(std::function<void(QAccessibleEvent *)> watcher);

// The interface of item `item` of `view`; null outside its items.
QAccessibleInterface *itemInterface(QWidget *view, int item);

} // namespace tarnu::Accessible
