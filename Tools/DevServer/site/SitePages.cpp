/*
 * Answers GET requests for a few fixed account and legal pages and for space and idea pages built
 * from the path. Every answer is a small HTML page. Any other method or path returns nullopt,
 * leaving the request unanswered by this endpoint.
 */
#include "site/SitePages.h"

#include <QStringList>

namespace tarnu::devserver {

namespace {

// Title and text are both HTML-escaped, so path segments such as space ids cannot add markup to
// the page.
HttpResponse page(const QString &title, const QString &text)
{
    return HttpResponse::text(200,
        QStringLiteral("<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>%1 · Tarnu</title>"
                       "<h1>%1</h1><p>%2</p><p><small>tarnu-devserver: a stand-in for the web site's page."
                       "</small></p></html>")
            .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
            .toUtf8(),
        "text/html; charset=utf-8");
}

} // namespace

std::optional<HttpResponse> SitePages::handle(const HttpRequest &request)
{
    // Only GET is answered; HEAD and the rest fall through as nullopt.
    if (request.method != "GET")
        return std::nullopt;
    QString path = request.path;
    // Trailing slashes are removed but the root stays: "/terms//" becomes "/terms", "/" remains
    // "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == QLatin1String("/terms"))
        return page(QStringLiteral("Terms of service"), QStringLiteral("The terms of the demo service."));
    if (path == QLatin1String("/privacy"))
        return page(
            QStringLiteral("Privacy"), QStringLiteral("The demo server keeps its data in memory only."));
    if (path == QLatin1String("/settings"))
        return page(
            QStringLiteral("Account settings"), QStringLiteral("Your account, as the web site shows it."));
    // /spaces/<id> and /spaces/<id>/ideas/<id>: the request path is decoded already, so an id may
    // hold any character but "/".
    const QStringList parts = path.mid(1).split(u'/');
    if (parts.value(0) == QLatin1String("spaces") && !parts.value(1).isEmpty()) {
        // Exactly two parts is a space page; four with "ideas" is an idea page; anything else,
        // e.g. "/spaces/s1/other", gives nullopt.
        if (parts.size() == 2)
            return page(QStringLiteral("Space %1").arg(parts[1]), QStringLiteral("The space on the web."));
        if (parts.size() == 4 && parts[2] == QLatin1String("ideas") && !parts[3].isEmpty())
            return page(QStringLiteral("Idea %1").arg(parts[3]),
                QStringLiteral("In space %1, on the web.").arg(parts[1]));
    }
    return std::nullopt;
}

} // namespace tarnu::devserver
