// The space screen on a fake backend: its two live queries and the opened mark, the look it
// shows as the room arrives, turns null or fails, the open space it tells the router about, the
// selection it takes from a link, the reorder it shows before the server confirms it, removal
// with undo, the commands a commenter cannot use, rows kept across live updates, the empty space
// and the status menu's write.
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/SplitHandle.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/SpaceView.h"
#include "TarnuCore/Records/Idea.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/Waits.h"

#include <QSettings>
#include <QtTest>

using namespace tarnu;

// Registers JSON with Qt's meta-type system so it can be a QTest data column, as the `room` column
// in the edit-rights table is.
Q_DECLARE_METATYPE(tarnu::JSON)

namespace {

// Unwraps the parse result with value(), so it is only meant for literal fixtures whose text is
// known to parse.
JSON parse(const char *text)
{
    return JSON::parse(QByteArray(text)).value();
}

// Builds an idea record with `_id` and `title`, plus `status` only when one is given. For example,
// idea("b") yields {"_id":"b","title":"Idea b"}, while idea("b","Renamed","decided") also carries
// the status the detail's menu later shows.
JSON idea(const QString &id, const QString &title = {}, const QString &status = {})
{
    QList<JSON::Member> members {{QStringLiteral("_id"), JSON(id)},
        {QStringLiteral("title"), JSON(title.isEmpty() ? QStringLiteral("Idea ") + id : title)}};
    if (!status.isEmpty())
        members << JSON::Member {QStringLiteral("status"), JSON(status)};
    return JSON(members);
}

// Makes one idea per character, so list("abc") is three ideas with ids "a", "b" and "c" in that
// order. The single-letter ids are what let shownIds and rowIds compare orders as plain strings.
JSON list(const char *letters)
{
    QList<JSON> out;
    for (const char *c = letters; *c; ++c)
        out << idea(QString(QChar(*c)));
    return JSON::array(out);
}

// Joins the ids of the ideas the view holds, with no separator, giving strings such as "abdce".
// This reads the view's data, while rowIds reads the widgets.
QString shownIds(const SpaceView &view)
{
    return Idea::ids(SpaceViewProbe::shownIdeas(&view)).join(QString());
}

// Reads the list's row widgets in their order, so a test can check that the rows were rebuilt or
// reordered too, not just the data behind them.
QString rowIds(const IdeaList &list)
{
    QString out;
    for (const IdeaRow *row : list.rows())
        out += row->ideaId();
    return out;
}

// The two rooms are the same space s1 and differ only in `currentUserRole`. That is enough to
// switch every write command and the empty view's action on or off.
const JSON kEditorRoom = parse(R"({"_id":"s1","topic":"Launch","currentUserRole":"editor"})");
const JSON kCommenterRoom = parse(R"({"_id":"s1","topic":"Launch","currentUserRole":"commenter"})");

// A space screen for "s1" on a fake backend, shown.
struct Rig {
    // Holds the objects handed to the view; it is declared first, so it is destroyed last.
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    SpaceCommands spaceCommands;
    // Declared last so it is destroyed first, while the router and fake backend still exist. The
    // screen's teardown clears the router's open space, which theLookFollowsTheRoom checks after
    // view.reset().
    std::unique_ptr<SpaceView> view;

    // `settle`: the opened mark, sent on showing, is answered at once.
    explicit Rig(bool show = true, bool settle = true)
    {
        // The screen gets the router, shared prefs and toasts, the fake backend and the rig's
        // command hub; the commands the tests send through spaceCommands reach it this way.
        view = std::make_unique<SpaceView>(QStringLiteral("s1"),
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend(),
                .spaceCommands = &spaceCommands}));
        view->resize(900, 600);
        if (show)
            view->show();
        // Settling needs showing, since the opened mark is only sent then. resolveNext answers
        // that pending write so later failNext and resolveNext calls act on the test's own writes.
        if (show && settle)
            fake->resolveNext();
    }
    // Delivers a value to the room query by name; a null JSON here stands for a room that went
    // away.
    void room(const JSON &value) { fake->push(QStringLiteral("spaces:getById"), value); }
    void ideas(const JSON &value) { fake->push(QStringLiteral("ideas:getBySpace"), value); }
    // Only the mutations recorded under this name, so the opened mark does not count when a test
    // checks its own writes.
    QList<FakeBackend::MutationRecord> writes(const char *name) const
    {
        return fake->mutations(QString::fromLatin1(name));
    }
};

} // namespace

class SpaceViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. Settings are isolated so the stored column width never touches
    // real settings, the layout is left-to-right, and motion is stepped.
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }

    // Runs before each test, so every Rig starts from the default idea column width of 250.
    void init() { QSettings().remove(QLatin1String(SpaceView::kIdeasWidthKey)); }

    // The rig is shown but not settled, so the opened mark is still unanswered when it is failed
    // below.
    void showingStartsBothQueriesAndMarksTheSpaceOpened()
    {
        Rig rig(true, false);
        const auto rooms = rig.fake->liveSubscriptions(QStringLiteral("spaces:getById"));
        const auto lists = rig.fake->liveSubscriptions(QStringLiteral("ideas:getBySpace"));
        QCOMPARE(rooms.size(), 1);
        QCOMPARE(lists.size(), 1);
        QCOMPARE(rooms.first().argsJson, QByteArray(R"({"spaceId":"s1"})"));
        QCOMPARE(lists.first().argsJson, QByteArray(R"({"spaceId":"s1"})"));
        QCOMPARE(rig.writes("hub:markOpened").size(), 1);
        QCOMPARE(rig.writes("hub:markOpened").first().argsJson, QByteArray(R"({"spaceId":"s1"})"));
        // Its failure shows nothing.
        const auto before = Toasts::shared()->current();
        // Fails that pending mark; runQueuedWork lets the failure arrive before the toast is
        // compared with the one seen before.
        rig.fake->failNext();
        test::runQueuedWork();
        QCOMPARE(Toasts::shared()->current(), before);
    }

    void theLookFollowsTheRoom()
    {
        Rig rig;
        QCOMPARE(int(SpaceViewProbe::look(rig.view.get())), int(SpaceLogic::Look::loading));
        QVERIFY(SpaceViewProbe::loadingView(rig.view.get())->isVisible());
        rig.room(kEditorRoom);
        QCOMPARE(int(SpaceViewProbe::look(rig.view.get())), int(SpaceLogic::Look::space));
        QVERIFY(SpaceViewProbe::ideaList(rig.view.get())->isVisible());
        // The second field follows the right to edit: an editor of an unlocked room gives true,
        // and the locked room in the next test gives false.
        QCOMPARE(rig.router.current(), std::optional(Router::CurrentSpace {QStringLiteral("s1"), true}));

        // The room turns null: no access, and the router keeps the open space until the screen goes.
        rig.room(JSON());
        QCOMPARE(int(SpaceViewProbe::look(rig.view.get())), int(SpaceLogic::Look::noAccess));
        QVERIFY(SpaceViewProbe::noAccessView(rig.view.get())->isVisible());
        QCOMPARE(rig.router.current(), std::optional(Router::CurrentSpace {QStringLiteral("s1"), true}));
        // Destroying the screen is what clears the router's open space, not the null room.
        rig.view.reset();
        QCOMPARE(rig.router.current(), std::nullopt);
    }

    void aFailureBeforeTheRoomShowsNoAccessAndItsActionGoesToToday()
    {
        Rig rig;
        // The router first selects s1, so the Today destination checked after the click is a real
        // change of selection.
        rig.router.go(Destination::space(QStringLiteral("s1")));
        rig.fake->fail(QStringLiteral("spaces:getById"));
        QCOMPARE(int(SpaceViewProbe::look(rig.view.get())), int(SpaceLogic::Look::noAccess));
        QVERIFY(SpaceViewProbe::noAccessView(rig.view.get())->actionButton());
        SpaceViewProbe::noAccessView(rig.view.get())->actionButton()->click();
        QCOMPARE(rig.router.selection(), std::optional(Destination::today()));
    }

    void theOpenSpaceFollowsLiveRightsAndIsLeftAloneWhenAnotherScreenSetIt()
    {
        Rig rig;
        rig.room(kEditorRoom);
        // A partial room value with no `_id` or topic still drives the rights: locked, the open
        // space's flag turns false.
        rig.room(parse(R"({"currentUserRole":"editor","isLocked":true})"));
        QCOMPARE(rig.router.current(), std::optional(Router::CurrentSpace {QStringLiteral("s1"), false}));
        // Another screen now owns the open space, so this screen's teardown must leave s2 in
        // place.
        rig.router.setCurrent(Router::CurrentSpace {QStringLiteral("s2"), true});
        rig.view.reset();
        QCOMPARE(rig.router.current(), std::optional(Router::CurrentSpace {QStringLiteral("s2"), true}));
    }

    void aFocusedIdeaIsTakenWhenShownAndWhenItChanges()
    {
        // Left hidden so the focused idea is set before showing; the opened mark is then answered
        // by hand.
        Rig rig(false);
        rig.router.setFocusIdea(QStringLiteral("c"));
        rig.view->show();
        rig.fake->resolveNext();
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(QStringLiteral("c")));
        // Taking the focused idea also clears it in the router, so it is taken only once.
        QCOMPARE(rig.router.focusIdea(), std::nullopt);
        // While shown, a new focused idea is taken on the next turn (after the space it belongs
        // to has been opened).
        rig.router.setFocusIdea(QStringLiteral("zzz"));
        // QTRY waits for the next turn of the event loop, when the new focused idea is taken.
        QTRY_COMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(QStringLiteral("zzz")));
        QCOMPARE(rig.router.focusIdea(), std::nullopt);
        // An id that is not in the list shows the first idea.
        rig.room(kEditorRoom);
        // "zzz" is not among a, b and c, so the detail falls back to the first idea, "a".
        rig.ideas(list("abc"));
        QCOMPARE(SpaceViewProbe::detailView(rig.view.get())->ideaId(), QStringLiteral("a"));
    }

    void anIdeaFocusedForAnotherSpaceIsLeftToThatSpace()
    {
        Rig rig;
        rig.router.setSelection(Destination::space(QStringLiteral("s1")));
        rig.room(kEditorRoom);
        rig.ideas(list("abc"));
        // A link to an idea of s2: the idea is set, then s2 is selected; this screen takes nothing.
        rig.router.setFocusIdea(QStringLiteral("x"));
        // The focus is set before s2 is selected, as a link does it. After the queued work runs,
        // this screen has selected nothing and the focus is left for s2.
        rig.router.setSelection(Destination::space(QStringLiteral("s2")));
        test::runQueuedWork();
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::nullopt);
        QCOMPARE(rig.router.focusIdea(), std::optional<QString>(QStringLiteral("x")));
    }

    void aMoveShowsAtOnceAndTheMatchingListClearsIt()
    {
        Rig rig;
        rig.room(kEditorRoom);
        rig.ideas(list("abcde"));
        SpaceViewProbe::setSelected(rig.view.get(), QStringLiteral("c"));
        // "c" sits at index 2 and moves below "d", giving "abdce". The write names the idea it now
        // follows, which is `afterId` "d".
        rig.spaceCommands.send(SpaceCommand::moveDown);
        QCOMPARE(shownIds(*rig.view), QStringLiteral("abdce"));
        QCOMPARE(rowIds(*SpaceViewProbe::ideaList(rig.view.get())), QStringLiteral("abdce"));
        QCOMPARE(rig.writes("ideas:move").size(), 1);
        QCOMPARE(rig.writes("ideas:move").first().argsJson, QByteArray(R"({"afterId":"d","ideaId":"c"})"));

        // The old order from the server keeps the new order on show; the new order clears it.
        rig.ideas(list("abcde"));
        QCOMPARE(shownIds(*rig.view), QStringLiteral("abdce"));
        rig.ideas(list("abdce"));
        QCOMPARE(SpaceViewProbe::pendingOrder(rig.view.get()), std::nullopt);
        QCOMPARE(shownIds(*rig.view), QStringLiteral("abdce"));
    }

    void aReorderByAnotherPersonBeforeTheMoveReturnsShowsAtTheReturn()
    {
        Rig rig;
        rig.room(kEditorRoom);
        rig.ideas(list("abc"));
        // With nothing selected, the command acts on the first shown idea.
        rig.spaceCommands.send(SpaceCommand::moveDown); // "a", shown first, goes down one
        QCOMPARE(shownIds(*rig.view), QStringLiteral("bac"));
        // The server applies the move, then someone else puts "c" first; the list holding both
        // arrives before the move resolves, as the sync client delivers them.
        QVERIFY(rig.fake->applyNext(QStringLiteral("ideas:getBySpace"), list("cba")));
        QCOMPARE(shownIds(*rig.view), QStringLiteral("bac"));
        QTRY_COMPARE(SpaceViewProbe::pendingOrder(rig.view.get()), std::nullopt);
        QCOMPARE(shownIds(*rig.view), QStringLiteral("cba"));
        QCOMPARE(rowIds(*SpaceViewProbe::ideaList(rig.view.get())), QStringLiteral("cba"));
    }

    void aFailedMoveBringsBackTheServersOrderAndSaysSo()
    {
        Rig rig;
        rig.room(kEditorRoom);
        rig.ideas(list("abc"));
        // Moves "c" to index 0 of the shown order. A move that lands an idea first names the idea
        // it precedes, so the write has `beforeId` "a".
        SpaceViewProbe::move(
            rig.view.get(), QStringLiteral("c"), 0, SpaceViewProbe::shownIdeas(rig.view.get()));
        QCOMPARE(shownIds(*rig.view), QStringLiteral("cab"));
        QCOMPARE(rig.writes("ideas:move").first().argsJson, QByteArray(R"({"beforeId":"a","ideaId":"c"})"));
        // On failure the pending order is dropped, the server's "abc" returns, and a toast with no
        // action reports it, so there is no undo for a failed move.
        QVERIFY(rig.fake->failNext());
        QTRY_COMPARE(SpaceViewProbe::pendingOrder(rig.view.get()), std::nullopt);
        QCOMPARE(shownIds(*rig.view), QStringLiteral("abc"));
        QVERIFY(Toasts::shared()->current());
        QCOMPARE(Toasts::shared()->current()->message, Prefs::shared()->copy()[u"mac.failed"]);
        QVERIFY(!Toasts::shared()->hasAction());
    }

    // Crosses three rooms without the edit right with four write commands, making 12 rows named
    // like "commenter, move up".
    void withoutTheEditRightTheListCannotChangeButCanStep_data()
    {
        QTest::addColumn<JSON>("room");
        QTest::addColumn<int>("command");
        const JSON locked
            = parse(R"({"_id":"s1","topic":"Launch","currentUserRole":"editor","isLocked":true})");
        const JSON trashed
            = parse(R"({"_id":"s1","topic":"Launch","currentUserRole":"host","isTrashed":true})");
        for (const auto &[who, room] :
            {std::pair {"commenter", kCommenterRoom}, std::pair {"editor of a locked space", locked},
                std::pair {"host of a trashed space", trashed}}) {
            for (const auto &[what, command] :
                {std::pair {"new idea", SpaceCommand::newIdea}, std::pair {"move up", SpaceCommand::moveUp},
                    std::pair {"move down", SpaceCommand::moveDown},
                    std::pair {"delete", SpaceCommand::deleteIdea}}) {
                const QByteArray name = QByteArray(who) + ", " + what;
                // The command is stored as an int and cast back to SpaceCommand after QFETCH.
                QTest::newRow(name.constData()) << room << int(command);
            }
        }
    }

    void withoutTheEditRightTheListCannotChangeButCanStep()
    {
        QFETCH(JSON, room);
        QFETCH(int, command);
        Rig rig;
        rig.room(room);
        rig.ideas(list("abc"));
        SpaceViewProbe::setSelected(rig.view.get(), QStringLiteral("b"));
        // Counts every mutation, the opened mark included, so any new write of any name would
        // change the count.
        const int before = int(rig.fake->mutations().size());
        const auto toast = Toasts::shared()->current();
        rig.spaceCommands.send(SpaceCommand(command));
        QCOMPARE(int(rig.fake->mutations().size()), before);
        QCOMPARE(Toasts::shared()->current(), toast);
        QVERIFY(!SpaceViewProbe::adding(rig.view.get()));
        QCOMPARE(shownIds(*rig.view), QStringLiteral("abc"));
        // Stepping is still allowed: nextIdea moves the selection from "b" to "c" and brings the
        // pane from the sidebar to the ideas.
        rig.router.setPane(Pane::sidebar);
        rig.spaceCommands.send(SpaceCommand::nextIdea);
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(QStringLiteral("c")));
        QCOMPARE(rig.router.pane(), Pane::ideas);
        // Nothing on screen offers a write either.
        QVERIFY(!SpaceViewProbe::ideaList(rig.view.get())->addRow());
    }

    void deletingMovesTheSelectionAndUndoBringsTheIdeaBackSelected()
    {
        Rig rig;
        rig.room(kEditorRoom);
        rig.ideas(list("abc"));
        SpaceViewProbe::setSelected(rig.view.get(), QStringLiteral("c"));
        // Removing the last idea selects the one before it, "b"; the middle case below selects the
        // next one instead.
        rig.spaceCommands.send(SpaceCommand::deleteIdea);
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(rig.writes("ideas:remove").size(), 1);
        QCOMPARE(rig.writes("ideas:remove").first().argsJson, QByteArray(R"({"ideaId":"c"})"));
        QVERIFY(Toasts::shared()->hasAction());
        QCOMPARE(Toasts::shared()->current()->message, Prefs::shared()->copy()[u"t.space.movedToTrash"]);
        QCOMPARE(*Toasts::shared()->current()->actionLabel, Prefs::shared()->copy()[u"t.undoToast.action"]);
        // The removal is answered and the list without "c" arrives before undo runs. Undo then
        // sends restoreIdea and selects "c" again.
        rig.fake->resolveNext();
        rig.ideas(list("ab"));
        Toasts::shared()->runAction();
        QCOMPARE(rig.writes("ideas:restoreIdea").size(), 1);
        QCOMPARE(rig.writes("ideas:restoreIdea").first().argsJson, QByteArray(R"({"ideaId":"c"})"));
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(QStringLiteral("c")));
    }

    void deletingAnIdeaInTheMiddleSelectsTheNextOne()
    {
        Rig rig;
        rig.room(kEditorRoom);
        rig.ideas(list("abc"));
        SpaceViewProbe::setSelected(rig.view.get(), QStringLiteral("b"));
        rig.spaceCommands.send(SpaceCommand::deleteIdea);
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(QStringLiteral("c")));
        rig.fake->resolveNext();
        rig.ideas(list("ac"));
        QCOMPARE(SpaceViewProbe::detailView(rig.view.get())->ideaId(), QStringLiteral("c"));
    }

    void aFailedRemovalSaysSoAndKeepsTheNewSelection()
    {
        Rig rig;
        rig.room(kEditorRoom);
        rig.ideas(list("abc"));
        // With nothing selected, the first shown idea "a" is removed and "b" becomes selected.
        rig.spaceCommands.send(SpaceCommand::deleteIdea); // the shown first idea
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(QStringLiteral("b")));
        QVERIFY(rig.fake->failNext());
        // The failure toast appears after the failed removal, and the selection is not moved back
        // to "a".
        QTRY_COMPARE(Toasts::shared()->current()->message, Prefs::shared()->copy()[u"mac.failed"]);
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional<QString>(QStringLiteral("b")));
    }

    void rowsAreKeptByIdAcrossLiveUpdates()
    {
        Rig rig;
        rig.room(kEditorRoom);
        rig.ideas(list("abc"));
        IdeaList *ideas = SpaceViewProbe::ideaList(rig.view.get());
        // rowsMade counts row widgets created. It goes from 3 to 4 when "d" is added, so a, b and
        // c keep their rows rather than being rebuilt.
        QCOMPARE(ideas->rowsMade(), 3);
        IdeaRow *b = ideas->row(QStringLiteral("b"));
        // A QPointer turns null once the detail is deleted, which the QTRY below waits for.
        const QPointer<IdeaDetail> detail = SpaceViewProbe::detailView(rig.view.get());
        rig.ideas(JSON::array({idea("a"), idea("b", "Renamed", "decided"), idea("c"), idea("d")}));
        QCOMPARE(ideas->row(QStringLiteral("b")), b);
        QCOMPARE(b->shownTitle(), QStringLiteral("Renamed"));
        QCOMPARE(ideas->rowsMade(), 4);
        // The same idea keeps its detail; another idea gets a new one.
        QCOMPARE(SpaceViewProbe::detailView(rig.view.get()), detail);
        SpaceViewProbe::setSelected(rig.view.get(), QStringLiteral("b"));
        // The old detail is hidden at once and deleted later, which is why the QTRY waits for it
        // to become null.
        QVERIFY(!detail || detail->isHidden());
        QTRY_VERIFY(!detail);
        // Index and row numbers count from 1: "b" is 2 here, and "d" is 3 once "b" is removed from
        // a, b, c, d.
        QCOMPARE(SpaceViewProbe::detailView(rig.view.get())->index(), 2);
        QCOMPARE(SpaceViewProbe::detailView(rig.view.get())->statusMenu()->shownStatus(),
            QStringLiteral("decided"));
        // A removed idea's row goes; the others move up.
        rig.ideas(list("acd"));
        QCOMPARE(ideas->row(QStringLiteral("b")), nullptr);
        QCOMPARE(rowIds(*ideas), QStringLiteral("acd"));
        QCOMPARE(ideas->row(QStringLiteral("d"))->number(), 3);
    }

    void anEmptySpaceOffersTheFirstIdeaOnlyToEditors()
    {
        Rig rig;
        rig.room(kEditorRoom);
        // No empty view before the list arrives; an empty view comes only from an empty list.
        QVERIFY(!SpaceViewProbe::emptyView(rig.view.get())); // the list has not arrived
        rig.ideas(JSON::array());
        QVERIFY(SpaceViewProbe::emptyView(rig.view.get()));
        QCOMPARE(SpaceViewProbe::emptyView(rig.view.get())->titleLabel()->text(),
            Prefs::shared()->copy()[u"t.space.noIdeas"]);
        QVERIFY(SpaceViewProbe::emptyView(rig.view.get())->actionButton());
        SpaceViewProbe::emptyView(rig.view.get())->actionButton()->click();
        QVERIFY(SpaceViewProbe::adding(rig.view.get()));
        // A commenter still sees the empty view, but without the add action.
        rig.room(kCommenterRoom);
        QVERIFY(SpaceViewProbe::emptyView(rig.view.get()));
        QVERIFY(!SpaceViewProbe::emptyView(rig.view.get())->actionButton());
    }

    void theStatusMenuWritesTheChosenStatusForEditorsOnly()
    {
        Rig rig;
        rig.room(kEditorRoom);
        rig.ideas(JSON::array({idea("a", "First", "exploring")}));
        StatusMenu *menu = SpaceViewProbe::detailView(rig.view.get())->statusMenu();
        QVERIFY(menu->editable());
        QVERIFY(menu->isEnabled());
        // Four statuses are offered. Item 1 is checked for "exploring", and item 2 writes
        // "decided".
        const MenuItems items = menu->items(menu->shownStatus());
        QCOMPARE(items.size(), 4);
        QVERIFY(items.at(1).checked);
        items.at(2).action();
        QCOMPARE(rig.writes("ideas:setStatus").size(), 1);
        QCOMPARE(rig.writes("ideas:setStatus").first().argsJson,
            QByteArray(R"({"ideaId":"a","status":"decided"})"));
        // Nothing changes before the list says so.
        QCOMPARE(menu->shownStatus(), QStringLiteral("exploring"));

        // An open idea shows no tag to a commenter, and the tag is no control.
        rig.room(kCommenterRoom);
        // For a commenter the idea has no status, so the menu is hidden, disabled and not
        // editable. Opening it anyway sends no write, and the count stays 1.
        rig.ideas(JSON::array({idea("a", "First")}));
        menu = SpaceViewProbe::detailView(rig.view.get())->statusMenu();
        QVERIFY(!menu->editable());
        QVERIFY(!menu->isEnabled());
        QVERIFY(!menu->isVisible());
        menu->open(menu->shownStatus());
        QCOMPARE(rig.writes("ideas:setStatus").size(), 1);
    }

    void theIdeaColumnWidthIsStoredAndKeptInRange()
    {
        {
            Rig rig;
            QCOMPARE(SpaceViewProbe::ideasWidth(rig.view.get()), 250.0);
            // Reapplying the handle's own range must leave it at 200 to 380.
            SpaceViewProbe::splitHandle(rig.view.get())
                ->setRange(SpaceViewProbe::splitHandle(rig.view.get())->range());
            QCOMPARE(SpaceViewProbe::splitHandle(rig.view.get())->range().lower, 200.0);
            QCOMPARE(SpaceViewProbe::splitHandle(rig.view.get())->range().upper, 380.0);
        }
        QSettings().setValue(QLatin1String(SpaceView::kIdeasWidthKey), 300.0);
        QCOMPARE(SpaceView::storedIdeasWidth(), 300.0);
        // A stored value that is not a number falls back to the default of 250.
        QSettings().setValue(QLatin1String(SpaceView::kIdeasWidthKey), QStringLiteral("wide"));
        QCOMPARE(SpaceView::storedIdeasWidth(), 250.0);
    }

    void withoutABackendNothingStartsAndNothingIsSent()
    {
        TestObjects own;
        Router router;
        // Built without a backend, so showing starts no queries and sends no mark. The look stays
        // loading and the space holds no value.
        SpaceView view(QStringLiteral("s1"),
            own.objects({.router = &router, .prefs = Prefs::shared(), .toasts = Toasts::shared()}));
        view.show();
        QCOMPARE(int(SpaceViewProbe::look(&view)), int(SpaceLogic::Look::loading));
        QVERIFY(!SpaceViewProbe::space(&view)->value());
    }
};

// Creates the application and runs every private slot as a test; the moc include below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SpaceViewTest)
#include "tst_spaceview.moc"
