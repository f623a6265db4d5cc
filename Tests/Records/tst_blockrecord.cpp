// Block records and contents: what every member reads as, the ids writes send, the done rule,
// and the content built on create (trimming, limits in characters as the user sees them, ids).
#include <QtTest>

#include <cmath>
#include <limits>

#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/Records/Block.h"

using tarnu::JSON;
namespace Block = tarnu::Block;

namespace {

// Aborts the whole run when a fixture does not parse, so a broken fixture cannot pass as a record
// that reads as empty.
JSON parsed(const char *text)
{
    const auto value = JSON::parse(QByteArray(text));
    if (!value)
        qFatal("fixture is not JSON: %s", text);
    return *value;
}

} // namespace

// Lets std::optional<double> serve as a data column for QFETCH.
Q_DECLARE_METATYPE(std::optional<double>)

class BlockRecordTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each member here has the wrong kind: a numeric type, string content, a numeric author id and
    // image URL, and a text creation time. Each reader falls back to its default rather than
    // converting.
    void recordMembersFallBackToTheirDefaults()
    {
        const JSON bare = parsed(R"({"_id":"b1","type":5,"content":"text","authorId":7,"authorImageUrl":3,)"
                                 R"("_creationTime":"yesterday"})");
        QCOMPARE(Block::id(bare), u"b1"_qs);
        QCOMPARE(Block::type(bare), QString());
        QVERIFY(Block::content(bare).isObject());
        QCOMPARE(Block::content(bare).size(), 0);
        QCOMPARE(Block::authorId(bare), QString());
        QCOMPARE(Block::authorName(bare), QString());
        QCOMPARE(Block::authorImageUrl(bare), std::nullopt);
        QCOMPARE(Block::creationTime(bare), std::nullopt);
        // A record that is no object at all reads like an empty one.
        QCOMPARE(Block::type(JSON(u"comment"_qs)), QString());
        // Comment category defaults to "thought" when the content has no string category, even
        // when the content is no object.
        QCOMPARE(Block::category(Block::content(JSON())), u"thought"_qs);

        const JSON full = parsed(R"({"_id":"b2","type":"poll","content":{"question":"Q"},"authorId":"u1",)"
                                 "\"authorName\":\"Mona\",\"authorImageUrl\":\"https://a/"
                                 "b.png\",\"_creationTime\":1700000000000}");
        QCOMPARE(Block::type(full), u"poll"_qs);
        QCOMPARE(Block::authorImageUrl(full), std::optional(u"https://a/b.png"_qs));
        // Creation time is read as a number of milliseconds, unchanged.
        QCOMPARE(Block::creationTime(full), std::optional(1700000000000.0));
    }

    // elementId cuts numbers toward zero and reads a missing or non-numeric id as 0. Values
    // outside the signed 64-bit range and non-finite ones give no value at all, so no id is sent.
    void elementIdsForWrites_data()
    {
        QTest::addColumn<JSON>("element");
        QTest::addColumn<std::optional<double>>("sent");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("whole number") << parsed(R"({"id":2,"text":"a"})") << std::optional(2.0);
        QTest::newRow("fraction cut toward zero") << parsed(R"({"id":2.7})") << std::optional(2.0);
        QTest::newRow("negative fraction cut toward zero") << parsed(R"({"id":-2.7})") << std::optional(-2.0);
        // Text is never converted: "2" reads as 0, like a missing id.
        QTest::newRow("digit as text") << parsed(R"({"id":"2"})") << std::optional(0.0);
        QTest::newRow("no id") << parsed(R"({"text":"a"})") << std::optional(0.0);
        QTest::newRow("not an object") << JSON(u"item"_qs) << std::optional(0.0);
        // An id wrapped in an $integer object counts as a number and is not treated as a missing
        // id.
        QTest::newRow("64-bit integer member")
            << parsed(R"({"id":{"$integer":"DAAAAAAAAAA="}})") << std::optional(12.0);
        // 2^63 − 1024 is the largest double below 2^63, so it is the top of the accepted range;
        // -2^63 itself is accepted, while 2^63 is not.
        QTest::newRow("largest below 2^63")
            << JSON::object({{u"id"_qs, 9223372036854774784.0}}) << std::optional(9223372036854774784.0);
        QTest::newRow("smallest in range")
            << JSON::object({{u"id"_qs, -9223372036854775808.0}}) << std::optional(-9223372036854775808.0);
        QTest::newRow("2^63 is out of range")
            << JSON::object({{u"id"_qs, 9223372036854775808.0}}) << std::optional<double>();
        QTest::newRow("huge") << parsed(R"({"id":1e300})") << std::optional<double>();
        QTest::newRow("huge negative") << parsed(R"({"id":-1e19})") << std::optional<double>();
        QTest::newRow("infinite") << JSON::object({{u"id"_qs, inf}}) << std::optional<double>();
        QTest::newRow("not a number") << JSON::object({{u"id"_qs, std::nan("")}}) << std::optional<double>();
    }

    void elementIdsForWrites()
    {
        QFETCH(JSON, element);
        QFETCH(std::optional<double>, sent);
        QCOMPARE(Block::elementId(element), sent);
    }

    // An item is done when status is exactly "done" or checked is a Boolean true, and a "done"
    // status wins over checked false. Only "final" and "closed", in that exact case, make a
    // decision final or a poll closed.
    void doneAndStatusRules_data()
    {
        QTest::addColumn<JSON>("content");
        QTest::addColumn<bool>("itemDone");
        QTest::addColumn<bool>("decisionFinal");
        QTest::addColumn<bool>("pollClosed");
        QTest::newRow("status done, checked false")
            << parsed(R"({"status":"done","checked":false})") << true << false << false;
        QTest::newRow("checked true, no status") << parsed(R"({"checked":true})") << true << false << false;
        QTest::newRow("checked as text")
            << parsed(R"({"checked":"true","status":"todo"})") << false << false << false;
        QTest::newRow("a bare string") << JSON(u"done"_qs) << false << false << false;
        QTest::newRow("final") << parsed(R"({"status":"final"})") << false << true << false;
        QTest::newRow("Final in other case") << parsed(R"({"status":"Final"})") << false << false << false;
        QTest::newRow("closed") << parsed(R"({"status":"closed"})") << false << false << true;
        QTest::newRow("Closed in other case") << parsed(R"({"status":"Closed"})") << false << false << false;
        QTest::newRow("Done in other case") << parsed(R"({"status":"Done"})") << false << false << false;
    }

    void doneAndStatusRules()
    {
        QFETCH(JSON, content);
        QFETCH(bool, itemDone);
        QFETCH(bool, decisionFinal);
        QFETCH(bool, pollClosed);
        QCOMPARE(Block::itemDone(content), itemDone);
        QCOMPARE(Block::decisionFinal(content), decisionFinal);
        QCOMPARE(Block::pollClosed(content), pollClosed);
    }

    // An empty user id matches no entry, not even an empty text entry, and non-string entries
    // never match. isOwn needs the author id to equal the user's id, and a block without an author
    // is nobody's, even to a user without an id.
    void theEmptyIdIsNobody_data()
    {
        QTest::addColumn<JSON>("agrees");
        QTest::addColumn<QString>("authorId");
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<bool>("own");
        QTest::newRow("listed user") << parsed(R"(["u2","u1"])") << u"u1"_qs << u"u1"_qs << true << true;
        QTest::newRow("other user") << parsed(R"(["u2"])") << u"u2"_qs << u"u1"_qs << false << false;
        QTest::newRow("non-string entry, user without id")
            << parsed(R"([5,null])") << QString() << QString() << false << false;
        QTest::newRow("empty text entry, user without id")
            << parsed(R"([""])") << QString() << QString() << false << false;
        QTest::newRow("non-string entry, signed-in user")
            << parsed(R"([5])") << QString() << u"u1"_qs << false << false;
        // A non-array agrees member contains no one, but ownership still follows the author id
        // alone.
        QTest::newRow("agrees not a list")
            << parsed(R"({"u1":true})") << u"u1"_qs << u"u1"_qs << false << true;
        QTest::newRow("an object whose member is the user")
            << parsed(R"({"a":"u1"})") << u"u2"_qs << u"u1"_qs << false << false;
    }

    void theEmptyIdIsNobody()
    {
        QFETCH(JSON, agrees);
        QFETCH(QString, authorId);
        QFETCH(QString, me);
        QFETCH(bool, contains);
        QFETCH(bool, own);
        QCOMPARE(Block::containsUser(agrees, me), contains);
        const JSON block = authorId.isEmpty() ? parsed(R"({"type":"comment"})")
                                              : JSON::object({{u"authorId"_qs, authorId}});
        QCOMPARE(Block::isOwn(block, me), own);
    }

    void userIdsReadOtherEntriesAsEmpty()
    {
        // Entries keep their positions: non-strings become empty ids rather than being dropped. A
        // value that is not an array yields no ids at all.
        QCOMPARE(Block::userIds(parsed(R"(["u1",3,null,"u2"])")), (QStringList {u"u1"_qs, {}, {}, u"u2"_qs}));
        QCOMPARE(Block::userIds(JSON()), QStringList());
        QCOMPARE(Block::userIds(parsed(R"({"a":"u1","b":"u2"})")), QStringList());
        // agrees counts only when the member is an array, so an object of ids gives zero.
        QCOMPARE(Block::agrees(parsed(R"({"agrees":{"a":"u1"}})")).size(), 0);
        QCOMPARE(Block::agrees(parsed(R"({"agrees":["u1","u2"]})")).size(), 2);
    }

    // copyText returns the first of text, question and url that holds a string, even an empty one.
    // Content with none of them, like a checklist with only a title, yields no text.
    void copyTextTakesTheFirstStringMember_data()
    {
        QTest::addColumn<JSON>("content");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("comment") << parsed(R"({"text":"Hi","category":"question"})")
                                 << std::optional(u"Hi"_qs);
        QTest::newRow("poll") << parsed(R"({"question":"Which?","options":[]})")
                              << std::optional(u"Which?"_qs);
        QTest::newRow("link") << parsed("{\"url\":\"https://x.org\",\"title\":\"X\"}")
                              << std::optional(u"https://x.org"_qs);
        QTest::newRow("empty text decides")
            << parsed(R"({"text":"","question":"Q"})") << std::optional(QString(u""_qs));
        QTest::newRow("text not a string")
            << parsed(R"({"text":4,"question":"Q"})") << std::optional(u"Q"_qs);
        QTest::newRow("checklist") << parsed(R"({"title":"T","items":[]})") << std::optional<QString>();
    }

    void copyTextTakesTheFirstStringMember()
    {
        QFETCH(JSON, content);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(Block::copyText(content), text);
    }

    // A non-string category falls back to "thought". Every array entry becomes an answer, even a
    // number. An answer without _id takes its own raw JSON text as its id, and a missing image URL
    // reads as no value.
    void commentsReadCategoryAndAnswers()
    {
        QCOMPARE(Block::category(parsed(R"({"category":"concern"})")), u"concern"_qs);
        QCOMPARE(Block::category(parsed(R"({"category":3})")), u"thought"_qs);
        const auto answers = Block::answers(parsed(
            R"({"answers":[{"_id":"a1","authorName":"Sami","text":"Yes"},{"text":"No","authorImageUrl":"u"},7]})"));
        QCOMPARE(answers.size(), 3);
        QCOMPARE(answers[0].id, u"a1"_qs);
        QCOMPARE(answers[0].authorName, u"Sami"_qs);
        QCOMPARE(answers[0].authorImageUrl, std::nullopt);
        QCOMPARE(answers[1].id, uR"({"text":"No","authorImageUrl":"u"})"_qs);
        QCOMPARE(answers[1].authorImageUrl, std::optional(u"u"_qs));
        QCOMPARE(answers[2].text, QString());
    }

    // fieldText trims first, then keeps at most `limit` grapheme clusters, so a seven-code-point
    // family emoji or a letter with its mark counts as one toward the limit.
    void limitsCountCharactersAsSeen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        const QString family = u"👨‍👩‍👧‍👦"_qs; // seven code points, one character
        const QString flag = u"🇸🇦"_qs;
        const QString marked = u"بِسْمِ"_qs; // three letters, each with a combining mark
        QTest::newRow("301 letters") << QString(301, u'a') << 300 << QString(300, u'a');
        QTest::newRow("emoji sequence counts once")
            << QString(299, u'a') + family + u"b"_qs << 300 << QString(299, u'a') + family;
        QTest::newRow("flags") << flag + flag + flag << 2 << flag + flag;
        QTest::newRow("Arabic with marks") << marked + marked << 3 << marked;
        // Trimming happens before the cut, so a space left at the end by the cut is kept: 299
        // letters, a space and "b" cut at 300 end with the space.
        QTest::newRow("a cut space stays")
            << QString(299, u'a') + u" b"_qs << 300 << QString(299, u'a') + u" "_qs;
        QTest::newRow("trimmed before the cut") << u"  \n ab  \t"_qs << 300 << u"ab"_qs;
        QTest::newRow("blank") << u" \n\t "_qs << 300 << QString();
        // The system's finder would put a character between the halves of the emoji.
        QTest::newRow("emoji after a Myanmar letter")
            << u"\u100D\U0001F426\U0001F426"_qs << 2 << u"\u100D\U0001F426"_qs;
    }

    void limitsCountCharactersAsSeen()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        QCOMPARE(Block::fieldText(text, limit), kept);
    }

    void commentContentIsWrittenWhole()
    {
        // Text is trimmed, and the members come out in the fixed order category, text, agrees,
        // answers, with both lists empty.
        const JSON content = Block::commentContent(u"question"_qs, u"  Why now?\n"_qs);
        QCOMPARE(content.raw(), uR"({"category":"question","text":"Why now?","agrees":[],"answers":[]})"_qs);
        // Comment text is capped at 300 characters, so 400 letters keep 300.
        QCOMPARE(Block::characterCount(
                     Block::text(Block::commentContent(u"thought"_qs, QString(400, u'x')), "text")),
            qsizetype(300));
    }

    void listsKeepNonEmptyRowsNumberedFromOne()
    {
        // Blank options are dropped after trimming, and ids count the kept options from 1, so Soup
        // is 1 and Salad 2. New polls start "open".
        const JSON poll = Block::pollContent(u" Lunch? "_qs, {u""_qs, u" Soup "_qs, u"   "_qs, u"Salad"_qs});
        QCOMPARE(poll.raw(),
            uR"({"question":"Lunch?","options":[{"id":1,"text":"Soup","votes":[]},{"id":2,"text":"Salad","votes":[]}],"status":"open"})"_qs);

        QStringList many;
        // Eight options of 71 characters each: the poll keeps only the first 5 and cuts each text
        // to 60 characters.
        for (int i = 1; i <= 8; ++i)
            many << QString::number(i) + QString(70, u'x');
        const JSON capped = Block::pollContent(u"Q"_qs, many);
        QCOMPARE(capped["options"].size(), 5);
        QCOMPARE(Block::characterCount(capped["options"].at(4)["text"].toString()), qsizetype(60));
        QCOMPARE(capped["options"].at(4)["id"].toDouble(), 5.0);

        // 120 rows with a blank first one: the blank row is dropped, and of the 119 left only 100
        // are kept, numbered 1 to 100.
        QStringList rows(120, u"item"_qs);
        rows[0] = u" "_qs;
        const JSON list = Block::checklistContent(u"  Launch  "_qs, rows);
        QCOMPARE(list["title"].toString(), u"Launch"_qs);
        QCOMPARE(list["items"].size(), 100);
        QCOMPARE(list["items"].at(0).raw(), uR"({"id":1,"text":"item","checked":false,"status":"todo"})"_qs);
        QCOMPARE(list["items"].at(99)["id"].toDouble(), 100.0);
    }

    // Decision text and rationale are trimmed but never cut; 1000 characters stay whole, and a new
    // decision starts as "draft".
    void decisionsAndLinksHaveNoLimit()
    {
        const QString longText(1000, u'd');
        const JSON decision = Block::decisionContent(u"  "_qs + longText, u"\n"_qs);
        QCOMPARE(decision["text"].toString(), longText);
        QCOMPARE(decision["rationale"].toString(), QString());
        QCOMPARE(decision["status"].toString(), u"draft"_qs);

        // A blank link title falls back to the URL's host, and a missing note is written as an
        // empty string.
        QCOMPARE(Block::linkContent(u"https://example.org/a"_qs, u"  "_qs),
            parsed("{\"url\":\"https://example.org/a\",\"title\":\"example.org\",\"note\":\"\"}"));
        QCOMPARE(
            Block::linkContent(u"https://example.org/a"_qs, u" Docs "_qs)["title"].toString(), u"Docs"_qs);
    }
};

QTEST_GUILESS_MAIN(BlockRecordTest)
#include "tst_blockrecord.moc"
