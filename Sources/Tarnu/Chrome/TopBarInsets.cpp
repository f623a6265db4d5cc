/*
 * Works out the window buttons' room as plain functions of the language's direction, the buttons'
 * side and full screen, with overloads that read those from the live state objects.
 */
#include "Tarnu/Chrome/TopBarInsets.h"

#include "Tarnu/Chrome/SidebarState.h"
#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Kit/Language.h"

namespace tarnu::TopBarInsets {

bool buttonsOnLeading(bool arabic, bool lightsOnLeft)
{
    // An exclusive or: lights on the left lead in a left-to-right layout, and in Arabic the
    // leading side is the right, so lights on the right lead there.
    return lightsOnLeft != arabic;
}

Insets content(bool arabic, bool lightsOnLeft, bool fullScreen, bool sidebarVisible)
{
    if (fullScreen)
        return {0, 0};
    const bool leading = buttonsOnLeading(arabic, lightsOnLeft);
    if (sidebarVisible && leading)
        return {0, 0};
    return leading ? Insets {kButtonsRoom, 0} : Insets {0, kButtonsRoom};
}

Insets content(const SidebarState &sidebar, const Language &language, const WindowState &chrome)
{
    return content(language.isArabic(), chrome.lightsOnLeft(), chrome.fullScreen(), sidebar.sidebarVisible());
}

Insets sidebar(bool arabic, bool lightsOnLeft, bool fullScreen)
{
    if (fullScreen || !buttonsOnLeading(arabic, lightsOnLeft))
        return {0, 0};
    return {kButtonsRoom, 0};
}

Insets sidebar(const Language &language, const WindowState &chrome)
{
    return sidebar(language.isArabic(), chrome.lightsOnLeft(), chrome.fullScreen());
}

} // namespace tarnu::TopBarInsets
