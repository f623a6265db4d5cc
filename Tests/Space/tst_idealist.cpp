// The idea list and the top bar on a space screen with a fake backend: the new-idea row (trimming,
// a blank title, one request at a time, the created idea selected with the row left open, a failed
// create giving the title back), dragging a row with the pointer, the filter field and its numbers,
// the status write from an idea's menu, and the bar's slots as the room arrives.
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/TopBar.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/AvatarStack.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/UserTexts.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/NewIdeaRow.h"
#include "Tarnu/Space/SpaceActions.h"
#include "Tarnu/Space/SpaceTitleGroup.h"
#include "Tarnu/Space/SpaceView.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/TextBudget.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/ShowActive.h"
#include "Support/UserInput.h"
#include "Support/Waits.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>

using namespace tarnu;

namespace {

// Parses a fixed JSON literal and takes its value with no check for a failed parse, so every
// literal passed here must be well-formed.
JSON parse(const char *text)
{
    return JSON::parse(QByteArray(text)).value();
}

// Builds an array with one idea per letter, up to the terminating zero: the id is the letter and
// the title is "Idea " plus the letter. For example "abc" gives ideas a, b and c titled "Idea a",
// "Idea b" and "Idea c"; an empty string gives an empty array.
JSON ideasOf(const char *letters)
{
    QList<JSON> out;
    for (const char *c = letters; *c; ++c)
        out << JSON(QList<JSON::Member> {{QStringLiteral("_id"), JSON(QString(QChar(*c)))},
            {QStringLiteral("title"), JSON(QStringLiteral("Idea ") + QChar(*c))}});
    return JSON::array(out);
}

// The two rooms are the same space s1 and differ only in the role. The tests below show an editor
// can drag rows and add ideas, while a commenter gets neither and a one-item menu.
const JSON kEditorRoom = parse(R"({"_id":"s1","topic":"Launch","currentUserRole":"editor"})");
const JSON kCommenterRoom = parse(R"({"_id":"s1","topic":"Launch","currentUserRole":"commenter"})");

// Looks up a text by key in the shared prefs, so messages are compared with whatever string is
// loaded rather than with a literal that could drift.
QString t(const char *key)
{
    return Prefs::shared()->copy()[QString::fromLatin1(key)];
}

// One space screen wired to a fake backend, a router and a command sink. Members are built in
// declaration order and destroyed in reverse, so the view, declared last, is destroyed first,
// before the backend and router it was given.
struct Rig {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    SpaceCommands spaceCommands;
    std::unique_ptr<SpaceView> view;

    // Defaults to the editor room with five ideas a to e. The view is shown first; then the room
    // and then its ideas are pushed, so each test starts with a loaded, numbered list.
    explicit Rig(const JSON &room = kEditorRoom, const JSON &ideas = ideasOf("abcde"))
    {
        view = std::make_unique<SpaceView>(QStringLiteral("s1"),
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend(),
                .spaceCommands = &spaceCommands}));
        // Gives the view a fixed size before showing it, so the list's viewport and the rows it
        // makes are the same on every run.
        view->resize(900, 600);
        view->show();
        fake->resolveNext(); // the opened mark
        fake->push(QStringLiteral("spaces:getById"), room);
        fake->push(QStringLiteral("ideas:getBySpace"), ideas);
    }
    IdeaList *list() const { return SpaceViewProbe::ideaList(view.get()); }
    // Every mutation the fake recorded under that name, in the order sent; the tests read `at(0)`
    // and `at(1)` as the first and second write.
    QList<FakeBackend::MutationRecord> writes(const char *name) const
    {
        return fake->mutations(QString::fromLatin1(name));
    }
    // Opens the new-idea row the way a shortcut would, through the command sink rather than the
    // list. It returns whatever row the list now holds, which the tests check before use.
    NewIdeaRow *open()
    {
        spaceCommands.send(SpaceCommand::newIdea);
        return list()->newIdeaRow();
    }
};

// Sets the field's text directly, with no key events, so the draft changes at once without any
// per-key handling.
void type(NewIdeaRow *row, const QString &text)
{
    row->field()->setText(text);
}

// Sends a synthetic mouse event synchronously, so its effects are visible when this returns.
// Presses and releases name the left button; a move names no button of its own and carries the
// held ones in `buttons`.
void mouse(QWidget *w, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses the row, moves the pointer `dy` points down in steps, and lets go.
void drag(QWidget *row, double dy)
{
    // The press lands well inside the row, clear of its edges.
    const QPointF start(40, 15);
    mouse(row, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Four equal steps, so a drag of 45 points moves the pointer to 11.25, 22.5, 33.75 and then 45
    // points below the start.
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        mouse(row, QEvent::MouseMove, start + QPointF(0, dy * i / steps), Qt::LeftButton);
    // The release reports no held buttons, since the left one has just been let go.
    mouse(row, QEvent::MouseButtonRelease, start + QPointF(0, dy), Qt::NoButton);
}

} // namespace

// Each slot builds its own screen, so state carries between slots only through the shared prefs,
// toasts and theme.
class IdeaListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every slot: settings go to an isolated store, the layout is left to right,
    // and fonts are registered so text measures the same on every run. Motion is stepped, so
    // animations move only when a test advances them through `Stepping`.
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }

    // A click gives a row the keyboard without a ring, so that only the selection looks current;
    // Tab brings the ring. The rows are one Tab stop: Tab leaves the list and Shift+Tab comes
    // back to the selected row.
    void aClickedRowShowsNoRingAndATabbedOneDoes()
    {
        Rig rig;
        QVERIFY(test::showActive(*rig.view));
        // Lets the opening animations move on before the rows are read.
        Stepping::advanceMotion(1);
        const QList<IdeaRow *> rows = rig.list()->rows();
        QVERIFY(rows.size() >= 3);
        IdeaRow *a = rows.at(0);
        IdeaRow *b = rows.at(1);
        // Moves the pointer to the view's far corner so that no row is hovered, and settles the
        // motion. The grabbed images can then differ only by the focus look.
        const auto look = [&](IdeaRow *row) {
            QTest::mouseMove(rig.view.get(), QPoint(rig.view->width() - 4, rig.view->height() - 4));
            Stepping::advanceMotion(1);
            return row->grab().toImage();
        };
        // Clicking b gives it focus, yet its image matches the image after focus is cleared, so a
        // clicked row draws no ring.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(40, 15));
        QVERIFY(b->hasFocus());
        const QImage clicked = look(b);
        b->clearFocus();
        QCOMPARE(clicked, look(b));

        QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(40, 15));
        const QImage resting = look(a);
        // Tab from row a lands on the add row, not on b, because all rows share one Tab stop.
        test::pressKey(rig.view.get(), Qt::Key_Tab);
        QVERIFY(!b->hasFocus());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rig.list()->addRow()));
        // Shift+Tab comes back to a, the selected row. Its image now differs from the clicked one,
        // which is the ring.
        test::pressKey(rig.view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(a->hasFocus());
        QVERIFY(look(a) != resting);

        // Tab goes from row to row; the scrolled area around them, which shows nothing of its
        // own, is no stop.
        for (int i = 0; i < 60; ++i) {
            test::pressKey(rig.view.get(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != rig.list()->scrollArea());
            QVERIFY(QApplication::focusWidget() != SpaceViewProbe::detailView(rig.view.get())->scrollArea());
        }
    }

    void returnSendsTheTrimmedTitleAndLeavesTheFieldEmpty()
    {
        // A host room with no `_id` and the default five ideas; the new row's number counts on
        // from them, 5 + 1 = 6.
        Rig rig(parse(R"({"topic":"No id","currentUserRole":"host"})"));
        NewIdeaRow *row = rig.open();
        QVERIFY(row);
        QVERIFY(SpaceViewProbe::adding(rig.view.get()));
        QCOMPARE(row->number(), 6);
        // Only the ends are trimmed: the leading spaces and the trailing newline go, and the inner
        // double space is sent as typed.
        type(row, QStringLiteral("  Ship  it \n"));
        row->add();
        QCOMPARE(row->draft(), QString());
        const auto creates = rig.writes("ideas:create");
        QCOMPARE(creates.size(), 1);
        // The create asks for the server's answer; the later tests use that answer as the new
        // idea's id.
        QVERIFY(creates.first().wantsResult);
        const Args &args = creates.first().args;
        QCOMPARE(args.value(QStringLiteral("title")), ArgValue(QStringLiteral("Ship  it")));
        // A room without a string id sends the empty text.
        QCOMPARE(args.value(QStringLiteral("spaceId")), ArgValue(QString()));
        // Only the key's presence is checked here; the test with two creates shows each create
        // gets a different key.
        QVERIFY(args.contains(QStringLiteral("clientKey")));
    }

    // Both drafts are empty once trimmed, so they take the same path.
    void aBlankTitleClosesTheRowAndSendsNothing_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
    }
    // After a blank add, the new-idea row is gone and the plain add row is back in its place.
    void aBlankTitleClosesTheRowAndSendsNothing()
    {
        QFETCH(QString, draft);
        Rig rig;
        NewIdeaRow *row = rig.open();
        type(row, draft);
        row->add();
        QVERIFY(rig.writes("ideas:create").isEmpty());
        QVERIFY(!SpaceViewProbe::adding(rig.view.get()));
        QVERIFY(!rig.list()->newIdeaRow());
        QVERIFY(rig.list()->addRow());
    }

    // Escape discards the draft as well as closing the row: no create is sent for the half-typed
    // text.
    void escapeClosesWhateverTheFieldHolds()
    {
        Rig rig;
        NewIdeaRow *row = rig.open();
        type(row, QStringLiteral("half typed"));
        QTest::keyClick(row->field(), Qt::Key_Escape);
        QVERIFY(!SpaceViewProbe::adding(rig.view.get()));
        QVERIFY(rig.writes("ideas:create").isEmpty());
    }

    // The window is made active first, because focus changes only take effect in an active window.
    void leavingTheFieldClosesTheRowOnlyWhenItIsEmpty()
    {
        Rig rig;
        rig.view->activateWindow();
        QApplication::setActiveWindow(rig.view.get());
        NewIdeaRow *row = rig.open();
        row->field()->setFocus(Qt::OtherFocusReason);
        type(row, QStringLiteral("Kept"));
        // Focus leaves for row b while the field holds text, so the row stays open with its draft.
        rig.list()->row(QStringLiteral("b"))->setFocus(Qt::MouseFocusReason);
        // Any queued reaction to the focus change runs before the check, so a deferred close would
        // show up here.
        test::runQueuedWork();
        QVERIFY(SpaceViewProbe::adding(rig.view.get()));
        QCOMPARE(row->draft(), QStringLiteral("Kept"));
        row->field()->setFocus(Qt::MouseFocusReason);
        // Spaces alone count as empty, so this time leaving the field closes the row. `QTRY` polls
        // until that happens.
        type(row, QStringLiteral("  "));
        rig.list()->row(QStringLiteral("b"))->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!SpaceViewProbe::adding(rig.view.get()));
    }

    // The colours as painted, compared by value with the light palette: the row's dot (a disc, a
    // ring or nothing) and the tag's fill and ink.
    void statusColoursArePaintedByValue_data()
    {
        // The ring column is read only when a dot colour is set.
        QTest::addColumn<QString>("status");
        QTest::addColumn<quint32>("dot"); // 0: nothing painted
        QTest::addColumn<bool>("ring");
        QTest::addColumn<quint32>("tagFill");
        QTest::newRow("open") << "open" << quint32(0) << false << Tokens::light.fill;
        QTest::newRow("exploring") << "exploring" << Tokens::light.accent << true << Tokens::light.fill;
        QTest::newRow("decided") << "decided" << Tokens::light.outcome << false << Tokens::light.outcomeSoft;
        QTest::newRow("parked") << "parked" << Tokens::light.lineMid << false << Tokens::light.fill;
        // A status the palette does not name paints like open: no dot, and the plain fill on the
        // tag.
        QTest::newRow("unknown") << "archived" << quint32(0) << false << Tokens::light.fill;
    }

    void statusColoursArePaintedByValue()
    {
        QFETCH(QString, status);
        QFETCH(quint32, dot);
        QFETCH(bool, ring);
        QFETCH(quint32, tagFill);
        // The light theme is set explicitly, because the expected values come from
        // `Tokens::light`.
        Theme::shared()->setDark(false);
        constexpr int scale = 8;
        // Painting at eight times scale makes each point eight pixels wide, so a stroke covers
        // whole pixels and the sampled colours are exact.
        QImage image(StatusDot::kSide * scale, StatusDot::kSide * scale, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.scale(scale, scale);
            StatusDot::paint(p, QPointF(0, 0), status);
        }
        // The centre is solid for a disc and empty for a ring. The edge sample is four pixels,
        // half a point, in from the left at mid height, which falls inside a ring's stroke.
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        const QRgb edge = image.pixel(scale / 2, image.height() / 2); // inside a ring's stroke
        if (dot == 0) {
            QCOMPARE(qAlpha(centre), 0);
            QCOMPARE(qAlpha(edge), 0);
        } else if (ring) {
            QCOMPARE(qAlpha(centre), 0);
            QCOMPARE(QColor(edge).rgb(), Colors::rgb(dot).rgb());
        } else {
            QCOMPARE(QColor(centre).rgb(), Colors::rgb(dot).rgb());
        }

        // The tag is painted at four times scale into a canvas wide enough for the capsule.
        QImage tag(400, int(StatusTag::kHeight) * 4, QImage::Format_ARGB32);
        tag.fill(Qt::transparent);
        {
            QPainter p(&tag);
            p.scale(4, 4);
            StatusTag::paint(p, QRectF(QPointF(0, 0), StatusTag::size(QStringLiteral("Name"), false)), status,
                QStringLiteral("Name"), false);
        }
        // Inside the capsule, in the padding before the text.
        QCOMPARE(QColor(tag.pixel(int(StatusTag::kPadding * 4 / 2 + 8), tag.height() / 2)).rgb(),
            Colors::rgb(tagFill).rgb());
    }

    // Rows are kept by idea id. After abc becomes cxab, the widgets for c, a and b are reused at
    // their new places, and x gets a fresh row.
    void rowsFollowTheirIdeasThroughReorderAndInsert()
    {
        Rig rig(kEditorRoom, ideasOf("abc"));
        // `QPointer` would read null if a row were deleted, so a reused row compares equal only if
        // it truly survived.
        QHash<QString, QPointer<IdeaRow>> before;
        for (IdeaRow *row : rig.list()->rows())
            before.insert(row->ideaId(), row);
        rig.fake->push(QStringLiteral("ideas:getBySpace"), ideasOf("cxab"));
        const QList<IdeaRow *> &now = rig.list()->rows();
        QCOMPARE(now.size(), 4);
        const QString order = QStringLiteral("cxab");
        for (int i = 0; i < order.size(); ++i) {
            const QString id(order[i]);
            QCOMPARE(now[i]->ideaId(), id);
            QCOMPARE(now[i]->idea()[u"title"].toString(), QStringLiteral("Idea ") + id);
            // Numbers follow the new positions: c is 1, x is 2, a is 3 and b is 4.
            QCOMPARE(now[i]->number(), i + 1);
            if (before.contains(id))
                QCOMPARE(now[i], before.value(id).data());
        }
        QVERIFY(!before.values().contains(now[1]));
    }

    void everyReturnSendsItsOwnCreateWhileEarlierOnesAreOnTheirWay()
    {
        Rig rig;
        NewIdeaRow *row = rig.open();
        type(row, QStringLiteral("First"));
        // Return in the field adds the idea, just as `add` does; the row turns busy while the
        // create is pending.
        QTest::keyClick(row->field(), Qt::Key_Return);
        QVERIFY(row->busy());
        type(row, QStringLiteral("Second"));
        QTest::keyClick(row->field(), Qt::Key_Return);
        // Nothing answered yet (as when offline): both are sent, each with its own key.
        const auto creates = rig.writes("ideas:create");
        QCOMPARE(creates.size(), 2);
        QCOMPARE(creates.at(0).args.value(QStringLiteral("title")), ArgValue(QStringLiteral("First")));
        QCOMPARE(creates.at(1).args.value(QStringLiteral("title")), ArgValue(QStringLiteral("Second")));
        QVERIFY(creates.at(0).args.value(QStringLiteral("clientKey"))
            != creates.at(1).args.value(QStringLiteral("clientKey")));
        QCOMPARE(row->draft(), QString());
        // Both creates are pending, and the field emptied on each send.
        QCOMPARE(row->inFlight(), 2);

        // The first comes back selected; the second is refused and its title comes back into the
        // empty field; the row stays open throughout.
        rig.fake->resolveNext(JSON(QStringLiteral("n1")));
        QTRY_COMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional(QStringLiteral("n1")));
        QVERIFY(row->busy());
        // The second create fails. Its title goes back into the field, which is empty, the row is
        // no longer busy, and the failure toast is shown.
        rig.fake->failNext();
        QTRY_COMPARE(row->draft(), QStringLiteral("Second"));
        QVERIFY(!row->busy());
        QCOMPARE(Toasts::shared()->current()->message, t("t.space.addIdeaFailed"));
        QVERIFY(SpaceViewProbe::adding(rig.view.get()));
    }

    void aCreatedIdeaIsSelectedAndTheRowStaysOpen()
    {
        Rig rig;
        NewIdeaRow *row = rig.open();
        // Focus can only be checked in an active window, so the check passes either when the field
        // has focus or when the window is not active.
        QTRY_VERIFY(row->field()->hasFocus() || !rig.view->isActiveWindow());
        type(row, QStringLiteral("Fresh"));
        row->add();
        // The answer carries the new idea's id, which becomes the selection before the list has a
        // row for it.
        rig.fake->resolveNext(JSON(QStringLiteral("n1")));
        QTRY_COMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional(QStringLiteral("n1")));
        QCOMPARE(rig.list()->newIdeaRow(), row);
        QVERIFY(SpaceViewProbe::adding(rig.view.get()));
        QCOMPARE(row->draft(), QString());
        // The list shows the idea once the query brings it, selected.
        rig.fake->push(QStringLiteral("ideas:getBySpace"),
            parse(R"([{"_id":"a"},{"_id":"b"},{"_id":"n1","title":"Fresh"}])"));
        QVERIFY(rig.list()->row(QStringLiteral("n1"))->selected());
        QCOMPARE(row->number(), 4);
    }

    void aFailedCreateGivesTheTitleBack()
    {
        Rig rig;
        NewIdeaRow *row = rig.open();
        int failures = 0;
        // Counts failure toasts. The row is the connection's context, so Qt drops the lambda when
        // the row is destroyed, before the local counter goes out of scope.
        connect(Toasts::shared(), &Toasts::currentChanged, row, [&failures] {
            if (Toasts::shared()->current()
                && Toasts::shared()->current()->message == t("t.space.addIdeaFailed"))
                ++failures;
        });
        type(row, QStringLiteral("  Keep me "));
        // The field empties on send; the trimmed title "Keep me" is what gets restored on failure.
        row->add();
        QCOMPARE(row->draft(), QString());
        rig.fake->failNext();
        QTRY_COMPARE(row->draft(), QStringLiteral("Keep me"));
        QCOMPARE(failures, 1);
        QVERIFY(SpaceViewProbe::adding(rig.view.get()));
        QVERIFY(!row->busy());

        // Something typed meanwhile is not overwritten.
        row->add();
        type(row, QStringLiteral("Newer"));
        rig.fake->failNext();
        QTRY_COMPARE(failures, 2);
        QCOMPARE(row->draft(), QStringLiteral("Newer"));
    }

    void withoutAClientTheCreateFailsWithItsMessage()
    {
        Rig rig;
        NewIdeaRow *row = rig.open();
        // With the client gone, the create cannot reach a server. `QTRY` waits for the failure to
        // come back and restore the draft.
        rig.fake.disconnect();
        type(row, QStringLiteral("Offline"));
        row->add();
        QTRY_COMPARE(row->draft(), QStringLiteral("Offline"));
        QVERIFY(Toasts::shared()->current());
        QCOMPARE(Toasts::shared()->current()->message, t("t.space.addIdeaFailed"));
    }

    // The first two rows sit just either side of the point where b's drop turns from one place to
    // two. The argument names the idea the moved one now follows, or `beforeId` with the first
    // idea when it lands at the top. A drop that changes nothing sends no write, shown as an empty
    // argument.
    void draggingARowMovesItWhereItIsDropped_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("dy");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("argument");
        QTest::newRow("b down 45: one place") << "b" << 45.0 << "acbde"
                                              << R"({"afterId":"c","ideaId":"b"})";
        QTest::newRow("b down 47: two places") << "b" << 47.0 << "acdbe"
                                               << R"({"afterId":"d","ideaId":"b"})";
        QTest::newRow("d far up: the top") << "d" << -400.0 << "dabce"
                                           << R"({"beforeId":"a","ideaId":"d"})";
        QTest::newRow("e far down: stays last") << "e" << 400.0 << "abcde"
                                                << "";
        QTest::newRow("back where it started") << "c" << 10.0 << "abcde"
                                               << "";
    }
    void draggingARowMovesItWhereItIsDropped()
    {
        QFETCH(QString, id);
        QFETCH(double, dy);
        QFETCH(QString, order);
        QFETCH(QString, argument);
        Rig rig;
        IdeaRow *row = rig.list()->row(id);
        // `drag` ends with a release, so the list must have left its dragging state by the time it
        // returns.
        drag(row, dy);
        QVERIFY(!rig.list()->dragging());
        QCOMPARE(Idea::ids(SpaceViewProbe::shownIdeas(rig.view.get())).join(QString()), order);
        const auto moves = rig.writes("ideas:move");
        if (argument.isEmpty()) {
            QVERIFY(moves.isEmpty());
        } else {
            QCOMPARE(moves.size(), 1);
            // The argument bytes are compared exactly, so the key order and spelling of the write
            // are fixed.
            QCOMPARE(moves.first().argsJson, argument.toUtf8());
        }
        // The dragged idea is selected and the list has the keys.
        QCOMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional(id));
        QCOMPARE(rig.router.pane(), Pane::ideas);
    }

    void theDraggedRowLiftsAndTheOthersStepAside()
    {
        Rig rig;
        IdeaRow *b = rig.list()->row(QStringLiteral("b"));
        mouse(b, QEvent::MouseButtonPress, {40, 15}, Qt::LeftButton);
        // Under the 4-point threshold nothing lifts.
        mouse(b, QEvent::MouseMove, {40, 18}, Qt::LeftButton);
        QVERIFY(!rig.list()->dragging());
        // Sixty-two points down lifts b and carries it past c and d. Those two shift up 31 each to
        // take its place, e stays where it is, and b's own shift follows the pointer.
        mouse(b, QEvent::MouseMove, {40, 15 + 62}, Qt::LeftButton);
        QCOMPARE(rig.list()->dragging(), std::optional(QStringLiteral("b")));
        QVERIFY(b->lifted());
        // The held idea is selected on the next turn, after the lift's first frame.
        QTRY_COMPARE(SpaceViewProbe::selected(rig.view.get()), std::optional(QStringLiteral("b")));
        QCOMPARE(rig.list()->dragging(), std::optional(QStringLiteral("b")));
        QCOMPARE(rig.list()->row(QStringLiteral("c"))->shift().target(), -31.0);
        QCOMPARE(rig.list()->row(QStringLiteral("d"))->shift().target(), -31.0);
        QCOMPARE(rig.list()->row(QStringLiteral("e"))->shift().target(), 0.0);
        QCOMPARE(b->shift().target(), 62.0);
        // Releasing lowers b again. The row order it leaves is the subject of the test above.
        mouse(b, QEvent::MouseButtonRelease, {40, 15 + 62}, Qt::NoButton);
        QVERIFY(!b->lifted());
    }

    void noDragWithoutTheEditRightOrUnderAFilter()
    {
        // A commenter's drag sends no move, and the add control is neither shown nor made.
        Rig commenter(kCommenterRoom);
        drag(commenter.list()->row(QStringLiteral("b")), 62);
        QVERIFY(commenter.writes("ideas:move").isEmpty());
        QVERIFY(!commenter.list()->addButton()->isVisible());
        QVERIFY(!commenter.list()->addRow());

        // Seven ideas bring up the filter field. The filter "idea" matches every "Idea x" title,
        // yet any active filter turns reordering off.
        Rig filtered(kEditorRoom, ideasOf("abcdefg"));
        filtered.list()->setFilter(QStringLiteral("idea"));
        drag(filtered.list()->row(QStringLiteral("b")), 62);
        QVERIFY(filtered.writes("ideas:move").isEmpty());
    }

    void theFilterShowsFromSevenIdeasAndKeepsTheNumbers()
    {
        // Six ideas are one short of the seven needed for the filter field.
        Rig rig(kEditorRoom, parse(R"([{"_id":"a","title":"Pricing"},{"_id":"b","title":"Hiring"},
            {"_id":"c","title":"Road map"},{"_id":"d","title":"Launch"},{"_id":"e","title":"Docs"},
            {"_id":"f","title":"Support"}])"));
        QVERIFY(!rig.list()->filterField()->isVisible());
        QCOMPARE(rig.list()->countText(), QStringLiteral("6"));
        rig.fake->push(QStringLiteral("ideas:getBySpace"), parse(R"([{"_id":"a","title":"Pricing"},
            {"_id":"b","title":"Hiring"},{"_id":"c","title":"Road map"},{"_id":"d","title":"Launch"},
            {"_id":"e","title":"Docs"},{"_id":"f","title":"Support"},{"_id":"g","title":"Roadshow"}])"));
        QVERIFY(rig.list()->filterField()->isVisible());
        // A leading tab and capital letters still match "Road map" and "Roadshow", so the filter
        // ignores surrounding whitespace and case. Their numbers, 3 and 7, are their places in the
        // whole list.
        rig.list()->setFilter(QStringLiteral("\tROAD"));
        QCOMPARE(rig.list()->rows().size(), 2);
        QCOMPARE(rig.list()->rows().at(0)->number(), 3);
        QCOMPARE(rig.list()->rows().at(1)->number(), 7);
        // The count is the whole list's.
        QCOMPARE(rig.list()->countText(), QStringLiteral("7"));
        // Below seven ideas the field goes, and with it the filter: no idea hides for a cause the
        // user cannot see. The text stays, and filters again once the field is back.
        rig.fake->push(QStringLiteral("ideas:getBySpace"), parse(R"([{"_id":"a","title":"Pricing"},
            {"_id":"c","title":"Road map"},{"_id":"g","title":"Roadshow"}])"));
        QVERIFY(!rig.list()->filterField()->isVisible());
        QCOMPARE(rig.list()->rows().size(), 3);
        // With a, c and g left, the row at index 1 is "Road map", number 2. With the filter off,
        // all three rows show.
        QCOMPARE(rig.list()->rows().at(1)->number(), 2);
        QCOMPARE(rig.list()->countText(), QStringLiteral("3"));
        QCOMPARE(rig.list()->filter(), QStringLiteral("\tROAD"));
        // The new-idea row's number counts the whole list.
        QCOMPARE(rig.open()->number(), 4);
        rig.fake->push(QStringLiteral("ideas:getBySpace"), parse(R"([{"_id":"a","title":"Pricing"},
            {"_id":"b","title":"Hiring"},{"_id":"c","title":"Road map"},{"_id":"d","title":"Launch"},
            {"_id":"e","title":"Docs"},{"_id":"f","title":"Support"},{"_id":"g","title":"Roadshow"}])"));
        // The same seven ideas as before, so the kept text filters again to the two road titles.
        QVERIFY(rig.list()->filterField()->isVisible());
        QCOMPARE(rig.list()->rows().size(), 2);
    }

    void rowsSurviveLiveUpdatesAndFiltering()
    {
        Rig rig;
        IdeaRow *c = rig.list()->row(QStringLiteral("c"));
        // Under a filter, and with c moved to the top by a live update, the same widget is kept
        // and renumbered 1.
        rig.list()->setFilter(QStringLiteral("idea"));
        rig.fake->push(QStringLiteral("ideas:getBySpace"), ideasOf("cabde"));
        QCOMPARE(rig.list()->row(QStringLiteral("c")), c);
        QCOMPARE(c->number(), 1);
    }

    // A row repainted for a hover or a live update of another idea elides its title no more; a
    // new title is worked out once.
    void rowsKeepTheirElidedTitleAcrossRepaints()
    {
        Rig rig;
        IdeaRow *c = rig.list()->row(QStringLiteral("c"));
        // The first grab lays out c's title; after it, the count of shaped lines is the baseline.
        c->grab();
        const quint64 laidOut = UserTexts::ShapedLine::layouts();
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), c->mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(c, &enter);
        Stepping::advanceMotionFrames(0.1);
        c->grab();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(c, &leave);
        Stepping::advanceMotionFrames(0.5);
        // Only b is renamed, so repainting c must not shape its title again.
        rig.fake->push(QStringLiteral("ideas:getBySpace"),
            parse(R"([{"_id":"a","title":"Idea a"},{"_id":"b","title":"Renamed"},{"_id":"c","title":"Idea c"},
                {"_id":"d","title":"Idea d"},{"_id":"e","title":"Idea e"}])"));
        c->grab();
        QCOMPARE(UserTexts::ShapedLine::layouts(), laidOut);
        // Now c itself is renamed, which costs exactly one new layout on the next paint.
        rig.fake->push(QStringLiteral("ideas:getBySpace"),
            parse(
                R"([{"_id":"a","title":"Idea a"},{"_id":"b","title":"Renamed"},{"_id":"c","title":"Also renamed"},
                {"_id":"d","title":"Idea d"},{"_id":"e","title":"Idea e"}])"));
        QCOMPARE(rig.list()->row(QStringLiteral("c")), c);
        c->grab();
        QCOMPARE(UserTexts::ShapedLine::layouts(), laidOut + 1);
    }

    // A long list makes rows for the ideas in and near the view, the selected one wherever it is;
    // the others keep their room, so every row stands at its place and the list scrolls whole.
    void aLongListMakesRowsNearTheView()
    {
        // One thousand ideas with ids r0 to r999 and no titles.
        QByteArray many = "[";
        for (int i = 0; i < 1000; ++i)
            many += (i ? "," : "") + QByteArray("{\"_id\":\"r") + QByteArray::number(i) + "\"}";
        Rig rig(kEditorRoom, JSON::parse(many + "]").value());
        IdeaList *list = rig.list();
        // Far fewer rows than ideas are made; the count goes into the failure message if the check
        // fails.
        QVERIFY2(list->rows().size() < 200, qPrintable(QString::number(list->rows().size())));
        QVERIFY(!list->row(QStringLiteral("r700")));
        // A row counts as placed only if it exists, stands at the padding plus its index times the
        // pitch, and shows its index plus one as its number.
        const auto placed = [&](const QString &id, int index) {
            IdeaRow *row = list->row(id);
            return row && row->y() == IdeaList::kPadding + index * IdeaRow::kPitch
                && row->number() == index + 1;
        };
        QVERIFY(placed(QStringLiteral("r0"), 0));
        // The content keeps room for all 1000 ideas, so the scroll bar spans the whole list even
        // though most rows are unmade.
        QVERIFY(list->scrollArea()->widget()->height() > 1000 * IdeaRow::kPitch);

        // The selection far down: its row is made, current and scrolled to; the rows around it follow.
        SpaceViewProbe::setSelected(rig.view.get(), QStringLiteral("r700"));
        QVERIFY(placed(QStringLiteral("r700"), 700));
        QCOMPARE(list->currentRow(), list->row(QStringLiteral("r700")));
        // The motion lets the scroll to r700 settle, so the rows around it are made.
        Stepping::advanceMotionFrames(0.3);
        QVERIFY(placed(QStringLiteral("r705"), 705));
        QVERIFY(list->rows().size() < 250);

        // A live update keeps the rows made, by id: one idea fewer above moves them up a place.
        QPointer<IdeaRow> kept = list->row(QStringLiteral("r705"));
        // The same ids without r0. Every idea below moves up one place, so r705 now stands at
        // index 704 in the same widget.
        QByteArray fewer = "[";
        for (int i = 1; i < 1000; ++i)
            fewer += (i > 1 ? "," : "") + QByteArray("{\"_id\":\"r") + QByteArray::number(i) + "\"}";
        rig.fake->push(QStringLiteral("ideas:getBySpace"), JSON::parse(fewer + "]").value());
        Stepping::advanceMotionFrames(1.0);
        QCOMPARE(list->row(QStringLiteral("r705")), kept.data());
        QVERIFY(placed(QStringLiteral("r705"), 704));
    }

    // Rows are made for the ideas the view shows and a few beyond each edge: a short scroll makes
    // none, a longer one makes those it comes to and lets go of those it left, and a taller view
    // gets its rows at once.
    void rowsFollowTheViewWithAFewToSpare()
    {
        QByteArray many = "[";
        for (int i = 0; i < 1000; ++i)
            many += (i ? "," : "") + QByteArray("{\"_id\":\"r") + QByteArray::number(i) + "\"}";
        Rig rig(kEditorRoom, JSON::parse(many + "]").value());
        IdeaList *list = rig.list();
        QScrollArea *scroll = list->scrollArea();
        QScrollBar *bar = scroll->verticalScrollBar();
        // Waits until layout has given the viewport a real height before any row arithmetic.
        QTRY_VERIFY(scroll->viewport()->height() > 100);
        // The places the view shows now, and whether each has its row, at its place.
        const auto shownMade = [&] {
            // For example, scrolled to the padding plus ten pitches, the top is ten pitches and
            // the first place shown is index 10. `last` is the place under the viewport's bottom
            // pixel, capped at 999.
            const int top = std::max(0, bar->value() - IdeaList::kPadding);
            const int first = top / IdeaRow::kPitch;
            const int last = std::min(999, (top + scroll->viewport()->height() - 1) / IdeaRow::kPitch);
            for (int i = first; i <= last; ++i) {
                IdeaRow *row = list->row(QStringLiteral("r%1").arg(i));
                if (!row || row->y() != IdeaList::kPadding + i * IdeaRow::kPitch)
                    return false;
            }
            // Besides the places shown, at least `kMadeLeast` places past the last one must
            // already have their row.
            return list->row(QStringLiteral("r%1").arg(std::min(999, last + IdeaList::kMadeLeast)))
                != nullptr;
        };
        const auto spare
            = [&] { return scroll->viewport()->height() / IdeaRow::kPitch + 2 + 2 * IdeaList::kMadeMargin; };
        QVERIFY(shownMade());
        QVERIFY2(list->rows().size() <= spare(), qPrintable(QString::number(list->rows().size())));

        // A scroll of two pitches stays within the margin already made, so `rowsMade` must not
        // grow.
        const int made = list->rowsMade();
        bar->setValue(bar->value() + 2 * IdeaRow::kPitch);
        QVERIFY(shownMade());
        QCOMPARE(list->rowsMade(), made);

        // Jumping to place 300 makes the rows it reaches and lets go of those left behind, such as
        // r1.
        bar->setValue(300 * IdeaRow::kPitch);
        QVERIFY(shownMade());
        QVERIFY(!list->row(QStringLiteral("r1")));
        QVERIFY(list->rows().size() <= spare() + 1); // the selection's row stays, far above
        QVERIFY(list->row(QStringLiteral("r0")));
        // Scrolling back three viewport heights lands on places whose rows were let go of, so they
        // must be made again.
        bar->setValue(bar->value() - 3 * scroll->viewport()->height());
        QVERIFY(shownMade());

        // A taller window shows more places at once. `QTRY` waits for the new viewport height, and
        // the rows must then be there.
        rig.view->resize(900, 1000);
        QTRY_VERIFY(scroll->viewport()->height() > 800);
        QVERIFY(shownMade());
    }

    void theSelectedRowIsScrolledIntoView()
    {
        // Sixty ideas, enough to scroll. The text is left without its closing bracket so that an
        // extra idea can be appended later.
        QByteArray many = "[";
        for (int i = 0; i < 60; ++i)
            many += (i ? "," : "") + QByteArray("{\"_id\":\"r") + QByteArray::number(i) + "\"}";
        Rig rig(kEditorRoom, JSON::parse(many + "]").value());
        QScrollArea *scroll = rig.list()->scrollArea();
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        // A row counts as shown only when its whole rectangle, mapped into the viewport, lies
        // inside it.
        const auto shown = [&](const QString &id) {
            const QRect r(
                rig.list()->row(id)->mapTo(scroll->viewport(), QPoint(0, 0)), rig.list()->row(id)->size());
            return scroll->viewport()->rect().contains(r);
        };
        SpaceViewProbe::setSelected(rig.view.get(), QStringLiteral("r50"));
        Stepping::advanceMotionFrames(0.2);
        QVERIFY(shown(QStringLiteral("r50")));
        // An idea selected before the list brings it is scrolled to once it arrives.
        SpaceViewProbe::setSelected(rig.view.get(), QStringLiteral("r0"));
        Stepping::advanceMotionFrames(0.2);
        // n is selected before any idea has that id. The push adds it at the end of the sixty,
        // closing the bracket, and the list scrolls to it once it arrives.
        SpaceViewProbe::setSelected(rig.view.get(), QStringLiteral("new"));
        rig.fake->push(QStringLiteral("ideas:getBySpace"),
            JSON::parse(many + ",{\"_id\":\"new\",\"title\":\"Fresh\"}]").value());
        Stepping::advanceMotionFrames(0.2);
        QVERIFY(shown(QStringLiteral("new")));
    }

    void theMenuSetsAStatusThroughTheServer()
    {
        Rig rig;
        // An editor's menu has twelve items; index 3 sets decided, and index 7 moves the idea
        // down.
        const MenuItems items = rig.list()->menuFor(QStringLiteral("c"));
        QCOMPARE(items.size(), 12);
        items.at(3).action(); // decided
        const auto writes = rig.writes("ideas:setStatus");
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().argsJson, QByteArray(R"({"ideaId":"c","status":"decided"})"));
        // Nothing changes before the list says so.
        QCOMPARE(Idea::status(rig.list()->row(QStringLiteral("c"))->idea()), QStringLiteral("open"));
        // Move down goes through the screen's reorder.
        items.at(7).action();
        // Moving c down one place swaps it with d.
        QCOMPARE(
            Idea::ids(SpaceViewProbe::shownIdeas(rig.view.get())).join(QString()), QStringLiteral("abdce"));
        // A commenter's menu is the link alone.
        Rig commenter(kCommenterRoom);
        QCOMPARE(commenter.list()->menuFor(QStringLiteral("c")).size(), 1);
    }

    void theBarShowsTheRoomOnceItIsThere()
    {
        // A bare screen with no toasts and no command sink, so the bar can be seen before any room
        // arrives.
        TestObjects own;
        FakeBackend::Installed fake;
        Router router;
        SpaceView view(QStringLiteral("s1"),
            own.objects({.router = &router, .prefs = Prefs::shared(), .backend = fake.backend()}));
        view.resize(900, 600);
        view.show();
        // Before the room arrives, the title shows its skeleton and the actions are hidden.
        QVERIFY(SpaceViewProbe::titleGroup(&view)->skeleton()->isVisible());
        QVERIFY(!SpaceViewProbe::actions(&view)->isVisible());
        fake->push(QStringLiteral("spaces:getById"),
            parse(R"({"_id":"s1","topic":"Launch","isLocked":true,"currentUserRole":"editor",
                "participants":[{"name":"Ada"},{"name":"Lin"}]})"));
        QVERIFY(!SpaceViewProbe::titleGroup(&view)->skeleton()->isVisible());
        QVERIFY(SpaceViewProbe::titleGroup(&view)->locked());
        QCOMPARE(SpaceViewProbe::titleGroup(&view)->topic(), QStringLiteral("Launch"));
        QVERIFY(SpaceViewProbe::actions(&view)->isVisible());
        // One avatar per participant: two names give two avatars.
        QCOMPARE(SpaceViewProbe::actions(&view)->people()->avatars().size(), 2);
        QCOMPARE(SpaceViewProbe::actions(&view)->shareButton()->text(), t("t.space.share"));
        // A lock flag that is not the bool true shows no lock.
        fake->push(
            QStringLiteral("spaces:getById"), parse(R"({"_id":"s1","topic":"Launch","isLocked":"true"})"));
        QVERIFY(!SpaceViewProbe::titleGroup(&view)->locked());
        // No access: the placeholder again and nothing at the end.
        fake->push(QStringLiteral("spaces:getById"), JSON());
        QVERIFY(SpaceViewProbe::titleGroup(&view)->skeleton()->isVisible());
        QVERIFY(!SpaceViewProbe::actions(&view)->isVisible());
    }

    // The topic is the user's text, cut to what one line can show before it is measured or drawn,
    // with its marks capped as every other text's.
    void theBarBudgetsTheTopic()
    {
        TestObjects own;
        FakeBackend::Installed fake;
        Router router;
        SpaceView view(QStringLiteral("s1"),
            own.objects({.router = &router, .prefs = Prefs::shared(), .backend = fake.backend()}));
        view.resize(900, 600);
        view.show();
        // A room holding only an id and a topic.
        const auto room = [](const QString &topic) {
            return JSON::object(
                {{QStringLiteral("_id"), JSON("s1")}, {QStringLiteral("topic"), JSON(topic)}});
        };
        // The topic is about a million characters long. It is cut to a line's budget before it is
        // measured, so the size hint stays small.
        fake->push(QStringLiteral("spaces:getById"), room(QStringLiteral("lorem ipsum ").repeated(90000)));
        QVERIFY(SpaceViewProbe::titleGroup(&view)->topic().startsWith(QStringLiteral("lorem ipsum lorem")));
        QVERIFY(TextBudget::graphemes(SpaceViewProbe::titleGroup(&view)->topic())
            <= TextBudget::kLineGraphemes + 1);
        QVERIFY(SpaceViewProbe::titleGroup(&view)->sizeHint().width() < 20000);
        // One base letter with ten thousand combining accents. Its marks are capped at
        // `kMarksPerBase`, and the accessible name is the same cut text.
        fake->push(QStringLiteral("spaces:getById"), room("e" + QString(10000, QChar(0x0301))));
        QCOMPARE(SpaceViewProbe::titleGroup(&view)->topic(),
            "e" + QString(TextBudget::kMarksPerBase, QChar(0x0301)));
        QCOMPARE(
            SpaceViewProbe::titleGroup(&view)->accessibleName(), SpaceViewProbe::titleGroup(&view)->topic());
        // Paints once with the cut topics.
        view.repaint();
    }

    void theSearchButtonOpensThePalette()
    {
        Rig rig;
        // The search button opens the palette as a modal in the router.
        SpaceViewProbe::actions(rig.view.get())->searchButton()->click();
        QVERIFY(rig.router.modal());
        QCOMPARE(rig.router.modal()->kind(), Modal::Kind::palette);
    }
};

// Creates the application and runs every private slot. The moc include is needed because the
// `Q_OBJECT` class is declared in this .cpp file.
QTEST_MAIN(IdeaListTest)
#include "tst_idealist.moc"
