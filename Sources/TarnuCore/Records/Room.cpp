#include "TarnuCore/Records/Room.h"

namespace tarnu::Room {

std::optional<QString> role(const JSON &room)
{
    const JSON value = room[u"currentUserRole"];
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool isLocked(const JSON &room)
{
    return room[u"isLocked"].toBool(false);
}

bool isTrashed(const JSON &room)
{
    return room[u"isTrashed"].toBool(false);
}

QString topic(const JSON &room)
{
    return room[u"topic"].toString();
}

JSON participants(const JSON &room)
{
    const JSON value = room[u"participants"];
    return value.isArray() ? value : JSON::array();
}

QString id(const JSON &room)
{
    return room[u"_id"].toString();
}

bool canEdit(const JSON &room)
{
    if (!room.isObject())
        return false;
    const std::optional<QString> r = role(room);
    const bool writer = r && (*r == u"host" || *r == u"editor");
    return writer && !isLocked(room) && !isTrashed(room);
}

bool canComment(const JSON &room)
{
    if (canEdit(room))
        return true;
    if (!room.isObject())
        return false;
    const std::optional<QString> r = role(room);
    return r && *r == u"commenter" && !isLocked(room);
}

} // namespace tarnu::Room
