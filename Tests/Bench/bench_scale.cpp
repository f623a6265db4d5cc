// The client at a hundred times the usual data, each figure beside plain Qt doing the same in the
// same run, and the goal:
// - the first open of a space of 1,000 ideas in the main window (the router goes there, the room
//   and the ideas arrive, the motion settles and the window is painted), and the second open
//   (to today and back); plain Qt: a QListView of the same titles put in a shown window, filled
//   and painted. Goal: within 2x of plain Qt.
// - an idea opened by a click on its row, with 19 and with 10,000 spaces live (the sidebar full
//   of them); plain Qt: a click on a row of a QListView of 10,000 titles, which sets a label.
//   Goal: the same time whatever the number of spaces.
// - the resident memory of the main window with 10,000 spaces, each run in a process of its own,
//   against plain Qt's window with a QListView of the same 10,000 titles. Goal: within 2x.
// - a shown running timer block against a label that shows the time, both redrawn once a second:
//   the main thread's CPU time a minute (sixty ticks, each drawn as the next frame would).
//   Goal: at most 1x.
// The live update of 10,000 cards is bench_transition's (its longest busy stretch).
// Run: build/bin/bench/bench_scale [rounds] [space|idea|memory|timer]...
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QStringListModel>
#include <QVBoxLayout>

#include "Bench/BenchFonts.h"
#include "Shell/ShellRig.h"
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/TimerBody.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/SpaceView.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tarnu;

namespace {

const char *const kStatuses[] = {"open", "exploring", "decided", "parked"};

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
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

JSON decode(const QByteArray &text)
{
    return JSON::parse(text).value();
}

QString spaceTitle(int i)
{
    return QStringLiteral("Space number %1").arg(i);
}

// The overview with `count` space cards, the newest first.
JSON overview(int count)
{
    QByteArray out = R"({"cards":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += R"({"_id":"s)" + QByteArray::number(i) + R"(","topic":")" + spaceTitle(i).toUtf8()
            + R"(","role":"member","hasUnread":)" + (i % 5 == 0 ? "true" : "false")
            + R"(,"latestActivityAt":)" + QByteArray::number(1755800000000LL - i)
            + R"(,"members":[{"name":"Ada"},{"name":"Omar"}]})";
    }
    return decode(out + "]}");
}

QString ideaTitle(int i)
{
    return QStringLiteral("Idea number %1").arg(i);
}

JSON ideas(int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += R"({"_id":"idea)" + QByteArray::number(i)
            + R"(","_creationTime":1.7e12,"spaceId":"s1","title":")" + ideaTitle(i).toUtf8()
            + R"(","status":")" + kStatuses[i % 4]
            + R"(","description":"Some words about it","authorName":"Layla"})";
    }
    return decode(out + "]");
}

JSON room()
{
    return decode(R"({"_id":"s1","topic":"Space number 1","currentUserRole":"editor"})");
}

JSON blocks(const QString &ideaId)
{
    QByteArray out = "[";
    for (int i = 0; i < 5; ++i) {
        if (i)
            out += ',';
        out += R"({"_id":"b)" + QByteArray::number(i) + R"(","_creationTime":1.7e12,"ideaId":")"
            + ideaId.toUtf8() + R"(","type":"comment","authorName":"Omar","content":{"text":"Comment )"
            + QByteArray::number(i) + R"(","category":"thought"}})";
    }
    return decode(out + "]");
}

// What a turn of the event loop and the next frame do: the results asked for delivered, the
// motion run to its end, the layouts done and the window painted.
void settle(QWidget *window)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    Stepping::advanceMotionFrames(1.0);
    QCoreApplication::sendPostedEvents();
    window->repaint();
}

// The main window on a ready session with `spaces` spaces live.
struct App {
    ShownMainView shown;
    explicit App(int spaces)
    {
        shown.show(decode(R"({"_id":"u1","name":"Ada"})"));
        FakeBackend *fake = shown.rig.backend;
        fake->setResult(QStringLiteral("hub:overview"), overview(spaces));
        fake->setResult(QStringLiteral("spaces:getById"), room());
        fake->setResult(QStringLiteral("ideas:getBySpace"), ideas(kIdeas));
        fake->setResult(QStringLiteral("blocks:getByIdea"), blocks(QStringLiteral("idea0")));
        fake->setResult(QStringLiteral("ideas:getBodiesByIdeas"), decode("[]"));
        settle(shown.window.get());
    }
    SpaceView *space() const { return qobject_cast<SpaceView *>(shown.view->content()); }
    void go(const Destination &to)
    {
        shown.router.go(to);
        settle(shown.window.get());
    }
    int kIdeas = 1000;
};

struct Opening {
    double first = 0, second = 0, reference = 0;
    // The main thread's CPU time for the same, which other work on a shared machine leaves alone.
    double firstCpu = 0, referenceCpu = 0;
};

Opening openSpace(int rounds)
{
    std::vector<double> first, second, reference, firstCpu, referenceCpu;
    for (int r = 0; r < rounds; ++r) {
        App app(19);
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMs();
        app.go(Destination::space(QStringLiteral("s1")));
        first.push_back(msSince(clock));
        firstCpu.push_back(threadCpuMs() - cpu);
        if (!app.space() || SpaceViewProbe::ideaList(app.space())->rows().isEmpty()) {
            std::fprintf(stderr, "the space did not open\n");
            std::exit(1);
        }
        app.go(Destination::today());
        clock.restart();
        app.go(Destination::space(QStringLiteral("s1")));
        second.push_back(msSince(clock));
    }
    QStringList titles;
    for (int i = 0; i < 1000; ++i)
        titles << ideaTitle(i);
    for (int r = 0; r < rounds; ++r) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        window.resize(1180, 780);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMs();
        auto *view = new QListView(&window);
        auto *model = new QStringListModel(titles, view);
        view->setModel(model);
        layout->addWidget(view);
        settle(&window);
        reference.push_back(msSince(clock));
        referenceCpu.push_back(threadCpuMs() - cpu);
    }
    return {median(first), median(second), median(reference), median(firstCpu), median(referenceCpu)};
}

// The overview after the space with `read` was opened: its card no longer unread, every other card
// the same record as before (as the sync client shares the records whose text did not change).
JSON markedRead(const JSON &overview, int read)
{
    QList<JSON> cards;
    for (const JSON &card : overview[u"cards"]) {
        if (card[u"_id"].toString() != QStringLiteral("s%1").arg(read)) {
            cards.append(card);
            continue;
        }
        QList<JSON::Member> members(card.members().begin(), card.members().end());
        for (JSON::Member &member : members) {
            if (member.first == u"hasUnread")
                member.second = JSON(false);
        }
        cards.append(JSON::object(members));
    }
    return JSON::object({{QStringLiteral("cards"), JSON::array(cards)}});
}

// A link to idea `i` of space s1 followed from today, until the idea's detail is painted; the
// space, once opened, is marked read and the overview changes with it.
double followLink(App &app, int i, const JSON &before, const JSON &after)
{
    app.go(Destination::today());
    app.shown.rig.backend->push(QStringLiteral("hub:overview"), before);
    settle(app.shown.window.get());
    QElapsedTimer clock;
    clock.start();
    app.shown.router.open(QUrl(QStringLiteral("tarnu://spaces/s1/ideas/idea%1").arg(i)));
    settle(app.shown.window.get());
    app.shown.rig.backend->push(QStringLiteral("hub:overview"), after);
    settle(app.shown.window.get());
    const double ms = msSince(clock);
    if (!app.space()
        || SpaceViewProbe::detailView(app.space())->ideaId() != QStringLiteral("idea%1").arg(i)) {
        std::fprintf(stderr, "the link did not open the idea\n");
        std::exit(1);
    }
    return ms;
}

// A click on idea `i`'s row in the open space, until its detail is painted.
double clickIdea(App &app, int i)
{
    IdeaRow *row = SpaceViewProbe::ideaList(app.space())->row(QStringLiteral("idea%1").arg(i));
    if (!row) {
        std::fprintf(stderr, "no row for idea%d\n", i);
        std::exit(1);
    }
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(row, Qt::LeftButton);
    settle(app.shown.window.get());
    const double ms = msSince(clock);
    if (SpaceViewProbe::detailView(app.space())->ideaId() != QStringLiteral("idea%1").arg(i)) {
        std::fprintf(stderr, "the idea did not open\n");
        std::exit(1);
    }
    return ms;
}

struct IdeaOpening {
    double link = 0, click = 0;
};

IdeaOpening ideaOpening(int spaces, int rounds)
{
    App app(spaces);
    app.kIdeas = 20;
    app.shown.rig.backend->setResult(QStringLiteral("ideas:getBySpace"), ideas(20));
    const JSON before = overview(spaces);
    const JSON after = markedRead(before, 1);
    std::vector<double> links, clicks;
    for (int r = 0; r < rounds; ++r)
        links.push_back(followLink(app, 1 + r % 6, before, after));
    for (int r = 0; r < rounds; ++r)
        clicks.push_back(clickIdea(app, 7 + r % 6));
    return {median(links), median(clicks)};
}

double ideaOpeningReference(int rounds)
{
    QStringList titles;
    for (int i = 0; i < 10000; ++i)
        titles << spaceTitle(i);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *spaces = new QListView(&window);
    auto *spaceModel = new QStringListModel(titles, spaces);
    spaces->setModel(spaceModel);
    auto *ideaList = new QListView(&window);
    QStringList ideaTitles;
    for (int i = 0; i < 1000; ++i)
        ideaTitles << ideaTitle(i);
    auto *ideaModel = new QStringListModel(ideaTitles, ideaList);
    ideaList->setModel(ideaModel);
    auto *detail = new QLabel(&window);
    layout->addWidget(spaces);
    layout->addWidget(ideaList);
    layout->addWidget(detail, 1);
    QObject::connect(ideaList, &QListView::clicked, detail,
        [detail](const QModelIndex &index) { detail->setText(index.data().toString()); });
    window.resize(1180, 780);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    settle(&window);
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const QRect box = ideaList->visualRect(ideaModel->index(1 + r % 6));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(ideaList->viewport(), Qt::LeftButton, {}, box.center());
        settle(&window);
        times.push_back(msSince(clock));
    }
    return median(times);
}

// The resident memory of a process holding the main window with 10,000 spaces ("app") or plain
// Qt's window with their titles in a list ("plain"), after the allocator gave back what it could.
int residentRun(const QString &which)
{
    double mib = 0;
    if (which == u"app") {
        App app(10000);
        app.go(Destination::today());
        malloc_trim(0);
        mib = residentMiB();
    } else {
        QStringList titles;
        for (int i = 0; i < 10000; ++i)
            titles << spaceTitle(i);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *view = new QListView(&window);
        auto *model = new QStringListModel(titles, view);
        view->setModel(model);
        layout->addWidget(view);
        window.resize(1180, 780);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        settle(&window);
        malloc_trim(0);
        mib = residentMiB();
    }
    std::printf("%.1f\n", mib);
    return 0;
}

double residentOf(const QString &self, const QString &which)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(self, {QStringLiteral("--resident"), which});
    run.waitForFinished(120000);
    return run.readAllStandardOutput().trimmed().toDouble();
}

// The main thread's CPU time for `ticks` once-a-second redraws of `tick`, scaled to a minute.
template<typename F> double cpuPerMinute(QWidget *window, int ticks, F &&tick)
{
    const double start = threadCpuMs();
    for (int i = 0; i < ticks; ++i) {
        tick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        (void)window;
    }
    return (threadCpuMs() - start) / ticks * 60;
}

struct TimerFigures {
    double timer = 0, label = 0;
};

TimerFigures idleTimer(int rounds)
{
    TestObjects own;
    auto clock = std::make_shared<SteppedClock>();
    clock->setWallNow(QDateTime::fromMSecsSinceEpoch(1755800000000LL));
    std::vector<double> timer, label;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    const JSON block
        = decode(R"({"_id":"t1","_creationTime":1.7e12,"ideaId":"i1","type":"timer","authorName":"Omar",)"
                 R"("content":{"title":"Break","status":"running","endsAt":1755803600000}})");
    auto *card = new BlockCard(block, BlockRights {},
        own.objects({.prefs = Prefs::shared(), .toasts = Toasts::shared(), .clock = clock}), &window);
    column->addWidget(card);
    auto *plain = new QLabel(&window);
    plain->setFont(tarnu::font(Style::timerCount));
    column->addWidget(plain);
    column->addStretch(1);
    window.resize(640, 400);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    settle(&window);
    auto *body = qobject_cast<TimerBody *>(card->body());
    if (!body || !body->ticking()) {
        std::fprintf(stderr, "the timer does not tick\n");
        std::exit(1);
    }
    int second = 0;
    for (int r = 0; r < rounds; ++r) {
        timer.push_back(cpuPerMinute(&window, 240, [&] { clock->advance(1.0); }));
        label.push_back(
            cpuPerMinute(&window, 240, [&] { plain->setText(Timer::format(3600 - ++second % 3600)); }));
    }
    if (body->countText() == QStringLiteral("60:00")) {
        std::fprintf(stderr, "the timer did not count\n");
        std::exit(1);
    }
    return {median(timer), median(label)};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::registerFonts();
    Stepping::stepMotion(true);
    QTemporaryDir settings;
    isolateSettings(settings);
    if (argc > 2 && QByteArray(argv[1]) == "--resident")
        return residentRun(QString::fromLatin1(argv[2]));
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 7;
    // Further arguments pick the parts to run: space, idea, memory, timer.
    QStringList parts;
    for (int i = 2; i < argc; ++i)
        parts << QString::fromLatin1(argv[i]);
    const auto runs
        = [&parts](const char *part) { return parts.isEmpty() || parts.contains(QLatin1String(part)); };

    if (runs("space")) {
        const Opening space = openSpace(rounds);
        std::printf("Opening a space of 1,000 ideas (median of %d)\n", rounds);
        std::printf(
            "  first open: %.1f ms, second open: %.1f ms; plain Qt (a QListView of the titles): %.1f ms; "
            "ratio %.1fx (goal: within 2x)\n",
            space.first, space.second, space.reference, space.first / space.reference);
        std::printf("  main-thread CPU of the first open: %.1f ms; plain Qt: %.1f ms; ratio %.1fx\n",
            space.firstCpu, space.referenceCpu, space.firstCpu / space.referenceCpu);
    }

    if (runs("idea")) {
        const IdeaOpening few = ideaOpening(19, rounds * 3);
        const IdeaOpening many = ideaOpening(10000, rounds * 3);
        const double reference = ideaOpeningReference(rounds * 3);
        std::printf(
            "Opening an idea (median of %d; goal: the same whatever the number of spaces)\n", rounds * 3);
        std::printf("  by a link from today: %.1f ms with 19 spaces, %.1f ms with 10,000 spaces\n", few.link,
            many.link);
        std::printf(
            "  by a click on its row: %.1f ms with 19 spaces, %.1f ms with 10,000 spaces; plain Qt (a click "
            "in a list beside 10,000 titles): %.1f ms\n",
            few.click, many.click, reference);
    }

    if (runs("memory")) {
        const QString self = QCoreApplication::applicationFilePath();
        const double appMiB = residentOf(self, QStringLiteral("app"));
        const double plainMiB = residentOf(self, QStringLiteral("plain"));
        std::printf("Resident memory with 10,000 spaces\n");
        std::printf(
            "  the main window: %.1f MiB; plain Qt (a QListView of the titles): %.1f MiB; ratio %.2fx "
            "(goal: within 2x)\n",
            appMiB, plainMiB, appMiB / plainMiB);
    }

    if (runs("timer")) {
        const TimerFigures timer = idleTimer(rounds);
        std::printf("A shown running timer, redrawn once a second (median of %d)\n", rounds);
        std::printf("  timer block: %.1f ms of CPU a minute; plain Qt (a label showing the time): %.1f ms; "
                    "ratio %.2fx (goal: at most 1x)\n",
            timer.timer, timer.label, timer.timer / timer.label);
    }
    return 0;
}
