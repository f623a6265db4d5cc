/*
 * Plays the sign-in service's state in memory for the dev server: accounts from the fixture or
 * from tests, one-time sign-in codes and tickets that each yield a subject once, clients that hold
 * rotating bearer tokens, and the sessions those clients own. A code is redeemed with its PKCE
 * verifier into a ticket, and a ticket is spent by the frontend API to create a session on a
 * client. Session and client records are turned into JSON shapes for that API, and session tokens
 * are signed by the injected signer. Time here is in milliseconds, except inside signed tokens,
 * which use seconds.
 */
#include "auth/AuthService.h"

#include "Options.h"
#include "auth/Jwt.h"
#include "data/DataSet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>

namespace tarnu::devserver {

namespace {

// 5 * 60 * 1000 = 300000 ms, so a code or ticket lives five minutes from when it is issued.
constexpr qint64 kGrantLifetimeMs = 5 * 60 * 1000;
// Seven days in milliseconds (604800000); the LL suffix keeps the product in 64 bits, since it
// exceeds what a 32-bit int can hold.
constexpr qint64 kSessionLifetimeMs = 7LL * 24 * 3600 * 1000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Compares UTF-8 bytes by OR-ing the XOR of every byte pair, so once the lengths match the loop
// covers the whole length wherever the first difference lies.
bool sameText(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x.at(i) ^ y.at(i));
    return diff == 0;
}

// Turns an empty name or id into JSON null, because the API shapes use null for an absent value
// rather than "".
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

// 32 bytes give 43 characters of unpadded base64url, since 32 * 4 / 3 rounds up to 43.
QString randomText(int count)
{
    QByteArray bytes(count, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(base64Url(bytes));
}

QString s256Challenge(const QString &verifier)
{
    return QString::fromLatin1(
        base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)));
}

// Example: a 42-character verifier fails the length test, and a 43-character one containing '+'
// fails the character test.
bool isValidVerifier(const QString &verifier)
{
    if (verifier.size() < 43 || verifier.size() > 128)
        return false;
    for (QChar c : verifier) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
            || u == '.' || u == '_' || u == '~';
        if (!ok)
            return false;
    }
    return true;
}

// The sign-in page starts in body mode exactly when the autoSignIn option is on; the sign-in-mode
// test hook can change this later.
AuthService::AuthService(const TokenSigner &signer, const ServerEnv &env)
    : m_signer(signer)
    , m_env(env)
    , m_callbackInBody(env.options.autoSignIn)
{
}

void AuthService::loadAccounts(const DataSet &db)
{
    for (const QJsonObject &user : db.rows(QStringLiteral("users"))) {
        const QString subject = user.value(QStringLiteral("subject")).toString();
        if (!subject.isEmpty())
            addAccount(subject, user);
    }
}

// Inserting an existing subject replaces its profile and resets createdAt. When firstName and
// lastName are both empty, "name" is split at its first space, so "Ada Lovelace King" gives first
// "Ada" and last "Lovelace King", and a single word becomes the first name only.
void AuthService::addAccount(const QString &subject, const QJsonObject &profile)
{
    QString first = profile.value(QStringLiteral("firstName")).toString();
    QString last = profile.value(QStringLiteral("lastName")).toString();
    if (first.isEmpty() && last.isEmpty()) {
        const QString name = profile.value(QStringLiteral("name")).toString().trimmed();
        const qsizetype space = name.indexOf(QLatin1Char(' '));
        first = space < 0 ? name : name.left(space);
        last = space < 0 ? QString() : name.mid(space + 1);
    }
    // createdAt is stored as a double because JSON numbers are doubles.
    m_accounts.insert(subject,
        {{QStringLiteral("firstName"), first}, {QStringLiteral("lastName"), last},
            {QStringLiteral("email"), profile.value(QStringLiteral("email")).toString()},
            {QStringLiteral("imageUrl"), profile.value(QStringLiteral("imageUrl")).toString()},
            {QStringLiteral("createdAt"), double(nowMs())}});
}

QString AuthService::issueCode(const QString &challenge, const QString &subject)
{
    const QString code = randomText(32);
    m_codes.insert(code, {challenge, subject, nowMs() + kGrantLifetimeMs});
    return code;
}

// The grant is erased before any check, so a wrong verifier or an expired code still spends the
// code. The expiry test uses <, so a code is still accepted in the very millisecond it expires.
std::optional<QString> AuthService::redeemCode(const QString &code, const QString &verifier)
{
    const auto it = m_codes.constFind(code);
    if (it == m_codes.constEnd())
        return std::nullopt;
    const Grant grant = *it;
    m_codes.erase(it);
    if (grant.expiresAt < nowMs() || !isValidVerifier(verifier)
        || !sameText(s256Challenge(verifier), grant.challenge))
        return std::nullopt;
    return mintTicket(grant.subject);
}

// A ticket is a Grant with an empty challenge, and takeTicket never reads the challenge.
QString AuthService::mintTicket(const QString &subject)
{
    const QString ticket = randomText(32);
    m_tickets.insert(ticket, {{}, subject, nowMs() + kGrantLifetimeMs});
    return ticket;
}

std::optional<QString> AuthService::takeTicket(const QString &ticket)
{
    const auto it = m_tickets.constFind(ticket);
    if (it == m_tickets.constEnd())
        return std::nullopt;
    const Grant grant = *it;
    m_tickets.erase(it);
    if (grant.expiresAt < nowMs())
        return std::nullopt;
    return grant.subject;
}

// The returned pointer points into m_clients, so it lasts only until that hash next gains or loses
// an entry.
AuthService::Client *AuthService::clientForToken(const QString &token)
{
    if (token.isEmpty())
        return nullptr;
    const auto id = m_clientByToken.constFind(token);
    if (id == m_clientByToken.constEnd())
        return nullptr;
    const auto client = m_clients.find(*id);
    return client == m_clients.end() ? nullptr : &*client;
}

// The token is empty before rotateToken runs, so its remove of the old token index entry does
// nothing, and the first token gets indexed. The returned reference points into m_clients.
AuthService::Client &AuthService::createClient()
{
    Client client;
    client.id = QStringLiteral("client_") + randomText(12);
    client.createdAt = client.updatedAt = nowMs();
    auto it = m_clients.insert(client.id, client);
    rotateToken(*it);
    return *it;
}

// The old token leaves the index before the new one enters it, so only the newest token resolves
// through clientForToken.
QString AuthService::rotateToken(Client &client)
{
    m_clientByToken.remove(client.token);
    client.token = randomText(32);
    m_clientByToken.insert(client.token, client.id);
    client.updatedAt = nowMs();
    return client.token;
}

// The client's sessions are marked removed rather than erased, so session() still finds them by
// id. Dropping the token entry makes the old token resolve to no client.
void AuthService::deleteClient(const QString &clientId)
{
    const auto it = m_clients.find(clientId);
    if (it == m_clients.end())
        return;
    for (const QString &sessionId : std::as_const(it->sessionIds)) {
        if (auto *s = session(sessionId))
            s->status = QStringLiteral("removed");
    }
    m_clientByToken.remove(it->token);
    m_clients.erase(it);
}

// The new session becomes the client's last active one. The returned reference points into
// m_sessions.
AuthService::Session &AuthService::createSession(Client &client, const QString &subject)
{
    Session session;
    session.id = QStringLiteral("sess_") + randomText(12);
    session.clientId = client.id;
    session.subject = subject;
    session.status = QStringLiteral("active");
    session.createdAt = session.lastActiveAt = nowMs();
    client.sessionIds.append(session.id);
    client.lastActiveSessionId = session.id;
    client.updatedAt = nowMs();
    return *m_sessions.insert(session.id, session);
}

AuthService::Session *AuthService::session(const QString &id)
{
    const auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : &*it;
}

// Times here are in seconds, as JWT claims require. With now = 1000 and tokenLifetimeSec = 60 this
// gives iat 1000, nbf 995 and exp 1060. A subject with no account yields an empty profile, so the
// template claims come out as empty strings.
QString AuthService::sessionToken(const Session &session, const QString &templateName) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject claims {{QStringLiteral("iss"), m_env.baseUrl}, {QStringLiteral("sub"), session.subject},
        {QStringLiteral("sid"), session.id}, {QStringLiteral("iat"), double(now)},
        {QStringLiteral("nbf"), double(now - 5)},
        {QStringLiteral("exp"), double(now + m_env.options.tokenLifetimeSec)}, {QStringLiteral("v"), 2}};
    if (templateName == QLatin1String("convex")) {
        const QJsonObject account = m_accounts.value(session.subject);
        const QString first = account.value(QStringLiteral("firstName")).toString();
        const QString last = account.value(QStringLiteral("lastName")).toString();
        claims.insert(QStringLiteral("aud"), QStringLiteral("convex"));
        // Joining and then trimming keeps a missing first or last name from leaving a stray space:
        // "Ada" plus "" gives "Ada".
        claims.insert(QStringLiteral("name"), QStringList {first, last}.join(QLatin1Char(' ')).trimmed());
        claims.insert(QStringLiteral("given_name"), first);
        claims.insert(QStringLiteral("family_name"), last);
        claims.insert(QStringLiteral("email"), account.value(QStringLiteral("email")).toString());
        claims.insert(QStringLiteral("picture"), account.value(QStringLiteral("imageUrl")).toString());
    }
    return m_signer.sign(claims);
}

QJsonObject AuthService::userJson(const QString &subject) const
{
    const QJsonObject account = m_accounts.value(subject);
    const QString email = account.value(QStringLiteral("email")).toString();
    const QString imageUrl = account.value(QStringLiteral("imageUrl")).toString();
    // The email id is derived from the subject, so the same account always reports the same id,
    // and that id is used as primary only when an email exists.
    const QString emailId = QStringLiteral("idn_") + subject;
    QJsonArray emails;
    if (!email.isEmpty()) {
        emails.append(QJsonObject {{QStringLiteral("object"), QStringLiteral("email_address")},
            {QStringLiteral("id"), emailId}, {QStringLiteral("email_address"), email},
            {QStringLiteral("verification"),
                QJsonObject {{QStringLiteral("status"), QStringLiteral("verified")},
                    {QStringLiteral("strategy"), QStringLiteral("ticket")}}}});
    }
    // updated_at repeats created_at because accounts keep no update time.
    const double created = account.value(QStringLiteral("createdAt")).toDouble();
    return {{QStringLiteral("object"), QStringLiteral("user")}, {QStringLiteral("id"), subject},
        {QStringLiteral("first_name"), textOrNull(account.value(QStringLiteral("firstName")).toString())},
        {QStringLiteral("last_name"), textOrNull(account.value(QStringLiteral("lastName")).toString())},
        {QStringLiteral("username"), QJsonValue::Null}, {QStringLiteral("image_url"), imageUrl},
        {QStringLiteral("has_image"), !imageUrl.isEmpty()},
        {QStringLiteral("primary_email_address_id"),
            email.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(emailId)},
        {QStringLiteral("email_addresses"), emails}, {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), created}};
}

QJsonObject AuthService::sessionJson(const Session &session) const
{
    // expire_at is createdAt plus seven days and abandon_at is createdAt plus 28 days, both in
    // milliseconds.
    QJsonObject json {{QStringLiteral("object"), QStringLiteral("session")},
        {QStringLiteral("id"), session.id}, {QStringLiteral("status"), session.status},
        {QStringLiteral("expire_at"), double(session.createdAt + kSessionLifetimeMs)},
        {QStringLiteral("abandon_at"), double(session.createdAt + 4 * kSessionLifetimeMs)},
        {QStringLiteral("last_active_at"), double(session.lastActiveAt)},
        {QStringLiteral("last_active_organization_id"), QJsonValue::Null},
        {QStringLiteral("actor"), QJsonValue::Null}, {QStringLiteral("user"), userJson(session.subject)},
        {QStringLiteral("created_at"), double(session.createdAt)},
        {QStringLiteral("updated_at"), double(session.lastActiveAt)}};
    // Only an active session carries a token, and that token is the default one with no audience
    // claim.
    json.insert(QStringLiteral("last_active_token"),
        session.status == QLatin1String("active")
            ? QJsonValue(QJsonObject {{QStringLiteral("object"), QStringLiteral("token")},
                {QStringLiteral("jwt"), sessionToken(session, {})}})
            : QJsonValue(QJsonValue::Null));
    return json;
}

// Only active sessions are listed, so a removed or ended session drops out of the client, and ids
// whose session no longer exists are skipped.
QJsonObject AuthService::clientJson(const Client &client) const
{
    QJsonArray sessions;
    for (const QString &id : client.sessionIds) {
        const auto it = m_sessions.constFind(id);
        if (it != m_sessions.constEnd() && it->status == QLatin1String("active"))
            sessions.append(sessionJson(*it));
    }
    return {{QStringLiteral("object"), QStringLiteral("client")}, {QStringLiteral("id"), client.id},
        {QStringLiteral("sessions"), sessions}, {QStringLiteral("sign_in"), QJsonValue::Null},
        {QStringLiteral("sign_up"), QJsonValue::Null},
        {QStringLiteral("last_active_session_id"), textOrNull(client.lastActiveSessionId)},
        {QStringLiteral("created_at"), double(client.createdAt)},
        {QStringLiteral("updated_at"), double(client.updatedAt)}};
}

// Negative inputs clamp to 0, and a count of 0 switches throttling off.
void AuthService::throttle(int count, int retryAfterSeconds)
{
    m_throttleCount = std::max(0, count);
    m_retryAfter = std::max(0, retryAfterSeconds);
}

// With count 2, the first two calls return the Retry-After seconds and the third returns nullopt.
std::optional<int> AuthService::takeThrottle()
{
    if (m_throttleCount <= 0)
        return std::nullopt;
    --m_throttleCount;
    return m_retryAfter;
}

// Only sessions that were still active are counted, so a second call in a row returns 0. Clearing
// lastActiveSessionId leaves every client with no current session. With forget, clients, tokens
// and sessions are dropped, but accounts, codes and tickets are kept.
int AuthService::endSessions(bool forget)
{
    int ended = 0;
    for (Session &session : m_sessions) {
        if (session.status == QLatin1String("active")) {
            session.status = QStringLiteral("ended");
            ++ended;
        }
    }
    for (Client &client : m_clients)
        client.lastActiveSessionId.clear();
    if (forget) {
        m_clients.clear();
        m_clientByToken.clear();
        m_sessions.clear();
    }
    return ended;
}

} // namespace tarnu::devserver
