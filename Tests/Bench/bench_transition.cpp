// A live update of the overview: a Transition frame carrying N space cards, from the frame the
// socket hands over to Live.value set, next to the JSON decode of the same frame alone.
// Goal: 1,000 cards applied in under 4 ms. Prints medians.
#include <QCoreApplication>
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

QString transitionFrame(quint64 startTs, quint64 endTs, const QByteArray &value)
{
    return QString::fromUtf8(R"({"type":"Transition","startVersion":)" + version(startTs)
        + R"(,"endVersion":)" + version(endTs)
        + R"(,"modifications":[{"type":"QueryUpdated","queryId":0,"value":)" + value
        + R"(,"logLines":[],"journal":null}],"clientClockSkew":0,"serverTs":0})");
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

    std::printf("%-8s %10s %16s %20s\n", "cards", "frame KB", "JSON parse (ms)", "frame -> Live (ms)");
    quint64 ts = 0;
    for (const int count : {1000, 10000}) {
        const int rounds = count >= 10000 ? 21 : 101;
        // The first frame of each size sets the whole list; the timed ones change the last card, so
        // telling the new result from the old one compares every card.
        std::vector<QString> frames;
        frames.reserve(rounds + 1);
        for (int r = 0; r <= rounds; ++r, ++ts)
            frames.push_back(transitionFrame(ts, ts + 1, cards(count, r)));
        convex->receiveFrame(frames[0]);
        if (!live.value() || live.value()->size() != count) {
            std::fprintf(stderr, "first frame not applied\n");
            return 1;
        }

        std::vector<double> parse, apply;
        for (int r = 1; r <= rounds; ++r) {
            std::optional<JSON> decoded; // freed outside the timed part, as the applied value is
            parse.push_back(timeMs([&] { decoded = JSON::parse(frames[r].toUtf8()); }));
            if (!decoded)
                std::abort();
        }
        for (int r = 1; r <= rounds; ++r) {
            const QString &frame = frames[r];
            const JSON before = *live.value();
            apply.push_back(timeMs([&] { convex->receiveFrame(frame); }));
            if (*live.value() == before)
                std::abort(); // every round changes one card: the update must land
        }
        std::printf("%-8d %10lld %16.2f %20.2f\n", count, (long long)(frames[1].toUtf8().size() / 1024),
            median(parse), median(apply));
    }
    Backend::shared().setClient(nullptr);
    return 0;
}
