// The sidebar after a live update of 1,000 space cards: rows reused by id, the sections rebuilt,
// laid out and painted. Goal: within one 16 ms frame. Run: build/bin/bench/bench_sidebar [-median 11]
#include <QRandomGenerator>
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Support/TestObjects.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Sidebar/Sidebar.h"

using namespace tarnu;

namespace {

JSON overviewOf(int count, int generation)
{
    QRandomGenerator random(quint32(7 + generation));
    QList<JSON> cards;
    cards.reserve(count);
    for (int i = 0; i < count; ++i) {
        cards.append(JSON::object({
            {"_id", QStringLiteral("card%1").arg(i)},
            {"topic", QStringLiteral("Space number %1").arg(i)},
            {"latestActivityAt", double(1.7e12 + random.bounded(1'000'000'000))},
            {"hasUnread", random.bounded(10) == 0},
            {"role", "editor"},
            {"pinnedAt", random.bounded(20) == 0 ? JSON(1.7e12) : JSON()},
        }));
    }
    return JSON::object({{"cards", JSON::array(cards)}});
}

// A shown sidebar fed by a started hub on a fake backend, holding the first of two overviews of
// the same 1,000 cards (shuffled activity and unread marks) that each push then alternates.
struct LiveSidebar {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    Hub hub {fake.backend()};
    std::unique_ptr<Sidebar> sidebar;
    const JSON a = overviewOf(1000, 0);
    const JSON b = overviewOf(1000, 1);
    int n = 0;

    LiveSidebar()
    {
        hub.setConnectedCheck([] { return true; });
        hub.start();
        sidebar = std::make_unique<Sidebar>(own.objects({.router = &router,
            .prefs = Prefs::shared(),
            .hub = &hub,
            .toasts = Toasts::shared(),
            .backend = fake.backend()}));
        sidebar->resize(260, 780);
        sidebar->show();
        fake->push(QStringLiteral("hub:overview"), a);
    }

    void pushNext() { fake->push(QStringLiteral("hub:overview"), (n++ % 2) ? a : b); }
};

} // namespace

class SidebarBench : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rebuildOnly()
    {
        LiveSidebar live;
        QVERIFY(QTest::qWaitForWindowExposed(live.sidebar.get()));
        QBENCHMARK
        {
            live.pushNext();
        }
    }

    void liveUpdateOfAThousandCards()
    {
        LiveSidebar live;
        QVERIFY(QTest::qWaitForWindowExposed(live.sidebar.get()));
        QBENCHMARK
        {
            live.pushNext();
            QCoreApplication::sendPostedEvents(); // the layout request
            live.sidebar->repaint();
        }
    }
};

QTEST_MAIN(SidebarBench)
#include "bench_sidebar.moc"
