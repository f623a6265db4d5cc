// The kit's rules for the keyboard's place. A ring shows for focus that the keyboard brought
// (Tab, Shift+Tab, a shortcut), never after a click. Whatever takes the keyboard, other than by a
// click, is scrolled into view in every scroll area around it, and kept there as it grows (a
// composer growing line by line). One tracker for the whole application remembers how the
// keyboard reached the widget that has it.
#pragma once

class QWidget;

namespace tarnu::KeyboardFocus {

// Starts the tracker; safe to call again. Widgets that draw their own ring call it when made;
// the application calls it at start so that every focus change is followed.
void install();

// Whether `w` has the keyboard and the keyboard brought it there: whether its ring shows.
bool shows(const QWidget *w);

// Scrolls every scroll area around `w` just far enough to show it with a little room, gliding
// with the state-change ease-out (at once when motion is reduced).
void reveal(QWidget *w);

// While the keyboard is anywhere inside `region`, the whole region is kept in view when it fits
// (a composer with the buttons under it); otherwise the widget with the keyboard.
void setRevealRegion(QWidget *region, bool on = true);

// The room kept between a revealed widget and the edge of the scroll area.
inline constexpr int kRevealMargin = 12;

} // namespace tarnu::KeyboardFocus
