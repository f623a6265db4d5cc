// Who is on the other end of a sync socket: the client name and semantic version it declares,
// either in the path (/api/<version>/sync, as browser clients do) or in its Convex-Client header.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tarnu::devserver {

struct ClientVersion {
    QString name; // "npm" for a versioned path
    QString version; // a semantic version, e.g. "1.45.0"
};

// MAJOR.MINOR.PATCH with an optional pre-release and build part ("1.2.3-beta.1+7").
bool isSemanticVersion(QStringView text);

// "<name>-<semver>", the version being the longest suffix after a hyphen that is one.
std::optional<ClientVersion> parseClientHeader(QStringView header);

// What the upgrade to `path` declares. A versioned path must hold a semantic version; a client
// header, when sent, must end in one. Unversioned and headerless: an unnamed client. On refusal,
// `problem` says why (the server answers 400).
std::optional<ClientVersion> clientVersionForUpgrade(
    const QString &path, const std::optional<QString> &header, QString *problem);

// Large transitions arrive in TransitionChunk messages only for the browser client from 1.28.0.
bool receivesTransitionChunks(const ClientVersion &client);

} // namespace tarnu::devserver
