// Tooltips: the hover delays, which control owns the tooltip, where it goes, and when it hides.
#include "Support/ShowActive.h"
#include "Support/SteppedClock.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/OverlayClock.h"
#include "Tarnu/Overlay/Tooltip.h"

#include <QPushButton>
#include <QtTest>

#include "OverlayFixture.h"

using namespace tarnu;

namespace {

// One controller serves every case, so state from one case carries into the next unless init
// clears it.
TooltipController *tips()
{
    return TooltipController::shared();
}

// Gives an empty string while nothing shows, so text left in a hidden view never counts as shown.
QString shownText()
{
    return tips()->isShowing() ? tips()->view()->text() : QString();
}

// Moves the stepped overlay clock that initTestCase turns on; hover delays count only on it, never
// on wall time.
void advance(double s)
{
    Stepping::advanceOverlays(s);
}

// Buttons a and b sit side by side for the quick-follow cases; low reaches the window's bottom at
// 380 + 20 = 400, and edge touches its right side at 580 + 20 = 600; away lies on no button.
struct Fixture {
    QWidget top;
    QPushButton *a = new QPushButton("A", &top);
    QPushButton *b = new QPushButton("B", &top);
    QPushButton *low = new QPushButton("Low", &top);
    QPushButton *edge = new QPushButton("Edge", &top);
    QPoint away {400, 150};

    Fixture()
    {
        top.resize(600, 400);
        a->setGeometry(100, 100, 40, 24);
        b->setGeometry(160, 100, 40, 24);
        low->setGeometry(100, 380, 40, 20);
        edge->setGeometry(580, 200, 20, 20);
        // Only a carries a shortcut hint, which the size check in the first case compares against.
        tip(a, "New idea", "⌘N");
        tip(b, "Search");
        tip(low, "Low");
        tip(edge, "Near the edge");
    }

    // Returns false when the window cannot be made active so the caller's QVERIFY fails; it then
    // parks the pointer away so no button starts hovered.
    bool show()
    {
        if (!test::showActive(top))
            return false;
        QTest::mouseMove(top.windowHandle(), away);
        return true;
    }

    void hover(QWidget *w) { QTest::mouseMove(top.windowHandle(), w->geometry().center()); }
    void leave() { QTest::mouseMove(top.windowHandle(), away); }
};

} // namespace

class TestTooltips : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both clocks step only when told: delays advance through advance(), fades through
    // advanceMotionFrames.
    void initTestCase()
    {
        test::isolateOverlaySettings();
        Stepping::stepOverlays(true);
        Stepping::stepMotion(true);
    }

    void init()
    {
        // Start every case long after any tooltip was hidden.
        tips()->dismiss();
        // Five seconds is well past the 0.6 s quick window named in the data rows, so each case
        // starts with the full kDelay.
        advance(5);
    }

    void aHoveredControlShowsItsTooltipAfterTheDelay()
    {
        Fixture f;
        QVERIFY(f.show());
        f.hover(f.a);
        // The delay boundary falls between kDelay - 0.01 and kDelay + 0.01.
        advance(TooltipController::kDelay - 0.01);
        QVERIFY(!tips()->isShowing());
        advance(0.02);
        QCOMPARE(shownText(), QStringLiteral("New idea"));
        QCOMPARE(tips()->view()->shortcut(), QStringLiteral("⌘N"));
        // Centred, 6 under the control, one line as long as its text and hint.
        const QRect g = tips()->view()->geometry();
        // The button's top 100 plus its height 24 plus the 6 gap gives 130.
        QCOMPARE(g.top(), 100 + 24 + 6);
        QCOMPARE(g.height(), 24);
        QVERIFY(qAbs(g.center().x() - f.a->geometry().center().x()) <= 1);
        QCOMPARE(g.size(), tips()->view()->sizeFor("New idea", "⌘N"));
        QVERIFY(tips()->view()->sizeFor("New idea", "⌘N").width()
            > tips()->view()->sizeFor("New idea", {}).width());
        // Fades in over 0.14 s.
        QCOMPARE(tips()->view()->opacity(), 0.0);
        // The fade runs on the motion clock, so the overlay clock's advance() would leave the
        // opacity at 0.
        Stepping::advanceMotionFrames(TooltipController::kFadeSeconds + 0.02);
        QCOMPARE(tips()->view()->opacity(), 1.0);
        // Leaving hides it at once.
        f.leave();
        // No fade-out is awaited: hiding takes effect at once.
        QVERIFY(!tips()->isShowing());
    }

    void theNextTooltipFollowsQuicklyWithinTheWindow_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("delay");
        // A gap of 0.3 s falls inside the 0.6 s window and gets kQuickDelay; 0.7 s falls outside
        // it and gets the full kDelay.
        QTest::newRow("within 0.6 s of a tooltip going away") << 0.3 << TooltipController::kQuickDelay;
        QTest::newRow("after 0.6 s") << 0.7 << TooltipController::kDelay;
    }

    void theNextTooltipFollowsQuicklyWithinTheWindow()
    {
        QFETCH(double, gap);
        QFETCH(double, delay);
        Fixture f;
        QVERIFY(f.show());
        f.hover(f.a);
        advance(TooltipController::kDelay + 0.01);
        QVERIFY(tips()->isShowing());
        // The gap is counted from this leave, which hides a tooltip that was shown.
        f.leave();
        advance(gap);
        f.hover(f.b);
        advance(delay - 0.01);
        QVERIFY(!tips()->isShowing());
        advance(0.02);
        QCOMPARE(shownText(), QStringLiteral("Search"));
    }

    void leavingBeforeTheTooltipShowedDoesNotCountAsHiding()
    {
        Fixture f;
        QVERIFY(f.show());
        f.hover(f.a);
        // Leaving after 0.3 s, before kDelay, means nothing was shown, so no quick window opens.
        advance(0.3);
        f.leave();
        advance(0.1);
        f.hover(f.b);
        advance(TooltipController::kQuickDelay + 0.01);
        QVERIFY(!tips()->isShowing());
        // By now b has been hovered kQuickDelay + 0.01 + kDelay, past the full delay.
        advance(TooltipController::kDelay);
        QCOMPARE(shownText(), QStringLiteral("Search"));
    }

    void onlyTheOwnerHidesItsTooltip()
    {
        Fixture f;
        QVERIFY(f.show());
        // Each token marks one owner; a hide call acts only when its token matches the tooltip's
        // current owner.
        const quint64 first = TooltipController::newOwner();
        const quint64 second = TooltipController::newOwner();
        tips()->schedule("First", {}, f.a, first);
        tips()->schedule("Second", {}, f.b, second);
        // The first control's late leave cannot take the second one's tooltip away.
        tips()->hide(first);
        QVERIFY(tips()->isPending());
        advance(TooltipController::kDelay + 0.01);
        QCOMPARE(shownText(), QStringLiteral("Second"));
        tips()->hide(first);
        QVERIFY(tips()->isShowing());
        // A newer schedule replaces the shown tooltip in place when its delay ends.
        tips()->schedule("Third", {}, f.a, first);
        QCOMPARE(shownText(), QStringLiteral("Second"));
        advance(TooltipController::kDelay + 0.01);
        QCOMPARE(shownText(), QStringLiteral("Third"));
        tips()->hide(second);
        QVERIFY(tips()->isShowing());
        tips()->hide(first);
        QVERIFY(!tips()->isShowing());
    }

    void clickingHidesTheTooltipAndStillActs()
    {
        Fixture f;
        QSignalSpy clicked(f.a, &QPushButton::clicked);
        QVERIFY(f.show());
        f.hover(f.a);
        advance(TooltipController::kDelay + 0.01);
        QVERIFY(tips()->isShowing());
        // The click hides the tooltip and still reaches the button.
        QTest::mouseClick(f.top.windowHandle(), Qt::LeftButton, {}, f.a->geometry().center());
        QVERIFY(!tips()->isShowing());
        QCOMPARE(clicked.count(), 1);
    }

    void menusAndTooltipsDoNotMeet()
    {
        Fixture f;
        QVERIFY(f.show());
        f.hover(f.a);
        advance(TooltipController::kDelay + 0.01);
        QVERIFY(tips()->isShowing());
        // A menu opening takes a tooltip already shown away.
        MenuController::shared()->show({MenuItem("Pin", {})}, f.b);
        QVERIFY(!tips()->isShowing());
        // While it is open, hovering shows none.
        f.hover(f.b);
        advance(1);
        QVERIFY(!tips()->isShowing());
        // And the hovered control's tooltip does not come back when the menu closes.
        MenuController::shared()->close(Animate::No);
        // A second, well past kDelay, shows that closing the menu does not reschedule the hovered
        // control's tooltip.
        advance(1);
        QVERIFY(!tips()->isShowing());
    }

    void aPendingTooltipDoesNotShowOverAMenu()
    {
        Fixture f;
        QVERIFY(f.show());
        f.hover(f.a);
        // The tooltip is pending here, and the second that follows would run past its delay.
        advance(0.3);
        MenuController::shared()->show({MenuItem("Pin", {})}, f.b);
        advance(1);
        QVERIFY(!tips()->isShowing());
        MenuController::shared()->close(Animate::No);
    }

    void anInactiveWindowShowsNoTooltip()
    {
        Fixture f;
        QVERIFY(f.show());
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The schedule is made directly, without a hover; with the fixture's window inactive,
        // nothing shows.
        tips()->schedule("Hidden", {}, f.a, TooltipController::newOwner());
        advance(1);
        QVERIFY(!tips()->isShowing());
    }

    void tooltipsStayInsideTheWindow()
    {
        Fixture f;
        QVERIFY(f.show());
        f.hover(f.low);
        advance(TooltipController::kDelay + 0.01);
        // QRect::bottom() is the last row, so +1 gives the edge: 374 = 380 - 6.
        QCOMPARE(tips()->view()->geometry().bottom() + 1, 380 - 6); // above, 6 over the control
        f.leave();
        advance(1);
        f.hover(f.edge);
        advance(TooltipController::kDelay + 0.01);
        // right() + 1 = 596, 4 inside the 600-wide window.
        QCOMPARE(tips()->view()->geometry().right() + 1, 600 - 4); // 4 inside the right edge
    }

    void aMenuButtonsTooltipShowsItsHelpAndShortcut()
    {
        Fixture f;
        auto *more = new QPushButton("…", &f.top);
        more->setGeometry(300, 100, 30, 24);
        auto *bare = new QPushButton("…", &f.top);
        bare->setGeometry(360, 100, 30, 24);
        // The help text and shortcut given at attach become the button's tooltip and hint.
        MenuButton::attach(
            more, [] { return MenuItems {MenuItem("Pin", {})}; }, {.help = "More", .shortcut = "⌘."});
        MenuButton::attach(bare, [] { return MenuItems {MenuItem("Pin", {})}; });
        QVERIFY(f.show());
        f.hover(more);
        advance(TooltipController::kDelay + 0.01);
        QCOMPARE(shownText(), QStringLiteral("More"));
        QCOMPARE(tips()->view()->shortcut(), QStringLiteral("⌘."));
        f.leave();
        advance(1);
        // bare was attached without help, so hovering it shows no tooltip.
        f.hover(bare);
        advance(1);
        QVERIFY(!tips()->isShowing());
    }

    void removedHiddenOrDeletedControlsLeaveNoTooltip()
    {
        Fixture f;
        QVERIFY(f.show());
        f.hover(f.a);
        advance(TooltipController::kDelay + 0.01);
        QVERIFY(tips()->isShowing());
        // Hiding the owning control takes its shown tooltip away.
        f.a->hide();
        QVERIFY(!tips()->isShowing());

        f.hover(f.b);
        advance(0.3);
        // Deleted while pending at 0.3 s, the button's tooltip never shows, though its delay runs
        // out.
        delete f.b;
        // The fixture keeps no pointer to the deleted button.
        f.b = nullptr;
        advance(1);
        QVERIFY(!tips()->isShowing());

        // Empty text means the control shows no tooltip.
        tip(f.low, QString());
        f.hover(f.low);
        advance(1);
        QVERIFY(!tips()->isShowing());
    }
};

QTEST_MAIN(TestTooltips)
#include "tst_tooltips.moc"
