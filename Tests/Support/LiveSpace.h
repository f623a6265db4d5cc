// A space screen against tarnu-devserver: the server, a client logged in to it, and the screen of
// one space shown at a fixed size.
#pragma once

#include "Support/LiveRigs.h"
#include "Support/TestObjects.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/SpaceView.h"

#include <QTest>

#include <memory>

namespace tarnu::testing {

struct LiveSpace {
    TestObjects own;
    LiveBackend backend;
    Router router;
    SpaceCommands spaceCommands;
    std::unique_ptr<SpaceView> view;

    // False when the server, the login or the window does not come up.
    bool start(const QString &spaceId)
    {
        if (!backend.start())
            return false;
        view = std::make_unique<SpaceView>(spaceId,
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = &backend.slot,
                .spaceCommands = &spaceCommands}));
        view->resize(1000, 700);
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }

    ~LiveSpace() { view.reset(); }
};

} // namespace tarnu::testing
