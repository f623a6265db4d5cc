// The sync protocol's pure encoder and decoder: client frames, wire values, server frames.
#include <QtTest>

#include "Platform/SyncProtocol.h"

#include <cmath>
#include <limits>

using namespace tarnu;
using namespace tarnu::sync;

// Escaped quotation marks stay out of raw string literals here: moc's tokenizer misreads them and
// then finds no test class.

Q_DECLARE_METATYPE(tarnu::Args)
Q_DECLARE_METATYPE(std::optional<tarnu::Args>)

class SyncProtocolTest : public QObject {
    Q_OBJECT

    // An overview of `count` cards; card `changed` differs from the others' pattern.
    static QByteArray cards(int count, int changed)
    {
        // Builds a JSON object holding `count` card entries. Each topic includes Arabic text, so
        // multi-byte UTF-8 is exercised. Card `changed` gets n 7 while every other card has 1, and
        // -1 makes no card differ. For example, cards(2, 1) gives sp0 with n 1 and sp1 with n 7.
        QByteArray out = R"({"cards":[)";
        for (int i = 0; i < count; ++i) {
            // A comma goes before every entry except the first.
            if (i)
                out += ',';
            out += QStringLiteral(R"({"_id":"sp%1","topic":"Space %1 مساحة","n":%2})")
                       .arg(i)
                       .arg(i == changed ? 7 : 1)
                       .toUtf8();
        }
        return out + "]}";
    }

    // A Transition carrying `value` for query 0; `more` goes after the value in its modification.
    static QByteArray frame(const QByteArray &value, const QByteArray &more = {}, bool valueFirst = false)
    {
        // valueFirst puts "value" ahead of "queryId" in the modification. `more` is spliced in
        // right after the value's text, inside the same object, which lets a row add a second key.
        // The start and end timestamps differ, so the frame moves forward one step.
        const QByteArray update = valueFirst
            ? R"({"type":"QueryUpdated","value":)" + value + more + R"(,"queryId":0,"journal":null})"
            : R"({"type":"QueryUpdated","queryId":0,"value":)" + value + more + R"(,"journal":null})";
        return R"({"type":"Transition","startVersion":{"querySet":1,"identity":0,"ts":"AAAAAAAAAAA="},)"
               R"("endVersion":{"querySet":1,"identity":0,"ts":"AQAAAAAAAAA="},"modifications":[)"
            + update + R"(],"clientClockSkew":0,"serverTs":0})";
    }

private Q_SLOTS:
    // ---- Values

    void timestampsAreLittleEndianBase64_data()
    {
        // Each row pairs a 64-bit number with its wire text. The last row holds a value that a
        // signed 64-bit type cannot represent.
        QTest::addColumn<quint64>("ts");
        QTest::addColumn<QString>("wire");
        QTest::newRow("zero") << quint64(0) << QStringLiteral("AAAAAAAAAAA=");
        QTest::newRow("a") << quint64(1755800000123456789ull) << QStringLiteral("FU39J8zaXRg=");
        QTest::newRow("b") << quint64(1755800000223456789ull) << QStringLiteral("FS7zLczaXRg=");
        QTest::newRow("c") << quint64(1755800005000000000ull) << QStringLiteral("AHKnSs3aXRg=");
        QTest::newRow("above 2^63") << quint64(0xFFFFFFFFFFFFFFFFull) << QStringLiteral("//////////8=");
    }
    // Both directions are checked: encoding gives the exact text, and decoding that text gives the
    // number back.
    void timestampsAreLittleEndianBase64()
    {
        QFETCH(quint64, ts);
        QFETCH(QString, wire);
        QCOMPARE(encodeTimestamp(ts), wire);
        QCOMPARE(decodeTimestamp(wire), std::optional<quint64>(ts));
    }

    void timestampsCompareAsNumbersNotText()
    {
        // As text "AQAAAAAAAAA=" (1) sorts before "AgAAAAAAAAA=" (2) but after "AAEAAAAAAAA=" (256).
        const auto one = decodeTimestamp(u"AQAAAAAAAAA=");
        const auto big = decodeTimestamp(u"AAEAAAAAAAA=");
        QVERIFY(one && big);
        QCOMPARE(*one, quint64(1));
        QCOMPARE(*big, quint64(256));
        // Decoded values are compared as numbers, which gives the order the test's comment
        // describes, unlike comparing the text.
        QVERIFY(*one < *big);
    }

    // Only text that decodes to exactly eight bytes is a timestamp. The rows cover empty input,
    // too few bytes, too many bytes, characters outside base64 and a non-Latin character.
    void badTimestampsAreRefused_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::newRow("empty") << QString();
        QTest::newRow("four bytes") << QStringLiteral("AQIDBA==");
        QTest::newRow("nine bytes") << QStringLiteral("AQIDBAUGBwgJ");
        QTest::newRow("not base64") << QStringLiteral("!!!!!!!!!!!=");
        QTest::newRow("non-latin") << QStringLiteral("AAAAAAAAAAÄ=");
    }
    void badTimestampsAreRefused()
    {
        QFETCH(QString, wire);
        // Each refusal is an empty optional, never a zero timestamp.
        QCOMPARE(decodeTimestamp(wire), std::optional<quint64>());
    }

    void urlSafeTimestampsAreAccepted()
    {
        // The URL-safe alphabet with '_' is accepted too. It is expected to give the same all-ones
        // value that the standard-alphabet row above gives.
        QCOMPARE(decodeTimestamp(u"__________8="), std::optional<quint64>(0xFFFFFFFFFFFFFFFFull));
    }

    void argumentsEncodeAsOneObject_data()
    {
        QTest::addColumn<std::optional<Args>>("args");
        QTest::addColumn<QByteArray>("json");
        // An absent argument map and an empty one both encode as {}.
        QTest::newRow("none") << std::optional<Args>() << QByteArray("{}");
        QTest::newRow("empty map") << std::optional<Args>(Args {}) << QByteArray("{}");
        // Keys come out in sorted order, whatever order they were inserted in.
        QTest::newRow("sorted keys") << std::optional<Args>(Args {{"b", true}, {"a", false}})
                                     << QByteArray(R"({"a":false,"b":true})");
        // Whole-number doubles lose their fraction (-7.0 becomes -7), and 1e21 keeps exponent
        // form.
        QTest::newRow("numbers") << std::optional<Args>(Args {{"i", 2}, {"f", 2.5}, {"big", 1e21},
            {"neg", -7.0}}) << QByteArray(R"({"big":1e+21,"f":2.5,"i":2,"neg":-7})");
        // Negative zero, NaN and infinity have no plain JSON number form, so each is written as a
        // lone {"$float": ...} object of base64 bytes. Negative zero must not collapse to 0.
        QTest::newRow("negative zero")
            << std::optional<Args>(Args {{"z", -0.0}}) << QByteArray(R"({"z":{"$float":"AAAAAAAAAIA="}})");
        QTest::newRow("nan") << std::optional<Args>(Args {{"n", std::numeric_limits<double>::quiet_NaN()}})
                             << QByteArray(R"({"n":{"$float":"AAAAAAAA+H8="}})");
        QTest::newRow("infinity") << std::optional<Args>(
            Args {{"n", std::numeric_limits<double>::infinity()}})
                                  << QByteArray(R"({"n":{"$float":"AAAAAAAA8H8="}})");
        QTest::newRow("escapes") << std::optional<Args>(Args {{"t", QStringLiteral("a\"b\\c\nd\te\x01/")}})
                                 << QByteArray("{\"t\":\"a\\\"b\\\\c\\nd\\te\\u0001/\"}");
        QTest::newRow("arabic as utf-8") << std::optional<Args>(Args {{"t", QStringLiteral("مرحبا")}})
                                         << QStringLiteral(R"({"t":"مرحبا"})").toUtf8();
        QTest::newRow("emoji pair") << std::optional<Args>(Args {{"t", QStringLiteral("🙂")}})
                                    << QStringLiteral(R"({"t":"🙂"})").toUtf8();
        // An unpaired high surrogate is replaced by U+FFFD, whose UTF-8 bytes are EF BF BD, and
        // the text after it is kept.
        QTest::newRow("lone surrogate")
            << std::optional<Args>(Args {{"t", QString(QChar(0xD800)) + QLatin1Char('x')}})
            << QByteArray("{\"t\":\"\xEF\xBF\xBDx\"}");
        // String lists become JSON arrays, with quotes in items escaped; an empty list encodes as
        // [].
        QTest::newRow("list of text")
            << std::optional<Args>(Args {{"ids", QStringList {"a", "b\"c"}}, {"none", QStringList {}}})
            << QByteArray("{\"ids\":[\"a\",\"b\\\"c\"],\"none\":[]}");
        // ConvexJSON text is inserted as JSON itself, not quoted as a string.
        QTest::newRow("ready json is an object, not a string")
            << std::optional<Args>(
                   Args {{"content", ConvexJSON {R"({"kind":"poll","options":[{"text":"a"},[1,2]]})"}}})
            << QByteArray(R"({"content":{"kind":"poll","options":[{"text":"a"},[1,2]]}})");
    }
    void argumentsEncodeAsOneObject()
    {
        QFETCH(std::optional<Args>, args);
        QFETCH(QByteArray, json);
        // Each row's output must match byte for byte, parse as JSON and count as valid arguments.
        const QByteArray encoded = encodeArgs(args);
        QCOMPARE(encoded, json);
        QVERIFY(JSON::parse(encoded));
        QVERIFY(argsAreValid(args));
    }

    // ConvexJSON text is spliced into frames unquoted, so it must parse as exactly one complete
    // value. The third row would otherwise close the args object and add keys such as udfPath to
    // the outer frame.
    void invalidReadyJsonIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("unclosed") << QStringLiteral(R"({"a":1)");
        QTest::newRow("breaks out of the frame") << QStringLiteral(R"(1},"udfPath":"admin:wipe","x":{)");
        QTest::newRow("two values") << QStringLiteral("1 2");
    }
    void invalidReadyJsonIsRefused()
    {
        QFETCH(QString, text);
        QVERIFY(!argsAreValid(Args {{"content", ConvexJSON {text}}}));
    }

    void specialValuesDecode()
    {
        const JSON negZero = *JSON::parse(R"({"$float":"AAAAAAAAAIA="})");
        const auto z = decodeFloatValue(negZero);
        // signbit is needed because negative zero compares equal to 0 with ==.
        QVERIFY(z && *z == 0 && std::signbit(*z));
        QVERIFY(std::isnan(*decodeFloatValue(*JSON::parse(R"({"$float":"AAAAAAAA+H8="})"))));
        QCOMPARE(
            decodeBytesValue(*JSON::parse(R"({"$bytes":"aGVsbG8="})")), std::optional<QByteArray>("hello"));
        // A payload too short for a double is refused.
        QVERIFY(!decodeFloatValue(*JSON::parse(R"({"$float":"AAAA"})")));
        // Only an object whose single key is $float is taken; an extra key makes it an ordinary
        // object.
        QVERIFY(!decodeFloatValue(*JSON::parse(R"({"$float":"AAAAAAAAAIA=","x":1})")));
        // A plain number is not a bytes value.
        QVERIFY(!decodeBytesValue(JSON(3)));
    }

    // ---- Client frames

    void clientFramesEncode_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        const QString session = QStringLiteral("3f2a9c1e-7b4d-4e8a-9c21-5d6e7f8a9b0c");
        // A first connect has no maxObservedTimestamp, so that key is left out entirely while
        // clientTs is written.
        QTest::newRow("first connect")
            << encode(Connect {session, 0, QStringLiteral("InitialConnect"), std::nullopt, 1755800000000})
            << QByteArray(
                   R"({"type":"Connect","sessionId":"3f2a9c1e-7b4d-4e8a-9c21-5d6e7f8a9b0c",)"
                   R"("connectionCount":0,"lastCloseReason":"InitialConnect","clientTs":1755800000000})");
        // On reconnect the observed timestamp is written in the same wire form as row "a" of the
        // timestamp test, and the absent clientTs is omitted.
        QTest::newRow("reconnect")
            << encode(Connect {
                   session, 3, QStringLiteral("closed with code 1006"), 1755800000123456789ull, std::nullopt})
            << QByteArray(R"({"type":"Connect","sessionId":"3f2a9c1e-7b4d-4e8a-9c21-5d6e7f8a9b0c",)"
                          R"("connectionCount":3,"lastCloseReason":"closed with code 1006",)"
                          R"("maxObservedTimestamp":"FU39J8zaXRg="})");
        // Each Add wraps its argument text in a one-element args array and writes "journal" only
        // when one is set. A Remove carries only its queryId.
        QTest::newRow("query set")
            << encode(ModifyQuerySet {4, 5,
                   {QueryAdd {7, QStringLiteral("hub:overview"), "{}", std::nullopt},
                       QueryAdd {8, QStringLiteral("ideas:getBySpace"), R"({"spaceId":"k1"})",
                           QStringLiteral("j1")},
                       QueryRemove {2}}})
            << QByteArray(
                   R"({"type":"ModifyQuerySet","baseVersion":4,"newVersion":5,"modifications":[)"
                   R"({"type":"Add","queryId":7,"udfPath":"hub:overview","args":[{}]},)"
                   R"({"type":"Add","queryId":8,"udfPath":"ideas:getBySpace","args":[{"spaceId":"k1"}],"journal":"j1"},)"
                   R"({"type":"Remove","queryId":2}]})");
        // An empty modification list is still written as [].
        QTest::newRow("empty query set")
            << encode(ModifyQuerySet {0, 1, {}})
            << QByteArray(R"({"type":"ModifyQuerySet","baseVersion":0,"newVersion":1,"modifications":[]})");
        // The largest 32-bit request id is written as a plain integer.
        QTest::newRow("mutation")
            << encode(Mutation {4294967295u, QStringLiteral("hub:setPinned"), R"({"pinned":true})"})
            << QByteArray(
                   R"({"type":"Mutation","requestId":4294967295,"udfPath":"hub:setPinned","args":[{"pinned":true}]})");
        QTest::newRow("action") << encode(Action {1, QStringLiteral("export:toPdf"),
            "{}"}) << QByteArray(R"({"type":"Action","requestId":1,"udfPath":"export:toPdf","args":[{}]})");
        // A present token gives tokenType User, and its quote is escaped. A missing token gives
        // tokenType None and no value key at all.
        QTest::newRow("authenticate") << encode(Authenticate {QStringLiteral("eyJ.a\"b"), 2})
                                      << QByteArray("{\"type\":\"Authenticate\",\"tokenType\":\"User\","
                                                    "\"value\":\"eyJ.a\\\"b\",\"baseVersion\":2}");
        QTest::newRow("sign out") << encode(Authenticate {
            std::nullopt, 3}) << QByteArray(R"({"type":"Authenticate","tokenType":"None","baseVersion":3})");
    }
    void clientFramesEncode()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QCOMPARE(frame, expected);
        // Every encoded client frame must also parse as JSON.
        QVERIFY(JSON::parse(frame));
    }

    // ---- Server frames

    void transitionDecodes()
    {
        const auto message = decodeServerMessage(R"({"type":"Transition",
            "startVersion":{"querySet":0,"identity":0,"ts":"AAAAAAAAAAA="},
            "endVersion":{"querySet":1,"identity":1,"ts":"FU39J8zaXRg="},
            "modifications":[
              {"type":"QueryUpdated","queryId":0,"value":[{"_id":"j9","n":{"$integer":"KgAAAAAAAAA="}}],"logLines":["x"],"journal":null},
              {"type":"QueryFailed","queryId":1,"errorMessage":"Uncaught Error: not signed in","logLines":[],"journal":"jr","errorData":{"code":"AUTH"}},
              {"type":"QueryRemoved","queryId":2}],
            "clientClockSkew":-42,"serverTs":1755800000130000000})");
        QVERIFY(message);
        const auto *t = std::get_if<Transition>(&*message);
        QVERIFY(t);
        // An all-zero start version equals a default-constructed StateVersion.
        QCOMPARE(t->startVersion, StateVersion {});
        // The end timestamp decodes to the same number that row "a" of the timestamp test encodes.
        QCOMPARE(t->endVersion, (StateVersion {1, 1, 1755800000123456789ull}));
        QCOMPARE(t->modifications.size(), size_t(3));
        const auto &updated = std::get<QueryUpdated>(t->modifications[0]);
        QCOMPARE(updated.queryId, 0u);
        // The $integer wrapper around n is compared with JSON(42), so the expected value is a
        // plain integer.
        QCOMPARE(updated.value.at(0)[u"n"], JSON(42));
        // A null journal becomes an empty optional, while the failed query's "jr" is kept.
        QCOMPARE(updated.journal, std::optional<QString>());
        const auto &failed = std::get<QueryFailed>(t->modifications[1]);
        QCOMPARE(failed.errorMessage, QStringLiteral("Uncaught Error: not signed in"));
        QCOMPARE(failed.errorData, std::optional<JSON>(JSON::object({{"code", "AUTH"}})));
        QCOMPARE(failed.journal, std::optional<QString>(QStringLiteral("jr")));
        QCOMPARE(std::get<QueryRemoved>(t->modifications[2]).queryId, 2u);
    }

    // Each QueryUpdated value is decoded against its own query's held result: what comes out is
    // the value the frame says, whichever query is held and in whichever order the updates come.
    void transitionDecodesAgainstHeldResults()
    {
        // Query 1's new value differs from its held result in one card's n, query 0 lists value
        // before queryId, and query 7 has no held result. Held entry 2 already matches query 1's
        // new value, so the test shows that decoding follows the queryId rather than matching
        // content.
        const QByteArray frame = R"({"type":"Transition",
            "startVersion":{"querySet":1,"identity":1,"ts":"AAAAAAAAAAA="},
            "endVersion":{"querySet":1,"identity":1,"ts":"FU39J8zaXRg="},
            "modifications":[
              {"type":"QueryUpdated","queryId":1,"value":{"cards":[{"_id":"a","n":1},{"_id":"b","n":3}]},"logLines":[],"journal":null},
              {"type":"QueryUpdated","value":[1,2],"queryId":0,"logLines":[],"journal":null},
              {"type":"QueryUpdated","queryId":7,"value":"new","logLines":[],"journal":null}],
            "clientClockSkew":0,"serverTs":0})";
        const std::unordered_map<quint32, JSON> held {
            {0, *JSON::parse("[1]")},
            {1, *JSON::parse(R"({"cards":[{"_id":"a","n":1},{"_id":"b","n":2}]})")},
            {2, *JSON::parse(R"({"cards":[{"_id":"a","n":1},{"_id":"b","n":3}]})")},
        };
        const auto plain = decodeServerMessage(frame);
        // The same frame is decoded without held results and with them, to compare the two.
        const auto shared = decodeServerMessage(frame, held);
        QVERIFY(plain && shared);
        const auto &a = std::get<Transition>(*plain).modifications;
        const auto &b = std::get<Transition>(*shared).modifications;
        QCOMPARE(b.size(), a.size());
        // Values are compared by their raw UTF-8, so they must agree byte for byte and not just as
        // equal JSON.
        for (size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(std::get<QueryUpdated>(b[i]).queryId, std::get<QueryUpdated>(a[i]).queryId);
            QCOMPARE(
                std::get<QueryUpdated>(b[i]).value.rawUtf8(), std::get<QueryUpdated>(a[i]).value.rawUtf8());
        }
        // Query 1 carries the frame's n of 3, not the 2 from its held result.
        QCOMPARE(std::get<QueryUpdated>(b[0]).value[u"cards"].at(1)[u"n"], JSON(3));
    }

    // A large held result sent again is decoded by what changed in its text; the message is
    // always exactly what the plain decoder makes of the frame, however the frame is laid out.
    void largeResultsDecodeByWhatChanged_data()
    {
        // `followed` says whether the new text for query 0 is kept already prepared for the next
        // frame. `same` says whether query 0 is reported as unchanged.
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<bool>("followed");
        QTest::addColumn<bool>("same");
        const QByteArray cards = this->cards(800, -1);
        const QByteArray changed = this->cards(800, 420);
        // The change-based decoding carries on after a one-card change, identical text, and
        // another query appended. It stops after a value ahead of queryId, a repeated value or
        // modifications key, an escaped key name, or invalid UTF-8.
        QTest::newRow("one card changed") << frame(changed) << true << false;
        QTest::newRow("the same text") << frame(cards) << true << true;
        QTest::newRow("value before queryId") << frame(changed, "", true) << false << false;
        QTest::newRow("value repeated") << frame(changed, R"(,"value":[1])") << false << false;
        QTest::newRow("modifications repeated")
            << frame(changed).replace(R"("clientClockSkew")", R"("modifications":[],"clientClockSkew")")
            << false << false;
        QTest::newRow("an escaped name")
            << frame(changed).replace(R"("journal")", "\"jo\\u0075rnal\"") << false << false;
        QTest::newRow("another query too")
            << frame(changed).replace("]}],", R"(]}]},{"type":"QueryUpdated","queryId":4,"value":7}],)")
            << true << false;
        QTest::newRow("invalid UTF-8 in the change")
            << frame(changed).replace("Space 420", "Space \xff") << false << false;
    }

    void largeResultsDecodeByWhatChanged()
    {
        QFETCH(QByteArray, next);
        QFETCH(bool, followed);
        QFETCH(bool, same);
        // The first frame is decoded with no held results and no earlier texts, only to get the
        // kept text for query 0.
        const QByteArray first = frame(cards(800, -1));
        const DecodedFrame before = decodeServerMessage(first, {}, {});
        QVERIFY(before.message && before.texts.count(0));
        const JSON held
            = std::get<QueryUpdated>(std::get<Transition>(*before.message).modifications[0]).value;
        // The kept text is prepared before it is given to the next decode.
        before.texts.at(0)->prepare();

        const DecodedFrame decoded = decodeServerMessage(next, {{0, held}}, before.texts);
        const auto plain = decodeServerMessage(QByteArrayView(next));
        // The change-based decoder must accept and refuse exactly the frames the plain decoder
        // does.
        QCOMPARE(bool(decoded.message), bool(plain));
        // When the plain decoder refuses the frame, as with invalid UTF-8, there is nothing more
        // to compare.
        if (!plain)
            return;
        const auto &a = std::get<Transition>(*plain).modifications;
        const auto &b = std::get<Transition>(*decoded.message).modifications;
        QCOMPARE(b.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(std::get<QueryUpdated>(b[i]).queryId, std::get<QueryUpdated>(a[i]).queryId);
            QCOMPARE(
                std::get<QueryUpdated>(b[i]).value.rawUtf8(), std::get<QueryUpdated>(a[i]).value.rawUtf8());
        }
        // Followed: the new text is kept taken apart already, ready for the frame after.
        QCOMPARE(decoded.texts.count(0) && decoded.texts.at(0)->prepared(), followed);
        // Query 0 is listed as unchanged only when the new text is identical to the old.
        QCOMPARE(decoded.unchanged == std::vector<quint32> {0}, same);
    }

    void responsesDecode()
    {
        auto ok = decodeServerMessage(
            R"({"type":"MutationResponse","requestId":0,"success":true,"result":"j97xz9","ts":"FS7zLczaXRg=","logLines":[]})");
        const auto &mutation = std::get<MutationResponse>(*ok);
        QVERIFY(mutation.success);
        QCOMPARE(mutation.result, JSON("j97xz9"));
        // A successful mutation's ts decodes to the number of row "b" of the timestamp test.
        QCOMPARE(mutation.ts, std::optional<quint64>(1755800000223456789ull));

        auto failed = decodeServerMessage(
            R"({"type":"MutationResponse","requestId":3,"success":false,)"
            R"("result":"Uncaught ConvexError: too long","ts":null,"logLines":[],"errorData":{"code":"TOO_LONG"}})");
        const auto &failure = std::get<MutationResponse>(*failed);
        QVERIFY(!failure.success);
        QCOMPARE(failure.requestId, 3u);
        QCOMPARE(failure.errorMessage, QStringLiteral("Uncaught ConvexError: too long"));
        QCOMPARE(failure.errorData, std::optional<JSON>(JSON::object({{"code", "TOO_LONG"}})));

        auto action = decodeServerMessage(
            R"({"type":"ActionResponse","requestId":1,"success":true,"result":{"url":"u"},"logLines":[]})");
        QCOMPARE(std::get<ActionResponse>(*action).result[u"url"], JSON("u"));

        auto auth = decodeServerMessage(
            R"({"type":"AuthError","error":"bad token","baseVersion":1,"authUpdateAttempted":true})");
        const auto &authError = std::get<AuthError>(*auth);
        // baseVersion and authUpdateAttempted are optional: present values are kept, and null or
        // missing ones become empty optionals.
        QCOMPARE(authError.baseVersion, std::optional<quint32>(1));
        QCOMPARE(authError.authUpdateAttempted, std::optional<bool>(true));
        auto oldAuth = decodeServerMessage(R"({"type":"AuthError","error":"expired","baseVersion":null})");
        QCOMPARE(std::get<AuthError>(*oldAuth).baseVersion, std::optional<quint32>());
        QCOMPARE(std::get<AuthError>(*oldAuth).authUpdateAttempted, std::optional<bool>());

        QCOMPARE(std::get<FatalError>(
                     *decodeServerMessage(R"({"type":"FatalError","error":"BaseVersionMismatch"})"))
                     .error,
            QStringLiteral("BaseVersionMismatch"));
        QVERIFY(std::holds_alternative<Ping>(*decodeServerMessage(R"({"type":"Ping"})")));
        // An unrecognised type is not an error; it decodes to UnknownMessage holding that type.
        QCOMPARE(
            std::get<UnknownMessage>(*decodeServerMessage(R"({"type":"TransitionChunk","chunk":"x"})")).type,
            QStringLiteral("TransitionChunk"));
    }

    void malformedFramesDecodeToNothing_data()
    {
        QTest::addColumn<QByteArray>("frame");
        // v0 is the all-zero version. The lambda builds a Transition from a given end version and
        // modifications text, so each row breaks one field.
        const QByteArray v0 = R"({"querySet":0,"identity":0,"ts":"AAAAAAAAAAA="})";
        auto transition = [&](const QByteArray &end, const QByteArray &mods) {
            return R"({"type":"Transition","startVersion":)" + v0 + R"(,"endVersion":)" + end
                + R"(,"modifications":)" + mods + "}";
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("{type:Ping}");
        QTest::newRow("trailing garbage") << QByteArray(R"({"type":"Ping"}x)");
        QTest::newRow("array") << QByteArray(R"([{"type":"Ping"}])");
        QTest::newRow("no type") << QByteArray(R"({"error":"x"})");
        QTest::newRow("numeric type") << QByteArray(R"({"type":7})");
        // A byte that is not valid UTF-8 inside the type string refuses the whole frame.
        QTest::newRow("invalid utf-8") << QByteArray("{\"type\":\"Fatal\xff\"}");
        QTest::newRow("no end version")
            << QByteArray(R"({"type":"Transition","startVersion":)" + v0 + R"(,"modifications":[]})");
        QTest::newRow("short ts") << transition(R"({"querySet":1,"identity":0,"ts":"AQIDBA=="})", "[]");
        QTest::newRow("numeric ts") << transition(R"({"querySet":1,"identity":0,"ts":5})", "[]");
        QTest::newRow("negative version")
            << transition(R"({"querySet":-1,"identity":0,"ts":"AAAAAAAAAAA="})", "[]");
        QTest::newRow("fractional version")
            << transition(R"({"querySet":1.5,"identity":0,"ts":"AAAAAAAAAAA="})", "[]");
        // 4294967296 is one past the largest 32-bit value.
        QTest::newRow("version above u32")
            << transition(R"({"querySet":4294967296,"identity":0,"ts":"AAAAAAAAAAA="})", "[]");
        QTest::newRow("modifications not a list") << transition(v0, "{}");
        QTest::newRow("unknown modification") << transition(v0, R"([{"type":"QueryMoved","queryId":1}])");
        QTest::newRow("query id as text")
            << transition(v0, R"([{"type":"QueryUpdated","queryId":"1","value":1}])");
        QTest::newRow("failure without message") << transition(v0, R"([{"type":"QueryFailed","queryId":1}])");
        // A successful mutation must carry a ts, and a failed one must carry text as its result.
        QTest::newRow("success without ts")
            << QByteArray(R"({"type":"MutationResponse","requestId":0,"success":true,"result":1})");
        QTest::newRow("failure result not text") << QByteArray(
            R"({"type":"MutationResponse","requestId":0,"success":false,"result":{"m":1},"ts":null})");
        QTest::newRow("success as text") << QByteArray(
            R"({"type":"MutationResponse","requestId":0,"success":"yes","result":1,"ts":"AAAAAAAAAAA="})");
        QTest::newRow("request id missing")
            << QByteArray(R"({"type":"ActionResponse","success":true,"result":1})");
        QTest::newRow("auth error flag as text")
            << QByteArray(R"({"type":"AuthError","error":"x","authUpdateAttempted":"true"})");
        QTest::newRow("fatal without text") << QByteArray(R"({"type":"FatalError"})");
        // 5000 nested arrays inside an otherwise ignored key still refuse a Ping, so nesting depth
        // is limited even where the content is not read.
        QTest::newRow("deep nesting")
            << QByteArray(R"({"type":"Ping","x":)") + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
    }
    void malformedFramesDecodeToNothing()
    {
        QFETCH(QByteArray, frame);
        // Every malformed row decodes to an empty result, never a partial message.
        QVERIFY(!decodeServerMessage(frame));
    }
};

// QTEST_GUILESS_MAIN runs the suite on QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(SyncProtocolTest)
#include "tst_syncprotocol.moc"
