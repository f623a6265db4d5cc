// What the inbox, my-actions and search pages make of their records: filters, row texts, query
// and write arguments, grouping, due dates, the effective search query and where rows lead.
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Tarnu/Lists/ListsLogic.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"

#include <cmath>
#include <ctime>
#include <limits>

using namespace tarnu;

namespace {

// Dereferences the parse result without checking, so it is only given valid JSON.
JSON parse(const char *text)
{
    return *JSON::parse(QByteArray(text));
}

QStringList ids(const QList<JSON> &records)
{
    // The test data expects a non-object element to give its JSON text as id, e.g. the string
    // loose gives "loose" in quotes.
    QStringList out;
    for (const JSON &r : records)
        out << r.id();
    return out;
}

// The wire text of an argument map, member by member (ready JSON passes through unchanged).
QString argText(const Args &args)
{
    // Members come in the map's iteration order, which the expected texts show to be by key, e.g.
    // includeDone before paginationOpts and limit before q.
    QStringList parts;
    for (auto it = args.cbegin(); it != args.cend(); ++it) {
        QString value;
        std::visit(
            [&value](const auto &v) {
                using T = std::decay_t<decltype(v)>;
                // Texts are quoted, numbers get one decimal (3 gives 3.0), lists are bracketed
                // without quotes ([n1]), and anything else is copied from its json text.
                if constexpr (std::is_same_v<T, QString>)
                    value = u'"' + v + u'"';
                else if constexpr (std::is_same_v<T, double>)
                    value = QString::number(v, 'f', 1);
                else if constexpr (std::is_same_v<T, bool>)
                    value = v ? QStringLiteral("true") : QStringLiteral("false");
                else if constexpr (std::is_same_v<T, QStringList>)
                    value = u'[' + v.join(u',') + u']';
                else
                    value = v.json;
            },
            it.value().value());
        parts << it.key() + u'=' + value;
    }
    return parts.join(u' ');
}

} // namespace

class ListsLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::isolateSettings(); }

    // ---- Inbox

    void inboxFilter_data()
    {
        QTest::addColumn<QByteArray>("inbox"); // empty: no value yet
        QTest::addColumn<bool>("unreadOnly");
        QTest::addColumn<QStringList>("shown");
        // The read member is true, false, missing, the text "true", the number 1, and one element
        // is not an object at all.
        const QByteArray mixed = R"([{"_id":"a","read":true},{"_id":"b","read":false},{"_id":"c"},
            {"_id":"d","read":"true"},{"_id":"e","read":1},"loose"])";
        QTest::newRow("all keeps every element")
            << mixed << false << QStringList {"a", "b", "c", "d", "e", "\"loose\""};
        // Only a boolean true counts as read; the text "true" and the number 1 stay in the unread
        // list.
        QTest::newRow("unread: only read === true drops")
            << mixed << true << QStringList {"b", "c", "d", "e", "\"loose\""};
        QTest::newRow("every one read, unread filter")
            << QByteArray(R"([{"_id":"a","read":true}])") << true << QStringList {};
        // A non-array value and a missing value both give no rows.
        QTest::newRow("not an array") << QByteArray(R"({"_id":"a"})") << false << QStringList {};
        QTest::newRow("loading") << QByteArray() << false << QStringList {};
    }

    void inboxFilter()
    {
        QFETCH(QByteArray, inbox);
        QFETCH(bool, unreadOnly);
        QFETCH(QStringList, shown);
        // An empty byte array stands for no value yet.
        const std::optional<JSON> value = inbox.isEmpty() ? std::nullopt : JSON::parse(inbox);
        QCOMPARE(ids(lists::inboxRows(value, unreadOnly)), shown);
    }

    void inboxTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<bool>("hasAge");

        const QByteArray mention = R"({"_id":"n1","kind":"mention","createdAt":1000,
            "params":{"actorName":"Rana","spaceTopic":"Launch","excerpt":"Ship it"}})";
        QTest::newRow("mention en") << "en" << mention << "Rana mentioned you"
                                    << "In Launch: Ship it"
                                    << "Rana" << true;
        QTest::newRow("mention ar") << "ar" << mention << "إشارة إليك من Rana"
                                    << "في Launch: Ship it"
                                    << "Rana" << true;
        // No createdAt, so no age; with no actor the title also serves as the avatar's name.
        const QByteArray noActor = R"({"_id":"n2","kind":"assigned","params":{"ideaTitle":"Plan"}})";
        QTest::newRow("assigned without actor: title is the avatar's name")
            << "en" << noActor << "Someone assigned you an action"
            << "In a space: Plan"
            << "Someone assigned you an action" << false;
        // A createdAt given as text gives no age.
        QTest::newRow("reply ar, no params")
            << "ar" << QByteArray(R"({"_id":"n3","kind":"reply","createdAt":"yesterday"})")
            << "ردّ جديد من أحدهم" << QString() << "ردّ جديد من أحدهم" << false;
        const QByteArray unknown
            = R"({"_id":"n4","kind":"brand_new_kind","title":"Server title","body":"Server body"})";
        QTest::newRow("unknown kind shows the record's own texts, never copy keys")
            << "en" << unknown << "Server title"
            << "Server body"
            << "Server title" << false;
        // Expected titles come from the copy tables, so they follow whatever wording those tables
        // hold for the key.
        const QString activityAr = Prefs::copyFor(QStringLiteral("ar"))[u"t.hubPage.unreadActivity"];
        const QString activityEn = Prefs::copyFor(QStringLiteral("en"))[u"t.hubPage.unreadActivity"];
        QTest::newRow("unknown kind without texts still reads")
            << "ar" << QByteArray(R"({"_id":"n5","kind":"mystery"})") << activityAr << QString() << activityAr
            << false;
        // Without texts the body joins the actor and the space topic with a middle dot.
        QTest::newRow("unknown kind without texts: the actor and the space")
            << "en"
            << QByteArray(
                   R"({"_id":"n7","kind":"invite","params":{"actorName":"Omar","spaceTopic":"شراكات"}})")
            << activityEn << QStringLiteral("Omar · شراكات") << "Omar" << false;
        // A title of only spaces counts as absent; the body falls back to the space topic alone.
        QTest::newRow("no kind and blank texts")
            << "en" << QByteArray(R"({"_id":"n8","title":" ","params":{"spaceTopic":"Launch"}})")
            << activityEn << "Launch" << activityEn << false;
        QTest::newRow("no kind") << "en" << QByteArray(R"({"_id":"n6","title":"Hello","body":"World"})")
                                 << "Hello"
                                 << "World"
                                 << "Hello" << false;
        // A bare number instead of an object still gets the fallback title.
        QTest::newRow("not an object")
            << "en" << QByteArray("42") << activityEn << QString() << activityEn << false;
        // Times no date can hold have no age (their conversion to whole milliseconds is undefined).
        for (const char *createdAt : {"1e300", "-1e300", "8.640000000000001e15", "1.8e19"}) {
            // 8.640000000000001e15 is the next double above 8.64e15, the widest date row below, so
            // one step past the edge already loses the age.
            QTest::addRow("created at %s", createdAt)
                << "en"
                << QByteArray(R"({"_id":"n7","kind":"mention","createdAt":)") + createdAt
                    + R"(,"params":{"actorName":"Rana","spaceTopic":"Launch","excerpt":"Ship it"}})"
                << "Rana mentioned you"
                << "In Launch: Ship it"
                << "Rana" << false;
        }
        QTest::newRow("created at the widest date")
            << "en"
            << QByteArray(
                   R"({"_id":"n8","kind":"mention","createdAt":-8.64e15,"params":{"actorName":"Rana","spaceTopic":"Launch","excerpt":"Ship it"}})")
            << "Rana mentioned you"
            << "In Launch: Ship it"
            << "Rana" << true;
    }

    void inboxTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, record);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, avatar);
        QFETCH(bool, hasAge);
        const Copy copy = Prefs::copyFor(locale);
        const lists::InboxTexts texts = lists::inboxTexts(
            *JSON::parse(record), copy, QDateTime::fromMSecsSinceEpoch(86'400'000, Qt::UTC));
        // Strips U+2068 and U+2069, the Unicode first-strong-isolate and pop-directional-isolate
        // marks, so expected texts can be written without them.
        const auto plain = [](QString t) { return t.remove(QChar(0x2068)).remove(QChar(0x2069)); };
        // The body is compared when one is expected or the title is empty; otherwise it is only
        // checked not to show a raw copy key starting with "t.".
        if (!body.isEmpty() || title.isEmpty())
            QCOMPARE(plain(texts.body), body);
        else
            QVERIFY(!texts.body.startsWith(u"t."));
        QCOMPARE(plain(texts.title), title);
        QCOMPARE(texts.avatarName, avatar);
        QCOMPARE(!texts.age.isEmpty(), hasAge);
        QVERIFY(!texts.title.startsWith(u"t.notifyCopy"));
        QVERIFY(!texts.title.trimmed().isEmpty()); // never a blank row
    }

    // A name or excerpt in the other script keeps its own order inside the worded sentence.
    void inboxTextsIsolateUserText()
    {
        // The actor name has surrounding spaces, which the expected title shows trimmed inside its
        // isolate marks.
        const JSON record = parse(
            R"({"kind":"reply","params":{"actorName":" عمر ","spaceTopic":"Launch","excerpt":"Ship it."}})");
        const lists::InboxTexts texts
            = lists::inboxTexts(record, Prefs::copyFor(QStringLiteral("en")), QDateTime::currentDateTime());
        QCOMPARE(texts.title, QStringLiteral("\u2068عمر\u2069 replied"));
        QCOMPARE(texts.body, QStringLiteral("In \u2068Launch\u2069: \u2068Ship it.\u2069"));
    }

    void inboxWriteArguments()
    {
        // The record's _id becomes a one-element list under ids.
        QCOMPARE(argText(lists::notificationIds(parse(R"({"_id":"n1","read":false})"))),
            QStringLiteral("ids=[n1]"));
    }

    // ---- My actions

    void actionsArguments()
    {
        // pageOpts gives ready JSON text with a null cursor; argText passes it through as is.
        QCOMPARE(lists::pageOpts(50), QStringLiteral(R"({"numItems":50.0,"cursor":null})"));
        QCOMPARE(argText(lists::actionsArgs(false)),
            QStringLiteral(R"(includeDone=false paginationOpts={"numItems":50.0,"cursor":null})"));
        // Only the first member is checked here; the page options are the same as in the false
        // case.
        QCOMPARE(argText(lists::actionsArgs(true)).left(16), QStringLiteral("includeDone=true"));
    }

    void actionItems_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<int>("count");
        // Only an object whose page member is an array gives items; the isDone member is ignored.
        QTest::newRow("page") << QByteArray(R"({"page":[{"text":"a"},{"text":"b"}],"isDone":true})") << 2;
        QTest::newRow("page not an array") << QByteArray(R"({"page":{"text":"a"}})") << 0;
        QTest::newRow("no page") << QByteArray(R"({"items":[1]})") << 0;
        QTest::newRow("an array") << QByteArray(R"([{"text":"a"}])") << 0;
    }

    void actionItems()
    {
        QFETCH(QByteArray, result);
        QFETCH(int, count);
        QCOMPARE(lists::actionItems(JSON::parse(result)).size(), count);
        // No result at all gives no items.
        QVERIFY(lists::actionItems(std::nullopt).isEmpty());
    }

    void grouping_data()
    {
        QTest::addColumn<QByteArray>("items");
        // Each group reads as key:title:texts, the item texts joined with commas.
        QTest::addColumn<QStringList>("groups"); // "key:title:texts"
        // Groups keep the order their key first appears in, and the title comes from the group's
        // first item, so "Alpha later" is not used.
        QTest::newRow("A B A gathers A first") << QByteArray(
            R"([{"spaceId":"A","spaceTopic":"Alpha","text":"1"},{"spaceId":"B","spaceTopic":"Beta","text":"2"},
                {"spaceId":"A","spaceTopic":"Alpha later","text":"3"}])")
                                               << QStringList {"A:Alpha:1,3", "B:Beta:2"};
        // The numeric space id 7 joins the items with no space id under the empty key, whose title
        // is empty because its first item has no topic.
        QTest::newRow("missing and non-text space ids share the empty key") << QByteArray(
            R"([{"text":"1"},{"spaceId":"B","spaceTopic":"Beta","text":"2"},{"spaceId":7,"spaceTopic":"Seven","text":"3"}])")
                                                                            << QStringList {
                                                                                   "::1,3", "B:Beta:2"};
        // Both non-objects land in one empty-key group with empty texts, hence two empty texts
        // around a single comma.
        QTest::newRow("non-objects have every member missing")
            << QByteArray(R"([3,"x"])") << QStringList {"::,"};
        QTest::newRow("nothing") << QByteArray("[]") << QStringList {};
    }

    void grouping()
    {
        QFETCH(QByteArray, items);
        QFETCH(QStringList, groups);
        const JSON list = *JSON::parse(items);
        QStringList got;
        // The parsed array is copied element by element into a QList for groupActions.
        for (const lists::ActionGroup &g : lists::groupActions(QList<JSON>(list.begin(), list.end()))) {
            QStringList texts;
            for (const JSON &item : g.items)
                texts << item["text"].toString();
            got << g.key + u':' + g.title + u':' + texts.join(u',');
        }
        QCOMPARE(got, groups);
    }

    // Rows are kept by this key across live updates: two different items sharing one would lose a
    // row, and one item given a new key would lose its widget and the keyboard focus.
    void actionKeys_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("two checklists in one space, same item number")
            << QByteArray(R"({"spaceId":"s1","ideaId":"i1","blockId":"b1","itemId":1,"text":"Docs"})")
            << QByteArray(R"({"spaceId":"s1","ideaId":"i1","blockId":"b2","itemId":1,"text":"Docs"})")
            << false;
        QTest::newRow("two checklists in two ideas of one space")
            << QByteArray(R"({"spaceId":"s1","ideaId":"i1","blockId":"b1","itemId":4})")
            << QByteArray(R"({"spaceId":"s1","ideaId":"i2","blockId":"b2","itemId":4})") << false;
        QTest::newRow("two items of one checklist")
            << QByteArray(R"({"spaceId":"s1","blockId":"b1","itemId":1,"text":"Same"})")
            << QByteArray(R"({"spaceId":"s1","blockId":"b1","itemId":2,"text":"Same"})") << false;
        // "b1" with 12 and "b11" with 2 would read the same if block and item were simply
        // concatenated.
        QTest::newRow("block id and item number do not run together")
            << QByteArray(R"({"blockId":"b1","itemId":12})") << QByteArray(R"({"blockId":"b11","itemId":2})")
            << false;
        // Text, done, dueAt and idea title may all change without changing the key.
        QTest::newRow("one item renamed, ticked, due, retitled")
            << QByteArray(
                   R"({"spaceId":"s1","ideaTitle":"A","blockId":"b1","itemId":3,"text":"Docs","done":false})")
            << QByteArray(
                   R"({"spaceId":"s1","ideaTitle":"B","blockId":"b1","itemId":3,"text":"Write docs","done":true,"dueAt":5})")
            << true;
    }

    void actionKeys()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, same);
        // Only key equality is compared, not the key's form.
        QCOMPARE(lists::actionKey(*JSON::parse(first)) == lists::actionKey(*JSON::parse(second)), same);
    }

    void toggleArguments_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("sent"); // empty: no write
        // The item number is sent as a double holding a whole value.
        QTest::newRow("whole") << QByteArray(R"({"blockId":"b1","itemId":3})") << "blockId=\"b1\" itemId=3.0";
        // Fractions are cut toward zero: 3.9 gives 3 and -2.5 gives -2.
        QTest::newRow("fraction cut toward zero")
            << QByteArray(R"({"blockId":"b1","itemId":3.9})") << "blockId=\"b1\" itemId=3.0";
        QTest::newRow("negative fraction")
            << QByteArray(R"({"blockId":"b1","itemId":-2.5})") << "blockId=\"b1\" itemId=-2.0";
        // Missing ids still send a write with an empty block id and item 0, and a text item id is
        // treated the same.
        QTest::newRow("missing ids") << QByteArray(R"({})") << "blockId=\"\" itemId=0.0";
        QTest::newRow("text item id counts as missing")
            << QByteArray(R"({"blockId":"b1","itemId":"4"})") << "blockId=\"b1\" itemId=0.0";
        // Values at or beyond 2^63, such as 1e19 or 9223372036854775808, or far below zero, send
        // no write at all.
        QTest::newRow("beyond 64 bits") << QByteArray(R"({"blockId":"b1","itemId":1e19})") << QString();
        QTest::newRow("exactly 2^63")
            << QByteArray(R"({"blockId":"b1","itemId":9223372036854775808})") << QString();
        QTest::newRow("far negative") << QByteArray(R"({"blockId":"b1","itemId":-1e300})") << QString();
    }

    void toggleArguments()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, sent);
        const std::optional<Args> args = lists::toggleArgs(*JSON::parse(item));
        QCOMPARE(args ? argText(*args) : QString(), sent);
    }

    void nonFiniteItemIdSendsNothing()
    {
        // JSON text cannot hold infinities or NaN, so these items are built in code.
        for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                 std::numeric_limits<double>::quiet_NaN()}) {
            const JSON item = JSON::object({{"blockId", "b1"}, {"itemId", bad}});
            QVERIFY(!lists::toggleArgs(item));
        }
    }

    void dueDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QTime>("utcTime");
        QTest::addColumn<QString>("text");
        // On March 5, 2026: at noon UTC it is the same calendar day in every zone within 11 hours;
        // late in the UTC evening it is already March 6 in Auckland (13 hours ahead).
        QTest::newRow("en") << "en" << QByteArray("UTC") << QTime(12, 0) << "Mar 5";
        QTest::newRow("ar in its own digits") << "ar" << QByteArray("UTC") << QTime(12, 0) << "٥ مارس";
        QTest::newRow("en, the next day in a zone ahead")
            << "en" << QByteArray("Pacific/Auckland") << QTime(23, 30) << "Mar 6";
        QTest::newRow("ar, the next day in a zone ahead")
            << "ar" << QByteArray("Pacific/Auckland") << QTime(23, 30) << "٦ مارس";
    }

    void dueDate()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, zone);
        QFETCH(QTime, utcTime);
        QFETCH(QString, text);
        // TZ is saved, set and then restored before the comparison, so a failing QCOMPARE, which
        // returns at once, cannot leave the zone changed for later tests.
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        const double ms = double(QDateTime(QDate(2026, 3, 5), utcTime, Qt::UTC).toMSecsSinceEpoch());
        // The copy has an empty table, so only its locale shapes the date text.
        const QString shown = lists::dueText(ms, Copy(locale, QJsonObject()));
        if (before.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        tzset();
        QCOMPARE(shown, text);
    }

    void overdue()
    {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(10'000, Qt::UTC);
        // Overdue means strictly before now: 9,999 ms is overdue at 10,000 ms, but 10,000 is not.
        QVERIFY(lists::isOverdue(9'999, false, now));
        QVERIFY(!lists::isOverdue(9'999, true, now)); // done items are never red
        QVERIFY(!lists::isOverdue(10'000, false, now));
    }

    // ---- Search

    void effectiveQuery_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("effective");
        QTest::addColumn<bool>("searchable");
        // The effective query is trimmed of spaces, tabs, no-break and ideographic spaces but
        // keeps line breaks; it is searchable only with at least two user-perceived characters.
        QTest::newRow("plain") << "ab"
                               << "ab" << true;
        QTest::newRow("one character") << "a"
                                       << "a" << false;
        QTest::newRow("two spaces and a letter") << "  a"
                                                 << "a" << false;
        QTest::newRow("tabs and no-break spaces") << "\t\u00A0ab\u3000\t"
                                                  << "ab" << true;
        QTest::newRow("line breaks stay") << "\na\n"
                                          << "\na\n"
                                          << true;
        QTest::newRow("space inside stays") << " a b "
                                            << "a b" << true;
        // A base letter with its combining marks counts as one character, so this is not
        // searchable.
        QTest::newRow("Arabic letter with marks is one character") << "بُّ"
                                                                   << "بُّ" << false;
        QTest::newRow("two Arabic letters with marks") << " كَتَ "
                                                       << "كَتَ" << true;
        // A joined emoji sequence counts as one character even though it spans several code
        // points.
        QTest::newRow("one emoji of several code points") << "👩‍💻"
                                                          << "👩‍💻" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }

    void effectiveQuery()
    {
        QFETCH(QString, typed);
        QFETCH(QString, effective);
        QFETCH(bool, searchable);
        QCOMPARE(lists::effectiveQuery(typed), effective);
        QCOMPARE(lists::isSearchable(lists::effectiveQuery(typed)), searchable);
    }

    void searchArguments()
    {
        // Members are listed by key; limit is sent as the number 30.
        QCOMPARE(argText(lists::searchArgs(QStringLiteral("plan"))), QStringLiteral("limit=30.0 q=\"plan\""));
        const Args args = lists::searchArgs(QStringLiteral("plan"));
        // The limit must be held as a double, not as text.
        QVERIFY(std::holds_alternative<double>(args.value(QStringLiteral("limit")).value()));
    }

    void placeLine_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("place");
        // Place parts are joined with a middle dot, and empty or non-text parts are left out.
        QTest::newRow("both") << QByteArray(R"({"spaceTopic":"Launch","ideaTitle":"Pricing"})")
                              << "Launch · Pricing";
        QTest::newRow("no idea title") << QByteArray(R"({"spaceTopic":"Launch"})") << "Launch";
        QTest::newRow("empty topic") << QByteArray(R"({"spaceTopic":"","ideaTitle":"Pricing"})") << "Pricing";
        QTest::newRow("neither, or not texts") << QByteArray(R"({"spaceTopic":3,"ideaTitle":null})") << "";
    }

    void placeLine()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, place);
        const SearchResult result = SearchResult::read(*JSON::parse(record));
        QCOMPARE(lists::placeLine(result), place);
        // With the flag set the line may carry isolation marks; once they are stripped it must
        // equal the plain line.
        QCOMPARE(lists::placeLine(result, true).remove(QChar(0x2068)).remove(QChar(0x2069)), place);
    }

    // ---- Opening

    void openPlace_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("focus"); // "-" for none
        QTest::newRow("idea") << QByteArray(R"({"spaceId":"s1","ideaId":"i1"})") << true << "i1";
        QTest::newRow("space only clears the focus") << QByteArray(R"({"spaceId":"s1"})") << true << "-";
        QTest::newRow("no space id: ignored") << QByteArray(R"({"ideaId":"i1"})") << false << "old";
        QTest::newRow("space id not a text: ignored")
            << QByteArray(R"({"spaceId":12,"ideaId":"i1"})") << false << "old";
        QTest::newRow("empty space id: ignored")
            << QByteArray(R"({"spaceId":"","ideaId":"i1"})") << false << "old";
    }

    void openPlace()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, opens);
        QFETCH(QString, focus);
        Router router;
        // The focus starts as "old" so each row shows whether openPlace set it, cleared it or left
        // it.
        router.setFocusIdea(QStringLiteral("old"));
        QString focusWhenSelected;
        // Records the focus at the moment the selection changes, to check its order against
        // opening the space.
        connect(&router, &Router::selectionChanged, this,
            [&] { focusWhenSelected = router.focusIdea().value_or(QStringLiteral("-")); });
        const SearchResult r = SearchResult::read(*JSON::parse(record));
        QCOMPARE(lists::openPlace(&router, r.spaceId, r.ideaId), opens);
        QCOMPARE(router.focusIdea().value_or(QStringLiteral("-")), focus);
        if (opens) {
            QCOMPARE(
                router.selection(), std::optional<Destination>(Destination::space(QStringLiteral("s1"))));
            QCOMPARE(focusWhenSelected, focus); // the idea is set before the space opens
        } else {
            // A refused open must leave no space selected.
            QVERIFY(!router.selection() || !router.selection()->isSpace());
        }
    }
};

QTEST_MAIN(ListsLogicTest)
#include "tst_listslogic.moc"
