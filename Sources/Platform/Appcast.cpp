/*
 * Compares version texts, reads an RSS update feed into releases, and picks the release to offer
 * this install. parseAppcast streams the XML with namespace processing and walks rss, channel and
 * item elements. For each item, readItem gathers the raw fields into a RawItem, and finish turns
 * that into an AppcastItem or drops it. selectUpdate filters the parsed items by channel, system
 * bounds and phased rollout, then picks the newest one this install may take. Every version
 * comparison, whether of a feed value, the kernel version or the installed build, goes through
 * split and balance, so all of them follow one order.
 */
#include "Platform/Appcast.h"

#include <QHostAddress>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace tarnu {

// ---- Version comparison ---------------------------------------------------------------------------

namespace {

// Digits make number parts. A '.' or any whitespace or punctuation makes a separator. Any other
// character, such as a letter, makes a string part, which is a word.
enum class PartType { number, string, separator };

struct Part {
    PartType type;
    QStringView text;
    quint64 number = 0; // for number parts; saturates rather than wrapping on absurdly long runs

    // Only '.' counts as a period. Other separators, such as '_', stop the run that balance pads.
    bool isPeriod() const { return type == PartType::separator && text == u"."; }
};

PartType typeOf(QChar c)
{
    if (c == u'.')
        return PartType::separator;
    if (c.isDigit())
        return PartType::number;
    if (c.isSpace() || c.isPunct())
        return PartType::separator;
    return PartType::string;
}

// Builds the decimal value digit by digit and saturates instead of wrapping. The test checks
// whether value * 10 + digit would pass the maximum. With value 1844674407370955161 and digit 6,
// (max - 6) / 10 is 1844674407370955160, which is smaller than value, so the maximum is returned.
// A character with no digit value adds 0.
quint64 numberValue(QStringView digits)
{
    constexpr quint64 max = std::numeric_limits<quint64>::max();
    quint64 value = 0;
    for (QChar c : digits) {
        const auto digit = quint64(std::max(0, c.digitValue()));
        if (value > (max - digit) / 10)
            return max;
        value = value * 10 + digit;
    }
    return value;
}

// Runs of digits and runs of other characters are one part each; every separator character is a
// part of its own. Everything from the first hyphen on is a build suffix ("1.5.5-335d3e2") and
// takes no part in the order.
QList<Part> split(QStringView version)
{
    if (const qsizetype hyphen = version.indexOf(u'-'); hyphen >= 0)
        version = version.left(hyphen);
    QList<Part> parts;
    qsizetype start = 0;
    // start marks the first character of the current run. Because i runs one past the end, the
    // last run is flushed when i reaches size(). Separators never extend a run. "1.10b2" splits
    // into 1, ".", 10, "b", 2. An empty version, or one that starts with a hyphen, gives no parts.
    for (qsizetype i = 1; i <= version.size(); ++i) {
        const PartType type = typeOf(version[start]);
        if (i < version.size() && type != PartType::separator && typeOf(version[i]) == type)
            continue;
        const QStringView text = version.sliced(start, i - start);
        parts.append({type, text, type == PartType::number ? numberValue(text) : 0});
        start = i;
    }
    return parts;
}

// Counts the parts at the front that are numbers or periods, stopping at the first word or other
// separator.
qsizetype leadingNumbersAndPeriods(const QList<Part> &parts)
{
    qsizetype count = 0;
    while (count < parts.size() && (parts[count].type == PartType::number || parts[count].isPeriod()))
        ++count;
    return count;
}

// "1.0" against "1.0.0pre1": the shorter run of numbers and periods at the front is padded with
// periods and zeros shaped like the longer one, so that missing trailing zeros change nothing.
void balance(QList<Part> &a, QList<Part> &b)
{
    const qsizetype countA = leadingNumbersAndPeriods(a);
    const qsizetype countB = leadingNumbersAndPeriods(b);
    if (countA == countB)
        return;
    // Each inserted part copies the part of the longer list at the same position, with numbers
    // turned into 0. For "1.0" against "1.0.0pre1" the counts are 3 and 5, so "." and "0" are
    // inserted into "1.0". The comparison then finds "pre" as the next part of the longer list,
    // and "1.0" is the newer version. Parts that follow the run in the shorter list stay after the
    // padding.
    QList<Part> &shorter = countA < countB ? a : b;
    const QList<Part> &longer = countA < countB ? b : a;
    const qsizetype from = std::min(countA, countB);
    const qsizetype to = std::max(countA, countB);
    for (qsizetype i = from; i < to; ++i) {
        Part pad = longer[i];
        if (pad.type == PartType::number) {
            pad.text = u"0";
            pad.number = 0;
        }
        shorter.insert(i, pad);
    }
}

} // namespace

int compareVersions(QStringView a, QStringView b)
{
    QList<Part> partsA = split(a);
    QList<Part> partsB = split(b);
    balance(partsA, partsB);

    const qsizetype common = std::min(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Part &pa = partsA[i];
        const Part &pb = partsB[i];
        // Separators of the same type compare equal whatever their character, so only numbers and
        // words decide. Words compare by UTF-16 code unit, case-sensitively: "1.0b1" against
        // "1.0rc1" gives -1 because 'b' comes before 'r'.
        if (pa.type == pb.type) {
            if (pa.type == PartType::number && pa.number != pb.number)
                return pa.number < pb.number ? -1 : 1;
            if (pa.type == PartType::string) {
                const int order = pa.text.compare(pb.text, Qt::CaseSensitive);
                if (order != 0)
                    return order < 0 ? -1 : 1;
            }
            continue;
        }
        // A word is a pre-release marker: anything else beats it. A number beats a separator.
        if (pb.type == PartType::string)
            return 1;
        if (pa.type == PartType::string)
            return -1;
        return pa.type == PartType::number ? 1 : -1;
    }
    if (partsA.size() == partsB.size())
        return 0;
    // Equal as far as both go: a word next in the longer one marks it a pre-release ("1.0b1" <
    // "1.0"); anything else makes the longer one newer ("1.0.1" > "1.0").
    const bool aLonger = partsA.size() > partsB.size();
    // For "1.0b1" against "1.0", the three common parts are equal and a is longer. Its next part
    // is the word "b", so longerIsNewer is false and the result is -1.
    const Part &next = aLonger ? partsA[common] : partsB[common];
    const bool longerIsNewer = next.type != PartType::string;
    return (aLonger == longerIsNewer) ? 1 : -1;
}

// The URL must be valid and have a host, and its scheme is compared in lower case. Plain http
// passes only for the name "localhost" or an IP literal that is a loopback address. A host name
// that is not an address gives a null QHostAddress, which is not loopback.
bool isSafeReleaseUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host();
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// ---- Feed reading ---------------------------------------------------------------------------------

namespace {

// Namespace URIs are matched against each element's resolved namespace, so whichever prefix the
// feed binds them to makes no difference.
const QLatin1StringView kSparkle("http://www.andymatuschak.org/xml-namespaces/sparkle");
const QLatin1StringView kXml("http://www.w3.org/XML/1998/namespace");

// An address of the feed, relative ones resolved against the feed; empty unless it is safe to open.
// Publishers sometimes leave spaces in file names: the tolerant parse encodes them.
QUrl webUrl(QStringView text, const QUrl &feedUrl)
{
    // Whitespace alone gives an empty URL. A relative text such as "notes/2.html" is resolved
    // against the feed's own address before the scheme and host checks.
    const QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty())
        return {};
    QUrl url(trimmed, QUrl::TolerantMode);
    if (url.isRelative())
        url = feedUrl.resolved(url);
    return isSafeReleaseUrl(url) ? url : QUrl();
}

// The version a download's file name carries when the feed states none: "Tarnu_1.3.4.tar.xz"
// gives "1.3.4". File names without an underscore carry none.
QString versionFromFileName(const QUrl &url)
{
    // Only the piece after the last underscore is used, so "My_App_1.2.zip" gives "1.2".
    const QStringList pieces = url.fileName().split(u'_');
    if (pieces.size() < 2)
        return {};
    QString last = pieces.last();
    for (QStringView doubled : {u".tar.gz", u".tar.xz", u".tar.bz2", u".tar.zst"}) {
        if (last.endsWith(doubled, Qt::CaseInsensitive)) {
            last.chop(doubled.size());
            return last;
        }
    }
    // Without a known double suffix, only the last extension is cut: "App_2.0.AppImage" gives
    // "2.0". When the only dot is the first character (dot == 0), the piece is kept as it is.
    if (const qsizetype dot = last.lastIndexOf(u'.'); dot > 0)
        last.truncate(dot);
    return last;
}

// Compares only the primary subtag, the text before the first hyphen, case-insensitively.
// Underscores in the feed's tag become hyphens first, so "en_US" matches "en". An empty language
// never matches.
bool sameLanguage(QStringView tag, QStringView language)
{
    const auto primary
        = [](QStringView t) { return t.left(t.indexOf(u'-') < 0 ? t.size() : t.indexOf(u'-')); };
    QString normal = tag.toString().replace(u'_', u'-');
    return !language.isEmpty() && primary(normal).compare(primary(language), Qt::CaseInsensitive) == 0;
}

// The Linux download with the version attributes it carries. In finish these come before the
// item-level version elements.
struct Enclosure {
    QUrl url;
    QString version;
    QString displayVersion;
};

// Optional fields tell a missing element apart from an empty one; keepFirst fills each of them
// once. hasEnclosure records any enclosure, even one for another system, so that finish can drop
// items whose downloads are all meant for other systems.
struct RawItem {
    std::optional<QString> title, link, version, displayVersion, minimumSystem, maximumSystem,
        minimumAutoupdate, channel, pubDate, rolloutInterval;
    bool critical = false;
    QString criticalBelow;
    bool hasEnclosure = false;
    std::optional<Enclosure> linux;
    // Release-notes links: the one in the reader's language, the one without a language, the first.
    QString notesMatching, notesUnmarked, notesFirst;
};

// Reads the element's own text, skips any child elements and trims it. The reader is left on the
// end element, as the loops of readNextStartElement need.
QString text(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

// A repeated element is skipped, so the first one wins. Both branches consume the element, which
// keeps the calling loop in step.
void keepFirst(std::optional<QString> &slot, QXmlStreamReader &reader)
{
    if (slot)
        reader.skipCurrentElement();
    else
        slot = text(reader);
}

// An empty version attribute means the release is critical for every install. A later
// criticalUpdate element overwrites the criticalBelow of an earlier one.
void readCritical(RawItem &item, QXmlStreamReader &reader)
{
    item.critical = true;
    item.criticalBelow
        = reader.attributes().value(kSparkle, QLatin1StringView("version")).trimmed().toString();
    reader.skipCurrentElement();
}

void readEnclosure(RawItem &item, QXmlStreamReader &reader, const QUrl &feedUrl)
{
    item.hasEnclosure = true;
    // The attributes are copied before skipping, because afterwards the current token is the end
    // element.
    const QXmlStreamAttributes attributes = reader.attributes();
    reader.skipCurrentElement();
    // Downloads for other systems share the feed; only one marked for Linux is ours.
    const QStringView os = attributes.value(kSparkle, QLatin1StringView("os")).trimmed();
    // Only the first accepted Linux enclosure is kept. One whose address webUrl rejects does not
    // block a later one.
    if (item.linux || os.compare(u"linux", Qt::CaseInsensitive) != 0)
        return;
    const QUrl url = webUrl(attributes.value(QLatin1StringView("url")), feedUrl);
    if (url.isEmpty())
        return;
    item.linux
        = Enclosure {url, attributes.value(kSparkle, QLatin1StringView("version")).trimmed().toString(),
            attributes.value(kSparkle, QLatin1StringView("shortVersionString")).trimmed().toString()};
}

// Reads the children of the current item until readNextStartElement stops at its end tag.
// Unqualified names are the plain RSS elements. An enclosure is accepted with or without the
// update namespace, and every other element is skipped whole.
RawItem readItem(QXmlStreamReader &reader, const QUrl &feedUrl, QStringView language)
{
    RawItem item;
    while (reader.readNextStartElement()) {
        const QStringView ns = reader.namespaceUri();
        const QStringView name = reader.name();
        if (ns.isEmpty()) {
            if (name == u"title")
                keepFirst(item.title, reader);
            else if (name == u"link")
                keepFirst(item.link, reader);
            else if (name == u"pubDate")
                keepFirst(item.pubDate, reader);
            else if (name == u"enclosure")
                readEnclosure(item, reader, feedUrl);
            else
                reader.skipCurrentElement();
        } else if (ns == kSparkle) {
            if (name == u"enclosure") {
                readEnclosure(item, reader, feedUrl);
            } else if (name == u"version") {
                keepFirst(item.version, reader);
            } else if (name == u"shortVersionString") {
                keepFirst(item.displayVersion, reader);
            } else if (name == u"releaseNotesLink") {
                // The xml:lang attribute. Each of the three notes slots keeps the first link that
                // qualifies for it, and finish prefers them in the order they are filled here.
                const QString lang = reader.attributes().value(kXml, QLatin1StringView("lang")).toString();
                const QString link = text(reader);
                if (item.notesFirst.isEmpty())
                    item.notesFirst = link;
                if (lang.isEmpty() && item.notesUnmarked.isEmpty())
                    item.notesUnmarked = link;
                if (sameLanguage(lang, language) && item.notesMatching.isEmpty())
                    item.notesMatching = link;
            } else if (name == u"minimumSystemVersion") {
                keepFirst(item.minimumSystem, reader);
            } else if (name == u"maximumSystemVersion") {
                keepFirst(item.maximumSystem, reader);
            } else if (name == u"minimumAutoupdateVersion") {
                keepFirst(item.minimumAutoupdate, reader);
            } else if (name == u"channel") {
                keepFirst(item.channel, reader);
            } else if (name == u"phasedRolloutInterval") {
                keepFirst(item.rolloutInterval, reader);
            } else if (name == u"criticalUpdate") {
                readCritical(item, reader);
            } else if (name == u"tags") {
                // The older form: <sparkle:tags><sparkle:criticalUpdate/></sparkle:tags>.
                while (reader.readNextStartElement()) {
                    if (reader.namespaceUri() == kSparkle && reader.name() == u"criticalUpdate")
                        readCritical(item, reader);
                    else
                        reader.skipCurrentElement();
                }
            } else {
                reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    return item;
}

std::optional<AppcastItem> finish(const RawItem &raw, const QUrl &feedUrl)
{
    AppcastItem item;
    if (raw.linux) {
        item.downloadUrl = raw.linux->url;
        item.version = raw.linux->version;
        item.displayVersion = raw.linux->displayVersion;
    } else if (raw.hasEnclosure) {
        return std::nullopt; // downloads only for other systems
    } else {
        // No download at all: a release announced on its page.
        item.downloadUrl = webUrl(raw.link.value_or(QString()), feedUrl);
        if (item.downloadUrl.isEmpty())
            return std::nullopt;
    }
    // The version comes from the Linux enclosure's attribute, then from the item's version
    // element, then from the download's file name. With neither attribute nor element,
    // ".../Tarnu_1.3.4.tar.xz" gives "1.3.4". An item with no version from any of these is
    // dropped.
    if (item.version.isEmpty())
        item.version = raw.version.value_or(QString());
    if (item.version.isEmpty() && raw.linux)
        item.version = versionFromFileName(raw.linux->url);
    if (item.version.isEmpty())
        return std::nullopt;
    if (item.displayVersion.isEmpty())
        item.displayVersion = raw.displayVersion.value_or(QString());
    if (item.displayVersion.isEmpty())
        item.displayVersion = item.version;

    item.title = raw.title.value_or(QString());
    // A matching link is used first, then an unmarked one, then the first one seen. If the chosen
    // link fails webUrl, the item has no release notes, even when another link would pass.
    const QString &notes = !raw.notesMatching.isEmpty() ? raw.notesMatching
        : !raw.notesUnmarked.isEmpty()                  ? raw.notesUnmarked
                                                        : raw.notesFirst;
    item.releaseNotesUrl = webUrl(notes, feedUrl);
    item.minimumSystemVersion = raw.minimumSystem.value_or(QString());
    item.maximumSystemVersion = raw.maximumSystem.value_or(QString());
    item.minimumAutoupdateVersion = raw.minimumAutoupdate.value_or(QString());
    item.channel = raw.channel.value_or(QString());
    if (raw.pubDate) {
        // The weekday adds nothing, and feeds written by hand often get it wrong: Qt would refuse
        // the whole date over it.
        const qsizetype comma = raw.pubDate->indexOf(u',');
        // A date without a weekday has no comma, so indexOf gives -1 and mid(0) keeps the whole
        // text. An unparsable date leaves pubDate invalid, and stillRollingOut then never holds
        // the release back.
        item.pubDate = QDateTime::fromString(raw.pubDate->mid(comma + 1).trimmed(), Qt::RFC2822Date);
    }
    // A non-numeric, zero or negative interval leaves the release unphased.
    if (raw.rolloutInterval) {
        bool ok = false;
        const qint64 seconds = raw.rolloutInterval->toLongLong(&ok);
        if (ok && seconds > 0)
            item.phasedRolloutInterval = seconds;
    }
    item.critical = raw.critical;
    if (raw.critical && !raw.criticalBelow.isEmpty())
        item.criticalBelow = raw.criticalBelow;
    return item;
}

} // namespace

std::optional<QList<AppcastItem>> parseAppcast(QByteArrayView xml, const QUrl &feedUrl, QStringView language)
{
    // The size is checked before the bytes are copied into the reader.
    if (xml.size() > kMaxAppcastBytes)
        return std::nullopt;
    QXmlStreamReader reader(QByteArray(xml.data(), xml.size()));
    reader.setNamespaceProcessing(true);

    // The prolog: a document type declaration could declare entities; a feed has no use for one.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
        // Comments and processing instructions before the root element are passed over, but any
        // DTD rejects the whole feed.
        if (reader.tokenType() == QXmlStreamReader::DTD)
            return std::nullopt;
    }
    if (reader.hasError() || reader.tokenType() != QXmlStreamReader::StartElement || reader.name() != u"rss"
        || !reader.namespaceUri().isEmpty())
        return std::nullopt;

    QList<AppcastItem> items;
    // Only channel elements directly under rss are read, and only item elements directly under a
    // channel. Items that finish drops do not fail the feed. The list keeps feed order, which
    // selectUpdate relies on when two versions are equal.
    while (reader.readNextStartElement()) {
        if (reader.name() != u"channel" || !reader.namespaceUri().isEmpty()) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != u"item" || !reader.namespaceUri().isEmpty()) {
                reader.skipCurrentElement();
                continue;
            }
            if (auto item = finish(readItem(reader, feedUrl, language), feedUrl))
                items.append(std::move(*item));
        }
    }
    // The rest of the document must be well-formed too: a truncated feed is no feed.
    while (!reader.atEnd())
        reader.readNext();
    // A parse error in the middle also ends the readNextStartElement loops early, so this check
    // catches it as well as errors after the channel.
    if (reader.hasError())
        return std::nullopt;
    return items;
}

// ---- Choosing the update --------------------------------------------------------------------------

namespace {

// With no criticalBelow the release is critical for every install. With criticalBelow "2.0", an
// installed "1.9" makes it critical and "2.0" does not.
bool criticalFor(const AppcastItem &item, const QString &installed)
{
    return item.critical
        && (item.criticalBelow.isEmpty() || compareVersions(installed, item.criticalBelow) < 0);
}

// A phased release reaches rollout group g only g intervals after its publication.
bool stillRollingOut(const AppcastItem &item, const AppcastContext &context)
{
    // A missing interval, an invalid date or a critical release never holds a release back.
    if (!item.phasedRolloutInterval || !item.pubDate.isValid() || !context.now.isValid()
        || criticalFor(item, context.installedVersion))
        return false;
    const qint64 group = std::clamp(context.rolloutGroup, 0, 6);
    // The interval is capped at a quarter of the maximum, so multiplying it by a group of at most
    // 6 cannot overflow. With an interval of 86400 and group 3, the wait is 259200 seconds, so a
    // release published 172800 seconds ago is still held back. Group 0 waits for nothing unless
    // pubDate is later than now.
    const qint64 wait
        = std::min<qint64>(*item.phasedRolloutInterval, std::numeric_limits<qint64>::max() / 8) * group;
    return item.pubDate.secsTo(context.now) < wait;
}

} // namespace

AppcastSelection selectUpdate(const QList<AppcastItem> &items, const AppcastContext &context)
{
    // These are pointers into items, so they stay valid only while items does.
    QList<const AppcastItem *> usable;
    for (const AppcastItem &item : items) {
        if (!item.channel.isEmpty())
            continue;
        // Both bounds are inclusive: a system version equal to a bound passes.
        if (!item.minimumSystemVersion.isEmpty()
            && compareVersions(context.systemVersion, item.minimumSystemVersion) < 0)
            continue;
        if (!item.maximumSystemVersion.isEmpty()
            && compareVersions(context.systemVersion, item.maximumSystemVersion) > 0)
            continue;
        // Phased rollout applies only to background checks. A check the user starts sees every
        // release.
        if (context.background && stillRollingOut(item, context))
            continue;
        usable.append(&item);
    }

    // The newest release, the first of equals in feed order.
    const auto newest = [&](bool allowMajor) -> const AppcastItem * {
        const AppcastItem *best = nullptr;
        for (const AppcastItem *item : usable) {
            // With allowMajor false, releases that need a newer install than this one are skipped.
            if (!allowMajor && !item->minimumAutoupdateVersion.isEmpty()
                && compareVersions(context.installedVersion, item->minimumAutoupdateVersion) < 0)
                continue;
            // The strict comparison keeps the first of equal versions.
            if (!best || compareVersions(best->version, item->version) < 0)
                best = item;
        }
        return best;
    };
    const auto isNewer = [&](const AppcastItem *item) {
        return item && compareVersions(context.installedVersion, item->version) < 0;
    };

    AppcastSelection selection;
    const AppcastItem *latest = newest(true);
    if (latest)
        selection.latest = *latest;
    // The newest release this install can take directly comes first. When that is not newer than
    // the installed version, or there is none, the newest release overall is offered instead. With
    // 1.0 installed, and 1.5 next to 2.0 that needs at least 1.2, the update is 1.5. With 1.5
    // installed, the update becomes 2.0.
    const AppcastItem *update = newest(false);
    if (!isNewer(update))
        update = latest;
    if (isNewer(update))
        selection.update = *update;
    return selection;
}

} // namespace tarnu
