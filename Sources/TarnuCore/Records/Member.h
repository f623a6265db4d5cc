// The one way a record reader takes a member of a server record: a member counts only when it
// holds the kind of value the reader expects. A record that is no object, a missing member and a
// member of another kind all read as "nothing", never as a converted value.
#pragma once

#include "TarnuCore/JSON.h"

#include <QString>

#include <optional>

namespace tarnu::Records {

// The member `key` of `record` when it holds a value of `kind`, else null.
JSON member(const JSON &record, const char *key, JSON::Kind kind);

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

} // namespace tarnu::Records
