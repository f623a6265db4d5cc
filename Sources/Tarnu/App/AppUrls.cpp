/*
 * Hands a URL from the desktop to the session when it is a sign-in callback, and otherwise to the
 * router.
 */
#include "Tarnu/App/AppUrls.h"

#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Navigation/Routes.h"
#include "Tarnu/Session/Session.h"

namespace tarnu {

void openAppUrl(const QUrl &url, Router *router, Session *session)
{
    if (!url.isValid())
        return;
    if (routeForUrl(url).kind == UrlRoute::Kind::authCallback) {
        if (session)
            session->handleCallback(url);
        // A callback never falls through to the router, even when there is no session.
        return;
    }
    if (router)
        router->open(url);
}

} // namespace tarnu
