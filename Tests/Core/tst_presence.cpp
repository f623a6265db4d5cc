// Presence: avatar colours from names, initials, and the default-avatar test.
#include <QtTest>

#include <optional>

#include "TarnuCore/Presence.h"

namespace Presence = tarnu::Presence;

// Registers std::optional<QString> with the meta-type system, so QTest::addColumn and QFETCH can
// carry it as a row value in isPlaceholder_data.
Q_DECLARE_METATYPE(std::optional<QString>)

class PresenceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each expected colour is the palette entry, in the order listed in longNamesStayInThePalette,
    // at the hash's magnitude modulo 10. The hash folds UTF-16 units as h * 31 + unit; for example
    // "ab" gives 97 * 31 + 98 = 3105, which is index 5, 0x387C73.
    void color_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("empty name, hash 0") << "" << 0xAC5A41u;
        QTest::newRow("A, hash 65") << "A" << 0x387C73u;
        QTest::newRow("ab, hash 3105") << "ab" << 0x387C73u;
        // The hash is the signed 32-bit value: these two wrap to negative numbers.
        QTest::newRow("hash -375381150") << "baDzoaI" << 0xAC5A41u;
        // The lowest 32-bit value ends in 8 and expects index 8 (0x63718E), just as -375381150
        // ends in 0 and expects index 0.
        QTest::newRow("hash -2147483648") << "aAgaAXq" << 0x63718Eu;
        // Outside the Basic Multilingual Plane each surrogate unit counts:
        // 0xD83D * 31 + 0xDE00 = 1,772,899 -> index 9 (the scalar alone would give index 2).
        QTest::newRow("emoji, two units") << QStringLiteral("\U0001F600") << 0x7F6E5Cu;
        // 0x0644 * 31 + 0x0627 = 51,299 -> index 9.
        QTest::newRow("Arabic") << QStringLiteral("لا") << 0x7F6E5Cu;
    }
    // Runs once for each row of color_data, with each name passed as a QString.
    void color()
    {
        QFETCH(QString, name);
        QFETCH(quint32, expected);
        QCOMPARE(Presence::color(name), expected);
    }

    // A UTF-16 literal and a QString with the same text must give one colour. Changing case or
    // adding a leading space changes the hash, and so the index.
    void colorDependsOnTheExactText()
    {
        QCOMPARE(Presence::color(u"Lina Haddad"), Presence::color(QStringLiteral("Lina Haddad")));
        QVERIFY(Presence::color(u"a") != Presence::color(u"A")); // 97 -> 7, 65 -> 5
        QVERIFY(Presence::color(u"A") != Presence::color(u" A")); // 32 * 31 + 65 = 1057 -> 7
    }

    // Growing a name to 500 characters drives the hash through many wraps. Each intermediate
    // result must still be one of the ten palette entries.
    void longNamesStayInThePalette()
    {
        static const QList<quint32> palette = {0xAC5A41, 0x4E7A59, 0x4C749D, 0x8D6B29, 0x7F65A3, 0x387C73,
            0xA06235, 0x6D7539, 0x63718E, 0x7F6E5C};
        QString name;
        for (int i = 0; i < 500; ++i) {
            name += QChar(u'a' + i % 26);
            QVERIFY(palette.contains(Presence::color(name)));
        }
    }

    // Rows expect words split on any Unicode white space, and the first letters of the first and
    // last words upper-cased, with combining marks kept. A name whose first word is Arabic yields
    // a single letter, while a Latin first word still takes an Arabic last word's letter.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only spaces") << "   "
                                     << "";
        QTest::newRow("only white space") << QStringLiteral(" \t\n\u00A0\u2003 ") << "";
        QTest::newRow("one word") << "lina"
                                  << "L";
        QTest::newRow("two words") << "lina haddad"
                                   << "LH";
        QTest::newRow("three words") << "Omar bin Khalid"
                                     << "OK";
        QTest::newRow("extra spaces") << "  lina    haddad  "
                                      << "LH";
        QTest::newRow("tabs and line breaks") << "lina\t\nhaddad"
                                              << "LH";
        QTest::newRow("no-break space") << QStringLiteral("lina\u00A0haddad") << "LH";
        QTest::newRow("ideographic space") << QStringLiteral("lina\u3000haddad") << "LH";
        QTest::newRow("Arabic first word") << "لينا حداد"
                                           << "ل";
        QTest::newRow("Arabic, three words") << "عمر بن خالد"
                                             << "ع";
        QTest::newRow("Latin then Arabic") << "Lina حداد"
                                           << "Lح";
        // Upper-casing can lengthen the text: ß becomes the two letters SS.
        QTest::newRow("sharp s grows") << "ßara"
                                       << "SS";
        QTest::newRow("accent kept with its letter")
            << QStringLiteral("e\u0301lise noe\u0308l") << QStringLiteral("E\u0301N");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600 smile") << QStringLiteral("\U0001F600S");
        QTest::newRow("digits") << "42 things"
                                << "4T";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(Presence::initials(name), expected);
    }

    // The marker must appear whole and in exact case, anywhere in the URL. A missing URL and an
    // empty one both count as no placeholder.
    void isPlaceholder_data()
    {
        QTest::addColumn<std::optional<QString>>("url");
        QTest::addColumn<bool>("expected");
        const QString marker = QStringLiteral("eyJ0eXBlIjoiZGVmYXVsdCI");
        QTest::newRow("no URL") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("real picture")
            << std::optional<QString>(QStringLiteral("https://img.example.com/u/123.png")) << false;
        QTest::newRow("marker in the query") << std::optional<QString>(
            QStringLiteral("https://img.example.com/avatar?p=") + marker + QStringLiteral("fQ"))
                                             << true;
        QTest::newRow("marker in the path")
            << std::optional<QString>(QStringLiteral("https://img.example.com/") + marker) << true;
        QTest::newRow("marker in lower case")
            << std::optional<QString>(QStringLiteral("https://img.example.com/avatar?p=") + marker.toLower())
            << false;
        QTest::newRow("marker cut short")
            << std::optional<QString>(QStringLiteral("https://img.example.com/") + marker.chopped(1))
            << false;
    }
    void isPlaceholder()
    {
        QFETCH(std::optional<QString>, url);
        QFETCH(bool, expected);
        QCOMPARE(Presence::isPlaceholder(url), expected);
    }
};

// Runs the slots without creating a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(PresenceTest)
#include "tst_presence.moc"
