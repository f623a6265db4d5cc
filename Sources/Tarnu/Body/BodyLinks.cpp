/*
 * A body link counts as openable only when the model finds a target for it and the user-content
 * opener accepts it, mail included.
 */
#include "Tarnu/Body/BodyLinks.h"

#include "TarnuCore/Body/BodyModel.h"

namespace tarnu {

bool isOpenableBodyLink(const QUrl &url)
{
    return !Body::linkTarget(JSON(url.toString(QUrl::FullyEncoded))).isEmpty()
        && Opener::isSafeUserContent(url, Opener::Mail::allowed);
}

UrlOpener bodyLinkOpener()
{
    return [](const QUrl &url) {
        if (isOpenableBodyLink(url))
            Opener::openUserContent(url, Opener::Mail::allowed);
    };
}

} // namespace tarnu
