// The one toast: timing on a stepped clock, its action, and the overlay that lets clicks through
// everywhere but on the capsule.
#include "Support/SteppedClock.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/OverlayClock.h"
#include "Tarnu/Overlay/ToastOverlay.h"
#include "Tarnu/Overlay/Toasts.h"

#include "OverlayFixture.h"

#include <QPushButton>
#include <QtTest>

using namespace tarnu;

namespace {

QString shownMessage()
{
    const auto &c = Toasts::shared()->current();
    return c ? c->message : QString();
}

// A click the way the window system delivers it: the window finds the widget under the point.
void clickAt(QWidget *window, QPoint pos)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos);
}

} // namespace

class TestToasts : public QObject {
    Q_OBJECT

    Toasts *toasts = Toasts::shared();

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateOverlaySettings();
        Prefs::shared()->setLocale("en");
        Stepping::stepOverlays(true);
        Stepping::stepMotion(true);
    }

    void init()
    {
        toasts->runAction(); // no toast left over, no action run
        Prefs::shared()->setLocale("en");
        QVERIFY(!toasts->current());
    }

    void aToastEndsAfterFiveSeconds()
    {
        QSignalSpy changed(toasts, &Toasts::currentChanged);
        int expired = 0;
        toasts->show("Saved", std::nullopt, [&] { ++expired; });
        QCOMPARE(shownMessage(), QStringLiteral("Saved"));
        QVERIFY(!toasts->hasAction());
        QVERIFY(!toasts->current()->actionLabel);
        Stepping::advanceOverlays(4.99);
        QVERIFY(toasts->current());
        Stepping::advanceOverlays(0.02);
        QVERIFY(!toasts->current());
        QCOMPARE(expired, 1);
        QVERIFY(changed.count() >= 2);
        Stepping::advanceOverlays(10);
        QCOMPARE(expired, 1);
    }

    void aNewToastReplacesTheShownOneAtOnce()
    {
        int firstExpired = 0;
        toasts->show("First", std::nullopt, [&] { ++firstExpired; });
        const QUuid first = toasts->current()->id;
        Stepping::advanceOverlays(1);
        toasts->show("Second");
        QCOMPARE(shownMessage(), QStringLiteral("Second"));
        QVERIFY(toasts->current()->id != first);
        QCOMPARE(firstExpired, 1); // replaced counts as expired
        // The first toast's timer would have ended at 5 s; the second lives 5 s from its own start.
        Stepping::advanceOverlays(4.5);
        QCOMPARE(shownMessage(), QStringLiteral("Second"));
        Stepping::advanceOverlays(0.6);
        QVERIFY(!toasts->current());
    }

    void takingTheActionRunsItOnceAndStopsTheTimer()
    {
        int runs = 0;
        int expired = 0;
        toasts->show("Idea deleted", Toasts::Action {"Undo", [&] { ++runs; }}, [&] { ++expired; });
        QVERIFY(toasts->hasAction());
        QCOMPARE(*toasts->current()->actionLabel, QStringLiteral("Undo"));
        toasts->runAction();
        QVERIFY(!toasts->current());
        QCOMPARE(runs, 1);
        toasts->runAction(); // nothing left to take
        Stepping::advanceOverlays(10);
        QCOMPARE(runs, 1);
        QCOMPARE(expired, 0);
    }

    void anUndoLeftAloneNeverRuns()
    {
        int runs = 0;
        toasts->show("Archived", Toasts::Action {"Undo", [&] { ++runs; }});
        Stepping::advanceOverlays(5.01);
        QVERIFY(!toasts->current());
        QCOMPARE(runs, 0);
    }

    void anActionMayShowTheNextToast()
    {
        // A failed undo reports itself: by then the undo toast is gone, and the new toast has its
        // own five seconds.
        toasts->show("Deleted", Toasts::Action {"Undo", [&] { toasts->show("Failed"); }});
        Stepping::advanceOverlays(3);
        toasts->runAction();
        QCOMPARE(shownMessage(), QStringLiteral("Failed"));
        QVERIFY(!toasts->hasAction());
        Stepping::advanceOverlays(4.9);
        QCOMPARE(shownMessage(), QStringLiteral("Failed"));
        Stepping::advanceOverlays(0.2);
        QVERIFY(!toasts->current());
    }

    void anExpiryHandlerThatShowsAToastDoesNotLoop()
    {
        int expiries = 0;
        toasts->show("Moved", std::nullopt, [&] {
            ++expiries;
            toasts->show("Follow-up");
        });
        Stepping::advanceOverlays(5.01);
        QCOMPARE(expiries, 1);
        QCOMPARE(shownMessage(), QStringLiteral("Follow-up"));

        // Replaced by a third toast while it runs: the replacement wins and keeps its 5 s, not
        // cut short by the timer of the toast the handler showed in between.
        toasts->show("Again", std::nullopt, [&] { toasts->show("Between"); });
        Stepping::advanceOverlays(2);
        toasts->show("Last");
        QCOMPARE(shownMessage(), QStringLiteral("Last"));
        Stepping::advanceOverlays(4.9);
        QCOMPARE(shownMessage(), QStringLiteral("Last"));
        Stepping::advanceOverlays(0.2);
        QVERIFY(!toasts->current());
    }

    void theOverlayTakesOnlyTheCapsulesClicks()
    {
        QWidget window;
        window.resize(600, 400);
        auto *under = new QPushButton("content", &window);
        under->setGeometry(0, 0, 600, 400);
        auto *overlay = new ToastOverlay(&window, Toasts::shared());
        overlay->setGeometry(0, 0, 600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(under, &QPushButton::clicked);

        // No toast: everything reaches the content.
        clickAt(&window, QPoint(300, 350));
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!overlay->hitArea()->isVisible());

        int undone = 0;
        toasts->show("Idea deleted", Toasts::Action {"Undo", [&] { ++undone; }});
        Stepping::advanceMotionFrames(1.5);
        const QRectF capsule = overlay->capsuleRect();
        QCOMPARE(capsule.height(), 40.0);
        QCOMPARE(capsule.bottom(), 400.0 - 22);
        QVERIFY(qAbs(capsule.center().x() - 300) <= 0.5);
        QCOMPARE(overlay->hitArea()->geometry(), capsule.toAlignedRect());

        // Beside the capsule the window stays usable.
        clickAt(&window, QPoint(20, 20));
        clickAt(&window, QPoint(int(capsule.left()) - 4, int(capsule.center().y())));
        QCOMPARE(clicks.count(), 3);
        // The message part of the capsule takes the click and does nothing with it.
        const QPoint message(int(capsule.left()) + 24, int(capsule.center().y()));
        clickAt(&window, message);
        QCOMPARE(clicks.count(), 3);
        QCOMPARE(undone, 0);
        QVERIFY(toasts->current());
        // The action's title takes the action.
        const QPoint action = overlay->actionRect().center().toPoint();
        clickAt(&window, action);
        QCOMPARE(undone, 1);
        QCOMPARE(clicks.count(), 3);
        QVERIFY(!toasts->current());
        QVERIFY(!overlay->hitArea()->isVisible());

        // Gone from the screen once its departure ends.
        Stepping::advanceMotionFrames(1.5);
        QTRY_COMPARE(overlay->drawnCount(), 0);
        clickAt(&window, message);
        QCOMPARE(clicks.count(), 4);
    }

    void theActionIsTheOverlaysOwnToasts()
    {
        // A window with toasts of its own: its action runs there, not on the application's.
        Toasts own;
        QWidget window;
        window.resize(600, 400);
        auto *overlay = new ToastOverlay(&window, &own);
        overlay->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int ownUndone = 0;
        int sharedUndone = 0;
        toasts->show("Elsewhere", Toasts::Action {"Undo", [&] { ++sharedUndone; }});
        own.show("Idea deleted", Toasts::Action {"Undo", [&] { ++ownUndone; }});
        Stepping::advanceMotionFrames(1.5);
        clickAt(&window, overlay->actionRect().center().toPoint());
        QCOMPARE(ownUndone, 1);
        QCOMPARE(sharedUndone, 0);
        QVERIFY(!own.current());
        QVERIFY(toasts->current());
        toasts->runAction();
        Stepping::advanceMotionFrames(1.5);
    }

    void theToastStaysASpringWithReduceMotion()
    {
        // Reduce motion turns the kit's springs into a 0.14 s ease-out; the toast keeps its
        // spring, so a short way in it is still on its way, exactly where it would be without.
        QList<QRect> shortlyAfter;
        for (const bool reduce : {false, true}) {
            Motion::setReduceMotion(reduce);
            QWidget window;
            window.resize(600, 400);
            auto *overlay = new ToastOverlay(&window, Toasts::shared());
            overlay->setGeometry(window.rect());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            toasts->show("Saved");
            Stepping::advanceMotionFrames(0.15);
            shortlyAfter.append(overlay->hitArea()->geometry());
            QVERIFY(shortlyAfter.last().top() > overlay->capsuleRect().toAlignedRect().top());
            toasts->runAction();
            Stepping::advanceMotionFrames(1.5);
        }
        Motion::setReduceMotion(false);
        QCOMPARE(shortlyAfter[1], shortlyAfter[0]);
    }

    void aReplacementLeavesWhileTheNewOneArrives()
    {
        QWidget window;
        window.resize(600, 400);
        auto *overlay = new ToastOverlay(&window, Toasts::shared());
        overlay->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        toasts->show("One");
        Stepping::advanceMotionFrames(1.5);
        QCOMPARE(overlay->drawnCount(), 1);
        toasts->show("Two");
        QCOMPARE(overlay->drawnCount(), 2);
        Stepping::advanceMotionFrames(1.5);
        QTRY_COMPARE(overlay->drawnCount(), 1);
        toasts->runAction();
        Stepping::advanceMotionFrames(1.5);
        QTRY_COMPARE(overlay->drawnCount(), 0);
    }

    void rightToLeftPutsTheActionOnTheLeft()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(600, 400);
        auto *overlay = new ToastOverlay(&window, Toasts::shared());
        overlay->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        toasts->show("حُذفت الفكرة", Toasts::Action {"تراجع", [] {}});
        const QRectF capsule = overlay->capsuleRect();
        const QRectF action = overlay->actionRect();
        QVERIFY(action.left() <= capsule.left() + 1);
        QVERIFY(action.right() < capsule.center().x());
        toasts->runAction();
    }

    void aMessageLongerThanTheWindowKeepsItsActionInReach()
    {
        QWidget window;
        window.resize(320, 200);
        auto *overlay = new ToastOverlay(&window, Toasts::shared());
        overlay->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int undone = 0;
        toasts->show(QString("The idea and every comment, poll and checklist under it moved to the trash ")
                         .repeated(3),
            Toasts::Action {"Undo", [&] { ++undone; }});
        Stepping::advanceMotionFrames(1.5);
        const QRectF capsule = overlay->capsuleRect();
        QCOMPARE(capsule.left(), double(ToastOverlay::kSideRoom));
        QCOMPARE(capsule.right(), 320.0 - ToastOverlay::kSideRoom);
        const QRectF action = overlay->actionRect();
        QVERIFY(capsule.contains(action));
        clickAt(&window, action.center().toPoint());
        QCOMPARE(undone, 1);

        // A short toast keeps its own width.
        toasts->show("Saved");
        QVERIFY(overlay->capsuleRect().width() < 120);
    }
};

QTEST_MAIN(TestToasts)
#include "tst_toasts.moc"
