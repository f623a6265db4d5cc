// A complete bundle of objects for a suite: the objects the suite hands in, and for the rest the
// builder's own (a router, space commands, toasts, a signed-out session and a hub on a backend
// slot with no connection, the real clock) or the application's one preferences, palette, menu and
// window state. The builder outlives the screens it hands objects to.
//
//     TestObjects own;
//     Sidebar sidebar(own.objects({.router = &router, .hub = &hub}));
#pragma once

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"

#include <memory>

namespace tarnu {

// What a suite hands in, in the bundle's order; what it leaves null is the builder's own. A null
// backend stays none: a backend with no connection.
struct GivenObjects {
    Session *session = nullptr;
    Router *router = nullptr;
    Prefs *prefs = nullptr;
    Hub *hub = nullptr;
    Toasts *toasts = nullptr;
    std::shared_ptr<Clock> clock = nullptr;
    Backend *backend = nullptr;
    SpaceCommands *spaceCommands = nullptr;
    Theme *theme = nullptr;
    MenuController *menus = nullptr;
    WindowState *windowState = nullptr;
};

class TestObjects {
public:
    using Given = GivenObjects;

    TestObjects() = default;
    TestObjects(const TestObjects &) = delete;
    TestObjects &operator=(const TestObjects &) = delete;

    Objects objects(const Given &given = {})
    {
        return Objects {.session = given.session ? *given.session : *session,
            .router = given.router ? *given.router : router,
            .prefs = given.prefs ? *given.prefs : *Prefs::shared(),
            .hub = given.hub ? *given.hub : hub,
            .toasts = given.toasts ? *given.toasts : toasts,
            .clock = given.clock ? given.clock : Clock::system(),
            .backend = given.backend,
            .spaceCommands = given.spaceCommands ? *given.spaceCommands : spaceCommands,
            .theme = given.theme ? *given.theme : *Theme::shared(),
            .menus = given.menus ? *given.menus : *MenuController::shared(),
            .windowState = given.windowState ? *given.windowState : *WindowState::shared()};
    }

    // The builder's own objects.
    Backend slot;
    Router router;
    SpaceCommands spaceCommands;
    Toasts toasts;
    Hub hub {&slot};
    std::unique_ptr<Session> session = std::make_unique<Session>(signedOut(slot));

private:
    static Session::Environment signedOut(Backend &slot)
    {
        Session::Environment environment;
        environment.backend = &slot;
        environment.clock = Clock::system();
        return environment;
    }
};

} // namespace tarnu
