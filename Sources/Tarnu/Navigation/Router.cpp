/*
 * Holds navigation state in one shared Router. Each setter stores its value and always emits the
 * matching signal. go, openPath, open and resetForSignOut build on these setters and check the
 * present state before most writes. go always ends by emitting wentTo, even when the selection was
 * already that destination.
 */
#include "Tarnu/Navigation/Router.h"

#include "Tarnu/Navigation/Routes.h"

namespace tarnu {

Router *Router::shared()
{
    static Router *const router = new Router;
    return router;
}

Router::Router(QObject *parent)
    : SidebarState(parent)
{
}

void Router::setSelection(const std::optional<Destination> &selection)
{
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void Router::setFocusIdea(const std::optional<QString> &ideaId, const std::optional<QString> &blockId)
{
    m_focusIdea = ideaId;
    // A block focus without an idea is dropped.
    m_focusBlock = ideaId ? blockId : std::nullopt;
    Q_EMIT focusIdeaChanged();
}

void Router::setModal(const std::optional<Modal> &modal)
{
    m_modal = modal;
    Q_EMIT modalChanged();
}

void Router::setPane(Pane pane)
{
    m_pane = pane;
    Q_EMIT paneChanged();
}

void Router::setCurrent(const std::optional<CurrentSpace> &current)
{
    m_current = current;
    Q_EMIT currentChanged();
}

void Router::go(const Destination &destination)
{
    if (m_selection != destination)
        setSelection(destination);
    // Opening a space gives the ideas column the arrow keys. Any other destination moves them from
    // the ideas column back to the sidebar and leaves sidebar or content as they were.
    if (destination.isSpace())
        setPane(Pane::ideas);
    else if (m_pane == Pane::ideas)
        setPane(Pane::sidebar);
    Q_EMIT wentTo(destination);
}

void Router::openPath(const QString &text)
{
    const std::optional<PathRoute> route = routeForPath(text);
    if (!route)
        return;
    if (route->writesFocus)
        setFocusIdea(route->focusIdea, route->focusBlock);
    go(route->destination);
}

void Router::open(const QUrl &url)
{
    if (!url.isValid())
        return;
    const UrlRoute route = routeForUrl(url);
    switch (route.kind) {
    // An auth callback changes nothing here. A newSpace link shows today before opening the
    // new-space sheet over it.
    case UrlRoute::Kind::authCallback:
        return;
    case UrlRoute::Kind::newSpace:
        go(Destination::today());
        setModal(Modal::newSpace());
        return;
    case UrlRoute::Kind::path:
        openPath(route.path);
        return;
    }
}

void Router::resetForSignOut()
{
    if (m_selection != Destination::today())
        setSelection(Destination::today());
    if (m_pane == Pane::ideas)
        setPane(Pane::sidebar);
    if (m_focusIdea)
        setFocusIdea(std::nullopt);
    if (m_modal)
        setModal(std::nullopt);
    if (m_current)
        setCurrent(std::nullopt);
}

} // namespace tarnu
