// Every screen walked with the keyboard alone, as a user who cannot use a pointer walks it: Tab
// round the whole screen and back with Shift+Tab, in English and Arabic, at the default and the
// smallest window size. After every press the widget with the keyboard exists, is shown, lies
// inside every scroll area around it (scrolled there if it was not), carries a name for screen
// readers, and follows the one before it in the screen's reading order: its regions in turn (the
// sidebar, the top bar, the page; or the space's list, then its open idea), each top to bottom and
// from the leading edge.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>

#include "Shell/ShellRig.h"
#include "Support/NewSpaceSheetProbe.h"
#include "Support/ScreenReader.h"
#include "Support/SidebarProbe.h"
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Support/TodayViewProbe.h"
#include "Support/UserInput.h"
#include "Tarnu/App/MenuCommands.h"
#include "Tarnu/Base/Opener.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Chrome/TopBar.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/ColumnScroll.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Lists/SearchView.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/NewBlockKind.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/MenuSurface.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Palette/CommandPalette.h"
#include "Tarnu/Settings/SettingsView.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"
#include "Tarnu/Shell/MainView.h"
#include "Tarnu/Shell/ModalHost.h"
#include "Tarnu/Shell/RootView.h"
#include "Tarnu/Sidebar/Sidebar.h"
#include "Tarnu/Sidebar/SidebarRow.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/IdeaRow.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/NewIdeaRow.h"
#include "Tarnu/Space/SpaceView.h"
#include "Tarnu/Today/TileGrid.h"
#include "Tarnu/Today/TodayView.h"
#include "Tarnu/Updates/Updates.h"

using namespace tarnu;
using namespace tarnu::test;

namespace {

JSON parse(const char *text)
{
    // value() is taken with no check, so the text must parse; each caller passes one of the
    // literals below.
    return JSON::parse(QByteArray(text)).value();
}

// Each raw string keeps to one line: moc loses its way in one that spans lines.
const char *const kCards
    = R"({"cards":[)"
      R"({"_id":"s1","topic":"Night market","pinnedAt":5,"latestActivityAt":9,"hasUnread":true,"role":"host","ideaStatuses":["decided","open"]},)"
      R"({"_id":"s2","topic":"Winter fair","latestActivityAt":8,"role":"host","ideaStatuses":["open"]},)"
      R"({"_id":"s3","topic":"Book swap","latestActivityAt":7,"role":"host"},)"
      R"({"_id":"s4","topic":"Garden","latestActivityAt":6,"role":"host"},)"
      R"({"_id":"s5","topic":"Choir","latestActivityAt":5,"role":"host"},)"
      R"({"_id":"s6","topic":"Repair cafe","latestActivityAt":4,"role":"host"}]})";
// Two unread mentions and one read, each with a path to one of the first three spaces in kCards.
const char *const kNotes
    = R"([)"
      R"({"_id":"n1","kind":"mention","read":false,"path":"/spaces/s1","createdAt":1.7e12,"params":{"actorName":"Layla Haddad","spaceTopic":"Night market"}},)"
      R"({"_id":"n2","kind":"mention","read":false,"path":"/spaces/s2","createdAt":1.7e12,"params":{"actorName":"Omar Said","spaceTopic":"Winter fair"}},)"
      R"({"_id":"n3","kind":"mention","read":true,"path":"/spaces/s3","createdAt":1.7e12,"params":{"actorName":"Sara Ali","spaceTopic":"Book swap"}}])";
// One invitation, to a space not among the cards.
const char *const kInvitations
    = R"([{"_id":"m1","memberId":"m1","spaceId":"s9","spaceTopic":"Lantern walk","inviter":{"name":"Omar Said"}}])";
// Longer lists, which put today's grid of spaces below the fold.
const char *const kManyNotes
    = R"([)"
      R"({"_id":"n1","kind":"mention","read":false,"path":"/spaces/s1","createdAt":1.7e12,"params":{"actorName":"Layla Haddad","spaceTopic":"Night market"}},)"
      R"({"_id":"n2","kind":"mention","read":false,"path":"/spaces/s2","createdAt":1.7e12,"params":{"actorName":"Omar Said","spaceTopic":"Winter fair"}},)"
      R"({"_id":"n4","kind":"mention","read":false,"path":"/spaces/s3","createdAt":1.7e12,"params":{"actorName":"Sara Ali","spaceTopic":"Book swap"}},)"
      R"({"_id":"n5","kind":"mention","read":false,"path":"/spaces/s4","createdAt":1.7e12,"params":{"actorName":"Mei Tanaka","spaceTopic":"Garden"}},)"
      R"({"_id":"n6","kind":"mention","read":false,"path":"/spaces/s5","createdAt":1.7e12,"params":{"actorName":"Noor Huda","spaceTopic":"Choir"}}])";
// Three invitations, pushed with kManyNotes in the today-again scene.
const char *const kManyInvitations
    = R"([{"_id":"m1","memberId":"m1","spaceId":"s9","spaceTopic":"Lantern walk","inviter":{"name":"Omar Said"}},)"
      R"({"_id":"m2","memberId":"m2","spaceId":"s10","spaceTopic":"Bake sale","inviter":{"name":"Sara Ali"}},)"
      R"({"_id":"m3","memberId":"m3","spaceId":"s11","spaceTopic":"Film club","inviter":{"name":"Mei Tanaka"}}])";
// The first decision names block k1, where the opened-decision scene expects the keyboard to land;
// the second has no blockId.
const char *const kDecisions
    = R"([{"text":"We go on Friday","spaceTopic":"Night market","decidedAt":1.7e12,"spaceId":"s1","ideaId":"i1","blockId":"k1"},)"
      R"({"text":"Hire the hall","spaceTopic":"Winter fair","decidedAt":1.7e12,"spaceId":"s2","ideaId":"i2"}])";
// Three open action items under "page"; the first two share block k1 of idea i1.
const char *const kActions
    = R"({"page":[{"text":"Book the hall","ideaTitle":"Night market","blockId":"k1","itemId":1,"spaceId":"s1","spaceTopic":"Night market","ideaId":"i1","done":false,"dueAt":1.7e12},)"
      R"({"text":"Call the press","ideaTitle":"Night market","blockId":"k1","itemId":2,"spaceId":"s1","spaceTopic":"Night market","ideaId":"i1","done":false},)"
      R"({"text":"Print posters","ideaTitle":"Winter fair","blockId":"k2","itemId":1,"spaceId":"s2","spaceTopic":"Winter fair","ideaId":"i2","done":false}]})";
// Both results contain "market", the query the search scene types; one is an idea, the other a
// space.
const char *const kSearch
    = R"({"results":[{"snippet":"market by the river","spaceTopic":"Night market","ideaTitle":"Night market","spaceId":"s1","ideaId":"i1","kind":"idea"},)"
      R"({"snippet":"a market for books","spaceTopic":"Book swap","spaceId":"s3","kind":"space"}]})";
// A single comment hit on block c2 of idea i1, the block the found-comment scene expects the idea
// to open at.
const char *const kFoundComment
    = R"({"results":[{"snippet":"Bring lanterns","spaceTopic":"Night market","ideaTitle":"Night market","spaceId":"s1","ideaId":"i1","kind":"comment","blockId":"c2"}]})";
// Space s1, with the current user as its host.
const char *const kRoom = R"({"_id":"s1","topic":"Night market","currentUserRole":"host"})";
// Four ideas; only i1, the one shown, has a status and a description. The count matters:
// readersHearWhatEachPartIs expects the new idea's field to be described as the fifth.
const char *const kIdeas
    = R"([{"_id":"i1","title":"Night market","status":"exploring","authorName":"Layla Haddad","description":"Stalls by the river, lights in the trees, and music until late."},)"
      R"({"_id":"i2","title":"Winter fair"},{"_id":"i3","title":"Book swap"},{"_id":"i4","title":"Garden day"}])";
// Two comments, c1 and c2, around a poll, a checklist and a link; c2 is the block kFoundComment
// points at.
const char *const kBlocks
    = R"([{"_id":"c1","type":"comment","authorId":"u2","authorName":"Layla Haddad","_creationTime":1.7e12,"content":{"text":"By the river","category":"support","agrees":["u2"],"answers":[]}},)"
      R"({"_id":"p1","type":"poll","authorId":"u2","authorName":"Layla Haddad","_creationTime":1.7e12,"content":{"question":"Which night?","status":"open","options":[{"id":1,"text":"Friday","votes":["u1"]},{"id":2,"text":"Saturday","votes":[]}]}},)"
      R"({"_id":"k1","type":"checklist","authorId":"u2","authorName":"Layla Haddad","_creationTime":1.7e12,"content":{"title":"Before","items":[{"id":1,"text":"Book the hall","status":"todo","checked":false},{"id":2,"text":"Tell the press","status":"done","checked":true}]}},)"
      R"({"_id":"l1","type":"link","authorId":"u2","authorName":"Layla Haddad","_creationTime":1.7e12,"content":{"url":"https://example.org/map","title":"Map","note":""}},)"
      R"({"_id":"c2","type":"comment","authorId":"u2","authorName":"Omar Said","_creationTime":1.7e12,"content":{"text":"Bring lanterns","category":"thought","agrees":[],"answers":[]}}])";

// The idea body as a document in JSON text, handed to the fake backend as a string inside
// bodyJson.
const char *const kBody
    = R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Stalls by the river, lights in the trees."}]}]})";

// The screens a Scene can build; each test picks one and Scene::build turns it into a shown window
// with data.
enum class Screen {
    signIn,
    today,
    todayAgain, // today, left for the inbox and come back to with the keys
    inbox,
    actions,
    search,
    palette,
    space,
    newSpace,
    addPoll,
    addChecklist,
    addDecision,
    addLink,
    settings,
    // A space after the user moved an idea with the keyboard.
    movedIdea,
    // A space the user just made through the new-space sheet.
    createdSpace,
    // An idea opened from a search result that found one of its comments.
    foundComment,
    // An idea opened from today's recent decision, at the decision's block.
    openedDecision,
    // A space whose idea on show someone else removed while the keyboard was on the header.
    liveDelete
};

// Lets the layouts, the posted turns and every motion run to rest.
void settle()
{
    // Five rounds, each sending posted events, processing events and stepping motion once, so work
    // posted during one round, such as a relayout or a load the fake backend answers, runs in the
    // next.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        Stepping::advanceMotion(1);
    }
    // Deferred deletes are sent explicitly, as a test slot runs outside any event loop that would
    // process them; a part replaced during the rounds is gone when settle returns, and a QPointer
    // to it reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What is wrong with where the keyboard is now, or an empty text.
QString placeFault(QWidget *top, QWidget *w)
{
    // Returns the first fault found, checked from the coarsest up: no focus widget, another
    // window, hidden, outside the window's rect, clipped by a scroll area, and last no accessible
    // name. An empty string means the place passes.
    if (!w)
        return QStringLiteral("nothing has the keyboard");
    const QString what = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"")
        + w->accessibleName() + QLatin1Char('"');
    if (w->window() != top)
        return what + QStringLiteral(" is in another window");
    if (!w->isVisible())
        return what + QStringLiteral(" is hidden");
    // The widget's rect in the window's coordinates; touching the window at all passes this step,
    // and the scroll areas below judge how much of it shows.
    const QRect inWindow(w->mapTo(top, QPoint(0, 0)), w->size());
    if (!top->rect().intersects(inWindow))
        return what + QStringLiteral(" lies outside the window");
    // Every enclosing scroll area is checked, so a widget scrolled into its inner view but hidden
    // by an outer one still fails.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p);
        // Only ancestors that are scroll areas and whose viewport holds the widget count; a scroll
        // bar with the keyboard is not judged against its own area's view.
        if (!area || !area->viewport()->isAncestorOf(w))
            continue;
        QWidget *viewport = area->viewport();
        const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
        // A widget taller than the view shows from its top.
        const bool shown = r.height() <= viewport->height() ? r.top() >= 0 && r.bottom() < viewport->height()
                                                            : r.top() >= 0 && r.top() < viewport->height();
        if (!shown)
            return what
                + QStringLiteral(" lies at y %1 of a view %2 high").arg(r.top()).arg(viewport->height());
    }
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    // trimmed, so a name of only spaces counts as none; a widget with no interface fails the same
    // way.
    if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
        return what + QStringLiteral(" has no name for screen readers");
    return {};
}

QString describe(QWidget *w)
{
    // Describes a widget for fault messages, preferring the name readers get from its interface
    // over the accessibleName property; a null widget reads "nothing".
    if (!w)
        return QStringLiteral("nothing");
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"")
        + (iface ? iface->text(QAccessible::Name) : w->accessibleName()) + QLatin1Char('"');
}

// One screen, shown in its window and filled with data, and the regions it reads in.
struct Scene {
    // Owns the objects handed to the views built here.
    TestObjects own;
    // Set for each screen but sign-in and settings, which build their own windows on signedOut.
    std::unique_ptr<ShownMainView> main;
    std::unique_ptr<ShellRig> signedOut;
    // The sign-in screen's router, hub and root; root is declared after the other two, so
    // reverse-order destruction of members removes it first.
    std::unique_ptr<Router> router;
    std::unique_ptr<Hub> hub;
    std::unique_ptr<RootView> root;
    QTemporaryDir updatesDir;
    // settingsWindow, declared after it, is destroyed before the Updates its settings view was
    // given.
    std::unique_ptr<Updates> updates;
    // The menu commands' keys, for the screens reached with them.
    std::unique_ptr<MenuCommands> commands;
    std::unique_ptr<QWidget> settingsWindow;
    // The window keys are pressed on and that placeFault measures against.
    QWidget *top = nullptr;
    // A function, not a list, so each call reads the regions as the screen stands then; a page
    // replaced during a walk is read as its successor.
    std::function<QList<QWidget *>()> regions;
    // What is wrong with where the keyboard landed after the actions that built the screen, or an
    // empty text; unset where the screen asks nothing of it.
    std::function<QString()> landing;
    // What the Tab walk round the screen missed of what it must reach, given where it went, or an
    // empty text; unset where the reading order says all.
    std::function<QString(const QList<QWidget *> &)> reached;

    ~Scene()
    {
        // Closes any menu at once, runs the action of any toast still up and clears the URL
        // handler build installed, as all three outlive this scene.
        MenuController::shared()->close(Animate::No);
        if (Toasts::shared()->current())
            Toasts::shared()->runAction();
        Opener::setHandler({});
    }

    // The keyboard's landing check for a screen opened at one block of the open idea.
    std::function<QString()> landsOnBlock(const QString &blockId, const QString &what)
    {
        // Passes only when the focus widget lies in the block's card, and then still holds it to
        // placeFault, so the block must also be in view and named.
        return [this, blockId, what] {
            IdeaDetail *detail = space() ? SpaceViewProbe::detailView(space()) : nullptr;
            QWidget *card = detail ? detail->blockRow(blockId) : nullptr;
            QWidget *w = QApplication::focusWidget();
            if (card && w && card->isAncestorOf(w))
                return placeFault(top, w);
            return describe(w) + QStringLiteral(" has the keyboard, not ") + what;
        };
    }

    // The screen's stops in reading order, region by region.
    QList<QWidget *> order() const
    {
        // Regions that are null or hidden are skipped; each visible one adds its stops in
        // TabStops' reading order, so the list runs region after region.
        QList<QWidget *> stops;
        for (QWidget *region : regions()) {
            if (region && region->isVisible())
                stops << TabStops::inReadingOrder(region);
        }
        return stops;
    }

    void makeUpdates()
    {
        // An updater whose fetch and present drop their callbacks, so no feed is read and no
        // prompt appears, with its settings file in the temporary folder.
        Updater::Options options;
        options.settingsPath = updatesDir.filePath(QStringLiteral("updates.ini"));
        options.fetch = [](const QUrl &, std::function<void(FeedResponse)>) {};
        options.present = [](const UpdatePrompt &, std::function<void(UpdatePrompt::Choice)>) {};
        options.rolloutGroup = 0;
        updates = std::make_unique<Updates>([] { return BundleInfo {}; }, options);
    }

    void showMain(QSize size)
    {
        main = std::make_unique<ShownMainView>();
        // Shows a signed-in main window for user u1 at the size the data row asks for.
        main->show(JSON::object(
                       {{QStringLiteral("_id"), JSON("u1")}, {QStringLiteral("name"), JSON("Ada Lovelace")}}),
            size);
        FakeBackend *fake = main->rig.backend;
        // Answers for the screens' loads: actions, search, and space s1 with its ideas, blocks and
        // body.
        fake->setResult(QStringLiteral("outcomes:getMyActions"), parse(kActions));
        fake->setResult(QStringLiteral("search:query"), parse(kSearch));
        fake->setResult(QStringLiteral("spaces:getById"), parse(kRoom));
        fake->setResult(QStringLiteral("ideas:getBySpace"), parse(kIdeas));
        fake->setResult(QStringLiteral("blocks:getByIdea"), parse(kBlocks));
        fake->setResult(QStringLiteral("ideas:getBodiesByIdeas"),
            JSON::array({JSON::object({{QStringLiteral("bodyJson"), JSON(QString::fromUtf8(kBody))}})}));
        // The four lists the sidebar and today page show arrive as pushes.
        fake->push(QStringLiteral("hub:overview"), parse(kCards));
        fake->push(QStringLiteral("notifications:list"), parse(kNotes));
        fake->push(QStringLiteral("collaboration:listMyInvitations"), parse(kInvitations));
        fake->push(QStringLiteral("hub:recentDecisions"), parse(kDecisions));
        top = main->window.get();
        // Key presses and focusWidget act on the active window, so each scene waits for activation
        // before any key.
        top->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(top));
        settle();
        MainView *view = main->view;
        // The main window reads sidebar column, top bar, then the page.
        regions = [view] {
            return QList<QWidget *> {view->sidebarColumn(), view->topBar(), view->content()};
        };
    }

    // Null whenever the content is not a space, as on today or after leaving one.
    SpaceView *space() const { return qobject_cast<SpaceView *>(main->view->content()); }

    // Regions for the scenes built by actions: the content changes under them, so the list is
    // rebuilt on each call and falls back to the sidebar alone off a space. emptyView is listed
    // for a space with no ideas; order() drops whichever of it and the detail is hidden.
    void spaceRegions()
    {
        MainView *view = main->view;
        regions = [view] {
            auto *space = qobject_cast<SpaceView *>(view->content());
            if (!space)
                return QList<QWidget *> {view->sidebarColumn()};
            return QList<QWidget *> {view->sidebarColumn(), SpaceViewProbe::topBar(space),
                SpaceViewProbe::ideaList(space), SpaceViewProbe::detailView(space),
                SpaceViewProbe::emptyView(space)};
        };
    }

    void click(QWidget *w)
    {
        // Clicks 20 pixels in from the left, or at the middle of a narrower widget, at mid height:
        // a 30-wide row is hit at x 15, a 300-wide one at x 20.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(20, w->width() / 2), w->height() / 2));
        settle();
    }

    // The screens reached by what a user does: each built with clicks and keys from the state
    // before it.
    void buildAfterActions(Screen screen)
    {
        Router &r = main->router;
        FakeBackend *fake = main->rig.backend;
        // The app's menu command keys are attached to the window, so Ctrl+N in the created-space
        // scene reaches the new-space sheet as it does in the app.
        commands = std::make_unique<MenuCommands>(MenuCommands::Sources {main->rig.session.get(),
                                                      Prefs::shared(), &r, noUpdates(), &main->spaceCommands},
            MenuCommands::Hooks {});
        commands->attach(top);
        spaceRegions();
        switch (screen) {
        case Screen::movedIdea: {
            r.go(Destination::space(QStringLiteral("s1")));
            settle();
            IdeaRow *row = SpaceViewProbe::ideaList(space())->row(QStringLiteral("i3"));
            QVERIFY(row);
            click(row);
            // Round the screen with Tab back to the row, as a user who looked around first.
            for (int i = 0; i < 60; ++i) {
                pressKey(top, Qt::Key_Tab);
                if (QApplication::focusWidget() == row)
                    break;
            }
            settle();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(row));
            // Ctrl+Shift+Down moves the idea; exactly one ideas:move mutation must reach the
            // backend.
            pressKey(top, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
            settle();
            QCOMPARE(fake->mutations(QStringLiteral("ideas:move")).size(), 1);
            // The landing check: the moved row keeps the keyboard.
            landing = [this, row] {
                return QApplication::focusWidget() == row ? QString() : describe(QApplication::focusWidget());
            };
            break;
        }
        case Screen::createdSpace: {
            // Mutations answer on their own here, createSpace with the new id s7, whose space then
            // loads with no ideas.
            fake->setAutoResolve(true);
            fake->setMutationResult(QStringLiteral("hub:createSpace"), JSON("s7"));
            fake->setResult(QStringLiteral("spaces:getById"),
                parse(R"({"_id":"s7","topic":"Lantern walk","currentUserRole":"host"})"));
            fake->setResult(QStringLiteral("ideas:getBySpace"), parse("[]"));
            // Ctrl+N is the menu command key attached above; the sheet opens with its topic field
            // taking the typing.
            pressKey(top, Qt::Key_N, Qt::ControlModifier);
            settle();
            QVERIFY(r.modal().has_value());
            typeText(top, QStringLiteral("Lantern walk"));
            // Tab then Return is the key path this scene takes to submit the sheet after the
            // topic.
            pressKey(top, Qt::Key_Tab);
            pressKey(top, Qt::Key_Return);
            // Four settles give the submission, the navigation and the new space's loads their
            // turns.
            for (int i = 0; i < 4; ++i)
                settle();
            QCOMPARE(r.selection(), std::optional(Destination::space(QStringLiteral("s7"))));
            QVERIFY(!r.modal());
            // An empty space shows its add row; the keyboard must be on it or inside the new idea
            // row it opens.
            landing = [this] {
                IdeaList *list = space() ? SpaceViewProbe::ideaList(space()) : nullptr;
                QWidget *w = QApplication::focusWidget();
                if (list && w
                    && (w == list->addRow() || (list->newIdeaRow() && list->newIdeaRow()->isAncestorOf(w))))
                    return QString();
                return describe(w);
            };
            break;
        }
        case Screen::openedDecision: {
            r.go(Destination::today());
            settle();
            auto *today = qobject_cast<TodayView *>(main->view->content());
            // Today must list the decisions pushed from kDecisions before the keyboard is walked
            // to the first one.
            QVERIFY(today && !TodayViewProbe::decisionRows(today).isEmpty());
            QWidget *decision = TodayViewProbe::decisionRows(today).first();
            // At most 40 Tabs; the loop stops as soon as the decision row has the keyboard.
            for (int i = 0; i < 40 && QApplication::focusWidget() != decision; ++i)
                pressKey(top, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), decision);
            pressKey(top, Qt::Key_Return);
            QTRY_VERIFY(space());
            for (int i = 0; i < 4; ++i)
                settle();
            // The first decision names block k1.
            landing = landsOnBlock(QStringLiteral("k1"), QStringLiteral("the decision's block"));
            break;
        }
        case Screen::foundComment: {
            // From here the search answers with the comment hit instead of kSearch.
            fake->setResult(QStringLiteral("search:query"), parse(kFoundComment));
            r.go(Destination::search());
            settle();
            // Typed at the window: the search page's field holds the keyboard once the page opens.
            typeText(top, QStringLiteral("lanterns"));
            QTRY_VERIFY(top->findChild<SearchResultRow *>());
            settle();
            SearchResultRow *result = top->findChild<SearchResultRow *>();
            // The result's button, not the row, is the stop Tab reaches.
            for (int i = 0; i < 10 && QApplication::focusWidget() != result->button(); ++i)
                pressKey(top, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(result->button()));
            pressKey(top, Qt::Key_Return);
            QTRY_VERIFY(space());
            for (int i = 0; i < 4; ++i)
                settle();
            landing = landsOnBlock(QStringLiteral("c2"), QStringLiteral("the comment found"));
            break;
        }
        case Screen::liveDelete: {
            r.go(Destination::space(QStringLiteral("s1")));
            settle();
            IdeaList *list = SpaceViewProbe::ideaList(space());
            // Clicking i2 makes it the open idea.
            click(list->row(QStringLiteral("i2")));
            // Shift+Tab from the row reaches the list header's add button; it is sent as
            // Key_Backtab with Shift held.
            pressKey(top, Qt::Key_Backtab, Qt::ShiftModifier);
            settle();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list->addButton()));
            // The next push of the list lacks i2, as if it were removed elsewhere while the
            // keyboard stays on the header.
            fake->push(QStringLiteral("ideas:getBySpace"),
                parse(
                    R"([{"_id":"i1","title":"Night market"},{"_id":"i3","title":"Book swap"},{"_id":"i4","title":"Garden day"}])"));
            settle();
            // i3, the idea after i2, must be selected and shown in the detail, and the keyboard
            // must still be on the add button.
            landing = [this, list] {
                const IdeaRow *row = list->row(QStringLiteral("i3"));
                if (!row || !row->selected() || !SpaceViewProbe::detailView(space())
                    || SpaceViewProbe::detailView(space())->ideaId() != QLatin1String("i3"))
                    return QStringLiteral("the selection and the detail did not go on to the next idea");
                return QApplication::focusWidget() == list->addButton()
                    ? QString()
                    : describe(QApplication::focusWidget());
            };
            break;
        }
        default:
            break;
        }
    }

    Updates *noUpdates()
    {
        // Builds the same quiet updater as makeUpdates, replacing any held already, and returns it
        // for MenuCommands.
        Updater::Options options;
        options.settingsPath = updatesDir.filePath(QStringLiteral("updates.ini"));
        options.fetch = [](const QUrl &, std::function<void(FeedResponse)>) {};
        options.present = [](const UpdatePrompt &, std::function<void(UpdatePrompt::Choice)>) {};
        options.rolloutGroup = 0;
        updates = std::make_unique<Updates>([] { return BundleInfo {}; }, options);
        return updates.get();
    }

    void build(Screen screen, QSize size)
    {
        // Each URL the screen asks to open goes to this handler and nowhere else; the destructor
        // clears it.
        Opener::setHandler([](const QUrl &) {});
        switch (screen) {
        case Screen::signIn: {
            // Sign-in has no signed-in main window: a signed-out rig, a router and hub of its own,
            // and a RootView shown as the window.
            signedOut = std::make_unique<ShellRig>();
            router = std::make_unique<Router>();
            hub = std::make_unique<Hub>(&signedOut->slot);
            root = std::make_unique<RootView>(nullptr,
                own.objects({.session = signedOut->session.get(),
                    .router = router.get(),
                    .prefs = Prefs::shared(),
                    .hub = hub.get(),
                    .backend = &signedOut->slot}));
            root->resize(size);
            // The rig is started signed out once the root view exists and has its size.
            signedOut->startSignedOut();
            top = root.get();
            top->show();
            top->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(top));
            settle();
            RootView *r = root.get();
            // The whole root is one region.
            regions = [r] { return QList<QWidget *> {r}; };
            return;
        }
        case Screen::settings: {
            // Settings is a window of its own around a SettingsView, on a ready session with the
            // current user's name and email pushed.
            signedOut = std::make_unique<ShellRig>();
            signedOut->startReady();
            signedOut->pushMe(JSON::object({{QStringLiteral("name"), JSON("Ada Lovelace")},
                {QStringLiteral("email"), JSON("ada@example.org")}}));
            makeUpdates();
            settingsWindow = std::make_unique<QWidget>(nullptr, Qt::Window);
            auto *column = new QVBoxLayout(settingsWindow.get());
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(
                new SettingsView(own.objects({.session = signedOut->session.get(), .prefs = Prefs::shared()}),
                    *updates, QUrl(QStringLiteral("https://tarnu.example")), [](const QUrl &) {}));
            top = settingsWindow.get();
            top->show();
            top->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(top));
            settle();
            QWidget *w = top;
            regions = [w] { return QList<QWidget *> {w}; };
            return;
        }
        default:
            break;
        }
        showMain(size);
        // A failed verify in showMain returns from showMain only, so the scene stops here, and
        // each test checks currentTestFailed after build too.
        if (QTest::currentTestFailed())
            return;
        Router &r = main->router;
        MainView *view = main->view;
        switch (screen) {
        case Screen::today:
            break;
        case Screen::todayAgain: {
            // The menu commands' keys, as the app gives them to its main window.
            makeUpdates();
            commands = std::make_unique<MenuCommands>(
                MenuCommands::Sources {
                    main->rig.session.get(), Prefs::shared(), &r, updates.get(), &main->spaceCommands},
                MenuCommands::Hooks {});
            commands->attach(top);
            // Ctrl+2 goes to the inbox; Ctrl+1 below comes back to today.
            pressKey(top, Qt::Key_2, Qt::ControlModifier);
            settle();
            QCOMPARE(r.selection(), std::optional<Destination>(Destination::inbox()));
            // Meanwhile the lists grew: the page comes back with its grid of spaces below the fold.
            main->rig.backend->push(QStringLiteral("notifications:list"), parse(kManyNotes));
            main->rig.backend->push(
                QStringLiteral("collaboration:listMyInvitations"), parse(kManyInvitations));
            settle();
            pressKey(top, Qt::Key_1, Qt::ControlModifier);
            settle();
            QCOMPARE(r.selection(), std::optional<Destination>(Destination::today()));
            // Every space's tile, made or not when the walk starts.
            reached = [view](const QList<QWidget *> &visited) {
                auto *today = qobject_cast<TodayView *>(view->content());
                if (!today)
                    return QStringLiteral("today is not on show");
                QStringList missed;
                for (const QString &key : TodayViewProbe::grid(today)->keys()) {
                    if (!visited.contains(TodayViewProbe::grid(today)->card(key)))
                        missed << key;
                }
                return missed.isEmpty()
                    ? QString()
                    : QStringLiteral("Tab never reached the tiles of ") + missed.join(u',');
            };
            break;
        }
        case Screen::inbox:
            r.go(Destination::inbox());
            break;
        case Screen::actions:
            r.go(Destination::actions());
            break;
        case Screen::search:
            r.go(Destination::search());
            settle();
            // Typed as a user types; the page searches after its pause.
            typeText(top, QStringLiteral("market"));
            // QTRY waits through the search's pause until a result row exists.
            QTRY_VERIFY(top->findChild<SearchResultRow *>());
            break;
        case Screen::space:
            r.go(Destination::space(QStringLiteral("s1")));
            // The space screen reads sidebar, space top bar, idea list and detail; with s1 loaded
            // the detail shows, so emptyView is not listed.
            regions = [view] {
                auto *space = qobject_cast<SpaceView *>(view->content());
                if (!space)
                    return QList<QWidget *> {view->sidebarColumn()};
                return QList<QWidget *> {view->sidebarColumn(), SpaceViewProbe::topBar(space),
                    SpaceViewProbe::ideaList(space), SpaceViewProbe::detailView(space)};
            };
            break;
        case Screen::movedIdea:
        case Screen::createdSpace:
        case Screen::foundComment:
        case Screen::openedDecision:
        case Screen::liveDelete:
            // These scenes are built by buildAfterActions, which settles and sets the regions
            // itself, so the modal step below is skipped.
            buildAfterActions(screen);
            return;
        case Screen::palette:
            r.setModal(Modal::palette());
            break;
        case Screen::newSpace:
            r.setModal(Modal::newSpace());
            break;
        case Screen::addPoll:
            // Each add-block sheet opens for idea i1.
            r.setModal(Modal::addBlock(NewBlockKind::poll, QStringLiteral("i1")));
            break;
        case Screen::addChecklist:
            r.setModal(Modal::addBlock(NewBlockKind::checklist, QStringLiteral("i1")));
            break;
        case Screen::addDecision:
            r.setModal(Modal::addBlock(NewBlockKind::highlight, QStringLiteral("i1")));
            break;
        case Screen::addLink:
            r.setModal(Modal::addBlock(NewBlockKind::link, QStringLiteral("i1")));
            break;
        default:
            break;
        }
        settle();
        // With a modal up, the sheet is the only region: the walk stays in it and nothing behind
        // it counts as a stop.
        if (r.modal()) {
            ModalHost *host = view->modalHost();
            regions = [host] { return QList<QWidget *> {host->sheet()}; };
        }
    }
};

} // namespace

// This and the declarations below let the enums and Destination::Kind serve as QTest data columns.
Q_DECLARE_METATYPE(Screen)

// What opens a menu from the keyboard on the space screen.
enum class MenuOpener { addBlock, cardMore, spaceRowMenuKey };
Q_DECLARE_METATYPE(MenuOpener)

// What the user brings into view with the keyboard on the open idea.
enum class Reach { statusTag, replyField, growingComposer };
Q_DECLARE_METATYPE(Reach)

// A press or a click whose handler replaces the part of the window that holds the keyboard.
enum class Replace {
    todayDown, // ↓ on today steps the sidebar to the next page
    statusTagDown, // ↓ on the open idea's status tag opens the next idea
    clickPageRow, // a page row of the sidebar clicked while the page has the keyboard
};
Q_DECLARE_METATYPE(Replace)
Q_DECLARE_METATYPE(tarnu::Destination::Kind)

class KeyboardWalkTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

    // Presses Tab (or Shift+Tab) round the screen until the keyboard comes back where the walk
    // began, and lists every fault met on the way.
    QStringList walk(Scene &scene, bool forward, QList<QWidget *> *visited = nullptr)
    {
        QStringList faults;
        // The widget the first press reached; the walk ends when a press comes back to it, as the
        // widget holding the keyboard before the walk need not be a stop.
        QWidget *first = nullptr;
        QWidget *now = QApplication::focusWidget();
        const int step = forward ? 1 : -1;
        // At most 160 presses; a ring longer than that, or one that never closes, ends with the
        // "never came back" fault.
        for (int press = 0; press < 160; ++press) {
            const QWidget *before = now;
            // What reads next as the screen stands when the key goes down, or as it stands once the
            // press has moved the keyboard: a card made for the keyboard then reads in its place,
            // and so does what shows for the stop the keyboard reached (the kind picker under the
            // comment field shows once the field has the keyboard, after the field).
            const QList<QWidget *> shown = scene.order();
            pressKey(scene.top, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                forward ? Qt::NoModifier : Qt::ShiftModifier);
            now = QApplication::focusWidget();
            const QList<QWidget *> order = scene.order();
            // A press follows when the new widget is a stop one step on from the old one,
            // wrapping: with 5 stops, forward from index 4 wants (4+1+5)%5 = 0, and backward from
            // 0 wants (0-1+5)%5 = 4. An old widget that is not a stop, or null, lets any stop
            // follow.
            const auto follows = [&](const QList<QWidget *> &stops) {
                const qsizetype from = stops.indexOf(before);
                const qsizetype at = stops.indexOf(now);
                return at >= 0 && (from < 0 || at == (from + step + stops.size()) % stops.size());
            };
            if (order.indexOf(now) < 0) {
                faults << QStringLiteral("%1 after %2 is not a stop of the screen's reading order")
                              .arg(describe(now), describe(const_cast<QWidget *>(before)));
            } else if (!follows(order) && !follows(shown)) {
                const qsizetype from = order.indexOf(before);
                // from is a stop here, since a missing one would have passed follows.
                const QWidget *wanted = order.at((from + step + order.size()) % order.size());
                faults << QStringLiteral("%1 after %2, where %3 reads next")
                              .arg(describe(now), describe(const_cast<QWidget *>(before)),
                                  describe(const_cast<QWidget *>(wanted)));
            }
            settle();
            // Where the press put it, the keyboard stays: a stop that fades away under it would
            // hand it on out of turn.
            if (QWidget *settled = QApplication::focusWidget(); settled != now) {
                faults << QStringLiteral("the keyboard moved on its own from %1 to %2")
                              .arg(describe(now), describe(settled));
                // The walk goes on from where the keyboard settled.
                now = settled;
            }
            if (const QString fault = placeFault(scene.top, now); !fault.isEmpty())
                faults << fault;
            // The caller's list gets the settled widget of each press, the first included.
            if (visited)
                visited->append(now);
            // More than 12 faults ends the walk early, which also adds the "never came back"
            // fault, keeping a broken screen's message short.
            if (faults.size() > 12)
                break;
            if (!first) {
                first = now;
                continue;
            }
            if (now == first)
                return faults;
        }
        faults << QStringLiteral("the keyboard never came back to %1").arg(describe(first));
        return faults;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ScreenReader::start();
        isolateSettings(m_settings);
        Fonts::registerFonts();
        Appearance::shared();
        Stepping::stepMotion(true);
        Accessible::install();
    }

    void init()
    {
        Prefs::shared()->setLocale(QStringLiteral("en"));
        // Each test starts in English with the light theme; the data rows set the locale again
        // themselves.
        Prefs::shared()->setTheme(QStringLiteral("light"));
    }

    // Leaves the shared prefs in English after the Arabic rows.
    void cleanupTestCase() { Prefs::shared()->setLocale(QStringLiteral("en")); }

    void everyScreenWalksInReadingOrder_data()
    {
        // 19 screens, 2 languages and 2 sizes make 76 rows, named like "space, ar, 860x560".
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QSize>("size");
        const struct {
            const char *name;
            Screen screen;
        } screens[] = {
            {"sign-in", Screen::signIn},
            {"today", Screen::today},
            {"today again", Screen::todayAgain},
            {"inbox", Screen::inbox},
            {"my actions", Screen::actions},
            {"search", Screen::search},
            {"palette", Screen::palette},
            {"space", Screen::space},
            {"new space", Screen::newSpace},
            {"add poll", Screen::addPoll},
            {"add checklist", Screen::addChecklist},
            {"add decision", Screen::addDecision},
            {"add link", Screen::addLink},
            {"settings", Screen::settings},
            {"moved idea", Screen::movedIdea},
            {"created space", Screen::createdSpace},
            {"found comment", Screen::foundComment},
            {"opened decision", Screen::openedDecision},
            {"live delete", Screen::liveDelete},
        };
        for (const auto &s : screens) {
            for (const bool arabic : {false, true}) {
                // The default window size and the smallest.
                for (const QSize size : {QSize(1180, 780), QSize(860, 560)}) {
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1, %2, %3x%4")
                            .arg(QLatin1String(s.name), arabic ? QLatin1String("ar") : QLatin1String("en"))
                            .arg(size.width())
                            .arg(size.height())))
                        << s.screen << arabic << size;
                }
            }
        }
    }

    void whatTheKeyboardReachesIsScrolledIntoView_data()
    {
        QTest::addColumn<Reach>("reach");
        QTest::addColumn<bool>("arabic");
        for (const bool arabic : {false, true}) {
            const QLatin1String lang(arabic ? "ar" : "en");
            QTest::newRow(qPrintable(QStringLiteral("status tag, back up the idea, %1").arg(lang)))
                << Reach::statusTag << arabic;
            QTest::newRow(qPrintable(QStringLiteral("reply under the last comment, %1").arg(lang)))
                << Reach::replyField << arabic;
            QTest::newRow(qPrintable(QStringLiteral("composer growing over add block, %1").arg(lang)))
                << Reach::growingComposer << arabic;
        }
    }

    // At the smallest window: Tab into the idea after reading it to its end brings its status tag
    // back; Reply on the last comment shows the field it opens, where the typing lands; a composer
    // that grows with what is typed keeps the add-block button under it in view.
    void whatTheKeyboardReachesIsScrolledIntoView()
    {
        QFETCH(Reach, reach);
        QFETCH(bool, arabic);
        // The locale is set before the scene is built, so the screen is laid out in that language
        // from the start.
        Prefs::shared()->setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        Scene scene;
        scene.build(Screen::space, QSize(860, 560));
        if (QTest::currentTestFailed())
            return;
        auto *space = qobject_cast<SpaceView *>(scene.main->view->content());
        QVERIFY(space);
        IdeaDetail *detail = SpaceViewProbe::detailView(space);
        QVERIFY(detail);
        // The detail's own scroll area: it lays its column out in the view's coordinates.
        QAbstractScrollArea *area = detail->scrollArea();
        QVERIFY(area);
        // Presses Tab up to 80 times, settling after each, until the focus widget satisfies
        // wanted.
        const auto tabTo = [&](const std::function<bool(QWidget *)> &wanted) {
            for (int i = 0; i < 80; ++i) {
                pressKey(scene.top, Qt::Key_Tab);
                settle();
                if (wanted(QApplication::focusWidget()))
                    return true;
            }
            return false;
        };
        // True only when the whole widget lies within the viewport, stricter than placeFault's
        // rule for tall widgets.
        const auto inView = [&](QWidget *w) {
            return w
                && QRect(QPoint(0, 0), area->viewport()->size())
                       .contains(QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()));
        };

        switch (reach) {
        case Reach::statusTag: {
            // Read to the end of the idea, then come back to it from the sidebar with Tab.
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            settle();
            // Over 100 pixels of scroll makes sure the status tag at the top is really out of view
            // before the Tabs.
            QVERIFY(area->verticalScrollBar()->value() > 100);
            QWidget *tag = detail->statusMenu();
            QVERIFY(!inView(tag));
            QVERIFY(tabTo([&](QWidget *w) { return w && (w == tag || tag->isAncestorOf(w)); }));
            QVERIFY2(inView(QApplication::focusWidget()),
                qPrintable(placeFault(scene.top, QApplication::focusWidget())));
            break;
        }
        case Reach::replyField: {
            const QList<CommentBody *> comments = detail->findChildren<CommentBody *>();
            QVERIFY(!comments.isEmpty());
            // The last comment is the lowest in the detail, found by y position rather than by
            // findChildren's order.
            CommentBody *last = comments.first();
            for (CommentBody *c : comments) {
                if (c->mapTo(detail, QPoint(0, 0)).y() > last->mapTo(detail, QPoint(0, 0)).y())
                    last = c;
            }
            // Read down until the last comment's Reply sits at the bottom edge, then press it.
            TarnuButton *reply = last->replyButton();
            QScrollBar *bar = area->verticalScrollBar();
            // bottom is the Reply button's lower edge in the content's coordinates: with the bar
            // at 0 and that edge at 900 in a 400-high view, the bar goes to 502 and the edge sits
            // at 398, 2 pixels inside.
            const int bottom = bar->value() + reply->mapTo(area->viewport(), QPoint(0, reply->height())).y();
            bar->setValue(bottom - area->viewport()->height() + 2);
            settle();
            QVERIFY(inView(reply));
            // Reply opens a field under the comment, past the view's edge, so the check after it
            // is that the detail scrolled to show it.
            QTest::mouseClick(reply, Qt::LeftButton, {}, reply->rect().center());
            settle();
            QVERIFY(last->replyField());
            QWidget *editor = last->replyField()->editor();
            QCOMPARE(QApplication::focusWidget(), editor);
            QVERIFY2(inView(last->replyField()), qPrintable(placeFault(scene.top, editor)));
            // The typing must land in the reply field, and the field stay in view as it fills.
            typeText(scene.top, QStringLiteral("Count me in"));
            settle();
            QCOMPARE(last->replyField()->text(), QStringLiteral("Count me in"));
            QVERIFY(inView(last->replyField()));
            break;
        }
        case Reach::growingComposer: {
            QWidget *editor = detail->composer()->editor();
            QVERIFY(tabTo([&](QWidget *w) { return w == editor; }));
            QWidget *addBlock = detail->addBlockSlot();
            QVERIFY(addBlock);
            QVERIFY(inView(addBlock));
            // Line after line, as a long comment wraps while it is typed.
            for (int i = 0; i < 6; ++i) {
                // Six runs of text, each settled, so the composer grows line by line as it wraps.
                typeText(scene.top, QStringLiteral("We could bring lanterns and blankets for everyone "));
                settle();
            }
            // Over 80 pixels shows the composer grew; the add-block slot under it must still be in
            // view, and so must the editor.
            QVERIFY(detail->composer()->height() > 80);
            QVERIFY2(inView(addBlock),
                qPrintable(QStringLiteral("add block at y %1 of %2")
                               .arg(addBlock->mapTo(area->viewport(), QPoint(0, 0)).y())
                               .arg(area->viewport()->height())));
            QVERIFY(inView(editor));
            break;
        }
        }
    }

    void aMenuOpenedByKeysTakesTheReadersFocus_data()
    {
        // 3 openers and 2 languages make 6 rows.
        QTest::addColumn<MenuOpener>("opener");
        QTest::addColumn<bool>("arabic");
        for (const bool arabic : {false, true}) {
            const QLatin1String lang(arabic ? "ar" : "en");
            QTest::newRow(qPrintable(QStringLiteral("Space on add block, %1").arg(lang)))
                << MenuOpener::addBlock << arabic;
            QTest::newRow(qPrintable(QStringLiteral("Space on a card's more, %1").arg(lang)))
                << MenuOpener::cardMore << arabic;
            QTest::newRow(qPrintable(QStringLiteral("menu key on a space row, %1").arg(lang)))
                << MenuOpener::spaceRowMenuKey << arabic;
        }
    }

    // A menu opened from the keyboard has no row highlighted, so the keyboard stays on what opened
    // it: readers are told the menu has their focus, by its name (what it belongs to), and told
    // again where the keyboard is once it closes.
    void aMenuOpenedByKeysTakesTheReadersFocus()
    {
        QFETCH(MenuOpener, opener);
        QFETCH(bool, arabic);
        Prefs::shared()->setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        Scene scene;
        scene.build(Screen::space, QSize(1180, 780));
        if (QTest::currentTestFailed())
            return;
        auto *space = qobject_cast<SpaceView *>(scene.main->view->content());
        QVERIFY(space && SpaceViewProbe::detailView(space));
        // The name readers get for a widget, empty when it has none or no interface.
        const auto readerName = [](QWidget *w) {
            QAccessibleInterface *iface = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
            return iface ? iface->text(QAccessible::Name) : QString();
        };
        // True when the widget or an ancestor is a BlockCard.
        const auto inCard = [](QWidget *w) {
            for (QWidget *p = w; p; p = p->parentWidget())
                if (qobject_cast<BlockCard *>(p))
                    return true;
            return false;
        };
        QWidget *addBlock = SpaceViewProbe::detailView(space)->addBlockSlot();
        std::function<bool(QWidget *)> wanted;
        switch (opener) {
        case MenuOpener::addBlock:
            wanted = [addBlock](QWidget *w) { return w && addBlock && addBlock->isAncestorOf(w); };
            break;
        case MenuOpener::cardMore:
            // The first icon button inside any block card that Tab reaches.
            wanted = [&](QWidget *w) { return qobject_cast<IconButton *>(w) && inCard(w); };
            break;
        case MenuOpener::spaceRowMenuKey:
            wanted = [&](QWidget *w) {
                // The sidebar row of s1, whose topic comes from kCards.
                return qobject_cast<SidebarRow *>(w) && readerName(w) == QStringLiteral("Night market");
            };
            break;
        }
        bool reached = false;
        // Up to 120 Tabs, each settled, until wanted holds.
        for (int i = 0; i < 120 && !reached; ++i) {
            pressKey(scene.top, Qt::Key_Tab);
            settle();
            reached = wanted(QApplication::focusWidget());
        }
        QVERIFY(reached);
        QWidget *from = QApplication::focusWidget();
        // The opener's name, which the menu must carry.
        const QString name = readerName(from);
        QVERIFY(!name.isEmpty());

        // Each event's type, role and name are copied as the event is delivered, rather than kept
        // as interfaces to read later.
        struct Told {
            QAccessible::Event type;
            QAccessible::Role role;
            QString name;
        };
        QList<Told> told;
        Accessible::setWatcher([&told](QAccessibleEvent *e) {
            QAccessibleInterface *iface = e->accessibleInterface();
            told << Told {e->type(), iface ? iface->role() : QAccessible::NoRole,
                iface ? iface->text(QAccessible::Name) : QString()};
        });
        const auto toldFocus = [&](QAccessible::Role role, const QString &on) {
            return std::any_of(told.cbegin(), told.cend(), [&](const Told &t) {
                return t.type == QAccessible::Focus && t.role == role && t.name == on;
            });
        };
        if (opener == MenuOpener::spaceRowMenuKey) {
            // The windowing system turns the menu key into a context menu event for the widget
            // with the keyboard (the offscreen platform does not), as here.
            const QPoint at = from->rect().center();
            // A keyboard-reason event at the widget's centre, in its own and in global
            // coordinates.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, from->mapToGlobal(at));
            QApplication::sendEvent(from, &menuKey);
        } else {
            // Space presses the add-block button or the card's more button.
            pressKey(scene.top, Qt::Key_Space);
        }
        settle();
        QVERIFY(MenuController::isOpen());
        // An empty optional: the menu opened with no row highlighted, and the keyboard stays on
        // the opener.
        QCOMPARE(MenuController::shared()->highlighted(), std::optional<int>());
        QCOMPARE(QApplication::focusWidget(), from);
        // A Focus event on a popup menu with the opener's name.
        QVERIFY2(toldFocus(QAccessible::PopupMenu, name),
            qPrintable(QStringLiteral("no focus on a menu named \"%1\"").arg(name)));
        // The controller's surface is the shown menu; its interface must be a popup menu named
        // like the opener and report focused.
        QAccessibleInterface *menu
            = QAccessible::queryAccessibleInterface(MenuController::shared()->surface());
        QVERIFY(menu);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QCOMPARE(menu->text(QAccessible::Name), name);
        QVERIFY(menu->state().focused);

        // The first ↓ moves the readers on to the row, and the menu no longer holds their focus.
        pressKey(scene.top, Qt::Key_Down);
        QVERIFY(MenuController::shared()->highlighted());
        QVERIFY(!menu->state().focused);

        // Events from the Down are dropped, so only those from closing are checked.
        told.clear();
        pressKey(scene.top, Qt::Key_Escape);
        // QTRY, as the menu's close may take turns of the event loop.
        QTRY_VERIFY(!MenuController::isOpen());
        QCOMPARE(QApplication::focusWidget(), from);
        Accessible::setWatcher({});
        // Readers get a Focus event named for the opener once the menu is gone.
        QVERIFY(std::any_of(told.cbegin(), told.cend(),
            [&](const Told &t) { return t.type == QAccessible::Focus && t.name == name; }));
    }

    void theTemplatesAreOneStopWhoseArrowsChoose_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QSize>("size");
        for (const bool arabic : {false, true}) {
            // 2 languages and 2 sizes make 4 rows.
            for (const QSize size : {QSize(1180, 780), QSize(860, 560)})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2x%3")
                                             .arg(arabic ? QLatin1String("ar") : QLatin1String("en"))
                                             .arg(size.width())
                                             .arg(size.height())))
                    << arabic << size;
        }
    }

    // The new space's templates are a radio group: Tab reaches the chosen one only, and the arrows
    // choose, the keyboard going with the choice (round the list; left and right as the interface
    // reads).
    void theTemplatesAreOneStopWhoseArrowsChoose()
    {
        QFETCH(bool, arabic);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        Scene scene;
        scene.build(Screen::newSpace, size);
        if (QTest::currentTestFailed())
            return;
        auto *sheet = qobject_cast<NewSpaceSheet *>(scene.main->view->modalHost()->sheet());
        QVERIFY(sheet);
        const QList<TemplateRow *> rows = NewSpaceSheetProbe::templateRows(sheet);
        // At least three rows, so the second, the last and the one before it are all distinct from
        // the first.
        QVERIFY(rows.size() >= 3);
        // The templates in the copy's order, matched index by index to the rows.
        const QList<NewSpaceSheet::Template> templates = NewSpaceSheet::templates(Prefs::shared()->copy());
        // The sheet opens with the keyboard in its topic field.
        QCOMPARE(QApplication::focusWidget(), NewSpaceSheetProbe::topicField(sheet)->editor());

        pressKey(scene.top, Qt::Key_Tab);
        settle();
        QCOMPARE(QApplication::focusWidget(), rows.first());
        // Tab from the topic lands on the first row, which is also the chosen template.
        QVERIFY(rows.first()->chosen());

        pressKey(scene.top, Qt::Key_Down);
        settle();
        // Down chooses the second template and carries the keyboard with it, its focus ring shown.
        QCOMPARE(sheet->chosenTemplate(), templates.at(1).id);
        QCOMPARE(QApplication::focusWidget(), rows.at(1));
        QVERIFY(TabStops::ringOn(rows.at(1)));

        // One stop: Tab leaves the list, Shift+Tab comes back to the chosen row.
        pressKey(scene.top, Qt::Key_Tab);
        settle();
        QVERIFY(!qobject_cast<TemplateRow *>(QApplication::focusWidget()));
        // The next stop after the list is the sheet's cancel button.
        QCOMPARE(QApplication::focusWidget(), NewSpaceSheetProbe::cancelButton(sheet));
        pressKey(scene.top, Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
        QCOMPARE(QApplication::focusWidget(), rows.at(1));

        // Back is Left in English and Right in Arabic, where the interface reads right to left.
        // From row 1 two presses go to row 0 and then round to the last row.
        const Qt::Key back = arabic ? Qt::Key_Right : Qt::Key_Left;
        pressKey(scene.top, back);
        pressKey(scene.top, back);
        settle();
        // Round from the first to the last.
        QCOMPARE(sheet->chosenTemplate(), templates.last().id);
        QCOMPARE(QApplication::focusWidget(), rows.last());
        // The last row must be in view and named, wherever the smaller window put it.
        QVERIFY2(
            placeFault(scene.top, rows.last()).isEmpty(), qPrintable(placeFault(scene.top, rows.last())));
        // Up goes back one from the last, to the row before it.
        pressKey(scene.top, Qt::Key_Up);
        settle();
        QCOMPARE(sheet->chosenTemplate(), templates.at(templates.size() - 2).id);
        QCOMPARE(QApplication::focusWidget(), rows.at(rows.size() - 2));
    }

    void sheetsReadTheirCloseFirst_data()
    {
        // 2 sheets and 2 languages make 4 rows.
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<bool>("arabic");
        for (const bool arabic : {false, true}) {
            const QLatin1String lang(arabic ? "ar" : "en");
            QTest::newRow(qPrintable(QStringLiteral("new space, %1").arg(lang)))
                << Screen::newSpace << arabic;
            QTest::newRow(qPrintable(QStringLiteral("add poll, %1").arg(lang))) << Screen::addPoll << arabic;
        }
    }

    // Close sits in the sheet's top corner and reads first: Shift+Tab from the field the sheet
    // opens on reaches it, Tab from it comes back, and readers find it before the fields.
    void sheetsReadTheirCloseFirst()
    {
        QFETCH(Screen, screen);
        QFETCH(bool, arabic);
        Prefs::shared()->setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        Scene scene;
        scene.build(screen, QSize(1180, 780));
        if (QTest::currentTestFailed())
            return;
        // The Dialog inside the sheet, whose close button is checked.
        auto *dialog = scene.main->view->modalHost()->sheet()->findChild<Dialog *>();
        QVERIFY(dialog);
        QWidget *close = dialog->closeButton();
        QWidget *first = QApplication::focusWidget();
        // The sheet opened with the keyboard in one of its fields, not on Close.
        QVERIFY(first && first != close && dialog->isAncestorOf(first));
        // Close comes first both in the screen's reading order and in the dialog's focus chain.
        QCOMPARE(scene.order().value(0), close);
        QCOMPARE(TabStops::inChainOrder(dialog).value(0), close);
        // Shift+Tab from the first field goes back to Close, and Tab from Close returns to that
        // field.
        pressKey(scene.top, Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
        QCOMPARE(QApplication::focusWidget(), close);
        pressKey(scene.top, Qt::Key_Tab);
        settle();
        QCOMPARE(QApplication::focusWidget(), first);
        // A reader going through the sheet from its start (the dialog announced by its title)
        // meets Close before anything else it reads: before the title's text and the fields.
        const std::function<QAccessibleInterface *(QAccessibleInterface *)> firstRead
            = [&firstRead](QAccessibleInterface *parent) -> QAccessibleInterface * {
            for (int i = 0; parent && i < parent->childCount(); ++i) {
                QAccessibleInterface *child = parent->child(i);
                if (!child || child->state().invisible)
                    continue;
                if (!child->text(QAccessible::Name).isEmpty())
                    return child;
                if (QAccessibleInterface *inside = firstRead(child))
                    return inside;
            }
            return nullptr;
        };
        QAccessibleInterface *read = firstRead(QAccessible::queryAccessibleInterface(dialog));
        QVERIFY(read);
        QCOMPARE(read->object(), static_cast<QObject *>(close));
    }

    void aPartReplacedUnderTheKeyboardIsLetGoCleanly_data()
    {
        QTest::addColumn<Replace>("replace");
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<Destination::Kind>("clicked");
        QTest::newRow("today, down") << Replace::todayDown << Screen::today << Destination::Kind::today;
        QTest::newRow("status tag, down")
            << Replace::statusTagDown << Screen::space << Destination::Kind::space;
        QTest::newRow("inbox filter, click today")
            << Replace::clickPageRow << Screen::inbox << Destination::Kind::today;
    }

    // The screen (or the open idea) that holds the keyboard goes while the key or the click that
    // replaced it is still being delivered; nothing may read it after that. Under the sanitizers
    // with freed memory filled, a read of the part that went fails here. Each walk goes a few
    // rounds: the keyboard comes back into the new part and the same key goes again.
    void aPartReplacedUnderTheKeyboardIsLetGoCleanly()
    {
        QFETCH(Replace, replace);
        QFETCH(Screen, screen);
        QFETCH(Destination::Kind, clicked);
        Scene scene;
        scene.build(screen, QSize(1180, 780));
        if (QTest::currentTestFailed())
            return;
        MainView *view = scene.main->view;
        Router &router = scene.main->router;
        // Tab until the keyboard is where `wanted` says, as a user would bring it there.
        const auto tabTo = [&](const std::function<bool(QWidget *)> &wanted) {
            for (int i = 0; i < 80 && !wanted(QApplication::focusWidget()); ++i) {
                pressKey(scene.top, Qt::Key_Tab);
                settle();
            }
            return wanted(QApplication::focusWidget());
        };
        // Matches the part itself or anything inside it; a null part matches nothing.
        const auto inside = [](QWidget *part) {
            return [part](QWidget *w) { return w && part && (w == part || part->isAncestorOf(w)); };
        };
        // The keyboard is on a visible widget in the scene's own window.
        const auto keyboardIsSound = [&] {
            QWidget *w = QApplication::focusWidget();
            return w && w->window() == scene.top && w->isVisible();
        };

        switch (replace) {
        case Replace::todayDown:
            // Three rounds; each starts on today, Tabs into it and presses Down.
            for (int round = 0; round < 3; ++round) {
                QVERIFY(qobject_cast<TodayView *>(view->content()));
                // A QPointer, which reads null once the page is deleted.
                const QPointer<QWidget> today = view->content();
                QVERIFY(tabTo(inside(today)));
                pressKey(scene.top, Qt::Key_Down);
                // These checks run before settle: the router, the content and the keyboard have
                // changed within the key's own delivery.
                QVERIFY(router.selection() == Destination::inbox());
                QVERIFY(view->content() != today);
                QVERIFY(keyboardIsSound());
                settle();
                // After settle the old page is deleted.
                QVERIFY(!today);
                QVERIFY(keyboardIsSound());
                // Back up to today with the keyboard in the sidebar, for the next round.
                pressKey(scene.top, Qt::Key_Up);
                settle();
                QVERIFY(router.selection() == Destination::today());
            }
            break;
        case Replace::statusTagDown: {
            auto *space = qobject_cast<SpaceView *>(view->content());
            QVERIFY(space);
            for (int round = 0; round < 3; ++round) {
                // The detail held weakly, so its deletion shows below.
                const QPointer<IdeaDetail> detail = SpaceViewProbe::detailView(space);
                QVERIFY(detail);
                const QString idea = detail->ideaId();
                QVERIFY(tabTo(inside(detail->statusMenu())));
                // Down on the status tag opens another idea.
                pressKey(scene.top, Qt::Key_Down);
                QVERIFY(keyboardIsSound());
                settle();
                QVERIFY(SpaceViewProbe::detailView(space));
                QVERIFY(SpaceViewProbe::detailView(space)->ideaId() != idea);
                QVERIFY(!detail);
                QVERIFY(keyboardIsSound());
            }
            break;
        }
        case Replace::clickPageRow: {
            auto *sidebar = qobject_cast<Sidebar *>(view->sidebar());
            QVERIFY(sidebar);
            const QPointer<QWidget> page = view->content();
            // On the inbox the keyboard is Tabbed into its filter; a search page starts with it in
            // the field.
            if (auto *inbox = qobject_cast<InboxView *>(page.data()))
                QVERIFY(tabTo(inside(inbox->filter())));
            else if (auto *search = qobject_cast<SearchView *>(page.data()))
                QVERIFY(inside(search->field())(QApplication::focusWidget()));
            else
                QFAIL("no page with the keyboard");
            SidebarRow *row = SidebarProbe::pageRow(sidebar, clicked);
            QVERIFY(row);
            // A click on the sidebar row of the clicked kind, today in the data row.
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            QCOMPARE(router.selection()->kind(), clicked);
            // The page changes before settle; after it, the old page is deleted.
            QVERIFY(view->content() != page);
            settle();
            QVERIFY(!page);
            QVERIFY(keyboardIsSound());
            break;
        }
        }
    }

    void readersHearWhatEachPartIs_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<bool>("arabic");
        // 8 screens and 2 languages make 16 rows, named by the screen's number, such as "1, en"
        // for today.
        for (const Screen screen : {Screen::today, Screen::inbox, Screen::actions, Screen::search,
                 Screen::palette, Screen::space, Screen::newSpace, Screen::settings}) {
            for (const bool arabic : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2")
                                             .arg(int(screen))
                                             .arg(arabic ? QLatin1String("ar") : QLatin1String("en"))))
                    << screen << arabic;
        }
    }

    // Titles read as headings, the templates as one choice, the palette as a dialog; groups,
    // the body and fields carry names, and the new idea's field says which idea it makes.
    void readersHearWhatEachPartIs()
    {
        QFETCH(Screen, screen);
        QFETCH(bool, arabic);
        Prefs::shared()->setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        const Copy &copy = Prefs::shared()->copy();
        Scene scene;
        scene.build(screen, QSize(1180, 780));
        if (QTest::currentTestFailed())
            return;
        const auto role = [](QWidget *w) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            return iface ? iface->role() : QAccessible::NoRole;
        };
        const auto name = [](QWidget *w) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            return iface ? iface->text(QAccessible::Name) : QString();
        };
        switch (screen) {
        case Screen::today:
        case Screen::inbox:
        case Screen::actions:
        case Screen::search: {
            // Some pages sit inside the content, others are the content itself.
            auto *page = scene.main->view->content()->findChild<Page *>();
            if (!page)
                page = qobject_cast<Page *>(scene.main->view->content());
            QVERIFY(page);
            QCOMPARE(role(page->titleLabel()), QAccessible::Heading);
            QVERIFY(!name(page->titleLabel()).isEmpty());
            // Only visible sections' titles are checked.
            for (PageSection *section : page->findChildren<PageSection *>()) {
                if (section->isVisible())
                    QCOMPARE(role(section->titleLabel()), QAccessible::Heading);
            }
            if (screen == Screen::search) {
                auto *field = page->findChild<TarnuField *>();
                // The clear button shows while the field holds the query the scene typed.
                QVERIFY(field && field->clearButton());
                QVERIFY(field->clearButton()->isVisible());
                QCOMPARE(name(field->clearButton()), copy[u"mac.a11y.clearQuery"]);
                // The keyboard alone clears the query: Tab to the button, Space, and typing
                // goes on in the field.
                QCOMPARE(QApplication::focusWidget(), field->editor());
                // Tab from the field reaches the clear button; Space clears and sends the keyboard
                // back to the field, where typing goes on.
                pressKey(scene.top, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), field->clearButton());
                pressKey(scene.top, Qt::Key_Space);
                settle();
                QCOMPARE(field->text(), QString());
                QCOMPARE(QApplication::focusWidget(), field->editor());
                typeText(scene.top, QStringLiteral("ab"));
                QCOMPARE(field->text(), QStringLiteral("ab"));
            }
            break;
        }
        case Screen::palette: {
            auto *palette = qobject_cast<CommandPalette *>(scene.main->view->modalHost()->sheet());
            QVERIFY(palette);
            QCOMPARE(role(palette), QAccessible::Dialog);
            QCOMPARE(name(palette), copy[u"t.commandPalette.title"]);
            break;
        }
        case Screen::space: {
            auto *space = qobject_cast<SpaceView *>(scene.main->view->content());
            QVERIFY(space && SpaceViewProbe::detailView(space));
            BodyView *body = SpaceViewProbe::detailView(space)->bodyView();
            QVERIFY(body && body->isVisible());
            // The idea body is named by the description copy.
            QCOMPARE(name(body), copy[u"mac.a11y.description"]);
            IconButton *add = SpaceViewProbe::ideaList(space)->addButton();
            // The add button opens a new idea row.
            QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
            settle();
            NewIdeaRow *row = SpaceViewProbe::ideaList(space)->newIdeaRow();
            QVERIFY(row);
            // kIdeas has four ideas, so the new one's field is described as number 5, filled into
            // the copy through copy.number.
            QCOMPARE(row->field()->accessibleDescription(),
                Copy::fill(copy[u"mac.slide"], {{QStringLiteral("n"), copy.number(5)}}));
            break;
        }
        case Screen::newSpace: {
            auto *sheet = qobject_cast<NewSpaceSheet *>(scene.main->view->modalHost()->sheet());
            QVERIFY(sheet);
            QVERIFY(!NewSpaceSheetProbe::templateRows(sheet).isEmpty());
            // Each template reads as a radio button.
            for (TemplateRow *row : NewSpaceSheetProbe::templateRows(sheet))
                QCOMPARE(role(row), QAccessible::RadioButton);
            // The sheet's keyboard is on the topic field, named by the topic label copy both as a
            // property and for readers.
            QCOMPARE(QApplication::focusWidget()->accessibleName(), copy[u"t.spaceTemplates.topicLabel"]);
            QCOMPARE(name(QApplication::focusWidget()), copy[u"t.spaceTemplates.topicLabel"]);
            break;
        }
        case Screen::settings: {
            auto *view = scene.top->findChild<SettingsView *>();
            QVERIFY(view);
            // The language and theme controls are named by their labels.
            QCOMPARE(name(view->language()), copy[u"t.settingsPage.language"]);
            QCOMPARE(name(view->theme()), copy[u"t.settingsPage.theme"]);
            break;
        }
        default:
            break;
        }
    }

    void everyScreenWalksInReadingOrder()
    {
        QFETCH(Screen, screen);
        QFETCH(bool, arabic);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        Scene scene;
        scene.build(screen, size);
        if (QTest::currentTestFailed())
            return;
        // A screen with no stops fails here, before any walk.
        QVERIFY(!scene.order().isEmpty());
        // The landing check, set only by scenes built from actions, runs before any Tab.
        if (scene.landing) {
            const QString landed = scene.landing();
            QVERIFY2(landed.isEmpty(), qPrintable(QStringLiteral("landed: ") + landed));
        }
        QList<QWidget *> visited;
        // The forward walk records where each press landed, for the reached check.
        const QStringList forward = walk(scene, true, &visited);
        QVERIFY2(forward.isEmpty(), qPrintable(QStringLiteral("Tab: ") + forward.join(QStringLiteral("; "))));
        if (scene.reached) {
            const QString missed = scene.reached(visited);
            QVERIFY2(missed.isEmpty(), qPrintable(missed));
        }
        // Shift+Tab starts from where the forward walk ended, back on its first stop.
        const QStringList backward = walk(scene, false);
        QVERIFY2(backward.isEmpty(),
            qPrintable(QStringLiteral("Shift+Tab: ") + backward.join(QStringLiteral("; "))));
    }
};

// QTEST_MAIN supplies main, creating the application object and running each private slot in turn.
QTEST_MAIN(KeyboardWalkTest)
#include "tst_keyboardwalk.moc"
