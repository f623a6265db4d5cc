// A live update of the overview, this client against the backend's own JavaScript client (the npm
// package "convex", pinned in Tests/Bench/jsclient), both signed in as the same user and subscribed
// to "hub:overview" on one tarnu-devserver with 1,000 and then 10,000 space cards. Each round pins
// or unpins one card through the server's test hooks; the client whose turn it is (A B A B, the
// other one held back by the server meanwhile) is timed from the first bytes of the Transition
// read from its socket to the new result delivered: for the JavaScript client its onUpdate
// callback, for this one the hub's ordered `cards` worked out from the new value. Prints the
// medians and their ratio beside the goal (this client at least 50× faster at either size).
//
// Run by hand (needs node 20 or later and, the first time, npm reaching its registry):
//   Tests/Bench/jsclient/setup            # npm ci of the pinned client (the bench runs it too)
//   build/bin/bench/bench_jsclient [--rounds 21] [--counts 1000,10000]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/FakeTokenProvider.h"
#include "Support/Paths.h"
#include "Support/TaskProbe.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tarnu;
using namespace tarnu::testing;

namespace {

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// Turns the event loop until `done` (or `timeoutMs` passed), sleeping only while no event is
// pending: QTest::qWaitFor sleeps 10 ms at a time, which would be timed as the client's.
template<typename F> bool waitFor(F done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(std::max(1, timeoutMs / 10));
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The demo data set with `count` space cards for its demo user: its own spaces and generated ones.
bool writeFixture(const QString &path, int count)
{
    QFile demo(sourceDir() + QStringLiteral("/Tools/DevServer/fixtures/demo.json"));
    if (!demo.open(QIODevice::ReadOnly))
        return false;
    QJsonObject fixture = QJsonDocument::fromJson(demo.readAll()).object();
    QJsonObject tables = fixture.value(QStringLiteral("tables")).toObject();
    QJsonArray spaces = tables.value(QStringLiteral("spaces")).toArray();
    QJsonArray members = tables.value(QStringLiteral("members")).toArray();
    QSet<QString> trashed;
    for (const QJsonValue &space : std::as_const(spaces)) {
        if (!space[QStringLiteral("trashedAt")].isNull() && !space[QStringLiteral("trashedAt")].isUndefined())
            trashed.insert(space[QStringLiteral("_id")].toString());
    }
    int own = 0;
    for (const QJsonValue &member : std::as_const(members)) {
        if (member[QStringLiteral("userId")].toString() == QLatin1String("us_demo")
            && member[QStringLiteral("status")].toString() == QLatin1String("active")
            && !trashed.contains(member[QStringLiteral("spaceId")].toString()))
            ++own;
    }
    for (int i = 0; i < count - own; ++i) {
        const QString id = QStringLiteral("sp_bench%1").arg(i, 5, 10, QLatin1Char('0'));
        spaces.append(QJsonObject {{QStringLiteral("_id"), id},
            {QStringLiteral("topic"), QStringLiteral("Space %1 · مساحة %1").arg(i)},
            {QStringLiteral("createdAt"), QJsonObject {{QStringLiteral("$now"), QStringLiteral("-60d")}}},
            {QStringLiteral("latestActivityAt"),
                QJsonObject {{QStringLiteral("$now"), QStringLiteral("-%1m").arg(i % 5000)}}},
            {QStringLiteral("isLocked"), i % 11 == 0}, {QStringLiteral("trashedAt"), QJsonValue::Null}});
        members.append(QJsonObject {{QStringLiteral("_id"), QStringLiteral("mb_bench%1").arg(i)},
            {QStringLiteral("spaceId"), id}, {QStringLiteral("userId"), QStringLiteral("us_demo")},
            {QStringLiteral("role"), i % 3 ? QStringLiteral("editor") : QStringLiteral("host")},
            {QStringLiteral("status"), QStringLiteral("active")},
            {QStringLiteral("pinnedAt"), QJsonValue::Null}, {QStringLiteral("archivedAt"), QJsonValue::Null},
            {QStringLiteral("muted"), i % 17 == 0},
            {QStringLiteral("lastOpenedAt"), QJsonObject {{QStringLiteral("$now"), QStringLiteral("-1d")}}},
            {QStringLiteral("createdAt"), QJsonObject {{QStringLiteral("$now"), QStringLiteral("-60d")}}}});
    }
    tables.insert(QStringLiteral("spaces"), spaces);
    tables.insert(QStringLiteral("members"), members);
    fixture.insert(QStringLiteral("tables"), tables);
    QFile out(path);
    return out.open(QIODevice::WriteOnly)
        && out.write(QJsonDocument(fixture).toJson(QJsonDocument::Compact)) > 0;
}

// A blocking POST on its own thread, so that the main thread's event loop only ever handles the
// client's own socket while a round is timed.
std::thread postInBackground(quint16 port, const QString &path, const QJsonObject &body)
{
    return std::thread([port, path, body] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return;
        const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
        socket.write("POST " + path.toUtf8()
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            + "Connection: close\r\nContent-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n"
            + payload);
        socket.waitForBytesWritten(5000);
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
            socket.readAll();
    });
}

// Notes when the sync socket becomes readable, before the client reads what came: the first and
// the latest time since the last delivery.
class ArrivalWatch final : public QObject {
public:
    qintptr fd = -1;
    double first = -1; // -1: nothing since the last delivery
    double last = -1;

    void clear() { first = last = -1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::SockAct) {
            auto *notifier = qobject_cast<QSocketNotifier *>(watched);
            if (notifier && notifier->type() == QSocketNotifier::Read && notifier->socket() == fd) {
                last = nowMs();
                if (first < 0)
                    first = last;
            }
        }
        return false;
    }
};

// One client's times to its subscriber, from the first bytes of the frame and from its last.
struct Samples {
    std::vector<double> first;
    std::vector<double> last;
};

struct JsClient {
    QProcess process;
    QByteArray pending;
    std::vector<QJsonObject> lines;

    bool start(const QString &url, const QString &token)
    {
        process.setProgram(QStringLiteral("node"));
        process.setArguments({sourceDir() + QStringLiteral("/Tests/Bench/jsclient/live.mjs"), url, token});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            pending += process.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                lines.push_back(QJsonDocument::fromJson(pending.left(end)).object());
                pending.remove(0, end + 1);
            }
        });
        process.start();
        return process.waitForStarted(5000);
    }
    void stop()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

bool setUpJsClient()
{
    QProcess setup;
    setup.setProcessChannelMode(QProcess::ForwardedChannels);
    setup.start(QStringLiteral("sh"), {sourceDir() + QStringLiteral("/Tests/Bench/jsclient/setup")});
    return setup.waitForFinished(300000) && setup.exitStatus() == QProcess::NormalExit
        && setup.exitCode() == 0;
}

QString sessionOtherThan(DevServerProcess &server, const QString &known)
{
    const QJsonArray sessions
        = server.get(QStringLiteral("/_test/state")).value(QStringLiteral("sessions")).toArray();
    for (const QJsonValue &session : sessions) {
        const QString id = session[QStringLiteral("sessionId")].toString();
        if (id != known && session[QStringLiteral("connected")].toBool())
            return id;
    }
    return {};
}

// Medians: from the frame's last bytes, then from its first.
struct Figures {
    double ours = 0;
    double js = 0;
    double oursWhole = 0;
    double jsWhole = 0;
};

std::optional<Figures> measure(int count, int rounds)
{
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("fixture.json"));
    if (!writeFixture(fixture, count)) {
        std::fprintf(stderr, "could not write the data set\n");
        return std::nullopt;
    }
    DevServerProcess server;
    // No pings: the first bytes on a socket after a delivery are then always the next Transition.
    if (!server.start({QStringLiteral("--fixture"), fixture, QStringLiteral("--ping-interval"),
            QStringLiteral("3600000"), QStringLiteral("--socket-ping-interval"), QStringLiteral("3600000"),
            QStringLiteral("--token-lifetime"), QStringLiteral("3600")})) {
        std::fprintf(stderr, "tarnu-devserver did not start\n");
        return std::nullopt;
    }
    const QString token = server.token({{QStringLiteral("lifetime"), 3600}});

    // This client, through the hub as the application has it.
    auto tokens = std::make_shared<FakeTokenProvider>();
    tokens->token = token;
    auto owned = std::make_unique<ConvexClient>(QUrl(server.httpBase()), tokens);
    ConvexClient *client = owned.get();
    Backend slot;
    slot.setClient(std::move(owned));
    TaskProbe<> login(client->logIn());
    Hub hub(&slot);
    hub.setConnectedCheck([] { return true; });
    hub.start();
    // (The hub's `cards` leaves the archived ones out.)
    const auto received = [&] {
        const auto &value = hub.overview()->value();
        return value ? (*value)["cards"].size() : 0;
    };
    if (!waitFor([&] { return received() == count; }, 120000)) {
        std::fprintf(stderr, "this client did not get %d cards (got %lld)\n", count, qlonglong(received()));
        slot.setClient(nullptr);
        return std::nullopt;
    }
    const QString ourSession = sessionOtherThan(server, {});
    ArrivalWatch watch;
    const QList<QTcpSocket *> sockets = client->findChildren<QTcpSocket *>();
    if (sockets.size() != 1) {
        std::fprintf(stderr, "expected one socket, found %lld\n", qlonglong(sockets.size()));
        slot.setClient(nullptr);
        return std::nullopt;
    }
    watch.fd = sockets.first()->socketDescriptor();
    QCoreApplication::instance()->installEventFilter(&watch);
    int ourDeliveries = 0;
    double ourFirst = -1;
    double ourLast = -1;
    QObject::connect(&hub, &Hub::changed, [&] {
        const double delivered = (void(hub.cards()), nowMs());
        ourFirst = watch.first < 0 ? -1 : delivered - watch.first;
        ourLast = watch.last < 0 ? -1 : delivered - watch.last;
        watch.clear();
        ++ourDeliveries;
    });

    JsClient js;
    const auto stopAll = [&] {
        js.stop();
        QCoreApplication::instance()->removeEventFilter(&watch);
        slot.setClient(nullptr);
    };
    if (!js.start(server.httpBase(), token) || !waitFor([&] { return !js.lines.empty(); }, 120000)
        || js.lines.front().value(QStringLiteral("cards")).toInt() != count) {
        std::fprintf(stderr, "the JavaScript client did not get %d cards\n", count);
        stopAll();
        return std::nullopt;
    }
    const QString jsSession = sessionOtherThan(server, ourSession);
    if (ourSession.isEmpty() || jsSession.isEmpty()) {
        std::fprintf(stderr, "could not tell the two sessions apart\n");
        stopAll();
        return std::nullopt;
    }

    Samples ours;
    Samples theirs;
    const QString target = QStringLiteral("sp_bench%1").arg(count / 2, 5, 10, QLatin1Char('0'));
    bool pinned = false;
    for (int round = 0; round < 2 * rounds; ++round) {
        const bool oursTurn = round % 2 == 1;
        const QString held = oursTurn ? jsSession : ourSession;
        server.post(QStringLiteral("/_test/stall"),
            {{QStringLiteral("sessionId"), held}, {QStringLiteral("on"), true}});
        const int ourBefore = ourDeliveries;
        const size_t jsBefore = js.lines.size();
        watch.clear();
        pinned = !pinned;
        std::thread writer = postInBackground(server.port(), QStringLiteral("/_test/mutate"),
            {{QStringLiteral("path"), QStringLiteral("hub:setPinned")},
                {QStringLiteral("args"),
                    QJsonObject {{QStringLiteral("spaceId"), target}, {QStringLiteral("pinned"), pinned}}}});
        const bool arrived = waitFor(
            [&] { return oursTurn ? ourDeliveries > ourBefore : js.lines.size() > jsBefore; }, 120000);
        writer.join();
        if (!arrived) {
            std::fprintf(stderr, "round %d: no update\n", round);
            stopAll();
            return std::nullopt;
        }
        if (oursTurn) {
            ours.first.push_back(ourFirst);
            ours.last.push_back(ourLast);
        } else {
            theirs.first.push_back(js.lines.back().value(QStringLiteral("first")).toDouble());
            theirs.last.push_back(js.lines.back().value(QStringLiteral("last")).toDouble());
        }
        // Let the held client catch up before the next round.
        server.post(QStringLiteral("/_test/stall"),
            {{QStringLiteral("sessionId"), held}, {QStringLiteral("on"), false}});
        if (!waitFor(
                [&] { return oursTurn ? js.lines.size() > jsBefore : ourDeliveries > ourBefore; }, 120000))
            std::fprintf(stderr, "round %d: the held client did not catch up\n", round);
        watch.clear();
    }
    stopAll();
    const auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return QStringLiteral("%1 ms (%2–%3)")
            .arg(v[v.size() / 2], 0, 'f', 2)
            .arg(v.front(), 0, 'f', 2)
            .arg(v.back(), 0, 'f', 2);
    };
    std::printf("%6d cards, from the frame's last bytes: this client %s, JavaScript %s\n", count,
        qPrintable(spread(ours.last)), qPrintable(spread(theirs.last)));
    std::printf("%6d cards, from its first bytes:      this client %s, JavaScript %s\n", count,
        qPrintable(spread(ours.first)), qPrintable(spread(theirs.first)));
    return Figures {median(ours.last), median(theirs.last), median(ours.first), median(theirs.first)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int rounds = 21;
    QList<int> counts {1000, 10000};
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--counts")) {
            counts.clear();
            for (const QString &n : args[++i].split(QLatin1Char(',')))
                counts.append(n.toInt());
        }
    }
    if (!setUpJsClient()) {
        std::fprintf(stderr, "npm ci in Tests/Bench/jsclient failed\n");
        return 1;
    }
    const QHash<int, double> goals {{1000, 50}, {10000, 50}};
    std::printf(
        "A live update of hub:overview, the frame read from the socket to the subscriber (medians of %d "
        "rounds each, turn about)\n",
        rounds);
    for (int count : std::as_const(counts)) {
        const auto figures = measure(count, rounds);
        if (!figures)
            return 1;
        const double goal = goals.value(count, 50);
        const double ratio = figures->ours > 0 ? figures->js / figures->ours : 0;
        const double wholeRatio = figures->oursWhole > 0 ? figures->jsWhole / figures->oursWhole : 0;
        std::printf("%6d cards: this client %.1f× faster from the last bytes (goal ≥ %g×)%s; %.1f× from the "
                    "first (the server's sending included)\n",
            count, ratio, goal, ratio >= goal ? "" : ", BELOW THE GOAL", wholeRatio);
        std::fflush(stdout);
    }
    return 0;
}
