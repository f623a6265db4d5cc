/*
 * Signs and checks HS256 JSON Web Tokens with a random key held by each TokenSigner. sign builds a
 * header naming the key id, joins the base64url header and claims with a dot, and appends an
 * HMAC-SHA256 of that text. verifySignature reverses this: it splits the token, decodes the three
 * parts and accepts only an HS256 header. It then recomputes the HMAC over the first two parts as
 * they arrived and compares it in constant time before parsing the claims. verifySessionToken
 * builds on verifySignature and then checks issuer, audience, subject and expiry to produce an
 * Identity.
 */
#include "auth/Jwt.h"

#include "sync/Wire.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace tarnu::devserver {

namespace {

// Strict decoding: any character outside the base64url alphabet makes the decode fail, and the
// whole part is refused rather than partly decoded.
std::optional<QByteArray> fromBase64Url(const QByteArray &text)
{
    auto result = QByteArray::fromBase64Encoding(text,
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
            | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

// Compares without an early exit so that the time taken tells nothing about the signature.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Only a length mismatch ends the comparison early; the expected HMAC-SHA256 is always 32
    // bytes long.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

TokenSigner::TokenSigner()
{
    // 32 random bytes from the system generator, filled as eight 32-bit words, so tokens signed by
    // another TokenSigner will not verify here.
    m_key.resize(32);
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32 *>(m_key.data()), reinterpret_cast<quint32 *>(m_key.data() + m_key.size()));
    // The key id is the first 12 hex digits of the key's SHA-256, a name derived from this key.
    m_keyId = QStringLiteral("ins_devserver_")
        + QString::fromLatin1(QCryptographicHash::hash(m_key, QCryptographicHash::Sha256).toHex().left(12));
}

QString TokenSigner::sign(const QJsonObject &claims) const
{
    const QJsonObject header {{QStringLiteral("alg"), QStringLiteral("HS256")},
        {QStringLiteral("typ"), QStringLiteral("JWT")}, {QStringLiteral("kid"), m_keyId}};
    // Claims are serialized compactly and encoded once here, and verification recomputes the HMAC
    // over these same encoded bytes rather than over re-serialized JSON.
    const QByteArray signingInput = base64Url(compactJson(header)) + '.' + base64Url(compactJson(claims));
    const QByteArray signature
        = QMessageAuthenticationCode::hash(signingInput, m_key, QCryptographicHash::Sha256);
    return QString::fromLatin1(signingInput + '.' + base64Url(signature));
}

std::optional<QJsonObject> TokenSigner::verifySignature(const QString &token, QString *error) const
{
    const QByteArray bytes = token.toLatin1();
    // A JWT has exactly three dot-separated parts: header, claims and signature.
    const QList<QByteArray> parts = bytes.split('.');
    if (token.size() != bytes.size() || parts.size() != 3) {
        *error = QStringLiteral("Token is not a JWT");
        return std::nullopt;
    }
    const auto headerBytes = fromBase64Url(parts.at(0));
    const auto claimBytes = fromBase64Url(parts.at(1));
    const auto signature = fromBase64Url(parts.at(2));
    if (!headerBytes || !claimBytes || !signature) {
        *error = QStringLiteral("Token is not a JWT");
        return std::nullopt;
    }
    const QJsonDocument header = QJsonDocument::fromJson(*headerBytes);
    // Only HS256 is accepted, so a header naming any other algorithm is refused before the
    // signature is looked at; the kid is not consulted.
    if (!header.isObject()
        || header.object().value(QStringLiteral("alg")).toString() != QLatin1String("HS256")) {
        *error = QStringLiteral("Token algorithm is not accepted");
        return std::nullopt;
    }
    // The HMAC covers the header and claims text exactly as received, so any change to either part
    // changes the expected signature.
    const QByteArray expected = QMessageAuthenticationCode::hash(
        parts.at(0) + '.' + parts.at(1), m_key, QCryptographicHash::Sha256);
    if (!sameBytes(expected, *signature)) {
        *error = QStringLiteral("Token signature does not verify");
        return std::nullopt;
    }
    // Claims are parsed only after the signature has matched.
    const QJsonDocument claims = QJsonDocument::fromJson(*claimBytes);
    if (!claims.isObject()) {
        *error = QStringLiteral("Token claims are not an object");
        return std::nullopt;
    }
    return claims.object();
}

std::optional<Identity> TokenSigner::verifySessionToken(
    const QString &token, const QString &issuer, QString *error) const
{
    const auto claims = verifySignature(token, error);
    if (!claims)
        return std::nullopt;
    const QString iss = claims->value(QStringLiteral("iss")).toString();
    if (iss != issuer) {
        *error
            = QStringLiteral("No auth provider found matching the given token. Check that your JWT's issuer "
                             "and audience match one of your configured providers.");
        return std::nullopt;
    }
    const QJsonValue aud = claims->value(QStringLiteral("aud"));
    // The audience may be the string itself or an array holding just that one string; an array
    // that also names a second audience is refused.
    const bool audienceOk = aud.toString() == QLatin1String("convex")
        || (aud.isArray() && aud.toArray().size() == 1
            && aud.toArray().at(0).toString() == QLatin1String("convex"));
    if (!audienceOk) {
        *error
            = QStringLiteral("No auth provider found matching the given token. Check that your JWT's issuer "
                             "and audience match one of your configured providers.");
        return std::nullopt;
    }
    const QString sub = claims->value(QStringLiteral("sub")).toString();
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    // iat must be a number, but its value is never compared with anything.
    if (sub.isEmpty() || !exp.isDouble() || !claims->value(QStringLiteral("iat")).isDouble()) {
        *error
            = QStringLiteral("Could not verify OIDC token claim. Check that the token signature is valid and "
                             "the token hasn't expired.");
        return std::nullopt;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // exp is in seconds since 1970 and is truncated to an integer. With now = 1000, exp 1000.9
    // becomes 1000 and is refused, while exp 1001 passes.
    if (qint64(exp.toDouble()) <= now) {
        *error
            = QStringLiteral("Could not verify OIDC token claim. Check that the token signature is valid and "
                             "the token hasn't expired.");
        return std::nullopt;
    }
    // The Identity keeps every claim, plus the expiry in seconds.
    Identity identity;
    identity.subject = sub;
    identity.claims = *claims;
    identity.expiresAt = qint64(exp.toDouble());
    return identity;
}

} // namespace tarnu::devserver
