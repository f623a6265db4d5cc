// Waiting and loading: Pulse and skeletons breathe while shown, and stand still with reduce motion.
#include <QtTest>

#include <QApplication>
#include <QVBoxLayout>

#include "Support/SteppedClock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Pulse.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Motion/Motion.h"

#include "KitFixture.h"

using namespace tarnu;

class LoadingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
    }
    void init()
    {
        qunsetenv("TARNU_REDUCE_MOTION");
        Motion::setReduceMotion(false);
        Stepping::stepMotion(true);
    }
    void cleanup() { Motion::setReduceMotion(false); }

    // Each row n takes the pair of first and second bar widths at n % 5, so row 7 gets {240, 140}.
    void skeletonRowWidthsCycleEveryFive()
    {
        const QList<std::pair<qreal, qreal>> expected
            = {{210, 120}, {160, 90}, {240, 140}, {180, 100}, {200, 110}};
        for (int n = 0; n < 12; ++n)
            QCOMPARE(SkeletonRows::barWidths(n), expected.at(n % 5));
        // Seven rows with an avatar give three blocks each, 21 in all. This relies on findChildren
        // listing them in row order: index 15 is row 5's avatar, 16 is row 5's first bar (row 0's
        // 210), and 20 is row 6's second bar (row 1's 90).
        SkeletonRows rows({.count = 7, .avatar = true});
        const QList<Skeleton *> blocks = rows.findChildren<Skeleton *>();
        // Per row: avatar circle, first bar, second bar.
        QCOMPARE(blocks.size(), 21);
        QCOMPARE(blocks.at(15)->width(), 28);
        QCOMPARE(blocks.at(16)->width(), 210); // row 5 repeats row 0
        QCOMPARE(blocks.at(20)->width(), 90); // row 6 repeats row 1
        QCOMPARE(blocks.at(17)->height(), 9);
        // No rows means no blocks and a size hint of zero height.
        SkeletonRows none({.count = 0, .avatar = true});
        QVERIFY(none.findChildren<Skeleton *>().isEmpty());
        QCOMPARE(none.sizeHint().height(), 0);
        // Without an avatar each row has only its two bars, so four rows give 8.
        SkeletonRows plain({.count = 4});
        QCOMPARE(plain.findChildren<Skeleton *>().size(), 8);
    }

    // The breath starts only when the skeleton is shown. Opacity falls from 1.0 to 0.55 at 0.9 s
    // and is back at 1 at 1.8 s.
    void skeletonsBreatheWhileShown()
    {
        Skeleton s({.height = 11, .radius = 5});
        QVERIFY(!s.breath().running());
        s.show();
        QVERIFY(s.breath().running());
        QCOMPARE(s.opacityNow(), 1.0);
        Stepping::advanceMotion(0.9);
        QVERIFY(qAbs(s.opacityNow() - 0.55) < 1e-6);
        Stepping::advanceMotion(0.9);
        QVERIFY(qAbs(s.opacityNow() - 1) < 1e-6); // a 1.8 s period
        // Hiding stops the breath and puts opacity back at full.
        s.hide();
        QVERIFY(!s.breath().running());
        QCOMPARE(s.opacityNow(), 1.0);
        // Shown again, it starts over.
        s.show();
        // A quarter period after showing again, opacity is partway between 1 and the 0.55 trough.
        Stepping::advanceMotion(0.45);
        QVERIFY(s.opacityNow() < 1 && s.opacityNow() > 0.55);
    }

    void pulseDotsBreatheOneAfterAnother()
    {
        Pulse p;
        QCOMPARE(p.size(), QSize(25, 5));
        p.show();
        QVERIFY(p.breathing());
        // At 0.6 s dot 0 is at full and each later dot is dimmer, yet never below kDim, so the
        // dots lag one another.
        Stepping::advanceMotion(0.6);
        QVERIFY(qAbs(p.dotOpacity(0) - 1) < 1e-6);
        QVERIFY(p.dotOpacity(1) < p.dotOpacity(0));
        QVERIFY(p.dotOpacity(2) < p.dotOpacity(1));
        QVERIFY(p.dotOpacity(2) >= Pulse::kDim);
        // Once hidden, the dots rest at kDim rather than full.
        p.hide();
        QVERIFY(!p.breathing());
        QCOMPARE(p.dotOpacity(1), Pulse::kDim);
    }

    void reduceMotionStopsPulseAndSkeletons()
    {
        // Reduce motion is on before either widget exists, so showing them starts nothing and the
        // shared motion driver stays empty.
        Motion::setReduceMotion(true);
        Pulse p;
        Skeleton s({.width = 120, .height = 11, .radius = 5});
        p.show();
        s.show();
        Stepping::advanceMotion(0.3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(p.dotOpacity(i), 1.0);
        QCOMPARE(s.opacityNow(), 1.0);
        QVERIFY(!p.breathing());
        QVERIFY(!s.breath().running());
        QCOMPARE(Motion::shared()->activeCount(), 0);
        // Turning the setting off while they are shown sets them breathing; on again stills them.
        Motion::setReduceMotion(false);
        QVERIFY(p.breathing());
        QVERIFY(s.breath().running());
        Stepping::advanceMotion(0.45);
        QVERIFY(s.opacityNow() < 1);
        // Turning it back on snaps both to full opacity in the same call and leaves no motion
        // running.
        Motion::setReduceMotion(true);
        QCOMPARE(s.opacityNow(), 1.0);
        QCOMPARE(p.dotOpacity(0), 1.0);
        QCOMPARE(Motion::shared()->activeCount(), 0);
    }

    void aWidthlessSkeletonFillsFromTheLeadingEdge_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void aWidthlessSkeletonFillsFromTheLeadingEdge()
    {
        QFETCH(bool, rtl);
        // Reduce motion keeps the skeletons still, so the grab below is not caught mid-breath.
        Motion::setReduceMotion(true);
        QWidget host;
        host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto *l = new QVBoxLayout(&host);
        l->setContentsMargins(0, 0, 0, 0);
        // With no width the skeleton fills the 200 host. The fixed one, aligned leading, sits at
        // 200 - 60 = 140 in right to left.
        auto *wide = new Skeleton({.height = 11, .radius = 0});
        auto *fixed = new Skeleton({.width = 60, .height = 11, .radius = 0});
        l->addWidget(wide);
        l->addWidget(fixed, 0, Qt::AlignLeading);
        host.resize(200, 40);
        host.show();
        QApplication::processEvents();
        QCOMPARE(wide->width(), 200);
        QCOMPARE(fixed->width(), 60);
        QCOMPARE(fixed->x(), rtl ? 140 : 0);
        // The wide block is filled at both ends. The fixed block is filled only near the leading
        // edge.
        const QImage img = host.grab().toImage();
        const QRgb fill = Colors::rgb(Tokens::light.fillStrong).rgb();
        QCOMPARE(img.pixel(2, 5), fill);
        QCOMPARE(img.pixel(197, 5), fill);
        QCOMPARE(img.pixel(rtl ? 195 : 4, fixed->y() + 5), fill);
        QVERIFY(img.pixel(rtl ? 4 : 195, fixed->y() + 5) != fill);
    }
};

QTEST_MAIN(LoadingTest)
#include "tst_loading.moc"
