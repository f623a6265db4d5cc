// The record readers: a member counts only when it holds the kind the reader expects, and the
// space card and search result readers built on that rule.
#include <QtTest>

#include <algorithm>
#include <optional>

#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/Records/Member.h"
#include "TarnuCore/Records/SearchResult.h"
#include "TarnuCore/Records/SpaceCard.h"
#include "TarnuCore/TextBudget.h"

#include "Support/Graphemes.h"

using namespace tarnu;

// Let the optional types serve as data columns for QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Counts the three Unicode mark categories (non-spacing, spacing combining, enclosing), the marks
// whose count per letter is capped.
bool isMark(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// The combining marks in text[from, to).
int marksIn(const QString &text, qsizetype from, qsizetype to)
{
    int marks = 0;
    // Walking code points rather than UTF-16 units counts a mark outside the first plane once, not
    // as two surrogates.
    for (const char32_t c : QStringView(text).sliced(from, to - from).toUcs4())
        marks += isMark(c) ? 1 : 0;
    return marks;
}

// The grapheme boundaries of `text`, 0 and its end included.
QList<qsizetype> boundaries(const QString &text)
{
    // The reference segmentation the cut and cap results are checked against.
    return test::graphemeBoundaries(text);
}

JSON record(const char *text)
{
    // A fixture that does not parse becomes a default JSON value, which every reader treats as a
    // non-object record.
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
    // Runs every reader on the same record: trimmedText gives no value for a blank string, and
    // isTrue is just flag with false in place of no value.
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
        // One past the date range still fits 64 bits, so only the whole-number reader accepts it.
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
        // A lone high surrogate counts as a grapheme of its own, so "ab" fills the budget and the
        // surrogate is cut off whole.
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

    // Marks are capped per letter whatever sits between them: characters a name drops, joiners,
    // variation selectors, emoji modifiers, tags and the other invisible ones.
    void marksAreCappedWhateverSitsBetweenThem_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("a dropped override") << QStringLiteral("\u202C");
        QTest::newRow("zero-width joiner") << QStringLiteral("\u200D");
        QTest::newRow("zero-width non-joiner") << QStringLiteral("\u200C");
        QTest::newRow("variation selector") << QStringLiteral("\uFE0F");
        QTest::newRow("word joiner") << QStringLiteral("\u2060");
        QTest::newRow("soft hyphen") << QStringLiteral("\u00AD");
        QTest::newRow("combining grapheme joiner") << QStringLiteral("\u034F");
        QTest::newRow("emoji modifier") << QStringLiteral("\U0001F3FB");
        QTest::newRow("tag") << QStringLiteral("\U000E0041");
        QTest::newRow("a spacing vowel that joins its letter") << QStringLiteral("\u0E33");
        QTest::newRow("marks outside the first plane") << QStringLiteral("\u200D\U0001D167");
    }
    // The text is one letter followed by 500 runs of kMarksPerBase accents, each after `between`.
    // Since `between` starts no new letter, every form must drop all runs after the first and keep
    // exactly the cap. No cluster may hold more than the cap either.
    void marksAreCappedWhateverSitsBetweenThem()
    {
        QFETCH(QString, between);
        // One letter, then runs of eight accents, each run after `between`.
        QString text = QStringLiteral("a");
        for (int i = 0; i < 500; ++i)
            text += between + QString(TextBudget::kMarksPerBase, QChar(0x0301));
        for (const QString &kept : {TextBudget::name(text), TextBudget::line(text),
                 TextBudget::fit(text, TextBudget::kFreeGraphemes), TextBudget::capMarks(text),
                 TextBudget::capMarks(QStringView(text)), TextBudget::name(text.left(900), 1000)}) {
            // The one letter carries the cap, and no more.
            QCOMPARE(marksIn(kept, 0, kept.size()), TextBudget::kMarksPerBase);
            const QList<qsizetype> at = boundaries(kept);
            for (qsizetype i = 1; i < at.size(); ++i)
                QVERIFY(marksIn(kept, at[i - 1], at[i]) <= TextBudget::kMarksPerBase);
        }
        // Letters of their own start again.
        const QString words
            = QStringLiteral("e\u0301\u0301\u200Dx\u0301 \u0628\u064E\u0651\u200C\u0628\u064F");
        QCOMPARE(TextBudget::name(words), words);
        QCOMPARE(TextBudget::capMarks(words), words);
    }

    // A cut ends on a grapheme boundary whenever one lies within it: nothing is cut between a
    // letter and its accents, inside a joined emoji, a flag or a Hangul syllable.
    void cutsEndOnGraphemeBoundaries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("cut");
        const QString e = QStringLiteral("e\u0301").repeated(5);
        const QString families = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(2);
        const QString flags = QStringLiteral("\U0001F1F8\U0001F1E6\U0001F1EF\U0001F1F4");
        const QString arabic = QStringLiteral("\u0628\u064E\u0651\u062A\u064F");
        const QString jamo = QStringLiteral("\u1100\u1161\u11A8").repeated(2);
        QTest::newRow("decomposed letters, none fits") << e << 1 << 0;
        QTest::newRow("decomposed letters, inside the second") << e << 3 << 2;
        QTest::newRow("decomposed letters, inside the last") << e << 9 << 8;
        QTest::newRow("decomposed letters, whole") << e << 10 << 10;
        QTest::newRow("joined emoji, inside the first") << families << 7 << 0;
        QTest::newRow("joined emoji, after a joiner of the second") << families << 11 << 8;
        QTest::newRow("joined emoji, inside the second's surrogates") << families << 12 << 8;
        QTest::newRow("joined emoji, one short of both") << families << 15 << 8;
        QTest::newRow("flags, inside the first") << flags << 3 << 0;
        QTest::newRow("flags, between the second's letters") << flags << 6 << 4;
        QTest::newRow("flags, inside the second's last letter") << flags << 7 << 4;
        QTest::newRow("Arabic with marks, inside the first") << arabic << 2 << 0;
        // The first Arabic cluster is a letter with two marks (3 units), so 4 units keep only it.
        QTest::newRow("Arabic with marks, inside the second") << arabic << 4 << 3;
        QTest::newRow("Hangul jamo, inside the first") << jamo << 2 << 0;
        // Each jamo syllable is 3 units, so 5 keeps one syllable.
        QTest::newRow("Hangul jamo, inside the second") << jamo << 5 << 3;
        // (The system's finder puts a boundary inside an emoji that follows a Myanmar letter.)
        const QString myanmar = QStringLiteral("\u100D\U0001F426\U0001F426");
        // Text is the letter (1 unit) then two 2-unit emoji: a limit of 2 falls inside the first
        // emoji's surrogates and gives 1, while 3 keeps the letter and the first emoji.
        QTest::newRow("emoji after a Myanmar letter, inside its surrogates") << myanmar << 2 << 1;
        QTest::newRow("emoji after a Myanmar letter, whole") << myanmar << 3 << 3;
        QTest::newRow("after plain letters") << QStringLiteral("abc") + e << 4 << 3;
        // After 100 letters the decomposed letters start at 100, 102, …, so a limit of 103 gives
        // 102.
        QTest::newRow("far after plain letters") << QString(100, u'a') + e << 103 << 102;
    }
    void cutsEndOnGraphemeBoundaries()
    {
        QFETCH(QString, text);
        QFETCH(int, units);
        QFETCH(int, cut);
        QCOMPARE(TextBudget::cut(text, units), qsizetype(cut));
        QVERIFY(boundaries(text).contains(cut));
    }

    // Every cut of three copies of one cluster, at every unit: the cut keeps the whole clusters
    // before it and nothing of the one it falls inside (0 when it falls inside the first), after
    // plain letters too; fit() keeps whole clusters as well.
    void everyCutInsideAClusterKeepsItOut_data()
    {
        QTest::addColumn<QString>("cluster");
        QTest::newRow("e and a combining acute") << QStringLiteral("e\u0301");
        QTest::newRow("a letter with two marks") << QStringLiteral("a\u0308\u0323");
        QTest::newRow("family joined by ZWJ")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
        QTest::newRow("skin tone") << QStringLiteral("\U0001F44B\U0001F3FD");
        QTest::newRow("joined people with skin tones")
            << QStringLiteral("\U0001F469\U0001F3FD\u200D\U0001F91D\u200D\U0001F468\U0001F3FF");
        QTest::newRow("flag of two regional indicators") << QStringLiteral("\U0001F1F8\U0001F1E6");
        QTest::newRow("flag of tags")
            << QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F");
        QTest::newRow("keycap") << QStringLiteral("1\uFE0F\u20E3");
        QTest::newRow("Arabic letter with shadda and fatha") << QStringLiteral("\u0628\u0651\u064E");
        QTest::newRow("Arabic letter with sukun") << QStringLiteral("\u0633\u0652");
        QTest::newRow("Arabic letter with tanween and a superscript alef")
            << QStringLiteral("\u0647\u064B\u0670");
        QTest::newRow("carriage return and line feed") << QStringLiteral("\r\n");
    }
    void everyCutInsideAClusterKeepsItOut()
    {
        QFETCH(QString, cluster);
        // Precondition: each fixture forms exactly one cluster under the reference segmentation.
        QCOMPARE(boundaries(cluster), (QList<qsizetype> {0, cluster.size()}));
        const qsizetype size = cluster.size();
        const QString text = cluster.repeated(3);
        for (const QString &before : {QString(), QStringLiteral("plain text ")}) {
            const QString all = before + text;
            for (qsizetype units = before.size(); units <= all.size() + 1; ++units) {
                const qsizetype inside = units - before.size();
                const qsizetype expected = before.size() + std::min<qsizetype>(3, inside / size) * size;
                QVERIFY2(TextBudget::cut(all, units) == expected,
                    qPrintable(QStringLiteral("cut at %1 of %2: %3, not %4")
                                   .arg(units)
                                   .arg(all.size())
                                   .arg(TextBudget::cut(all, units))
                                   .arg(expected)));
            }
        }
        // Fewer than all three clusters come back as that many whole clusters plus an ellipsis,
        // which counts as one more grapheme; all three fit unchanged, without an ellipsis.
        for (int graphemes = 1; graphemes <= 3; ++graphemes) {
            const QString fitted = TextBudget::fit(text, graphemes);
            QCOMPARE(fitted, graphemes == 3 ? text : cluster.repeated(graphemes) + u'\u2026');
            QCOMPARE(TextBudget::graphemes(fitted), graphemes == 3 ? 3 : graphemes + 1);
        }
    }

    // A chain joined without end is the one cluster cut inside, at a code point boundary, and
    // only when nothing before it fits.
    void anEndlessChainIsCutBetweenCodePoints()
    {
        // 41 emoji joined by 40 joiners form a single cluster, with code point boundaries at 2, 3,
        // 5, 6, 8, 9, 11, and so on.
        QString chain = QStringLiteral("\U0001F600");
        for (int i = 0; i < 40; ++i)
            chain += QStringLiteral("\u200D\U0001F600");
        QCOMPARE(boundaries(chain).size(), 2);
        // A limit of 10 falls between the surrogates of the emoji that starts at 9, so the cut
        // backs off to 9.
        QCOMPARE(TextBudget::cut(chain, 10), qsizetype(9)); // not between the surrogates
        QCOMPARE(TextBudget::cut(chain, 11), qsizetype(11));
        // With "ab" before it, the whole clusters that fit win, and the chain is not entered at
        // all.
        QCOMPARE(TextBudget::cut(QStringLiteral("ab") + chain, 11), qsizetype(2));
    }

    // topic counts only as a string, a numeric pinnedAt pins while null does not, and hasUnread
    // counts only as a Boolean true. Host needs role or currentUserRole to be exactly "host", in
    // that case.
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

    // readPage turns every array entry into a result in the server's order, even a non-object
    // entry. target() is the ideaId for an idea and the blockId for a block, and mistyped members
    // such as a numeric snippet or spaceId read as absent.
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

        // A results member that is not an array, or a record that is no object, yields no results.
        QVERIFY(SearchResult::readPage(record(R"({"results":{"0":{}}})")).isEmpty());
        QVERIFY(SearchResult::readPage(JSON()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
