// A client run that signs in against tarnu-devserver the way a user does: an empty keyring, the
// sign-in page loaded by a stand-in for the system browser, which hands the tarnu:// address it
// is sent back to the client. The session's waits and its token refresher run on a stepped clock,
// so that the 45-s refresh comes when told.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

#include "DevServer/DevServerHarness.h"
#include "Support/DevServerSession.h"
#include "Support/MemoryCredentialStore.h"
#include "Support/SteppedClock.h"
#include "Support/TaskProbe.h"
#include "Tarnu/App/AppUrls.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/Session.h"

namespace tarnu::testing {

class LiveSignIn {
public:
    explicit LiveSignIn(DevServerProcess &server)
        : m_server(server)
    {
    }
    ~LiveSignIn() { quit(); }

    Backend backend;
    std::shared_ptr<MemoryCredentialStore> keyring;
    std::shared_ptr<SteppedClock> clock;
    std::unique_ptr<Session> session;

    // A fresh client run with an empty keyring, signed in through the browser as `user` (the
    // demo user when empty) and connected.
    bool launch(const QString &user = {})
    {
        quit();
        keyring = std::make_shared<MemoryCredentialStore>();
        clock = std::make_shared<SteppedClock>();
        Session::Environment environment = devServerEnvironment(m_server.httpBase(), &backend, keyring);
        environment.clock = clock;
        environment.openUrl = [this](const QUrl &page, const std::function<void()> &) { visit(page); };
        environment.bringToFront = [] {};
        session = std::make_unique<Session>(std::move(environment));
        TaskProbe<> started(session->start());
        if (!QTest::qWaitFor(
                [&] {
                    clock->advance(std::chrono::milliseconds(50));
                    return started.isDone();
                },
                10000))
            return false;
        return session->phase() == Session::Phase::signedOut && signIn(user);
    }

    // The browser sign-in, as `user` (the demo user when empty), until the user's record is in.
    bool signIn(const QString &user = {})
    {
        m_user = user;
        session->signIn(QStringLiteral("oauth_google"));
        return QTest::qWaitFor([&] { return session->connected(); }, 10000)
            && QTest::qWaitFor([&] { return session->me()["_id"].isString(); }, 10000);
    }

    // Signs out the way the account menu does, until the sign-in screen would show.
    bool signOut()
    {
        TaskProbe<> out(session->signOut());
        return QTest::qWaitFor([&] { return out.isDone(); }, 10000)
            && session->phase() == Session::Phase::signedOut;
    }

    // The 45-s turn of the token refresher.
    void nextRefresh() { clock->advance(std::chrono::seconds(45)); }

    // The service ends the sign-in (revoked or expired); the client finds out at its next refresh.
    bool endSignIn()
    {
        if (!m_server.post(QStringLiteral("/_test/auth-end-sessions"), {{"forget", false}})
                 .value("ok")
                 .toBool())
            return false;
        nextRefresh();
        return QTest::qWaitFor([&] { return session->phase() == Session::Phase::signedOut; }, 10000);
    }

    // The server holds (or lets go of) what it receives from the connected clients.
    bool stall(bool on, int ms = 0)
    {
        QJsonObject body {{"on", on}};
        if (ms > 0)
            body.insert(QStringLiteral("ms"), ms);
        return m_server.post(QStringLiteral("/_test/stall"), body).value("ok").toBool();
    }

    // How many blocks of `ideaId` carry `text` (a comment's text, or another block's title).
    int blocksWith(const QString &ideaId, const QString &text)
    {
        const QJsonArray blocks
            = m_server.query(QStringLiteral("blocks:getByIdea"), {{QStringLiteral("ideaId"), ideaId}})
                  .toArray();
        int count = 0;
        for (const QJsonValue &block : blocks) {
            const QJsonObject content = block[QStringLiteral("content")].toObject();
            if (content[QStringLiteral("text")].toString() == text
                || content[QStringLiteral("question")].toString() == text
                || content[QStringLiteral("title")].toString() == text)
                ++count;
        }
        return count;
    }

    void quit()
    {
        session.reset();
        backend.setClient(nullptr);
    }

private:
    // The system browser: loads the sign-in page and hands the tarnu:// address it sends back to
    // the client, as the desktop does.
    void visit(QUrl page)
    {
        if (!m_user.isEmpty()) {
            QUrlQuery query(page);
            query.addQueryItem(QStringLiteral("user"), m_user);
            page.setQuery(query);
        }
        QNetworkRequest request(page);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_browser.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QUrl target = QUrl::fromEncoded(reply->rawHeader("Location"));
            if (target.scheme() == u"tarnu")
                openAppUrl(target, Router::shared(), session.get());
        });
    }

    DevServerProcess &m_server;
    QNetworkAccessManager m_browser;
    QString m_user;
};

} // namespace tarnu::testing
