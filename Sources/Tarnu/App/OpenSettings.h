// The one way into the settings window for views that must not know the application object
// (the account menu, the command palette): they call openSettings().
#pragma once

#include <functional>

namespace tarnu {

// Shows the settings window (opening it, or fronting it when it is already open). Does nothing
// until the application has installed its handler.
void openSettings();

// The application installs the handler at start-up; tests put in their own.
void setOpenSettingsHandler(std::function<void()> handler);

} // namespace tarnu
