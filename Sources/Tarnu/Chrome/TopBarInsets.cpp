#include "Tarnu/Chrome/TopBarInsets.h"

#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"

namespace tarnu::TopBarInsets {

bool buttonsOnLeading(bool arabic, bool lightsOnLeft)
{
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

Insets content(const Router &router, const Prefs &prefs, const WindowState &chrome)
{
    return content(prefs.isArabic(), chrome.lightsOnLeft(), chrome.fullScreen(), router.sidebarVisible());
}

Insets sidebar(bool arabic, bool lightsOnLeft, bool fullScreen)
{
    if (fullScreen || !buttonsOnLeading(arabic, lightsOnLeft))
        return {0, 0};
    return {kButtonsRoom, 0};
}

Insets sidebar(const Prefs &prefs, const WindowState &chrome)
{
    return sidebar(prefs.isArabic(), chrome.lightsOnLeft(), chrome.fullScreen());
}

} // namespace tarnu::TopBarInsets
