// A session on fakes that tests can sign in and out: the authentication service, the backend
// client (put in the rig's backend slot by the session's start) and a stepped clock; the browser
// and the window handling are recorded instead of done.
//
//     SessionRig rig;
//     rig.signIn();            // phase ready, connected, the fake client in rig.slot
//     rig.pushMe(record);      // "users:getMe" delivers the user's record
//     rig.signOut();
#pragma once

#include <QList>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include "Support/FakeAuth.h"
#include "Support/FakeBackend.h"
#include "Support/SteppedClock.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Session/Session.h"
#include "TarnuCore/Async.h"

#include <functional>
#include <memory>

namespace tarnu::test {

// What differs between the suites' sessions; the defaults are the app's own test build.
struct SessionRigOptions {
    QUrl httpActionsUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
    QUrl site = QUrl(QStringLiteral("https://tarnu.app"));
    QString publishableKey = QStringLiteral("pk_test_key");
    // Mutations resolve as soon as they are sent (with the result set for their name).
    bool autoResolve = true;
};

struct SessionRig {
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    QPointer<FakeBackend> backend;
    QList<QUrl> opened;
    // How the last page opened would tell that no browser took it.
    std::function<void()> notOpened;
    int broughtToFront = 0;
    // Called with each backend client the session makes, before the session uses it.
    std::function<void(FakeBackend &)> onClient;
    // The backend slot the session fills.
    Backend slot;
    std::unique_ptr<Session> session;

    explicit SessionRig(const SessionRigOptions &options = {})
    {
        Session::Environment environment;
        environment.backend = &slot;
        environment.deploymentUrl = QUrl(QStringLiteral("ws://127.0.0.1:1"));
        environment.httpActionsUrl = options.httpActionsUrl;
        environment.site = options.site;
        environment.publishableKey = options.publishableKey;
        environment.bundleId = QStringLiteral("app.tarnu.test");
        environment.auth = auth;
        environment.clock = clock;
        environment.makeClient
            = [this, autoResolve = options.autoResolve](const QUrl &, std::shared_ptr<TokenProvider> tokens) {
                  auto client = std::make_unique<FakeBackend>(std::move(tokens));
                  client->setAutoResolve(autoResolve);
                  if (onClient)
                      onClient(*client);
                  backend = client.get();
                  return std::unique_ptr<BackendClient>(std::move(client));
              };
        environment.openUrl = [this](const QUrl &url, std::function<void()> failed) {
            opened.append(url);
            notOpened = std::move(failed);
        };
        environment.bringToFront = [this] { ++broughtToFront; };
        session = std::make_unique<Session>(std::move(environment));
    }

    ~SessionRig()
    {
        session.reset();
        slot.setClient(nullptr);
    }

    SessionRig(const SessionRig &) = delete;
    SessionRig &operator=(const SessionRig &) = delete;

    static AuthUser ada(const QString &imageUrl = QStringLiteral("https://img.example/ada.png"))
    {
        return AuthUser {
            QStringLiteral("user_1"), QStringLiteral("Ada"), QStringLiteral("Lovelace"), imageUrl};
    }

    // What start-up finds stored: a sign-in for the user.
    void storeSignIn(const AuthUser &user = ada())
    {
        auth->setLoaded(true);
        auth->setSession(QStringLiteral("sess_1"));
        auth->setUser(user);
    }

    // Runs the session's start until it waits on the clock or the backend.
    void startAndSettle()
    {
        fireAndForget(session->start());
        SteppedClock::settle();
    }

    // Starts with no stored sign-in: the phase becomes signed-out.
    void startSignedOut()
    {
        auth->setLoaded(true);
        startAndSettle();
    }

    // Starts with a stored sign-in and connects.
    void signIn(const AuthUser &user = ada())
    {
        storeSignIn(user);
        startAndSettle();
        QTRY_VERIFY(session->connected());
    }

    void pushMe(const JSON &record) { backend->push(QStringLiteral("users:getMe"), record); }

    void signOut()
    {
        fireAndForget(session->signOut());
        QTRY_VERIFY(session->phase() == Session::Phase::signedOut);
    }
};

} // namespace tarnu::test
