// The one way to open the settings window: the account menu and the command palette ask for it
// here, and the application connects the window that answers.
#pragma once

#include <functional>

namespace tarnu {

// Opens the settings window, or brings it to the front when it is already open. Does nothing
// until the application has set a handler.
void openSettings();

// Set once by the application (the settings scene); tests put in their own. An empty function
// removes the handler.
void setOpenSettingsHandler(std::function<void()> handler);

} // namespace tarnu
