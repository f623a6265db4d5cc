// A session on fakes that tests can sign in and out: the authentication service, the backend
// client (installed in Backend::shared() by the session's start) and a stepped clock.
//
//     SessionRig rig;
//     rig.signIn();            // phase ready, connected, the fake client in Backend::shared()
//     rig.pushMe(record);      // "users:getMe" delivers the user's record
//     rig.signOut();
#pragma once

#include <QPointer>
#include <QTest>

#include "Support/FakeAuth.h"
#include "Support/FakeBackend.h"
#include "Support/SteppedClock.h"
#include "Tarnu/Async.h"
#include "Tarnu/Backend.h"
#include "Tarnu/Session.h"

#include <memory>

namespace tarnu::test {

struct SessionRig {
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    QPointer<FakeBackend> backend;
    std::unique_ptr<Session> session;

    SessionRig()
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
            client->setAutoResolve(true);
            backend = client.get();
            return std::unique_ptr<BackendClient>(std::move(client));
        };
        environment.openUrl = [](const QUrl &) {};
        environment.bringToFront = [] {};
        session = std::make_unique<Session>(std::move(environment));
    }

    ~SessionRig()
    {
        session.reset();
        Backend::shared().setClient(nullptr);
    }

    // Starts with no stored sign-in: the phase becomes signed-out.
    void startSignedOut()
    {
        auth->setLoaded(true);
        fireAndForget(session->start());
        SteppedClock::settle();
    }

    // Starts with a stored sign-in and connects.
    void signIn()
    {
        auth->setLoaded(true);
        auth->setSession(QStringLiteral("sess_1"));
        auth->setUser(AuthUser{QStringLiteral("user_1"), QStringLiteral("Ada"), QStringLiteral("Lovelace"),
                               QStringLiteral("https://img.example/ada.png")});
        fireAndForget(session->start());
        SteppedClock::settle();
        QTRY_VERIFY(session->connected());
    }

    void pushMe(const JSON &record)
    {
        backend->push(QStringLiteral("users:getMe"), record);
    }

    void signOut()
    {
        fireAndForget(session->signOut());
        QTRY_VERIFY(session->phase() == Session::Phase::signedOut);
    }
};

} // namespace tarnu::test
