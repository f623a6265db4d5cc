// The backend slot, live-query holders and mutation calls, against the in-process fake client.
#include <QSignalSpy>
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Support/TaskProbe.h"
#include "Tarnu/Live/Backend.h"

using namespace tarnu;

namespace {

// Builds the one-card result list that the tests push. Two calls with the same title compare
// equal, which is how a test checks which push a holder kept.
JSON cards(const char *title)
{
    return JSON::array({JSON::object({{"_id", "s1"}, {"title", title}})});
}

} // namespace

class LiveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sequence under test: the first client delivers "a" and then fails, and that client is
    // cleared. A watch with no client must leave the value, the failed flag and both signals
    // alone. A second client then gets exactly one subscription, and failed is reset.
    void watchWithoutClientChangesNothingUntilAClientExists()
    {
        Backend slot;
        Live live(&slot);
        {
            auto first = std::make_unique<FakeBackend>();
            FakeBackend *fake = first.get();
            slot.setClient(std::move(first));
            live.watch(QStringLiteral("hub:overview"));
            fake->push(QStringLiteral("hub:overview"), cards("a"));
            fake->fail(QStringLiteral("hub:overview"));
            // The holder is left watching while its client is removed. The `fake` pointer inside
            // this block names the first client only.
            slot.setClient(nullptr);
        }
        QVERIFY(!slot.client());
        QSignalSpy valueSpy(&live, &Live::valueChanged);
        QSignalSpy failedSpy(&live, &Live::failedChanged);
        // A watch with no client does nothing: the later spies see no emissions, and the old value
        // and failed flag stay as they were.
        live.watch(QStringLiteral("hub:overview"));
        QCOMPARE(live.value(), cards("a"));
        QVERIFY(live.failed());
        QCOMPARE(valueSpy.count(), 0);
        QCOMPARE(failedSpy.count(), 0);

        auto second = std::make_unique<FakeBackend>();
        FakeBackend *fake = second.get();
        slot.setClient(std::move(second));
        live.watch(QStringLiteral("hub:overview"));
        // Exactly one subscription on the new client shows that the watch made with no client left
        // nothing queued to replay.
        QCOMPARE(fake->liveSubscriptions(QStringLiteral("hub:overview")).size(), 1);
        QVERIFY(!live.failed());
    }

    // In the "clear" row a re-watch empties the value. In the "keep" row it keeps the value. In
    // both rows failed goes back to false.
    void watchClearsOrKeepsTheValueAndAlwaysResetsFailed_data()
    {
        QTest::addColumn<bool>("keepValue");
        QTest::newRow("clear") << false;
        QTest::newRow("keep") << true;
    }
    void watchClearsOrKeepsTheValueAndAlwaysResetsFailed()
    {
        QFETCH(bool, keepValue);
        FakeBackend::Installed fake;
        Live live(fake.backend());
        live.watch(QStringLiteral("search:query"), Args {{QStringLiteral("q"), "a"}});
        fake->push(QStringLiteral("search:query"), cards("old"));
        fake->fail(QStringLiteral("search:query"));
        QVERIFY(live.failed());

        QSignalSpy valueSpy(&live, &Live::valueChanged);
        QSignalSpy failedSpy(&live, &Live::failedChanged);
        // The arguments change from "a" to "ab". failedChanged fires exactly once because failed
        // moves from true to false.
        live.watch(QStringLiteral("search:query"), Args {{QStringLiteral("q"), "ab"}}, keepValue);
        QVERIFY(!live.failed());
        QCOMPARE(failedSpy.count(), 1);
        if (keepValue) {
            QCOMPARE(live.value(), cards("old"));
            QCOMPARE(valueSpy.count(), 0);
        } else {
            // A cleared value tests false. Clearing it is the one valueChanged emission in this
            // row.
            QVERIFY(!live.value());
            QCOMPARE(valueSpy.count(), 1);
        }
        // The replacement subscription delivers as usual after the re-watch.
        fake->push(QStringLiteral("search:query"), cards("new"));
        QCOMPARE(live.value(), cards("new"));
    }

    // After a failure the holder keeps the last good value and stays unsubscribed until watch is
    // called again.
    void failureKeepsTheLastValueUntilWatchedAgain()
    {
        FakeBackend::Installed fake;
        Live live(fake.backend());
        live.watch(QStringLiteral("hub:overview"));
        fake->push(QStringLiteral("hub:overview"), cards("a"));
        QSignalSpy failedSpy(&live, &Live::failedChanged);
        fake->fail(QStringLiteral("hub:overview"));
        QVERIFY(live.failed());
        QCOMPARE(failedSpy.count(), 1);
        QCOMPARE(live.value(), cards("a"));
        // No retry by itself.
        QCOMPARE(fake->liveSubscriptions().size(), 0);

        // No arguments and keepValue true: this re-subscribes once and resets failed. Meanwhile
        // "a" stays visible.
        live.watch(QStringLiteral("hub:overview"), std::nullopt, true);
        QVERIFY(!live.failed());
        QCOMPARE(live.value(), cards("a"));
        QCOMPARE(fake->liveSubscriptions().size(), 1);
    }

    void normalEndOfTheStreamChangesNothing()
    {
        FakeBackend::Installed fake;
        Live live(fake.backend());
        live.watch(QStringLiteral("hub:overview"));
        fake->push(QStringLiteral("hub:overview"), cards("a"));
        // A normal finish is not a failure: failed stays false and the value is untouched.
        fake->finish(QStringLiteral("hub:overview"));
        QVERIFY(!live.failed());
        QCOMPARE(live.value(), cards("a"));
    }

    // There is no equality filter, so two identical pushes give two notifications.
    void everyResultNotifiesEvenWhenEqual()
    {
        FakeBackend::Installed fake;
        Live live(fake.backend());
        live.watch(QStringLiteral("hub:overview"));
        QSignalSpy valueSpy(&live, &Live::valueChanged);
        fake->push(QStringLiteral("hub:overview"), cards("a"));
        fake->push(QStringLiteral("hub:overview"), cards("a"));
        QCOMPARE(valueSpy.count(), 2);
    }

    void secondWatchReplacesTheFirstSubscription()
    {
        FakeBackend::Installed fake;
        Live live(fake.backend());
        const Args first {{QStringLiteral("spaceId"), "s1"}};
        const Args second {{QStringLiteral("spaceId"), "s2"}};
        live.watch(QStringLiteral("ideas:getBySpace"), first);
        // Same query name with new arguments: the first subscription is ended, not kept alongside
        // the new one.
        live.watch(QStringLiteral("ideas:getBySpace"), second);
        const auto live_ = fake->liveSubscriptions();
        QCOMPARE(live_.size(), 1);
        QCOMPARE(live_.first().args, std::optional<Args>(second));

        // push returns how many subscribers it reached. Zero shows the "s1" subscription is gone,
        // so the holder's value stays empty.
        QCOMPARE(fake->push(QStringLiteral("ideas:getBySpace"), first, cards("from s1")), 0);
        QVERIFY(!live.value());
        fake->push(QStringLiteral("ideas:getBySpace"), second, cards("from s2"));
        QCOMPARE(live.value(), cards("from s2"));
    }

    void releasedHolderEndsItsSubscription()
    {
        FakeBackend::Installed fake;
        auto live = std::make_unique<Live>(fake.backend());
        live->watch(QStringLiteral("hub:overview"));
        QCOMPARE(fake->liveSubscriptions().size(), 1);
        // Destroying the holder unsubscribes. The late push below reaches nobody.
        live.reset();
        QCOMPARE(fake->liveSubscriptions().size(), 0);
        QCOMPARE(fake->push(QStringLiteral("hub:overview"), cards("late")), 0);
    }

    void queryWithoutArgumentsPassesNoMap()
    {
        FakeBackend::Installed fake;
        Live live(fake.backend());
        live.watch(QStringLiteral("users:getMe"));
        const auto subscription = fake->liveSubscriptions().first();
        // With no arguments the subscription has an empty optional, yet it still serialises as an
        // empty JSON object.
        QVERIFY(!subscription.args);
        QCOMPARE(subscription.argsJson, QByteArray("{}"));
    }

    // A call with no client fails with notConnected in the Url domain, with the code pinned at
    // -1009, and nothing is sent.
    void callWithoutClientThrowsNotConnectedAndSendsNothing()
    {
        Backend none;
        TaskProbe<JSON> call(none.call<JSON>(QStringLiteral("users:ensureUser"), {}));
        // QTRY_VERIFY spins the event loop, so the task may complete asynchronously rather than
        // inside call().
        QTRY_VERIFY(call.isDone());
        QCOMPARE(call.backendError(), std::optional<BackendError>(BackendError::notConnected()));
        QCOMPARE(call.backendError()->domain(), BackendError::Domain::Url);
        QCOMPARE(call.backendError()->code(), -1009);
    }

    void callPassesTheClientsResultOrErrorUnchanged()
    {
        FakeBackend::Installed fake;
        TaskProbe<JSON> ok(fake.backend()->call<JSON>(QStringLiteral("users:ensureUser"), {}));
        TaskProbe<JSON> bad(fake.backend()->call<JSON>(QStringLiteral("users:ensureUser"), {}));
        // Both calls are recorded before either is settled. A call asks for a result
        // (wantsResult), and nothing completes until the fake answers.
        QCOMPARE(fake->mutations().size(), 2);
        QVERIFY(fake->mutations().first().wantsResult);
        QVERIFY(!ok.isDone());

        // resolveNext and failNext settle pending mutations in the order they were sent, so the
        // first answer goes to `ok` and the second to `bad`.
        fake->resolveNext(JSON::object({{"_id", "u1"}}));
        const BackendError error = BackendError::function(
            QStringLiteral("Uncaught Error: nope"), JSON::object({{"code", "NOPE"}}));
        fake->failNext(error);
        QTRY_VERIFY(ok.isDone() && bad.isDone());
        // The result object is passed through as is: id() gives its "_id" member, and the function
        // error arrives unchanged.
        QCOMPARE(ok.value()->id(), QStringLiteral("u1"));
        QCOMPARE(bad.backendError(), std::optional<BackendError>(error));
    }

    void callReadsTextResults()
    {
        FakeBackend::Installed fake;
        TaskProbe<QString> id(fake.backend()->call<QString>(
            QStringLiteral("hub:createSpace"), {{QStringLiteral("topic"), "x"}}));
        TaskProbe<QString> wrong(fake.backend()->call<QString>(QStringLiteral("hub:createSpace"), {}));
        // A JSON string becomes the QString result. The number 3 cannot be read as text, so that
        // call fails with kUnexpectedResult.
        fake->resolveNext(JSON("k57"));
        fake->resolveNext(JSON(3));
        QTRY_VERIFY(id.isDone() && wrong.isDone());
        QCOMPARE(*id.value(), QStringLiteral("k57"));
        QCOMPARE(wrong.backendError()->code(), BackendError::kUnexpectedResult);
    }

    void directWriteWithoutClientDoesNothing()
    {
        Backend none;
        // Unlike call, mutate with no client completes successfully and sends nothing.
        TaskProbe<> write(none.mutate(QStringLiteral("hub:setPinned"), {{QStringLiteral("pinned"), true}}));
        QTRY_VERIFY(write.isDone());
        QVERIFY(write.succeeded());

        FakeBackend::Installed fake;
        TaskProbe<> sent(fake.backend()->mutate(QStringLiteral("hub:setPinned"),
            {{QStringLiteral("spaceId"), "s1"}, {QStringLiteral("pinned"), true}}));
        QCOMPARE(fake->mutations().size(), 1);
        // The arguments were written spaceId first but serialise with keys in alphabetical order.
        QCOMPARE(fake->mutations().first().argsJson, QByteArray(R"({"pinned":true,"spaceId":"s1"})"));
        // A plain write does not ask for a result, unlike call.
        QVERIFY(!fake->mutations().first().wantsResult);
        // failNext with no error still makes the write's task fail.
        fake->failNext();
        QTRY_VERIFY(sent.isDone());
        QVERIFY(sent.failed());
    }

    void argumentKindsKeepTheirKind()
    {
        // A literal is text, never a bool; whole numbers are still doubles.
        const Args args {{QStringLiteral("a"), "yes"}, {QStringLiteral("b"), 2},
            {QStringLiteral("c"), QStringList {QStringLiteral("x")}},
            {QStringLiteral("d"), ConvexJSON {QStringLiteral(R"({"n":[1]})")}}};
        // A string literal stays QString rather than converting to bool, and the integer 2 is
        // stored as a double.
        QVERIFY(std::holds_alternative<QString>(args[QStringLiteral("a")].value()));
        QVERIFY(std::holds_alternative<double>(args[QStringLiteral("b")].value()));
        QVERIFY(std::holds_alternative<QStringList>(args[QStringLiteral("c")].value()));
        QVERIFY(std::holds_alternative<ConvexJSON>(args[QStringLiteral("d")].value()));
    }
};

QTEST_GUILESS_MAIN(LiveTest)
#include "tst_live.moc"
