/*
 * Turns the menu state into plain entries. menuEntry maps one command to its title from the copy,
 * its key text and its enabling, and buildMenus lays those entries out as four menus with dividers
 * between groups. Page commands take their title and shortcut from the hub page table; the others
 * come from a fixed switch. allMenuCommands lists the commands in the same order buildMenus shows
 * them, and paletteToggled is the palette command's rule for the open modal.
 */
#include "Tarnu/App/MenuModel.h"

#include "Tarnu/Live/HubPages.h"

namespace tarnu {

namespace {

// The desktop's own menus have no copy texts of their own: their titles are the platform's,
// named in each language the client speaks.
QString platformTitle(const Copy &copy, const char16_t *english, const char16_t *arabic)
{
    // Only Arabic is told apart; every other language gets the English title.
    return QString::fromUtf16(copy.isArabic() ? arabic : english);
}

// No command, so isDivider() is true; the title and keys are empty and the entry is disabled.
MenuEntry divider()
{
    return MenuEntry {std::nullopt, QString(), QString(), false};
}

} // namespace

// Only these four commands map to pages, and menuEntry sends exactly these through hubPage before
// its switch.
std::optional<Destination::Kind> pageOf(MenuCommand command)
{
    switch (command) {
    case MenuCommand::today:
        return Destination::Kind::today;
    case MenuCommand::inbox:
        return Destination::Kind::inbox;
    case MenuCommand::myActions:
        return Destination::Kind::actions;
    case MenuCommand::search:
        return Destination::Kind::search;
    default:
        return std::nullopt;
    }
}

const QList<MenuCommand> &allMenuCommands()
{
    // Built once on first call; it matches buildMenus' entries in order, with the dividers left
    // out.
    static const QList<MenuCommand> all = {
        MenuCommand::checkForUpdates,
        MenuCommand::settings,
        MenuCommand::quit,
        MenuCommand::newSpace,
        MenuCommand::newIdea,
        MenuCommand::toggleSidebar,
        MenuCommand::commandPalette,
        MenuCommand::today,
        MenuCommand::inbox,
        MenuCommand::myActions,
        MenuCommand::search,
        MenuCommand::previousIdea,
        MenuCommand::nextIdea,
        MenuCommand::moveUp,
        MenuCommand::moveDown,
    };
    return all;
}

MenuEntry menuEntry(MenuCommand command, const MenuInputs &in, const Copy &copy)
{
    // The keys text is stored as written, e.g. "⇧⌘N"; an empty string, as for checkForUpdates,
    // means the command has no key.
    const auto entry = [&](const char16_t *key, const char16_t *keys, bool enabled) {
        return MenuEntry {command, copy[QStringView(key)], QString::fromUtf16(keys), enabled};
    };
    // The page commands have no rule: they work in every phase, before sign-in too.
    if (const auto kind = pageOf(command)) {
        // hubPage's result is used without a null check, so every kind pageOf returns needs a
        // page.
        const HubPage *page = hubPage(*kind);
        return MenuEntry {command, copy[page->titleKey], page->shortcut, true};
    }
    switch (command) {
    case MenuCommand::checkForUpdates:
        return entry(u"mac.checkForUpdates", u"", in.canCheck);
    case MenuCommand::settings:
        return entry(u"t.shell.settings", u"⌘,", true);
    case MenuCommand::quit:
        return entry(u"mac.quit", u"⌘Q", true);
    case MenuCommand::newSpace:
        return entry(u"t.shell.newSpace", u"⌘N", in.ready);
    case MenuCommand::newIdea:
        return entry(u"t.space.newIdea", u"⇧⌘N", in.canEdit());
    case MenuCommand::toggleSidebar:
        // The title names what the command will do: a visible sidebar gets the collapse title, a
        // hidden one the expand title.
        return entry(
            in.sidebarVisible ? u"t.shell.collapseSidebar" : u"t.shell.expandSidebar", u"⌃⌘S", in.ready);
    case MenuCommand::commandPalette:
        return entry(u"t.commandPalette.title", u"⌘K", in.ready);
    case MenuCommand::today:
    case MenuCommand::inbox:
    case MenuCommand::myActions:
    case MenuCommand::search:
        // Never reached, because pageOf returned for these above; listing them keeps every
        // enumerator in the switch.
        break; // above
    case MenuCommand::previousIdea:
        return entry(u"t.shortcutHelp.previousSlide", u"⌘↑", in.spaceSelected);
    case MenuCommand::nextIdea:
        return entry(u"t.shortcutHelp.nextSlide", u"⌘↓", in.spaceSelected);
    // While a text field has the keyboard, the moves' keys select to the start or end of its
    // paragraph: they stand aside for it rather than reorder ideas under the user's typing.
    case MenuCommand::moveUp:
        return entry(u"mac.moveUp", u"⌥⌘↑", in.canEdit() && !in.textHasKeyboard);
    case MenuCommand::moveDown:
        return entry(u"mac.moveDown", u"⌥⌘↓", in.canEdit() && !in.textHasKeyboard);
    }
    // Reached only for a value outside the named enumerators, which then shows as a divider.
    return divider();
}

QList<MenuSection> buildMenus(const MenuInputs &in, const Copy &copy)
{
    const auto e = [&](MenuCommand c) { return menuEntry(c, in, copy); };
    // Order: the application menu under its fixed name, then File, View and Go; only the Go menu's
    // title comes from the copy.
    return {
        {QStringLiteral("Tarnu"),
            {e(MenuCommand::checkForUpdates), divider(), e(MenuCommand::settings), divider(),
                e(MenuCommand::quit)}},
        {platformTitle(copy, u"File", u"ملف"), {e(MenuCommand::newSpace), e(MenuCommand::newIdea)}},
        {platformTitle(copy, u"View", u"عرض"),
            {e(MenuCommand::toggleSidebar), e(MenuCommand::commandPalette), divider()}},
        {copy[u"mac.menuGo"],
            {e(MenuCommand::today), e(MenuCommand::inbox), e(MenuCommand::myActions), e(MenuCommand::search),
                divider(), e(MenuCommand::previousIdea), e(MenuCommand::nextIdea), e(MenuCommand::moveUp),
                e(MenuCommand::moveDown)}},
    };
}

std::optional<Modal> paletteToggled(const std::optional<Modal> &open)
{
    // With the palette open the result is nothing, which closes it; with any other modal or none,
    // the palette opens.
    if (open && open->kind() == Modal::Kind::palette)
        return std::nullopt;
    return Modal::palette();
}

} // namespace tarnu
