/*
 * Builds the menu of one space card and carries out its actions. spaceMenuItems makes the items
 * each time it is called. It captures the card, the id and the Objects bundle by value, and the
 * router through a QPointer, because the actions run after the menu closes. Archive and trash both
 * go through destructive, which checks the connection, leaves the space if it is the router's
 * selection, sends a required write, and shows a toast whose undo sends the opposite mutation.
 * Pinning sends one plain write with no toast of its own.
 */
#include "Tarnu/Shared/SpaceMenu.h"

#include "Tarnu/Base/Opener.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shared/Links.h"
#include "Tarnu/Shared/Write.h"
#include "TarnuCore/Records/SpaceCard.h"

#include <QPointer>

namespace tarnu {

namespace {

// Archive and trash: leave the open space (through `router`, while it is there), send, offer the
// undo.
void destructive(const JSON &card, const Objects &objects, Router *router, const QString &mutation,
    const Args &args, const QString &toastKey, const QString &undoMutation, const Args &undoArgs)
{
    const Copy copy = objects.prefs->copy();
    Toasts *toasts = objects.toasts;
    // Checked before any navigation, so an offline archive or trash never leaves a space it did
    // not change.
    if (!connected(objects)) {
        showWriteFailed(objects);
        return;
    }
    const QString id = SpaceCard::id(card);
    // router is null once the weak pointer has died, and then the navigation is skipped. The
    // selection is compared before the write so the screen leaves the space it is about to lose.
    if (router && router->selection() == Destination::space(id))
        router->go(Destination::today());
    write(objects, {mutation, args}, {.required = true});
    toasts->show(
        Copy::fill(copy[toastKey], {{QStringLiteral("name"), UserTexts::isolate(SpaceCard::topic(card))}}),
        Toasts::Action {copy[u"t.undoToast.action"], [objects, undoMutation, undoArgs] {
                            write(objects, {undoMutation, undoArgs}, {.required = true});
                        }});
}

void archive(const JSON &card, const Objects &objects, Router *router)
{
    const QString id = SpaceCard::id(card);
    destructive(card, objects, router, QStringLiteral("hub:setArchived"),
        {{"spaceId", id}, {"archived", true}}, QStringLiteral("t.hubPage.archived"),
        QStringLiteral("hub:setArchived"), {{"spaceId", id}, {"archived", false}});
}

void moveToTrash(const JSON &card, const Objects &objects, Router *router)
{
    const QString id = SpaceCard::id(card);
    // Archive is undone by the same mutation with archived false, while trash is undone by a
    // separate restore mutation with the same space id.
    destructive(card, objects, router, QStringLiteral("spaces:remove"), {{"spaceId", id}},
        QStringLiteral("t.hubPage.trashed"), QStringLiteral("spaces:restoreSpaceFromTrash"),
        {{"spaceId", id}});
}

} // namespace

namespace SpaceMenu {

void archive(const JSON &card, const Objects &objects)
{
    tarnu::archive(card, objects, objects.router);
}

void moveToTrash(const JSON &card, const Objects &objects)
{
    tarnu::moveToTrash(card, objects, objects.router);
}

void togglePin(const JSON &card, const Objects &objects)
{
    write(objects,
        {QStringLiteral("hub:setPinned"),
            {{"spaceId", SpaceCard::id(card)}, {"pinned", !SpaceCard::isPinned(card)}}});
}

} // namespace SpaceMenu

MenuItems spaceMenuItems(const JSON &card, const Objects &objects)
{
    const Copy copy = objects.prefs->copy();
    Router *router = objects.router;
    const QString id = SpaceCard::id(card);
    const bool pinned = SpaceCard::isPinned(card);
    // The menu's actions run after it closes; the router is held weakly until then.
    const QPointer<Router> weakRouter(router);
    MenuItems items;
    items << MenuItem(copy[u"t.commandPalette.openSpace"],
        [weakRouter, id] {
            if (!weakRouter)
                return;
            weakRouter->setFocusIdea(std::nullopt);
            weakRouter->go(Destination::space(id));
        },
        {.symbol = QStringLiteral("arrow.forward.circle")});
    items << MenuItem(copy[u"mac.copyLink"],
        [id, objects] { copyLink(QStringLiteral("spaces/") + id, objects); },
        {.symbol = QStringLiteral("link")});
    items << MenuItem(copy[u"mac.openOnWeb"],
        [id] { Opener::openOwn(siteLink(Links::site(), QStringLiteral("spaces/") + id)); },
        {.symbol = QStringLiteral("safari")});
    items << MenuItem::divider();
    items << MenuItem(pinned ? copy[u"mac.unpin"] : copy[u"mac.pin"],
        [card, objects] { SpaceMenu::togglePin(card, objects); },
        {.symbol = pinned ? QStringLiteral("pin.slash") : QStringLiteral("pin")});
    // weakRouter.data() is null once the router is gone, and destructive then only writes and
    // shows the toast.
    items << MenuItem(copy[u"mac.archive"],
        [card, objects, weakRouter] { archive(card, objects, weakRouter.data()); },
        {.symbol = QStringLiteral("archivebox")});
    // Only a host's card gets the trash item, behind a divider of its own.
    if (SpaceCard::isHost(card)) {
        items << MenuItem::divider();
        items << MenuItem(copy[u"mac.moveToTrash"],
            [card, objects, weakRouter] { moveToTrash(card, objects, weakRouter.data()); },
            {.symbol = QStringLiteral("trash"), .destructive = true});
    }
    return items;
}

} // namespace tarnu
