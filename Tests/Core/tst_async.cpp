// Awaiting a Completion: waiters resume on a later turn of the event loop in the order their
// results came, and none is left suspended when the application object goes before that turn.
#include <QtTest>

#include "TarnuCore/Async.h"

#include <optional>

using namespace tarnu;

namespace {

QCoro::Task<> waitFor(Completion<> done, QStringList *log, QString name, std::optional<Completion<>> then)
{
    co_await done;
    log->append(name);
    if (then)
        then->resolve();
}

// What ran when an application object was destroyed with resumes still queued.
QStringList ranAtTeardown;

void resolveThenDestroyTheApplication(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Completion<> first;
    Completion<> second;
    Completion<> third;
    waitFor(first, &ranAtTeardown, QStringLiteral("first"), std::nullopt);
    // Resumed during the teardown, it completes one more wait, which must run as well.
    waitFor(second, &ranAtTeardown, QStringLiteral("second"), third);
    waitFor(third, &ranAtTeardown, QStringLiteral("third"), std::nullopt);
    first.resolve();
    second.resolve();
    // The loop never turns again.
}

} // namespace

class AsyncTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waitersResumeOnALaterTurnInOrder()
    {
        QStringList log;
        Completion<> a;
        Completion<> b;
        Completion<> done;
        waitFor(b, &log, QStringLiteral("b"), std::nullopt);
        waitFor(a, &log, QStringLiteral("a"), std::nullopt);
        waitFor(done, &log, QStringLiteral("done"), std::nullopt);
        a.resolve();
        b.resolve();
        done.resolve();
        QVERIFY(log.isEmpty()); // never inside resolve()
        QTRY_COMPARE(log, (QStringList {"a", "b", "done"}));
    }

    void waitersLeftWhenTheApplicationGoesStillRun()
    {
        QCOMPARE(ranAtTeardown, (QStringList {"first", "second", "third"}));
    }
};

int main(int argc, char **argv)
{
    resolveThenDestroyTheApplication(argc, argv);
    QCoreApplication app(argc, argv);
    AsyncTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_async.moc"
