/*
 * Builds, copies and opens product-site links. Two function-local statics hold the overrides, an
 * opener that replaces the desktop browser and a site that replaces the configured one. Each
 * function reads them when it is called.
 */
#include "Tarnu/Sidebar/Links.h"

#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Session.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include <optional>

namespace tarnu {

namespace {

std::function<void(const QUrl &)> &opener()
{
    static std::function<void(const QUrl &)> o;
    return o;
}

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
    // Trailing slashes of the site's path are dropped, so exactly one slash joins it to `path`. A
    // site path "/app//" with path "space/a b" gives "/app/space/a%20b".
    QString base = site.path(QUrl::FullyEncoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    QStringList components;
    for (const QString &component : path.split(u'/'))
        components << encodedComponent(component);
    QUrl link = site;
    // TolerantMode keeps the percent escapes already made rather than encoding their "%" again.
    link.setPath(base + u'/' + components.join(u'/'), QUrl::TolerantMode);
    return link;
}

void copyLink(const QString &path)
{
    const QUrl link = siteLink(Links::site(), path);
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(link.toString(QUrl::FullyEncoded));
    }
    Toasts::shared()->show(Prefs::shared()->copy()[u"t.shareModal.linkCopied"]);
}

namespace Links {

void open(const QUrl &url)
{
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
}

void setOpener(std::function<void(const QUrl &)> o)
{
    opener() = std::move(o);
}

QUrl site()
{
    return siteOverride() ? *siteOverride() : Config::site();
}

void setSite(const QUrl &site)
{
    // An empty url clears the override, so site() returns Config::site() again.
    siteOverride() = site.isEmpty() ? std::nullopt : std::optional<QUrl>(site);
}

} // namespace Links

} // namespace tarnu
