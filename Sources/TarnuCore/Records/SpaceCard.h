// What the screens read from one space card of the hub's overview. Missing or mistyped members
// fall back quietly: an empty topic, no unread mark, unpinned, not the host.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QString>

namespace tarnu::SpaceCard {

// The card's id (the JSON value's id).
QString id(const JSON &card);
// "topic" when it is a string, else the empty text.
QString topic(const JSON &card);
// An object with a "pinnedAt" member whose value is not null.
bool isPinned(const JSON &card);
// "hasUnread" is exactly the Boolean true.
bool hasUnread(const JSON &card);
// An object whose "role" or "currentUserRole" is exactly "host".
bool isHost(const JSON &card);

} // namespace tarnu::SpaceCard
