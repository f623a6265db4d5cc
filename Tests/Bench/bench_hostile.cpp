// Records far beyond anything the client writes, each drawn by the screen part that shows it:
// huge bodies, a huge title and topic, comments of stacked marks or a megabyte, a poll and a
// checklist of 100,000 entries, a notification dated 1e300 (and, to compare, the longest checklist
// the client writes). For each row: the longest time the
// main thread was kept from its event loop while the part was made, shown, painted and laid out
// to the end ("block": the longer of "shown", the step that makes, shows and paints it, and
// "loop", the longest the event loop then waited), the peak memory it took above what the
// process held before, and what it still held once the part was gone. Each row runs in a process of its own,
// stopped after a time limit. Usage: bench_hostile [seconds per row, default 60] [row name…]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Theme.h"
#include "Tarnu/Today/SpaceTile.h"
#include "TarnuCore/JSON.h"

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

Objects objects()
{
    return Objects {.prefs = Prefs::shared()};
}

// A row: its record, made before the clock starts, and the screen part that draws it.
struct Row {
    const char *name;
    std::function<JSON()> record;
    std::function<QWidget *(const JSON &)> make;
};

QWidget *body(const JSON &nodes)
{
    auto *view = new BodyView(Prefs::shared());
    view->setNodes(QList<JSON>(nodes.elements().begin(), nodes.elements().end()));
    return view;
}

QWidget *blockBody(const JSON &record)
{
    return BlockBodies::make(record["type"].toString(), record, {}, objects());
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
            body},
        {"body-10mb-one-node", [] { return JSON::array({paragraph(words(10 * 1024 * 1024))}); }, body},
        {"body-1mb-one-word", [] { return JSON::array({paragraph(QString(1000000, u'x'))}); }, body},
        {"body-1mb-words", [] { return JSON::array({paragraph(words(1000000))}); }, body},
        {"title-1mb",
            [] {
                return JSON::object(
                    {{"_id", "id_title"}, {"title", JSON(words(900000))}, {"status", "open"}, {"order", 1}});
            },
            [](const JSON &idea) {
                auto *list = new IdeaList(objects());
                list->setIdeas({idea}, true);
                return static_cast<QWidget *>(list);
            }},
        {"comment-10000-marks", [] { return comment(QStringLiteral("e") + QString(10000, QChar(0x0301))); },
            blockBody},
        {"comment-1mb", [] { return comment(words(1000000)); }, blockBody},
        {"poll-100000-options", [] { return block("poll", entries("options", true)); }, blockBody},
        {"checklist-100000-rows", [] { return block("checklist", entries("items", false)); }, blockBody},
        // For comparison: the longest checklist the client itself writes.
        {"checklist-100-rows", [] { return block("checklist", entries("items", false, 100)); }, blockBody},
        {"topic-1mb",
            [] {
                return JSON::object(
                    {{"spaceId", "sp"}, {"topic", JSON(words(1000000))}, {"latestActivityAt", 1.7e12}});
            },
            [](const JSON &card) { return static_cast<QWidget *>(new SpaceTile(card, objects())); }},
        {"notification-1e300",
            [] {
                return JSON::object({{"_id", "nt"}, {"kind", "mention"}, {"createdAt", 1e300},
                    {"params", JSON::object({{"actorName", "Omar"}, {"excerpt", JSON(words(1000000))}})}});
            },
            [](const JSON &record) {
                auto *row = new InboxRow(objects());
                row->refresh(record);
                return static_cast<QWidget *>(row);
            }},
    };
}

// Shows `part` in a scrolled column at the default window size, as the screens hold their parts.
std::unique_ptr<QScrollArea> shown(QWidget *part)
{
    auto area = std::make_unique<QScrollArea>();
    area->setWidgetResizable(true);
    area->resize(1180, 780);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->addWidget(part);
    layout->addStretch(1);
    area->setWidget(column);
    area->show();
    // Shown and painted once, as a window's first frame.
    QApplication::processEvents();
    area->repaint();
    return area;
}

// Runs one row in this process; prints "name block-ms peak-MB kept-MB".
int runRow(const Row &row)
{
    // What any window costs the first time (fonts, styles) is not the row's.
    shown(new Txt(QStringLiteral("warm")));
    const JSON record = row.record();
    // Start from a clean peak: the process's own start-up and the record are not the row's.
    if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    const qint64 baseKb = statusKb("VmRSS:");
    double longest = 0;
    QElapsedTimer step;
    step.start();
    // Made, placed in its column, shown and painted: one synchronous step, as a screen does it.
    std::unique_ptr<QScrollArea> area = shown(row.make(record));
    const double first = double(step.nsecsElapsed()) / 1e6;

    // Then whatever the part does from the event loop, until it is idle: a heartbeat measures how
    // long the loop was kept from it; idle is 300 ms in which the process used under 30 ms.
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
    heart.stop();
    const qint64 peakKb = statusKb("VmHWM:");

    // Left: the part goes, as a screen's does.
    area->takeWidget()->deleteLater();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    const qint64 keptKb = statusKb("VmRSS:");
    std::printf("%-24s %10.1f %10.1f %10.1f %10.1f %10.1f\n", row.name, std::max(first, longest), first,
        longest, double(peakKb - baseKb) / 1024, double(keptKb - baseKb) / 1024);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Fonts::registerFonts();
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
    std::printf(
        "%-24s %10s %10s %10s %10s %10s\n", "row", "block ms", "shown ms", "loop ms", "peak MB", "kept MB");
    for (const Row &row : all) {
        if (!only.isEmpty() && !only.contains(QLatin1String(row.name)))
            continue;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QStringLiteral("--row"), QString::fromLatin1(row.name)});
        if (!child.waitForFinished((ok || args.isEmpty() ? seconds : 60) * 1000)) {
            child.kill();
            child.waitForFinished();
            std::printf("%-24s %10s\n", row.name, qPrintable(QStringLiteral("> %1 s").arg(seconds)));
            continue;
        }
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
