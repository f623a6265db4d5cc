/*
 * Reads a space record's members with the Records readers and derives the two rights from them:
 * canEdit from the role, the lock and the trash, and canComment from canEdit plus the commenter
 * role. Every check reads the record again, so a newer record changes the answer at once.
 */
#include "TarnuCore/Records/Room.h"

#include "TarnuCore/Records/Member.h"

namespace tarnu::Room {

std::optional<QString> role(const JSON &room)
{
    return Records::text(room, "currentUserRole");
}

bool isLocked(const JSON &room)
{
    return Records::isTrue(room, "isLocked");
}

bool isTrashed(const JSON &room)
{
    return Records::isTrue(room, "isTrashed");
}

QString topic(const JSON &room)
{
    return Records::text(room, "topic").value_or(QString());
}

JSON participants(const JSON &room)
{
    const JSON value = Records::member(room, "participants", JSON::Kind::Array);
    return value.isArray() ? value : JSON::array();
}

QString id(const JSON &room)
{
    return Records::text(room, "_id").value_or(QString());
}

bool canEdit(const JSON &room)
{
    // A record that is no object grants nothing.
    if (!room.isObject())
        return false;
    const std::optional<QString> r = role(room);
    const bool writer = r && (*r == u"host" || *r == u"editor");
    return writer && !isLocked(room) && !isTrashed(room);
}

bool canComment(const JSON &room)
{
    // An editor or host passes through canEdit; otherwise only a commenter gets in and the trash
    // is not checked, so a host of a trashed space cannot comment while a commenter of it still
    // can.
    if (canEdit(room))
        return true;
    if (!room.isObject())
        return false;
    const std::optional<QString> r = role(room);
    return r && *r == u"commenter" && !isLocked(room);
}

} // namespace tarnu::Room
