// The idea record: one element of a space's idea list ("ideas:getBySpace"), read member by member.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnu::Idea {

// The idea's identity for selection, ordering and every write: the first string among "_id",
// "id" and "key", else the record's raw text.
inline QString id(const JSON &idea)
{
    return idea.id();
}
// "title" when it is a string (possibly empty); absent otherwise.
std::optional<QString> title(const JSON &idea);
// "status" when it is a string, else "open".
QString status(const JSON &idea);
// "description", "authorName", "authorImageUrl" when strings, else the empty text.
QString description(const JSON &idea);
QString authorName(const JSON &idea);
QString authorImageUrl(const JSON &idea);

// The elements of a list result; anything that is not an array (no value yet included) is empty.
QList<JSON> list(const std::optional<JSON> &result);
// The ids of a list result in order; anything that is not an array gives none.
QStringList ids(const std::optional<JSON> &result);
QStringList ids(const QList<JSON> &ideas);

} // namespace tarnu::Idea
