// The JSON value's way out: compact JSON text, and Qt JSON values for tools and tests.
#include "TarnuCore/JSON/Nodes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <array>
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
    if (std::fabs(x) < 1e15 && std::trunc(x) == x)
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(x)); // -0 gives "0"
    else
        written = std::to_chars(buffer, buffer + sizeof buffer, x); // shortest round-trip text
    out.append(buffer, written.ptr - buffer);
}

// The escape of each ASCII character: 0 to write it as it is, 'u' for a six-character \u escape,
// else the letter that follows the reverse solidus.
constexpr std::array<char, 128> kEscapes = [] {
    std::array<char, 128> table {};
    for (int c = 0; c < 0x20; ++c)
        table[c] = 'u';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    return table;
}();

// Writes the string literal, or "" when the text holds an unpaired surrogate and so has no UTF-8
// form. The first pass measures (and finds unpaired surrogates), the second writes in place.
void writeString(QByteArray &out, QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype n = text.size();
    qsizetype length = 2;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (u < 0x80) {
            const char escape = kEscapes[u];
            length += escape == 0 ? 1 : escape == 'u' ? 6 : 2;
        } else if (u < 0x800) {
            length += 2;
        } else if (!QChar::isSurrogate(u)) {
            length += 3;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            length += 4;
            ++i;
        } else {
            out.append("\"\"", 2);
            return;
        }
    }

    static constexpr char kHex[] = "0123456789abcdef";
    const qsizetype start = out.size();
    out.resize(start + length);
    char *p = out.data() + start;
    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (u < 0x80) {
            const char escape = kEscapes[u];
            if (escape == 0) {
                *p++ = char(u);
            } else if (escape == 'u') {
                *p++ = '\\';
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = kHex[u >> 4];
                *p++ = kHex[u & 0xf];
            } else {
                *p++ = '\\';
                *p++ = escape;
            }
        } else if (u < 0x800) {
            *p++ = char(0xc0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *p++ = char(0xe0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
            *p++ = char(0x80 | (u & 0x3f));
        } else {
            const char32_t c = QChar::surrogateToUcs4(u, units[++i]);
            *p++ = char(0xf0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3f));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
            *p++ = char(0x80 | (c & 0x3f));
        }
    }
    *p++ = '"';
    Q_ASSERT(p == out.data() + out.size());
}

void write(QByteArray &out, const JSON &value)
{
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
    return QJsonValue(QJsonValue::Null);
}

} // namespace tarnu
