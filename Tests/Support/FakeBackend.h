// An in-process backend client for unit tests: it records every subscription and mutation with
// its arguments, and the test pushes results, ends streams, and completes or fails mutations.
//
//     FakeBackend::Installed fake;              // a fresh fake in a backend slot of its own
//     Objects objects = own.objects({.backend = fake.backend()}); // the slot screens use
//     (Support/TestObjects.h) hub.start(); QCOMPARE(fake->liveSubscriptions().size(), 4);
//     fake->push("hub:overview", cards);        // delivered at once to live subscriptions
//     fake->fail("notifications:list");         // ends those streams with an error
//     pinButton->click();
//     QCOMPARE(fake->mutations().last().name, "hub:setPinned");
//     fake->resolveNext();                      // or failNext(); awaiting code resumes next turn
//     fake->applyNext("ideas:getBySpace", list); // the list holding the write, then the result
#pragma once

#include "Platform/BackendClient.h"
#include "Tarnu/Live/Backend.h"
#include "TarnuCore/Async.h"

#include <QHash>
#include <QList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tarnu {

class FakeBackend final : public BackendClient {
    Q_OBJECT
public:
    struct SubscriptionRecord {
        QString name;
        std::optional<Args> args; // absent: subscribed without an argument map
        QByteArray argsJson; // the arguments as the wire would carry them, e.g. {"id":"k1"}
        bool cancelled = false; // its handle was released or replaced
        bool ended = false; // its stream ended (fail() or finish())
        bool isLive() const { return !cancelled && !ended; }
    };

    struct MutationRecord {
        QString name;
        Args args;
        QByteArray argsJson;
        bool wantsResult = false; // mutation() rather than mutate()
        enum class State { Pending, Resolved, Failed } state = State::Pending;
    };

    // With a token provider, logIn/logOut go through it like the real client, and the tokens it
    // pushes are recorded in pushedTokens().
    explicit FakeBackend(std::shared_ptr<TokenProvider> tokens = nullptr, QObject *parent = nullptr);
    ~FakeBackend() override;

    // ---- BackendClient
    QCoro::Task<> logIn() override;
    QCoro::Task<> logOut() override;
    [[nodiscard]] Subscription subscribe(const QString &name, const std::optional<Args> &args,
        ResultHandler onResult, EndHandler onEnd = {}) override;
    QCoro::Task<JSON> mutation(QString name, Args args) override;
    QCoro::Task<> mutate(QString name, Args args) override;

    // ---- Log-in
    int logInCalls() const { return m_logInCalls; }
    int logOutCalls() const { return m_logOutCalls; }
    // While set, every log-in throws this error (after asking the provider, if any).
    void setLogInError(std::optional<BackendError> error) { m_logInError = std::move(error); }
    const QList<std::optional<QString>> &pushedTokens() const { return m_pushedTokens; }

    // ---- Queries
    QList<SubscriptionRecord> subscriptions() const;
    QList<SubscriptionRecord> liveSubscriptions() const;
    QList<SubscriptionRecord> liveSubscriptions(const QString &name) const;
    // Delivers a result now to every live subscription of `name` (and `args`, when given).
    // Returns how many received it.
    int push(const QString &name, const JSON &value);
    int push(const QString &name, const std::optional<Args> &args, const JSON &value);
    // Like push, and later subscriptions of `name` receive it too, on the turn after subscribing.
    void setResult(const QString &name, const JSON &value);
    // Ends the live streams of `name` with an error (a server-side failure by default).
    int fail(
        const QString &name, const BackendError &error = BackendError::function(QStringLiteral("failed")));
    // Ends the live streams of `name` normally.
    int finish(const QString &name);

    // ---- Mutations
    QList<MutationRecord> mutations() const;
    QList<MutationRecord> mutations(const QString &name) const;
    int pendingMutationCount() const;
    // Completes the oldest pending mutation; its caller resumes on the next turn of the event
    // loop. Returns false when none is pending.
    bool resolveNext(const JSON &result = JSON());
    bool failNext(const BackendError &error = BackendError::function(QStringLiteral("failed")));
    // The server applies the oldest pending mutation, in the order the sync client reports it:
    // the query result that holds the write reaches the live subscriptions of `query` first, and
    // only then does the mutation resolve. Returns false when none is pending.
    bool applyNext(const QString &query, const JSON &value, const JSON &result = JSON());
    // From now on mutations succeed at once, with the result set for their name (null when none
    // is set).
    void setAutoResolve(bool on) { m_autoResolve = on; }
    void setMutationResult(const QString &name, const JSON &result) { m_results.insert(name, result); }

    // A fresh fake in a backend slot of its own for as long as this object lives: the slot to hand
    // to screens and hubs. `disconnect` empties the slot, as before the session made a client.
    class Installed {
    public:
        explicit Installed(std::shared_ptr<TokenProvider> tokens = nullptr);
        ~Installed();
        Installed(const Installed &) = delete;
        Installed &operator=(const Installed &) = delete;
        FakeBackend *operator->() const { return m_fake; }
        FakeBackend &operator*() const { return *m_fake; }
        FakeBackend *get() const { return m_fake; }
        Backend *backend() { return &m_slot; }
        void disconnect() { m_slot.setClient(nullptr); }

    private:
        Backend m_slot;
        FakeBackend *m_fake;
    };

private:
    struct Entry {
        SubscriptionRecord record;
        ResultHandler onResult;
        EndHandler onEnd;
    };
    struct PendingMutation {
        qsizetype index; // into m_mutations
        Completion<JSON> completion;
    };

    static QCoro::Task<> runLogIn(
        QPointer<FakeBackend> self, std::shared_ptr<TokenProvider> tokens, std::optional<BackendError> error);
    QList<std::shared_ptr<Entry>> matching(
        const QString &name, const std::optional<QByteArray> &argsJson) const;
    int end(const QString &name, const std::optional<BackendError> &error);
    Completion<JSON> record(const QString &name, const Args &args, bool wantsResult);

    std::shared_ptr<TokenProvider> m_tokens;
    int m_logInCalls = 0;
    int m_logOutCalls = 0;
    std::optional<BackendError> m_logInError;
    QList<std::optional<QString>> m_pushedTokens;

    std::vector<std::shared_ptr<Entry>> m_entries;
    QHash<QString, JSON> m_standingResults;

    QList<MutationRecord> m_mutations;
    std::deque<PendingMutation> m_pending;
    bool m_autoResolve = false;
    QHash<QString, JSON> m_results;
};

} // namespace tarnu
