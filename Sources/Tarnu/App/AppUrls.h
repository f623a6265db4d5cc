// Where a URL of the application's scheme goes when the desktop hands one over (a launch, a second
// start, the browser after sign-in).
#pragma once

#include <QUrl>

namespace tarnu {

class Router;
class Session;

// A sign-in callback goes to the session only; any other URL to the router. Either may be null.
void openAppUrl(const QUrl &url, Router *router, Session *session);

} // namespace tarnu
