// Web links of the product site: building them from an in-site path, copying one to the
// clipboard with its confirmation toast, and opening one in the browser.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace tarnu {

// `site` with `path` appended as path components: exactly one "/" between the site's own path
// and `path`, and a "/" inside `path` separating further components. Every component is
// percent-encoded, so an id holding "?", "#", "%" or a space stays one component of the link and
// can never add a query or a fragment to it.
QUrl siteLink(const QUrl &site, const QString &path);

// Puts the site link of `path` on the clipboard (replacing whatever was there) and shows the
// toast "t.shareModal.linkCopied".
void copyLink(const QString &path);

namespace Links {

// Opens `url` in the default browser; the result is not looked at.
void open(const QUrl &url);
// Tests replace the browser; an empty function restores it.
void setOpener(std::function<void(const QUrl &)> opener);
// The product site the links are built on (the build's site unless set; tests set their own).
QUrl site();
void setSite(const QUrl &site);

} // namespace Links

} // namespace tarnu
