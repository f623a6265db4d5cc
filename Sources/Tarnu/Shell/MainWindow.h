// The main window of the client: the window "main", titled "Tarnu", 1180 × 780 by default,
// frameless with the client's own chrome, showing the root view.
#pragma once

#include "Tarnu/Live/Objects.h"

class QWidget;

namespace tarnu {

// Builds the main window (not yet shown) on the application's `objects`, with the preferences'
// appearance applied. Register the fonts before calling it.
QWidget *makeMainWindow(const Objects &objects);

} // namespace tarnu
