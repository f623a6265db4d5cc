// The main view: content by destination and its identity, the top bar on pages only, the stored
// sidebar width, hiding and showing the sidebar, and its keys end to end.
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include "Platform/Desktop/SingleInstance.h"
#include "Shell/ShellRig.h"
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/SplitHandle.h"
#include "Tarnu/Chrome/TopBar.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Motion/ToggleMotion.h"
#include "Tarnu/Overlay/ToastOverlay.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shell/CrossFade.h"
#include "Tarnu/Shell/MainView.h"
#include "Tarnu/Shell/ModalHost.h"
#include "Tarnu/Shell/SearchPill.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/SpaceView.h"
#include "Tarnu/Today/TodayView.h"

using namespace tarnu;

Q_DECLARE_METATYPE(std::optional<tarnu::Destination>)

namespace {

// A shown main view on its own router and hub, with the session of a rig.
struct View {
    TestObjects own;
    ShellRig rig;
    Router router;
    SpaceCommands spaceCommands;
    Hub hub {&rig.slot};
    std::unique_ptr<MainView> view;

    explicit View(bool connected = true)
    {
        rig.session->attach(nullptr, &hub);
        if (connected)
            rig.startReady();
        view = std::make_unique<MainView>(nullptr,
            own.objects({.session = rig.session.get(),
                .router = &router,
                .prefs = Prefs::shared(),
                .hub = &hub,
                .toasts = Toasts::shared(),
                .backend = &rig.slot,
                .spaceCommands = &spaceCommands}));
        view->resize(1180, 780);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void settle() { Stepping::advanceMotion(2); }
};

} // namespace

class MainViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings(m_settings);
        Fonts::registerFonts();
        Appearance::shared();
        qRegisterMetaType<SpaceCommand>();
    }

    void init()
    {
        Stepping::stepMotion(true);
        Prefs::shared()->setLocale(QStringLiteral("en"));
        QSettings().remove(QLatin1String(MainView::kSidebarWidthKey));
    }

    void contentFollowsTheDestination()
    {
        View v;
        // At launch: today, under the top bar with the search pill.
        QVERIFY(qobject_cast<TodayView *>(v.view->content()));
        QVERIFY(v.view->topBar()->isVisible());
        QVERIFY(qobject_cast<SearchPill *>(v.view->topBar()->trailing()));
        QCOMPARE(v.view->content()->y(), TopBar::kHeight);

        v.router.setSelection(Destination::inbox());
        QVERIFY(qobject_cast<InboxView *>(v.view->content()));

        // A space fills the column from the top and draws its own bar.
        v.router.setSelection(Destination::space("s1"));
        QPointer<QWidget> s1 = v.view->content();
        QVERIFY(!v.view->topBar()->isVisible());
        QCOMPARE(s1->y(), 0);
        QCOMPARE(s1->property("spaceId").toString(), QStringLiteral("s1"));

        // The same space again keeps its screen; another id is another screen.
        v.router.setSelection(Destination::space("s1"));
        QCOMPARE(v.view->content(), s1.data());
        v.router.setSelection(Destination::space("s2"));
        // Out of sight at once, and deleted once the change that replaced it is done.
        QVERIFY(!s1 || s1->isHidden());
        QTRY_VERIFY(!s1);
        QCOMPARE(v.view->content()->property("spaceId").toString(), QStringLiteral("s2"));

        // A page shown again starts afresh; a nil selection shows today.
        v.router.setSelection(Destination::actions());
        QPointer<QWidget> actions = v.view->content();
        v.router.setSelection(Destination::search());
        v.router.setSelection(Destination::actions());
        QTRY_VERIFY(!actions);
        v.router.setSelection(std::nullopt);
        QVERIFY(qobject_cast<TodayView *>(v.view->content()));
        QVERIFY(v.view->topBar()->isVisible());
    }

    // A later launch hands a link to an idea over to the running client: the space opens on that
    // idea the first time, from another space as from a page.
    void aLinkToAnIdeaHandedOverOpensThatIdea_data()
    {
        QTest::addColumn<std::optional<Destination>>("from");
        QTest::newRow("from another space") << std::optional(Destination::space("s0"));
        QTest::newRow("from today") << std::optional(Destination::today());
        QTest::newRow("from the same space") << std::optional(Destination::space("s1"));
    }

    void aLinkToAnIdeaHandedOverOpensThatIdea()
    {
        QFETCH(std::optional<Destination>, from);
        View v;
        v.router.setSelection(from);
        QTemporaryDir dir;
        SingleInstance running(dir.filePath(QStringLiteral("tarnu.socket")));
        QCOMPARE(running.claim({}), SingleInstance::Role::Primary);
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::urlReceived, &v.router, &Router::open);

        const QUrl link(QStringLiteral("tarnu://spaces/s1/ideas/i3"));
        QFuture<bool> later = QtConcurrent::run(
            [path = running.socketPath(), link] { return SingleInstance::handOver(path, {link}, 3000); });
        QTRY_VERIFY(later.isFinished());
        QVERIFY(later.result());
        QTRY_COMPARE(v.router.selection(), std::optional(Destination::space("s1")));
        auto *space = qobject_cast<SpaceView *>(v.view->content());
        QVERIFY(space);
        QTRY_COMPARE(SpaceViewProbe::selected(space), std::optional<QString>(QStringLiteral("i3")));
        QCOMPARE(v.router.focusIdea(), std::nullopt);
        // The list arrives with the idea in it: that idea is the one shown.
        v.rig.backend->push(QStringLiteral("spaces:getById"),
            *JSON::parse(R"({"_id":"s1","topic":"Launch","currentUserRole":"editor"})"));
        v.rig.backend->push(QStringLiteral("ideas:getBySpace"),
            *JSON::parse(
                R"([{"_id":"i1","title":"One"},{"_id":"i2","title":"Two"},{"_id":"i3","title":"Three"}])"));
        QCOMPARE(SpaceViewProbe::selected(space), std::optional<QString>(QStringLiteral("i3")));
        QCOMPARE(SpaceViewProbe::detailView(space)->ideaId(), QStringLiteral("i3"));
    }

    void storedSidebarWidthIsReadInsideItsRange_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("width");
        QTest::newRow("missing") << QVariant() << 236.0;
        QTest::newRow("in range") << QVariant(250.5) << 250.5;
        QTest::newRow("too wide") << QVariant(5000.0) << 320.0;
        QTest::newRow("too narrow") << QVariant(12.0) << 200.0;
        QTest::newRow("negative") << QVariant(-40) << 200.0;
        QTest::newRow("text") << QVariant(QStringLiteral("wide")) << 236.0;
        QTest::newRow("not a number") << QVariant(std::nan("")) << 236.0;
        QTest::newRow("infinite") << QVariant(HUGE_VAL) << 236.0;
    }
    void storedSidebarWidthIsReadInsideItsRange()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, width);
        if (stored.isValid())
            QSettings().setValue(QLatin1String(MainView::kSidebarWidthKey), stored);
        QCOMPARE(MainView::storedSidebarWidth(), width);
    }

    void sidebarColumnTakesTheStoredWidthAndDraggingStoresIt()
    {
        QSettings().setValue(QLatin1String(MainView::kSidebarWidthKey), 260.0);
        View v;
        QCOMPARE(v.view->sidebarColumn()->width(), 260);
        QCOMPARE(v.view->sidebar()->width(), 260);
        QCOMPARE(v.view->splitHandle()->range().lower, 200.0);
        QCOMPARE(v.view->splitHandle()->range().upper, 320.0);
        // A drag of the handle from 260 by +100 points stops at 320, and that is what is stored;
        // back by 150 from where it began, it stops at 200.
        QWidget *handle = v.view->splitHandle();
        // The handle's wide, invisible hit area: the view's child with the resize cursor.
        QWidget *hit = nullptr;
        for (QWidget *child : v.view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && child->cursor().shape() == Qt::SplitHCursor
                && child->geometry().contains(handle->geometry().center()))
                hit = child;
        }
        QVERIFY(hit);
        const QPointF at = hit->mapFrom(v.view.get(), handle->geometry().center());
        const auto send = [hit](QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
            QMouseEvent e(type, local, hit->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(hit, &e);
        };
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        // The first point of travel begins the drag; the width follows from there.
        send(QEvent::MouseMove, at + QPointF(1, 0), Qt::LeftButton);
        send(QEvent::MouseMove, at + QPointF(101, 0), Qt::LeftButton);
        QCOMPARE(v.view->sidebarColumn()->width(), 320);
        QCOMPARE(QSettings().value(QLatin1String(MainView::kSidebarWidthKey)).toDouble(), 320.0);
        send(QEvent::MouseMove, at + QPointF(-149, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at + QPointF(-149, 0), Qt::NoButton);
        QCOMPARE(v.view->sidebarColumn()->width(), 200);
        QCOMPARE(QSettings().value(QLatin1String(MainView::kSidebarWidthKey)).toDouble(), 200.0);
        QCOMPARE(MainView::storedSidebarWidth(), 200.0);
    }

    void hidingTheSidebarRemovesItAndShowingBuildsItAnew()
    {
        View v;
        QPointer<QWidget> first = v.view->sidebar();
        QVERIFY(first);
        QCOMPARE(v.view->sidebarColumn()->width(), 236);
        const int contentWidth = v.view->content()->width();

        v.router.setSidebarVisible(false);
        Stepping::advanceMotion(0.1);
        // Mid-way the column is narrower and the sidebar slides out of its leading edge.
        QVERIFY(v.view->sidebarColumn()->width() > 0 && v.view->sidebarColumn()->width() < 236);
        QVERIFY(v.view->sidebar()->x() < 0);
        v.settle();
        QTRY_VERIFY(!first);
        QVERIFY(!v.view->sidebar());
        QCOMPARE(v.view->sidebarColumn()->width(), 0);
        QVERIFY(!v.view->splitHandle()->isVisible());
        QCOMPARE(v.view->content()->width(), 1180);

        v.router.setSidebarVisible(true);
        v.settle();
        QVERIFY(v.view->sidebar());
        QCOMPARE(v.view->sidebarColumn()->width(), 236);
        QVERIFY(v.view->splitHandle()->isVisible());
        QCOMPARE(v.view->content()->width(), contentWidth);
    }

    void sidebarStandsOnTheRightInArabic()
    {
        Prefs::shared()->setLocale(QStringLiteral("ar"));
        View v;
        tarnuAppearance(v.view.get());
        QApplication::processEvents();
        QVERIFY(v.view->isRightToLeft());
        QCOMPARE(v.view->sidebarColumn()->geometry().right(), 1179);
        v.router.setSidebarVisible(false);
        Stepping::advanceMotion(0.1);
        // Sliding out towards the right edge: the sidebar keeps its full width inside the column.
        QCOMPARE(v.view->sidebar()->x(), 0);
        QVERIFY(v.view->sidebarColumn()->x() > 1180 - 236);
        v.settle();
        Prefs::shared()->setLocale(QStringLiteral("en"));
    }

    void arrowsStepThroughTheSidebarAndIntoTheIdeas()
    {
        View v;
        QSignalSpy commands(&v.spaceCommands, &SpaceCommands::commands);
        QCOMPARE(v.router.pane(), Pane::sidebar);

        // Keys reach the view through the window's key handling.
        QTest::keyClick(v.view.get(), Qt::Key_Up);
        QCOMPARE(v.router.selection(), Destination::today());
        QTest::keyClick(v.view.get(), Qt::Key_Down);
        QCOMPARE(v.router.selection(), Destination::inbox());
        QVERIFY(qobject_cast<InboxView *>(v.view->content()));

        // The right arrow does nothing on a page; on a space it moves into the ideas.
        QTest::keyClick(v.view.get(), Qt::Key_Right);
        QCOMPARE(v.router.pane(), Pane::sidebar);
        v.router.setSelection(Destination::space("s1"));
        QTest::keyClick(v.view.get(), Qt::Key_Right);
        QCOMPARE(v.router.pane(), Pane::ideas);
        QTest::keyClick(v.view.get(), Qt::Key_Down);
        QTest::keyClick(v.view.get(), Qt::Key_Up);
        QTest::keyClick(v.view.get(), Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(commands.count(), 3);
        QCOMPARE(commands.at(0).at(0).value<SpaceCommand>(), SpaceCommand::nextIdea);
        QCOMPARE(commands.at(1).at(0).value<SpaceCommand>(), SpaceCommand::previousIdea);
        QCOMPARE(commands.at(2).at(0).value<SpaceCommand>(), SpaceCommand::deleteIdea);
        QTest::keyClick(v.view.get(), Qt::Key_Left);
        QCOMPARE(v.router.pane(), Pane::sidebar);

        // A space outside the order counts as position 0: down selects the inbox.
        v.router.setSelection(Destination::space("not-in-the-sidebar"));
        v.view->stepSidebar(1);
        QCOMPARE(v.router.selection(), Destination::inbox());
    }

    void onlyChangesMadeWithTheToggleMotionCrossFade()
    {
        View v;
        v.router.setSelection(Destination::inbox());
        QVERIFY(!v.view->contentFade()->running());

        v.view->stepSidebar(1);
        QCOMPARE(v.router.selection(), Destination::actions());
        QVERIFY(v.view->contentFade()->running());
        v.settle();
        QVERIFY(!v.view->contentFade()->running());

        // A sidebar row's click runs inside the same scope.
        ToggleMotion::animated([&] { v.router.setSelection(Destination::today()); });
        QVERIFY(v.view->contentFade()->running());
        QVERIFY(!ToggleMotion::active());
        v.settle();
    }

    void keysStandAsideWhileTypingOrWithAModal()
    {
        View v;
        auto *field = new QLineEdit(v.view->content());
        field->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(v.router.selection(), Destination::today());
        field->clearFocus();
        delete field;

        v.router.setModal(Modal::newSpace());
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QVERIFY(!v.view->handle(&down));
        QCOMPARE(v.router.selection(), Destination::today());
        v.router.setModal(std::nullopt);
        v.settle();
    }

    void ctrlZTakesTheToastsActionOnlyWhenItHasOne()
    {
        View v;
        int undone = 0;
        Toasts::shared()->show(QStringLiteral("Moved to trash"),
            Toasts::Action {QStringLiteral("Undo"), [&undone] { ++undone; }});
        QKeyEvent ctrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
        QVERIFY(v.view->handle(&ctrlZ));
        QCOMPARE(undone, 1);
        QVERIFY(!Toasts::shared()->current());
        Toasts::shared()->show(QStringLiteral("Saved"));
        QVERIFY(!v.view->handle(&ctrlZ)); // goes on to the menus
        Toasts::shared()->runAction();
    }

    void overlaysCoverTheWholeView()
    {
        View v;
        QCOMPARE(v.view->modalHost()->geometry(), v.view->rect());
        QCOMPARE(v.view->toastOverlay()->geometry(), v.view->rect());
        v.view->resize(1000, 700);
        QCOMPARE(v.view->modalHost()->geometry(), QRect(0, 0, 1000, 700));
        QCOMPARE(v.view->toastOverlay()->geometry(), QRect(0, 0, 1000, 700));
    }
};

QTEST_MAIN(MainViewTest)
#include "tst_mainview.moc"
