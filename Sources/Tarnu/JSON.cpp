// Interface placeholder: values hold their scalar payloads; containers and parsing follow.
#include "Tarnu/JSON.h"

#include <QDebug>
#include <QJsonValue>

namespace tarnu {

struct JSON::Node {
};

JSON::JSON() noexcept : m_number(0) {}
JSON::JSON(std::nullptr_t) noexcept : m_number(0) {}
JSON::JSON(bool value) noexcept : m_kind(Kind::Bool), m_bool(value) {}
JSON::JSON(double value) noexcept : m_kind(Kind::Number), m_number(value) {}
JSON::JSON(const QString &text) noexcept : m_kind(Kind::String), m_string(text) {}
JSON::JSON(QString &&text) noexcept : m_kind(Kind::String), m_string(std::move(text)) {}
JSON::JSON(QStringView text) : JSON(text.toString()) {}
JSON::JSON(QLatin1StringView text) : JSON(QString(text)) {}
JSON::JSON(const char *utf8) : JSON(QString::fromUtf8(utf8)) {}
JSON::JSON(const QList<JSON> &) : JSON() {}
JSON::JSON(const QList<Member> &) : JSON() {}
JSON::JSON(const JSON &other) noexcept : m_number(0) { copyFrom(other); }
JSON::JSON(JSON &&other) noexcept : m_number(0) { moveFrom(std::move(other)); }
JSON &JSON::operator=(const JSON &other) noexcept
{
    if (this != &other) {
        release();
        copyFrom(other);
    }
    return *this;
}
JSON &JSON::operator=(JSON &&other) noexcept
{
    if (this != &other) {
        release();
        moveFrom(std::move(other));
    }
    return *this;
}
JSON::~JSON() { release(); }

void JSON::release() noexcept
{
    if (m_kind == Kind::String)
        m_string.~QString();
    m_kind = Kind::Null;
    m_number = 0;
}

void JSON::copyFrom(const JSON &other) noexcept
{
    m_kind = other.m_kind;
    if (m_kind == Kind::String)
        new (&m_string) QString(other.m_string);
    else
        m_number = other.m_number;
}

void JSON::moveFrom(JSON &&other) noexcept
{
    copyFrom(other);
    other.release();
}

JSON JSON::array(const QList<JSON> &elements) { return JSON(elements); }
JSON JSON::object(std::initializer_list<Member> members) { return JSON(QList<Member>(members)); }
JSON JSON::object(const QList<Member> &members) { return JSON(members); }
std::optional<JSON> JSON::parse(QByteArrayView) { return std::nullopt; }
JSON JSON::fromQJsonValue(const QJsonValue &) { return {}; }
QJsonValue JSON::toQJsonValue() const { return {}; }
bool JSON::toBool(bool fallback) const noexcept { return m_kind == Kind::Bool ? m_bool : fallback; }
double JSON::toDouble(double fallback) const noexcept { return m_kind == Kind::Number ? m_number : fallback; }
int JSON::toInt(int fallback) const noexcept { return fallback; }
QString JSON::toString(const QString &fallback) const { return m_kind == Kind::String ? m_string : fallback; }
qsizetype JSON::size() const noexcept { return 0; }
JSON JSON::at(qsizetype) const { return {}; }
std::span<const JSON> JSON::elements() const noexcept { return {}; }
std::span<const JSON::Member> JSON::members() const noexcept { return {}; }
QStringList JSON::keys() const { return {}; }
const JSON *JSON::find(QStringView) const noexcept { return nullptr; }
bool JSON::contains(QStringView key) const noexcept { return find(key); }
bool JSON::contains(QLatin1StringView key) const noexcept { return find(QString(key)); }
bool JSON::contains(const char *utf8Key) const { return find(QString::fromUtf8(utf8Key)); }
JSON JSON::operator[](QStringView key) const
{
    const JSON *v = find(key);
    return v ? *v : JSON();
}
JSON JSON::operator[](QLatin1StringView key) const { return (*this)[QStringView(QString(key))]; }
JSON JSON::operator[](const char *utf8Key) const { return (*this)[QStringView(QString::fromUtf8(utf8Key))]; }
QString JSON::raw() const { return QString::fromUtf8(rawUtf8()); }
QByteArray JSON::rawUtf8() const { return "null"; }
QString JSON::id() const { return raw(); }
bool operator==(const JSON &a, const JSON &b) { return a.kind() == b.kind(); }

QDebug operator<<(QDebug debug, const JSON &value)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << value.raw();
    return debug;
}

char *toString(const JSON &value) { return qstrdup(value.rawUtf8().constData()); }

} // namespace tarnu
