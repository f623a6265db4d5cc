/*
 * Works out which client sits behind a sync upgrade from its request path or Convex-Client header,
 * and whether it should get large transitions split into chunks. clientVersionForUpgrade prefers a
 * version in the path and then falls back to the header. parseClientHeader and the path both rely
 * on isSemanticVersion. receivesTransitionChunks then decides from the name and version found.
 */
#include "sync/ClientVersion.h"

#include <QRegularExpression>
#include <QVersionNumber>

namespace tarnu::devserver {

bool isSemanticVersion(QStringView text)
{
    // Compiled once; numeric parts allow no leading zeros, so "01.2.3" is refused while
    // "1.2.3-rc.1+7" is accepted.
    static const QRegularExpression pattern(
        QStringLiteral("^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)"
                       "(-[0-9A-Za-z-]+(\\.[0-9A-Za-z-]+)*)?(\\+[0-9A-Za-z-]+(\\.[0-9A-Za-z-]+)*)?$"));
    return pattern.match(text.toString()).hasMatch();
}

std::optional<ClientVersion> parseClientHeader(QStringView header)
{
    // The first hyphen whose remainder is a version gives the longest version: "1.0.0-rc.1"
    // keeps its pre-release part.
    for (qsizetype at = header.indexOf(u'-'); at > 0; at = header.indexOf(u'-', at + 1)) {
        const QStringView version = header.mid(at + 1);
        if (isSemanticVersion(version))
            return ClientVersion {header.left(at).toString(), version.toString()};
    }
    return std::nullopt;
}

std::optional<ClientVersion> clientVersionForUpgrade(
    const QString &path, const std::optional<QString> &header, QString *problem)
{
    static const QLatin1StringView kPrefix("/api/");
    static const QLatin1StringView kSuffix("/sync");
    // "/api/sync" is excluded first because it matches both prefix and suffix and would yield a
    // negative-length slice. "/api/1.28.0/sync" gives version "1.28.0".
    if (path != QLatin1StringView("/api/sync") && path.startsWith(kPrefix) && path.endsWith(kSuffix)) {
        const QString version = path.mid(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
        if (!isSemanticVersion(version)) {
            *problem = QStringLiteral("Failed to parse client version %1").arg(version);
            return std::nullopt;
        }
        return ClientVersion {QStringLiteral("npm"), version};
    }
    // Neither a versioned path nor a header gives an empty ClientVersion, which counts as success,
    // not refusal.
    if (!header)
        return ClientVersion {};
    auto client = parseClientHeader(*header);
    if (!client)
        *problem = QStringLiteral("Failed to parse client version from Convex-Client: %1").arg(*header);
    return client;
}

// True only for name "npm" at 1.28.0 or later.
bool receivesTransitionChunks(const ClientVersion &client)
{
    if (client.name != QLatin1StringView("npm"))
        return false;
    // The pre-release part does not matter for the threshold.
    return QVersionNumber::fromString(client.version) >= QVersionNumber(1, 28, 0);
}

} // namespace tarnu::devserver
