// Session tokens: HS256 JWTs signed with a key made afresh for every run of the server.
#pragma once

#include "functions/Registry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarnu::devserver {

class TokenSigner {
public:
    TokenSigner();

    QString keyId() const { return m_keyId; }
    QString sign(const QJsonObject &claims) const;

    // Checks the form and the signature only; the claims are checked by verifySessionToken.
    std::optional<QJsonObject> verifySignature(const QString &token, QString *error) const;

    // The backend's check of a "User" token: signature, `iss` equal to the issuer, `aud` exactly
    // "convex" (a single audience), `sub` present, `exp` in the future.
    std::optional<Identity> verifySessionToken(
        const QString &token, const QString &issuer, QString *error) const;

private:
    QByteArray m_key;
    QString m_keyId;
};

QByteArray base64Url(const QByteArray &bytes);

} // namespace tarnu::devserver
