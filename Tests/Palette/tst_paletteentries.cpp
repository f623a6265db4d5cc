// What the command palette lists: the actions and their cap, the spaces, the search results and
// the order of the groups; how a query matches; and what each entry does when it runs.
#include <QSignalSpy>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Tarnu/Commands/OpenSettings.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Palette/Entries.h"
#include "Tarnu/Palette/Matching.h"

using namespace tarnu;

// Registers std::optional<QString> as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Keeps list order, so comparing the result checks both which entries exist and their order.
QStringList idsOf(const QList<PaletteEntry> &entries)
{
    QStringList ids;
    for (const PaletteEntry &entry : entries)
        ids << entry.id;
    return ids;
}

// The returned pointer points into the list passed in, so it is valid only while that list lives
// unchanged; it is null when no id matches, which callers QVERIFY.
const PaletteEntry *find(const QList<PaletteEntry> &entries, const QString &id)
{
    for (const PaletteEntry &entry : entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Builds a space card from the two members the palette reads, "_id" and "topic".
JSON card(const QString &id, const QString &topic)
{
    return JSON::object({{"_id", id}, {"topic", topic}});
}

// Cards are numbered from 0, so cards(7) gives ids sp0..sp6 and topics "Space 0".."Space 6", all
// of which contain "space".
QList<JSON> cards(int count)
{
    QList<JSON> all;
    for (int i = 0; i < count; ++i)
        all << card(QStringLiteral("sp%1").arg(i), QStringLiteral("Space %1").arg(i));
    return all;
}

// The parse result is dereferenced unchecked, so every literal passed here must be valid JSON.
JSON parsed(const char *text)
{
    return *JSON::parse(QByteArray(text));
}

} // namespace

class PaletteEntriesTest : public QObject {
    Q_OBJECT

private:
    // These three are created in init and deleted in cleanup around each test function, so no
    // router, command or preference state carries from one test to the next.
    Router *m_router = nullptr;
    SpaceCommands *m_spaceCommands = nullptr;
    Prefs *m_prefs = nullptr;

    // The three objects are passed by reference; the card list and optional search answer are
    // moved in; dark decides how the theme action reads.
    palette::Sources sources(
        QList<JSON> spaces = {}, std::optional<JSON> results = std::nullopt, bool dark = false)
    {
        return palette::Sources {.router = *m_router,
            .spaceCommands = *m_spaceCommands,
            .prefs = *m_prefs,
            .cards = std::move(spaces),
            .results = std::move(results),
            .dark = dark};
    }

private Q_SLOTS:
    void initTestCase() { test::isolateSettings(); }

    void init()
    {
        m_router = new Router(this);
        m_spaceCommands = new SpaceCommands(this);
        m_prefs = new Prefs({QStringLiteral("en-US")}, this);
        // English is set so titles, groups and separators compare against English strings.
        m_prefs->setLocale(QStringLiteral("en"));
    }

    void cleanup()
    {
        delete m_router;
        delete m_spaceCommands;
        delete m_prefs;
        // Removes the handler because the tests install lambdas that capture locals by reference.
        setOpenSettingsHandler({});
    }

    void emptyQueryShowsSixActionsThenFiveSpaces_data()
    {
        // An empty optional means no space is open; otherwise it gives whether that space can be
        // edited.
        QTest::addColumn<std::optional<bool>>("canEdit"); // none: no space open
        QTest::addColumn<QStringList>("actions");
        const QStringList withoutNewIdea {
            "a.newSpace", "a.today", "a.inbox", "a.actions", "a.search", "a.settings"};
        QTest::newRow("no space open") << std::optional<bool>() << withoutNewIdea;
        // With an editable space, "a.newIdea" comes first and "a.settings" drops off the end,
        // since the list holds six actions.
        QTest::newRow("space the user may edit") << std::optional<bool>(
            true) << QStringList {"a.newIdea", "a.newSpace", "a.today", "a.inbox", "a.actions", "a.search"};
        // A space that cannot be edited gives the same actions as no space: no new-idea action.
        QTest::newRow("space the user may not edit") << std::optional<bool>(false) << withoutNewIdea;
    }

    void emptyQueryShowsSixActionsThenFiveSpaces()
    {
        QFETCH(std::optional<bool>, canEdit);
        QFETCH(QStringList, actions);
        if (canEdit)
            m_router->setCurrent(Router::CurrentSpace {QStringLiteral("sp0"), *canEdit});
        // An empty query and a query of only whitespace must give the same list.
        for (const QString &query : {QString(), QStringLiteral(" \t ")}) {
            const QList<PaletteEntry> list = palette::entries(query, sources(cards(7)));
            // Seven cards are passed, but only the first five follow the actions, in card order.
            QCOMPARE(idsOf(list), (actions + QStringList {"s.sp0", "s.sp1", "s.sp2", "s.sp3", "s.sp4"}));
        }
    }

    void actionsCarryTheirTitlesSymbolsAndShortcuts()
    {
        m_router->setCurrent(Router::CurrentSpace {QStringLiteral("sp0"), true});
        // A query that every action title holds, so the cap does not apply.
        const QList<PaletteEntry> all = palette::actions(QString(), sources());
        QCOMPARE(all.size(), 6);
        // A query that only one title holds yields that single action, with title, symbol,
        // shortcut and group filled and detail and glyph unset.
        const QList<PaletteEntry> settings = palette::entries(QStringLiteral("settings"), sources());
        QCOMPARE(idsOf(settings), QStringList {"a.settings"});
        QCOMPARE(settings.first().title, QStringLiteral("Settings"));
        QCOMPARE(settings.first().symbol, QStringLiteral("gearshape"));
        QCOMPARE(settings.first().shortcut, QStringLiteral("⌘,"));
        QCOMPARE(settings.first().group, QStringLiteral("Commands"));
        QVERIFY(!settings.first().detail && !settings.first().glyph);

        // "a.sidebar" is not in the empty-query list, yet a query reaches it: actions past the
        // first six are still found by search.
        const auto side = palette::entries(QStringLiteral("sidebar"), sources());
        QCOMPARE(idsOf(side), QStringList {"a.sidebar"});
        QCOMPARE(side.first().shortcut, QStringLiteral("⌃⌘S"));
        const auto idea = palette::entries(QStringLiteral("new idea"), sources());
        QCOMPARE(idsOf(idea), QStringList {"a.newIdea"});
        QCOMPARE(idea.first().shortcut, QStringLiteral("⇧⌘N"));
    }

    void themeActionFollowsTheDarkTest_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("stored");
        // Title and symbol offer the opposite of the current look, and running the action stores
        // the opposite theme name.
        QTest::newRow("dark") << true << "Switch to light theme"
                              << "sun.max"
                              << "light";
        QTest::newRow("light") << false << "Switch to dark theme"
                               << "moon"
                               << "dark";
    }

    void themeActionFollowsTheDarkTest()
    {
        QFETCH(bool, dark);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(QString, stored);
        // Starting from "system" means the stored value after running comes only from the dark
        // flag.
        m_prefs->setTheme(QStringLiteral("system"));
        const auto list = palette::entries(QStringLiteral("theme"), sources({}, std::nullopt, dark));
        const PaletteEntry *theme = find(list, QStringLiteral("a.theme"));
        QVERIFY(theme);
        QCOMPARE(theme->title, title);
        QCOMPARE(theme->symbol, symbol);
        QVERIFY(!theme->shortcut);
        theme->run();
        QCOMPARE(m_prefs->theme(), stored);
    }

    void languageActionSwitchesBetweenArabicAndEnglish()
    {
        // The action is looked up by its own title in the current language, so the same lambda
        // works before and after the switch.
        auto run = [this] {
            // The title is in the current language: "Switch to Arabic" / "التبديل إلى الإنجليزية".
            const auto list = palette::actions(QStringLiteral("x"), sources());
            Q_UNUSED(list);
            // The query is the value stored under the switch-language key in the prefs' copy,
            // which follows the current locale.
            const auto all = palette::entries(m_prefs->copy()[u"t.commandPalette.switchLanguage"], sources());
            const PaletteEntry *language = find(all, QStringLiteral("a.language"));
            QVERIFY(language);
            QCOMPARE(language->symbol, QStringLiteral("globe"));
            language->run();
        };
        // The first run switches English to Arabic and the second switches back.
        run();
        QCOMPARE(m_prefs->locale(), QStringLiteral("ar"));
        run();
        QCOMPARE(m_prefs->locale(), QStringLiteral("en"));
    }

    void actionsActOnTheRouter()
    {
        // An editable current space is needed for "a.newIdea" to be offered.
        m_router->setCurrent(Router::CurrentSpace {QStringLiteral("sp0"), true});
        m_router->setPane(Pane::ideas);
        const auto run = [this](const char *query, const char *id) {
            const auto list = palette::entries(QString::fromUtf8(query), sources());
            const PaletteEntry *entry = find(list, QString::fromLatin1(id));
            QVERIFY2(entry, id);
            entry->run();
        };
        // New idea must emit commands exactly once, with SpaceCommand::newIdea as its first
        // argument.
        QSignalSpy commands(m_spaceCommands, &SpaceCommands::commands);
        run("new idea", "a.newIdea");
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.first().first().value<SpaceCommand>(), SpaceCommand::newIdea);

        run("new space", "a.newSpace");
        QCOMPARE(m_router->modal(), Modal::newSpace());
        run("inbox", "a.inbox");
        QCOMPARE(m_router->selection(), Destination::inbox());
        run("my actions", "a.actions");
        QCOMPARE(m_router->selection(), Destination::actions());
        run("search", "a.search");
        QCOMPARE(m_router->selection(), Destination::search());
        run("today", "a.today");
        QCOMPARE(m_router->selection(), Destination::today());
        // The sidebar action toggles: the first run hides the sidebar and the second shows it
        // again.
        run("sidebar", "a.sidebar");
        QCOMPARE(m_router->sidebarVisible(), false);
        run("sidebar", "a.sidebar");
        QCOMPARE(m_router->sidebarVisible(), true);

        int opened = 0;
        // Settings runs through the installed handler rather than the router, so the counter shows
        // that it ran once.
        setOpenSettingsHandler([&opened] { ++opened; });
        run("settings", "a.settings");
        QCOMPARE(opened, 1);
    }

    void queryMatching_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // The same é appears as one code point and as e plus a combining acute; matching must
        // treat the two as equal.
        const QString precomposed = QStringLiteral("Caf\u00e9 plans");
        const QString decomposed = QStringLiteral("Cafe\u0301 plans");
        QTest::newRow("precomposed title, decomposed query")
            << precomposed << QStringLiteral("cafe\u0301") << true;
        QTest::newRow("decomposed title, precomposed query")
            << decomposed << QStringLiteral("caf\u00e9") << true;
        // Accents count: "cafe" does not match "Café", and "café" does not match "Cafe".
        QTest::newRow("accent in title, not in query") << precomposed << QStringLiteral("cafe") << false;
        QTest::newRow("accent in decomposed title, not in query")
            << decomposed << QStringLiteral("cafe ") << false;
        QTest::newRow("accent in query, not in title")
            << QStringLiteral("Cafe") << QStringLiteral("café") << false;
        // The query is trimmed and folded, so "  INB\t" becomes "inb" and matches "Inbox"
        // regardless of case.
        QTest::newRow("capitals and spaces around")
            << QStringLiteral("Inbox") << QStringLiteral("  INB\t") << true;
        QTest::newRow("anywhere in the title")
            << QStringLiteral("My actions") << QStringLiteral("acti") << true;
        // Folding also lowers accented capitals, so "ÉCOLE" contains "éco".
        QTest::newRow("capital sharp letters") << QStringLiteral("ÉCOLE") << QStringLiteral("éco") << true;
        // Arabic vowel marks are kept, so a topic that carries them does not match the same word
        // without them.
        QTest::newRow("arabic marks in topic, not in query")
            << QStringLiteral("مَسَاحَة التصميم") << QStringLiteral("مساحة") << false;
        QTest::newRow("arabic without marks")
            << QStringLiteral("خطة الإطلاق الصيفي") << QStringLiteral("الإطلاق") << true;
        // Different alef forms are not made equal.
        QTest::newRow("arabic letter forms are not folded")
            << QStringLiteral("خطة الإطلاق") << QStringLiteral("الاطلاق") << false;
        // An empty query matches any candidate.
        QTest::newRow("empty query") << QStringLiteral("anything") << QString() << true;
    }

    void queryMatching()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        // Only the query is trimmed and folded here, so matches must fold the candidate itself, as
        // the capitals rows show.
        QCOMPARE(palette::matches(candidate, palette::folded(palette::trimmed(query))), matches);
        // The same rule filters spaces by their topic.
        const auto spaces
            = palette::spaces(palette::folded(palette::trimmed(query)), sources({card("x", candidate)}));
        QCOMPARE(spaces.size(), matches ? 1 : 0);
    }

    void queryOrdersSpacesThenResultsThenActions()
    {
        // Cards a and c have topics containing "inb"; b does not.
        const QList<JSON> spaces {card("a", "Inbox zero"), card("b", "Roadmap"), card("c", "Inbound leads")};
        const JSON answer = parsed(R"({"results":[
            {"kind":"comment","blockId":"b1","spaceId":"a","snippet":"inbox rules"},
            {"kind":"idea","ideaId":"i1","spaceId":"a","snippet":"Inbox filters"}]})");
        // Matching spaces come first in card order, then results with ideas before blocks, then
        // matching actions; a result's id holds its position in the answer, so the idea is r.1 and
        // the comment is r.0.
        const auto list = palette::entries(QStringLiteral("  INB "), sources(spaces, answer));
        QCOMPARE(idsOf(list), (QStringList {"s.a", "s.c", "r.1.i1", "r.0.b1", "a.inbox"}));
        QStringList groups;
        for (const PaletteEntry &entry : list)
            groups << entry.group;
        QCOMPARE(groups, (QStringList {"Spaces", "Spaces", "Ideas", "Blocks", "Commands"}));
        // The spaces carry their topic as title and glyph, and nothing else.
        QCOMPARE(list.first().title, QStringLiteral("Inbox zero"));
        QCOMPARE(list.first().glyph, QStringLiteral("Inbox zero"));
        QVERIFY(!list.first().detail && !list.first().symbol && !list.first().shortcut);
    }

    void spacesAreCappedAtFiveWithoutAQueryAndEightWithOne()
    {
        // All 12 topics contain "space", yet only five show with no query and only sp0..sp7 with
        // one.
        QCOMPARE(palette::spaces(QString(), sources(cards(12))).size(), 5);
        const auto matching = palette::spaces(QStringLiteral("space"), sources(cards(12)));
        QCOMPARE(idsOf(matching),
            (QStringList {"s.sp0", "s.sp1", "s.sp2", "s.sp3", "s.sp4", "s.sp5", "s.sp6", "s.sp7"}));
        // A card without a string topic has an empty title and glyph, and matches only no query.
        const QList<JSON> odd {JSON::object({{"_id", "n"}, {"topic", 4.0}})};
        const auto shown = palette::spaces(QString(), sources(odd));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QString());
        QCOMPARE(shown.first().glyph, QString());
        // A numeric topic becomes an empty title, so even the query "4" does not match it.
        QVERIFY(palette::spaces(QStringLiteral("4"), sources(odd)).isEmpty());
    }

    void oneCharacterShowsNoResults()
    {
        const JSON answer
            = parsed(R"({"results":[{"kind":"idea","ideaId":"i","spaceId":"s","snippet":"x"}]})");
        // The same answer gives nothing for one character and one result for two.
        QVERIFY(palette::results(palette::folded(QStringLiteral("x")), sources({}, answer)).isEmpty());
        QCOMPARE(palette::results(palette::folded(QStringLiteral("xy")), sources({}, answer)).size(), 1);
        // One user-perceived character, even when it takes two code units.
        QVERIFY(palette::results(QStringLiteral("e\u0301"), sources({}, answer)).isEmpty());
        // No answer at all, a "results" member that is not an array, or an answer that is not an
        // object: each yields no results.
        QVERIFY(palette::results(QStringLiteral("xy"), sources({}, std::nullopt)).isEmpty());
        QVERIFY(palette::results(QStringLiteral("xy"), sources({}, parsed(R"({"results":{}})"))).isEmpty());
        QVERIFY(palette::results(QStringLiteral("xy"), sources({}, parsed("[1,2]"))).isEmpty());
    }

    void resultMapping_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("symbol");

        // Each part of the detail is wrapped in the Unicode first-strong-isolate and
        // pop-directional-isolate marks, so text in one direction cannot reorder its neighbour.
        QTest::newRow("idea shows only the space topic")
            << "en"
            << QByteArray(
                   R"({"kind":"idea","ideaId":"i1","spaceId":"s1","spaceTopic":"Roadmap","ideaTitle":"Offline","snippet":"Offline mode"})")
            << "r.0.i1"
            << "Ideas"
            << "Offline mode" << QString::fromUtf8("\u2068Roadmap\u2069") << "rectangle.on.rectangle";
        // A block's detail joins the space topic and the idea title with ", " in English.
        QTest::newRow("block joins topic and idea in English, each isolated")
            << "en"
            << QByteArray(
                   R"({"kind":"comment","blockId":"b1","ideaId":"i1","spaceId":"s1","spaceTopic":"Roadmap","ideaTitle":"Offline","snippet":"ship it"})")
            << "r.0.b1"
            << "Blocks"
            << "ship it" << QString::fromUtf8("\u2068Roadmap\u2069, \u2068Offline\u2069") << "text.bubble";
        // In Arabic the separator is the Arabic comma and the group name is translated.
        QTest::newRow("block joins with the Arabic comma in Arabic")
            << "ar"
            << QByteArray(
                   R"({"kind":"poll","blockId":"b1","spaceTopic":"خطة","ideaTitle":"قائمة","snippet":"س"})")
            << "r.0.b1"
            << "العناصر"
            << "س" << QString::fromUtf8("\u2068خطة\u2069، \u2068قائمة\u2069") << "text.bubble";
        // An empty topic is dropped rather than shown as an empty isolated part.
        QTest::newRow("empty members are left out")
            << "en" << QByteArray(R"({"kind":"comment","blockId":"b","spaceTopic":"","ideaTitle":"Idea"})")
            << "r.0.b"
            << "Blocks"
            << "" << QString::fromUtf8("\u2068Idea\u2069") << "text.bubble";
        // blockId 7 is not a string, so the id falls back to ideaId; with no snippet, title and
        // detail are empty.
        QTest::newRow("id falls back to the idea, then the space")
            << "en" << QByteArray(R"({"kind":"link","blockId":7,"ideaId":"i9","spaceId":"s9"})") << "r.0.i9"
            << "Blocks"
            << ""
            << ""
            << "text.bubble";
        // With only spaceId, the id comes from the space; a numeric snippet gives an empty title.
        QTest::newRow("space id last")
            << "en" << QByteArray(R"({"kind":"idea","spaceId":"s9","snippet":5})") << "r.0.s9"
            << "Ideas"
            << ""
            << ""
            << "rectangle.on.rectangle";
        // A missing kind counts as a block, and with no ids the id ends right after "r.0.".
        QTest::newRow("no kind is a block, no ids at all")
            << "en" << QByteArray(R"({"snippet":"x"})") << "r.0."
            << "Blocks"
            << "x"
            << ""
            << "text.bubble";
        QTest::newRow("not an object is a block") << "en" << QByteArray("42") << "r.0."
                                                  << "Blocks"
                                                  << ""
                                                  << ""
                                                  << "text.bubble";
    }

    void resultMapping()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, element);
        QFETCH(QString, id);
        QFETCH(QString, group);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, symbol);
        // The locale is set before results() builds the entries, since group names and separators
        // follow it.
        m_prefs->setLocale(locale);
        // Places the row's element alone in a results array, so its position is always 0.
        const JSON answer = *JSON::parse("{\"results\":[" + element + "]}");
        // "ab" has two characters, the least for results to be shown.
        const auto list = palette::results(QStringLiteral("ab"), sources({}, answer));
        QCOMPARE(list.size(), 1);
        const PaletteEntry &entry = list.first();
        QCOMPARE(entry.id, id);
        QCOMPARE(entry.group, group);
        QCOMPARE(entry.title, title);
        QVERIFY(entry.detail); // always present, even when empty
        QCOMPARE(*entry.detail, detail);
        QCOMPARE(entry.symbol, symbol);
        QVERIFY(!entry.glyph && !entry.shortcut);
    }

    void resultsSkipSpacesKeepPositionsAndPutIdeasFirst()
    {
        // Element 0 is a space and is dropped, but the others keep their answer positions 1..4 in
        // their ids.
        const JSON answer = parsed(R"({"results":[
            {"kind":"space","spaceId":"s1"},
            {"kind":"comment","blockId":"b1","spaceId":"s1"},
            {"kind":"idea","ideaId":"i1","spaceId":"s1"},
            {"kind":"comment","blockId":"b1","spaceId":"s1"},
            {"kind":"idea","ideaId":"i2","spaceId":"s1"}]})");
        const auto list = palette::results(QStringLiteral("ab"), sources({}, answer));
        // Two results with the same block still differ by their position.
        QCOMPARE(idsOf(list), (QStringList {"r.2.i1", "r.4.i2", "r.1.b1", "r.3.b1"}));
    }

    void resultRunFocusesTheIdeaAndOpensItsSpace_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<std::optional<QString>>("focus");
        QTest::addColumn<QString>("space"); // empty: no navigation at all
        QTest::newRow("idea") << QByteArray(R"({"kind":"idea","ideaId":"i1","spaceId":"s1"})")
                              << std::optional<QString>("i1") << "s1";
        QTest::newRow("block without idea clears the focus")
            << QByteArray(R"({"kind":"comment","blockId":"b","spaceId":"s2"})") << std::optional<QString>()
            << "s2";
        // Without a space there is nowhere to go: the empty id must never reach the router.
        QTest::newRow("no space id") << QByteArray(R"({"kind":"idea","ideaId":"i1"})")
                                     << std::optional<QString>("earlier") << "";
        QTest::newRow("space id not a string") << QByteArray(R"({"kind":"idea","ideaId":"i1","spaceId":3})")
                                               << std::optional<QString>("earlier") << "";
        QTest::newRow("empty space id") << QByteArray(R"({"kind":"idea","ideaId":"i1","spaceId":""})")
                                        << std::optional<QString>("earlier") << "";
    }

    void resultRunFocusesTheIdeaAndOpensItsSpace()
    {
        QFETCH(QByteArray, element);
        QFETCH(std::optional<QString>, focus);
        QFETCH(QString, space);
        // A prior focus "earlier" shows whether running sets the focus, clears it or leaves it
        // alone.
        m_router->setFocusIdea(QStringLiteral("earlier"));
        const JSON answer = *JSON::parse("{\"results\":[" + element + "]}");
        const auto list = palette::results(QStringLiteral("ab"), sources({}, answer));
        QCOMPARE(list.size(), 1);
        // The spy is made after the entries are built, so only changes made by run are counted.
        QSignalSpy selection(m_router, &Router::selectionChanged);
        list.first().run();
        QCOMPARE(m_router->focusIdea(), focus);
        // Without a usable space id nothing moves: no selection signal, the selection is still
        // today, and the focus keeps "earlier".
        if (space.isEmpty()) {
            QCOMPARE(selection.size(), 0);
            QCOMPARE(m_router->selection(), Destination::today());
        } else {
            // With a space id, that space opens on the ideas pane.
            QCOMPARE(m_router->selection(), Destination::space(space));
            QCOMPARE(m_router->pane(), Pane::ideas);
        }
    }

    void spaceRunClearsTheFocusAndOpensTheSpace()
    {
        // Opening a space from the list clears any focused idea.
        m_router->setFocusIdea(QStringLiteral("earlier"));
        const auto list = palette::spaces(QString(), sources({card("sp9", "Budget")}));
        list.first().run();
        QCOMPARE(m_router->focusIdea(), std::nullopt);
        QCOMPARE(m_router->selection(), Destination::space(QStringLiteral("sp9")));
    }

    // The list can outlive the objects its entries act on: run then, an entry does nothing, and
    // no shared object stands in for its own; settings, which needs none of them, still opens.
    void entriesOutliveTheObjectsTheyActOn()
    {
        m_router->setCurrent(Router::CurrentSpace {QStringLiteral("sp0"), true});
        // Gathers every kind of entry: the empty-query list with one space, the actions found only
        // by query, and one search result.
        QList<PaletteEntry> list = palette::entries(QString(), sources({card("sp9", "Budget")}));
        // In English, "dark theme" finds "a.theme" and "arabic" finds "a.language".
        for (const char *query : {"settings", "sidebar", "dark theme", "arabic"})
            list += palette::entries(QString::fromLatin1(query), sources());
        list += palette::results(QStringLiteral("ab"),
            sources({}, parsed(R"({"results":[{"kind":"idea","ideaId":"i1","spaceId":"s1"}]})")));
        const QStringList ids = idsOf(list);
        for (const char *id : {"a.newIdea", "a.newSpace", "a.today", "a.settings", "a.sidebar", "a.theme",
                 "a.language", "s.sp9"})
            QVERIFY2(ids.contains(QString::fromLatin1(id)), id);

        int settingsOpened = 0;
        setOpenSettingsHandler([&settingsOpened] { ++settingsOpened; });
        // Spies sit on the shared instances: if an entry whose own object is gone acted on a
        // shared one instead, they would catch it.
        const auto spy = [](auto *o, auto signal) { return std::make_unique<QSignalSpy>(o, signal); };
        const auto selection = spy(Router::shared(), &Router::selectionChanged);
        const auto focus = spy(Router::shared(), &Router::focusIdeaChanged);
        const auto modal = spy(Router::shared(), &Router::modalChanged);
        const auto sidebar = spy(Router::shared(), &Router::sidebarVisibleChanged);
        const auto commands = spy(SpaceCommands::shared(), &SpaceCommands::commands);
        const auto theme = spy(Prefs::shared(), &Prefs::themeChanged);
        // The shared prefs' locale is saved to check that the language action leaves it unchanged.
        const QString locale = Prefs::shared()->locale();
        // The objects are deleted while the entries still refer to them; nulling the pointers
        // turns cleanup's deletes into no-ops.
        delete m_router;
        delete m_spaceCommands;
        delete m_prefs;
        m_router = nullptr;
        m_spaceCommands = nullptr;
        m_prefs = nullptr;
        // Every entry runs after its objects are gone.
        for (const PaletteEntry &entry : list)
            entry.run();
        // Settings still opens, once for each settings entry in the list, since it needs none of
        // the deleted objects.
        QCOMPARE(settingsOpened, ids.count(QStringLiteral("a.settings")));
        for (const auto &signal :
            {selection.get(), focus.get(), modal.get(), sidebar.get(), commands.get(), theme.get()})
            QCOMPARE(signal->count(), 0);
        QCOMPARE(Prefs::shared()->locale(), locale);
    }
};

QTEST_MAIN(PaletteEntriesTest)
#include "tst_paletteentries.moc"
