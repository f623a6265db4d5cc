/*
 * Builds the context menu for a space card and runs its actions. Archive and trash go through
 * destructive: it checks for a backend client, leaves the space if it is open, sends the write
 * through required, and shows a toast whose undo sends the reverse write. Pin sends through
 * Backend::mutate directly. The menu's closures copy the card, the copy and the id, and hold the
 * router through a QPointer because they run after the menu has closed.
 */
#include "Tarnu/Sidebar/SpaceMenu.h"

#include "Tarnu/Backend.h"
#include "Tarnu/Overlay/Attempt.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Router.h"
#include "Tarnu/Sidebar/Links.h"
#include "TarnuCore/Records/SpaceCard.h"

#include <QPointer>

namespace tarnu {

namespace {

// A write that must reach the backend: without a client it fails, so `attempt` reports it
// instead of a success toast claiming what never happened.
QCoro::Task<> required(QString name, Args args)
{
    // The client is looked up again on every call, including when the undo runs later.
    BackendClient *client = Backend::shared().client();
    if (!client)
        throw BackendError::notConnected();
    co_await client->mutate(std::move(name), std::move(args));
}

// Archive and trash: leave the open space, send, offer the undo.
void destructive(const JSON &card, const Copy &copy, Router *router, const QString &mutation,
    const Args &args, const QString &toastKey, const QString &undoMutation, const Args &undoArgs)
{
    // Checking first stops the view from leaving the space and offering an undo for a write that
    // cannot be sent.
    if (!Backend::shared().client()) {
        Toasts::shared()->show(copy[u"mac.failed"]);
        return;
    }
    const QString id = SpaceCard::id(card);
    // If the space being removed is the one open, the view goes to Today; with a null router this
    // step is skipped.
    if (router && router->selection() == Destination::space(id))
        router->go(Destination::today());
    // The success toast does not wait for the write's answer; it shows as soon as the write is
    // started.
    attempt(required(mutation, args));
    Toasts::shared()->show(Copy::fill(copy[toastKey], {{QStringLiteral("name"), SpaceCard::topic(card)}}),
        Toasts::Action {copy[u"t.undoToast.action"],
            [undoMutation, undoArgs] { attempt(required(undoMutation, undoArgs)); }});
}

} // namespace

namespace SpaceMenu {

void archive(const JSON &card, const Copy &copy, Router *router)
{
    const QString id = SpaceCard::id(card);
    // Undoing an archive sends the same mutation with archived set to false.
    destructive(card, copy, router, QStringLiteral("hub:setArchived"), {{"spaceId", id}, {"archived", true}},
        QStringLiteral("t.hubPage.archived"), QStringLiteral("hub:setArchived"),
        {{"spaceId", id}, {"archived", false}});
}

void moveToTrash(const JSON &card, const Copy &copy, Router *router)
{
    const QString id = SpaceCard::id(card);
    // Undoing a trash sends a different mutation, the restore, with only the id.
    destructive(card, copy, router, QStringLiteral("spaces:remove"), {{"spaceId", id}},
        QStringLiteral("t.hubPage.trashed"), QStringLiteral("spaces:restoreSpaceFromTrash"),
        {{"spaceId", id}});
}

void togglePin(const JSON &card)
{
    // The new pinned value is the opposite of the card as it was captured, that is, its state when
    // the menu was built.
    attempt(Backend::mutate(QStringLiteral("hub:setPinned"),
        {{"spaceId", SpaceCard::id(card)}, {"pinned", !SpaceCard::isPinned(card)}}));
}

} // namespace SpaceMenu

MenuItems spaceMenuItems(const JSON &card, const Copy &copy, Router *router)
{
    const QString id = SpaceCard::id(card);
    const bool pinned = SpaceCard::isPinned(card);
    // The menu's actions run after it closes; the router is held weakly until then.
    const QPointer<Router> weakRouter(router);
    MenuItems items;
    items << MenuItem(copy[u"t.commandPalette.openSpace"],
        [weakRouter, id] {
            if (!weakRouter)
                return;
            // The focused idea is cleared before going to the space.
            weakRouter->setFocusIdea(std::nullopt);
            weakRouter->go(Destination::space(id));
        },
        {.symbol = QStringLiteral("arrow.forward.circle")});
    items << MenuItem(copy[u"mac.copyLink"], [id] { copyLink(QStringLiteral("spaces/") + id); },
        {.symbol = QStringLiteral("link")});
    items << MenuItem(copy[u"mac.openOnWeb"],
        [id] { Links::open(siteLink(Links::site(), QStringLiteral("spaces/") + id)); },
        {.symbol = QStringLiteral("safari")});
    items << MenuItem::divider();
    items << MenuItem(pinned ? copy[u"mac.unpin"] : copy[u"mac.pin"], [card] { SpaceMenu::togglePin(card); },
        {.symbol = pinned ? QStringLiteral("pin.slash") : QStringLiteral("pin")});
    items << MenuItem(copy[u"mac.archive"],
        [card, copy, weakRouter] { SpaceMenu::archive(card, copy, weakRouter.data()); },
        {.symbol = QStringLiteral("archivebox")});
    // Only a host of the space is offered Move to Trash.
    if (SpaceCard::isHost(card)) {
        items << MenuItem::divider();
        items << MenuItem(copy[u"mac.moveToTrash"],
            [card, copy, weakRouter] { SpaceMenu::moveToTrash(card, copy, weakRouter.data()); },
            {.symbol = QStringLiteral("trash"), .destructive = true});
    }
    return items;
}

} // namespace tarnu
