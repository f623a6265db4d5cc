/*
 * Parses a raw HTTP/1.1 request head into an HttpRequest and builds serialized responses.
 * parseHead fills an HttpHead from the bytes received so far. It reports Incomplete until the
 * blank line arrives. Its headLength and contentLength give where the body starts and how long it
 * is; the body itself is stored in HttpRequest::body, which form() and jsonBody() then read.
 * HttpResponse factories set status, body and Content-Type, and serialize adds Content-Length and
 * the fixed cache and connection headers.
 */
#include "http/Http.h"

#include "sync/Wire.h"

#include <QJsonDocument>
#include <QUrl>

namespace tarnu::devserver {

namespace {

// Longest accepted head, blank line excluded, in bytes (16 KiB); beyond it parseHead answers
// TooLarge.
constexpr qsizetype kMaxHead = 16 * 1024;
// Largest Content-Length accepted (1 MiB); a larger declared body makes parseHead answer TooLarge
// before any body byte is read.
constexpr qsizetype kMaxBody = 1024 * 1024;

} // namespace

// Case-insensitive on both headers; Connection only has to contain the token, so "keep-alive,
// Upgrade" qualifies.
bool HttpRequest::isWebSocketUpgrade() const
{
    return header("upgrade").toLower() == "websocket" && header("connection").toLower().contains("upgrade");
}

QUrlQuery HttpRequest::form() const
{
    // '+' means a space in form bodies; QUrlQuery leaves it as is.
    QByteArray text = body;
    // Must happen before decoding: a literal plus sent as %2B is still encoded here, so it
    // survives while "a+b" becomes "a b".
    text.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(text));
}

std::optional<QJsonObject> HttpRequest::jsonBody() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Invalid JSON and valid JSON that is an array or scalar both give nullopt.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

HeadStatus parseHead(const QByteArray &bytes, HttpHead *head, QString *error)
{
    // Without the blank line the head is not complete yet; a buffer already past kMaxHead without
    // one will never be accepted, hence TooLarge rather than Incomplete.
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return bytes.size() > kMaxHead ? HeadStatus::TooLarge : HeadStatus::Incomplete;
    if (end > kMaxHead)
        return HeadStatus::TooLarge;
    // Splitting on LF and trimming each line strips the CR too, so bare-LF heads parse as well.
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Exactly three space-separated parts and an HTTP/1.x version, e.g. "GET /x HTTP/1.1".
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        *error = QStringLiteral("malformed request line");
        return HeadStatus::Invalid;
    }
    HttpRequest &request = head->request;
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    // Absolute-form and asterisk targets are refused; only origin-form paths are served.
    if (!target.startsWith('/')) {
        *error = QStringLiteral("request target must be a path");
        return HeadStatus::Invalid;
    }
    const qsizetype question = target.indexOf('?');
    // Only the path is percent-decoded here: "/a%20b?x=1" gives path "/a b" and query "x=1".
    request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
    if (question >= 0)
        request.query = QUrlQuery(QString::fromUtf8(target.mid(question + 1)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            *error = QStringLiteral("malformed header line");
            return HeadStatus::Invalid;
        }
        // Names are lower-cased to match HttpRequest::header; a repeated header overwrites the
        // earlier value in the hash, so the last one wins.
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // Refused outright, whatever its value, because the body is only ever read by Content-Length.
    if (request.hasHeader("transfer-encoding")) {
        *error = QStringLiteral("chunked bodies are not supported; send Content-Length");
        return HeadStatus::Invalid;
    }
    bool ok = true;
    const QByteArray length = request.header("content-length");
    // No Content-Length means an empty body; a non-numeric or negative one is Invalid.
    head->contentLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
    if (!ok || head->contentLength < 0) {
        *error = QStringLiteral("malformed Content-Length");
        return HeadStatus::Invalid;
    }
    if (head->contentLength > kMaxBody)
        return HeadStatus::TooLarge;
    // Counts the four bytes of CRLF CRLF, so the body starts at bytes[headLength].
    head->headLength = end + 4;
    return HeadStatus::Complete;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    default:
        // Unlisted codes still get a syntactically valid status line with this generic phrase.
        return "Status";
    }
}

HttpResponse HttpResponse::json(int status, const QJsonObject &body)
{
    HttpResponse response;
    response.status = status;
    // The body is compact JSON, as produced by compactJson.
    response.body = compactJson(body);
    response.setHeader("Content-Type", "application/json");
    return response;
}

HttpResponse HttpResponse::text(int status, const QByteArray &body, const QByteArray &type)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.setHeader("Content-Type", type);
    return response;
}

HttpResponse HttpResponse::redirect(const QString &location)
{
    HttpResponse response;
    response.status = 302;
    // The location is also the body so a client that ignores the header can still see the target.
    response.setHeader("Location", location.toUtf8());
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    response.body = location.toUtf8();
    return response;
}

HttpResponse HttpResponse::notFound()
{
    return json(404,
        {{QStringLiteral("code"), QStringLiteral("NotFound")},
            {QStringLiteral("message"), QStringLiteral("No such endpoint")}});
}

// Names compare case-insensitively; a match keeps its position and original spelling and only the
// value changes. Returns *this so calls can be chained.
HttpResponse &HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return *this;
        }
    }
    headers.append({name, value});
    return *this;
}

QByteArray HttpResponse::serialize(bool headOnly) const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    // Iterates by value so the line-break replacement does not alter the stored header.
    for (auto [name, value] : headers) {
        // A header value never carries a line break into the response.
        value.replace('\r', ' ').replace('\n', ' ');
        out += name + ": " + value + "\r\n";
    }
    // Always computed from the body, even when headOnly leaves the body out.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Every response asks for no caching and closes the connection, so one request is served per
    // connection.
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (!headOnly)
        out += body;
    return out;
}

} // namespace tarnu::devserver
