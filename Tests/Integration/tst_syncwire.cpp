// tarnu-devserver's sync endpoint on the wire, held to what the hosted backend does: it refuses
// what the backend refuses, pings and cuts off silent clients, and sends large transitions to
// browser clients in chunks.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpSocket>
#include <QtTest>

#include "DevServer/DevServerHarness.h"

using namespace tarnu::testing;
using namespace Qt::StringLiterals;

namespace {

// Sends a WebSocket upgrade for `path` and returns the status code of the answer (0: none).
int upgradeStatus(quint16 port, const QByteArray &path, const QByteArray &clientHeader)
{
    // Uses a blocking socket, so it needs no event loop and no WebSocket library.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // 0 also stands for a server that cannot be reached within 5 s.
    if (!socket.waitForConnected(5000))
        return 0;
    // The request is written by hand, so a test can leave the client header out or send one in any
    // form.
    QByteArray request = "GET " + path
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    // Only a null array leaves the header out; an empty, non-null one would send the header with
    // no value.
    if (!clientHeader.isNull())
        request += "Convex-Client: " + clientHeader + "\r\n";
    // The blank line ends the headers.
    socket.write(request + "\r\n");
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    // Reads until the status line is complete, for at most 5 s.
    while (!answer.contains("\r\n") && timer.elapsed() < 5000) {
        // Stops early if the server closes and no more data comes.
        if (!socket.waitForReadyRead(100) && socket.state() != QAbstractSocket::ConnectedState)
            break;
        answer += socket.readAll();
    }
    // For "HTTP/1.1 101 Switching Protocols", mid(9, 3) is "101", so the result is 101; anything
    // else gives 0.
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

} // namespace

class SyncWireTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each message lacks something the hosted backend requires: args for a mutation or action, or
    // a token for user authentication.
    void refusesMessagesTheBackendRefuses_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("mutation without args")
            << QByteArray(R"({"type":"Mutation","requestId":0,"udfPath":"demo:increment"})");
        QTest::newRow("action without args")
            << QByteArray(R"({"type":"Action","requestId":0,"udfPath":"demo:echo"})");
        QTest::newRow("user authentication without a token")
            << QByteArray(R"({"type":"Authenticate","tokenType":"User","baseVersion":0})");
    }
    void refusesMessagesTheBackendRefuses()
    {
        QFETCH(QByteArray, message);
        DevServerProcess server;
        QVERIFY(server.start());
        SyncSocket socket;
        QVERIFY(socket.open(server.syncUrl()));
        // The session is connected first, so the refusal is about the message, not the connection.
        socket.connectSession();
        socket.sendText(QString::fromUtf8(message));
        // Skips the server's pings to reach its answer.
        const auto answer = socket.nextNonPing();
        QVERIFY(answer);
        QCOMPARE(answer->value(QStringLiteral("type")).toString(), QStringLiteral("FatalError"));
        // After the FatalError the server closes the socket, and nothing runs: no mutation is
        // counted.
        QVERIFY(socket.waitClosed());
        QCOMPARE(server.get(QStringLiteral("/_test/state")).value(QStringLiteral("mutationsRun")).toInt(), 0);
    }

    void upgradeMustNameASemanticVersion_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("header"); // null: none sent
        QTest::addColumn<int>("status");
        // A client header must end in a three-part version, and may have a pre-release tag; a
        // version in the path must be three parts with no leading zero.
        QTest::newRow("no header") << "/api/sync"_ba << QByteArray() << 101;
        QTest::newRow("named and versioned") << "/api/sync"_ba
                                             << "tarnu-desktop-1.2.3"_ba << 101;
        QTest::newRow("pre-release") << "/api/sync"_ba
                                     << "rust-0.10.4-rc.1"_ba << 101;
        QTest::newRow("header without a version") << "/api/sync"_ba
                                                  << "tarnu-desktop"_ba << 400;
        QTest::newRow("header with a short version") << "/api/sync"_ba
                                                     << "tarnu-1.2"_ba << 400;
        QTest::newRow("versioned path") << "/api/1.45.0/sync"_ba << QByteArray() << 101;
        QTest::newRow("path version not semantic") << "/api/latest/sync"_ba << QByteArray() << 400;
        QTest::newRow("path version too short") << "/api/1.45/sync"_ba << QByteArray() << 400;
        QTest::newRow("path version with a leading zero") << "/api/01.2.3/sync"_ba << QByteArray() << 400;
    }
    void upgradeMustNameASemanticVersion()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        DevServerProcess server;
        QVERIFY(server.start());
        QCOMPARE(upgradeStatus(server.port(), path, header), status);
    }

    void pingsAndCutsOffSilentClients()
    {
        DevServerProcess server;
        // Pings every 50 ms and an idle cut after 600 ms, so the test ends in well under a second.
        QVERIFY(server.start({QStringLiteral("--socket-ping-interval"), QStringLiteral("50"),
            QStringLiteral("--idle-timeout"), QStringLiteral("600")}));

        // A client that answers the pings (as QWebSocket does by itself) stays.
        SyncSocket answering;
        QVERIFY(answering.open(server.syncUrl()));
        QSignalSpy pongs(&answering.socket(), &QWebSocket::pong);
        answering.connectSession();

        // One that upgrades and then says nothing, not even pongs, is cut off.
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(silent.waitForConnected(5000));
        // A raw upgrade with no WebSocket library behind it, so nothing ever answers the pings.
        silent.write(
            "GET /api/sync HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QByteArray received;
        QElapsedTimer timer;
        timer.start();
        // Loops until the server cuts the socket or 5 s pass; processEvents keeps the answering
        // client's socket served meanwhile.
        while (silent.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000) {
            silent.waitForReadyRead(20);
            received += silent.readAll();
            QCoreApplication::processEvents();
        }
        QCOMPARE(silent.state(), QAbstractSocket::UnconnectedState);
        // End of the HTTP answer; the WebSocket frames follow it.
        const qsizetype head = received.indexOf("\r\n\r\n");
        QVERIFY(received.startsWith("HTTP/1.1 101") && head > 0);
        // Ping frames (opcode 9, empty) came before the cut.
        QVERIFY(received.mid(head + 4).startsWith("\x89\x00"_ba));

        // The client that answers pings stays open past the silent one's cut.
        QVERIFY(!answering.waitClosed(200));
        // Only the answering client's session is on the server; the silent one never sent one.
        QCOMPARE(
            server.get(QStringLiteral("/_test/state")).value(QStringLiteral("sessions")).toArray().size(), 1);
    }

    void largeTransitionsReachBrowserClientsInChunks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("chunked");
        // Only a path whose version is recent enough gets chunks; an older version or no version
        // gets the whole transition at once.
        QTest::newRow("versioned path") << QStringLiteral("/api/1.45.0/sync") << true;
        QTest::newRow("before chunks existed") << QStringLiteral("/api/1.27.0/sync") << false;
        QTest::newRow("unversioned path") << QStringLiteral("/api/sync") << false;
    }
    void largeTransitionsReachBrowserClientsInChunks()
    {
        QFETCH(QString, path);
        QFETCH(bool, chunked);
        DevServerProcess server;
        // Chunks of 64 bytes, so even the counter's small transition is split.
        QVERIFY(server.start({QStringLiteral("--transition-chunk-bytes"), QStringLiteral("64")}));
        SyncSocket socket;
        QVERIFY(socket.open(server.syncUrl(path)));
        socket.connectSession();
        socket.subscribe(0,
            QJsonArray {QJsonObject {{QStringLiteral("queryId"), 0},
                {QStringLiteral("udfPath"), QStringLiteral("demo:counter")},
                {QStringLiteral("args"),
                    QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("c")}}}}}});

        QJsonObject transition;
        if (chunked) {
            QString text;
            QString id;
            // Reassembles the parts, checking that they come in order, that all share the first
            // part's transitionId, that each is at most 64 UTF-8 bytes, and that the total is more
            // than one.
            for (int part = 0;; ++part) {
                const auto chunk = socket.nextNonPing();
                QVERIFY(chunk);
                QCOMPARE(chunk->value(QStringLiteral("type")).toString(), QStringLiteral("TransitionChunk"));
                QCOMPARE(chunk->value(QStringLiteral("partNumber")).toInt(), part);
                if (part == 0)
                    id = chunk->value(QStringLiteral("transitionId")).toString();
                QCOMPARE(chunk->value(QStringLiteral("transitionId")).toString(), id);
                QVERIFY(chunk->value(QStringLiteral("chunk")).toString().toUtf8().size() <= 64);
                text += chunk->value(QStringLiteral("chunk")).toString();
                const int total = chunk->value(QStringLiteral("totalParts")).toInt();
                QVERIFY(total > 1);
                // The last part is the one numbered totalParts - 1.
                if (part + 1 == total)
                    break;
            }
            // The joined text must parse as one whole transition.
            transition = QJsonDocument::fromJson(text.toUtf8()).object();
        } else {
            // Without chunks, the transition is the next message that is not a ping.
            transition = socket.nextNonPing().value_or(QJsonObject());
        }
        QCOMPARE(transition.value(QStringLiteral("type")).toString(), QStringLiteral("Transition"));
        // Its first modification is the update for the subscribed query.
        QCOMPARE(modification(transition, 0).value(QStringLiteral("type")).toString(),
            QStringLiteral("QueryUpdated"));
    }
};

QTEST_GUILESS_MAIN(SyncWireTest)
#include "tst_syncwire.moc"
