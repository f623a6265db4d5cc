// The rows of the client's own menus: actions, section headers and dividers, and the divider
// clean-up every menu gets before it is shown.
#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

namespace tarnu {

// The optional parts of an action row, for designated initialisers:
//   MenuItem(title, run, {.symbol = "trash", .destructive = true})
struct MenuItemOptions {
    QString symbol {}; // symbol drawn before the title; empty for none
    QString shortcut {}; // key glyphs shown at the trailing edge ("⌘⌫"); display only, never bound
    bool checked = false;
    bool destructive = false;
    bool enabled = true;
};

// One row of a menu. Menus are one level deep and are built afresh each time one opens, so a
// list always shows the state at the moment of opening. Build lists with QList's `<<`, which
// takes an item or a whole list (another menu function's result), inside plain `if` and `for`.
struct MenuItem {
    enum class Kind { Action, Header, Divider };

    using Options = MenuItemOptions;

    // An action row. The action is stored, not run: the menu runs it on the next turn of the
    // event loop after it has begun to close.
    MenuItem(QString title, std::function<void()> action, Options options = {});

    static MenuItem header(QString title);
    static MenuItem divider();

    // Only enabled actions can be highlighted or chosen.
    bool isChoosable() const { return kind == Kind::Action && enabled; }

    QUuid id; // fresh for every item made
    Kind kind = Kind::Action;
    QString title;
    QString symbol;
    QString shortcut;
    bool checked = false;
    bool destructive = false;
    bool enabled = true;
    std::function<void()> action; // does nothing for headers and dividers

private:
    MenuItem(Kind kind, QString title);
};

using MenuItems = QList<MenuItem>;

// Drops dividers at the start, at the end and next to another divider; everything else keeps
// its place, headers included (even a header left with no rows under it).
MenuItems tidy(const MenuItems &items);

} // namespace tarnu
