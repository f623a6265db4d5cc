// The add-block kinds and menu, and the sheet's rules as pure functions: which kinds each role
// is offered, when a sheet may be sent, which addresses a link accepts and the content sent.
#include "Support/FakeBackend.h"
#include "Tarnu/AddBlock/AddBlockForm.h"
#include "Tarnu/AddBlock/AddBlockMenu.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "TarnuCore/Copy.h"

#include "Kit/KitFixture.h"

#include <QJsonDocument>
#include <QtTest>

using namespace tarnu;

// Registers the kind enum with Qt's meta-type system so the data-driven tests below can hold it in
// a QTest column and read it back with QFETCH.
Q_DECLARE_METATYPE(tarnu::NewBlockKind)

namespace {

// Parses JSON text that the test writes itself and takes the value with no error branch, so it is
// only for input known to parse.
JSON parse(const char *text)
{
    return JSON::parse(QByteArray(text)).value();
}

// Turns built content back into a QJsonObject by reparsing its raw text. Comparing two such
// objects ignores key order and spacing, so only the keys and values decide the result.
QJsonObject object(const JSON &json)
{
    return QJsonDocument::fromJson(json.raw().toUtf8()).object();
}

// Parses the expected byte literal the same way, so both sides of a content comparison are plain
// QJsonObjects.
QJsonObject object(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Builds long inputs for the length-cut tests; a count of zero or less gives an empty string.
QString repeat(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

class AddBlockFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keeps the settings apart from the user's and turns Arabic off, so the menu titles can be
    // compared with the English strings below.
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
    }

    // A kind of -1 means the text names no kind. The decision row passes "highlight", the block
    // type behind that kind. The capital, empty and padded rows show that matching is exact: case
    // and surrounding spaces are not forgiven.
    void kindsAreNamedByTheirExactBlockType_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("kind"); // -1: none
        QTest::newRow("poll") << "poll" << int(NewBlockKind::poll);
        QTest::newRow("checklist") << "checklist" << int(NewBlockKind::checklist);
        QTest::newRow("decision") << "highlight" << int(NewBlockKind::highlight);
        QTest::newRow("link") << "link" << int(NewBlockKind::link);
        QTest::newRow("comment") << "comment" << -1;
        QTest::newRow("capital") << "Highlight" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("padded") << " poll" << -1;
    }

    void kindsAreNamedByTheirExactBlockType()
    {
        QFETCH(QString, raw);
        QFETCH(int, kind);
        const std::optional<NewBlockKind> parsed = newBlockKindFromRaw(raw);
        if (kind < 0)
            QCOMPARE(parsed, std::nullopt);
        else
            QCOMPARE(parsed, std::optional<NewBlockKind>(NewBlockKind(kind)));
    }

    // The order here is the order allNewBlockKinds() yields: poll, checklist, highlight, link.
    // Symbols and title keys are compared in that order.
    void kindsCarryTheirSymbolAndTitle()
    {
        QStringList symbols, titles;
        for (NewBlockKind kind : allNewBlockKinds()) {
            symbols << symbolName(kind);
            titles << titleKey(kind);
        }
        QCOMPARE(symbols, (QStringList {"chart.bar", "checklist", "seal", "link"}));
        QCOMPARE(titles,
            (QStringList {
                "ui.inserter.poll", "ui.inserter.checklist", "ui.inserter.highlight", "ui.inserter.link"}));
    }

    // Decision appears only when the role is exactly "host" and isTrashed is the boolean true. A
    // null isTrashed, or the text "true", does not count as trashed. Any other role, a capitalised
    // role, a missing or non-text role, or a room that is not an object gives the three-item menu.
    void theMenuOffersTheDecisionToHostsOutsideTheTrash_data()
    {
        QTest::addColumn<QByteArray>("room");
        QTest::addColumn<QStringList>("titles");
        const QStringList all {"Poll", "Checklist", "Decision", "Link"};
        const QStringList three {"Poll", "Checklist", "Link"};
        QTest::newRow("host") << QByteArray(R"({"currentUserRole":"host"})") << all;
        QTest::newRow("host, trash null")
            << QByteArray(R"({"currentUserRole":"host","isTrashed":null})") << all;
        QTest::newRow("host, trash as text")
            << QByteArray(R"({"currentUserRole":"host","isTrashed":"true"})") << all;
        QTest::newRow("host in the trash")
            << QByteArray(R"({"currentUserRole":"host","isTrashed":true})") << three;
        QTest::newRow("editor") << QByteArray(R"({"currentUserRole":"editor"})") << three;
        QTest::newRow("capital Host") << QByteArray(R"({"currentUserRole":"Host"})") << three;
        QTest::newRow("no role") << QByteArray(R"({})") << three;
        QTest::newRow("role not text") << QByteArray(R"({"currentUserRole":1})") << three;
        QTest::newRow("not an object") << QByteArray(R"(["host"])") << three;
    }

    // Apart from checking the titles, this requires every item to be an enabled, unchecked,
    // non-destructive action with no shortcut. It also requires the first and last symbols to stay
    // put whether or not Decision is in the list.
    void theMenuOffersTheDecisionToHostsOutsideTheTrash()
    {
        QFETCH(QByteArray, room);
        QFETCH(QStringList, titles);
        Router router;
        const MenuItems items = AddBlock::menuItems(
            JSON::parse(room).value(), QStringLiteral("idea-1"), Prefs::shared()->copy(), &router);
        QStringList shown;
        for (const MenuItem &item : items) {
            QCOMPARE(item.kind, MenuItem::Kind::Action);
            QVERIFY(item.enabled && !item.checked && !item.destructive && item.shortcut.isEmpty());
            shown << item.title;
        }
        QCOMPARE(shown, titles);
        QCOMPARE(items.first().symbol, QStringLiteral("chart.bar"));
        QCOMPARE(items.last().symbol, QStringLiteral("link"));
    }

    // For an editor the menu is Poll, Checklist, Link, so index 1 is Checklist. Running its action
    // must open the add-block modal for that kind and the given idea id. The fake backend must
    // record no mutation, so sending happens later, from the sheet.
    void choosingAKindOpensItsSheetAndSendsNothing()
    {
        FakeBackend::Installed fake;
        Router router;
        const MenuItems items = AddBlock::menuItems(parse(R"({"currentUserRole":"editor"})"),
            QStringLiteral("idea-9"), Prefs::shared()->copy(), &router);
        items.at(1).action();
        QCOMPARE(router.modal(), std::optional<Modal>(Modal::addBlock(NewBlockKind::checklist, "idea-9")));
        QVERIFY(fake->mutations().isEmpty());
    }

    void filledRowsAreTrimmedAndBlanksDropped()
    {
        // Each row is trimmed and rows that are blank after trimming are dropped, keeping the
        // order. For example, " a ", "", "  \n", "b", "\tc" gives a, b, c. An empty list stays
        // empty.
        QCOMPARE(AddBlockForm::filled({" a ", "", "  \n", "b", "\tc"}), (QStringList {"a", "b", "c"}));
        QVERIFY(AddBlockForm::filled({}).isEmpty());
    }

    // An empty expected string means no address is accepted. The rows set these rules. Surrounding
    // whitespace is trimmed. A bare host gets https. Only http and https are kept. There must be a
    // host. A percent-encoded host is decoded and then checked. An international host becomes its
    // xn-- form. The scheme and host are lowercased while the path keeps its case ("/A").
    void linkAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("accepted"); // empty: no address
        QTest::newRow("bare host") << "example.com"
                                   << "https://example.com";
        QTest::newRow("bare host with path, spaces around") << "  example.com/notes?x=1 \n"
                                                            << "https://example.com/notes?x=1";
        QTest::newRow("http kept") << "http://example.com"
                                   << "http://example.com";
        QTest::newRow("https kept") << "https://tarnu.app/spaces/a"
                                    << "https://tarnu.app/spaces/a";
        QTest::newRow("ftp") << "ftp://example.com"
                             << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("script without slashes") << "javascript:alert(1)"
                                                << "";
        QTest::newRow("scheme only") << "https://"
                                     << "";
        QTest::newRow("scheme and path, no host") << "http:///notes"
                                                  << "";
        QTest::newRow("spaces only") << "   "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("space inside the host") << "exa mple.com"
                                               << "";
        QTest::newRow("percent-encoded host") << "https://ex%61mple.com"
                                              << "https://example.com";
        QTest::newRow("percent-encoded space in the host") << "a%20b.com"
                                                           << "";
        QTest::newRow("international host") << "café.example"
                                            << "https://xn--caf-dma.example";
        QTest::newRow("capital scheme") << "HTTPS://Example.com/A"
                                        << "https://example.com/A";
    }

    void linkAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, accepted);
        const std::optional<QUrl> url = AddBlockForm::url(typed);
        // The URL is compared in fully encoded form, which is why the international host shows its
        // encoded spelling.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), accepted);
        // The address travels in the detail field, the third member. The link is valid exactly
        // when url() accepts it, even with an empty title.
        QCOMPARE(AddBlockForm::valid({NewBlockKind::link, QString(), typed, {}}), !accepted.isEmpty());
    }

    // A poll needs a non-blank question and at least two filled options. A checklist needs one
    // filled row and no title. A decision needs non-blank text, and a rationale alone does not
    // count. A link needs an accepted address, and a title alone does not count.
    void validity_data()
    {
        QTest::addColumn<NewBlockKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("valid");
        using K = NewBlockKind;
        QTest::newRow("poll: question and two options") << K::poll << " Lunch? "
                                                        << "" << QStringList {" Tacos ", "", "Soup"} << true;
        QTest::newRow("poll: one option") << K::poll << "Lunch?"
                                          << "" << QStringList {"Tacos", "  "} << false;
        QTest::newRow("poll: blank question") << K::poll << " \n "
                                              << "" << QStringList {"a", "b"} << false;
        QTest::newRow("checklist: one row, no title") << K::checklist << ""
                                                      << "" << QStringList {"", " Book room "} << true;
        QTest::newRow("checklist: blank rows") << K::checklist << "Prep"
                                               << "" << QStringList {" ", ""} << false;
        QTest::newRow("decision: text only") << K::highlight << "Ship Friday"
                                             << "" << QStringList {} << true;
        QTest::newRow("decision: rationale only") << K::highlight << "  "
                                                  << "Because" << QStringList {} << false;
        QTest::newRow("link: bare host, no title") << K::link << ""
                                                   << "example.com" << QStringList {} << true;
        QTest::newRow("link: title, no address") << K::link << "Notes"
                                                 << "" << QStringList {} << false;
    }

    void validity()
    {
        QFETCH(NewBlockKind, kind);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QStringList, items);
        QFETCH(bool, valid);
        // The sheet is built in the order kind, title, detail, items.
        QCOMPARE(AddBlockForm::valid({kind, title, detail, items}), valid);
    }

    void content_data()
    {
        QTest::addColumn<NewBlockKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QByteArray>("expected");
        using K = NewBlockKind;
        QTest::newRow("poll: trimmed, kept rows numbered from 1")
            << K::poll << "  Lunch? \n"
            << "" << QStringList {"  Tacos  ", "", "Soup"}
            << QByteArray("{\"question\":\"Lunch?\",\"status\":\"open\",\"options\":[{\"id\":1,\"text\":"
                          "\"Tacos\",\"votes\":[]},{\"id\":2,\"text\":\"Soup\",\"votes\":[]}]}");
        QTest::newRow("poll: first and third rows empty")
            << K::poll << "Q"
            << "" << QStringList {"", "b", " ", "d"}
            << QByteArray("{\"question\":\"Q\",\"status\":\"open\",\"options\":[{\"id\":1,\"text\":\"b\","
                          "\"votes\":[]},{\"id\":2,\"text\":\"d\",\"votes\":[]}]}");
        QTest::newRow("checklist: empty title, one item")
            << K::checklist << ""
            << "" << QStringList {"", " Book the room "}
            << QByteArray("{\"title\":\"\",\"items\":[{\"id\":1,\"text\":\"Book the "
                          "room\",\"checked\":false,\"status\":\"todo\"}]}");
        QTest::newRow("decision: text only")
            << K::highlight << " Ship on Friday "
            << "" << QStringList {}
            << QByteArray("{\"text\":\"Ship on Friday\",\"rationale\":\"\",\"status\":\"draft\"}");
        QTest::newRow("decision: with rationale")
            << K::highlight << "Ship"
            << "\n Tests are green \n"
            << QStringList {}
            << QByteArray("{\"text\":\"Ship\",\"rationale\":\"Tests are green\",\"status\":\"draft\"}");
        QTest::newRow("link: bare host, empty title")
            << K::link << "  "
            << " example.com " << QStringList {}
            << QByteArray("{\"url\":\"https://example.com\",\"title\":\"example.com\",\"note\":\"\"}");
        QTest::newRow("link: international host, in its encoded form")
            << K::link << ""
            << "café.example/menu" << QStringList {}
            << QByteArray("{\"url\":\"https://xn--caf-dma.example/"
                          "menu\",\"title\":\"xn--caf-dma.example\",\"note\":\"\"}");
        QTest::newRow("link: own title")
            << K::link << " Design notes "
            << "http://example.com/d" << QStringList {}
            << QByteArray("{\"url\":\"http://example.com/d\",\"title\":\"Design notes\",\"note\":\"\"}");
    }

    void content()
    {
        QFETCH(NewBlockKind, kind);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QStringList, items);
        QFETCH(QByteArray, expected);
        const JSON built = AddBlockForm::content({kind, title, detail, items});
        // The objects are compared rather than the text, so key order in the built JSON may differ
        // from the literal.
        QCOMPARE(object(built), object(expected));
        // Ids travel as integer digits.
        if (kind == NewBlockKind::poll || kind == NewBlockKind::checklist)
            QVERIFY2(built.raw().contains(QStringLiteral("\"id\":1")), qPrintable(built.raw()));
    }

    // The cuts shown are 100 characters for a poll question, 60 for an option, 150 for a checklist
    // title and for each item. Cutting counts user-visible characters, so each family emoji counts
    // once even though it spans several UTF-16 units.
    void longTextsAreCutByCharactersWhenSent()
    {
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        const JSON poll = AddBlockForm::content({NewBlockKind::poll, repeat("q", 120), {},
            {repeat("o", 70), repeat(family, 61), "x", "y", "z", "w"}});
        QCOMPARE(poll["question"].toString().size(), 100);
        const JSON options = poll["options"];
        QCOMPARE(options.at(0)["text"].toString(), repeat("o", 60));
        // A family emoji is one character, however many code points it takes.
        QCOMPARE(options.at(1)["text"].toString(), repeat(family, 60));
        // Only the first five filled rows become options.
        QCOMPARE(options.size(), 5);
        QCOMPARE(options.at(4)["text"].toString(), QStringLiteral("z"));

        QStringList rows;
        for (int i = 0; i < 20; ++i)
            rows << repeat("i", 160);
        // The title is 151 characters, one over the cut, so exactly one character should go. All
        // 20 rows are kept.
        const JSON checklist = AddBlockForm::content({NewBlockKind::checklist, repeat("t", 151), {}, rows});
        QCOMPARE(checklist["title"].toString().size(), 150);
        QCOMPARE(checklist["items"].size(), 20);
        QCOMPARE(checklist["items"].at(19)["text"].toString().size(), 150);
        // The last of the 20 kept items carries id 20, read back as a JSON number.
        QCOMPARE(checklist["items"].at(19)["id"].toDouble(), 20.0);

        // Decisions are sent whole.
        const JSON decision
            = AddBlockForm::content({NewBlockKind::highlight, repeat("d", 500), repeat("r", 900), {}});
        // Text of 500 characters and a rationale of 900 come through at full length, unlike the
        // poll and checklist fields.
        QCOMPARE(decision["text"].toString().size(), 500);
        QCOMPARE(decision["rationale"].toString().size(), 900);
    }
};

// Creates the application object and runs each private slot as a test. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(AddBlockFormTest)
#include "tst_addblockform.moc"
