// The client's one application event filter for overlays and keys. It puts the pieces in a fixed
// order: key presses go to the key router (open menu → modal host → palette → windows), pointer
// events to the open menu first and then to the context-menu catchers.
#pragma once

class QWidget;

namespace tarnu::EventHub {

// Installs the filter on the application once; later calls do nothing.
void install();

} // namespace tarnu::EventHub
