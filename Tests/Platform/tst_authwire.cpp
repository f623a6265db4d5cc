// The expiry read from a sign-in token: seconds since 1970 as the token says, nothing for one that
// says no date (or a number no date can hold).
#include <QtTest>

#include "Platform/AuthWire.h"

using namespace tarnu;

namespace {

// Builds a three-part, dot-separated token whose first two parts are base64url without padding, so
// the payload under test reaches expiryOf byte for byte. The first and last parts are the same in
// every row, so only the payload decides each result.
QString token(const QByteArray &payload)
{
    const auto part = [](const QByteArray &bytes) {
        return QString::fromLatin1(
            bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"RS256"})") + u'.' + part(payload) + QStringLiteral(".c2ln");
}

} // namespace

class AuthWireTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expiry_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // The expected value is an optional so that a row can expect no expiry at all. QCOMPARE on
        // two optionals checks both whether a value is there and, if so, what it is.
        QTest::addColumn<std::optional<qint64>>("expiry");
        const std::optional<qint64> none;
        QTest::newRow("seconds") << QByteArray(R"({"exp":1700000000})") << std::optional<qint64>(1700000000);
        // 1700000000.9 is expected as 1700000000, so the fraction is dropped, not rounded up.
        QTest::newRow("a fraction") << QByteArray(R"({"exp":1700000000.9})")
                                    << std::optional<qint64>(1700000000);
        QTest::newRow("the widest date")
            << QByteArray(R"({"exp":8.64e12})") << std::optional<qint64>(8640000000000);
        // Numbers too large or too small for the result to hold give no expiry rather than a
        // clamped or wrapped one. The 2^63 row is one past the largest qint64.
        QTest::newRow("1e300") << QByteArray(R"({"exp":1e300})") << none;
        QTest::newRow("-1e300") << QByteArray(R"({"exp":-1e300})") << none;
        QTest::newRow("2^63") << QByteArray(R"({"exp":9223372036854775808})") << none;
        // The same digits written as a JSON string give no expiry: only a JSON number counts.
        QTest::newRow("a string") << QByteArray(R"({"exp":"1700000000"})") << none;
        QTest::newRow("missing") << QByteArray(R"({"sub":"u"})") << none;
    }
    void expiry()
    {
        QFETCH(QByteArray, payload);
        QFETCH(std::optional<qint64>, expiry);
        QCOMPARE(authwire::expiryOf(token(payload)), expiry);
    }
};

QTEST_MAIN(AuthWireTest)
#include "tst_authwire.moc"
