// Fronting the main window: from the application when a navigation or a link arrives, and from
// the session when the browser hands sign-in back.
#pragma once

namespace tarnu {

// Activates the application and fronts the main window (object name "main", else the window
// titled "Tarnu"), restoring it when minimized. Does nothing when the main window is not open.
void bringMainWindowForward();

} // namespace tarnu
