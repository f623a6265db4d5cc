/*
 * Builds menu rows, each with a fresh id and an action that is never empty, and removes stray
 * dividers from a row list before it is shown.
 */
#include "Tarnu/Overlay/MenuItem.h"

namespace tarnu {

MenuItem::MenuItem(QString title_, std::function<void()> action_, Options options)
    : id(QUuid::createUuid())
    , kind(Kind::Action)
    , title(std::move(title_))
    , symbol(std::move(options.symbol))
    , shortcut(std::move(options.shortcut))
    , checked(options.checked)
    , destructive(options.destructive)
    , enabled(options.enabled)
    , action(action_ ? std::move(action_) : [] {})
{
}

MenuItem::MenuItem(Kind kind_, QString title_)
    : id(QUuid::createUuid())
    , kind(kind_)
    , title(std::move(title_))
    , action([] {})
{
}

MenuItem MenuItem::header(QString title)
{
    return MenuItem(Kind::Header, std::move(title));
}

MenuItem MenuItem::divider()
{
    return MenuItem(Kind::Divider, QString());
}

MenuItems tidy(const MenuItems &items)
{
    MenuItems out;
    out.reserve(items.size());
    for (const MenuItem &item : items) {
        // A divider is skipped when nothing has been kept yet or the last row kept is a divider;
        // [divider, A, divider, divider, B, divider] becomes [A, divider, B, divider] here, and
        // then [A, divider, B] once the trailing divider is removed.
        if (item.kind == MenuItem::Kind::Divider
            && (out.isEmpty() || out.last().kind == MenuItem::Kind::Divider))
            continue;
        out.append(item);
    }
    while (!out.isEmpty() && out.last().kind == MenuItem::Kind::Divider)
        out.removeLast();
    return out;
}

} // namespace tarnu
