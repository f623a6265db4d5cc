// The idea list's pure decisions: where a dragged row drops and how far the others step aside,
// which rows a filter keeps and the numbers they show, the idea menu by rights and status, and
// the space's more menu by role and by whether the hub knows the space.
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Space/IdeaListLogic.h"
#include "Tarnu/Space/SpaceTopBarLogic.h"
#include "TarnuCore/Records/Idea.h"

#include "Kit/KitFixture.h"
#include "Support/SharedObjects.h"

#include <QtTest>

using namespace tarnu;

namespace {

// Parses a JSON literal that each caller writes by hand as valid text, then unwraps the result
// with value().
JSON parse(const char *text)
{
    return JSON::parse(QByteArray(text)).value();
}

// Builds ideas whose ids run i1, i2, … in list order, so a test can name the first row's id as
// "i1" without reading it back.
QList<JSON> ideas(const QStringList &titles)
{
    QList<JSON> out;
    for (int i = 0; i < titles.size(); ++i)
        out << JSON(QList<JSON::Member> {{QStringLiteral("_id"), JSON(QStringLiteral("i%1").arg(i + 1))},
            {QStringLiteral("title"), JSON(titles.at(i))}});
    return out;
}

// Titles of a menu, dividers as "—" and headers as "#title".
QStringList shape(const MenuItems &items)
{
    QStringList out;
    for (const MenuItem &item : items) {
        if (item.kind == MenuItem::Kind::Divider)
            out << QStringLiteral("—");
        else if (item.kind == MenuItem::Kind::Header)
            out << QStringLiteral("#") + item.title;
        else
            out << item.title;
    }
    return out;
}

// Looks up a string in the same Prefs table that the menus receive, so expected titles follow
// whatever language the settings hold.
QString t(const char *key)
{
    return Prefs::shared()->copy()[QString::fromLatin1(key)];
}

} // namespace

// Each slot below checks one pure function of IdeaListLogic or SpaceTopBarLogic with fixed inputs;
// only moreItems builds live objects (a Router, SpaceCommands and the shared objects).
class IdeaListLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test row, so each t() lookup and each menu title reads the same
    // isolated settings and the same language choice.
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
    }

    // The rows imply a pitch of 31: 15.5 moves one step and 15.4 does not, so the drag is divided
    // by 31 and halves round away from zero before the sum is clamped to the list.
    void target_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("dragY");
        QTest::addColumn<int>("to");
        QTest::newRow("still") << 1 << 5 << 0.0 << 1;
        QTest::newRow("under half a pitch") << 1 << 5 << 15.0 << 1;
        // 45 / 31 ≈ 1.45 rounds to one step, so 1 goes to 2; 47 / 31 ≈ 1.52 rounds to two steps,
        // so 1 goes to 3.
        QTest::newRow("45 down rounds to one step") << 1 << 5 << 45.0 << 2;
        QTest::newRow("47 down rounds to two steps") << 1 << 5 << 47.0 << 3;
        QTest::newRow("half a pitch down goes away from zero") << 1 << 5 << 15.5 << 2;
        QTest::newRow("half a pitch up goes away from zero") << 2 << 5 << -15.5 << 1;
        QTest::newRow("just under half up stays") << 2 << 5 << -15.4 << 2;
        QTest::newRow("one pitch up") << 3 << 5 << -31.0 << 2;
        // 5000 / 31 is about 161 steps; 1 + 161 is clamped to count − 1 = 4.
        QTest::newRow("far past the end") << 1 << 5 << 5000.0 << 4;
        QTest::newRow("far past the start") << 3 << 5 << -5000.0 << 0;
        // With one row, any drag clamps to row 0.
        QTest::newRow("a single row") << 0 << 1 << 200.0 << 0;
    }
    void target()
    {
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(double, dragY);
        QFETCH(int, to);
        QCOMPARE(IdeaListLogic::target(from, count, dragY), to);
    }

    // Home, End and the page keys move the selection as in any list, never past its ends.
    void keyTarget_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("to"); // −1: the key moves nothing
        // A page of 10 rows.
        QTest::newRow("home") << int(Qt::Key_Home) << 500 << 1000 << 0;
        QTest::newRow("end") << int(Qt::Key_End) << 3 << 1000 << 999;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 3 << 1000 << 13;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 30 << 1000 << 20;
        QTest::newRow("page down near the end") << int(Qt::Key_PageDown) << 995 << 1000 << 999;
        QTest::newRow("page up near the start") << int(Qt::Key_PageUp) << 4 << 1000 << 0;
        // With no current row, Page Down lands on the first row instead of 0 + 10.
        QTest::newRow("from no row") << int(Qt::Key_PageDown) << -1 << 1000 << 0;
        // An empty list gives no target for any key.
        QTest::newRow("empty list") << int(Qt::Key_End) << -1 << 0 << -1;
        QTest::newRow("another key") << int(Qt::Key_Up) << 3 << 1000 << -1;
    }
    void keyTarget()
    {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(int, to);
        // The 10 passed here is the page size; value_or turns a nullopt result into the −1 the
        // table expects.
        QCOMPARE(IdeaListLogic::keyTarget(key, from, count, 10).value_or(-1), to);
    }

    // The dragged row moves by exactly dragY, and each row between its old place and its target
    // steps one pitch (31) the other way to fill the space it left.
    void offset_data()
    {
        QTest::addColumn<QString>("dragging"); // empty: no drag
        QTest::addColumn<double>("dragY");
        QTest::addColumn<QList<double>>("offsets"); // of rows a … e
        const QList<double> none {0, 0, 0, 0, 0};
        QTest::newRow("no drag") << QString() << 60.0 << none;
        QTest::newRow("dragged id not visible") << QStringLiteral("z") << 60.0 << none;
        // b (position 1) two pitches down: c and d step up to open the gap.
        QTest::newRow("down") << QStringLiteral("b") << 62.0 << QList<double> {0, 62, -31, -31, 0};
        // d (position 3) two pitches up: b and c step down.
        QTest::newRow("up") << QStringLiteral("d") << -62.0 << QList<double> {0, 31, 31, -62, 0};
        // The finger's 900 is used as is for a, even though its target clamps to the last place
        // (4); each other row then steps up one pitch.
        QTest::newRow("past the end")
            << QStringLiteral("a") << 900.0 << QList<double> {900, -31, -31, -31, -31};
        QTest::newRow("past the start")
            << QStringLiteral("e") << -900.0 << QList<double> {31, 31, 31, 31, -900};
        // 10 is under half a pitch, so the target stays at c's own place and no other row moves.
        QTest::newRow("within half a pitch") << QStringLiteral("c") << 10.0 << QList<double> {0, 0, 10, 0, 0};
    }
    // Each visible row is asked for its own offset with its position in the visible list, as the
    // list view would ask during a drag.
    void offset()
    {
        QFETCH(QString, dragging);
        QFETCH(double, dragY);
        QFETCH(QList<double>, offsets);
        const QStringList visible {"a", "b", "c", "d", "e"};
        // An empty column value stands for no drag at all, passed as nullopt.
        const std::optional<QString> dragged = dragging.isEmpty() ? std::nullopt : std::optional(dragging);
        for (int i = 0; i < visible.size(); ++i)
            QCOMPARE(IdeaListLogic::offset(visible.at(i), i, visible, dragged, dragY), offsets.at(i));
    }

    // Titles are matched as case-insensitive substrings after query() has trimmed the filter text.
    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("numbers"); // 1-based numbers of the kept rows
        QTest::newRow("empty") << QString() << QList<int> {1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("spaces only") << QStringLiteral("   ") << QList<int> {1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("capitals match lower case") << QStringLiteral("ROAD") << QList<int> {3, 7};
        QTest::newRow("leading tab") << QStringLiteral("\troad") << QList<int> {3, 7};
        QTest::newRow("inner space kept") << QStringLiteral(" road map ") << QList<int> {3};
        // query() is expected to strip spaces and tabs at the ends but keep a trailing line break,
        // so "road\n" matches no title.
        QTest::newRow("a line break is not trimmed") << QStringLiteral("road\n") << QList<int> {};
        QTest::newRow("nothing matches") << QStringLiteral("zebra") << QList<int> {};
    }
    // Slot.index is the row's place in the full list and Slot.position its place among the kept
    // rows; the numbers compared are index + 1.
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QList<int>, numbers);
        const QList<JSON> list
            = ideas({"Pricing", "Hiring", "Road map", "Launch", "Docs", "Support", "Roadshow"});
        const QList<IdeaListLogic::Slot> kept
            = IdeaListLogic::visibleSlots(list, IdeaListLogic::query(filter));
        QList<int> shown;
        for (int i = 0; i < kept.size(); ++i) {
            // Kept rows get positions 0, 1, 2, … with no gaps, whichever full-list rows they came
            // from.
            QCOMPARE(kept.at(i).position, i);
            shown << kept.at(i).index + 1;
        }
        QCOMPARE(shown, numbers);
    }

    // A missing title, or a title that is not a string (7 here), matches only an empty query; the
    // text "7" does not match the number 7.
    void untitledIdeasMatchOnlyTheEmptyQuery()
    {
        const QList<JSON> list {parse(R"({"_id":"a"})"), parse(R"({"_id":"b","title":7})")};
        QCOMPARE(IdeaListLogic::visibleSlots(list, QString()).size(), 2);
        QCOMPARE(IdeaListLogic::visibleSlots(list, QStringLiteral("7")).size(), 0);
    }

    // Dragging needs the editor role and an empty query; the "  " filter counts as empty because
    // query() trims it.
    void dragNeedsTheEditRightAndNoFilter()
    {
        const JSON editor = parse(R"({"currentUserRole":"editor"})");
        const JSON commenter = parse(R"({"currentUserRole":"commenter"})");
        QVERIFY(IdeaListLogic::dragAllowed(editor, IdeaListLogic::query(QStringLiteral("  "))));
        QVERIFY(!IdeaListLogic::dragAllowed(editor, IdeaListLogic::query(QStringLiteral("a"))));
        QVERIFY(!IdeaListLogic::dragAllowed(commenter, QString()));
    }

    // With nothing chosen, the first idea's id is shown as selected; an empty list gives no
    // selection.
    void shownSelection()
    {
        const QList<JSON> list = ideas({"A", "B"});
        QCOMPARE(IdeaListLogic::shownSelection(std::nullopt, list), std::optional(QStringLiteral("i1")));
        QCOMPARE(IdeaListLogic::shownSelection(std::nullopt, {}), std::optional<QString>());
        // An id that left the list stays selected, so no row is drawn selected.
        QCOMPARE(IdeaListLogic::shownSelection(QStringLiteral("gone"), list),
            std::optional(QStringLiteral("gone")));
    }

    // The link is "spaces/<room _id>/ideas/<idea id>"; a missing or non-string room id leaves that
    // segment empty.
    void ideaLink_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("link");
        QTest::newRow("room id") << R"({"_id":"s1"})"
                                 << "spaces/s1/ideas/i9";
        QTest::newRow("no room id") << R"({"topic":"x"})"
                                    << "spaces//ideas/i9";
        QTest::newRow("room id not a string") << R"({"_id":4})"
                                              << "spaces//ideas/i9";
    }
    void ideaLink()
    {
        QFETCH(QString, room);
        QFETCH(QString, link);
        QCOMPARE(IdeaListLogic::ideaLink(JSON::parse(room.toUtf8()).value(), QStringLiteral("i9")), link);
    }

    // "full" says whether the whole menu is built, "checked" names the status item that should
    // carry a check, and the two flags give the move items' enabled state for a list of 3.
    void menu_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("idea");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("upEnabled");
        QTest::addColumn<bool>("downEnabled");
        const QString editor = R"({"_id":"s1","currentUserRole":"editor"})";
        QTest::newRow("editor, first, no status")
            << editor << R"({"_id":"i1"})" << 0 << true << "open" << false << true;
        QTest::newRow("editor, middle, exploring")
            << editor << R"({"_id":"i2","status":"exploring"})" << 1 << true << "exploring" << true << true;
        QTest::newRow("host, last, decided")
            << R"({"currentUserRole":"host"})"
            << R"({"_id":"i3","status":"decided"})" << 2 << true << "decided" << true << false;
        // A status that is not a string is read as "open".
        QTest::newRow("status not a string counts as open")
            << editor << R"({"_id":"i2","status":3})" << 1 << true << "open" << true << true;
        // A commenter, a locked room or a trashed room gets the short menu of one copy-link item.
        QTest::newRow("commenter") << R"({"currentUserRole":"commenter"})"
                                   << R"({"_id":"i2"})" << 1 << false << "" << false << false;
        QTest::newRow("locked editor") << R"({"currentUserRole":"editor","isLocked":true})"
                                       << R"({"_id":"i2"})" << 1 << false << "" << false << false;
        QTest::newRow("trashed host") << R"({"currentUserRole":"host","isTrashed":true})"
                                      << R"({"_id":"i2"})" << 1 << false << "" << false << false;
    }
    // Each action appends a line to log, so the test can check which callback each item calls and
    // with what argument.
    void menu()
    {
        QFETCH(QString, room);
        QFETCH(QString, idea);
        QFETCH(int, index);
        QFETCH(bool, full);
        QFETCH(QString, checked);
        QFETCH(bool, upEnabled);
        QFETCH(bool, downEnabled);
        QStringList log;
        IdeaListLogic::MenuActions actions;
        actions.setStatus = [&log](const QString &s) { log << QStringLiteral("status ") + s; };
        actions.moveTo = [&log](int to) { log << QStringLiteral("move %1").arg(to); };
        actions.copyLink = [&log] { log << QStringLiteral("link"); };
        actions.remove = [&log] { log << QStringLiteral("remove"); };
        // The list length is 3, so index 0 disables Move Up and index 2 disables Move Down.
        const MenuItems items = IdeaListLogic::menu(JSON::parse(room.toUtf8()).value(),
            JSON::parse(idea.toUtf8()).value(), index, 3, Prefs::shared()->copy(), actions);
        // In the short menu, the only item is copy link, and it calls the copyLink action.
        if (!full) {
            QCOMPARE(shape(items), QStringList {t("mac.copyLink")});
            items.first().action();
            QCOMPARE(log, QStringList {"link"});
            return;
        }
        QCOMPARE(shape(items),
            (QStringList {QStringLiteral("#") + t("mac.status"), t("ws.ideaStatus.open"),
                t("ws.ideaStatus.exploring"), t("ws.ideaStatus.decided"), t("ws.ideaStatus.parked"), "—",
                t("mac.moveUp"), t("mac.moveDown"), "—", t("mac.copyLink"), "—", t("mac.deleteIdea")}));
        const QStringList statuses {"open", "exploring", "decided", "parked"};
        // Items 1–4 are the four statuses after the header; exactly the item for the idea's status
        // is checked, and all four stay enabled.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(items.at(1 + i).checked, statuses.at(i) == checked);
            QVERIFY(items.at(1 + i).enabled);
        }
        QCOMPARE(items.at(6).enabled, upEnabled);
        QCOMPARE(items.at(7).enabled, downEnabled);
        QCOMPARE(items.at(6).shortcut, QStringLiteral("⌥⌘↑"));
        QCOMPARE(items.at(7).shortcut, QStringLiteral("⌥⌘↓"));
        QCOMPARE(items.at(11).shortcut, QStringLiteral("⌘⌫"));
        QVERIFY(items.at(11).destructive);
        // Choosing the current status sends it again; the moves name their neighbours' places.
        for (int i : {1, 2, 3, 4, 6, 7, 9, 11})
            items.at(i).action();
        // Actions run whether or not their items are enabled, so at index 0 the up item still logs
        // "move -1", and at index 2 the down item logs "move 3".
        QCOMPARE(log,
            (QStringList {"status open", "status exploring", "status decided", "status parked",
                QStringLiteral("move %1").arg(index - 1), QStringLiteral("move %1").arg(index + 1), "link",
                "remove"}));
    }

    // The space counts as known to the hub when the cards include one whose _id is the room's id.
    void moreItems_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("inHub");
        QTest::addColumn<QStringList>("titles");
        const QString copyLink = t("mac.copyLink");
        const QString web = t("mac.openOnWeb");
        const QString add = t("t.space.newIdea");
        // Without a hub card, a commenter sees only copy link and open on web; editors also get
        // the new-idea item and a divider above them.
        QTest::newRow("commenter, archived") << "commenter" << false << QStringList {copyLink, web};
        QTest::newRow("editor, archived") << "editor" << false << QStringList {add, "—", copyLink, web};
        // A hub card adds pin and archive behind two dividers; only the host row adds move to
        // trash at the end.
        QTest::newRow("commenter in the hub")
            << "commenter" << true << QStringList {copyLink, web, "—", "—", t("mac.pin"), t("mac.archive")};
        QTest::newRow("host in the hub") << "host" << true
                                         << QStringList {add, "—", copyLink, web, "—", "—", t("mac.pin"),
                                                t("mac.archive"), "—", t("mac.moveToTrash")};
    }
    // TestObjects owns what sharedObjects hands out, so it must outlive the objects built from it
    // in this slot.
    void moreItems()
    {
        TestObjects own;
        QFETCH(QString, role);
        QFETCH(bool, inHub);
        QFETCH(QStringList, titles);
        Router router;
        const JSON room(QList<JSON::Member> {{QStringLiteral("_id"), JSON(QStringLiteral("s1"))},
            {QStringLiteral("currentUserRole"), JSON(role)}});
        // The other card belongs to a different space and must not count as this space's hub
        // entry, even though its role is host.
        QList<JSON> cards {parse(R"({"_id":"other","role":"host"})")};
        if (inHub)
            cards << JSON(QList<JSON::Member> {
                {QStringLiteral("_id"), JSON(QStringLiteral("s1"))}, {QStringLiteral("role"), JSON(role)}});
        SpaceCommands spaceCommands;
        Objects objects = sharedObjects(own);
        objects.router = router;
        objects.spaceCommands = spaceCommands;
        // The room's id is passed on its own as "s1", the same id the matching hub card carries.
        const MenuItems items = SpaceTopBarLogic::moreItems(room, QStringLiteral("s1"), objects, cards);
        QCOMPARE(shape(items), titles);
        for (const MenuItem &item : items) {
            QVERIFY(!item.checked);
            // Move to trash is the only item that may be marked destructive, and no item is ever
            // checked.
            QVERIFY(!item.destructive || item.title == t("mac.moveToTrash"));
        }
        // Every role except commenter has the new-idea item first, so items.first() is that item
        // here.
        if (role != QLatin1String("commenter")) {
            // The new-idea item asks the open space for its new-idea row.
            QList<SpaceCommand> sent;
            // The connection is made to this slot's own spaceCommands, so the check passes only if
            // the item's action reaches that same object through objects.
            connect(&spaceCommands, &SpaceCommands::commands, this, [&sent](SpaceCommand c) { sent << c; });
            items.first().action();
            QCOMPARE(sent, QList<SpaceCommand> {SpaceCommand::newIdea});
            QCOMPARE(items.first().shortcut, QStringLiteral("⇧⌘N"));
        }
    }
};

QTEST_MAIN(IdeaListLogicTest)
#include "tst_idealistlogic.moc"
