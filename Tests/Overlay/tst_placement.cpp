// Where menu cards and tooltips go, in window coordinates.
#include "Tarnu/Overlay/Placement.h"

#include <QtTest>

using namespace tarnu;
using namespace tarnu::Placement;

Q_DECLARE_METATYPE(QRectF)

class TestPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row places a card under an anchor rectangle or at a pointer and gives the expected card
    // and direction; the rows show a 4 gap from the anchor and an 8 inset from the window's edges.
    void menuCards_data()
    {
        QTest::addColumn<bool>("atPointer");
        QTest::addColumn<QRectF>("anchor"); // for a pointer, its top-left is the point
        QTest::addColumn<QSizeF>("card");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QRectF>("screen");
        QTest::addColumn<QRectF>("window");
        QTest::addColumn<QRectF>("expectedCard");
        QTest::addColumn<bool>("upward");

        const QRectF win(0, 0, 800, 600);
        const QSizeF card(200, 100);
        // The card starts at 100 + 24 + 4 = 128, on the anchor's leading edge x 100.
        QTest::newRow("anchor, room below: leading edges, 4 under")
            << false << QRectF(100, 100, 80, 24) << card << false << win << win << QRectF(100, 128, 200, 100)
            << false;
        // The right edges meet at 480, so x = 480 - 200 = 280.
        QTest::newRow("anchor, right to left: right edges aligned")
            << false << QRectF(400, 100, 80, 24) << card << true << win << win << QRectF(280, 128, 200, 100)
            << false;
        // Below would end at 564 + 4 + 100 = 668, past 592, so the card goes above at 540 - 4 -
        // 100 = 436 and upward is set.
        QTest::newRow("anchor near the bottom: above, 4 over")
            << false << QRectF(100, 540, 80, 24) << card << false << win << win << QRectF(100, 436, 200, 100)
            << true;
        // The window shows nothing past its edges: a card that crosses one is cut there (and
        // scrolls), whichever way it went.
        QTest::newRow("no room above either, crosses the screen's bottom: above, cut at the top")
            << false << QRectF(100, 120, 80, 24) << QSizeF(200, 250) << false << QRectF(0, 0, 800, 300)
            << QRectF(0, 0, 800, 300) << QRectF(100, 8, 200, 108) << true;
        // Below ends at 96 + 500 = 596, past the 592 inset but not the 600 screen edge, so the
        // card stays below, cut to 592 - 96 = 496; in the row before, 148 + 250 crosses the
        // screen's 300 edge, so that card goes above and is cut to 8..116.
        QTest::newRow("crosses only the window's inset, no room above: stays below, cut")
            << false << QRectF(100, 70, 80, 22) << QSizeF(200, 500) << false << win << win
            << QRectF(100, 96, 200, 496) << false;
        // A 900-high card takes the whole inset span from 8 to 592, height 584.
        QTest::newRow("taller than the window: the whole room, from its top")
            << false << QRectF(100, 300, 80, 24) << QSizeF(200, 900) << false << win << win
            << QRectF(100, 8, 200, 584) << false;
        // The screen covers only y 100 to 500 of the window, and the card fills exactly that span,
        // with no 8 inset.
        QTest::newRow("pointer, taller than the screen's part of the window")
            << true << QRectF(300, 200, 0, 0) << QSizeF(200, 700) << false << QRectF(0, 100, 800, 400) << win
            << QRectF(300, 100, 200, 400) << false;
        // The 500-high screen sets the bottom: 468 + 100 = 568 crosses it, so the card goes above
        // at 440 - 4 - 100 = 336.
        QTest::newRow("screen shorter than the window decides")
            << false << QRectF(100, 440, 80, 24) << card << false << QRectF(0, 0, 800, 500) << win
            << QRectF(100, 336, 200, 100) << true;
        QTest::newRow("pulled in from the window's right edge, 8 inside")
            << false << QRectF(760, 100, 30, 24) << card << false << win << win << QRectF(592, 128, 200, 100)
            << false;
        QTest::newRow("right to left, pulled in from the left edge")
            << false << QRectF(10, 100, 30, 24) << card << true << win << win << QRectF(8, 128, 200, 100)
            << false;
        // The window leaves x 50 as it is; the screen, starting at x 100, then pulls the card to
        // exactly 100.
        QTest::newRow("pulled inside the screen after the window")
            << false << QRectF(50, 100, 30, 24) << card << false << QRectF(100, 0, 500, 600) << win
            << QRectF(100, 128, 200, 100) << false;
        // A 400-wide card cannot fit in 300, so x stays at the anchor's 100.
        QTest::newRow("card wider than the window: not clamped")
            << false << QRectF(100, 100, 80, 24) << QSizeF(400, 100) << false << QRectF(0, 0, 300, 600)
            << QRectF(0, 0, 300, 600) << QRectF(100, 128, 400, 100) << false;
        QTest::newRow("pointer: top-left corner at the pointer")
            << true << QRectF(300, 200, 0, 0) << card << false << win << win << QRectF(300, 200, 200, 100)
            << false;
        QTest::newRow("pointer, right to left: top-right corner at the pointer")
            << true << QRectF(300, 200, 0, 0) << card << true << win << win << QRectF(100, 200, 200, 100)
            << false;
        // Below the pointer the card would end at 650, so its bottom sits at the pointer: 550 -
        // 100 = 450.
        QTest::newRow("pointer near the bottom: bottom corner at the pointer")
            << true << QRectF(300, 550, 0, 0) << card << false << win << win << QRectF(300, 450, 200, 100)
            << true;
        QTest::newRow("pointer at the right edge, right to left stays")
            << true << QRectF(790, 200, 0, 0) << card << true << win << win << QRectF(590, 200, 200, 100)
            << false;
        // 790 + 200 crosses the right inset, so x = 800 - 8 - 200 = 592; right to left, the card
        // ends at 790 and x stays 590.
        QTest::newRow("pointer at the right edge, left to right is pulled in")
            << true << QRectF(790, 200, 0, 0) << card << false << win << win << QRectF(592, 200, 200, 100)
            << false;
    }

    void menuCards()
    {
        QFETCH(bool, atPointer);
        QFETCH(QRectF, anchor);
        QFETCH(QSizeF, card);
        QFETCH(bool, rtl);
        QFETCH(QRectF, screen);
        QFETCH(QRectF, window);
        QFETCH(QRectF, expectedCard);
        QFETCH(bool, upward);

        // The placement functions take the panel, which is the card plus kMenuMargin on every
        // side, and f.card() gives the card back from inside it.
        const QSizeF panel = card + QSizeF(2 * kMenuMargin, 2 * kMenuMargin);
        const MenuFrame f = atPointer ? menuAt(anchor.topLeft(), panel, rtl, screen, window)
                                      : menuUnder(anchor, panel, rtl, screen, window);
        QCOMPARE(f.card(), expectedCard);
        // After a cut the panel shrinks with the card and keeps the same margin.
        QCOMPARE(f.panel.size(), expectedCard.size() + QSizeF(2 * kMenuMargin, 2 * kMenuMargin));
        QCOMPARE(f.upward, upward);
    }

    void tooltips_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("expected");
        const QRectF v(0, 0, 800, 600);
        // Anchor centre 120 minus half of 60 gives x 90; y = 100 + 20 + 6 = 126.
        QTest::newRow("centred, 6 under") << QRectF(100, 100, 40, 20) << v << QRectF(90, 126, 60, 24);
        // Under would run from 596 to 620, past 600, so the tip sits above: 570 - 6 - 24 = 540.
        QTest::newRow("at the bottom: 6 above") << QRectF(100, 570, 40, 20) << v << QRectF(90, 540, 60, 24);
        // Centred, x 760 would end at 820, so the tip is pulled to 800 - 4 - 60 = 736.
        QTest::newRow("right edge: 4 inside") << QRectF(780, 100, 20, 20) << v << QRectF(736, 126, 60, 24);
        QTest::newRow("left edge: 4 inside") << QRectF(0, 100, 10, 20) << v << QRectF(4, 126, 60, 24);
        // With an empty visible rect the raw centred position stands: x 5 - 30 = -25, y 590 + 20 +
        // 6 = 616.
        QTest::newRow("no room: no correction")
            << QRectF(0, 590, 10, 20) << QRectF() << QRectF(-25, 616, 60, 24);
    }

    void tooltips()
    {
        QFETCH(QRectF, anchor);
        QFETCH(QRectF, visible);
        QFETCH(QRectF, expected);
        QCOMPARE(tooltip(anchor, QSizeF(60, 24), visible), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
