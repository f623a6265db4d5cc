// The segmented control (sizes, choosing by click, key or code, the sliding thumb, a selection
// that matches nothing, right to left) and the switch (toggling, its always left-to-right thumb).
#include <QtTest>

#include <QApplication>
#include <QHBoxLayout>

#include "Support/SteppedClock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Controls/TarnuSwitch.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Motion/Motion.h"

using namespace tarnu;

namespace {

// Checks the segmented control and the switch, each built as a standalone widget, then clicked or
// keyed. The tests read back rectangles, animation progress and pixels from grabbed images.
// initTestCase turns on stepping, so Stepping moves the thumb and switch animations forward by
// given seconds. cleanup resets reduced motion after every test, so the reduced-motion test cannot
// affect the others. languages supplies three options, each a value and a label, shared by the
// segmented tests. near compares rectangles with a tolerance of 0.01 to absorb fractional
// positions.
QList<Segmented::Option> languages()
{
    return {{QStringLiteral("system"), QStringLiteral("System")},
        {QStringLiteral("light"), QStringLiteral("Light")}, {QStringLiteral("dark"), QStringLiteral("Dark")}};
}

// Each of x, y, width and height must differ by less than 0.01; an exact compare could fail on
// rounding in animated or fractional layouts.
bool near(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01
        && std::abs(a.width() - b.width()) < 0.01 && std::abs(a.height() - b.height()) < 0.01;
}

} // namespace

class SelectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }
    void cleanup()
    {
        // cleanup runs after every test function. Both the Motion flag and the environment
        // variable are reset, since the reduced-motion test sets both.
        Motion::setReduceMotion(false);
        qunsetenv("TARNU_REDUCE_MOTION");
    }

    void variantsHaveTheirSizes_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("label");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("segment");
        QTest::addColumn<double>("thumbRadius");
        QTest::addColumn<double>("trackRadius");
        // The columns are label size, padding, segment height, thumb radius and track radius; the
        // compact row is smaller in each.
        QTest::newRow("regular") << false << 14.0 << 14.0 << 28.0 << 7.0 << 9.0;
        QTest::newRow("compact") << true << 13.0 << 10.0 << 24.0 << 6.0 << 8.0;
    }
    void variantsHaveTheirSizes()
    {
        QFETCH(bool, compact);
        QFETCH(double, label);
        QFETCH(double, padding);
        QFETCH(double, segment);
        QFETCH(double, thumbRadius);
        QFETCH(double, trackRadius);
        // metrics is called without a widget, so the sizes are checked apart from any layout.
        const Segmented::Metrics m = Segmented::metrics(compact);
        QCOMPARE(m.labelSize, label);
        QCOMPARE(m.padding, padding);
        QCOMPARE(m.segmentHeight, segment);
        QCOMPARE(m.thumbRadius, thumbRadius);
        QCOMPARE(m.trackRadius, trackRadius);

        // Laid out: 2 points around the row and between segments, natural width.
        Segmented s(languages(), QStringLiteral("light"),
            compact ? Segmented::Size::compact : Segmented::Size::regular);
        s.resize(s.sizeHint());
        // The height is the segment height plus 2 above and 2 below: 28 + 4 = 32 for regular, 24 +
        // 4 = 28 for compact.
        QCOMPARE(s.height(), int(segment) + 4);
        QCOMPARE(s.segmentRect(0).x(), 2.0);
        // Each segment starts 2 points after the previous segment's right edge.
        QCOMPARE(s.segmentRect(1).x(), s.segmentRect(0).right() + 2);
        QCOMPARE(s.segmentRect(2).right(), s.width() - 2.0);
        QCOMPARE(s.segmentRect(0).height(), segment);
        // A segment wider than twice its padding shows that the label itself adds width.
        QVERIFY(s.segmentRect(0).width() > 2 * padding);
        // A fixed horizontal policy keeps the control at its natural width inside a layout.
        QCOMPARE(s.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }

    void clickChoosesAndTheThumbSlides()
    {
        Segmented s(languages(), QStringLiteral("system"), Segmented::Size::regular);
        s.resize(s.sizeHint());
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QSignalSpy chosen(&s, &Segmented::activated);
        const QRectF from = s.segmentRect(0);
        const QRectF to = s.segmentRect(2);
        // The thumb starts over segment 0, the initially selected system option.
        QVERIFY(near(s.thumbRect(), from));

        QTest::mouseClick(&s, Qt::LeftButton, {}, to.center().toPoint());
        // selection returns the option's value, dark, not its label.
        QCOMPARE(s.selection(), QVariant(QStringLiteral("dark")));
        QCOMPARE(s.selectedIndex(), 2);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first(), QVariant(QStringLiteral("dark")));
        // The thumb travels from the old segment to the new one.
        QVERIFY(s.thumbMoving());
        Stepping::advanceMotionFrames(0.05);
        // At 0.05 seconds the thumb lies strictly between the two segments, more than 1 point away
        // from each.
        QVERIFY(s.thumbRect().x() > from.x() + 1);
        QVERIFY(s.thumbRect().x() < to.x() - 1);
        Stepping::advanceMotionFrames(1.0);
        QVERIFY(!s.thumbMoving());
        QVERIFY(near(s.thumbRect(), to));

        // The gap between segments belongs to its neighbours; a press that ends elsewhere is no click.
        QTest::mousePress(&s, Qt::LeftButton, {}, s.segmentRect(0).center().toPoint());
        QTest::mouseRelease(&s, Qt::LeftButton, {}, s.segmentRect(1).center().toPoint());
        QCOMPARE(s.selectedIndex(), 2);
        QCOMPARE(chosen.count(), 1);
    }

    void selectionFromCodeJumpsWithoutTelling()
    {
        Segmented s(languages(), QStringLiteral("system"), Segmented::Size::compact);
        s.resize(s.sizeHint());
        QSignalSpy chosen(&s, &Segmented::activated);
        // A selection from code moves to index 1 with no animation and no activated signal.
        s.setSelection(QStringLiteral("light"));
        QCOMPARE(s.selectedIndex(), 1);
        QVERIFY(!s.thumbMoving());
        QVERIFY(near(s.thumbRect(), s.segmentRect(1)));
        QCOMPARE(chosen.count(), 0);
    }

    void selectionMatchingNothingShowsNoThumb()
    {
        // sepia matches no option, so the index is -1 and the thumb rectangle is empty.
        Segmented s(languages(), QStringLiteral("sepia"), Segmented::Size::regular);
        s.resize(s.sizeHint());
        QCOMPARE(s.selectedIndex(), -1);
        QVERIFY(s.thumbRect().isEmpty());
        // Nothing chosen draws nothing raised: the track is one colour under every label's edge.
        const QImage img = s.grab().toImage();
        const QColor fill = Theme::shared()->colors().block(&ColorScheme::fill);
        // For each segment, a pixel 3 points inside its left edge at half height shows the track's
        // fill colour.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QColor(img.pixel(int(s.segmentRect(i).x()) + 3, s.height() / 2)), fill);
        // A click then shows the thumb where it lands, without a slide from nowhere.
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QTest::mouseClick(&s, Qt::LeftButton, {}, s.segmentRect(1).center().toPoint());
        // Coming from no selection, the thumb appears at once instead of sliding.
        QVERIFY(!s.thumbMoving());
        QVERIFY(near(s.thumbRect(), s.segmentRect(1)));
        const QColor raised = Theme::shared()->colors().block(&ColorScheme::raised);
        QCOMPARE(QColor(s.grab().toImage().pixel(int(s.segmentRect(1).x()) + 3, s.height() / 2)), raised);
        // An empty QVariant clears the selection again and removes the thumb.
        s.setSelection(QVariant());
        QVERIFY(s.thumbRect().isEmpty());
    }

    void arabicRunsTheSegmentsRightToLeft()
    {
        Segmented s(languages(), QStringLiteral("system"), Segmented::Size::regular);
        // The direction is set before sizing, so the layout is mirrored from the start.
        s.setLayoutDirection(Qt::RightToLeft);
        s.resize(s.sizeHint());
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        // The first option sits at the right end, 2 points in from the edge.
        QCOMPARE(s.segmentRect(0).right(), s.width() - 2.0);
        QVERIFY(s.segmentRect(2).x() < s.segmentRect(1).x());
        QVERIFY(near(s.thumbRect(), s.segmentRect(0)));
        // Left goes on through the list, as it runs leftwards.
        s.setFocus(Qt::TabFocusReason);
        // Right to left, Left moves forward through the list, to index 1. Two presses of Right
        // from there end at index 0, not past it.
        QTest::keyClick(&s, Qt::Key_Left);
        QCOMPARE(s.selectedIndex(), 1);
        QTest::keyClick(&s, Qt::Key_Right);
        QTest::keyClick(&s, Qt::Key_Right);
        QCOMPARE(s.selectedIndex(), 0);
    }

    void reducedMotionEasesTheThumbOutIn014()
    {
        // Reduced motion is switched on both in Motion and through the environment variable;
        // cleanup undoes both.
        Motion::setReduceMotion(true);
        qputenv("TARNU_REDUCE_MOTION", "1");
        Segmented s(languages(), QStringLiteral("system"), Segmented::Size::regular);
        s.resize(s.sizeHint());
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QTest::mouseClick(&s, Qt::LeftButton, {}, s.segmentRect(1).center().toPoint());
        // Even under reduced motion the thumb animates briefly: it is still moving at 0.07 seconds
        // and done by 0.16.
        QVERIFY(s.thumbMoving());
        Stepping::advanceMotionFrames(0.07);
        QVERIFY(s.thumbMoving());
        Stepping::advanceMotionFrames(0.09);
        QVERIFY(!s.thumbMoving());
        QVERIFY(near(s.thumbRect(), s.segmentRect(1)));

        TarnuSwitch sw(QStringLiteral("Show done"));
        sw.resize(240, 30);
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        QTest::mouseClick(&sw, Qt::LeftButton);
        // Under reduced motion the switch also finishes within 0.16 seconds.
        Stepping::advanceMotionFrames(0.16);
        QCOMPARE(sw.progress(), 1.0);
    }

    // ── Switch ──────────────────────────────────────────────────────────────────────────────

    void clickAnywhereTogglesWithASlide()
    {
        TarnuSwitch sw(QStringLiteral("Check automatically"));
        sw.resize(300, 30);
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        QSignalSpy clicked(&sw, &QAbstractButton::clicked);
        QVERIFY(!sw.isChecked());
        // A 19-point track around a 15-point thumb leaves (19 - 15) / 2 = 2 points on each side,
        // the inset checked in the last test.
        QCOMPARE(sw.switchRect().size(), QSizeF(32, 19));
        QCOMPARE(sw.thumbRect().size(), QSizeF(15, 15));

        // On the label.
        QTest::mouseClick(&sw, Qt::LeftButton, {}, sw.label()->geometry().center());
        // A click on the label toggles the switch and counts as a click.
        QVERIFY(sw.isChecked());
        QCOMPARE(clicked.count(), 1);
        Stepping::advanceMotionFrames(0.05);
        // At 0.05 seconds the slide is partway between off and on.
        QVERIFY(sw.progress() > 0.05 && sw.progress() < 0.99);
        Stepping::advanceMotionFrames(1.0);
        QCOMPARE(sw.progress(), 1.0);

        // On the empty middle of the row, then with the keyboard.
        QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(int(sw.switchRect().left()) - 20, 15));
        // A click 20 points left of the track, at half of the 30-point row height, lands in the
        // empty middle and unchecks the switch.
        QVERIFY(!sw.isChecked());
        sw.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&sw, Qt::Key_Space);
        QVERIFY(sw.isChecked());
        // Three clicks counted: the label, the empty middle and the Space key.
        QCOMPARE(clicked.count(), 3);
    }

    void checkedFromCodeJumps()
    {
        TarnuSwitch sw(QStringLiteral("Show done"));
        QSignalSpy clicked(&sw, &QAbstractButton::clicked);
        // setChecked sets progress straight to its end value, with no slide and no clicked signal.
        sw.setChecked(true);
        QCOMPARE(sw.progress(), 1.0);
        sw.setChecked(false);
        QCOMPARE(sw.progress(), 0.0);
        QCOMPARE(clicked.count(), 0);
    }

    void switchStaysLeftToRightInArabic_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("en") << false;
        QTest::newRow("ar") << true;
    }
    void switchStaysLeftToRightInArabic()
    {
        QFETCH(bool, rtl);
        TarnuSwitch sw(QStringLiteral("Show done"));
        sw.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        sw.resize(300, 30);
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        // In both directions the track sits flush with one end of the 300-point row.
        const QRectF s = sw.switchRect();
        // The switch ends the row: at the right in English, at the left in Arabic.
        if (rtl)
            QCOMPARE(s.left(), 0.0);
        else
            QCOMPARE(s.right(), 300.0);
        // Off: thumb at the left end; on: at the right end, in both.
        QCOMPARE(sw.thumbRect().left(), s.left() + 2);
        // After the thumb was found 2 points in from the track's left end when off, setChecked
        // moves it to 2 points in from the right end.
        sw.setChecked(true);
        QCOMPARE(sw.thumbRect().right(), s.right() - 2);
        const QImage img = sw.grab().toImage();
        const QColor onAccent = Theme::shared()->colors().block(&ColorScheme::onAccent);
        const QColor interactiveAccent = Theme::shared()->colors().block(&ColorScheme::interactiveAccent);
        // When on, the thumb's centre is drawn in the onAccent colour, and the track 6 points in
        // from its left edge shows the interactive accent.
        QCOMPARE(
            QColor(img.pixel(int(sw.thumbRect().center().x()), int(sw.thumbRect().center().y()))), onAccent);
        QCOMPARE(QColor(img.pixel(int(s.left()) + 6, int(s.center().y()))), interactiveAccent);
    }
};

QTEST_MAIN(SelectionTest)
#include "tst_selection.moc"
