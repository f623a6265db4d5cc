// The room record: a space as the signed-in user sees it ("spaces:getById"), and the two rights
// every screen of a space decides with. Pure functions of the record, read afresh on each use.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnu::Room {

// A member counts only when it has the kind read here; anything else reads as missing.

// "currentUserRole" when it is a string ("host", "editor", "commenter"); absent otherwise.
std::optional<QString> role(const JSON &room);
// "isLocked" / "isTrashed" are true only when the member is the bool true.
bool isLocked(const JSON &room);
bool isTrashed(const JSON &room);
// "topic", else the empty text.
QString topic(const JSON &room);
// "participants" when it is an array, else the empty array.
JSON participants(const JSON &room);
// "_id" when it is a string, else the empty text.
QString id(const JSON &room);

// Host or editor (compared exactly) of a space that is neither locked nor in the trash.
bool canEdit(const JSON &room);
// Anyone who may edit, and a commenter of a space that is not locked (the trash is no bar).
bool canComment(const JSON &room);

} // namespace tarnu::Room
