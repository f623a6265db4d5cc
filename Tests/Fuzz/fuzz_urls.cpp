// Feeds arbitrary text to the link handling: in-app paths and URLs of the application's scheme.
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Navigation/Routes.h"

using namespace tarnu;

namespace {
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkPath(const QString &text)
{
    const std::optional<PathRoute> route = routeForPath(text);
    if (!route)
        return;
    const Destination &destination = route->destination;
    // The search page is never reached by a path, and a space always has an id.
    check(destination.kind() != Destination::Kind::search);
    check(!destination.isSpace() || !destination.spaceId().isEmpty());
    check(route->writesFocus == destination.isSpace());
    check(destination.isSpace() || !route->focusIdea);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkPath(text);

    const QUrl url(text);
    if (!url.isValid())
        return 0;
    const UrlRoute route = routeForUrl(url);
    if (route.kind == UrlRoute::Kind::path) {
        check(route.path.startsWith(u'/'));
        checkPath(route.path);
    } else if (route.kind == UrlRoute::Kind::authCallback) {
        check(url.host() == u"auth");
    }
    return 0;
}
