// The sidebar against tarnu-devserver: a space pinned from its menu moves to the pinned section
// only when the overview brings the server's new result, and an archive's undo brings it back.
#include <QCoreApplication>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/ScreenReader.h"
#include "Support/SidebarProbe.h"
#include "Support/TestObjects.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Sidebar/Sidebar.h"
#include "Tarnu/Sidebar/SidebarHeader.h"
#include "Tarnu/Sidebar/SidebarRow.h"
#include "TarnuCore/Records/SpaceCard.h"

#include "Kit/KitFixture.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TaskProbe.h"

#include "Support/LiveRigs.h"
#include <QtTest>

using namespace tarnu;
using namespace tarnu::testing;

namespace {

int indexOfItem(const QString &title)
{
    // A linear search of the shared menu's items by title; it returns -1 when no item matches.
    // Titles come from the localized copy.
    const MenuItems &items = MenuController::shared()->items();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].title == title)
            return i;
    }
    return -1;
}

} // namespace

class SidebarLiveTest : public QObject {
    Q_OBJECT

    struct Rig {
        TestObjects own;
        LiveBackend backend;
        DevServerProcess &server = backend.server;
        Router router;
        Hub hub {&backend.slot};
        std::unique_ptr<Sidebar> sidebar;

        bool start()
        {
            if (!backend.start())
                return false;
            hub.setConnectedCheck([] { return true; });
            hub.start();
            // The sidebar is built only after the backend and hub have started, and it is handed
            // the same router, hub and backend slot.
            sidebar = std::make_unique<Sidebar>(own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .hub = &hub,
                .toasts = Toasts::shared(),
                .backend = &backend.slot}));
            sidebar->resize(260, 900);
            sidebar->show();
            return QTest::qWaitForWindowExposed(sidebar.get());
        }

        ~Rig()
        {
            // The sidebar goes first, before the hub and the client it was built on.
            sidebar.reset();
            hub.reset();
            backend.slot.setClient(nullptr);
        }

        void openMenu(const QString &id)
        {
            SidebarRow *row = SidebarProbe::spaceRow(sidebar.get(), id);
            // A right click at (30, 14) inside the row opens that space's menu.
            QTest::mouseClick(row, Qt::RightButton, {}, QPoint(30, 14));
        }

        bool inPinnedSection(const QString &id) const
        {
            SidebarRow *row = SidebarProbe::spaceRow(sidebar.get(), id);
            // The pinned section is the vertical band between the pinned header and the spaces
            // header. The result is false if the row or the pinned header is missing.
            return row && SidebarProbe::pinnedHeader(sidebar.get())
                && row->y() > SidebarProbe::pinnedHeader(sidebar.get())->y()
                && row->y() < SidebarProbe::spacesHeader(sidebar.get())->y();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        test::setArabic(false);
    }

    void pinningMovesTheRowOnlyWhenTheServerSaysSo()
    {
        Rig rig;
        QVERIFY(rig.start());
        QTRY_VERIFY_WITH_TIMEOUT(!SidebarProbe::loading(rig.sidebar.get()), 10000);
        const QString id = QStringLiteral("sp_design");
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), id));
        QVERIFY(!rig.inPinnedSection(id));
        // At the start, the row sits below the spaces header, in the unpinned list.
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), id)->y()
            > SidebarProbe::spacesHeader(rig.sidebar.get())->y());

        rig.openMenu(id);
        QTRY_VERIFY(MenuController::isOpen());
        // The pin item is found by its localized title.
        const int pin = indexOfItem(Prefs::shared()->copy()[u"mac.pin"]);
        QVERIFY(pin >= 0);
        MenuController::shared()->activate(pin);
        // Nothing moves locally; the live overview moves it.
        QVERIFY(!rig.inPinnedSection(id));
        QTRY_VERIFY_WITH_TIMEOUT(rig.inPinnedSection(id), 10000);
        // Pinned spaces keep newest activity first: roadmap (20 min), design (2 h), launch (5 h).
        const QList<Destination> order = Sidebar::order(rig.hub);
        QCOMPARE(order.mid(3, 3),
            (QList<Destination> {
                Destination::space("sp_roadmap"), Destination::space(id), Destination::space("sp_launch")}));

        // And back.
        rig.openMenu(id);
        QTRY_VERIFY(MenuController::isOpen());
        // Unpinning goes the same way: nothing moves until the overview reports the change.
        MenuController::shared()->activate(indexOfItem(Prefs::shared()->copy()[u"mac.unpin"]));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.inPinnedSection(id), 10000);
    }

    void archiveLeavesTheOpenSpaceAndUndoBringsItBack()
    {
        Rig rig;
        QVERIFY(rig.start());
        QTRY_VERIFY_WITH_TIMEOUT(!SidebarProbe::loading(rig.sidebar.get()), 10000);
        const QString id = QStringLiteral("sp_hiring");
        // Opening the space first means the archive must also move the router away from it.
        rig.router.go(Destination::space(id));
        rig.openMenu(id);
        QTRY_VERIFY(MenuController::isOpen());
        MenuController::shared()->activate(indexOfItem(Prefs::shared()->copy()[u"mac.archive"]));
        // After the archive, the router falls back to today.
        QTRY_COMPARE(rig.router.selection(), Destination::today());
        QTRY_VERIFY_WITH_TIMEOUT(!SidebarProbe::spaceRow(rig.sidebar.get(), id), 10000);
        QVERIFY(Toasts::shared()->hasAction());
        // Running the toast's action restores the archived space.
        Toasts::shared()->runAction();
        QTRY_VERIFY_WITH_TIMEOUT(SidebarProbe::spaceRow(rig.sidebar.get(), id), 10000);
        // Undo brings the row back but leaves the selection on today.
        QCOMPARE(rig.router.selection(), Destination::today());
    }
};

QTEST_MAIN(SidebarLiveTest)
#include "tst_sidebarlive.moc"
