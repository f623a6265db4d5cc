// Window chrome: the top-bar insets, the top bar's layout, the drag areas' double click and drags,
// and the frameless main window's buttons, edges, full-screen state and button side.
#include <QtTest>

#include <QApplication>
#include <QHBoxLayout>
#include <QTemporaryDir>

#include "Support/SteppedClock.h"
#include "Support/Waits.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/TopBar.h"
#include "Tarnu/Chrome/TopBarInsets.h"
#include "Tarnu/Chrome/WindowActions.h"
#include "Tarnu/Chrome/WindowButtons.h"
#include "Tarnu/Chrome/WindowChrome.h"
#include "Tarnu/Chrome/WindowDragArea.h"
#include "Tarnu/Chrome/WindowEdges.h"
#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Live/TitleBarAction.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"

using namespace tarnu;

// Registers the enum with the meta-type system so QTest::addColumn and QFETCH can carry it in the
// double-click data rows.
Q_DECLARE_METATYPE(TitleBarAction::Action)

namespace {

// Stands in for the desktop: records what the chrome asked for. With `desktopTakesOver` false it
// answers like a platform that cannot move windows, so the chrome has to do it by hand.
struct RecordingActions final : WindowActions {
    // Returned by both startMove and startResize: true tells the chrome the desktop handles the
    // drag, false makes it fall back to moving the window itself, as
    // windowMovesByHandWhereTheDesktopCannotMoveIt checks.
    bool desktopTakesOver = true;
    // One counter per request; each test starts from zero because init builds a fresh recorder.
    int moves = 0, zooms = 0, minimizes = 0, closes = 0;
    // Every resize request's edges in call order, so a test can compare the whole sequence at
    // once.
    QList<Qt::Edges> resizes;

    // The request is counted whatever the answer, so a hand-made move still shows as one call.
    bool startMove(QWidget *) override
    {
        ++moves;
        return desktopTakesOver;
    }
    bool startResize(QWidget *, Qt::Edges edges) override
    {
        resizes << edges;
        return desktopTakesOver;
    }
    // These only count: the window is left as it is, so tests can press the buttons without the
    // window changing state.
    void zoom(QWidget *) override { ++zooms; }
    void minimize(QWidget *) override { ++minimizes; }
    void close(QWidget *) override { ++closes; }
};

// Through the window, as the pointer does: the press goes to whatever lies under it.
void drag(QWidget *w, QPoint from, QPoint by)
{
    // Events go to the QWindow rather than the widget so Qt's own hit testing picks the child
    // under the point; that is what lets a control in the bar take the press. The window must
    // already be shown, which every caller checks with qWaitForWindowExposed.
    QWindow *window = w->window()->windowHandle();
    // QWindow events take top-level coordinates, so the widget-local point is mapped into the
    // window first.
    const QPoint start = w->mapTo(w->window(), from);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    // Two moves, half way and then the whole distance, so the receiver sees travel before the end
    // point; with by (30, 10) the pointer goes to start + (15, 5), then start + (30, 10).
    QTest::mouseMove(window, start + by / 2);
    QTest::mouseMove(window, start + by);
    // The release ends the press, so the next press in the same test starts a fresh gesture.
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + by);
}

// Routed through the window like drag, so a double click on a control reaches the control and not
// the bar beneath it.
void doubleClick(QWidget *w, QPoint at)
{
    QTest::mouseDClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), at));
}

} // namespace

// QTest runs initTestCase once, then each private slot between init and cleanup, once per data row
// for the _data tests. The shared WindowState, TitleBarAction and layout direction outlive every
// test, so init and cleanup put them back each time.
class ChromeTest : public QObject {
    Q_OBJECT

    RecordingActions *m_actions = nullptr;
    // Removed with the test object; pointing XDG_CONFIG_HOME at it means whatever reads that
    // variable finds this empty directory.
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase()
    {
        // Checked first: an invalid directory would give an empty path to the variable below.
        QVERIFY(m_config.isValid());
        // Set in initTestCase, before any test builds Prefs or the shared state.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }
    void init()
    {
        // Owned by the test: made here, unregistered and deleted in cleanup.
        m_actions = new RecordingActions;
        // Installs the recorder so every chrome request lands in its counters.
        WindowActions::setCurrent(m_actions);
        // The shared state carries over between tests; without this a test left in full screen or
        // with right-side buttons would shift the next test's insets and positions.
        WindowState::shared()->setLightsOnLeft(true);
        WindowState::shared()->setFullScreen(false);
        // The empty setting maps to zoom (see the "unset" row below), so a double click zooms
        // unless a test says otherwise.
        TitleBarAction::shared()->setSetting(QString());
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    void cleanup()
    {
        // Unregistered before deletion, so the current actions never point at a deleted recorder.
        WindowActions::setCurrent(nullptr);
        delete m_actions;
        m_actions = nullptr;
        // Tests change the direction and the theme (the main chrome test turns dark), so both are
        // set back.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Theme::shared()->setDark(false);
    }

    // ── Insets ──────────────────────────────────────────────────────────────────────────────

    void insetsKeepTheButtonsClear_data()
    {
        // The inputs: arabic picks the locale, lightsOnLeft the side of the window buttons, then
        // full screen and sidebar visibility; the four expected values are the content bar's and
        // the sidebar bar's leading and trailing insets in points.
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("lightsOnLeft");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<double>("contentLeading");
        QTest::addColumn<double>("contentTrailing");
        QTest::addColumn<double>("sidebarLeading");
        QTest::addColumn<double>("sidebarTrailing");
        // English: the buttons on the left are on the leading side.
        QTest::newRow("en, sidebar shown, buttons leading")
            << false << true << false << true << 0.0 << 0.0 << 66.0 << 0.0;
        // With the sidebar hidden, the content bar sits under the left buttons and takes the 66;
        // while the sidebar is shown it is the sidebar that does, and the content bar gets 0.
        QTest::newRow("en, sidebar hidden, buttons leading")
            << false << true << false << false << 66.0 << 0.0 << 66.0 << 0.0;
        // Buttons on the right in English are on the trailing side, which the content bar always
        // reaches, so it keeps 66 trailing whether the sidebar shows or not.
        QTest::newRow("en, sidebar shown, buttons trailing")
            << false << false << false << true << 0.0 << 66.0 << 0.0 << 0.0;
        QTest::newRow("en, sidebar hidden, buttons trailing")
            << false << false << false << false << 0.0 << 66.0 << 0.0 << 0.0;
        // Arabic: the leading side is the right one.
        QTest::newRow("ar, sidebar shown, buttons leading")
            << true << false << false << true << 0.0 << 0.0 << 66.0 << 0.0;
        // lightsOnLeft false in Arabic puts the buttons on the right, the leading side there, so
        // this mirrors the English rows above.
        QTest::newRow("ar, sidebar hidden, buttons leading")
            << true << false << false << false << 66.0 << 0.0 << 66.0 << 0.0;
        // The buttons on the left while the sidebar is on the right: the content bar keeps room.
        QTest::newRow("ar, sidebar shown, buttons on the left")
            << true << true << false << true << 0.0 << 66.0 << 0.0 << 0.0;
        // The left is the trailing side in Arabic, so the room goes to the content bar's trailing
        // inset and the sidebar, on the right, gets none.
        QTest::newRow("ar, sidebar hidden, buttons on the left")
            << true << true << false << false << 0.0 << 66.0 << 0.0 << 0.0;
        // Full screen: no buttons, no room.
        QTest::newRow("full screen, en") << false << true << true << false << 0.0 << 0.0 << 0.0 << 0.0;
        // Full screen zeroes every inset, whatever the language, button side or sidebar.
        QTest::newRow("full screen, ar, buttons left")
            << true << true << true << true << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("full screen, en, buttons right")
            << false << false << true << false << 0.0 << 0.0 << 0.0 << 0.0;
    }
    // The same row is checked through the pure function and through the overload that reads
    // Router, Prefs and WindowState, so the two cannot disagree.
    void insetsKeepTheButtonsClear()
    {
        QFETCH(bool, arabic);
        QFETCH(bool, lightsOnLeft);
        QFETCH(bool, fullScreen);
        QFETCH(bool, sidebar);
        QFETCH(double, contentLeading);
        QFETCH(double, contentTrailing);
        QFETCH(double, sidebarLeading);
        QFETCH(double, sidebarTrailing);
        QCOMPARE(TopBarInsets::content(arabic, lightsOnLeft, fullScreen, sidebar),
            (TopBarInsets::Insets {contentLeading, contentTrailing}));
        QCOMPARE(TopBarInsets::sidebar(arabic, lightsOnLeft, fullScreen),
            (TopBarInsets::Insets {sidebarLeading, sidebarTrailing}));

        // The same through the objects the views read.
        Router router;
        // The application direction stays left to right throughout (init sets it), so the Arabic
        // rows pass only if this overload takes the direction from the Prefs locale.
        Prefs prefs(QStringList {QStringLiteral("en")});
        prefs.setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        router.setSidebarVisible(sidebar);
        WindowState::shared()->setLightsOnLeft(lightsOnLeft);
        WindowState::shared()->setFullScreen(fullScreen);
        QCOMPARE(TopBarInsets::content(router, prefs, *WindowState::shared()),
            (TopBarInsets::Insets {contentLeading, contentTrailing}));
        QCOMPARE(TopBarInsets::sidebar(prefs, *WindowState::shared()),
            (TopBarInsets::Insets {sidebarLeading, sidebarTrailing}));
    }

    // ── Top bar ─────────────────────────────────────────────────────────────────────────────

    void topBarPadsItsRowForTheButtons_data()
    {
        // Expected distances in the laid-out bar; 78 is the 66 of button room plus the 12 of
        // ordinary padding, and 12 alone means no button room.
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("lightsOnLeft");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<int>("leadingPadding"); // from the leading edge to the first control
        QTest::addColumn<int>("trailingPadding"); // from the last control to the trailing edge
        QTest::newRow("en, sidebar hidden") << false << true << false << false << 78 << 12;
        QTest::newRow("en, sidebar shown") << false << true << false << true << 12 << 12;
        // Full screen drops the button room, so both ends keep the plain 12 even with the sidebar
        // hidden.
        QTest::newRow("en, full screen") << false << true << true << false << 12 << 12;
        QTest::newRow("ar, sidebar hidden") << true << false << false << false << 78 << 12;
        // Buttons on the left in Arabic sit at the trailing end, so the 78 moves to the trailing
        // padding.
        QTest::newRow("ar, sidebar shown, buttons on the left") << true << true << false << true << 12 << 78;
    }
    void topBarPadsItsRowForTheButtons()
    {
        QFETCH(bool, arabic);
        QFETCH(bool, lightsOnLeft);
        QFETCH(bool, fullScreen);
        QFETCH(bool, sidebar);
        QFETCH(int, leadingPadding);
        QFETCH(int, trailingPadding);
        Router router;
        router.setSidebarVisible(sidebar);
        Prefs prefs(QStringList {QStringLiteral("en")});
        prefs.setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        WindowState::shared()->setLightsOnLeft(lightsOnLeft);
        WindowState::shared()->setFullScreen(fullScreen);

        // Fixed sizes make the slots' geometry predictable: 40 by 20 leading, 30 by 20 trailing.
        auto *leading = new QWidget;
        leading->setFixedSize(40, 20);
        auto *trailing = new QWidget;
        trailing->setFixedSize(30, 20);
        QWidget host;
        // Set on the host rather than the application, so the bar takes its direction from its
        // parent widget.
        host.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto *l = new QVBoxLayout(&host);
        l->setContentsMargins(0, 0, 0, 0);
        // The third slot is left empty; the bar reads the sidebar from the router, the locale from
        // prefs and the button side and full screen from the shared state.
        auto *bar = new TopBar(
            TopBar::Divider::none, leading, trailing, nullptr, &router, &prefs, WindowState::shared());
        l->addWidget(bar);
        host.resize(600, 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The host is 100 tall, yet the bar keeps a height of 52 in the vertical layout while
        // filling the width.
        QCOMPARE(bar->height(), 52);
        QCOMPARE(bar->width(), 600);

        // The first control on the leading side: the sidebar button while the sidebar is hidden.
        QWidget *first = sidebar ? leading : static_cast<QWidget *>(bar->sidebarButton());
        QCOMPARE(bar->sidebarButton()->isVisible(), !sidebar);
        const QRect firstBox = first->geometry();
        const QRect lastBox = trailing->geometry();
        // In right to left the leading edge is the right one. QRect::right() is left + width - 1,
        // so the gap to the 600-wide bar's edge is 599 - right(); a control ending at 587 is 12
        // from it.
        if (arabic) {
            QCOMPARE(bar->width() - 1 - firstBox.right(), leadingPadding);
            QCOMPARE(lastBox.left(), trailingPadding);
        } else {
            QCOMPARE(firstBox.left(), leadingPadding);
            QCOMPARE(bar->width() - 1 - lastBox.right(), trailingPadding);
        }
        // Controls stay on the bar's middle line.
        QCOMPARE(first->geometry().center().y(), 26 - (first->height() % 2 == 0 ? 1 : 0));
        if (!sidebar) {
            // The sidebar button comes first, then the leading slot, 8 points on.
            const int gap = arabic ? firstBox.left() - 1 - leading->geometry().right()
                                   : leading->geometry().left() - 1 - firstBox.right();
            QCOMPARE(gap, 8);
        }
    }

    // A local WindowState, so the shared one plays no part.
    void theButtonsStartOnTheSideOfTheDirectionFirstAskedIn()
    {
        // The state may be made before the appearance sets the direction; its first reader sees
        // the buttons where that direction puts them, and a later change of direction moves
        // nothing until the chrome measures them.
        const Qt::LayoutDirection was = QGuiApplication::layoutDirection();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        // Made while the direction is left to right, yet read first in right to left and reported
        // as right-side, so the side is fixed at the first read and not at construction.
        WindowState state;
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        QVERIFY(!state.lightsOnLeft());
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QVERIFY(!state.lightsOnLeft());
        // An explicit setting still overrides the side fixed at that first read.
        state.setLightsOnLeft(true);
        QVERIFY(state.lightsOnLeft());
        // Restored here as well, since cleanup only knows to set left to right.
        QGuiApplication::setLayoutDirection(was);
    }

    void topBarFollowsTheRouterAndTheWindowState()
    {
        Router router;
        Prefs prefs(QStringList {QStringLiteral("en")});
        prefs.setLocale(QStringLiteral("en"));
        auto *leading = new QWidget;
        leading->setFixedSize(40, 20);
        TopBar bar(TopBar::Divider::none, leading, nullptr, nullptr, &router, &prefs, WindowState::shared());
        bar.resize(500, 52);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Before the sidebar is hidden here, the leading slot sits at the plain 12-point padding.
        QCOMPARE(leading->x(), 12);

        router.setSidebarVisible(false);
        // QTRY_ polls until the condition holds or the default timeout ends, since the bar follows
        // the router and window state after the change, not within the call.
        QTRY_VERIFY(bar.sidebarButton()->isVisible());
        QTRY_COMPARE(bar.sidebarButton()->x(), 78);

        WindowState::shared()->setFullScreen(true);
        // Full screen takes the button room away, so the sidebar button slides from 78 back to 12.
        QTRY_COMPARE(bar.sidebarButton()->x(), 12);
        // Put back before the click so the rest of the test runs with the buttons present.
        WindowState::shared()->setFullScreen(false);

        // The sidebar button brings the sidebar back.
        QTest::mouseClick(bar.sidebarButton(), Qt::LeftButton);
        QVERIFY(router.sidebarVisible());
        QTRY_VERIFY(!bar.sidebarButton()->isVisible());
        // The button's fixed look: its symbol, a 28-point side, its shortcut text and a help text
        // taken from the current Prefs copy.
        QCOMPARE(bar.sidebarButton()->symbol(), QStringLiteral("sidebar.leading"));
        QCOMPARE(bar.sidebarButton()->side(), 28.0);
        QCOMPARE(bar.sidebarButton()->shortcut(), std::optional<QString>(QStringLiteral("⌃⌘S")));
        QCOMPARE(bar.sidebarButton()->help(), std::optional<QString>(prefs.copy()[u"t.shell.expandSidebar"]));
    }

    void topBarDividerLiesAlongTheBottom()
    {
        Router router;
        Prefs prefs(QStringList {QStringLiteral("en")});
        TopBar with(
            TopBar::Divider::shown, nullptr, nullptr, nullptr, &router, &prefs, WindowState::shared());
        TopBar without(
            TopBar::Divider::none, nullptr, nullptr, nullptr, &router, &prefs, WindowState::shared());
        // Both bars get an opaque magenta background, so any pixel the divider does not paint
        // reads magenta; grab renders them without showing them.
        for (TopBar *bar : {&with, &without}) {
            bar->setAutoFillBackground(true);
            QPalette pal;
            pal.setColor(QPalette::Window, Qt::magenta);
            bar->setPalette(pal);
            bar->resize(300, 52);
        }
        // Read from the current theme, light after cleanup, so the comparison follows whatever
        // colours the theme defines.
        const QColor line = Theme::shared()->colors().block(&ColorScheme::line);
        const QImage a = with.grab().toImage();
        const QImage b = without.grab().toImage();
        // Row 51 is the last of the 52; the line is checked in the middle and at x = 0, so it runs
        // from the very left edge.
        QCOMPARE(QColor(a.pixel(150, 51)), line);
        QCOMPARE(QColor(a.pixel(0, 51)), line);
        // The row above stays magenta, so the divider is one pixel high.
        QCOMPARE(QColor(a.pixel(150, 50)), QColor(Qt::magenta));
        QCOMPARE(QColor(b.pixel(150, 51)), QColor(Qt::magenta));
    }

    // ── Drag areas ──────────────────────────────────────────────────────────────────────────

    void desktopSettingNamesTheDoubleClick_data()
    {
        // Each desktop setting string with the action it should give; "lower" and "menu" give
        // none, while unknown or empty strings fall back to zoom.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<TitleBarAction::Action>("action");
        QTest::newRow("maximise") << "toggle-maximize" << TitleBarAction::Action::zoom;
        QTest::newRow("maximise horizontally")
            << "toggle-maximize-horizontally" << TitleBarAction::Action::zoom;
        QTest::newRow("minimise") << "minimize" << TitleBarAction::Action::minimize;
        QTest::newRow("nothing") << "none" << TitleBarAction::Action::none;
        QTest::newRow("lower: not ours to do") << "lower" << TitleBarAction::Action::none;
        QTest::newRow("window menu: not ours to do") << "menu" << TitleBarAction::Action::none;
        QTest::newRow("unset") << "" << TitleBarAction::Action::zoom;
        // Matching is case-sensitive: "Minimize" is not "minimize" and falls back to zoom.
        QTest::newRow("unknown") << "Minimize" << TitleBarAction::Action::zoom;
    }
    void desktopSettingNamesTheDoubleClick()
    {
        QFETCH(QString, setting);
        QFETCH(TitleBarAction::Action, action);
        QCOMPARE(TitleBarAction::fromSetting(setting), action);

        // Fed to the shared object the drag area reads; init clears it again for the next test.
        TitleBarAction::shared()->setSetting(setting);
        WindowDragArea area;
        area.resize(200, 52);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        doubleClick(&area, QPoint(100, 26));
        // Exactly one zoom or one minimise, and neither for the rows that give none.
        QCOMPARE(m_actions->zooms, action == TitleBarAction::Action::zoom ? 1 : 0);
        QCOMPARE(m_actions->minimizes, action == TitleBarAction::Action::minimize ? 1 : 0);
        // A double click is not a drag.
        QCOMPARE(m_actions->moves, 0);
    }

    void clickWithoutTravelMovesNothingButATripleClickDrags()
    {
        WindowDragArea area;
        area.resize(200, 52);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Press and release with no travel, then a one-pixel move after the release: nothing asks
        // for a move.
        QTest::mouseClick(area.windowHandle(), Qt::LeftButton, {}, QPoint(50, 20));
        QTest::mouseMove(area.windowHandle(), QPoint(51, 20));
        QCOMPARE(m_actions->moves, 0);

        // The third press of a triple click starts a move like a single press.
        doubleClick(&area, QPoint(60, 20));
        // The default empty setting gives zoom, so the double click zooms once.
        QCOMPARE(m_actions->zooms, 1);
        // The drag's press follows the double click at the same point and still starts exactly one
        // move.
        drag(&area, QPoint(60, 20), QPoint(30, 10));
        QCOMPARE(m_actions->moves, 1);
    }

    void pressOnAControlInTheBarNeverMovesTheWindow()
    {
        Router router;
        // Hidden, so the sidebar button shows and gives the bar a second control to drag from.
        router.setSidebarVisible(false);
        Prefs prefs(QStringList {QStringLiteral("en")});
        prefs.setLocale(QStringLiteral("en"));
        auto *trailing = new IconButton(
            QStringLiteral("magnifyingglass"), QStringLiteral("Search"), std::nullopt, {.side = 28});
        int clicks = 0;
        // Counted by reference, since the clicks come from QTest calls below.
        connect(trailing, &QAbstractButton::clicked, this, [&] { ++clicks; });
        TopBar bar(TopBar::Divider::none, nullptr, trailing, nullptr, &router, &prefs, WindowState::shared());
        bar.resize(500, 52);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        // Dragging from a control: the control has the press, the window stays.
        drag(&bar, trailing->geometry().center(), QPoint(-40, 12));
        drag(&bar, bar.sidebarButton()->geometry().center(), QPoint(40, 12));
        QCOMPARE(m_actions->moves, 0);
        doubleClick(&bar, trailing->geometry().center());
        QCOMPARE(m_actions->zooms, 0);
        QTest::mouseClick(trailing, Qt::LeftButton);
        // At least one, not exactly one: the double click on the control also sends press and
        // release pairs that may click it.
        QVERIFY(clicks >= 1);

        // Empty bar space moves it.
        drag(&bar, QPoint(250, 26), QPoint(30, 5));
        QCOMPARE(m_actions->moves, 1);
    }

    void windowMovesByHandWhereTheDesktopCannotMoveIt()
    {
        // startMove now returns false, so the area must move the window itself.
        m_actions->desktopTakesOver = false;
        QWidget window;
        window.resize(300, 200);
        window.move(100, 100);
        // A child drag area along the top 52 rows of a plain window, without WindowChrome.
        auto *area = new WindowDragArea(&window);
        area->setGeometry(0, 0, 300, 52);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint before = window.pos();
        // Sent to the widget directly; the press at (150, 20) and move to (190, 45) travel (40,
        // 25).
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(150, 20));
        QTest::mouseMove(area, QPoint(190, 45));
        // Checked before the release: the window follows during the drag, by exactly the pointer's
        // travel.
        QCOMPARE(window.pos(), before + QPoint(40, 25));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(190, 45));
        QCOMPARE(m_actions->moves, 1); // asked once, then moved it itself
        QVERIFY(!WindowActions::platformMovesWindows()); // offscreen
    }

    // ── The main window's chrome ─────────────────────────────────────────────────────────────

    void mainChromeMakesTheWindowFramelessWithItsOwnButtons()
    {
        QWidget window;
        window.resize(800, 500);
        auto *root = new QWidget(&window);
        // The chrome is built on a child, yet it still makes the top-level window frameless and
        // puts the buttons on the window.
        root->setGeometry(window.rect());
        auto *chrome = new WindowChrome(WindowChrome::Frame::drawn, &ColorScheme::canvas, root);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        // Covers the whole root and ignores the mouse, so clicks pass through to the content under
        // it.
        QCOMPARE(chrome->geometry(), root->rect());
        QVERIFY(chrome->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(
            window.palette().color(QPalette::Window), Theme::shared()->colors().block(&ColorScheme::canvas));

        WindowButtons *buttons = chrome->buttons();
        QVERIFY(buttons);
        QCOMPARE(buttons->parentWidget(), &window);
        // 66 wide, matching the button room in the insets, and 52 tall, matching the top bar.
        QCOMPARE(buttons->geometry(), QRect(0, 0, 66, 52));
        // Content added later stays under the buttons.
        auto *late = new QWidget(&window);
        late->setGeometry(window.rect());
        late->show();
        // The late widget covers the whole window, yet childAt still finds the close button, so
        // the buttons stay above siblings added after them.
        QCOMPARE(
            window.childAt(buttons->closeButton()->mapTo(&window, QPoint(10, 10))), buttons->closeButton());

        QTest::mouseClick(buttons->zoomButton(), Qt::LeftButton);
        QTest::mouseClick(buttons->minimizeButton(), Qt::LeftButton);
        QTest::mouseClick(buttons->closeButton(), Qt::LeftButton);
        QCOMPARE(m_actions->zooms, 1);
        QCOMPARE(m_actions->minimizes, 1);
        QCOMPARE(m_actions->closes, 1);
        // The accessible name comes from the shared Prefs copy, not a fixed string.
        QCOMPARE(buttons->closeButton()->accessibleName(), Prefs::shared()->copy()[u"mac.close"]);

        // The buttons' close-minimise-zoom order runs from the leading edge.
        QVERIFY(buttons->closeButton()->x() < buttons->minimizeButton()->x());
        QVERIFY(buttons->minimizeButton()->x() < buttons->zoomButton()->x());
        QVERIFY(buttons->zoomButton()->geometry().right() < 66);

        // A theme switch repaints the window's background.
        Theme::shared()->setDark(true);
        // Compared right after setDark with no event processing, so the background follows the
        // theme within the call.
        QCOMPARE(window.palette().color(QPalette::Window), QColor(Colors::rgb(Tokens::dark.canvas)));
    }

    void settingsChromeKeepsTheDesktopFrame()
    {
        QWidget window;
        window.resize(400, 300);
        auto *chrome = new WindowChrome(WindowChrome::Frame::desktop, &ColorScheme::canvas, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The desktop frame keeps the window framed and makes neither buttons nor edges, so both
        // getters return null.
        QVERIFY(!(window.windowFlags() & Qt::FramelessWindowHint));
        QVERIFY(!chrome->buttons());
        QVERIFY(!chrome->edges());
        QCOMPARE(
            window.palette().color(QPalette::Window), Theme::shared()->colors().block(&ColorScheme::canvas));
        // Not the main window: it publishes nothing about full screen.
        QSignalSpy fullScreen(WindowState::shared(), &WindowState::fullScreenChanged);
        window.showFullScreen();
        QTRY_VERIFY(window.isFullScreen());
        // Runs queued work so a deferred publication would have reached the spy before the count
        // is read.
        test::runQueuedWork();
        QCOMPARE(fullScreen.count(), 0);
    }

    void buttonSideIsMeasuredAndPublishedOnlyWhenItChanges()
    {
        QWidget window;
        window.resize(800, 500);
        auto *chrome = new WindowChrome(WindowChrome::Frame::drawn, &ColorScheme::canvas, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spy starts before the queued measurement runs, so a publication from the first
        // measurement would be counted.
        QSignalSpy side(WindowState::shared(), &WindowState::lightsOnLeftChanged);
        test::runQueuedWork();
        // init already set the left side and the measurement agrees, so nothing has been
        // published.
        QVERIFY(WindowState::shared()->lightsOnLeft());

        // Resizing with the buttons on the same side publishes nothing.
        window.resize(900, 520);
        window.resize(700, 480);
        QApplication::processEvents();
        QCOMPARE(side.count(), 0);

        // Arabic puts the buttons on the right, the leading side there.
        window.setLayoutDirection(Qt::RightToLeft);
        QApplication::processEvents();
        QCOMPARE(chrome->buttons()->geometry(), QRect(window.width() - 66, 0, 66, 52));
        QVERIFY(!WindowState::shared()->lightsOnLeft());
        QCOMPARE(side.count(), 1);
        // The order mirrors too: close now sits to the right of zoom.
        QVERIFY(chrome->buttons()->closeButton()->x() > chrome->buttons()->zoomButton()->x());
        window.resize(760, 480);
        QApplication::processEvents();
        // A later resize keeps them on the right edge, 760 - 66 = 694, without a second
        // publication.
        QCOMPARE(chrome->buttons()->x(), 760 - 66);
        QCOMPARE(side.count(), 1);
    }

    void fullScreenIsPublishedAndHidesTheButtonsAndEdges()
    {
        QWidget window;
        window.resize(800, 500);
        auto *chrome = new WindowChrome(WindowChrome::Frame::drawn, &ColorScheme::canvas, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy fullScreen(WindowState::shared(), &WindowState::fullScreenChanged);
        // The edges show while the window is normal.
        QVERIFY(chrome->edges()->isVisible());

        window.showFullScreen();
        QTRY_VERIFY(WindowState::shared()->fullScreen());
        QVERIFY(!chrome->buttons()->isVisible());
        QVERIFY(!chrome->edges()->isVisible());
        window.showMaximized();
        QTRY_VERIFY(!WindowState::shared()->fullScreen());
        QVERIFY(chrome->buttons()->isVisible());
        // Leaving full screen for maximised brings the buttons back but keeps the edges hidden.
        QVERIFY(!chrome->edges()->isVisible()); // a maximised window does not resize from its edges
        window.showNormal();
        QTRY_VERIFY(chrome->edges()->isVisible());
        // Two publications, into and out of full screen; the step from maximised to normal changes
        // nothing about full screen.
        QCOMPARE(fullScreen.count(), 2);
    }

    void edgesResizeFromWhereThePointerIs_data()
    {
        // Points in a 400 by 300 window with the edges each should give. x = 1 and y = 297 are in
        // the band and x = 5 is not; near a corner the band widens along the edge, so (390, 1),
        // ten points from the right, still counts as top and right.
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edges");
        const QSize s(400, 300);
        QTest::newRow("middle") << QPoint(200, 150) << 0;
        QTest::newRow("left") << QPoint(1, 150) << int(Qt::LeftEdge);
        QTest::newRow("right") << QPoint(399, 150) << int(Qt::RightEdge);
        QTest::newRow("top") << QPoint(200, 0) << int(Qt::TopEdge);
        QTest::newRow("bottom") << QPoint(200, 297) << int(Qt::BottomEdge);
        QTest::newRow("just inside") << QPoint(5, 150) << 0;
        QTest::newRow("top-left corner") << QPoint(2, 2) << int(Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("top edge near the right corner") << QPoint(390, 1) << int(Qt::TopEdge | Qt::RightEdge);
        QTest::newRow("left edge near the bottom corner")
            << QPoint(0, 290) << int(Qt::LeftEdge | Qt::BottomEdge);
        Q_UNUSED(s);
    }
    void edgesResizeFromWhereThePointerIs()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, edges);
        // Cast to int so the flags compare with the int column.
        QCOMPARE(int(WindowEdges::edgesAt(pos, QSize(400, 300))), edges);
    }

    void resizingByHandKeepsTheOppositeEdgesAndTheMinimum()
    {
        const QRect start(100, 100, 400, 300);
        const QSize min(200, 150);
        // A right-edge drag ignores the vertical travel: only the width grows, by 50.
        QCOMPARE(WindowEdges::resized(start, Qt::RightEdge, QPoint(50, 20), min), QRect(100, 100, 450, 300));
        // Left and top move by (-10, 30): x goes to 90 with width 410, and y to 130 with height
        // 270, so right and bottom stay at 500 and 400.
        QCOMPARE(WindowEdges::resized(start, Qt::LeftEdge | Qt::TopEdge, QPoint(-10, 30), min),
            QRect(90, 130, 410, 270));
        // Moving the left edge by 390 would leave 10 wide; the minimum 200 wins and the right edge
        // stays at 500, so x becomes 300.
        QCOMPARE(WindowEdges::resized(start, Qt::LeftEdge, QPoint(390, 0), min), QRect(300, 100, 200, 300));
        QCOMPARE(
            WindowEdges::resized(start, Qt::BottomEdge, QPoint(0, -500), min), QRect(100, 100, 400, 150));
        QCOMPARE(WindowEdges::cursorFor(Qt::TopEdge | Qt::LeftEdge), Qt::SizeFDiagCursor);
        QCOMPARE(WindowEdges::cursorFor(Qt::TopEdge | Qt::RightEdge), Qt::SizeBDiagCursor);
        QCOMPARE(WindowEdges::cursorFor(Qt::LeftEdge), Qt::SizeHorCursor);
    }

    void pressOnAnEdgeAsksTheDesktopToResize()
    {
        QWidget window;
        window.resize(400, 300);
        auto *chrome = new WindowChrome(WindowChrome::Frame::drawn, &ColorScheme::canvas, &window);
        auto *content = new QWidget(&window);
        content->setGeometry(window.rect());
        content->show();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Content covers the whole window, yet the right border pixel belongs to the edges widget
        // while the middle still reaches the content, so the edges catch only the border band.
        QCOMPARE(window.childAt(QPoint(399, 150)), chrome->edges());
        QCOMPARE(window.childAt(QPoint(200, 150)), content); // the inside stays reachable
        QTest::mousePress(chrome->edges(), Qt::LeftButton, {}, QPoint(399, 150));
        QTest::mouseRelease(chrome->edges(), Qt::LeftButton, {}, QPoint(399, 150));
        // The press asks for a right-edge resize once; the recorder answers true, so the desktop
        // is left to do the rest.
        QCOMPARE(m_actions->resizes, QList<Qt::Edges> {Qt::RightEdge});
    }
};

// Builds the application, runs the test slots in order and exits with the failure count.
QTEST_MAIN(ChromeTest)
#include "tst_chrome.moc"
