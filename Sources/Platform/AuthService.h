// The hosted authentication service as the app uses it: restore the stored sign-in, read the current
// session and user, mint session tokens for the backend, sign in with a one-time ticket, sign out.
// AuthClient speaks the service's frontend API; tests use an in-process fake.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace tarnu {

// What `configure` passes.
struct AuthOptions {
    QString publishableKey;
    // The desktop keyring's service name for the stored credential (the bundle identifier).
    QString keychainService;
    // Where the service would send a browser back to, and the scheme that belongs to the app.
    QString redirectUrl;
    QString callbackScheme;
    // Log errors only. The client logs nothing else, and never a token, code or ticket.
    bool logErrorsOnly = true;
};

// The signed-in user, as far as the app reads it.
struct AuthUser {
    QString id;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    QString imageUrl;

    friend bool operator==(const AuthUser &, const AuthUser &) = default;
};

// A failure of the authentication service. The message never carries a token, code or ticket.
class AuthError : public std::exception {
public:
    enum class Kind {
        Transport, // no answer: the network failed or timed out
        Rejected, // the service answered with an error (status, and its error code when given)
        Invalid, // the service's answer was not what the protocol promises
        NotSignedIn, // the operation needs a session and there is none
        NotConfigured, // configure has not run, or its options were unusable
    };

    AuthError(Kind kind, int status = 0, QString code = {});

    Kind kind() const { return m_kind; }
    // The HTTP status of a rejection, else 0.
    int status() const { return m_status; }
    // The service's error code ("authentication_invalid"), when it gave one.
    const QString &code() const { return m_code; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    int m_status;
    QString m_code;
    QByteArray m_what;
};

class AuthService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Once, at start-up: sets the service up and begins restoring the stored sign-in.
    virtual void configure(const AuthOptions &options) = 0;

    // True once the stored state has been restored (or found absent).
    virtual bool isLoaded() const = 0;
    // The id of the current session while a user is signed in.
    virtual std::optional<QString> sessionId() const = 0;
    bool hasSession() const { return sessionId().has_value(); }
    virtual std::optional<AuthUser> user() const = 0;

    // A session token of the current session for a token template. A cached token is used while it
    // stays valid for more than `expirationBufferSeconds`, unless `skipCache`. Throws AuthError; the
    // answer may hold no token text.
    virtual QCoro::Task<std::optional<QString>> sessionToken(
        QString templateName, int expirationBufferSeconds, bool skipCache)
        = 0;
    // Signs in with a one-time ticket; afterwards a session is current. Throws AuthError.
    virtual QCoro::Task<> signInWithTicket(QString ticket) = 0;
    // Ends the current session. Afterwards no session is current and nothing of it is remembered,
    // even when the service could not be told (then it throws AuthError).
    virtual QCoro::Task<> signOut() = 0;

    // False when the desktop keyring cannot be used this run: a sign-in is then kept in memory only
    // and will not survive a restart.
    virtual bool remembersSignIn() const = 0;

Q_SIGNALS:
    void loadedChanged();
    void sessionChanged();
    void userChanged();
    // Emitted once per run, the first time a sign-in had to be kept in memory only.
    void signInNotRemembered();
};

// Secrets travel only over TLS, except to this machine: https/wss anywhere, http/ws to loopback.
bool isSecureOrLoopback(const QUrl &url);

} // namespace tarnu
