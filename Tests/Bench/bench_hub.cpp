// The hub's derived lists right after a live update: `cards` over 10,000 space cards and
// `needsYou` over 5,000 notifications (the worst case: the qualifying ones are at the end).
// Goal: under 2 ms each. Run: build/bin/bench/bench_hub [-median 21]
#include <QRandomGenerator>
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"

using namespace tarnu;

namespace {

// Builds the overview as an object whose "cards" array holds `count` cards, all drawn from one
// seeded generator: about one card in ten has unread activity, one in twenty is muted, one in
// twenty is pinned and one in fifty is archived.
JSON overviewOf(int count)
{
    // A fixed seed gives every run the same cards, so figures from separate runs can be compared.
    QRandomGenerator random(7);
    QList<JSON> cards;
    cards.reserve(count);
    for (int i = 0; i < count; ++i) {
        QList<JSON::Member> members {
            {"_id", QStringLiteral("k57card%1").arg(i)},
            {"topic", QStringLiteral("Space number %1").arg(i)},
            {"latestActivityAt", double(1.7e12 + random.bounded(1'000'000'000))},
            {"hasUnread", random.bounded(10) == 0},
            {"muted", random.bounded(20) == 0},
            {"role", "member"},
            {"memberCount", random.bounded(40)},
            {"archivedAt", random.bounded(50) == 0 ? JSON(1.7e12) : JSON()},
            {"pinnedAt", random.bounded(20) == 0 ? JSON(1.7e12) : JSON()},
        };
        cards.append(JSON::object(members));
    }
    return JSON::object({{"cards", JSON::array(cards)}});
}

// Builds `count` notifications. Of all but the last four, even indices are read replies and odd
// ones are unread space invites. The last four are unread mentions, so for 5,000 the qualifying
// ones are indices 4996 to 4999.
JSON inboxOf(int count)
{
    QList<JSON> notifications;
    notifications.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Everything read or not actionable, but the last four.
        const bool qualifies = i >= count - 4;
        notifications.append(JSON::object({
            {"_id", QStringLiteral("k57note%1").arg(i)},
            {"kind", qualifies ? "mention" : (i % 2 ? "space_invite" : "reply")},
            {"read", !qualifies && i % 2 == 0},
            {"path", QStringLiteral("/spaces/s%1/ideas/i%1").arg(i)},
            {"params",
                JSON::object({{"actorName", "Lina"}, {"spaceTopic", "Roadmap"},
                    {"excerpt", QStringLiteral("An excerpt of a comment, number %1").arg(i)}})},
        }));
    }
    return JSON::array(notifications);
}

Copy englishCopy()
{
    return Copy(QStringLiteral("en"),
        QByteArray(R"({"t": {"hubPage": {"unreadActivity": "New activity"},)"
                   R"("notifyCopy": {"mention": {"title": "{actor} mentioned you",)"
                   R"("body": "In {space}: {excerpt}"}}}})"));
}

} // namespace

class HubBench : public QObject {
    Q_OBJECT
private:
    // Declared before m_hub and reset after it in cleanupTestCase, because the hub is built on
    // this fake's backend.
    std::unique_ptr<FakeBackend::Installed> m_fake;
    std::unique_ptr<Hub> m_hub;
    // Both results are decoded once in initTestCase and pushed again as they are, so decoding is
    // never part of a timed body.
    JSON m_overview;
    JSON m_inbox;

private Q_SLOTS:
    void initTestCase()
    {
        m_fake = std::make_unique<FakeBackend::Installed>();
        m_hub = std::make_unique<Hub>(m_fake->backend());
        m_hub->setConnectedCheck([] { return true; });
        m_hub->start();
        // As a live update brings them: decoded from the wire's text.
        m_overview = *JSON::parse(overviewOf(10'000).rawUtf8());
        m_inbox = *JSON::parse(inboxOf(5'000).rawUtf8());
        (*m_fake)->push("hub:overview", m_overview);
        (*m_fake)->push("notifications:list", m_inbox);
        // Asks only for more than 9,000 cards rather than 10,000, which leaves room for cards the
        // hub's list may leave out.
        QVERIFY(m_hub->cards().size() > 9000);
        QCOMPARE(m_hub->needsYou(englishCopy(), QDateTime::currentDateTime()).size(), 6);
    }

    void cleanupTestCase()
    {
        m_hub.reset();
        m_fake.reset();
    }

    // The update itself, to subtract from the two below.
    void liveUpdateAlone()
    {
        QBENCHMARK
        {
            (*m_fake)->push("hub:overview", m_overview);
        }
    }

    // Times the push together with the first read of `cards` after it. Subtracting
    // liveUpdateAlone's figure from this leaves the cost of the derived list.
    void cardsOf10000AfterAnUpdate()
    {
        QBENCHMARK
        {
            (*m_fake)->push("hub:overview", m_overview);
            const qsizetype n = m_hub->cards().size();
            Q_UNUSED(n);
        }
    }

    void needsYouOver5000NotificationsAfterAnUpdate()
    {
        // Built outside QBENCHMARK so that making the copy is not timed.
        const Copy copy = englishCopy();
        QBENCHMARK
        {
            (*m_fake)->push("notifications:list", m_inbox);
            const qsizetype n = m_hub->needsYou(copy, QDateTime::currentDateTime()).size();
            Q_UNUSED(n);
        }
    }

    // A paint that reads again before the next update.
    void secondReadOfCards()
    {
        // Read once before the timed body, so every timed read follows an earlier read with no
        // update in between.
        m_hub->cards();
        QBENCHMARK
        {
            const qsizetype n = m_hub->cards().size();
            Q_UNUSED(n);
        }
    }

    void secondReadOfNeedsYou()
    {
        const Copy copy = englishCopy();
        m_hub->needsYou(copy, QDateTime::currentDateTime());
        QBENCHMARK
        {
            const qsizetype n = m_hub->needsYou(copy, QDateTime::currentDateTime()).size();
            Q_UNUSED(n);
        }
    }
};

// Runs the slots under a QCoreApplication. QtTest calls initTestCase first, then the private slots
// in declared order, then cleanupTestCase.
QTEST_GUILESS_MAIN(HubBench)
#include "bench_hub.moc"
