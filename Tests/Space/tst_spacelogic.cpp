// The rules of a space: the rights a room record grants, how an idea record reads, and what the
// space screen decides — its look, the list under a pending reorder, moves, removals with the
// selection they leave, the space commands and the detail column.
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/SpaceLogic.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Room.h"

#include <QtTest>

using namespace tarnu;
using namespace tarnu::SpaceLogic;

// Registers these types with Qt's meta-type system so that QTest::addColumn and QFETCH can carry
// them in data rows. Without it, the columns that hold JSON or an optional would not compile.
Q_DECLARE_METATYPE(tarnu::JSON)
Q_DECLARE_METATYPE(std::optional<tarnu::JSON>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Unwraps the parse result with value(), so every literal handed in here must be valid JSON text;
// each row passes a fixed, well-formed literal.
JSON parse(const char *text)
{
    return JSON::parse(QByteArray(text)).value();
}

// Builds the smallest idea record: an "_id" and a "title". An empty title falls back to the id, so
// idea("a") has the title "a". idea("a", "again") gives a second, different record with the same
// id.
JSON idea(const QString &id, const QString &title = {})
{
    return JSON::object(
        {{QStringLiteral("_id"), JSON(id)}, {QStringLiteral("title"), JSON(title.isEmpty() ? id : title)}});
}

// Ideas with the ids given as one letter each: "abcde".
QList<JSON> ideas(const char *letters)
{
    // The loop stops at the terminating null, so "" yields an empty list, which the empty-list
    // rows depend on.
    QList<JSON> out;
    for (const char *c = letters; *c; ++c)
        out << idea(QString(QChar(*c)));
    return out;
}

// Splits text into one-letter strings for pending orders and arriving id lists. "" gives an empty
// list, which the lifecycle row with a bare "l" uses as a list with no ids.
QStringList letters(const char *text)
{
    QStringList out;
    for (const char *c = text; *c; ++c)
        out << QString(QChar(*c));
    return out;
}

// Joins the ids with no separator, so a list can be compared as text such as "cab". This only
// reads back unambiguously because every test id is one letter.
QString idsOf(const QList<JSON> &list)
{
    return Idea::ids(list).join(QString());
}

// Room records that carry a role and nothing else, with no lock or trash. By the rights rows, the
// editor may edit and comment, while the commenter may only comment.
const JSON kEditor = JSON::object({{QStringLiteral("currentUserRole"), JSON("editor")}});
const JSON kCommenter = JSON::object({{QStringLiteral("currentUserRole"), JSON("commenter")}});

// Wraps a literal as an engaged optional for data rows. Rows spell a disengaged one as
// std::optional<QString>() or a local none, and the two must not be confused where "no selection"
// differs from a selection.
std::optional<QString> some(const char *id)
{
    return QString::fromLatin1(id);
}

} // namespace

// Each private slot runs as a test case. A slot whose name ends in _data fills the rows that the
// same-named slot reads back with QFETCH, running once per row.
class SpaceLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- rights

    void rightsFollowRoleLockAndTrash_data()
    {
        // The rows expect that only a JSON object whose role is exactly "host", "editor" or
        // "commenter" grants anything. Host and editor get both rights and a commenter gets only
        // commenting. A true isLocked removes both rights. A true isTrashed removes both from a
        // host but leaves a commenter able to comment. Lock and trash count only as the JSON
        // boolean true, so the text "true" or the number 1 changes nothing.
        QTest::addColumn<JSON>("room");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("comment");
        QTest::newRow("null") << JSON() << false << false;
        QTest::newRow("array") << parse(R"([{"currentUserRole":"host"}])") << false << false;
        QTest::newRow("number") << JSON(3) << false << false;
        QTest::newRow("empty object") << parse("{}") << false << false;
        QTest::newRow("host") << parse(R"({"currentUserRole":"host"})") << true << true;
        QTest::newRow("editor") << parse(R"({"currentUserRole":"editor"})") << true << true;
        QTest::newRow("editor locked")
            << parse(R"({"currentUserRole":"editor","isLocked":true})") << false << false;
        QTest::newRow("host trashed")
            << parse(R"({"currentUserRole":"host","isTrashed":true})") << false << false;
        QTest::newRow("commenter trashed")
            << parse(R"({"currentUserRole":"commenter","isTrashed":true})") << false << true;
        QTest::newRow("commenter") << parse(R"({"currentUserRole":"commenter"})") << false << true;
        QTest::newRow("commenter locked")
            << parse(R"({"currentUserRole":"commenter","isLocked":true})") << false << false;
        QTest::newRow("lock as text")
            << parse(R"({"currentUserRole":"editor","isLocked":"true"})") << true << true;
        QTest::newRow("lock as number")
            << parse(R"({"currentUserRole":"editor","isLocked":1})") << true << true;
        QTest::newRow("trash as text")
            << parse(R"({"currentUserRole":"host","isTrashed":"true"})") << true << true;
        QTest::newRow("role in other case") << parse(R"({"currentUserRole":"Host"})") << false << false;
        QTest::newRow("role not text") << parse(R"({"currentUserRole":["host"]})") << false << false;
        QTest::newRow("unknown role") << parse(R"({"currentUserRole":"owner"})") << false << false;
    }

    // Checks both rights in every row, so a single row pins the pair and a change to one rule
    // cannot pass unnoticed in the other.
    void rightsFollowRoleLockAndTrash()
    {
        QFETCH(JSON, room);
        QFETCH(bool, edit);
        QFETCH(bool, comment);
        QCOMPARE(Room::canEdit(room), edit);
        QCOMPARE(Room::canComment(room), comment);
    }

    void recordMembersOfTheWrongKindReadAsMissing()
    {
        // Every member here is present but of the wrong JSON kind. The readers give the empty
        // value of their own type instead of converting: the number topic does not become "7", the
        // object participants gives an empty array, the number id gives an empty string, and "yes"
        // reads as not locked.
        const JSON odd = parse(R"({"topic":7,"participants":{"name":"x"},"_id":1,"isLocked":"yes"})");
        QCOMPARE(Room::topic(odd), QString());
        QCOMPARE(Room::participants(odd), JSON::array());
        QCOMPARE(Room::id(odd), QString());
        QVERIFY(!Room::isLocked(odd));

        // A missing or non-text status reads as "open", while a text status is passed through as
        // it stands.
        QCOMPARE(Idea::status(parse(R"({"_id":"a"})")), QStringLiteral("open"));
        QCOMPARE(Idea::status(parse(R"({"_id":"a","status":1})")), QStringLiteral("open"));
        QCOMPARE(Idea::status(parse(R"({"_id":"a","status":"parked"})")), QStringLiteral("parked"));
        // The id comes from "id" when "_id" is absent, and from "key" when "_id" is not text, as
        // the number 5 shows.
        QCOMPARE(Idea::id(parse(R"({"id":"i7","title":"x"})")), QStringLiteral("i7"));
        QCOMPARE(Idea::id(parse(R"({"_id":5,"key":"k"})")), QStringLiteral("k"));
        // A null title reads as no title at all, not an empty string. A non-list and a disengaged
        // optional both give empty results rather than failing.
        QCOMPARE(Idea::title(parse(R"({"title":null})")), std::nullopt);
        QCOMPARE(Idea::list(parse(R"({"not":"a list"})")), QList<JSON>());
        QCOMPARE(Idea::ids(std::optional<JSON>()), QStringList());
    }

    // ---- statuses

    void statusesHaveTheirMarksAndColours_data()
    {
        // The rows map the four known statuses to their marks: open has no dot, exploring a ring,
        // decided and parked a disc. Only decided gets the outcome-coloured tag. Any other text,
        // including "Decided" in another case, looks like open.
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("dot");
        QTest::addColumn<bool>("outcomeTag");
        QTest::newRow("open") << "open" << int(IdeaStatus::Dot::none) << false;
        QTest::newRow("exploring") << "exploring" << int(IdeaStatus::Dot::ring) << false;
        QTest::newRow("decided") << "decided" << int(IdeaStatus::Dot::disc) << true;
        QTest::newRow("parked") << "parked" << int(IdeaStatus::Dot::disc) << false;
        QTest::newRow("unknown") << "archived" << int(IdeaStatus::Dot::none) << false;
        QTest::newRow("other case") << "Decided" << int(IdeaStatus::Dot::none) << false;
    }

    void statusesHaveTheirMarksAndColours()
    {
        QFETCH(QString, status);
        QFETCH(int, dot);
        QFETCH(bool, outcomeTag);
        // The look holds references to ColorScheme entries, compared against &ColorScheme members.
        // The test therefore checks which scheme entry is chosen, not a colour value, and stays
        // valid when the scheme's colours change.
        const IdeaStatus::Look look = IdeaStatus::look(status);
        QCOMPARE(int(look.dot), dot);
        QCOMPARE(look.tagFill == &ColorScheme::outcomeSoft, outcomeTag);
        QCOMPARE(look.tagInk == &ColorScheme::outcome, outcomeTag);
        if (!outcomeTag) {
            QVERIFY(look.tagFill == &ColorScheme::fill);
            QVERIFY(look.tagInk == &ColorScheme::ink2);
        }
        // The name key is a plain prefix, even for unknown or differently cased text: "archived"
        // gives "ws.ideaStatus.archived".
        QCOMPARE(IdeaStatus::nameKey(status), QStringLiteral("ws.ideaStatus.") + status);
    }

    void statusMenuListsAllFourAndChecksTheCurrent()
    {
        QString chosen;
        // With a default Copy the titles come back as the keys themselves, which lets the test
        // compare them as text. The lambda records the status the chosen item sends.
        const MenuItems items = IdeaStatus::menuItems(
            QStringLiteral("exploring"), Copy(), [&](const QString &s) { chosen = s; });
        // Four items in the fixed order open, exploring, decided, parked. Only the current one is
        // checked, and none is disabled, destructive, or carries a symbol or shortcut.
        QCOMPARE(items.size(), 4);
        QStringList titles;
        for (const MenuItem &item : items) {
            titles << item.title;
            QCOMPARE(item.checked, item.title == u"ws.ideaStatus.exploring");
            QVERIFY(item.enabled && !item.destructive && item.symbol.isEmpty() && item.shortcut.isEmpty());
        }
        QCOMPARE(titles,
            QStringList({"ws.ideaStatus.open", "ws.ideaStatus.exploring", "ws.ideaStatus.decided",
                "ws.ideaStatus.parked"}));
        // By the title order checked above, index 2 is decided. The callback receives the bare
        // status name, not its key.
        items.at(2).action();
        QCOMPARE(chosen, QStringLiteral("decided"));
        // Choosing the current status sends it again.
        items.at(1).action();
        QCOMPARE(chosen, QStringLiteral("exploring"));
    }

    // ---- look

    void lookFollowsTheRoomQuery_data()
    {
        // A missing value means loading unless the query has failed, which means no access. A null
        // value also means no access. Any other value, even the number 4, shows the space, and a
        // failure after a value has arrived does not take it away.
        QTest::addColumn<std::optional<JSON>>("room");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("look");
        QTest::newRow("no value yet") << std::optional<JSON>() << false << int(Look::loading);
        QTest::newRow("failed before a value") << std::optional<JSON>() << true << int(Look::noAccess);
        QTest::newRow("null") << std::optional<JSON>(JSON()) << false << int(Look::noAccess);
        QTest::newRow("a room") << std::optional<JSON>(kEditor) << false << int(Look::space);
        QTest::newRow("failed after a room") << std::optional<JSON>(kEditor) << true << int(Look::space);
        QTest::newRow("not an object") << std::optional<JSON>(JSON(4)) << false << int(Look::space);
    }

    void lookFollowsTheRoomQuery()
    {
        QFETCH(std::optional<JSON>, room);
        QFETCH(bool, failed);
        QFETCH(int, look);
        // Compared as int because the column holds the enum's int value.
        QCOMPARE(int(SpaceLogic::look(room, failed)), look);
    }

    // ---- ordered

    void orderedAppliesAPendingOrderOfTheSameIds_data()
    {
        // A pending order applies only when it names the same set of ids as the list; the count
        // alone does not decide, as "same count, other ids" keeps the server's order. With a
        // repeated id the sets still match, and the shown list takes the pending order's length:
        // "abca" under "cab" shows "cab".
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("pending"); // "-" for none
        QTest::addColumn<QString>("shown");
        QTest::newRow("no pending order") << "abc"
                                          << "-"
                                          << "abc";
        QTest::newRow("same ids") << "abc"
                                  << "cab"
                                  << "cab";
        QTest::newRow("an idea added") << "abcd"
                                       << "cab"
                                       << "abcd";
        QTest::newRow("an idea removed") << "ab"
                                         << "cab"
                                         << "ab";
        QTest::newRow("same count, other ids") << "abd"
                                               << "cab"
                                               << "abd";
        QTest::newRow("empty list") << ""
                                    << "cab"
                                    << "";
        QTest::newRow("a repeated id, same set of ids") << "abca"
                                                        << "cab"
                                                        << "cab";
    }

    void orderedAppliesAPendingOrderOfTheSameIds()
    {
        QFETCH(QString, list);
        QFETCH(QString, pending);
        QFETCH(QString, shown);
        std::optional<QStringList> order;
        // "-" marks no pending order. The text goes through Latin-1 so that letters can split it.
        if (pending != u"-")
            order = letters(pending.toLatin1().constData());
        QCOMPARE(idsOf(ordered(ideas(list.toLatin1().constData()), order)), shown);
    }

    void orderedShowsTheServersCurrentRecords()
    {
        // Shown records come from the server list, not from any earlier copy. Under the pending
        // order "cab", the first record shown is the renamed c, compared whole with its new title.
        QList<JSON> list = ideas("abc");
        list[2] = idea(QStringLiteral("c"), QStringLiteral("renamed"));
        const QList<JSON> shown = ordered(list, letters("cab"));
        QCOMPARE(shown.first(), list.at(2));
    }

    void orderedToleratesAnIdTwiceInTheServersList()
    {
        // Same set of ids as the pending order: one record stands for the repeated id.
        const QList<JSON> list {idea("a"), idea("b"), idea("a", "again")};
        // The result has the pending order's length, two, not the list's three.
        QCOMPARE(idsOf(ordered(list, letters("ab"))), QStringLiteral("ab"));
    }

    // ---- move

    void movePlansTheOrderAndTheNeighbour_data()
    {
        // Over "abcde", target is the index where the idea ends up, clamped into 0..4. A plan
        // gives the full new order and one neighbour: beforeId, the idea now following it, when it
        // lands at the top, otherwise afterId, the idea now just before it. For example, c with
        // target 99 clamps to 4, giving "abdec" with afterId e. No plan comes when the order would
        // not change or the id is unknown.
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("order"); // empty: nothing is sent
        QTest::addColumn<std::optional<QString>>("beforeId");
        QTest::addColumn<std::optional<QString>>("afterId");
        QTest::newRow("third to the top") << "c" << 0 << "cabde" << some("a") << std::optional<QString>();
        QTest::newRow("third to the end") << "c" << 4 << "abdec" << std::optional<QString>() << some("e");
        QTest::newRow("third down one") << "c" << 3 << "abdce" << std::optional<QString>() << some("d");
        QTest::newRow("first down one") << "a" << 1 << "bacde" << std::optional<QString>() << some("b");
        QTest::newRow("below the top clamps")
            << "c" << -3 << "cabde" << some("a") << std::optional<QString>();
        QTest::newRow("past the end clamps") << "c" << 99 << "abdec" << std::optional<QString>() << some("e");
        QTest::newRow("onto its own place")
            << "c" << 2 << "" << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("last past the end")
            << "e" << 5 << "" << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("unknown id") << "z" << 0 << "" << std::optional<QString>() << std::optional<QString>();
    }

    void movePlansTheOrderAndTheNeighbour()
    {
        QFETCH(QString, id);
        QFETCH(int, target);
        QFETCH(QString, order);
        QFETCH(std::optional<QString>, beforeId);
        QFETCH(std::optional<QString>, afterId);
        // Every row moves within the same five ideas, so rows differ only in the idea and the
        // target.
        const std::optional<Move> plan = SpaceLogic::move(id, target, ideas("abcde"));
        if (order.isEmpty()) {
            QVERIFY(!plan);
            return;
        }
        QVERIFY(plan);
        QCOMPARE(plan->order.join(QString()), order);
        QCOMPARE(plan->beforeId, beforeId);
        QCOMPARE(plan->afterId, afterId);
        // The arguments hold exactly two entries, the idea id and one neighbour. Only the id's
        // value is checked here; the neighbour is checked through beforeId and afterId.
        const Args args = plan->args();
        QCOMPARE(args.size(), 2);
        QCOMPARE(args.value(QStringLiteral("ideaId")), ArgValue(id));
    }

    void moveInAListOfOneSendsNothing()
    {
        // In a list of one, any target clamps to index 0, the idea's own place, so no plan is made
        // in either direction.
        QVERIFY(!SpaceLogic::move(QStringLiteral("a"), 1, ideas("a")));
        QVERIFY(!SpaceLogic::move(QStringLiteral("a"), -1, ideas("a")));
    }

    // ---- the pending order's life

    void pendingOrderLifecycle_data()
    {
        // Steps: "m<order>" a move starts, "r" it returns, "f" it fails, "l<ids>" a list arrives.
        // After each step, "=" then the order still pending ("-" for none).
        QTest::addColumn<QStringList>("steps");
        // The rows expect a pending order to survive lists in the old order or with other ids,
        // such as someone's insert. It is cleared by a matching list, by a failure, or by the
        // return of its own move. The return of an earlier move leaves a later move's order in
        // place, and an empty list does not count as a match.
        QTest::newRow("kept through the old order") << QStringList {"mbac", "=bac", "labc", "=bac"};
        QTest::newRow("cleared by the matching list") << QStringList {"mbac", "lbac", "=-"};
        QTest::newRow("kept through another person's insert, applies again")
            << QStringList {"mbac", "labcd", "=bac", "labc", "=bac", "lbac", "=-"};
        QTest::newRow("cleared by a failed move") << QStringList {"mbac", "f", "=-"};
        QTest::newRow("the return clears it at once") << QStringList {"mbac", "r", "=-", "lcab", "=-"};
        QTest::newRow("a list before the return, in another order, gives way at the return")
            << QStringList {"mbac", "lcab", "=bac", "r", "=-"};
        QTest::newRow("an earlier move's return does not count for the next")
            << QStringList {"mbac", "mbca", "r1", "labc", "=bca", "r", "=-"};
        QTest::newRow("a list that is no list is no match") << QStringList {"mbac", "l", "=bac"};
    }

    void pendingOrderLifecycle()
    {
        QFETCH(QStringList, steps);
        // Each started call returns a ticket, kept in order so that later steps can name which
        // move returned or failed.
        PendingOrder pending;
        QList<int> tickets;
        for (const QString &step : steps) {
            // Reads the first character of each step, so every step holds at least one character;
            // all rows keep to that.
            const QChar kind = step.at(0);
            const QByteArray rest = step.mid(1).toLatin1();
            if (kind == u'm') {
                tickets << pending.started(letters(rest.constData()));
            } else if (kind == u'r') {
                // "r" returns the latest move; "r1" the first one.
                pending.returned(rest.isEmpty() ? tickets.last() : tickets.at(rest.toInt() - 1));
            } else if (kind == u'f') {
                // A failure always names the latest move started.
                pending.failed(tickets.last());
            } else if (kind == u'l') {
                pending.arrived(letters(rest.constData()));
            } else {
                // Any other kind is a "=" check. "-" stands for no pending order, matching the
                // text built on the next line.
                const QString expected = QString::fromLatin1(rest);
                const QString actual
                    = pending.order() ? pending.order()->join(QString()) : QStringLiteral("-");
                QCOMPARE(actual, expected);
            }
        }
    }

    // ---- remove

    void removeMovesTheSelectionOffTheIdea_data()
    {
        // A removal needs the edit right and the id in the list; a commenter or a null room gets
        // no plan. If the idea is the selected one, or nothing is selected and it is the first,
        // which is the one shown, the selection moves to the next idea, else the previous one,
        // else to none. In any other case select is disengaged, meaning the selection is left
        // alone.
        QTest::addColumn<JSON>("room");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<bool>("removes");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<std::optional<QString>>("newSelection");
        const auto none = std::optional<QString>();
        QTest::newRow("selected in the middle takes the next")
            << kEditor << "abc"
            << "b" << some("b") << true << true << some("c");
        QTest::newRow("selected last takes the one before") << kEditor << "abc"
                                                            << "c" << some("c") << true << true << some("b");
        QTest::newRow("selected only idea leaves none") << kEditor << "a"
                                                        << "a" << some("a") << true << true << none;
        QTest::newRow("first with nothing selected takes the second")
            << kEditor << "abc"
            << "a" << none << true << true << some("b");
        QTest::newRow("only idea with nothing selected") << kEditor << "a"
                                                         << "a" << none << true << true << none;
        QTest::newRow("another idea selected stays") << kEditor << "abc"
                                                     << "c" << some("a") << true << false << none;
        QTest::newRow("nothing selected, not the first") << kEditor << "abc"
                                                         << "b" << none << true << false << none;
        QTest::newRow("not in the list") << kEditor << "abc"
                                         << "z" << none << false << false << none;
        QTest::newRow("commenter") << kCommenter << "abc"
                                   << "a" << none << false << false << none;
        QTest::newRow("no room") << JSON() << "abc"
                                 << "a" << none << false << false << none;
    }

    void removeMovesTheSelectionOffTheIdea()
    {
        QFETCH(JSON, room);
        QFETCH(QString, list);
        QFETCH(QString, id);
        QFETCH(std::optional<QString>, selected);
        QFETCH(bool, removes);
        QFETCH(bool, changes);
        QFETCH(std::optional<QString>, newSelection);
        // Builds the list from the letters and asks for a plan for one id with the current
        // selection.
        const std::optional<Removal> plan
            = SpaceLogic::remove(room, id, ideas(list.toLatin1().constData()), selected);
        QCOMPARE(plan.has_value(), removes);
        if (!plan)
            return;
        QCOMPARE(plan->ideaId, id);
        // select is an optional of an optional: the outer part says whether to change the
        // selection, and the inner part may itself be empty, meaning select nothing.
        QCOMPARE(plan->select.has_value(), changes);
        if (changes)
            QCOMPARE(*plan->select, newSelection);
    }

    // Someone else removes ideas: a selection that leaves goes to its nearest neighbour still there.
    void aSelectionRemovedElsewhereGoesToItsNeighbour_data()
    {
        // The old list of records is compared with the new list of ids. A selection that vanished
        // takes the nearest later idea from the old list still present, otherwise the nearest
        // earlier one, otherwise none. For example, with "abcde" to "ae" and b selected, c and d
        // are gone too, so e is chosen. A selection still present, even moved, or absent from both
        // lists, brings no change.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<std::optional<QString>>("newSelection");
        const auto none = std::optional<QString>();
        QTest::newRow("the next one") << "abcd"
                                      << "abd" << some("c") << true << some("d");
        QTest::newRow("the one before, those after gone") << "abcd"
                                                          << "ab" << some("c") << true << some("b");
        QTest::newRow("past the ones also gone") << "abcde"
                                                 << "ae" << some("b") << true << some("e");
        QTest::newRow("the last takes the one before") << "abcd"
                                                       << "abc" << some("d") << true << some("c");
        QTest::newRow("all gone") << "ab"
                                  << "" << some("a") << true << none;
        QTest::newRow("still there, moved") << "abc"
                                            << "cab" << some("a") << false << none;
        QTest::newRow("another one went") << "abc"
                                          << "ac" << some("a") << false << none;
        QTest::newRow("nothing selected") << "abc"
                                          << "bc" << none << false << none;
        // A new idea selected before the list brings it.
        QTest::newRow("not shown yet") << "abc"
                                       << "abc" << some("n") << false << none;
    }
    void aSelectionRemovedElsewhereGoesToItsNeighbour()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(std::optional<QString>, selected);
        QFETCH(bool, changes);
        QFETCH(std::optional<QString>, newSelection);
        QStringList ids;
        for (const QChar c : after)
            ids << QString(c);
        // The old list is records while the new one is bare ids, as a list of ids is enough to
        // tell what remains.
        const auto next = SpaceLogic::selectionAfter(ideas(before.toLatin1().constData()), ids, selected);
        QCOMPARE(next.has_value(), changes);
        if (changes)
            QCOMPARE(*next, newSelection);
    }

    // ---- commands

    void handleDecidesEachCommand_data()
    {
        // New idea needs the edit right. Next and previous need only a room, so a commenter may
        // step. With no selection the first idea counts as current, so next gives the second; a
        // selection not in the list counts as the first too. The ends hold in place and an empty
        // list gives nothing. Moves need the edit right and a neighbour in that direction, and
        // delete acts on the selected idea or, without a selection, on the first.
        QTest::addColumn<SpaceCommand>("command");
        QTest::addColumn<JSON>("room");
        QTest::addColumn<QString>("list");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail"); // selected id, new order, or removed id
        using K = Effect::Kind;
        const auto none = std::optional<QString>();
        QTest::newRow("new idea, editor")
            << SpaceCommand::newIdea << kEditor << "abc" << none << int(K::openNewIdea) << "";
        QTest::newRow("new idea, commenter")
            << SpaceCommand::newIdea << kCommenter << "abc" << none << int(K::none) << "";
        QTest::newRow("next from none")
            << SpaceCommand::nextIdea << kCommenter << "abc" << none << int(K::select) << "b";
        QTest::newRow("next at the end stays")
            << SpaceCommand::nextIdea << kCommenter << "abc" << some("c") << int(K::select) << "c";
        QTest::newRow("previous at the top stays")
            << SpaceCommand::previousIdea << kEditor << "abc" << none << int(K::select) << "a";
        QTest::newRow("previous") << SpaceCommand::previousIdea << kEditor << "abc" << some("c")
                                  << int(K::select) << "b";
        QTest::newRow("next with a stale selection")
            << SpaceCommand::nextIdea << kEditor << "abc" << some("z") << int(K::select) << "b";
        QTest::newRow("next in an empty list")
            << SpaceCommand::nextIdea << kEditor << "" << none << int(K::none) << "";
        QTest::newRow("next, one idea")
            << SpaceCommand::nextIdea << kEditor << "a" << none << int(K::select) << "a";
        QTest::newRow("move down") << SpaceCommand::moveDown << kEditor << "abc" << some("b") << int(K::move)
                                   << "acb";
        QTest::newRow("move up, none selected, top")
            << SpaceCommand::moveUp << kEditor << "abc" << none << int(K::none) << "";
        QTest::newRow("move down at the end")
            << SpaceCommand::moveDown << kEditor << "abc" << some("c") << int(K::none) << "";
        QTest::newRow("move, one idea")
            << SpaceCommand::moveDown << kEditor << "a" << none << int(K::none) << "";
        QTest::newRow("move down, commenter")
            << SpaceCommand::moveDown << kCommenter << "abc" << some("b") << int(K::none) << "";
        QTest::newRow("delete the shown first")
            << SpaceCommand::deleteIdea << kEditor << "abc" << none << int(K::remove) << "a";
        QTest::newRow("delete selected")
            << SpaceCommand::deleteIdea << kEditor << "abc" << some("b") << int(K::remove) << "b";
        QTest::newRow("delete, commenter")
            << SpaceCommand::deleteIdea << kCommenter << "abc" << none << int(K::none) << "";
        QTest::newRow("delete, locked host")
            << SpaceCommand::deleteIdea << parse(R"({"currentUserRole":"host","isLocked":true})") << "abc"
            << none << int(K::none) << "";
        QTest::newRow("next without a room")
            << SpaceCommand::nextIdea << JSON() << "abc" << none << int(K::none) << "";
    }

    void handleDecidesEachCommand()
    {
        QFETCH(SpaceCommand, command);
        QFETCH(JSON, room);
        QFETCH(QString, list);
        QFETCH(std::optional<QString>, selected);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        // The effect carries data only for its kind: an idea id for select, a move for move, a
        // removal for remove. Each is read only in its own case, so the others are never touched.
        const Effect effect = SpaceLogic::handle(command, room, ideas(list.toLatin1().constData()), selected);
        QCOMPARE(int(effect.kind), kind);
        switch (effect.kind) {
        case Effect::Kind::select:
            QCOMPARE(effect.ideaId, detail);
            break;
        case Effect::Kind::move:
            QCOMPARE(effect.move->order.join(QString()), detail);
            break;
        case Effect::Kind::remove:
            QCOMPARE(effect.removal->ideaId, detail);
            break;
        default:
            break;
        }
    }

    void handleDoesNothingBeforeTheRoom()
    {
        // A room value not yet known gives no effect, even with ideas in the list.
        const Effect effect
            = SpaceLogic::handle(SpaceCommand::nextIdea, std::nullopt, ideas("abc"), std::nullopt);
        QCOMPARE(int(effect.kind), int(Effect::Kind::none));
    }

    // ---- current index and detail

    void currentIndexFindsTheSelection_data()
    {
        // An empty list gives no index. No selection, or a selection not in the list, falls back
        // to index 0, the first idea.
        QTest::addColumn<QString>("list");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<std::optional<int>>("index");
        QTest::newRow("empty") << "" << some("a") << std::optional<int>();
        QTest::newRow("none selected") << "abc" << std::optional<QString>() << std::optional<int>(0);
        QTest::newRow("selected") << "abc" << some("c") << std::optional<int>(2);
        QTest::newRow("selected is gone") << "abc" << some("z") << std::optional<int>(0);
    }

    void currentIndexFindsTheSelection()
    {
        QFETCH(QString, list);
        QFETCH(std::optional<QString>, selected);
        QFETCH(std::optional<int>, index);
        QCOMPARE(SpaceLogic::currentIndex(ideas(list.toLatin1().constData()), selected), index);
    }

    void detailShowsTheSelectedOrFirstIdea()
    {
        // The index is a one-based position: e in "abcde" gives 5, and a gone selection shows the
        // first idea with index 1. With an empty list, a true second argument gives the
        // empty-space detail and a false one gives blank.
        Detail d = SpaceLogic::detail(ideas("abcde"), true, some("e"));
        QCOMPARE(int(d.kind), int(Detail::Kind::idea));
        QCOMPARE(Idea::id(d.idea), QStringLiteral("e"));
        QCOMPARE(d.index, 5);
        d = SpaceLogic::detail(ideas("abc"), true, some("gone"));
        QCOMPARE(Idea::id(d.idea), QStringLiteral("a"));
        QCOMPARE(d.index, 1);
        QCOMPARE(int(SpaceLogic::detail({}, true, std::nullopt).kind), int(Detail::Kind::emptySpace));
        QCOMPARE(int(SpaceLogic::detail({}, false, std::nullopt).kind), int(Detail::Kind::blank));
        // The position counts the first record equal to the shown one.
        const QList<JSON> twice {idea("x"), idea("a"), idea("a")};
        // With the list x, a, a and a selected, the index is 2, the first a's one-based position,
        // not 3.
        d = SpaceLogic::detail(twice, true, some("a"));
        QCOMPARE(d.index, 2);
    }
};

// Creates a main that runs the tests under a QCoreApplication with no GUI. The moc include
// supplies the meta-object for the Q_OBJECT class, which is declared in this .cpp rather than a
// header.
QTEST_GUILESS_MAIN(SpaceLogicTest)
#include "tst_spacelogic.moc"
