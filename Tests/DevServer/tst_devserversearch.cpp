// The development server's "search:query" as the command palette reads it: results of both
// languages over the demo data, mapped to palette rows, and equivalent spellings finding each other.
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Kit/KitFixture.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Palette/Entries.h"
#include "TarnuCore/JSON/JSON.h"

using namespace tarnu;
using namespace tarnu::testing;

class DevServerSearchTest : public QObject {
    Q_OBJECT

private:
    DevServerProcess m_server;

    // Queries over the harness's HTTP test endpoint rather than a socket, with results capped at
    // 12, which leaves room for the eight rows of the English case.
    JSON search(const QString &q)
    {
        const QJsonObject body {{QStringLiteral("path"), QStringLiteral("search:query")},
            {QStringLiteral("args"),
                QJsonObject {{QStringLiteral("q"), q}, {QStringLiteral("limit"), 12.0}}}};
        const QJsonObject answer = m_server.post(QStringLiteral("/_test/query"), body);
        // Only the answer's "value" is converted to JSON; the rest of the reply is dropped.
        return JSON::fromQJsonValue(answer.value(QStringLiteral("value")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        QVERIFY(m_server.start());
    }
    // Resets the server before each test and row, so the space created by the accents test cannot
    // add results to the palette rows.
    void init() { m_server.post(QStringLiteral("/_test/reset")); }

    void resultsBecomePaletteRows_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("rows"); // id | group | detail
        // Row ids carry the result's position ("r.0.", "r.1." …), so the order of the search
        // results is part of the comparison.
        QTest::newRow("english") << "en"
                                 << "offline"
                                 << QStringList {"r.0.id_roadmap_offline|Ideas|Product roadmap 2026",
                                        "r.1.bk_offline_1|Blocks|Product roadmap 2026, Offline mode",
                                        "r.2.bk_offline_2|Blocks|Product roadmap 2026, Offline mode",
                                        "r.3.bk_offline_thought|Blocks|Product roadmap 2026, Offline mode",
                                        "r.4.bk_offline_poll|Blocks|Product roadmap 2026, Offline mode",
                                        "r.5.bk_offline_decision|Blocks|Product roadmap 2026, Offline mode",
                                        "r.6.bk_offline_link|Blocks|Product roadmap 2026, Offline mode",
                                        "r.7.bk_offline_file|Blocks|Product roadmap 2026, Offline mode"};
        QTest::newRow("arabic") << "ar"
                                << "بودكاست"
                                << QStringList {
                                       "r.0.id_marketing_podcast|الأفكار|", "r.1.bk_podcast_1|العناصر|"};
        // The expected list is empty, so any palette row built from this query's results fails the
        // comparison.
        QTest::newRow("spaces are not rows") << "en"
                                             << "roadmap" << QStringList {};
    }

    void resultsBecomePaletteRows()
    {
        QFETCH(QString, locale);
        QFETCH(QString, q);
        QFETCH(QStringList, rows);
        // The locale sets the language of the group names, which is why the Arabic rows expect
        // translated groups.
        Prefs prefs({locale});
        prefs.setLocale(locale);
        Router router;
        SpaceCommands spaceCommands;
        // The search answer is the only live input; cards are empty and the theme is fixed to
        // light.
        const palette::Sources sources {.router = router,
            .spaceCommands = spaceCommands,
            .prefs = prefs,
            .cards = {},
            .results = search(q),
            .dark = false};
        // Checks that the server returned a results array before it is mapped, so a bad answer
        // fails here instead of producing an empty list.
        QVERIFY((*sources.results)["results"].isArray());
        QStringList found;
        for (const PaletteEntry &entry : palette::results(q, sources)) {
            QVERIFY(!entry.title.isEmpty()); // every result carries its snippet
            // Each name in a detail is set apart from the separators in its own direction
            // (first strong isolate … pop directional isolate); the table compares the words.
            QString detail = entry.detail.value_or(QStringLiteral("<none>"));
            if (!detail.isEmpty() && detail != u"<none>")
                QVERIFY2(
                    detail.startsWith(QChar(0x2068)) && detail.endsWith(QChar(0x2069)), qPrintable(detail));
            detail.remove(QChar(0x2068)).remove(QChar(0x2069));
            found << entry.id + u'|' + entry.group + u'|' + detail;
        }
        // The Arabic details depend on the data's topics; compare ids and groups there.
        if (locale == u"ar") {
            // Keeping only the first two sections drops the detail but keeps the trailing "|" that
            // the Arabic table rows end with.
            for (QString &row : found)
                row = row.section(u'|', 0, 1) + u'|';
        }
        QCOMPARE(found, rows);
    }

    void composedAndDecomposedSpellingsFindEachOther()
    {
        // Creates a space whose topic uses precomposed accented letters.
        const QJsonObject created = m_server.post(QStringLiteral("/_test/mutate"),
            {{QStringLiteral("path"), QStringLiteral("hub:createSpace")},
                {QStringLiteral("args"),
                    QJsonObject {{QStringLiteral("templateId"), QStringLiteral("blank")},
                        {QStringLiteral("locale"), QStringLiteral("en")},
                        {QStringLiteral("topic"), QStringLiteral("Caf\u00e9 d\u00e9cor")}}}});
        QCOMPARE(created.value(QStringLiteral("status")).toString(), QStringLiteral("success"));
        // Covers a decomposed letter with a combining acute accent, an upper-case precomposed
        // letter, and decomposed letters across two words; each must find exactly the one new
        // space, so matching ignores the difference between composed and decomposed forms and
        // between upper and lower case.
        for (const QString &q : {QStringLiteral("cafe\u0301"), QStringLiteral("CAF\u00c9"),
                 QStringLiteral("Cafe\u0301 de\u0301")}) {
            const JSON results = search(q)["results"];
            QCOMPARE(results.size(), 1);
            QCOMPARE(results.at(0)["spaceTopic"].toString(), QStringLiteral("Caf\u00e9 d\u00e9cor"));
        }
        // No folding of accents: the plain letters do not find it.
        QCOMPARE(search(QStringLiteral("cafe d"))["results"].size(), 0);
    }
};

QTEST_MAIN(DevServerSearchTest)
#include "tst_devserversearch.moc"
