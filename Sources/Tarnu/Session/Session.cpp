#include "Tarnu/Session/Session.h"

#include "Tarnu/Base/Opener.h"

#include "Platform/AuthClient.h"
#include "Platform/AuthService.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Tarnu/Base/Clock.h"
#include "Tarnu/Commands/MainWindowFront.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/ClerkAuth.h"
#include "TarnuCore/Async.h"

#include "TarnuBuildConfig.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>

namespace tarnu {

using namespace std::chrono_literals;

namespace {

constexpr auto kStartPoll = 50ms;
constexpr int kStartPolls = 100;
constexpr auto kFirstRetry = 1s;
constexpr auto kLongestRetry = 30s;

QUrl buildUrl(const char *text)
{
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

} // namespace

const QUrl &Config::site()
{
    static const QUrl site = buildUrl(build::kSiteUrl);
    return site;
}

Session::Environment Session::Environment::live()
{
    Environment environment;
    environment.deploymentUrl = buildUrl(build::kDeploymentUrl);
    environment.httpActionsUrl = buildUrl(build::kHttpActionsUrl);
    environment.site = Config::site();
    environment.publishableKey = QString::fromUtf8(build::kAuthPublishableKey);
    environment.bundleId = QString::fromUtf8(build::kBundleId);
    AuthClientOptions authOptions;
    authOptions.baseUrl = buildUrl(build::kAuthBaseUrl);
    environment.auth = std::make_shared<AuthClient>(std::move(authOptions));
    environment.makeClient = [](const QUrl &deploymentUrl,
                                 std::shared_ptr<TokenProvider> tokens) -> std::unique_ptr<BackendClient> {
        return std::make_unique<ConvexClient>(deploymentUrl, std::move(tokens));
    };
    environment.clock = Clock::system();
    environment.openUrl = [](const QUrl &page, std::function<void()> notOpened) {
        Opener::openOwn(page, std::move(notOpened));
    };
    environment.bringToFront = &bringMainWindowForward;
    return environment;
}

Session *Session::shared()
{
    static Session *const session = new Session(Environment::live());
    return session;
}

Session::Session(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_network(new QNetworkAccessManager(this))
    , m_drafts(new Drafts(this))
{
    if (!m_environment.clock)
        m_environment.clock = Clock::system();
    if (!m_environment.backend)
        m_environment.backend = &Backend::shared();
    m_auth = std::make_shared<ClerkAuth>(m_environment.auth.get(), m_environment.clock);
    if (AuthService *service = m_environment.auth.get()) {
        QObject::connect(service, &AuthService::signInNotRemembered, this, [this] {
            if (m_signInNotRemembered)
                return;
            m_signInNotRemembered = true;
            Q_EMIT signInNotRememberedChanged();
        });
        QObject::connect(service, &AuthService::sessionChanged, this, &Session::followAuthSession);
        QObject::connect(service, &AuthService::loadedChanged, this, &Session::followAuthSession);
    }
}

Session::~Session()
{
    // An exchange still under way ends here; its task sees m_closing and stops.
    m_closing = true;
    const QSet<QNetworkReply *> exchanges = m_exchanges;
    for (QNetworkReply *reply : exchanges)
        reply->abort();
    m_auth->logOut();
}

// ---- Start-up and connection -----------------------------------------------------------------

QCoro::Task<> Session::start()
{
    if (m_phase != Phase::starting || m_environment.backend->client())
        co_return;
    const QPointer<Session> self(this);
    AuthService *service = m_environment.auth.get();

    AuthOptions options;
    options.publishableKey = m_environment.publishableKey;
    options.keychainService = m_environment.bundleId;
    options.redirectUrl = m_environment.bundleId + QStringLiteral("://callback");
    options.callbackScheme = m_environment.bundleId;
    options.logErrorsOnly = true;
    service->configure(options);

    // Stored before the first wait, so that a second start() made meanwhile returns at once.
    std::unique_ptr<BackendClient> client;
    try {
        client = m_environment.makeClient(m_environment.deploymentUrl, m_auth);
    } catch (const std::exception &e) {
        // A deployment address the client refuses (plain text to another machine) is a mistake
        // in the build's configuration: nothing could ever connect. Say so, and never show the
        // user a signed-in client that stays empty.
        qCritical("The backend client refused the deployment address %s: %s",
            qUtf8Printable(m_environment.deploymentUrl.toDisplayString()), e.what());
        m_clientRefused = true;
        setSignInError(QStringLiteral("failed"));
        setPhase(Phase::signedOut);
        co_return;
    }
    m_environment.backend->setClient(std::move(client));

    for (int poll = 0; poll < kStartPolls && !service->isLoaded() && !service->hasSession(); ++poll) {
        const Completion<> pause = m_environment.clock->sleep(kStartPoll);
        co_await pause;
        if (!self)
            co_return;
    }

    if (!service->hasSession()) {
        setPhase(Phase::signedOut);
        co_return;
    }
    setPhase(Phase::ready);
    fireAndForget(connect());
}

QCoro::Task<> Session::connect()
{
    const QPointer<Session> self(this);
    if (!m_environment.backend->client())
        co_return;
    // A sign-out ends every run that began before it. Runs are otherwise independent: a newer one
    // (after a new sign-in) does not stop an older one that is pausing.
    const quint64 run = ++m_connectRuns;
    const quint64 signOuts = m_signOuts;
    std::chrono::milliseconds delay = kFirstRetry;
    for (;;) {
        bool loggedIn = false;
        try {
            BackendClient *client = m_environment.backend->client();
            QCoro::Task<> logIn = client->logIn();
            co_await logIn;
            loggedIn = true;
        } catch (...) {
        }
        if (!self)
            co_return;

        if (m_signOuts != signOuts) {
            // Logged in while the sign-out was under way (it had already logged the client out):
            // the client must not go on as the user who left, unless a newer sign-in owns it.
            if (loggedIn && run == m_connectRuns) {
                if (BackendClient *client = m_environment.backend->client())
                    fireAndForget(client->logOut());
            }
            co_return;
        }

        if (loggedIn) {
            setConnected(true);
            watchMe();
            fireAndForget(afterConnect());
            co_return;
        }

        // The one way out besides success: the service has settled and holds no sign-in.
        AuthService *service = m_environment.auth.get();
        if (service->isLoaded() && !service->hasSession()) {
            // The session this client started with is gone: the service ended it.
            letGoOfUser(true);
            setSignInError(QStringLiteral("ended"));
            setPhase(Phase::signedOut);
            co_return;
        }
        const Completion<> pause = m_environment.clock->sleep(delay);
        co_await pause;
        if (!self || m_signOuts != signOuts)
            co_return;
        delay = std::min<std::chrono::milliseconds>(delay * 2, kLongestRetry);
    }
}

QCoro::Task<> Session::afterConnect()
{
    const QPointer<Session> self(this);
    try {
        QCoro::Task<JSON> ensure
            = m_environment.backend->call<JSON>(QStringLiteral("users:ensureUser"), Args());
        co_await ensure;
    } catch (...) {
    }
    if (!self)
        co_return;
    QCoro::Task<> sync = syncProfile();
    co_await sync;
}

void Session::watchMe()
{
    BackendClient *client = m_environment.backend->client();
    if (!client)
        return;
    const QPointer<Session> self(this);
    // The stream's end is ignored: the last record stays and nothing subscribes again.
    m_meWatch = client->subscribe(QStringLiteral("users:getMe"), std::nullopt, [self](const JSON &me) {
        if (!self)
            return;
        // Drafts kept across an ended sign-in belong to the user who typed them.
        if (me["_id"].isString())
            self->m_drafts->setOwner(me["_id"].toString());
        self->setMe(me);
    });
}

QCoro::Task<> Session::syncProfile()
{
    const std::optional<AuthUser> user = m_environment.auth->user();
    if (!user)
        co_return;
    // Present names in order, joined by one space; an empty first name still takes its place.
    QStringList names;
    if (user->firstName)
        names << *user->firstName;
    if (user->lastName)
        names << *user->lastName;
    const QString name = names.join(u' ');

    Args args;
    if (!name.isEmpty())
        args.insert(QStringLiteral("name"), name);
    if (!user->imageUrl.isEmpty())
        args.insert(QStringLiteral("imageUrl"), user->imageUrl);
    BackendClient *client = m_environment.backend->client();
    if (!client)
        co_return;
    try {
        QCoro::Task<> sync = client->mutate(QStringLiteral("users:syncCurrentUserProfile"), std::move(args));
        co_await sync;
    } catch (...) {
    }
}

QCoro::Task<> Session::signOut()
{
    const QPointer<Session> self(this);
    ++m_signOuts;
    m_signingOut = true;
    letGoOfUser(false);
    if (BackendClient *client = m_environment.backend->client()) {
        try {
            QCoro::Task<> logOut = client->logOut();
            co_await logOut;
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    try {
        const std::shared_ptr<AuthService> service = m_environment.auth;
        QCoro::Task<> serviceSignOut = service->signOut();
        co_await serviceSignOut;
    } catch (...) {
    }
    if (!self)
        co_return;
    m_signingOut = false;
    m_meWatch.cancel();
    setMe(JSON());
    setConnected(false);
    setPhase(Phase::signedOut);
    resetSharedState();
}

// The authentication service has settled and no longer holds the session this client is signed
// in with: it was revoked or expired, or the service forgot it. The user is told and asked to sign
// in again, instead of going on as nobody. A failed refresh while the session still stands
// changes nothing here: the service keeps the session and the client its last token.
void Session::followAuthSession()
{
    const AuthService *service = m_environment.auth.get();
    // Before the first log-in, connect()'s own stop rule sees it at its next attempt.
    if (m_phase != Phase::ready || !m_connected || m_signingOut || !service || !service->isLoaded()
        || service->hasSession())
        return;
    endSignIn();
}

void Session::endSignIn()
{
    ++m_signOuts; // connect runs under way stop
    letGoOfUser(true);
    if (BackendClient *client = m_environment.backend->client())
        fireAndForget(client->logOut());
    m_meWatch.cancel();
    setMe(JSON());
    setConnected(false);
    setSignInError(QStringLiteral("ended"));
    setPhase(Phase::signedOut);
    resetSharedState();
}

// Writes still on their way were sent as the user who is leaving: they fail now, with their toast,
// and what they carried goes back to the drafts, which keep it for that user's return (another user
// who signs in next drops it). When the sign-in ends without the user asking, what the open boxes
// hold unsent is kept the same way: the user did nothing to discard it.
void Session::letGoOfUser(bool keepOpenBoxes)
{
    m_drafts->hold();
    if (keepOpenBoxes)
        m_drafts->gather();
    m_environment.backend->failUnanswered();
}

// What the next user of this run must not inherit from the previous one.
void Session::resetSharedState()
{
    if (m_hub)
        m_hub->reset();
    if (m_router)
        m_router->resetForSignOut();
}

// ---- Browser sign-in --------------------------------------------------------------------------

QString Session::random(int count)
{
    return signin::random(count);
}

void Session::signIn(std::optional<QString> provider)
{
    const QString verifier = random(32);
    const QString state = random(16);
    const QString challenge = signin::challenge(verifier);
    m_pending = signin::Pending {verifier, state};
    setSignInError(std::nullopt);
    const std::optional<QUrl> page = signin::signInPageUrl(m_environment.site, provider, challenge, state);
    if (!page)
        return;
    setUnopenedPage(std::nullopt);
    setWaitingForBrowser(true);
    if (m_environment.openUrl) {
        // Told only while this sign-in still waits for its browser.
        m_environment.openUrl(*page, [this, guard = QPointer<Session>(this), state, address = *page] {
            if (guard && m_waitingForBrowser && m_pending && m_pending->state == state)
                setUnopenedPage(address);
        });
    }
}

void Session::cancelSignIn()
{
    m_pending.reset();
    setWaitingForBrowser(false);
}

void Session::attach(Router *router, Hub *hub)
{
    m_router = router;
    if (hub) {
        m_hub = hub;
        const QPointer<Session> self(this);
        hub->setConnectedCheck([self] { return self && self->connected(); });
        if (m_connected)
            hub->start();
    }
}

void Session::handleCallback(const QUrl &url)
{
    const std::optional<QString> code = signin::acceptedCode(url, m_pending);
    if (!code)
        return;
    // Cleared before the exchange starts: a repeated callback finds nothing pending.
    const QString verifier = m_pending->verifier;
    m_pending.reset();
    if (m_environment.bringToFront)
        m_environment.bringToFront();
    fireAndForget(redeem(*code, verifier));
}

QCoro::Task<> Session::redeem(QString code, QString verifier)
{
    const QPointer<Session> self(this);
    bool signedIn = false;
    // The verifier leaves only over TLS, or to this machine.
    if (isSecureOrLoopback(m_environment.httpActionsUrl)) {
        QNetworkReply *reply = m_network->post(
            signin::exchangeRequest(m_environment.httpActionsUrl), signin::exchangeBody(code, verifier));
        m_exchanges.insert(reply);
        co_await reply;
        reply->deleteLater();
        if (!self || m_closing)
            co_return;
        m_exchanges.remove(reply);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const std::optional<QString> ticket = signin::ticketFrom(status, reply->readAll());
        if (ticket) {
            try {
                const std::shared_ptr<AuthService> service = m_environment.auth;
                QCoro::Task<> ticketSignIn = service->signInWithTicket(*ticket);
                co_await ticketSignIn;
                signedIn = true;
            } catch (...) {
            }
            if (!self)
                co_return;
        }
    }

    if (signedIn && !m_clientRefused) {
        setPhase(Phase::ready);
        fireAndForget(connect());
        setWaitingForBrowser(false);
    } else {
        // No detail of the failure is kept or shown.
        setSignInError(QStringLiteral("failed"));
        setPhase(Phase::signedOut);
        setWaitingForBrowser(false);
    }
}

// ---- Published state ---------------------------------------------------------------------------
// Observers are told on every set, even of an equal value.

void Session::setPhase(Phase phase)
{
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void Session::setWaitingForBrowser(bool waiting)
{
    if (!waiting)
        setUnopenedPage(std::nullopt);
    m_waitingForBrowser = waiting;
    Q_EMIT waitingForBrowserChanged();
}

void Session::setUnopenedPage(std::optional<QUrl> page)
{
    if (m_unopenedPage == page)
        return;
    m_unopenedPage = std::move(page);
    Q_EMIT unopenedPageChanged();
}

void Session::setSignInError(std::optional<QString> error)
{
    m_signInError = std::move(error);
    Q_EMIT signInErrorChanged();
}

void Session::setMe(const JSON &me)
{
    m_me = me;
    Q_EMIT meChanged();
}

void Session::setConnected(bool connected)
{
    m_connected = connected;
    Q_EMIT connectedChanged();
    // The hub's lists live with the connection; sign-out resets them (resetSharedState).
    if (m_connected && m_hub)
        m_hub->start();
}

} // namespace tarnu
