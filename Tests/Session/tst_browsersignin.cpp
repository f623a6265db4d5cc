// The stateless pieces of the browser sign-in: PKCE values, the sign-in page address, the checks a
// callback must pass, and the exchange's request and answer.
#include <QNetworkRequest>
#include <QSet>
#include <QtTest>

#include "Tarnu/Session/BrowserSignIn.h"
#include "TarnuCore/JSON/JSON.h"

using namespace tarnu;
using namespace tarnu::signin;

// Calls the sign-in helpers directly, with no network or widgets, so the test runs under
// QTEST_GUILESS_MAIN.
class BrowserSignInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The fixed octets and expected strings pin both base64Url and challenge to known outputs, so
    // any change in encoding or hashing fails here.
    void challengeFollowsTheS256Method()
    {
        // RFC 7636, appendix B.
        const QByteArray octets
            = QByteArray::fromHex("7418dfb49799e0254ffa607dd8adbbba16d4254d69d6bff05b5805585384"
                                  "8d79");
        // 32 octets encode to 43 characters without padding.
        const QString verifier = base64Url(octets);
        QCOMPARE(verifier, QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
        QCOMPARE(challenge(verifier), QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void base64UrlHasNoPlusSlashOrPadding()
    {
        // 0xfb 0xff encodes to "+/8=" in standard base64.
        QCOMPARE(base64Url(QByteArray::fromHex("fbff")), QStringLiteral("-_8"));
        // Empty input must give an empty string, not padding or a stray character.
        QCOMPARE(base64Url(QByteArray()), QString());
    }

    // random(n) encodes n random bytes. 32 bytes give ceil(32 × 4 / 3) = 43 characters and 16
    // bytes give 22, with no padding.
    void randomValuesHaveTheirLengthsAndDiffer()
    {
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString verifier = random(32);
            const QString state = random(16);
            QCOMPARE(verifier.size(), 43);
            QCOMPARE(state.size(), 22);
            for (const QString &text : {verifier, state}) {
                QVERIFY(!text.contains(u'+') && !text.contains(u'/') && !text.contains(u'='));
                // With AbortOnBase64DecodingErrors, the result converts to true only if every
                // character belongs to the URL-safe alphabet.
                const auto decoded = QByteArray::fromBase64Encoding(
                    text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
                QVERIFY(decoded);
            }
            // The challenge is also 43 characters, the length of an encoded 32-byte value.
            QCOMPARE(challenge(verifier).size(), 43);
            seen << verifier << state;
        }
        // 200 verifiers plus 200 states, all distinct. Any repeated value would make the set
        // smaller.
        QCOMPARE(seen.size(), 400);
    }

    // Rows cover a mismatch in the first and in the last byte, different lengths, two empty
    // arrays, and bytes that differ only in the top bit.
    void constantTimeComparisonMatchesEquality_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::newRow("equal") << QByteArray("abc") << QByteArray("abc");
        QTest::newRow("last byte") << QByteArray("abc") << QByteArray("abd");
        QTest::newRow("first byte") << QByteArray("xbc") << QByteArray("abc");
        QTest::newRow("prefix") << QByteArray("ab") << QByteArray("abc");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("high bit") << QByteArray("\xff") << QByteArray("\x7f");
    }
    // Whatever timing constantTimeEquals has, its answer must agree with plain == in every row.
    void constantTimeComparisonMatchesEquality()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QCOMPARE(constantTimeEquals(a, b), a == b);
    }

    // Expected addresses: provider, challenge and state come in that order; a trailing slash on
    // the site is not doubled; a base path is kept; an empty provider drops its parameter; and the
    // provider is percent-encoded, so "a&b=c +" becomes "a%26b%3Dc%20%2B".
    void signInPageCarriesProviderChallengeAndStateInOrder_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("expected");
        QTest::newRow("google")
            << "https://tarnu.app"
            << "oauth_google"
            << "https://tarnu.app/sign-in/desktop?provider=oauth_google&challenge=C-_&state=S";
        QTest::newRow("site with slash")
            << "https://tarnu.app/"
            << "oauth_apple"
            << "https://tarnu.app/sign-in/desktop?provider=oauth_apple&challenge=C-_&state=S";
        QTest::newRow("site under a path")
            << "https://example.com/tarnu"
            << ""
            << "https://example.com/tarnu/sign-in/desktop?challenge=C-_&state=S";
        QTest::newRow("provider encoded")
            << "http://127.0.0.1:8187"
            << "a&b=c +"
            << "http://127.0.0.1:8187/sign-in/desktop?provider=a%26b%3Dc%20%2B&challenge=C-_&state=S";
    }
    // An empty provider column is passed as nullopt. The comparison is made on the fully encoded
    // form, so escaping counts.
    void signInPageCarriesProviderChallengeAndStateInOrder()
    {
        QFETCH(QString, site);
        QFETCH(QString, provider);
        QFETCH(QString, expected);
        const std::optional<QString> given
            = provider.isEmpty() ? std::nullopt : std::optional<QString>(provider);
        const std::optional<QUrl> url
            = signInPageUrl(QUrl(site), given, QStringLiteral("C-_"), QStringLiteral("S"));
        QVERIFY(url);
        QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
    }

    // Both an empty URL and a relative one must give nullopt rather than a page address.
    void aSiteThatIsNoAddressGivesNoPage()
    {
        QVERIFY(
            !signInPageUrl(QUrl(), QStringLiteral("oauth_google"), QStringLiteral("c"), QStringLiteral("s")));
        QVERIFY(!signInPageUrl(
            QUrl(QStringLiteral("relative/path")), std::nullopt, QStringLiteral("c"), QStringLiteral("s")));
    }

    // What the rows fix: a sign-in must be pending; scheme and host are compared without case; the
    // path is compared exactly after percent-decoding, so case and trailing slash matter; code and
    // state must both be present and non-empty; state must equal the pending state exactly; the
    // first of repeated keys counts; the code is decoded; any fragment is ignored.
    void callbackChecks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("code"); // empty: refused
        const QString ok = QStringLiteral("tarnu://auth/callback?code=c1&state=STATE");
        QTest::newRow("complete") << ok << true << "c1";
        QTest::newRow("upper-case scheme and host are the same URL")
            << "TARNU://AUTH/callback?code=c1&state=STATE" << true << "c1";
        QTest::newRow("no sign-in pending") << ok << false << "";
        QTest::newRow("other scheme") << "tarnux://auth/callback?code=c1&state=STATE" << true << "";
        QTest::newRow("https") << "https://auth/callback?code=c1&state=STATE" << true << "";
        QTest::newRow("other host") << "tarnu://auth2/callback?code=c1&state=STATE" << true << "";
        QTest::newRow("no host") << "tarnu:///callback?code=c1&state=STATE" << true << "";
        QTest::newRow("other path") << "tarnu://auth/callbacks?code=c1&state=STATE" << true << "";
        QTest::newRow("trailing slash") << "tarnu://auth/callback/?code=c1&state=STATE" << true << "";
        QTest::newRow("path case") << "tarnu://auth/Callback?code=c1&state=STATE" << true << "";
        QTest::newRow("encoded path is the same path")
            << "tarnu://auth/%63allback?code=c1&state=STATE" << true << "c1";
        QTest::newRow("no query") << "tarnu://auth/callback" << true << "";
        QTest::newRow("empty query") << "tarnu://auth/callback?" << true << "";
        QTest::newRow("no code") << "tarnu://auth/callback?state=STATE" << true << "";
        QTest::newRow("code without value") << "tarnu://auth/callback?code&state=STATE" << true << "";
        QTest::newRow("empty code") << "tarnu://auth/callback?code=&state=STATE" << true << "";
        QTest::newRow("no state") << "tarnu://auth/callback?code=c1" << true << "";
        QTest::newRow("empty state") << "tarnu://auth/callback?code=c1&state=" << true << "";
        QTest::newRow("wrong state") << "tarnu://auth/callback?code=c1&state=STATF" << true << "";
        QTest::newRow("state prefix") << "tarnu://auth/callback?code=c1&state=STAT" << true << "";
        QTest::newRow("state case") << "tarnu://auth/callback?code=c1&state=state" << true << "";
        QTest::newRow("first code counts")
            << "tarnu://auth/callback?code=c1&code=c2&state=STATE" << true << "c1";
        // The first state is "x", which does not match, so the URL is refused even though a later
        // state would match.
        QTest::newRow("first state counts")
            << "tarnu://auth/callback?code=c1&state=x&state=STATE" << true << "";
        // "a%2Bb%20c" decodes to "a+b c": %2B becomes a plus and %20 a space. A literal plus is
        // not read as a space.
        QTest::newRow("encoded code is decoded")
            << "tarnu://auth/callback?code=a%2Bb%20c&state=STATE" << true << "a+b c";
        QTest::newRow("fragment ignored") << "tarnu://auth/callback?code=c1&state=STATE#x" << true << "c1";
    }
    void callbackChecks()
    {
        QFETCH(QString, url);
        QFETCH(bool, pending);
        QFETCH(QString, code);
        // Only the pending state "STATE" is checked against the URL; the verifier plays no part in
        // accepting the code.
        const std::optional<Pending> sign = pending
            ? std::optional<Pending>(Pending {QStringLiteral("verifier"), QStringLiteral("STATE")})
            : std::nullopt;
        const std::optional<QString> accepted = acceptedCode(QUrl(url), sign);
        // value_or maps a refused URL to an empty string, which is what the empty code column
        // means. No row expects an empty code to be accepted.
        QCOMPARE(accepted.value_or(QString()), code);
    }

    // The exchange path is appended under the given site without a doubled slash. The request
    // carries a 60000 ms transfer timeout and a manual redirect policy.
    void exchangeRequestIsJsonPostUnderTheActionsAddress()
    {
        const QNetworkRequest request = exchangeRequest(QUrl(QStringLiteral("https://tarnu.convex.site/")));
        QCOMPARE(request.url(), QUrl(QStringLiteral("https://tarnu.convex.site/desktop-auth/exchange")));
        QCOMPARE(request.rawHeader("content-type"), QByteArray("application/json"));
        QCOMPARE(request.transferTimeout(), 60000);
        QCOMPARE(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
            int(QNetworkRequest::ManualRedirectPolicy));

        // The quote in the code and the slash in the verifier must survive as values. The object
        // must have exactly these two keys and be written with no spaces.
        const std::optional<JSON> body
            = JSON::parse(exchangeBody(QStringLiteral("c\"1"), QStringLiteral("v/2")));
        QVERIFY(body);
        QCOMPARE(body->keys().size(), 2);
        QCOMPARE((*body)["code"].toString(), QStringLiteral("c\"1"));
        QCOMPARE((*body)["verifier"].toString(), QStringLiteral("v/2"));
        QVERIFY(!exchangeBody(QStringLiteral("c"), QStringLiteral("v")).contains(' '));
    }

    // Only status 200 with a JSON object whose "ticket" is a string is accepted, and an empty
    // string still counts. 201, other types, a missing key, an array, non-JSON, trailing bytes and
    // an empty body are all refused.
    void ticketAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("ticket"); // empty with `valid` false: refused
        QTest::addColumn<bool>("valid");
        QTest::newRow("ticket") << 200 << QByteArray(R"({"ticket":"t1"})") << "t1" << true;
        QTest::newRow("extra members") << 200 << QByteArray(R"({"ticket":"t1","x":[1]})") << "t1" << true;
        QTest::newRow("empty ticket is a string") << 200 << QByteArray(R"({"ticket":""})") << "" << true;
        QTest::newRow("201") << 201 << QByteArray(R"({"ticket":"t1"})") << "" << false;
        QTest::newRow("400") << 400 << QByteArray(R"({"error":"bad"})") << "" << false;
        QTest::newRow("array") << 200 << QByteArray(R"([{"ticket":"t1"}])") << "" << false;
        QTest::newRow("numeric ticket") << 200 << QByteArray(R"({"ticket":42})") << "" << false;
        QTest::newRow("null ticket") << 200 << QByteArray(R"({"ticket":null})") << "" << false;
        QTest::newRow("no ticket") << 200 << QByteArray(R"({"tickets":"t1"})") << "" << false;
        QTest::newRow("not JSON") << 200 << QByteArray("ticket=t1") << "" << false;
        QTest::newRow("trailing garbage") << 200 << QByteArray(R"({"ticket":"t1"}x)") << "" << false;
        QTest::newRow("empty body") << 200 << QByteArray() << "" << false;
    }
    void ticketAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, ticket);
        QFETCH(bool, valid);
        const std::optional<QString> found = ticketFrom(status, body);
        QCOMPARE(found.has_value(), valid);
        // The ticket is compared only when one is expected, since dereferencing an empty optional
        // is undefined.
        if (valid)
            QCOMPARE(*found, ticket);
    }
};

QTEST_GUILESS_MAIN(BrowserSignInTest)
#include "tst_browsersignin.moc"
