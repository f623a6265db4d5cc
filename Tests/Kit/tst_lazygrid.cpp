// LazyGrid: the cards of a list of records kept by id across updates and made only near the view,
// in a column scroll as the screens host it: records owned and refreshed, cards far from the view
// let go unless they hold the user's keyboard or what the owner says, estimates, lines of
// columns, the view kept still while heights above it change, motion only when the list changed,
// and every card reachable by Tab and by screen readers.
#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/LazyGridProbe.h"
#include "Support/ShowActive.h"
#include "Support/SteppedClock.h"
#include "Support/UserInput.h"
#include "Tarnu/Kit/ColumnScroll.h"
#include "Tarnu/Kit/LazyGrid.h"

using namespace tarnu;

namespace {

constexpr int kGap = LazyGrid::kSpacing;

// A record of a card `height` tall showing `title`.
JSON rec(const QString &id, int height = 60, const QString &title = {})
{
    return JSON::object(
        {{"_id", id}, {"h", height}, {"title", title.isEmpty() ? QStringLiteral("t-") + id : title}});
}

// Records k0…k{count-1}, each `height` tall.
QList<JSON> recs(int count, int height = 60)
{
    QList<JSON> out;
    for (int i = 0; i < count; ++i)
        out << rec(QStringLiteral("k%1").arg(i), height);
    return out;
}

QList<JSON> ids(const QString &list)
{
    QList<JSON> out;
    for (const QString &id : list.split(u' ', Qt::SkipEmptyParts))
        out << rec(id);
    return out;
}

// A grid of `columns` columns.
class Columns final : public LazyGrid {
public:
    explicit Columns(int columns)
        : m_columns(columns)
    {
    }
    int columnCount(int) const override { return m_columns; }

private:
    int m_columns;
};

// A card: a field as tall as its record says, in a layout of its own (as a real card's content
// sits), named after the record's title.
class Card final : public QWidget {
public:
    Card()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(edit);
    }
    void draw(const JSON &record)
    {
        setObjectName(record["title"].toString());
        edit->setFixedHeight(record["h"].toInt());
    }
    QLineEdit *edit = new QLineEdit(this);
};

// A window at the default size with a field above a column scroll holding the grid, as a screen
// hosts it. The card named "keep" holds something of the user's.
struct Rig {
    QWidget window;
    ColumnScroll *area = new ColumnScroll({800, 24, 24, 16}, &window);
    QWidget *canvas = new QWidget;
    QLineEdit *above = new QLineEdit(canvas);
    LazyGrid *grid;
    int made = 0;
    QHash<QString, int> refreshes; // by title

    explicit Rig(int columns = 1)
        : grid(columns == 1 ? new LazyGrid(canvas) : new Columns(columns))
    {
        if (columns != 1)
            grid->setParent(canvas);
        window.resize(1180, 780);
        area->setGeometry(0, 0, 1180, 780);
        area->setWidget(canvas);
        area->setPieces({above, grid});
        grid->setMaker(
            [this](const JSON &record) {
                ++made;
                auto *card = new Card;
                card->draw(record);
                return card;
            },
            [this](QWidget *card, const JSON &record) {
                static_cast<Card *>(card)->draw(record);
                ++refreshes[record["title"].toString()];
            },
            [](QWidget *card) { return card->objectName() == QLatin1String("keep"); });
        grid->setDescriber(
            [](const JSON &record) { return record["title"].toString(); }, QAccessible::Button);
    }
    bool show() { return test::showActive(window); }
    QWidget *card(const QString &key) const { return grid->card(key); }
    // The key of the card holding the keyboard.
    QString focusedKey() const { return grid->keyOf(QApplication::focusWidget()); }
    // Where a card stands in the view.
    int inView(QWidget *card) const { return card->mapTo(area->viewport(), QPoint()).y(); }
    bool seen(QWidget *card) const
    {
        return card && card->isVisible()
            && area->viewport()->rect().intersects(QRect(QPoint(0, inView(card)), card->size()));
    }
    // Lets the grid make what came near the view over a few turns.
    static void settle()
    {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

class LazyGridTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Stepping::stepMotion(true);
        qunsetenv("TARNU_REDUCE_MOTION");
    }
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    void cardsFollowTheirRecordsByKey()
    {
        Rig rig;
        rig.grid->setRecords(ids("a b c"), Animate::No);
        QVERIFY(rig.show());
        Rig::settle();
        QCOMPARE(rig.made, 3);
        QPointer<QWidget> b = rig.card(QStringLiteral("b"));
        QPointer<QWidget> c = rig.card(QStringLiteral("c"));
        QVERIFY(b && c);

        // Typed text survives a live update that moves the card and changes its record.
        QTest::mouseClick(static_cast<Card *>(b.data())->edit, Qt::LeftButton);
        QCOMPARE(rig.focusedKey(), QStringLiteral("b"));
        test::typeText(&rig.window, QStringLiteral("typed"));
        rig.grid->setRecords(
            {rec("c"), rec("b", 60, "b two"), rec("a"), rec("b", 60, "b again")}, Animate::Yes);
        // A key repeated later keeps its first place and record.
        QCOMPARE(rig.grid->keys(), QStringList({"c", "b", "a"}));
        QCOMPARE(rig.grid->record(QStringLiteral("b"))["title"].toString(), QStringLiteral("b two"));
        QCOMPARE(rig.card(QStringLiteral("b")), b.data());
        QCOMPARE(b->objectName(), QStringLiteral("b two"));
        QCOMPARE(static_cast<Card *>(b.data())->edit->text(), QStringLiteral("typed"));
        QCOMPARE(rig.focusedKey(), QStringLiteral("b"));
        QCOMPARE(rig.made, 3);
        QCOMPARE(rig.grid->rows(), QList<QWidget *>({c.data(), b.data(), rig.card(QStringLiteral("a"))}));
        QCOMPARE(rig.grid->indexOfCard(b), 1);
        QCOMPARE(rig.grid->indexOfKey(QStringLiteral("a")), 2);

        // Every made card is refreshed at each update, its record changed or not.
        rig.refreshes.clear();
        rig.grid->setRecords({rec("c"), rec("b", 60, "b two"), rec("a")}, Animate::No);
        QCOMPARE(rig.refreshes.value(QStringLiteral("t-c")), 1);
        QCOMPARE(rig.refreshes.value(QStringLiteral("b two")), 1);

        // A key that leaves takes its card and record with it; an empty list empties the grid.
        rig.grid->setRecords(ids("a b"), Animate::No);
        Rig::settle();
        QVERIFY(!c);
        QVERIFY(rig.grid->record(QStringLiteral("c")).isNull());
        QVERIFY(rig.grid->placeOf(QStringLiteral("c")).isEmpty());
        QCOMPARE(rig.grid->keyOf(b), QStringLiteral("b"));
        rig.grid->setRecords({}, Animate::No);
        Rig::settle();
        QVERIFY(!b);
        QVERIFY(rig.grid->rows().isEmpty());
    }

    void makesOnlyNearTheViewAndLetsFarCardsGo()
    {
        Rig rig;
        rig.grid->setRecords(recs(2000), Animate::No);
        QVERIFY(rig.show());
        Rig::settle();
        // The first screens' cards and the last card (the keyboard's way in from below).
        QVERIFY(rig.grid->rows().size() < 60);
        QVERIFY(rig.card(QStringLiteral("k0")) && rig.card(QStringLiteral("k1999")));
        QVERIFY(!rig.card(QStringLiteral("k1000")));
        // Cards never made stand at the mean height of those measured: the whole column is known.
        QCOMPARE(rig.grid->heightForWidth(rig.grid->width()), 2000 * (60 + kGap) - kGap);
        QCOMPARE(rig.grid->placeOf(QStringLiteral("k1000")).top(), 1000 * (60 + kGap));

        // A card with the keyboard, and one that holds something of the user's, stay made as the
        // view goes; the others near the top go.
        QPointer<QWidget> focused = rig.card(QStringLiteral("k2"));
        QTest::mouseClick(static_cast<Card *>(focused.data())->edit, Qt::LeftButton);
        QCOMPARE(rig.focusedKey(), QStringLiteral("k2"));
        QPointer<QWidget> kept = rig.card(QStringLiteral("k4"));
        kept->setObjectName(QStringLiteral("keep"));
        QPointer<QWidget> other = rig.card(QStringLiteral("k6"));
        // Page Down, which the field leaves to the column.
        for (int i = 0; i < 10; ++i) {
            test::pressKey(&rig.window, Qt::Key_PageDown);
            Rig::settle();
        }
        QTRY_VERIFY(!other);
        QVERIFY(focused && kept);
        // The cards where the view arrived were made, and stand in it.
        const int middle = rig.area->verticalScrollBar()->value();
        QVERIFY(middle > 3000);
        bool any = false;
        for (QWidget *card : rig.grid->rows())
            any = any || rig.seen(card);
        QVERIFY(any);
        QVERIFY(rig.grid->rows().size() < 120);
    }

    // The column's height is kept between changes; after each kind of change it is what a walk
    // over every line gives, at the grid's width and at another.
    void columnHeightFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"card grows", "card far away grows", "record removed", "records reordered",
                 "record added", "records while at no width", "view moved", "window narrowed", "nothing"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void columnHeightFollowsEveryChange()
    {
        QFETCH(QString, change);
        Rig rig(2);
        QList<JSON> list;
        for (int i = 0; i < 400; ++i)
            list << rec(QStringLiteral("k%1").arg(i), 40 + (i * 37) % 90);
        rig.grid->setRecords(list, Animate::No);
        QVERIFY(rig.show());
        Rig::settle();
        const auto exact = [&rig](int width) {
            return rig.grid->heightForWidth(width) == LazyGridProbe::walkedHeight(rig.grid, width);
        };
        const int width = rig.grid->width();
        QVERIFY(exact(width));
        if (change == QLatin1String("card grows")) {
            list[1] = rec(QStringLiteral("k1"), 300);
            rig.grid->setRecords(list, Animate::No);
        } else if (change == QLatin1String("card far away grows")) {
            // The last card is always made: its own layout changes, the records stay. Its layout
            // settles before the grid lays out again (the column's owner may ask in between).
            QWidget *card = rig.card(QStringLiteral("k399"));
            static_cast<Card *>(card)->edit->setFixedHeight(333);
            QCoreApplication::sendPostedEvents(card, QEvent::LayoutRequest);
        } else if (change == QLatin1String("record removed")) {
            list.removeAt(2);
            rig.grid->setRecords(list, Animate::No);
        } else if (change == QLatin1String("records reordered")) {
            list.move(0, 250);
            rig.grid->setRecords(list, Animate::No);
        } else if (change == QLatin1String("record added")) {
            list.insert(3, rec(QStringLiteral("new"), 170));
            rig.grid->setRecords(list, Animate::No);
        } else if (change == QLatin1String("view moved")) {
            // Cards near the view are made and measured, far ones let go, the estimate moves.
            rig.area->verticalScrollBar()->setValue(rig.area->verticalScrollBar()->maximum() / 2);
        } else if (change == QLatin1String("records while at no width")) {
            // The grid cannot lay out at no width: the records still count at once.
            rig.grid->resize(0, rig.grid->height());
            list.removeAt(5);
            list.append(rec(QStringLiteral("last"), 250));
            rig.grid->setRecords(list, Animate::No);
        } else if (change == QLatin1String("window narrowed")) {
            rig.window.resize(700, 780);
            rig.area->setGeometry(0, 0, 700, 780);
        }
        QVERIFY(exact(width));
        Rig::settle();
        QVERIFY(exact(rig.grid->width()));
        QVERIFY(exact(500));
    }

    void theViewStaysStillWhileCardsAboveItChange()
    {
        Rig rig;
        QList<JSON> list = recs(300);
        rig.grid->setRecords(list, Animate::No);
        QVERIFY(rig.show());
        Rig::settle();
        QTest::mouseClick(rig.above, Qt::LeftButton);
        for (int i = 0; i < 6; ++i) {
            test::pressKey(&rig.window, Qt::Key_PageDown);
            Rig::settle();
        }
        // The first card wholly in view, and where it stands.
        QWidget *anchor = nullptr;
        for (QWidget *card : rig.grid->rows()) {
            if (rig.inView(card) >= 0 && rig.seen(card)) {
                anchor = card;
                break;
            }
        }
        QVERIFY(anchor);
        const int at = rig.inView(anchor);
        const int view = rig.area->verticalScrollBar()->value();
        QVERIFY(view > 2000);
        // A card far above the view (always made: the first) grows by 140; the view follows it
        // (and the estimate of the cards not made, which its height moved).
        list[0] = rec(QStringLiteral("k0"), 200);
        rig.grid->setRecords(list, Animate::No);
        Rig::settle();
        QTRY_COMPARE(rig.inView(anchor), at);
        QVERIFY(rig.area->verticalScrollBar()->value() >= view + 140);
    }

    void linesOfColumnsMirroredRightToLeft_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void linesOfColumnsMirroredRightToLeft()
    {
        QFETCH(bool, rtl);
        QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        Rig rig(3);
        rig.grid->setRecords({rec("a", 40), rec("b", 80), rec("c", 60), rec("d", 50)}, Animate::No);
        QVERIFY(rig.show());
        Rig::settle();
        const QRect a = rig.grid->placeOf(QStringLiteral("a"));
        const QRect b = rig.grid->placeOf(QStringLiteral("b"));
        const QRect d = rig.grid->placeOf(QStringLiteral("d"));
        // A line is as high as its tallest card, and every card of it takes that height.
        QCOMPARE(a.height(), 80);
        QCOMPARE(rig.card(QStringLiteral("a"))->height(), 80);
        QCOMPARE(d.top(), 80 + kGap);
        QCOMPARE(d.height(), 50);
        QCOMPARE(a.top(), b.top());
        // Columns share the width (to a pixel of rounding).
        QVERIFY(qAbs(a.width() - b.width()) <= 1);
        // The first column is at the reading start: the left, or the right in Arabic.
        QCOMPARE(a.left() < b.left(), !rtl);
        QCOMPARE(d.left(), a.left());
        QCOMPARE(rig.grid->heightForWidth(rig.grid->width()), 80 + kGap + 50);
    }

    void motionOnlyWhenTheListChanged()
    {
        Rig rig;
        QList<JSON> list = ids("a b c");
        rig.grid->setRecords(list, Animate::No);
        QVERIFY(rig.show());
        Rig::settle();
        QWidget *b = rig.card(QStringLiteral("b"));
        QWidget *c = rig.card(QStringLiteral("c"));

        // The same keys: a card grown pushes the next one to its place at once.
        list[1] = rec(QStringLiteral("b"), 100);
        rig.grid->setRecords(list, Animate::Yes);
        Rig::settle();
        QCOMPARE(c->y(), LazyGridProbe::targetTop(rig.grid, c) - rig.grid->offset());
        QCOMPARE(LazyGridProbe::targetTop(rig.grid, c), 60 + kGap + 100 + kGap);

        // A new card: it arrives, and the cards under it glide down from where they were.
        const int cBefore = c->y();
        rig.grid->setRecords({rec("a"), rec("n"), list[1], list[2]}, Animate::Yes);
        QWidget *n = rig.card(QStringLiteral("n"));
        QVERIFY(n);
        QVERIFY(LazyGridProbe::arrival(rig.grid, n));
        QCOMPARE(c->y(), cBefore);
        QCOMPARE(LazyGridProbe::targetTop(rig.grid, b), 60 + kGap + 60 + kGap);
        Stepping::advanceMotion(2);
        QTRY_VERIFY(!n->graphicsEffect());
        QVERIFY(!LazyGridProbe::arrival(rig.grid, n));
        QCOMPARE(c->y(), cBefore + 60 + kGap);
    }

    void tabAndReadersReachCardsNotMade()
    {
        Rig rig;
        rig.grid->setRecords(recs(400), Animate::No);
        QVERIFY(rig.show());
        Rig::settle();

        // Readers get every card, those not made as light items named from their records.
        QAccessibleInterface *column = QAccessible::queryAccessibleInterface(rig.grid);
        QVERIFY(column);
        QCOMPARE(column->childCount(), 400);
        QVERIFY(!rig.card(QStringLiteral("k300")));
        QAccessibleInterface *light = column->child(300);
        QVERIFY(light && !light->object());
        QCOMPARE(light->text(QAccessible::Name), QStringLiteral("t-k300"));
        QCOMPARE(light->role(), QAccessible::Button);
        QCOMPARE(column->indexOfChild(light), 300);
        QVERIFY(!rig.card(QStringLiteral("k300")));
        // Pressing it makes the card, brings it into view and gives it the keyboard.
        light->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QWidget *pressed = rig.card(QStringLiteral("k300"));
        QVERIFY(pressed);
        QCOMPARE(rig.focusedKey(), QStringLiteral("k300"));
        QVERIFY(rig.seen(pressed));
        QCOMPARE(column->child(300)->object(), pressed);

        // Tab from a card steps through the cards in order, making each on the way.
        for (int i = 301; i <= 330; ++i) {
            test::pressKey(&rig.window, Qt::Key_Tab);
            QCOMPARE(rig.focusedKey(), QStringLiteral("k%1").arg(i));
        }
        QVERIFY(rig.seen(rig.card(QStringLiteral("k330"))));
        // Shift+Tab goes back the same way.
        test::pressKey(&rig.window, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(rig.focusedKey(), QStringLiteral("k329"));
    }
};

QTEST_MAIN(LazyGridTest)
#include "tst_lazygrid.moc"
