// A live update of the overview: a Transition frame carrying N space cards, from the frame the
// socket hands over to Live.value set, next to the JSON decode of the same frame alone, and the
// longest time the main thread was busy meanwhile (it must keep drawing: at most one 16 ms frame).
// Goals: 1,000 cards applied in under 4 ms; no stall over 16 ms, for 10,000 cards or a 40 MB
// frame. Prints medians.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include "Platform/ConvexClient.h"
#include "Platform/SyncProtocol.h"
#include "Support/FakeTokenProvider.h"
#include "Tarnu/Backend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tarnu;

namespace {

QByteArray version(quint64 ts)
{
    // The socket's chain starts at (0, 0, 0); the query set is at 1 from then on.
    return R"({"querySet":)" + QByteArray(ts ? "1" : "0") + R"(,"identity":0,"ts":")"
        + sync::encodeTimestamp(ts).toLatin1() + R"("})";
}

// One overview result: cards shaped like the hub's, each a few hundred bytes.
QByteArray cards(int count, int revision)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
            R"({"_id":"k57f3q%1","_creationTime":1755799990000.5,"title":"مساحة %1 Space","emoji":"🌿",)"
            R"("role":"%2","pinned":%3,"archived":false,"muted":false,"locked":false,"unread":%4,)"
            R"("lastActivityAt":%5,"ideaCount":{"$integer":"DAAAAAAAAAA="},)"
            R"("members":[{"name":"Ada Lovelace","imageUrl":"https://img.example.invalid/u/%1a.png"},)"
            R"({"name":"ليلى","imageUrl":"https://img.example.invalid/u/%1b.png"}]})")
                   .arg(i)
                   .arg(i % 3 ? QStringLiteral("member") : QStringLiteral("owner"))
                   .arg(i % 7 == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                   .arg(i == count - 1 ? revision : i % 5)
                   .arg(1755800000000LL + i)
                   .toUtf8();
    }
    out += ']';
    return out;
}

QByteArray transitionFrame(quint64 startTs, quint64 endTs, const QByteArray &value)
{
    return R"({"type":"Transition","startVersion":)" + version(startTs) + R"(,"endVersion":)" + version(endTs)
        + R"(,"modifications":[{"type":"QueryUpdated","queryId":0,"value":)" + value
        + R"(,"logLines":[],"journal":null}],"clientClockSkew":0,"serverTs":0})";
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template<typename F> double timeMs(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Delivery {
    double totalMs = 0; // from the frame's arrival to Live holding its value
    double longestStallMs = 0; // the longest the main thread went without turning its event loop
    double longestBusyMs = 0; // the same in the main thread's own CPU time (scheduling left out)
};

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Hands one frame to the client as its socket would and turns the event loop until Live has the
// new value, timing the gaps between the ticks of a 1 ms timer meanwhile.
Delivery deliver(ConvexClient &client, Live &live, const QByteArray &frame)
{
    Delivery result;
    bool changed = false;
    const QMetaObject::Connection watch
        = QObject::connect(&live, &Live::valueChanged, [&changed] { changed = true; });
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    double lastTick = 0;
    double lastCpu = threadCpuMs();
    const auto tick = [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        result.longestStallMs = std::max(result.longestStallMs, now - lastTick);
        result.longestBusyMs = std::max(result.longestBusyMs, cpu - lastCpu);
        lastTick = now;
        lastCpu = cpu;
    };
    QObject::connect(&ticker, &QTimer::timeout, tick);
    ticker.start();
    clock.start();
    client.receiveFrame(frame);
    while (!changed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    tick();
    result.totalMs = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(watch);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // A loopback server that only accepts, so that the client is really connected.
    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost, 0);
    QList<QWebSocket *> sockets;
    QObject::connect(
        &server, &QWebSocketServer::newConnection, [&] { sockets.append(server.nextPendingConnection()); });

    auto client
        = std::make_unique<ConvexClient>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())),
            std::make_shared<FakeTokenProvider>());
    ConvexClient *convex = client.get();
    Backend::shared().setClient(std::move(client));

    Live live;
    live.watch(QStringLiteral("hub:overview"));
    if (!QTest::qWaitFor(
            [&] { return convex->connectionState() == ConvexClient::ConnectionState::Open; }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    QTest::qWait(20);

    std::printf("%-8s %10s %16s %20s %20s %20s\n", "cards", "frame KB", "JSON parse (ms)",
        "frame -> Live (ms)", "longest stall (ms)", "longest busy (ms)");
    quint64 ts = 0;
    // 100,000 cards make a frame of about 40 MB.
    for (const int count : {1000, 10000, 100000}) {
        const int rounds = count >= 100000 ? 3 : count >= 10000 ? 21 : 101;
        // The first frame of each size sets the whole list; the timed ones change the last card, so
        // telling the new result from the old one compares every card.
        std::vector<QByteArray> frames;
        frames.reserve(rounds + 1);
        for (int r = 0; r <= rounds; ++r, ++ts)
            frames.push_back(transitionFrame(ts, ts + 1, cards(count, r)));
        deliver(*convex, live, frames[0]);
        if (!live.value() || live.value()->size() != count) {
            std::fprintf(stderr, "first frame not applied\n");
            return 1;
        }

        std::vector<double> parse, apply, stall, busy;
        for (int r = 1; r <= rounds; ++r) {
            std::optional<JSON> decoded; // freed outside the timed part, as the applied value is
            parse.push_back(timeMs([&] { decoded = JSON::parse(frames[r]); }));
            if (!decoded)
                std::abort();
        }
        for (int r = 1; r <= rounds; ++r) {
            // Nothing else holds the old result, so that freeing it counts where it happens.
            const JSON last = (*live.value()).at(count - 1)["unread"];
            const Delivery delivery = deliver(*convex, live, frames[r]);
            apply.push_back(delivery.totalMs);
            stall.push_back(delivery.longestStallMs);
            busy.push_back(delivery.longestBusyMs);
            if ((*live.value()).at(count - 1)["unread"] == last)
                std::abort(); // every round changes one card: the update must land
        }
        std::printf("%-8d %10lld %16.2f %20.2f %20.2f %20.2f\n", count, (long long)(frames[1].size() / 1024),
            median(parse), median(apply), *std::max_element(stall.begin(), stall.end()),
            *std::max_element(busy.begin(), busy.end()));
    }
    Backend::shared().setClient(nullptr);
    return 0;
}
