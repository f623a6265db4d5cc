// The JSON value: decoding (with the "$integer" rule), raw text, id, lookup, equality, bad input.
#include <QtConcurrent>
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <malloc.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/JSON/Parsers.h"

#include "Support/Sanitized.h"

// moc reads raw strings as plain ones: fixture texts holding "//", a backslash or an odd number of
// quotation marks are plain literals.

using tarnu::JSON;

using tarnu::test::kSanitized;
using namespace Qt::Literals::StringLiterals;

namespace {

// Returns the parsed value, or stops the whole run through qFatal when the text is refused. A
// mistyped fixture then fails loudly at once and never reaches a comparison as an empty result.
JSON parsed(QByteArrayView text)
{
    const auto value = JSON::parse(text);
    if (!value)
        qFatal("fixture is not JSON: %s", text.toByteArray().constData());
    return *value;
}

// Builds depth copies of open followed by depth copies of close. For example, nested(3, "[", "]")
// gives "[[[]]]", which is three arrays each holding the next one.
QByteArray nested(int depth, const char *open, const char *close)
{
    return QByteArray(open).repeated(depth) + QByteArray(close).repeated(depth);
}

} // namespace

// Qt Test runs each private slot as one test. A slot named X_data declares columns and rows, and X
// then runs once per row, reading that row's cells with QFETCH.
class JSONTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- Decoding ------------------------------------------------------------------------

    void decodingGivesRaw_data()
    {
        // Each row pairs an input text with the exact compact UTF-8 that rawUtf8 must return after
        // parsing it.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("raw");
        // The "$integer" rule.
        QTest::newRow("integer one") << QByteArray(R"({"$integer":"AQAAAAAAAAA="})") << QByteArray("1");
        // These plain literals hold "//" in the encoded text, which the note on moc above requires
        // to be written with escapes.
        QTest::newRow("integer minus one")
            << QByteArray("{\"$integer\":\"//////////8=\"}") << QByteArray("-1");
        QTest::newRow("integer minimum")
            << QByteArray(R"({"$integer":"AAAAAAAAAIA="})") << QByteArray("-9223372036854775808");
        // The expected text is 2^63. The largest signed 64-bit value, 2^63−1, has no double of its
        // own, and the decoded number ends up as a double, so it rounds up.
        QTest::newRow("integer maximum rounds")
            << QByteArray("{\"$integer\":\"/////////38=\"}") << QByteArray("9223372036854775808");
        // 2^53+1 = 9007199254740993 lies halfway between the doubles 2^53 and 2^53+2. The tie goes
        // to the even one, 9007199254740992, which is what raw prints.
        QTest::newRow("integer 2^53+1 rounds to even")
            << QByteArray(R"({"$integer":"AQAAAAAAIAA="})") << QByteArray("9007199254740992");
        QTest::newRow("integer -42") << QByteArray("{\"$integer\":\"1v////////8=\"}") << QByteArray("-42");
        // Duplicate keys are merged before the "$integer" rule is applied. The first value "x" is
        // replaced by the second, so the merged one-member object still decodes to 1.
        QTest::newRow("integer repeated key, last wins")
            << QByteArray(R"({"$integer":"x","$integer":"AQAAAAAAAAA="})") << QByteArray("1");
        QTest::newRow("integer array")
            << QByteArray("[{\"$integer\":\"AQAAAAAAAAA=\"},{\"$integer\":\"//////////8=\"}]")
            << QByteArray("[1,-1]");
        // The rule applies to values at any depth and inside arrays, not only to the top-level
        // value.
        QTest::newRow("integer three levels deep")
            << QByteArray(R"({"a":{"b":{"c":{"$integer":"ywT7cR8BAAA="}}}})")
            << QByteArray(R"({"a":{"b":{"c":1234567890123}}})");
        // From this row on, the object is kept exactly as written. The rule only turns an object
        // into a number when "$integer" is its single member and holds a string of the accepted
        // form. Any other member, a non-string value, a wrong length, missing padding, a character
        // outside the standard alphabet, or a different key spelling leaves an ordinary object.
        QTest::newRow("integer with second member stays") << QByteArray(
            R"({"$integer":"AQAAAAAAAAA=","x":1})") << QByteArray(R"({"$integer":"AQAAAAAAAAA=","x":1})");
        QTest::newRow("integer holding a number stays")
            << QByteArray(R"({"$integer":1})") << QByteArray(R"({"$integer":1})");
        QTest::newRow("integer of 4 bytes stays")
            << QByteArray(R"({"$integer":"AQAAAA=="})") << QByteArray(R"({"$integer":"AQAAAA=="})");
        QTest::newRow("integer of 9 bytes stays")
            << QByteArray(R"({"$integer":"AQAAAAAAAAAA"})") << QByteArray(R"({"$integer":"AQAAAAAAAAAA"})");
        QTest::newRow("integer without padding stays")
            << QByteArray(R"({"$integer":"AQAAAAAAAAA"})") << QByteArray(R"({"$integer":"AQAAAAAAAAA"})");
        QTest::newRow("integer with a bad character stays")
            << QByteArray(R"({"$integer":"AQAAAAAA*AA="})") << QByteArray(R"({"$integer":"AQAAAAAA*AA="})");
        QTest::newRow("integer in url-safe alphabet stays")
            << QByteArray(R"({"$integer":"_________8="})") << QByteArray(R"({"$integer":"_________8="})");
        QTest::newRow("integer with whitespace stays")
            << QByteArray(R"({"$integer":"AQAAAAAA AAA="})") << QByteArray(R"({"$integer":"AQAAAAAA AAA="})");
        QTest::newRow("integer with non-ASCII stays")
            << QByteArray(R"({"$integer":"AQAAAAAAAAé="})") << QByteArray(R"({"$integer":"AQAAAAAAAAé="})");
        QTest::newRow("integer under another name stays")
            << QByteArray(R"({"$Integer":"AQAAAAAAAAA="})") << QByteArray(R"({"$Integer":"AQAAAAAAAAA="})");
        QTest::newRow("integer with unused bits set stays")
            << QByteArray(R"({"$integer":"AQAAAAAAAAB="})") << QByteArray(R"({"$integer":"AQAAAAAAAAB="})");
        // Even an empty string under "$integer" is not treated as a number, and the object
        // survives unchanged.
        QTest::newRow("empty integer object stays")
            << QByteArray(R"({"$integer":""})") << QByteArray(R"({"$integer":""})");
        // Numbers arrive as doubles, whatever their text.
        QTest::newRow("negative zero") << QByteArray("-0") << QByteArray("0");
        QTest::newRow("exponent") << QByteArray("1E2") << QByteArray("100");
        // 18446744073709551615 is 2^64−1. As a double it rounds to 2^64, 18446744073709551616,
        // which raw prints in full because it has no fractional part.
        QTest::newRow("largest unsigned 64-bit")
            << QByteArray("18446744073709551615") << QByteArray("18446744073709551616");
        // Integers wider than 64 bits are still read as doubles instead of being refused. Both
        // 10^20 and −(10^20+1) land on ±1e+20, printed in exponent form.
        QTest::newRow("integer past 64 bits")
            << QByteArray("[100000000000000000000,-100000000000000000001]") << QByteArray("[1e+20,-1e+20]");
        // The 30-digit integer and the long fraction each keep 17 significant digits. The huge
        // negative exponent underflows to 0, and the digit string under "s" is text, so it passes
        // through untouched.
        QTest::newRow("long integers beside long fractions")
            << QByteArray(
                   R"({"n":-123456789012345678901234567890,"f":0.12345678901234567890123,"e":1.5e-12345678901234567890,"s":"12345678901234567890123"})")
            << QByteArray(
                   R"({"n":-1.2345678901234568e+29,"f":0.12345678901234568,"e":0,"s":"12345678901234567890123"})");
        // An exponent below the smallest double yields 0, not an error or null.
        QTest::newRow("underflow to zero") << QByteArray("1e-400") << QByteArray("0");
        // A number beyond the largest double has no value: it alone is null, the rest stays.
        QTest::newRow("out of double range") << QByteArray("1e400") << QByteArray("null");
        // Only the out-of-range number becomes null. The string "1e400" is text and stays a
        // string, and every other member and element keeps its place.
        QTest::newRow("out of double range among others") << QByteArray(R"({"a":[1,-1E+400,"1e400"],"b":2})")
                                                          << QByteArray(R"({"a":[1,null,"1e400"],"b":2})");
        // The literal here is "1" followed by 400 zeros. It is a bare integer beyond double range,
        // so it becomes null just as an exponent literal would, while 7 survives.
        QTest::newRow("integer out of double range")
            << QByteArray("[" + QByteArray("1") + QByteArray(400, '0') + ",7]") << QByteArray("[null,7]");
        // Duplicate keys: first position, last value.
        QTest::newRow("repeated key")
            << QByteArray(R"({"a":1,"b":2,"a":3})") << QByteArray(R"({"a":3,"b":2})");
        QTest::newRow("key repeated three times")
            << QByteArray(R"({"a":1,"a":2,"b":0,"a":3})") << QByteArray(R"({"a":3,"b":0})");
        // The two keys are different byte spellings of canonically equal text. They merge into one
        // member that keeps the first spelling and the last value.
        QTest::newRow("canonically equal keys")
            << QByteArray("{\"\xc3\xa9\":1,\"e\xcc\x81\":2}") << QByteArray("{\"\xc3\xa9\":2}");
        // Records of a list reuse the names and short texts they share, and only those.
        QTest::newRow("similar member names in a list")
            << QByteArray(
                   R"([{"abcdefghij1":1,"k":2},{"abcdefghij2":3,"k":4},{"abcdefghij1":5},{"abcdefghiJ1":6},{"abcdefghij":7}])")
            << QByteArray(
                   R"([{"abcdefghij1":1,"k":2},{"abcdefghij2":3,"k":4},{"abcdefghij1":5},{"abcdefghiJ1":6},{"abcdefghij":7}])");
        // The same holds for string values: texts that are equal share, while texts differing by
        // one character or by case stay distinct.
        QTest::newRow("similar repeated texts")
            << QByteArray(
                   R"(["abcdefghijklmnop1","abcdefghijklmnop1","abcdefghijklmnop2","abcdefghijklmnop2","Abcdefghijklmnop2","abc","abd","abd"])")
            << QByteArray(
                   R"(["abcdefghijklmnop1","abcdefghijklmnop1","abcdefghijklmnop2","abcdefghijklmnop2","Abcdefghijklmnop2","abc","abd","abd"])");
        // A key whose UTF-8 bytes look like the Latin-1 reading of another key is a different key.
        // The third record must get the first spelling back, not the second.
        QTest::newRow("Latin-1 look-alike of a UTF-8 name")
            << QByteArray("[{\"\xc3\xa9\":1},{\"\xc3\x83\xc2\xa9\":2},{\"\xc3\xa9\":3}]")
            << QByteArray("[{\"\xc3\xa9\":1},{\"\xc3\x83\xc2\xa9\":2},{\"\xc3\xa9\":3}]");
        // Whitespace and escapes in, compact text out.
        QTest::newRow("whitespace") << QByteArray(" \t\n{ \"a\" : [ 1 , true , null ] }\r\n ")
                                    << QByteArray(R"({"a":[1,true,null]})");
        QTest::newRow("escapes") << QByteArray("\"\\u00e9\\ud83d\\ude00\\/\\\"\"")
                                 << QByteArray("\"\xc3\xa9\xf0\x9f\x98\x80\\/\\\"\"");
        // A bare scalar is accepted as a whole document, not only an object or an array.
        QTest::newRow("scalar string") << QByteArray(R"("x")") << QByteArray(R"("x")");
    }
    // Checks raw() against the UTF-8 decoding of the same bytes as well, so the QString form and
    // the byte form must agree.
    void decodingGivesRaw()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, raw);
        const auto value = JSON::parse(text);
        QVERIFY(value);
        QCOMPARE(value->rawUtf8(), raw);
        QCOMPARE(value->raw(), QString::fromUtf8(raw));
    }

    // Parsing with an earlier value shares the parts that are exactly the same; the value itself
    // is what a plain parse gives, to the code unit, the bit and the member order.
    void parsingWithAnEarlierValueGivesThePlainResult_data()
    {
        // Each row gives an earlier text whose parsed value is offered while parsing the new text.
        // The result must still match a plain parse of the new text.
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QByteArray>("text");
        // Mixes right-to-left text, an astral character, nested arrays and objects, numbers,
        // booleans, null and an empty array. This gives sharing many kinds of parts to reuse or
        // reject.
        const QByteArray cards
            = R"([{"_id":"a","topic":"مساحة 🌿","n":1,"on":true,"people":[{"name":"Lina"}]},)"
              R"({"_id":"b","topic":"Plan","n":2.5,"on":false,"x":null,"tags":[]}])";
        QTest::newRow("the same") << cards << cards;
        QTest::newRow("one member changed")
            << cards << QByteArray(cards).replace(R"("topic":"Plan")", R"("topic":"Plans")");
        // Only the last character changes, so a comparison that stopped early or looked at a
        // prefix would wrongly reuse the old text.
        QTest::newRow("a text changed in its last character") << cards << QByteArray(cards).replace("🌿", "🌱");
        QTest::newRow("an element added") << QByteArray(R"([1,2])") << QByteArray(R"([1,2,3])");
        QTest::newRow("an element dropped") << QByteArray(R"([1,2,3])") << QByteArray(R"([1,2])");
        QTest::newRow("members in another order")
            << QByteArray(R"({"a":1,"b":2})") << QByteArray(R"({"b":2,"a":1})");
        QTest::newRow("a member renamed") << QByteArray(R"({"a":1,"b":2})") << QByteArray(R"({"a":1,"c":2})");
        QTest::newRow("a repeated key") << QByteArray(R"({"a":1,"b":2})") << QByteArray(R"({"a":1,"a":2})");
        // Canonically equal text in another spelling must still come back in the new spelling,
        // since raw output keeps exact code units.
        QTest::newRow("canonically equal, spelled otherwise")
            << QByteArray("{\"t\":\"\u00e9\"}") << QByteArray("{\"t\":\"e\u0301\"}");
        QTest::newRow("Latin-1 look-alike of UTF-8 bytes")
            << QByteArray("{\"t\":\"\u00c3\u00a9\"}") << QByteArray("{\"t\":\"\xc3\xa9\"}");
        // The earlier value holds a plain 1, while the new text holds an object that decodes to 1.
        // The result must be what the plain parse gives.
        QTest::newRow("integer object after its number")
            << QByteArray(R"({"n":1})") << QByteArray(R"({"n":{"$integer":"AQAAAAAAAAA="}})");
        QTest::newRow("integer object changed") << QByteArray(R"({"n":{"$integer":"AQAAAAAAAAA="}})")
                                                << QByteArray(R"({"n":{"$integer":"AgAAAAAAAAA="}})");
        QTest::newRow("object that is no integer")
            << QByteArray(R"({"n":{"$integer":"x"}})") << QByteArray(R"({"n":{"$integer":"y"}})");
        // Every position changes kind, for example a string replaced by a number, so no element
        // may be reused on kind-blind grounds.
        QTest::newRow("other kinds") << QByteArray(R"(["1",true,null,{},[],1])")
                                     << QByteArray(R"([1,1,{},null,{},[]])");
        QTest::newRow("empty containers")
            << QByteArray(R"({"a":[],"b":{}})") << QByteArray(R"({"a":[],"b":{}})");
    }

    void parsingWithAnEarlierValueGivesThePlainResult()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(QByteArray, text);
        const JSON before = parsed(earlier);
        int asked = 0;
        // The callback counts its calls and offers the earlier value only for the first member,
        // named "value", of an object one level down. That matches the wrapper built below. For
        // every other position it returns nullptr, meaning no earlier value.
        const JSON::Earlier resolve = [&](int depth, std::span<const JSON::Member> members, QStringView key) {
            ++asked;
            return depth == 1 && members.empty() && key == u"value" ? &before : nullptr;
        };
        // The earlier value is offered for the member "value" of the first element.
        const auto value = JSON::parse("[{\"value\":" + text + "}]", resolve);
        QVERIFY(value);
        // Without at least one call, the sharing path would never have been exercised and the
        // comparisons below would test only a plain parse.
        QVERIFY(asked > 0);
        const JSON plain = parsed(text);
        // Compares bytes, member order, equality and JSON::equalSharing. Together these require
        // the shared result to match the plain parse in every observable way, not just under ==.
        QCOMPARE((*value).at(0)["value"].rawUtf8(), plain.rawUtf8());
        QCOMPARE((*value).at(0)["value"].keys(), plain.keys());
        QVERIFY((*value).at(0)["value"] == plain);
        QVERIFY(JSON::equalSharing((*value).at(0)["value"], plain));
    }

    // Equality treats 0 and −0 as the same (see the equality rows). A parser that reused an
    // earlier number because it compared equal would therefore lose the sign.
    void parsingWithAnEarlierValueKeepsTheSignOfZero()
    {
        const JSON before = parsed(R"({"z":0})");
        const JSON::Earlier resolve = [&](int, std::span<const JSON::Member>, QStringView key) {
            return key == u"v" ? &before : nullptr;
        };
        const auto value = JSON::parse(R"({"v":{"z":-0.0}})", resolve);
        QVERIFY(value);
        // The earlier value held +0 under "z", so a set sign bit shows the new −0.0 was taken from
        // the text.
        QVERIFY(std::signbit((*value)["v"]["z"].toDouble()));
        // Unchanged, the earlier value itself comes back.
        const auto same = JSON::parse(R"({"v":{"z":0}})", resolve);
        // With text equal to the earlier value, the result must compare equal to it and keep the
        // positive zero.
        QVERIFY(same && !std::signbit((*same)["v"]["z"].toDouble()) && (*same)["v"] == before);
    }

    // The rule decides the kind itself, not just the text. A decoded "$integer" object reports
    // Number, while one that fails the rule stays an Object whose member reads back as the
    // original string.
    void integerRuleMakesNumbersNotObjects()
    {
        const JSON value = parsed(R"({"n":{"$integer":"AQAAAAAAAAA="},"s":{"$integer":"AQAAAA=="}})");
        QCOMPARE(value["n"].kind(), JSON::Kind::Number);
        QCOMPARE(value["n"].toDouble(), 1.0);
        QCOMPARE(value["s"].kind(), JSON::Kind::Object);
        QCOMPARE(value["s"]["$integer"].toString(), QStringLiteral("AQAAAA=="));
        // Values composed in code are taken as given.
        QVERIFY(JSON::object({{"$integer", "AQAAAAAAAAA="}}).isObject());
    }

    // 500 keys k0..k499 are followed by repeats of k7 and k499. The count stays 500, the repeats
    // overwrite only the values, and both keys keep their first positions 7 and 499, so k8 is not
    // shifted.
    void largeObjectsFindEveryMemberAndMergeRepeats()
    {
        QByteArray text = "{";
        for (int i = 0; i < 500; ++i)
            text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        text += R"("k7":"again","k499":"last"})";
        const JSON value = parsed(text);
        QCOMPARE(value.size(), 500);
        for (int i = 0; i < 500; ++i) {
            if (i != 7 && i != 499)
                QCOMPARE(value[QStringLiteral("k%1").arg(i)].toDouble(), double(i));
        }
        QCOMPARE(value["k7"].toString(), QStringLiteral("again"));
        QCOMPARE(value["k499"].toString(), QStringLiteral("last"));
        QCOMPARE(value.members()[7].first, QStringLiteral("k7"));
        QCOMPARE(value.members()[499].first, QStringLiteral("k499"));
        QCOMPARE(value.members()[8].first, QStringLiteral("k8"));
        QVERIFY(!value.contains("k500"));
    }

    // 6000 records each carry one distinct name plus the shared "x". The final "{}" absorbs the
    // last comma, giving 6001 elements.
    void namesBeyondTheSharedTableStillDecode()
    {
        // More distinct member names than the run-long name table keeps.
        QByteArray text = "[";
        for (int i = 0; i < 6000; ++i)
            text += "{\"name" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",\"x\":true},";
        text += "{}]";
        const JSON value = parsed(text);
        QCOMPARE(value.size(), 6001);
        for (int i = 0; i < 6000; ++i) {
            const JSON record = value.at(i);
            QCOMPARE(record.keys(), QStringList({QStringLiteral("name%1").arg(i), u"x"_s}));
            QCOMPARE(record[QStringLiteral("name%1").arg(i)].toDouble(), double(i));
        }
        // Writing the whole value out and parsing it again must give an equal value. This covers
        // records whose names came from past the shared table.
        QCOMPARE(*JSON::parse(value.rawUtf8()), value);
    }

    // 100,000 repeats of "a" collapse into one member with the last value, 99999, and "b" follows
    // it in second place.
    void manyRepeatsOfOneKeyCollapse()
    {
        QByteArray text = "{";
        for (int i = 0; i < 100000; ++i)
            text += "\"a\":" + QByteArray::number(i) + ",";
        text += "\"b\":true}";
        const JSON value = parsed(text);
        QCOMPARE(value.rawUtf8(), QByteArray(R"({"a":99999,"b":true})"));
    }

    // ---- Bad input -----------------------------------------------------------------------

    void notJSONGivesNothing_data()
    {
        // Each row is text that parse must refuse entirely, yielding an empty result rather than a
        // partial value.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank") << QByteArray(" \n");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("unclosed object") << QByteArray("{");
        QTest::newRow("trailing garbage") << QByteArray("[1] x");
        QTest::newRow("two documents") << QByteArray("1 2");
        QTest::newRow("single quotes") << QByteArray("['a']");
        QTest::newRow("bare word") << QByteArray("tru");
        QTest::newRow("NaN literal") << QByteArray("NaN");
        QTest::newRow("leading zero") << QByteArray("[01]");
        // A leading zero is refused even when later elements are valid, and even when the number
        // is too long for any integer type.
        QTest::newRow("long leading-zero integer")
            << QByteArray("[0123456789012345678901234, 100000000000000000000]");
        // This is refused as bad syntax, not turned into null the way a well-formed literal beyond
        // double range would be.
        QTest::newRow("malformed literal out of double range") << QByteArray("[01e400]");
        QTest::newRow("invalid UTF-8") << QByteArray("\"a\xff\"");
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xc0\xaf\"");
        QTest::newRow("UTF-8 surrogate") << QByteArray("\"\xed\xa0\x80\"");
        QTest::newRow("lone surrogate escape") << QByteArray("\"\\ud800\"");
        // A low surrogate escape with no high one before it is refused even when ordinary text
        // follows.
        QTest::newRow("lone low surrogate escape") << QByteArray("\"\\udc00x\"");
        QTest::newRow("raw control character") << QByteArray("\"a\nb\"");
        QTest::newRow("bad escape") << QByteArray("\"\\x\"");
        // Nesting far beyond the depth limit must be refused, whether the levels are arrays,
        // objects or left unclosed.
        QTest::newRow("nesting 100,000 deep") << nested(100000, "[", "]");
        QTest::newRow("objects 100,000 deep")
            << QByteArray(R"({"a":)").repeated(100000) + "1" + QByteArray("}").repeated(100000);
        QTest::newRow("100,000 unclosed") << QByteArray("[").repeated(100000);
        // 1100 levels are refused, while deepButBoundedNestingParsesAndRoundTrips accepts 1000, so
        // the limit lies between the two.
        QTest::newRow("nesting past the limit") << nested(1100, "[", "]");
        // The explicit size 4 keeps the NUL byte that a plain C-string constructor would stop at.
        // Parse must see it as trailing content and refuse the text.
        QTest::newRow("nul byte after the value") << QByteArray("[1]\0", 4);
    }
    void notJSONGivesNothing()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!JSON::parse(text));
    }

    // 1000 levels must parse, write back byte for byte, and survive a round trip through
    // QJsonValue.
    void deepButBoundedNestingParsesAndRoundTrips()
    {
        const QByteArray text = nested(1000, "[", "]");
        const auto value = JSON::parse(text);
        QVERIFY(value);
        QCOMPARE(value->rawUtf8(), text);
        QCOMPARE(JSON::fromQJsonValue(value->toQJsonValue()), *value);

        // At the limit itself a document is either refused or kept whole, never cut short.
        for (int depth = 1020; depth <= 1030; ++depth) {
            const QByteArray deep = nested(depth, "[", "]");
            // Probes just around the limit. Any depth that is accepted must produce the complete
            // text, never a truncated tree.
            if (const auto limit = JSON::parse(deep))
                QCOMPARE(limit->rawUtf8(), deep);
        }
    }

    void eightMegabyteStringParses()
    {
        // 8 << 20 is 8,388,608 bytes of 'x'. The first byte becomes the opening quote and one
        // middle byte a solidus, and one closing quote is appended. That leaves 8,388,607
        // characters of content.
        QByteArray text(8 << 20, 'x');
        text[0] = '"';
        text[text.size() / 2] = '/';
        text.append('"');
        const auto value = JSON::parse(text);
        QVERIFY(value);
        QCOMPARE(value->toString().size(), (8 << 20) - 1);
        // The solidus comes back escaped; everything else unchanged.
        QCOMPARE(value->rawUtf8().size(), text.size() + 1);
        QCOMPARE(*JSON::parse(value->rawUtf8()), *value);
        // The thread's parser still works for small documents after giving back its buffers.
        QCOMPARE(JSON::parse("[1]")->rawUtf8(), QByteArray("[1]"));
    }

    // 16 jobs parse the same text at once. The job values are unused and only set the count, and
    // every result must equal the single-threaded parse.
    void parsingRunsOnManyThreadsAtOnce()
    {
        QByteArray text = "[";
        for (int i = 0; i < 2000; ++i)
            text += "{\"_id\":\"c" + QByteArray::number(i) + "\",\"n\":{\"$integer\":\"AQAAAAAAAAA=\"}},";
        text += "null]";
        const JSON expected = parsed(text);
        QList<int> jobs(16);
        const QList<JSON> results
            = QtConcurrent::blockingMapped(jobs, [&text](int) { return *JSON::parse(text); });
        for (const JSON &result : results)
            QCOMPARE(result, expected);
    }

    void parsersGiveBackTheirBuffersWhenAsked()
    {
        QByteArray text = "[";
        for (int i = 0; i < 5000; ++i)
            text += "{\"_id\":\"b" + QByteArray::number(i) + "\",\"text\":\"Comment number "
                + QByteArray::number(i) + "\",\"tags\":[1,2,3]},";
        text += "null]";
        const JSON expected = parsed(text);

        // This thread's parser kept what the text needed, and lets it go.
        const auto held = [] {
            // mallinfo2 is glibc's allocation report: uordblks counts bytes in use in the heap
            // arenas, and hblkhd counts bytes in separately mapped blocks. Their sum approximates
            // what the process holds.
            const struct mallinfo2 info = mallinfo2();
            return qint64(info.uordblks + info.hblkhd);
        };
        // Parsing the 5000-record text first makes this thread's parser grow its buffers, so the
        // release below has something to give back.
        QVERIFY(JSON::parse(text));
        const qint64 before = held();
        tarnu::json::releaseParserBuffers();
        // The sanitizer's allocator keeps its own books, which glibc's figures do not show.
        if (!kSanitized)
            QVERIFY2(before - held() > (2 << 20), qPrintable(QString::number(before - held())));
        // After its buffers are released, the parser must rebuild what it needs and still give the
        // same value.
        QCOMPARE(*JSON::parse(text), expected);

        // Other threads keep parsing while their parsers are asked again and again: a parser at
        // work keeps its buffers, so every result is whole.
        QList<int> jobs(8);
        // Unlike blockingMapped, mapped returns at once. This lets the loop below call the release
        // again and again while 8 jobs each parse the text 20 times.
        QFuture<bool> parsing = QtConcurrent::mapped(jobs, [&](int) {
            bool same = true;
            for (int i = 0; i < 20; ++i)
                same = same && *JSON::parse(text) == expected;
            return same;
        });
        // Keeps asking for buffers back until every job is done. Each job reports whether all its
        // parses matched.
        while (!parsing.isFinished())
            tarnu::json::releaseParserBuffers();
        for (const bool same : parsing.results())
            QVERIFY(same);
    }

    // One parsed value is read by 8 threads at once through copies captured in the lambda. The
    // threads drop and take sub-values in a tight loop, and the source must come out byte for byte
    // unchanged.
    void oneValueIsSharedByManyThreads()
    {
        QByteArray text = "[";
        for (int i = 0; i < 64; ++i)
            text += "{\"id\":\"x" + QByteArray::number(i) + "\",\"m\":[{\"n\":1},{\"n\":2}]},";
        text += "null]";
        const JSON shared = parsed(text);
        const QByteArray before = shared.rawUtf8();
        QList<int> jobs(8);
        // iota numbers the jobs 0..7, and the job number offsets the card index. Different threads
        // then touch different cards at the same moment.
        std::iota(jobs.begin(), jobs.end(), 0);
        const QList<double> sums = QtConcurrent::blockingMapped(jobs, [shared](int job) {
            double sum = 0;
            for (int i = 0; i < 20000; ++i) {
                // Each pass copies one card, keeps its "m" array, then drops the card before
                // reading. The array must stay valid without its parent.
                JSON card = shared.at((i + job) % 64);
                const JSON members = card["m"];
                card = JSON();
                // The second element's "n" is 2 in every card, so 20,000 passes sum to 40,000 on
                // every thread.
                sum += members.at(1)["n"].toDouble();
            }
            return sum;
        });
        for (const double sum : sums)
            QCOMPARE(sum, 40000.0);
        QCOMPARE(shared.rawUtf8(), before);
    }

    // ---- raw -----------------------------------------------------------------------------

    void rawOfNumbers_data()
    {
        // The rows fix the number format. Whole numbers below 1e15 in magnitude are written as
        // plain digits, while 1e15 and beyond use an exponent with a sign and at least two digits,
        // as in 1e+15 and 1e-07. NaN and the infinities become null.
        QTest::addColumn<double>("number");
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("3.0") << 3.0 << QByteArray("3");
        QTest::newRow("-7.0") << -7.0 << QByteArray("-7");
        QTest::newRow("-0.0") << -0.0 << QByteArray("0");
        QTest::newRow("below 1e15") << 999999999999999.0 << QByteArray("999999999999999");
        QTest::newRow("above -1e15") << -999999999999999.0 << QByteArray("-999999999999999");
        QTest::newRow("1e15") << 1e15 << QByteArray("1e+15");
        QTest::newRow("-1e15") << -1e15 << QByteArray("-1e+15");
        QTest::newRow("2.5") << 2.5 << QByteArray("2.5");
        QTest::newRow("0.1") << 0.1 << QByteArray("0.1");
        QTest::newRow("-0.5") << -0.5 << QByteArray("-0.5");
        QTest::newRow("1e-7") << 1e-7 << QByteArray("1e-07");
        QTest::newRow("1e300") << 1e300 << QByteArray("1e+300");
        QTest::newRow("smallest subnormal") << 5e-324 << QByteArray("5e-324");
        QTest::newRow("largest double")
            << std::numeric_limits<double>::max() << QByteArray("1.7976931348623157e+308");
        // A fractional value above 1e15 is still written in full, with all the digits it needs.
        QTest::newRow("fraction above 1e15") << 1000000000000000.5 << QByteArray("1000000000000000.5");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QByteArray("null");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("null");
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << QByteArray("null");
    }
    // For finite numbers, parsing the raw text must give back exactly the same double, so the
    // short form loses nothing. Non-finite rows are skipped, because their raw "null" cannot come
    // back as a number.
    void rawOfNumbers()
    {
        QFETCH(double, number);
        QFETCH(QByteArray, raw);
        QCOMPARE(JSON(number).rawUtf8(), raw);
        if (std::isfinite(number)) {
            const auto back = JSON::parse(raw);
            QVERIFY(back);
            QCOMPARE(back->toDouble(), number);
        }
    }

    void rawOfStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("raw");
        // Both "/" and the quote are escaped, and only these and the controls below get escapes.
        QTest::newRow("solidus and quote") << QStringLiteral("a/b\"c") << QByteArray("\"a\\/b\\\"c\"");
        QTest::newRow("reverse solidus") << QStringLiteral("a\\b") << QByteArray("\"a\\\\b\"");
        QTest::newRow("two-character escapes")
            << QStringLiteral("\b\f\n\r\t") << QByteArray("\"\\b\\f\\n\\r\\t\"");
        QTest::newRow("other controls")
            << QString(QChar(0)) + QChar(1) + QChar(0x1f) << QByteArray("\"\\u0000\\u0001\\u001f\"");
        // DEL (0x7f) is not a JSON control character, so it is written as is.
        QTest::newRow("delete is not escaped") << QString(QChar(0x7f)) << QByteArray("\"\x7f\"");
        QTest::newRow("Arabic as UTF-8") << QStringLiteral("مرحبا") << QStringLiteral("\"مرحبا\"").toUtf8();
        QTest::newRow("line separator as UTF-8") << QString(QChar(0x2028)) << QByteArray("\"\xe2\x80\xa8\"");
        QTest::newRow("astral as UTF-8")
            << QString::fromUtf8("\xf0\x9f\x98\x80") << QByteArray("\"\xf0\x9f\x98\x80\"");
        // A null QString writes as an empty JSON string, not as null.
        QTest::newRow("empty") << QString() << QByteArray(R"("")");
        // A string holding any unpaired or misordered surrogate is written as the empty string as
        // a whole, not with the bad unit skipped. The rows cover a lone high, a trailing high, a
        // lone low and a reversed pair.
        QTest::newRow("lone high surrogate") << QString(QChar(0xd800)) + u"x"_s << QByteArray(R"("")");
        QTest::newRow("high surrogate at the end") << u"x"_s + QChar(0xd83d) << QByteArray(R"("")");
        QTest::newRow("lone low surrogate") << u"x"_s + QChar(0xdc00) << QByteArray(R"("")");
        QTest::newRow("reversed pair") << QString(QChar(0xde00)) + QChar(0xd83d) << QByteArray(R"("")");
    }
    void rawOfStrings()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, raw);
        QCOMPARE(JSON(text).rawUtf8(), raw);
        // Object keys are written the same way.
        QCOMPARE(JSON::object({{text, nullptr}}).rawUtf8(), "{" + raw + ":null}");
    }

    // These are values built in code instead of parsed. Each must write as shown and parse back to
    // an equal value.
    void rawOfComposedValues_data()
    {
        QTest::addColumn<JSON>("value");
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("empty array") << JSON::array() << QByteArray("[]");
        QTest::newRow("empty object") << JSON::object({}) << QByteArray("{}");
        QTest::newRow("one member") << JSON::object({{"a", true}}) << QByteArray(R"({"a":true})");
        QTest::newRow("true, null, 1.0") << JSON::array({true, nullptr, 1.0}) << QByteArray("[true,null,1]");
        QTest::newRow("members in given order")
            << JSON::object({{"z", 1}, {"a", JSON::array({"x", false})}, {"m", JSON::object({{"k", -2.5}})}})
            << QByteArray(R"({"z":1,"a":["x",false],"m":{"k":-2.5}})");
        // The builder merges a repeated key as parsing does: it keeps the first position and takes
        // the last value.
        QTest::newRow("repeated builder key")
            << JSON::object({{"a", 1}, {"b", 2}, {"a", 3}}) << QByteArray(R"({"a":3,"b":2})");
        QTest::newRow("null") << JSON() << QByteArray("null");
        QTest::newRow("false") << JSON(false) << QByteArray("false");
        QTest::newRow("integer type") << JSON(42) << QByteArray("42");
        // A string literal could also convert to bool in C++. The row checks it becomes text.
        QTest::newRow("C string is text") << JSON("ok") << QByteArray(R"("ok")");
    }
    void rawOfComposedValues()
    {
        QFETCH(JSON, value);
        QFETCH(QByteArray, raw);
        QCOMPARE(value.rawUtf8(), raw);
        const auto back = JSON::parse(raw);
        QVERIFY(back);
        QCOMPARE(*back, value);
    }

    // ---- id ------------------------------------------------------------------------------

    void idPicksTheFirstStringIdentifier_data()
    {
        // id looks for a string under "_id", then "id", then "key". If none is found, it returns
        // the value's compact raw text.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("id");
        QTest::newRow("_id first") << QByteArray(R"({"key":"k","id":"i","_id":"u"})") << u"u"_s;
        QTest::newRow("numeric _id skipped") << QByteArray(R"({"_id":7,"id":"x"})") << u"x"_s;
        QTest::newRow("only key") << QByteArray(R"({"key":"k"})") << u"k"_s;
        QTest::newRow("null id skipped") << QByteArray(R"({"id":null,"key":"k"})") << u"k"_s;
        // An empty string is still a string, so it wins over the fallback. QString() equals ""
        // under QCOMPARE.
        QTest::newRow("empty string counts") << QByteArray(R"({"_id":""})") << QString();
        QTest::newRow("none") << QByteArray(R"({"name":"n","_id":{"a":1}})")
                              << uR"({"name":"n","_id":{"a":1}})"_s;
        QTest::newRow("string value") << QByteArray(R"("x")") << uR"("x")"_s;
        QTest::newRow("number") << QByteArray("2.5") << u"2.5"_s;
        QTest::newRow("null") << QByteArray("null") << u"null"_s;
        QTest::newRow("array") << QByteArray(R"([{"_id":"a"}])") << uR"([{"_id":"a"}])"_s;
        // The "id" member decodes to the number 1, which is not a string. The result therefore
        // falls back to the raw text, where the number is written as 1.
        QTest::newRow("integer id") << QByteArray(R"({"id":{"$integer":"AQAAAAAAAAA="}})")
                                    << uR"({"id":1})"_s;
    }
    void idPicksTheFirstStringIdentifier()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, id);
        QCOMPARE(parsed(text).id(), id);
    }

    // ---- Lookup and reading --------------------------------------------------------------

    void lookupYieldsNullWhenMissing_data()
    {
        // Looking up a key on anything that is not an object, or a missing key, gives null.
        // Chaining further lookups on that null stays null.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("missing key") << QByteArray(R"({"b":1})");
        QTest::newRow("array") << QByteArray(R"([{"a":1}])");
        QTest::newRow("number") << QByteArray("1");
        QTest::newRow("string") << QByteArray(R"("a")");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty object") << QByteArray("{}");
        // Key matching does not fold case.
        QTest::newRow("case differs") << QByteArray(R"({"A":1})");
    }
    void lookupYieldsNullWhenMissing()
    {
        QFETCH(QByteArray, text);
        const JSON value = parsed(text);
        QVERIFY(value["a"].isNull());
        QVERIFY(value["a"]["b"]["c"].isNull());
        QVERIFY(!value.contains("a"));
    }

    // The same member must be reachable through a C string read as UTF-8, a QString, a UTF-16
    // literal and a QLatin1StringView.
    void lookupAcceptsEveryKeySpelling()
    {
        const JSON value = parsed(R"({"name":"n","اسم":"a","é":"e"})");
        const QString key = QStringLiteral("name");
        QCOMPARE(value["name"].toString(), u"n"_s);
        QCOMPARE(value[key].toString(), u"n"_s);
        QCOMPARE(value[u"name"].toString(), u"n"_s);
        QCOMPARE(value[QLatin1StringView("name")].toString(), u"n"_s);
        QCOMPARE(value["اسم"].toString(), u"a"_s);
        QCOMPARE(value[u"اسم"].toString(), u"a"_s);
        // "\xe9" is read as Latin-1 here, so it names the key the fixture spells in UTF-8.
        QCOMPARE(value[QLatin1StringView("\xe9")].toString(), u"e"_s);
        QVERIFY(value.contains("name") && value.contains(key) && value.contains(QLatin1StringView("name")));
        // Keys match by canonical equivalence, like string values.
        QCOMPARE(value[u"e\u0301"].toString(), u"e"_s);
        QCOMPARE(parsed("{\"\xe2\x84\xaa\":1}")["K"].toDouble(), 1.0); // KELVIN SIGN is K
        QCOMPARE(parsed(R"({"K":1})")[u"\u212a"].toDouble(), 1.0);
    }

    // Each typed reader returns its fallback when the kind does not fit. toInt also refuses
    // numbers that are fractional (2.5) or beyond int range (3e9), and any index outside the array
    // (3, −1) gives null.
    void readingFallsBackOnOtherKinds()
    {
        const JSON value
            = parsed(R"({"s":"t","n":2,"f":2.5,"big":3e9,"b":true,"a":[1,"x",null],"o":{"k":1}})");
        QCOMPARE(value["s"].toString(u"d"_s), u"t"_s);
        QCOMPARE(value["n"].toString(u"d"_s), u"d"_s);
        QCOMPARE(value["n"].toInt(-1), 2);
        QCOMPARE(value["f"].toInt(-1), -1);
        QCOMPARE(value["big"].toInt(-1), -1);
        QCOMPARE(value["s"].toInt(-1), -1);
        QCOMPARE(value["s"].toDouble(-1), -1.0);
        QCOMPARE(value["b"].toBool(), true);
        QCOMPARE(value["n"].toBool(true), true);
        QCOMPARE(value["a"].size(), 3);
        QCOMPARE(value["a"].at(1).toString(), u"x"_s);
        QVERIFY(value["a"].at(3).isNull());
        QVERIFY(value["a"].at(-1).isNull());
        QVERIFY(value["o"].at(0).isNull());
        QCOMPARE(value["o"].size(), 1);
        // size counts members for an object and elements for an array, and is 0 for a string.
        QCOMPARE(value["s"].size(), 0);
        QCOMPARE(value.keys(), QStringList({"s", "n", "f", "big", "b", "a", "o"}));
        QVERIFY(value["o"].elements().empty());
        QVERIFY(value["a"].members().empty());
        // Range-for walks the array's elements in order. Each kind is recorded as its enum's
        // integer value.
        QStringList kinds;
        for (const JSON &element : value["a"])
            kinds << QString::number(int(element.kind()));
        QCOMPARE(kinds, QStringList({"1", "2", "5"}));
    }

    // ---- Equality ------------------------------------------------------------------------

    void equality_data()
    {
        // Equality never converts between kinds. Numbers compare as doubles (0 equals −0, NaN
        // equals nothing), strings compare by canonical equivalence, objects compare by their
        // members in any order, and arrays compare element by element.
        QTest::addColumn<JSON>("a");
        QTest::addColumn<JSON>("b");
        QTest::addColumn<bool>("equal");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("number and string") << JSON(1) << JSON("1") << false;
        QTest::newRow("number and bool") << JSON(1) << JSON(true) << false;
        QTest::newRow("zero and false") << JSON(0) << JSON(false) << false;
        QTest::newRow("null and null") << JSON() << JSON(nullptr) << true;
        QTest::newRow("null and empty string") << JSON() << JSON("") << false;
        QTest::newRow("zero and negative zero") << JSON(0.0) << JSON(-0.0) << true;
        QTest::newRow("NaN") << JSON(nan) << JSON(nan) << false;
        // A number decoded by the "$integer" rule is simply a double, equal to one built from 1.0.
        QTest::newRow("integer and its double")
            << parsed(R"({"$integer":"AQAAAAAAAAA="})") << JSON(1.0) << true;
        QTest::newRow("canonically equal strings") << JSON(u"\u00e9"_s) << JSON(u"e\u0301"_s) << true;
        QTest::newRow("different strings") << JSON(u"\u00e9"_s) << JSON(u"e"_s) << false;
        QTest::newRow("ASCII strings differ") << JSON("ab") << JSON("ba") << false;
        QTest::newRow("same members, other order") << parsed(R"({"a":1,"b":[2,{"c":3,"d":4}]})")
                                                   << parsed(R"({"b":[2,{"d":4,"c":3}],"a":1})") << true;
        QTest::newRow("an extra member") << parsed(R"({"a":1})") << parsed(R"({"a":1,"b":null})") << false;
        QTest::newRow("other keys") << parsed(R"({"a":1})") << parsed(R"({"b":1})") << false;
        QTest::newRow("other values") << parsed(R"({"a":1})") << parsed(R"({"a":2})") << false;
        QTest::newRow("canonically equal keys")
            << JSON::object({{u"\u00e9"_s, 1}}) << JSON::object({{u"e\u0301"_s, 1}}) << true;
        QTest::newRow("array order matters") << parsed("[1,2]") << parsed("[2,1]") << false;
        QTest::newRow("array length") << parsed("[1]") << parsed("[1,1]") << false;
        QTest::newRow("empty array and object") << JSON::array() << JSON::object({}) << false;
        QTest::newRow("array holding NaN") << JSON::array({nan}) << JSON::array({nan}) << false;
        // forward holds k0..k39 in order, and backward receives the same members in reverse
        // through prepend.
        QList<JSON::Member> forward, backward;
        for (int i = 0; i < 40; ++i) {
            forward.append({QStringLiteral("k%1").arg(i), i});
            backward.prepend(forward.last());
        }
        QTest::newRow("large objects, other order")
            << JSON::object(forward) << JSON::object(backward) << true;
        // backward.first() is k39, the last member prepended. The row above already holds its own
        // built object, so only the second pair differs, with −1 against 39.
        backward.first().second = -1;
        QTest::newRow("large objects, one value differs")
            << JSON::object(forward) << JSON::object(backward) << false;
    }
    void equality()
    {
        QFETCH(JSON, a);
        QFETCH(JSON, b);
        QFETCH(bool, equal);
        // Both operand orders and != are checked, so equality must be symmetric and != its exact
        // negation.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
    }

    // ---- Value semantics and the Qt bridge -----------------------------------------------

    void copiesOutliveTheirSource()
    {
        // A member taken from a value must stay readable after that value goes out of scope.
        JSON kept;
        {
            const JSON source = parsed(R"({"a":{"b":["x",{"c":"deep"}]}})");
            kept = source["a"]["b"].at(1);
        }
        QCOMPARE(kept["c"].toString(), u"deep"_s);

        // Assigning a value its own member, or itself.
        JSON value = parsed(R"({"a":{"b":[1,2]}})");
        // The right side comes from the left side's own tree. Assignment must keep the member
        // alive while it replaces the value that owns it.
        value = value["a"];
        value = value["b"];
        QCOMPARE(value.rawUtf8(), QByteArray("[1,2]"));
        value = value.at(1);
        QCOMPARE(value.toDouble(), 2.0);
        JSON self = parsed("[1]");
        const JSON &alias = self;
        // Assigning a value to itself through an alias must leave it intact.
        self = alias;
        QCOMPARE(self.rawUtf8(), QByteArray("[1]"));
        JSON moved = std::move(self);
        QCOMPARE(moved.rawUtf8(), QByteArray("[1]"));
        JSON text(u"t"_s);
        // Move-assigning into a value of another kind replaces it completely.
        text = std::move(moved);
        QCOMPARE(text.rawUtf8(), QByteArray("[1]"));
    }

    void qtJSONBridge()
    {
        // The QJsonDocument still holds the "$integer" object as an ordinary object, as Qt's own
        // parser leaves it.
        const QJsonDocument document = QJsonDocument::fromJson(
            "{\"a\":[1,true,null,\"s\",{\"$integer\":\"//////////8=\"}],\"b\":{\"c\":2.5}}");
        // fromQJsonValue applies the same "$integer" rule as parse, so the object inside "a" comes
        // out as the number −1.
        const JSON value = JSON::fromQJsonValue(document.object());
        QCOMPARE(value, parsed(R"({"a":[1,true,null,"s",-1],"b":{"c":2.5}})"));
        QCOMPARE(value.toQJsonValue().toObject(),
            QJsonDocument::fromJson(R"({"a":[1,true,null,"s",-1],"b":{"c":2.5}})").object());
        // Qt's undefined value maps to null, and null maps back to a null QJsonValue.
        QVERIFY(JSON::fromQJsonValue(QJsonValue(QJsonValue::Undefined)).isNull());
        QVERIFY(JSON().toQJsonValue().isNull());
    }
};

// Generates a main that runs JSONTest's slots with a QCoreApplication. Because the Q_OBJECT class
// is defined in this .cpp, the moc output is included below it.
QTEST_GUILESS_MAIN(JSONTest)
#include "tst_json.moc"
