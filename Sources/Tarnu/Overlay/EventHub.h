// The client's one application event filter for overlays and keys. It puts the pieces in a fixed
// order: key presses go to the key router (open menu → modal host → palette → windows), pointer
// events to the open menu first and then to the context-menu catchers.
#pragma once

#include <functional>

class QWidget;

namespace tarnu::EventHub {

// Installs the filter on the application once; later calls do nothing.
void install();

// Runs `seen` at every mouse press on `scope` or inside it, before anything else sees the press;
// the press still goes on to the widget under the pointer. Ends when `scope` is deleted.
void onPress(QWidget *scope, std::function<void()> seen);

} // namespace tarnu::EventHub
