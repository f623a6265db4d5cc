// Reading the update feed: version order, which releases a Linux install can use, hostile
// documents, and the choice of the release to offer.
#include <QtTest>

#include "Platform/Appcast.h"

using namespace tarnu;
using namespace Qt::StringLiterals;

namespace {

// Relative download links in the tests resolve against this address, so a relative enclosure URL
// ends up under its /desktop/ directory.
const QUrl kFeed(QStringLiteral("https://updates.example.invalid/desktop/appcast.xml"));

// A feed around `items`, with the update namespace bound to `prefix`.
QByteArray feed(const QByteArray &items, const QByteArray &prefix = "sparkle")
{
    // The rss root binds the update namespace to `prefix`. Rows that need an unusual root or
    // several channels write their XML by hand instead of calling this.
    QByteArray xml = "<?xml version='1.0' encoding='utf-8'?>\n";
    xml += "<rss version='2.0' xmlns:" + prefix + "='http://www.andymatuschak.org/xml-namespaces/sparkle'>\n";
    xml += "<channel><title>Tarnu updates</title>\n" + items + "\n</channel>\n</rss>\n";
    return xml;
}

// Version and display version are equal, and the download URL follows from the version, so
// selection rows only set the fields they want to vary.
AppcastItem item(const QString &version)
{
    AppcastItem i;
    i.version = version;
    i.displayVersion = version;
    i.downloadUrl = QUrl(QStringLiteral("https://downloads.example.invalid/tarnu-%1.tar.xz").arg(version));
    return i;
}

// ISO texts ending in Z parse as UTC, so they compare equal to feed dates with a +0000 zone.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

// Covers version comparison, feed parsing and the choice of release. Every test calls the free
// functions directly, so no test needs a network or any state of its own.
class AppcastTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- Version order ----------------------------------------------------------------------------

    void versionsOrderLikeThePublisherTools_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // The data tag holds both texts. The test also checks each pair in reverse, so every row
        // covers (b, a) with the opposite sign too.
        const auto row = [](const char *a, const char *b, int order) {
            QTest::addRow("%s vs %s", a, b) << QString::fromUtf8(a) << QString::fromUtf8(b) << order;
        };
        row("1.0", "1.1", -1);
        row("0.0.1", "0.1", -1);
        row("0.1", "0.1.2", -1);
        // Missing trailing parts count as zero, so 1.0 pads to 1.0.0 and the two are equal.
        row("1.0", "1.0.0", 0);
        // A hyphen and the text after it carry no weight, so 1.5.5 against 1.5.6 decides here. The
        // next row, with the same numbers and different suffixes, comes out equal.
        row("1.5.5-335d3e2", "1.5.6-b252311", -1);
        row("1.5.5-335d3e2", "1.5.5-a655360", 0);
        row("1.5.5", "1.5.6a1", -1);
        row("1.1.0b1", "1.1.0b2", -1);
        row("1.0a1", "1.0b1", -1);
        // A letter part after the numbers marks a pre-release, which sorts below the bare release.
        // The rc and pre rows below follow the same rule.
        row("1.0b1", "1.0", -1);
        row("0.9", "1.0a1", -1);
        row("1.0b", "1.0b2", -1);
        // Numbers inside a pre-release word compare as numbers, so b9 < b10 even though "1" < "9"
        // as text.
        row("1.0b9", "1.0b10", -1);
        row("1.0rc", "1.0", -1);
        row("1.0pre1", "1.0", -1);
        // A parenthesised build number takes part in the comparison like any other number.
        row("1.0 (1234)", "1.0 (1235)", -1);
        row("1.0b1 (1234)", "1.0 (1234)", -1);
        row("2.0.0.2429", "2.0.0.2430", -1);
        // 3.3 pads to 3.3.0, and the shared build (5847) then leaves them equal.
        row("3.3 (5847)", "3.3.0 (5847)", 0);
        row("1.1.1.1818", "1.1.1.1818.0", 0);
        row("201210251627", "201211051041", -1);
        // Beyond the publisher's own vectors: pre-release words after padding, separators of any
        // kind, numbers past 64 bits, and empty texts.
        row("1.0pre1", "1.0.0pre1", 0);
        row("1.0.1", "1.0", 1);
        row("1_0", "1 0", 0);
        // Numeric comparison, not text: 2 < 10 although "2" > "1" as characters.
        row("2", "10", -1);
        row("99999999999999999999999", "99999999999999999999998", 0);
        // An empty text, and one made only of a separator, sorts below any version that has a
        // number.
        row("", "", 0);
        row("", "1", -1);
        row("-", "1", -1);
        // This is the system version used in the selection test below. It must equal 6.1, which
        // puts it below 6.2 and above 5.19 there.
        row("6.1.0-18-amd64", "6.1", 0);
    }
    void versionsOrderLikeThePublisherTools()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // The test checks the sign in both directions and checks that every text equals itself, so
        // an ordering that is not antisymmetric fails even when the stated pair passes.
        QCOMPARE(compareVersions(a, b), order);
        QCOMPARE(compareVersions(b, a), -order);
        QCOMPARE(compareVersions(a, a), 0);
    }

    // ---- Reading ----------------------------------------------------------------------------------

    void readsTheLinuxDownloadOfARelease()
    {
        // The item holds three versions: 1390 on the item, 1400 on the plain enclosure and 1401 on
        // the Linux enclosure. The plain enclosure names no system and does not provide the
        // download.
        const auto items
            = parseAppcast(feed("<item>\n"
                                "<title>Version 1.4.0</title>\n"
                                "<link>https://tarnu.example.invalid/download</link>\n"
                                "<sparkle:version>1390</sparkle:version>\n"
                                "<sparkle:shortVersionString>1.3.9</sparkle:shortVersionString>\n"
                                "<sparkle:releaseNotesLink>https://tarnu.example.invalid/notes/1.4.0.html</"
                                "sparkle:releaseNotesLink>\n"
                                "<sparkle:minimumSystemVersion>5.10</sparkle:minimumSystemVersion>\n"
                                "<sparkle:maximumSystemVersion>9</sparkle:maximumSystemVersion>\n"
                                "<sparkle:minimumAutoupdateVersion>1000</sparkle:minimumAutoupdateVersion>\n"
                                "<sparkle:phasedRolloutInterval>86400</sparkle:phasedRolloutInterval>\n"
                                "<pubDate>Thu, 21 Aug 2026 10:00:00 +0000</pubDate>\n"
                                "<enclosure url='https://downloads.example.invalid/Tarnu-1.4.0.dmg' "
                                "sparkle:version='1400' length='1'/>\n"
                                "<sparkle:enclosure url='linux/tarnu 1.4.0.tar.xz' sparkle:os='linux' "
                                "sparkle:version='1401'\n"
                                "sparkle:shortVersionString='1.4.0' length='2'/>\n"
                                "</item>"),
                kFeed, u"en");
        QVERIFY(items);
        QCOMPARE(items->size(), 1);
        const AppcastItem &i = items->first();
        QCOMPARE(i.title, QStringLiteral("Version 1.4.0"));
        // The Linux download's own versions win over the item's, and its address resolves
        // against the feed with the space encoded.
        QCOMPARE(i.version, QStringLiteral("1401"));
        QCOMPARE(i.displayVersion, QStringLiteral("1.4.0"));
        QCOMPARE(i.downloadUrl,
            QUrl(QStringLiteral("https://updates.example.invalid/desktop/linux/tarnu%201.4.0.tar.xz")));
        QCOMPARE(i.releaseNotesUrl, QUrl(QStringLiteral("https://tarnu.example.invalid/notes/1.4.0.html")));
        QCOMPARE(i.minimumSystemVersion, QStringLiteral("5.10"));
        QCOMPARE(i.maximumSystemVersion, QStringLiteral("9"));
        QCOMPARE(i.minimumAutoupdateVersion, QStringLiteral("1000"));
        QCOMPARE(i.phasedRolloutInterval, std::optional<qint64>(86400));
        // The feed date is in RFC 822 form with a +0000 zone, and it must equal the same moment
        // given in ISO form.
        QCOMPARE(i.pubDate, at("2026-08-21T10:00:00Z"));
        QVERIFY(!i.critical);
        // No channel element, so the item belongs to the default channel, which is an empty
        // string.
        QVERIFY(i.channel.isEmpty());
    }

    void keepsOnlyReleasesALinuxInstallCanUse_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("versions"); // version/displayVersion/downloadUrl per item

        // The system name is matched regardless of case: 'Linux' is accepted.
        QTest::newRow("plain enclosure marked for Linux")
            << feed("<item><sparkle:version>7</sparkle:version>\n"
                    "<enclosure url='https://d.example.invalid/a.tar.xz' sparkle:os='Linux'/></item>")
            << QStringList {"7/7/https://d.example.invalid/a.tar.xz"};
        // The plain enclosure names no system and the other one is for Windows. With no Linux
        // download and no page link, nothing remains to offer.
        QTest::newRow("downloads only for other systems")
            << feed("<item><sparkle:version>7</sparkle:version>\n"
                    "<enclosure url='https://d.example.invalid/a.dmg'/>\n"
                    "<sparkle:enclosure url='https://d.example.invalid/a.exe' sparkle:os='windows'/></item>")
            << QStringList {};
        // With no download, the page link becomes the download URL. The spaces around it are
        // trimmed.
        QTest::newRow("a release announced on its page") << feed(
            "<item><sparkle:version>8</sparkle:version><link> https://tarnu.example.invalid/get "
            "</link></item>") << QStringList {"8/8/https://tarnu.example.invalid/get"};
        QTest::newRow("no download and no page")
            << feed("<item><sparkle:version>8</sparkle:version></item>") << QStringList {};
        // Only web addresses are accepted as a page link.
        QTest::newRow("page that is not a web address")
            << feed("<item><sparkle:version>8</sparkle:version><link>javascript:alert(1)</link></item>")
            << QStringList {};
        // This item has a usable page link, yet an unusable Linux enclosure drops the whole item
        // instead of falling back to the link. The next row behaves the same way.
        QTest::newRow("Linux download that is not a web address") << feed(
            "<item><sparkle:version>8</sparkle:version><link>https://tarnu.example.invalid/get</link>\n"
            "<sparkle:enclosure url='file:///etc/passwd' sparkle:os='linux'/></item>")
                                                                  << QStringList {};
        QTest::newRow("plain http download on another host") << feed(
            "<item><sparkle:version>8</sparkle:version><link>https://tarnu.example.invalid/get</link>\n"
            "<sparkle:enclosure url='http://d.example.invalid/a.tar.xz' sparkle:os='linux'/></item>")
                                                             << QStringList {};
        // Plain http is refused for a page on another host, as it is for downloads.
        QTest::newRow("plain http page") << feed(
            "<item><sparkle:version>8</sparkle:version><link>http://tarnu.example.invalid/get</link></item>")
                                         << QStringList {};
        // Plain http is accepted when the host is this machine's loopback address.
        QTest::newRow("plain http on this machine")
            << feed("<item><sparkle:version>8</sparkle:version>\n"
                    "<sparkle:enclosure url='http://127.0.0.1:8187/a.tar.xz' sparkle:os='linux'/></item>")
            << QStringList {"8/8/http://127.0.0.1:8187/a.tar.xz"};
        // With no version element, the version is taken from the numbers after the underscore in
        // the file name. Both a .tar.xz and an .AppImage name work.
        QTest::newRow("version from the file name")
            << feed("<item><sparkle:enclosure url='https://d.example.invalid/Tarnu_1.3.4.tar.xz' "
                    "sparkle:os='linux'/></item>\n"
                    "<item><sparkle:enclosure url='https://d.example.invalid/Tarnu_2.0.AppImage' "
                    "sparkle:os='linux'/></item>")
            << QStringList {"1.3.4/1.3.4/https://d.example.invalid/Tarnu_1.3.4.tar.xz",
                   "2.0/2.0/https://d.example.invalid/Tarnu_2.0.AppImage"};
        // With no version element and no number in the file name, there is nothing to order the
        // item by, so it is dropped.
        QTest::newRow("no version anywhere") << feed(
            "<item><sparkle:enclosure url='https://d.example.invalid/Tarnu.tar.xz' "
            "sparkle:os='linux'/></item>") << QStringList {};
        // The prefix here is "up", but it is bound to the update namespace's URI, so its elements
        // are read. Display version 0.9 differs from version 9 only in this row.
        QTest::newRow("namespace found by address, not prefix") << feed(
            "<item><up:version>9</up:version><up:shortVersionString>0.9</up:shortVersionString>\n"
            "<up:enclosure url='https://d.example.invalid/x' up:os='linux'/></item>",
            "up") << QStringList {"9/0.9/https://d.example.invalid/x"};
        // The URI differs from the one feed() binds only in its scheme (https instead of http), so
        // these elements are not recognised and the item has no version.
        QTest::newRow("look-alike namespace ignored")
            << "<rss xmlns:sparkle='https://www.andymatuschak.org/xml-namespaces/sparkle'><channel>\n"
               "<item><sparkle:version>9</sparkle:version><link>https://d.example.invalid/x</link></item>\n"
               "</channel></rss>"_qba
            << QStringList {};
        // When an element repeats inside one item, the first wins (version 1, link a). Items from
        // every channel in the document are collected in order.
        QTest::newRow("first of repeated elements, items of every channel")
            << "<rss xmlns:s='http://www.andymatuschak.org/xml-namespaces/sparkle'>\n"
               "<channel><item><s:version>1</s:version><s:version>2</s:version><link>https://"
               "a.example.invalid/</link>\n"
               "<link>https://b.example.invalid/</link></item></channel>\n"
               "<channel><item><s:version>3</s:version><link>https://c.example.invalid/</link></item></"
               "channel>\n"
               "</rss>"_qba
            << QStringList {"1/1/https://a.example.invalid/", "3/3/https://c.example.invalid/"};
        // A valid feed with no items gives an empty list, not a failure.
        QTest::newRow("no items") << feed("") << QStringList {};
    }
    void keepsOnlyReleasesALinuxInstallCanUse()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, versions);
        // The parse must succeed for every row. Only the surviving items and their fields differ.
        const auto items = parseAppcast(xml, kFeed, u"en");
        QVERIFY(items);
        QStringList got;
        for (const AppcastItem &i : *items)
            got << i.version + u'/' + i.displayVersion + u'/' + i.downloadUrl.toString();
        QCOMPARE(got, versions);
    }

    void picksReleaseNotesInTheReadersLanguage_data()
    {
        QTest::addColumn<QByteArray>("links");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // There are three links: a German one first, an unmarked one second and an ar_EG one
        // third. The order matters to the rows below.
        const QByteArray all
            = "\n"
              "<sparkle:releaseNotesLink "
              "xml:lang='de'>https://n.example.invalid/de</sparkle:releaseNotesLink>\n"
              "<sparkle:releaseNotesLink>https://n.example.invalid/plain</sparkle:releaseNotesLink>\n"
              "<sparkle:releaseNotesLink "
              "xml:lang='ar_EG'>https://n.example.invalid/ar</sparkle:releaseNotesLink>";
        // Reader language "ar" matches ar_EG by its language part.
        QTest::newRow("match") << all << "ar"
                               << "https://n.example.invalid/ar";
        // No link is marked "en", so the unmarked link wins even though the German one comes
        // first.
        QTest::newRow("unmarked") << all << "en"
                                  << "https://n.example.invalid/plain";
        // With only a marked link and no match for the language, the first link is still used
        // rather than none.
        QTest::newRow("first")
            << "<sparkle:releaseNotesLink xml:lang='de'>https://n.example.invalid/de</sparkle:releaseNotesLink>"_qba
            << "en"
            << "https://n.example.invalid/de";
        // A release-notes link over plain http to another host is dropped and leaves the URL
        // empty. The item itself is kept.
        QTest::newRow("plain http")
            << "<sparkle:releaseNotesLink>http://n.example.invalid/notes</sparkle:releaseNotesLink>"_qba
            << "en"
            << "";
        QTest::newRow("not a web address")
            << "<sparkle:releaseNotesLink>file:///tmp/notes</sparkle:releaseNotesLink>"_qba
            << "en"
            << "";
    }
    void picksReleaseNotesInTheReadersLanguage()
    {
        QFETCH(QByteArray, links);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // The page link keeps the item usable, so only the release-notes choice varies between
        // rows.
        const auto items = parseAppcast(
            feed("<item><sparkle:version>2</sparkle:version><link>https://t.example.invalid/</link>" + links
                + "</item>"),
            kFeed, language);
        QVERIFY(items);
        QCOMPARE(items->size(), 1);
        QCOMPARE(items->first().releaseNotesUrl.toString(), expected);
    }

    void readsCriticalAndChannelMarks()
    {
        // The first criticalUpdate carries a version attribute. The second has none and sits
        // inside a tags element. Both still count as critical.
        const auto items = parseAppcast(
            feed("<item><sparkle:version>2</sparkle:version><link>https://t.example.invalid/</link>\n"
                 "<sparkle:criticalUpdate "
                 "sparkle:version='1.5'/><sparkle:channel>beta</sparkle:channel></item>\n"
                 "<item><sparkle:version>3</sparkle:version><link>https://t.example.invalid/</link>\n"
                 "<sparkle:tags><sparkle:criticalUpdate/></sparkle:tags>\n"
                 "<sparkle:phasedRolloutInterval>soon</sparkle:phasedRolloutInterval></item>"),
            kFeed, u"en");
        QVERIFY(items);
        QCOMPARE(items->size(), 2);
        QVERIFY(items->at(0).critical);
        QCOMPARE(items->at(0).criticalBelow, QStringLiteral("1.5"));
        QCOMPARE(items->at(0).channel, QStringLiteral("beta"));
        QVERIFY(items->at(1).critical);
        QVERIFY(items->at(1).criticalBelow.isEmpty());
        // A rollout interval that is not a number leaves the field unset instead of failing the
        // parse.
        QVERIFY(!items->at(1).phasedRolloutInterval);
    }

    void refusesDocumentsThatAreNoFeed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not xml") << "{\"items\": []}"_qba;
        QTest::newRow("html page") << "<html><body>Not found</body></html>"_qba;
        // Cutting the document to 200 bytes leaves elements unclosed.
        QTest::newRow("truncated") << feed("<item><sparkle:version>2</sparkle:version>").left(200);
        // The items before the stray element are fine, yet the whole document is refused: partial
        // results are never returned.
        QTest::newRow("broken after the items")
            << feed(
                   "<item><sparkle:version>2</sparkle:version><link>https://t.example.invalid/</link></item>")
                + "<extra>";
        QTest::newRow("mismatched tags") << "<rss><channel><item></channel></item></rss>"_qba;
        // An entity reference with no declaration is an XML error.
        QTest::newRow("undeclared entity") << "<rss><channel><title>&secret;</title></channel></rss>"_qba;
        // Any document type declaration is refused. That keeps external entities from being
        // resolved and keeps the file they name from being read.
        QTest::newRow("external entity")
            << "<?xml version='1.0'?><!DOCTYPE rss [<!ENTITY xxe SYSTEM 'file:///etc/passwd'>]>\n"
               "<rss><channel><item><title>&xxe;</title></item></channel></rss>"_qba;
        // Each entity a(i) repeats a(i-1) ten times, so a11 would expand to 10^11 copies of "ha",
        // which is 2×10^11 characters. It must be refused, not expanded.
        QByteArray laughs = "<?xml version='1.0'?><!DOCTYPE rss [<!ENTITY a0 'ha'>";
        for (int i = 1; i < 12; ++i)
            laughs += "<!ENTITY a" + QByteArray::number(i) + " \""
                + ("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
        laughs += "]><rss><channel><title>&a11;</title></channel></rss>";
        QTest::newRow("entity expansion") << laughs;
        // Even a declaration with no entities is refused.
        QTest::newRow("plain doctype") << "<!DOCTYPE rss><rss><channel/></rss>"_qba;
        // The comment alone holds kMaxAppcastBytes bytes, so the whole document is over the cap.
        QTest::newRow("over the size cap") << feed("<!-- " + QByteArray(kMaxAppcastBytes, 'x') + " -->");
        // The bytes 0xFF and 0xFE are never valid UTF-8.
        QTest::newRow("invalid utf-8") << "<rss><channel><title>\xff\xfe</title></channel></rss>"_qba;
    }
    void refusesDocumentsThatAreNoFeed()
    {
        QFETCH(QByteArray, xml);
        QVERIFY(!parseAppcast(xml, kFeed, u"en"));
    }

    void readsDeeplyNestedUnknownElementsWithoutRecursion()
    {
        QByteArray deep;
        // Wrapping the unknown elements 100000 deep inside the item means a reader that spent one
        // call per level would need 100000 frames. The item must still come through.
        for (int i = 0; i < 100000; ++i)
            deep += "<x>";
        for (int i = 0; i < 100000; ++i)
            deep += "</x>";
        const auto items = parseAppcast(
            feed("<item><sparkle:version>2</sparkle:version><link>https://t.example.invalid/</link>" + deep
                + "</item>"),
            kFeed, u"en");
        QVERIFY(items);
        QCOMPARE(items->size(), 1);
    }

    // ---- Choosing ---------------------------------------------------------------------------------

    void choosesTheReleaseToOffer_data()
    {
        QTest::addColumn<QList<AppcastItem>>("items");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("latest");

        // The same moment as context.now in the test function, so the rollout rows are two days
        // past publication.
        const QDateTime now = at("2026-08-21T10:00:00Z");
        // Takes the item by value, applies `change` to the copy and returns it. This lets one row
        // adjust a single field inline.
        const auto with = [](AppcastItem i, auto change) {
            change(i);
            return i;
        };

        // The best release is chosen by version, not by position in the feed.
        QTest::newRow("newest of several")
            << QList {item("3"), item("5"), item("4")} << "2" << false << 0 << "5"
            << "5";
        // When the newest release equals the installed one, there is no update. `latest` still
        // names the newest release.
        QTest::newRow("same version is up to date") << QList {item("5")} << "5" << false << 0 << ""
                                                    << "5";
        // "5-abc" compares equal to "5", so it is not newer than the install, though it is still
        // the latest release.
        QTest::newRow("build suffix ignored") << QList {item("5-abc")} << "5" << false << 0 << ""
                                              << "5-abc";
        QTest::newRow("older release") << QList {item("4")} << "5" << false << 0 << ""
                                       << "4";
        QTest::newRow("empty feed") << QList<AppcastItem> {} << "5" << false << 0 << ""
                                    << "";
        // 6 and 6.0 compare equal, and the earlier item in the feed wins. The test checks this
        // through the title "first".
        QTest::newRow("equals keep feed order")
            << QList {with(item("6"), [](AppcastItem &i) { i.title = "first"; }), item("6.0")} << "5" << false
            << 0 << "6"
            << "6";
        // Only items with an empty channel are considered. The beta item 7 counts for neither
        // `update` nor `latest`.
        QTest::newRow("other channels skipped")
            << QList {item("6"), with(item("7"), [](AppcastItem &i) { i.channel = "beta"; })} << "5" << false
            << 0 << "6"
            << "6";
        // The system version "6.1.0-18-amd64" compares equal to 6.1. It is below the minimum 6.2,
        // so 7 is skipped, and above the maximum 5.19, so 8 is skipped.
        QTest::newRow("system too old or too new")
            << QList {item("6"), with(item("7"), [](AppcastItem &i) { i.minimumSystemVersion = "6.2"; }),
                   with(item("8"), [](AppcastItem &i) { i.maximumSystemVersion = "5.19"; })}
            << "5" << false << 0 << "6"
            << "6";
        // Install 10 is below 20's minimumAutoupdateVersion of 15, so the directly installable 12
        // is offered. `latest` still reports 20.
        QTest::newRow("direct update preferred over a major upgrade")
            << QList {item("12"), with(item("20"), [](AppcastItem &i) { i.minimumAutoupdateVersion = "15"; })}
            << "10" << false << 0 << "12"
            << "20";
        // No directly installable release is newer than 10, since 9 is older, so 20 is offered
        // despite the minimum.
        QTest::newRow("major upgrade when nothing else is newer")
            << QList {item("9"), with(item("20"), [](AppcastItem &i) { i.minimumAutoupdateVersion = "15"; })}
            << "10" << false << 0 << "20"
            << "20";
        // Install 16 meets the minimum of 15, so 20 is a direct update.
        QTest::newRow("install new enough for the upgrade")
            << QList {item("12"), with(item("20"), [](AppcastItem &i) { i.minimumAutoupdateVersion = "15"; })}
            << "16" << false << 0 << "20"
            << "20";

        // Published two days before `now`, with a one-day interval, the rollout has passed two
        // intervals.
        const auto phased = [now](AppcastItem i) {
            i.pubDate = now.addDays(-2);
            i.phasedRolloutInterval = 86400;
            return i;
        };
        // Two intervals have passed: the rows expect group 2 to be reached and group 3 not.
        QTest::newRow("rollout reached this group")
            << QList {item("6"), phased(item("7"))} << "5" << true << 2 << "7"
            << "7";
        QTest::newRow("rollout not yet at this group")
            << QList {item("6"), phased(item("7"))} << "5" << true << 3 << "6"
            << "6";
        // With background off, the group is ignored. The user asked, so even group 6 gets 7.
        QTest::newRow("rollout ignored when the user asks")
            << QList {item("6"), phased(item("7"))} << "5" << false << 6 << "7"
            << "7";
        // A critical release is offered to group 6 even in the background, although its rollout
        // has not reached that group.
        QTest::newRow("critical release skips the rollout")
            << QList {item("6"), with(phased(item("7")), [](AppcastItem &i) { i.critical = true; })} << "5"
            << true << 6 << "7"
            << "7";
        // The release is critical only for installs below version 4. Install 5 is not below it, so
        // the rollout applies and group 6 gets 6.
        QTest::newRow("critical only below a version") << QList {item("6"),
            with(phased(item("7")),
                [](AppcastItem &i) {
                    i.critical = true;
                    i.criticalBelow = "4";
                })} << "5" << true << 6 << "6"
                                                       << "6";
    }
    void choosesTheReleaseToOffer()
    {
        QFETCH(QList<AppcastItem>, items);
        QFETCH(QString, installed);
        QFETCH(bool, background);
        QFETCH(int, group);
        QFETCH(QString, update);
        QFETCH(QString, latest);

        AppcastContext context;
        context.installedVersion = installed;
        // Fixed so that the minimum and maximum system versions in the rows have a known system to
        // compare against.
        context.systemVersion = QStringLiteral("6.1.0-18-amd64");
        context.background = background;
        context.now = at("2026-08-21T10:00:00Z");
        context.rolloutGroup = group;
        const AppcastSelection selection = selectUpdate(items, context);
        QCOMPARE(selection.update ? selection.update->version : QString(), update);
        QCOMPARE(selection.latest ? selection.latest->version : QString(), latest);
        // Version alone cannot tell the two equal items apart, so this row also checks which one
        // was picked.
        if (QByteArray(QTest::currentDataTag()) == "equals keep feed order")
            QCOMPARE(selection.update->title, QStringLiteral("first"));
    }
};

QTEST_GUILESS_MAIN(AppcastTest)
#include "tst_appcast.moc"
