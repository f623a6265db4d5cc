// The copy table: lookups by dotted key, records, placeholders, plurals, numbers and relative times.
#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <ctime>
#include <limits>
#include <thread>

#include "TarnuCore/Copy.h"

using tarnu::Copy;

using Vars = QHash<QString, QString>;

Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

const QByteArray kEnglish = R"({
  "t": {
    "shell": {"newSpace": "New space", "count": 3, "flag": true, "nothing": null, "list": ["a"]},
    "shellTime": {
      "justNow": "just now",
      "yesterday": "yesterday",
      "minutes": {"one": "{count} minute ago", "other": "{count} minutes ago"},
      "hours": {"one": "{count} hour ago", "other": "{count} hours ago"},
      "days": {"one": "{count} day ago", "other": "{count} days ago"}
    },
    "hubPage": {"greeting": "Hi {name}, {name}!", "topic": "{actor} renamed it to {space}"},
    "items": {"one": "{count} item", "other": "{count} items"},
    "mixed": {"one": "{count} thing", "other": 3},
    "empty": {}
  },
  "templates": [
    {"id": "blank", "name": "Blank", "description": "Start empty"},
    {"id": "retro", "name": "Retro", "description": "Look back"},
    {"id": "plan", "name": "Plan", "description": "Look ahead"}
  ],
  "badTemplates": [{"id": "a"}, "oops"],
  "noTemplates": [],
  "mac": {"failed": "Something went wrong"}
})";

// Each plural form names its category, so a test sees which one was chosen.
const QByteArray kArabic = R"({
  "t": {
    "shellTime": {
      "justNow": "الآن",
      "yesterday": "أمس",
      "minutes": {"other": "منذ {count} دقيقة"},
      "hours": {"other": "منذ {count} ساعة"},
      "days": {"other": "منذ {count} أيام"}
    },
    "ideas": {"zero": "zero {count}", "one": "one {count}", "two": "two {count}",
              "few": "few {count}", "many": "many {count}", "other": "other {count}"},
    "noZero": {"one": "one {count}", "other": "other {count}"},
    "noOther": {"one": "one {count}"}
  }
})";

// Builds a wall-clock time in the zone set by initTestCase, with minutes and seconds defaulting to
// zero, so local(2024, 3, 15, 14) is 14:00:00 that day.
QDateTime local(int y, int m, int d, int h, int min = 0, int s = 0)
{
    // Qt::LocalTime makes the result depend on TZ, so every caller relies on initTestCase having
    // run first.
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

// Converts to milliseconds since the epoch as a double, the form that the timestamp overload of
// ago takes.
double msOf(const QDateTime &t)
{
    return double(t.toMSecsSinceEpoch());
}

} // namespace

// The two tables are built once, as members, and are read by every test function; none of them is
// changed after construction.
class CopyTest : public QObject {
    Q_OBJECT

    Copy en {QStringLiteral("en"), kEnglish};
    // The plain "ar" locale string makes isArabic true (see onlyPlainArIsArabic), and that is what
    // selects the Arabic plural rules for this table.
    Copy ar {QStringLiteral("ar"), kArabic};

private Q_SLOTS:
    // Runs before any test function, so every local() call, including those in the _data
    // functions, sees the zone set here.
    void initTestCase()
    {
        // Riyadh is three hours ahead of UTC all year: local and UTC days differ for a few hours
        // each night, which shows whether day boundaries are taken in the user's zone.
        qputenv("TZ", "Asia/Riyadh");
        // tzset rereads TZ, so the C library's local-time conversions pick up the new zone in this
        // already-running process instead of keeping the one it started with.
        tzset();
        // If the zone did not take effect, the offset is not 10800 seconds and the suite stops
        // here, rather than failing later with confusing day-boundary results.
        QCOMPARE(local(2024, 3, 15, 1).offsetFromUtc(), 3 * 3600);
    }

    // Only a path that ends on a string returns text. Any other path returns the key exactly as
    // given, so missing copy shows up as its key.
    void textLookup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "t.shell.newSpace"
                              << "New space";
        QTest::newRow("desktop text") << "mac.failed"
                                      << "Something went wrong";
        QTest::newRow("missing") << "t.shell.nope"
                                 << "t.shell.nope";
        QTest::newRow("missing parent") << "x.y.z"
                                        << "x.y.z";
        QTest::newRow("group") << "t.shell"
                               << "t.shell";
        // Number, boolean, null and array leaves are not text, so each of them falls back to the
        // key just like a missing entry.
        QTest::newRow("number") << "t.shell.count"
                                << "t.shell.count";
        QTest::newRow("boolean") << "t.shell.flag"
                                 << "t.shell.flag";
        QTest::newRow("null") << "t.shell.nothing"
                              << "t.shell.nothing";
        QTest::newRow("array") << "t.shell.list"
                               << "t.shell.list";
        // The walk reaches a string while segments remain, so it falls back to the key instead of
        // returning "New space".
        QTest::newRow("through a text") << "t.shell.newSpace.more"
                                        << "t.shell.newSpace.more";
        QTest::newRow("case matters") << "t.Shell.newSpace"
                                      << "t.Shell.newSpace";
        // The empty segment between the two dots is skipped, so this resolves as
        // "t.shell.newSpace".
        QTest::newRow("doubled dot") << "t..shell.newSpace"
                                     << "New space";
        QTest::newRow("leading and trailing dots") << ".t.shell.newSpace."
                                                   << "New space";
        // Skipping empty segments only affects the search: the fallback is the key as written,
        // doubled dot included.
        QTest::newRow("doubled dot, missing") << "t..shell.gone"
                                              << "t..shell.gone";
        QTest::newRow("empty key") << ""
                                   << "";
        // Three dots give only empty segments, which reach no string, so the key itself comes
        // back.
        QTest::newRow("only dots") << "..."
                                   << "...";
    }
    void textLookup()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // operator[] and format with no variables must agree, because format fills nothing when it
        // is given nothing.
        QCOMPARE(en[key], expected);
        QCOMPARE(en.format(key, {}), expected);
    }

    // records keeps the array order of the document: indexes 0, 1 and 2 are blank, retro and plan
    // as written.
    void recordsInFileOrder()
    {
        const QList<QJsonObject> templates = en.records(u"templates");
        QCOMPARE(templates.size(), 3);
        QCOMPARE(templates[0].value(u"id").toString(), u"blank");
        QCOMPARE(templates[1].value(u"name").toString(), u"Retro");
        QCOMPARE(templates[2].value(u"description").toString(), u"Look ahead");
    }

    // records gives an empty list for anything but a non-empty array made entirely of objects. A
    // single string among objects empties the whole result; it does not just drop that element.
    void recordsFallBackToEmpty_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("a string among the objects") << "badTemplates";
        QTest::newRow("empty list") << "noTemplates";
        QTest::newRow("missing") << "nothing";
        QTest::newRow("an object") << "t.shell";
        QTest::newRow("a text") << "t.shell.newSpace";
        QTest::newRow("a list of texts") << "t.shell.list";
    }
    void recordsFallBackToEmpty()
    {
        QFETCH(QString, key);
        QVERIFY(en.records(key).isEmpty());
    }

    // Placeholders are brace-delimited names matched case-sensitively. Unknown names, unclosed
    // braces and stray closing braces pass through unchanged.
    void fill_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<Vars>("vars");
        QTest::addColumn<QString>("expected");
        const QHash<QString, QString> name {{"name", "Lina"}};
        QTest::newRow("twice") << "Hi {name}, {name}!" << name << "Hi Lina, Lina!";
        QTest::newRow("unknown stays") << "Hi {who}" << name << "Hi {who}";
        QTest::newRow("no placeholders") << "Plain text" << name << "Plain text";
        QTest::newRow("no vars") << "Hi {name}" << QHash<QString, QString> {} << "Hi {name}";
        QTest::newRow("case matters") << "Hi {Name}" << name << "Hi {Name}";
        // The inner "{name}" is the placeholder and the outer braces are plain text, so one brace
        // stays on each side.
        QTest::newRow("doubled braces") << "{{name}}" << name << "{Lina}";
        // An opening brace with no closing brace before the next opening brace is kept as text,
        // and matching restarts at the later brace.
        QTest::newRow("unknown before known") << "{not {name}" << name << "{not Lina";
        QTest::newRow("unclosed") << "Hi {name" << name << "Hi {name";
        QTest::newRow("stray closing brace") << "} {name} }" << name << "} Lina }";
        // "{}" is an ordinary placeholder whose name is empty, so it is filled when vars holds the
        // key "".
        QTest::newRow("empty name") << "a{}b" << QHash<QString, QString> {{"", "-"}} << "a-b";
        QTest::newRow("empty value") << "[{name}]" << QHash<QString, QString> {{"name", ""}} << "[]";
        QTest::newRow("non-ASCII") << "مرحبا {name}" << name << "مرحبا Lina";
        // Substituted text is never scanned again, whatever order the variables come in.
        QTest::newRow("value holds another placeholder")
            << "{actor} renamed it to {space}"
            << QHash<QString, QString> {{"actor", "{space}"}, {"space", "{actor} at {time}"}}
            << "{space} renamed it to {actor} at {time}";
        // Replacing "{name}" with "{name}" reproduces the template. Rescanning substituted text
        // would therefore never finish, and the row expects the single pass.
        QTest::newRow("value holds its own placeholder")
            << "{name}{name}" << QHash<QString, QString> {{"name", "{name}"}} << "{name}{name}";
        // Trace: "{space}" becomes "{time}", and that inserted "{time}" stays literal, while the
        // template's own "{time}" becomes "9:00".
        QTest::newRow("user topic with a placeholder")
            << "Meet in {space} at {time}" << QHash<QString, QString> {{"space", "{time}"}, {"time", "9:00"}}
            << "Meet in {time} at 9:00";
    }
    void fill()
    {
        QFETCH(QString, tmpl);
        QFETCH(Vars, vars);
        QFETCH(QString, expected);
        QCOMPARE(Copy::fill(tmpl, vars), expected);
    }

    // format looks the key up and then fills it by the same rules as fill, so the value "{actor}"
    // stays literal even though "actor" is also supplied.
    void formatFillsTheText()
    {
        QCOMPARE(en.format(u"t.hubPage.topic", {{"actor", "Omar"}, {"space", "{actor}"}}),
            u"Omar renamed it to {actor}");
        // A missing key comes back unfilled, even when variables are given.
        QCOMPARE(en.format(u"t.hubPage.gone", {{"name", "x"}}), u"t.hubPage.gone");
    }

    // Only the last of the 200,000 braces pairs with "}". The result is 199,999 braces plus "x",
    // which is 200,000 characters ending in "{x". Restarting a search for "}" at every brace would
    // take on the order of n² steps here.
    void fillWithManyOpeningBraces()
    {
        // A hostile text full of "{" must not make filling slow or wrong.
        const QString tmpl = QString(200'000, u'{') + QStringLiteral("name}");
        const QString filled = Copy::fill(tmpl, {{"name", "x"}});
        QCOMPARE(filled.size(), 200'000);
        QVERIFY(filled.endsWith(u"{x"));
    }

    // English gives "one" only for ±1. The Arabic rows follow the magnitude and its last two
    // digits: 0 zero, 1 one, 2 two, n mod 100 in 3..10 few, in 11..99 many, and anything else
    // other (100, 101, 102, 200).
    void pluralCategory_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("0") << qint64(0) << "other"
                           << "zero";
        QTest::newRow("1") << qint64(1) << "one"
                           << "one";
        QTest::newRow("2") << qint64(2) << "other"
                           << "two";
        QTest::newRow("3") << qint64(3) << "other"
                           << "few";
        QTest::newRow("10") << qint64(10) << "other"
                            << "few";
        QTest::newRow("11") << qint64(11) << "other"
                            << "many";
        QTest::newRow("99") << qint64(99) << "other"
                            << "many";
        QTest::newRow("100") << qint64(100) << "other"
                             << "other";
        QTest::newRow("101") << qint64(101) << "other"
                             << "other";
        QTest::newRow("102") << qint64(102) << "other"
                             << "other";
        QTest::newRow("103") << qint64(103) << "other"
                             << "few";
        QTest::newRow("111") << qint64(111) << "other"
                             << "many";
        QTest::newRow("200") << qint64(200) << "other"
                             << "other";
        QTest::newRow("-1") << qint64(-1) << "one"
                            << "one";
        QTest::newRow("-2") << qint64(-2) << "other"
                            << "two";
        QTest::newRow("-11") << qint64(-11) << "other"
                             << "many";
        // Max ends in 07 and min in 08, so both are few. The magnitude of min does not fit in
        // qint64, yet its row still expects a category from its last digits.
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << "other"
                             << "few"; // …807
        QTest::newRow("min") << std::numeric_limits<qint64>::min() << "other"
                             << "few"; // …808
    }
    void pluralCategory()
    {
        QFETCH(qint64, n);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        QCOMPARE(Copy::pluralCategory(n, false), english);
        QCOMPARE(Copy::pluralCategory(n, true), arabic);
    }

    // count chooses the locale's plural form for n, falls back to "other" when that form is
    // absent, and returns the bare number when neither form exists or the node is not a usable
    // group.
    void count_data()
    {
        QTest::addColumn<bool>("inArabic");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ar 0 zero") << true << "t.ideas" << qint64(0) << "zero 0";
        // noZero has no "zero" form, so 0 falls back to "other" and gives "other 0".
        QTest::newRow("ar 0 without zero") << true << "t.noZero" << qint64(0) << "other 0";
        QTest::newRow("ar 2") << true << "t.ideas" << qint64(2) << "two 2";
        QTest::newRow("ar 11") << true << "t.ideas" << qint64(11) << "many 11";
        QTest::newRow("ar 100") << true << "t.ideas" << qint64(100) << "other 100";
        QTest::newRow("ar 103") << true << "t.ideas" << qint64(103) << "few 103";
        // 5 is few in Arabic. noOther has neither few nor other, so only the number is left.
        QTest::newRow("ar no category, no other") << true << "t.noOther" << qint64(5) << "5";
        QTest::newRow("ar missing node") << true << "t.gone" << qint64(-5) << "-5";
        // A string node is not a plural group, so the number comes back alone instead of that
        // string.
        QTest::newRow("ar text node") << true << "t.shellTime.justNow" << qint64(1234) << "1234";
        QTest::newRow("en 1") << false << "t.items" << qint64(1) << "1 item";
        QTest::newRow("en 0") << false << "t.items" << qint64(0) << "0 items";
        // -1 takes the "one" form, and the minus sign stays in the filled text.
        QTest::newRow("en -1") << false << "t.items" << qint64(-1) << "-1 item";
        QTest::newRow("en -2") << false << "t.items" << qint64(-2) << "-2 items";
        // n = 1 selects a string form, yet the group's numeric "other" makes the whole group
        // unusable, so only the number comes back.
        QTest::newRow("en non-string member") << false << "t.mixed" << qint64(1) << "1";
        QTest::newRow("en missing node") << false << "t.gone" << qint64(7) << "7";
        // An empty group has no forms at all, so the result is the number alone.
        QTest::newRow("en empty node") << false << "t.empty" << qint64(7) << "7";
        // The most negative qint64 is printed in full, so forming the text must not negate it.
        QTest::newRow("en min") << false << "t.gone" << std::numeric_limits<qint64>::min()
                                << "-9223372036854775808";
    }
    void count()
    {
        QFETCH(bool, inArabic);
        QFETCH(QString, key);
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE((inArabic ? ar : en).count(key, n), expected);
    }

    // Only the prefix and suffix are checked, because Arabic number text may carry a direction
    // mark before the minus sign.
    void countOfTheMostNegativeNumber()
    {
        const QString text = ar.count(u"t.ideas", std::numeric_limits<qint64>::min());
        QVERIFY2(text.startsWith(u"few ") && text.endsWith(u"9223372036854775808"), qPrintable(text));
    }

    // The rows include a locale with no rules in these tables and an empty locale. All of them
    // must print the same plain digits.
    void numberUsesLatinDigitsWithoutGrouping_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
        QTest::newRow("other locale") << "fr";
        QTest::newRow("empty table") << "";
    }
    void numberUsesLatinDigitsWithoutGrouping()
    {
        QFETCH(QString, locale);
        // The empty table is irrelevant here, because number depends only on the locale.
        const Copy copy(locale, QByteArray("{}"));
        QCOMPARE(copy.number(1234567), u"1234567");
        QCOMPARE(copy.number(0), u"0");
        // Arabic marks the minus sign for direction; the digits stay Latin and ungrouped.
        const QString negative = copy.number(std::numeric_limits<qint64>::min());
        QVERIFY2(negative.endsWith(u"-9223372036854775808"), qPrintable(negative));
        // "-" and 19 digits make 20 characters, so 21 leaves room for one direction mark and none
        // for group separators.
        QVERIFY(negative.size() <= 21);
    }

    // Any unparsable input, non-object top level or invalid text yields the empty table, never a
    // partial one. Trailing garbage after a valid object rejects the whole document.
    void brokenDocumentsGiveTheEmptyTable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("hello {");
        QTest::newRow("truncated") << QByteArray(R"({"t": {"shell": )");
        QTest::newRow("array") << QByteArray(R"([{"t": {"shell": {"newSpace": "x"}}}])");
        QTest::newRow("string") << QByteArray(R"("t.shell.newSpace")");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("trailing garbage") << QByteArray(R"({"t": {"shell": {"newSpace": "x"}}} })");
        // 200,000 nested brackets must end in the same empty table as any other failure.
        QTest::newRow("deep nesting") << QByteArray(200'000, '[');
        QTest::newRow("invalid UTF-8") << QByteArray("{\"t\": \"\xff\xfe\"}");
    }
    void brokenDocumentsGiveTheEmptyTable()
    {
        QFETCH(QByteArray, json);
        // The locale is kept even when the document fails, so isArabic still holds and lookups
        // fall back as usual.
        const Copy copy(QStringLiteral("ar"), json);
        QVERIFY(copy.isArabic());
        QCOMPARE(copy[u"t.shell.newSpace"], u"t.shell.newSpace");
        QCOMPARE(copy[u"t"], u"t");
        QVERIFY(copy.records(u"templates").isEmpty());
        QCOMPARE(copy.count(u"t.ideas", 3), u"3");
    }

    // A default Copy has an empty locale and no entries. ago still runs and returns the key of the
    // "just now" text, since that text is missing.
    void defaultTableIsEmpty()
    {
        const Copy copy;
        QCOMPARE(copy.locale(), QString());
        QVERIFY(!copy.isArabic());
        QCOMPARE(copy[u"mac.failed"], u"mac.failed");
        QCOMPARE(copy.ago(msOf(local(2024, 3, 15, 12)), local(2024, 3, 15, 12)), u"t.shellTime.justNow");
    }

    // Copy also takes an already parsed object, so callers can merge objects first. Here "mac" is
    // replaced, and the inserted text is what comes back.
    void tableFromParsedObject()
    {
        // The preferences build the table from the general file with the desktop file grafted in.
        QJsonObject root = QJsonDocument::fromJson(kEnglish).object();
        root.insert(u"mac", QJsonObject {{"failed", "Try again"}});
        const Copy copy(QStringLiteral("en"), root);
        QCOMPARE(copy[u"mac.failed"], u"Try again");
        QCOMPARE(copy[u"t.shell.newSpace"], u"New space");
        QCOMPARE(copy.records(u"templates").size(), 3);
    }

    // isArabic is an exact, case-sensitive match on "ar": a region subtag does not count, and
    // locale() returns the string unchanged.
    void onlyPlainArIsArabic_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("ar") << "ar" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("with region") << "ar-SA" << false;
        QTest::newRow("upper case") << "AR" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyPlainArIsArabic()
    {
        QFETCH(QString, locale);
        QFETCH(bool, arabic);
        // The same Arabic document is loaded under every locale string, so only the string decides
        // isArabic.
        const Copy copy(locale, kArabic);
        QCOMPARE(copy.locale(), locale);
        QCOMPARE(copy.isArabic(), arabic);
    }

    // Both copy construction and copy assignment keep the source's entries and locale.
    void copiesShareTheTable()
    {
        const Copy copy = en;
        Copy assigned;
        assigned = copy;
        QCOMPARE(assigned[u"t.shell.newSpace"], u"New space");
        QCOMPARE(assigned.locale(), u"en");
    }

    // Traced from the rows: under 60 s is "just now"; under an hour gives whole minutes rounded
    // down (119 s → 1 minute); the same local day gives whole hours (00:00:01 to 14:00 → 13); the
    // previous local day is "yesterday"; 2 to 6 local days back gives days; from 7 days back a
    // date, with the year only when it is a past year.
    void agoFromTimestamp_data()
    {
        QTest::addColumn<bool>("inArabic");
        QTest::addColumn<double>("ms");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QDateTime now = local(2024, 3, 15, 14);
        const double nowMs = msOf(now);
        QTest::newRow("59.9 s") << false << nowMs - 59'900 << now << "just now";
        QTest::newRow("60 s") << false << nowMs - 60'000 << now << "1 minute ago";
        QTest::newRow("119 s") << false << nowMs - 119'000 << now << "1 minute ago";
        QTest::newRow("3599 s") << false << nowMs - 3'599'000 << now << "59 minutes ago";
        QTest::newRow("1 h") << false << nowMs - 3'600'000 << now << "1 hour ago";
        QTest::newRow("2 h same day") << false << nowMs - 7'200'000 << now << "2 hours ago";
        QTest::newRow("since midnight")
            << false << msOf(local(2024, 3, 15, 0, 0, 1)) << now << "13 hours ago";
        // That is 29 hours back, but it falls on the previous local day, so the result is
        // "yesterday" and not a count of hours.
        QTest::newRow("09:00 yesterday") << false << msOf(local(2024, 3, 14, 9)) << now << "yesterday";
        // 23:00 and 01:00 local are the same UTC day: only the local calendar says "yesterday".
        QTest::newRow("2 h back across local midnight")
            << false << msOf(local(2024, 3, 14, 23)) << local(2024, 3, 15, 1) << "yesterday";
        // Only 44 hours have passed, but two calendar days, so days count local dates and not
        // 24-hour spans.
        QTest::newRow("2 days") << false << msOf(local(2024, 3, 13, 18)) << now << "2 days ago";
        QTest::newRow("3 days") << false << msOf(local(2024, 3, 12, 14)) << now << "3 days ago";
        QTest::newRow("6 days") << false << msOf(local(2024, 3, 9, 0, 30)) << now << "6 days ago";
        // 01:00 on the 8th in Riyadh is still the 7th in UTC: the date is the user's.
        QTest::newRow("7 days") << false << msOf(local(2024, 3, 8, 1)) << now << "Mar 8";
        QTest::newRow("start of the year") << false << msOf(local(2024, 1, 1, 0)) << now << "Jan 1";
        QTest::newRow("last year") << false << msOf(local(2023, 12, 31, 23)) << now << "Dec 31, 2023";
        // Any time after now gives "just now", as do NaN, both infinities and an invalid now.
        QTest::newRow("future") << false << nowMs + 86'400'000 << now << "just now";
        QTest::newRow("far future") << false << 1e300 << now << "just now";
        QTest::newRow("not a number") << false << std::nan("") << now << "just now";
        QTest::newRow("infinity") << false << std::numeric_limits<double>::infinity() << now << "just now";
        QTest::newRow("minus infinity")
            << false << -std::numeric_limits<double>::infinity() << now << "just now";
        QTest::newRow("invalid now") << false << nowMs << QDateTime() << "just now";
        // 300 s is 5 minutes. The Arabic table has only an "other" minutes form, so that form is
        // filled.
        QTest::newRow("ar minutes") << true << nowMs - 300'000 << now << "منذ 5 دقيقة";
        QTest::newRow("ar yesterday") << true << msOf(local(2024, 3, 14, 9)) << now << "أمس";
        QTest::newRow("ar 7 days") << true << msOf(local(2024, 3, 8, 1)) << now << "8 مارس";
        QTest::newRow("ar last year") << true << msOf(local(2023, 11, 14, 12)) << now << "14 نوفمبر 2023";
    }
    void agoFromTimestamp()
    {
        QFETCH(bool, inArabic);
        QFETCH(double, ms);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE((inArabic ? ar : en).ago(ms, now), expected);
    }

    void agoOfAncientTimestampShowsADate()
    {
        // Far outside any real timestamp: still a date with a year, never a crash.
        const QString text = en.ago(-1e300, local(2024, 3, 15, 14));
        QVERIFY2(!text.isEmpty() && text != u"just now" && !text.contains(u"ago"), qPrintable(text));
    }

    // The optional overload formats differently: "Just now" is capitalised, future times read "in
    // N days", and larger units are weeks, months and years, rounded down (7140 s → 1 hour, 10
    // days → 1 week). A missing or invalid date gives an empty string.
    void agoOfDate_data()
    {
        QTest::addColumn<bool>("inArabic");
        QTest::addColumn<std::optional<QDateTime>>("date");
        QTest::addColumn<QString>("expected");
        const QDateTime now = local(2024, 3, 15, 14);
        QTest::newRow("no date") << false << std::optional<QDateTime>() << "";
        QTest::newRow("invalid date") << false << std::optional<QDateTime>(QDateTime()) << "";
        QTest::newRow("30 s ahead") << false << std::optional(now.addSecs(30)) << "Just now";
        QTest::newRow("59 s back") << false << std::optional(now.addSecs(-59)) << "Just now";
        QTest::newRow("ar 30 s ahead") << true << std::optional(now.addSecs(30)) << "الآن";
        QTest::newRow("60 s back") << false << std::optional(now.addSecs(-60)) << "1 minute ago";
        QTest::newRow("3 h back") << false << std::optional(now.addSecs(-3 * 3600)) << "3 hours ago";
        QTest::newRow("1 h 59 min back") << false << std::optional(now.addSecs(-7140)) << "1 hour ago";
        QTest::newRow("2 days ahead") << false << std::optional(now.addDays(2)) << "in 2 days";
        QTest::newRow("1 day back") << false << std::optional(now.addDays(-1)) << "1 day ago";
        QTest::newRow("10 days back") << false << std::optional(now.addDays(-10)) << "1 week ago";
        QTest::newRow("2 months back") << false << std::optional(now.addMonths(-2)) << "2 months ago";
        QTest::newRow("3 years back") << false << std::optional(now.addYears(-3)) << "3 years ago";
        // The same instant in UTC gives the same text, so the comparison is between instants, not
        // wall-clock fields.
        QTest::newRow("in UTC") << false << std::optional(now.toUTC().addSecs(-3 * 3600)) << "3 hours ago";
        // Plain "ar": the relative text uses the locale's own digits.
        QTest::newRow("ar 3 h back") << true << std::optional(now.addSecs(-3 * 3600)) << "قبل ٣ ساعات";
    }
    void agoOfDate()
    {
        QFETCH(bool, inArabic);
        QFETCH(std::optional<QDateTime>, date);
        QFETCH(QString, expected);
        QCOMPARE((inArabic ? ar : en).ago(date, local(2024, 3, 15, 14)), expected);
    }

    // The overload without now reads the clock itself. The few milliseconds between building now
    // here and that read stay inside "Just now" and below the next hour.
    void agoOfDateAgainstTheClock()
    {
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(en.ago(std::optional(now.addSecs(-3 * 3600))), u"3 hours ago");
        QCOMPARE(en.ago(std::optional(now)), u"Just now");
        QCOMPARE(en.ago(std::nullopt), QString());
    }

    // All eight threads read one const table concurrently, and each must produce the same combined
    // text.
    void tableIsReadableFromManyThreads()
    {
        // The formatters are made on first use: several threads racing to that first use must
        // all get the same answers.
        const Copy copy(QStringLiteral("ar"), kArabic);
        const QDateTime now = local(2024, 3, 15, 14);
        // The list is sized before any thread starts, so each thread writes only its own slot and
        // no reallocation happens during the race.
        QList<QString> results(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&, i] {
                results[i] = copy.number(42) + u'|' + copy.ago(msOf(local(2024, 3, 8, 1)), now) + u'|'
                    + copy.ago(std::optional(now.addSecs(-3 * 3600)), now);
            });
        }
        // Every thread is joined before any result is read, so all the writes have finished.
        for (std::thread &t : threads)
            t.join();
        for (const QString &result : results)
            QCOMPARE(result, u"42|8 مارس|قبل ٣ ساعات");
    }
};

QTEST_GUILESS_MAIN(CopyTest)
#include "tst_copy.moc"
