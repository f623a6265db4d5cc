// The direction of text people wrote, from its first strong letter outside any isolate, and the
// isolates that quote it in a sentence: balanced inside the quote, the visible text kept.
#include <QtTest>

#include <QRegularExpression>

#include "TarnuCore/Bidi.h"

using namespace tarnu;

namespace {

constexpr QChar kIsolate(0x2068);
constexpr QChar kPop(0x2069);

} // namespace

class BidiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aTextTakesTheDirectionOfItsFirstStrongLetter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("direction");
        const int ltr = Qt::LeftToRight;
        const int rtl = Qt::RightToLeft;
        QTest::newRow("Arabic name") << QStringLiteral("أفكار التسويق") << ltr << rtl;
        QTest::newRow("English question in Arabic") << QStringLiteral("Ready to launch?") << rtl << ltr;
        QTest::newRow("digits before letters") << QStringLiteral("2026 خطة") << ltr << rtl;
        QTest::newRow("no strong letter follows the interface") << QStringLiteral("42 — 7") << rtl << rtl;
        QTest::newRow("empty follows the interface") << QString() << ltr << ltr;
        QTest::newRow("an isolated name does not count")
            << QStringLiteral("\u2068Lina\u2069 أشارت إليك") << ltr << rtl;
        QTest::newRow("nested isolates close properly")
            << QStringLiteral("\u2067\u2068أ\u2069ب\u2069 moved") << rtl << ltr;
    }
    void aTextTakesTheDirectionOfItsFirstStrongLetter()
    {
        QFETCH(QString, text);
        QFETCH(int, fallback);
        QFETCH(int, direction);
        QCOMPARE(int(Bidi::direction(text, Qt::LayoutDirection(fallback))), direction);
    }

    // What people wrote may hold isolates of its own: they stay balanced inside the quote, so a
    // value never ends its quote early or leaves it open over the rest of the sentence, and its
    // visible text is kept.
    void aValuesOwnIsolatesStayInsideItsQuote_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << QStringLiteral("Lina") << QStringLiteral("\u2068Lina\u2069");
        QTest::newRow("balanced, kept")
            << QStringLiteral("a\u2067\u0628\u2069b") << QStringLiteral("\u2068a\u2067\u0628\u2069b\u2069");
        QTest::newRow("a pop that opens nothing")
            << QStringLiteral("Lina\u2069 \u0645\u0631\u062D\u0628\u0627")
            << QStringLiteral("\u2068Lina \u0645\u0631\u062D\u0628\u0627\u2069");
        QTest::newRow("pops before and after a pair")
            << QStringLiteral("\u2069a\u2066b\u2069\u2069c") << QStringLiteral("\u2068a\u2066b\u2069c\u2069");
        QTest::newRow("left-to-right isolate left open")
            << QStringLiteral("\u2066Lina") << QStringLiteral("\u2068\u2066Lina\u2069\u2069");
        QTest::newRow("right-to-left and first-strong left open")
            << QStringLiteral("\u2067a\u2068b") << QStringLiteral("\u2068\u2067a\u2068b\u2069\u2069\u2069");
        QTest::newRow("a paragraph break ends every isolate") << QStringLiteral(
            "\u2066a\nb\u2069") << QStringLiteral("\u2068\u2066a\u2069\u2069\n\u2068b\u2069");
    }
    void aValuesOwnIsolatesStayInsideItsQuote()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        const QString got = Bidi::isolate(value);
        QCOMPARE(got, quoted);
        // Balanced in every paragraph, the quote closed last.
        int open = 0;
        for (const QChar c : got) {
            if (c == kIsolate || c.unicode() == 0x2066 || c.unicode() == 0x2067)
                ++open;
            else if (c == kPop)
                QVERIFY(--open >= 0);
            else if (c == u'\n')
                QCOMPARE(open, 0);
            if (c != u'\n' && open == 0)
                QVERIFY(c == kPop);
        }
        QCOMPARE(open, 0);
        // Nothing visible is lost.
        const auto visible
            = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]"))); };
        QCOMPARE(visible(got), visible(value));
    }
};

QTEST_GUILESS_MAIN(BidiTest)
#include "tst_bidi.moc"
