/*
 * Wraps the desktop's address opening in a function value, and builds site addresses by appending
 * one path component after a slash.
 */
#include "Tarnu/App/UrlOpener.h"

#include <QDesktopServices>

namespace tarnu {

UrlOpener desktopUrlOpener()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

QUrl siteAddress(const QUrl &site, const QString &component)
{
    QUrl url = site;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + component);
    return url;
}

} // namespace tarnu
