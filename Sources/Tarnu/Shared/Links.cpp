/*
 * Builds product-site links and copies them. siteLink joins a site URL and an in-site path, and
 * copyLink runs Links::site() through it, puts the result on the clipboard and confirms with a
 * toast. Links::site() returns the process-wide override set by Links::setSite, or Config::site()
 * when none is set.
 */
#include "Tarnu/Shared/Links.h"

#include "Tarnu/Base/Opener.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"

#include <QClipboard>
#include <QGuiApplication>

#include <optional>

namespace tarnu {

namespace {

std::optional<QUrl> &siteOverride()
{
    static std::optional<QUrl> s;
    return s;
}

QString encodedComponent(const QString &component)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(component));
}

} // namespace

QUrl siteLink(const QUrl &site, const QString &path)
{
    // Trailing slashes are dropped so the join adds exactly one: a site path "/app/" with path
    // "spaces/a b" gives "/app/spaces/a%20b".
    QString base = site.path(QUrl::FullyEncoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    QStringList components;
    for (const QString &component : path.split(u'/'))
        components << encodedComponent(component);
    QUrl link = site;
    link.setPath(base + u'/' + components.join(u'/'), QUrl::TolerantMode);
    return link;
}

void copyLink(const QString &path, const Objects &objects)
{
    const QUrl link = siteLink(Links::site(), path);
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(link.toString(QUrl::FullyEncoded));
    }
    objects.toasts->show(objects.prefs->copy()[u"t.shareModal.linkCopied"]);
}

namespace Links {

QUrl site()
{
    return siteOverride() ? *siteOverride() : Config::site();
}

void setSite(const QUrl &site)
{
    // An empty URL clears the override, so site() falls back to Config::site().
    siteOverride() = site.isEmpty() ? std::nullopt : std::optional<QUrl>(site);
}

} // namespace Links

} // namespace tarnu
