/*
 * Compares a screenshot with the reference stored for its name and reports what differs. checkShot
 * normalizes the picture, writes it for review, loads the reference from shotReferenceDir and,
 * when size and alpha match, counts changed pixels with compare. On a difference it either
 * overwrites the reference (renewingShots) or writes a marked diff picture and returns a failing
 * ShotCheck whose message locates the change. changedPixels runs the same comparison without any
 * files.
 */
#include "Support/Shots.h"

#include "Support/Paths.h"

#include <QColor>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

namespace tarnu::test {

namespace {

// A picture as compared and kept: opaque pixels as 8-bit ARGB, the alpha kept where there is one.
QImage normalized(const QImage &image)
{
    // Both picture and reference pass through this, so they meet in the same 32-bit layout; a pair
    // where only one has alpha is later treated like a size mismatch.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

bool writePng(const QImage &image, const QString &file)
{
    QImageWriter writer(file, "png");
    writer.setQuality(0); // the smallest file zlib makes; the pixels are the same
    return writer.write(image);
}

// The largest of the four channel gaps, 0 to 255: (10,20,30,255) against (30,20,25,255) gives 20,
// above the tolerance of 16, so that pixel counts as changed.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

struct Difference {
    qsizetype pixels = 0;
    int largest = 0;
    QPoint first;
    QRect bounds;
};

// Walks the reference's rows and columns and reads the actual picture at the same places, so both
// must share a size and a 32-bit format; callers check this first.
Difference compare(const QImage &actual, const QImage &reference, QImage *diff)
{
    Difference d;
    if (diff) {
        // The reference faded towards white, for the marks to stand out on.
        *diff = QImage(reference.size(), QImage::Format_RGB32);
    }
    for (int y = 0; y < reference.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        auto *out = diff ? reinterpret_cast<QRgb *>(diff->scanLine(y)) : nullptr;
        for (int x = 0; x < reference.width(); ++x) {
            const int distance = channelDistance(a[x], r[x]);
            const bool changed = distance > kShotChannelTolerance;
            if (changed) {
                if (d.pixels == 0)
                    d.first = QPoint(x, y);
                ++d.pixels;
                d.largest = std::max(d.largest, distance);
                // The rect starts null, so the first changed pixel becomes the whole bounds and
                // each later one widens it.
                d.bounds |= QRect(x, y, 1, 1);
            }
            if (out) {
                const int grey = qGray(r[x]);
                // Grey 0 to 255 maps to 160 to 255 (black 160, white 255), keeping the magenta
                // marks clearly darker than any faded pixel.
                const int faded = 160 + grey * 95 / 255;
                out[x] = changed ? qRgb(255, 0, 160) : qRgb(faded, faded, faded);
            }
        }
    }
    return d;
}

QString renewHint()
{
    return QStringLiteral(
        "if the change is meant, renew the references: TARNU_RENEW_SHOTS=1 scripts/test -R Screenshots");
}

} // namespace

qsizetype changedPixels(const QImage &actual, const QImage &expected)
{
    // Both sides go to ARGB32 whatever their alpha, so pictures that differ only in format compare
    // by colour.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != e.size())
        return -1;
    return compare(a, e, nullptr).pixels;
}

QString shotReferenceDir()
{
    return tarnu::testing::sourceDir() + QStringLiteral("/Tests/Screenshots/references");
}

bool renewingShots()
{
    // Only the value 1 turns renewing on; unset or any other value leaves it off.
    return qEnvironmentVariableIntValue("TARNU_RENEW_SHOTS") == 1;
}

ShotCheck checkShot(const QImage &image, const QString &file)
{
    const QFileInfo info(file);
    const QString name = info.completeBaseName();
    // Created before anything else, so the review copy and the diff picture have a folder to land
    // in.
    QDir().mkpath(info.absolutePath());
    if (image.isNull())
        return {false, QStringLiteral("picture %1 is empty").arg(name)};
    const QImage actual = normalized(image);
    if (!writePng(actual, file))
        return {false, QStringLiteral("picture %1 could not be written to %2").arg(name, file)};

    const QString referenceFile = shotReferenceDir() + u'/' + name + QStringLiteral(".png");
    const QString diffFile = info.absolutePath() + u'/' + name + QStringLiteral("-diff.png");
    // Removed up front so that a diff left by an earlier run never sits beside a picture that now
    // passes or has no reference.
    QFile::remove(diffFile);
    const QImage stored(referenceFile);
    const QImage reference = stored.isNull() ? QImage() : normalized(stored);
    const bool sameSize = !reference.isNull() && reference.size() == actual.size()
        && reference.hasAlphaChannel() == actual.hasAlphaChannel();
    QImage diff;
    const Difference d = sameSize ? compare(actual, reference, &diff) : Difference {};
    // Passes only when the two could be compared and no pixel strayed beyond the tolerance.
    if (sameSize && d.pixels == 0)
        return {};

    // Renewing covers a differing, missing or mismatched reference alike: the picture becomes the
    // reference and the check passes.
    if (renewingShots()) {
        QDir().mkpath(shotReferenceDir());
        if (!writePng(actual, referenceFile))
            return {false, QStringLiteral("reference %1 could not be written").arg(referenceFile)};
        qInfo("renewed the reference of picture %s", qPrintable(name));
        return {};
    }
    if (reference.isNull()) {
        return {false,
            QStringLiteral("picture %1 has no reference (%2); %3").arg(name, referenceFile, renewHint())};
    }
    if (!sameSize) {
        // The part both share, marked all the same: where the two part ways shows what moved.
        const QSize common = actual.size().boundedTo(reference.size());
        // The shared top-left part is cut from both and converted, meeting compare's need for
        // equal sizes; only the marked picture is kept, not its counts.
        compare(actual.copy(QRect(QPoint(), common)).convertToFormat(QImage::Format_ARGB32),
            reference.copy(QRect(QPoint(), common)).convertToFormat(QImage::Format_ARGB32), &diff);
        writePng(diff, diffFile);
        return {false,
            QStringLiteral("picture %1 is %2×%3%4, its reference %5×%6%7 (their common part marked in %8, "
                           "picture %9, reference %10); %11")
                .arg(name)
                .arg(actual.width())
                .arg(actual.height())
                .arg(actual.hasAlphaChannel() ? QStringLiteral(" with alpha") : QString())
                .arg(reference.width())
                .arg(reference.height())
                .arg(reference.hasAlphaChannel() ? QStringLiteral(" with alpha") : QString())
                .arg(diffFile, file, referenceFile, renewHint())};
    }
    writePng(diff, diffFile);
    return {false,
        QStringLiteral(
            "picture %1 differs from its reference in %2 pixels (first at %3,%4; all within "
            "x %5–%6, y %7–%8; a channel off by up to %9); marked in %10, picture %11, reference %12; %13")
            .arg(name)
            .arg(d.pixels)
            .arg(d.first.x())
            .arg(d.first.y())
            .arg(d.bounds.left())
            .arg(d.bounds.right())
            .arg(d.bounds.top())
            .arg(d.bounds.bottom())
            .arg(d.largest)
            .arg(diffFile, file, referenceFile, renewHint())};
}

void parkPointer()
{
    // With no primary screen the pointer stays where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen, screen->geometry().bottomRight());
}

} // namespace tarnu::test
