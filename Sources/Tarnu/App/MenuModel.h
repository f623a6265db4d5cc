// The application's menu commands as plain data: which commands exist, in which menu, with which
// title, key and enabling, worked out from the session, router and updater state of the moment.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "Tarnu/Navigation/Router.h"
#include "TarnuCore/Copy.h"

namespace tarnu {

enum class MenuCommand {
    checkForUpdates,
    settings,
    quit,
    newSpace,
    newIdea,
    toggleSidebar,
    commandPalette,
    today,
    inbox,
    myActions,
    search,
    previousIdea,
    nextIdea,
    moveUp,
    moveDown,
};

// The hub page a page command opens (today, inbox, my actions, search); absent for any other.
std::optional<Destination::Kind> pageOf(MenuCommand command);

// Everything the commands' titles and enabling depend on.
struct MenuInputs {
    bool ready = false;
    std::optional<Router::CurrentSpace> current;
    // Router.selection is a space, whatever its id.
    bool spaceSelected = false;
    bool canCheck = false;
    bool sidebarVisible = true;
    // A text field or editor has the keyboard: the keys it uses itself are its own.
    bool textHasKeyboard = false;

    // May the user edit the open space: only when ready and a current space allows it.
    bool canEdit() const { return ready && current && current->canEdit; }
};

struct MenuEntry {
    // Absent for a divider.
    std::optional<MenuCommand> command;
    QString title;
    // The key as the design writes it ("⇧⌘N"); empty when the command has none.
    QString keys;
    bool enabled = true;

    bool isDivider() const { return !command; }
};

struct MenuSection {
    QString title;
    QList<MenuEntry> entries;
};

// The menus in menu-bar order: the application menu, File, View and Go.
QList<MenuSection> buildMenus(const MenuInputs &inputs, const Copy &copy);

// One command's entry as buildMenus gives it.
MenuEntry menuEntry(MenuCommand command, const MenuInputs &inputs, const Copy &copy);

// Every command in menu-bar order.
const QList<MenuCommand> &allMenuCommands();

// What the palette command leaves open: it closes the palette, and opens it over anything else.
std::optional<Modal> paletteToggled(const std::optional<Modal> &open);

} // namespace tarnu
