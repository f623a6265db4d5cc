// Texts shared between decoded values, so that a repeated text costs no allocation per use.
#pragma once

#include <QString>

#include <string_view>

namespace tarnu::json {

// The member name for these UTF-8 bytes. Short ASCII names are kept for the rest of the run in
// one table for all threads and handed out as QStrings over that permanent storage: no
// allocation, and copies without reference counting. The table has a fixed size; once full, or
// for long or non-ASCII names, a plain QString is made. `ascii` is true when the name is known to
// be ASCII (false may also mean "not checked").
QString memberName(std::string_view utf8, bool &ascii);

// The string value for these UTF-8 bytes. Short ASCII texts seen recently on this thread (a role,
// a status, the id and name of a person who is a member of many spaces) share one QString.
QString stringValue(std::string_view utf8);

} // namespace tarnu::json
