// The poll, pros-and-cons, checklist, decision, link and timer bodies: what each derives from its
// record, the writes their clicks send while the screen waits for the record to change, which
// addresses a link opens, and the timer count against a stepped clock.
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Support/PollRowProbe.h"
#include "Support/SessionRig.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Support/Waits.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/ChecklistBody.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Blocks/DecisionBody.h"
#include "Tarnu/Blocks/LinkBody.h"
#include "Tarnu/Blocks/PollBody.h"
#include "Tarnu/Blocks/PollRow.h"
#include "Tarnu/Blocks/ProsConsBody.h"
#include "Tarnu/Blocks/TimerBody.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"

#include <QAccessible>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace tarnu;
using namespace tarnu::test;

namespace {

// Checks what the block bodies derive from their records and how they behave when clicked, updated
// live and shown. parsed, withContent and t build records and expected texts; parsed stops the
// whole run with qFatal when a fixture is not valid JSON. signIn builds a SessionRig over a
// FakeBackend, and objects() hands its session and backend, with the shared prefs and toasts, to
// each body. blockWrites keeps only the backend's recorded mutations outside "users:", so clicks
// are judged by what they send while the screen keeps showing the record's state. cleanup drops
// the rig after every case, and pure helpers such as Poll::tally, Checklist::progress and
// Timer::format are checked without any widget.
JSON parsed(const char *text)
{
    const auto value = JSON::parse(QByteArray(text));
    if (!value)
        qFatal("fixture is not JSON: %s", text);
    return *value;
}

// A record with the fixed id "b1", the given type and the parsed content, and no author or
// creation time.
JSON withContent(const char *type, const char *content)
{
    return JSON::object(
        {{u"_id"_qs, u"b1"_qs}, {u"type"_qs, QString::fromLatin1(type)}, {u"content"_qs, parsed(content)}});
}

// Reads the text for key from the shared prefs' current copy, so expected titles follow the
// language in force rather than a literal in the file.
QString t(const char16_t *key)
{
    return Prefs::shared()->copy()[key];
}

// May comment but neither edit nor decide. Commenting is the right that enables poll votes and
// checklist toggles below, as pollRowsDisabledWhenClosedOrNoRight and
// checklistWithoutRightIsDisabled show.
const BlockRights kMember {.canEdit = false, .canComment = true, .canDecide = false};

} // namespace

class BodiesTest : public QObject {
    Q_OBJECT
    mutable TestObjects own;

    // Null until signIn, in which case objects() passes no session and no backend.
    std::unique_ptr<SessionRig> m_rig;

    // Each call builds a fresh Objects bundle, so a body made after signIn sees the rig's session
    // and backend.
    Objects objects() const
    {
        return own.objects({.session = m_rig ? m_rig->session.get() : nullptr,
            .prefs = Prefs::shared(),
            .toasts = Toasts::shared(),
            .backend = m_rig ? &m_rig->slot : nullptr});
    }

    // Waits until the profile sync has been sent and no mutation is pending, so every write
    // counted afterwards comes from the body under test.
    void signIn(const JSON &me = parsed(R"({"_id":"u1","name":"Ada"})"))
    {
        m_rig = std::make_unique<SessionRig>();
        m_rig->signIn();
        m_rig->pushMe(me);
        QTRY_VERIFY(!m_rig->backend->mutations(u"users:syncCurrentUserProfile"_qs).isEmpty());
        QCOMPARE(m_rig->backend->pendingMutationCount(), 0);
    }

    // Writes are kept in the order the backend recorded them, so index 0 is the first click's
    // write.
    QList<FakeBackend::MutationRecord> blockWrites() const
    {
        QList<FakeBackend::MutationRecord> writes;
        for (const auto &m : m_rig->backend->mutations()) {
            if (!m.name.startsWith(u"users:"))
                writes << m;
        }
        return writes;
    }

private Q_SLOTS:
    void cleanup()
    {
        // The rig is dropped before runAction is called on the shared toasts, which outlive every
        // case.
        m_rig.reset();
        Toasts::shared()->runAction();
    }

    // ---- Poll ----------------------------------------------------------------------------------

    void pollTally_data()
    {
        QTest::addColumn<JSON>("content");
        QTest::addColumn<QList<qsizetype>>("counts");
        QTest::addColumn<QList<double>>("shares");
        QTest::addColumn<QList<bool>>("leading");
        QTest::addColumn<QList<bool>>("mine");
        QTest::addColumn<bool>("open");
        // With no options at all every list is empty, and a poll with no status counts as open.
        QTest::newRow("no options") << parsed(R"({"question":"Q"})") << QList<qsizetype> {}
                                    << QList<double> {} << QList<bool> {} << QList<bool> {} << true;
        // Missing and empty vote lists both count 0. With no vote anywhere no option leads, even
        // though all are tied at 0.
        QTest::newRow("no votes: no bar, no leader")
            << parsed(R"({"options":[{"id":1},{"id":2,"votes":[]}]})") << QList<qsizetype> {0, 0}
            << QList<double> {0, 0} << QList<bool> {false, false} << QList<bool> {false, false} << true;
        // One vote in all gives that option a share of 1 / 1 = 1, and it leads.
        QTest::newRow("one vote fills its row")
            << parsed(R"({"options":[{"id":1,"votes":["u9"]},{"id":2}]})") << QList<qsizetype> {1, 0}
            << QList<double> {1, 0} << QList<bool> {true, false} << QList<bool> {false, false} << true;
        // Every entry counts, the number 7 included, so there are 5 votes: shares 2/5, 2/5, 1/5,
        // and both options with 2 lead. The bare string is an option with no votes, only the first
        // list holds u1, and "Closed" in capitals leaves the poll open.
        QTest::newRow("tie for the lead, every entry counts")
            << parsed(R"({"options":[{"votes":["u1",7]},{"votes":["a","b"]},{"votes":["c"]},"bare"],
                "status":"Closed"})")
            << QList<qsizetype> {2, 2, 1, 0} << QList<double> {0.4, 0.4, 0.2, 0}
            << QList<bool> {true, true, false, false} << QList<bool> {true, false, false, false} << true;
        // Only the exact lowercase "closed" closes the poll.
        QTest::newRow("closed") << parsed(R"({"options":[{"votes":["u1"]}],"status":"closed"})")
                                << QList<qsizetype> {1} << QList<double> {1} << QList<bool> {true}
                                << QList<bool> {true} << false;
        // A votes value that is a string counts nothing, and a status that is a number leaves the
        // poll open.
        QTest::newRow("votes not an array")
            << parsed(R"({"options":[{"votes":"u1"}],"status":7})") << QList<qsizetype> {0}
            << QList<double> {0} << QList<bool> {false} << QList<bool> {false} << true;
    }

    void pollTally()
    {
        QFETCH(JSON, content);
        QFETCH(QList<qsizetype>, counts);
        QFETCH(QList<double>, shares);
        QFETCH(QList<bool>, leading);
        QFETCH(QList<bool>, mine);
        QFETCH(bool, open);
        // Tallied against user id "u1", which decides each option's mine flag.
        const Poll::Tally tally = Poll::tally(content, u"u1"_qs);
        QCOMPARE(tally.options.size(), counts.size());
        // The denominator is at least 1 even when no one has voted, so shares of 0 come out as 0 /
        // 1 and not as a division by zero.
        QVERIFY(tally.denominator >= 1);
        for (qsizetype i = 0; i < counts.size(); ++i) {
            QCOMPARE(tally.options[i].count, counts[i]);
            // Shares are fractions such as 0.4, so they are compared within 1e-9 rather than
            // exactly.
            QVERIFY(std::abs(tally.options[i].share - shares[i]) < 1e-9);
            QCOMPARE(tally.options[i].leading, leading[i]);
            QCOMPARE(tally.options[i].mine, mine[i]);
        }
        QCOMPARE(tally.open, open);
    }

    void pollEmptyIdMatchesNoVote()
    {
        // A user whose record has no id yet is in no list, not even one holding a non-text entry.
        const Poll::Tally tally = Poll::tally(parsed(R"({"options":[{"votes":[7,""]}]})"), QString());
        QVERIFY(!tally.options[0].mine);
    }

    void pollVoteSendsTheOppositeOfTheMark()
    {
        signIn();
        const JSON block = withContent("poll",
            R"({"question":"Which day?","options":[{"id":1,"text":"Mon","votes":["u1"]},
                {"id":2.7,"text":"Tue","votes":["u2"]},{"id":1e30,"text":"Never"}]})");
        // Mon holds u1's vote, so its row starts ticked and marked; Tue shows its single vote as
        // the count "1".
        PollBody body(block, kMember, objects());
        QCOMPARE(body.rows().size(), 3);
        QVERIFY(PollRowProbe::markShown(body.rows()[0]));
        QVERIFY(body.rows()[0]->isChecked());
        QCOMPARE(PollRowProbe::countText(body.rows()[1]), u"1"_qs);
        // The ticked state is written once, by the record: a click never flips it and back.
        QSignalSpy toggled(body.rows()[0], &QAbstractButton::toggled);
        // Clicking the user's own option sends on:false, and clicking another sends on:true: the
        // opposite of what the record marks.
        body.rows()[0]->click();
        body.rows()[1]->click();
        // An option whose id is beyond a whole number sends nothing and does not stop.
        body.rows()[2]->click();
        // Three clicks and two writes: the 1e30 option sent nothing.
        QTRY_COMPARE(blockWrites().size(), 2);
        QCOMPARE(blockWrites()[0].args, (Args {{"blockId", "b1"}, {"optionId", 1.0}, {"on", false}}));
        // Tue's id 2.7 is sent as the whole number 2.
        QCOMPARE(blockWrites()[1].args, (Args {{"blockId", "b1"}, {"optionId", 2.0}, {"on", true}}));
        // Nothing changed on screen: the marks are the record's until it changes.
        QVERIFY(body.rows()[0]->isChecked());
        QVERIFY(!body.rows()[1]->isChecked());
        QVERIFY(!PollRowProbe::markShown(body.rows()[1]));

        // The live record arrives: rows stay the same widgets, their bars move to the new shares.
        PollRow *first = body.rows()[0];
        // The new record moves u1's vote from Mon to Tue, leaving Mon with none and Tue with two.
        body.setBlock(withContent("poll",
            R"({"question":"Which day?","options":[{"id":1,"text":"Mon","votes":[]},
                {"id":2.7,"text":"Tue","votes":["u2","u1"]},{"id":1e30,"text":"Never"}]})"));
        // Rows are matched to options and reused, not rebuilt.
        QCOMPARE(body.rows()[0], first);
        QVERIFY(!first->isChecked());
        // The single toggle comes from the record changing; the clicks before it flipped nothing.
        QCOMPARE(toggled.count(), 1);
        QVERIFY(PollRowProbe::markShown(body.rows()[1]));
        // Tue now holds both votes, so its bar aims at 2 / 2 = 1, while Mon's aims at 0.
        QCOMPARE(PollRowProbe::barTarget(body.rows()[1]), 1.0);
        QCOMPARE(PollRowProbe::barTarget(first), 0.0);
        // The bar's drawn share moves toward its target over time, so it is waited for rather than
        // read at once.
        QTRY_COMPARE(PollRowProbe::barShare(first), 0.0);
    }

    void pollRowsDisabledWhenClosedOrNoRight_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("canComment");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("open, may comment") << u"open"_qs << true << true;
        QTest::newRow("closed") << u"closed"_qs << true << false;
        // The status is compared by case, so "CLOSED" leaves the poll open.
        QTest::newRow("other case is open") << u"CLOSED"_qs << true << true;
        QTest::newRow("no right to comment") << u"open"_qs << false << false;
    }

    void pollRowsDisabledWhenClosedOrNoRight()
    {
        QFETCH(QString, status);
        QFETCH(bool, canComment);
        QFETCH(bool, enabled);
        signIn();
        JSON content = parsed(R"({"options":[{"id":1,"text":"A","votes":["u1"]}]})");
        const JSON block = JSON::object({{u"_id"_qs, u"b1"_qs}, {u"type"_qs, u"poll"_qs},
            {u"content"_qs, JSON::object({{u"options"_qs, content["options"]}, {u"status"_qs, status}})}});
        // The right to comment alone decides whether the rows are enabled; decide is not given.
        PollBody body(block, {.canEdit = false, .canComment = canComment}, objects());
        QCOMPARE(body.rows()[0]->isEnabled(), enabled);
        // The mark and count still show.
        QVERIFY(PollRowProbe::markShown(body.rows()[0]));
        // Both a click and a direct vote(0) are tried, so a disabled row is shown to block both
        // paths; when the row is enabled, at least one write arrives once queued work has run.
        body.rows()[0]->click();
        body.vote(0);
        test::runQueuedWork();
        QCOMPARE(blockWrites().isEmpty(), !enabled);
    }

    void pollRowOutlineIsOneRoundedStroke_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<bool>("mine");
        QTest::newRow("column width") << 1100 << 1.0 << false;
        QTest::newRow("column width, the user's") << 1100 << 1.0 << true;
        QTest::newRow("column width, double ratio") << 1100 << 2.0 << false;
        QTest::newRow("odd width, fractional ratio") << 517 << 1.5 << true;
        QTest::newRow("narrow") << 60 << 1.0 << false;
    }

    // However the outline is drawn, it is the one antialiased rounded stroke, pixel for pixel.
    void pollRowOutlineIsOneRoundedStroke()
    {
        QFETCH(int, width);
        QFETCH(qreal, dpr);
        QFETCH(bool, mine);
        // The row is never shown; setOption with Animate::No puts the bar at its final state so
        // the image can be drawn at once.
        PollRow row;
        Poll::Option option;
        option.text = u"A"_qs;
        option.mine = mine;
        row.setOption(option, u"0"_qs, Animate::No);
        row.resize(width, 36);
        // The image is sized in device pixels and given the same ratio, so painting in logical
        // coordinates covers it at every ratio in the data.
        QImage drawn(QSize(width, 36) * dpr, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(dpr);
        drawn.fill(QColor(246, 244, 240));
        // Both the untouched copy and the reference start from the same filled background as the
        // rendered row.
        const QImage plain = drawn.copy();
        QImage stroked = drawn.copy();
        row.render(&drawn, {}, {}, QWidget::RenderFlags());
        {
            QPainter p(&stroked);
            p.setRenderHint(QPainter::Antialiasing);
            // The reference is a 1-pixel antialiased stroke, in the strong line colour for the
            // user's option and the plain one otherwise. It is inset by half a pixel so the line
            // falls inside the image, with corners of radius 8.5.
            p.setPen(QPen(Kit::color(mine ? &ColorScheme::lineStrong : &ColorScheme::line), 1));
            p.drawRoundedRect(QRectF(0, 0, width, 36).adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
        }
        // Proves the reference drew something, so the pixel comparison below cannot pass on two
        // untouched images.
        QVERIFY(stroked != plain);
        // The row must match the reference pixel for pixel, at every width and ratio in the data.
        QCOMPARE(drawn, stroked);
    }

    // ---- Pros and cons -------------------------------------------------------------------------

    void prosConsTitles_data()
    {
        QTest::addColumn<JSON>("content");
        QTest::addColumn<QString>("pros");
        QTest::addColumn<QString>("cons");
        QTest::addColumn<QStringList>("prosPoints");
        // With no labels object both titles fall back to the copy's "for" and "against" texts.
        QTest::newRow("no labels") << parsed(R"({"pros":[{"text":"Fast"}]})") << t(u"blocks.tradeoffs.for")
                                   << t(u"blocks.tradeoffs.against") << QStringList {u"Fast"_qs};
        // An empty string is kept as an empty title rather than replaced; only the missing cons
        // label falls back.
        QTest::newRow("empty pros label, no cons label") << parsed(R"({"labels":{"pros":""}})") << QString()
                                                         << t(u"blocks.tradeoffs.against") << QStringList {};
        // A label that is not a string falls back to the copy text, while the string beside it is
        // used as given.
        QTest::newRow("label not a text") << parsed(R"({"labels":{"pros":3,"cons":"Risks"}})")
                                          << t(u"blocks.tradeoffs.for") << u"Risks"_qs << QStringList {};
        // A bare string point keeps its place in the list with empty text; a cons value that is an
        // object is not checked here.
        QTest::newRow("bare string point")
            << parsed(R"({"pros":["loose",{"text":"ok"}],"cons":{}})") << t(u"blocks.tradeoffs.for")
            << t(u"blocks.tradeoffs.against") << QStringList {QString(), u"ok"_qs};
    }

    void prosConsTitles()
    {
        QFETCH(JSON, content);
        QFETCH(QString, pros);
        QFETCH(QString, cons);
        QFETCH(QStringList, prosPoints);
        const JSON block
            = JSON::object({{u"_id"_qs, u"b"_qs}, {u"type"_qs, u"pros-cons"_qs}, {u"content"_qs, content}});
        // The pros-and-cons body takes no rights, only the objects.
        ProsConsBody body(block, objects());
        QCOMPARE(body.prosColumn()->title(), pros);
        QCOMPARE(body.consColumn()->title(), cons);
        QCOMPARE(body.prosColumn()->points(), prosPoints);
    }

    void prosConsColumnsKeepEqualWidths()
    {
        ProsConsBody body(
            withContent("pros-cons",
                R"({"pros":[],"cons":[{"text":"A rather long point that wraps over several lines of the column"}]})"),
            objects());
        body.resize(400, 200);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        // Only the cons column holds a long wrapping point, yet the two columns stay within one
        // pixel of each other's width.
        QVERIFY(std::abs(body.prosColumn()->width() - body.consColumn()->width()) <= 1);
    }

    // ---- Checklist -----------------------------------------------------------------------------

    void checklistProgress_data()
    {
        QTest::addColumn<JSON>("content");
        QTest::addColumn<qsizetype>("done");
        QTest::addColumn<qsizetype>("total");
        QTest::addColumn<QList<bool>>("doneItems");
        // An empty content object gives no items and 0 of 0.
        QTest::newRow("none") << parsed(R"({})") << qsizetype(0) << qsizetype(0) << QList<bool> {};
        // An item is done when its status is exactly "done" or checked is the boolean true; status
        // wins over checked false. The string "true", the bare string and "Done" in capitals are
        // not done, and the bare string still counts toward the total of 5.
        QTest::newRow("status or checked")
            << parsed(R"({"items":[{"status":"done","checked":false},{"checked":true},
                {"checked":"true","status":"todo"},"bare",{"status":"Done"}]})")
            << qsizetype(2) << qsizetype(5) << QList<bool> {true, true, false, false, false};
        // An items value that is an object counts nothing.
        QTest::newRow("items not an array")
            << parsed(R"({"items":{"a":1}})") << qsizetype(0) << qsizetype(0) << QList<bool> {};
    }

    void checklistProgress()
    {
        QFETCH(JSON, content);
        QFETCH(qsizetype, done);
        QFETCH(qsizetype, total);
        QFETCH(QList<bool>, doneItems);
        const Checklist::Progress p = Checklist::progress(content);
        QCOMPARE(p.done, done);
        QCOMPARE(p.total, total);
        // Only the items listed in the data are compared; extra entries in p.items are not
        // checked.
        for (qsizetype i = 0; i < doneItems.size(); ++i)
            QCOMPARE(p.items[i].done, doneItems[i]);
    }

    void checklistShowsAndToggles()
    {
        signIn();
        ChecklistBody body(withContent("checklist",
                               R"({"title":"Launch","items":[{"id":1,"text":"Docs","status":"done"},
                                  {"id":2,"text":"Tests","checked":false}]})"),
            kMember, objects());
        // The title shows because the record has one.
        QVERIFY(!body.titleView()->isHidden());
        // The progress line fills the copy's template with done = 1 and total = 2.
        QCOMPARE(body.progressView()->text(),
            Copy::fill(t(u"blocks.meta.progress"), {{u"done"_qs, u"1"_qs}, {u"total"_qs, u"2"_qs}}));
        ChecklistRow *docs = body.rows()[0];
        QVERIFY(docs->struck());
        // The done item is struck and drawn with the filled check circle; the open one uses a
        // plain circle.
        QCOMPARE(docs->symbol(), u"checkmark.circle.fill"_qs);
        QVERIFY(!body.rows()[1]->struck());
        QCOMPARE(body.rows()[1]->symbol(), u"circle"_qs);
        // A done item and an open one send the same toggle; nothing changes until the record does.
        QSignalSpy toggled(docs, &QAbstractButton::toggled);
        docs->click();
        body.rows()[1]->click();
        QTRY_COMPARE(blockWrites().size(), 2);
        // Both rows send the same mutation with only their item id, whether the item was done or
        // open.
        QCOMPARE(blockWrites()[0].name, u"blocks:toggleChecklistItem"_qs);
        // Item ids arrive as JSON numbers, so they are sent as doubles.
        QCOMPARE(blockWrites()[0].args, (Args {{"blockId", "b1"}, {"itemId", 1.0}}));
        QCOMPARE(blockWrites()[1].args, (Args {{"blockId", "b1"}, {"itemId", 2.0}}));
        QVERIFY(docs->isChecked());
        QVERIFY(!body.rows()[1]->isChecked());
        QCOMPARE(toggled.count(), 0);

        // The new record reverses both items and drops the title.
        body.setBlock(withContent("checklist", R"({"items":[{"id":1,"text":"Docs","status":"todo"},
                                  {"id":2,"text":"Tests","checked":true}]})"));
        // The same row widget is reused for the item with the same id.
        QCOMPARE(body.rows()[0], docs);
        QVERIFY(!docs->struck());
        QVERIFY(body.rows()[1]->struck());
        // Without a title the progress stands alone.
        QVERIFY(body.titleView()->isHidden());
    }

    void rowsALiveUpdateAddsShowInOrderAndKeepTheFocus()
    {
        signIn();
        // Builds the items text for ids 1 to count, each with the text "Item i".
        const auto items = [](int count) {
            QStringList list;
            for (int i = 1; i <= count; ++i)
                list << QStringLiteral("{\"id\":%1,\"text\":\"Item %1\"}").arg(i);
            return QStringLiteral("{\"items\":[%1]}").arg(list.join(u',')).toUtf8();
        };
        ChecklistBody body(withContent("checklist", items(2).constData()), kMember, objects());
        body.resize(600, 400);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        // A real mouse click gives the second row keyboard focus, which the update below must not
        // take away.
        QTest::mouseClick(body.rows()[1], Qt::LeftButton);
        QVERIFY(body.rows()[1]->hasFocus());
        // Many new rows come a turn's worth at a time, shown together and laid out after, in the
        // items' order; the focused row stays as it was meanwhile.
        body.setBlock(withContent("checklist", items(40).constData()));
        // Right after setBlock only one turn's worth of new rows, kElementRowsPerTurn, has been
        // added; the rest follow on later turns.
        QCOMPARE(body.rows().size(), 2 + kElementRowsPerTurn);
        QVERIFY(body.rows()[1]->hasFocus());
        // Waits for the remaining turns to add every row.
        QTRY_COMPARE(body.rows().size(), 40);
        // New rows may be positioned after they are added, so the last row's place is waited for.
        QTRY_VERIFY(body.rows()[39]->geometry().top() > body.rows()[38]->geometry().top());
        for (int i = 0; i < body.rows().size(); ++i) {
            QVERIFY(body.rows()[i]->isVisible());
            QCOMPARE(body.rows()[i]->labelText(), QStringLiteral("Item %1").arg(i + 1));
            if (i > 0)
                QVERIFY(body.rows()[i]->geometry().top() >= body.rows()[i - 1]->geometry().bottom());
        }
        QVERIFY(body.rows()[1]->hasFocus());
        // Tab from the focused row reaches the next row, so the focus chain follows the items'
        // order.
        QTest::keyClick(body.rows()[1], Qt::Key_Tab);
        QVERIFY(body.rows()[2]->hasFocus());
    }

    // A list far longer than any the client writes is counted over several turns: until every
    // entry is counted the rows stay as they were, and a newer record arriving meanwhile is the
    // one that shows, counted over all its entries.
    void longListsAreCountedOverTurns()
    {
        signIn();
        // About two and a half turns' worth of entries, so counting one record takes more than one
        // turn.
        const qsizetype n = kElementsCountedPerTurn * 5 / 2;
        // The first option has `first` votes; the last, far past the rows drawn, leads with 3.
        const auto poll = [n](int first) {
            // Option i has id i + 1 and text "o"; the first option gets votes "v0" up to
            // "v(first−1)", the last gets "x", "y", "z", and every other option has none.
            QByteArray text = R"({"question":"Q","options":[)";
            for (qsizetype i = 0; i < n; ++i) {
                QByteArray votes;
                if (i == 0) {
                    for (int v = 0; v < first; ++v)
                        votes += (v ? ",\"v" : "\"v") + QByteArray::number(v) + '"';
                } else if (i == n - 1) {
                    votes = R"("x","y","z")";
                }
                text += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i + 1)
                    + R"(,"text":"o","votes":[)" + votes + "]}";
            }
            return withContent("poll", (text + "]}").constData());
        };
        PollBody body(poll(1), kMember, objects());
        // Nothing shows straight after construction: the first count has not finished.
        QVERIFY(body.rows().isEmpty());
        // However many options there are, only kMaxElementRows rows are made.
        QTRY_COMPARE(body.rows().size(), kMaxElementRows);
        QCOMPARE(PollRowProbe::countText(body.rows()[0]), u"1"_qs);
        // 1 of the 4 votes gives the first option 0.25; the last option's 3 lead.
        QCOMPARE(body.rows()[0]->option().share, 0.25);
        QVERIFY(!body.rows()[0]->option().leading);

        PollRow *first = body.rows()[0];
        // The first record is shown; poll(2) starts a new count, and until it ends the first row
        // still reads 1.
        body.setBlock(poll(2));
        QCOMPARE(PollRowProbe::countText(first), u"1"_qs);
        // One turn into that count, poll(7) arrives and replaces it, so the 2 is never shown.
        QVERIFY(test::passTurns(1, kElementTurnMs));
        body.setBlock(poll(7));
        QTRY_COMPARE(PollRowProbe::countText(first), u"7"_qs);
        // 7 of 7 + 3 = 10 votes gives 0.7, and now the first option leads.
        QCOMPARE(first->option().share, 0.7);
        QVERIFY(first->option().leading);
        // The turns the dropped count had left go by without a trace.
        QVERIFY(test::passTurns(4, kElementTurnMs));
        QCOMPARE(PollRowProbe::countText(first), u"7"_qs);
        QCOMPARE(body.rows()[0], first);

        // Builds a checklist of the same length whose items alternate checked and unchecked,
        // starting with a checked one.
        QByteArray items = R"({"title":"All","items":[)";
        for (qsizetype i = 0; i < n; ++i)
            items += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i + 1)
                + R"(,"text":"r","checked":)" + (i % 2 ? "false" : "true") + "}";
        ChecklistBody checklist(withContent("checklist", (items + "]}").constData()), kMember, objects());
        // Until every item is counted, neither rows nor the progress text show.
        QVERIFY(checklist.rows().isEmpty());
        QVERIFY(checklist.progressView()->text().isEmpty());
        const Copy copy = Prefs::shared()->copy();
        // The numbers in the progress text are formatted by the copy, as the body shows them.
        QTRY_COMPARE(checklist.progressView()->text(),
            Copy::fill(copy[u"blocks.meta.progress"],
                {{u"done"_qs, copy.number(n / 2)}, {u"total"_qs, copy.number(n)}}));
        QTRY_COMPARE(checklist.rows().size(), kMaxElementRows);
    }

    void rowsKeepTheirWidgetAndFocusByIdWhenAnEntryComesBefore_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("tabs"); // Tab presses from the field before the body to the row
        QTest::addColumn<int>("focusedAfter"); // where the focused row's entry is in the new record
        // Two tabs focus Tue, the second option; Sun is inserted before it, so Tue ends at index
        // 2.
        QTest::newRow("poll option inserted before")
            << QByteArray("poll")
            << QByteArray(R"({"question":"Day?","options":[{"id":1,"text":"Mon"},{"id":2,"text":"Tue"},
                {"id":3,"text":"Wed"}]})")
            << QByteArray(R"({"question":"Day?","options":[{"id":1,"text":"Mon"},{"id":9,"text":"Sun"},
                {"id":2,"text":"Tue"},{"id":3,"text":"Wed"}]})")
            << 2 << 2;
        // One tab focuses Mon; Sun is inserted first, so Mon ends at index 1.
        QTest::newRow("poll option inserted first")
            << QByteArray("poll")
            << QByteArray(R"({"question":"Day?","options":[{"id":1,"text":"Mon"},{"id":2,"text":"Tue"}]})")
            << QByteArray(R"({"question":"Day?","options":[{"id":9,"text":"Sun"},{"id":1,"text":"Mon"},
                {"id":2,"text":"Tue"}]})")
            << 1 << 1;
        // Two tabs focus "Tests", id 2; the new record puts Ship and Plan before Docs, so Tests
        // ends last, at index 3.
        QTest::newRow("checklist items reordered")
            << QByteArray("checklist")
            << QByteArray(
                   R"({"items":[{"id":1,"text":"Docs"},{"id":2,"text":"Tests"},{"id":3,"text":"Ship"}]})")
            << QByteArray(R"({"items":[{"id":3,"text":"Ship"},{"id":7,"text":"Plan"},{"id":1,"text":"Docs"},
                {"id":2,"text":"Tests"}]})")
            << 2 << 3;
    }

    void rowsKeepTheirWidgetAndFocusByIdWhenAnEntryComesBefore()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, tabs);
        QFETCH(int, focusedAfter);
        signIn();
        // The default window, and a column as narrow as the smallest window leaves one.
        for (const QSize size : {QSize(1180, 780), QSize(320, 480)}) {
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            auto *first = new QLineEdit;
            layout->addWidget(first);
            // Held as a BlockBody so the steps below serve both kinds of body.
            BlockBody *body = type == "poll"
                ? static_cast<BlockBody *>(
                    new PollBody(withContent("poll", before.constData()), kMember, objects()))
                : new ChecklistBody(withContent("checklist", before.constData()), kMember, objects());
            layout->addWidget(body);
            auto *last = new QLineEdit;
            layout->addWidget(last);
            layout->addStretch(1);
            // Returns the body's current rows as buttons, read again after every change.
            const auto rowsOf = [&] {
                QList<QAbstractButton *> list;
                if (auto *poll = qobject_cast<PollBody *>(body))
                    list.append(QList<QAbstractButton *>(poll->rows().begin(), poll->rows().end()));
                else
                    for (ChecklistRow *row : qobject_cast<ChecklistBody *>(body)->rows())
                        list.append(row);
                return list;
            };
            window.resize(size);
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTest::mouseClick(first, Qt::LeftButton);
            QVERIFY(first->hasFocus());
            // Each Tab from the field before the body lands on the next row, so after `tabs`
            // presses the focus is on row tabs − 1.
            for (int i = 0; i < tabs; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QAbstractButton *focused = rowsOf()[tabs - 1];
            QVERIFY(focused->hasFocus());
            const QString label = focused->accessibleName();

            // The live record brings an entry before the focused one: the row stays the same
            // widget, keeps the keys, moves down, and Tab goes on in the order the rows are read.
            body->setBlock(withContent(type.constData(), after.constData()));
            // Each after record holds the before record's entries plus one, so the row count is
            // the before record's id count plus one: 3 + 1 = 4 in the first row.
            QCOMPARE(rowsOf().size(), before.count("\"id\"") + 1);
            QCOMPARE(rowsOf()[focusedAfter], focused);
            QCOMPARE(focused->accessibleName(), label);
            QVERIFY(focused->hasFocus());
            // The moved row must sit wholly below the row now before it, which can take a layout
            // pass.
            QTRY_VERIFY(rowsOf()[focusedAfter - 1]->geometry().bottom() < focused->geometry().top());
            // Backtab and Tab step to the row before and back, proving the focus order follows the
            // new reading order.
            QTest::keyClick(focused, Qt::Key_Backtab);
            QVERIFY(rowsOf()[focusedAfter - 1]->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(focused->hasFocus());
            // Skipped when the focused row is now the last, as in the reordered checklist.
            if (focusedAfter + 1 < rowsOf().size()) {
                QTest::keyClick(focused, Qt::Key_Tab);
                QVERIFY(rowsOf()[focusedAfter + 1]->hasFocus());
            }
            // The rows, new ones too, sit between the widgets around the body.
            QTest::mouseClick(last, Qt::LeftButton);
            for (qsizetype i = rowsOf().size() - 1; i >= 0; --i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                QVERIFY(rowsOf()[i]->hasFocus());
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QVERIFY(first->hasFocus());
        }
    }

    void aRenameByAPeerRenamesTheRowForScreenReaders_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        // The item with id 2 is renamed from Ship to Launch.
        QTest::newRow("checklist item")
            << QByteArray("checklist")
            << QByteArray(R"({"items":[{"id":1,"text":"Docs"},{"id":2,"text":"Ship"}]})")
            << QByteArray(R"({"items":[{"id":1,"text":"Docs"},{"id":2,"text":"Launch"}]})") << u"Ship"_qs
            << u"Launch"_qs;
        QTest::newRow("poll option")
            << QByteArray("poll")
            << QByteArray(R"({"question":"Day?","options":[{"id":1,"text":"Mon"},{"id":2,"text":"Tue"}]})")
            << QByteArray(R"({"question":"Day?","options":[{"id":1,"text":"Monday"},{"id":2,"text":"Tue"}]})")
            << u"Mon"_qs << u"Monday"_qs;
        QTest::newRow("pros-cons point")
            << QByteArray("pros-cons")
            << QByteArray(R"({"pros":[{"text":"Fast"}],"cons":[{"text":"Costly"}]})")
            << QByteArray(R"({"pros":[{"text":"Fast"}],"cons":[{"text":"Cheap"}]})") << u"Costly"_qs
            << u"Cheap"_qs;
    }

    // Rows keep their widget across live updates, so a name given when the row was made must follow
    // the record.
    void aRenameByAPeerRenamesTheRowForScreenReaders()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        signIn();
        std::unique_ptr<BlockBody> body;
        if (type == "poll")
            body = std::make_unique<PollBody>(withContent("poll", before.constData()), kMember, objects());
        else if (type == "checklist")
            body = std::make_unique<ChecklistBody>(
                withContent("checklist", before.constData()), kMember, objects());
        else
            body = std::make_unique<ProsConsBody>(withContent("pros-cons", before.constData()), objects());
        // Poll and checklist bodies list their rows; pros-and-cons points are found as UserText
        // children.
        const auto rows = [&] {
            QWidgetList list;
            if (auto *poll = qobject_cast<PollBody *>(body.get()))
                list.append(QWidgetList(poll->rows().begin(), poll->rows().end()));
            else if (auto *checklist = qobject_cast<ChecklistBody *>(body.get()))
                list.append(QWidgetList(checklist->rows().begin(), checklist->rows().end()));
            else
                for (UserText *point : body->findChildren<UserText *>())
                    list.append(point);
            return list;
        };
        // Returns the first row whose accessible name equals name, or null.
        const auto named = [&](const QString &name) -> QWidget * {
            for (QWidget *row : rows()) {
                if (QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name) == name)
                    return row;
            }
            return nullptr;
        };
        body->resize(400, 300);
        body->show();
        QVERIFY(QTest::qWaitForWindowExposed(body.get()));
        QWidget *row = named(oldName);
        QVERIFY(row);

        body->setBlock(withContent(type.constData(), after.constData()));
        // The renamed entry keeps its widget, its accessible name follows the new text, and no row
        // keeps the old name.
        QVERIFY(rows().contains(row));
        QCOMPARE(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name), newName);
        QVERIFY(!named(oldName));
    }

    void checklistWithoutRightIsDisabled()
    {
        signIn();
        ChecklistBody body(
            withContent("checklist", R"({"items":[{"id":1,"text":"A","checked":true}]})"), {}, objects());
        QVERIFY(!body.rows()[0]->isEnabled());
        QVERIFY(body.rows()[0]->struck());
        // A direct toggle(0) sends nothing either, once queued work has run.
        body.toggle(0);
        test::runQueuedWork();
        QVERIFY(blockWrites().isEmpty());
    }

    // ---- Decision ------------------------------------------------------------------------------

    void decisionRights_data()
    {
        QTest::addColumn<JSON>("room");
        QTest::addColumn<bool>("canDecide");
        // Only the exact role "host" may decide: locking makes no difference, a boolean isTrashed
        // true takes the right away, and the string "true" does not.
        QTest::newRow("host") << parsed(R"({"currentUserRole":"host"})") << true;
        QTest::newRow("host, locked") << parsed(R"({"currentUserRole":"host","isLocked":true})") << true;
        QTest::newRow("host, trashed") << parsed(R"({"currentUserRole":"host","isTrashed":true})") << false;
        QTest::newRow("host, trash flag a text")
            << parsed(R"({"currentUserRole":"host","isTrashed":"true"})") << true;
        QTest::newRow("editor") << parsed(R"({"currentUserRole":"editor"})") << false;
        QTest::newRow("commenter") << parsed(R"({"currentUserRole":"commenter"})") << false;
        QTest::newRow("Host in other case") << parsed(R"({"currentUserRole":"Host"})") << false;
        // An empty room gives no right to decide.
        QTest::newRow("no room") << JSON() << false;
    }

    void decisionRights()
    {
        QFETCH(JSON, room);
        QFETCH(bool, canDecide);
        // The decide button shows exactly when the rights allow deciding.
        QCOMPARE(BlockRights::of(room).canDecide, canDecide);
        DecisionBody body(
            withContent("highlight", R"({"text":"Ship Thursday"})"), BlockRights::of(room), objects());
        QCOMPARE(!body.decideButton()->isHidden(), canDecide);
    }

    void decisionButtonFollowsStatus_data()
    {
        QTest::addColumn<JSON>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("write");
        // With no status the decision is a draft, so the button finalizes it.
        QTest::newRow("no status") << parsed(R"({"text":"Go"})") << t(u"blocks.decision.finalize") << true
                                   << u"blocks:finalizeDecision"_qs;
        // Only the exact lowercase "final" counts as final; its button reopens.
        QTest::newRow("final") << parsed(R"({"text":"Go","status":"final"})") << t(u"blocks.decision.reopen")
                               << true << u"blocks:reopenDecision"_qs;
        QTest::newRow("Final in other case is a draft")
            << parsed(R"({"text":"Go","status":"Final"})") << t(u"blocks.decision.finalize") << true
            << u"blocks:finalizeDecision"_qs;
        // With empty or missing text the button is disabled and a click sends nothing, draft or
        // final.
        QTest::newRow("empty draft") << parsed(R"({"text":""})") << t(u"blocks.decision.finalize") << false
                                     << QString();
        QTest::newRow("empty final") << parsed(R"({"status":"final"})") << t(u"blocks.decision.reopen")
                                     << false << QString();
    }

    void decisionButtonFollowsStatus()
    {
        QFETCH(JSON, content);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        QFETCH(QString, write);
        signIn();
        const JSON block
            = JSON::object({{u"_id"_qs, u"d1"_qs}, {u"type"_qs, u"highlight"_qs}, {u"content"_qs, content}});
        // Only the right to decide is given here.
        DecisionBody body(block, {.canDecide = true}, objects());
        QCOMPARE(body.decideButton()->text(), title);
        QCOMPARE(body.decideButton()->isEnabled(), enabled);
        // Both a click and a direct decide() are tried; with the button enabled each sends one
        // write, hence two below.
        body.decideButton()->click();
        body.decide();
        if (write.isEmpty()) {
            test::runQueuedWork();
            QVERIFY(blockWrites().isEmpty());
            return;
        }
        // The first write carries only the block id, under the mutation for the record's current
        // state.
        QTRY_COMPARE(blockWrites().size(), 2);
        QCOMPARE(blockWrites()[0].name, write);
        QCOMPARE(blockWrites()[0].args, (Args {{"blockId", "d1"}}));
        // The button keeps the record's state until the record changes.
        QCOMPARE(body.decideButton()->text(), title);
    }

    void decisionRationaleTakesNoRoomWhenEmpty()
    {
        DecisionBody body(
            withContent("highlight", R"({"text":"Go","rationale":""})"), {.canDecide = true}, objects());
        // An empty rationale is hidden rather than shown as a blank line.
        QVERIFY(body.rationaleView()->isHidden());
        // The new record's rationale makes the view show, with its text.
        body.setBlock(withContent("highlight", R"({"text":"Go","rationale":"Because","status":"final"})"));
        QVERIFY(!body.rationaleView()->isHidden());
        QCOMPARE(body.rationaleView()->text(), u"Because"_qs);
    }

    // ---- Link ----------------------------------------------------------------------------------

    void linkRow_data()
    {
        QTest::addColumn<JSON>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("opens");
        // Without a title, the host stands in as the title; the query string plays no part.
        QTest::newRow("web address, no title") << parsed("{\"url\":\"https://example.com/a?b=1\"}")
                                               << u"example.com"_qs << u"example.com"_qs << true;
        QTest::newRow("titled") << parsed("{\"url\":\"http://example.org\",\"title\":\"Plan\"}") << u"Plan"_qs
                                << u"example.org"_qs << true;
        // A host with non-ASCII letters is shown in its ASCII-encoded form, as both title and
        // host.
        QTest::newRow("international host, encoded form")
            << parsed("{\"url\":\"https://bücher.de/\"}") << u"xn--bcher-kva.de"_qs << u"xn--bcher-kva.de"_qs
            << true;
        // Text that is no address is shown as the title, with no host, and a click opens nothing.
        QTest::newRow("not an address")
            << parsed(R"({"url":"not a link"})") << u"not a link"_qs << QString() << false;
        QTest::newRow("nothing") << parsed(R"({})") << QString() << QString() << false;
        // A file address keeps its title but shows no host and is not opened.
        QTest::newRow("file address shows, never opens")
            << parsed("{\"url\":\"file:///etc/passwd\",\"title\":\"Notes\"}") << u"Notes"_qs << QString()
            << false;
        // A host is shown, but the smb scheme is not opened; among these rows only http and https
        // open.
        QTest::newRow("custom scheme with a host never opens")
            << parsed("{\"url\":\"smb://server/share\"}") << u"server"_qs << u"server"_qs << false;
        // The whole script text is shown as the title, with no host, and it is not opened.
        QTest::newRow("script never opens")
            << parsed("{\"url\":\"javascript:alert(1)\"}") << u"javascript:alert(1)"_qs << QString() << false;
    }

    void linkRow()
    {
        QFETCH(JSON, content);
        QFETCH(QString, title);
        QFETCH(QString, host);
        QFETCH(bool, opens);
        const JSON block
            = JSON::object({{u"_id"_qs, u"l"_qs}, {u"type"_qs, u"link"_qs}, {u"content"_qs, content}});
        // The link body needs only the record.
        LinkBody body(block);
        QList<QUrl> opened;
        // Clicks are collected in opened, so the rows can check what a click would open.
        body.setOpener([&](const QUrl &url) { opened << url; });
        QCOMPARE(body.titleText(), title);
        QCOMPARE(body.hostText(), host);
        QCOMPARE(body.button()->accessibleName(), title);
        body.button()->click();
        QCOMPARE(opened.size(), opens ? 1 : 0);
        // What opens is the address exactly as the record gives it.
        if (opens)
            QCOMPARE(opened[0], QUrl(content["url"].toString()));
    }

    // ---- Timer ---------------------------------------------------------------------------------

    void timerCount_data()
    {
        // A fixed "now" in milliseconds since the epoch, so every row computes against the same
        // instant.
        const double now = 1.7e12;
        QTest::addColumn<JSON>("content");
        QTest::addColumn<double>("nowMs");
        QTest::addColumn<QString>("shown");
        // With no content the count shows the default 5:00.
        QTest::newRow("no content") << JSON() << now << u"5:00"_qs;
        // 90.5 s is shown as 1:30: part seconds are dropped.
        QTest::newRow("running, 90.5 s ahead")
            << JSON::object({{u"status"_qs, u"running"_qs}, {u"endsAt"_qs, now + 90500}}) << now
            << u"1:30"_qs;
        // An end in the past is shown as 0:00, not as a negative time.
        QTest::newRow("running, ended")
            << JSON::object({{u"status"_qs, u"running"_qs}, {u"endsAt"_qs, now - 5000}}) << now << u"0:00"_qs;
        // A running timer whose endsAt is not a number falls back to remainingMs, 61 s = 1:01,
        // ahead of durationMs.
        QTest::newRow("running without endsAt uses remaining")
            << parsed(R"({"status":"running","endsAt":"soon","remainingMs":61000,"durationMs":1})") << now
            << u"1:01"_qs;
        // Not running, the stored remainingMs is used and endsAt is not.
        QTest::newRow("stopped, remaining wins over endsAt")
            << parsed(R"({"status":"paused","endsAt":1,"remainingMs":61000})") << now << u"1:01"_qs;
        // With only a duration, 59.9 s shows as 0:59.
        QTest::newRow("duration") << parsed(R"({"durationMs":59900})") << now << u"0:59"_qs;
        // Minutes are not carried into hours: 3 600 s reads 60:00.
        QTest::newRow("an hour is sixty minutes")
            << parsed(R"({"remainingMs":3600000})") << now << u"60:00"_qs;
        // A negative remaining time is shown as 0:00.
        QTest::newRow("negative") << parsed(R"({"remainingMs":-4000})") << now << u"0:00"_qs;
        // A value too large for a 64-bit count is shown as 0:00.
        QTest::newRow("beyond 64 bits") << parsed(R"({"remainingMs":1e300})") << now << u"0:00"_qs;
        // 1e308 − (−1.7e308) overflows the double range to infinity, which shows as 0:00.
        QTest::newRow("running, end beyond range")
            << parsed(R"({"status":"running","endsAt":1e308})") << -1.7e308 << u"0:00"_qs;
        // A status that is not text counts as not running, so remainingMs gives 0:01.
        QTest::newRow("status not a text")
            << parsed(R"({"status":1,"remainingMs":1000})") << now << u"0:01"_qs;
    }

    void timerCount()
    {
        QFETCH(JSON, content);
        QFETCH(double, nowMs);
        QFETCH(QString, shown);
        // remainingSeconds reads the record against nowMs; format turns the seconds into minutes
        // and seconds.
        QCOMPARE(Timer::format(Timer::remainingSeconds(content, nowMs)), shown);
    }

    void timerFormatEdges()
    {
        // Infinity, NaN and 1e19, which lies beyond the signed 64-bit range, all show 0:00.
        QCOMPARE(Timer::format(std::numeric_limits<double>::infinity()), u"0:00"_qs);
        QCOMPARE(Timer::format(std::numeric_limits<double>::quiet_NaN()), u"0:00"_qs);
        QCOMPARE(Timer::format(1e19), u"0:00"_qs);
        // 0.99 s rounds down to 0:00; 6000 s is 100 minutes, shown as 100:00.
        QCOMPARE(Timer::format(0.99), u"0:00"_qs);
        QCOMPARE(Timer::format(6000), u"100:00"_qs);
    }

    void runningTimerCountsDownOnlyWhileShown()
    {
        const double now = 1.7e12;
        // The body reads its time from this clock, which moves only when advanced, so every tick
        // here is exact.
        auto clock = std::make_shared<SteppedClock>();
        clock->setWallNow(QDateTime::fromMSecsSinceEpoch(qint64(now), Qt::UTC));
        const JSON block = JSON::object({{u"_id"_qs, u"t"_qs}, {u"type"_qs, u"timer"_qs},
            {u"content"_qs,
                JSON::object({{u"title"_qs, u"Break"_qs}, {u"status"_qs, u"running"_qs},
                    {u"endsAt"_qs, now + 2500}})}});
        TimerBody body(block, clock);
        // 2.5 s ahead shows 0:02 even before the body is shown.
        QCOMPARE(body.countText(), u"0:02"_qs);
        QVERIFY(!body.ticking()); // not shown yet
        body.resize(200, 100);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        // Ticking starts once the body is exposed.
        QVERIFY(body.ticking());
        clock->advance(1.0); // one tick of the once-a-second redraw
        QCOMPARE(body.countText(), u"0:01"_qs);
        // Past the end the count stops at 0:00.
        clock->advance(5.0);
        QCOMPARE(body.countText(), u"0:00"_qs);
        // Hiding stops the ticks.
        body.hide();
        QVERIFY(!body.ticking());
        // A stopped timer shows the same value at every tick, so it never wakes the client.
        body.setBlock(withContent("timer", R"({"status":"stopped","remainingMs":61000})"));
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        QCOMPARE(body.countText(), u"1:01"_qs);
        // The stopped timer shows its stored remaining time yet does not tick.
        QVERIFY(!body.ticking());
    }

    // A tick draws the digits that changed, not the whole count; a count that grows or shrinks is
    // drawn again whole, at its new width.
    void timerTickRedrawsOnlyTheChangedDigits()
    {
        const double now = 1.7e12;
        auto clock = std::make_shared<SteppedClock>();
        clock->setWallNow(QDateTime::fromMSecsSinceEpoch(qint64(now), Qt::UTC));
        // 600.5 s ahead shows 10:00.
        const JSON block = JSON::object({{u"_id"_qs, u"t"_qs}, {u"type"_qs, u"timer"_qs},
            {u"content"_qs, JSON::object({{u"status"_qs, u"running"_qs}, {u"endsAt"_qs, now + 600500}})}});
        TimerBody body(block, clock);
        body.resize(300, 100);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        // The count is a child TimerCount, whose own paint events are watched.
        auto *count = body.findChild<TimerCount *>();
        QVERIFY(count);
        // Records the rectangle of each paint event on the count and returns false, so the paint
        // still goes through.
        struct Paints : QObject {
            QList<QRect> rects;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    rects << static_cast<QPaintEvent *>(e)->rect();
                return false;
            }
        } paints;
        count->installEventFilter(&paints);
        QCOMPARE(body.countText(), u"10:00"_qs);
        clock->advance(1.0);
        QCOMPARE(body.countText(), u"9:59"_qs); // one digit fewer: all of it
        QTRY_VERIFY(!paints.rects.isEmpty());
        // Going from five characters to four changes the width, so the whole count is repainted.
        QCOMPARE(paints.rects.last(), count->rect());
        paints.rects.clear();
        clock->advance(1.0);
        QCOMPARE(body.countText(), u"9:58"_qs); // the last digit only
        QTRY_VERIFY(!paints.rects.isEmpty());
        const QRect last = paints.rects.last();
        // Going from 9:59 to 9:58 repaints less than a third of the count, reaching its right edge
        // to within 2 px, where the last digit sits.
        QVERIFY2(last.width() < count->width() / 3, qPrintable(QString::number(last.width())));
        QVERIFY(last.right() >= count->width() - 2);
    }

    void timerSleepsWhenMinimised()
    {
        const double now = 1.7e12;
        auto clock = std::make_shared<SteppedClock>();
        clock->setWallNow(QDateTime::fromMSecsSinceEpoch(qint64(now), Qt::UTC));
        TimerBody body(JSON::object({{u"_id"_qs, u"t"_qs}, {u"type"_qs, u"timer"_qs},
                           {u"content"_qs,
                               JSON::object({{u"status"_qs, u"running"_qs}, {u"endsAt"_qs, now + 600000}})}}),
            clock);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        QVERIFY(body.ticking());
        body.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(body.isMinimized());
        // tick() is called directly once the window is minimised; it stops the ticking rather than
        // counting on.
        body.tick();
        QVERIFY(!body.ticking());
    }

    // Scrolled out of its scroll area's view the count sleeps, though the body is still "visible";
    // scrolled back, it is brought up to date and counts on.
    void timerSleepsScrolledOutOfView()
    {
        const double now = 1.7e12;
        auto clock = std::make_shared<SteppedClock>();
        clock->setWallNow(QDateTime::fromMSecsSinceEpoch(qint64(now), Qt::UTC));
        QScrollArea area;
        area.resize(240, 120);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *timer = new TimerBody(
            JSON::object({{u"_id"_qs, u"t"_qs}, {u"type"_qs, u"timer"_qs},
                {u"content"_qs,
                    JSON::object({{u"status"_qs, u"running"_qs}, {u"endsAt"_qs, now + 600000}})}}),
            clock);
        column->addWidget(timer);
        // The 2000 px spacer under the timer lets the area scroll it fully out of the viewport.
        column->addSpacing(2000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Ticking begins after the area is exposed, so it is waited for.
        QTRY_VERIFY(timer->ticking());

        // At the bottom of the scroll range the timer lies outside the viewport, yet its isVisible
        // stays true.
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        QVERIFY(timer->isVisible());
        // The next tick sees the timer is out of view and stops.
        timer->tick();
        QVERIFY(!timer->ticking());
        const QString asleep = timer->countText();

        // Five seconds pass while asleep; scrolled back, the timer ticks again and the count has
        // moved on from the value frozen at sleep.
        clock->advance(5.0);
        area.verticalScrollBar()->setValue(0);
        QTRY_VERIFY(timer->ticking());
        QVERIFY(timer->countText() != asleep);
    }

    void timerCountIsLeftToRightInArabic()
    {
        TimerBody body(withContent("timer", R"({"remainingMs":90000})"));
        // The direction is set on the body; the count inside keeps left to right.
        body.setLayoutDirection(Qt::RightToLeft);
        const auto counts = body.findChildren<TimerCount *>();
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts[0]->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(counts[0]->text(), u"1:30"_qs);
        // Digits in cells of one width: the count does not change width as the digits change.
        counts[0]->setText(u"1:11"_qs);
        // The widths are equal for 1:11 and 8:88 because every digit takes a cell of one width.
        const int ones = counts[0]->sizeHint().width();
        counts[0]->setText(u"8:88"_qs);
        QCOMPARE(counts[0]->sizeHint().width(), ones);
    }

    // ---- The card's factory --------------------------------------------------------------------

    // Where each body's parts sit in a right-to-left layout: what leads in English (the pros, a
    // link's symbol, an answer's avatar, a poll option's label, a checklist item's box, the decide
    // button) sits at the right.
    void partsSitMirroredRightToLeft()
    {
        signIn();
        // Lays a body out right to left at 420 × 260, shows it and waits for it to be exposed.
        const auto shown = [](QWidget &w) {
            w.setLayoutDirection(Qt::RightToLeft);
            w.resize(420, 260);
            w.show();
            return QTest::qWaitForWindowExposed(&w);
        };
        // The left edge of `part` in `body`'s coordinates.
        const auto x = [](QWidget *part, QWidget *body) { return part->mapTo(body, QPoint(0, 0)).x(); };

        ProsConsBody prosCons(
            withContent("pros-cons", R"({"pros":[{"text":"Fast"}],"cons":[{"text":"Costly"}]})"), objects());
        QVERIFY(shown(prosCons));
        // In right-to-left the pros column stands to the right of the cons column.
        QVERIFY(x(prosCons.prosColumn(), &prosCons) > x(prosCons.consColumn(), &prosCons));

        LinkBody link(withContent("link", "{\"url\":\"https://example.com/a\",\"title\":\"Example\"}"));
        QVERIFY(shown(link));
        QWidget *symbol = nullptr;
        QWidget *arrow = nullptr;
        // The link's symbol and arrow are told apart by their symbol names.
        for (BodyMark *mark : link.findChildren<BodyMark *>()) {
            if (mark->symbol() == u"link")
                symbol = mark;
            else if (mark->symbol() == u"arrow.up.forward")
                arrow = mark;
        }
        QVERIFY(symbol && arrow);
        Txt *title = nullptr;
        for (Txt *txt : link.findChildren<Txt *>())
            if (txt->text() == u"Example")
                title = txt;
        QVERIFY(title);
        // The link symbol sits right of the title and the arrow left of it.
        QVERIFY(x(symbol, &link) > x(title, &link));
        QVERIFY(x(arrow, &link) < x(title, &link));

        CommentBody comment(withContent("comment", R"({"text":"Ready?","answers":[{"_id":"a1",
            "authorName":"Sami","text":"Yes"}]})"),
            kMember, objects());
        QVERIFY(shown(comment));
        QCOMPARE(comment.answerRows().size(), 1);
        AnswerRow *answer = comment.answerRows().first();
        auto *avatar = answer->findChild<Avatar *>();
        QVERIFY(avatar);
        Txt *name = nullptr;
        for (Txt *txt : answer->findChildren<Txt *>())
            if (txt->text() == u"Sami")
                name = txt;
        QVERIFY(name);
        // The answer's avatar sits right of its author's name.
        QVERIFY(x(avatar, answer) > x(name, answer));

        PollBody poll(
            withContent("poll", R"({"question":"Day?","options":[{"id":1,"text":"Mon","votes":["u1"]}]})"),
            kMember, objects());
        QVERIFY(shown(poll));
        PollRow *option = poll.rows().first();
        Txt *label = nullptr;
        Txt *count = nullptr;
        // The option's label and count are found by matching the texts the probe reports for the
        // row.
        for (Txt *txt : option->findChildren<Txt *>()) {
            if (txt->text() == PollRowProbe::labelText(option))
                label = txt;
            else if (txt->text() == PollRowProbe::countText(option))
                count = txt;
        }
        QVERIFY(label && count);
        // The option's label sits right of its count.
        QVERIFY(x(label, option) > x(count, option));

        ChecklistBody checklist(
            withContent("checklist", R"({"title":"Launch","items":[{"id":1,"text":"Docs"}]})"), kMember,
            objects());
        QVERIFY(shown(checklist));
        ChecklistRow *item = checklist.rows().first();
        auto *box = item->findChild<BodyMark *>();
        QVERIFY(box);
        Txt *itemText = nullptr;
        for (Txt *txt : item->findChildren<Txt *>())
            if (txt->text() == u"Docs")
                itemText = txt;
        QVERIFY(itemText);
        // The item's box sits right of its text.
        QVERIFY(x(box, item) > x(itemText, item));

        DecisionBody decision(withContent("highlight", R"({"text":"Ship Thursday"})"),
            {.canEdit = true, .canComment = true, .canDecide = true}, objects());
        QVERIFY(shown(decision));
        QVERIFY(!decision.decideButton()->isHidden());
        // The decide button's right edge reaches the body's right edge within one pixel.
        const int buttonRight = x(decision.decideButton(), &decision) + decision.decideButton()->width();
        QVERIFY(buttonRight >= decision.width() - 1);

        // The count reads left to right inside, but the body stands at the leading edge.
        TimerBody timer(withContent("timer", R"({"remainingMs":90000})"));
        QVERIFY(shown(timer));
        auto *timerCount = timer.findChild<TimerCount *>();
        QVERIFY(timerCount);
        QCOMPARE(timerCount->layoutDirection(), Qt::LeftToRight);
        // The count reaches the right edge within one pixel and starts past the middle of the
        // body.
        QVERIFY(x(timerCount, &timer) + timerCount->width() >= timer.width() - 1);
        QVERIFY(x(timerCount, &timer) > timer.width() / 2);
    }

    void cardBuildsEveryBody_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("body");
        // Each record type maps to one body class; "highlight" builds the decision body.
        QTest::newRow("poll") << u"poll"_qs << u"tarnu::PollBody"_qs;
        QTest::newRow("pros-cons") << u"pros-cons"_qs << u"tarnu::ProsConsBody"_qs;
        QTest::newRow("checklist") << u"checklist"_qs << u"tarnu::ChecklistBody"_qs;
        QTest::newRow("highlight") << u"highlight"_qs << u"tarnu::DecisionBody"_qs;
        QTest::newRow("link") << u"link"_qs << u"tarnu::LinkBody"_qs;
        QTest::newRow("timer") << u"timer"_qs << u"tarnu::TimerBody"_qs;
    }

    void cardBuildsEveryBody()
    {
        QFETCH(QString, type);
        QFETCH(QString, body);
        // The record has no content at all, and each body is still built.
        const JSON block = JSON::object({{u"_id"_qs, u"b"_qs}, {u"type"_qs, type}});
        BlockCard card(block, {}, objects());
        QVERIFY(card.body());
        // The class name from the meta-object includes the tarnu namespace.
        QCOMPARE(QString::fromLatin1(card.body()->metaObject()->className()), body);
    }
};

// Generates main(), which creates the application object and runs every private slot in
// declaration order.
QTEST_MAIN(BodiesTest)
#include "tst_bodies.moc"
