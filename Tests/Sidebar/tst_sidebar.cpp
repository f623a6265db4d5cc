// The sidebar: the keyboard order of its rows, the loading and loaded sections, the space rows'
// marks and menus, what a click on a row does, the collapsible sections that persist, and the
// small views it is made of (rows, headers, letter marks).
#include "Support/SidebarProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/SpaceGlyph.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Motion/ToggleMotion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Sidebar/AccountButton.h"
#include "Tarnu/Sidebar/Sidebar.h"
#include "Tarnu/Sidebar/SidebarButton.h"
#include "Tarnu/Sidebar/SidebarHeader.h"
#include "Tarnu/Sidebar/SidebarRow.h"
#include "TarnuCore/TextBudget.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/ShowActive.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>

using namespace tarnu;

// The JSON and list-of-Destination types are registered so data tables can carry them through
// QFETCH.
Q_DECLARE_METATYPE(tarnu::JSON)
Q_DECLARE_METATYPE(QList<tarnu::Destination>)

namespace {

// Builds a server card with an id, a topic and an activity time, and a null archivedAt. A null
// pinnedAt means unpinned, and hasUnread defaults to the Boolean false. The defaults give a plain
// unpinned card with no activity.
JSON card(const QString &id, const QString &topic, const JSON &pinnedAt = JSON(), double activity = 0,
    const JSON &hasUnread = JSON(false))
{
    return JSON::object({{QStringLiteral("_id"), JSON(id)}, {QStringLiteral("topic"), JSON(topic)},
        {QStringLiteral("pinnedAt"), pinnedAt}, {QStringLiteral("archivedAt"), JSON()},
        {QStringLiteral("latestActivityAt"), JSON(activity)}, {QStringLiteral("hasUnread"), hasUnread},
        {QStringLiteral("role"), JSON("host")}});
}

// Wraps the cards as {"cards": [...]}, the shape the hub:overview query answers with.
JSON overview(const QList<JSON> &cards)
{
    return JSON::object({{QStringLiteral("cards"), JSON::array(cards)}});
}

// Turns a Latin-1 id into a space destination for the expected lists.
Destination space(const char *id)
{
    return Destination::space(QString::fromLatin1(id));
}

// An invalid QVariant removes the key rather than storing it. This is how the "missing" cases are
// made. The writes land in the settings isolated in initTestCase.
void storeSection(const char *key, const QVariant &value)
{
    QSettings settings(QStringLiteral("Tarnu"), QStringLiteral("Tarnu"));
    if (value.isValid())
        settings.setValue(QString::fromLatin1(key), value);
    else
        settings.remove(QString::fromLatin1(key));
}

// Row titles in the order the rows are listed, for comparing whole sections.
QStringList titles(const QList<SidebarRow *> &rows)
{
    QStringList result;
    for (const SidebarRow *row : rows)
        result << row->title();
    return result;
}

// A hub fed by a fake backend, and a sidebar on it.
struct Rig {
    TestObjects own;
    // C++ builds members in declaration order, so the fake backend exists before the hub that
    // takes its backend. The sidebar is destroyed first, before the hub it watches.
    FakeBackend::Installed fake;
    Router router;
    Hub hub {fake.backend()};
    std::unique_ptr<Sidebar> sidebar;

    // The connected check always answers true, so the hub fetches from the fake with no real
    // session. The hub is started before the sidebar is built on it.
    Rig()
    {
        hub.setConnectedCheck([] { return true; });
        hub.start();
        sidebar = std::make_unique<Sidebar>(own.objects({.router = &router,
            .prefs = Prefs::shared(),
            .hub = &hub,
            .toasts = Toasts::shared(),
            .backend = fake.backend()}));
        sidebar->resize(260, 700);
    }
    // Each push replaces the whole overview. A later push is a full snapshot, not a delta.
    void push(const QList<JSON> &cards) { fake->push(QStringLiteral("hub:overview"), overview(cards)); }
    // Pushes n unread notifications with ids "0" to "n-1". inboxBadgeAndSpaceDots expects the
    // inbox count to equal n.
    void pushUnread(int n)
    {
        QList<JSON> notes;
        for (int i = 0; i < n; ++i)
            notes << JSON::object(
                {{QStringLiteral("_id"), JSON(QString::number(i))}, {QStringLiteral("read"), JSON(false)}});
        fake->push(QStringLiteral("notifications:list"), JSON::array(notes));
    }
};

} // namespace

class SidebarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
        // Motion is put under the test's control. Animations move only when advanceMotionFrames
        // steps them, so positions and opacities are checked at known points.
        Stepping::stepMotion(true);
    }

    void init()
    {
        // Both section flags are removed before each test, so every test starts from the default
        // in which a missing flag counts as open.
        storeSection(Sidebar::kPinnedOpenKey, {});
        storeSection(Sidebar::kSpacesOpenKey, {});
    }

    // ---- keyboard order

    void orderFollowsSectionsAndStoredFlags_data()
    {
        QTest::addColumn<QVariant>("pinnedOpen");
        QTest::addColumn<QVariant>("spacesOpen");
        QTest::addColumn<QList<Destination>>("expected");
        // The three page rows always lead the order, whatever the section flags say.
        const QList<Destination> pages {Destination::today(), Destination::inbox(), Destination::actions()};
        // Cards as the hub orders them: pinned first; a non-object counts as unpinned, its id is its text.
        const QList<Destination> pinned {space("p1"), space("p2")};
        const QList<Destination> others {space("u1"), space("\"odd\""), space("u2")};
        // Pushed as u1, "odd", p1, p2, u2. The order puts pinned p1 and p2 after the pages, then
        // the unpinned cards in the order u1, "odd", u2. A closed section drops its cards from the
        // keyboard order.
        QTest::newRow("both missing") << QVariant() << QVariant() << pages + pinned + others;
        QTest::newRow("both true") << QVariant(true) << QVariant(true) << pages + pinned + others;
        QTest::newRow("pinned closed") << QVariant(false) << QVariant() << pages + others;
        QTest::newRow("spaces closed") << QVariant() << QVariant(false) << pages + pinned;
        QTest::newRow("both closed") << QVariant(false) << QVariant(false) << pages;
        // A string "no" and the integer 0 both count as open. Only a stored Boolean false closes a
        // section.
        QTest::newRow("not Booleans count as open")
            << QVariant(QStringLiteral("no")) << QVariant(0) << pages + pinned + others;
    }

    void orderFollowsSectionsAndStoredFlags()
    {
        QFETCH(QVariant, pinnedOpen);
        QFETCH(QVariant, spacesOpen);
        QFETCH(QList<Destination>, expected);
        storeSection(Sidebar::kPinnedOpenKey, pinnedOpen);
        storeSection(Sidebar::kSpacesOpenKey, spacesOpen);
        FakeBackend::Installed fake;
        Hub hub {fake.backend()};
        hub.setConnectedCheck([] { return true; });
        hub.start();
        fake->push(QStringLiteral("hub:overview"),
            overview({card("u1", "U1", JSON(), 30), JSON("odd"), card("p1", "P1", JSON(1.0), 10),
                card("p2", "P2", JSON(2.0), 5),
                JSON::object({{QStringLiteral("_id"), JSON("u2")}, {QStringLiteral("pinnedAt"), JSON()}})}));
        // Sidebar::order is static and reads only the hub and the stored flags, so no widget is
        // built here.
        QCOMPARE(Sidebar::order(hub), expected);
    }

    void orderMatchesTheRowsOnScreen()
    {
        // With pinned closed, card a is left out, and the shown rows are b and c.
        storeSection(Sidebar::kPinnedOpenKey, false);
        Rig rig;
        rig.push({card("a", "A", JSON(1.0)), card("b", "B"), card("c", "C")});
        QList<Destination> rows {Destination::today(), Destination::inbox(), Destination::actions()};
        // Space ids are the lower-cased titles, so each shown row maps back to its destination.
        for (SidebarRow *row : SidebarProbe::shownSpaceRows(rig.sidebar.get()))
            rows << Destination::space(row->title().toLower());
        QCOMPARE(Sidebar::order(rig.hub), rows);
    }

    // A card the server repeats is one row, where it first appears in an open section, and the
    // arrow keys step over the same rows.
    void orderSkipsRepeatedCardsAsTheRowsDo_data()
    {
        // The push holds a (pinned), b, a, b, c, c. With both sections open, a shows once, pinned,
        // giving a, b, c. With pinned closed, the unpinned copy of a shows after b, giving b, a,
        // c.
        QTest::addColumn<bool>("pinnedOpen");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("both open") << true << QStringList {"a", "b", "c"};
        QTest::newRow("pinned closed: the unpinned copy shows") << false << QStringList {"b", "a", "c"};
    }
    void orderSkipsRepeatedCardsAsTheRowsDo()
    {
        QFETCH(bool, pinnedOpen);
        QFETCH(QStringList, rows);
        storeSection(Sidebar::kPinnedOpenKey, pinnedOpen);
        Rig rig;
        rig.push({card("a", "A", JSON(1.0)), card("b", "B"), card("a", "A"), card("b", "B"), card("c", "C"),
            card("c", "C")});
        QList<Destination> expected {Destination::today(), Destination::inbox(), Destination::actions()};
        QStringList shown;
        for (SidebarRow *row : SidebarProbe::shownSpaceRows(rig.sidebar.get())) {
            shown << row->title().toLower();
            // space() takes a const char pointer, hence the conversion through Latin-1.
            expected << Destination::space(row->title().toLower().toLatin1().constData());
        }
        QCOMPARE(shown, rows);
        QCOMPARE(Sidebar::order(rig.hub), expected);
    }

    // ---- keyboard

    // Tab walks the sidebar as the eye reads it, also for rows a live update added later, and
    // every stop shows that it has the keyboard. The rows the arrows step through are one stop,
    // the selected row.
    void tabFollowsTheScreenAfterLiveUpdates()
    {
        // The first push makes rows b and c. The second adds p (pinned), a and d, so the tab order
        // must take in rows made by a live update.
        Rig rig;
        rig.push({card("b", "B"), card("c", "C")});
        rig.push({card("p", "P", JSON(1.0)), card("a", "A"), card("b", "B"), card("c", "C"), card("d", "D")});
        rig.router.setSelection(Destination::space(QStringLiteral("d")));
        QVERIFY(test::showActive(*rig.sidebar));
        Sidebar &bar = *rig.sidebar;
        QVERIFY(SidebarProbe::pinnedHeader(&bar) && SidebarProbe::spacesHeader(&bar));
        // Of the five space rows, only the selected d is a Tab stop. The others are reached with
        // the arrow keys.
        const QList<QWidget *> expected {SidebarProbe::collapseButton(&bar),
            SidebarProbe::pinnedHeader(&bar)->toggleButton(),
            SidebarProbe::spacesHeader(&bar)->toggleButton(), SidebarProbe::newSpaceButton(&bar),
            SidebarProbe::spaceRow(&bar, "d"), SidebarProbe::accountButton(&bar)};
        // The walk starts on the collapse button. Each step records the focus before pressing Tab,
        // so the list holds one entry per expected stop.
        SidebarProbe::collapseButton(&bar)->setFocus(Qt::TabFocusReason);
        QList<QWidget *> walked;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            walked << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(walked, expected);
        // Onto the spaces header and its hover-only "+": both show.
        SidebarProbe::spacesHeader(&bar)->toggleButton()->setFocus(Qt::TabFocusReason);
        QVERIFY(SidebarProbe::spacesHeader(&bar)->revealed());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), SidebarProbe::newSpaceButton(&bar));
        Stepping::advanceMotionFrames(0.3);
        QCOMPARE(SidebarProbe::spacesHeader(&bar)->trailingOpacity(), 1.0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Stepping::advanceMotionFrames(0.3);
        QVERIFY(!SidebarProbe::spacesHeader(&bar)->revealed());
        QCOMPARE(SidebarProbe::spacesHeader(&bar)->trailingOpacity(), SidebarHeader::kHiddenOpacity);
    }

    // The arrow keys step the selection; while the keyboard is on a row it moves along, so that
    // Return opens the row shown selected. Elsewhere, the keyboard stays where it is.
    void theKeyboardMovesWithTheSelection()
    {
        Rig rig;
        rig.push({card("a", "A"), card("b", "B")});
        // A line edit inside the sidebar gives the keyboard somewhere that is not a row.
        auto *field = new QLineEdit(rig.sidebar.get());
        QVERIFY(test::showActive(*rig.sidebar));
        rig.router.setSelection(Destination::today());
        // With the keyboard on the today row, each selection change carries the focus to the newly
        // selected row: first the b space row, then the inbox row.
        SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::today)->setFocus(Qt::TabFocusReason);
        rig.router.setSelection(Destination::space(QStringLiteral("b")));
        QCOMPARE(QApplication::focusWidget(), SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("b")));
        rig.router.setSelection(Destination::inbox());
        QCOMPARE(
            QApplication::focusWidget(), SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::inbox));
        // Once the field has the keyboard, a selection change leaves the focus in the field.
        field->setFocus();
        rig.router.setSelection(Destination::today());
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // Space and account rows answer a press by being chosen, with no pressed look of their own.
    void rowsHaveNoPressedLook()
    {
        Rig rig;
        rig.push({card("a", "Alpha")});
        QVERIFY(test::showActive(*rig.sidebar));
        // The space row and the account button are each grabbed up and down. Identical images mean
        // setDown paints nothing of its own.
        for (SidebarButton *button :
            QList<SidebarButton *> {SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a")),
                SidebarProbe::accountButton(rig.sidebar.get())}) {
            QVERIFY(button);
            const QImage up = button->grab().toImage();
            button->setDown(true);
            const QImage down = button->grab().toImage();
            button->setDown(false);
            QCOMPARE(down, up);
        }
    }

    // ---- sections

    void loadingShowsSkeletonsUntilTheFirstOverview()
    {
        // Before the first overview the sidebar is loading. It shows a header titled with the
        // spaces copy and no trailing button, five skeleton rows, and neither real header.
        Rig rig;
        QVERIFY(SidebarProbe::loading(rig.sidebar.get()));
        QVERIFY(SidebarProbe::loadingHeader(rig.sidebar.get()));
        QCOMPARE(SidebarProbe::loadingHeader(rig.sidebar.get())->title(),
            Prefs::shared()->copy()[u"t.shell.spaces"]);
        QVERIFY(SidebarProbe::loadingHeader(rig.sidebar.get()));
        QVERIFY(!SidebarProbe::loadingHeader(rig.sidebar.get())->trailing());
        QCOMPARE(SidebarProbe::skeletonRows(rig.sidebar.get()), 5);
        QVERIFY(!SidebarProbe::spacesHeader(rig.sidebar.get()));
        QVERIFY(!SidebarProbe::pinnedHeader(rig.sidebar.get()));
        // The loading header is bound to a constant: clicking it changes nothing.
        QVERIFY(SidebarProbe::loadingHeader(rig.sidebar.get()));
        // The loading header's toggle is clicked, and the header is still there and still open
        // afterwards.
        SidebarProbe::loadingHeader(rig.sidebar.get())->toggleButton()->click();
        QVERIFY(SidebarProbe::loadingHeader(rig.sidebar.get()));
        QVERIFY(SidebarProbe::loadingHeader(rig.sidebar.get())->isOpen());

        // A failure before the first result leaves the skeletons.
        rig.fake->fail(QStringLiteral("hub:overview"));
        QVERIFY(SidebarProbe::loading(rig.sidebar.get()));
        QCOMPARE(SidebarProbe::skeletonRows(rig.sidebar.get()), 5);
    }

    void sectionStates_data()
    {
        QTest::addColumn<QList<JSON>>("cards");
        QTest::addColumn<bool>("pinnedHeader");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("emptyText");
        // The pinned header appears only when some card is pinned. The empty text shows when no
        // visible card is left, and a card with an archivedAt counts as none.
        QTest::newRow("no cards") << QList<JSON>() << false << QStringList() << true;
        QTest::newRow("no pinned") << QList<JSON> {card("a", "Alpha", JSON(), 2),
            card("b", "Beta", JSON(), 1)}
                                   << false << QStringList {"Alpha", "Beta"} << false;
        QTest::newRow("all pinned") << QList<JSON> {card("a", "Alpha", JSON(5.0))} << true
                                    << QStringList {"Alpha"} << false;
        // Beta is pinned and comes first, even though Alpha has the later activity (9 against 1).
        QTest::newRow("mixed, pinned first")
            << QList<JSON> {card("a", "Alpha", JSON(), 9), card("b", "Beta", JSON(1.0), 1)} << true
            << QStringList {"Beta", "Alpha"} << false;
        QTest::newRow("only archived") << QList<JSON> {JSON::object(
            {{QStringLiteral("_id"), JSON("z")}, {QStringLiteral("archivedAt"), JSON(3.0)}})}
                                       << false << QStringList() << true;
    }

    void sectionStates()
    {
        QFETCH(QList<JSON>, cards);
        QFETCH(bool, pinnedHeader);
        QFETCH(QStringList, rows);
        QFETCH(bool, emptyText);
        Rig rig;
        rig.push(cards);
        QVERIFY(!SidebarProbe::loading(rig.sidebar.get()));
        QCOMPARE(SidebarProbe::skeletonRows(rig.sidebar.get()), 0);
        // After the first overview the spaces header always exists, with the new-space button as
        // its trailing widget. The pinned header depends on the data row.
        QCOMPARE(SidebarProbe::pinnedHeader(rig.sidebar.get()) != nullptr, pinnedHeader);
        QVERIFY(SidebarProbe::spacesHeader(rig.sidebar.get()));
        QCOMPARE(SidebarProbe::spacesHeader(rig.sidebar.get())->trailing(),
            SidebarProbe::newSpaceButton(rig.sidebar.get()));
        QCOMPARE(titles(SidebarProbe::shownSpaceRows(rig.sidebar.get())), rows);
        QCOMPARE(SidebarProbe::emptyText(rig.sidebar.get()) != nullptr, emptyText);
    }

    void closedSectionsKeepHeadersAndPersist()
    {
        {
            // The first rig lives in an inner scope, so its sidebar is gone before the second
            // reads the flags its clicks stored.
            Rig rig;
            rig.push({card("a", "Alpha", JSON(1.0)), card("b", "Beta")});
            QVERIFY(SidebarProbe::pinnedHeader(rig.sidebar.get()));
            // Closing pinned hides Alpha but keeps the header, now closed, and stores false under
            // the pinned key.
            SidebarProbe::pinnedHeader(rig.sidebar.get())->toggleButton()->click();
            QCOMPARE(titles(SidebarProbe::shownSpaceRows(rig.sidebar.get())), QStringList {"Beta"});
            QVERIFY(SidebarProbe::pinnedHeader(rig.sidebar.get()));
            QVERIFY(!SidebarProbe::pinnedHeader(rig.sidebar.get())->isOpen());
            QVERIFY(!Sidebar::sectionOpen(Sidebar::kPinnedOpenKey));
            QVERIFY(SidebarProbe::spacesHeader(rig.sidebar.get()));
            SidebarProbe::spacesHeader(rig.sidebar.get())->toggleButton()->click();
            QVERIFY(SidebarProbe::shownSpaceRows(rig.sidebar.get()).isEmpty());
            QVERIFY(!Sidebar::sectionOpen(Sidebar::kSpacesOpenKey));
        }
        // A new sidebar (the next run, or showing it again) starts from the stored state.
        Rig again;
        again.push({card("a", "Alpha", JSON(1.0)), card("b", "Beta")});
        QVERIFY(SidebarProbe::pinnedHeader(again.sidebar.get()));
        QVERIFY(!SidebarProbe::pinnedHeader(again.sidebar.get())->isOpen());
        QVERIFY(SidebarProbe::spacesHeader(again.sidebar.get()));
        QVERIFY(!SidebarProbe::spacesHeader(again.sidebar.get())->isOpen());
        QVERIFY(SidebarProbe::shownSpaceRows(again.sidebar.get()).isEmpty());
        QVERIFY(SidebarProbe::pinnedHeader(again.sidebar.get()));
        // Reopening pinned shows Alpha alone, since the spaces section is still closed and hides
        // Beta.
        SidebarProbe::pinnedHeader(again.sidebar.get())->toggleButton()->click();
        QCOMPARE(titles(SidebarProbe::shownSpaceRows(again.sidebar.get())), QStringList {"Alpha"});
        QVERIFY(Sidebar::sectionOpen(Sidebar::kPinnedOpenKey));
    }

    void togglingASectionMovesTheRowsWithTheToggleMotion()
    {
        Rig rig;
        // Two pinned rows and one unpinned row, so closing pinned removes exactly two rows above
        // the spaces header.
        rig.push({card("a", "Alpha", JSON(1.0)), card("b", "Beta", JSON(2.0)), card("c", "Gamma")});
        rig.sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.sidebar.get()));
        SidebarHeader *spaces = SidebarProbe::spacesHeader(rig.sidebar.get());
        QVERIFY(spaces);
        const int openY = spaces->y();

        QVERIFY(SidebarProbe::pinnedHeader(rig.sidebar.get()));
        SidebarProbe::pinnedHeader(rig.sidebar.get())->toggleButton()->click();
        // The spaces header starts where it stood and slides up; the pinned rows are gone at once.
        QCOMPARE(spaces->y(), openY);
        QCOMPARE(titles(SidebarProbe::shownSpaceRows(rig.sidebar.get())), QStringList {"Gamma"});
        Stepping::advanceMotionFrames(0.1);
        QVERIFY(spaces->y() < openY);
        Stepping::advanceMotionFrames(1.0);
        const int closedY = spaces->y();
        // The header ends two row pitches higher. Each pitch is kHeight plus one pixel between
        // rows.
        QCOMPARE(closedY, openY - 2 * (int(SidebarRow::kHeight) + 1));

        // Opening again: the rows coming in fade in at their places while the header slides down.
        QVERIFY(SidebarProbe::pinnedHeader(rig.sidebar.get()));
        SidebarProbe::pinnedHeader(rig.sidebar.get())->toggleButton()->click();
        // On reopening, Alpha carries a graphics effect while it fades in. The effect is removed
        // once the motion ends, when the header is back at openY.
        SidebarRow *alpha = SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a"));
        QVERIFY(alpha);
        QVERIFY(alpha->graphicsEffect());
        QCOMPARE(spaces->y(), closedY);
        Stepping::advanceMotionFrames(1.0);
        QCOMPARE(spaces->y(), openY);
        QVERIFY(!alpha->graphicsEffect());
    }

    void closedSpacesSectionHidesTheEmptyText()
    {
        // The spaces section is stored closed and no cards are pushed. The header stays, but the
        // empty text does not show.
        storeSection(Sidebar::kSpacesOpenKey, false);
        Rig rig;
        rig.push({});
        QVERIFY(SidebarProbe::spacesHeader(rig.sidebar.get()));
        QVERIFY(!SidebarProbe::emptyText(rig.sidebar.get()));
    }

    void rowsKeepTheirWidgetAcrossUpdates()
    {
        Rig rig;
        // Rows are keyed by card id. A rename and a move to the pinned section must keep the same
        // widget objects.
        rig.push({card("a", "Alpha", JSON(), 1), card("b", "Beta", JSON(), 2)});
        QPointer<SidebarRow> alpha = SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a"));
        QPointer<SidebarRow> beta = SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("b"));
        // Beta pinned on the server: it moves to the top, still the same row.
        rig.push({card("a", "Alpha renamed", JSON(), 1), card("b", "Beta", JSON(4.0), 2)});
        QCOMPARE(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a")), alpha.data());
        QCOMPARE(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("b")), beta.data());
        QCOMPARE(
            titles(SidebarProbe::shownSpaceRows(rig.sidebar.get())), (QStringList {"Beta", "Alpha renamed"}));
        // A space that leaves takes its row with it.
        rig.push({card("a", "Alpha renamed")});
        QVERIFY(!SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("b")));
        // QTRY waits for a deferred deletion. The QPointer turns null only once the removed row is
        // actually destroyed.
        QTRY_VERIFY(!beta);
    }

    // A space renamed on the server: its row, kept, shows and reads the new name as a row made with
    // that name from the start does (the same look, the same glyph, the same name for readers).
    void aLiveRenameReachesWhatTheRowShowsAndReads()
    {
        // Row a is renamed live, and row b is made with the new name from the start. Both have the
        // same size, so their images can be compared pixel for pixel.
        Rig rig;
        rig.sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.sidebar.get()));
        rig.push({card("a", "Alpha", JSON(), 2), card("b", "Night market", JSON(), 1)});
        QPointer<SidebarRow> renamed = SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a"));
        SidebarRow *made = SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("b"));
        QVERIFY(renamed && made);
        QCOMPARE(renamed->size(), made->size());
        const auto name
            = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
        const auto look = [](QWidget *w) { return w->grab().toImage(); };
        QVERIFY(look(renamed) != look(made));
        QVERIFY(name(renamed) != name(made));

        // After the rename, row a must match row b in title, accessible name and image. The
        // before-and-after checks show these depend on the name alone.
        rig.push({card("a", "Night market", JSON(), 2), card("b", "Night market", JSON(), 1)});
        QCOMPARE(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a")), renamed.data());
        QCOMPARE(renamed->title(), QStringLiteral("Night market"));
        QVERIFY(name(renamed).contains(QStringLiteral("Night market")));
        QCOMPARE(name(renamed), name(made));
        QCOMPARE(look(renamed), look(made));
    }

    // Thousands of spaces: rows are made for the cards in and near the view, the selected space and
    // the row with the keyboard; the others stand in as room, so the list keeps its full height.
    void manySpacesMakeRowsForTheViewOnly()
    {
        // 3000 cards, the first five pinned, with activity 3000 - i so the list order follows the
        // index. The selection is set to s2500 before the push, so its row must be made even
        // though it is far out of view.
        Rig rig;
        rig.sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.sidebar.get()));
        QList<JSON> cards;
        for (int i = 0; i < 3000; ++i)
            cards << card(QStringLiteral("s%1").arg(i), QStringLiteral("Space %1").arg(i),
                i < 5 ? JSON(1.0) : JSON(), 3000 - i);
        rig.router.setSelection(Destination::space(QStringLiteral("s2500")));
        rig.push(cards);
        const qsizetype made = SidebarProbe::shownSpaceRows(rig.sidebar.get()).size();
        QVERIFY2(made < 200, qPrintable(QString::number(made)));
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("s0")));
        QVERIFY(!SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("s1500")));
        // The selected space far down is the rows' Tab stop all the same.
        SidebarRow *selected = SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("s2500"));
        QVERIFY(selected);
        QVERIFY(selected->selected());
        QCOMPARE(SidebarProbe::currentRow(rig.sidebar.get()), selected);
        auto *scroll = rig.sidebar->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // Every card's room is there, and each row stands where its index puts it.
        QPointer<SidebarRow> first = SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("s0"));
        // The pitch is one row plus a one-pixel gap. s2500 lies 2500 pitches below s0, plus the
        // spaces header (kSpaceAbove + kHeight + 1) between the five pinned rows and the rest.
        const int pitch = int(SidebarRow::kHeight) + 1;
        const int top = first->y();
        QCOMPARE(selected->y(), top + 2500 * pitch + SidebarHeader::kSpaceAbove + SidebarHeader::kHeight + 1);
        // The scroll content must span every card's pitch, made or not, so the scroll bar reaches
        // the far rows.
        QTRY_VERIFY(scroll->widget()->height() > 3000 * pitch);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > selected->y());

        // Scrolled to the selected row: the rows around it are made, those far above let go.
        scroll->verticalScrollBar()->setValue(selected->y());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SidebarRow *near = SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("s2510"));
        QVERIFY(near);
        // s2510 is in the same section as s2500, so no header lies between them: 10 rows is 10
        // pitches.
        QCOMPARE(near->y(), selected->y() + 10 * pitch);
        QVERIFY(!first);
        QVERIFY(SidebarProbe::shownSpaceRows(rig.sidebar.get()).size() < 200);
        // A selection in another part of the list makes its row at once.
        rig.router.setSelection(Destination::space(QStringLiteral("s4")));
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("s4")));
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("s4"))->selected());
        QVERIFY(!selected->selected());

        // A live update keeps the rows made, by id.
        QPointer<SidebarRow> kept = near;
        // Only s2510's title changes. The push keeps the made widget for that id and gives it the
        // new title.
        cards[2510] = card(QStringLiteral("s2510"), QStringLiteral("Renamed"), JSON(), 3000 - 2510);
        rig.push(cards);
        QCOMPARE(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("s2510")), kept.data());
        QCOMPARE(kept->title(), QStringLiteral("Renamed"));
    }

    void inboxBadgeAndSpaceDots()
    {
        Rig rig;
        // Alpha's hasUnread is the Boolean true and gets a dot. Beta's is the string "yes" and
        // gets no mark. Three unread notifications give the inbox a badge of 3, while today's
        // count stays 0.
        rig.push({card("a", "Alpha", JSON(), 1, JSON(true)), card("b", "Beta", JSON(), 0, JSON("yes"))});
        rig.pushUnread(3);
        SidebarRow *inbox = SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::inbox);
        QVERIFY(inbox);
        QCOMPARE(inbox->count(), 3);
        QCOMPARE(inbox->mark(), SidebarRow::Mark::badge);
        QVERIFY(SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::today));
        QCOMPARE(SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::today)->count(), 0);
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a")));
        QCOMPARE(
            SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a"))->mark(), SidebarRow::Mark::dot);
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a")));
        QCOMPARE(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a"))->count(), 0);
        // Only the Boolean true is unread.
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("b")));
        QCOMPARE(
            SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("b"))->mark(), SidebarRow::Mark::none);
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("b")));
        QVERIFY(!SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("b"))->shortcut());
    }

    void selectionFollowsTheRouter()
    {
        Rig rig;
        rig.push({card("a", "Alpha")});
        // With no navigation yet, the today row is the one selected.
        QVERIFY(SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::today));
        QVERIFY(SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::today)->selected());
        rig.router.go(Destination::space(QStringLiteral("a")));
        QVERIFY(SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::today));
        QVERIFY(!SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::today)->selected());
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a")));
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a"))->selected());
        // Search has no row, so after going there no page or space row is selected.
        rig.router.go(Destination::search());
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a")));
        QVERIFY(!SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a"))->selected());
        for (Destination::Kind kind :
            {Destination::Kind::today, Destination::Kind::inbox, Destination::Kind::actions}) {
            QVERIFY(SidebarProbe::pageRow(rig.sidebar.get(), kind));
            QVERIFY(!SidebarProbe::pageRow(rig.sidebar.get(), kind)->selected());
        }
    }

    void clickingAPageEndsEditingAndTakesTheKeys()
    {
        Rig rig;
        rig.push({card("a", "Alpha")});
        // The sidebar is moved into a window with a focused line edit, to see a row click take the
        // keyboard from the editor.
        QWidget window;
        auto *field = new QLineEdit(&window);
        rig.sidebar->setParent(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        rig.router.setPane(Pane::content);
        bool withMotion = false;
        // ToggleMotion::active() is recorded at the moment the selection changes, to show the row
        // click runs inside the toggle motion.
        connect(&rig.router, &Router::selectionChanged, this,
            [&withMotion] { withMotion = ToggleMotion::active(); });
        QVERIFY(SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::inbox));
        SidebarProbe::pageRow(rig.sidebar.get(), Destination::Kind::inbox)->click();
        QVERIFY(withMotion); // the content cross-fades for a row's click
        QVERIFY(!field->hasFocus());
        QCOMPARE(rig.router.selection(), Destination::inbox());
        // A page row click sets the pane to sidebar. A space row click below sets it to ideas
        // instead.
        QCOMPARE(rig.router.pane(), Pane::sidebar);

        // A space row leaves the pane as going there set it.
        QVERIFY(SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a")));
        SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a"))->click();
        QCOMPARE(rig.router.selection(), Destination::space(QStringLiteral("a")));
        QCOMPARE(rig.router.pane(), Pane::ideas);
        // The window, declared after the rig, is destroyed first and would delete its child
        // sidebar. Unparenting leaves deletion to the rig's unique_ptr alone.
        rig.sidebar->setParent(nullptr);
    }

    void collapseAndNewSpaceButtons()
    {
        Rig rig;
        rig.push({});
        // The collapse button hides the sidebar through the router, and it carries the ⌃⌘S
        // shortcut.
        SidebarProbe::collapseButton(rig.sidebar.get())->click();
        QVERIFY(!rig.router.sidebarVisible());
        QCOMPARE(SidebarProbe::collapseButton(rig.sidebar.get())->shortcut(), QStringLiteral("⌃⌘S"));
        // The new-space button opens the newSpace modal on the router. Its help text is the
        // t.shell.newSpace copy.
        SidebarProbe::newSpaceButton(rig.sidebar.get())->click();
        QCOMPARE(rig.router.modal(), Modal::newSpace());
        QCOMPARE(SidebarProbe::newSpaceButton(rig.sidebar.get())->help(),
            Prefs::shared()->copy()[u"t.shell.newSpace"]);
    }

    void theStripLeavesRoomForTheButtonsOfItsOwnWindow()
    {
        TestObjects own;
        // The sidebar follows the window state it is handed, not the application's.
        Rig rig;
        // A window state of its own, with the lights on the left, is handed to a second sidebar.
        // The shared state is read only to show it stays untouched.
        WindowState state;
        state.setLightsOnLeft(true);
        Sidebar sidebar(own.objects({.router = &rig.router,
            .prefs = Prefs::shared(),
            .hub = &rig.hub,
            .toasts = Toasts::shared(),
            .backend = rig.fake.backend(),
            .windowState = &state}));
        // The room left before the collapse button is the width hint of the first item in its
        // parent's layout.
        const auto leadingRoom = [&] {
            return SidebarProbe::collapseButton(&sidebar)
                ->parentWidget()
                ->layout()
                ->itemAt(0)
                ->sizeHint()
                .width();
        };
        const bool sharedFullScreen = WindowState::shared()->fullScreen();
        // Lights on the left reserve 66 plus the 10 that is always there. Full screen, or lights
        // on the right, leave only the 10.
        QCOMPARE(leadingRoom(), 66 + 10);
        state.setFullScreen(true);
        QCOMPARE(leadingRoom(), 10);
        state.setFullScreen(false);
        state.setLightsOnLeft(false);
        QCOMPARE(leadingRoom(), 10);
        QCOMPARE(WindowState::shared()->fullScreen(), sharedFullScreen);
    }

    void rightClickOpensTheSpaceMenuOfThatMoment()
    {
        Rig rig;
        rig.push({card("a", "Alpha")});
        rig.sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.sidebar.get()));
        // Card a becomes pinned after the sidebar is shown. The menu on right-click must offer
        // unpin, so it is built from the card as it stands at click time.
        rig.push({card("a", "Alpha", JSON(2.0))});
        SidebarRow *row = SidebarProbe::spaceRow(rig.sidebar.get(), QStringLiteral("a"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::RightButton, {}, QPoint(20, 10));
        QTRY_VERIFY(MenuController::isOpen());
        QStringList got;
        for (const MenuItem &item : MenuController::shared()->items())
            got << item.title;
        QVERIFY(got.contains(Prefs::shared()->copy()[u"mac.unpin"]));
        MenuController::shared()->close(Animate::No);
    }

    // ---- rows, headers, letter marks

    void trailingMarkPrecedence_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("shortcut");
        QTest::addColumn<SidebarRow::Mark>("mark");
        // A positive count gives a badge, ahead of the unread dot and the hover hint. A zero count
        // with unread gives the dot. A negative count gives no badge.
        QTest::newRow("count beats dot") << 2 << true << true << true << SidebarRow::Mark::badge;
        QTest::newRow("count of one") << 1 << false << false << false << SidebarRow::Mark::badge;
        QTest::newRow("zero count, unread") << 0 << true << true << true << SidebarRow::Mark::dot;
        QTest::newRow("negative count is no badge")
            << -3 << false << false << false << SidebarRow::Mark::none;
        // The hint shows only when the row is hovered and has a shortcut. Lacking either, with no
        // count or unread, there is no mark.
        QTest::newRow("hint only while hovered") << 0 << false << true << true << SidebarRow::Mark::hint;
        QTest::newRow("no hint at rest") << 0 << false << false << true << SidebarRow::Mark::none;
        QTest::newRow("no hint without shortcut") << 0 << false << true << false << SidebarRow::Mark::none;
    }

    void trailingMarkPrecedence()
    {
        QFETCH(int, count);
        QFETCH(bool, unread);
        QFETCH(bool, hovered);
        QFETCH(bool, shortcut);
        QFETCH(SidebarRow::Mark, mark);
        QCOMPARE(SidebarRow::trailingMark(count, unread, hovered, shortcut), mark);
    }

    void hoveringARowShowsItsHint()
    {
        // A today row with the ⌘1 shortcut. The cursor is parked away, so it starts with no mark.
        SidebarRow row(QStringLiteral("Today"), {}, std::nullopt, QStringLiteral("⌘1"),
            SidebarRow::symbol(QStringLiteral("sun.max")), {}, Prefs::shared());
        row.setGeometry(400, 400, 240, 28);
        QCursor::setPos(0, 0);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(row.mark(), SidebarRow::Mark::none);
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), row.mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(&row, &enter);
        // The mark switches to hint as soon as the enter event arrives. The image is grabbed after
        // half a motion step so the fade-in has run.
        QCOMPARE(row.mark(), SidebarRow::Mark::hint);
        Stepping::advanceMotionFrames(0.5);
        const QImage hovered = row.grab().toImage();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
        Stepping::advanceMotionFrames(0.5);
        QCOMPARE(row.mark(), SidebarRow::Mark::none);
        QVERIFY(row.grab().toImage() != hovered);
    }

    void rowPaintsSelectionAndBadgeOnTheTrailingSide_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("en") << false;
        QTest::newRow("ar") << true;
    }

    void rowPaintsSelectionAndBadgeOnTheTrailingSide()
    {
        QFETCH(bool, arabic);
        test::setArabic(arabic);
        // A selected row with a count of 12, painted left to right or right to left. Arabic is
        // reset right after the grab so later tests are not affected.
        SidebarRow row(QStringLiteral("Inbox"), {.selected = true, .count = 12}, std::nullopt, std::nullopt,
            SidebarRow::symbol(QStringLiteral("tray")), {}, Prefs::shared());
        row.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        row.resize(240, 28);
        const QImage image = row.grab().toImage();
        test::setArabic(false);
        // The badge's capsule sits 8 points in from the trailing edge, in the raised colour.
        const int trailingX = arabic ? 12 : 240 - 12;
        const QColor badge = image.pixelColor(trailingX, 14);
        // The probe at (120, 3) is in the top band, away from the title and the badge, where only
        // the selection fill is painted.
        const QColor middle = image.pixelColor(120, 3);
        QVERIFY2(badge != middle, qPrintable(badge.name() + middle.name()));
        // The selection fills the row: its top-middle is not the bare background.
        QCOMPARE(middle.alpha() > 0, true);
    }

    void titleStartsAtTheLeadingEdge_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("title");
        QTest::newRow("en, Latin") << false << "Inbox";
        QTest::newRow("ar, Arabic") << true << "الوارد";
        QTest::newRow("ar, Latin") << true << "Inbox";
    }

    // The title hugs the leading view (the right side in Arabic), whatever script it is in.
    void titleStartsAtTheLeadingEdge()
    {
        QFETCH(bool, arabic);
        QFETCH(QString, title);
        // A row with only a title, 400 wide, so a title on the wrong side would cross the middle
        // at 200.
        SidebarRow row(title, {}, std::nullopt, std::nullopt, {}, {}, Prefs::shared());
        row.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        row.resize(400, 28);
        const QImage image = row.grab().toImage();
        const QRgb background = image.pixel(0, 0); // the top row holds no text
        int first = image.width(), last = -1;
        // The loop finds the leftmost and rightmost columns holding any pixel unlike the top-left
        // background.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != background) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        // The title starts after the padding, the leading icon's width and the gap. It must begin
        // within 3 pixels of that point on the leading side and stay in the leading half.
        const int titleStart = int(SidebarRow::kPadding + SidebarRow::kLeadingWidth + SidebarRow::kGap);
        QVERIFY(last > first);
        if (arabic)
            QVERIFY2(last >= 400 - titleStart - 3 && first > 200, qPrintable(QString::number(first)));
        else
            QVERIFY2(first <= titleStart + 3 && last < 200, qPrintable(QString::number(last)));
    }

    void headerTitlesAndChevron_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qreal>("angle");
        // An English header shows its title upper-cased, and an Arabic one unchanged. The chevron
        // sits at 0 when open. Closed, it turns to -90 (pointing right) left to right and to 90
        // (pointing left) right to left.
        QTest::newRow("en open") << false << true << "SPACES" << 0.0;
        QTest::newRow("en closed points right") << false << false << "SPACES" << -90.0;
        QTest::newRow("ar open") << true << true << "Spaces" << 0.0;
        QTest::newRow("ar closed points left") << true << false << "Spaces" << 90.0;
    }

    void headerTitlesAndChevron()
    {
        QFETCH(bool, arabic);
        QFETCH(bool, open);
        QFETCH(QString, title);
        QFETCH(qreal, angle);
        QCOMPARE(SidebarHeader::shownTitle(QStringLiteral("Spaces"), arabic), title);
        QCOMPARE(SidebarHeader::chevronAngle(open, arabic), angle);
    }

    void headerTrailingShowsOnHoverAndStaysClickable()
    {
        int clicks = 0;
        // The "+" counts its clicks, to show it works while its header hides it.
        auto *plus = new IconButton(
            QStringLiteral("plus"), QString(), QString(), {.side = 22}, [&clicks] { ++clicks; });
        SidebarHeader header(
            QStringLiteral("Spaces"), SidebarHeader::State::open, [](bool) {}, plus);
        header.resize(240, SidebarHeader::kSpaceAbove + SidebarHeader::kHeight);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        // At rest the trailing button is drawn at kHiddenOpacity, yet a click still reaches it.
        // Hovering fades it to full opacity within 0.3 of stepped motion, and leaving fades it
        // back.
        QCOMPARE(header.trailingOpacity(), SidebarHeader::kHiddenOpacity);
        plus->click();
        QCOMPARE(clicks, 1);
        QEnterEvent enter(QPointF(10, 20), QPointF(10, 20), header.mapToGlobal(QPointF(10, 20)));
        QCoreApplication::sendEvent(&header, &enter);
        Stepping::advanceMotionFrames(0.3);
        QCOMPARE(header.trailingOpacity(), 1.0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&header, &leave);
        Stepping::advanceMotionFrames(0.3);
        QCOMPARE(header.trailingOpacity(), SidebarHeader::kHiddenOpacity);
    }

    void glyphInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        // Leading spaces, tabs and no-break spaces are skipped, but a line break is not. The
        // initial is upper-cased. An empty or blank name gives "·". An emoji stays whole, and a
        // letter keeps its combining marks.
        QTest::newRow("plain") << "roadmap"
                               << "R";
        QTest::newRow("leading spaces and tabs") << " \t  design"
                                                 << "D";
        QTest::newRow("empty") << ""
                               << "·";
        QTest::newRow("only spaces") << "   "
                                     << "·";
        QTest::newRow("line break is not trimmed") << "\nabc"
                                                   << "\n";
        QTest::newRow("no-break space trimmed") << QString(QChar(0x00A0)) + "x"
                                                << "X";
        QTest::newRow("Arabic") << "  خطة"
                                << "خ";
        QTest::newRow("emoji stays whole") << "🚀 launch"
                                           << "🚀";
        QTest::newRow("letter with combining mark") << "e\u0301te"
                                                    << "E\u0301";
        // A letter keeps the marks any letter may keep; a megabyte is not copied for one letter.
        QTest::newRow("letter under 10,000 marks")
            << "e" + QString(10000, QChar(0x0301)) << "E" + QString(TextBudget::kMarksPerBase, QChar(0x0301));
        // A thousand blanks followed by a megabyte of text still gives just "X".
        QTest::newRow("a megabyte after blanks") << QString(1000, u' ') + "x" + QString(1000000, u'y') << "X";
    }

    // A repaint with nothing changed (a hover, its fade) lays no title out again, however hostile
    // the title; a new width or a new title does.
    void rowsKeepTheirShapedTitle_data()
    {
        // Titles from ordinary to extreme: ten thousand marks on one letter, a bidirectional mix
        // with override marks repeated 2000 times, and about a megabyte of words.
        QTest::addColumn<QString>("title");
        QTest::newRow("ordinary") << "Planning the spring release";
        QTest::newRow("a letter under 10,000 marks") << "e" + QString(10000, QChar(0x0301));
        QTest::newRow("a bidi mix") << QStringLiteral("abc \u202Eخطة\u202C 123 ").repeated(2000);
        QTest::newRow("a megabyte") << QStringLiteral("lorem ipsum ").repeated(90000);
    }

    void rowsKeepTheirShapedTitle()
    {
        QFETCH(QString, title);
        SidebarRow row(title, {}, std::nullopt, std::nullopt, SidebarRow::glyph(title), {}, Prefs::shared());
        row.setGeometry(400, 400, 240, 28);
        QCursor::setPos(0, 0);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // The first grab lays the title out once. The count taken afterwards is the baseline.
        row.grab();
        const quint64 laidOut = UserTexts::ShapedLine::layouts();
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), row.mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(&row, &enter);
        // Four hover frames and the fade out each repaint, but the layout count must not rise:
        // nothing that shapes the title has changed.
        for (int frame = 0; frame < 4; ++frame) {
            Stepping::advanceMotionFrames(0.03);
            row.repaint();
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
        Stepping::advanceMotionFrames(0.5);
        row.repaint();
        QCOMPARE(UserTexts::ShapedLine::layouts(), laidOut);
        // A new width adds exactly one layout, and a new title one more.
        row.resize(200, 28);
        row.repaint();
        QCOMPARE(UserTexts::ShapedLine::layouts(), laidOut + 1);
        row.setTitle(QStringLiteral("Another"));
        row.repaint();
        QCOMPARE(UserTexts::ShapedLine::layouts(), laidOut + 2);
    }

    void glyphInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(SpaceGlyph::initial(name), initial);
    }

    void glyphColoursFollowSelection()
    {
        // An 18-point glyph is grabbed, and a pixel near its left edge at mid-height is read.
        const auto fillAt = [](bool selected) {
            SpaceGlyph glyph(QStringLiteral("A"), {.side = 18, .selected = selected});
            return glyph.grab().toImage().pixelColor(2, 9);
        };
        const Colors &c = Theme::shared()->colors();
        // Unselected glyphs fill with the theme's fillStrong colour and selected ones with its
        // raised colour, compared on RGB alone.
        QCOMPARE(fillAt(false).rgb(), c.block(&ColorScheme::fillStrong).rgb());
        QCOMPARE(fillAt(true).rgb(), c.block(&ColorScheme::raised).rgb());
    }
};

QTEST_MAIN(SidebarTest)
#include "tst_sidebar.moc"
