// The payloads of arrays and objects: allocation in one piece, repeated keys, the key index.
#include "TarnuCore/JSON/Nodes.h"
#include "TarnuCore/JSON/Texts.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <new>

namespace tarnu {

bool json::isAscii(QStringView text) noexcept
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool json::isAscii(std::string_view bytes) noexcept
{
    unsigned char high = 0;
    for (const char c : bytes)
        high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

namespace {

size_t keyHash(QStringView key) noexcept
{
    return qHash(key, QHashSeed::globalSeed());
}

} // namespace

JSON::ArrayNode *JSON::ArrayNode::create(qsizetype capacity)
{
    void *memory = ::operator new(sizeof(ArrayNode) + size_t(capacity) * sizeof(JSON));
    return new (memory) ArrayNode;
}

void JSON::ArrayNode::destroy(ArrayNode *node) noexcept
{
    JSON *items = node->items();
    for (quint32 i = 0; i < node->size; ++i)
        items[i].~JSON();
    node->~ArrayNode();
    ::operator delete(node);
}

JSON::ObjectNode *JSON::ObjectNode::create(qsizetype capacity)
{
    void *memory = ::operator new(sizeof(ObjectNode) + size_t(capacity) * sizeof(Member));
    return new (memory) ObjectNode;
}

void JSON::ObjectNode::destroy(ObjectNode *node) noexcept
{
    Member *members = node->members();
    for (quint32 i = 0; i < node->size; ++i)
        members[i].~Member();
    delete[] node->folded;
    delete[] node->table;
    node->~ObjectNode();
    ::operator delete(node);
}

void JSON::ObjectNode::allocateTable()
{
    quint32 capacity = 32;
    while (capacity < size * 2)
        capacity *= 2;
    delete[] table;
    table = new quint32[capacity]();
    mask = capacity - 1;
}

void JSON::ObjectNode::buildTable()
{
    allocateTable();
    for (quint32 i = 0; i < size; ++i) {
        size_t slot = keyHash(matchKey(i)) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = i + 1;
    }
}

const JSON *JSON::ObjectNode::lookup(QStringView key) const noexcept
{
    // A key is matched by its NFC form. All-ASCII text is its own NFC form, so the common case
    // compares code units directly; a non-ASCII key is normalised once per lookup.
    QString normalised;
    if (!json::isAscii(key)) {
        normalised = key.toString().normalized(QString::NormalizationForm_C);
        key = normalised;
    }
    const Member *items = members();
    if (table) {
        size_t slot = keyHash(key) & mask;
        while (const quint32 entry = table[slot]) {
            if (matchKey(entry - 1) == key)
                return &items[entry - 1].second;
            slot = (slot + 1) & mask;
        }
        return nullptr;
    }
    for (quint32 i = 0; i < size; ++i) {
        const QStringView candidate = matchKey(i);
        if (candidate.size() == key.size()
            && std::memcmp(candidate.utf16(), key.utf16(), size_t(key.size()) * 2) == 0)
            return &items[i].second;
    }
    return nullptr;
}

const JSON *JSON::ObjectNode::lookupAscii(std::string_view key) const
{
    if (table) {
        // The index hashes UTF-16; widen the key (short keys on the stack).
        QVarLengthArray<char16_t, 64> wide(qsizetype(key.size()));
        for (size_t i = 0; i < key.size(); ++i)
            wide[qsizetype(i)] = static_cast<unsigned char>(key[i]);
        return lookup(QStringView(wide.constData(), wide.size()));
    }
    const Member *items = members();
    for (quint32 i = 0; i < size; ++i) {
        if (json::sameLatin1(matchKey(i), key))
            return &items[i].second;
    }
    return nullptr;
}

void JSON::ObjectNode::finish(bool asciiKeys)
{
    Member *items = members();

    bool ascii = true;
    for (quint32 i = 0; i < size && ascii && !asciiKeys; ++i)
        ascii = json::isAscii(items[i].first);
    if (!ascii) {
        folded = new QString[size];
        for (quint32 i = 0; i < size; ++i) {
            const QString &key = items[i].first;
            folded[i] = json::isAscii(key) ? key : key.normalized(QString::NormalizationForm_C);
        }
    }

    // Repeated keys: the first position keeps the last value. Small objects find repeats through a
    // 64-bit signature of the keys seen so far and compare text only when a signature bit is taken
    // twice; large ones through the hash table that later serves lookups.
    QVarLengthArray<bool, 32> dropped;
    bool anyDropped = false;
    auto drop = [&](quint32 keep, quint32 repeat) {
        if (dropped.isEmpty()) {
            dropped.resize(size);
            std::fill(dropped.begin(), dropped.end(), false);
        }
        items[keep].second = std::move(items[repeat].second);
        dropped[repeat] = true;
        anyDropped = true;
    };
    if (size > json::kIndexedSize) {
        // Repeats are merged as the table fills, so a key repeated many times never grows a
        // probe chain.
        allocateTable();
        for (quint32 i = 0; i < size; ++i) {
            const QStringView key = matchKey(i);
            size_t slot = keyHash(key) & mask;
            bool repeat = false;
            while (const quint32 entry = table[slot]) {
                if (matchKey(entry - 1) == key) {
                    drop(entry - 1, i);
                    repeat = true;
                    break;
                }
                slot = (slot + 1) & mask;
            }
            if (!repeat)
                table[slot] = i + 1;
        }
    } else {
        quint64 seen = 0;
        quint8 signature[json::kIndexedSize];
        for (quint32 i = 0; i < size; ++i) {
            const QStringView key = matchKey(i);
            const quint32 n = quint32(key.size());
            signature[i] = quint8((n * 7 + (n ? key.front().unicode() * 3 + key.back().unicode() : 0)) & 63);
            const quint64 bit = quint64(1) << signature[i];
            if (seen & bit) {
                for (quint32 j = 0; j < i; ++j) {
                    if (signature[j] != signature[i] || (!dropped.isEmpty() && dropped[j]))
                        continue;
                    const QStringView other = matchKey(j);
                    if (other.size() == key.size()
                        && std::memcmp(other.utf16(), key.utf16(), size_t(n) * 2) == 0) {
                        drop(j, i);
                        break;
                    }
                }
            }
            seen |= bit;
        }
    }
    if (!anyDropped)
        return;

    // Close the gaps left by repeats, then index what remains.
    quint32 kept = 0;
    for (quint32 i = 0; i < size; ++i) {
        if (dropped[i])
            continue;
        if (kept != i) {
            items[kept] = std::move(items[i]);
            if (folded)
                folded[kept] = std::move(folded[i]);
        }
        ++kept;
    }
    for (quint32 i = kept; i < size; ++i)
        items[i].~Member();
    size = kept;
    if (size > json::kIndexedSize) {
        buildTable();
    } else {
        delete[] table;
        table = nullptr;
    }
}

} // namespace tarnu
