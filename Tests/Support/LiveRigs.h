// Rigs for suites that run screens against tarnu-devserver on loopback: a backend client logged
// in with the server's token, and a session signed in as the server's demo user.
#pragma once

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/FakeAuth.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TaskProbe.h"
#include "Tarnu/Base/Clock.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Session/Session.h"

#include <QTest>

#include <memory>

namespace tarnu::testing {

// A dev server and a client logged in to it, in a backend slot of the rig's own: the one to hand to
// screens.
struct LiveBackend {
    Backend slot;
    DevServerProcess server;
    std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();

    // Starts the server and logs in; false when either fails within ten seconds.
    bool start()
    {
        if (!server.start())
            return false;
        tokens->token = server.token();
        auto client = std::make_unique<ConvexClient>(QUrl(server.httpBase()), tokens);
        ConvexClient *raw = client.get();
        slot.setClient(std::move(client));
        TaskProbe<> login(raw->logIn());
        return QTest::qWaitFor([&] { return login.isDone(); }, 10000) && login.succeeded();
    }

    ~LiveBackend() { slot.setClient(nullptr); }
};

// A session against `server` that puts its client in `slot`, signed in as its demo user, connected and
// holding the user's record; null when it is not so within ten seconds each.
inline std::unique_ptr<Session> signedInSession(DevServerProcess &server, Backend &slot)
{
    auto auth = std::make_shared<FakeAuth>();
    auth->setLoaded(true);
    auth->setSession(QStringLiteral("sess_demo"));
    auth->setUser(
        AuthUser {QStringLiteral("user_demo"), QStringLiteral("Layla"), QStringLiteral("Haddad"), {}});
    for (int i = 0; i < 50; ++i)
        auth->tokenAnswers.push_back(FakeAuth::Answer::token(server.token()));
    Session::Environment environment;
    environment.deploymentUrl = QUrl(server.httpBase());
    environment.httpActionsUrl = QUrl(server.httpBase());
    environment.site = QUrl(server.httpBase());
    environment.publishableKey = QStringLiteral("pk_test_MTI3LjAuMC4xOjgxODck");
    environment.bundleId = QStringLiteral("app.tarnu.test");
    environment.auth = auth;
    environment.backend = &slot;
    environment.makeClient
        = [](const QUrl &url, std::shared_ptr<TokenProvider> tokens) -> std::unique_ptr<BackendClient> {
        return std::make_unique<ConvexClient>(url, std::move(tokens));
    };
    environment.clock = Clock::system();
    environment.openUrl = [](const QUrl &, const std::function<void()> &) {};
    environment.bringToFront = [] {};
    auto session = std::make_unique<Session>(std::move(environment));
    TaskProbe<> started(session->start());
    if (!QTest::qWaitFor([&] { return session->connected(); }, 10000)
        || !QTest::qWaitFor([&] { return session->me()["_id"].isString(); }, 10000))
        return nullptr;
    return session;
}

} // namespace tarnu::testing
