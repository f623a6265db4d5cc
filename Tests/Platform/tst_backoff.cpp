// The sync client's wait before a new socket: the first wait by who closed and why, doubling per
// retry up to the cap, spread by the jitter.
#include <QtTest>

#include "Platform/ConvexClient/Backoff.h"

using namespace tarnu::sync;

class BackoffTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstWaitByWhoClosedAndWhy_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("byClient");
        QTest::addColumn<int>("ms");
        // When this client closed the socket, the first wait is 100 ms whatever the reason, even a
        // reason that would otherwise mean overload.
        QTest::newRow("closed by this client") << "" << true << 100;
        QTest::newRow("closed by this client, even when overloaded") << "CommitterFullError" << true << 100;
        // When the server closed, the first wait is 1000 ms, unless the reason marks overload.
        QTest::newRow("server closed, no reason") << "" << false << 1000;
        QTest::newRow("server closed, another reason") << "InternalServerError" << false << 1000;
        // Overload reasons give 3000 ms. Text after the name, as in the next row, still matches,
        // so only how the reason begins decides.
        QTest::newRow("overloaded: subscriptions full") << "SubscriptionsWorkerFullError" << false << 3000;
        QTest::newRow("overloaded: too many requests, with detail")
            << "TooManyConcurrentRequests: try later" << false << 3000;
        QTest::newRow("overloaded: writes in time period") << "TooManyWritesInTimePeriod" << false << 3000;
        // The same overload name, but not at the start of the reason, gets the ordinary 1000 ms.
        QTest::newRow("overloaded name later in the text is not")
            << "Error: CommitterFullError" << false << 1000;
    }
    void firstWaitByWhoClosedAndWhy()
    {
        QFETCH(QString, reason);
        QFETCH(bool, byClient);
        QFETCH(int, ms);
        QCOMPARE(initialBackoffMs(reason, byClient), ms);
    }

    void waitsDoubleUpToTheCapAndSpreadByHalf_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("retries");
        QTest::addColumn<double>("random");
        QTest::addColumn<int>("ms");
        // With random 0.5 the spread factor is exactly 1. The rows fit wait = min(initial ×
        // 2^retries, 16000) × (0.5 + random). For example, 1000 with 3 retries gives 1000 × 8 =
        // 8000, and 1000 with 5 retries gives 32000, capped to 16000.
        QTest::newRow("first, middle of the spread") << 1000 << 0 << 0.5 << 1000;
        QTest::newRow("third retry doubles three times") << 1000 << 3 << 0.5 << 8000;
        QTest::newRow("capped at 16 s") << 1000 << 5 << 0.5 << 16000;
        QTest::newRow("capped however many retries") << 3000 << 60 << 0.5 << 16000;
        // Retries below zero act as zero: 100 × 2^0 × 1 = 100.
        QTest::newRow("negative retries count as none") << 100 << -4 << 0.5 << 100;
        // The low end halves the wait: 1000 × 2^1 = 2000, times 0.5 = 1000.
        QTest::newRow("low end of the spread") << 1000 << 1 << 0.0 << 1000;
        // The cap comes before the spread, so the wait can exceed 16 s. Here 3000 × 2^10 is capped
        // to 16000, and 16000 × 1.499999 rounds to 24000.
        QTest::newRow("high end of the spread, past the cap") << 3000 << 10 << 0.999999 << 24000;
        // random is clamped to 1, so 1000 × 1.5 = 1500.
        QTest::newRow("random out of range is clamped") << 1000 << 0 << 7.0 << 1500;
    }
    void waitsDoubleUpToTheCapAndSpreadByHalf()
    {
        QFETCH(int, initial);
        QFETCH(int, retries);
        QFETCH(double, random);
        QFETCH(int, ms);
        QCOMPARE(backoffDelayMs(initial, retries, random), ms);
    }
};

QTEST_GUILESS_MAIN(BackoffTest)
#include "tst_backoff.moc"
