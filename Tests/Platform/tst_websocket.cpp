// The sync client's own WebSocket against a loopback server that writes raw bytes: the upgrade,
// fragmented messages, control frames, and close frames with the codes and reasons as sent.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include "Platform/ConvexClient/WebSocket.h"

using namespace tarnu;
using namespace Qt::StringLiterals;

namespace {

// Builds one unmasked server frame whose first byte (FIN bit and opcode) is given as is; the
// single length byte only holds payloads of up to 125 bytes, so longer payloads go through
// longFrame.
QByteArray frame(quint8 first, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(first));
    // No mask bit is set, as frames from a server carry none, so the second byte is the payload
    // length alone.
    out.append(char(payload.size()));
    return out + payload;
}

// A frame with the 16- or 64-bit length form its payload needs.
QByteArray longFrame(quint8 first, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(first));
    // Length marker 126 announces a 16-bit big-endian length and 127 a 64-bit one; for example, a
    // 200-byte payload takes the 16-bit form and a 70000-byte payload the 64-bit form.
    if (payload.size() <= 0xFFFF) {
        out.append(char(126));
        char length[2];
        qToBigEndian(quint16(payload.size()), length);
        out.append(length, 2);
    } else {
        out.append(char(127));
        char length[8];
        qToBigEndian(quint64(payload.size()), length);
        out.append(length, 8);
    }
    return out + payload;
}

// A close frame (FIN plus opcode 8) whose payload is the status code in two big-endian bytes
// followed by the raw reason bytes; closeFrame(1000, "bye") yields a 5-byte payload.
QByteArray closeFrame(quint16 code, const QByteArray &reason)
{
    QByteArray payload(2, '\0');
    qToBigEndian(code, payload.data());
    return frame(0x88, payload + reason);
}

// Answers one upgrade (with a correct accept value unless told otherwise), then writes `frames`:
// with the answer, or when `slices` are given, after it in pieces of those sizes (the last one
// repeated), one piece a turn of the event loop.
class RawServer : public QObject {
public:
    // Listens on a port the system picks on loopback; url() reads that port back. The frames and
    // options are captured by value, because the handlers run long after the constructor's
    // arguments are gone.
    explicit RawServer(QByteArray frames, bool goodAccept = true, QList<int> slices = {})
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this, frames, goodAccept, slices] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, frames, goodAccept, slices] {
                const QByteArray bytes = socket->readAll();
                // The upgrade request may arrive over several reads, so bytes are gathered until
                // the blank line that ends the headers. m_upgraded is kept per server, so each
                // RawServer serves a single client.
                if (!m_upgraded) {
                    m_request += bytes;
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_upgraded = true;
                    QByteArray key;
                    // Splitting on '\n' leaves a trailing '\r' on each line; trimmed() drops it
                    // together with the space after the colon. The 18 skipped bytes are the header
                    // name "sec-websocket-key:".
                    for (const QByteArray &line : m_request.split('\n')) {
                        if (line.toLower().startsWith("sec-websocket-key:"))
                            key = line.mid(18).trimmed();
                    }
                    // A wrong accept value lets a test check that the client refuses the upgrade
                    // even though frames follow.
                    const QByteArray accept = goodAccept ? sync::WebSocket::acceptFor(key) : "wrong";
                    // Without slices, the frames go out in the same write as the 101 response, so
                    // the client must handle frame bytes that arrive in the same read as the
                    // response headers.
                    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                  "Upgrade\r\nSec-WebSocket-Accept: "
                        + accept + "\r\n\r\n" + (slices.isEmpty() ? frames : QByteArray()));
                    if (!slices.isEmpty())
                        writeSlices(socket, frames, slices, 0);
                    return;
                }
                // Everything the client sends after the upgrade (pongs, close frames) is kept so
                // tests can inspect its bytes.
                fromClient += bytes;
            });
        });
    }
    QUrl url() const { return QUrl(u"ws://127.0.0.1:%1/api/sync"_s.arg(m_server.serverPort())); }
    const QByteArray &request() const { return m_request; }

    QByteArray fromClient;

private:
    // Sends the next piece, then schedules the rest; slices.value(i, slices.last()) repeats the
    // last size once the list runs out, so {5, 3, 70001, 9, 2, 4000} sends 5, 3, 70001, 9 and 2
    // bytes, then 4000-byte pieces until nothing is left.
    static void writeSlices(QTcpSocket *socket, QByteArray rest, QList<int> slices, int i)
    {
        if (rest.isEmpty())
            return;
        const int size = slices.value(i, slices.last());
        socket->write(rest.left(size));
        socket->flush();
        // A timer with the socket as context gives the client a turn of the event loop between
        // pieces, and it is dropped if the socket is destroyed first.
        QTimer::singleShot(1, socket, [=] { writeSlices(socket, rest.mid(size), slices, i + 1); });
    }

    QTcpServer m_server;
    QByteArray m_request;
    bool m_upgraded = false;
};

} // namespace

class WebSocketTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsMessagesAndCloseFramesAsSent_data()
    {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("overloaded") << closeFrame(1013, "SubscriptionsWorkerFullError")
                                    << QList<QByteArray> {} << 1013 << u"SubscriptionsWorkerFullError"_s;
        QTest::newRow("restarting") << closeFrame(1012, "") << QList<QByteArray> {} << 1012 << QString();
        // A close frame with an empty payload carries no status, and the client reports it as 1005
        // with no reason.
        QTest::newRow("no status") << frame(0x88, {}) << QList<QByteArray> {} << 1005 << QString();
        // The ping interleaved with a fragmented text message must not break the reassembly; the
        // client joins the two pieces into one message and answers the ping.
        QTest::newRow("fragmented, a ping between the pieces")
            << frame(0x01, "{\"a\":") + frame(0x89, "p") + frame(0x80, "1}") + closeFrame(1000, "bye")
            << QList<QByteArray> {"{\"a\":1}"} << 1000 << u"bye"_s;
        // The second byte 0x81 sets the mask bit with a 1-byte payload, followed by a 4-byte key
        // and the payload, 7 bytes in all. A masked server frame ends the connection with 1006.
        QTest::newRow("masked by the server") << QByteArray("\x81\x81"
                                                            "abcd"
                                                            "x",
            7) << QList<QByteArray> {} << 1006 << u"Malformed frame"_s;
        QTest::newRow("continuation without a start")
            << frame(0x80, "x") << QList<QByteArray> {} << 1006 << u"Unexpected continuation"_s;
        QTest::newRow("close reason not UTF-8")
            << closeFrame(1011, "\xff") << QList<QByteArray> {} << 1006 << u"Close reason is not UTF-8"_s;
        // 40 bytes exceeds the 32-byte limit set in the test below, while the 7-byte message of
        // the fragmented row stays under it.
        QTest::newRow("too large") << frame(0x81, QByteArray(40, 'x')) << QList<QByteArray> {} << 1006
                                   << u"Message too large"_s;
    }
    void readsMessagesAndCloseFramesAsSent()
    {
        QFETCH(QByteArray, frames);
        QFETCH(QList<QByteArray>, texts);
        QFETCH(int, code);
        QFETCH(QString, reason);
        RawServer server(frames);
        sync::WebSocket socket;
        // The limit is chosen so that only the "too large" row exceeds it.
        socket.setMaxAllowedIncomingMessageSize(32);
        QList<QByteArray> got;
        connect(&socket, &sync::WebSocket::textMessageReceived, this,
            [&got](const QByteArray &text) { got.append(text); });
        QSignalSpy connected(&socket, &sync::WebSocket::connected);
        QSignalSpy ended(&socket, &sync::WebSocket::disconnected);
        QNetworkRequest request(server.url());
        request.setRawHeader("Convex-Client", "tarnu-desktop-1.0.0");
        socket.open(request);
        // disconnected marks the end of every row, whether the server closed the connection or the
        // client gave up on a bad frame.
        QTRY_COMPARE(ended.count(), 1);
        // Even rows that end in 1006 see connected once, because the upgrade itself succeeds
        // before the bad frame arrives.
        QCOMPARE(connected.count(), 1);
        // The path of the ws URL becomes the target of the GET request line.
        QVERIFY(server.request().startsWith("GET /api/sync HTTP/1.1\r\n"));
        QVERIFY(server.request().contains("\r\nConvex-Client: tarnu-desktop-1.0.0\r\n"));
        QCOMPARE(got, texts);
        QCOMPARE(socket.closeCode(), code);
        QCOMPARE(socket.closeReason(), reason);
        // Only this row sends a ping, so only here must the server have received a pong.
        if (QByteArray(QTest::currentDataTag()).startsWith("fragmented")) {
            // The ping was answered: a masked pong carrying its payload.
            QTRY_VERIFY(server.fromClient.size() >= 7);
            // Pong layout: 0x8A is FIN plus the pong opcode, 0x81 is the mask bit with length 1,
            // bytes 2 to 5 are the mask key, and byte 6 is the payload XORed with the first key
            // byte.
            QCOMPARE(quint8(server.fromClient.at(0)), quint8(0x8A));
            QCOMPARE(quint8(server.fromClient.at(1)), quint8(0x81));
            QCOMPARE(char(server.fromClient.at(6) ^ server.fromClient.at(2)), 'p');
        }
    }

    // A large message comes in many reads: headers cut between reads, 16- and 64-bit lengths,
    // continuation frames and a ping between them, each payload read where it belongs.
    void assemblesALargeMessageReadInPieces_data()
    {
        QTest::addColumn<QList<int>>("slices");
        QTest::newRow("a byte at a time, then 64 KB") << QList<int> {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 65536};
        // Cuts fall inside the first frame's 10-byte header (5 then 3 bytes), and the later pieces
        // cut through the headers that follow.
        QTest::newRow("cut inside every header") << QList<int> {5, 3, 70001, 9, 2, 4000};
        // One piece larger than all the frames, so everything arrives in as few reads as the
        // socket gives.
        QTest::newRow("all at once") << QList<int> {1 << 24};
    }
    // The same, each payload read where it belongs, and a long message in several frames handed
    // on as its pieces when the reader puts them together itself.
    void assemblesALargeMessageReadInPieces()
    {
        QFETCH(QList<int>, slices);
        // Each slicing runs twice: once with the long message delivered whole, once with it handed
        // on in pieces.
        for (const bool asPieces : {false, true}) {
            QByteArray text;
            // Builds at least 300000 bytes of text, so the message needs 64-bit length frames.
            for (int i = 0; text.size() < 300000; ++i)
                text += "{\"n\":" + QByteArray::number(i) + "},";
            const QByteArray small = "{\"small\":true}";
            // A 70000-byte first frame (64-bit length), a ping, a 200-byte continuation (16-bit
            // length), and a final continuation with the rest (64-bit length). A small
            // single-frame message and a close frame follow.
            const QByteArray frames = longFrame(0x01, text.left(70000)) + frame(0x89, "p")
                + longFrame(0x00, text.mid(70000, 200)) + longFrame(0x80, text.mid(70200))
                + frame(0x81, small) + closeFrame(1000, "bye");
            RawServer server(frames, true, slices);
            sync::WebSocket socket;
            if (asPieces)
                socket.setPiecesFrom(100000);
            QList<QByteArray> got;
            QList<QList<QByteArray>> pieces;
            connect(&socket, &sync::WebSocket::textMessageReceived, this,
                [&got](const QByteArray &message) { got.append(message); });
            connect(&socket, &sync::WebSocket::textPiecesReceived, this,
                [&pieces](const QList<QByteArray> &parts) { pieces.append(parts); });
            QSignalSpy ended(&socket, &sync::WebSocket::disconnected);
            socket.open(QNetworkRequest(server.url()));
            // The longer timeout leaves room for the byte-at-a-time row, which sends each piece on
            // its own timer turn.
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
            if (asPieces) {
                QCOMPARE(pieces.size(), 1);
                QCOMPARE(pieces[0].size(), 3);
                QVERIFY(pieces[0].join() == text);
                QCOMPARE(got, QList<QByteArray> {small});
            } else {
                QVERIFY(pieces.isEmpty());
                QCOMPARE(got.size(), 2);
                QVERIFY(got[0] == text);
                QCOMPARE(got[1], small);
            }
            QCOMPARE(socket.closeCode(), 1000);
            QCOMPARE(socket.closeReason(), u"bye"_s);
        }
    }

    void refusesAnUpgradeWithTheWrongAcceptValue()
    {
        // The frame is written along with the bad 101 response; the client must not deliver it.
        RawServer server(frame(0x81, "{}"), false);
        sync::WebSocket socket;
        QSignalSpy connected(&socket, &sync::WebSocket::connected);
        QSignalSpy messages(&socket, &sync::WebSocket::textMessageReceived);
        QSignalSpy ended(&socket, &sync::WebSocket::disconnected);
        socket.open(QNetworkRequest(server.url()));
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(connected.count(), 0);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(socket.closeCode(), sync::WebSocket::kAbnormal);
    }
};

QTEST_GUILESS_MAIN(WebSocketTest)
#include "tst_websocket.moc"
