// KeyedRows: rows kept by record id across updates, moved rather than rebuilt, with their typed
// text and focus surviving.
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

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
