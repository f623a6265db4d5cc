// The one way a record reader takes a member of a server record: a member counts only when it
// holds the kind of value the reader expects. A record that is no object, a missing member and a
// member of another kind all read as "nothing", never as a converted value.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarnu::Records {

// The member `key` of `record` when it holds a value of `kind`, else null.
JSON member(const JSON &record, const char *key, JSON::Kind kind);
// The same member read in place, for walks over every element of a long list: no copy, no
// lookup index. Null when `record` is no object or holds no such member of `kind`. `key` is
// lower-case ASCII, which no other text is canonically equivalent to, so a plain comparison finds
// what `member` finds.
const JSON *peek(const JSON &record, QLatin1StringView key, JSON::Kind kind);

// The member as a string, a Boolean or a number when it is one, else nothing.
std::optional<QString> text(const JSON &record, const char *key);
std::optional<bool> flag(const JSON &record, const char *key);
std::optional<double> number(const JSON &record, const char *key);

// The string member without surrounding white space; nothing when it is missing, of another
// kind, or blank.
std::optional<QString> trimmedText(const JSON &record, const char *key);
// The member is exactly the Boolean true.
bool isTrue(const JSON &record, const char *key);
// The member is exactly the string `value`.
bool textIs(const JSON &record, const char *key, QStringView value);

// Server numbers that become dates, ids or counts go through these two conversions only: a
// double beyond the target's range has no defined integer value.
//
// A time in milliseconds since 1970 as a whole number: nothing when it is not finite or lies
// beyond ±8.64e15 ms (±100 million days, the widest range a backend date can take).
std::optional<qint64> wholeMs(double ms);
// A number truncated to a whole 64-bit number (ids, counts): nothing when it is not finite or
// does not fit.
std::optional<qint64> whole(double number);

// The member as a time in milliseconds / a date in UTC / a whole number, through the guards above.
std::optional<qint64> msMember(const JSON &record, const char *key);
std::optional<QDateTime> dateMember(const JSON &record, const char *key);
std::optional<qint64> wholeMember(const JSON &record, const char *key);

} // namespace tarnu::Records
