// The command palette on screen: focus on opening, the keys that move and run the highlight, the
// pointer, closing before an entry runs, the loading and empty states and keeping the
// highlighted row in view.
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/SharedObjects.h"
#include "Support/SteppedClock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/KeyMonitor.h"
#include "Tarnu/Palette/CommandPalette.h"
#include "Tarnu/Palette/PaletteChrome.h"
#include "Tarnu/Palette/PaletteList.h"
#include "Tarnu/Palette/PaletteSearch.h"
#include "Tarnu/Shell/ModalHost.h"
#include "Tarnu/Shell/SearchPill.h"

using namespace tarnu;
using namespace std::chrono_literals;

namespace {

// Builds a hub overview of count cards with ids "sp0", "sp1", … and activity times counting down
// from 1000, so "sp0" is the most recent; overview(3) gives activity 1000, 999 and 998.
JSON overview(int count)
{
    QList<JSON> cards;
    for (int i = 0; i < count; ++i)
        cards << JSON::object({{"_id", QStringLiteral("sp%1").arg(i)},
            {"topic", QStringLiteral("Space %1").arg(i)}, {"latestActivityAt", double(1000 - i)}});
    return JSON::object({{"cards", JSON(cards)}});
}

// A window holding the palette the way the modal host places it: its card 78 below the top.
struct Host {
    // Sized like the application's window so that the palette's centring and list height match
    // real use.
    QWidget window;
    // A QPointer, so that after the deferred close it reads as null instead of dangling.
    QPointer<CommandPalette> palette;
    QPointer<QWidget> lastKeyTarget;
    QList<int> windowKeys; // keys that went past the palette to the window's own handler

    explicit Host(const Objects &objects)
    {
        window.resize(1180, 780);
        palette = new CommandPalette(objects, &window);
        palette->resize(palette->sizeHint());
        palette->move((window.width() - palette->width()) / 2, ModalHost::kPaletteTop);
        // Returning false lets the key carry on; the handler only records which keys got past the
        // palette.
        onKeyDown(&window, [this](QKeyEvent *e) {
            windowKeys << e->key();
            return false;
        });
        // The host closes the palette as the modal host does: later, never inside its handlers.
        QObject::connect(Router::shared(), &Router::modalChanged, &window, [this] {
            if (!Router::shared()->modal() && palette)
                palette->deleteLater();
        });
    }

    // False when the window is never exposed or activated, so QVERIFY fails before any key goes to
    // a window without focus.
    bool showActive()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    void key(Qt::Key key)
    {
        // Keys go to the focused widget, usually the query field, so they take the same path as
        // real typing; the window is the fallback when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key);
    }
    // Sets the query directly, with no key events, so typing itself does not move the highlight.
    void type(const QString &text) { palette->setQuery(text); }
    PaletteList *list() const { return palette->list(); }
};

// Sent synchronously with no button held, as a plain hover move in the widget's own coordinates.
void moveMouse(QWidget *w, QPointF local)
{
    QMouseEvent move(
        QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

class PaletteViewTest : public QObject {
    Q_OBJECT

private:
    // Mutable because objects() is const but hands this to sharedObjects.
    mutable TestObjects own;
    // Created afresh in init() and released in cleanup(), so each case starts with no
    // subscriptions.
    std::unique_ptr<FakeBackend::Installed> m_fake;
    std::unique_ptr<Hub> m_hub;

    // The application's router, preferences and toasts, with this case's fake backend and hub.
    Objects objects() const
    {
        Objects objects = sharedObjects(own, m_fake->backend());
        // Uses this case's hub, which is built on the same fake backend, in place of the shared
        // one.
        objects.hub = *m_hub;
        return objects;
    }

    // Each push reaches the hub's overview subscription at once, and the palette's list of spaces
    // follows it.
    void pushCards(int count) { (*m_fake)->push(QStringLiteral("hub:overview"), overview(count)); }

private Q_SLOTS:
    void initTestCase()
    {
        // Settings are isolated and the locale is English so that the placeholder and header texts
        // compare as written; motion is stepped, so animations move only when advanceMotion is
        // called.
        test::isolateSettings();
        Prefs::shared()->setLocale(QStringLiteral("en"));
        Stepping::stepMotion(true);
    }

    void init()
    {
        m_fake = std::make_unique<FakeBackend::Installed>();
        m_hub = std::make_unique<Hub>(m_fake->backend());
        // The hub always reports itself connected, so it subscribes as soon as it starts.
        m_hub->setConnectedCheck([] { return true; });
        m_hub->start();
        // Seven cards, of which the palette lists five spaces beside its six actions.
        pushCards(7);
        // No open space, so the first action is "a.newSpace" and the "jump to a space" placeholder
        // applies.
        Router::shared()->setCurrent(std::nullopt);
        Router::shared()->setModal(Modal::palette());
        Router::shared()->setSelection(Destination::today());
        Theme::shared()->setDark(false);
        test::setArabic(false);
    }

    void cleanup()
    {
        // The hub is built on the fake's backend, so it goes first.
        m_hub.reset();
        m_fake.reset();
        Router::shared()->setModal(std::nullopt);
        // Clearing the modal may queue deleteLater calls; flushing them here keeps any palette
        // from outliving its case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void openingFocusesTheQueryAndHighlightsTheFirstEntry()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        QTRY_COMPARE(QApplication::focusWidget(), host.palette->queryField());
        QCOMPARE(host.palette->selected(), 0);
        QCOMPARE(host.list()->selected(), 0);
        QCOMPARE(host.list()->entries().size(), 11); // six actions, five spaces
        QCOMPARE(host.palette->queryField()->placeholderText(),
            QStringLiteral("Search, or jump to a space or command…"));
        // Once a space is open, the placeholder speaks of commands in that space.
        Router::shared()->setCurrent(Router::CurrentSpace {QStringLiteral("sp0"), true});
        QCOMPARE(host.palette->queryField()->placeholderText(),
            QStringLiteral("Search, or run a command in this space…"));
        QCOMPARE(host.list()->entries().first().id, QStringLiteral("a.newIdea"));
        // The card's top edge is where the host put it.
        QCOMPARE(host.palette->mapTo(&host.window, host.palette->cardRect().topLeft()).y(), 78);
        QCOMPARE(host.palette->cardRect().width(), CommandPalette::kWidth);
    }

    // With seven cards there are eleven entries (indexes 0 to 10); "qqq" matches nothing locally,
    // which leaves an empty list.
    void keys_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("downs"); // down presses first, to place the highlight
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("passedOn"); // the window's own handler saw the key
        QTest::newRow("down moves on") << QString() << 0 << int(Qt::Key_Down) << 1 << false;
        QTest::newRow("down from the last wraps to the first")
            << QString() << 10 << int(Qt::Key_Down) << 0 << false;
        QTest::newRow("up from the first wraps to the last")
            << QString() << 0 << int(Qt::Key_Up) << 10 << false;
        QTest::newRow("up moves back") << QString() << 3 << int(Qt::Key_Up) << 2 << false;
        QTest::newRow("down on an empty list is swallowed")
            << QStringLiteral("qqq") << 0 << int(Qt::Key_Down) << 0 << false;
        QTest::newRow("up on an empty list is swallowed")
            << QStringLiteral("qqq") << 0 << int(Qt::Key_Up) << 0 << false;
        QTest::newRow("escape goes on to the host") << QString() << 2 << int(Qt::Key_Escape) << 2 << true;
        QTest::newRow("left is the field's") << QString() << 2 << int(Qt::Key_Left) << 2 << true;
    }

    void keys()
    {
        QFETCH(QString, query);
        QFETCH(int, downs);
        QFETCH(int, key);
        QFETCH(int, selected);
        QFETCH(bool, passedOn);
        Host host(objects());
        QVERIFY(host.showActive());
        host.type(query);
        for (int i = 0; i < downs; ++i)
            host.key(Qt::Key_Down);
        // No more than ten downs, so none of them wraps and the highlight sits on index downs.
        QCOMPARE(host.palette->selected(), downs);
        host.windowKeys.clear();
        host.key(Qt::Key(key));
        QCOMPARE(host.palette->selected(), selected);
        QCOMPARE(host.windowKeys.contains(key), passedOn);
        // No key closes the palette here: Escape reaches only the test window's handler, which
        // records it and does nothing more.
        QCOMPARE(Router::shared()->modal(), Modal::palette());
    }

    void returnRunsTheHighlightedEntryAfterClosing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter);
    }

    void returnRunsTheHighlightedEntryAfterClosing()
    {
        QFETCH(int, key);
        Host host(objects());
        QVERIFY(host.showActive());
        host.type(QStringLiteral("inbox"));
        QCOMPARE(host.list()->entries().first().id, QStringLiteral("a.inbox"));
        // The outer optional stays empty until the selection changes; the inner one is the modal
        // at that moment.
        std::optional<std::optional<Modal>> modalWhenRun;
        QObject probe;
        connect(Router::shared(), &Router::selectionChanged, &probe,
            [&] { modalWhenRun = Router::shared()->modal(); });
        host.key(Qt::Key(key));
        // Closed at once; the entry has not run yet.
        QCOMPARE(Router::shared()->modal(), std::nullopt);
        QVERIFY(!modalWhenRun);
        // The entry runs later, from the event loop, and by then the palette had already closed.
        QTRY_VERIFY(modalWhenRun);
        QCOMPARE(*modalWhenRun, std::nullopt);
        QCOMPARE(Router::shared()->selection(), Destination::inbox());
        // The Host's modalChanged handler schedules the palette's deletion, which runs once events
        // are processed.
        QTRY_VERIFY(!host.palette);
        // Return was used by the palette and never reached the window.
        QVERIFY(!host.windowKeys.contains(key));
    }

    void newSpaceActionEndsWithTheNewSpaceSheet()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        // Return with nothing moved runs index 0.
        host.key(Qt::Key_Return); // "a.newSpace" leads without an open space
        QCOMPARE(Router::shared()->modal(), std::nullopt);
        // The palette closes first; the new-space sheet opens only once the entry runs.
        QTRY_COMPARE(Router::shared()->modal(), Modal::newSpace());
    }

    void returnPastTheEndDoesNothing()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        // Up from index 0 wraps to index 10.
        host.key(Qt::Key_Up); // the last of eleven
        QCOMPARE(host.palette->selected(), 10);
        pushCards(0); // the list shrinks to the six actions; the highlight stays where it was
        QCOMPARE(host.list()->entries().size(), 6);
        QCOMPARE(host.palette->selected(), 10);
        host.windowKeys.clear();
        host.key(Qt::Key_Return);
        // Gives any deferred run a chance to happen before the check; there is no entry at index
        // 10, so nothing runs.
        QCoreApplication::processEvents();
        QCOMPARE(Router::shared()->modal(), Modal::palette());
        QVERIFY(!host.windowKeys.contains(Qt::Key_Return));
        host.key(Qt::Key_Down); // (10 + 1) mod 6
        QCOMPARE(host.palette->selected(), 5);
    }

    void typingHighlightsTheFirstEntryAgain()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        // Two downs place the highlight on index 2, so the reset to 0 can be seen.
        host.key(Qt::Key_Down);
        host.key(Qt::Key_Down);
        QTest::keyClicks(host.palette->queryField(), QStringLiteral(" "));
        QCOMPARE(host.palette->selected(), 0);
        // A lone space shows the clear button, which empties the field.
        QVERIFY(host.palette->clearButton()->isVisible());
        // Index 1 again, so the clear button's reset to 0 can be seen as well.
        host.key(Qt::Key_Down);
        QTest::mouseClick(host.palette->clearButton(), Qt::LeftButton);
        QCOMPARE(host.palette->query(), QString());
        QCOMPARE(host.palette->selected(), 0);
        QCOMPARE(QApplication::focusWidget(), host.palette->queryField());
    }

    void theHighlightStaysOnItsEntryWhenTheListMovesUnderIt()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        // The third entry from the end: a space in the middle of the palette's few.
        host.key(Qt::Key_Up);
        host.key(Qt::Key_Up);
        host.key(Qt::Key_Up);
        const int before = host.palette->selected();
        // Eleven entries, and three ups from 0 go to 10, 9, then 8, which is 11 - 3.
        QCOMPARE(before, int(host.list()->entries().size()) - 3);
        const QString id = host.list()->entries().at(before).id;
        // A space with newer activity arrives and goes above the highlighted entry.
        QList<JSON> cards {
            JSON::object({{"_id", "spNew"}, {"topic", "A new space"}, {"latestActivityAt", double(5000)}})};
        // The new card's activity of 5000 is newer than every card from overview(7), so it ranks
        // ahead of them in the list of spaces.
        for (const JSON &card : overview(7)["cards"])
            cards << card;
        (*m_fake)->push(QStringLiteral("hub:overview"), JSON::object({{"cards", JSON(cards)}}));
        // The row at the old index now holds a different entry, yet the highlight moved with its
        // id.
        QVERIFY(host.list()->entries().at(before).id != id);
        QCOMPARE(host.list()->entries().at(host.palette->selected()).id, id);
        QCOMPARE(host.list()->selected(), host.palette->selected());
        // Typing still starts again from the first entry.
        QTest::keyClicks(host.palette->queryField(), QStringLiteral("s"));
        QCOMPARE(host.palette->selected(), 0);
    }

    void onlyRealPointerMovementHighlights()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        PaletteList *list = host.list();
        // The centre of the third row, in the list's own coordinates.
        const QPointF onThird = list->rowRect(2).center();
        moveMouse(list, onThird);
        // A real move onto the row highlights it.
        QCOMPARE(host.palette->selected(), 2);
        host.key(Qt::Key_Down);
        QCOMPARE(host.palette->selected(), 3);
        // The list changes under a pointer that stays put: the highlight does not follow it.
        pushCards(6);
        moveMouse(list, onThird);
        QCOMPARE(host.palette->selected(), 3);
        // Moving off the rows (into the padding) leaves the highlight where it is.
        moveMouse(list, QPointF(2, 2));
        QCOMPARE(host.palette->selected(), 3);
    }

    void clickRunsTheEntryUnderThePointer()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        PaletteList *list = host.list();
        const QList<PaletteEntry> shown = list->entries();
        // The last of the five spaces, which are listed most recent first, so "sp4" comes last.
        const int spaceRow = int(shown.size()) - 1; // "Space 4"
        QCOMPARE(shown.at(spaceRow).id, QStringLiteral("s.sp4"));
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->rowRect(spaceRow).center().toPoint());
        // Closed at once; the selection changes only once the entry runs, hence QTRY.
        QCOMPARE(Router::shared()->modal(), std::nullopt);
        QTRY_COMPARE(Router::shared()->selection(), Destination::space(QStringLiteral("sp4")));
    }

    void loadingAndEmptyStates()
    {
        auto clock = std::make_shared<SteppedClock>();
        Host host(objects());
        // The search waits on the stepped clock, so the 140 ms wait ends only when the case
        // advances it.
        host.palette->search()->setClock(clock);
        QVERIFY(host.showActive());
        PaletteList *list = host.list();

        // Nothing matches locally and the search has not answered: three skeleton rows.
        host.type(QStringLiteral("zqx"));
        QVERIFY(list->skeletonRows()->isVisible());
        QCOMPARE(list->skeletonRows()->count(), 3);
        QVERIFY(!list->emptyText()->isVisible());
        // The wait ends and the subscription is made; the push below answers it.
        clock->advance(140ms);
        (*m_fake)->push(QStringLiteral("search:query"), JSON::object({{"results", JSON::array()}}));
        QVERIFY(!list->skeletonRows()->isVisible());
        QVERIFY(list->emptyText()->isVisible());
        // The query sits inside Unicode directional isolates, so right-to-left text around it
        // cannot reorder it.
        QCOMPARE(list->emptyText()->text(), QStringLiteral("No results for “\u2068zqx\u2069”"));

        // A single character never waits for the search.
        host.type(QStringLiteral("q"));
        QVERIFY(!list->skeletonRows()->isVisible());
        QVERIFY(list->emptyText()->isVisible());
    }

    // The real clock is used and never waited for, so the search is still loading while the local
    // matches show.
    void localMatchesWithTheSearchLoadingEndInOneBar()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        PaletteList *list = host.list();
        host.type(QStringLiteral("space"));
        QVERIFY(!list->entries().isEmpty());
        QVERIFY(list->loadingBar()->isVisible());
        QVERIFY(
            list->loadingBar()->geometry().top() > list->rowRect(int(list->entries().size()) - 1).bottom());
        QVERIFY(!list->skeletonRows()->isVisible());
    }

    void headersOpenEachGroup()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        PaletteList *list = host.list();
        // Index 0 opens the actions and index 6, after the six actions, opens the spaces; rows
        // inside a group get no header.
        const auto first = list->headerRect(0);
        const auto spaces = list->headerRect(6);
        QVERIFY(first && spaces);
        QVERIFY(!list->headerRect(1));
        QCOMPARE(first->top(), qreal(PaletteList::kPadding));
        // 4 points above the first header's text, 12 above later ones.
        QCOMPARE(spaces->height() - first->height(), qreal(8));
        // Latin headers are upper-cased, while the Arabic one comes back as it was given.
        QCOMPARE(PaletteList::headerText(QStringLiteral("Spaces"), false), QStringLiteral("SPACES"));
        QCOMPARE(PaletteList::headerText(QStringLiteral("المساحات"), true), QStringLiteral("المساحات"));
    }

    // A search result carries a detail line (even an empty one) and is drawn taller than an
    // action or a space.
    void resultRowsAreTallerThanActionRows()
    {
        auto clock = std::make_shared<SteppedClock>();
        Host host(objects());
        host.palette->search()->setClock(clock);
        QVERIFY(host.showActive());
        PaletteList *list = host.list();
        host.type(QStringLiteral("space"));
        clock->advance(140ms);
        (*m_fake)->push(QStringLiteral("search:query"),
            *JSON::parse(
                R"({"results":[{"kind":"idea","ideaId":"i1","spaceId":"sp1","spaceTopic":"Space 1",)"
                R"("snippet":"space plans"},{"kind":"comment","blockId":"b1","snippet":"spaced"}]})"));
        // A row counts as a result when it has a detail line; each row's height is checked against
        // its kind as the loop counts them.
        int actions = 0;
        int results = 0;
        for (int i = 0; i < list->entries().size(); ++i) {
            const bool result = list->entries().at(i).detail.has_value();
            QCOMPARE(list->rowRect(i).height(),
                qreal(result ? PaletteList::kDetailRowHeight : PaletteList::kRowHeight));
            ++(result ? results : actions);
        }
        // Both answers are listed: the idea and the comment.
        QCOMPARE(results, 2);
        QVERIFY(actions > 0);
    }

    void caretTakesTheAccent()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        auto *field = static_cast<PaletteQueryField *>(host.palette->queryField());
        // The field draws no caret of its own in the text colour; its own one is in the accent.
        QCOMPARE(field->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, field), 0);
        QCOMPARE(field->caret()->color(), Kit::color(&ColorScheme::interactiveAccent));
        // The colour is read again after the theme changes, so the caret follows the accent of the
        // dark scheme.
        Theme::shared()->setDark(true);
        QCOMPARE(field->caret()->color(), Kit::color(&ColorScheme::interactiveAccent));
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(field->caret()->shown());
    }

    void highlightedRowIsScrolledIntoView()
    {
        Host host(objects());
        QVERIFY(host.showActive());
        QScrollArea *scroll = host.palette->scrollArea();
        // The viewport is kListHeight tall while the eleven rows are taller, so the last row
        // starts out of view.
        QCOMPARE(scroll->viewport()->height(), CommandPalette::kListHeight);
        QVERIFY(host.list()->height() > scroll->viewport()->height());
        host.key(Qt::Key_Up); // the last row, below the fold
        // One motion step lets the scroll reach its target before the bar is read.
        Stepping::advanceMotion(1);
        const QRectF last = host.list()->rowRect(10);
        QScrollBar *bar = scroll->verticalScrollBar();
        // Just far enough: the row's bottom edge meets the viewport's.
        QCOMPARE(bar->value(), int(std::lround(last.bottom() - scroll->viewport()->height())));
        host.key(Qt::Key_Down); // wraps to the first
        Stepping::advanceMotion(1);
        // Scrolling up brings the first row's top to the viewport's top edge.
        QCOMPARE(bar->value(), int(std::lround(host.list()->rowRect(0).top())));
    }

    void theSearchPillOpensItInTheModalHost()
    {
        // The modal starts closed, so the pill's click is what opens the palette.
        Router::shared()->setModal(std::nullopt);
        QWidget window;
        window.resize(1180, 780);
        auto *pill = new SearchPill(&window, *Router::shared(), *Prefs::shared());
        pill->move(400, 12);
        // The real modal host places the palette here, instead of the test's Host.
        auto *host = new ModalHost(&window, objects());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::mouseClick(pill, Qt::LeftButton);
        QCOMPARE(Router::shared()->modal(), Modal::palette());
        auto *palette = qobject_cast<CommandPalette *>(host->sheet());
        QVERIFY(palette);
        // The card's top edge 78 below the top, centred across.
        const QRect card = palette->cardRect().translated(palette->mapTo(&window, QPoint(0, 0)));
        QCOMPARE(card.top(), ModalHost::kPaletteTop);
        // The gap on the left equals the gap on the right, so the card is centred.
        QCOMPARE(card.left(), window.width() - card.left() - card.width());
        QTRY_COMPARE(QApplication::focusWidget(), palette->queryField());

        // Typing reaches the field, the arrows the palette, Escape the host.
        QTest::keyClicks(palette->queryField(), QStringLiteral("inbox"));
        QCOMPARE(palette->query(), QStringLiteral("inbox"));
        QTest::keyClick(palette->queryField(), Qt::Key_Escape);
        QCOMPARE(Router::shared()->modal(), std::nullopt);
        Stepping::advanceMotion(1);
        // The sheet goes once its leaving motion has run.
        QTRY_VERIFY(!host->sheet());

        // Opened afresh: an empty query, the first entry highlighted.
        Router::shared()->setModal(Modal::palette());
        palette = qobject_cast<CommandPalette *>(host->sheet());
        QVERIFY(palette);
        QCOMPARE(palette->query(), QString());
        QCOMPARE(palette->selected(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), palette->queryField());
        // Down moves to index 1, "a.today".
        QTest::keyClick(palette->queryField(), Qt::Key_Down);
        QTest::keyClick(palette->queryField(), Qt::Key_Return); // "a.today"
        QCOMPARE(Router::shared()->modal(), std::nullopt);
        // Set after the palette closes but before the entry runs; the entry then replaces it with
        // today, which shows that the run came later.
        Router::shared()->setSelection(Destination::inbox());
        QTRY_COMPARE(Router::shared()->selection(), Destination::today());
        Stepping::advanceMotion(1);
        // The sheet that was leaving has finished, so no palette is left behind for the next case.
        QTRY_VERIFY(host->leavingCount() == 0);
    }
};

QTEST_MAIN(PaletteViewTest)
#include "tst_paletteview.moc"
