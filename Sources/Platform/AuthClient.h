// The hosted authentication service's frontend API, spoken as a native (non-browser) client: the
// rotating client token travels in the Authorization header instead of cookies and is kept in the
// desktop keyring together with the last known session, so a sign-in survives restarts (and an
// offline start shows the signed-in app while the service cannot be reached).
#pragma once

#include "Platform/AuthService.h"
#include "Platform/Keychain.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarnu {

class JSON;

struct AuthClientOptions {
    // Replaces the host the publishable key names (a loopback development server). Empty: the
    // key's host. Only https, or http to this machine, is accepted.
    QUrl baseUrl;
    // Where the credential is kept. Empty: the desktop keyring, under the configured service.
    std::shared_ptr<CredentialStore> store;
    // Seconds since the epoch, for the validity of cached session tokens.
    std::function<qint64()> now;
    // Every request gives up after this long.
    int requestTimeoutMs = 30000;
};

class AuthClient final : public AuthService {
    Q_OBJECT
public:
    // The API version whose shapes this client reads.
    static constexpr const char *kApiVersion = "2026-05-12";
    // The keyring entry under the configured service.
    static constexpr const char *kCredentialKey = "auth-client";

    explicit AuthClient(AuthClientOptions options = {}, QObject *parent = nullptr);
    ~AuthClient() override;

    // The frontend API address a publishable key names ("pk_test_<base64 of host$>"), or none when
    // the key is malformed.
    static std::optional<QUrl> frontendApiUrl(const QString &publishableKey);

    void configure(const AuthOptions &options) override;
    bool isLoaded() const override { return m_loaded; }
    std::optional<QString> sessionId() const override { return m_sessionId; }
    std::optional<AuthUser> user() const override { return m_user; }
    QCoro::Task<std::optional<QString>> sessionToken(
        QString templateName, int expirationBufferSeconds, bool skipCache) override;
    QCoro::Task<> signInWithTicket(QString ticket) override;
    QCoro::Task<> signOut() override;
    bool remembersSignIn() const override { return m_remembers; }

    // The address requests go to, once configured with a usable key or override.
    const QUrl &baseUrl() const { return m_base; }

Q_SIGNALS:
    void loadFinished();

private:
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    struct CachedToken {
        QString jwt;
        qint64 expiresAt = 0;
    };

    QCoro::Task<> restore();
    QCoro::Task<> load();
    QCoro::Task<Answer> request(QByteArray verb, QString path, QByteArray formBody = {});
    QCoro::Task<> persist();

    void applyClient(const JSON &client);
    void setSession(std::optional<QString> sessionId, std::optional<AuthUser> user);
    void setLoaded();
    void forgetLocally();
    QByteArray credential() const;
    void restoreCredential(const QByteArray &secret);
    void noteNotRemembered();
    qint64 now() const;

    AuthClientOptions m_options;
    QNetworkAccessManager *m_network;
    std::shared_ptr<CredentialStore> m_store;
    QUrl m_base;
    bool m_configured = false;
    bool m_closing = false;

    QByteArray m_clientToken;
    std::optional<QString> m_sessionId;
    std::optional<AuthUser> m_user;
    bool m_loaded = false;
    bool m_loading = false;
    QHash<QString, CachedToken> m_tokens;
    QSet<QNetworkReply *> m_replies;

    bool m_remembers = true;
    bool m_toldNotRemembered = false;
    QByteArray m_stored; // what the keyring holds, as far as this client knows
    bool m_persisting = false;
    bool m_persistAgain = false;
};

} // namespace tarnu
