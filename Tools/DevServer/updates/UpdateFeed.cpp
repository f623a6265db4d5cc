/*
 * Serves a development update feed over HTTP: an RSS appcast, English and Arabic release-notes
 * pages, a downloads page and the archive it links to. The constructor fixes the offered version,
 * build and publish time once. It takes them from the options, or else bumps the compiled-in
 * version and build, so every response from one instance agrees. handle matches GET paths against
 * names derived from m_version and returns nullopt for other methods and paths.
 */
#include "updates/UpdateFeed.h"

#include "TarnuBuildConfig.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

namespace tarnu::devserver {

namespace {

QString xml(const QString &text)
{
    return text.toHtmlEscaped();
}

QString pathPart(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

UpdateFeed::UpdateFeed(Server &server)
    : m_server(server)
{
    const Options &options = server.env().options;
    // An empty feedVersion falls back to the next version after the compiled-in one, for example
    // "2.3.4" becomes "2.4.0".
    m_version = options.feedVersion.isEmpty() ? nextVersion(QString::fromUtf8(build::kVersion))
                                              : options.feedVersion;
    // The build is bumped numerically ("12" becomes "13"). Non-numeric text gets ".1" appended, so
    // "abc" becomes "abc.1".
    m_build = options.feedBuild.isEmpty() ? nextBuild(QString::fromUtf8(build::kBuild)) : options.feedBuild;
    // RFC 822, in English whatever the machine's locale.
    m_published = QLocale::c().toString(
        QDateTime::currentDateTimeUtc().addDays(-1), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss +0000"));
}

QString UpdateFeed::nextVersion(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    bool ok = false;
    // parts.value(1) returns an empty string when there is no second part, so toInt fails and "3"
    // becomes "3.1". "3.x" fails the same way and becomes "3.x.1".
    const int minor = parts.value(1).toInt(&ok);
    if (parts.size() < 2 || !ok)
        return version + QStringLiteral(".1");
    parts[1] = QString::number(minor + 1);
    // Every part after the minor is reset, so "2.3.4" becomes "2.4.0".
    for (qsizetype i = 2; i < parts.size(); ++i)
        parts[i] = QStringLiteral("0");
    return parts.join(QLatin1Char('.'));
}

QString UpdateFeed::nextBuild(const QString &build)
{
    bool ok = false;
    const qlonglong number = build.toLongLong(&ok);
    // An empty build also fails toLongLong, which gives ".1".
    return ok ? QString::number(number + 1) : build + QStringLiteral(".1");
}

std::optional<HttpResponse> UpdateFeed::handle(const HttpRequest &request)
{
    if (request.method != "GET")
        return std::nullopt;
    const QString &path = request.path;
    if (path == QLatin1String("/appcast.xml"))
        return HttpResponse::text(200, appcast(), "application/rss+xml; charset=utf-8");
    // Only the notes for m_version match. Other versions fall through to nullopt.
    if (path == QStringLiteral("/release-notes/%1.html").arg(m_version)) {
        return HttpResponse::text(200,
            QStringLiteral("<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>Tarnu %1</title>"
                           "<h1>What's new in Tarnu %1</h1><ul><li>Faster start-up.</li>"
                           "<li>Arabic search now finds words with any letter forms.</li></ul></html>")
                .arg(xml(m_version))
                .toUtf8(),
            "text/html; charset=utf-8");
    }
    if (path == QStringLiteral("/release-notes/%1.ar.html").arg(m_version)) {
        return HttpResponse::text(200,
            QStringLiteral(
                "<!doctype html><html lang=\"ar\" dir=\"rtl\"><meta charset=\"utf-8\"><title>ترنو %1</title>"
                "<h1>الجديد في الإصدار %1</h1><ul><li>تشغيل أسرع.</li></ul></html>")
                .arg(xml(m_version))
                .toUtf8(),
            "text/html; charset=utf-8");
    }
    // Both spellings are accepted because the appcast links to "/downloads/".
    if (path == QLatin1String("/downloads/") || path == QLatin1String("/downloads")) {
        // The archive name is percent-encoded for the URL, and the whole link is then HTML-escaped
        // for the href attribute.
        const QString link
            = QStringLiteral("%1/downloads/%2").arg(m_server.env().baseUrl, pathPart(archiveName()));
        return HttpResponse::text(200,
            QStringLiteral("<!doctype html><html><meta charset=\"utf-8\"><title>Download Tarnu</title>"
                           "<h1>Tarnu %1 for Linux</h1><p><a href=\"%2\">%3</a></p></html>")
                .arg(xml(m_version), xml(link), xml(archiveName()))
                .toUtf8(),
            "text/html; charset=utf-8");
    }
    // These bytes come from archive(), the same call that sets the enclosure length in the
    // appcast, so the two sizes agree.
    if (path == QStringLiteral("/downloads/%1").arg(archiveName()))
        return HttpResponse::text(200, archive(), "application/octet-stream");
    return std::nullopt;
}

QString UpdateFeed::archiveName() const
{
    // Built from m_version, so the route in handle and the enclosure URL in appcast use the same
    // name.
    return QStringLiteral("tarnu-%1-x86_64.tar.xz").arg(m_version);
}

// A stand-in for the archive: the feed is for trying the update check, not for installing.
QByteArray UpdateFeed::archive() const
{
    return QStringLiteral("Tarnu %1 (%2): demo archive placeholder\n").arg(m_version, m_build).toUtf8();
}

QByteArray UpdateFeed::appcast() const
{
    const QString base = m_server.env().baseUrl;
    const QString current = QString::fromUtf8(build::kVersion);
    const QString currentBuild = QString::fromUtf8(build::kBuild);
    QString feed = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
        "  <channel>\n"
        "    <title>Tarnu for Linux (development feed)</title>\n"
        "    <link>%1/downloads/</link>\n"
        "    <language>en</language>\n")
                       .arg(base);
    // The first item offers m_version. Its release-notes URLs use the percent-encoded version, and
    // its enclosure length is archive().size(), which is exactly what the download route returns.
    feed += QStringLiteral(
        "    <item>\n"
        "      <title>Version %2</title>\n"
        "      <link>%1/downloads/</link>\n"
        "      <sparkle:version>%3</sparkle:version>\n"
        "      <sparkle:shortVersionString>%2</sparkle:shortVersionString>\n"
        "      <sparkle:releaseNotesLink>%1/release-notes/%4.html</sparkle:releaseNotesLink>\n"
        "      <sparkle:releaseNotesLink "
        "xml:lang=\"ar\">%1/release-notes/%4.ar.html</sparkle:releaseNotesLink>\n"
        "      <pubDate>%5</pubDate>\n"
        "      <enclosure url=\"%1/downloads/%6\" length=\"%7\" type=\"application/octet-stream\" "
        "sparkle:os=\"linux\"/>\n"
        "    </item>\n")
                .arg(base, xml(m_version), xml(m_build), pathPart(m_version), m_published,
                    pathPart(archiveName()), QString::number(archive().size()));
    // The second item describes the running build from the compiled-in version and build. Its
    // enclosure name is built from that version, so handle serves it only when the name equals
    // archiveName().
    feed += QStringLiteral("    <item>\n"
                           "      <title>Version %2</title>\n"
                           "      <link>%1/downloads/</link>\n"
                           "      <sparkle:version>%3</sparkle:version>\n"
                           "      <sparkle:shortVersionString>%2</sparkle:shortVersionString>\n"
                           "      <pubDate>Mon, 01 Jun 2026 10:00:00 +0000</pubDate>\n"
                           "      <enclosure url=\"%1/downloads/tarnu-%4-x86_64.tar.xz\" length=\"1\" "
                           "type=\"application/octet-stream\" sparkle:os=\"linux\"/>\n"
                           "    </item>\n")
                .arg(base, xml(current), xml(currentBuild), pathPart(current));
    feed += QStringLiteral("  </channel>\n</rss>\n");
    // UTF-8 matches both the encoding declared in the XML prolog and the charset sent in handle.
    return feed.toUtf8();
}

} // namespace tarnu::devserver
