// The long-lived objects a screen or sheet works with, handed down from the main window through
// its destination and sheet factories, so that no screen reaches for a shared instance itself.
#pragma once

#include <memory>

#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Theme.h"

namespace tarnu {

class Backend;
class Clock;
class Hub;
class Prefs;
class Router;
class Session;
class SpaceCommands;
class Toasts;
class Updates;

// Every member is set by the main window; tests fill in their own. A null member means the
// shared instance only at the application's edge (the main window fills the gaps once).
struct Objects {
    Session *session = nullptr;
    Router *router = nullptr;
    Prefs *prefs = nullptr;
    Hub *hub = nullptr;
    Toasts *toasts = nullptr;
    // Time for motion, the overlays' delays, debounces and the session's waits.
    std::shared_ptr<Clock> clock = nullptr;
    // The update checks; only the settings window reads them.
    Updates *updates = nullptr;
    // The backend slot: live queries subscribe and writes go through its client (see
    // Shared/Write.h); null is a backend with no connection.
    Backend *backend = nullptr;
    // The commands for the open space: the menus, the palette and the window's keys send them,
    // the space screen on show carries them out.
    SpaceCommands *spaceCommands = nullptr;
    // The palette screens follow, the one menu on screen and the window's state (the buttons'
    // side, full screen). Each is the application's one instance unless whoever builds the bundle
    // puts another (tests); taken where the bundle is built, never by a screen.
    Theme *theme = Theme::shared();
    MenuController *menus = MenuController::shared();
    WindowState *windowState = WindowState::shared();
};

} // namespace tarnu
