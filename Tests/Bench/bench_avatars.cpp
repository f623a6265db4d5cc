// What decoding an avatar's picture costs, for ordinary pictures, the largest each format may be,
// and hostile ones: a few bytes whose decoder would work at a far larger size than the reader
// declares. Per picture: the time of one decode (the median of several) and the most memory a
// decode took above what the process held before ("peak"). Each picture runs in a process of its
// own, so that one's peak is not another's. Goal: no picture past the caps costs more than a
// picture at them. Usage: bench_avatars [picture name…]
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

#include "Tarnu/Kit/AvatarImages.h"

using namespace tarnu;

namespace {

double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Forgets the process's peak so far: the next peak read is of what follows.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QByteArray encoded(QSize size, const char *format, bool noisy = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (noisy) {
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A GIF of `screen` with one 1×1 frame at its corner.
QByteArray gif(QSize screen)
{
    QByteArray out("GIF89a");
    out += char(screen.width() & 0xff);
    out += char(screen.width() >> 8);
    out += char(screen.height() & 0xff);
    out += char(screen.height() >> 8);
    return out
        + QByteArray(
            "\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
            27);
}

struct Picture {
    const char *name;
    std::function<QByteArray()> bytes;
};

const std::vector<Picture> &pictures()
{
    static const std::vector<Picture> all = {
        {"png-avatar",
            [] {
                return encoded({512, 512}, "PNG", true);
            }},
        {"jpeg-photo",
            [] {
                return encoded({4032, 3024}, "JPEG", true);
            }},
        {"png-at-caps",
            [] {
                return encoded({AvatarImages::kMaxSide, AvatarImages::kMaxSide}, "PNG");
            }},
        {"gif-at-pixel-budget",
            [] {
                return gif({1024, int(AvatarImages::kMaxWholePixels / 1024)});
            }},
        {"gif-at-caps",
            [] {
                return gif({AvatarImages::kMaxSide, AvatarImages::kMaxSide});
            }},
        {"gif-tall-screen",
            [] {
                return QByteArray::fromHex(
                    "474946383961010201e8800000ffffff00000021f90401000000002c000000000152"
                    "0001000002024401003b");
            }},
        {"gif-largest-screen",
            [] {
                return gif({65535, 65535});
            }},
    };
    return all;
}

int runOne(const Picture &picture)
{
    const QByteArray bytes = picture.bytes();
    const std::atomic<bool> go(false);
    const double before = statusMiB("VmRSS:");
    resetPeak();
    std::vector<double> ms;
    bool decoded = false;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        decoded = !AvatarImages::decodePicture(bytes, go).isNull();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-20s %9lld bytes  %-8s %9.2f ms  peak %7.1f MiB\n", picture.name, qint64(bytes.size()),
        decoded ? "decoded" : "refused", ms[ms.size() / 2], std::max(0.0, statusMiB("VmHWM:") - before));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList names = app.arguments().mid(1);
    if (names.size() == 2 && names.first() == QLatin1String("--one")) {
        for (const Picture &picture : pictures())
            if (names.last() == QLatin1String(picture.name))
                return runOne(picture);
        return 1;
    }
    std::printf("decode of one avatar picture (median of 5), peak memory above the process's own\n");
    std::fflush(stdout);
    for (const Picture &picture : pictures()) {
        if (!names.isEmpty() && !names.contains(QLatin1String(picture.name)))
            continue;
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(app.applicationFilePath(), {QStringLiteral("--one"), QLatin1String(picture.name)});
        one.waitForFinished(-1);
    }
    return 0;
}
