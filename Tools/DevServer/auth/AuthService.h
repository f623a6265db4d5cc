// The hosted authentication service's state as this server plays it: sign-in codes bound to a
// PKCE challenge, one-time tickets, clients with rotating tokens, sessions and session tokens.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnu::devserver {

class DataSet;
class TokenSigner;
struct ServerEnv;

class AuthService {
public:
    struct Session {
        QString id;
        QString clientId;
        QString subject;
        QString status; // active, removed, ended
        qint64 createdAt = 0;
        qint64 lastActiveAt = 0;
    };
    struct Client {
        QString id;
        QString token;
        QStringList sessionIds;
        QString lastActiveSessionId;
        qint64 createdAt = 0;
        qint64 updatedAt = 0;
    };

    AuthService(const TokenSigner &signer, const ServerEnv &env);
    // Every user of the data set with a "subject" gets an account.
    void loadAccounts(const DataSet &db);

    // Accounts the service knows: the fixture's users, plus those minted by tests.
    bool hasAccount(const QString &subject) const { return m_accounts.contains(subject); }
    void addAccount(const QString &subject, const QJsonObject &profile);

    // The web sign-in page: a one-time code bound to the challenge, valid for five minutes.
    QString issueCode(const QString &challenge, const QString &subject);
    // The exchange: the code is spent whatever the outcome; the verifier must hash to the challenge.
    std::optional<QString> redeemCode(const QString &code, const QString &verifier);
    QString mintTicket(const QString &subject);
    // The subject the ticket signs in; spends it.
    std::optional<QString> takeTicket(const QString &ticket);

    Client *clientForToken(const QString &token);
    Client &createClient();
    // Gives the client a new token; earlier ones stop working.
    QString rotateToken(Client &client);
    void deleteClient(const QString &clientId);
    Session &createSession(Client &client, const QString &subject);
    Session *session(const QString &id);

    // A session token: the default one (no audience) or one of the template "convex".
    QString sessionToken(const Session &session, const QString &templateName) const;

    QJsonObject clientJson(const Client &client) const;
    QJsonObject sessionJson(const Session &session) const;
    QJsonObject userJson(const QString &subject) const;

    // Whether the sign-in page answers with the callback URL in its body instead of redirecting.
    bool callbackInBody() const { return m_callbackInBody; }
    void setCallbackInBody(bool inBody) { m_callbackInBody = inBody; }

    // Test hook: the next `count` frontend API requests answer 429 with Retry-After.
    void throttle(int count, int retryAfterSeconds);
    std::optional<int> takeThrottle();
    // Test hook: every session ends, the way a revoked or expired one does; with `forget`, the
    // service also forgets its clients, as it does when it restarts. Returns how many sessions ended.
    int endSessions(bool forget);

private:
    struct Grant {
        QString challenge;
        QString subject;
        qint64 expiresAt = 0;
    };

    const TokenSigner &m_signer;
    const ServerEnv &m_env;
    QHash<QString, QJsonObject> m_accounts;
    QHash<QString, Grant> m_codes;
    QHash<QString, Grant> m_tickets;
    QHash<QString, Client> m_clients;
    QHash<QString, QString> m_clientByToken;
    QHash<QString, Session> m_sessions;
    int m_throttleCount = 0;
    int m_retryAfter = 1;
    bool m_callbackInBody = false;
};

// Unpadded base64url text of `count` bytes from the system's secure random generator.
QString randomText(int count);
// Unpadded base64url SHA-256 of the verifier's UTF-8 bytes: the S256 challenge.
QString s256Challenge(const QString &verifier);
// RFC 7636: 43 to 128 characters of A-Z a-z 0-9 - . _ ~
bool isValidVerifier(const QString &verifier);

} // namespace tarnu::devserver
