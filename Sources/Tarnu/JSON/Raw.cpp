// The JSON value's way out: compact JSON text, and Qt JSON values for tools and tests.
#include "Tarnu/JSON/Nodes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <charconv>
#include <cmath>

namespace tarnu {

namespace {

void writeNumber(QByteArray &out, double x)
{
    // Non-finite numbers have no JSON form; they are written as null, which is what JavaScript's
    // JSON.stringify does with them as well.
    if (!std::isfinite(x)) {
        out.append("null", 4);
        return;
    }
    char buffer[32];
    std::to_chars_result written;
    // A whole number below 10^15 in magnitude is written as an integer, so 3.0 becomes "3" rather
    // than a floating-point form; everything else goes through the double overload.
    if (std::fabs(x) < 1e15 && std::trunc(x) == x)
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(x)); // -0 gives "0"
    else
        written = std::to_chars(buffer, buffer + sizeof buffer, x); // shortest round-trip text
    out.append(buffer, written.ptr - buffer);
}

// Writes the string literal, or "" when the text holds an unpaired surrogate and so has no UTF-8 form.
void writeString(QByteArray &out, QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    // The start is kept so that the whole literal can be rolled back if the text turns out to have
    // no UTF-8 form.
    const qsizetype start = out.size();
    out.reserve(start + text.size() + 2);
    out.append('"');
    // The text is encoded to UTF-8 unit by unit here, escaping as it goes, instead of being
    // converted first and scanned afterwards.
    const char16_t *units = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (u < 0x80) {
            switch (u) {
            case '"': out.append("\\\"", 2); break;
            case '\\': out.append("\\\\", 2); break;
            // The slash is escaped too, which JSON allows.
            case '/': out.append("\\/", 2); break;
            case '\b': out.append("\\b", 2); break;
            case '\f': out.append("\\f", 2); break;
            case '\n': out.append("\\n", 2); break;
            case '\r': out.append("\\r", 2); break;
            case '\t': out.append("\\t", 2); break;
            default:
                if (u < 0x20) {
                    const char escape[6] = {'\\', 'u', '0', '0', kHex[u >> 4], kHex[u & 0xf]};
                    out.append(escape, 6);
                } else {
                    out.append(char(u));
                }
            }
        } else if (u < 0x800) {
            // Two-byte UTF-8: U+00E9 becomes C3 A9.
            const char bytes[2] = {char(0xc0 | (u >> 6)), char(0x80 | (u & 0x3f))};
            out.append(bytes, 2);
        } else if (QChar::isSurrogate(u)) {
            // A low surrogate on its own, a high surrogate at the end, or a high surrogate not
            // followed by a low one: the partial literal is dropped and "" written in its place.
            if (!QChar::isHighSurrogate(u) || i + 1 >= n || !QChar::isLowSurrogate(units[i + 1])) {
                out.truncate(start);
                out.append("\"\"", 2);
                return;
            }
            // A valid pair consumes both units and becomes one four-byte sequence.
            const char32_t c = QChar::surrogateToUcs4(u, units[++i]);
            const char bytes[4] = {char(0xf0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3f)),
                                   char(0x80 | ((c >> 6) & 0x3f)), char(0x80 | (c & 0x3f))};
            out.append(bytes, 4);
        } else {
            // Every other unit from U+0800 up, outside the surrogate range, takes three bytes.
            const char bytes[3] = {char(0xe0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3f)), char(0x80 | (u & 0x3f))};
            out.append(bytes, 3);
        }
    }
    out.append('"');
}

void write(QByteArray &out, const JSON &value)
{
    // Writes with no whitespace; containers recurse element by element, and object members keep
    // their stored order.
    switch (value.kind()) {
    case JSON::Kind::Null:
        out.append("null", 4);
        break;
    case JSON::Kind::Bool:
        value.toBool() ? out.append("true", 4) : out.append("false", 5);
        break;
    case JSON::Kind::Number:
        writeNumber(out, JSONAccess::number(value));
        break;
    case JSON::Kind::String:
        writeString(out, JSONAccess::string(value));
        break;
    case JSON::Kind::Array: {
        out.append('[');
        bool first = true;
        for (const JSON &element : value) {
            if (!first)
                out.append(',');
            first = false;
            write(out, element);
        }
        out.append(']');
        break;
    }
    case JSON::Kind::Object: {
        out.append('{');
        bool first = true;
        for (const auto &[key, member] : value.members()) {
            if (!first)
                out.append(',');
            first = false;
            // Keys go through the same escaping as string values, so a key with an unpaired
            // surrogate is written as "".
            writeString(out, key);
            out.append(':');
            write(out, member);
        }
        out.append('}');
        break;
    }
    }
}

} // namespace

QByteArray JSON::rawUtf8() const
{
    QByteArray out;
    write(out, *this);
    return out;
}

// Builds Qt's own JSON types recursively; object keys are already unique, so each insert adds a
// new key.
QJsonValue JSON::toQJsonValue() const
{
    switch (m_kind) {
    case Kind::Bool:
        return QJsonValue(m_bool);
    case Kind::Number:
        return QJsonValue(m_number);
    case Kind::String:
        return QJsonValue(m_string);
    case Kind::Array: {
        QJsonArray array;
        for (const JSON &element : *this)
            array.append(element.toQJsonValue());
        return array;
    }
    case Kind::Object: {
        QJsonObject object;
        for (const auto &[key, member] : members())
            object.insert(key, member.toQJsonValue());
        return object;
    }
    case Kind::Null:
        break;
    }
    // Null, and any kind not handled above, becomes a Qt null value.
    return QJsonValue(QJsonValue::Null);
}

} // namespace tarnu
