// A minimal HTTP/1.1 request and response: enough for the loopback endpoints of this server.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace tarnu::devserver {

struct HttpRequest {
    QByteArray method;
    QString path; // percent-decoded, without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    bool isWebSocketUpgrade() const;
    // The body as application/x-www-form-urlencoded pairs.
    QUrlQuery form() const;
    // The body as a JSON object; nullopt when it is not one.
    std::optional<QJsonObject> jsonBody() const;
};

struct HttpHead {
    HttpRequest request;
    qsizetype headLength = 0; // bytes up to and including the blank line
    qsizetype contentLength = 0;
};

enum class HeadStatus { Incomplete, Complete, Invalid, TooLarge };

// Parses the request line and headers at the start of `bytes`.
HeadStatus parseHead(const QByteArray &bytes, HttpHead *head, QString *error);

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse json(int status, const QJsonObject &body);
    static HttpResponse text(
        int status, const QByteArray &body, const QByteArray &type = "text/plain; charset=utf-8");
    static HttpResponse redirect(const QString &location);
    static HttpResponse notFound();

    HttpResponse &setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray serialize(bool headOnly = false) const;
};

QByteArray reasonPhrase(int status);

} // namespace tarnu::devserver
