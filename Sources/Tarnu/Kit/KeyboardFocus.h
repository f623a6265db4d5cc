// The kit's rule for focus rings: a ring shows for focus that the keyboard brought (Tab,
// Shift+Tab, a shortcut), never after a click. One tracker for the whole application remembers
// how the keyboard reached the widget that has it.
#pragma once

class QWidget;

namespace tarnu::KeyboardFocus {

// Starts the tracker; safe to call again. Widgets that draw their own ring call it when made.
void install();

// Whether `w` has the keyboard and the keyboard brought it there: whether its ring shows.
bool shows(const QWidget *w);

} // namespace tarnu::KeyboardFocus
