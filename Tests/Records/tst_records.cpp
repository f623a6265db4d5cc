// The record readers: a member counts only when it holds the kind the reader expects, and the
// space card and search result readers built on that rule.
#include <QtTest>

#include <optional>

#include "TarnuCore/JSON.h"
#include "TarnuCore/Records/Member.h"
#include "TarnuCore/Records/SearchResult.h"
#include "TarnuCore/Records/SpaceCard.h"
#include "TarnuCore/TextBudget.h"

using namespace tarnu;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

JSON record(const char *text)
{
    return JSON::parse(QByteArray(text)).value_or(JSON());
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every reader of the member "m" on one record: only the matching kind yields a value, and
    // no reader converts (a "true" string is no Boolean, a "1" string no number, 0 no false).
    void typedMember_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<bool>>("flag");
        QTest::addColumn<std::optional<double>>("number");
        QTest::addColumn<std::optional<QString>>("trimmed");
        const std::optional<QString> noText;
        const std::optional<bool> noFlag;
        const std::optional<double> noNumber;
        QTest::newRow("string") << R"({"m":" a "})" << std::optional<QString>(" a ") << noFlag << noNumber
                                << std::optional<QString>("a");
        QTest::newRow("blank string")
            << R"({"m":"  "})" << std::optional<QString>("  ") << noFlag << noNumber << noText;
        QTest::newRow("true") << R"({"m":true})" << noText << std::optional<bool>(true) << noNumber << noText;
        QTest::newRow("false") << R"({"m":false})" << noText << std::optional<bool>(false) << noNumber
                               << noText;
        QTest::newRow("zero") << R"({"m":0})" << noText << noFlag << std::optional<double>(0) << noText;
        QTest::newRow("string true") << R"({"m":"true"})" << std::optional<QString>("true") << noFlag
                                     << noNumber << std::optional<QString>("true");
        QTest::newRow("string number") << R"({"m":"1"})" << std::optional<QString>("1") << noFlag << noNumber
                                       << std::optional<QString>("1");
        QTest::newRow("null") << R"({"m":null})" << noText << noFlag << noNumber << noText;
        QTest::newRow("object") << R"({"m":{"m":"x"}})" << noText << noFlag << noNumber << noText;
        QTest::newRow("array") << R"({"m":["x"]})" << noText << noFlag << noNumber << noText;
        QTest::newRow("missing") << R"({"n":"x"})" << noText << noFlag << noNumber << noText;
        QTest::newRow("record is an array") << R"(["m"])" << noText << noFlag << noNumber << noText;
        QTest::newRow("record is a string") << R"("m")" << noText << noFlag << noNumber << noText;
    }
    void typedMember()
    {
        QFETCH(QString, json);
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<bool>, flag);
        QFETCH(std::optional<double>, number);
        QFETCH(std::optional<QString>, trimmed);
        const JSON r = record(json.toUtf8().constData());
        QCOMPARE(Records::text(r, "m"), text);
        QCOMPARE(Records::flag(r, "m"), flag);
        QCOMPARE(Records::number(r, "m"), number);
        QCOMPARE(Records::trimmedText(r, "m"), trimmed);
        QCOMPARE(Records::isTrue(r, "m"), flag.value_or(false));
        QCOMPARE(Records::member(r, "m", JSON::Kind::String).isString(), text.has_value());
        QCOMPARE(Records::member(r, "m", JSON::Kind::Number).isNumber(), number.has_value());
    }

    // The one guarded conversion of server numbers: dates within ±8.64e15 ms, whole numbers within
    // 64 bits, truncated; anything else (1e300, infinities written as huge numbers) is nothing.
    void guardedNumbers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<qint64>>("ms");
        QTest::addColumn<std::optional<qint64>>("whole");
        const std::optional<qint64> none;
        QTest::newRow("a time") << R"({"m":1700000000000.7})" << std::optional<qint64>(1700000000000)
                                << std::optional<qint64>(1700000000000);
        QTest::newRow("the widest date") << R"({"m":8.64e15})" << std::optional<qint64>(8640000000000000)
                                         << std::optional<qint64>(8640000000000000);
        QTest::newRow("the earliest date") << R"({"m":-8.64e15})" << std::optional<qint64>(-8640000000000000)
                                           << std::optional<qint64>(-8640000000000000);
        QTest::newRow("past the widest date")
            << R"({"m":8.640000000000001e15})" << none << std::optional<qint64>(8640000000000001);
        QTest::newRow("1e300") << R"({"m":1e300})" << none << none;
        QTest::newRow("-1e300") << R"({"m":-1e300})" << none << none;
        QTest::newRow("2^63") << R"({"m":9223372036854775808})" << none << none;
        QTest::newRow("-2^63") << R"({"m":-9223372036854775808})" << none
                               << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("a fraction below zero")
            << R"({"m":-0.5})" << std::optional<qint64>(0) << std::optional<qint64>(0);
        QTest::newRow("a string") << R"({"m":"1"})" << none << none;
        QTest::newRow("missing") << R"({})" << none << none;
    }
    void guardedNumbers()
    {
        QFETCH(QString, json);
        QFETCH(std::optional<qint64>, ms);
        QFETCH(std::optional<qint64>, whole);
        const JSON r = record(json.toUtf8().constData());
        QCOMPARE(Records::msMember(r, "m"), ms);
        QCOMPARE(Records::wholeMember(r, "m"), whole);
        const std::optional<QDateTime> date = Records::dateMember(r, "m");
        QCOMPARE(date.has_value(), ms.has_value());
        if (date)
            QCOMPARE(date->toMSecsSinceEpoch(), *ms);
    }

    // What any text people wrote may cost: cut in whole graphemes, marks capped per letter,
    // overrides dropped from names, isolates and marks kept.
    void textBudget_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("graphemes");
        QTest::addColumn<QString>("name");
        const QString e = QStringLiteral("e\u0301");
        const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("short stays") << QStringLiteral("Launch") << 10 << QStringLiteral("Launch");
        QTest::newRow("cut with an ellipsis") << QStringLiteral("abcdefgh") << 3 << QStringLiteral("abc…");
        QTest::newRow("an accent stays with its letter") << e.repeated(4) << 2 << e.repeated(2) + u'…';
        QTest::newRow("an emoji family is one") << family.repeated(3) << 2 << family.repeated(2) + u'…';
        QTest::newRow("marks capped per letter")
            << QStringLiteral("e") + QString(10000, QChar(0x0301)) + QStringLiteral("x") << 10
            << QStringLiteral("e") + QString(8, QChar(0x0301)) + QStringLiteral("x");
        QTest::newRow("override dropped")
            << QStringLiteral("\u202Egnp.exe") << 40 << QStringLiteral("gnp.exe");
        QTest::newRow("every override and embedding")
            << QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee") << 40 << QStringLiteral("abcde");
        QTest::newRow("isolates and marks kept")
            << QStringLiteral("\u2068\u0644\u0649\u2069\u200F\u200E") << 40
            << QStringLiteral("\u2068\u0644\u0649\u2069\u200F\u200E");
        QTest::newRow("a megabyte, one line") << QString(1000000, u'x') << int(TextBudget::kLineGraphemes)
                                              << QString(TextBudget::kLineGraphemes, u'x') + u'…';
        QTest::newRow("a lone surrogate is not split further")
            << QStringLiteral("ab") + QChar(0xD83D) << 2 << QStringLiteral("ab…");
    }
    void textBudget()
    {
        QFETCH(QString, text);
        QFETCH(int, graphemes);
        QFETCH(QString, name);
        QCOMPARE(TextBudget::name(text, graphemes), name);
        // Kept: overrides outside names (a body), and the same cut.
        QVERIFY(TextBudget::fit(text, graphemes).size() >= name.size());
    }

    void spaceCard_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("host");
        QTest::newRow("full") << R"({"_id":"s1","topic":"Plan","pinnedAt":5,"hasUnread":true,"role":"host"})"
                              << "Plan" << true << true << true;
        QTest::newRow("host by current role") << R"({"_id":"s1","currentUserRole":"host"})"
                                              << "" << false << false << true;
        QTest::newRow("mistyped members")
            << R"({"_id":"s1","topic":7,"pinnedAt":null,"hasUnread":"true","role":["host"]})"
            << "" << false << false << false;
        QTest::newRow("another role") << R"({"_id":"s1","role":"Host"})"
                                      << "" << false << false << false;
        QTest::newRow("not an object") << R"([1,2])"
                                       << "" << false << false << false;
    }
    void spaceCard()
    {
        QFETCH(QString, json);
        QFETCH(QString, topic);
        QFETCH(bool, pinned);
        QFETCH(bool, unread);
        QFETCH(bool, host);
        const JSON card = record(json.toUtf8().constData());
        QCOMPARE(SpaceCard::topic(card), topic);
        QCOMPARE(SpaceCard::isPinned(card), pinned);
        QCOMPARE(SpaceCard::hasUnread(card), unread);
        QCOMPARE(SpaceCard::isHost(card), host);
    }

    void searchResultsKeepTheServersOrderAndTypedMembersOnly()
    {
        const JSON page = record(R"({"results":[
            {"kind":"idea","spaceId":"s1","ideaId":"i1","snippet":"Launch","spaceTopic":"Plan"},
            {"kind":"block","spaceId":"s1","ideaId":"i1","blockId":"b1","ideaTitle":"Launch","snippet":5},
            "not a record",
            {"kind":"space","spaceId":7}
        ]})");
        const QList<SearchResult> results = SearchResult::readPage(page);
        QCOMPARE(results.size(), 4);
        QVERIFY(results[0].isIdea());
        QCOMPARE(results[0].target(), std::optional<QString>("i1"));
        QCOMPARE(results[0].spaceTopic, std::optional<QString>("Plan"));
        QVERIFY(!results[1].isIdea() && !results[1].isSpace());
        QCOMPARE(results[1].target(), std::optional<QString>("b1"));
        QVERIFY(!results[1].snippet); // a number is no snippet
        QVERIFY(!results[2].target());
        QVERIFY(results[3].isSpace());
        QVERIFY(!results[3].spaceId);

        QVERIFY(SearchResult::readPage(record(R"({"results":{"0":{}}})")).isEmpty());
        QVERIFY(SearchResult::readPage(JSON()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
