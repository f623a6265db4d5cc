// Decoding JSON text (through simdjson's DOM) and Qt JSON values into JSON values.
#include "TarnuCore/JSON/Nodes.h"
#include "TarnuCore/JSON/Parsers.h"
#include "TarnuCore/JSON/Texts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <simdjson.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarnu {

namespace {

using ArrayNode = JSONAccess::ArrayNode;
using ObjectNode = JSONAccess::ObjectNode;

struct ArrayNodeDeleter {
    void operator()(ArrayNode *node) const noexcept { ArrayNode::destroy(node); }
};
struct ObjectNodeDeleter {
    void operator()(ObjectNode *node) const noexcept { ObjectNode::destroy(node); }
};
using ArrayHold = std::unique_ptr<ArrayNode, ArrayNodeDeleter>;
using ObjectHold = std::unique_ptr<ObjectNode, ObjectNodeDeleter>;

// ---- The "$integer" rule -------------------------------------------------------------------

int sextet(char16_t c) noexcept
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Padded standard base64 of exactly 8 bytes is always 11 alphabet characters and one "=": any
// other valid text decodes to another length. The two unused low bits of the last character must
// be zero: with any set, the text is not the encoding of any 8 bytes, so it is not an integer.
template<typename Char> std::optional<double> integerFromBase64(const Char *text, size_t length) noexcept
{
    if (length != 12 || text[11] != Char('='))
        return std::nullopt;
    int digits[11];
    for (int i = 0; i < 11; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        if (c > 0x7f || (digits[i] = sextet(char16_t(c))) < 0)
            return std::nullopt;
    }
    quint8 bytes[8];
    for (int quad = 0; quad < 2; ++quad) {
        const int *d = digits + quad * 4;
        const quint32 v = quint32(d[0]) << 18 | quint32(d[1]) << 12 | quint32(d[2]) << 6 | quint32(d[3]);
        bytes[quad * 3] = quint8(v >> 16);
        bytes[quad * 3 + 1] = quint8(v >> 8);
        bytes[quad * 3 + 2] = quint8(v);
    }
    if (digits[10] & 3)
        return std::nullopt;
    const quint32 tail = quint32(digits[8]) << 18 | quint32(digits[9]) << 12 | quint32(digits[10]) << 6;
    bytes[6] = quint8(tail >> 16);
    bytes[7] = quint8(tail >> 8);
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[i];
    return static_cast<double>(static_cast<qint64>(bits)); // little-endian two's complement
}

// An object that is exactly {"$integer": <8 bytes in base64>} becomes that number.
std::optional<double> integerObject(const ObjectNode &node) noexcept
{
    if (node.size != 1)
        return std::nullopt;
    const JSON::Member &member = node.members()[0];
    if (member.first != u"$integer" || !member.second.isString())
        return std::nullopt;
    const QStringView text = JSONAccess::string(member.second);
    return integerFromBase64(text.utf16(), size_t(text.size()));
}

JSON finishObject(ObjectHold node, bool asciiKeys)
{
    node->finish(asciiKeys);
    if (const auto number = integerObject(*node))
        return JSON(*number);
    return JSONAccess::wrap(node.release());
}

// ---- simdjson's DOM to JSON ----------------------------------------------------------------

// Whether the text of a string value (or member name) is exactly these UTF-8 bytes, which the
// parser has checked to be valid UTF-8. A text with any non-ASCII character has fewer UTF-16 units
// than UTF-8 bytes, so equal counts can only be equal ASCII.
bool sameText(const QString &text, std::string_view bytes) noexcept
{
    const size_t units = size_t(text.size());
    if (units >= bytes.size())
        return units == bytes.size() && json::sameLatin1(text, bytes) && json::isAscii(bytes);
    const auto *u = reinterpret_cast<const char16_t *>(text.utf16());
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    size_t j = 0;
    for (size_t i = 0; i < n;) {
        const unsigned char lead = b[i];
        char32_t point;
        if (lead < 0x80) {
            point = lead;
            i += 1;
        } else if (lead < 0xE0) {
            point = char32_t(lead & 0x1F) << 6 | (b[i + 1] & 0x3F);
            i += 2;
        } else if (lead < 0xF0) {
            point = char32_t(lead & 0x0F) << 12 | char32_t(b[i + 1] & 0x3F) << 6 | (b[i + 2] & 0x3F);
            i += 3;
        } else {
            point = char32_t(lead & 0x07) << 18 | char32_t(b[i + 1] & 0x3F) << 12
                | char32_t(b[i + 2] & 0x3F) << 6 | (b[i + 3] & 0x3F);
            i += 4;
        }
        if (point < 0x10000) {
            if (j >= units || u[j] != point)
                return false;
            j += 1;
        } else {
            if (j + 1 >= units || u[j] != char16_t(0xD7C0 + (point >> 10))
                || u[j + 1] != char16_t(0xDC00 | (point & 0x3FF)))
                return false;
            j += 2;
        }
    }
    return j == units;
}

bool sameNumber(double a, double b) noexcept
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Recursive, bounded by the parser: it rejects documents nested deeper than kMaxDepth before
// any of them reaches this walk. The depth check here only makes that bound visible.
//
// With an earlier value for a part (the same-placed part of what the caller expects the text to
// repeat), a part that is exactly that value is that value, shared: comparing costs a walk of the
// text, building costs an allocation for every array, object and text in it.
class DomDecoder {
public:
    explicit DomDecoder(const JSON::Earlier *earlier = nullptr)
        : m_earlier(earlier)
    {
    }

    // whole: compare an object with `earlier` whole before building it (see object()).
    JSON decode(
        simdjson::dom::element element, size_t depth, const JSON *earlier = nullptr, bool whole = true)
    {
        using simdjson::dom::element_type;
        switch (element.type()) {
        case element_type::ARRAY:
            return depth < json::kMaxDepth ? array(element.get_array().value_unsafe(), depth, earlier)
                                           : JSON();
        case element_type::OBJECT:
            if (depth >= json::kMaxDepth)
                return JSON();
            if (whole && earlier && earlier->isObject() && matches(element, *earlier, depth))
                return *earlier;
            return object(element.get_object().value_unsafe(), depth, earlier);
        case element_type::INT64:
            return JSON(static_cast<double>(element.get_int64().value_unsafe()));
        case element_type::UINT64:
            return JSON(static_cast<double>(element.get_uint64().value_unsafe()));
        case element_type::DOUBLE:
            return JSON(element.get_double().value_unsafe());
        case element_type::STRING: {
            const std::string_view text = element.get_string().value_unsafe();
            if (earlier && earlier->isString() && sameText(JSONAccess::string(*earlier), text))
                return *earlier;
            return JSON(json::stringValue(text));
        }
        case element_type::BOOL:
            return JSON(element.get_bool().value_unsafe());
        case element_type::NULL_VALUE:
            return JSON();
        }
        return JSON();
    }

private:
    // Whether the text's element decodes to exactly `earlier` (see the class comment).
    bool matches(simdjson::dom::element element, const JSON &earlier, size_t depth) const
    {
        using simdjson::dom::element_type;
        switch (element.type()) {
        case element_type::ARRAY: {
            if (!earlier.isArray() || depth >= json::kMaxDepth)
                return false;
            const auto items = earlier.elements();
            const simdjson::dom::array array = element.get_array().value_unsafe();
            size_t i = 0;
            for (simdjson::dom::element child : array) {
                if (i >= items.size() || !matches(child, items[i], depth + 1))
                    return false;
                ++i;
            }
            return i == items.size();
        }
        case element_type::OBJECT: {
            if (depth >= json::kMaxDepth)
                return false;
            const simdjson::dom::object object = element.get_object().value_unsafe();
            if (const auto number = integerField(object))
                return earlier.isNumber() && sameNumber(JSONAccess::number(earlier), *number);
            if (!earlier.isObject())
                return false;
            // Same names in the same order: the earlier object's names are unique, so these are.
            const auto members = earlier.members();
            size_t i = 0;
            for (const simdjson::dom::key_value_pair field : object) {
                if (i >= members.size() || !sameText(members[i].first, field.key)
                    || !matches(field.value, members[i].second, depth + 1))
                    return false;
                ++i;
            }
            return i == members.size();
        }
        case element_type::INT64:
            return earlier.isNumber()
                && sameNumber(
                    JSONAccess::number(earlier), static_cast<double>(element.get_int64().value_unsafe()));
        case element_type::UINT64:
            return earlier.isNumber()
                && sameNumber(
                    JSONAccess::number(earlier), static_cast<double>(element.get_uint64().value_unsafe()));
        case element_type::DOUBLE:
            return earlier.isNumber()
                && sameNumber(JSONAccess::number(earlier), element.get_double().value_unsafe());
        case element_type::STRING:
            return earlier.isString()
                && sameText(JSONAccess::string(earlier), element.get_string().value_unsafe());
        case element_type::BOOL:
            return earlier.isBool() && earlier.toBool() == element.get_bool().value_unsafe();
        case element_type::NULL_VALUE:
            return earlier.isNull();
        }
        return false;
    }

    // The number of a {"$integer": <8 bytes in base64>} object.
    static std::optional<double> integerField(simdjson::dom::object object)
    {
        if (object.size() != 1)
            return std::nullopt;
        const auto field = *object.begin();
        if (field.key != "$integer" || !field.value.is_string())
            return std::nullopt;
        const std::string_view text = field.value.get_string().value_unsafe();
        return integerFromBase64(text.data(), text.size());
    }

    JSON array(simdjson::dom::array array, size_t depth, const JSON *earlier)
    {
        size_t count = array.size();
        if (count >= 0xFFFFFF) { // the tape's element count saturates here
            count = 0;
            for ([[maybe_unused]] auto child : array)
                ++count;
        }
        const auto before = earlier && earlier->isArray() ? earlier->elements() : std::span<const JSON>();
        ArrayHold node(ArrayNode::create(qsizetype(count)));
        JSON *items = node->items();
        bool allEarlier = before.size() == count;
        for (simdjson::dom::element child : array) {
            const JSON *hint = node->size < before.size() ? &before[node->size] : nullptr;
            new (items + node->size) JSON(decode(child, depth + 1, hint));
            allEarlier = allEarlier && JSONAccess::same(items[node->size], *hint);
            ++node->size;
        }
        // Every element the earlier one's: the earlier array is the same array.
        if (allEarlier && count > 0)
            return *earlier;
        return JSONAccess::wrap(node.release());
    }

    JSON object(simdjson::dom::object object, size_t depth, const JSON *earlier)
    {
        size_t count = object.size();
        if (count == 1) {
            // The common "$integer" shape, without building the object first.
            if (const auto number = integerField(object))
                return JSON(*number);
        } else if (count >= 0xFFFFFF) {
            count = 0;
            for ([[maybe_unused]] auto field : object)
                ++count;
        }
        const auto before
            = earlier && earlier->isObject() ? earlier->members() : std::span<const JSON::Member>();
        const bool ask = !earlier && m_earlier && depth < size_t(JSON::kEarlierDepth);
        ObjectHold node(ObjectNode::create(qsizetype(count)));
        JSON::Member *members = node->members();
        bool asciiKeys = true;
        bool allEarlier = before.size() == count;
        for (const simdjson::dom::key_value_pair field : object) {
            bool ascii;
            QString name = this->name(field.key, depth, node->size, ascii);
            const JSON *hint = nullptr;
            bool whole = true;
            if (node->size < before.size() && before[node->size].first == name) {
                hint = &before[node->size].second;
            } else if (ask) {
                hint = (*m_earlier)(int(depth), std::span<const JSON::Member>(members, node->size), name);
                // An earlier value given for a whole result most likely differs somewhere in it:
                // its parts are compared as they are built, so that the text is walked once.
                whole = false;
            }
            JSON value = decode(field.value, depth + 1, hint, whole);
            allEarlier = allEarlier && hint && JSONAccess::same(value, *hint);
            new (members + node->size) JSON::Member(std::move(name), std::move(value));
            asciiKeys = asciiKeys && ascii;
            ++node->size;
        }
        // Every member the earlier one's, under the same names in the same order.
        if (allEarlier && count > 0)
            return *earlier;
        return finishObject(std::move(node), asciiKeys);
    }

    // Records of one list share their member names in the same order, so the name last seen at
    // this depth and position is usually the one wanted, and comparing with it is cheaper than
    // looking the name up. Only ASCII names are remembered: for those, comparing the bytes as
    // Latin-1 is exact.
    QString name(std::string_view key, size_t depth, quint32 index, bool &ascii)
    {
        if (depth >= kRememberedDepth || index >= kRememberedWidth)
            return json::memberName(key, ascii);
        QString &last = m_lastNames[depth][index];
        if (!last.isNull() && json::sameLatin1(last, key)) {
            ascii = true;
            return last;
        }
        QString name = json::memberName(key, ascii);
        if (ascii)
            last = name;
        return name;
    }

    static constexpr size_t kRememberedDepth = 8;
    static constexpr quint32 kRememberedWidth = 24;
    const JSON::Earlier *m_earlier = nullptr;
    QString m_lastNames[kRememberedDepth][kRememberedWidth];
};

// Whether the number literal `token` lies beyond the largest double: its value cannot be held, so
// it decodes to null (as any value that fits no kind does) rather than failing the whole text.
bool overflows(const char *token, qsizetype length)
{
    // Only a well-formed literal: anything else must stay as invalid as it was.
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    if (!number.match(QLatin1StringView(token, length)).hasMatch())
        return false;
    // strtod reads the locale's decimal point; JSON's is always ".".
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const std::string copy(token, size_t(length));
    char *end = nullptr;
    const double value = c ? strtod_l(copy.c_str(), &end, c) : std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isinf(value);
}

// simdjson refuses integers outside the 64-bit ranges, but such a literal is still a JSON number
// (JavaScript writes 1e20 as 100000000000000000000) whose nearest double is well defined. Give
// every long integer literal outside strings a ".0", which keeps its value and makes simdjson read
// it as a double. A literal beyond the largest double (1e400) has no such value: it becomes
// "null", so that one value is lost rather than the whole result. Valid text stays valid, invalid
// text stays invalid. Nullopt when nothing changed.
std::optional<QByteArray> widenLongIntegers(QByteArrayView text)
{
    constexpr qsizetype kLongDigits = 19;
    const char *data = text.data();
    const qsizetype n = text.size();
    QByteArray out;
    bool changed = false;
    qsizetype copied = 0;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto inNumber
        = [&](char c) { return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; };
    for (qsizetype i = 0; i < n;) {
        const char c = data[i];
        if (c == '"') {
            ++i;
            while (i < n && data[i] != '"')
                i += data[i] == '\\' ? 2 : 1;
            ++i;
            continue;
        }
        if (c != '-' && !isDigit(c)) {
            ++i;
            continue;
        }
        // The whole number-like token, so that fraction and exponent digits are never mistaken
        // for an integer of their own.
        qsizetype end = i + 1;
        while (end < n && inNumber(data[end]))
            ++end;
        const qsizetype digitsStart = c == '-' ? i + 1 : i;
        bool integer = end - digitsStart >= kLongDigits;
        for (qsizetype k = digitsStart; k < end && integer; ++k)
            integer = isDigit(data[k]);
        bool exponent = false;
        for (qsizetype k = digitsStart; k < end && !exponent; ++k)
            exponent = data[k] == 'e' || data[k] == 'E';
        const bool tooLarge = (integer || exponent) && overflows(data + i, end - i);
        if (integer || tooLarge) {
            if (!changed)
                out.reserve(n + 64);
            if (tooLarge) {
                out.append(data + copied, i - copied);
                out.append("null", 4);
            } else {
                out.append(data + copied, end - copied);
                out.append(".0", 2);
            }
            copied = end;
            changed = true;
        }
        i = end;
    }
    if (!changed)
        return std::nullopt;
    out.append(data + copied, n - copied);
    return out;
}

// One DOM parser per thread, reused: it keeps its buffers between documents. After an unusually
// large document they are given back, so one huge result does not pin its memory for the run; below
// that they stay until the application is idle and asks for them (releaseParserBuffers), so that
// a large idea read once does not keep its text's buffers after it was closed. A parser is locked
// while its thread parses, and every thread's parser is listed so that the release can reach it.
class ThreadParser {
public:
    ThreadParser()
    {
        reset();
        List &list = parsers();
        const std::lock_guard<std::mutex> listed(list.lock);
        list.parsers.push_back(this);
    }
    ~ThreadParser()
    {
        List &list = parsers();
        const std::lock_guard<std::mutex> listed(list.lock);
        list.parsers.erase(std::find(list.parsers.begin(), list.parsers.end(), this));
    }
    ThreadParser(const ThreadParser &) = delete;
    ThreadParser &operator=(const ThreadParser &) = delete;

    // Held by the thread while it parses and decodes (the decoded root lives in the buffers).
    std::mutex &lock() { return m_lock; }

    simdjson::error_code parse(const char *data, size_t size, simdjson::dom::element &root)
    {
        return m_parser.parse(data, size).get(root);
    }

    void trim()
    {
        if (m_parser.capacity() > kKeptCapacity)
            reset();
    }

    // Gives back the buffers of every parser that holds more than a fresh one; a parser busy in
    // its thread right now keeps them.
    static void releaseAll()
    {
        List &list = parsers();
        const std::lock_guard<std::mutex> listed(list.lock);
        for (ThreadParser *parser : list.parsers) {
            std::unique_lock<std::mutex> busy(parser->m_lock, std::try_to_lock);
            if (busy.owns_lock() && parser->m_parser.capacity() > kFreshCapacity)
                parser->reset();
        }
    }

private:
    static constexpr size_t kKeptCapacity = size_t(16) << 20;
    static constexpr size_t kFreshCapacity = size_t(64) << 10;

    void reset()
    {
        m_parser = simdjson::dom::parser();
        // The depth is fixed here: later parses keep whatever depth is current. Should this
        // allocation fail, the first parse allocates again at simdjson's default depth, the same.
        static_assert(json::kMaxDepth == simdjson::DEFAULT_MAX_DEPTH);
        if (m_parser.allocate(kFreshCapacity, json::kMaxDepth) != simdjson::SUCCESS)
            return;
    }

    simdjson::dom::parser m_parser;
    std::mutex m_lock;

    struct List {
        std::mutex lock;
        std::vector<ThreadParser *> parsers;
    };
    // Never destroyed: a thread may end after the statics were, at exit.
    static List &parsers()
    {
        static List *list = new List;
        return *list;
    }
};

JSON fromQt(const QJsonValue &value, size_t depth)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return JSON(value.toBool());
    case QJsonValue::Double:
        return JSON(value.toDouble());
    case QJsonValue::String:
        return JSON(value.toString());
    case QJsonValue::Array: {
        if (depth >= json::kMaxDepth)
            return JSON();
        const QJsonArray array = value.toArray();
        ArrayHold node(ArrayNode::create(array.size()));
        for (const QJsonValue &child : array) {
            new (node->items() + node->size) JSON(fromQt(child, depth + 1));
            ++node->size;
        }
        return JSONAccess::wrap(node.release());
    }
    case QJsonValue::Object: {
        if (depth >= json::kMaxDepth)
            return JSON();
        const QJsonObject object = value.toObject();
        ObjectHold node(ObjectNode::create(object.size()));
        for (auto it = object.begin(); it != object.end(); ++it) {
            new (node->members() + node->size) JSON::Member(it.key(), fromQt(it.value(), depth + 1));
            ++node->size;
        }
        return finishObject(std::move(node), false);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return JSON();
}

} // namespace

bool JSONAccess::same(const JSON &a, const JSON &b) noexcept
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSON::Kind::Null:
        return true;
    case JSON::Kind::Bool:
        return a.m_bool == b.m_bool;
    case JSON::Kind::Number:
        return sameNumber(a.m_number, b.m_number);
    case JSON::Kind::String:
        return a.m_string.constData() == b.m_string.constData() && a.m_string.size() == b.m_string.size();
    case JSON::Kind::Array:
    case JSON::Kind::Object:
        return a.m_node == b.m_node;
    }
    return false;
}

std::optional<JSON> JSON::parse(QByteArrayView utf8)
{
    return parse(utf8, Earlier());
}

std::optional<JSON> JSON::parse(QByteArrayView utf8, const Earlier &earlier)
{
    if (utf8.isEmpty())
        return std::nullopt;
    thread_local ThreadParser parser;
    const std::lock_guard<std::mutex> parsing(parser.lock());
    simdjson::dom::element root;
    auto error = parser.parse(utf8.data(), size_t(utf8.size()), root);
    if (error == simdjson::NUMBER_ERROR) {
        if (const auto widened = widenLongIntegers(utf8))
            error = parser.parse(widened->constData(), size_t(widened->size()), root);
    }
    std::optional<JSON> result;
    if (!error)
        result = DomDecoder(earlier ? &earlier : nullptr).decode(root, 0);
    parser.trim();
    return result;
}

void json::releaseParserBuffers()
{
    ThreadParser::releaseAll();
}

JSON JSON::fromQJsonValue(const QJsonValue &value)
{
    return fromQt(value, 0);
}

} // namespace tarnu
