// Whether a user is signed in and the backend client connected, and everything that leads there:
// start-up, the browser sign-in, connecting with back-off, the user's record, signing out.
#pragma once

#include "Platform/BackendClient.h"
#include "Tarnu/Session/BrowserSignIn.h"
#include "Tarnu/Session/Drafts.h"
#include "TarnuCore/JSON/JSON.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarnu {

class AuthService;
class Backend;
class Hub;
class Router;
class ClerkAuth;
class Clock;

// Addresses fixed when the application is built.
struct Config {
    // The product web site: the base of the sign-in page and of the terms, privacy, settings and
    // share links.
    static const QUrl &site();
};

class Session final : public QObject {
    Q_OBJECT
public:
    enum class Phase { starting, signedOut, ready };
    Q_ENUM(Phase)

    Q_PROPERTY(tarnu::Session::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY waitingForBrowserChanged)
    Q_PROPERTY(std::optional<QString> signInError READ signInError NOTIFY signInErrorChanged)
    Q_PROPERTY(tarnu::JSON me READ me NOTIFY meChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(bool signInNotRemembered READ signInNotRemembered NOTIFY signInNotRememberedChanged)

    // What the session is built from; the application uses `live()`, tests put in fakes.
    struct Environment {
        QUrl deploymentUrl;
        QUrl httpActionsUrl;
        QUrl site;
        QString publishableKey;
        QString bundleId;
        std::shared_ptr<AuthService> auth;
        std::function<std::unique_ptr<BackendClient>(
            const QUrl &deploymentUrl, std::shared_ptr<TokenProvider>)>
            makeClient;
        std::shared_ptr<Clock> clock;
        // The backend slot the session's start-up fills with the client; the application's own
        // when left null.
        Backend *backend = nullptr;
        // Opens a page in the default browser; calls `notOpened` (perhaps some seconds later) when
        // no browser took it.
        std::function<void(const QUrl &page, std::function<void()> notOpened)> openUrl;
        // Brings the application to the front, ahead of other applications.
        std::function<void()> bringToFront;

        // The build's addresses, the frontend API client over the keyring, the sync client, real
        // time, the desktop's browser and the router's window handling.
        static Environment live();
    };

    // The one session of the run, created on first use with the live environment. It takes the
    // router's sign-in callbacks and tells the hub whether it is connected.
    static Session *shared();

    explicit Session(Environment environment, QObject *parent = nullptr);
    ~Session() override;

    Phase phase() const { return m_phase; }
    bool waitingForBrowser() const { return m_waitingForBrowser; }
    // "failed" after a browser sign-in failed, "ended" after the authentication service ended the
    // sign-in (revoked, expired, or forgotten by the service); kept until the next sign-in starts.
    const std::optional<QString> &signInError() const { return m_signInError; }
    // The sign-in page that no browser could open, while its sign-in waits: the user may open it
    // in a browser by hand. Absent otherwise.
    const std::optional<QUrl> &unopenedPage() const { return m_unopenedPage; }
    // The user's record as "users:getMe" last delivered it; null when signed out.
    const JSON &me() const { return m_me; }
    // True from the first successful log-in of the backend client until sign-out.
    bool connected() const { return m_connected; }
    // True once this run's sign-in could not be kept in the keyring: it will not survive a restart.
    bool signInNotRemembered() const { return m_signInNotRemembered; }

    // Runs once per run: sets up the authentication service and the backend client, waits up to
    // 5 s for a stored sign-in, then shows the sign-in screen or connects.
    QCoro::Task<> start();
    // Logs the backend client out, signs out of the authentication service and forgets the user.
    QCoro::Task<> signOut();

    // Opens the site's sign-in page in the browser ("oauth_google", "oauth_apple").
    void signIn(std::optional<QString> provider);
    // Abandons the browser sign-in; an exchange already under way goes on.
    void cancelSignIn();
    // A URL of the app's scheme with the host "auth": completes the pending sign-in when it is its
    // callback, and is ignored otherwise.
    void handleCallback(const QUrl &url);
    // Joins the session to the app's router and hub, both reset at sign-out so that the next user
    // inherits nothing. The session alone starts the hub's lists: at once when it is connected
    // now, else whenever it connects. Either may be null.
    void attach(Router *router, Hub *hub);

    // What the user typed into comment boxes and sheets whose writes are on their way, came back,
    // or were left unsent when the sign-in ended; kept for the same user's next sign-in.
    Drafts *drafts() const { return m_drafts; }

    // The token provider handed to the backend client.
    const std::shared_ptr<ClerkAuth> &auth() const { return m_auth; }
    AuthService *authService() const { return m_environment.auth.get(); }

Q_SIGNALS:
    void phaseChanged();
    void waitingForBrowserChanged();
    void signInErrorChanged();
    void unopenedPageChanged();
    void meChanged();
    void connectedChanged();
    void signInNotRememberedChanged();

private:
    QCoro::Task<> connect();
    void watchMe();
    QCoro::Task<> syncProfile();
    QCoro::Task<> afterConnect();
    QCoro::Task<> redeem(QString code, QString verifier);
    static QString random(int count);
    void resetSharedState();
    void followAuthSession();
    void endSignIn();
    void letGoOfUser(bool keepOpenBoxes);

    void setPhase(Phase phase);
    void setWaitingForBrowser(bool waiting);
    void setUnopenedPage(std::optional<QUrl> page);
    void setSignInError(std::optional<QString> error);
    void setMe(const JSON &me);
    void setConnected(bool connected);

    Environment m_environment;
    // The hub joined by `attach`: reset at sign-out.
    QPointer<Hub> m_hub;
    QPointer<Router> m_router;
    QNetworkAccessManager *m_network;
    QSet<QNetworkReply *> m_exchanges;
    bool m_closing = false;

    Phase m_phase = Phase::starting;
    bool m_waitingForBrowser = false;
    std::optional<QString> m_signInError;
    std::optional<QUrl> m_unopenedPage;
    bool m_clientRefused = false; // the deployment address was refused at start: nothing connects
    JSON m_me;
    bool m_connected = false;
    bool m_signInNotRemembered = false;
    std::optional<signin::Pending> m_pending;
    std::shared_ptr<ClerkAuth> m_auth;
    Subscription m_meWatch;
    Drafts *m_drafts;
    // Between the start and the end of signOut(): the service's own sign-out is not an ended one.
    bool m_signingOut = false;
    // Sign-outs begun and connect runs started: a run stops at a sign-out that began after it.
    quint64 m_signOuts = 0;
    quint64 m_connectRuns = 0;
};

} // namespace tarnu
