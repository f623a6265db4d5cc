// A session on fakes for the window-shell suites: signed out or ready after start-up, with the
// browser and the window handling recorded instead of done, and settings in a private folder.
#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "Support/SessionRig.h"
#include "Support/TestObjects.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shell/MainView.h"

#include <memory>

namespace tarnu {

// Settings of the suite go to a temporary folder; call once in initTestCase.
inline void isolateSettings(QTemporaryDir &dir)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QSettings().clear();
}

struct ShellRig : test::SessionRig {
    // The shell's suites answer each mutation themselves.
    ShellRig()
        : SessionRig({.autoResolve = false})
    {
    }

    // Start-up finds a stored sign-in: the session is ready and connects.
    void startReady()
    {
        storeSignIn(ada({}));
        auth->tokenAnswers = {FakeAuth::Answer::token(QStringLiteral("jwt-1"))};
        startAndSettle();
    }
};

// The main window as the app builds it, on a ready session whose user record is `me`, shown at
// `size`.
struct ShownMainView {
    TestObjects own;
    ShellRig rig;
    Router router;
    SpaceCommands spaceCommands;
    Hub hub {&rig.slot};
    std::unique_ptr<QWidget> window;
    MainView *view = nullptr;

    void show(const JSON &me, QSize size = QSize(1180, 780))
    {
        rig.session->attach(nullptr, &hub);
        rig.startReady();
        rig.pushMe(me);
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new MainView(nullptr,
            own.objects({.session = rig.session.get(),
                .router = &router,
                .prefs = Prefs::shared(),
                .hub = &hub,
                .toasts = Toasts::shared(),
                .backend = &rig.slot,
                .spaceCommands = &spaceCommands}));
        layout->addWidget(view);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
};

} // namespace tarnu
