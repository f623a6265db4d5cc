// What the authentication client reads from outside, as plain functions: the service's client,
// user and error bodies, a session token's expiry, and the credential read back from the keyring.
#pragma once

#include "Platform/AuthService.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnu {

class JSON;

namespace authwire {

// The first error code of an error body ({"errors":[{"code":…}]}); empty when there is none.
QString errorCode(const QByteArray &body);
// Whether an answer says the stored client or session is no longer valid.
bool meansSignedOut(int status, const QString &code);

AuthUser userFrom(const JSON &user);
JSON userJson(const AuthUser &user);

// The client's current session: the one it names as last active, when that one is active.
struct CurrentSession {
    QString sessionId;
    AuthUser user;
};
std::optional<CurrentSession> currentSession(const JSON &client);

// The expiry ("exp", seconds since the epoch) of a JWT, read without checking its signature.
std::optional<qint64> expiryOf(const QString &jwt);

// The keyring entry: the client token and the session it last reported, as compact JSON.
struct StoredCredential {
    QByteArray clientToken;
    std::optional<CurrentSession> session;
};
QByteArray writeCredential(const StoredCredential &credential);
// None when the entry is not one of ours (not JSON, or no client token text).
std::optional<StoredCredential> readCredential(const QByteArray &secret);

} // namespace authwire

} // namespace tarnu
