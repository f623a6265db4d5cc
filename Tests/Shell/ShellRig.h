// A session on fakes for the window-shell suites: signed out or ready after start-up, with the
// browser and the window handling recorded instead of done, and settings in a private folder.
#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "Support/SessionRig.h"
#include "Tarnu/Hub.h"
#include "Tarnu/Router.h"
#include "Tarnu/Session.h"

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

} // namespace tarnu
