/*
 * Reads and writes the JSON the authentication client exchanges: error bodies and sign-out
 * answers, user objects, a JWT's expiry, the client's current session, and the credential kept in
 * the keyring. Readers answer none when a required field is missing or of the wrong type, and
 * userJson and writeCredential produce the shapes userFrom and readCredential accept, so a stored
 * sign-in reads back as it was written.
 */
#include "Platform/AuthWire.h"

#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/Records/Member.h"

namespace tarnu::authwire {

namespace {

std::optional<QString> optionalText(const JSON &value)
{
    // Only string values count, so a null or missing name becomes none; this is what lets
    // userJson's null round-trip to an absent name.
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

} // namespace

// Error codes with which the service says the stored client or session is no longer valid.
bool meansSignedOut(int status, const QString &code)
{
    // Any 401, 403 or 404 counts whatever the code; either code counts with any status, e.g. 400
    // with resource_not_found.
    return status == 401 || status == 403 || status == 404 || code == u"authentication_invalid"
        || code == u"resource_not_found";
}

QString errorCode(const QByteArray &body)
{
    const std::optional<JSON> parsed = JSON::parse(body);
    if (!parsed)
        return {};
    return (*parsed)["errors"].at(0)["code"].toString();
}

AuthUser userFrom(const JSON &user)
{
    AuthUser result;
    result.id = user["id"].toString();
    result.firstName = optionalText(user["first_name"]);
    result.lastName = optionalText(user["last_name"]);
    result.imageUrl = user["image_url"].toString();
    return result;
}

JSON userJson(const AuthUser &user)
{
    QList<JSON::Member> members {
        {QStringLiteral("id"), JSON(user.id)}, {QStringLiteral("image_url"), JSON(user.imageUrl)}};
    members.append({QStringLiteral("first_name"), user.firstName ? JSON(*user.firstName) : JSON()});
    members.append({QStringLiteral("last_name"), user.lastName ? JSON(*user.lastName) : JSON()});
    return JSON::object(members);
}

// The client only uses the expiry to decide when a cached token is too old to hand out.
std::optional<qint64> expiryOf(const QString &jwt)
{
    // A JWT has three dot-separated parts and the payload is the middle one, base64url-encoded;
    // any decoding error rejects the token.
    const QList<QStringView> parts = QStringView(jwt).split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const std::optional<JSON> payload = JSON::parse(*decoded);
    if (!payload || !(*payload)["exp"].isNumber())
        return std::nullopt;
    // Within the widest date a backend sends, so that converting it, and the cache's arithmetic
    // on it, stay defined.
    const std::optional<qint64> ms = Records::wholeMs((*payload)["exp"].toDouble() * 1000);
    if (!ms)
        return std::nullopt;
    // Integer division drops any sub-second part, returning whole seconds.
    return *ms / 1000;
}

std::optional<CurrentSession> currentSession(const JSON &client)
{
    if (!client.isObject())
        return std::nullopt;
    // A client that names no last active session has nobody signed in.
    const QString current = client["last_active_session_id"].toString();
    if (current.isEmpty())
        return std::nullopt;
    for (const JSON &session : client["sessions"]) {
        // The named session counts only while its status is active; any other status leaves the
        // client without a current session.
        if (session["id"].toString() == current && session["status"].toString() == u"active")
            return CurrentSession {current, userFrom(session["user"])};
    }
    return std::nullopt;
}

QByteArray writeCredential(const StoredCredential &credential)
{
    // An empty client token yields an empty entry, with no session written.
    if (credential.clientToken.isEmpty())
        return {};
    QList<JSON::Member> members {
        {QStringLiteral("clientToken"), JSON(QString::fromLatin1(credential.clientToken))}};
    if (credential.session) {
        members.append({QStringLiteral("sessionId"), JSON(credential.session->sessionId)});
        members.append({QStringLiteral("user"), userJson(credential.session->user)});
    }
    return JSON::object(members).rawUtf8();
}

std::optional<StoredCredential> readCredential(const QByteArray &secret)
{
    const std::optional<JSON> stored = JSON::parse(secret);
    if (!stored || !(*stored)["clientToken"].isString())
        return std::nullopt;
    StoredCredential result;
    result.clientToken = (*stored)["clientToken"].toString().toLatin1();
    // The session is restored only when both its id and its user object are present; otherwise the
    // entry keeps just the token.
    if ((*stored)["sessionId"].isString() && (*stored)["user"].isObject())
        result.session = CurrentSession {(*stored)["sessionId"].toString(), userFrom((*stored)["user"])};
    return result;
}

} // namespace tarnu::authwire
