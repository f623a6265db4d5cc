/*
 * Serves the desktop sign-in flow in two steps. The GET page checks a challenge and a state, then
 * picks the demo subject or a named existing account. It asks the auth service for a one-time code
 * bound to the challenge and returns it with the state in a callback URL, either as a redirect or
 * as plain text. The POST exchange then trades that code plus its verifier for a ticket through
 * the same auth service.
 */
#include "auth/SignInPages.h"

#include <QRegularExpression>
#include <QUrl>

namespace tarnu::devserver {

namespace {

// Title, text and link are HTML-escaped before being placed in the markup. A non-empty link adds a
// continue anchor for browsers that do not follow the redirect.
HttpResponse page(int status, const QString &title, const QString &text, const QString &link = {})
{
    QString html
        = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                         "<body style=\"font-family:sans-serif;margin:4em\"><h1>%1</h1><p>%2</p>")
              .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    if (!link.isEmpty())
        html += QStringLiteral("<p><a href=\"%1\">Continue to Tarnu</a></p>").arg(link.toHtmlEscaped());
    html += QStringLiteral("</body></html>");
    return HttpResponse::text(status, html.toUtf8(), "text/html; charset=utf-8");
}

HttpResponse exchangeError(const QString &error)
{
    return HttpResponse::json(400, {{QStringLiteral("error"), error}});
}

} // namespace

std::optional<HttpResponse> SignInPages::handle(const HttpRequest &request)
{
    // Other methods on the sign-in path, and all other paths, get no response here, so this
    // endpoint leaves them to others.
    if (request.path == QLatin1String("/sign-in/desktop") && request.method == "GET")
        return signInPage(request);
    if (request.path == QLatin1String("/desktop-auth/exchange")) {
        // The exchange path answers a wrong method with a JSON 405 instead of passing the request
        // on.
        if (request.method != "POST")
            return HttpResponse::json(405, {{QStringLiteral("error"), QStringLiteral("method_not_allowed")}});
        return exchange(request);
    }
    return std::nullopt;
}

// Signs the demo user in at once (there is no password on loopback) and sends the browser back to
// the application with a one-time code bound to the challenge.
HttpResponse SignInPages::signInPage(const HttpRequest &request)
{
    // 43 characters from the base64url alphabet: the length of a 32-byte SHA-256 digest encoded
    // without padding.
    static const QRegularExpression s256(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    const QString challenge = request.query.queryItemValue(QStringLiteral("challenge"), QUrl::FullyDecoded);
    const QString state = request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (!s256.match(challenge).hasMatch())
        return page(
            400, QStringLiteral("Sign-in failed"), QStringLiteral("The challenge is missing or malformed."));
    // The state is echoed back unchanged, so it must be between 1 and 512 characters long.
    if (state.isEmpty() || state.size() > 512)
        return page(
            400, QStringLiteral("Sign-in failed"), QStringLiteral("The state is missing or too long."));
    // Without a user parameter the fixture's demo subject signs in; a named user must already have
    // an account.
    QString subject = m_server.db().demoSubject();
    const QString user = request.query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    if (!user.isEmpty()) {
        if (!m_server.auth().hasAccount(user))
            return page(400, QStringLiteral("Sign-in failed"), QStringLiteral("No such user."));
        subject = user;
    }

    QUrlQuery query;
    // Both values are percent-encoded so that characters such as & or = inside them cannot split
    // the callback query.
    query.addQueryItem(QStringLiteral("code"),
        QString::fromLatin1(QUrl::toPercentEncoding(m_server.auth().issueCode(challenge, subject))));
    query.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
    QUrl callback(QStringLiteral("tarnu://auth/callback"));
    callback.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    const QString location = callback.toString(QUrl::FullyEncoded);
    // In callback-in-body mode the URL comes back as a 200 text body instead of a redirect, so a
    // client can read it directly.
    if (m_server.auth().callbackInBody())
        return HttpResponse::text(200, location.toUtf8());
    // The 302 also carries an HTML page linking to the same URL.
    HttpResponse response
        = page(302, QStringLiteral("Signed in"), QStringLiteral("Returning to Tarnu…"), location);
    response.setHeader("Location", location.toUtf8());
    return response;
}

HttpResponse SignInPages::exchange(const HttpRequest &request)
{
    const auto body = request.jsonBody();
    // Both code and verifier must be JSON strings, otherwise the answer is invalid_request. A code
    // that the auth service will not redeem with this verifier gives invalid_grant; both errors
    // are 400.
    if (!body || !body->value(QStringLiteral("code")).isString()
        || !body->value(QStringLiteral("verifier")).isString())
        return exchangeError(QStringLiteral("invalid_request"));
    const auto ticket = m_server.auth().redeemCode(
        body->value(QStringLiteral("code")).toString(), body->value(QStringLiteral("verifier")).toString());
    if (!ticket)
        return exchangeError(QStringLiteral("invalid_grant"));
    return HttpResponse::json(200, {{QStringLiteral("ticket"), *ticket}});
}

} // namespace tarnu::devserver
