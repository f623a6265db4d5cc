// The objects a suite hands to a screen when it drives the application's shared instances: the
// router, space commands, preferences, hub and toasts, with the suite's own backend slot (none: no
// connection).
#pragma once

#include "Tarnu/Hub.h"
#include "Tarnu/Objects.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/SpaceCommands.h"

namespace tarnu {

inline Objects sharedObjects(Backend *backend = nullptr)
{
    Objects objects;
    objects.backend = backend;
    objects.router = Router::shared();
    objects.spaceCommands = SpaceCommands::shared();
    objects.prefs = Prefs::shared();
    objects.hub = Hub::shared();
    objects.toasts = Toasts::shared();
    return objects;
}

} // namespace tarnu
