/*
 * Holds the top bar's non-visual actions. One builds a space's web path and copies or opens it.
 * The other assembles the more menu from the room's edit right and, when the hub's cards include
 * the space, the shared space menu without its open and link entries.
 */
#include "Tarnu/Space/SpaceTopBarLogic.h"

#include "Tarnu/Base/Opener.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Shared/Links.h"
#include "Tarnu/Shared/SpaceMenu.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/Records/Room.h"

#include <QPointer>

#include <algorithm>

namespace tarnu::SpaceTopBarLogic {

namespace {
QString spacePath(const QString &spaceId)
{
    return QStringLiteral("spaces/") + spaceId;
}
} // namespace

void copySpaceLink(const QString &spaceId, const Objects &objects)
{
    copyLink(spacePath(spaceId), objects);
}

void openSpaceOnWeb(const QString &spaceId)
{
    Opener::openOwn(siteLink(Links::site(), spacePath(spaceId)));
}

MenuItems moreItems(
    const JSON &room, const QString &spaceId, const Objects &objects, const QList<JSON> &cards)
{
    // The menu texts come from the prefs' current Copy, so titles follow the chosen language.
    const Copy copy = objects.prefs->copy();
    MenuItems items;
    if (Room::canEdit(room)) {
        // Guarded, so the new-idea item does nothing once the commands object is destroyed.
        QPointer<SpaceCommands> target(objects.spaceCommands);
        items << MenuItem(copy[u"t.space.newIdea"],
            [target] {
                if (target)
                    target->send(SpaceCommand::newIdea);
            },
            {.symbol = QStringLiteral("plus.rectangle"), .shortcut = QStringLiteral("⇧⌘N")});
        items << MenuItem::divider();
    }
    items << MenuItem(copy[u"mac.copyLink"], [spaceId, objects] { copySpaceLink(spaceId, objects); },
        {.symbol = QStringLiteral("link")});
    items << MenuItem(
        copy[u"mac.openOnWeb"], [spaceId] { openSpaceOnWeb(spaceId); }, {.symbol = QStringLiteral("safari")});
    const auto card
        = std::find_if(cards.begin(), cards.end(), [&spaceId](const JSON &c) { return c.id() == spaceId; });
    // Without a card for this space there is no space menu to append.
    if (card == cards.end())
        return items;
    // The screen is open already, and its own link items stand above.
    const QStringList left {
        copy[u"t.commandPalette.openSpace"], copy[u"mac.copyLink"], copy[u"mac.openOnWeb"]};
    items << MenuItem::divider();
    for (const MenuItem &item : spaceMenuItems(*card, objects))
        if (!left.contains(item.title))
            items << item;
    return items;
}

} // namespace tarnu::SpaceTopBarLogic
