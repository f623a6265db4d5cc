// Records far beyond anything the client writes, each drawn by the screen part that shows it:
// huge bodies, a huge title and topic, comments of stacked marks or a megabyte, a poll and a
// checklist of 100,000 entries, a notification dated 1e300, and, to compare, the longest checklist
// the client writes. Each row runs in a process of its own, stopped after a time limit.
//
// What a process pays once (its window, fonts, styles, the first paint, the first part of each
// kind) is not the record's: each row first shows its window with an ordinary record of the same
// kind and lets it settle. Then, in that shown window:
//   ordinary  an ordinary record of the kind opened: what any record of the kind costs;
//   open      the hostile record opened in place of it (made, placed in the column, painted);
//   loop      the longest the event loop was then kept from a 2 ms heartbeat, until idle;
//   update    an ordinary part shown, then handed the hostile record as a live update, painted;
// each the median of several rounds. The "hover-" rows measure a user's input instead of the
// opening: "ordinary" and "open" are then the input to the painted frame on the ordinary and on
// the hostile part (a sidebar row hovered: the pointer enters, the row repaints; the fade's
// later frames show in "loop"). The "space-" and "idea-" rows open the whole screen part: the
// space screen with its room and ideas delivered, the idea detail with the comment its one block. "block" is
// the longest of open, loop and update: the longest the main thread was kept from its event loop by the
// hostile record, beside the goal of one frame. "peak" is the most memory the first hostile open took above
// what the process held, "kept" what it still held once the part was gone, beside the goal of 50 MB. Usage:
// bench_hostile [seconds per row, default 60] [row name…]
#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QProcess>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "Bench/BenchFonts.h"
#include "Support/FakeBackend.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Sidebar/SidebarRow.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/SpaceView.h"
#include "Tarnu/Today/SpaceTile.h"
#include "TarnuCore/JSON/JSON.h"

using namespace tarnu;

namespace {

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

double cpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

JSON text(const QString &t)
{
    return JSON::object({{"type", "text"}, {"text", JSON(t)}});
}

JSON paragraph(const QString &t)
{
    return JSON::object({{"type", "paragraph"}, {"content", JSON::array({text(t)})}});
}

QString words(qsizetype units)
{
    const QString some = QStringLiteral("lorem ipsum dolor sit amet ").repeated(8);
    return some.repeated(units / some.size());
}

JSON block(const char *type, const JSON &content)
{
    return JSON::object({{"_id", "bk_hostile"}, {"ideaId", "id"}, {"type", type}, {"authorId", "us_omar"},
        {"authorName", "Omar"}, {"content", content}, {"_creationTime", 1.7e12}});
}

JSON comment(const QString &t)
{
    return block("comment",
        JSON::object({{"category", "support"}, {"text", JSON(t)}, {"agrees", JSON::array({})},
            {"answers", JSON::array({})}}));
}

JSON entries(const char *textKey, bool poll, int count = 100000)
{
    QList<JSON> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        list.append(poll ? JSON::object({{"id", i + 1}, {"text", JSON(QStringLiteral("option %1").arg(i))},
                        {"votes", JSON::array({})}})
                         : JSON::object({{"id", i + 1}, {"text", JSON(QStringLiteral("row %1").arg(i))},
                             {"checked", i % 2 == 0}}));
    }
    return poll ? JSON::object({{"question", "Which?"}, {textKey, JSON::array(list)}, {"status", "open"}})
                : JSON::object({{"title", "All of it"}, {textKey, JSON::array(list)}});
}

// The fake backend of the screens that subscribe (a space, an idea), made on first use.
FakeBackend::Installed &fake()
{
    static FakeBackend::Installed installed;
    return installed;
}

Objects objects()
{
    // Kept for the run, like the application's own.
    static TestObjects &own = *new TestObjects;
    static Router router;
    return own.objects({.router = &router,
        .prefs = Prefs::shared(),
        .toasts = Toasts::shared(),
        .backend = fake().backend()});
}

// A row: its hostile record and an ordinary record of the same kind, each made before the clock
// starts; the screen part that draws a record, and how the part takes a newer record of the same
// thing, as a live update hands it over.
struct Row {
    const char *name;
    std::function<JSON()> record;
    std::function<JSON()> ordinary;
    std::function<QWidget *(const JSON &)> make;
    std::function<void(QWidget *, const JSON &)> update;
    // When set, the input measured on a placed part (on: the pointer enters; off: it leaves).
    std::function<void(QWidget *, bool on)> input = {};
};

QList<JSON> nodesOf(const JSON &nodes)
{
    return QList<JSON>(nodes.elements().begin(), nodes.elements().end());
}

QWidget *body(const JSON &nodes)
{
    auto *view = new BodyView(Prefs::shared());
    view->setNodes(nodesOf(nodes));
    return view;
}

void updateBody(QWidget *part, const JSON &nodes)
{
    static_cast<BodyView *>(part)->setNodes(nodesOf(nodes));
}

JSON ordinaryBody()
{
    QList<JSON> nodes;
    for (int i = 0; i < 6; ++i)
        nodes.append(paragraph(words(400)));
    return JSON::array(nodes);
}

QWidget *blockBody(const JSON &record)
{
    return BlockBodies::make(record["type"].toString(), record, {}, objects());
}

void updateBlock(QWidget *part, const JSON &record)
{
    static_cast<BlockBody *>(part)->setBlock(record);
}

JSON idea(const QString &title)
{
    return JSON::object({{"_id", "id_title"}, {"title", JSON(title)}, {"status", "open"}, {"order", 1}});
}

JSON spaceCard(const QString &topic)
{
    return JSON::object({{"_id", "sp"}, {"topic", JSON(topic)}, {"latestActivityAt", 1.7e12}});
}

JSON notification(double createdAt, const QString &excerpt)
{
    return JSON::object({{"_id", "nt"}, {"kind", "mention"}, {"createdAt", createdAt},
        {"params", JSON::object({{"actorName", "Omar"}, {"excerpt", JSON(excerpt)}})}});
}

// Scripts of both directions with embeddings and isolates between them, about 10,000 units.
QString bidiMix()
{
    return QStringLiteral("abc \u202Eخطة الإطلاق\u202C 123 \u2067عربي\u2069 Plan \u202Bنص\u202C ")
        .repeated(250);
}

QString marks()
{
    return QStringLiteral("e") + QString(10000, QChar(0x0301));
}

// A sidebar row of the space, at the sidebar's width, as the sidebar holds one.
QWidget *sidebarRow(const JSON &card)
{
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    const QString topic = card["topic"].toString();
    auto *row = new SidebarRow(
        topic, {}, std::nullopt, std::nullopt, SidebarRow::glyph(topic), {}, Prefs::shared());
    row->setFixedWidth(250);
    line->addWidget(row);
    line->addStretch(1);
    return holder;
}

void updateSidebarRow(QWidget *part, const JSON &card)
{
    auto *row = part->findChild<SidebarRow *>();
    const QString topic = card["topic"].toString();
    row->setTitle(topic);
    row->setLeading(SidebarRow::glyph(topic));
}

void hover(QWidget *part, bool on)
{
    auto *row = part->findChild<SidebarRow *>();
    if (on) {
        const QPointF at(40, 14);
        QEnterEvent enter(at, at, row->mapToGlobal(at));
        QApplication::sendEvent(row, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
    }
}

JSON room(const QString &topic)
{
    return JSON::object({{"_id", "sp"}, {"topic", JSON(topic)}, {"currentUserRole", "editor"},
        {"participants", JSON::array({JSON::object({{"name", "Omar"}})})}});
}

// The space screen opened: its room and a few ideas arrive, as the two subscriptions deliver them.
QWidget *space(const JSON &record)
{
    auto *view = new SpaceView(QStringLiteral("sp"), objects());
    view->setMinimumHeight(740);
    // Delivered as the screen subscribes, once it is shown.
    fake()->setResult(QStringLiteral("spaces:getById"), record);
    QList<JSON> ideas;
    for (int i = 0; i < 5; ++i)
        ideas.append(JSON::object({{"_id", JSON(QStringLiteral("id%1").arg(i))},
            {"title", JSON(QStringLiteral("Idea %1").arg(i))}, {"status", "open"}, {"spaceId", "sp"}}));
    fake()->setResult(QStringLiteral("ideas:getBySpace"), JSON::array(ideas));
    return view;
}

void updateSpace(QWidget *, const JSON &record)
{
    fake()->push(QStringLiteral("spaces:getById"), record);
}

// The idea detail opened on an idea whose one block is the comment.
QWidget *ideaWith(const JSON &comment)
{
    auto *view = new IdeaDetail(
        room(QStringLiteral("Space")), idea(QStringLiteral("Shorter standups")), 1, objects());
    view->setMinimumHeight(740);
    fake()->setResult(QStringLiteral("ideas:getBodiesByIdeas"), JSON::array({}));
    fake()->setResult(QStringLiteral("blocks:getByIdea"), JSON::array({comment}));
    return view;
}

void updateIdea(QWidget *, const JSON &comment)
{
    fake()->push(QStringLiteral("blocks:getByIdea"), JSON::array({comment}));
}

QList<Row> rows()
{
    return {
        {"body-50000-paragraphs",
            [] {
                QList<JSON> nodes;
                for (int i = 0; i < 50000; ++i)
                    nodes.append(paragraph(QString(200, u'w')));
                return JSON::array(nodes);
            },
            ordinaryBody, body, updateBody},
        {"body-10mb-one-node", [] { return JSON::array({paragraph(words(10 * 1024 * 1024))}); }, ordinaryBody,
            body, updateBody},
        {"body-1mb-one-word", [] { return JSON::array({paragraph(QString(1000000, u'x'))}); }, ordinaryBody,
            body, updateBody},
        {"body-1mb-words", [] { return JSON::array({paragraph(words(1000000))}); }, ordinaryBody, body,
            updateBody},
        {"title-1mb", [] { return idea(words(900000)); },
            [] { return idea(QStringLiteral("Shorter standups")); },
            [](const JSON &record) {
                auto *list = new IdeaList(objects());
                list->setIdeas({record}, true);
                return static_cast<QWidget *>(list);
            },
            [](QWidget *part, const JSON &record) {
                static_cast<IdeaList *>(part)->setIdeas({record}, true);
            }},
        {"comment-10000-marks", [] { return comment(QStringLiteral("e") + QString(10000, QChar(0x0301))); },
            [] { return comment(QStringLiteral("I agree, let us try it for two weeks.")); }, blockBody,
            updateBlock},
        {"comment-1mb", [] { return comment(words(1000000)); },
            [] { return comment(QStringLiteral("I agree, let us try it for two weeks.")); }, blockBody,
            updateBlock},
        {"poll-100000-options", [] { return block("poll", entries("options", true)); },
            [] { return block("poll", entries("options", true, 5)); }, blockBody, updateBlock},
        {"checklist-100000-rows", [] { return block("checklist", entries("items", false)); },
            [] { return block("checklist", entries("items", false, 5)); }, blockBody, updateBlock},
        // For comparison: the longest checklist the client itself writes.
        {"checklist-100-rows", [] { return block("checklist", entries("items", false, 100)); },
            [] { return block("checklist", entries("items", false, 5)); }, blockBody, updateBlock},
        {"topic-1mb", [] { return spaceCard(words(1000000)); },
            [] { return spaceCard(QStringLiteral("Planning the spring release")); },
            [](const JSON &card) { return static_cast<QWidget *>(new SpaceTile(card, objects())); },
            [](QWidget *part, const JSON &card) { static_cast<SpaceTile *>(part)->setCard(card); }},
        {"notification-1e300", [] { return notification(1e300, words(1000000)); },
            [] { return notification(1.7e12, QStringLiteral("Can you look at this?")); },
            [](const JSON &record) {
                auto *row = new InboxRow(objects());
                row->refresh(record);
                return static_cast<QWidget *>(row);
            },
            [](QWidget *part, const JSON &record) { static_cast<InboxRow *>(part)->refresh(record); }},
        {"hover-topic-10000-marks", [] { return spaceCard(marks()); },
            [] { return spaceCard(QStringLiteral("Planning the spring release")); }, sidebarRow,
            updateSidebarRow, hover},
        {"hover-topic-bidi-mix", [] { return spaceCard(bidiMix()); },
            [] { return spaceCard(QStringLiteral("Planning the spring release")); }, sidebarRow,
            updateSidebarRow, hover},
        {"hover-topic-1mb", [] { return spaceCard(words(1000000)); },
            [] { return spaceCard(QStringLiteral("Planning the spring release")); }, sidebarRow,
            updateSidebarRow, hover},
        {"space-topic-1mb", [] { return room(words(1000000)); },
            [] { return room(QStringLiteral("Planning the spring release")); }, space, updateSpace},
        {"space-topic-10000-marks", [] { return room(marks()); },
            [] { return room(QStringLiteral("Planning the spring release")); }, space, updateSpace},
        {"space-topic-bidi-mix", [] { return room(bidiMix()); },
            [] { return room(QStringLiteral("Planning the spring release")); }, space, updateSpace},
        {"idea-comment-10000-marks", [] { return comment(marks()); },
            [] { return comment(QStringLiteral("I agree, let us try it for two weeks.")); }, ideaWith,
            updateIdea},
        {"idea-comment-1mb", [] { return comment(words(1000000)); },
            [] { return comment(QStringLiteral("I agree, let us try it for two weeks.")); }, ideaWith,
            updateIdea},
    };
}

// One frame at 60 Hz, and the memory a row may take.
constexpr double kFrameMs = 16;
constexpr double kMemoryMb = 50;
constexpr int kRounds = 5;

// A window at the default size holding a scrolled column, as the screens hold their parts.
class Window {
public:
    Window()
    {
        m_area.setWidgetResizable(true);
        m_area.resize(1180, 780);
        auto *column = new QWidget;
        m_layout = new QVBoxLayout(column);
        m_layout->addStretch(1);
        m_area.setWidget(column);
        m_area.show();
        settle();
    }

    // Places `part` at the top of the column and paints the window, as a screen's first frame
    // with it does. Answers the milliseconds it took, with making the part. (The timed steps stay
    // functions of their own, so that a profiler can collect them alone.)
    [[gnu::noinline]] double timedPlace(const std::function<QWidget *()> &make)
    {
        QElapsedTimer step;
        step.start();
        m_part = make();
        m_layout->insertWidget(0, m_part);
        paint();
        return double(step.nsecsElapsed()) / 1e6;
    }

    // The part takes another record and the window is painted.
    [[gnu::noinline]] double timedUpdate(const std::function<void(QWidget *)> &change)
    {
        QElapsedTimer step;
        step.start();
        change(m_part);
        paint();
        return double(step.nsecsElapsed()) / 1e6;
    }

    // `input` on, then the window painted, timed; then off and settled, untimed; `rounds` times.
    // The longest the loop was kept while the input's motion ran is added to `loop`.
    [[gnu::noinline]] QList<double> timedInputs(
        const std::function<void(QWidget *, bool)> &input, int rounds, QList<double> *loop = nullptr)
    {
        QList<double> times;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer step;
            step.start();
            input(m_part, true);
            paint();
            times << double(step.nsecsElapsed()) / 1e6;
            const double during = settle();
            if (loop)
                *loop << during;
            input(m_part, false);
            settle();
        }
        return times;
    }

    // The part goes, as a screen's does; not timed.
    void clear()
    {
        delete m_part;
        m_part = nullptr;
        settle();
    }

    // Runs the event loop until the process is idle (300 ms in which it used under 30 ms of
    // processor time); answers the longest the loop was kept from a 2 ms heartbeat.
    static double settle()
    {
        double longest = 0;
        QElapsedTimer beat;
        beat.start();
        QTimer heart;
        heart.setInterval(2);
        QObject::connect(&heart, &QTimer::timeout, [&] {
            longest = std::max(longest, double(beat.nsecsElapsed()) / 1e6 - 2);
            beat.restart();
        });
        heart.start();
        for (;;) {
            const double cpu = cpuMs();
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
            if (cpuMs() - cpu < 30)
                break;
        }
        return longest;
    }

private:
    void paint()
    {
        // The part is shown and laid out from posted events, then painted. A screen that
        // subscribes once shown has its results delivered on the turn after.
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        m_area.repaint();
    }

    QScrollArea m_area;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_part = nullptr;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

QString against(double value, double goal, const char *unit)
{
    return QStringLiteral("%1 %2")
        .arg(value, 7, 'f', 1)
        .arg(value <= goal ? "  " : QString::fromLatin1(unit));
}

// A record as the client holds one: decoded from the server's text (the decoder shares the
// member names of a list's records, which records built here would each hold apart).
JSON decoded(const JSON &made)
{
    return JSON::parse(made.rawUtf8()).value_or(made);
}

// Runs one row in this process and prints its line.
int runRow(const Row &row)
{
    const JSON record = decoded(row.record());
    const JSON plain = decoded(row.ordinary());
    Window window;
    // The first part of the kind, in the shown window: fonts, symbols and styles load here.
    window.timedPlace([&] { return row.make(plain); });
    Window::settle();
    window.clear();

    QList<double> ordinary;
    if (row.input) {
        // The input on the ordinary part, placed once.
        window.timedPlace([&] { return row.make(plain); });
        Window::settle();
        ordinary = window.timedInputs(row.input, kRounds);
        window.clear();
    } else {
        for (int i = 0; i < kRounds; ++i) {
            ordinary << std::max(window.timedPlace([&] { return row.make(plain); }), Window::settle());
            window.clear();
        }
    }

    // The first hostile open also measures memory, from a clean peak.
    if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    const qint64 baseKb = statusKb("VmRSS:");
    QList<double> open;
    QList<double> loop;
    QList<double> update;
    qint64 peakKb = 0;
    qint64 keptKb = 0;
    qint64 trimmedKb = 0;
    for (int i = 0; i < kRounds; ++i) {
        const double placed = window.timedPlace([&] { return row.make(record); });
        loop << Window::settle();
        if (row.input) {
            // The hostile part is placed; what is measured is the input on it.
            const QList<double> inputs = window.timedInputs(row.input, 1, &loop);
            open << inputs.value(0, placed);
        } else {
            open << placed;
        }
        if (i == 0)
            peakKb = statusKb("VmHWM:") - baseKb;
        window.clear();
        if (i == 0) {
            keptKb = statusKb("VmRSS:") - baseKb;
            // What the allocator keeps for reuse is not kept by the client.
            malloc_trim(0);
            trimmedKb = statusKb("VmRSS:") - baseKb;
        }
    }
    for (int i = 0; i < kRounds; ++i) {
        window.timedPlace([&] { return row.make(plain); });
        Window::settle();
        update << window.timedUpdate([&](QWidget *part) { row.update(part, record); });
        loop << Window::settle();
        window.clear();
    }
    const double block = std::max({median(open), median(loop), median(update)});
    std::printf("%-22s %8.1f %8.1f %8.1f %8.1f %s %s %s %s\n", row.name, median(ordinary), median(open),
        median(loop), median(update), qPrintable(against(block, kFrameMs, "!!")),
        qPrintable(against(double(peakKb) / 1024, kMemoryMb, "!!")),
        qPrintable(against(double(keptKb) / 1024, kMemoryMb, "!!")),
        qPrintable(QStringLiteral("%1").arg(double(trimmedKb) / 1024, 7, 'f', 1)));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::registerFonts();
    Toasts::shared();
    const QList<Row> all = rows();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--row")) {
        for (const Row &row : all) {
            if (args[1] == QLatin1String(row.name))
                return runRow(row);
        }
        return 2;
    }
    bool ok = false;
    const int seconds = args.isEmpty() ? 60 : args[0].toInt(&ok);
    const QStringList only = ok ? args.mid(1) : args;
    std::printf("all times the median of %d rounds in ms, memory in MB; !! marks a figure over its goal\n"
                "%-22s %8s %8s %8s %8s %10s %10s %10s %7s\n",
        kRounds, "row", "ordinary", "open", "loop", "update", "block/16", "peak/50", "kept/50", "trimmed");
    for (const Row &row : all) {
        if (!only.isEmpty() && !only.contains(QLatin1String(row.name)))
            continue;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QStringLiteral("--row"), QString::fromLatin1(row.name)});
        if (!child.waitForFinished((ok || args.isEmpty() ? seconds : 60) * 1000)) {
            child.kill();
            child.waitForFinished();
            std::printf("%-22s %8s\n", row.name, qPrintable(QStringLiteral("> %1 s").arg(seconds)));
            continue;
        }
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
