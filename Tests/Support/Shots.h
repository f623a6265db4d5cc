// The screenshot suites' pictures, compared with the references kept in the source tree
// (Tests/Screenshots/references/<name>.png). Every picture is also written to
// <build>/screenshots/<name>.png for review; one that differs from its reference fails its test and
// leaves <name>-diff.png beside it, the differing pixels marked on a faded reference.
//
// A reference changes only on purpose: TARNU_RENEW_SHOTS=1 scripts/test -R Screenshots
// (or scripts/renew-shots) writes every picture that differs, or has no reference yet, as its new
// reference, and passes.
#pragma once

#include <QImage>
#include <QString>
#include <QTest>

namespace tarnu::test {

// How far one channel of a pixel may stray from the reference before the pixel counts as changed:
// room for the edges of antialiased glyphs and shapes, far less than any colour the client paints.
inline constexpr int kShotChannelTolerance = 16;

struct ShotCheck {
    bool ok = true;
    QString message;
};

// Saves `image` as `file` (a path under <build>/screenshots/, whose base name names the picture)
// and compares it with its reference.
ShotCheck checkShot(const QImage &image, const QString &file);

// How many pixels of `actual` stray from `expected` beyond the tolerance; -1 when their sizes differ.
qsizetype changedPixels(const QImage &actual, const QImage &expected);

// Where the references are kept, and whether this run renews them.
QString shotReferenceDir();
bool renewingShots();

// Puts the pointer in the far corner of the screen, clear of the windows the suites show: a window
// shown under the pointer would take a hover on whatever lies under it, at a time that depends on
// when the window's enter event comes and where the layout stands then, or where an earlier run
// left the pointer. Before the first window shows.
void parkPointer();

} // namespace tarnu::test

// Saves the picture and fails the test when it differs from its reference.
#define TARNU_COMPARE_SHOT(image, file)                                                                      \
    do {                                                                                                     \
        const ::tarnu::test::ShotCheck shotCheck_ = ::tarnu::test::checkShot((image), (file));               \
        QVERIFY2(shotCheck_.ok, qPrintable(shotCheck_.message));                                             \
    } while (false)
