// The idea detail with thousands of comment blocks, as a user meets it.
// Scrolling: the title clicked, then Page Down held at 20 and 200 presses a second (a held key on
// a slow and a fast repeat rate) from the top of a 5,000-block idea to its end, each press
// delivered through the window at its time, as the system delivers a held key however busy the
// client is; a second more of presses after the end. Printed: the longest gap between two frames
// of the view (from the first press until the view is still), the gaps over 250 ms, and whether
// the last card was reached; beside it, plain Qt in the same run (a QListView and a QScrollArea
// of QLabels of the same texts), and the goal: at most two frames (33 ms) over the faster of them.
// End: from every place the keyboard may be in the detail (the title, a press on the margin or on
// a card's blank space, a control in a card, Page Down first), End or Ctrl+End, the time until the
// last card shows, beside End and Ctrl+End in the QListView; the goal is that each reaches it.
// Memory: the process with the idea open at 500 and 5,000 blocks (opened, then scrolled to the
// end) against a process showing an empty Qt window (this program run again with --empty); what
// the first close of the 5,000-block idea keeps once the idle trim ran (split into the process's
// own memory and the pages of mapped files the first open read in); then the idea opened and
// closed 20 times: the size after each close against the first.
// Budgets: memory at most 2.2 times the empty window's; the size after a close within 5 % of the
// first close.
// Run: build/bin/bench/bench_longidea [rounds] [memory|scroll|end]... (under Xvfb or
// QT_QPA_PLATFORM=offscreen); the scrolling and End rows are run `rounds` times (3 by default) and
// their medians printed. Further arguments pick the parts to run, all of them by default; `scroll`
// may name a rate too (scroll=20).
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "Bench/BenchFonts.h"
#include "Platform/MemoryTrim.h"
#include "Support/FakeBackend.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaDetail.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace tarnu;

namespace {

constexpr QSize kWindow(1180, 780);
constexpr int kBlocks = 5000;
// Two frames of work at 60 frames a second.
constexpr double kTwoFramesMs = 2 * 1000.0 / 60;

QString textOf(int i)
{
    if (i % 11 == 0)
        return QStringLiteral("A long comment that wraps over several lines of the column. ").repeated(4);
    if (i % 5 == 0)
        return QStringLiteral("A comment that takes a second line when the column is narrow enough.");
    return QStringLiteral("Comment number %1").arg(i);
}

QStringList texts(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << textOf(i);
    return out;
}

QByteArray blocksText(int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += R"({"_id":"b)" + QByteArray::number(i)
            + R"(","_creationTime":1.7e12,"ideaId":"i1","type":"comment","authorId":"u2",)"
            + R"("authorName":"Omar","content":{"text":")" + textOf(i).toUtf8()
            + R"(","category":"thought"}})";
    }
    return out + ']';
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

// The resident memory in two parts: the process's own (heap, stacks, images) and pages of files it
// maps (the libraries' code, fonts), which the first use of a screen pages in, which other processes
// share and the system may drop and read again, and which no trim gives back.
struct Resident {
    double own = 0, files = 0;
};

Resident residentParts()
{
    Resident out;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long kb = 0;
            if (std::sscanf(line, "RssAnon: %ld", &kb) == 1)
                out.own = double(kb) / 1024.0;
            else if (std::sscanf(line, "RssFile: %ld", &kb) == 1)
                out.files = double(kb) / 1024.0;
        }
        std::fclose(f);
    }
    return out;
}

void settle(int ms = 100)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until `done` or `ms` passed: whether it came true.
bool settleUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Frames of a view: the times its widget `watched` was painted.
class Frames final : public QObject {
public:
    explicit Frames(QWidget *watched) { watched->installEventFilter(this); }
    std::vector<qint64> at;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && clock.isValid())
            at.push_back(clock.nsecsElapsed());
        return false;
    }
};

// A key as the user presses it: through the window, to whatever has the keyboard.
void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// A click at `at` in the window, on whatever stands there.
void click(QWidget *window, QPoint at)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

void show(QWidget &window)
{
    window.resize(kWindow);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
}

struct Pass {
    double longestMs = 0;
    int over250 = 0;
    double seconds = 0;
    bool reachedEnd = false;
};

// Holds Page Down on `window` at `rate` presses a second until `atEnd`, and a second more (or a
// minute), each press delivered at its time: a busy turn is followed by the presses that fell
// due meanwhile, as the system queues a held key's repeats. Then waits until the view is still;
// the frames of `painted` tell the gaps.
Pass pageDown(QWidget *window, QWidget *painted, int rate, const std::function<bool()> &atEnd)
{
    Frames frames(painted);
    frames.clock.start();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    qint64 sent = 0;
    qint64 last = -1; // the press after which the view was at its end, and the presses went on
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 due = clock.elapsed() * rate / 1000 + 1;
        while (sent < due) {
            press(window, Qt::Key_PageDown);
            ++sent;
        }
        if (last < 0 && atEnd())
            last = sent + rate;
        if ((last >= 0 && sent >= last) || clock.elapsed() > 60000)
            loop.quit();
    });
    tick.start();
    loop.exec();
    tick.stop();
    Pass pass;
    pass.seconds = clock.elapsed() / 1000.0;
    // What the presses left to do runs to its end: a frame comes, and then none for half a second.
    const qint64 quietNs = 500'000'000;
    QElapsedTimer still;
    still.start();
    while (still.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!frames.at.empty() && frames.clock.nsecsElapsed() - frames.at.back() > quietNs)
            break;
    }
    pass.reachedEnd = atEnd();
    for (size_t i = 1; i < frames.at.size(); ++i) {
        const double gap = double(frames.at[i] - frames.at[i - 1]) / 1e6;
        pass.longestMs = std::max(pass.longestMs, gap);
        pass.over250 += gap > 250;
    }
    return pass;
}

FakeBackend *g_fake = nullptr;
Backend *g_backend = nullptr;

const Objects &objects()
{
    // Kept for the run, like the application's own.
    static TestObjects &own = *new TestObjects;
    static Router router;
    static const Objects o = own.objects(
        {.router = &router, .prefs = Prefs::shared(), .toasts = Toasts::shared(), .backend = g_backend});
    return o;
}

std::unique_ptr<IdeaDetail> openDetail(const JSON &blocks)
{
    const JSON room = JSON::parse(QByteArray(R"({"_id":"s1","currentUserRole":"commenter"})")).value();
    const JSON idea = JSON::parse(QByteArray(R"({"_id":"i1","title":"Offline mode"})")).value();
    auto view = std::make_unique<IdeaDetail>(room, idea, 1, objects());
    show(*view);
    g_fake->push(QStringLiteral("ideas:getBodiesByIdeas"), JSON::parse(QByteArray("[]")).value());
    g_fake->push(QStringLiteral("blocks:getByIdea"), blocks);
    settle(200);
    return view;
}

bool detailAtEnd(IdeaDetail *view)
{
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    QWidget *last = view->blockRow(QStringLiteral("b%1").arg(kBlocks - 1));
    return bar->value() == bar->maximum() && last && !last->visibleRegion().isEmpty();
}

bool barAtEnd(QAbstractScrollArea *area)
{
    QScrollBar *bar = area->verticalScrollBar();
    return bar->maximum() > 0 && bar->value() == bar->maximum();
}

// Clicks the title, as the user does before holding Page Down.
void clickTitle(IdeaDetail *view)
{
    QLabel *title = view->titleLabel();
    click(view, title->mapTo(view, QPoint(4, title->height() / 2)));
}

// The plain Qt views of the same texts.
struct PlainList {
    QStringListModel model {texts(kBlocks)};
    QListView view;
    PlainList()
    {
        view.setWordWrap(true);
        view.setModel(&model);
        show(view);
        settle(200);
        click(&view, QPoint(20, 20));
    }
};

struct PlainLabels {
    QScrollArea area;
    QWidget *content = new QWidget;
    PlainLabels()
    {
        auto *layout = new QVBoxLayout(content);
        for (int i = 0; i < kBlocks; ++i) {
            auto *label = new QLabel(textOf(i), content);
            label->setWordWrap(true);
            layout->addWidget(label);
        }
        area.setWidget(content);
        area.setWidgetResizable(true);
        show(area);
        settle(500);
        click(&area, QPoint(20, 20));
    }
};

// Presses `key` and waits for `atEnd`: the milliseconds it took, or -1 when it never came.
double timeToEnd(
    QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers, const std::function<bool()> &atEnd)
{
    QElapsedTimer clock;
    clock.start();
    press(window, key, modifiers);
    return settleUntil(atEnd, 3000) ? clock.nsecsElapsed() / 1e6 : -1;
}

void printTime(const char *what, const std::vector<double> &times, const char *goal)
{
    const bool reached = std::none_of(times.begin(), times.end(), [](double t) { return t < 0; });
    if (reached)
        std::printf("  %-44s %10.1f %8s   %s\n", what, median(times), "yes", goal);
    else
        std::printf("  %-44s %10s %8s   %s\n", what, "-", "NO", goal);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--empty") == 0) {
        // The reference: an empty Qt Widgets window, shown and painted.
        QWidget empty;
        empty.resize(kWindow);
        empty.show();
        settle(300);
        std::printf("%.1f\n", residentMiB());
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QStringList parts;
    for (int i = 2; i < argc; ++i)
        parts << QString::fromLatin1(argv[i]);
    const auto runs = [&parts](const char *part) {
        return parts.isEmpty() || std::any_of(parts.cbegin(), parts.cend(), [part](const QString &p) {
            return p.section(u'=', 0, 0) == QLatin1String(part);
        });
    };
    // The rates of the held key: both, or the one `scroll=RATE` names.
    std::vector<int> rates {20, 200};
    for (const QString &p : std::as_const(parts)) {
        if (p.startsWith(QLatin1String("scroll=")))
            rates = {p.section(u'=', 1).toInt()};
    }
    bench::registerFonts();
    FakeBackend::Installed fake;
    g_fake = fake.get();
    g_backend = fake.backend();
    const QString program = QString::fromLocal8Bit(argv[0]);

    QProcess emptyRun;
    emptyRun.start(program, {QStringLiteral("--empty")});
    emptyRun.waitForFinished(30000);
    const double emptyWindow = QString::fromLatin1(emptyRun.readAllStandardOutput()).trimmed().toDouble();

    // Memory first, before any other window of this run.
    if (runs("memory")) {
        std::printf("Memory, the idea open at %dx%d (an empty Qt window's process: %.1f MiB; goal 2.2x)\n",
            kWindow.width(), kWindow.height(), emptyWindow);
        std::printf("%-7s %14s %10s %22s %10s\n", "blocks", "opened MiB", "x empty", "scrolled to end MiB",
            "x empty");
        const double beforeOpen = residentMiB();
        const Resident partsBefore = residentParts();
        Resident partsAfter;
        double firstClose = 0;
        for (const int count : {500, kBlocks}) {
            std::unique_ptr<IdeaDetail> view = openDetail(JSON::parse(blocksText(count)).value());
            const double opened = residentMiB();
            press(view.get(), Qt::Key_End);
            settle(300);
            const double scrolled = residentMiB();
            std::printf("%-7d %14.1f %9.2fx %22.1f %9.2fx\n", count, opened, opened / emptyWindow, scrolled,
                scrolled / emptyWindow);
            if (count == kBlocks) {
                // The first close: what stays once the client trimmed its memory in the quiet after.
                view.reset();
                const int trims = MemoryTrim::count();
                settleUntil([&] { return MemoryTrim::count() > trims; }, MemoryTrim::kQuietMs + 2000);
                settle(100);
                firstClose = residentMiB();
                partsAfter = residentParts();
            }
        }
        std::printf("The first close of the %d-block idea keeps %.1f MiB past the idle trim (%.1f before the "
                    "first open, %.1f after)\n",
            kBlocks, firstClose - beforeOpen, beforeOpen, firstClose);
        std::printf(
            "  of which the process's own memory %+.1f MiB (%.1f before, %.1f after), and pages of mapped "
            "files (code, fonts) %+.1f MiB (%.1f before, %.1f after)\n",
            partsAfter.own - partsBefore.own, partsBefore.own, partsAfter.own,
            partsAfter.files - partsBefore.files, partsBefore.files, partsAfter.files);
        {
            const JSON blocks = JSON::parse(blocksText(kBlocks)).value();
            std::vector<double> closes;
            for (int round = 0; round < 20; ++round) {
                std::unique_ptr<IdeaDetail> view = openDetail(blocks);
                press(view.get(), Qt::Key_End);
                settle(50);
                view.reset();
                settle(50);
                closes.push_back(residentMiB());
            }
            double worst = 0;
            for (double c : closes)
                worst = std::max(worst, (c - closes.front()) / closes.front() * 100);
            std::printf(
                "Open and close the 5,000-block idea 20 times: %.1f MiB after the first close, %.1f after "
                "the last, at most %+.1f %% (budget 5 %%)\n",
                closes.front(), closes.back(), worst);
            std::printf("  after each close:");
            for (double c : closes)
                std::printf(" %.1f", c);
            std::printf("\n");
        }
    }

    const JSON blocks = JSON::parse(blocksText(kBlocks)).value();
    if (runs("scroll")) {
        std::printf("\nPage Down held from the top of %d blocks to the end, the title clicked first (frames "
                    "of the view; medians of %d runs)\n",
            kBlocks, rounds);
        std::printf(
            "  %-34s %6s %12s %10s %9s %8s\n", "view", "rate", "longest ms", "gaps>250", "seconds", "end");
        for (const int rate : rates) {
            std::vector<double> detail, list, labels, detailSeconds, detailGaps;
            bool reached = true;
            for (int round = 0; round < rounds; ++round) {
                {
                    std::unique_ptr<IdeaDetail> view = openDetail(blocks);
                    clickTitle(view.get());
                    const Pass pass = pageDown(view.get(), view->scrollArea()->widget(), rate,
                        [&] { return detailAtEnd(view.get()); });
                    detail.push_back(pass.longestMs);
                    detailGaps.push_back(pass.over250);
                    detailSeconds.push_back(pass.seconds);
                    reached = reached && pass.reachedEnd;
                }
                {
                    PlainList plain;
                    list.push_back(pageDown(&plain.view, plain.view.viewport(), rate, [&] {
                        return barAtEnd(&plain.view);
                    }).longestMs);
                }
                {
                    PlainLabels plain;
                    labels.push_back(pageDown(&plain.area, plain.content, rate, [&] {
                        return barAtEnd(&plain.area);
                    }).longestMs);
                }
            }
            const double goal = std::min(median(list), median(labels)) + kTwoFramesMs;
            std::printf("  %-34s %4d/s %12.0f %10.0f %9.1f %8s   goal <= %.0f ms: %s\n", "idea detail", rate,
                median(detail), median(detailGaps), median(detailSeconds), reached ? "yes" : "NO", goal,
                median(detail) <= goal && reached ? "met" : "MISSED");
            std::printf("  %-34s %4d/s %12.0f\n", "QListView (plain Qt)", rate, median(list));
            std::printf("  %-34s %4d/s %12.0f\n", "QScrollArea of QLabels (plain Qt)", rate, median(labels));
        }
    }
    if (!runs("end"))
        return 0;

    std::printf("\nEnd from every place of the keyboard in the detail: ms until the last card shows "
                "(medians of %d runs)\n",
        rounds);
    std::printf("  %-44s %10s %8s   %s\n", "from", "ms", "end", "goal");
    struct Start {
        const char *what;
        std::function<void(IdeaDetail *)> go; // brings the keyboard there
        Qt::KeyboardModifiers modifiers;
    };
    const std::vector<Start> starts {
        {"the title clicked, End", clickTitle, Qt::NoModifier},
        {"the title clicked, Ctrl+End", clickTitle, Qt::ControlModifier},
        {"the margin clicked, End", [](IdeaDetail *view) { click(view, QPoint(12, view->height() / 2)); },
            Qt::NoModifier},
        {"a card's blank space clicked, Ctrl+End",
            [](IdeaDetail *view) {
                QWidget *card = view->blockRow(QStringLiteral("b1"));
                click(view, card->mapTo(view, QPoint(card->width() - 8, card->height() - 6)));
            },
            Qt::ControlModifier},
        {"Tab into the first card, End",
            [](IdeaDetail *view) {
                clickTitle(view);
                QWidget *card = view->blockRow(QStringLiteral("b0"));
                for (int i = 0; i < 10 && !card->isAncestorOf(QApplication::focusWidget()); ++i)
                    press(view, Qt::Key_Tab);
                settle(100);
            },
            Qt::NoModifier},
        {"the title clicked, Page Down, Ctrl+End",
            [](IdeaDetail *view) {
                clickTitle(view);
                press(view, Qt::Key_PageDown);
                settle(100);
            },
            Qt::ControlModifier},
    };
    for (const Start &start : starts) {
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            std::unique_ptr<IdeaDetail> view = openDetail(blocks);
            start.go(view.get());
            times.push_back(
                timeToEnd(view.get(), Qt::Key_End, start.modifiers, [&] { return detailAtEnd(view.get()); }));
        }
        printTime(start.what, times, "reaches the end");
    }
    {
        std::vector<double> end, ctrlEnd;
        for (int round = 0; round < rounds; ++round) {
            PlainList plain;
            end.push_back(
                timeToEnd(&plain.view, Qt::Key_End, Qt::NoModifier, [&] { return barAtEnd(&plain.view); }));
            PlainList again;
            ctrlEnd.push_back(timeToEnd(
                &again.view, Qt::Key_End, Qt::ControlModifier, [&] { return barAtEnd(&again.view); }));
        }
        printTime("QListView, End (plain Qt)", end, "");
        printTime("QListView, Ctrl+End (plain Qt)", ctrlEnd, "");
    }
    return 0;
}
