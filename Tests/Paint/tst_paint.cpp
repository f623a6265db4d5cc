// Painting helpers: continuous corners, strokes inside shapes, and the shadow cache.
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "Tarnu/Paint/Shadow.h"
#include "Tarnu/Paint/Shapes.h"

using namespace tarnu;

namespace {

// Starts from a fully transparent premultiplied-ARGB image, so any nonzero alpha read later can
// only come from the painting under test.
QImage canvas(QSize s)
{
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Only alpha is read: the checks are about coverage, and in premultiplied pixels the colour
// channels scale with alpha anyway.
int alphaAt(const QImage &img, int x, int y)
{
    return qAlpha(img.pixel(x, y));
}

} // namespace

class PaintTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void continuousCornersStayInsideTheRectAndAreSmootherThanCircles()
    {
        const QRectF r(10, 10, 200, 100);
        const QPainterPath smooth = Paint::continuousRect(r, 16);
        // The bounding box may exceed the rect by 0.01 on each side to allow for floating-point
        // error, and by no more, so no corner curve can bulge past the rect.
        QVERIFY(r.adjusted(-0.01, -0.01, 0.01, 0.01).contains(smooth.boundingRect()));
        QPainterPath circular;
        circular.addRoundedRect(r, 16, 16);
        // Edges are straight in the middle, and the smooth corner cuts a little more than a circle.
        QVERIFY(smooth.contains(QPointF(110, 10.5)));
        QVERIFY(smooth.contains(QPointF(209.5, 60)));
        // (10.8, 10.8) is 0.8 in from the corner on both axes, deep in the area that a corner of
        // radius 16 cuts away.
        QVERIFY(!smooth.contains(QPointF(10.8, 10.8)));
        int inSmooth = 0, inCircular = 0;
        // Samples a 32 by 32 grid at half-pixel steps over the top-left corner square, which spans
        // the radius 10..26 on both axes; starting at 10.25 keeps every sample off the exact rect
        // edges.
        for (qreal y = 10.25; y < 26; y += 0.5) {
            for (qreal x = 10.25; x < 26; x += 0.5) {
                inSmooth += smooth.contains(QPointF(x, y));
                inCircular += circular.contains(QPointF(x, y));
            }
        }
        // Together with the next check, the continuous corner must cover fewer samples than the
        // circular one but at least 90 percent of them: it cuts slightly more, not a different
        // radius.
        QVERIFY(inSmooth < inCircular);
        QVERIFY(inSmooth > inCircular * 0.9);
        // Every corner is the same shape: the path is symmetric about the rect's centre lines.
        for (const QPointF probe : {QPointF(13, 20), QPointF(16, 13), QPointF(22, 11)}) {
            // Mirroring across x = 110 and y = 60 maps each top-left probe onto the matching point
            // of the top-right and bottom-left corners.
            const QPointF mirrorX(2 * r.center().x() - probe.x(), probe.y());
            const QPointF mirrorY(probe.x(), 2 * r.center().y() - probe.y());
            QCOMPARE(smooth.contains(probe), smooth.contains(mirrorX));
            QCOMPARE(smooth.contains(probe), smooth.contains(mirrorY));
        }
    }

    void radiusIsClampedToHalfTheShorterSide_data()
    {
        // The rect below is 80 by 26, so half its shorter side is 13; the rows hit that limit
        // exactly, go far above it, go below zero, and use NaN.
        QTest::addColumn<double>("radius");
        QTest::newRow("capsule") << 13.0;
        QTest::newRow("too large") << 500.0;
        QTest::newRow("negative") << -4.0;
        QTest::newRow("nan") << qQNaN();
    }
    void radiusIsClampedToHalfTheShorterSide()
    {
        QFETCH(double, radius);
        const QRectF r(0, 0, 80, 26);
        const QPainterPath path = Paint::continuousRect(r, radius);
        QVERIFY(r.adjusted(-0.01, -0.01, 0.01, 0.01).contains(path.boundingRect()));
        // Even a negative or NaN radius must still yield a shape that holds the centre, not an
        // empty path.
        QVERIFY(path.contains(r.center()));
        // NaN compares false and -4 is below 13, so only the "capsule" and "too large" rows check
        // the capsule shape.
        if (radius >= 13) {
            // A capsule: the ends are half circles of radius 13.
            QVERIFY(path.contains(QPointF(13, 1)));
            // (3, 3) is about 14.1 from the end circle's centre (13, 13), so it lies outside a
            // half circle of radius 13.
            QVERIFY(!path.contains(QPointF(3, 3)));
            QVERIFY(path.contains(QPointF(1, 13)));
        }
    }

    void strokeInsideNeverGrowsTheShape()
    {
        QImage img = canvas(QSize(60, 40));
        QPainter p(&img);
        // The rect covers pixel columns 10..49 and rows 10..29, so columns 9 and 50 and rows 9 and
        // 30 lie just outside it.
        Paint::strokeInside(p, QRectF(10, 10, 40, 20), 8, 1, Qt::black);
        p.end();
        // Nothing outside the shape's rect, ink on its straight edges.
        for (int x = 0; x < 60; ++x) {
            QCOMPARE(alphaAt(img, x, 9), 0);
            QCOMPARE(alphaAt(img, x, 30), 0);
        }
        for (int y = 0; y < 40; ++y) {
            QCOMPARE(alphaAt(img, 9, y), 0);
            QCOMPARE(alphaAt(img, 50, y), 0);
        }
        // (30, 10) on the top edge and (49, 20) on the right edge are mid-edge, away from the
        // corners, so the stroke there must nearly fill the pixel rather than spread over two.
        QVERIFY(alphaAt(img, 30, 10) > 240);
        QVERIFY(alphaAt(img, 49, 20) > 240);
        QCOMPARE(alphaAt(img, 30, 20), 0); // stroked, not filled
    }

    void mixRunsEachChannelAlphaIncludedAndClampsTheAmount_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<qreal>("t");
        QTest::addColumn<QColor>("expected");
        const QColor black(0, 0, 0);
        const QColor white(255, 255, 255);
        QTest::newRow("start") << black << white << 0.0 << black;
        QTest::newRow("end") << black << white << 1.0 << white;
        // Each channel is a + (b - a) * t: 0 + 200 * 0.25 = 50, 100 stays 100, 200 - 200 * 0.25 =
        // 150.
        QTest::newRow("quarter") << QColor(0, 100, 200) << QColor(200, 100, 0) << 0.25
                                 << QColor(50, 100, 150);
        QTest::newRow("below 0 stays at a") << black << white << -0.5 << black;
        QTest::newRow("past 1 stays at b") << black << white << 1.5 << white;
        // Alpha 0 to 255 at 0.5 is 127.5, and the expected 128 shows that halves round up.
        QTest::newRow("alpha mixes too")
            << QColor(0, 0, 0, 0) << QColor(0, 0, 0, 255) << 0.5 << QColor(0, 0, 0, 128);
        // 230 - 20 * 0.37 = 222.6 → 223, 227 - 21 * 0.37 = 219.23 → 219, 224 - 23 * 0.37 = 215.49
        // → 215, and alpha stays 255.
        QTest::newRow("opaque ends stay opaque")
            << QColor(230, 227, 224) << QColor(210, 206, 201) << 0.37 << QColor(223, 219, 215);
    }

    void mixRunsEachChannelAlphaIncludedAndClampsTheAmount()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(qreal, t);
        QFETCH(QColor, expected);
        // Both sides are compared as packed ARGB, so the result's colour spec does not matter,
        // only its channel values.
        QCOMPARE(Paint::mix(a, b, t).toRgb().rgba(), expected.rgba());
    }

    void shadowsAreRenderedOncePerKey()
    {
        // Clearing makes the first draw a cache miss; the counts are still taken relative to
        // before.
        Paint::clearShadowCache();
        const Paint::ShadowSpec spec {QColor(0, 0, 0, 40), 12, {0, 6}, 16};
        QImage img = canvas(QSize(200, 200));
        QPainter p(&img);
        const int before = Paint::shadowRenderCount();
        Paint::drawShadow(p, QRectF(40, 40, 60, 60), spec);
        // The second draw keeps the 60 by 60 size at a new position, so it reuses the first render
        // and the count rises by only one.
        Paint::drawShadow(p, QRectF(20, 30, 60, 60), spec); // same size elsewhere: cached
        QCOMPARE(Paint::shadowRenderCount(), before + 1);
        Paint::drawShadow(
            p, QRectF(40, 40, 60, 60), spec, Paint::currentPaletteVersion() + 7); // a new palette
        QCOMPARE(Paint::shadowRenderCount(), before + 2);
        auto other = spec;
        // Changing only the colour also forms a new key.
        other.color = QColor(255, 0, 0, 40);
        Paint::drawShadow(p, QRectF(40, 40, 60, 60), other);
        QCOMPARE(Paint::shadowRenderCount(), before + 3);
    }

    void largeShadowsFromSlicesMatchAFullRender()
    {
        Paint::clearShadowCache();
        const Paint::ShadowSpec spec {QColor(0, 0, 0, 200), 10, {0, 4}, 12};
        const QRectF shape(30, 30, 300, 180);
        QImage sliced = canvas(QSize(360, 250));
        {
            QPainter p(&sliced);
            Paint::drawShadow(p, shape, spec);
        }
        QImage full = canvas(QSize(360, 250));
        {
            QPainter p(&full);
            // The full render is the shape size plus a margin rounded up to whole pixels, so it is
            // placed at the shape's top-left plus the offset, minus that margin.
            const qreal m = std::ceil(Paint::shadowMargin(spec.blur));
            p.drawPixmap(
                shape.topLeft() + spec.offset - QPointF(m, m), Paint::shadowPixmap(shape.size(), spec, 1.0));
        }
        // Resizing a large shape must not blur again, and the result must look the same.
        int worst = 0;
        // Samples every third pixel in both directions and keeps the largest alpha difference,
        // which may be at most 3 of 255.
        for (int y = 0; y < 250; y += 3) {
            for (int x = 0; x < 360; x += 3)
                worst = std::max(worst, std::abs(alphaAt(sliced, x, y) - alphaAt(full, x, y)));
        }
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
        // The shadow falls below the shape (offset y 4) and fades out.
        QVERIFY(alphaAt(sliced, 180, 30 + 180 + 4) > alphaAt(sliced, 180, 28));
        // Row 249 is 35 pixels below the offset bottom edge, past the blur's reach.
        QCOMPARE(alphaAt(sliced, 180, 249), 0);
        // Under an opaque card the covered middle is left out; the rim is the same.
        auto covered = spec;
        covered.coveredByShape = true;
        QImage rim = canvas(QSize(360, 250));
        {
            QPainter p(&rim);
            Paint::drawShadow(p, shape, covered);
        }
        // (180, 120) is the shape's centre, where the covered shadow leaves nothing.
        QCOMPARE(alphaAt(rim, 180, 120), 0);
        QVERIFY(alphaAt(sliced, 180, 120) > 0);
        // Just below the shape both renders must give exactly the same alpha.
        QCOMPARE(alphaAt(rim, 180, 30 + 180 + 4), alphaAt(sliced, 180, 30 + 180 + 4));
    }
};

QTEST_MAIN(PaintTest)
#include "tst_paint.moc"
