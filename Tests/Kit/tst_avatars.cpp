// Avatars: when a picture is fetched, what is drawn, the ring, the stack, and the loader's limits.
#include <QtTest>

#include <QApplication>
#include <QBuffer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "Support/Waits.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/AvatarImages.h"
#include "Tarnu/Kit/AvatarStack.h"
#include "TarnuCore/Presence.h"

#include "KitFixture.h"

using namespace tarnu;
using namespace Qt::StringLiterals;

namespace {

// A loopback HTTP server answering every request with one canned response.
class OneShotServer : public QTcpServer {
public:
    QByteArray response;
    int requests = 0;

    OneShotServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    s->write(response);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString &path = QStringLiteral("/a.png")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    void respond(
        const QByteArray &body, const QByteArray &extraHeaders = {}, const QByteArray &status = "200 OK")
    {
        response = "HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
    }
};

QByteArray png(QColor color, QSize size = {8, 8})
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

QByteArray encoded(QImage image, const char *format)
{
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The smallest GIF: one white pixel (Qt reads GIFs but cannot write them).
const QByteArray kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00"
                      "\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
    43);

// A GIF of `screen` with a frame on each rectangle, each frame's data one white pixel.
QByteArray gif(QSize screen, const QList<QRect> &frames)
{
    QByteArray out("GIF89a");
    const auto number = [&out](int n) {
        out += char(n & 0xff);
        out += char((n >> 8) & 0xff);
    };
    number(screen.width());
    number(screen.height());
    out += QByteArray("\x80\x00\x00\xff\xff\xff\x00\x00\x00", 9); // two colours
    for (const QRect &frame : frames) {
        out += ',';
        number(frame.x());
        number(frame.y());
        number(frame.width());
        number(frame.height());
        out += QByteArray("\x00\x02\x02\x44\x01\x00", 6);
    }
    return out + ';';
}

QColor centre(Avatar &a)
{
    const QImage img = a.grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 8 * 7 - 1);
}

} // namespace

class AvatarsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
    }

    void pictureIsFetchedOnlyForRealSafeAddresses_data()
    {
        QTest::addColumn<std::optional<QString>>("url");
        QTest::addColumn<bool>("load");
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("https") << std::optional<QString>("https://img.example.com/u/1.png") << true;
        QTest::newRow("placeholder") << std::optional<QString>(
            "https://img.example.com/eyJ0eXBlIjoiZGVmYXVsdCI?x")
                                     << false;
        QTest::newRow("placeholder marker in lower case is real")
            << std::optional<QString>("https://img.example.com/eyj0exblijoizgvmyxvsdci") << true;
        QTest::newRow("does not parse") << std::optional<QString>("https://exa mple.com/%zz") << false;
        QTest::newRow("no scheme") << std::optional<QString>("img.example.com/1.png") << false;
        QTest::newRow("plain http elsewhere")
            << std::optional<QString>("http://img.example.com/1.png") << false;
        QTest::newRow("http loopback") << std::optional<QString>("http://127.0.0.1:8187/1.png") << true;
        QTest::newRow("http localhost") << std::optional<QString>("http://localhost/1.png") << true;
        QTest::newRow("file") << std::optional<QString>("file:///etc/passwd") << false;
        QTest::newRow("data") << std::optional<QString>("data:image/png;base64,AAAA") << false;
    }
    void pictureIsFetchedOnlyForRealSafeAddresses()
    {
        QFETCH(std::optional<QString>, url);
        QFETCH(bool, load);
        QCOMPARE(AvatarImages::shouldLoad(url), load);
    }

    void ringIsThickerAboveTwentyPoints()
    {
        QCOMPARE(Avatar::ringWidth(20), 1.0);
        QCOMPARE(Avatar::ringWidth(20.5), 1.5);
        QCOMPARE(Avatar::ringWidth(12), 1.0);
    }

    void discAndInitialsWithoutPicture()
    {
        Avatar a(QStringLiteral("Leila Hassan"), std::nullopt, {.diameter = 40});
        QCOMPARE(a.size(), QSize(40, 40));
        const QImage img = a.grab().toImage();
        // Presence colour inside, transparent corners, the raised ring at the very edge.
        QCOMPARE(img.pixelColor(6, 20).rgb(), Colors::rgb(Presence::color(u"Leila Hassan")).rgb());
        QCOMPARE(qAlpha(img.pixel(1, 1)), 0);
        const QColor ring = img.pixelColor(20, 0);
        QVERIFY(ring.red() > 0xF4 && ring.green() > 0xF4 && ring.blue() > 0xF4);
        QCOMPARE(img.pixelColor(20, 2).rgb(), Colors::rgb(Presence::color(u"Leila Hassan")).rgb());
        // Initials in the light presence foreground somewhere in the middle.
        bool foreground = false;
        for (int x = 10; x < 30; ++x)
            for (int y = 12; y < 30; ++y)
                foreground
                    |= img.pixelColor(x, y).rgb() == Colors::rgb(Tokens::presenceLightForeground).rgb();
        QVERIFY(foreground);
    }

    void stackShowsTheFirstFourOverlapping()
    {
        QList<JSON> people;
        for (int i = 0; i < 6; ++i)
            people << JSON::object({{QStringLiteral("name"), JSON(QStringLiteral("P%1").arg(i))},
                {QStringLiteral("imageUrl"), JSON(QStringLiteral("https://x.example/%1").arg(i))}});
        AvatarStack stack(people, {.diameter = 24});
        QCOMPARE(stack.avatars().size(), 4);
        QCOMPARE(stack.avatars().at(3)->name(), QStringLiteral("P3"));
        QCOMPARE(stack.avatars().at(0)->url(), std::optional<QString>("https://x.example/0"));
        QCOMPARE(AvatarStack::stackWidth(4, 24), 74.4);
        QCOMPARE(stack.width(), 75);
        // Left to right, each 16.8 after the previous; later ones lie on top.
        QCOMPARE(stack.avatars().at(1)->x(), 17);
        QVERIFY(stack.children().indexOf(stack.avatars().at(3))
            > stack.children().indexOf(stack.avatars().at(0)));
        // Mirrored in right-to-left: the first avatar at the right end.
        stack.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(stack.avatars().at(0)->geometry().right(), stack.width() - 1);
    }

    void stackEntriesThatAreNotPeopleShowAnEmptyName()
    {
        AvatarStack stack(
            {JSON(42), JSON::object({{QStringLiteral("name"), JSON(7)}}), JSON()}, {.diameter = 20});
        QCOMPARE(stack.avatars().size(), 3);
        for (Avatar *a : stack.avatars()) {
            QCOMPARE(a->name(), QString());
            QCOMPARE(a->url(), std::optional<QString>());
        }
        AvatarStack none({}, {.diameter = 20});
        QCOMPARE(none.width(), 0);
    }

    void pictureCoversTheInitialsOnceLoaded()
    {
        OneShotServer server;
        server.respond(png(Qt::red));
        Avatar a(QStringLiteral("Omar Farouk"), server.url(), {.diameter = 32});
        a.show();
        QTRY_VERIFY(a.hasImage());
        QCOMPARE(centre(a).rgb(), QColor(Qt::red).rgb());
    }

    void refusedPicturesKeepTheInitials_data()
    {
        QTest::addColumn<QByteArray>("response");
        const QByteArray huge(AvatarImages::kMaxBytes + 10, 'x');
        QTest::newRow("over the byte cap") << ("HTTP/1.1 200 OK\r\nContent-Length: "
            + QByteArray::number(huge.size()) + "\r\nConnection: close\r\n\r\n" + huge);
        QTest::newRow("not found") << QByteArray(
            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        QTest::newRow("not a picture")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
        QTest::newRow("redirect to plain http elsewhere")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://img.example.com/x.png\r\nContent-Length: "
                          "0\r\nConnection: close\r\n\r\n");
        QImage wide(AvatarImages::kMaxSide + 1, 1, QImage::Format_Mono);
        wide.fill(0);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        wide.save(&buffer, "PNG");
        QTest::newRow("more pixels than allowed") << ("HTTP/1.1 200 OK\r\nContent-Length: "
            + QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n" + bytes);
        // Vector and container formats are never decoded, however small they say they are.
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                               "<rect width='16' height='16' fill='red'/></svg>";
        QTest::newRow("svg") << ("HTTP/1.1 200 OK\r\nContent-Type: image/svg+xml\r\nContent-Length: "
            + QByteArray::number(svg.size()) + "\r\nConnection: close\r\n\r\n" + svg);
        const QByteArray ico = encoded(QImage(16, 16, QImage::Format_ARGB32), "ICO");
        QTest::newRow("icon") << ("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(ico.size())
            + "\r\nConnection: close\r\n\r\n" + ico);
    }
    void refusedPicturesKeepTheInitials()
    {
        QFETCH(QByteArray, response);
        OneShotServer server;
        server.response = response;
        AvatarImages loader;
        bool answered = false;
        QImage got;
        QObject context;
        loader.load(QUrl(server.url(QStringLiteral("/%1").arg(QTest::currentDataTag()).replace(' ', '_'))),
            &context, [&](const QImage &img) {
                answered = true;
                got = img;
            });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QVERIFY(got.isNull());
    }

    void onlyRasterPicturesAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << png(Qt::red) << "png"_ba;
        QTest::newRow("jpeg") << encoded(QImage(8, 8, QImage::Format_RGB32), "JPEG") << "jpeg"_ba;
        QTest::newRow("gif") << kGif << "gif"_ba;
        QTest::newRow("svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>"_ba
                             << ""_ba;
        QTest::newRow("svg behind a png name") << "<?xml version='1.0'?><svg/>"_ba
                                               << ""_ba;
        QTest::newRow("bmp") << encoded(QImage(8, 8, QImage::Format_RGB32), "BMP") << ""_ba;
        QTest::newRow("truncated png header") << "\x89PNG"_ba
                                              << ""_ba;
    }
    void onlyRasterPicturesAreDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QCOMPARE(AvatarImages::pictureFormat(bytes), format);
        const std::atomic<bool> go(false);
        QCOMPARE(AvatarImages::decodePicture(bytes, go).isNull(), format.isEmpty());
    }

    void declaredSizeDecidesBeforeDecoding_data()
    {
        // Thin pictures: a small file whose decode would otherwise succeed, so only the check of
        // the size the header declares can refuse it.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("at the limit, wide") << QSize(AvatarImages::kMaxSide, 32) << true;
        QTest::newRow("one past, wide") << QSize(AvatarImages::kMaxSide + 1, 32) << false;
        QTest::newRow("one past, tall") << QSize(32, AvatarImages::kMaxSide + 1) << false;
    }
    void declaredSizeDecidesBeforeDecoding()
    {
        QFETCH(QSize, size);
        QFETCH(bool, decoded);
        const std::atomic<bool> go(false);
        QCOMPARE(!AvatarImages::decodePicture(png(Qt::red, size), go).isNull(), decoded);
    }

    void aFrameLargerThanItsPictureIsHeldToTheCaps()
    {
        // A GIF whose screen is wider than the cap around a 1×1 frame: its reader declares the
        // frame's size, which passes the check, and decodes to the screen's.
        QByteArray gif = kGif;
        for (const quint16 width : {quint16(AvatarImages::kMaxSide + 1), quint16(8193)}) {
            gif[6] = char(width & 0xff); // the screen's width
            gif[7] = char(width >> 8);
            const std::atomic<bool> go(false);
            const QImage image = AvatarImages::decodePicture(gif, go);
            QVERIFY(
                image.width() <= AvatarImages::kDecodedSide && image.height() <= AvatarImages::kDecodedSide);
            QVERIFY(image.isNull());
        }
    }

    // Pictures whose decode would take far more memory and time than their size says: refused
    // before anything is decoded, by every size the decoder would work at.
    void hostilePicturesAreRefusedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoded");
        const int cap = AvatarImages::kMaxSide;
        // 44 bytes whose reader declares 513×256, while the decoder fills a 513×59,393 screen.
        QTest::newRow("tall screen around a wide frame") << QByteArray::fromHex(
            "474946383961010201e8800000ffffff00000021f90401000000002c00000000015200"
            "01000002024401003b") << false;
        QTest::newRow("frames within the caps")
            << gif({cap, 32}, {{0, 0, 1, 1}, {cap - 1, 31, 1, 1}}) << true;
        // A GIF is decoded whole, at its full size, in one go: held to a pixel budget too.
        const int whole = int(AvatarImages::kMaxWholePixels / 1024);
        QTest::newRow("screen at the pixel budget") << gif({1024, whole}, {{0, 0, 1, 1}}) << true;
        QTest::newRow("screen past the pixel budget") << gif({1024, whole + 1}, {{0, 0, 1, 1}}) << false;
        QTest::newRow("frames reaching past the pixel budget together")
            << gif({1024, 1}, {{0, 0, 1, 1}, {0, whole, 1, 1}}) << false;
        QTest::newRow("first frame past the screen and the cap")
            << gif({1, 1}, {{0, 0, cap + 1, 1}}) << false;
        QTest::newRow("a later frame past the cap")
            << gif({1, 1}, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 60000}}) << false;
        QTest::newRow("a frame placed past the cap") << gif({1, 1}, {{cap, 0, 1, 1}}) << false;
        QTest::newRow("a frame after an extension") << gif({1, 1}, {}).chopped(1)
                + QByteArray("!\xfe\x02hi\x00", 6) + gif({1, 1}, {{0, 0, 1, 1}}).mid(19)
                                                    << true;
        QTest::newRow("blocks not laid out as a GIF's")
            << gif({1, 1}, {{0, 0, 1, 1}}).chopped(1) + "x" + gif({1, 1}, {{0, 0, 1, 1}}).mid(19) << false;
    }
    void hostilePicturesAreRefusedBeforeDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoded);
        const std::atomic<bool> go(false);
        QCOMPARE(!AvatarImages::decodePicture(bytes, go).isNull(), decoded);
    }

    void decodeCalledOffStopsWorking()
    {
        // The worker reads through a device that fails once the decode is called off, so a
        // decode past its time limit ends instead of running on.
        const QByteArray bytes = png(Qt::red, {64, 64});
        const std::atomic<bool> stopped(true);
        QVERIFY(AvatarImages::decodePicture(bytes, stopped).isNull());
    }

    void aStalledTransferGivesUpAndKeepsTheInitials()
    {
        // A server that starts a picture and never finishes it.
        OneShotServer server;
        server.response = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n"
            + png(Qt::red).left(10);
        QList<QTcpSocket *> held;
        server.disconnect();
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                held << s;
                connect(s, &QTcpSocket::readyRead, s, [&server, s] {
                    s->readAll();
                    s->write(server.response);
                });
            }
        });
        AvatarImages loader;
        loader.transferTimeoutMs = 300;
        bool answered = false;
        QImage got;
        QObject context;
        loader.load(QUrl(server.url()), &context, [&](const QImage &img) {
            answered = true;
            got = img;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
        QVERIFY(got.isNull());
    }

    void aDrippingHostIsCutOffAndNotAskedAgain()
    {
        // A host that sends a byte at a time, each well within the transfer timeout, forever.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        QStringList asked; // the path of each request, in the order they came
        QTimer drip;
        QList<QPointer<QTcpSocket>> held;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                held << s;
                connect(s, &QTcpSocket::readyRead, &server, [&asked, s] {
                    const QByteArray request = s->readAll();
                    if (request.startsWith("GET "))
                        asked << QString::fromLatin1(request.split(' ').value(1));
                });
                s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n");
            }
        });
        connect(&drip, &QTimer::timeout, &server, [&] {
            for (QTcpSocket *s : held)
                if (s)
                    s->write("x");
        });
        drip.start(50);
        AvatarImages loader;
        loader.transferTimeoutMs = 300;
        loader.loadDeadlineMs = 600;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/drip.png").arg(server.serverPort()));
        QObject context;
        bool answered = false;
        QImage got(1, 1, QImage::Format_ARGB32);
        loader.load(url, &context, [&](const QImage &img) {
            answered = true;
            got = img;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
        QVERIFY(got.isNull());
        QCOMPARE(connections, 1);

        // The failed address is remembered: asked again, it answers without a request.
        answered = false;
        loader.load(url, &context, [&](const QImage &img) {
            answered = true;
            got = img;
        });
        QVERIFY(!answered); // never inside the call
        QTRY_VERIFY(answered);
        QVERIFY(got.isNull());
        // A picture of the same host asked for next reaches it, and nothing before it: had the
        // failed address been fetched again, that request would have come first.
        loader.load(QUrl(QStringLiteral("http://127.0.0.1:%1/next.png").arg(server.serverPort())), &context,
            [](const QImage &) {});
        QTRY_VERIFY(asked.contains(QStringLiteral("/next.png")));
        QCOMPARE(asked, QStringList({QStringLiteral("/drip.png"), QStringLiteral("/next.png")}));
        QCOMPARE(connections, 2);
    }

    // Pictures that come slowly never keep the others of their host waiting: not while places are
    // left, and not when slow ones have taken them all, and a picture's time limit counts from
    // when its request starts, not from when it was asked for.
    void slowPicturesNeverKeepOthersWaiting_data()
    {
        QTest::addColumn<int>("slow");
        QTest::newRow("six slow ones") << 6;
        QTest::newRow("eighteen slow ones, more than the places") << 18;
    }
    void slowPicturesNeverKeepOthersWaiting()
    {
        QFETCH(int, slow);
        // One host: pictures under /drip send a byte at a time, well within the transfer
        // timeout, and never end; the others come at once.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QPointer<QTcpSocket>> dripping;
        QHash<QByteArray, int> requests;
        const QByteArray picture = png(Qt::red);
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [&, s] {
                    const QByteArray request = s->readAll();
                    ++requests[request.mid(4, request.indexOf(' ', 4) - 4)];
                    if (request.startsWith("GET /drip")) {
                        s->write(
                            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n");
                        dripping << s;
                        return;
                    }
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                        + QByteArray::number(picture.size()) + "\r\nConnection: close\r\n\r\n" + picture);
                    s->disconnectFromHost();
                });
            }
        });
        QTimer drip;
        connect(&drip, &QTimer::timeout, &server, [&] {
            for (QTcpSocket *s : std::as_const(dripping))
                if (s)
                    s->write("x");
        });
        drip.start(50);

        AvatarImages loader;
        loader.transferTimeoutMs = 1000;
        loader.loadDeadlineMs = 5000;
        loader.slowAfterMs = 200;
        loader.callOffAfterMs = 600;
        QObject context;
        int slowAnswered = 0;
        const auto dripUrl = [&server](int i) {
            return QUrl(QStringLiteral("http://127.0.0.1:%1/drip-%2.png").arg(server.serverPort()).arg(i));
        };
        for (int i = 0; i < slow; ++i) {
            loader.load(dripUrl(i), &context, [&](const QImage &img) {
                QVERIFY(img.isNull());
                ++slowAnswered;
            });
        }
        QImage got;
        loader.load(QUrl(QStringLiteral("http://127.0.0.1:%1/a.png").arg(server.serverPort())), &context,
            [&](const QImage &img) { got = img; });
        // Well before the slow ones' deadline.
        QTRY_VERIFY_WITH_TIMEOUT(!got.isNull(), 3500);
        QTRY_COMPARE_WITH_TIMEOUT(slowAnswered, slow, 10000);
        QCOMPARE(requests.value("/a.png"), 1);
        // A picture called off to make place for others is not taken for a failed one: asked
        // again, it is fetched again.
        if (slow > AvatarImages::kHostLoadsInAll) {
            QCOMPARE(requests.value("/drip-0.png"), 1);
            loader.load(dripUrl(0), &context, [](const QImage &) {});
            QTRY_COMPARE(requests.value("/drip-0.png"), 2);
        }
    }

    void largePicturesAreDecodedSmall()
    {
        OneShotServer server;
        server.respond(png(Qt::blue, {1200, 600}));
        AvatarImages loader;
        QImage got;
        QObject context;
        loader.load(QUrl(server.url()), &context, [&](const QImage &img) { got = img; });
        QTRY_VERIFY(!got.isNull());
        QCOMPARE(got.size(), QSize(AvatarImages::kDecodedSide, AvatarImages::kDecodedSide / 2));
        // Asked again, it comes from memory.
        QImage again;
        loader.load(QUrl(server.url()), &context, [&](const QImage &img) { again = img; });
        QTRY_VERIFY(!again.isNull());
        QCOMPARE(server.requests, 1);
    }

    void answersForAGoneAvatarAreDropped()
    {
        OneShotServer server;
        server.respond(png(Qt::red));
        AvatarImages loader;
        bool called = false;
        {
            QObject context;
            loader.load(QUrl(server.url()), &context, [&](const QImage &) { called = true; });
        }
        QTRY_COMPARE(server.requests, 1);
        // The same picture asked for again is answered once the first load has ended: by then the
        // gone avatar's answer would have run.
        QObject live;
        QImage again;
        loader.load(QUrl(server.url()), &live, [&](const QImage &img) { again = img; });
        QTRY_VERIFY(!again.isNull());
        QVERIFY(!called);
    }
};

QTEST_MAIN(AvatarsTest)
#include "tst_avatars.moc"
