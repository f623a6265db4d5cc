// How the client's own windows open a web address: through the desktop's default browser,
// behind a function so that tests can see what would be opened.
#pragma once

#include <QUrl>

#include <functional>

namespace tarnu {

using UrlOpener = std::function<void(const QUrl &)>;

// Hands the address to the desktop; the outcome is not looked at.
UrlOpener desktopUrlOpener();

// The web site's address with one path component appended: "settings", "terms", "privacy".
QUrl siteAddress(const QUrl &site, const QString &component);

} // namespace tarnu
