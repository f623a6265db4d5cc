// A demo update feed: /appcast.xml offering a newer version than the client's, with its release
// notes and download pages.
#pragma once

#include "Server.h"

namespace tarnu::devserver {

class UpdateFeed : public Endpoint {
public:
    explicit UpdateFeed(Server &server);
    std::optional<HttpResponse> handle(const HttpRequest &request) override;

    // The version offered when no --feed-version is given: the client's own with the minor part
    // raised ("0.1.0" -> "0.2.0"); the build likewise raised by one.
    static QString nextVersion(const QString &version);
    static QString nextBuild(const QString &build);

private:
    QByteArray appcast() const;
    QString archiveName() const;
    QByteArray archive() const;

    Server &m_server;
    QString m_version;
    QString m_build;
    QString m_published;
};

} // namespace tarnu::devserver
