// The sync protocol's value encodings: 64-bit timestamps, $integer/$float/$bytes, function paths.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace tarnu::devserver {

// A u64 written as 8 little-endian bytes in padded standard base64 ("AAAAAAAAAAA=" is 0).
QString encodeTimestamp(quint64 ts);
std::optional<quint64> decodeTimestamp(const QString &text);

// {"$integer": base64 of 8 little-endian two's-complement bytes}.
QJsonObject encodeInt64(qint64 value);
std::optional<qint64> decodeInt64(const QJsonValue &value);

// A float64: a plain JSON number when finite and not -0, else {"$float": base64 of the IEEE bytes}.
QJsonValue encodeFloat(double value);
// A plain JSON number or a {"$float"} object; anything else (an int64 included) is not a float64.
std::optional<double> decodeFloat(const QJsonValue &value);

// Base64 in either the standard or the URL-safe alphabet, padded or not.
std::optional<QByteArray> decodeBase64Any(const QString &text);

// Checks a convex-encoded value: special objects must be well formed and no other object key may
// start with "$" or fall outside printable ASCII. Returns the first problem, or an empty text.
QString checkConvexValue(const QJsonValue &value, int depth = 0);

// "notes.js:list" -> "notes:list"; "notes" -> "notes:default".
QString canonicalFunctionPath(const QString &path);

QByteArray compactJson(const QJsonObject &object);
QByteArray compactJson(const QJsonValue &value);

} // namespace tarnu::devserver
