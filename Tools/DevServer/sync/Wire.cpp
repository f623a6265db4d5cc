/*
 * Encodes and decodes the protocol's tagged values. 64-bit integers, timestamps and non-plain
 * doubles travel as base64 of their 8 little-endian bytes, and every decoder goes through
 * decodeBase64Any, so either alphabet is accepted. checkConvexValue walks a JSON tree recursively
 * and reuses those decoders to validate tagged objects. canonicalFunctionPath and compactJson are
 * stateless helpers for function names and one-line JSON text.
 */
#include "sync/Wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace tarnu::devserver {

namespace {

QByteArray littleEndian(quint64 value)
{
    // The buffer must hold exactly 8 bytes, because qToLittleEndian writes sizeof(quint64) bytes
    // into it.
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Bounds the recursion in checkConvexValue. The top value is depth 0, so a value 65 levels below
// it is rejected.
constexpr int kMaxDepth = 64;

} // namespace

QString encodeTimestamp(quint64 ts)
{
    return QString::fromLatin1(littleEndian(ts).toBase64());
}

std::optional<quint64> decodeTimestamp(const QString &text)
{
    const auto bytes = decodeBase64Any(text);
    // Any length other than 8 is rejected, so a short input is never read past its end.
    if (!bytes || bytes->size() != 8)
        return std::nullopt;
    return qFromLittleEndian<quint64>(bytes->constData());
}

QJsonObject encodeInt64(qint64 value)
{
    // The cast keeps the two's-complement bits, so -1 is sent as eight 0xFF bytes.
    return {{QStringLiteral("$integer"), QString::fromLatin1(littleEndian(quint64(value)).toBase64())}};
}

std::optional<qint64> decodeInt64(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.size() != 1 || !object.value(QStringLiteral("$integer")).isString())
        return std::nullopt;
    const auto bytes = decodeBase64Any(object.value(QStringLiteral("$integer")).toString());
    if (!bytes || bytes->size() != 8)
        return std::nullopt;
    return qint64(qFromLittleEndian<quint64>(bytes->constData()));
}

QJsonValue encodeFloat(double value)
{
    // -0 compares equal to 0, so signbit is needed to catch it. NaN, the infinities and -0 cannot
    // survive as plain JSON numbers.
    if (std::isfinite(value) && !(value == 0 && std::signbit(value)))
        return value;
    quint64 bits = 0;
    // memcpy copies the IEEE bits into an integer without breaking aliasing rules; decodeFloat
    // reverses it the same way.
    std::memcpy(&bits, &value, sizeof bits);
    return QJsonObject {{QStringLiteral("$float"), QString::fromLatin1(littleEndian(bits).toBase64())}};
}

std::optional<double> decodeFloat(const QJsonValue &value)
{
    // Any plain JSON number is taken as a float64 as it stands.
    if (value.isDouble())
        return value.toDouble();
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.size() != 1 || !object.value(QStringLiteral("$float")).isString())
        return std::nullopt;
    const auto bytes = decodeBase64Any(object.value(QStringLiteral("$float")).toString());
    if (!bytes || bytes->size() != 8)
        return std::nullopt;
    const quint64 bits = qFromLittleEndian<quint64>(bytes->constData());
    double result = 0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

std::optional<QByteArray> decodeBase64Any(const QString &text)
{
    // Empty text is valid and yields no bytes, so {"$bytes": ""} passes the check.
    if (text.isEmpty())
        return QByteArray();
    // Characters outside Latin-1 become '?', which no alphabet accepts.
    const QByteArray latin = text.toLatin1();
    // The standard alphabet is tried first. AbortOnBase64DecodingErrors makes a character from the
    // other alphabet fail the attempt instead of being skipped.
    for (auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        auto result
            = QByteArray::fromBase64Encoding(latin, options | QByteArray::AbortOnBase64DecodingErrors);
        if (result)
            return result.decoded;
    }
    return std::nullopt;
}

QString checkConvexValue(const QJsonValue &value, int depth)
{
    // The depth is checked before the type, so even a scalar nested too deeply is rejected.
    if (depth > kMaxDepth)
        return QStringLiteral("Value is nested too deeply");
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            const QString problem = checkConvexValue(element, depth + 1);
            if (!problem.isEmpty())
                return problem;
        }
        return {};
    }
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    // Only single-key objects count as tagged. {"$integer": "...", "x": 1} falls through to the
    // key loop and is rejected for its '$' key.
    if (object.size() == 1) {
        const QString key = object.begin().key();
        if (key == QLatin1String("$integer"))
            return decodeInt64(value) ? QString() : QStringLiteral("Malformed $integer value");
        if (key == QLatin1String("$float"))
            return decodeFloat(value) ? QString() : QStringLiteral("Malformed $float value");
        // $bytes only has to be valid base64 of any length, unlike the fixed 8 bytes of $integer
        // and $float.
        if (key == QLatin1String("$bytes"))
            return object.begin().value().isString() && decodeBase64Any(object.begin().value().toString())
                ? QString()
                : QStringLiteral("Malformed $bytes value");
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString &key = it.key();
        if (key.startsWith(QLatin1Char('$')))
            return QStringLiteral("Field name %1 starts with a '$', which is reserved.").arg(key);
        if (key.size() > 1024)
            return QStringLiteral("Field name is longer than 1024 characters");
        for (QChar c : key) {
            // Only printable ASCII 32..126 is allowed, so a tab or "é" in a key is an error.
            if (c.unicode() < 32 || c.unicode() > 126)
                return QStringLiteral("Field name %1 has invalid character").arg(key);
        }
        const QString problem = checkConvexValue(it.value(), depth + 1);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString canonicalFunctionPath(const QString &path)
{
    QString module = path;
    QString name = QStringLiteral("default");
    // The last colon splits the path, so "a:b:c" gives module "a:b" and name "c". Without a colon,
    // the name stays "default".
    const qsizetype colon = path.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        module = path.left(colon);
        name = path.mid(colon + 1);
    }
    // ".js" is stripped from the module only: "notes.js" becomes "notes:default".
    if (module.endsWith(QLatin1String(".js")))
        module.chop(3);
    return module + QLatin1Char(':') + name;
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compactJson(const QJsonValue &value)
{
    if (value.isObject())
        return compactJson(value.toObject());
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Scalars: wrap in an array and strip the brackets.
    QByteArray text = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    // QJsonDocument cannot hold a bare scalar, so 5 is serialized as "[5]" and the brackets are
    // removed to give "5".
    return text.mid(1, text.size() - 2);
}

} // namespace tarnu::devserver
