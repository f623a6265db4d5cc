// The palette's debounced "search:query": one subscription 140 ms after the last change of the
// trimmed query, none for a single character, older results kept while newer ones load.
#include <QSignalSpy>
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Support/SteppedClock.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Palette/PaletteSearch.h"

using namespace tarnu;
using namespace std::chrono_literals;

// Each case builds its own fake backend and stepped clock, so no subscription or pending wait
// carries over from one case to the next.
class PaletteSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void threeQuickKeysSendOneSearchWithTheTrimmedText()
    {
        FakeBackend::Installed fake;
        auto clock = std::make_shared<SteppedClock>();
        PaletteSearch search(fake.backend(), clock);
        // The empty query and " R" (one character once trimmed) start no wait; " Ro" at 0 ms is
        // the first query that does.
        search.setQuery(QString());
        search.setQuery(QStringLiteral(" R"));
        search.setQuery(QStringLiteral(" Ro"));
        clock->advance(100ms);
        search.setQuery(QStringLiteral(" Roa"));
        // " Roa" arrived at 100 ms, so its wait ends at 240 ms; 139 ms after it is one short, and
        // the next 1 ms fires it.
        clock->advance(139ms);
        QVERIFY(fake->subscriptions().isEmpty());
        clock->advance(1ms);
        const auto subscriptions = fake->subscriptions();
        QCOMPARE(subscriptions.size(), 1);
        QCOMPARE(subscriptions.first().name, QStringLiteral("search:query"));
        // Trimmed, not lower-cased; the limit is a number.
        QCOMPARE(subscriptions.first().argsJson, QByteArray(R"({"limit":12,"q":"Roa"})"));
        // No timer is left behind, so the waits for " Ro" and " Roa" did not both run: each change
        // replaced the wait before it.
        QCOMPARE(clock->pending(), 0);
    }

    // Every row should count as under two characters: a bare letter, a letter that white space
    // trims down to, a letter followed by a combining mark (two UTF-16 units, still one character
    // here) and white space alone.
    void oneCharacterAsksNothing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("letter") << QStringLiteral("a");
        QTest::newRow("letter in spaces") << QStringLiteral("  a\t");
        QTest::newRow("letter with a combining mark") << QStringLiteral("e\u0301");
        QTest::newRow("only spaces") << QStringLiteral("   ");
    }

    void oneCharacterAsksNothing()
    {
        QFETCH(QString, query);
        FakeBackend::Installed fake;
        auto clock = std::make_shared<SteppedClock>();
        PaletteSearch search(fake.backend(), clock);
        search.setQuery(query);
        // Not waiting at once, and still no subscription a second later: no wait was ever started.
        QVERIFY(!search.waiting());
        clock->advance(1s);
        QVERIFY(fake->subscriptions().isEmpty());
    }

    void whiteSpaceAtTheEndsDoesNotRestartTheWait()
    {
        FakeBackend::Installed fake;
        auto clock = std::make_shared<SteppedClock>();
        PaletteSearch search(fake.backend(), clock);
        // "plan" starts the 140 ms wait at 0 ms; the padded versions trim to the same text, so the
        // wait still ends at 140 ms (100 + 40).
        search.setQuery(QStringLiteral("plan"));
        clock->advance(100ms);
        search.setQuery(QStringLiteral("plan "));
        search.setQuery(QStringLiteral(" plan \t"));
        clock->advance(40ms);
        QCOMPARE(fake->subscriptions().size(), 1);
        // The clock saw a single 140 ms request, so the padded queries asked for no new wait.
        QCOMPARE(clock->requested(), QList<qint64> {140});
        // Back to the same text after the answer: nothing new is asked.
        search.setQuery(QStringLiteral("plan"));
        clock->advance(1s);
        QCOMPARE(fake->subscriptions().size(), 1);
    }

    void shorterQueryCancelsTheWaitAndKeepsTheResults()
    {
        FakeBackend::Installed fake;
        auto clock = std::make_shared<SteppedClock>();
        PaletteSearch search(fake.backend(), clock);
        search.setQuery(QStringLiteral("ab"));
        clock->advance(140ms);
        fake->push(QStringLiteral("search:query"), JSON::object({{"results", JSON::array()}}));
        // An empty "results" array still counts as an answer, so results() holds a value.
        QVERIFY(search.results()->value());

        search.setQuery(QStringLiteral("abc"));
        // "abc" starts a wait and "a" at once cancels it, because a single character asks nothing.
        search.setQuery(QStringLiteral("a"));
        clock->advance(1s);
        // Still the one subscription for "ab", and its answer.
        QCOMPARE(fake->subscriptions().size(), 1);
        // The short query does not drop the live "ab" subscription either.
        QCOMPARE(fake->liveSubscriptions().size(), 1);
        QVERIFY(search.results()->value());
    }

    void newQueryKeepsTheOlderResultsUntilItsFirstAnswer()
    {
        FakeBackend::Installed fake;
        auto clock = std::make_shared<SteppedClock>();
        PaletteSearch search(fake.backend(), clock);
        search.setQuery(QStringLiteral("ab"));
        clock->advance(140ms);
        const JSON first = JSON::object({{"results", JSON::array({JSON::object({{"kind", "idea"}})})}});
        fake->push(QStringLiteral("search:query"), first);

        search.setQuery(QStringLiteral("abc"));
        clock->advance(140ms);
        QCOMPARE(fake->subscriptions().size(), 2);
        QCOMPARE(fake->liveSubscriptions().size(), 1); // the first one was replaced
        // While "abc" has sent nothing back, results() still holds the "ab" answer.
        QCOMPARE(search.results()->value(), first);
        const JSON second = JSON::object({{"results", JSON::array()}});
        // These arguments match the "abc" subscription's q and limit, so the push reaches that
        // subscription; limit is given as the number 12.
        Args args;
        args.insert(QStringLiteral("q"), QStringLiteral("abc"));
        args.insert(QStringLiteral("limit"), 12.0);
        fake->push(QStringLiteral("search:query"), args, second);
        QCOMPARE(search.results()->value(), second);
    }

    // The search is destroyed 70 ms into its 140 ms wait; the later second must not produce a
    // subscription from the cancelled wait.
    void closingDuringTheWaitAsksNothing()
    {
        FakeBackend::Installed fake;
        auto clock = std::make_shared<SteppedClock>();
        {
            PaletteSearch search(fake.backend(), clock);
            search.setQuery(QStringLiteral("roadmap"));
            clock->advance(70ms);
        }
        clock->advance(1s);
        QVERIFY(fake->subscriptions().isEmpty());
    }

    void withoutABackendNothingHappens()
    {
        auto clock = std::make_shared<SteppedClock>();
        // A default Backend with no fake installed: the search neither answers nor reports
        // failure.
        Backend empty;
        PaletteSearch search(&empty, clock);
        search.setQuery(QStringLiteral("roadmap"));
        clock->advance(1s);
        QVERIFY(!search.results()->value());
        QVERIFY(!search.results()->failed());
    }
};

QTEST_MAIN(PaletteSearchTest)
#include "tst_palettesearch.moc"
