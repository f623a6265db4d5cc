// Opening the settings window: the one way the account menu and the command palette reach it.
// The application connects the action when it creates the settings window; until then, and in
// tests that set nothing, asking does nothing.
#pragma once

#include <functional>

namespace tarnu {

// Opens the settings window, or brings it to the front when it is open already.
void openSettings();

// The application's way of doing that; an empty function disconnects it.
void setOpenSettingsAction(std::function<void()> action);

} // namespace tarnu
