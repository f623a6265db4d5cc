// The space screen against tarnu-devserver: an idea moved with the keys shows at once and the
// server's list then arrives in the new order; a space without access shows the no-access state;
// a status chosen from the status menu shows once the list brings it; an idea moved to the trash
// comes back selected through the toast's undo.
#include <QCoreApplication>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/ScreenReader.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/SpaceView.h"
#include "TarnuCore/Records/Idea.h"

#include "Kit/KitFixture.h"
#include "Support/LiveRigs.h"
#include "Support/LiveSpace.h"
#include "Support/SpaceViewProbe.h"
#include "Support/TaskProbe.h"

#include <QtTest>

using namespace tarnu;
using namespace tarnu::testing;

namespace {

// Ids in the order of the list the view holds from the server, read after the list has arrived; a
// local move not yet confirmed does not show here, as the move test checks.
QStringList serverIds(const SpaceView &view)
{
    return Idea::ids(SpaceViewProbe::ideas(&view)->value());
}

// Ids in the order the view shows them, which takes a local move at once, before the server has
// answered.
QStringList shownIds(const SpaceView &view)
{
    return Idea::ids(SpaceViewProbe::shownIdeas(&view));
}

} // namespace

// Each test builds its own LiveSpace rig on a named space and watches the view through
// SpaceViewProbe, so no state carries from one test to the next.
class SpaceLiveTest : public QObject {
    Q_OBJECT

    using Rig = LiveSpace;

private Q_SLOTS:
    // The settings are isolated and Arabic is switched off before any rig starts, so every test
    // sees the same settings and layout.
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        test::setArabic(false);
    }

    void anIdeaMovedWithTheKeysComesBackFromTheServerInTheNewOrder()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("sp_roadmap")));
        // Commands are sent only once the server's first list is in and the view shows the space
        // look; before that there is no order to move.
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::ideas(rig.view.get())->value().has_value(), 10000);
        QTRY_COMPARE(int(SpaceViewProbe::look(rig.view.get())), int(SpaceLogic::Look::space));
        const QStringList before = serverIds(*rig.view);
        QVERIFY(before.size() >= 3);
        QStringList expected = before;
        // The expected order is the server's with the first two ids swapped: for [a, b, c] it is
        // [b, a, c].
        expected.move(0, 1);

        // Nothing selected: the first idea, the one shown, goes down one place.
        rig.spaceCommands.send(SpaceCommand::moveDown);
        // The shown order changes at once, before the server has answered.
        QCOMPARE(shownIds(*rig.view), expected);
        QTRY_COMPARE_WITH_TIMEOUT(serverIds(*rig.view), expected, 10000);
        // Once the server's list matches, the view drops its pending order, and the shown order
        // must not jump back.
        QTRY_COMPARE(SpaceViewProbe::pendingOrder(rig.view.get()), std::nullopt);
        QCOMPARE(shownIds(*rig.view), expected);
        QCOMPARE(
            rig.router.current(), std::optional(Router::CurrentSpace {QStringLiteral("sp_roadmap"), true}));
    }

    void aSpaceWithoutAccessShowsTheNoAccessState()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("sp_not_mine")));
        QTRY_COMPARE_WITH_TIMEOUT(
            int(SpaceViewProbe::look(rig.view.get())), int(SpaceLogic::Look::noAccess), 10000);
        QVERIFY(SpaceViewProbe::noAccessView(rig.view.get())->isVisible());
        // A space that cannot be opened leaves the router with no current space.
        QCOMPARE(rig.router.current(), std::nullopt);
    }

    void aStatusChosenFromTheMenuShowsWhenTheListBringsIt()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("sp_design")));
        // The status menu exists only once the detail view is up, so the test waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::detailView(rig.view.get()), 10000);
        StatusMenu *menu = SpaceViewProbe::detailView(rig.view.get())->statusMenu();
        QVERIFY(menu->editable());
        const QString from = menu->shownStatus();
        // The target always differs from the shown status: parked goes to decided, anything else
        // goes to parked.
        const QString to = from == u"parked" ? QStringLiteral("decided") : QStringLiteral("parked");
        const MenuItems items = menu->items(from);
        // The menu item is found by the status's index in IdeaStatus::all(), so the menu's items
        // must follow that order.
        items.at(int(IdeaStatus::all().indexOf(to))).action();
        // Right after the action the menu still shows the old status; it changes only when the
        // list brings the new one.
        QCOMPARE(menu->shownStatus(), from);
        QTRY_COMPARE_WITH_TIMEOUT(
            SpaceViewProbe::detailView(rig.view.get())->statusMenu()->shownStatus(), to, 10000);
    }

    void anIdeaMovedToTheTrashComesBackSelectedWithUndo()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("sp_launch")));
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::ideas(rig.view.get())->value().has_value(), 10000);
        QTRY_COMPARE(int(SpaceViewProbe::look(rig.view.get())), int(SpaceLogic::Look::space));
        const QStringList before = serverIds(*rig.view);
        const QString second = before.at(1);
        SpaceViewProbe::setSelected(rig.view.get(), second);
        rig.spaceCommands.send(SpaceCommand::deleteIdea);
        // With the second idea deleted, the selection moves at once to the one after it, so the
        // space needs at least three ideas.
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(before.at(2)));
        QTRY_VERIFY_WITH_TIMEOUT(!serverIds(*rig.view).contains(second), 10000);
        QVERIFY(Toasts::shared()->hasAction());
        Toasts::shared()->runAction();
        // Undo selects the restored idea at once, before the server's list has it back.
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(second));
        // The server's list comes back in exactly the original order, not just with the idea
        // appended.
        QTRY_COMPARE_WITH_TIMEOUT(serverIds(*rig.view), before, 10000);
        QCOMPARE(SpaceViewProbe::detailView(rig.view.get())->ideaId(), second);
    }
};

QTEST_MAIN(SpaceLiveTest)
#include "tst_spacelive.moc"
