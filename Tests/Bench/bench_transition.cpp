// A live update of the overview: a Transition frame carrying N space cards, sent by a WebSocket
// server on loopback (in its own thread) and read by the client's socket, assembled, decoded and
// applied, until Live has the new value; the longest time the main thread was busy meanwhile (it
// must keep drawing: at most one 16 ms frame). Beside them: the client's JSON decode of the same
// frame, and Qt's own JSON parse of it (plain Qt, the reference).
// Goals: 1,000 cards applied in under 4 ms; no stall over 16 ms, for 10,000 cards or a 40 MB
// frame. Prints medians (the stalls: the longest).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include "Platform/ConvexClient/ConvexClient.h"
#include "Platform/SyncProtocol.h"
#include "Support/FakeTokenProvider.h"
#include "Tarnu/Live/Backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tarnu;

namespace {

// One frame at 60 Hz: the longest the main thread may work without turning its event loop.
constexpr double kFrameMs = 16;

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

// A WebSocket server on loopback, living in its own thread, that sends what it is given.
class Sender final : public QObject {
public:
    quint16 start()
    {
        m_server = new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::NonSecureMode, this);
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server, &QWebSocketServer::newConnection, this, [this] {
            m_socket = m_server->nextPendingConnection();
            m_socket->setOutgoingFrameSize(m_frameSize);
            m_connected = true;
        });
        return m_server->serverPort();
    }
    bool connected() const { return m_connected; }
    // How large the frames a message is sent in may be.
    void setFrameSize(quint64 bytes)
    {
        m_frameSize = bytes;
        if (m_socket)
            m_socket->setOutgoingFrameSize(bytes);
    }
    void send(const QString &text) { m_socket->sendTextMessage(text); }

private:
    QWebSocketServer *m_server = nullptr;
    QWebSocket *m_socket = nullptr;
    quint64 m_frameSize = QWebSocket::maxOutgoingFrameSize();
    std::atomic<bool> m_connected = false;
};

// Has the server send one frame and turns the event loop until Live has the new value, timing
// the gaps between the ticks of a 1 ms timer meanwhile.
Delivery deliver(Sender &sender, Live &live, const QString &frame)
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
    QMetaObject::invokeMethod(&sender, [&sender, frame] { sender.send(frame); });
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

    // The server sends from its own thread, so its work is not the client's.
    QThread serverThread;
    serverThread.start();
    auto *sender = new Sender;
    sender->moveToThread(&serverThread);
    quint16 port = 0;
    QMetaObject::invokeMethod(
        sender, [&] { port = sender->start(); }, Qt::BlockingQueuedConnection);

    auto client = std::make_unique<ConvexClient>(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), std::make_shared<FakeTokenProvider>());
    ConvexClient *convex = client.get();
    Backend slot;
    slot.setClient(std::move(client));

    Live live(&slot);
    live.watch(QStringLiteral("hub:overview"));
    if (!QTest::qWaitFor(
            [&] {
                return convex->connectionState() == ConvexClient::ConnectionState::Open
                    && sender->connected();
            },
            5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    QTest::qWait(20);

    std::printf("%-8s %9s %12s %12s %18s %16s %16s %12s\n", "cards", "frame KB", "decode (ms)",
        "Qt parse (ms)", "socket->Live (ms)", "longest stall", "longest busy", "busy goal");
    quint64 ts = 0;
    bool over = false;
    // Each message in one frame, then in frames of 512 KB.
    for (const quint64 frameSize : {QWebSocket::maxOutgoingFrameSize(), quint64(512 * 1024)}) {
        QMetaObject::invokeMethod(
            sender, [&] { sender->setFrameSize(frameSize); }, Qt::BlockingQueuedConnection);
        std::printf("%s\n",
            frameSize == QWebSocket::maxOutgoingFrameSize() ? "one frame a message:"
                                                            : "in frames of 512 KB:");
        // 100,000 cards make a frame of about 40 MB.
        for (const int count : {1000, 10000, 100000}) {
            const int rounds = count >= 100000 ? 3 : count >= 10000 ? 21 : 101;
            // The first frame of each size sets the whole list; the timed ones change the last card, so
            // telling the new result from the old one compares every card.
            deliver(*sender, live, QString::fromUtf8(transitionFrame(ts, ts + 1, cards(count, 0))));
            ++ts;
            if (!live.value() || live.value()->size() != count) {
                std::fprintf(stderr, "first frame not applied\n");
                return 1;
            }

            std::vector<double> parse, qtParse, apply, stall, busy;
            qsizetype frameBytes = 0;
            for (int r = 1; r <= rounds; ++r, ++ts) {
                const QByteArray frame = transitionFrame(ts, ts + 1, cards(count, r));
                frameBytes = frame.size();
                {
                    std::optional<JSON> decoded; // freed outside the timed part, as the applied value is
                    parse.push_back(timeMs([&] { decoded = JSON::parse(frame); }));
                    if (!decoded)
                        std::abort();
                    QJsonDocument document;
                    qtParse.push_back(timeMs([&] { document = QJsonDocument::fromJson(frame); }));
                }
                const QString text = QString::fromUtf8(frame); // what the server sends, made beforehand
                // Nothing else holds the old result, so that freeing it counts where it happens.
                const JSON last = (*live.value()).at(count - 1)["unread"];
                const Delivery delivery = deliver(*sender, live, text);
                apply.push_back(delivery.totalMs);
                stall.push_back(delivery.longestStallMs);
                busy.push_back(delivery.longestBusyMs);
                if ((*live.value()).at(count - 1)["unread"] == last)
                    std::abort(); // every round changes one card: the update must land
            }
            const double longest = *std::max_element(stall.begin(), stall.end());
            // The goal is the main thread's own work: on a busy machine the stall also counts the
            // time the thread waited for a core.
            const double longestBusy = *std::max_element(busy.begin(), busy.end());
            over = over || longestBusy > kFrameMs;
            std::printf("%-8d %9lld %12.2f %12.2f %18.2f %16.2f %16.2f %12s\n", count,
                (long long)(frameBytes / 1024), median(parse), median(qtParse), median(apply), longest,
                longestBusy, longestBusy > kFrameMs ? "<= 16 OVER" : "<= 16");
        }
    }
    std::printf("(reference: Qt parse, the same frame parsed by plain Qt; goals: 1,000 cards applied within "
                "4 ms of main-thread work; no main-thread stretch (busy) over %.0f ms%s)\n",
        kFrameMs, over ? "; OVER" : "");
    slot.setClient(nullptr);
    QMetaObject::invokeMethod(
        sender, [sender] { delete sender; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
