// The idea list against tarnu-devserver: a row dragged with the pointer on a shown window, whose
// new order then arrives in the server's list; a move that another user's reorder overtakes on the
// server, after which the server's order shows; three ideas created one after the other with
// Return, each selected as it comes back; and a create the server refuses, whose title returns to
// the field.
#include <QCoreApplication>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/ScreenReader.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/NewIdeaRow.h"
#include "Tarnu/Space/SpaceView.h"
#include "TarnuCore/Records/Idea.h"

#include "Kit/KitFixture.h"
#include "Support/LiveRigs.h"
#include "Support/LiveSpace.h"
#include "Support/SpaceViewProbe.h"
#include "Support/TaskProbe.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

using namespace tarnu;
using namespace tarnu::testing;

namespace {

// Reads ids from the view's live ideas result, which holds the server's order; shownIdeas can
// differ because it may show a local guess. The tests compare the two to tell the server's order
// from the client's.
QStringList serverIds(const SpaceView &view)
{
    return Idea::ids(SpaceViewProbe::ideas(&view)->value());
}

QStringList serverTitles(const SpaceView &view)
{
    // An idea without a title gives an empty string. That keeps each position in step with
    // serverIds, and the create test depends on this when it reads the title at the selected id's
    // index.
    QStringList out;
    for (const JSON &idea : Idea::list(SpaceViewProbe::ideas(&view)->value()))
        out << Idea::title(idea).value_or(QString());
    return out;
}

} // namespace

class IdeaListLiveTest : public QObject {
    Q_OBJECT

    using Rig = LiveSpace;

private Q_SLOTS:
    // Runs once before the first test slot, so the screen reader, settings and language set here
    // apply to every test; each test builds its own Rig.
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        test::setArabic(false);
    }

    void aRowDraggedWithThePointerArrivesInTheNewOrder()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("sp_roadmap")));
        // Waits up to 10 s for the ideas query's first result; before that, serverIds would return
        // an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::ideas(rig.view.get())->value().has_value(), 10000);
        // The view must reach its space look before the pointer is used, because only then does
        // the list have rows to press on.
        QTRY_COMPARE(int(SpaceViewProbe::look(rig.view.get())), int(SpaceLogic::Look::space));
        const QStringList before = serverIds(*rig.view);
        // At least three ideas are needed so that moving index 0 to index 2 is a real move and not
        // an end swap.
        QVERIFY(before.size() >= 3);
        IdeaList *list = SpaceViewProbe::ideaList(rig.view.get());
        IdeaRow *row = list->row(before.at(0));
        QVERIFY(row);
        // Pressed, moved two pitches down in small steps, let go.
        const QPoint start(40, 15);
        // The press point (40, 15) is in the row's own coordinates.
        QTest::mousePress(row, Qt::LeftButton, {}, start);
        // Moves are sent at dy = 4, 10, 16, … 64, which is 11 events. The last one is at the
        // release point, so the list sees a continuous drag and not a jump.
        for (int dy = 4; dy <= 64; dy += 6)
            QTest::mouseMove(row, start + QPoint(0, dy));
        // This uses a retrying wait because the drag may begin only after the queued move events
        // are handled.
        QTRY_VERIFY(list->dragging().has_value());
        QTest::mouseRelease(row, Qt::LeftButton, {}, start + QPoint(0, 64));
        // Release ends the drag at once, so a plain check is enough here.
        QVERIFY(!list->dragging());
        QStringList expected = before;
        // move(0, 2) takes the first id and puts it at index 2, so [a, b, c, d] becomes [b, c, a,
        // d].
        expected.move(0, 2);
        // The shown order changes on release, before any server reply, which is why there is no
        // wait.
        QCOMPARE(Idea::ids(SpaceViewProbe::shownIdeas(rig.view.get())), expected);
        QTRY_COMPARE_WITH_TIMEOUT(serverIds(*rig.view), expected, 10000);
        // Once the server's list matches, the view drops its pending local order.
        QTRY_COMPARE(SpaceViewProbe::pendingOrder(rig.view.get()), std::nullopt);
    }

    void aReorderByAnotherUserWhileTheMoveIsOnItsWayShowsTheServersOrder()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("sp_roadmap")));
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::ideas(rig.view.get())->value().has_value(), 10000);
        QTRY_COMPARE(int(SpaceViewProbe::look(rig.view.get())), int(SpaceLogic::Look::space));
        const QStringList before = serverIds(*rig.view);
        QVERIFY(before.size() >= 3);
        // The server holds what this client sends, so that Omar's reorder lands first.
        rig.backend.server.post(QStringLiteral("/_test/stall"), {{QStringLiteral("on"), true}});
        rig.spaceCommands.send(SpaceCommand::moveDown); // the first idea, shown, goes down one
        QStringList mine = before;
        mine.move(0, 1);
        QCOMPARE(Idea::ids(SpaceViewProbe::shownIdeas(rig.view.get())), mine);
        // The move reaches the server and waits there.
        const auto held = [&rig] {
            int n = 0;
            for (const QJsonValue session : rig.backend.server.get(QStringLiteral("/_test/state"))
                                                .value(QStringLiteral("sessions"))
                                                .toArray())
                n += session.toObject().value(QStringLiteral("held")).toInt();
            return n;
        };
        // Waiting for the held request before the other user's move fixes the order in which the
        // two moves are applied on the server.
        QTRY_VERIFY_WITH_TIMEOUT(held() >= 1, 10000);
        // The other user puts the last idea before the first, so [a, b, c, …, z] becomes [z, a, b,
        // c, …] on the server.
        rig.backend.server.mutate(QStringLiteral("ideas:move"),
            {{QStringLiteral("ideaId"), before.last()}, {QStringLiteral("beforeId"), before.first()}},
            QStringLiteral("user_omar"));
        // Lifting the stall lets this client's held move run after the other user's move.
        rig.backend.server.post(QStringLiteral("/_test/stall"), {{QStringLiteral("on"), false}});
        // Omar's idea first, then this client's move on top of it: the server's order shows,
        // with nothing of the order this client guessed left over.
        QTRY_VERIFY_WITH_TIMEOUT(serverIds(*rig.view).first() == before.last(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(SpaceViewProbe::pendingOrder(rig.view.get()), std::nullopt, 10000);
        // With the pending order gone, the shown order must be exactly the server's order.
        QCOMPARE(Idea::ids(SpaceViewProbe::shownIdeas(rig.view.get())), serverIds(*rig.view));
        // The server's first id is before.last(), while mine starts with before.at(1). With three
        // or more ideas these differ, so the local guess cannot have survived.
        QVERIFY(serverIds(*rig.view) != mine);
        QStringList rows;
        // The row widgets must also follow the server's order, not only the data behind them.
        for (const IdeaRow *row : SpaceViewProbe::ideaList(rig.view.get())->rows())
            rows << row->ideaId();
        QCOMPARE(rows, serverIds(*rig.view));
    }

    void threeIdeasCreatedOneAfterTheOtherWithReturn()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("sp_launch")));
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::ideas(rig.view.get())->value().has_value(), 10000);
        // count is the number of existing ideas, so the new-idea row should be numbered count + 1.
        const int count = int(serverIds(*rig.view).size());
        rig.spaceCommands.send(SpaceCommand::newIdea);
        NewIdeaRow *row = SpaceViewProbe::ideaList(rig.view.get())->newIdeaRow();
        QVERIFY(row);
        QCOMPARE(row->number(), count + 1);
        const QStringList titles {QStringLiteral("First of three"), QStringLiteral("Second of three"),
            QStringLiteral("Third of three")};
        for (const QString &title : titles) {
            // Waits for the previous create to finish before typing the next title into the same
            // field.
            QTRY_VERIFY(!row->busy());
            // The title is typed with two leading spaces, but the checks below look for the title
            // without them.
            QTest::keyClicks(row->field(), QStringLiteral("  ") + title);
            QTest::keyClick(row->field(), Qt::Key_Return);
            // The draft clears as soon as Return is pressed, before the server answers.
            QCOMPARE(row->draft(), QString());
            // The created idea comes back selected, and the row stays open for the next.
            QTRY_VERIFY_WITH_TIMEOUT(serverTitles(*rig.view).contains(title), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::selected(rig.view.get()).has_value(), 10000);
            // Finds the selected id's index in serverIds and reads the title at that same index in
            // serverTitles. This works because both helpers list ideas in the same order.
            QTRY_COMPARE_WITH_TIMEOUT(serverTitles(*rig.view).at(int(serverIds(*rig.view).indexOf(
                                          *SpaceViewProbe::selected(rig.view.get())))),
                title, 10000);
            // The same row object stays in place for the next title.
            QCOMPARE(SpaceViewProbe::ideaList(rig.view.get())->newIdeaRow(), row);
        }
        // The three new ideas come after the existing count, in the order they were created.
        QCOMPARE(serverTitles(*rig.view).mid(count), titles);
        // Three creates bring the total to count + 3, so the open row is numbered one past that:
        // count + 4.
        QCOMPARE(row->number(), count + 4);
    }

    void anIdeaAnotherUserCreatesAndMovesShowsLive()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("sp_launch")));
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::ideas(rig.view.get())->value().has_value(), 10000);
        const QStringList before = serverIds(*rig.view);
        // The mutation runs as another user, and the result's "value" field carries the new idea's
        // id.
        const QJsonObject made = rig.backend.server.mutate(QStringLiteral("ideas:create"),
            {{QStringLiteral("spaceId"), QStringLiteral("sp_launch")},
                {QStringLiteral("title"), QStringLiteral("From Noor")}},
            QStringLiteral("user_noor"));
        const QString id = made.value(QStringLiteral("value")).toString();
        QVERIFY(!id.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::ideaList(rig.view.get())->row(id), 10000);
        // A new idea is added at the end, so its row number is before.size() + 1.
        QCOMPARE(SpaceViewProbe::ideaList(rig.view.get())->row(id)->number(), int(before.size()) + 1);
        // Moving the new idea before the first existing idea should make it row number 1.
        rig.backend.server.mutate(QStringLiteral("ideas:move"),
            {{QStringLiteral("ideaId"), id}, {QStringLiteral("beforeId"), before.first()}},
            QStringLiteral("user_noor"));
        QTRY_COMPARE_WITH_TIMEOUT(
            SpaceViewProbe::ideaList(rig.view.get())->rows().first()->ideaId(), id, 10000);
        QCOMPARE(SpaceViewProbe::ideaList(rig.view.get())->row(id)->number(), 1);
    }

    void aRefusedCreateGivesTheTitleBack()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("sp_launch")));
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::ideas(rig.view.get())->value().has_value(), 10000);
        const QStringList before = serverIds(*rig.view);
        // Makes the server refuse "ideas:create". The second Return below succeeds, so the later
        // call is not refused.
        rig.backend.server.post(
            QStringLiteral("/_test/fail"), {{QStringLiteral("path"), QStringLiteral("ideas:create")}});
        rig.spaceCommands.send(SpaceCommand::newIdea);
        NewIdeaRow *row = SpaceViewProbe::ideaList(rig.view.get())->newIdeaRow();
        QTest::keyClicks(row->field(), QStringLiteral("Not lost"));
        QTest::keyClick(row->field(), Qt::Key_Return);
        // The draft empties on Return, just as it does for a create that succeeds.
        QCOMPARE(row->draft(), QString());
        // When the refusal comes back, the typed title is put back into the field.
        QTRY_COMPARE_WITH_TIMEOUT(row->draft(), QStringLiteral("Not lost"), 10000);
        QVERIFY(Toasts::shared()->current());
        QCOMPARE(Toasts::shared()->current()->message, Prefs::shared()->copy()[u"t.space.addIdeaFailed"]);
        // The server's list is unchanged by the refused create.
        QCOMPARE(serverIds(*rig.view), before);
        // Return again sends it.
        QTest::keyClick(row->field(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(serverTitles(*rig.view).contains(QStringLiteral("Not lost")), 10000);
    }
};

QTEST_MAIN(IdeaListLiveTest)
#include "tst_idealistlive.moc"
