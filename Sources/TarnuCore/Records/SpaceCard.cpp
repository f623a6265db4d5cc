/*
 * Reads the few members a space card of the hub needs, each through a guarded check with a quiet
 * default, so a malformed card shows as an ordinary unpinned card.
 */
#include "TarnuCore/Records/SpaceCard.h"

#include "TarnuCore/Records/Member.h"

namespace tarnu::SpaceCard {

QString id(const JSON &card)
{
    return card.id();
}

QString topic(const JSON &card)
{
    return Records::text(card, "topic").value_or(QString());
}

bool isPinned(const JSON &card)
{
    // Any non-null value counts, including false or 0; only a missing or null "pinnedAt" means
    // unpinned.
    return card.isObject() && card.contains("pinnedAt") && !card["pinnedAt"].isNull();
}

bool hasUnread(const JSON &card)
{
    return Records::isTrue(card, "hasUnread");
}

bool isHost(const JSON &card)
{
    // Either key is enough: a card whose "role" or "currentUserRole" is "host" belongs to the
    // host.
    return Records::textIs(card, "role", u"host") || Records::textIs(card, "currentUserRole", u"host");
}

} // namespace tarnu::SpaceCard
