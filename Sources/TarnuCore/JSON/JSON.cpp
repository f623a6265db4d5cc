// The JSON value: construction, reading, lookup, id and equality.
#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/JSON/Nodes.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace tarnu {

// ---- Construction --------------------------------------------------------------------------

JSON::JSON() noexcept
    : m_number(0)
{
}
JSON::JSON(std::nullptr_t) noexcept
    : m_number(0)
{
}
JSON::JSON(bool value) noexcept
    : m_kind(Kind::Bool)
    , m_bool(value)
{
}
JSON::JSON(double value) noexcept
    : m_kind(Kind::Number)
    , m_number(value)
{
}
JSON::JSON(const QString &text) noexcept
    : m_kind(Kind::String)
    , m_string(text)
{
}
JSON::JSON(QString &&text) noexcept
    : m_kind(Kind::String)
    , m_string(std::move(text))
{
}
JSON::JSON(QStringView text)
    : JSON(text.toString())
{
}
JSON::JSON(QLatin1StringView text)
    : JSON(QString(text))
{
}
JSON::JSON(const char *utf8)
    : JSON(QString::fromUtf8(utf8))
{
}
JSON::JSON(ArrayNode *node) noexcept
    : m_kind(Kind::Array)
    , m_node(node)
{
}
JSON::JSON(ObjectNode *node) noexcept
    : m_kind(Kind::Object)
    , m_node(node)
{
}

// Each element is placement-constructed into the node's storage and size is bumped only
// afterwards, so size always counts fully constructed elements; for example, three elements leave
// size at 3.
JSON::JSON(const QList<JSON> &elements)
    : m_kind(Kind::Array)
{
    auto *node = ArrayNode::create(elements.size());
    for (const JSON &element : elements) {
        new (node->items() + node->size) JSON(element);
        ++node->size;
    }
    m_node = node;
}

// Members are copied in the given order, and finish() runs once, after every member is placed and
// before the node is wrapped in a value.
JSON::JSON(const QList<Member> &members)
    : m_kind(Kind::Object)
{
    auto *node = ObjectNode::create(members.size());
    for (const Member &member : members) {
        new (node->members() + node->size) Member(member);
        ++node->size;
    }
    node->finish();
    m_node = node;
}

JSON JSON::array(const QList<JSON> &elements)
{
    return JSON(elements);
}

JSON JSON::object(std::initializer_list<Member> members)
{
    // Builds the node directly rather than through a QList, so the initializer list needs no
    // intermediate copy; the fill-then-finish order matches the QList constructor.
    auto *node = ObjectNode::create(qsizetype(members.size()));
    for (const Member &member : members) {
        new (node->members() + node->size) Member(member);
        ++node->size;
    }
    node->finish();
    return JSON(node);
}

JSON JSON::object(const QList<Member> &members)
{
    return JSON(members);
}

// Starts as a zeroed scalar so copyFrom overwrites the kind and payload from a known state.
JSON::JSON(const JSON &other) noexcept
    : m_number(0)
{
    copyFrom(other);
}
JSON::JSON(JSON &&other) noexcept
    : m_number(0)
{
    moveFrom(std::move(other));
}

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

// Taking other's payload into a local first empties other and keeps the payload alive even if
// other sits inside the node that release() may destroy.
JSON &JSON::operator=(JSON &&other) noexcept
{
    if (this != &other) {
        JSON taken(std::move(other));
        release();
        moveFrom(std::move(taken));
    }
    return *this;
}

namespace {

// True when this was the last reference. A count of 1 means no other reference exists that
// could be copied concurrently, so the sole owner skips the atomic read-modify-write: most nodes
// of a decoded result die that way, together with their result.
bool dropReference(std::atomic<qint32> &refs) noexcept
{
    return refs.load(std::memory_order_acquire) == 1 || refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

} // namespace

// Leaves the value as Null with a zero payload, which moveFrom and the assignment operators rely
// on before writing a new payload.
void JSON::release() noexcept
{
    switch (m_kind) {
    case Kind::String:
        m_string.~QString();
        break;
    case Kind::Array:
        if (dropReference(m_node->refs))
            ArrayNode::destroy(static_cast<ArrayNode *>(m_node));
        break;
    case Kind::Object:
        if (dropReference(m_node->refs))
            ObjectNode::destroy(static_cast<ObjectNode *>(m_node));
        break;
    default:
        break;
    }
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
        // A new reference is made from one the caller already holds, so the increment needs no
        // ordering; the decrement in release uses acquire-release.
        m_node->refs.fetch_add(1, std::memory_order_relaxed);
        break;
    default:
        m_number = other.m_number; // also carries m_bool: the union's widest scalar
        break;
    }
}

// Nodes change hands without touching the count, because other is reset to Null and will not drop
// its reference.
void JSON::moveFrom(JSON &&other) noexcept
{
    m_kind = other.m_kind;
    switch (m_kind) {
    case Kind::String:
        new (&m_string) QString(std::move(other.m_string));
        // Ends the moved-from string's lifetime so other's union holds no live string once it is
        // marked Null.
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

bool JSON::toBool(bool fallback) const noexcept
{
    return m_kind == Kind::Bool ? m_bool : fallback;
}

double JSON::toDouble(double fallback) const noexcept
{
    return m_kind == Kind::Number ? m_number : fallback;
}

// The range test comes before the cast because converting an out-of-range double to int is
// undefined; NaN fails both comparisons. For example, 3.0 gives 3, 3.5 casts to 3 but fails the
// equality test, and 3e10 fails the range test, so both of those return fallback.
int JSON::toInt(int fallback) const noexcept
{
    if (m_kind != Kind::Number
        || !(m_number >= std::numeric_limits<int>::min() && m_number <= std::numeric_limits<int>::max()))
        return fallback;
    const int value = static_cast<int>(m_number);
    return value == m_number ? value : fallback;
}

QString JSON::toString(const QString &fallback) const
{
    return m_kind == Kind::String ? m_string : fallback;
}

qsizetype JSON::size() const noexcept
{
    return m_kind == Kind::Array || m_kind == Kind::Object ? qsizetype(m_node->size) : 0;
}

// A negative index, one past the end, or a value that is not an array (whose span is empty) all
// yield a Null value.
JSON JSON::at(qsizetype i) const
{
    const auto items = elements();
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
    QStringList result;
    const auto items = members();
    result.reserve(qsizetype(items.size()));
    for (const Member &member : items)
        result.append(member.first);
    return result;
}

// Only objects are searched; any other kind gives nullptr. The pointer refers into the object's
// node and is valid only while that node is referenced.
const JSON *JSON::find(QStringView key) const noexcept
{
    return m_kind == Kind::Object ? static_cast<const ObjectNode *>(m_node)->lookup(key) : nullptr;
}

bool JSON::contains(QStringView key) const noexcept
{
    return find(key) != nullptr;
}

// Pure ASCII keys are looked up from the raw bytes without building a QString; other keys are
// decoded as Latin-1 or UTF-8 according to the flag and then searched like a QStringView key.
const JSON *JSON::find(const char *bytes, qsizetype length, bool latin1) const
{
    if (m_kind != Kind::Object)
        return nullptr;
    const auto *node = static_cast<const ObjectNode *>(m_node);
    const std::string_view key(bytes, size_t(length));
    if (json::isAscii(key))
        return node->lookupAscii(key);
    const QString text = latin1 ? QString::fromLatin1(bytes, length) : QString::fromUtf8(bytes, length);
    return node->lookup(text);
}

bool JSON::contains(QLatin1StringView key) const
{
    return find(key.data(), key.size(), true) != nullptr;
}

// utf8Key must be null-terminated, since its length comes from strlen.
bool JSON::contains(const char *utf8Key) const
{
    return find(utf8Key, qsizetype(std::strlen(utf8Key)), false) != nullptr;
}

JSON JSON::operator[](QStringView key) const
{
    const JSON *value = find(key);
    return value ? *value : JSON();
}

JSON JSON::operator[](QLatin1StringView key) const
{
    const JSON *value = find(key.data(), key.size(), true);
    return value ? *value : JSON();
}

JSON JSON::operator[](const char *utf8Key) const
{
    const JSON *value = find(utf8Key, qsizetype(std::strlen(utf8Key)), false);
    return value ? *value : JSON();
}

// Tries "_id", "id" and "key" in that order and returns the first one holding a string. For
// example, {"id": 5, "key": "k"} yields "k", because id is a number; without a string match, the
// value's own raw text is returned.
QString JSON::id() const
{
    if (m_kind == Kind::Object) {
        for (const QStringView name : {QStringView(u"_id"), QStringView(u"id"), QStringView(u"key")}) {
            const JSON *member = find(name);
            if (member && member->m_kind == Kind::String)
                return member->m_string;
        }
    }
    return raw();
}

QString JSON::raw() const
{
    return QString::fromUtf8(rawUtf8());
}

// ---- Equality ------------------------------------------------------------------------------

namespace {

// An exact match wins at once. When both strings are ASCII, NFC normalization cannot change them,
// so a mismatch is final. Otherwise the NFC forms are compared, so a precomposed "é" equals "e"
// followed by a combining acute accent.
bool canonicallyEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (json::isAscii(a) && json::isAscii(b))
        return false;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

namespace {

template<bool Sharing> bool equalValues(const JSON &a, const JSON &b);

} // namespace

bool operator==(const JSON &a, const JSON &b)
{
    return equalValues<false>(a, b);
}

bool JSON::equalSharing(const JSON &a, const JSON &b)
{
    return equalValues<true>(a, b);
}

namespace {

// With Sharing set, two containers that point at the same node are equal without a walk; without
// it, every element is compared.
template<bool Sharing> bool equalValues(const JSON &a, const JSON &b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSON::Kind::Null:
        return true;
    case JSON::Kind::Bool:
        return a.toBool() == b.toBool();
    case JSON::Kind::Number:
        // Plain double comparison, so NaN never equals itself and 0 equals -0.
        return JSONAccess::number(a) == JSONAccess::number(b);
    case JSON::Kind::String:
        return canonicallyEqual(JSONAccess::string(a), JSONAccess::string(b));
    case JSON::Kind::Array: {
        if (Sharing && JSONAccess::node(a) == JSONAccess::node(b))
            return true;
        const auto x = a.elements();
        const auto y = b.elements();
        // The four-iterator form of std::equal also requires equal lengths, so arrays of different
        // sizes compare unequal.
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), equalValues<Sharing>);
    }
    case JSON::Kind::Object: {
        if (Sharing && JSONAccess::node(a) == JSONAccess::node(b))
            return true;
        const auto *x = static_cast<const JSONAccess::ObjectNode *>(JSONAccess::node(a));
        const auto *y = static_cast<const JSONAccess::ObjectNode *>(JSONAccess::node(b));
        if (x->size != y->size)
            return false;
        // Keys are unique by canonical equivalence on both sides, so equal sizes and every key
        // of one found in the other means equal key sets.
        for (quint32 i = 0; i < x->size; ++i) {
            // Each key of x is looked up in y, so member order does not affect equality:
            // {"a":1,"b":2} equals {"b":2,"a":1}.
            const JSON *other = y->lookup(x->matchKey(i));
            if (!other || !equalValues<Sharing>(x->members()[i].second, *other))
                return false;
        }
        return true;
    }
    }
    // Reached only for a kind that the switch does not list.
    return false;
}

} // namespace

// ---- Diagnostics ---------------------------------------------------------------------------

QDebug operator<<(QDebug debug, const JSON &value)
{
    // Restores the stream's quoting and spacing on return, so the noquote and nospace settings do
    // not leak to later output.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << value.raw();
    return debug;
}

char *toString(const JSON &value)
{
    // The returned buffer is allocated by qstrdup with new[] and belongs to the caller, who must
    // free it with delete[].
    return qstrdup(value.rawUtf8().constData());
}

} // namespace tarnu
