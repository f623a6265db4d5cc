// Web links of the product site: the site itself, building a link from an in-site path, and
// copying one to the clipboard with its confirmation toast. (Links open through the opener.)
#pragma once

#include <QString>
#include <QUrl>

#include "Tarnu/Live/Objects.h"

namespace tarnu {

// `site` with `path` appended as path components: exactly one "/" between the site's own path
// and `path`, and a "/" inside `path` separating further components. Every component is
// percent-encoded, so an id holding "?", "#", "%" or a space stays one component of the link and
// can never add a query or a fragment to it.
QUrl siteLink(const QUrl &site, const QString &path);

// Puts the site link of `path` on the clipboard (replacing whatever was there) and shows the
// toast "t.shareModal.linkCopied" with the toasts and copy of `objects`.
void copyLink(const QString &path, const Objects &objects);

namespace Links {

// The product site the links are built on (the build's site unless set; tests set their own).
QUrl site();
void setSite(const QUrl &site);

} // namespace Links

} // namespace tarnu
