// The idea detail with thousands of comment blocks, as a user meets it.
// Scrolling: Page Down held at key-repeat speed (33 and 200 presses a second) from the top of a
// 5,000-block idea to its end, on a running event loop: the longest gap between two frames of
// the view, the gaps over 250 ms, and whether the last card was reached; beside it, plain Qt in
// the same run (a QListWidget and a QScrollArea of QLabels of the same texts).
// Memory: the process with the idea open at 500 and 5,000 blocks (opened, then scrolled to the
// end) against a process showing an empty Qt window (this program run again with --empty); then
// the 5,000-block idea opened and closed 20 times: the size after each close against the first.
// Budgets: no frame gap much over plain Qt's; memory at most 2.2 times the empty window's; the
// size after a close within 5 % of the first close.
// Run: build/bin/bench/bench_longidea (under Xvfb or QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Bench/BenchFonts.h"
#include "Support/FakeBackend.h"
#include "Tarnu/Backend.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Theme.h"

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

QString textOf(int i)
{
    if (i % 11 == 0)
        return QStringLiteral("A long comment that wraps over several lines of the column. ").repeated(4);
    if (i % 5 == 0)
        return QStringLiteral("A comment that takes a second line when the column is narrow enough.");
    return QStringLiteral("Comment number %1").arg(i);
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

void settle(int ms = 100)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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

struct Pass {
    double longestMs = 0;
    int over250 = 0;
    double seconds = 0;
    bool reachedEnd = false;
};

// Presses Page Down on `target` `rate` times a second until `atEnd` (or a minute), then waits a
// second; the frames of `painted` tell the gaps.
Pass pageDown(QWidget *target, QWidget *painted, int rate, const std::function<bool()> &atEnd)
{
    Frames frames(painted);
    frames.clock.start();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer presses;
    presses.setInterval(1000 / rate);
    int extra = 0;
    QObject::connect(&presses, &QTimer::timeout, &loop, [&] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
        if ((atEnd() && ++extra > rate) || clock.elapsed() > 60000)
            loop.quit();
    });
    presses.start();
    loop.exec();
    Pass pass;
    pass.seconds = clock.elapsed() / 1000.0;
    settle(1000);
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
    static Router router;
    static const Objects o {
        .router = &router, .prefs = Prefs::shared(), .toasts = Toasts::shared(), .backend = g_backend};
    return o;
}

std::unique_ptr<IdeaDetail> openDetail(const JSON &blocks)
{
    const JSON room = JSON::parse(QByteArray(R"({"_id":"s1","currentUserRole":"commenter"})")).value();
    const JSON idea = JSON::parse(QByteArray(R"({"_id":"i1","title":"Offline mode"})")).value();
    auto view = std::make_unique<IdeaDetail>(room, idea, 1, objects());
    view->resize(kWindow);
    view->show();
    g_fake->push(QStringLiteral("ideas:getBodiesByIdeas"), JSON::parse(QByteArray("[]")).value());
    g_fake->push(QStringLiteral("blocks:getByIdea"), blocks);
    settle(200);
    return view;
}

bool detailAtEnd(IdeaDetail *view, const QString &lastId)
{
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    QWidget *last = view->blockRow(lastId);
    return bar->value() == bar->maximum() && last && !last->visibleRegion().isEmpty();
}

void printPass(const char *what, int rate, const Pass &pass)
{
    std::printf("%-34s %4d/s %12.0f %10d %9.1f %8s\n", what, rate, pass.longestMs, pass.over250, pass.seconds,
        pass.reachedEnd ? "yes" : "NO");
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
    std::printf("Memory, the idea open at %dx%d (an empty Qt window's process: %.1f MiB; budget 2.2x)\n",
        kWindow.width(), kWindow.height(), emptyWindow);
    std::printf(
        "%-7s %14s %10s %22s %10s\n", "blocks", "opened MiB", "x empty", "scrolled to end MiB", "x empty");
    for (const int count : {500, 5000}) {
        const JSON blocks = JSON::parse(blocksText(count)).value();
        std::unique_ptr<IdeaDetail> view = openDetail(blocks);
        const double opened = residentMiB();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(view->scrollArea(), &end);
        settle(300);
        const double scrolled = residentMiB();
        std::printf("%-7d %14.1f %9.2fx %22.1f %9.2fx\n", count, opened, opened / emptyWindow, scrolled,
            scrolled / emptyWindow);
    }
    {
        const JSON blocks = JSON::parse(blocksText(5000)).value();
        std::vector<double> closes;
        for (int round = 0; round < 20; ++round) {
            std::unique_ptr<IdeaDetail> view = openDetail(blocks);
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
            QApplication::sendEvent(view->scrollArea(), &end);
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

    std::printf("\nPage Down held from the top of 5,000 blocks to the end (frames of the view)\n");
    std::printf("%-34s %6s %12s %10s %9s %8s\n", "view", "rate", "longest ms", "gaps>250", "seconds", "end");
    const JSON blocks = JSON::parse(blocksText(5000)).value();
    for (const int rate : {33, 200}) {
        {
            std::unique_ptr<IdeaDetail> view = openDetail(blocks);
            const Pass pass = pageDown(view->scrollArea(), view->scrollArea()->widget(), rate,
                [&] { return detailAtEnd(view.get(), QStringLiteral("b4999")); });
            printPass("idea detail", rate, pass);
        }
        {
            QListWidget list;
            list.setWordWrap(true);
            for (int i = 0; i < 5000; ++i)
                list.addItem(textOf(i));
            list.resize(kWindow);
            list.show();
            settle(200);
            const Pass pass = pageDown(&list, list.viewport(), rate,
                [&] { return list.verticalScrollBar()->value() == list.verticalScrollBar()->maximum(); });
            printPass("QListWidget (plain Qt)", rate, pass);
        }
        {
            QScrollArea area;
            auto *content = new QWidget;
            auto *layout = new QVBoxLayout(content);
            for (int i = 0; i < 5000; ++i) {
                auto *label = new QLabel(textOf(i), content);
                label->setWordWrap(true);
                layout->addWidget(label);
            }
            area.setWidget(content);
            area.setWidgetResizable(true);
            area.resize(kWindow);
            area.show();
            settle(500);
            const Pass pass = pageDown(&area, content, rate,
                [&] { return area.verticalScrollBar()->value() == area.verticalScrollBar()->maximum(); });
            printPass("QScrollArea of QLabels (plain Qt)", rate, pass);
        }
    }
    return 0;
}
