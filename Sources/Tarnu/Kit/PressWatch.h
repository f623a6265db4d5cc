// Seeing a press before the widget under the pointer does: a page notes which pane the user
// works in, and the press still goes on to do what it does.
#pragma once

#include <functional>

class QWidget;

namespace tarnu::Kit {

// Runs `seen` at every mouse press on `scope` or inside it, before the widget under the pointer
// gets the press. Ends when `scope` is deleted.
void onPress(QWidget *scope, std::function<void()> seen);

} // namespace tarnu::Kit
