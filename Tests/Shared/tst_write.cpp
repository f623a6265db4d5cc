// The one write path: a write reaches the server once; a failure shows the failure toast (or the
// screen's own) in the language of that moment; without a connection a required write fails at
// once and any other says nothing; the callbacks run after the server's answer.
#include "Support/FakeBackend.h"
#include "Support/SharedObjects.h"
#include "Support/Waits.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shared/Write.h"

#include "Kit/KitFixture.h"

#include <QtTest>

using namespace tarnu;

namespace {

// Returns the current toast's message, or an empty string when none is current. Because init()
// shows an empty message to clear the toast, empty here means "nothing visible" either way.
QString shownMessage()
{
    const auto &c = Toasts::shared()->current();
    return c ? c->message : QString();
}

// Looks the key up in the shared copy for the language in force at the call. Calling it again
// after test::setArabic(true) gives the Arabic text, which is how the tests tell the two languages
// apart.
QString text(const char *key)
{
    return Prefs::shared()->copy()[QString::fromLatin1(key)];
}

// The single mutation every test sends; the fake's record of it is compared field by field against
// this name and these args.
const Mutation kPin {QStringLiteral("hub:setPinned"), {{"spaceId", "s1"}, {"pinned", true}}};

// What the callbacks saw.
struct Outcome {
    // Times each callback ran; tests expect 0 or 1, so a second run shows up as 2.
    int done = 0;
    int failed = 0;
    // The toast on show when `failed` ran.
    QString toastAtFailure;
};

// Options come in by value, so a test's .required or .failureKey survive and only done and failed
// are replaced. The lambdas capture outcome by reference, so it must outlive the server's answer;
// each test keeps it on the stack until after its QTRY.
WriteOptions counting(Outcome &outcome, WriteOptions options = {})
{
    options.done = [&outcome] { ++outcome.done; };
    options.failed = [&outcome] {
        ++outcome.failed;
        // Read inside the callback, this proves the failure toast is already up by the time failed
        // runs.
        outcome.toastAtFailure = shownMessage();
    };
    return options;
}

} // namespace

class WriteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        // If the lookup returned the key itself, every comparison with text(...) below could pass
        // without a real message being shown.
        QVERIFY(text("mac.failed") != QStringLiteral("mac.failed"));
    }

    void init()
    {
        test::setArabic(false);
        // Clears any toast left by the previous test, so shownMessage() starts empty.
        Toasts::shared()->show(QString());
    }

    void aWriteReachesTheServerOnceAndRunsDoneAfterItsAnswer_data()
    {
        QTest::addColumn<bool>("required");
        QTest::newRow("optional") << false;
        QTest::newRow("required") << true;
    }
    void aWriteReachesTheServerOnceAndRunsDoneAfterItsAnswer()
    {
        TestObjects own;
        QFETCH(bool, required);
        FakeBackend::Installed fake;
        Outcome outcome;
        // true means the write was handed to the server; the optional and required rows must
        // behave the same while connected.
        QVERIFY(write(sharedObjects(own, fake.backend()), kPin, counting(outcome, {.required = required})));
        QCOMPARE(fake->mutations().size(), 1);
        QCOMPARE(fake->mutations().first().name, kPin.name);
        QCOMPARE(fake->mutations().first().args, kPin.args);
        QVERIFY(!fake->mutations().first().wantsResult);
        // done waits for the answer, not for the send.
        QCOMPARE(outcome.done, 0);

        fake->resolveNext();
        QTRY_COMPARE(outcome.done, 1);
        // Flushes queued work after done has run, so a second, late run of done would show as 2.
        test::runQueuedWork();
        QCOMPARE(outcome.done, 1);
        QCOMPARE(outcome.failed, 0);
        QVERIFY(shownMessage().isEmpty());
        // Still one mutation: an answer causes no resend.
        QCOMPARE(fake->mutations().size(), 1);
    }

    void aFailureShowsTheToastInTheLanguageOfThatMoment()
    {
        TestObjects own;
        FakeBackend::Installed fake;
        const QString english = text("mac.failed");
        Outcome outcome;
        write(sharedObjects(own, fake.backend()), kPin, counting(outcome));
        // The language changes after the write but before its failure, so the expected toast is
        // the Arabic one; this proves the message is looked up when the failure arrives.
        test::setArabic(true);
        const QString arabic = text("mac.failed");
        QVERIFY(arabic != english);
        fake->failNext();
        QTRY_COMPARE(outcome.failed, 1);
        QCOMPARE(outcome.toastAtFailure, arabic);
        QCOMPARE(outcome.done, 0);
        QVERIFY(!Toasts::shared()->hasAction());
    }

    void aFailureReplacesAnUndoToast()
    {
        TestObjects own;
        FakeBackend::Installed fake;
        int undone = 0;
        Toasts::shared()->show(QStringLiteral("Deleted"), Toasts::Action {"Undo", [&] { ++undone; }});
        write(sharedObjects(own, fake.backend()), kPin);
        fake->failNext();
        QTRY_COMPARE(shownMessage(), text("mac.failed"));
        QVERIFY(!Toasts::shared()->hasAction());
        // The undo action went away with the replaced toast, so running the current action must
        // not reach the old undo.
        Toasts::shared()->runAction();
        QCOMPARE(undone, 0);
    }

    void aScreenMayNameItsOwnMessageOrNone_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("own message") << "ui.inserter.addFailed" << text("ui.inserter.addFailed");
        // An empty failureKey shows no toast at all, yet failed still runs (checked just above).
        QTest::newRow("none") << QString() << QString();
    }
    void aScreenMayNameItsOwnMessageOrNone()
    {
        TestObjects own;
        QFETCH(QString, key);
        QFETCH(QString, shown);
        FakeBackend::Installed fake;
        Outcome outcome;
        write(sharedObjects(own, fake.backend()), kPin, counting(outcome, {.failureKey = key}));
        fake->failNext();
        QTRY_COMPARE(outcome.failed, 1);
        QCOMPARE(shownMessage(), shown);
    }

    void withoutAConnection_data()
    {
        QTest::addColumn<bool>("slot");
        QTest::addColumn<bool>("required");
        QTest::newRow("empty slot, optional") << true << false;
        QTest::newRow("empty slot, required") << true << true;
        QTest::newRow("no slot, optional") << false << false;
        QTest::newRow("no slot, required") << false << true;
    }
    void withoutAConnection()
    {
        TestObjects own;
        // A required write fails at once, before anything could claim it done; any other says
        // nothing. Neither is sent, and neither runs `done`.
        QFETCH(bool, slot);
        QFETCH(bool, required);
        FakeBackend::Installed fake;
        FakeBackend *client = fake.get();
        Backend empty;
        // slot true passes a Backend with no client in it; slot false passes no backend. Both must
        // count as not connected.
        const Objects objects = sharedObjects(own, slot ? &empty : nullptr);
        QVERIFY(!connected(objects));
        Outcome outcome;
        QVERIFY(!write(objects, kPin, counting(outcome, {.required = required})));
        // Checked before runQueuedWork, so a required write must fail synchronously inside
        // write().
        QCOMPARE(outcome.failed, required ? 1 : 0);
        QCOMPARE(outcome.toastAtFailure, required ? text("mac.failed") : QString());
        QCOMPARE(shownMessage(), required ? text("mac.failed") : QString());
        test::runQueuedWork();
        QCOMPARE(outcome.done, 0);
        QCOMPARE(outcome.failed, required ? 1 : 0);
        // The fake is installed but never reached.
        QVERIFY(client->mutations().isEmpty());
    }

    void theWriteOutlivesTheCallerAndItsBundle()
    {
        TestObjects own;
        FakeBackend::Installed fake;
        Outcome outcome;
        {
            Objects objects = sharedObjects(own, fake.backend());
            write(objects, kPin, counting(outcome));
        }
        fake->resolveNext();
        QTRY_COMPARE(outcome.done, 1);
    }
};

QTEST_MAIN(WriteTest)
#include "tst_write.moc"
