// Menus in a window, offscreen: placement against anchors and the pointer, the keyboard while a
// menu is open, clicks and scrolls elsewhere, context menus and the card's mouse rules.
#include "Support/ShowActive.h"
#include "Support/SteppedClock.h"
#include "Support/Waits.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/KeyMonitor.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/MenuSurface.h"
#include "Tarnu/Overlay/OverlayClock.h"
#include "Tarnu/Overlay/Placement.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>

#include "OverlayFixture.h"

using namespace tarnu;

namespace {

// All menus go through one shared controller, so state carries between test functions unless
// cleanup closes it.
MenuController *menus()
{
    return MenuController::shared();
}

// Titles of the open menu in order, with "-" for dividers. Headers and disabled rows keep their
// titles.
QStringList titles()
{
    QStringList out;
    for (const MenuItem &i : menus()->items())
        out << (i.kind == MenuItem::Kind::Divider ? QStringLiteral("-") : i.title);
    return out;
}

// An 800 by 600 window whose children sit at fixed geometries that the expected numbers below rely
// on. The menu button is at (100, 100), 80 by 24. Low sits near the bottom at y 560, rowA and rowB
// carry context menus at y 400 and 500, and other is a click and scroll target on the right.
struct Fixture {
    QWidget top;
    QLineEdit *field = new QLineEdit(&top);
    QPushButton *button = new QPushButton("More", &top);
    QPushButton *low = new QPushButton("Low", &top);
    QPushButton *other = new QPushButton("Other", &top);
    QPushButton *rowA = new QPushButton("Row A", &top);
    QPushButton *rowB = new QPushButton("Row B", &top);
    // Bound to Ctrl+Comma in the window, to check that a chord pressed during a menu still fires.
    QAction settings;
    // Titles of the actions that ran, in order.
    QStringList ran;
    MenuButton *menuButton = nullptr;

    Fixture()
    {
        top.resize(800, 600);
        field->setGeometry(300, 20, 200, 24);
        button->setGeometry(100, 100, 80, 24);
        low->setGeometry(100, 560, 80, 24);
        other->setGeometry(600, 300, 100, 30);
        rowA->setGeometry(300, 400, 200, 28);
        rowB->setGeometry(300, 500, 200, 28);
        settings.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        settings.setShortcutContext(Qt::WindowShortcut);
        top.addAction(&settings);
        // The builder lambda is handed to the button, which opens its menu on a click. Each call
        // of the lambda builds a fresh item list.
        menuButton = MenuButton::attach(button, [this] { return standardMenu(); });
        tarnuContextMenu(rowA, [this] {
            return MenuItems {MenuItem("Open A", [this] { ran << "Open A"; }),
                MenuItem("Rename A", [this] { ran << "Rename A"; })};
        });
        tarnuContextMenu(
            rowB, [this] { return MenuItems {MenuItem("Open B", [this] { ran << "Open B"; })}; });
    }

    //  0 #Space  1 Pin  2 Share  3 x!Sync  4 -  5 Settings…  6 Delete (destructive)
    MenuItems standardMenu()
    {
        // note(t) makes an action that appends t to ran.
        auto note = [this](QString t) { return [this, t] { ran << t; }; };
        return {MenuItem::header("Space"), MenuItem("Pin", note("Pin"), {.symbol = "pin"}),
            MenuItem("Share", note("Share"), {.shortcut = "⌘L"}),
            MenuItem("Sync", note("Sync"), {.enabled = false}), MenuItem::divider(),
            MenuItem("Settings", note("Settings"), {.checked = true}),
            MenuItem("Delete", note("Delete"), {.symbol = "trash", .destructive = true})};
    }

    bool show()
    {
        if (!test::showActive(top))
            return false;
        field->setFocus();
        return true;
    }

    // Mouse events sent to the window handle are delivered at window coordinates to whatever lies
    // under the point, including the menu overlay.
    QWindow *win() { return top.windowHandle(); }
    QPoint centerOf(QWidget *w) { return w->geometry().center(); }
    // A point of the card given in card coordinates.
    QPoint card(double x, double y)
    {
        // Card coordinates are offsets from the card's top-left corner, so negative values fall
        // outside it, e.g. card(-20, 3).
        const QRectF c = menus()->cardGeometry();
        return QPointF(c.left() + x, c.top() + y).toPoint();
    }
    // The centre of row `i`, in window coordinates.
    QPoint row(int i)
    {
        // value(i) gives an empty rect for a missing row. Row frames are measured in the surface,
        // whose edge lies kMenuMargin outside the card, so the margin is taken off before adding
        // the card's origin.
        const QRectF f = menus()->rowFrames().value(i);
        const QRectF c = menus()->cardGeometry();
        return QPointF(c.left() + f.center().x() - Placement::kMenuMargin,
            c.top() + f.center().y() - Placement::kMenuMargin)
            .toPoint();
    }
    // Every key goes to the field, which keeps focus while a menu is open, so the menu must take
    // keys without having focus.
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(field, k, m); }
};

void endFades()
{
    // Advances the overlay clock a whole second and motion frames by 0.3 s, so a closing menu's
    // fade runs to its end.
    Stepping::advanceOverlays(1);
    Stepping::advanceMotionFrames(0.3);
}

} // namespace

class TestMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Settings are isolated before anything reads them. Stepping then freezes overlay and
        // motion time, so fades move only when advanced explicitly.
        test::isolateOverlaySettings();
        Stepping::stepOverlays(true);
        Stepping::stepMotion(true);
    }

    void cleanup()
    {
        // The menu is closed without animation and any fade is run out, so the next test function
        // starts with no menu.
        menus()->close(Animate::No);
        endFades();
        QVERIFY(!MenuController::isOpen());
    }

    void aMenuButtonOpensItsMenuUnderItself()
    {
        Fixture f;
        QVERIFY(f.show());
        // A click on the button opens the menu. It counts as open at once, while shown becomes
        // true only after the event loop turns.
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, f.centerOf(f.button));
        QVERIFY(MenuController::isOpen());
        QTRY_VERIFY(menus()->shown());
        QCOMPARE(menus()->window(), &f.top);
        QCOMPARE(titles(), QStringList({"Space", "Pin", "Share", "Sync", "-", "Settings", "Delete"}));
        const QRectF card = menus()->cardGeometry();
        // The card sits under the anchor: button top 100 plus height 24 plus a gap of 4 gives 128,
        // and the left edges line up at 100. The standard menu is narrow enough to get the minimum
        // width.
        QCOMPARE(card.top(), 100.0 + 24 + 4);
        QCOMPARE(card.left(), 100.0);
        QCOMPARE(card.width(), MenuSurface::kMinCardWidth);
        QVERIFY(!menus()->upward());
        QVERIFY(!menus()->highlighted());
        // The click gave the button focus, and opening the menu left it there.
        QCOMPARE(QApplication::focusWidget(), f.button); // the menu takes no focus

        // The card fades in from the next turn on.
        menus()->show(f.standardMenu(), f.button);
        QVERIFY(!menus()->shown());
        QCOMPARE(menus()->surface()->appear(), 0.0);
        QTRY_VERIFY(menus()->shown());
        // Slightly more than the open duration, so appear reaches exactly 1.
        Stepping::advanceMotionFrames(MenuController::kOpenSeconds + 0.02);
        QCOMPARE(menus()->surface()->appear(), 1.0);
    }

    void anAnchorNearTheBottomOpensAbove()
    {
        Fixture f;
        QVERIFY(f.show());
        // Low spans 560 to 584 in a window 600 high, leaving no room below, so the card opens
        // upward with its bottom 4 above the anchor, at 556. The requested width of 190 is below
        // the 200 minimum, so 200 is used.
        menus()->show(f.standardMenu(), f.low, 190);
        QVERIFY(menus()->upward());
        QCOMPARE(menus()->cardGeometry().bottom(), 560.0 - 4);
        QCOMPARE(menus()->cardGeometry().width(), 190.0 < 200 ? 200.0 : 190.0);
    }

    void rightToLeftAlignsTheCardsRightEdge()
    {
        Fixture f;
        f.top.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.rowA, 216);
        // QRect::right() is left plus width minus one. RowA's right() of 499 plus 1 gives its true
        // edge at 500, where the card's right edge must sit.
        QCOMPARE(menus()->cardGeometry().right(), f.rowA->geometry().right() + 1.0);
        QCOMPARE(menus()->cardGeometry().width(), 216.0);
    }

    void arabicRowsStartAtTheRightEdge()
    {
        // Titles and headers of every length, Arabic or Latin, begin at the card's right edge in
        // right-to-left, whatever stands at the row's other end.
        // A painter takes its direction from the application, as when the language is Arabic.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // The guard restores left-to-right even when a check fails, so later test functions are
        // not painted right-to-left.
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        const MenuItems items {MenuItem::header(QStringLiteral("المساحة")),
            MenuItem(QStringLiteral("أرشفة"), {}), MenuItem(QStringLiteral("نقل إلى المهملات نهائيًا"), {}),
            MenuItem(QStringLiteral("الإشعارات"), {}, {.checked = true}),
            MenuItem(QStringLiteral("Latin"), {})};
        // A card built from the items alone at width 300, with no open menu, then rendered into an
        // image.
        MenuSurface *card = MenuSurface::specimen(items, std::nullopt, 300, &host);
        const QImage img = card->grab().toImage();
        // Pixels whose red and green together differ from the card's raised colour by more than
        // 120 count as ink.
        const QColor raised = Theme::shared()->colors().block(&ColorScheme::raised);
        const auto rightmostInk = [&](const QRectF &row) {
            // The right half only: the check mark sits at the row's left end.
            for (int x = int(row.right()) - 1; x > int(row.center().x()); --x) {
                for (int y = int(row.top()); y < int(row.bottom()); ++y) {
                    const QColor c = img.pixelColor(x, y);
                    if (std::abs(c.red() - raised.red()) + std::abs(c.green() - raised.green()) > 120)
                        return x;
                }
            }
            return -1;
        };
        const QList<QRectF> rows = card->layout(items, 300, Kit::arabic()).rows;
        // One edge serves all rows, taken from the first row's frame. Every row's rightmost ink
        // must fall within 4 pixels to the left of it.
        const int edge = int(rows[0].right()) - 9;
        for (int i = 0; i < int(items.size()); ++i) {
            const int x = rightmostInk(rows[i]);
            QVERIFY2(x > edge - 4 && x <= edge,
                qPrintable(QStringLiteral("row %1 ends at %2, not %3").arg(i).arg(x).arg(edge)));
        }
    }

    void cardWidthFollowsTheWidestRow()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button, 216);
        // An explicit width of 216 is used as given.
        QCOMPARE(menus()->cardGeometry().width(), 216.0);
        // A context menu after it is not held to 216.
        menus()->showAt({MenuItem("Open", {})}, f.top.mapToGlobal(QPoint(300, 300)), &f.top);
        // showAt passes no width, so the earlier menu's width does not carry over and the minimum
        // of 200 applies.
        QCOMPARE(menus()->cardGeometry().width(), 200.0);
        const QString longTitle
            = QString("Move this idea to another space and keep its comments").repeated(2);
        // The repeated title needs far more than the minimum, so the card grows past 400.
        menus()->showAt({MenuItem(longTitle, {})}, f.top.mapToGlobal(QPoint(10, 300)), &f.top);
        QVERIFY(menus()->cardGeometry().width() > 400);
    }

    void emptyMenusDoNotOpenAndLeaveAnOpenMenuOpen()
    {
        Fixture f;
        QVERIFY(f.show());
        // Two dividers tidy to nothing, so no menu opens.
        menus()->show({MenuItem::divider(), MenuItem::divider()}, f.button);
        QVERIFY(!MenuController::isOpen());
        menus()->show(f.standardMenu(), f.button);
        // An empty menu is ignored while another is open, leaving all 7 standard titles in place.
        menus()->show({MenuItem::divider()}, f.low);
        QVERIFY(MenuController::isOpen());
        QCOMPARE(titles().size(), 7);
        // A hidden or vanished anchor opens nothing.
        menus()->close(Animate::No);
        f.low->hide();
        // A hidden anchor and a null QPointer both open nothing.
        menus()->show(f.standardMenu(), f.low);
        QVERIFY(!MenuController::isOpen());
        menus()->show(f.standardMenu(), QPointer<QWidget>());
        QVERIFY(!MenuController::isOpen());
    }

    void openingAMenuReplacesTheOpenOneAtOnce()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        // close(Animate::Yes) starts a fade, and the next show replaces the fading menu at once.
        menus()->close(Animate::Yes); // fading
        menus()->show({MenuItem("Only", {})}, f.low);
        QVERIFY(MenuController::isOpen());
        QCOMPARE(titles(), QStringList({"Only"}));
        endFades(); // the old fade's end must not close the new menu
        QVERIFY(MenuController::isOpen());
        QCOMPARE(titles(), QStringList({"Only"}));
    }

    void arrowsLettersAndReturnDriveTheMenu()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        f.key(Qt::Key_Down);
        // Down from nothing gives Pin at 1. Up from 1 then wraps past the header at 0 to Delete at
        // 6.
        QCOMPARE(menus()->highlighted(), std::optional<int>(1));
        f.key(Qt::Key_Up);
        QCOMPARE(menus()->highlighted(), std::optional<int>(6)); // wrapped past the header
        f.key(Qt::Key_Up);
        QCOMPARE(menus()->highlighted(), std::optional<int>(5)); // skipped the divider and Sync
        // S searches from the highlight: Sync is disabled, so it lands on Share at 2. Shift+S from
        // there skips Sync again and reaches Settings at 5. The digit, Left and Tab then leave it
        // at 5.
        f.key(Qt::Key_S);
        QCOMPARE(menus()->highlighted(), std::optional<int>(2)); // Share (Sync is disabled)
        f.key(Qt::Key_S, Qt::ShiftModifier);
        QCOMPARE(menus()->highlighted(), std::optional<int>(5)); // Settings
        f.key(Qt::Key_5);
        f.key(Qt::Key_Left);
        f.key(Qt::Key_Tab);
        QCOMPARE(menus()->highlighted(), std::optional<int>(5));
        // None of it reached the field under the menu.
        QVERIFY(f.field->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.field);

        f.key(Qt::Key_Return);
        // The menu begins to close; the action runs on the next turn.
        QVERIFY(!menus()->shown());
        QVERIFY(MenuController::isOpen());
        QVERIFY(f.ran.isEmpty());
        // QTRY lets the event loop run, so the queued action reaches ran.
        QTRY_COMPARE(f.ran, QStringList({"Settings"}));
        endFades();
        QVERIFY(!MenuController::isOpen());
    }

    // A menu taller than its window stays inside it and scrolls: every row can be reached, by
    // the keyboard and by the wheel, and a click chooses the row shown under the pointer.
    void aMenuTallerThanItsWindowScrollsToItsLastRow()
    {
        Fixture f;
        // A window 300 high with 30 rows, more than fit.
        f.top.resize(500, 300);
        QVERIFY(f.show());
        MenuItems many;
        for (int i = 0; i < 30; ++i)
            many << MenuItem(QStringLiteral("Item %1").arg(i), [&f, i] { f.ran << QString::number(i); });
        menus()->show(many, f.button);
        QVERIFY(MenuController::isOpen());
        const QRectF card = menus()->cardGeometry();
        // The card is clamped to the window's inset at top and bottom rather than placed under the
        // button.
        QCOMPARE(card.top(), Placement::kWindowInset);
        QCOMPARE(card.bottom(), 300 - Placement::kWindowInset);
        QVERIFY(menus()->scrollRange() > 0);
        QCOMPARE(menus()->scrollOffset(), 0.0);

        // Up from nothing highlights the last row, which scrolls into view whole.
        f.key(Qt::Key_Up);
        QCOMPARE(menus()->highlighted(), std::optional<int>(29));
        // Highlighting the last row scrolls to the very end of the range.
        QCOMPARE(menus()->scrollOffset(), menus()->scrollRange());
        const QRectF last = menus()->rowFrames().value(29).translated(0, -menus()->scrollOffset());
        // Frames include the margin, hence the card height plus kMenuMargin as the bound for the
        // last row's bottom.
        QVERIFY(last.bottom() <= card.height() + Placement::kMenuMargin);
        // Down wraps to the first row, and back to the top.
        f.key(Qt::Key_Down);
        QCOMPARE(menus()->highlighted(), std::optional<int>(0));
        QCOMPARE(menus()->scrollOffset(), 0.0);

        // The wheel scrolls the card (and never closes it); a click picks what is shown there.
        auto *mouse = f.top.findChild<MenuMouse *>();
        QVERIFY(mouse && mouse->isVisible());
        const QPointF inside(mouse->width() / 2.0, mouse->height() / 2.0);
        // A downward delta of 100 notches is far beyond the range, so the offset stops at the
        // range's end.
        QWheelEvent wheel(inside, mouse->mapToGlobal(inside), QPoint(), QPoint(0, -120 * 100), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mouse, &wheel);
        QVERIFY(MenuController::isOpen());
        QCOMPARE(menus()->scrollOffset(), menus()->scrollRange());
        // Just above the card's bottom padding, where the last row is now drawn, so a click there
        // chooses item 29.
        const QPointF bottomRow(inside.x(), mouse->height() - MenuSurface::kPadding - 4);
        QTest::mouseClick(mouse, Qt::LeftButton, {}, bottomRow.toPoint());
        QTRY_COMPARE(f.ran, QStringList({"29"}));
    }

    // Reduce motion keeps the card's fade but never scales it: half way in, its edge is already
    // where it ends.
    void reduceMotionFadesTheCardWithoutScaling()
    {
        Fixture f;
        QVERIFY(f.show());
        // Reduce motion is global, so it is switched off right after the image is taken, before
        // any check can fail.
        Motion::setReduceMotion(true);
        menus()->show(f.standardMenu(), f.button);
        QTRY_VERIFY(menus()->shown());
        Stepping::advanceMotionFrames(MenuController::kOpenSeconds / 2);
        const double appear = menus()->surface()->appear();
        const QImage shot = menus()->surface()->grab().toImage();
        Motion::setReduceMotion(false);
        // Mid fade, appear lies strictly between 0.1 and 0.9.
        QVERIFY(appear > 0.1 && appear < 0.9);
        const double m = Placement::kMenuMargin;
        // The grabbed surface includes the margin around the card, and shrinking by it leaves the
        // card itself.
        const QRectF card = QRectF(shot.rect()).adjusted(m, m, -m, -m);
        // Just inside the card's far right edge: the card, faded, not the shadow around it.
        const QColor edge = shot.pixelColor(QPoint(int(card.right()) - 2, int(card.center().y())));
        // A scaled card would not yet reach a point 2 pixels inside its final right edge. An alpha
        // near the faded card's own shows the card is already full size.
        QVERIFY2(edge.alpha() > 255 * appear * 0.8, qPrintable(QString::number(edge.alpha())));
    }

    void returnWithNothingHighlightedDoesNothing()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        f.key(Qt::Key_Return);
        f.key(Qt::Key_Space);
        QVERIFY(MenuController::isOpen());
        // runQueuedWork flushes queued calls, so any queued action would have run by now.
        test::runQueuedWork();
        QVERIFY(f.ran.isEmpty());
        // Choosing a header, a divider or a disabled row does nothing either.
        menus()->activate(0);
        menus()->activate(3);
        menus()->activate(4);
        menus()->activate(99);
        test::runQueuedWork();
        QVERIFY(f.ran.isEmpty());
        QVERIFY(MenuController::isOpen());
    }

    void escapeFadesAndTheScreensStandAsideMeanwhile()
    {
        Fixture f;
        QStringList windowKeys;
        // A window-level handler that takes every key, so any key reaching it is recorded.
        onKeyDown(&f.top, [&](QKeyEvent *e) {
            windowKeys << QKeySequence(e->key()).toString();
            return true;
        });
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        f.key(Qt::Key_Down);
        // While the menu takes keys, the window handler hears nothing.
        QVERIFY(windowKeys.isEmpty());
        f.key(Qt::Key_Escape);
        QVERIFY(MenuController::isOpen());
        // During the 0.09 s fade the menu no longer takes keys, and the screens still stand aside.
        f.key(Qt::Key_Down);
        // Down during the fade no longer moves the highlight away from Pin.
        QCOMPARE(menus()->highlighted(), std::optional<int>(1));
        QVERIFY(windowKeys.isEmpty());
        // Just under the close duration the menu is still open, and 0.02 s more ends it.
        Stepping::advanceOverlays(MenuController::kCloseSeconds - 0.01);
        QVERIFY(MenuController::isOpen());
        Stepping::advanceOverlays(0.02);
        QVERIFY(!MenuController::isOpen());
        f.key(Qt::Key_Down);
        // Only after the close does a key reach the window handler again.
        QCOMPARE(windowKeys, QStringList({"Down"}));
        QVERIFY(f.ran.isEmpty());
    }

    void aCtrlChordClosesTheMenuAndStillFiresItsCommand()
    {
        Fixture f;
        QSignalSpy opened(&f.settings, &QAction::triggered);
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        f.key(Qt::Key_Comma, Qt::ControlModifier);
        // A Control chord is CloseAndPass: the menu closes without a fade, and the chord still
        // reaches the window's Ctrl+Comma action.
        QVERIFY(!MenuController::isOpen()); // at once, no fade
        QCOMPARE(opened.count(), 1);
        QVERIFY(f.ran.isEmpty());
    }

    void aClickElsewhereClosesTheMenuAndIsNotDelivered()
    {
        Fixture f;
        QSignalSpy otherClicks(f.other, &QPushButton::clicked);
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, f.centerOf(f.other));
        // The outside click is swallowed, so other is neither clicked nor left pressed.
        QCOMPARE(otherClicks.count(), 0);
        QVERIFY(!f.other->isDown());
        QVERIFY(MenuController::isOpen()); // fading
        endFades();
        QVERIFY(!MenuController::isOpen());
        // The next click goes through.
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, f.centerOf(f.other));
        QCOMPARE(otherClicks.count(), 1);
    }

    void clickingTheMenuButtonAgainOnlyCloses()
    {
        Fixture f;
        QVERIFY(f.show());
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, f.centerOf(f.button));
        QVERIFY(MenuController::isOpen());
        // The second click on the button closes the open menu rather than opening it again.
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, f.centerOf(f.button));
        endFades();
        QVERIFY(!MenuController::isOpen());
    }

    void aScrollElsewhereClosesAtOnce()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        const QPoint p = f.centerOf(f.other);
        // One notch of wheel, sent straight to other, outside the card.
        QWheelEvent wheel(p, f.top.mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.other, &wheel);
        // A scroll outside closes at once, without the fade a click gets.
        QVERIFY(!MenuController::isOpen());
    }

    void contextMenusOpenAtThePointerAndTheNextRightClickMovesThem()
    {
        Fixture f;
        QSignalSpy rowAClicks(f.rowA, &QPushButton::clicked);
        QVERIFY(f.show());
        // 40 pixels left of rowA's centre, so the card's top-left must land exactly at the
        // pointer, not at the row.
        const QPoint a = f.centerOf(f.rowA) + QPoint(-40, 0);
        QTest::mouseClick(f.win(), Qt::RightButton, {}, a);
        QVERIFY(MenuController::isOpen());
        QCOMPARE(titles(), QStringList({"Open A", "Rename A"}));
        QCOMPARE(menus()->cardGeometry().topLeft(), QPointF(a));

        // A right click on the other row while this menu is open opens that row's menu there.
        const QPoint b = f.centerOf(f.rowB) + QPoint(30, 0);
        // The right click reaches rowB's menu even though a menu is open, rather than only closing
        // the open one.
        QTest::mouseClick(f.win(), Qt::RightButton, {}, b);
        QVERIFY(MenuController::isOpen());
        QCOMPARE(titles(), QStringList({"Open B"}));
        QCOMPARE(menus()->cardGeometry().topLeft(), QPointF(b));
        menus()->close(Animate::No);

        // Ctrl and a left click does the same; a plain left click is the row's own.
        QTest::mouseClick(f.win(), Qt::LeftButton, Qt::ControlModifier, a);
        QCOMPARE(titles(), QStringList({"Open A", "Rename A"}));
        QCOMPARE(rowAClicks.count(), 0);
        menus()->close(Animate::No);
        // Without Ctrl, the left click belongs to the button itself.
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, a);
        QCOMPARE(rowAClicks.count(), 1);
        QVERIFY(!MenuController::isOpen());
    }

    void contextMenusInRightToLeftPutTheTopRightCornerAtThePointer()
    {
        Fixture f;
        f.top.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(f.show());
        const QPoint a = f.centerOf(f.rowA);
        QTest::mouseClick(f.win(), Qt::RightButton, {}, a);
        // In right-to-left the card hangs to the left of the pointer.
        QCOMPARE(menus()->cardGeometry().topRight(), QPointF(a));
    }

    void theKeyboardsMenuKeyOpensTheContextMenu()
    {
        Fixture f;
        QVERIFY(f.show());
        const QPoint local(10, 10);
        // A context menu event with the Keyboard reason, as the menu key sends, opens rowA's menu.
        QContextMenuEvent e(QContextMenuEvent::Keyboard, local, f.rowA->mapToGlobal(local));
        QApplication::sendEvent(f.rowA, &e);
        QVERIFY(MenuController::isOpen());
        QCOMPARE(titles(), QStringList({"Open A", "Rename A"}));
    }

    void theMouseHighlightsAndChoosesOnlyEnabledActions()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        // Row positions come from the shown card, so this waits for it.
        QTRY_VERIFY(menus()->shown());
        QTest::mouseMove(f.win(), f.row(2));
        QCOMPARE(menus()->highlighted(), std::optional<int>(2));
        // Hovering a disabled row or a header clears the highlight rather than keeping the last
        // one.
        QTest::mouseMove(f.win(), f.row(3)); // disabled
        QCOMPARE(menus()->highlighted(), std::nullopt);
        QTest::mouseMove(f.win(), f.row(0)); // header
        QCOMPARE(menus()->highlighted(), std::nullopt);
        QTest::mouseMove(f.win(), f.row(6));
        QCOMPARE(menus()->highlighted(), std::optional<int>(6));

        // Released on the disabled row or on the card's padding: the menu stays.
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, f.row(3));
        // (2, 2) inside the card lies in its padding, above any row.
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, f.card(2, 2));
        QVERIFY(MenuController::isOpen());
        QVERIFY(menus()->shown());

        // Released on a row: chosen.
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, f.row(1));
        QTRY_COMPARE(f.ran, QStringList({"Pin"}));
        // Nothing more is chosen once closing has begun.
        QTest::mouseClick(f.win(), Qt::LeftButton, {}, f.row(1));
        test::runQueuedWork();
        QCOMPARE(f.ran, QStringList({"Pin"}));
    }

    void aRightButtonReleaseOnARowChoosesIt()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        // Releasing the right button on a row chooses it, just as the left button does.
        QTest::mouseClick(f.win(), Qt::RightButton, {}, f.row(2));
        QTRY_COMPARE(f.ran, QStringList({"Share"}));
    }

    void pressedOnTheCardAndReleasedOutsideCloses()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        QTest::mousePress(f.win(), Qt::LeftButton, {}, f.card(3, 3));
        // Pressed inside the card and released 20 pixels left of it, the menu closes and nothing
        // is chosen.
        QTest::mouseRelease(f.win(), Qt::LeftButton, {}, f.card(-20, 3));
        QVERIFY(!menus()->shown());
        endFades();
        QVERIFY(!MenuController::isOpen());
        QVERIFY(f.ran.isEmpty());
    }

    void anActionMayOpenTheNextMenu()
    {
        Fixture f;
        QVERIFY(f.show());
        // The single action opens a second menu anchored at low.
        menus()->show({MenuItem("More…", [&] { menus()->show({MenuItem("Second", {})}, f.low); })}, f.button);
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Return);
        // The second menu replaces the first from within the first menu's own action, so the
        // titles change once the queued action runs.
        QTRY_COMPARE(titles(), QStringList({"Second"}));
        QTRY_VERIFY(menus()->shown());
        endFades(); // the first menu's fade ends without touching the second
        QVERIFY(MenuController::isOpen());
        QVERIFY(menus()->shown());
    }

    void theWindowLosingTheKeyboardClosesItsMenu()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        // Activating another top-level window takes the keyboard from the menu's window.
        QWidget settings;
        settings.resize(200, 200);
        settings.show();
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        QVERIFY(!MenuController::isOpen());
    }

    void theAppGoingInactiveClosesAtOnce()
    {
        Fixture f;
        QVERIFY(f.show());
        menus()->show(f.standardMenu(), f.button);
        // The signal is emitted directly, and an inactive state closes the menu without a fade.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!MenuController::isOpen());
    }

    void theMenusWindowGoingAwayEndsTheMenu()
    {
        auto *f = new Fixture;
        QVERIFY(f->show());
        menus()->show(f->standardMenu(), f->button);
        QVERIFY(MenuController::isOpen());
        // Deleting the fixture destroys its window, leaving the controller with no menu and no
        // items.
        delete f;
        QVERIFY(!MenuController::isOpen());
        QVERIFY(menus()->items().isEmpty());
        // And the next menu opens in another window.
        Fixture g;
        QVERIFY(g.show());
        menus()->show(g.standardMenu(), g.button);
        QVERIFY(MenuController::isOpen());
        // The controller follows the new anchor's window.
        QCOMPARE(menus()->window(), &g.top);
    }
};

// QTEST_MAIN builds a widget application, which the windows shown here need.
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
