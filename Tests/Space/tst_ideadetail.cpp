// The idea detail: what its body slot, block column and composer area show for each result and
// right, its two queries started once, blocks in the server's order kept by id across live
// updates, and a press on the column giving it the keys.
#include "Platform/MemoryTrim.h"
#include "Support/BlockCardProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/FocusRing.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/BlockColumn.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaDetailLogic.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "TarnuCore/Records/Idea.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/LazyGridProbe.h"
#include "Support/ShowActive.h"
#include "Support/UserInput.h"
#include "Support/Waits.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

using namespace tarnu;
using Kind = IdeaDetailLogic::BodyContent::Kind;
using Look = IdeaDetailLogic::BlocksLook;

Q_DECLARE_METATYPE(std::optional<tarnu::JSON>)

namespace {

JSON parse(const char *text)
{
    return JSON::parse(QByteArray(text)).value();
}

std::optional<JSON> result(const char *text)
{
    if (!text)
        return std::nullopt;
    return parse(text);
}

const JSON kIdea = parse(
    R"({"_id":"i1","title":"Night market","description":"Stalls by the river","authorName":"Mona Saleh"})");
const JSON kBare = parse(R"({"_id":"i1"})");
const JSON kEditorRoom = parse(R"({"_id":"s1","currentUserRole":"editor"})");
const JSON kCommenterRoom = parse(R"({"_id":"s1","currentUserRole":"commenter"})");
const JSON kReaderRoom = parse(R"({"_id":"s1"})");

// Comments with the given ids; `texts` gives some of them another text.
JSON blocks(const QStringList &ids, const QHash<QString, QString> &texts = {})
{
    QList<JSON> out;
    for (const QString &id : ids)
        out << JSON::object({{"_id", JSON(id)}, {"type", JSON(QStringLiteral("comment"))},
            {"content", JSON::object({{"text", JSON(texts.value(id, QStringLiteral("Comment ") + id))}})}});
    return JSON::array(out);
}

// A column of the cards a user meets on the way, with long texts: a comment, a poll with counts,
// a checklist with a done row, a decision and a link.
JSON mixedBlocks()
{
    // One raw string a line: moc reads this file too, and loses its way in a raw string that
    // spans lines.
    return JSON::parse(QByteArray("[")
        + R"({"_id":"c1","type":"comment","authorName":"Sami","content":{"category":"question","text":"Shall we ship on Monday, once the release checklist is done and every screen has been checked in both directions?","agrees":["u1"]}})"
          ","
        + R"({"_id":"p1","type":"poll","authorName":"Sami","content":{"question":"Which day works best for the launch review?","options":[{"id":1,"text":"Monday morning","votes":["u1","u2"]},{"id":2,"text":"Thursday afternoon","votes":[]}],"status":"open"}})"
          ","
        + R"({"_id":"k1","type":"checklist","authorName":"Layla","content":{"title":"Before launch","items":[{"id":1,"text":"Book the room","checked":true,"status":"done"},{"id":2,"text":"Send the invitations","checked":false,"status":"todo"}]}})"
          ","
        + R"({"_id":"d1","type":"highlight","authorName":"Mona","content":{"text":"Ship on Thursday","status":"final"}})"
          ","
        + R"({"_id":"l1","type":"link","authorName":"Sami","content":{"url":"https://example.org/launch","title":"Launch plan"}})"
        + "]")
        .value();
}

QStringList ids(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("b%1").arg(i);
    return out;
}

// Counts what reaches a widget that a relayout would touch.
class LayoutEvents final : public QObject {
public:
    int resized = 0;
    int moved = 0;
    int layoutRequests = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            ++resized;
        else if (e->type() == QEvent::Move)
            ++moved;
        else if (e->type() == QEvent::LayoutRequest)
            ++layoutRequests;
        return false;
    }
};

// Lets a change run through the layouts: each level posts its request to the next.
void settle()
{
    Stepping::advanceMotionFrames(2);
    for (int i = 0; i < 6; ++i)
        QCoreApplication::sendPostedEvents();
}

struct Rig {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    std::unique_ptr<IdeaDetail> view;

    explicit Rig(const JSON &room = kEditorRoom, const JSON &idea = kIdea, bool show = true)
    {
        view = std::make_unique<IdeaDetail>(room, idea, 1,
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend()}));
        view->resize(800, 600);
        Motion::setReduceMotion(false);
        if (show) {
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        }
    }
    void body(const JSON &value) { fake->push(QStringLiteral("ideas:getBodiesByIdeas"), value); }
    void blocks(const JSON &value) { fake->push(QStringLiteral("blocks:getByIdea"), value); }
};

} // namespace

class IdeaDetailTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
        Stepping::stepMotion(true);
        qunsetenv("TARNU_REDUCE_MOTION");
    }

    void theBodySlotShowsTheBodyOrTheDescription_data()
    {
        QTest::addColumn<std::optional<JSON>>("bodies");
        QTest::addColumn<JSON>("idea");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("nodes");

        const auto row
            = [](const char *name, const char *bodies, const JSON &idea, Kind kind, int nodes = 0) {
                  QTest::newRow(name) << result(bodies) << idea << int(kind) << nodes;
              };
        row("loading, with description", nullptr, kIdea, Kind::description);
        row("loading, without description", nullptr, kBare, Kind::loading);
        row("a body", "[{\"bodyJson\":\"{\\\"content\\\":[{\\\"type\\\":\\\"paragraph\\\"}]}\"}]", kIdea,
            Kind::rich, 1);
        // A valid body with nothing in it hides the description too.
        row("empty document", R"([{"bodyJson":"{}"}])", kIdea, Kind::rich);
        row("empty text", R"([{"bodyJson":""}])", kIdea, Kind::description);
        row("not JSON", R"([{"bodyJson":"oops"}])", kIdea, Kind::description);
        row("not JSON, no description", R"([{"bodyJson":"oops"}])", kBare, Kind::none);
        row("no results", "[]", kIdea, Kind::description);
        row("no results, no description", "[]", kBare, Kind::none);
        row("not an array", R"({"bodyJson":"{}"})", kBare, Kind::none);
        row("element not an object", R"(["{}"])", kBare, Kind::none);
        row("bodyJson not a string", R"([{"bodyJson":{"content":[]}}])", kIdea, Kind::description);
        // Only element 0 counts.
        row("second element ignored", R"([{"x":1},{"bodyJson":"{}"}])", kBare, Kind::none);
        row("description not a string", "[]", parse(R"({"_id":"i1","description":7})"), Kind::none);
    }

    void theBodySlotShowsTheBodyOrTheDescription()
    {
        QFETCH(std::optional<JSON>, bodies);
        QFETCH(JSON, idea);
        QFETCH(int, kind);
        QFETCH(int, nodes);
        const IdeaDetailLogic::BodyContent content = IdeaDetailLogic::bodyContent(bodies, idea);
        QCOMPARE(int(content.kind), kind);
        QCOMPARE(content.nodes.size(), nodes);
        if (content.kind == Kind::description)
            QCOMPARE(content.description, Idea::description(idea));
    }

    void theBlockColumnFollowsTheResult_data()
    {
        QTest::addColumn<std::optional<JSON>>("value");
        QTest::addColumn<int>("look");
        QTest::addColumn<int>("count");
        QTest::newRow("loading") << result(nullptr) << int(Look::loading) << 0;
        QTest::newRow("empty") << result("[]") << int(Look::none) << 0;
        QTest::newRow("object") << result(R"({"_id":"b1"})") << int(Look::none) << 0;
        QTest::newRow("null") << result("null") << int(Look::none) << 0;
        QTest::newRow("two") << result(R"([{"_id":"b1"},{"_id":"b2"}])") << int(Look::cards) << 2;
    }

    void theBlockColumnFollowsTheResult()
    {
        QFETCH(std::optional<JSON>, value);
        QFETCH(int, look);
        QFETCH(int, count);
        QCOMPARE(int(IdeaDetailLogic::blocksLook(value)), look);
        QCOMPARE(IdeaDetailLogic::blockList(value).size(), count);
    }

    void theComposerAreaFollowsTheRights_data()
    {
        QTest::addColumn<JSON>("room");
        QTest::addColumn<bool>("composer");
        QTest::addColumn<bool>("addBlock");
        QTest::newRow("host") << parse(R"({"currentUserRole":"host"})") << true << true;
        QTest::newRow("editor") << kEditorRoom << true << true;
        QTest::newRow("commenter") << kCommenterRoom << true << false;
        // The trash takes the edit right; only a commenter keeps commenting there.
        QTest::newRow("trashed editor")
            << parse(R"({"currentUserRole":"editor","isTrashed":true})") << false << false;
        QTest::newRow("trashed commenter")
            << parse(R"({"currentUserRole":"commenter","isTrashed":true})") << true << false;
        QTest::newRow("locked host") << parse(R"({"currentUserRole":"host","isLocked":true})") << false
                                     << false;
        QTest::newRow("reader") << kReaderRoom << false << false;
        QTest::newRow("role in capitals") << parse(R"({"currentUserRole":"Editor"})") << false << false;
        QTest::newRow("null room") << JSON() << false << false;
    }

    void theComposerAreaFollowsTheRights()
    {
        QFETCH(JSON, room);
        QFETCH(bool, composer);
        QFETCH(bool, addBlock);
        QCOMPARE(IdeaDetailLogic::composerArea(room), (IdeaDetailLogic::ComposerArea {composer, addBlock}));

        Rig rig(room);
        QCOMPARE(rig.view->composerArea() != nullptr, composer);
        QCOMPARE(rig.view->addBlockSlot() != nullptr, addBlock);
        if (addBlock)
            QVERIFY(rig.view->addBlockSlot()->isVisible());
    }

    void theTitleAndPositionTexts()
    {
        const Copy copy = Prefs::shared()->copy();
        const QString addTitle = copy[u"t.ideaEditor.addTitle"];
        QCOMPARE(IdeaDetailLogic::titleText(copy, kIdea), QStringLiteral("Night market"));
        QCOMPARE(IdeaDetailLogic::titleText(copy, kBare), addTitle);
        QCOMPARE(IdeaDetailLogic::titleText(copy, parse(R"({"title":""})")), addTitle);
        QCOMPARE(IdeaDetailLogic::titleText(copy, parse(R"({"title":5})")), addTitle);
        QCOMPARE(IdeaDetailLogic::titleText(copy, parse(R"({"title":"  "})")), QStringLiteral("  "));

        // The fifth idea, in Latin digits in both languages.
        for (const bool arabic : {false, true}) {
            test::setArabic(arabic);
            const QString text = IdeaDetailLogic::positionText(Prefs::shared()->copy(), 5);
            QVERIFY2(text.contains(u'5'), qPrintable(text));
            QVERIFY(!text.contains(QChar(0x0665)));
        }
        test::setArabic(false);
    }

    void showingSubscribesOnceToBlocksAndBody()
    {
        Rig rig(kEditorRoom, kIdea, false);
        QCOMPARE(rig.fake->subscriptions().size(), 0);
        rig.view->show();
        const auto blocks = rig.fake->liveSubscriptions(QStringLiteral("blocks:getByIdea"));
        const auto bodies = rig.fake->liveSubscriptions(QStringLiteral("ideas:getBodiesByIdeas"));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(blocks.first().argsJson, QByteArray(R"({"ideaId":"i1"})"));
        QCOMPARE(bodies.first().argsJson, QByteArray(R"({"ideaIds":["i1"]})"));

        // A new title, a hide and a show again redraw without subscribing again.
        JSON renamed = parse(R"({"_id":"i1","title":"Riverside market","status":"parked"})");
        rig.view->setRecords(kEditorRoom, renamed, 2);
        rig.view->hide();
        rig.view->show();
        QCOMPARE(rig.fake->subscriptions().size(), 2);
        QCOMPARE(rig.view->titleLabel()->text(), QStringLiteral("Riverside market"));
        QCOMPARE(rig.view->statusMenu()->shownStatus(), QStringLiteral("parked"));
        QVERIFY(rig.view->positionLabel()->text().contains(u'2'));
    }

    void theBodyArrivesOverTheDescriptionAndStaysOnFailure()
    {
        Rig rig;
        // The description shows at once while the body loads; no placeholder then.
        QVERIFY(rig.view->descriptionLabel()->isVisible());
        QCOMPARE(rig.view->descriptionLabel()->text(), QStringLiteral("Stalls by the river"));
        QVERIFY(!rig.view->bodyPlaceholder()->isVisible());

        rig.body(parse("[{\"bodyJson\":\"{\\\"content\\\":[{\\\"type\\\":\\\"paragraph\\\",\\\"content\\\":[{"
                       "\\\"type\\\":\\\"text\\\",\\\"text\\\":\\\"Lanterns\\\"}]}]}\"}]"));
        QVERIFY(rig.view->bodyView()->isVisible());
        QVERIFY(!rig.view->descriptionLabel()->isVisible());
        QCOMPARE(rig.view->bodyView()->plainText(), QStringLiteral("Lanterns"));

        // A later failure keeps the body on screen.
        rig.fake->fail(QStringLiteral("ideas:getBodiesByIdeas"));
        QVERIFY(rig.view->bodyView()->isVisible());

        // The idea record changing keeps the laid-out body (same text, same view).
        rig.view->setRecords(kEditorRoom, parse(R"({"_id":"i1","title":"New"})"), 1);
        QVERIFY(rig.view->bodyView()->isVisible());
        QCOMPARE(rig.view->bodyView()->plainText(), QStringLiteral("Lanterns"));
    }

    // A body text too long to read within a frame is read on a worker thread: what showed stays
    // until it is read, and a newer text arriving meanwhile is the one that shows.
    void aLongBodyIsReadAwayFromTheScreen()
    {
        Rig rig;
        const auto bodies = [](const QString &word) {
            const QString paragraph
                = QStringLiteral(R"({"type":"paragraph","content":[{"type":"text","text":"%1 %2"}]})");
            QStringList content;
            qsizetype size = 0;
            for (int i = 0; size <= IdeaDetail::kBodyReadAwayUnits; ++i) {
                content << paragraph.arg(word).arg(QString(60, u'x'));
                size += content.last().size();
            }
            const QString text = QStringLiteral(R"({"content":[%1]})").arg(content.join(u','));
            return JSON::array({JSON::object({{u"bodyJson"_qs, text}})});
        };
        rig.body(bodies(QStringLiteral("first")));
        QVERIFY(rig.view->descriptionLabel()->isVisible());
        QVERIFY(!rig.view->bodyView()->isVisible());
        rig.body(bodies(QStringLiteral("second")));
        QTRY_VERIFY(rig.view->bodyView()->isVisible());
        QVERIFY(!rig.view->descriptionLabel()->isVisible());
        QVERIFY(rig.view->bodyView()->plainText().startsWith(u"second "));
        // Long bodies are read one after another: the first was read before the second, and its
        // answer handed over before.
        test::runQueuedWork();
        QVERIFY(rig.view->bodyView()->plainText().startsWith(u"second "));
        // A short text after it is read at once.
        rig.body(parse("[{\"bodyJson\":\"{\\\"content\\\":[{\\\"type\\\":\\\"paragraph\\\",\\\"content\\\":[{"
                       "\\\"type\\\":\\\"text\\\",\\\"text\\\":\\\"Lanterns\\\"}]}]}\"}]"));
        QCOMPARE(rig.view->bodyView()->plainText(), QStringLiteral("Lanterns"));
    }

    // Long bodies are read on a thread of their own, the same for the whole run: the shared
    // pool's work never holds them up, and reads never spread over its threads (the allocator
    // would keep memory for each of them once the idea closed).
    void aLongBodyIsReadWhileTheSharedPoolIsBusy()
    {
        QThreadPool *shared = QThreadPool::globalInstance();
        QSemaphore release;
        struct Release {
            QSemaphore &semaphore;
            int count;
            ~Release()
            {
                semaphore.release(count);
                QThreadPool::globalInstance()->waitForDone();
            }
        } guard {release, shared->maxThreadCount()};
        for (int i = 0; i < guard.count; ++i)
            shared->start([&release] { release.acquire(); });
        Rig rig;
        const QString paragraph
            = QStringLiteral(R"({"type":"paragraph","content":[{"type":"text","text":"long %1"}]})");
        QStringList content;
        for (qsizetype size = 0; size <= IdeaDetail::kBodyReadAwayUnits; size += content.last().size())
            content << paragraph.arg(QString(60, u'x'));
        rig.body(JSON::array({JSON::object(
            {{u"bodyJson"_qs, QStringLiteral(R"({"content":[%1]})").arg(content.join(u','))}})}));
        QTRY_VERIFY(rig.view->bodyView()->isVisible());
        QVERIFY(rig.view->bodyView()->plainText().startsWith(u"long "));
    }

    // Closing an idea hands the memory it held back to the system once the close is done, in
    // one trim with whatever else asked in the same turn.
    void closingAnIdeaGivesItsMemoryBack()
    {
        auto rig = std::make_unique<Rig>();
        QCoreApplication::processEvents();
        const int before = MemoryTrim::count();
        rig.reset();
        MemoryTrim::soon();
        QCOMPARE(MemoryTrim::count(), before);
#ifdef __GLIBC__
        QTRY_COMPARE_WITH_TIMEOUT(MemoryTrim::count(), before + 1, 3 * MemoryTrim::kQuietMs);
        QCoreApplication::processEvents();
        QCOMPARE(MemoryTrim::count(), before + 1);
#endif
    }

    void withoutBodyOrDescriptionTheSlotEmptiesOnceLoaded()
    {
        Rig rig(kEditorRoom, kBare);
        QVERIFY(rig.view->bodyPlaceholder()->isVisible());
        rig.body(parse("[]"));
        QVERIFY(!rig.view->bodyPlaceholder()->isVisible());
        QVERIFY(!rig.view->bodyView()->isVisible());
        QVERIFY(!rig.view->descriptionLabel()->isVisible());
        // The author row stays, with an empty name.
        QVERIFY(rig.view->authorAvatar()->isVisible());
        QCOMPARE(rig.view->authorLabel()->text(), QString());
        QCOMPARE(rig.view->titleLabel()->text(), Prefs::shared()->copy()[u"t.ideaEditor.addTitle"]);
    }

    void blocksShowInTheServersOrderKeptById()
    {
        Rig rig;
        QCOMPARE(int(rig.view->blocksLook()), int(Look::loading));
        QVERIFY(rig.view->blocksPlaceholder()->isVisible());

        rig.blocks(blocks({"b1", "b2", "b3"}));
        QVERIFY(!rig.view->blocksPlaceholder()->isVisible());
        const QList<QWidget *> first = rig.view->blockRows();
        QCOMPARE(first.size(), 3);
        QWidget *b2 = rig.view->blockRow(QStringLiteral("b2"));

        // A new order moves the same rows; a removed block takes its row, a new one gets one.
        rig.blocks(blocks({"b3", "b2", "b4"}));
        const QList<QWidget *> now = rig.view->blockRows();
        QCOMPARE(now.size(), 3);
        QCOMPARE(now.at(0), first.at(2));
        QCOMPARE(now.at(1), b2);
        QVERIFY(!first.contains(now.at(2)));
        // Laid out top to bottom in that order (placed at once, gliding there).
        QVERIFY(LazyGridProbe::targetTop(rig.view->blockColumn(), now.at(0))
            < LazyGridProbe::targetTop(rig.view->blockColumn(), now.at(1)));
        Stepping::advanceMotion(1);
        QTRY_VERIFY(now.at(0)->geometry().bottom() < now.at(1)->geometry().top());

        // An empty list shows no card and no message; a failure keeps the last list.
        rig.blocks(parse("[]"));
        QCOMPARE(int(rig.view->blocksLook()), int(Look::none));
        QVERIFY(!rig.view->blocksPlaceholder()->isVisible());
        QCOMPARE(rig.view->blockRows().size(), 0);
        rig.blocks(blocks({"b5"}));
        rig.fake->fail(QStringLiteral("blocks:getByIdea"));
        QCOMPARE(rig.view->blockRows().size(), 1);
    }

    void aPressOnTheColumnGivesItTheKeys()
    {
        Rig rig;
        rig.router.setPane(Pane::ideas);
        // Beside the title, in the padding.
        QTest::mouseClick(rig.view->scrollArea()->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(rig.router.pane(), Pane::content);

        // On a control: the pane moves and the control still gets the press.
        rig.router.setPane(Pane::ideas);
        QSignalSpy pressed(rig.view->statusMenu(), &QAbstractButton::pressed);
        QTest::mousePress(rig.view->statusMenu(), Qt::LeftButton);
        QCOMPARE(rig.router.pane(), Pane::content);
        QCOMPARE(pressed.size(), 1);
        QTest::mouseRelease(rig.view->statusMenu(), Qt::LeftButton);
    }

    void aLiveBlockUpdateKeepsTheComposersTextAndFocus()
    {
        Rig rig(kCommenterRoom, kIdea, false);
        QVERIFY(test::showActive(*rig.view));
        rig.blocks(blocks({"b1", "b2"}));
        CommentComposer *composer = rig.view->composer();
        QVERIFY(composer);
        QCOMPARE(composer->ideaId(), QStringLiteral("i1"));
        composer->editor()->setFocus();
        QTest::keyClicks(composer->editor(), QStringLiteral("Half a thought"));
        auto *b1 = static_cast<BlockCard *>(rig.view->blockRow(QStringLiteral("b1")));

        // Someone else comments, a block changes and the order moves; the idea record and the
        // room record arrive again too.
        JSON next = blocks({"b0", "b2", "b1"});
        rig.blocks(next);
        rig.view->setRecords(parse(R"({"_id":"s1","currentUserRole":"commenter","topic":"x"})"),
            parse(R"({"_id":"i1","title":"Renamed"})"), 1);
        QCOMPARE(rig.view->composer(), composer);
        QCOMPARE(composer->text(), QStringLiteral("Half a thought"));
        QVERIFY(composer->editor()->hasFocus());
        QCOMPARE(rig.view->blockRow(QStringLiteral("b1")), b1);
        QCOMPARE(rig.view->blockRows().size(), 3);
        QCOMPARE(b1->block(), next.at(2));
        // The cards carry the viewer's rights.
        QCOMPARE(BlockCardProbe::rights(b1), (BlockRights {false, true}));
    }

    void aLiveUpdateOfOneBlockRelaysOnlyItsCard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taller");
        QTest::newRow("same height") << QStringLiteral("Changed words") << false;
        QTest::newRow("taller")
            << QString(QStringLiteral("A much longer comment that wraps onto further lines. ")).repeated(8)
            << true;
    }

    void aLiveUpdateOfOneBlockRelaysOnlyItsCard()
    {
        QFETCH(QString, text);
        QFETCH(bool, taller);
        Rig rig;
        const QStringList list = ids(40);
        rig.blocks(blocks(list));
        settle();
        BlockColumn *column = rig.view->blockColumn();
        const QList<QWidget *> rows = rig.view->blockRows();
        std::vector<std::unique_ptr<LayoutEvents>> counters;
        for (QWidget *row : rows) {
            counters.push_back(std::make_unique<LayoutEvents>());
            row->installEventFilter(counters.back().get());
        }
        QList<int> measured;
        for (QWidget *row : rows)
            measured << LazyGridProbe::measureCount(column, row);
        const QList<QRect> before = [&] {
            QList<QRect> out;
            for (QWidget *row : rows)
                out << row->geometry();
            return out;
        }();

        rig.blocks(blocks(list, {{QStringLiteral("b3"), text}}));
        settle();

        QCOMPARE(rig.view->blockRows(), rows);
        // That card is measured again; no other card is, whatever else the column holds.
        QVERIFY(LazyGridProbe::measureCount(column, rows.at(3)) > measured.at(3));
        QCOMPARE(rows.at(3)->height() > before.at(3).height(), taller);
        for (int i = 0; i < rows.size(); ++i) {
            if (i == 3)
                continue;
            QCOMPARE(LazyGridProbe::measureCount(column, rows.at(i)), measured.at(i));
            QCOMPARE(counters[i]->resized, 0);
            QCOMPARE(counters[i]->layoutRequests, 0);
            QCOMPARE(rows.at(i)->height(), before.at(i).height());
            // Only the cards below a card that grew move down, by what it grew, at once.
            const int shift = taller && i > 3 ? rows.at(3)->height() - before.at(3).height() : 0;
            QCOMPARE(counters[i]->moved, shift ? 1 : 0);
            QCOMPARE(rows.at(i)->y(), before.at(i).y() + shift);
        }
        // Only the cards near the view are made; the column as a whole is as tall as its cards,
        // those made as measured and the others as estimated: the composer stands under it.
        QVERIFY(rows.size() < list.size());
        QCOMPARE(rig.view->composerArea()->y(),
            column->y() - column->offset() + column->heightForWidth(column->width()) + 28);
    }

    // Thousands of blocks: only the cards near the view are made; scrolling makes the ones it
    // brings near and lets far ones go, except a card holding an open reply, which comes back as
    // the same card with its text.
    void aLongColumnMakesOnlyWhatIsNearTheView()
    {
        Rig rig(kCommenterRoom, kIdea, false);
        QVERIFY(test::showActive(*rig.view));
        QHash<QString, QString> texts;
        const QStringList list = ids(3000);
        for (int i = 0; i < list.size(); i += 3)
            texts.insert(list[i],
                QStringLiteral("A longer comment that wraps onto a second line or more. ").repeated(4));
        rig.blocks(blocks(list, texts));
        settle();
        const qsizetype made = rig.view->blockRows().size();
        QVERIFY(made > 3 && made < 60);
        QCOMPARE(rig.view->blockRows().first(), rig.view->blockRow(QStringLiteral("b0")));

        auto *first = static_cast<BlockCard *>(rig.view->blockRow(QStringLiteral("b0")));
        auto *comment = qobject_cast<CommentBody *>(first->body());
        QVERIFY(comment);
        QTest::mouseClick(comment->replyButton(), Qt::LeftButton);
        QVERIFY(comment->replying());
        QTest::keyClicks(comment->replyField()->editor(), QStringLiteral("Half typed"));
        QWidget *second = rig.view->blockRow(QStringLiteral("b1"));

        // Far down: the cards there are made; those near the top are let go, the replying one kept.
        QScrollBar *bar = rig.view->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        settle();
        QVERIFY(rig.view->blockRows().size() < 80);
        QVERIFY(!rig.view->blockRows().contains(second));
        QCOMPARE(rig.view->blockRow(QStringLiteral("b0")), first);
        const QWidget *viewport = rig.view->scrollArea()->viewport();
        bool inView = false;
        for (QWidget *row : rig.view->blockRows()) {
            const QRect r(row->mapTo(viewport, QPoint(0, 0)), row->size());
            inView = inView || r.intersects(viewport->rect());
        }
        QVERIFY(inView);

        // A card made again while scrolling up keeps what is on screen where it was.
        QWidget *shown = nullptr;
        for (QWidget *row : rig.view->blockRows()) {
            if (row->mapTo(viewport, QPoint(0, 0)).y() >= 0) {
                shown = row;
                break;
            }
        }
        QVERIFY(shown);
        const int shownAt = shown->mapTo(viewport, QPoint(0, 0)).y();
        for (int step = 0; step < 3; ++step) {
            bar->setValue(bar->value() - 1);
            settle();
        }
        QCOMPARE(shown->mapTo(viewport, QPoint(0, 0)).y(), shownAt + 3);

        bar->setValue(0);
        settle();
        QCOMPARE(rig.view->blockRow(QStringLiteral("b0")), first);
        QCOMPARE(comment->reply(), QStringLiteral("Half typed"));
        QVERIFY(rig.view->blockRow(QStringLiteral("b1")));
    }

    // Tab goes through the cards in order, past the ones made at first: each card is made as
    // the keyboard comes to it, and screen readers meet the made cards in the same order.
    void tabReachesEveryCardInOrder()
    {
        Rig rig(kCommenterRoom, kIdea, false);
        QVERIFY(test::showActive(*rig.view));
        const QStringList list = ids(200);
        rig.blocks(blocks(list));
        settle();
        const qsizetype made = rig.view->blockRows().size();
        QVERIFY(made < list.size());
        QWidget *start = rig.view->titleLabel();
        start->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(start->hasFocus());
        int last = -1;
        for (int press = 0; press < 400 && last < made + 10; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            const QList<QWidget *> rows = rig.view->blockRows();
            int at = -1;
            for (QWidget *row : rows) {
                if (row->isAncestorOf(focus))
                    at = int(list.indexOf(static_cast<BlockCard *>(row)->block().id()));
            }
            if (at < 0)
                continue; // the title's neighbours before the column
            QVERIFY2(at == last || at == last + 1 || (last < 0 && at == 0),
                qPrintable(QStringLiteral("from card %1 to card %2").arg(last).arg(at)));
            last = at;
            // The focused card is on screen.
            const QWidget *viewport = rig.view->scrollArea()->viewport();
            QVERIFY(QRect(focus->mapTo(viewport, QPoint(0, 0)), focus->size()).intersects(viewport->rect()));
        }
        QVERIFY(last >= made + 10);

        // Shift+Tab from the composer comes back into the column at its last card, and goes on
        // up through the cards in order.
        QWidget *composer = rig.view->composer()->editor();
        composer->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(composer->hasFocus());
        last = int(list.size());
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            int at = -1;
            for (QWidget *row : rig.view->blockRows()) {
                if (row->isAncestorOf(focus))
                    at = int(list.indexOf(static_cast<BlockCard *>(row)->block().id()));
            }
            QVERIFY2(at == last || at == last - 1,
                qPrintable(QStringLiteral("from card %1 to card %2").arg(last).arg(at)));
            last = at;
        }
        QVERIFY(last < list.size() - 5);
        // The column's children are its cards in the list's order, as screen readers read them.
        QList<QWidget *> children;
        for (QObject *child : rig.view->blockColumn()->children()) {
            if (auto *w = qobject_cast<QWidget *>(child); w && !w->isHidden())
                children << w;
        }
        QCOMPARE(children, rig.view->blockRows());
        // Screen readers get every card of the list, in its order: one far out of view is told of
        // without being made, and made as a reader moves the keyboard into it.
        QAccessibleInterface *column = QAccessible::queryAccessibleInterface(rig.view->blockColumn());
        QVERIFY(column);
        QCOMPARE(column->childCount(), list.size());
        QVERIFY(!rig.view->blockRow(QStringLiteral("b150")));
        QAccessibleInterface *far = column->child(150);
        QVERIFY(far);
        QCOMPARE(column->indexOfChild(far), 150);
        QVERIFY(!rig.view->blockRow(QStringLiteral("b150")));
        far->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QVERIFY(rig.view->blockRow(QStringLiteral("b150")));
        QCOMPARE(column->child(150)->object(), rig.view->blockRow(QStringLiteral("b150")));
        QCOMPARE(column->indexOfChild(column->child(150)), 150);
        QCOMPARE(column->child(0)->object(), rig.view->blockRow(QStringLiteral("b0")));
    }

    void cardsGlideToANewOrderAndArrive_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    void cardsGlideToANewOrderAndArrive()
    {
        QFETCH(bool, reduced);
        Rig rig;
        rig.blocks(blocks({"b1", "b2", "b3"}));
        settle();
        Motion::setReduceMotion(reduced);
        BlockColumn *column = rig.view->blockColumn();
        QWidget *b1 = rig.view->blockRow(QStringLiteral("b1"));
        QWidget *b3 = rig.view->blockRow(QStringLiteral("b3"));
        const int b1Top = b1->y();
        const int b3Top = b3->y();

        rig.blocks(blocks({"b3", "b1", "b2", "b4"}));
        QWidget *b4 = rig.view->blockRow(QStringLiteral("b4"));
        // The places are decided at once; the cards start from where they were.
        QCOMPARE(LazyGridProbe::targetTop(column, b3), b1Top);
        QCOMPARE(b3->y(), b3Top);
        QCOMPARE(b1->y(), b1Top);
        const auto arriving = LazyGridProbe::arrival(column, b4);
        QVERIFY(arriving);
        QCOMPARE(arriving->opacity, 0.0);
        // Arrivals grow from a little under their size, unless motion is reduced: then they only fade.
        QCOMPARE(arriving->scale, reduced ? 1.0 : BlockColumn::kArrivalScale);

        Stepping::advanceMotion(0.07);
        QVERIFY(b3->y() < b3Top && b3->y() > b1Top);
        QVERIFY(LazyGridProbe::arrival(column, b4)->opacity > 0
            && LazyGridProbe::arrival(column, b4)->opacity < 1);
        QCOMPARE(LazyGridProbe::arrival(column, b4)->scale == 1.0, reduced);

        // Reduced, everything is in place after the short ease-out; the spring takes longer.
        Stepping::advanceMotion(0.08);
        QCOMPARE(b3->y() == b1Top, reduced);
        Stepping::advanceMotionFrames(1.5);
        QCOMPARE(b3->y(), b1Top);
        QCOMPARE(b1->y(), LazyGridProbe::targetTop(column, b1));
        QTRY_VERIFY(!b4->graphicsEffect());
        QVERIFY(!LazyGridProbe::arrival(column, b4));
        Motion::setReduceMotion(false);
    }

    void theTitleCanBeSelectedWithTheKeysAndTheMouse()
    {
        Rig rig(kEditorRoom, kIdea, false);
        QVERIFY(test::showActive(*rig.view));
        QLabel *title = rig.view->titleLabel();
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QVERIFY(title->focusPolicy() & Qt::TabFocus);

        title->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(title->hasFocus());
        // Home and End alone move the column (the title is no text field); with Shift they select.
        QTest::keyClick(title, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(title, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(title->selectedText(), QStringLiteral("Night market"));

        title->setSelection(0, 0);
        const QPoint start(2, title->height() / 2);
        QTest::mousePress(title, Qt::LeftButton, {}, start);
        QMouseEvent drag(QEvent::MouseMove, QPointF(title->width() - 2, title->height() / 2),
            title->mapToGlobal(QPointF(title->width() - 2, title->height() / 2)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(title, &drag);
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(title->width() - 2, title->height() / 2));
        QCOMPARE(title->selectedText(), QStringLiteral("Night market"));
    }

    void theComposerLinesUpWithTheCards()
    {
        Rig rig(kCommenterRoom, kIdea, false);
        QVERIFY(test::showActive(*rig.view));
        rig.blocks(blocks({"b1"}));
        settle();
        QWidget *canvas = rig.view->scrollArea()->widget();
        CommentComposer *composer = rig.view->composer();
        const QRect card(rig.view->blockRow(QStringLiteral("b1"))->mapTo(canvas, QPoint(0, 0)),
            rig.view->blockRow(QStringLiteral("b1"))->size());
        QTRY_COMPARE(QRect(composer->mapTo(canvas, QPoint(0, 0)), composer->size()).left(), card.left());
        QCOMPARE(composer->width(), card.width());
        // 28 under the last card.
        QCOMPARE(composer->mapTo(canvas, QPoint(0, 0)).y(), card.bottom() + 1 + 28);

        // The focus ring lies whole just outside the box, over the column's padding.
        composer->editor()->setFocus();
        Stepping::advanceMotionFrames(0.3);
        QWidget *ring = composer->focusRing();
        QTRY_VERIFY(ring->isVisible());
        const QRect box(composer->mapTo(canvas, QPoint(0, 0)), composer->size());
        QCOMPARE(QRect(ring->mapTo(canvas, QPoint(0, 0)), ring->size()), box.adjusted(-3, -3, 3, 3));
        QCOMPARE(ring->visibleRegion().boundingRect(), ring->rect());
    }

    // The column keeps its width rule at every width the detail can have (the narrowest is the
    // smallest window with the widest sidebar and idea list; 692 is the default window with the
    // sidebar shown): the content narrows with it, lies inside the scrolled area, and nothing
    // ever scrolls sideways, not even when Tab reaches a control at the trailing edge.
    void theContentLiesInsideTheAreaAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("arabic");
        for (int width : {158, 230, 300, 372, 480, 600, 692, 752, 900, 1400}) {
            QTest::addRow("%d, en", width) << width << false;
            QTest::addRow("%d, ar", width) << width << true;
        }
    }

    void theContentLiesInsideTheAreaAtEveryWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, arabic);
        test::setArabic(arabic);
        Rig rig(kEditorRoom, kIdea, false);
        rig.view->resize(width, 700);
        QVERIFY(test::showActive(*rig.view));
        rig.blocks(mixedBlocks());
        settle();
        auto *area = rig.view->scrollArea();
        QWidget *viewport = area->viewport();
        const int room = viewport->width();
        QCOMPARE(area->widget()->width(), room);
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(rig.view->blockColumn()->width(), std::min(680, room - 72));
        const auto inArea = [&](QWidget *w) { return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()); };
        const auto check = [&] {
            for (QWidget *w : area->widget()->findChildren<QWidget *>()) {
                if (!w->isVisible())
                    continue;
                const QRect r = inArea(w);
                QVERIFY2(r.left() >= 0 && r.right() < room,
                    qPrintable(QStringLiteral("%1 %2 at %3…%4 in %5")
                                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                                   .arg(r.left())
                                   .arg(r.right())
                                   .arg(room)));
            }
        };
        check();

        QTest::mouseClick(rig.view->titleLabel(), Qt::LeftButton, {}, QPoint(4, 4));
        for (int i = 0; i < 40; ++i) {
            test::pressKey(rig.view.get(), Qt::Key_Tab);
            QCOMPARE(area->horizontalScrollBar()->value(), 0);
            QCOMPARE(area->widget()->x(), 0);
        }
        check();
        test::setArabic(false);
    }

    // Tab reads the column as the eye does: the header, the cards top to bottom with their
    // controls, then the composer, its post button and the add-block button; Shift+Tab walks back
    // the same way. The scrolled area itself is no stop.
    void tabReadsTheColumnTopToBottom()
    {
        Rig rig(kEditorRoom, kIdea, false);
        rig.view->resize(900, 700);
        QVERIFY(test::showActive(*rig.view));
        // The cards arrive after the composer was made, as they do from the server.
        rig.blocks(mixedBlocks());
        settle();
        const QList<QWidget *> cards = rig.view->blockRows();
        // 0 the header, 1 + i the card at i, 100 the composer area.
        const auto part = [&](QWidget *w) {
            if (rig.view->composerArea()->isAncestorOf(w))
                return 100;
            for (int i = 0; i < cards.size(); ++i) {
                if (cards.at(i)->isAncestorOf(w))
                    return 1 + i;
            }
            return 0;
        };
        QTest::mouseClick(rig.view->titleLabel(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(QApplication::focusWidget(), rig.view->titleLabel());
        QList<QWidget *> forward {rig.view->titleLabel()};
        for (int i = 0; i < 60; ++i) {
            test::pressKey(rig.view.get(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now != rig.view->scrollArea());
            if (now == forward.last() || now == forward.first())
                break;
            QVERIFY2(part(now) >= part(forward.last()),
                qPrintable(QStringLiteral("%1 after %2").arg(part(now)).arg(part(forward.last()))));
            forward << now;
        }
        QVERIFY(rig.view->addBlockSlot()->isAncestorOf(forward.last()));
        QVERIFY(rig.view->composer()->isAncestorOf(forward.at(forward.size() - 3))
            || rig.view->composer()->editor() == forward.at(forward.size() - 3));
        // Each card with controls is reached, in order.
        QList<int> parts;
        for (QWidget *w : forward)
            parts << part(w);
        QVERIFY(parts.contains(2) && parts.contains(3));
        QCOMPARE(parts.last(), 100);

        for (qsizetype i = forward.size() - 2; i >= 0; --i) {
            test::pressKey(rig.view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), forward.at(i));
        }
    }

    void losingTheCommentRightRemovesTheComposerArea()
    {
        Rig rig(kEditorRoom);
        QVERIFY(rig.view->addBlockSlot());
        rig.view->setRecords(kCommenterRoom, kIdea, 1);
        QVERIFY(rig.view->composerArea());
        QVERIFY(!rig.view->addBlockSlot());
        rig.view->setRecords(kReaderRoom, kIdea, 1);
        QVERIFY(!rig.view->composerArea());
    }
};

QTEST_MAIN(IdeaDetailTest)
#include "tst_ideadetail.moc"
