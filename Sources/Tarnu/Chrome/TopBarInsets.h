// How much room a top bar leaves for the window buttons on each side, in points.
#pragma once

namespace tarnu {

class Language;
class SidebarState;
class WindowState;

namespace TopBarInsets {

struct Insets {
    double leading = 0;
    double trailing = 0;
    friend bool operator==(const Insets &, const Insets &) = default;
};

// The width of the window buttons' room.
inline constexpr double kButtonsRoom = 66;

// Whether the window buttons are on the leading side of the layout: on the left in a left-to-right
// layout, on the right in the Arabic one.
bool buttonsOnLeading(bool arabic, bool lightsOnLeft);

// A content column's top bar. In full screen the buttons are gone; with the sidebar shown and the
// buttons on the leading side they sit above the sidebar; otherwise the bar keeps 66 points free
// on the buttons' side.
Insets content(bool arabic, bool lightsOnLeft, bool fullScreen, bool sidebarVisible);
Insets content(const SidebarState &sidebar, const Language &language, const WindowState &chrome);

// The sidebar's header: 66 points on the leading side when the buttons are there, else nothing.
Insets sidebar(bool arabic, bool lightsOnLeft, bool fullScreen);
Insets sidebar(const Language &language, const WindowState &chrome);

} // namespace TopBarInsets
} // namespace tarnu
