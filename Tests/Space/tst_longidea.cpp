// An idea of thousands of blocks: its end is reached by every way of scrolling, at the window's
// default and smallest sizes and in both languages; screen readers list its cards without making
// them; the keyboard arriving in a card shows the whole card; a block the user adds is brought
// into view; End and Home reach the column from anywhere in it but a text field.
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/BlockColumn.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "TarnuCore/Records/Block.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/Sanitized.h"
#include "Support/SessionRig.h"
#include "Support/ShowActive.h"
#include "Support/UserInput.h"
#include "Support/Waits.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

using namespace tarnu;

using tarnu::test::kSanitized;

namespace {

const JSON kIdea
    = JSON::parse(QByteArray(R"({"_id":"i1","title":"Night market","authorName":"Mona"})")).value();
const JSON kCommenterRoom = JSON::parse(QByteArray(R"({"_id":"s1","currentUserRole":"commenter"})")).value();

QString textOf(int i, int count)
{
    if (i == count - 1)
        return QStringLiteral("The last comment of the idea");
    // Cards of different heights, so what is estimated before a card is made is seldom right.
    if (i % 11 == 0)
        return QStringLiteral("A long comment that wraps over several lines of the column. ").repeated(5);
    if (i % 5 == 0)
        return QStringLiteral("A comment that takes a second line when the column is narrow enough.");
    return QStringLiteral("Comment number %1").arg(i);
}

QJsonObject comment(const QString &id, const QString &text, const QString &author = QStringLiteral("u2"))
{
    return {{"_id", id}, {"type", "comment"}, {"authorId", author}, {"authorName", "Omar"},
        {"_creationTime", 1.7e12}, {"content", QJsonObject {{"text", text}, {"category", "thought"}}}};
}

QJsonArray comments(int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(comment(QStringLiteral("b%1").arg(i), textOf(i, count)));
    return out;
}

JSON toJSON(const QJsonArray &a)
{
    return JSON::fromQJsonValue(a);
}

// Lets a change run through the layouts and the cards made a few a turn.
void settle(int turns = 8)
{
    Stepping::advanceMotionFrames(2);
    for (int i = 0; i < turns; ++i)
        QCoreApplication::sendPostedEvents();
}

struct Rig {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    std::unique_ptr<IdeaDetail> view;
    TestObjects::Given given;

    explicit Rig(QSize size, TestObjects::Given given_ = {})
        : given(given_)
    {
        given.router = &router;
        given.prefs = Prefs::shared();
        given.toasts = Toasts::shared();
        if (!given.backend)
            given.backend = fake.backend();
        view = std::make_unique<IdeaDetail>(kCommenterRoom, kIdea, 1, own.objects(given));
        view->resize(size);
    }
    ColumnScroll *area() const { return view->scrollArea(); }
    QWidget *viewport() const { return view->scrollArea()->viewport(); }
    QScrollBar *bar() const { return view->scrollArea()->verticalScrollBar(); }
    // The part of `w` the user sees, in the viewport's coordinates.
    QRect seen(const QWidget *w) const
    {
        const QRect shown = w->visibleRegion().boundingRect();
        return QRect(w->mapTo(viewport(), shown.topLeft()), shown.size()) & viewport()->rect();
    }
    // Cards the user sees some of.
    int cardsSeen() const
    {
        int n = 0;
        for (QWidget *row : view->blockRows())
            n += row->isVisible() && !seen(row).isEmpty();
        return n;
    }
    // The card of block `id` and the text of its comment, both whole in view.
    bool wholeInView(const QString &id, const QString &text) const
    {
        QWidget *card = view->blockRow(id);
        if (!card || !card->isVisible())
            return false;
        if (seen(card) != QRect(card->mapTo(viewport(), QPoint(0, 0)), card->size()))
            return false;
        for (auto *label : card->findChildren<QLabel *>()) {
            if (label->text() == text)
                return label->isVisible() && seen(label).size() == label->size();
        }
        return false;
    }
    // Tab from the title until the keyboard is in the first card.
    bool keysInFirstCard()
    {
        QTest::mouseClick(view->titleLabel(), Qt::LeftButton, {}, QPoint(4, 4));
        for (int i = 0; i < 10; ++i) {
            test::pressKey(view.get(), Qt::Key_Tab);
            QWidget *card = view->blockRow(QStringLiteral("b0"));
            if (card && card->isAncestorOf(QApplication::focusWidget()))
                return true;
        }
        return false;
    }
};

// Turns the wheel over the middle of the view, `notches` towards the end.
void wheel(QWidget *viewport, int notches)
{
    const QPoint at = viewport->rect().center();
    QWidget *under = viewport->childAt(at);
    QWidget *target = under ? under : viewport;
    const QPointF local = target->mapFrom(viewport, at);
    QWheelEvent e(local, viewport->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120 * notches),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

} // namespace

class LongIdeaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
        qunsetenv("TARNU_REDUCE_MOTION");
        Motion::setReduceMotion(false);
    }

    void cleanup() { test::setArabic(false); }

    // Every way a user scrolls reaches the last card of 5,000, and the view stays there: Page Down
    // held (keys faster than the cards are made), End, Ctrl+End, the wheel, the scroll bar dragged
    // to its end, and End again after a block arrived at the end.
    void theEndIsReachedEveryWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("arabic");
        for (const char *way : {"page down", "end", "ctrl+end", "wheel", "scroll bar", "block added"}) {
            QTest::addRow("%s, 1180x780", way) << QString::fromLatin1(way) << QSize(1180, 780) << false;
            // Under the address sanitizer a held key's thousands of presses take minutes: the
            // sanitizer checks the code they run once, and the other builds every size.
            if (kSanitized && (qstrcmp(way, "page down") == 0 || qstrcmp(way, "wheel") == 0))
                continue;
            QTest::addRow("%s, 860x560", way) << QString::fromLatin1(way) << QSize(860, 560) << false;
            QTest::addRow("%s, 1180x780, ar", way) << QString::fromLatin1(way) << QSize(1180, 780) << true;
        }
    }

    void theEndIsReachedEveryWay()
    {
        QFETCH(QString, way);
        QFETCH(QSize, size);
        QFETCH(bool, arabic);
        test::setArabic(arabic);
        constexpr int kCount = 5000;
        Rig rig(size);
        QVERIFY(test::showActive(*rig.view));
        rig.fake->push(QStringLiteral("blocks:getByIdea"), toJSON(comments(kCount)));
        settle();
        QVERIFY(rig.keysInFirstCard());
        // The first card is shown once the keyboard has arrived there, before the user goes on.
        settle();
        QString lastId = QStringLiteral("b%1").arg(kCount - 1);
        QString lastText = textOf(kCount - 1, kCount);

        const auto atEnd = [&] { return rig.bar()->value() == rig.bar()->maximum(); };
        if (way == QLatin1String("page down")) {
            // Held down: several presses before the cards of one are made.
            for (int press = 0; press < 4000 && !rig.wholeInView(lastId, lastText); ++press) {
                test::pressKey(rig.view.get(), Qt::Key_PageDown);
                if (press % 4 == 3)
                    settle(1);
            }
            for (int press = 0; press < 20; ++press)
                test::pressKey(rig.view.get(), Qt::Key_PageDown);
        } else if (way == QLatin1String("end") || way == QLatin1String("block added")) {
            test::pressKey(rig.view.get(), Qt::Key_End);
        } else if (way == QLatin1String("ctrl+end")) {
            test::pressKey(rig.view.get(), Qt::Key_End, Qt::ControlModifier);
        } else if (way == QLatin1String("wheel")) {
            for (int turn = 0; turn < 4000 && !rig.wholeInView(lastId, lastText); ++turn) {
                wheel(rig.viewport(), 10);
                if (turn % 4 == 3)
                    settle(1);
            }
        } else if (way == QLatin1String("scroll bar")) {
            QScrollBar *bar = rig.bar();
            bar->setSliderDown(true);
            for (int step = 1; step <= 10; ++step)
                bar->setSliderPosition(bar->maximum() * step / 10);
            bar->setSliderDown(false);
        }
        settle();
        if (way == QLatin1String("block added")) {
            // Someone else's comment arrives at the end while the view is there: End shows it.
            QJsonArray more = comments(kCount);
            lastId = QStringLiteral("b%1").arg(kCount);
            lastText = QStringLiteral("A comment that just arrived");
            more.append(comment(lastId, lastText));
            rig.fake->push(QStringLiteral("blocks:getByIdea"), toJSON(more));
            settle();
            test::pressKey(rig.view.get(), Qt::Key_End);
            settle();
        }
        // The cards near the end are measured as they are made, and the range follows: scrolling
        // on to the end (as a user would) then shows the last card, whatever the estimates were.
        for (int again = 0; again < 5 && !(atEnd() && rig.wholeInView(lastId, lastText)); ++again) {
            test::pressKey(rig.view.get(), Qt::Key_End);
            settle();
        }
        QVERIFY2(rig.wholeInView(lastId, lastText),
            qPrintable(QStringLiteral("at %1 of %2").arg(rig.bar()->value()).arg(rig.bar()->maximum())));
        QVERIFY(atEnd());
        // TARNU_SHOTS=folder keeps a picture of the end, to look at.
        if (const QString shots = qEnvironmentVariable("TARNU_SHOTS"); !shots.isEmpty())
            rig.view->grab().save(QStringLiteral("%1/long-idea-end-%2-%3x%4%5.png")
                                      .arg(shots, QString(way).replace(u' ', u'-'))
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(arabic ? QStringLiteral("-ar") : QString()));

        // It stays there, and the column around it is drawn, going back up too.
        test::runQueuedWork();
        settle();
        QVERIFY(rig.wholeInView(lastId, lastText));
        for (int press = 0; press < 30; ++press) {
            test::pressKey(rig.view.get(), Qt::Key_PageUp);
            settle(2);
            QVERIFY2(
                rig.cardsSeen() > 0, qPrintable(QStringLiteral("blank after %1 pages up").arg(press + 1)));
        }
        test::pressKey(rig.view.get(), Qt::Key_Home);
        settle();
        QCOMPARE(rig.bar()->value(), 0);
        // Back at the top: the first card reads whole under the idea's header.
        QVERIFY(rig.wholeInView(QStringLiteral("b0"), textOf(0, kCount)));
    }

    // End and Ctrl+End reach the last card wherever the keyboard is in the detail, and Home and
    // Ctrl+Home come back: after a click on the title (a selectable text, which would move its own
    // cursor by them), on the margin beside the column or on a card's blank space (where no
    // control takes the keyboard), from a control in a card, and after Page Down from the title.
    void endReachesTheLastCardFromAnywhere_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("ctrl");
        for (const char *from : {"title", "margin", "card", "control", "title, page down"}) {
            QTest::addRow("%s, End", from) << QString::fromLatin1(from) << false;
            QTest::addRow("%s, Ctrl+End", from) << QString::fromLatin1(from) << true;
        }
    }

    void endReachesTheLastCardFromAnywhere()
    {
        QFETCH(QString, from);
        QFETCH(bool, ctrl);
        constexpr int kCount = 1000;
        Rig rig(QSize(1180, 780));
        QVERIFY(test::showActive(*rig.view));
        rig.fake->push(QStringLiteral("blocks:getByIdea"), toJSON(comments(kCount)));
        settle();
        QWidget *window = rig.view->window();
        // A press where the user would make it: on whatever stands at `at` in the window.
        const auto clickAt
            = [&](QPoint at) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at); };
        if (from.startsWith(QLatin1String("title"))) {
            QLabel *title = rig.view->titleLabel();
            clickAt(title->mapTo(window, QPoint(4, title->height() / 2)));
            QCOMPARE(QApplication::focusWidget(), title);
            if (from.endsWith(QLatin1String("page down"))) {
                test::pressKey(window, Qt::Key_PageDown);
                settle();
                QVERIFY(rig.bar()->value() > 0);
            }
        } else if (from == QLatin1String("margin")) {
            clickAt(rig.viewport()->mapTo(window, QPoint(10, rig.viewport()->height() / 2)));
        } else if (from == QLatin1String("card")) {
            QWidget *card = rig.view->blockRow(QStringLiteral("b1"));
            QVERIFY(card);
            const QPoint blank(card->width() - 6, card->height() - 6);
            QVERIFY(!card->childAt(blank));
            clickAt(card->mapTo(window, blank));
        } else {
            QVERIFY(rig.keysInFirstCard());
        }
        // The keyboard is in the detail, wherever that was.
        QVERIFY(rig.view->isAncestorOf(QApplication::focusWidget()));
        const Qt::KeyboardModifiers held = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        test::pressKey(window, Qt::Key_End, held);
        settle();
        const QString lastId = QStringLiteral("b%1").arg(kCount - 1);
        // As in the test above: the cards near the end are measured as they are made, and End
        // again follows the range to its end.
        for (int again = 0; again < 5 && !rig.wholeInView(lastId, textOf(kCount - 1, kCount)); ++again) {
            test::pressKey(window, Qt::Key_End, held);
            settle();
        }
        QTRY_VERIFY2(rig.wholeInView(lastId, textOf(kCount - 1, kCount)),
            qPrintable(QStringLiteral("at %1 of %2").arg(rig.bar()->value()).arg(rig.bar()->maximum())));
        QCOMPARE(rig.bar()->value(), rig.bar()->maximum());
        test::pressKey(window, Qt::Key_Home, held);
        settle();
        QCOMPARE(rig.bar()->value(), 0);
    }

    // In a text field the keys stay with the text: Home moves the composer's cursor, and the
    // column stays where it is.
    void aTextFieldKeepsHomeForItsText()
    {
        Rig rig(QSize(1180, 780));
        QVERIFY(test::showActive(*rig.view));
        rig.fake->push(QStringLiteral("blocks:getByIdea"), toJSON(comments(40)));
        settle();
        // The composer under the last card, in view at the end of the column.
        rig.bar()->setValue(rig.bar()->maximum());
        settle();
        QVERIFY(rig.bar()->value() > 0);
        QWidget *editor = rig.view->composer()->editor();
        QTest::mouseClick(editor->window()->windowHandle(), Qt::LeftButton, {},
            editor->mapTo(editor->window(), QPoint(6, editor->height() / 2)));
        QCOMPARE(QApplication::focusWidget(), editor);
        test::typeText(rig.view.get(), QStringLiteral("words"));
        settle();
        const int before = rig.bar()->value();
        test::pressKey(rig.view.get(), Qt::Key_Home);
        test::typeText(rig.view.get(), QStringLiteral("x"));
        settle();
        QCOMPARE(rig.bar()->value(), before);
        QCOMPARE(rig.view->composer()->text(), QStringLiteral("xwords"));
    }

    // A reader listing the column's children is told of every card (its role, name and place)
    // without one card being made; acting on one makes it, shows it and gives it the keyboard.
    void aReaderListingTheCardsMakesNone()
    {
        Rig rig(QSize(1180, 780));
        QVERIFY(test::showActive(*rig.view));
        rig.fake->push(QStringLiteral("blocks:getByIdea"), toJSON(comments(5000)));
        settle();
        settle();
        const qsizetype made = rig.view->blockRows().size();
        QVERIFY(made > 0 && made < 40);

        QAccessibleInterface *column = QAccessible::queryAccessibleInterface(rig.view->blockColumn());
        QVERIFY(column);
        QCOMPARE(column->childCount(), 5000);
        for (int i = 0; i < column->childCount(); ++i) {
            QAccessibleInterface *card = column->child(i);
            QVERIFY(card);
            QCOMPARE(card->role(), QAccessible::Grouping);
            QVERIFY(card->text(QAccessible::Name).endsWith(QStringLiteral(", Omar")));
            QVERIFY(card->rect().isValid());
            (void)card->state();
            QCOMPARE(column->indexOfChild(card), i);
            QCOMPARE(card->parent(), column);
        }
        settle();
        QCOMPARE(rig.view->blockRows().size(), made);
        QVERIFY(!rig.view->blockRow(QStringLiteral("b4000")));

        QAccessibleInterface *far = column->child(4000);
        QVERIFY(far->actionInterface());
        far->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        settle();
        QWidget *card = rig.view->blockRow(QStringLiteral("b4000"));
        QVERIFY(card);
        QVERIFY(card->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(rig.wholeInView(QStringLiteral("b4000"), textOf(4000, 5000)));
        QCOMPARE(column->child(4000)->object(), card);
        QVERIFY(rig.view->blockRows().size() < made + 40);
    }

    // Tab and Shift+Tab through the cards: each card the keyboard arrives in is shown whole.
    void theKeyboardInACardShowsAllOfIt()
    {
        Rig rig(QSize(860, 560));
        QVERIFY(test::showActive(*rig.view));
        rig.fake->push(QStringLiteral("blocks:getByIdea"), toJSON(comments(300)));
        settle();
        QVERIFY(rig.keysInFirstCard());
        const auto cardOfFocus = [&]() -> QWidget * {
            for (QWidget *row : rig.view->blockRows()) {
                if (row->isAncestorOf(QApplication::focusWidget()))
                    return row;
            }
            return nullptr;
        };
        int cards = 0;
        for (int press = 0; press < 120; ++press) {
            test::pressKey(rig.view.get(), Qt::Key_Tab);
            settle(2);
            QWidget *card = cardOfFocus();
            if (!card)
                continue;
            ++cards;
            const QRect whole(card->mapTo(rig.viewport(), QPoint(0, 0)), card->size());
            QVERIFY2(rig.viewport()->rect().contains(whole),
                qPrintable(QStringLiteral("card at %1..%2 in a view %3 high")
                               .arg(whole.top())
                               .arg(whole.bottom())
                               .arg(rig.viewport()->height())));
        }
        QVERIFY(cards > 50);
        QVERIFY(rig.bar()->value() > 0);
        for (int press = 0; press < 60; ++press) {
            test::pressKey(rig.view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
            settle(2);
            if (QWidget *card = cardOfFocus()) {
                const QRect whole(card->mapTo(rig.viewport(), QPoint(0, 0)), card->size());
                QVERIFY(rig.viewport()->rect().contains(whole));
            }
        }
    }

    // A held Page Down lets go of the cards it passed and makes them again as the cards ahead: a
    // card made again shows its new block alone (its text, author, answers and the names readers
    // hear), and a card whose reply field was opened is never made again as another's.
    void aCardMadeAgainShowsOnlyItsNewBlock()
    {
        constexpr int kCount = 400;
        QJsonArray blocks;
        for (int i = 0; i < kCount; ++i) {
            QJsonObject block = comment(QStringLiteral("b%1").arg(i), textOf(i, kCount));
            block[QStringLiteral("authorName")] = i % 2 ? QStringLiteral("Omar") : QStringLiteral("Layla");
            if (i % 3 == 0) {
                QJsonObject content = block[QStringLiteral("content")].toObject();
                content[QStringLiteral("answers")]
                    = QJsonArray {QJsonObject {{"_id", QStringLiteral("a%1").arg(i)}, {"authorName", "Mona"},
                        {"text", QStringLiteral("Answer to %1").arg(i)}}};
                block[QStringLiteral("content")] = content;
            }
            blocks.append(block);
        }
        Rig rig(QSize(1180, 780));
        QVERIFY(test::showActive(*rig.view));
        rig.fake->push(QStringLiteral("blocks:getByIdea"), toJSON(blocks));
        settle();
        QVERIFY(rig.keysInFirstCard());
        settle();
        // A reply opened and closed again in the second card: the field it made stays its own.
        auto *second = static_cast<BlockCard *>(rig.view->blockRow(QStringLiteral("b1")));
        QVERIFY(second);
        auto *secondBody = qobject_cast<CommentBody *>(second->body());
        QVERIFY(secondBody);
        QTest::mouseClick(secondBody->replyButton(), Qt::LeftButton);
        settle();
        QVERIFY(secondBody->replyField());
        QTest::mouseClick(secondBody->replyButton(), Qt::LeftButton);
        settle();
        QVERIFY(!secondBody->replying());
        QPointer<QWidget> replied = second;
        QPointer<QWidget> third = rig.view->blockRow(QStringLiteral("b2"));
        QVERIFY(third);

        QTest::mouseClick(rig.view->titleLabel(), Qt::LeftButton, {}, QPoint(4, 4));
        for (int press = 0; press < 30; ++press) {
            test::pressKey(rig.view.get(), Qt::Key_PageDown);
            settle(2);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(rig.bar()->value() > 0);
        // The untouched card serves another block now; the one with the reply field never does.
        QVERIFY(third);
        QVERIFY(rig.view->blockRows().contains(third.data()));
        QCOMPARE_NE(rig.view->blockRow(QStringLiteral("b2")), third.data());
        QVERIFY(!replied || !rig.view->blockRows().contains(replied.data()));

        const auto checkCards = [&] {
            for (QWidget *row : rig.view->blockRows()) {
                auto *card = static_cast<BlockCard *>(row);
                const JSON &block = card->block();
                const int i = block.id().mid(1).toInt();
                QCOMPARE(rig.view->blockRow(block.id()), row);
                auto *body = qobject_cast<CommentBody *>(card->body());
                QVERIFY(body);
                QCOMPARE(body->textView()->text(), textOf(i, kCount));
                const QString author = i % 2 ? QStringLiteral("Omar") : QStringLiteral("Layla");
                QVERIFY2(card->accessibleName().endsWith(author), qPrintable(card->accessibleName()));
                // What readers hear of its controls is what a card made for the block says.
                BlockCard fresh(block, BlockRights::of(kCommenterRoom), rig.own.objects(rig.given));
                auto *freshBody = qobject_cast<CommentBody *>(fresh.body());
                QCOMPARE(body->replyButton()->accessibleName(), freshBody->replyButton()->accessibleName());
                QCOMPARE(body->agreeButton()->accessibleName(), freshBody->agreeButton()->accessibleName());
                const QList<AnswerRow *> answers = body->answerRows();
                QCOMPARE(answers.size(), i % 3 == 0 ? 1 : 0);
                if (!answers.isEmpty())
                    QCOMPARE(answers.first()->text(), QStringLiteral("Answer to %1").arg(i));
                QVERIFY(!body->replying());
                QVERIFY(!body->textView()->hasSelectedText());
            }
        };
        checkCards();
        // Back to the top: the cards made again on the way up are right as well, and whole.
        test::pressKey(rig.view.get(), Qt::Key_Home);
        settle();
        checkCards();
        QVERIFY(rig.wholeInView(QStringLiteral("b0"), textOf(0, kCount)));
    }

    // The user's own new block (a posted comment, a block from the add-block sheet) is brought
    // into view wherever the column was; someone else's leaves the view where it is.
    void aBlockTheUserAddsIsBroughtIntoView_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the user's") << QStringLiteral("u1") << true;
        QTest::newRow("someone else's") << QStringLiteral("u2") << false;
    }

    void aBlockTheUserAddsIsBroughtIntoView()
    {
        QFETCH(QString, author);
        QFETCH(bool, shown);
        test::SessionRig session;
        session.signIn();
        session.pushMe(JSON::parse(QByteArray(R"({"_id":"u1","name":"Ada"})")).value());
        Rig rig(QSize(1180, 780), {.session = session.session.get(), .backend = &session.slot});
        QVERIFY(test::showActive(*rig.view));
        const auto push = [&](const QJsonArray &list) {
            session.backend->push(QStringLiteral("blocks:getByIdea"), toJSON(list));
        };
        push(comments(2000));
        settle();
        QCOMPARE(rig.bar()->value(), 0);

        QJsonArray more = comments(2000);
        more.append(comment(QStringLiteral("mine"), QStringLiteral("Just posted"), author));
        push(more);
        settle();
        QCOMPARE(rig.wholeInView(QStringLiteral("mine"), QStringLiteral("Just posted")), shown);
        QCOMPARE(rig.bar()->value() == 0, !shown);
    }
};

QTEST_MAIN(LongIdeaTest)
#include "tst_longidea.moc"
