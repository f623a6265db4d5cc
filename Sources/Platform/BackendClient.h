// The realtime backend client as the app uses it: log in and out through a token provider,
// subscribe to named queries, run named mutations. ConvexClient speaks the sync protocol;
// tests use an in-process fake.
#pragma once

#include "TarnuCore/BackendArgs.h"
#include "TarnuCore/JSON/JSON.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace tarnu {

// An error of the backend layer, thrown from its tasks and handed to a subscription's end.
class BackendError : public std::exception {
public:
    enum class Domain {
        Url, // the system's connection errors (codes below)
        Function, // the backend function failed: message is the server's text, data its error data
        Client, // the client could not carry the request out (codes below)
    };

    // Domain Url.
    static constexpr int kNotConnectedToInternet = -1009;
    static constexpr int kUserAuthenticationRequired = -1013;
    // Domain Client.
    static constexpr int kClientGone = 1; // the client went away with the request pending
    static constexpr int kConnectionLost = 2; // an action was running when the connection broke
    static constexpr int kInvalidArgument = 3; // an argument is not valid JSON; nothing was sent
    static constexpr int kUnexpectedResult = 4; // the result is not of the kind the caller reads

    BackendError(Domain domain, int code, QString message = {}, std::optional<JSON> data = std::nullopt);

    // "The Internet connection appears to be offline": the call found no backend client.
    static BackendError notConnected();
    // The token provider has no signed-in session or no token for it.
    static BackendError authenticationRequired();
    static BackendError function(QString message, std::optional<JSON> data = std::nullopt);
    static BackendError client(int code, QString message = {});

    Domain domain() const { return m_domain; }
    int code() const { return m_code; }
    const QString &message() const { return m_message; }
    const std::optional<JSON> &data() const { return m_data; }
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const BackendError &other) const;

private:
    Domain m_domain;
    int m_code;
    QString m_message;
    std::optional<JSON> m_data;
    QByteArray m_what;
};

// Supplies the client's authentication tokens (text). The client calls logIn when it logs in;
// the provider then keeps it supplied through the callback it was given (a token, or none when
// the signed-in session has ended) until logOut. The callback may be called from any thread.
class TokenProvider {
public:
    using TokenCallback = std::function<void(std::optional<QString>)>;

    virtual ~TokenProvider() = default;

    // A token for the current session; throws when there is none.
    virtual QCoro::Task<QString> logIn(TokenCallback onToken) = 0;
    virtual QCoro::Task<QString> logInFromCache(TokenCallback onToken) = 0;
    // Stops pushing tokens.
    virtual void logOut() = 0;
    // The token inside a log-in result.
    virtual QString extractToken(const QString &logInResult) const { return logInResult; }
    // A fresh token that bypasses any cache, asked for when the backend rejected the current
    // one; throws when none can be had.
    virtual QCoro::Task<QString> refreshToken() = 0;
};

// A live subscription. Destroying or reassigning the handle cancels it: after that none of its
// results or its end reach the handlers. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    Subscription(Subscription &&other) noexcept
        : m_cancel(std::exchange(other.m_cancel, {}))
    {
    }
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    bool isActive() const { return bool(m_cancel); }
    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, {}))
            cancel();
    }

private:
    std::function<void()> m_cancel;
};

// The operations of the backend client. Lives on the main thread; every handler and every
// task result arrives there.
class BackendClient : public QObject {
    Q_OBJECT
public:
    // Each result of a subscription, decoded.
    using ResultHandler = std::function<void(const JSON &)>;
    // The end of a subscription's stream: an error, or none for a normal end. Nothing follows it.
    using EndHandler = std::function<void(std::optional<BackendError>)>;

    using QObject::QObject;

    // Logs in with the token provider's token; throws the provider's error, or an error when the
    // backend refuses the token.
    virtual QCoro::Task<> logIn() = 0;
    // Afterwards the client no longer authenticates; the provider's logOut runs.
    virtual QCoro::Task<> logOut() = 0;
    // The query's current result, then every change. Handlers are never called from inside
    // subscribe() itself. `args` absent: a query without arguments.
    [[nodiscard]] virtual Subscription subscribe(
        const QString &name, const std::optional<Args> &args, ResultHandler onResult, EndHandler onEnd = {})
        = 0;
    // A mutation whose result is read.
    virtual QCoro::Task<JSON> mutation(QString name, Args args) = 0;
    // A mutation whose result is not read: completes, or throws.
    virtual QCoro::Task<> mutate(QString name, Args args) = 0;
};

} // namespace tarnu
