// A value kept with its text: the next version of the text, decoded by what changed, is exactly
// what decoding it whole gives, and what cannot be followed is left to the whole decode.
#include <QRandomGenerator>
#include <QtTest>

#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/JSON/Text.h"

using tarnu::JSON;
using tarnu::JSONText;

namespace {

// A record of a list, a few hundred bytes in both scripts.
QByteArray record(int id, int revision = 0)
{
    return QStringLiteral(R"({"_id":"sp%1","topic":"مساحة %1 · Space","n":%2,"on":%3,"tags":["a","b"],)"
                          R"("at":{"$integer":"AQAAAAAAAAA="},"x":null})")
        .arg(id)
        .arg(revision)
        .arg(id % 2 ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

QByteArray list(const QList<int> &ids, const QHash<int, int> &revisions = {}, const QByteArray &comma = ",")
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i)
            out += comma;
        out += record(ids[i], revisions.value(ids[i]));
    }
    return out + "]";
}

QList<int> range(int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(i);
    return ids;
}

// The text kept at the start of `frame` (after the prefix "[0,", as a message would hold it).
std::shared_ptr<const JSONText> kept(const QByteArray &frame)
{
    const auto whole = JSON::parse(frame);
    if (!whole)
        qFatal("fixture is not JSON");
    const JSON value = (*whole).at(1);
    return std::make_shared<const JSONText>(
        frame,
        [](QByteArrayView text) -> std::optional<JSONText::Range> {
            return JSONText::Range {3, JSONText::skip(text, 3)};
        },
        value);
}

QByteArray framed(const QByteArray &value)
{
    return "[0," + value + ",\"after\"]";
}

void compareWithWhole(const JSONText::Next &next, const QByteArray &frame)
{
    const JSON whole = (*JSON::parse(frame)).at(1);
    QCOMPARE(next.value.rawUtf8(), whole.rawUtf8());
    QCOMPARE(next.value.keys(), whole.keys());
    QVERIFY(next.value == whole);
    QCOMPARE(frame.mid(next.end, 9), QByteArray(",\"after\"]"));
}

} // namespace

class JSONTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changedRecordsAreDecodedAlone_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("followed");
        const QList<int> ids = range(200);
        const QByteArray base = list(ids);
        QList<int> moved = ids;
        moved.move(60, 0);
        QList<int> dropped = ids;
        dropped.removeAt(0);
        QList<int> droppedMiddle = ids;
        droppedMiddle.removeAt(50);
        QList<int> droppedLast = ids;
        droppedLast.removeLast();
        QList<int> added = ids;
        added.insert(0, 500);
        QList<int> addedLast = ids;
        addedLast.append(500);
        QList<int> several = ids;
        several.insert(10, 501);
        several.removeAt(70);
        QTest::newRow("the same") << base << base << true;
        QTest::newRow("one record changed") << base << list(ids, {{40, 1}}) << true;
        QTest::newRow("the first changed") << base << list(ids, {{0, 7}}) << true;
        QTest::newRow("the last changed") << base << list(ids, {{199, 7}}) << true;
        QTest::newRow("two far apart") << base << list(ids, {{3, 1}, {190, 2}}) << true;
        QTest::newRow("one moved to the front") << base << list(moved) << true;
        QTest::newRow("the first dropped") << base << list(dropped) << true;
        QTest::newRow("one dropped") << base << list(droppedMiddle) << true;
        QTest::newRow("the last dropped") << base << list(droppedLast) << true;
        QTest::newRow("one added first") << base << list(added) << true;
        QTest::newRow("one added last") << base << list(addedLast) << true;
        QTest::newRow("added and dropped") << base << list(several, {{90, 3}}) << true;
        QTest::newRow("all dropped") << base << QByteArray("[]") << false;
        QTest::newRow("spaced out") << list(ids, {}, " ,\n ") << list(ids, {{7, 1}}, " ,\n ") << true;
        QTest::newRow("spaced out anew") << base << list(ids, {}, " ,\n ") << false;
        QTest::newRow("in an object, the list changed")
            << "{\"n\":1,\"cards\":" + base + ",\"more\":[1,2]}"
            << "{\"n\":1,\"cards\":" + list(ids, {{5, 2}}) + ",\"more\":[1,2]}" << true;
        QTest::newRow("in an object, a later list changed")
            << "{\"cards\":" + base + ",\"more\":[1,2]}"
            << "{\"cards\":" + base + ",\"more\":[1,3]}" << true;
        QTest::newRow("in an object, outside the lists") << "{\"n\":1,\"cards\":" + base + "}"
                                                         << "{\"n\":2,\"cards\":" + base + "}" << false;
        QTest::newRow("a number grown") << "[12," + base + "]"
                                        << "[123," + base + "]" << false;
        QTest::newRow("a repeated name") << "{\"cards\":" + base + ",\"cards\":[1]}"
                                         << "{\"cards\":" + list(ids, {{5, 2}}) + ",\"cards\":[1]}" << false;
    }

    void changedRecordsAreDecodedAlone()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, followed);
        const auto text = kept(framed(before));
        const QByteArray frame = framed(after);
        const auto next = text->next(frame, 3);
        QCOMPARE(bool(next), followed);
        if (!next)
            return;
        compareWithWhole(*next, frame);
        QCOMPARE(next->same, before == after);
        if (next->same)
            QVERIFY(next->value == text->value());
        // The records that did not change are the held ones, not copies.
        const JSON held = text->value().isArray() ? text->value() : text->value()["cards"];
        const JSON now = next->value.isArray() ? next->value : next->value["cards"];
        const JSON unchanged = held.at(100);
        for (const JSON &element : now) {
            if (element["_id"] == unchanged["_id"])
                QCOMPARE(element.members().data(), unchanged.members().data());
        }
    }

    // Invalid text in what changed is found as the whole decode would find it.
    void invalidChangesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("changed");
        QTest::newRow("bad UTF-8") << QByteArray("{\"t\":\"\xff\"}");
        QTest::newRow("unclosed") << QByteArray("{\"t\":1");
        QTest::newRow("two values") << QByteArray("1 2");
        QTest::newRow("bad literal") << QByteArray("nul");
        QTest::newRow("trailing comma") << QByteArray("1,");
        QTest::newRow("lone surrogate") << QByteArray(R"("\ud800")");
    }

    void invalidChangesAreRefused()
    {
        QFETCH(QByteArray, changed);
        const QList<int> ids = range(200);
        const auto text = kept(framed(list(ids)));
        QByteArray after = list(ids);
        const QByteArray one = record(30);
        after.replace(after.indexOf(one), one.size(), changed);
        const QByteArray frame = framed(after);
        QVERIFY(!JSON::parse(frame));
        QVERIFY(!text->next(frame, 3));
    }

    // Update after update, each from the last: random changes, always the whole decode's value.
    void aChainOfUpdatesStaysExact()
    {
        QRandomGenerator random(7);
        QList<int> ids = range(200);
        QHash<int, int> revisions;
        int nextId = 1000;
        auto text = kept(framed(list(ids)));
        int followed = 0;
        for (int round = 0; round < 200; ++round) {
            const int changes = 1 + int(random.bounded(3));
            for (int c = 0; c < changes; ++c) {
                const int at = int(random.bounded(quint32(ids.size())));
                switch (random.bounded(4)) {
                case 0:
                    ids.insert(at, nextId++);
                    break;
                case 1:
                    if (ids.size() > 150)
                        ids.removeAt(at);
                    break;
                case 2:
                    ids.move(at, int(random.bounded(quint32(ids.size()))));
                    break;
                default:
                    ++revisions[ids[at]];
                }
            }
            const QByteArray frame = framed(list(ids, revisions));
            const auto next = text->next(frame, 3);
            if (next) {
                ++followed;
                compareWithWhole(*next, frame);
                text = next->text;
            } else {
                text = kept(frame);
            }
        }
        QVERIFY(followed > 150);
    }

    // A result kept from a large frame (here with a megabyte of other results after it) holds
    // its own text alone; so does each version decoded from the next frame.
    void aKeptResultHoldsOnlyItsOwnText()
    {
        const QByteArray others = ",\"" + QByteArray(1 << 20, 'x') + "\"]";
        const QByteArray before = list(range(200));
        const auto text = kept("[0," + before + others);
        QCOMPARE(text->heldBytes(), before.size());
        const QByteArray after = list(range(200), {{40, 1}});
        const auto next = text->next("[0," + after + others, 3);
        QVERIFY(next);
        QVERIFY(!next->same);
        QCOMPARE(next->text->heldBytes(), after.size());
        // And the kept text still follows the version after that.
        const QByteArray third = list(range(200), {{40, 2}});
        const auto again = next->text->next("[0," + third + others, 3);
        QVERIFY(again);
        QCOMPARE(again->value.rawUtf8(), (*JSON::parse(third)).rawUtf8());
    }

    // A result that is nearly its whole frame keeps that frame as it is, shared, instead of a copy
    // of its text. A frame over memory it does not own is copied all the same: the kept text
    // outlives that memory.
    void aResultThatIsNearlyItsWholeFrameKeepsTheFrame()
    {
        const QByteArray first = framed(list(range(200)));
        const auto text = kept(first);
        QCOMPARE(text->heldBytes(), first.size());
        const QByteArray second = list(range(200), {{40, 1}});
        auto memory = std::make_unique<QByteArray>(framed(second));
        const auto next = text->next(QByteArray::fromRawData(memory->constData(), memory->size()), 3);
        QVERIFY(next);
        QVERIFY(!next->same);
        QCOMPARE(next->text->heldBytes(), second.size());
        memory->fill('x');
        memory.reset();
        const QByteArray third = framed(list(range(200), {{40, 2}, {199, 1}}));
        const auto again = next->text->next(third, 3);
        QVERIFY(again);
        compareWithWhole(*again, third);
        QCOMPARE(again->text->heldBytes(), third.size());
    }

    // A bound on the changed text decoded whole: a change within it is followed as without one;
    // a larger one is left to the whole decode.
    void theChangedTextDecodedIsBounded()
    {
        const auto text = kept(framed(list(range(200))));
        const QByteArray changed = framed(list(range(200), {{40, 1}, {41, 1}}));
        const qsizetype bytes = record(40, 1).size() + record(41, 1).size();
        QVERIFY(!text->next(changed, 3, bytes - 1));
        const auto within = text->next(changed, 3, bytes);
        QVERIFY(within);
        compareWithWhole(*within, changed);
    }
};

QTEST_GUILESS_MAIN(JSONTextTest)
#include "tst_jsontext.moc"
