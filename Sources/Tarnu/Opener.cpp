/*
 * Sends every address to one replaceable handler, falling back to the desktop's URL service when
 * none is set. User content first passes isSafeUserContent.
 */
#include "Tarnu/Opener.h"

#include <QDesktopServices>

namespace tarnu::Opener {

namespace {

Handler &handler()
{
    static Handler h;
    return h;
}

void hand(const QUrl &url)
{
    if (handler())
        handler()(url);
    else
        QDesktopServices::openUrl(url);
}

} // namespace

void openOwn(const QUrl &url)
{
    hand(url);
}

bool isSafeUserContent(const QUrl &url, Mail mail)
{
    // Relative or invalid addresses are refused before the scheme is read.
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so "HTTPS:" counts too.
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"mailto")
        return mail == Mail::allowed && !url.path().isEmpty();
    return false;
}

bool openUserContent(const QUrl &url, Mail mail)
{
    if (!isSafeUserContent(url, mail))
        return false;
    hand(url);
    return true;
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace tarnu::Opener
