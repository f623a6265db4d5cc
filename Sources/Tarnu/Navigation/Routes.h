// What an in-app path or a URL of the application's scheme asks for, read the way RFC 3986 reads
// a URL reference. Pure functions: the router acts on what they answer.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

#include "Tarnu/Navigation/Destination.h"

namespace tarnu {

// What an in-app path asks for.
struct PathRoute {
    Destination destination;
    // Paths into a space always write `focusIdea` (nil when the path names no idea) before going
    // there, so an earlier focus does not leak into the new space; other paths leave it alone.
    bool writesFocus = false;
    std::optional<QString> focusIdea;
    // The block of that idea the path points at: its "block" query item.
    std::optional<QString> focusBlock;

    friend bool operator==(const PathRoute &, const PathRoute &) = default;
};

// Resolves an in-app path with an optional query ("/spaces/a/ideas/b", "/inbox", "/spaces/a?idea=b",
// "/spaces/a/ideas/b?block=c").
// Returns nothing when the text is not a URL reference, in which case nothing should happen.
std::optional<PathRoute> routeForPath(const QString &text);

// What a URL of the application's scheme asks for.
struct UrlRoute {
    enum class Kind { authCallback, newSpace, path };
    Kind kind = Kind::path;
    // For `path`: the in-app path, followed by "?" and the query text when the URL has a query.
    QString path;

    friend bool operator==(const UrlRoute &, const UrlRoute &) = default;
};

UrlRoute routeForUrl(const QUrl &url);

} // namespace tarnu
