// The demo update feed of tarnu-devserver.
#include <QtTest>

#include <QXmlStreamReader>

#include "DevServer/DevServerHarness.h"
#include "TarnuBuildConfig.h"

using namespace tarnu::testing;

namespace {

// Namespace URI matched against each element's namespaceUri(), so a feed may bind any prefix to
// it; elements in this namespace are read only while inside an item.
const QString kSparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// One parsed feed item; members stay empty when their element is missing, and notes may hold
// several links keyed by language.
struct FeedItem {
    QString version;
    QString shortVersion;
    QString link;
    QHash<QString, QString> notes; // xml:lang ("" for none) -> link
    QString enclosureUrl;
    QString enclosureOs;
    // Stays -1 when the item has no enclosure; once an enclosure is read, a missing or non-numeric
    // length attribute becomes 0 through toLongLong.
    qint64 enclosureLength = -1;
};

// Reads /rss/channel/item the way an appcast reader must: namespaces by URI.
QList<FeedItem> parseFeed(const QByteArray &xml, QString *error)
{
    QList<FeedItem> items;
    QXmlStreamReader reader(xml);
    // Points at the record being filled, or is null outside any item, so version and link elements
    // at channel level are ignored; it points into items and is reset whenever an item is
    // appended.
    FeedItem *item = nullptr;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            const auto ns = reader.namespaceUri();
            // Only an item element with no namespace opens a new record; a namespaced element
            // named item is skipped like any unknown element.
            if (name == QLatin1String("item") && ns.isEmpty()) {
                items.append(FeedItem());
                item = &items.last();
            } else if (item && ns == kSparkle && name == QLatin1String("version")) {
                // readElementText consumes up to the matching end tag, so the loop's next readNext
                // continues after this element.
                item->version = reader.readElementText().trimmed();
            } else if (item && ns == kSparkle && name == QLatin1String("shortVersionString")) {
                item->shortVersion = reader.readElementText().trimmed();
            } else if (item && ns == kSparkle && name == QLatin1String("releaseNotesLink")) {
                // The language is looked up by the XML namespace URI; with no lang attribute the
                // key is an empty string, and a second link with the same language replaces the
                // first.
                const QString lang = reader.attributes()
                                         .value(QStringLiteral("http://www.w3.org/XML/1998/namespace"),
                                             QStringLiteral("lang"))
                                         .toString();
                item->notes.insert(lang, reader.readElementText().trimmed());
            } else if (item && ns.isEmpty() && name == QLatin1String("link")) {
                item->link = reader.readElementText().trimmed();
            } else if (item && ns.isEmpty() && name == QLatin1String("enclosure")) {
                // The url and length attributes are unqualified, while os is read from the sparkle
                // namespace.
                item->enclosureUrl = reader.attributes().value(QStringLiteral("url")).toString();
                item->enclosureOs = reader.attributes().value(kSparkle, QStringLiteral("os")).toString();
                item->enclosureLength = reader.attributes().value(QStringLiteral("length")).toLongLong();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item")) {
            // Any end tag named item clears the pointer, so elements between items cannot write
            // into the previous record.
            item = nullptr;
        }
    }
    // The error is written only on a parse failure, so the caller passes an empty string and
    // checks it afterwards; items read before the failure are still returned.
    if (reader.hasError())
        *error = reader.errorString();
    return items;
}

} // namespace

class DevServerFeedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultFeedOffersTheNextVersion();
    void feedVersionComesFromTheCommandLine();
};

void DevServerFeedTest::defaultFeedOffersTheNextVersion()
{
    DevServerProcess server;
    QVERIFY(server.start());
    const HttpResult feed = server.request("GET", QStringLiteral("/appcast.xml"));
    QCOMPARE(feed.status, 200);
    QVERIFY(feed.headers.value("content-type").startsWith("application/rss+xml"));
    QString error;
    const QList<FeedItem> items = parseFeed(feed.body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Exactly two items: index 0 must be the newest and index 1 the client's own build.
    QCOMPARE(items.size(), 2);
    // The newest item's machine version is above the client's build number.
    QVERIFY(items.at(0).version.toLongLong() > QByteArray(tarnu::build::kBuild).toLongLong());
    // The display version of the newest item differs from the client's, so an update prompt has a
    // different version to show.
    QVERIFY(items.at(0).shortVersion != QString::fromUtf8(tarnu::build::kVersion));
    // The second item carries the client's current build number verbatim.
    QCOMPARE(items.at(1).version, QString::fromUtf8(tarnu::build::kBuild));
}

void DevServerFeedTest::feedVersionComesFromTheCommandLine()
{
    DevServerProcess server;
    // --feed-build sets the machine version and --feed-version the display version of the newest
    // item, as the comparisons below require.
    QVERIFY(server.start({QStringLiteral("--feed-version"), QStringLiteral("2.5.0"),
        QStringLiteral("--feed-build"), QStringLiteral("250")}));
    QString error;
    const QList<FeedItem> items
        = parseFeed(server.request("GET", QStringLiteral("/appcast.xml")).body, &error);
    QVERIFY(error.isEmpty());
    // value(0) returns an empty FeedItem when the list is empty, so a missing item fails the
    // comparisons instead of crashing.
    const FeedItem newest = items.value(0);
    QCOMPARE(newest.version, QStringLiteral("250"));
    QCOMPARE(newest.shortVersion, QStringLiteral("2.5.0"));
    QCOMPARE(newest.enclosureOs, QStringLiteral("linux"));

    // Every link of the item is served on loopback: notes in both languages, the page, the archive.
    for (const QString &url : {newest.notes.value(QString()), newest.notes.value(QStringLiteral("ar")),
             newest.link, newest.enclosureUrl}) {
        const QUrl parsed(url);
        QCOMPARE(parsed.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(parsed.port(), int(server.port()));
        // Only the path is requested, so any query string in the link is not sent.
        const HttpResult page = server.request("GET", parsed.path());
        QVERIFY2(page.status == 200, qPrintable(url));
        // For the archive, the served body size must equal the enclosure's declared length.
        if (url == newest.enclosureUrl)
            QCOMPARE(page.body.size(), newest.enclosureLength);
    }
    // The Arabic release notes page is marked right-to-left.
    QVERIFY(server.request("GET", QUrl(newest.notes.value(QStringLiteral("ar"))).path())
                .body.contains("dir=\"rtl\""));
}

QTEST_GUILESS_MAIN(DevServerFeedTest)
#include "tst_devserverfeed.moc"
