// The one backend client of the run, the live-query holder every screen subscribes through, and
// mutations whose result is read. Main thread only.
#pragma once

#include "Platform/BackendClient.h"
#include "TarnuCore/Async.h"
#include "TarnuCore/BackendArgs.h"
#include "TarnuCore/JSON/JSON.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace tarnu {

// The backend slot: holds the run's backend client and sends mutations through it. The main
// window hands it to screens in their `Objects`; tests make their own and put fakes in it.
class Backend {
public:
    Backend() = default;
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;

    // The application's slot: exists from launch, lives until the process ends. Only the
    // application's edge reads it; screens use the one in their `Objects`.
    static Backend &shared();

    // Absent until the session's start-up creates the client, then kept for the rest of the run
    // (signing out logs the client out but leaves it here).
    BackendClient *client() const { return m_client.get(); }
    bool connected() const { return m_client != nullptr; }
    // Written once by the session at start-up; tests put fakes in and take them out.
    void setClient(std::unique_ptr<BackendClient> client);

    // Runs a mutation and returns its result, read as JSON or as text (a new record's id).
    // Without a client it throws the not-connected error (BackendError::notConnected) and sends
    // nothing; the client's errors reach the caller unchanged.
    template<typename T> QCoro::Task<T> call(QString name, Args args);

    // A write whose result is not read: completes or throws like the client's mutation; without
    // a client it sends nothing and completes. Screens send writes through `write`
    // (Shared/Write.h), which shows failures and tells a missing connection.
    QCoro::Task<> mutate(QString name, Args args);

    // Fails every write sent through this slot that the server has not answered yet (its caller
    // sees BackendError::authenticationRequired): the user it was sent as has gone (signed out,
    // or the sign-in ended), so whatever it carried must go back to whoever typed it rather than
    // wait for an answer that may never come. The write's later answer, if any, is dropped.
    void failUnanswered();
    // How many writes are waiting for the server's answer.
    int unansweredCount() const;

private:
    // The caller's side of a write: the client's answer, or failUnanswered's failure, whichever
    // comes first.
    template<typename T> Completion<T> answerOrCut(QCoro::Task<T> pending);
    template<typename T> static QCoro::Task<> relay(QCoro::Task<T> pending, Completion<T> answer);

    struct Unanswered {
        std::function<bool()> isDone;
        std::function<void(std::exception_ptr)> fail;
    };

    std::unique_ptr<BackendClient> m_client;
    std::vector<Unanswered> m_unanswered;
};

// One live query: `value` is its latest result (absent while loading), `failed` turns true when
// its stream ends with an error. Observers are told on every set, even of an equal value.
class Live : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
public:
    // Subscribes through `backend`'s client; a null backend never has one.
    explicit Live(Backend *backend, QObject *parent = nullptr);
    ~Live() override;

    const std::optional<JSON> &value() const { return m_value; }
    bool failed() const { return m_failed; }

    // (Re)subscribes to the named query, replacing the current subscription; results of the
    // replaced one never arrive here afterwards. Does nothing at all while there is no backend
    // client. `keepValue` keeps the old result on show until the first new one arrives. A failed
    // holder stays failed, keeping its last value, until watch is called again.
    void watch(const QString &name, const std::optional<Args> &args = std::nullopt, bool keepValue = false);
    // Back to idle: ends the subscription and forgets the value and the failure.
    void reset();

Q_SIGNALS:
    void valueChanged();
    void failedChanged();

private:
    std::optional<JSON> m_value;
    bool m_failed = false;
    Subscription m_subscription;
    Backend *m_backend;
};

// ---- implementation -----------------------------------------------------------------------------

template<typename T> QCoro::Task<T> Backend::call(QString name, Args args)
{
    static_assert(std::is_same_v<T, JSON> || std::is_same_v<T, QString>, "results are read as JSON or text");
    BackendClient *client = m_client.get();
    if (!client)
        throw BackendError::notConnected();
    Completion<JSON> answer = answerOrCut(client->mutation(std::move(name), std::move(args)));
    JSON result = co_await answer;
    if constexpr (std::is_same_v<T, JSON>) {
        co_return result;
    } else {
        if (!result.isString())
            throw BackendError::client(BackendError::kUnexpectedResult);
        co_return result.toString();
    }
}

template<typename T> QCoro::Task<> Backend::relay(QCoro::Task<T> pending, Completion<T> answer)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(pending);
            answer.resolve();
        } else {
            T result = co_await std::move(pending);
            answer.resolve(std::move(result));
        }
    } catch (...) {
        answer.fail(std::current_exception());
    }
}

template<typename T> Completion<T> Backend::answerOrCut(QCoro::Task<T> pending)
{
    std::erase_if(m_unanswered, [](const Unanswered &write) { return write.isDone(); });
    Completion<T> answer;
    m_unanswered.push_back({[answer] { return answer.isDone(); },
        [answer](std::exception_ptr error) mutable { answer.fail(std::move(error)); }});
    fireAndForget(relay(std::move(pending), answer));
    return answer;
}

} // namespace tarnu
