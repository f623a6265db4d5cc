// What a run keeps: one screen part opened and closed 20 times, the process's resident memory
// printed after each close, for an ordinary idea, an idea of 5,000 blocks and hostile records
// (comments of stacked marks and of a megabyte, a megabyte of body, a space whose topic is a
// megabyte). Each record is delivered as the live queries deliver it and the window is painted;
// closing lets the part go as the screen does, and the client hands what the allocator keeps
// back to the system once the close is done. Goal: the twentieth close within 5 % of the first;
// "max" is the largest of the twenty, "trimmed" what one more trim at the end gives back.
// Each record runs in a process of its own.
// Usage: bench_memory [record name…]
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include "Bench/BenchFonts.h"
#include "Platform/MemoryTrim.h"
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
#include "Tarnu/Space/SpaceView.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace tarnu;

namespace {

constexpr int kRounds = 20;
constexpr double kGoal = 0.05;

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

JSON decode(const QByteArray &text)
{
    return JSON::parse(text).value();
}

QByteArray quoted(const QString &text)
{
    return JSON(text).rawUtf8();
}

QString words(qsizetype units)
{
    const QString some = QStringLiteral("lorem ipsum dolor sit amet ").repeated(8);
    return some.repeated(units / some.size());
}

QByteArray commentsText(int count, const QString &first = {})
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        const QString text = i == 0 && !first.isNull() ? first : QStringLiteral("Comment number %1").arg(i);
        out += R"({"_id":"b)" + QByteArray::number(i)
            + R"(","_creationTime":1.7e12,"ideaId":"i1","type":"comment","authorName":"Omar",)"
            + R"("content":{"text":)" + quoted(text)
            + R"(,"category":"thought","agrees":[],"answers":[{"_id":"a1","authorName":"Lin","text":"Yes"}]}})";
    }
    return out + ']';
}

// A body of paragraphs of about `bytes` of text, as the bodies result carries it.
QByteArray bodiesText(qsizetype bytes)
{
    QByteArray doc = R"({"type":"doc","content":[)";
    for (int i = 0; doc.size() < bytes; ++i) {
        if (i)
            doc += ',';
        doc += R"({"type":"paragraph","content":[{"type":"text","text":"Paragraph )" + QByteArray::number(i)
            + R"( with some ordinary words in it, "},{"type":"text","text":"bold ones","marks":[{"type":"bold"}]}]})";
    }
    doc += "]}";
    return "[{\"_id\":\"i1\",\"bodyJson\":" + quoted(QString::fromUtf8(doc)) + "}]";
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

void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// The part's deferred deletes run, then the process idles a moment, as after a user's close
// (work the close handed to other threads finishes, and the allocator's trim after a close
// runs).
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QEventLoop idle;
    QTimer::singleShot(MemoryTrim::kQuietMs + 200, &idle, &QEventLoop::quit);
    idle.exec();
}

// One record: opens its screen part, shown and painted, with the results delivered.
struct Record {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> open;
};

std::unique_ptr<QWidget> openIdea(const JSON &bodies, const JSON &blocks)
{
    const JSON room = decode(R"({"_id":"s1","currentUserRole":"editor"})");
    const JSON idea = decode(R"({"_id":"i1","title":"Offline mode","authorName":"Omar"})");
    auto view = std::make_unique<IdeaDetail>(room, idea, 1, objects());
    view->resize(900, 780);
    view->show();
    g_fake->push(QStringLiteral("ideas:getBodiesByIdeas"), bodies);
    g_fake->push(QStringLiteral("blocks:getByIdea"), blocks);
    settle();
    view->grab();
    return view;
}

std::unique_ptr<QWidget> openSpace(const JSON &room, const JSON &ideas)
{
    auto view = std::make_unique<SpaceView>(QStringLiteral("s1"), objects());
    view->resize(1180, 780);
    view->show();
    g_fake->push(QStringLiteral("spaces:getById"), room);
    g_fake->push(QStringLiteral("ideas:getBySpace"), ideas);
    settle();
    view->grab();
    return view;
}

QList<Record> records()
{
    // Each record's results are decoded once, before the rounds, as a live query holds them.
    return {
        {"idea-ordinary",
            [bodies = decode(bodiesText(20000)), blocks = decode(commentsText(8))] {
                return openIdea(bodies, blocks);
            }},
        {"idea-5000-blocks",
            [bodies = decode(bodiesText(50000)), blocks = decode(commentsText(5000))] {
                return openIdea(bodies, blocks);
            }},
        {"comment-10000-marks",
            [bodies = decode("[]"),
                blocks = decode(commentsText(3, QStringLiteral("e") + QString(10000, QChar(0x0301))))] {
                return openIdea(bodies, blocks);
            }},
        {"comment-1mb",
            [bodies = decode("[]"), blocks = decode(commentsText(3, words(1000000)))] {
                return openIdea(bodies, blocks);
            }},
        {"body-1mb",
            [bodies = decode(bodiesText(1000000)), blocks = decode(commentsText(3))] {
                return openIdea(bodies, blocks);
            }},
        {"space-topic-1mb",
            [room
                = decode(R"({"_id":"s1","currentUserRole":"editor","topic":)" + quoted(words(1000000)) + "}"),
                ideas = decode(
                    R"([{"_id":"i1","title":"Offline mode","status":"open"},{"_id":"i2","title":"Two"}])")] {
                return openSpace(room, ideas);
            }},
    };
}

int runRecord(const Record &record)
{
    // What any first open pays (fonts, styles, symbols) is paid before the count starts.
    record.open().reset();
    flushDeletes();
    QList<double> closes;
    for (int i = 0; i < kRounds; ++i) {
        record.open().reset();
        flushDeletes();
        closes << residentMiB();
    }
    malloc_trim(0);
    const double trimmed = residentMiB();
    const double first = closes.first();
    const double last = closes.last();
    const double most = *std::max_element(closes.cbegin(), closes.cend());
    const double growth = (last - first) / first;
    QStringList each;
    for (double mib : std::as_const(closes))
        each << QString::number(mib, 'f', 1);
    std::printf("%-20s %8.1f %8.1f %7.1f%% %s %8.1f %8.1f   %s\n", record.name, first, last, growth * 100,
        growth <= kGoal ? "  " : "!!", most, trimmed, qPrintable(each.join(QLatin1Char(' '))));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::registerFonts();
    Stepping::stepMotion(true);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--record")) {
        FakeBackend::Installed fake;
        g_fake = fake.get();
        g_backend = fake.backend();
        for (const Record &record : records()) {
            if (args[1] == QLatin1String(record.name))
                return runRecord(record);
        }
        return 2;
    }
    std::printf("resident memory in MiB after each of %d closes; !! marks growth over %.0f %%\n"
                "%-20s %8s %8s %8s   %8s %8s   %s\n",
        kRounds, kGoal * 100, "record", "first", "last", "growth", "max", "trimmed", "after each close");
    for (const Record &record : records()) {
        if (!args.isEmpty() && !args.contains(QLatin1String(record.name)))
            continue;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            app.applicationFilePath(), {QStringLiteral("--record"), QString::fromLatin1(record.name)});
        if (!child.waitForFinished(300 * 1000)) {
            child.kill();
            child.waitForFinished();
            std::printf("%-20s %8s\n", record.name, "> 300 s");
            continue;
        }
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
