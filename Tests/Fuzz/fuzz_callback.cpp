// Feeds arbitrary text to the sign-in callback handling: the checks a tarnu:// URL must pass, and
// the session that acts on it. "{STATE}" in the input stands for the pending sign-in's state, so
// that inputs can reach the accepted road.
#include <QCoreApplication>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <cstddef>
#include <cstdint>

#include "Platform/AuthService.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Navigation/Routes.h"
#include "Tarnu/Session/BrowserSignIn.h"
#include "Tarnu/Session/Session.h"

using namespace tarnu;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// An authentication service that is never reached: the exchange address below is refused before
// anything is sent, so every accepted callback ends as a failed sign-in without the network.
class NoAuth final : public AuthService {
public:
    void configure(const AuthOptions &) override { }
    bool isLoaded() const override { return true; }
    std::optional<QString> sessionId() const override { return std::nullopt; }
    std::optional<AuthUser> user() const override { return std::nullopt; }
    QCoro::Task<std::optional<QString>> sessionToken(QString, int, bool) override
    {
        throw AuthError(AuthError::Kind::NotSignedIn);
        co_return std::nullopt;
    }
    QCoro::Task<> signInWithTicket(QString) override
    {
        check(false);
        co_return;
    }
    QCoro::Task<> signOut() override { co_return; }
    bool remembersSignIn() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    QUrl opened;
    Session::Environment environment;
    environment.httpActionsUrl = QUrl(QStringLiteral("http://exchange.invalid"));
    environment.site = QUrl(QStringLiteral("https://tarnu.app"));
    environment.auth = std::make_shared<NoAuth>();
    environment.openUrl = [&opened](const QUrl &url, const std::function<void()> &) { opened = url; };
    int fronted = 0;
    environment.bringToFront = [&fronted] { ++fronted; };
    Session session(environment);
    session.signIn(QStringLiteral("oauth_google"));
    const QString state = QUrlQuery(opened).queryItemValue(QStringLiteral("state"));
    check(state.size() == 22);

    QString text = input;
    text.replace(QStringLiteral("{STATE}"), state);
    const QUrl url(text);
    const std::optional<QString> code
        = signin::acceptedCode(url, signin::Pending {QStringLiteral("v"), state});
    if (code) {
        // Only the exact callback address with the pending state, and a code, gets through; the
        // router hands exactly such URLs to the session.
        check(url.scheme() == u"tarnu" && url.host() == u"auth"
            && url.path(QUrl::FullyDecoded) == u"/callback");
        check(!code->isEmpty());
        check(QUrlQuery(url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == state);
        check(routeForUrl(url).kind == UrlRoute::Kind::authCallback);
    }
    check(!signin::acceptedCode(url, std::nullopt));

    session.handleCallback(url);
    check(fronted == (code ? 1 : 0));
    // An accepted callback ends the wait (here with "failed"); a refused one changes nothing.
    check(session.waitingForBrowser() == !code);
    check(session.signInError().has_value() == bool(code));
    // Accepted or not, the same URL never gets through twice.
    session.handleCallback(url);
    check(fronted == (code ? 1 : 0));
    return 0;
}
