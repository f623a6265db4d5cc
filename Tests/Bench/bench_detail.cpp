// The idea detail opened with 50, 500 and 5,000 comment blocks and a 50 KB body: both results
// decoded, the body parsed and laid out, the cards near the view made and the window painted.
// Closing it is timed on its own, outside the opening. Beside each figure: the budget, and plain
// Qt doing the same in the same run (a QListView of the same texts, and one eager QLabel a text).
// Memory: what the open idea adds to the process, against the process with an empty window.
// Then a live update in which one block's text changed among 500 (decoded, the one card updated).
// Budgets: opening within 50 ms at any count, the window at most 2.2 times the empty window's
// memory, the update within 4 ms.
// Run: build/bin/bench/bench_detail [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

#include "Bench/BenchFonts.h"
#include "Support/FakeBackend.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaDetail.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace tarnu;

namespace {

QByteArray blocksText(int count, bool changed)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        const QByteArray text
            = i == 3 && changed ? QByteArray("Changed words") : "Comment number " + QByteArray::number(i);
        out += R"({"_id":"b)" + QByteArray::number(i)
            + R"(","_creationTime":1.7e12,"ideaId":"i1","type":"comment",)"
            + R"("authorName":"Omar","content":{"text":")" + text + R"(","category":"thought"}})";
    }
    return out + ']';
}

QStringList texts(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("Comment number %1").arg(i);
    return out;
}

// About 50 KB of paragraphs with marks, as the body text of one bodies result.
QByteArray bodiesText()
{
    QByteArray doc = R"({"type":"doc","content":[)";
    for (int i = 0; doc.size() < 50000; ++i) {
        if (i)
            doc += ',';
        doc += R"({"type":"paragraph","content":[{"type":"text","text":"Paragraph )" + QByteArray::number(i)
            + R"( with some ordinary words in it, "},{"type":"text","text":"bold ones","marks":[{"type":"bold"}]}]})";
    }
    doc += "]}";
    const QByteArray escaped = doc.replace('"', "\\\"");
    return R"([{"_id":"i1","bodyJson":")" + escaped + R"("}])";
}

JSON decode(const QByteArray &text)
{
    return JSON::parse(text).value();
}

// Each level of layouts posts its request to the level above: a change is on screen once they
// have all run.
void settleLayouts()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

FakeBackend *g_fake = nullptr;
Backend *g_backend = nullptr;

// The bench's objects, on the fake's backend slot (made first in main).
const Objects &objects()
{
    // Kept for the run, like the application's own.
    static TestObjects &own = *new TestObjects;
    static Router router;
    static const Objects o = own.objects(
        {.router = &router, .prefs = Prefs::shared(), .toasts = Toasts::shared(), .backend = g_backend});
    return o;
}

struct Timing {
    double open = 0;
    double close = 0;
};

// Times `open` (which makes and paints a window) and the window's teardown separately.
template<typename Open> Timing timeRounds(int rounds, Open &&open)
{
    std::vector<double> opens, closes;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QWidget> window = open();
        opens.push_back(msSince(clock));
        clock.restart();
        window.reset();
        flushDeletes();
        closes.push_back(msSince(clock));
    }
    return {median(opens), median(closes)};
}

std::unique_ptr<QWidget> openDetail(
    const JSON &room, const JSON &idea, const JSON &bodies, const JSON &blocks)
{
    auto view = std::make_unique<IdeaDetail>(room, idea, 1, objects());
    view->resize(900, 800);
    view->show();
    g_fake->push(QStringLiteral("ideas:getBodiesByIdeas"), bodies);
    g_fake->push(QStringLiteral("blocks:getByIdea"), blocks);
    settleLayouts();
    view->grab();
    return view;
}

std::unique_ptr<QWidget> openListView(const QStringList &items)
{
    auto view = std::make_unique<QListView>();
    auto *model = new QStringListModel(items, view.get());
    view->setModel(model);
    view->setWordWrap(true);
    view->resize(900, 800);
    view->show();
    settleLayouts();
    view->grab();
    return view;
}

std::unique_ptr<QWidget> openLabels(const QStringList &items)
{
    auto area = std::make_unique<QScrollArea>();
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    for (const QString &text : items) {
        auto *label = new QLabel(text, content);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->resize(900, 800);
    area->show();
    settleLayouts();
    area->grab();
    return area;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::registerFonts();
    Stepping::stepMotion(true);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    FakeBackend::Installed fake;
    g_fake = fake.get();
    g_backend = fake.backend();

    const JSON room = decode(R"({"_id":"s1","currentUserRole":"editor"})");
    const JSON idea = decode(R"({"_id":"i1","title":"Offline mode"})");
    const JSON bodies = decode(bodiesText());

    // The process with an empty window, everything else it needs already loaded.
    double emptyWindow = 0;
    {
        QWidget empty;
        empty.resize(900, 800);
        empty.show();
        empty.grab();
        openDetail(room, idea, bodies, decode(blocksText(5, false))).reset();
        flushDeletes();
        malloc_trim(0); // the bench's own baseline
        emptyWindow = residentMiB();
    }

    std::printf(
        "Opening an idea (median of %d; the window made, filled and painted; closing timed apart)\n", rounds);
    std::printf("%-7s %10s %8s %9s %12s %12s %10s %12s %12s\n", "blocks", "open (ms)", "budget", "close (ms)",
        "QListView", "QLabels", "vs list", "memory MiB", "x empty");
    for (const int count : {50, 500, 5000}) {
        const JSON blocks = decode(blocksText(count, false));
        const QStringList items = texts(count);
        const Timing detail = timeRounds(rounds, [&] { return openDetail(room, idea, bodies, blocks); });
        const Timing list = timeRounds(rounds, [&] { return openListView(items); });
        const Timing labels = timeRounds(count >= 5000 ? 1 : rounds, [&] { return openLabels(items); });

        // What the open idea adds to the process (its records held either way).
        flushDeletes();
        malloc_trim(0);
        const double before = residentMiB();
        std::unique_ptr<QWidget> open = openDetail(room, idea, bodies, blocks);
        const double added = residentMiB() - before;
        open.reset();
        flushDeletes();
        std::printf("%-7d %10.1f %8s %9.1f %12.1f %12.1f %9.1fx %12.1f %11.2fx\n", count, detail.open, "50",
            detail.close, list.open, labels.open, detail.open / list.open, emptyWindow + added,
            (emptyWindow + added) / emptyWindow);
    }
    std::printf("(memory: the empty window's process is %.1f MiB; budget 2.2x)\n", emptyWindow);

    // After a large idea closes, glibc keeps some of the freed heap for later allocations: the
    // resident size stays up until the client's trim at idle hands it back (this bench gives it
    // no idle turn, so the figure is what the trim then returns).
    {
        const JSON blocks = decode(blocksText(5000, false));
        malloc_trim(0);
        const double before = residentMiB();
        openDetail(room, idea, bodies, blocks).reset();
        flushDeletes();
        const double kept = residentMiB() - before;
        malloc_trim(0);
        const double trimmed = residentMiB() - before;
        std::printf("After closing the 5,000-block idea the process keeps %.1f MiB more; %.1f MiB after "
                    "malloc_trim: memory glibc keeps until the client trims once the close is done.\n",
            kept, trimmed);
    }

    // Scrolling through the 5,000-block idea a wheel step at a time: cards made as they come near
    // the view and let go far from it, the view repainted.
    {
        std::unique_ptr<QWidget> view = openDetail(room, idea, bodies, decode(blocksText(5000, false)));
        QScrollBar *bar = static_cast<IdeaDetail *>(view.get())->scrollArea()->verticalScrollBar();
        std::vector<double> steps;
        for (int value = 0; value + 120 <= bar->maximum() && steps.size() < 400; value += 120) {
            QElapsedTimer clock;
            clock.start();
            bar->setValue(value + 120);
            settleLayouts();
            view->repaint();
            steps.push_back(msSince(clock));
        }
        std::printf("Scrolling the 5,000-block idea, a 120-point step: %.2f ms median, %.2f max (a frame is "
                    "16.7 ms)\n",
            median(steps), *std::max_element(steps.begin(), steps.end()));
    }

    // A live update of one block among 500, the idea open and settled.
    {
        std::unique_ptr<QWidget> view = openDetail(room, idea, bodies, decode(blocksText(500, false)));
        QCoreApplication::processEvents();
        const QByteArray next[] = {blocksText(500, true), blocksText(500, false)};
        std::vector<double> updates;
        for (int r = 0; r < std::max(rounds * 4, 21); ++r) {
            QElapsedTimer clock;
            clock.start();
            g_fake->push(QStringLiteral("blocks:getByIdea"), decode(next[r % 2]));
            settleLayouts();
            view->repaint();
            updates.push_back(msSince(clock));
        }
        std::printf("Live update of one block among 500: %.2f ms (budget 4 ms)\n", median(updates));
    }
    return 0;
}
