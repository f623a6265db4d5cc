#include "TarnuCore/Records/Member.h"

namespace tarnu::Records {

JSON member(const JSON &record, const char *key, JSON::Kind kind)
{
    JSON found = record[key];
    return found.kind() == kind ? found : JSON();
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

} // namespace tarnu::Records
