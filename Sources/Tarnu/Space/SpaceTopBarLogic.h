// What the space screen's top bar does beside what it shows: the items of its more menu, and
// copying or opening the space's web link.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QString>

namespace tarnu::SpaceTopBarLogic {

// The more menu of space `spaceId`: for editors the new-idea item and a divider, then copy link
// and open on web, then (when `cards` holds the space) a divider and the space menu's items
// other than its open and link items.
MenuItems moreItems(
    const JSON &room, const QString &spaceId, const Objects &objects, const QList<JSON> &cards);

// Copies the space's web link (with its toast) / opens it in the browser.
void copySpaceLink(const QString &spaceId, const Objects &objects);
void openSpaceOnWeb(const QString &spaceId);

} // namespace tarnu::SpaceTopBarLogic
