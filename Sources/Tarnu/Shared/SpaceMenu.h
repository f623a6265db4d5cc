// The menu of one space, shared by the sidebar, the space screen and the today page: open it,
// copy or open its web link, pin or unpin, archive, and for its host move it to the trash.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"

namespace tarnu {

class Router;

// The items, built each time the menu opens: titles and toast texts in the copy of
// `objects.prefs`, navigation through `objects.router`, toasts on `objects.toasts`.
MenuItems spaceMenuItems(const JSON &card, const Objects &objects);

namespace SpaceMenu {

// What the archive and trash items do, for callers with their own controls. Leaves the space
// first when it is open, sends the write, and offers an undo that sends the restore. Without a
// backend client nothing could be sent: the failure toast shows and nothing else happens.
void archive(const JSON &card, const Objects &objects);
void moveToTrash(const JSON &card, const Objects &objects);
// Pins an unpinned space and unpins a pinned one. Nothing changes locally: the space moves
// when the overview brings the server's new result.
void togglePin(const JSON &card, const Objects &objects);

} // namespace SpaceMenu

} // namespace tarnu
