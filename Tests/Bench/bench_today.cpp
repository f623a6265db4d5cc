// The today page after a live update of a 1,000-space overview in which one card changed: the
// result decoded, the hub's lists derived, the tiles reused by id and the page repainted.
// Goal: within 4 ms. Beside it, plain Qt changing one item of a 1,000-item grid view.
// Also opening the page with 1,000 and 10,000 spaces (goal: within 50 ms whatever the count),
// beside a plain QListView grid of as many items.
// Run: build/bin/bench/bench_today [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "Bench/BenchFonts.h"
#include "Support/FakeBackend.h"
#include "Support/TestObjects.h"
#include "Support/TodayViewProbe.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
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

// The same texts again for every page opened, made before any timing starts.
const QByteArray &overviewOf(int count, int changed)
{
    static std::map<std::pair<int, int>, QByteArray> made;
    QByteArray &text = made[{count, changed}];
    if (text.isEmpty())
        text = overviewText(count, changed);
    return text;
}

struct LiveToday {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    Hub hub {fake.backend()};
    std::unique_ptr<TodayView> view;
    const int count;
    const QByteArray a = overviewOf(count, -1);
    const QByteArray b = overviewOf(count, 3);
    int n = 0;

    explicit LiveToday(int spaces = 1000)
        : count(spaces)
    {
        hub.setConnectedCheck([] { return true; });
        hub.start();
        view = std::make_unique<TodayView>(own.objects({.router = &router,
            .prefs = Prefs::shared(),
            .hub = &hub,
            .toasts = Toasts::shared(),
            .backend = fake.backend()}));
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

// Plain Qt's grid of `count` space titles: a list view in icon mode, shown at the page's size.
void showListGrid(QStandardItemModel &model, QListView &view, int count)
{
    for (int i = 0; i < count; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("Space number %1\ndiscussing").arg(i)));
    view.setViewMode(QListView::IconMode);
    view.setGridSize(QSize(232, 120));
    view.setModel(&model);
    view.resize(900, 800);
    view.show();
}

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::registerFonts();
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 41;
    std::vector<double> decode, apply, layout, paint, total;
    {
        LiveToday live;
        if (!QTest::qWaitForWindowExposed(live.view.get()))
            return 1;
        SpaceTile *first = TodayViewProbe::tile(live.view.get(), QStringLiteral("card0"));
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer clock;
            clock.start();
            const std::optional<JSON> decoded = JSON::parse((live.n++ % 2) ? live.a : live.b);
            decode.push_back(msSince(clock));
            QElapsedTimer step;
            step.start();
            live.fake->push(QStringLiteral("hub:overview"), *decoded);
            apply.push_back(msSince(step));
            step.restart();
            QCoreApplication::sendPostedEvents(); // the layout requests
            layout.push_back(msSince(step));
            step.restart();
            live.view->repaint();
            paint.push_back(msSince(step));
            total.push_back(msSince(clock));
        }
        // Tiles were reused, not rebuilt.
        if (TodayViewProbe::tile(live.view.get(), QStringLiteral("card0")) != first)
            return 1;
    }

    // Plain Qt: a grid of 1,000 items in a list view, one item's text changed and repainted.
    std::vector<double> reference;
    {
        QStandardItemModel model;
        QListView view;
        showListGrid(model, view, 1000);
        if (!QTest::qWaitForWindowExposed(&view))
            return 1;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer clock;
            clock.start();
            model.item(3)->setText(
                QStringLiteral("Space number 3\n%1").arg(r % 2 ? "decided" : "discussing"));
            QCoreApplication::sendPostedEvents();
            view.repaint();
            reference.push_back(msSince(clock));
        }
    }
    // Opening the page with 1,000 and 10,000 spaces (made, filled and painted), and closing it,
    // timed apart; beside it a plain list view grid of as many items, made and painted.
    const int openRounds = std::max(3, rounds / 8);
    for (const int count : {1000, 10000}) {
        overviewOf(count, -1);
        overviewOf(count, 3);
        std::vector<double> opens, closes, listOpens;
        for (int r = 0; r < openRounds; ++r) {
            QElapsedTimer clock;
            clock.start();
            auto live = std::make_unique<LiveToday>(count);
            QCoreApplication::sendPostedEvents();
            live->view->repaint();
            opens.push_back(msSince(clock));
            clock.restart();
            live.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closes.push_back(msSince(clock));
        }
        for (int r = 0; r < openRounds; ++r) {
            QElapsedTimer clock;
            clock.start();
            QStandardItemModel model;
            QListView view;
            showListGrid(model, view, count);
            QCoreApplication::sendPostedEvents();
            view.repaint();
            listOpens.push_back(msSince(clock));
        }
        std::printf("Opening the today page with %d spaces: %.1f ms (closing %.1f ms apart); budget 50 ms; "
                    "plain Qt (a QListView grid of %d items) %.1f ms, ratio %.1fx\n",
            count, median(opens), median(closes), count, median(listOpens),
            median(opens) / median(listOpens));
    }
    std::printf("One changed card among 1,000 on the today page (median of %d)\n", rounds);
    std::printf("  decode %.2f + apply %.2f + layout %.2f + paint %.2f = %.2f ms   (budget 4 ms)\n",
        median(decode), median(apply), median(layout), median(paint), median(total));
    std::printf("  plain Qt (a QListView grid of 1,000 items, one changed): %.2f ms; ratio %.1fx\n",
        median(reference), median(total) / median(reference));
    return 0;
}
