// The dynamic value of every backend result and of composed arguments: an immutable JSON tree.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

class QDebug;
class QJsonValue;

namespace tarnu {

// A JSON value: bool, number (always a double), string, array, object or null.
//
// Values are immutable and copied freely: strings share their QString data, arrays and objects
// share one reference-counted payload, so a copy costs one atomic increment. Payloads are never
// changed after construction, so values may be built on one thread and read on another.
//
// Objects:
// - Members keep the order in which they arrived (parsed text or builder). Nothing may rely on an
//   order for meaning, but a fixed one keeps `raw` stable.
// - Keys are unique. A repeated key (in parsed text or a builder) keeps the position of its first
//   appearance and the value of its last, as JavaScript's JSON.parse does.
// - Keys match by Unicode canonical equivalence, like string values: "é" finds "e\u0301".
// - Lookup scans objects of up to 16 members (backend records are that small, and a scan of 16
//   names costs about what hashing one does); larger objects carry a hash index, built once.
// - An object of exactly one member "$integer" holding strict, padded base64 of 8 bytes is decoded
//   as the number those bytes hold (signed 64-bit, little-endian), at every depth. This applies to
//   decoding (`parse`, `fromQJsonValue`), not to the builders, which take members as given.
//
// Lookups never fail: a missing member, an index out of range or a lookup on the wrong kind of
// value yields null (`operator[]`, `at`) or the given fallback (`toBool`, `toDouble`, `toString`).
class JSON {
public:
    enum class Kind : quint8 { Bool, Number, String, Array, Object, Null };
    using Member = std::pair<QString, JSON>;

    // Null.
    JSON() noexcept;
    JSON(std::nullptr_t) noexcept;
    JSON(bool value) noexcept;
    JSON(double value) noexcept;
    // Any other arithmetic type is a number (converted to the nearest double).
    template<typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, double>) JSON(T value)
    noexcept
        : JSON(static_cast<double>(value))
    {
    }
    JSON(const QString &text) noexcept;
    JSON(QString &&text) noexcept;
    JSON(QStringView text);
    JSON(QLatin1StringView text);
    JSON(const char *utf8); // a string value (not a bool), read as UTF-8
    // An array of these elements.
    explicit JSON(const QList<JSON> &elements);
    // An object of these members (see the class comment for repeated keys).
    explicit JSON(const QList<Member> &members);

    JSON(const JSON &other) noexcept;
    JSON(JSON &&other) noexcept;
    JSON &operator=(const JSON &other) noexcept;
    JSON &operator=(JSON &&other) noexcept;
    ~JSON()
    {
        if (m_kind == Kind::String || m_kind == Kind::Array || m_kind == Kind::Object)
            release();
    }

    // Builders, for composing arguments: JSON::object({{"kind", "poll"}, {"options", JSON::array(opts)}}).
    static JSON array(const QList<JSON> &elements = {});
    static JSON object(std::initializer_list<Member> members);
    static JSON object(const QList<Member> &members);

    // Parses one JSON text (UTF-8). Nullopt unless the whole input is exactly one JSON document:
    // syntax errors, invalid UTF-8, lone surrogate escapes, numbers out of double range, nesting
    // deeper than 1024 levels and trailing garbage are all "not JSON". Integer literals beyond
    // 64 bits are numbers like any other (their nearest double). Each thread reuses one parser.
    static std::optional<JSON> parse(QByteArrayView utf8);
    // Where a text probably repeats an earlier value (a live result sent again with one record
    // changed): asked for members of objects nested less than kEarlierDepth deep that no earlier
    // value covers yet, with the object's members decoded before it; answers an earlier value the
    // member's value may equal, or null. Not called while parsing anything deeper.
    using Earlier = std::function<const JSON *(int depth, std::span<const Member> before, QStringView key)>;
    static constexpr int kEarlierDepth = 3;
    // The same value as parse(utf8); every part that is exactly the same-placed part of an earlier
    // value (the same member of an object, the same index of an array; texts equal code unit for
    // code unit, numbers bit for bit) is that part, shared, instead of a copy built anew.
    static std::optional<JSON> parse(QByteArrayView utf8, const Earlier &earlier);

    // Bridges to Qt's JSON, for the development server and tests. Decoding applies the "$integer"
    // rule; QJsonValue's undefined becomes null; nesting deeper than 1024 levels becomes null.
    static JSON fromQJsonValue(const QJsonValue &value);
    QJsonValue toQJsonValue() const;

    Kind kind() const noexcept { return m_kind; }
    bool isNull() const noexcept { return m_kind == Kind::Null; }
    bool isBool() const noexcept { return m_kind == Kind::Bool; }
    bool isNumber() const noexcept { return m_kind == Kind::Number; }
    bool isString() const noexcept { return m_kind == Kind::String; }
    bool isArray() const noexcept { return m_kind == Kind::Array; }
    bool isObject() const noexcept { return m_kind == Kind::Object; }

    // The payload when the value is of that kind, else the fallback.
    bool toBool(bool fallback = false) const noexcept;
    double toDouble(double fallback = 0) const noexcept;
    // Like QJsonValue::toInt: the number when it is integral and fits an int, else the fallback.
    int toInt(int fallback = 0) const noexcept;
    QString toString(const QString &fallback = {}) const;

    // Element count of an array, member count of an object, 0 for every other kind.
    qsizetype size() const noexcept;
    // The element at index i of an array; null when out of range or not an array.
    JSON at(qsizetype i) const;
    // The elements of an array (empty for every other kind); begin/end iterate them.
    std::span<const JSON> elements() const noexcept;
    const JSON *begin() const noexcept { return elements().data(); }
    const JSON *end() const noexcept
    {
        const auto e = elements();
        return e.data() + e.size();
    }

    // The members of an object in arrival order (empty for every other kind).
    std::span<const Member> members() const noexcept;
    QStringList keys() const;
    bool contains(QStringView key) const noexcept;
    bool contains(QLatin1StringView key) const;
    bool contains(const char *utf8Key) const;

    // Member lookup: the member's value when this is an object holding the key, else null.
    JSON operator[](QStringView key) const;
    JSON operator[](QLatin1StringView key) const;
    JSON operator[](const char *utf8Key) const;

    // Compact JSON text: no whitespace; integral numbers below 1e15 in magnitude as integer digits
    // (-0 as "0"), other numbers as the shortest text that reads back as the same double, NaN and
    // the infinities as "null"; strings escape '"', '\\' and '/', control characters, and write
    // everything else as UTF-8; a string holding an unpaired surrogate is written as "".
    QString raw() const;
    QByteArray rawUtf8() const;

    // The first of the members "_id", "id", "key" that holds a string, else `raw()`.
    QString id() const;

    // Same kind and equal payloads: numbers by double comparison (NaN equals nothing, 0 equals
    // -0), strings by canonical equivalence, arrays element-wise, objects by key set and values.
    friend bool operator==(const JSON &a, const JSON &b);
    // The same as ==, but parts that both hold as one shared payload count as equal without being
    // compared: it differs from == only for values holding NaN, which parsing never gives.
    static bool equalSharing(const JSON &a, const JSON &b);
    // Whether both are one shared array or object, told without reading it: decoding shares every
    // part of a new result whose text did not change.
    bool sharesWith(const JSON &other) const noexcept
    {
        return m_kind == other.m_kind && (m_kind == Kind::Array || m_kind == Kind::Object)
            && m_node == other.m_node;
    }

private:
    struct Node;
    struct ArrayNode;
    struct ObjectNode;
    friend struct JSONAccess;

    explicit JSON(ArrayNode *node) noexcept;
    explicit JSON(ObjectNode *node) noexcept;
    const JSON *find(QStringView key) const noexcept;
    const JSON *find(const char *bytes, qsizetype length, bool latin1) const;
    void release() noexcept;
    void copyFrom(const JSON &other) noexcept;
    void moveFrom(JSON &&other) noexcept;

    Kind m_kind = Kind::Null;
    union {
        bool m_bool;
        double m_number;
        QString m_string;
        Node *m_node;
    };
};

} // namespace tarnu

// Nothing points into a value, and a string's payload moves as its bytes do: lists of values move
// their elements as memory.
Q_DECLARE_TYPEINFO(tarnu::JSON, Q_RELOCATABLE_TYPE);

namespace tarnu {

// Test failure messages and logging: the raw text.
QDebug operator<<(QDebug debug, const JSON &value);
// QCOMPARE on JSON values prints both sides (found by argument-dependent lookup; caller frees).
char *toString(const JSON &value);

} // namespace tarnu
