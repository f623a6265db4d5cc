// The today page after a live update of a 1,000-space overview in which one card changed: the
// result decoded, the hub's lists derived, the tiles reused by id and the page repainted.
// Goal: within 4 ms. Run: build/bin/bench/bench_today [-median 11]
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Tarnu/Backend.h"
#include "Tarnu/Hub.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Theme.h"
#include "Tarnu/Today/SpaceTile.h"
#include "Tarnu/Today/TodayView.h"

using namespace tarnu;

namespace {

// The overview as the wire carries it; `changed` gives one card another status list.
QByteArray overviewText(int count, int changed)
{
    QByteArray text = R"({"cards":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        const bool other = i == changed;
        text += QStringLiteral(R"({"_id":"card%1","topic":"Space number %1","latestActivityAt":%2,)"
                               R"("hasUnread":%3,"pinnedAt":null,"archivedAt":null,"role":"editor",)"
                               R"("ideaStatuses":["decided","open","%4","parked"],)"
                               R"("people":[{"name":"Layla Haddad"},{"name":"Omar Nasser"}]})")
                    .arg(i)
                    .arg(1.7e12 + double(count - i) * 1000, 0, 'f', 0)
                    .arg(i % 10 == 0 ? "true" : "false")
                    .arg(other ? "decided" : "discussing")
                    .toUtf8();
    }
    text += "]}";
    return text;
}

struct LiveToday {
    FakeBackend::Installed fake;
    Router router;
    Hub hub;
    std::unique_ptr<TodayView> view;
    const QByteArray a = overviewText(1000, -1);
    const QByteArray b = overviewText(1000, 3);
    int n = 0;

    LiveToday()
    {
        hub.setConnectedCheck([] { return true; });
        hub.start();
        view = std::make_unique<TodayView>(
            Objects {nullptr, &router, Prefs::shared(), &hub, Toasts::shared()});
        view->resize(900, 800);
        view->show();
        fake->push(QStringLiteral("hub:overview"), *JSON::parse(a));
        fake->push(QStringLiteral("notifications:list"), JSON::array());
    }

    void pushNext()
    {
        const std::optional<JSON> decoded = JSON::parse((n++ % 2) ? a : b);
        fake->push(QStringLiteral("hub:overview"), *decoded);
    }
};

} // namespace

class TodayBench : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerFonts(); }

    void liveUpdateOfOneCardAmongAThousand()
    {
        LiveToday live;
        QVERIFY(QTest::qWaitForWindowExposed(live.view.get()));
        SpaceTile *first = live.view->tile(QStringLiteral("card0"));
        QVERIFY(first);
        QBENCHMARK
        {
            live.pushNext();
            QCoreApplication::sendPostedEvents(); // the layout requests
            live.view->repaint();
        }
        // Tiles were reused, not rebuilt.
        QCOMPARE(live.view->tile(QStringLiteral("card0")), first);
    }
};

QTEST_MAIN(TodayBench)
#include "bench_today.moc"
