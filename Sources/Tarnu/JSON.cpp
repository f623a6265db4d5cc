// The JSON value: payload nodes, construction, lookup and equality.
#include "Tarnu/JSON.h"
#include "Tarnu/JSON/Nodes.h"

#include <QDebug>
#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace tarnu {

// ---- Keys ----------------------------------------------------------------------------------

bool json::isAscii(QStringView text) noexcept
{
    // Any code unit from 0x80 up makes the text non-ASCII; empty text counts as ASCII.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

namespace {

constexpr qsizetype kStackKey = 64;

// Runs f on a UTF-16 view of an 8-bit key without allocating for short ASCII keys.
template <typename F>
auto withUtf16(const char *bytes, qsizetype length, bool latin1, F &&f)
{
    // A short key is widened byte by byte into a stack buffer; that buffer is used only if every
    // byte was below 0x80, because only then is it the exact UTF-16 text. Any other key, and every
    // key longer than 64 bytes, is decoded in full as Latin-1 or UTF-8, as the caller says.
    if (length <= kStackKey) {
        char16_t buffer[kStackKey];
        bool ascii = true;
        for (qsizetype i = 0; i < length; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            ascii = ascii && b < 0x80;
            buffer[i] = b;
        }
        if (ascii)
            return f(QStringView(buffer, length));
    }
    const QString text = latin1 ? QString::fromLatin1(bytes, length) : QString::fromUtf8(bytes, length);
    return f(QStringView(text));
}

// Building the table and looking keys up both hash through this one function with the same seed,
// so a key always lands in the same slot chain.
size_t keyHash(QStringView key) noexcept { return qHash(key, QHashSeed::globalSeed()); }

} // namespace

// ---- Nodes ---------------------------------------------------------------------------------

JSON::ArrayNode *JSON::ArrayNode::create(qsizetype capacity)
{
    // One allocation holds the header and room for `capacity` items after it. The items are raw
    // memory until placement new builds them, and `size` counts only those already built.
    void *memory = ::operator new(sizeof(ArrayNode) + size_t(capacity) * sizeof(JSON));
    return new (memory) ArrayNode;
}

void JSON::ArrayNode::destroy(ArrayNode *node) noexcept
{
    // Only the first `size` items were ever built, so only they are destroyed before the raw block
    // is returned with the operator delete that matches create.
    JSON *items = node->items();
    for (quint32 i = 0; i < node->size; ++i)
        items[i].~JSON();
    node->~ArrayNode();
    ::operator delete(node);
}

JSON::ObjectNode *JSON::ObjectNode::create(qsizetype capacity)
{
    // Same single-block layout as the array node, with Member entries after the header.
    void *memory = ::operator new(sizeof(ObjectNode) + size_t(capacity) * sizeof(Member));
    return new (memory) ObjectNode;
}

void JSON::ObjectNode::destroy(ObjectNode *node) noexcept
{
    Member *members = node->members();
    for (quint32 i = 0; i < node->size; ++i)
        members[i].~Member();
    // The folded keys and the hash table belong to the node and may be null.
    delete[] node->folded;
    delete[] node->table;
    node->~ObjectNode();
    ::operator delete(node);
}

QStringView JSON::ObjectNode::matchKey(quint32 i) const noexcept
{
    // Keys are compared by their NFC forms, held in `folded` once any key is non-ASCII; otherwise
    // the stored keys already are those forms.
    return folded ? QStringView(folded[i]) : QStringView(members()[i].first);
}

void JSON::ObjectNode::allocateTable()
{
    // The capacity is a power of two, at least 32 and at least twice the size, so the table is
    // never more than half full and `& mask` replaces a modulo. For example, 40 keys give 32 → 64
    // → 128, so the mask is 127. The zeroed slots mean empty, which is why entries store index +
    // 1.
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
        // Collisions are resolved by linear probing: step to the next slot, wrapping through the
        // mask.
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
        // The probe stops at the first empty slot; a table at most half full always has one, so
        // the loop ends.
        while (const quint32 entry = table[slot]) {
            if (matchKey(entry - 1) == key)
                return &items[entry - 1].second;
            slot = (slot + 1) & mask;
        }
        return nullptr;
    }
    // Small objects have no table and are scanned in order; the size check is a cheap rejection
    // before the text compare.
    for (quint32 i = 0; i < size; ++i) {
        const QStringView candidate = matchKey(i);
        if (candidate.size() == key.size() && candidate == key)
            return &items[i].second;
    }
    return nullptr;
}

// Runs once after all members are placed: it fills the folded keys if needed, merges repeated keys
// and builds the index for large objects.
void JSON::ObjectNode::finish()
{
    Member *items = members();

    bool ascii = true;
    for (quint32 i = 0; i < size && ascii; ++i)
        ascii = json::isAscii(items[i].first);
    if (!ascii) {
        folded = new QString[size];
        for (quint32 i = 0; i < size; ++i) {
            const QString &key = items[i].first;
            // Only non-ASCII keys are normalised; ASCII keys are copied as they stand, because
            // they already are their NFC form.
            folded[i] = json::isAscii(key) ? key : key.normalized(QString::NormalizationForm_C);
        }
    }

    // Repeated keys: the first position keeps the last value. Small objects find repeats through a
    // 64-bit signature of the keys seen so far and compare text only when a signature bit is taken
    // twice; large ones through the hash table that later serves lookups.
    QVarLengthArray<bool, 32> dropped;
    bool anyDropped = false;
    // The dropped flags are sized only on the first repeat, so an object without repeats never
    // fills them.
    auto drop = [&](quint32 keep, quint32 repeat) {
        if (dropped.isEmpty()) {
            dropped.resize(size);
            std::fill(dropped.begin(), dropped.end(), false);
        }
        // The value moves into the earliest position. For "a":1, "a":2, "a":3, position 0 first
        // takes 2 and then 3, and positions 1 and 2 are dropped.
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
            // A repeat is not inserted, so the table keeps pointing at the first occurrence, and
            // later repeats of the same key find it at once.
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
        for (quint32 i = 0; i < size; ++i) {
            const QStringView key = matchKey(i);
            // The bit comes from the length and the first and last code units, taken mod 64. For
            // "id" that is 2·7 + 105·3 + 100 = 429, and 429 & 63 = 45. A taken bit only triggers
            // the text comparison, so two keys sharing a bit cost time but never a wrong merge.
            const quint64 bit = quint64(1) << ((quint32(key.size()) * 7 + (key.isEmpty() ? 0 : key.front().unicode() * 3 + key.back().unicode())) & 63);
            if (seen & bit) {
                for (quint32 j = 0; j < i; ++j) {
                    // The earliest match is always a kept position, so the repeat merges into the
                    // first occurrence.
                    if ((dropped.isEmpty() || !dropped[j]) && matchKey(j) == key) {
                        drop(j, i);
                        break;
                    }
                }
            }
            seen |= bit;
        }
    }
    // Without repeats nothing moves, and a large object's table, filled above, is already
    // complete.
    if (!anyDropped)
        return;

    // Close the gaps left by repeats, then index what remains.
    quint32 kept = 0;
    // Compaction keeps the first occurrences in their original order and moves each folded key
    // along with its member, so matchKey(i) still matches members()[i].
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
    // The moved-from tail is destroyed, but the block keeps its capacity.
    for (quint32 i = kept; i < size; ++i)
        items[i].~Member();
    size = kept;
    // Compaction shifted the indices, so the table is rebuilt; if too few keys remain for an
    // index, the table is freed and lookups scan instead.
    if (size > json::kIndexedSize) {
        buildTable();
    } else {
        delete[] table;
        table = nullptr;
    }
}

// ---- Construction --------------------------------------------------------------------------

JSON::JSON() noexcept : m_number(0) {}
JSON::JSON(std::nullptr_t) noexcept : m_number(0) {}
JSON::JSON(bool value) noexcept : m_kind(Kind::Bool), m_bool(value) {}
JSON::JSON(double value) noexcept : m_kind(Kind::Number), m_number(value) {}
JSON::JSON(const QString &text) noexcept : m_kind(Kind::String), m_string(text) {}
JSON::JSON(QString &&text) noexcept : m_kind(Kind::String), m_string(std::move(text)) {}
JSON::JSON(QStringView text) : JSON(text.toString()) {}
JSON::JSON(QLatin1StringView text) : JSON(QString(text)) {}
JSON::JSON(const char *utf8) : JSON(QString::fromUtf8(utf8)) {}
JSON::JSON(ArrayNode *node) noexcept : m_kind(Kind::Array), m_node(node) {}
JSON::JSON(ObjectNode *node) noexcept : m_kind(Kind::Object), m_node(node) {}

// `size` grows only after each element is built, so if a copy throws, the node describes only
// built items.
JSON::JSON(const QList<JSON> &elements) : m_kind(Kind::Array)
{
    auto *node = ArrayNode::create(elements.size());
    for (const JSON &element : elements) {
        new (node->items() + node->size) JSON(element);
        ++node->size;
    }
    m_node = node;
}

JSON::JSON(const QList<Member> &members) : m_kind(Kind::Object)
{
    auto *node = ObjectNode::create(members.size());
    for (const Member &member : members) {
        new (node->members() + node->size) Member(member);
        ++node->size;
    }
    // Objects built from a list get the same NFC folding, repeat merging and index as any other
    // object.
    node->finish();
    m_node = node;
}

JSON JSON::array(const QList<JSON> &elements) { return JSON(elements); }

JSON JSON::object(std::initializer_list<Member> members)
{
    auto *node = ObjectNode::create(qsizetype(members.size()));
    for (const Member &member : members) {
        new (node->members() + node->size) Member(member);
        ++node->size;
    }
    node->finish();
    return JSON(node);
}

JSON JSON::object(const QList<Member> &members) { return JSON(members); }

// The union starts zeroed as a null value; copyFrom then overwrites the kind and the payload.
JSON::JSON(const JSON &other) noexcept : m_number(0) { copyFrom(other); }
JSON::JSON(JSON &&other) noexcept : m_number(0) { moveFrom(std::move(other)); }

JSON &JSON::operator=(const JSON &other) noexcept
{
    if (this != &other) {
        // Keep other's payload alive first: other may live inside the payload being released.
        JSON copy(other);
        release();
        moveFrom(std::move(copy));
    }
    return *this;
}

JSON &JSON::operator=(JSON &&other) noexcept
{
    if (this != &other) {
        // Taking other into a local first covers the same case as copy assignment, where other
        // lives inside the payload being released.
        JSON taken(std::move(other));
        release();
        moveFrom(std::move(taken));
    }
    return *this;
}

JSON::~JSON() { release(); }

// Strings are destroyed in place. Arrays and objects share their node by reference count, and the
// release that drops the count from 1 to 0 destroys it; the acq_rel ordering makes earlier writes
// from other threads visible to that destruction.
void JSON::release() noexcept
{
    switch (m_kind) {
    case Kind::String:
        m_string.~QString();
        break;
    case Kind::Array:
        if (m_node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            ArrayNode::destroy(static_cast<ArrayNode *>(m_node));
        break;
    case Kind::Object:
        if (m_node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            ObjectNode::destroy(static_cast<ObjectNode *>(m_node));
        break;
    default:
        break;
    }
    // Released values become null, so releasing twice does nothing more.
    m_kind = Kind::Null;
    m_number = 0;
}

void JSON::copyFrom(const JSON &other) noexcept
{
    m_kind = other.m_kind;
    switch (m_kind) {
    case Kind::String:
        new (&m_string) QString(other.m_string);
        break;
    case Kind::Array:
    case Kind::Object:
        m_node = other.m_node;
        // A relaxed increment is enough, since `other` already holds a reference that keeps the
        // node alive.
        m_node->refs.fetch_add(1, std::memory_order_relaxed);
        break;
    default:
        m_number = other.m_number; // also carries m_bool: the union's widest scalar
        break;
    }
}

void JSON::moveFrom(JSON &&other) noexcept
{
    m_kind = other.m_kind;
    switch (m_kind) {
    case Kind::String:
        new (&m_string) QString(std::move(other.m_string));
        // The moved-from QString is a union member, so it has to be destroyed by hand before
        // `other` is marked null.
        other.m_string.~QString();
        break;
    case Kind::Array:
    case Kind::Object:
        m_node = other.m_node;
        break;
    default:
        m_number = other.m_number;
        break;
    }
    other.m_kind = Kind::Null;
    other.m_number = 0;
}

// ---- Reading -------------------------------------------------------------------------------

bool JSON::toBool(bool fallback) const noexcept { return m_kind == Kind::Bool ? m_bool : fallback; }

double JSON::toDouble(double fallback) const noexcept { return m_kind == Kind::Number ? m_number : fallback; }

int JSON::toInt(int fallback) const noexcept
{
    // The range test comes before the cast, so an out-of-range or NaN number, which fails both
    // comparisons, returns the fallback instead of converting. 3.5 casts to 3, differs from itself
    // and also gives the fallback.
    if (m_kind != Kind::Number || !(m_number >= std::numeric_limits<int>::min() && m_number <= std::numeric_limits<int>::max()))
        return fallback;
    const int value = static_cast<int>(m_number);
    return value == m_number ? value : fallback;
}

QString JSON::toString(const QString &fallback) const { return m_kind == Kind::String ? m_string : fallback; }

qsizetype JSON::size() const noexcept
{
    return m_kind == Kind::Array || m_kind == Kind::Object ? qsizetype(m_node->size) : 0;
}

JSON JSON::at(qsizetype i) const
{
    const auto items = elements();
    // An index out of range, or a value that is not an array, gives null.
    return i >= 0 && size_t(i) < items.size() ? items[size_t(i)] : JSON();
}

std::span<const JSON> JSON::elements() const noexcept
{
    if (m_kind != Kind::Array)
        return {};
    auto *node = static_cast<ArrayNode *>(m_node);
    return {node->items(), node->size};
}

std::span<const JSON::Member> JSON::members() const noexcept
{
    if (m_kind != Kind::Object)
        return {};
    auto *node = static_cast<ObjectNode *>(m_node);
    return {node->members(), node->size};
}

QStringList JSON::keys() const
{
    // Keys come in stored order, one per distinct key, since repeats were merged in finish.
    QStringList result;
    const auto items = members();
    result.reserve(qsizetype(items.size()));
    for (const Member &member : items)
        result.append(member.first);
    return result;
}

const JSON *JSON::find(QStringView key) const noexcept
{
    return m_kind == Kind::Object ? static_cast<const ObjectNode *>(m_node)->lookup(key) : nullptr;
}

bool JSON::contains(QStringView key) const noexcept { return find(key) != nullptr; }

bool JSON::contains(QLatin1StringView key) const noexcept
{
    // A Latin-1 key is widened to UTF-16 before lookup; lookup then applies the same NFC matching.
    return withUtf16(key.data(), key.size(), true, [this](QStringView k) { return find(k) != nullptr; });
}

bool JSON::contains(const char *utf8Key) const
{
    return withUtf16(utf8Key, qsizetype(std::strlen(utf8Key)), false, [this](QStringView k) { return find(k) != nullptr; });
}

JSON JSON::operator[](QStringView key) const
{
    const JSON *value = find(key);
    return value ? *value : JSON();
}

JSON JSON::operator[](QLatin1StringView key) const
{
    return withUtf16(key.data(), key.size(), true, [this](QStringView k) { return (*this)[k]; });
}

JSON JSON::operator[](const char *utf8Key) const
{
    return withUtf16(utf8Key, qsizetype(std::strlen(utf8Key)), false, [this](QStringView k) { return (*this)[k]; });
}

QString JSON::id() const
{
    if (m_kind == Kind::Object) {
        // The first of _id, id and key that holds a string wins: for {"id":7,"key":"k"} the result
        // is "k". Anything else falls back to the compact JSON text.
        for (const QStringView name : {QStringView(u"_id"), QStringView(u"id"), QStringView(u"key")}) {
            const JSON *member = find(name);
            if (member && member->m_kind == Kind::String)
                return member->m_string;
        }
    }
    return raw();
}

QString JSON::raw() const { return QString::fromUtf8(rawUtf8()); }

// ---- Equality ------------------------------------------------------------------------------

namespace {

bool canonicallyEqual(const QString &a, const QString &b)
{
    // An exact match is taken first; two ASCII strings that differ cannot become equal under NFC,
    // so only non-ASCII text pays for normalising.
    if (a == b)
        return true;
    if (json::isAscii(a) && json::isAscii(b))
        return false;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

bool operator==(const JSON &a, const JSON &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case JSON::Kind::Null:
        return true;
    case JSON::Kind::Bool:
        return a.m_bool == b.m_bool;
    case JSON::Kind::Number:
        // Plain double comparison: NaN never equals itself, and 0 equals −0.
        return a.m_number == b.m_number;
    case JSON::Kind::String:
        return canonicallyEqual(a.m_string, b.m_string);
    case JSON::Kind::Array: {
        const auto x = a.elements();
        const auto y = b.elements();
        // Compares lengths and then each element, recursively, through operator==.
        return std::equal(x.begin(), x.end(), y.begin(), y.end());
    }
    case JSON::Kind::Object: {
        const auto *x = static_cast<const JSON::ObjectNode *>(a.m_node);
        const auto *y = static_cast<const JSON::ObjectNode *>(b.m_node);
        if (x->size != y->size)
            return false;
        // Keys are unique by canonical equivalence on both sides, so equal sizes and every key
        // of one found in the other means equal key sets.
        for (quint32 i = 0; i < x->size; ++i) {
            // matchKey gives x's key in NFC form, and lookup in y matches by NFC as well, so key
            // order never matters.
            const JSON *other = y->lookup(x->matchKey(i));
            if (!other || !(x->members()[i].second == *other))
                return false;
        }
        return true;
    }
    }
    // Not reached for any listed kind.
    return false;
}

// ---- Diagnostics ---------------------------------------------------------------------------

QDebug operator<<(QDebug debug, const JSON &value)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << value.raw();
    return debug;
}

// qstrdup allocates with new[], so the caller frees the copy with delete[].
char *toString(const JSON &value) { return qstrdup(value.rawUtf8().constData()); }

} // namespace tarnu
