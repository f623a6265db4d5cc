// A session on fakes for the window-shell suites: signed out or ready after start-up, with the
// browser and the window handling recorded instead of done, and settings in a private folder.
#pragma once

#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "Support/FakeAuth.h"
#include "Support/FakeBackend.h"
#include "Support/SteppedClock.h"
#include "Tarnu/Backend.h"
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

struct ShellRig {
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    QPointer<FakeBackend> backend;
    QList<QUrl> opened;
    std::unique_ptr<Session> session;

    ShellRig()
    {
        Backend::shared().setClient(nullptr);
        Session::Environment environment;
        environment.deploymentUrl = QUrl(QStringLiteral("ws://127.0.0.1:1"));
        environment.httpActionsUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
        environment.site = QUrl(QStringLiteral("https://tarnu.app"));
        environment.publishableKey = QStringLiteral("pk_test_key");
        environment.bundleId = QStringLiteral("app.tarnu.test");
        environment.auth = auth;
        environment.clock = clock;
        environment.makeClient = [this](const QUrl &, std::shared_ptr<TokenProvider> tokens) {
            auto client = std::make_unique<FakeBackend>(std::move(tokens));
            backend = client.get();
            return std::unique_ptr<BackendClient>(std::move(client));
        };
        environment.openUrl = [this](const QUrl &url) { opened.append(url); };
        environment.bringToFront = [] {};
        session = std::make_unique<Session>(std::move(environment));
    }

    ~ShellRig()
    {
        session.reset();
        Backend::shared().setClient(nullptr);
    }

    // Start-up finds no stored sign-in: the sign-in screen.
    void startSignedOut()
    {
        auth->setLoaded(true);
        session->start();
        SteppedClock::settle();
    }

    // Start-up finds a stored sign-in: the session is ready and connects.
    void startReady()
    {
        auth->setLoaded(true);
        auth->setSession(QStringLiteral("sess_1"));
        auth->setUser(AuthUser{QStringLiteral("user_1"), QStringLiteral("Ada"), QStringLiteral("Lovelace"), {}});
        auth->tokenAnswers = {FakeAuth::Answer::token(QStringLiteral("jwt-1"))};
        session->start();
        SteppedClock::settle();
    }
};

} // namespace tarnu
