#include "Tarnu/Body/BodyLinks.h"

#include "TarnuCore/Body/BodyModel.h"

namespace tarnu {

bool isOpenableBodyLink(const QUrl &url)
{
    return !Body::linkTarget(JSON(url.toString(QUrl::FullyEncoded))).isEmpty();
}

UrlOpener bodyLinkOpener()
{
    return [open = desktopUrlOpener()](const QUrl &url) {
        if (isOpenableBodyLink(url))
            open(url);
    };
}

} // namespace tarnu
