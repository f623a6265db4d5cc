/*
 * Holds the guarded readers behind every record type: each looks a key up, checks the value's
 * kind, and hands the value back only on a match. The numeric helpers build on number(): msMember
 * and dateMember pass through wholeMs, wholeMember through whole, so a double is cast to an
 * integer only after its range is checked.
 */
#include "TarnuCore/Records/Member.h"

#include <cmath>

namespace tarnu::Records {

namespace {

constexpr double kMaxMs = 8.64e15;
// 2^63 itself is out of range; -2^63 is the smallest whole number that fits.
constexpr double kInt64Bound = 9223372036854775808.0;

} // namespace

JSON member(const JSON &record, const char *key, JSON::Kind kind)
{
    JSON found = record[key];
    // A kind mismatch, including a missing key, returns a null JSON; callers test the result's
    // kind rather than compare it with a default.
    return found.kind() == kind ? found : JSON();
}

const JSON *peek(const JSON &record, QLatin1StringView key, JSON::Kind kind)
{
    // Repeated keys are merged when the object is read: each key is here once.
    for (const JSON::Member &m : record.members()) {
        // Comparing sizes first is a cheap filter before the character comparison.
        if (m.first.size() == key.size() && m.first == key)
            return m.second.kind() == kind ? &m.second : nullptr;
    }
    return nullptr;
}

std::optional<QString> text(const JSON &record, const char *key)
{
    const JSON found = record[key];
    return found.isString() ? std::optional<QString>(found.toString()) : std::nullopt;
}

std::optional<bool> flag(const JSON &record, const char *key)
{
    const JSON found = record[key];
    return found.isBool() ? std::optional<bool>(found.toBool()) : std::nullopt;
}

std::optional<double> number(const JSON &record, const char *key)
{
    const JSON found = record[key];
    return found.isNumber() ? std::optional<double>(found.toDouble()) : std::nullopt;
}

std::optional<QString> trimmedText(const JSON &record, const char *key)
{
    std::optional<QString> found = text(record, key);
    if (!found)
        return std::nullopt;
    // Blank text is treated as missing: "  " gives nothing, while " a " gives "a".
    QString result = found->trimmed();
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

bool isTrue(const JSON &record, const char *key)
{
    return flag(record, key).value_or(false);
}

bool textIs(const JSON &record, const char *key, QStringView value)
{
    const std::optional<QString> found = text(record, key);
    return found && *found == value;
}

std::optional<qint64> wholeMs(double ms)
{
    // The ±8.64e15 bound lies far inside the qint64 range, so the cast below is defined; it
    // truncates toward zero, so 1.9 ms becomes 1.
    if (!std::isfinite(ms) || std::abs(ms) > kMaxMs)
        return std::nullopt;
    return static_cast<qint64>(ms);
}

std::optional<qint64> whole(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    const double cut = std::trunc(number);
    // The check runs on the truncated value: -2^63 fits and is kept, while 9223372036854775807
    // read as a double rounds to 2^63 and is refused.
    if (cut >= kInt64Bound || cut < -kInt64Bound)
        return std::nullopt;
    return static_cast<qint64>(cut);
}

std::optional<qint64> msMember(const JSON &record, const char *key)
{
    const std::optional<double> found = number(record, key);
    return found ? wholeMs(*found) : std::nullopt;
}

std::optional<QDateTime> dateMember(const JSON &record, const char *key)
{
    const std::optional<qint64> ms = msMember(record, key);
    if (!ms)
        return std::nullopt;
    // The time spec is UTC, so the resulting date does not depend on the machine's time zone.
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

std::optional<qint64> wholeMember(const JSON &record, const char *key)
{
    const std::optional<double> found = number(record, key);
    return found ? whole(*found) : std::nullopt;
}

} // namespace tarnu::Records
