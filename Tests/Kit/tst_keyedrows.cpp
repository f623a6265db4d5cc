// KeyedRows: rows kept by key across updates, moved rather than rebuilt, untouched while their
// item stays as it was, with their typed text and focus surviving.
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <algorithm>

#include "Support/ShowActive.h"
#include "Tarnu/Kit/KeyedRows.h"

using namespace tarnu;

namespace {

JSON rec(const char *id, const char *title)
{
    return JSON::object({{"_id", id}, {"title", title}});
}

QList<JSON> recs(const QString &ids)
{
    QList<JSON> out;
    for (const QString &id : ids.split(u' ', Qt::SkipEmptyParts))
        out << JSON::object({{"_id", id}, {"title", QStringLiteral("t-") + id}});
    return out;
}

// A list of line edits in a column, one per record; the edit's object name is the record's title.
struct List {
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    int made = 0;
    KeyedRows rows {[this](const JSON &) {
                        ++made;
                        return new QLineEdit;
                    },
        [](QWidget *row, const JSON &record) { row->setObjectName(record["title"].toString()); }};

    void set(const QList<JSON> &records)
    {
        rows.update(records);
        rows.arrange(column);
    }
    QStringList order() const
    {
        QStringList names;
        for (int i = 0; i < column->count(); ++i) {
            if (QWidget *w = column->itemAt(i)->widget())
                names << w->objectName();
        }
        return names;
    }
};

// An item of a list of its own kind: an integer key and the text its row shows.
struct Item {
    int key = 0;
    QString text;
    friend bool operator==(const Item &, const Item &) = default;
};

// "1:a 2:b" is key 1 showing a, then key 2 showing b.
QList<Item> items(const QString &spec)
{
    QList<Item> out;
    for (const QString &piece : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = piece.split(u':');
        out.append({parts.at(0).toInt(), parts.value(1)});
    }
    return out;
}

// Labels in a column, one per item, counting how often a row is built and drawn.
struct TypedList {
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    int made = 0;
    QStringList drawn; // "key:text" of every refresh, in order
    KeyedRowsOf<int, Item> rows {[](const Item &item) { return item.key; },
        [this](const Item &) {
            ++made;
            return new QWidget;
        },
        [this](QWidget *row, const Item &item) {
            row->setObjectName(QString::number(item.key) + u':' + item.text);
            drawn << row->objectName();
        }};

    void set(const QString &spec, qsizetype mostMade = -1)
    {
        drawn.clear();
        rows.update(items(spec), mostMade);
        rows.arrange(column);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString order() const
    {
        QStringList names;
        for (int i = 0; i < column->count(); ++i) {
            if (QWidget *w = column->itemAt(i)->widget())
                names << w->objectName();
        }
        return names.join(u' ');
    }
};

} // namespace

class KeyedRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each step goes from the previous one; `made` counts the rows built so far and `order`
    // is the column afterwards.
    void followsTheRecords_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("made");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("same list twice builds once")
            << QStringList {"a b c", "a b c"} << QList<int> {3, 3} << QStringList {"a b c", "a b c"};
        QTest::newRow("reverse moves, builds nothing")
            << QStringList {"a b c", "c b a"} << QList<int> {3, 3} << QStringList {"a b c", "c b a"};
        QTest::newRow("insert in the middle builds one")
            << QStringList {"a c", "a b c"} << QList<int> {2, 3} << QStringList {"a c", "a b c"};
        QTest::newRow("removal builds nothing")
            << QStringList {"a b c", "a c"} << QList<int> {3, 3} << QStringList {"a b c", "a c"};
        QTest::newRow("repeated id keeps its first place")
            << QStringList {"a b a"} << QList<int> {2} << QStringList {"a b"};
        QTest::newRow("gone and back is a new row")
            << QStringList {"a b", "a", "a b"} << QList<int> {2, 2, 3} << QStringList {"a b", "a", "a b"};
        QTest::newRow("empty and back")
            << QStringList {"a", "", "a"} << QList<int> {1, 1, 2} << QStringList {"a", "", "a"};
    }
    void followsTheRecords()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, made);
        QFETCH(QStringList, orders);
        List list;
        for (int i = 0; i < steps.size(); ++i) {
            list.set(recs(steps[i]));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(list.made, made[i]);
            QStringList expected;
            for (const QString &id : orders[i].split(u' ', Qt::SkipEmptyParts))
                expected << QStringLiteral("t-") + id;
            QCOMPARE(list.order(), expected);
            QCOMPARE(list.rows.keys(), orders[i].split(u' ', Qt::SkipEmptyParts));
        }
    }

    // From the list of the first step to the second: which rows are built, which are drawn
    // (refreshed) and the column afterwards. Keys are integers and items are not records.
    void reconcilesTypedItems_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("made"); // rows built by the second step
        QTest::addColumn<QStringList>("drawn"); // rows drawn by the second step
        QTest::addColumn<QString>("order");
        QTest::newRow("unchanged list touches nothing")
            << QStringLiteral("1:a 2:b 3:c") << QStringLiteral("1:a 2:b 3:c") << 0 << QStringList {}
            << QStringLiteral("1:a 2:b 3:c");
        QTest::newRow("insert builds and draws only the new row")
            << QStringLiteral("1:a 3:c") << QStringLiteral("1:a 2:b 3:c") << 1 << QStringList {"2:b"}
            << QStringLiteral("1:a 2:b 3:c");
        QTest::newRow("remove touches the others not at all")
            << QStringLiteral("1:a 2:b 3:c") << QStringLiteral("1:a 3:c") << 0 << QStringList {}
            << QStringLiteral("1:a 3:c");
        QTest::newRow("move places rows without drawing them")
            << QStringLiteral("1:a 2:b 3:c") << QStringLiteral("3:c 1:a 2:b") << 0 << QStringList {}
            << QStringLiteral("3:c 1:a 2:b");
        QTest::newRow("a changed item is drawn, its unchanged neighbours are not")
            << QStringLiteral("1:a 2:b 3:c") << QStringLiteral("1:a 2:B 3:c") << 0 << QStringList {"2:B"}
            << QStringLiteral("1:a 2:B 3:c");
        QTest::newRow("moved and changed at once")
            << QStringLiteral("1:a 2:b 3:c") << QStringLiteral("2:B 3:c 1:a") << 0 << QStringList {"2:B"}
            << QStringLiteral("2:B 3:c 1:a");
        QTest::newRow("a repeated key keeps its first place")
            << QStringLiteral("1:a") << QStringLiteral("2:b 1:a 2:x") << 1 << QStringList {"2:b"}
            << QStringLiteral("2:b 1:a");
        QTest::newRow("everything leaves")
            << QStringLiteral("1:a 2:b") << QStringLiteral("") << 0 << QStringList {} << QStringLiteral("");
    }
    void reconcilesTypedItems()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, made);
        QFETCH(QStringList, drawn);
        QFETCH(QString, order);
        TypedList list;
        list.set(first);
        QCOMPARE(list.order(), first);
        QCOMPARE(list.drawn, first.split(u' ', Qt::SkipEmptyParts));
        const int before = list.made;
        QList<QPointer<QWidget>> kept;
        for (const Item &item : items(first))
            kept << list.rows.row(item.key);
        list.set(second);
        QCOMPARE(list.made - before, made);
        QCOMPARE(list.drawn, drawn);
        QCOMPARE(list.order(), order);
        // A key that stays keeps its very widget; one that left took its widget with it.
        const QList<Item> after = items(second);
        for (int i = 0; i < kept.size(); ++i) {
            const int key = items(first).at(i).key;
            const bool stays
                = std::any_of(after.begin(), after.end(), [key](const Item &x) { return x.key == key; });
            QCOMPARE(bool(kept.at(i)), stays);
            if (stays)
                QCOMPARE(list.rows.row(key), kept.at(i).data());
        }
    }

    // With a limit on the rows made in one update, the rows stop before the first item left
    // without one and rows of later items stay as they were; updates of the same list finish it.
    void makesAtMostSoManyRowsAnUpdate_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("most");
        QTest::addColumn<QString>("order"); // the column after the second list's first update
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("updates"); // further updates until none is left
        QTest::addColumn<QString>("done"); // the column then
        QTest::newRow("new rows stop at the limit")
            << QString() << QStringLiteral("1:a 2:b 3:c 4:d 5:e") << 2 << QStringLiteral("1:a 2:b") << 3 << 2
            << QStringLiteral("1:a 2:b 3:c 4:d 5:e");
        QTest::newRow("a row past the stop stays as it was, and is drawn once reached")
            << QStringLiteral("5:e") << QStringLiteral("1:a 2:b 3:c 5:E") << 2
            << QStringLiteral("1:a 2:b 5:e") << 2 << 1 << QStringLiteral("1:a 2:b 3:c 5:E");
        QTest::newRow("rows already made cost nothing")
            << QStringLiteral("1:a 2:b 3:c") << QStringLiteral("3:c 2:b 1:a") << 0
            << QStringLiteral("3:c 2:b 1:a") << 0 << 0 << QStringLiteral("3:c 2:b 1:a");
        QTest::newRow("a repeated key past the stop keeps its first place")
            << QString() << QStringLiteral("1:a 2:b 1:x 3:c") << 1 << QStringLiteral("1:a") << 3 << 2
            << QStringLiteral("1:a 2:b 3:c");
    }
    void makesAtMostSoManyRowsAnUpdate()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, most);
        QFETCH(QString, order);
        QFETCH(int, left);
        QFETCH(int, updates);
        QFETCH(QString, done);
        TypedList list;
        list.set(first);
        QList<QPointer<QWidget>> kept;
        for (const Item &item : items(first))
            kept << list.rows.row(item.key);
        list.set(second, most);
        QCOMPARE(list.order(), order);
        QCOMPARE(list.rows.left(), qsizetype(left));
        // The rows answered lead the column; a row kept past them follows.
        for (int i = 0; i < list.rows.rows().size(); ++i)
            QCOMPARE(list.column->itemAt(i)->widget(), list.rows.rows().at(i));
        for (int i = 0; i < updates; ++i) {
            QVERIFY(list.rows.left() > 0);
            const int before = list.made;
            list.set(second, most);
            QVERIFY(list.made - before <= most);
        }
        QCOMPARE(list.rows.left(), qsizetype(0));
        QCOMPARE(list.order(), done);
        // A row made before the limit applied is the very same widget at the end.
        for (int i = 0; i < kept.size(); ++i) {
            QVERIFY(kept.at(i));
            QCOMPARE(list.rows.row(items(first).at(i).key), kept.at(i).data());
        }
    }

    void aKeyReusedAfterItLeftGetsAFreshRowDrawnFromItsNewItem()
    {
        TypedList list;
        list.set(QStringLiteral("1:a 2:b"));
        const QPointer<QWidget> first = list.rows.row(2);
        list.set(QStringLiteral("1:a"));
        QVERIFY(!first);
        QVERIFY(!list.rows.row(2));
        // Back with the very same item: not taken for the row that left, but built and drawn anew.
        list.set(QStringLiteral("1:a 2:b"));
        QCOMPARE(list.made, 3);
        QCOMPARE(list.drawn, QStringList {"2:b"});
        QVERIFY(list.rows.row(2));
        QCOMPARE(list.rows.item(2).text, QStringLiteral("b"));
        QCOMPARE(list.order(), QStringLiteral("1:a 2:b"));
    }

    void redrawAllDrawsEveryRowOnceEvenWhenNothingChanged()
    {
        TypedList list;
        list.set(QStringLiteral("1:a 2:b"));
        list.rows.redrawAll();
        list.set(QStringLiteral("2:b 1:a"));
        QCOMPARE(list.drawn, (QStringList {"2:b", "1:a"}));
        QCOMPARE(list.made, 2);
        list.set(QStringLiteral("2:b 1:a"));
        QCOMPARE(list.drawn, QStringList {});
    }

    void aRecordEqualToTheLastIsNotDrawnAgain()
    {
        List list;
        list.set(recs("a b"));
        list.rows.row(QStringLiteral("a"))->setObjectName(QStringLiteral("untouched"));
        // Equal records parsed apart from each other, not one shared value.
        list.set({rec("a", "t-a"), rec("b", "t-b")});
        QCOMPARE(list.rows.row(QStringLiteral("a"))->objectName(), QStringLiteral("untouched"));
        list.set({rec("a", "t-a2"), rec("b", "t-b")});
        QCOMPARE(list.rows.row(QStringLiteral("a"))->objectName(), QStringLiteral("t-a2"));
    }

    void aRowKeepsItsWidgetTypedTextAndFocusAcrossMovesAndNewValues()
    {
        List list;
        list.set(recs("a b c"));
        QVERIFY(test::showActive(list.window));
        auto *b = qobject_cast<QLineEdit *>(list.rows.row(QStringLiteral("b")));
        QVERIFY(b);
        b->setFocus();
        QTest::keyClicks(b, QStringLiteral("half a thought"));
        const QPointer<QWidget> guard(b);

        // b moves to the top, a new row arrives before it, c leaves, and b's record changes.
        list.set({rec("d", "t-d"), rec("b", "renamed"), rec("a", "t-a")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
        QCOMPARE(list.rows.row(QStringLiteral("b")), b);
        QCOMPARE(b->text(), QStringLiteral("half a thought"));
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(b->objectName(), QStringLiteral("renamed"));
        QCOMPARE(list.rows.record(QStringLiteral("b"))["title"].toString(), QStringLiteral("renamed"));
        QCOMPARE(list.order(), (QStringList {"t-d", "renamed", "t-a"}));
        QVERIFY(!list.rows.row(QStringLiteral("c")));
        QVERIFY(list.rows.row(QStringLiteral("d"))->isVisible());
    }

    // Hiding a retired row that had the keyboard moves the keyboard, and whatever that sets off may
    // update the same rows again before the first update is through: both land whole, the later
    // one last.
    void anUpdateSetOffByRetiringARowLandsWhole()
    {
        List list;
        QString many;
        for (char c = 'a'; c <= 't'; ++c)
            many += QLatin1Char(c) + QStringLiteral(" ");
        list.set(recs(many));
        QVERIFY(test::showActive(list.window));
        list.rows.row(QStringLiteral("c"))->setFocus();
        QCOMPARE(QApplication::focusWidget(), list.rows.row(QStringLiteral("c")));
        int nested = 0;
        const QMetaObject::Connection again = connect(qApp, &QApplication::focusChanged, &list.window, [&] {
            if (nested++ == 0)
                list.set(recs("x y"));
        });
        list.set(recs("x"));
        disconnect(again);
        QVERIFY(nested > 0);
        QCOMPARE(list.rows.rows().size(), 2);
        QCOMPARE(list.rows.keys(), (QList<QString> {"x", "y"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(list.window.findChildren<QLineEdit *>().size(), 2);
        QCOMPARE(list.order(), (QStringList {"t-x", "t-y"}));
    }

    void aRowDeletedElsewhereIsMadeAgain()
    {
        List list;
        list.set(recs("a b"));
        delete list.rows.row(QStringLiteral("a"));
        list.set(recs("a b"));
        QCOMPARE(list.made, 3);
        QVERIFY(list.rows.row(QStringLiteral("a")));
        QCOMPARE(list.order(), (QStringList {"t-a", "t-b"}));
    }
};

QTEST_MAIN(KeyedRowsTest)
#include "tst_keyedrows.moc"
