// The objects a suite hands to a screen when it drives the application's shared instances: the
// router, space commands, preferences, hub and toasts, with the suite's own backend slot (none: no
// connection) and, for the rest, the builder's own.
#pragma once

#include "Support/TestObjects.h"

namespace tarnu {

inline Objects sharedObjects(TestObjects &own, Backend *backend = nullptr)
{
    return own.objects({.router = Router::shared(),
        .prefs = Prefs::shared(),
        .hub = Hub::shared(),
        .toasts = Toasts::shared(),
        .backend = backend,
        .spaceCommands = SpaceCommands::shared()});
}

} // namespace tarnu
