// The shared payloads behind JSON arrays and objects; private to the JSON value's sources.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <atomic>
#include <string_view>

namespace tarnu {

namespace json {

// Nesting limit of decoded text and of the Qt JSON bridge. Every recursive walk over a decoded
// value (conversion, raw, equality, destruction) is bounded by it.
constexpr size_t kMaxDepth = 1024;

// Objects with more members than this get a hash index; smaller ones are scanned. Measured in
// instructions per lookup with names of equal length (the scan's worst case): a UTF-8 literal
// key scans cheaper than it hashes up to about 28 members, a QString key up to about 12.
constexpr quint32 kIndexedSize = 16;

bool isAscii(QStringView text) noexcept;
bool isAscii(std::string_view bytes) noexcept;

} // namespace json

// Reference count and element count, followed in the same allocation by the elements.
struct JSON::Node {
    std::atomic<qint32> refs {1};
    quint32 size = 0;
};

struct JSON::ArrayNode : JSON::Node {
    JSON *items() noexcept { return reinterpret_cast<JSON *>(this + 1); }
    const JSON *items() const noexcept { return reinterpret_cast<const JSON *>(this + 1); }

    // Room for `capacity` elements; the caller constructs them in place and counts them in size.
    static ArrayNode *create(qsizetype capacity);
    static void destroy(ArrayNode *node) noexcept;
};

struct JSON::ObjectNode : JSON::Node {
    quint32 *table = nullptr; // open addressing: member index + 1, 0 = empty; only when indexed
    quint32 mask = 0;
    QString *folded = nullptr; // NFC form of every key, only when some key is not ASCII

    Member *members() noexcept { return reinterpret_cast<Member *>(this + 1); }
    const Member *members() const noexcept { return reinterpret_cast<const Member *>(this + 1); }

    static ObjectNode *create(qsizetype capacity);
    static void destroy(ObjectNode *node) noexcept;

    // After the members are in place: folds keys, merges repeated keys, builds the index.
    // asciiKeys: the caller knows every key is ASCII (no folding needed).
    void finish(bool asciiKeys = false);
    const JSON *lookup(QStringView key) const noexcept;
    const JSON *lookupAscii(std::string_view key) const; // key: ASCII bytes
    // The key as lookups and repeats compare it: its NFC form.
    QStringView matchKey(quint32 i) const noexcept
    {
        return folded ? QStringView(folded[i]) : QStringView(members()[i].first);
    }

private:
    void allocateTable();
    void buildTable(); // keys must be unique
};

// The decoder and the writer reach the payloads through this.
struct JSONAccess {
    using ArrayNode = JSON::ArrayNode;
    using ObjectNode = JSON::ObjectNode;
    static_assert(sizeof(ArrayNode) % alignof(JSON) == 0);
    static_assert(sizeof(ObjectNode) % alignof(JSON::Member) == 0);

    static JSON wrap(JSON::ArrayNode *node) noexcept { return JSON(node); }
    static JSON wrap(JSON::ObjectNode *node) noexcept { return JSON(node); }
    static const QString &string(const JSON &value) noexcept { return value.m_string; }
    static double number(const JSON &value) noexcept { return value.m_number; }
    // The shared payload of an array or object (null for other kinds).
    static const JSON::Node *node(const JSON &value) noexcept
    {
        return value.isArray() || value.isObject() ? value.m_node : nullptr;
    }
    // Whether two values are one: the same shared payload or text, the same number bit for bit.
    static bool same(const JSON &a, const JSON &b) noexcept;
};

} // namespace tarnu
