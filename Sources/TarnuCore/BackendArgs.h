// Arguments of backend queries and mutations: a map from argument name to a value of one of the
// kinds the app sends (text, number, boolean, list of text, ready JSON text).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <variant>

namespace tarnu {

// An argument that carries complete JSON text, sent exactly as built (in practice the `raw` of
// a JSON value): how a nested value such as a block's content reaches the backend.
struct ConvexJSON {
    QString json;
    bool operator==(const ConvexJSON &) const = default;
};

// One argument value. Numbers always travel as doubles. A string literal is text, never a bool.
class ArgValue {
public:
    using Value = std::variant<QString, double, bool, QStringList, ConvexJSON>;

    ArgValue() = default; // empty text, so that args["name"] = value works
    ArgValue(QString text)
        : m_value(std::move(text))
    {
    }
    ArgValue(const char *utf8)
        : m_value(QString::fromUtf8(utf8))
    {
    }
    ArgValue(double number)
        : m_value(number)
    {
    }
    ArgValue(int number)
        : m_value(double(number))
    {
    }
    ArgValue(qint64 number)
        : m_value(double(number))
    {
    }
    ArgValue(bool flag)
        : m_value(flag)
    {
    }
    ArgValue(QStringList texts)
        : m_value(std::move(texts))
    {
    }
    ArgValue(ConvexJSON json)
        : m_value(std::move(json))
    {
    }
    // Any other pointer would silently become a bool.
    template<typename P> ArgValue(P *) = delete;

    const Value &value() const { return m_value; }
    bool operator==(const ArgValue &) const = default;

private:
    Value m_value;
};

// Argument names are unique; the map keeps them sorted, so the encoded text is stable.
using Args = QMap<QString, ArgValue>;

} // namespace tarnu
