/*
 * Reads the fields of a space card's JSON. A missing or mistyped flag reads as false.
 */
#include "Tarnu/Sidebar/SpaceCard.h"

namespace tarnu::SpaceCard {

QString id(const JSON &card)
{
    return card.id();
}

QString topic(const JSON &card)
{
    return card["topic"].toString();
}

bool isPinned(const JSON &card)
{
    // A card counts as pinned when pinnedAt is present and not null; its value is never read.
    return card.isObject() && card.contains("pinnedAt") && !card["pinnedAt"].isNull();
}

bool hasUnread(const JSON &card)
{
    const JSON unread = card["hasUnread"];
    return unread.isBool() && unread.toBool();
}

bool isHost(const JSON &card)
{
    if (!card.isObject())
        return false;
    const QString host = QStringLiteral("host");
    const JSON role = card["role"];
    const JSON current = card["currentUserRole"];
    // Either field, role or currentUserRole, reading exactly "host" is enough.
    return (role.isString() && role.toString() == host) || (current.isString() && current.toString() == host);
}

} // namespace tarnu::SpaceCard
